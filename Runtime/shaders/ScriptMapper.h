#pragma once
// ScriptMapper (94), the global manager of manager slot 4: the table of shaders by name behind
// the engine's own look-ups of shaders by name and the fallback and dependency resolution of
// runtime shaders. Names shaders had in older versions are translated through a fixed table.
#include <map>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"

class Shader;

class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Serialized, by the reference's instance id.
    typedef std::map<PPtr<Shader>, core::string> ObjectToName;
    // Derived from ObjectToName after every read; equal names keep that map's order.
    typedef std::multimap<core::string, PPtr<Shader>> NameToObject;

    ScriptMapper(int memLabel, int creationMode);
    ~ScriptMapper() override;

    // The script mapper keeps nothing alive.
    bool IgnoredByGarbageWalk() const override { return true; }

    // Exact, case-sensitive; an old name is tried under its new name. Among shaders of one name
    // the last live one wins unless it is hidden (hide flags 0x1, 0x4 and 0x8 all set). A name
    // no entry lists falls back to the built-in shader of that name.
    Shader* FindShader(const core::string& name) const;

    // Builders and tests: a repeated reference keeps its first name.
    void AddShader(const PPtr<Shader>& shader, const core::string& name);

private:
    Shader* FindShaderExact(const core::string& name) const;
    void RebuildNameToObject();

    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

// The manager of slot 4, or null before the managers exist.
ScriptMapper* GetScriptMapperPtr();
// The built-in shader whose text gives it this name (loaded on the way), or null before the
// built-in resources are registered.
Shader* FindBuiltinShader(const core::string& name);
// The new name of a shader's old name; false for names that are not old.
bool LookupOldShaderName(const core::string& name, core::string& newName);
