#pragma once
// MonoScript (115): the asset naming one script class (assembly, namespace, class name) and its
// execution order. At every load it resolves the class in the loaded assemblies and binds the
// class's shared method cache.
#include <cstdint>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"

class MonoScript : public TextAsset
{
    DECLARE_OBJECT_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoScript(int memLabel, int creationMode);
    // Releases the cache.
    ~MonoScript() override;

    // Rebuilds unless load bit 2 is set.
    void OnLoaded(int loadMode) override;
    void OnLoadedOnLoaderThread() override;
    bool IgnoredByGarbageWalk() const override { return true; }
    const core::string& GetScriptClassText() const override { return m_ClassName; }

    // Fills the names from the class (assembly = image name + ".dll"), empties the text, clears
    // the hash and the editor flag and registers the script with the scripting manager.
    void Init(ScriptingClassPtr klass);
    // Resolves the class and rebinds the cache.
    void Rebuild();

    // Null without a cache.
    ScriptingClassPtr GetClass() const
    {
        return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
    }
    // -1 without a cache.
    int GetScriptKind() const { return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptKind() : -1; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The class name, prefixed by "namespace." when there is a namespace.
    core::string GetScriptFullClassName() const;

    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    // For tests and tools that make scripts by name (Rebuild resolves them).
    void SetScriptNames(const core::string& className, const core::string& nameSpace,
                        const core::string& assemblyName);

private:
    // Holds the cache, whose reference the caller took, and releases the one held before.
    void TakeCache(MonoScriptCache* cache);

    int m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    MonoScriptCache* m_ScriptCache; // one reference held
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
    bool m_IsEditorScript;
};

template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text fields of TextAsset are not stored for a script.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 16);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
    // The string's own layout aligns after it.
    transfer.Transfer(m_ClassName, "m_ClassName", 16);
    transfer.Transfer(m_Namespace, "m_Namespace", 16);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 1);
}

// A new script with a new instance id for the class: Reset, Init, then OnLoaded with mode 4.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
// The script of an instance id: the live object, else loaded through the persistent manager;
// null for 0 and for objects of another class.
MonoScript* DereferenceMonoScriptPPtr(int instanceID);
MonoScript* CastToMonoScript(Object* object);

// Lookups over the scripting manager's known scripts, in id order; null when none matches.
MonoScript* FindScriptByClassName(const char* className);
MonoScript* FindScriptByFullName(const char* className, const char* nameSpace, const char* assemblyName);
// Null for a null class.
MonoScript* FindScriptForClass(ScriptingClassPtr klass);

// Attaches MonoScript's describer to its row of the class table.
void RegisterMonoScriptClass();
