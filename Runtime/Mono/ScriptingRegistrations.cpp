#include "Runtime/Mono/ScriptingRegistrations.h"

#include "Runtime/Mono/ManagedHeapWalk.h"
#include "Runtime/Mono/ScriptComponentRules.h"
#include "Runtime/Mono/ScriptObjectQueries.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/registries/ModuleRegistration.h"
#include "Runtime/core/threads/Thread.h"

#include <mono/metadata/threads.h>
#include <mono/utils/mono-publib.h>

#include <pthread.h>

#include <cstring>

// Exported by the runtime but missing from its public headers: the flag registers the body as
// cooperative, so that its wrapper does not enter the blocking state around it.
extern "C" void mono_add_internal_call_with_flags(const char* name, const void* method,
                                                  mono_bool cooperative);

void RegisterEngineInternalCalls()
{
    InstallScriptingObjectHooks();
    // The object model asks the scripting host about script behaviours from here on.
    InstallScriptComponentRules();
    InstallScriptObjectQueries();
    InstallManagedHeapWalkHooks();
    RegisterInternalCalls();
    RunModuleSecondCallbacks();
}

void RegisterInternalCallBody(const char* scriptName, const void* body)
{
    mono_add_internal_call_with_flags(scriptName, body, 1);
}

bool IsRuntimeFinalizerThread()
{
    // Asked once per thread; the runtime names its finalizer thread when it makes it.
    thread_local int s_IsFinalizer = -1;
    if (s_IsFinalizer < 0)
    {
        MonoThread* thread = mono_thread_current();
        char* name = thread != nullptr ? mono_thread_get_name_utf8(thread) : nullptr;
        s_IsFinalizer = name != nullptr && std::strcmp(name, "Finalizer") == 0 ? 1 : 0;
        mono_free(name);
    }
    return s_IsFinalizer == 1;
}

bool ScriptingThreadMayTouchEngine()
{
    // Every main-thread-only call asks this: the thread's own id is read once per thread.
    thread_local const ThreadID s_Self = pthread_self();
    return pthread_equal(s_Self, GetMainThreadID()) != 0 || IsRuntimeFinalizerThread();
}
