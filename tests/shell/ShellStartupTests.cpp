/*
 * Checks the shell's start-up and shut-down steps: version flags, early initialisation, static
 * set-up, uncaught exceptions and the native function table. Tests that end the process or depend
 * on its first start-up run their body in a child process through EXPECT_EXIT or EXPECT_DEATH, and
 * the parent sees only the exit status and the error output. The other tests run in the test
 * process, where the globals they set stay for later tests unless put back.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "Classes/ShellStartup.h"
#include "Host/app/Sandbox.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "tests/support/TempRoot.h"

namespace
{
// Both counters are raised by callbacks registered inside the child process, so the parent's
// copies stay 0.
int s_StartupRuns = 0;
int s_CleanupRuns = 0;

TEST(ShellStartupTest, SystemVersionFlagsCompareNumerically)
{
    struct Case
    {
        const char* version;
        bool flags[8]; // 4.2 4.3 5.0 6.0 7.0 8.0 8.1 8.2
    };
    // Compared as text, 10.0 would sort before 4.2; compared by number it sets all eight flags. A
    // third part does no harm: 8.1.3 counts as 8.1 but not as 8.2.
    const Case cases[] = {
        {"7.1", {true, true, true, true, true, false, false, false}},
        {"8.1.3", {true, true, true, true, true, true, true, false}},
        {"10.0", {true, true, true, true, true, true, true, true}},
        {"4.2", {true, false, false, false, false, false, false, false}},
        {"3.1.3", {false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SetSystemVersionFlags(c.version);
        const bool actual[8] = {ios42OrNewer, ios43OrNewer, ios50OrNewer, ios60OrNewer,
                                ios70OrNewer, ios80OrNewer, ios81OrNewer, ios82OrNewer};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(c.flags[i], actual[i]) << c.version << " flag " << i;
    }
    SetSystemVersionFlags("8.1");
}

TEST(ShellStartupTest, EarlyInitPointsTheConfigurationFolderAtDocumentsEvenWhenSetBefore)
{
    test_support::TempName pattern("velto-home-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern));
    ASSERT_TRUE(SetupSandbox(pattern));
    setenv("XDG_CONFIG_HOME", "/somewhere/else", 1);
    // Taken before ShellEarlyInit(), which may install a handler of its own, so that the earlier
    // one can be put back.
    const std::terminate_handler previous = std::get_terminate();

    ShellEarlyInit();
    EXPECT_EQ(std::string(pattern) + "/Documents", getenv("XDG_CONFIG_HOME"));

    // Put the process back: the console hook (standard output is a pipe under the test runner)
    // and the terminate handler.
    SetConsolePrintCallback(nullptr);
    std::set_terminate(previous);
    (void)system((std::string("rm -rf ") + pattern).c_str());
}

TEST(ShellStartupTest, StaticInitialisationRunsOnceAndDestructionOnlyAfterIt)
{
    // The clean-up count is noted after the early destroy, so exactly one more run is expected
    // from the two destroy calls that follow start-up. The child exits with 0 only if all
    // conditions hold.
    EXPECT_EXIT(
        {
            static StartupCleanupRecord record;
            RegisterStartupCleanupCallbacks(
                record, [] { ++s_StartupRuns; }, [] { ++s_CleanupRuns; }, 0);
            EngineStaticDestroy(); // before start-up: nothing
            const int cleanupsBefore = s_CleanupRuns;
            EngineStaticInitialize();
            EngineStaticInitialize();
            const bool started = IsEngineStaticInitialized();
            EngineStaticDestroy();
            EngineStaticDestroy();
            const bool once = s_StartupRuns == 1 && s_CleanupRuns == cleanupsBefore + 1;
            _exit(started && once && !IsEngineStaticInitialized() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ShellStartupTest, AnUncaughtExceptionIsReportedThenEndsTheProcess)
{
    EXPECT_DEATH(
        {
            InstallUncaughtExceptionHandler();
            // Terminating with the exception active, as an uncaught one does.
            try
            {
                throw std::runtime_error("bad state");
            }
            catch (...)
            {
                // Called inside the catch block, so the exception is still the current one and the
                // handler can report its type and message.
                std::terminate();
            }
        },
        "Uncaught exception: std::runtime_error: bad state\n");
}

TEST(ShellStartupTest, AnUncaughtExceptionWithoutAnEarlierHandlerIsLoggedAndReturns)
{
    // The child reaches its exit code 0 only if the handler returns to it.
    EXPECT_EXIT(
        {
            UncaughtExceptionHandler(std::make_exception_ptr(std::logic_error("oops")));
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "Uncaught exception: std::logic_error: oops");
}

TEST(ShellStartupTest, TheNativeTableKeepsTheRegistrationOrder)
{
    RegisterAotModules();
    EXPECT_FALSE(gyroscopeEnabled);
    const PlatformInvokeNative* natives = GetPlatformInvokeNatives();
    EXPECT_STREQ("_gameCenterAuthenticateLocalPlayer", natives[0].name);
    EXPECT_STREQ("_facebookInit", natives[29].name);
    EXPECT_STREQ("_sharingShareItems", natives[52].name);
    EXPECT_STREQ("_twitterInit", natives[54].name);
    EXPECT_STREQ("_iCloudSynchronize", natives[65].name);
    EXPECT_STREQ("VeltoNSObject_RetainObject", natives[87].name);
    EXPECT_STREQ("VeltoNSNotification_Name", natives[kPlatformInvokeNativeCount - 1].name);
    // Starting j at i + 1 compares each pair of names once; a name registered twice would fail
    // here.
    for (int i = 0; i < kPlatformInvokeNativeCount; ++i)
    {
        ASSERT_NE(nullptr, natives[i].name);
        for (int j = i + 1; j < kPlatformInvokeNativeCount; ++j)
            EXPECT_STRNE(natives[i].name, natives[j].name);
    }
}
} // namespace
