#include "Runtime/Mono/ScriptingRuntime.h"

#include <dlfcn.h>
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/threads.h>

#include <cstdlib>

#include "Runtime/Mono/RuntimeExtensions.h"
#include "Runtime/Mono/ScriptingCompileList.h"
#include "Runtime/Mono/ScriptingRegistrations.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWarmUp.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utility/PathNameUtility.h"

// Exported by the runtime but not declared in its public headers (GC_disable by its Boehm
// collector).
extern "C"
{
    void mono_set_defaults(int verboseLevel, uint32_t optimizations);
    uint32_t mono_parse_default_optimizations(const char* options);
    void GC_disable(void);
}

namespace
{
// What start-up keeps until clean-up: the root domain and a copy of the assembly directories.
struct ScriptingRuntimeState
{
    MonoDomain* rootDomain = nullptr;
    std::vector<core::string> platformDirectories;
};

ScriptingRuntimeState* s_RuntimeState = nullptr;
// The runtime starts once per process; after clean-up it cannot start again.
bool s_RuntimeWasShutDown = false;
// Set at quit once the collector is stopped and the queued finalizers have run.
bool s_FinalizersStopped = false;

// Float arithmetic in script code keeps double precision: the JIT's float32 mode is off.
void ApplyJitOptions()
{
    char option[] = "-O=-float32";
    char* arguments[] = {option};
    mono_jit_parse_options(1, arguments);
}

// The runtime's last step for an unhandled exception, after the engine module's handler logged
// it (it must not return). A script thread just ends, as under the runtime's legacy policy, and
// the game goes on. The main thread's fault ends the process abnormally (the native handler has
// normally done so already), and so does the finalizer thread's, which nothing could replace.
void OnUnhandledScriptException(MonoObject*, void*)
{
    if (!CurrentThreadIsMainThread() && !IsRuntimeFinalizerThread())
        mono_thread_exit();
    std::abort();
}
} // namespace

bool InitializeScriptingRuntime(const std::vector<core::string>& assemblyDirectories,
                                const core::string& configDirectory)
{
    if (s_RuntimeState != nullptr)
    {
        VELTO_LOG_ERROR("The scripting runtime is already running");
        return true;
    }
    if (s_RuntimeWasShutDown)
    {
        VELTO_LOG_ERROR("The scripting runtime cannot be started again after its shutdown");
        return false;
    }
    if (assemblyDirectories.empty())
    {
        VELTO_LOG_ERROR("The scripting runtime needs at least one assembly directory");
        return false;
    }

    s_RuntimeState = new ScriptingRuntimeState();

    for (size_t i = 0; i < assemblyDirectories.size(); ++i)
        ConsolePrintf("Mono path[%d] = '%s'\n", int(i), assemblyDirectories[i].c_str());
    ConsolePrintf("Mono config path = '%s'\n", configDirectory.c_str());

    mono_set_dirs(assemblyDirectories[0].c_str(), configDirectory.c_str());

    core::string joined;
    for (size_t i = 0; i < assemblyDirectories.size(); ++i)
    {
        if (i != 0)
            joined += ':';
        joined += assemblyDirectories[i];
    }
    mono_set_assemblies_path(joined.c_str());

    s_RuntimeState->platformDirectories = assemblyDirectories;

    mono_config_parse(nullptr);
    // The runtime keeps the handlers installed before it (the crash reporter's) and hands them the
    // fatal signals of native code; faults in script code stay its managed exceptions.
    mono_set_signal_chaining(1);
    mono_set_crash_chaining(1);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));
    ApplyJitOptions();
    // Frames of modules with a symbol file beside them carry file and line in their traces.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    // The XML serializer would otherwise generate serializers on a thread of its own at run time.
    setenv("MONO_XMLSERIALIZER_THS", "no", 1);
    // The collector marks on the thread that collects, as on the device, unless the environment
    // says otherwise: by default it hands each mark of the small script heap to one helper thread
    // per core, and on a busy machine the collecting thread then waits for helpers to be scheduled
    // (most of a scene load's time in its collections).
    setenv("GC_MARKERS", "1", 0);
    InstallScriptingCompileRecorder();
    // Only the 4.x profile is installed here.
    MonoDomain* domain = mono_jit_init_version("Velto Root Domain", "v4.0.30319");
    if (domain == nullptr)
    {
        delete s_RuntimeState;
        s_RuntimeState = nullptr;
        return false;
    }
    s_RuntimeState->rootDomain = domain;
    // The scripts' syncs of their saves reach the disk through the Player's sandbox, which refuses
    // them once another Player has taken it; hosts without a sandbox sync as the system does.
    if (dlsym(RTLD_DEFAULT, "VeltoSandboxFileSync") != nullptr)
        mono_dllmap_insert(nullptr, "__Internal", "fsync", "__Internal", "VeltoSandboxFileSync");
    // An embedded domain has no application base and no configuration file; the class library's
    // configuration system (which the XML serializer reads) refuses to start without one. The file
    // need not exist: the machine configuration then holds alone.
    const core::string& scriptFolder = assemblyDirectories.back();
    mono_domain_set_config(domain, scriptFolder.c_str(), (scriptFolder + "/Scripts.config").c_str());
    RunInGCUnsafeState([](void*) { mono_thread_set_main(mono_thread_current()); }, nullptr);
    mono_install_unhandled_exception_hook(&OnUnhandledScriptException, nullptr);

    RegisterEngineInternalCalls();
    return true;
}

void CleanupScriptingRuntime()
{
    if (s_RuntimeState == nullptr)
        return;

    FinishScriptingWarmUp();
    FinishScriptingCompileList();
    SetLogPreHook(nullptr);
    mono_runtime_set_shutting_down();
    // The thread-pool clean-up and the suspension of the other managed threads have no public
    // entry in this runtime build: mono_jit_cleanup stops the runtime's threads itself.
    mono_jit_cleanup(mono_get_root_domain());

    delete s_RuntimeState;
    s_RuntimeState = nullptr;
    s_RuntimeWasShutDown = true;
}

void RunPendingFinalizersBeforeQuit()
{
    if (s_RuntimeState == nullptr || s_FinalizersStopped)
        return;
    s_FinalizersStopped = true;
    // Stopped first, so that no collection queues more while the queue drains or while the engine
    // goes (its scripts' OnDestroy and OnDisable still allocate).
    GC_disable();
    if (!mono_gc_pending_finalizers())
        return;
    MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
    if (MonoMethod* wait =
            gc != nullptr ? mono_class_get_method_from_name(gc, "WaitForPendingFinalizers", 0) : nullptr)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(wait, nullptr, nullptr, &exception);
    }
}

void CleanupScriptingRuntimeAtProcessExit()
{
    if (s_RuntimeState == nullptr)
        return;

    FinishScriptingWarmUp();
    FinishScriptingCompileList();
    SetLogPreHook(nullptr);
    // A caller that skipped it still gets the queued finalizers run and no more queued.
    RunPendingFinalizersBeforeQuit();
    mono_runtime_set_shutting_down();

    delete s_RuntimeState;
    s_RuntimeState = nullptr;
    s_RuntimeWasShutDown = true;
}

void SetupScriptingSecurity()
{
    mono_security_set_core_clr_platform_callback([](const char* imagePath) -> mono_bool
                                                 { return IsPlatformPath(imagePath) ? 1 : 0; });
    // No security manager and no verifier: this runtime build runs without either, and has no
    // public calls to choose them.
    SetSocketSecurityEnabled(false);
}

bool IsPlatformPath(const char* imagePath)
{
    if (imagePath == nullptr)
        return false;
    core::string directory(imagePath);
    for (char& c : directory)
    {
        if (c == '\\')
            c = '/';
    }
    directory = GetParentPath(directory);

    bool isPlatform = false;
    if (s_RuntimeState != nullptr)
    {
        for (const core::string& platformDirectory : s_RuntimeState->platformDirectories)
        {
            if (platformDirectory == directory)
            {
                isPlatform = true;
                break;
            }
        }
    }
    if (isPlatform)
        ConsolePrintf("Platform assembly: %s (this message is harmless)\n", imagePath);
    else
        ConsolePrintf("Non platform assembly: %s (this message is harmless)\n", imagePath);
    return isPlatform;
}

bool IsScriptingRuntimeInitialized()
{
    return s_RuntimeState != nullptr;
}

ScriptingDomainPtr GetScriptingRootDomain()
{
    return s_RuntimeState != nullptr ? s_RuntimeState->rootDomain : nullptr;
}

ScriptingDomainPtr GetCurrentScriptingDomain()
{
    return s_RuntimeState != nullptr ? mono_domain_get() : nullptr;
}

bool IsCurrentThreadAttachedToScriptingRuntime()
{
    return GetCurrentScriptingDomain() != nullptr;
}
