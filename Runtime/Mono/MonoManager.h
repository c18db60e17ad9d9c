#pragma once
// The runtime manager (class 116, slot 5): loads the engine module and the script assemblies from
// the data folder's "Managed" folder when it is loaded, and answers class look-ups.
#include <vector>

#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/strings/String.h"

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
    DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<core::string> AssemblyNames;

    // Results of ReloadAssembly.
    enum
    {
        kReloadSucceeded = 0,
        kReloadScriptAssemblyFailed = 1,
        kReloadEngineAssemblyFailed = 2,
    };
    enum
    {
        kEngineAssemblyIndex = 0,
        // Never loaded by the player.
        kEditorAssemblyIndex = 1,
        kFirstScriptAssemblyIndex = 2,
    };

    MonoManager(int memLabel, int creationMode);
    ~MonoManager() override;

    // Runs ReloadAssembly.
    void OnLoaded(int loadMode) override;

    int ReloadAssembly();

    // The class in namespace "VeltoEngine" of the engine image; a miss is logged unless optional.
    ScriptingClassPtr GetEngineClass(const char* name, bool optional = false);
    ScriptingClassPtr GetEngineClassInNamespace(const char* name, const char* nameSpace,
                                                bool optional = false);
    // The core library first, then every loaded image in index order.
    ScriptingClassPtr FindClassInImages(const char* nameSpace, const char* className);
    ScriptingClassPtr FindClassInAssembly(const char* className, const char* nameSpace,
                                          const char* assemblyName);
    int GetAssemblyIndexFromAssemblyName(const core::string& name) const;
    int GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    // "Managed" joined with the entry's name (relative to the data folder).
    core::string GetAssemblyPath(int index) const;
    // Bit i set when entry i is to be loaded: bit 0 always, bit 1 never, from 2 when the file exists.
    std::vector<bool> GetAvailableDllAssemblyMask() const;

    AssemblyNames& GetAssemblyNames() { return m_AssemblyNames; }
    const AssemblyNames& GetAssemblyNames() const { return m_AssemblyNames; }
    ScriptingImagePtr GetEngineImage() const { return images.empty() ? nullptr : images[0]; }
    const std::vector<ScriptingImagePtr>& GetImages() const { return images; }

    // RebuildClassIDVTables: the base rebuild, then one vtable per class id with a managed class.
    void RebuildClassIDToScriptingClass() override;

    // IScriptingTypeProvider.
    ScriptingNativeTypePtr FindType(const char* assemblyName, const char* nameSpace,
                                    const char* name) override;
    ScriptingClassPtr ClassFromNativeType(ScriptingNativeTypePtr nativeType) override { return nativeType; }
    void ReleaseType(ScriptingNativeTypePtr) override {}

    // Fills the common handles and tells the engine module the project folder.
    virtual void AfterAssembliesLoaded();

protected:
    std::vector<core::string>& GetSerializedAssemblyNames() override { return m_AssemblyNames; }

private:
    struct ReloadState
    {
        uint64_t startTicks;
        DynamicArray<int> behaviourIDs;
    };

    int BeginReloadAssembly(ReloadState& state);
    int EndReloadAssembly(ReloadState& state, const std::vector<bool>& mask);
    // True when a load failed.
    bool LoadAssemblies(const std::vector<bool>& mask);

    AssemblyNames m_AssemblyNames;
    std::vector<ScriptingImagePtr> images;
    std::vector<ScriptingVTablePtr> classVTables;
};

// Manager slot 5; the first assumes it is present.
MonoManager& GetMonoManager();
MonoManager* GetMonoManagerIfExists();

// "VeltoEngine", then "VeltoEditor", then "VeltoEditorInternal"; any parameter count. Null when
// absent or when no manager exists.
ScriptingRuntimeMethodPtr FindMethodInEngineNamespaces(const char* className, const char* methodName);
// A new managed object of the class id's managed class (no constructor run); null when the class
// id has none.
ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID);
// Always null here: the runtime runs no ahead-of-time code.
void* LookupAOTMethodCode(ScriptingRuntimeMethodPtr method);

// A check of the managed mirrors of native records, run after every load of the engine module
// (the bindings install theirs when they register); false refuses the module as failed to load.
// Null removes it. Answers the check it replaces.
typedef bool (*ManagedLayoutCheck)();
ManagedLayoutCheck SetManagedLayoutCheck(ManagedLayoutCheck check);

// Registers MonoManager (116) and the other classes of the scripting host with the class table.
// Call before RegisterAllClassCallbacks (RegisterPlayerClasses does).
void RegisterScriptingClasses();
