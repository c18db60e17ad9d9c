/*
 * Resolves shader names to shaders and stores the shader-to-name table that makes this possible.
 * The stored table is keyed by shader; a second, name-keyed index is derived from it and has to be
 * rebuilt after each change. A search tries the index first, then the replacement for an outdated
 * name, and finally the built-in resources. Serialization goes through a temporary list that is
 * copied back into the table after reading or pointer remapping.
 */
#include "Runtime/shaders/ScriptMapper.h"

#include <cstring>
#include <vector>

#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/shaders/Shader.h"

namespace
{
struct OldShaderName
{
    const char* oldName;
    const char* newName;
};

// Old names are matched exactly, the leading blank some carry included.
const OldShaderName kOldShaderNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};
// Adding or removing a row means changing this count as well.
static_assert(sizeof(kOldShaderNames) / sizeof(kOldShaderNames[0]) == 37, "the old-name table has 37 rows");

// A shader counts as hidden only when all three bits are set; flags of 0x1 alone leave it visible.
const int kHiddenFromLookups = 0x1 | 0x4 | 0x8;

// One entry as the file holds it.
struct ShaderNameEntry
{
    PPtr<Shader> first;
    core::string second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Deriving from the vector gives it a type string of its own, so a plain list of pairs is
// presented to the transfer as a map.
struct ShaderNameArray : std::vector<ShaderNameEntry>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(static_cast<std::vector<ShaderNameEntry>&>(*this));
    }
};

// Adds the outer level of the stored layout: the list sits at m_ObjectToName inside m_Shaders.
struct NameToObjectMap
{
    ShaderNameArray objectToName;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(objectToName, "m_ObjectToName");
    }
};
} // namespace

// " Glossy" gives "Specular", but "Glossy" without the blank matches nothing. The replacement is
// not looked up again, and newName is untouched when the result is false.
bool LookupOldShaderName(const core::string& name, core::string& newName)
{
    for (const OldShaderName& entry : kOldShaderNames)
    {
        if (name == entry.oldName)
        {
            newName = entry.newName;
            return true;
        }
    }
    return false;
}

ScriptMapper::ScriptMapper(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

ScriptMapper::~ScriptMapper() {}

// Several shaders can share a name, so the whole range is examined instead of stopping at the
// first hit.
Shader* ScriptMapper::FindShaderExact(const core::string& name) const
{
    Shader* found = nullptr;
    typedef NameToObject::const_iterator Iterator;
    const std::pair<Iterator, Iterator> range = m_NameToObject.equal_range(name);
    for (Iterator it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second;
        // A stored reference may resolve to no object; such an entry must not end the search or be
        // returned.
        if (shader == nullptr)
            continue;
        // The last visible shader wins, and a hidden one is returned only when no visible one
        // exists. Hidden then visible gives the second, visible then hidden keeps the first, and
        // two hidden ones give the first.
        if (found == nullptr || (shader->GetHideFlags() & kHiddenFromLookups) != kHiddenFromLookups)
            found = shader;
    }
    return found;
}

Shader* ScriptMapper::FindShader(const core::string& name) const
{
    // The name as given comes first, so a listed shader that really carries an old name is
    // preferred to its replacement. For " Glossy" the order is: listed " Glossy", listed
    // "Specular", built-in " Glossy", built-in "Specular".
    if (Shader* shader = FindShaderExact(name))
        return shader;
    core::string newName;
    const bool isOldName = LookupOldShaderName(name, newName);
    if (isOldName)
    {
        if (Shader* shader = FindShaderExact(newName))
            return shader;
    }
    // Names no entry lists: the built-in shaders.
    if (Shader* shader = FindBuiltinShader(name))
        return shader;
    // newName has been filled only when the old-name table matched, so it is used only in that
    // case.
    return isOldName ? FindBuiltinShader(newName) : nullptr;
}

Shader* FindBuiltinShader(const core::string& name)
{
    BuiltinResourceTable& table = GetBuiltinResourceTable();
    // A table that does not allow all its resources gives no shader here, whatever the name.
    if (name.empty() || !table.GetAllowAll())
        return nullptr;
    const int shaderClass = Shader::GetClassIDStatic();
    for (const BuiltinResourceTable::Row& row : table.GetRows())
    {
        // Checked on the row itself, so that resources of other classes are not resolved just to
        // be rejected.
        if (row.classID != shaderClass)
            continue;
        Shader* shader = DynamicObjectCast<Shader>(ResolveInstanceID(row.instanceID));
        // The name is compared on the resolved object, so shader rows are resolved one by one
        // until one matches; a row that resolves to no shader is skipped.
        if (shader != nullptr && name == shader->GetName())
            return shader;
    }
    return nullptr;
}

void ScriptMapper::AddShader(const PPtr<Shader>& shader, const core::string& name)
{
    m_ObjectToName.insert(ObjectToName::value_type(shader, name));
    // The index is rebuilt in full on each addition, so the cost of adding many shaders grows with
    // the size of the table.
    RebuildNameToObject();
}

// Inverts the table: two shaders stored under one name both end up under that name. The index is
// not serialized, so any code that changes m_ObjectToName must call this before the next look-up.
void ScriptMapper::RebuildNameToObject()
{
    m_NameToObject.clear();
    for (const ObjectToName::value_type& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    NameToObjectMap shaders;
    // This also runs for a remapping pass, which needs the current references in the list to be
    // able to change them.
    if (!transfer.IsReading())
    {
        shaders.objectToName.reserve(m_ObjectToName.size());
        for (const ObjectToName::value_type& entry : m_ObjectToName)
            shaders.objectToName.push_back(ShaderNameEntry{entry.first, entry.second});
    }
    transfer.Transfer(shaders, "m_Shaders");
    // Remapping alters the references in the temporary list, not in the table. They are the
    // table's keys, so the table is emptied and filled again instead of being edited in place;
    // after a read this also drops the entries held before.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_ObjectToName.clear();
        for (const ShaderNameEntry& entry : shaders.objectToName)
            m_ObjectToName.insert(ObjectToName::value_type(entry.first, entry.second));
        RebuildNameToObject();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

ScriptMapper* GetScriptMapperPtr()
{
    // Gives null when the manager slot is empty or holds an object of another class.
    return DynamicObjectCast<ScriptMapper>(GetGameManagerByIndexOrNull(kScriptMapperSlot));
}
