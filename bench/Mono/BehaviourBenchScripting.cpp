#include "bench/Mono/BehaviourBenchScripting.h"

#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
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

MonoBehaviour* NewScriptedGameObject(const char* name, MonoScript* script)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponentsEx(name, 0, 0, "Transform", nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
    behaviour->Reset();
    gameObject->AddComponentInternal(behaviour);
    behaviour->SetScript(script);
    gameObject->Activate();
    return behaviour;
}
