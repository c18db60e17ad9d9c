#include "bench/Mono/BehaviourBenchScripting.h"

#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"

MonoManager* LoadBehaviourBenchMonoManager()
{
    MonoManager* existing = GetMonoManagerIfExists();
    if (existing != nullptr && existing->GetEngineImage() != nullptr)
        return existing;
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    GetManagerTable().InitializeClassIDs();
    SetBaseFolder(VELTO_BEHAVIOUR_BENCH_DATA_DIR);
    if (!IsScriptingRuntimeInitialized() &&
        !InitializeScriptingRuntime(std::vector<core::string>(1, core::string("/usr/lib")),
                                    core::string("/etc")))
        return nullptr;
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->GetAssemblyNames() = {"VeltoEngine.dll", "VeltoEditor.dll", "BehaviourBench.dll"};
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    return manager->ReloadAssembly() == MonoManager::kReloadSucceeded ? manager : nullptr;
}
