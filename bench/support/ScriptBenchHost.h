#pragma once
// A script benchmark's host: the engine module, the modules a benchmark names and its loops'
// assembly, loaded from its own Data folder as the player loads them, with the time scale at 1 and the
// behaviour lists the engine's holders register with. One host per process.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <initializer_list>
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

namespace script_bench
{
// modules: the assemblies after the engine module, the loops' assembly last.
inline MonoManager* LoadManager(const char* dataFolder, std::initializer_list<const char*> modules)
{
    static MonoManager* s_Manager = nullptr;
    if (s_Manager != nullptr)
        return s_Manager;
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    GetManagerTable().InitializeClassIDs();
    SetBaseFolder(dataFolder);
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
    manager->GetAssemblyNames() = {"VeltoEngine.dll", "VeltoEditor.dll"};
    for (const char* module : modules)
        manager->GetAssemblyNames().push_back(module);
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    if (manager->ReloadAssembly() != MonoManager::kReloadSucceeded)
        return nullptr;
    s_Manager = manager;
    return manager;
}

// A static one-argument method of a loops class, or null (also without a host).
inline MonoMethod* LoopMethod(MonoManager* manager, const char* nameSpace, const char* className,
                              const char* name)
{
    MonoClass* loops = manager != nullptr ? manager->FindClassInImages(nameSpace, className) : nullptr;
    return loops != nullptr ? mono_class_get_method_from_name(loops, name, 1) : nullptr;
}

// Calls a static int(int) loop; false when it raised or returned nothing.
inline bool Invoke(MonoMethod* method, int argument, int& result)
{
    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        MonoObject* inner = nullptr;
        MonoString* text = mono_object_to_string(exception, &inner);
        char* utf8 = text != nullptr && inner == nullptr ? mono_string_to_utf8(text) : nullptr;
        fprintf(stderr, "%s raised: %s\n", mono_method_get_name(method),
                utf8 != nullptr ? utf8 : "(no text)");
        mono_free(utf8);
        return false;
    }
    if (returned == nullptr)
        return false;
    result = *static_cast<int*>(mono_object_unbox(returned));
    return true;
}
} // namespace script_bench
