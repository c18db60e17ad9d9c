#pragma once
// TextAsset (49): an asset holding a block of text or bytes that scripts read; the base of
// MonoScript, Shader and CGProgram, which reuse its text field and setters.
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"

class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    TextAsset(int memLabel, int creationMode);
    ~TextAsset() override;

    void OnLoaded(int loadMode) override;

    // Text the runtime cannot read as a string (not UTF-8) is cut down to its bytes 0 to 126,
    // unless keepInvalid is set. Returns true.
    virtual bool SetScript(const core::string& text, bool keepInvalid);
    virtual bool SetScriptText(const core::string& text);
    // Empty for a plain text asset; MonoScript answers its class name.
    virtual const core::string& GetScriptClassText() const;

    // No check at all (shaders).
    void SetScriptRaw(const core::string& text) { m_Script = text; }
    const core::string& GetScript() const { return m_Script; }
    const core::string& GetPathName() const { return m_PathName; }

protected:
    core::string m_PathName;
    core::string m_Script; // any byte values
};

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", 1);
    transfer.Transfer(m_PathName, "m_PathName", 1);
}

// Attaches TextAsset's describer to its row of the class table.
void RegisterTextAssetClass();
