// The start-up warm-up of the class library: every step does its work, no state that scripts see
// changes, and the runtime's shutdown waits for a warm-up still running.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWarmUp.h"
#include "tests/Mono/support/ChildPlayerRun.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
MonoObject* CallCorlib(const char* nameSpace, const char* className, const char* signature, void* self,
                       void** arguments)
{
    MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, className);
    MonoMethodDesc* description = mono_method_desc_new(signature, true);
    MonoMethod* method = klass != nullptr ? mono_method_desc_search_in_class(description, klass) : nullptr;
    mono_method_desc_free(description);
    EXPECT_NE(nullptr, method) << signature;
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, self, arguments, &exception);
    EXPECT_EQ(nullptr, exception) << signature;
    return result;
}

// What the warm-up must leave alone: the defaults for new threads, the calling thread's cultures
// and the console's output.
struct ScriptVisibleState
{
    MonoObject* defaultCulture;
    MonoObject* defaultUICulture;
    MonoObject* culture;
    MonoObject* uiCulture;
    MonoObject* output;
};

MonoObject* CurrentThread()
{
    return CallCorlib("System.Threading", "Thread", "Thread:get_CurrentThread()", nullptr, nullptr);
}

ScriptVisibleState ReadState()
{
    MonoObject* thread = CurrentThread();
    return {CallCorlib("System.Globalization", "CultureInfo", "CultureInfo:get_DefaultThreadCurrentCulture()",
                       nullptr, nullptr),
            CallCorlib("System.Globalization", "CultureInfo",
                       "CultureInfo:get_DefaultThreadCurrentUICulture()", nullptr, nullptr),
            CallCorlib("System.Threading", "Thread", "Thread:get_CurrentCulture()", thread, nullptr),
            CallCorlib("System.Threading", "Thread", "Thread:get_CurrentUICulture()", thread, nullptr),
            CallCorlib("System", "Console", "Console:get_Out()", nullptr, nullptr)};
}

void WriteState(const ScriptVisibleState& state)
{
    void* defaultCulture[] = {state.defaultCulture};
    CallCorlib("System.Globalization", "CultureInfo",
               "CultureInfo:set_DefaultThreadCurrentCulture(System.Globalization.CultureInfo)", nullptr,
               defaultCulture);
    void* defaultUICulture[] = {state.defaultUICulture};
    CallCorlib("System.Globalization", "CultureInfo",
               "CultureInfo:set_DefaultThreadCurrentUICulture(System.Globalization.CultureInfo)", nullptr,
               defaultUICulture);
    MonoObject* thread = CurrentThread();
    void* culture[] = {state.culture};
    CallCorlib("System.Threading", "Thread", "Thread:set_CurrentCulture(System.Globalization.CultureInfo)",
               thread, culture);
    void* uiCulture[] = {state.uiCulture};
    CallCorlib("System.Threading", "Thread", "Thread:set_CurrentUICulture(System.Globalization.CultureInfo)",
               thread, uiCulture);
}

// The warm-up looks the engine's culture up on a thread of its own; the main thread here holds the
// invariant culture and no defaults are set, so a warm-up that pinned anything would show.
TEST(ScriptingWarmUpTest, EveryStepRunsAndNothingScriptsSeeChanges)
{
    mono_test::GetLoadedMonoManager();
    const ScriptVisibleState engine = ReadState();
    MonoObject* invariant = CallCorlib("System.Globalization", "CultureInfo",
                                       "CultureInfo:get_InvariantCulture()", nullptr, nullptr);
    ASSERT_NE(nullptr, invariant);
    WriteState({nullptr, nullptr, invariant, invariant, engine.output});
    const ScriptVisibleState before = ReadState();

    EXPECT_FALSE(ScriptingWarmUpCompleted());
    StartScriptingWarmUp();
    FinishScriptingWarmUp();
    EXPECT_TRUE(ScriptingWarmUpCompleted());

    const ScriptVisibleState after = ReadState();
    WriteState(engine);
    EXPECT_EQ(nullptr, after.defaultCulture);
    EXPECT_EQ(nullptr, after.defaultUICulture);
    EXPECT_EQ(before.culture, after.culture);
    EXPECT_EQ(before.uiCulture, after.uiCulture);
    EXPECT_EQ(before.output, after.output);

    // One warm-up per process; waiting again is harmless.
    StartScriptingWarmUp();
    FinishScriptingWarmUp();
    EXPECT_TRUE(ScriptingWarmUpCompleted());
}

// The shutdown joins a warm-up thread that is still in managed code: the runtime must not stop
// under it.
TEST(ScriptingWarmUpTest, TheShutdownWaitsForARunningWarmUp)
{
    if (getenv("VELTO_MONO_WARM_UP_CHILD") != nullptr)
    {
        mono_test::GetLoadedMonoManager();
        StartScriptingWarmUp();
        CleanupScriptingRuntime();
        EXPECT_FALSE(IsScriptingRuntimeInitialized());
        EXPECT_TRUE(ScriptingWarmUpCompleted());
        return;
    }
    const mono_test::ChildRun run = mono_test::RunTestInChild(
        "VELTO_MONO_WARM_UP_CHILD", "1", "ScriptingWarmUpTest.TheShutdownWaitsForARunningWarmUp");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(0, WEXITSTATUS(run.status)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("[  PASSED  ] 1 test")) << run.output;
}
} // namespace
