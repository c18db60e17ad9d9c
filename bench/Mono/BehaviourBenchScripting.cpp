/*
 * Starts the engine classes, the scripting runtime and the mono manager once for the whole binary,
 * and finds and calls managed benchmark methods on top of them. Method lookup goes through the
 * manager load, so callers need no set-up of their own. Failures and managed exceptions come back
 * as null or false, which leaves it to each benchmark to skip itself.
 */
#include "bench/Mono/BehaviourBenchScripting.h"

#include <map>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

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
    // A manager without an engine image does not count as loaded, so the start-up below runs in
    // that case.
    if (existing != nullptr && existing->GetEngineImage() != nullptr)
        return existing;
    RegisterPlayerClasses();
    // The callbacks are registered only while the game object class is still unknown, so another
    // benchmark's earlier registration is not repeated.
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    GetManagerTable().InitializeClassIDs();
    SetBaseFolder(VELTO_BEHAVIOUR_BENCH_DATA_DIR);
    // Mono can be started only once in a process, so a runtime that is already running is used as
    // it is.
    if (!IsScriptingRuntimeInitialized() &&
        !InitializeScriptingRuntime(std::vector<core::string>(1, core::string("/usr/lib")),
                                    core::string("/etc")))
        return nullptr;
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->GetAssemblyNames() = {"VeltoEngine.dll", "VeltoEditor.dll", "BehaviourBench.dll"};
    // The manager takes its slot before the reload, so code that looks it up while assemblies load
    // finds this one.
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    return manager->ReloadAssembly() == MonoManager::kReloadSucceeded ? manager : nullptr;
}

MonoBehaviour* NewScriptedGameObject(const char* name, MonoScript* script)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponentsEx(name, 0, 0, "Transform", nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
    behaviour->Reset();
    gameObject->AddComponentInternal(behaviour);
    // The script is set while the object is still inactive, so that activation wakes a behaviour
    // that already has its script.
    behaviour->SetScript(script);
    gameObject->Activate();
    return behaviour;
}

MonoMethod* FindBenchMethod(const char* dllPath, const char* nameSpace, const char* className,
                            const char* name, int parameterCount)
{
    // Keyed by the path's text rather than its pointer. A null image is stored too, so a path that
    // failed once is not opened again.
    static std::map<std::string, MonoImage*> s_Images;
    auto found = s_Images.find(dllPath);
    if (found == s_Images.end())
    {
        MonoImage* image = nullptr;
        if (LoadBehaviourBenchMonoManager() != nullptr)
        {
            MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), dllPath);
            image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
        }
        found = s_Images.emplace(dllPath, image).first;
    }
    MonoClass* klass =
        found->second != nullptr ? mono_class_from_name(found->second, nameSpace, className) : nullptr;
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
}

bool InvokeBenchMethod(MonoMethod* method, void** arguments, MonoObject** result)
{
    MonoObject* exception = nullptr;
    // The null object means that only static methods can be run. Passing the exception address
    // makes Mono hand a raised exception back here.
    MonoObject* returned = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (result != nullptr)
        *result = exception == nullptr ? returned : nullptr;
    return exception == nullptr;
}

bool InvokeForPositiveSum(MonoMethod* method, void** arguments)
{
    MonoObject* sum = nullptr;
    // A float comes back boxed, so the method must really return one: the cast does not check it.
    // A void method gives null and so false, and a NaN sum is false as well.
    return InvokeBenchMethod(method, arguments, &sum) && sum != nullptr &&
           *static_cast<float*>(mono_object_unbox(sum)) > 0.0F;
}

MonoObject* CallScriptApiLoop(const char* className, const char* name, void** arguments, int parameterCount)
{
    MonoMethod* method =
        FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", className, name, parameterCount);
    MonoObject* result = nullptr;
    // Null also stands for a method that ran and returned null or nothing, so callers can't tell
    // that from a failure.
    return method != nullptr && InvokeBenchMethod(method, arguments, &result) ? result : nullptr;
}
