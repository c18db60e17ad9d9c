#pragma once
// The global manager between the engine and the scripting runtime (manager slot 5): the known
// scripts, the type and method registries, the common handle table and the map of engine class
// ids to managed engine classes. The runtime manager MonoManager derives from it; it is not a
// registered class of its own.
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingTypeRegistry.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/core/memory/LabelAllocator.h"

class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    // Script references (MonoScript, class 115) by instance id.
    typedef std::set<int, std::less<int>, LabelAllocator<int, kMemScriptManager>> ScriptSet;
    typedef std::vector<ScriptingClassPtr> ClassIDToClass;
    typedef std::vector<std::pair<ScriptingClassPtr, int>> ClassToClassID;

    // Registers itself in manager slot 5. The provider is not owned; the factory is.
    ScriptingManager(int memLabel, int creationMode, IScriptingTypeProvider* typeProvider,
                     IScriptingMethodFactory* methodFactory);
    ~ScriptingManager() override;

    // Rebuilds classIDToClass and classToClassID from the registered engine classes.
    virtual void RebuildClassIDToScriptingClass();
    // No caller depends on it; the runtime manager keeps this answer.
    virtual bool IsUsingDedicatedScriptDomain() const { return false; }

    // The caller passes a registered class id below the table size.
    ScriptingClassPtr ClassIDToScriptingClass(int classID) const { return classIDToClass[classID]; }
    // -1 when the class is no engine class of its own.
    int ScriptingClassToClassID(ScriptingClassPtr klass) const;
    // A new object of the class without running a constructor; null for null.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);

    // Inserts the script's instance id (0 for null) once.
    void RegisterScript(const Object* script);
    // The lookups drop an entry whose script no longer exists.
    void EraseScript(int instanceID) { m_Scripts.erase(instanceID); }
    const ScriptSet& GetScripts() const { return m_Scripts; }

    // Fills every slot of commonHandles; misses of required slots are logged, none stops the pass.
    void FillCommonHandles();

    ScriptingTypeRegistry& GetTypeRegistry() { return *typeRegistry; }
    ScriptingMethodRegistry& GetMethodRegistry() { return *methodRegistry; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    CommonScriptingHandles commonHandles;

protected:
    // The runtime manager's assembly names: serialized by this class's transfer after m_Scripts.
    virtual std::vector<core::string>& GetSerializedAssemblyNames() = 0;

    ScriptSet m_Scripts;
    ClassIDToClass classIDToClass;
    ClassToClassID classToClassID;
    ScriptingMethodRegistry* methodRegistry;
    ScriptingTypeRegistry* typeRegistry;
    IScriptingTypeProvider* typeProvider;
    IScriptingMethodFactory* methodFactory;

private:
    void FillCommonHandlesUnsafe();
};

// Manager slot 5; the callers assume it is present.
ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerIfExists();
