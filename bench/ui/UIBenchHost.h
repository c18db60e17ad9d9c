#pragma once
// The canvas UI benchmarks' script host: the engine module, the canvas UI module and the loops'
// assembly UIBench, loaded as the player loads them, with the time scale at 1 and the behaviour lists
// the engine's holder object registers with.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/player/TimeManager.h"

namespace ui_bench
{
inline MonoManager* LoadManager()
{
    static MonoManager* s_Manager = nullptr;
    if (s_Manager != nullptr)
        return s_Manager;
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    GetManagerTable().InitializeClassIDs();
    SetBaseFolder(VELTO_UI_BENCH_DATA_DIR);
    if (!IsScriptingRuntimeInitialized() &&
        !InitializeScriptingRuntime(std::vector<core::string>(1, core::string("/usr/lib")),
                                    core::string("/etc")))
        return nullptr;
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    TimeManager* time = static_cast<TimeManager*>(CreateGameManagerFromCode(kClassIDTimeManager));
    if (time == nullptr)
        return nullptr;
    time->SetTimeScale(1.0F);
    SetGameManagerByIndex(kTimeManagerSlot, time);
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->GetAssemblyNames() = {"VeltoEngine.dll", "VeltoEditor.dll", "VeltoEngine.UI.dll", "UIBench.dll"};
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    if (manager->ReloadAssembly() != MonoManager::kReloadSucceeded)
        return nullptr;
    s_Manager = manager;
    return manager;
}

// A static one-argument method of a loops class in UIBench, or null.
inline MonoMethod* LoopMethod(const char* className, const char* name)
{
    MonoManager* manager = LoadManager();
    MonoClass* loops = manager != nullptr ? manager->FindClassInImages("UIBench", className) : nullptr;
    return loops != nullptr ? mono_class_get_method_from_name(loops, name, 1) : nullptr;
}

// Calls a static int(int) loop; false when it raised or returned nothing.
inline bool Invoke(MonoMethod* method, int argument, int& result)
{
    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr || returned == nullptr)
        return false;
    result = *static_cast<int*>(mono_object_unbox(returned));
    return true;
}
} // namespace ui_bench
