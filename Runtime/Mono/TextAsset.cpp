#include "Runtime/Mono/TextAsset.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

TextAsset::TextAsset(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

TextAsset::~TextAsset() {}

void TextAsset::OnLoaded(int) {}

bool TextAsset::SetScript(const core::string& text, bool keepInvalid)
{
    m_Script = text;
    // Scripts must always be able to read the text as a string: probe the runtime's conversion
    // (over the whole text, NUL bytes included). Without a runtime there is nothing to probe.
    MonoDomain* domain = mono_domain_get();
    if (keepInvalid || domain == nullptr ||
        mono_string_new_len(domain, m_Script.c_str(), static_cast<unsigned int>(m_Script.size())) != nullptr)
        return true;
    core::string sevenBit;
    sevenBit.reserve(text.size());
    for (char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 126)
            sevenBit.push_back(c);
    }
    m_Script = sevenBit;
    return true;
}

bool TextAsset::SetScriptText(const core::string& text)
{
    return SetScript(text, false);
}

const core::string& TextAsset::GetScriptClassText() const
{
    static const core::string empty;
    return empty;
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

void RegisterTextAssetClass()
{
    AttachBuiltClass(TextAsset::GetClassIDStatic(), &DescribeBuiltClass<TextAsset>);
}
