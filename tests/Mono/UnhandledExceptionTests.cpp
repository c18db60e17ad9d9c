// Unhandled script exceptions after the player's own start-up, in child processes of this binary:
// the engine module subscribes its handler while it loads (no "RegisterUECatcher" error), the
// handler logs the exception chain and calls the native handler, which returns on a script thread
// and ends the process on the main thread. Script logging through Debug.Internal_Log.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "bindings/DiagnosticBindings.h"
#include "tests/Mono/support/ChildPlayerRun.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
const char kThreadBundleVariable[] = "VELTO_MONO_UNHANDLED_THREAD_BUNDLE";
const char kMainBundleVariable[] = "VELTO_MONO_UNHANDLED_MAIN_BUNDLE";
const char kMissingCatcher[] = "Couldn't call method RegisterUECatcher";
const char kReachedNative[] = "native handler calls: ";

int SceneFrameCount()
{
    Object* manager = GetGameManagerIfExists(kTimeManagerSlot);
    return manager != nullptr ? static_cast<TimeManager*>(manager)->GetFrameCount() : -1;
}

// The player on a bundle of the lifecycle scene, started as the shell starts it.
void StartPlayer(const core::string& bundle)
{
    mono_add_internal_call("LifecycleScripts.SceneFrame::GetFrameCount",
                           reinterpret_cast<const void*>(&SceneFrameCount));
    mono_test::BuildPlayerBundle(bundle, {VELTO_MONO_TEST_CONTENT_DIR "/LifecycleScene/mainData.records"},
                                 "LifecycleScripts.dll");
    if (::testing::Test::HasFatalFailure())
        return;
    mono_test::StartPlayerOnBundle(bundle);
}

// A method of the test assembly's faults, found before the player replaces the test's manager.
MonoMethod* FaultMethod(const char* name)
{
    MonoClass* faults =
        mono_test::GetLoadedMonoManager().FindClassInImages("RuntimeFixtures", "ThreadFaults");
    return faults != nullptr ? mono_class_get_method_from_name(faults, name, 0) : nullptr;
}

// The runtime's last step for a fatal script-thread exception, after the event's handlers ran.
void AfterTheHandlers(MonoObject*, void*)
{
    std::printf("%s%d\n", kReachedNative, GetNativeUnhandledExceptionCount());
    std::fflush(stdout);
    _exit(0);
}
} // namespace

TEST(UnhandledScriptException, OnAScriptThreadItIsLoggedAndTheNativeHandlerReturns)
{
    if (const char* bundle = std::getenv(kThreadBundleVariable))
    {
        MonoMethod* throwOnThread = FaultMethod("ThrowOnScriptThread");
        ASSERT_NE(nullptr, throwOnThread);
        mono_install_unhandled_exception_hook(&AfterTheHandlers, nullptr);
        StartPlayer(bundle);
        if (HasFatalFailure())
            return;
        MonoObject* exception = nullptr;
        mono_runtime_invoke(throwOnThread, nullptr, nullptr, &exception);
        ADD_FAILURE() << "the runtime went on after an unhandled exception of a script thread";
        return;
    }

    const mono_test::ChildRun run = mono_test::RunTestInChildWithFolder(
        kThreadBundleVariable, "velto-unhandled-thread",
        "UnhandledScriptException.OnAScriptThreadItIsLoggedAndTheNativeHandlerReturns");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(0, WEXITSTATUS(run.status)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find(kMissingCatcher)) << run.output;
    // The player loaded the engine module again: still one subscription.
    EXPECT_NE(std::string::npos, run.output.find(std::string(kReachedNative) + "1\n")) << run.output;
    EXPECT_NE(
        std::string::npos,
        run.output.find("Unhandled Exception: System.InvalidOperationException: thrown on a script thread"))
        << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("Inner Exception: System.ArgumentException: the inner cause"))
        << run.output;
}

TEST(UnhandledScriptException, OnTheMainThreadTheNativeHandlerEndsTheProcess)
{
    if (const char* bundle = std::getenv(kMainBundleVariable))
    {
        MonoMethod* raise = FaultMethod("RaiseOnThisThread");
        ASSERT_NE(nullptr, raise);
        StartPlayer(bundle);
        if (HasFatalFailure())
            return;
        MonoObject* exception = nullptr;
        mono_runtime_invoke(raise, nullptr, nullptr, &exception);
        std::printf("the main thread went on\n");
        return;
    }

    const mono_test::ChildRun run = mono_test::RunTestInChildWithFolder(
        kMainBundleVariable, "velto-unhandled-main",
        "UnhandledScriptException.OnTheMainThreadTheNativeHandlerEndsTheProcess");
    // The child runs under a shell, which reports the signal as its exit status.
    const bool aborted = (WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGABRT) ||
                         (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 128 + SIGABRT);
    EXPECT_TRUE(aborted) << run.status << "\n" << run.output;
    EXPECT_EQ(std::string::npos, run.output.find(kMissingCatcher)) << run.output;
    EXPECT_NE(
        std::string::npos,
        run.output.find("Unhandled Exception: System.InvalidOperationException: thrown on the main thread"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("the main thread went on")) << run.output;
    // At once: not through the runtime's crash report.
    EXPECT_EQ(std::string::npos, run.output.find("Native Crash Reporting")) << run.output;
}

// The level picks the log kind; the text is no format.
TEST(ScriptDebugLog, LevelsMapToLogKinds)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoClass* debug = manager.GetEngineClass("Debug");
    ASSERT_NE(nullptr, debug);
    MonoMethod* log = mono_class_get_method_from_name(debug, "Internal_Log", 3);
    ASSERT_NE(nullptr, log);
    const struct
    {
        int level;
        int logType;
    } cases[] = {{0, kLogTypeLog}, {1, kLogTypeWarning}, {2, kLogTypeError}, {7, kLogTypeError}};
    for (const auto& c : cases)
    {
        mono_test::MonoLogCapture capture;
        int level = c.level;
        void* arguments[] = {&level, mono_string_new_wrapper("100% of %s"), nullptr};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(log, nullptr, arguments, &exception);
        EXPECT_EQ(nullptr, exception) << c.level;
        EXPECT_EQ(1, capture.CountLog(c.logType, "100% of %s")) << c.level;
    }
}
