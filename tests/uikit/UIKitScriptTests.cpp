// The UI toolkit's script classes, run as script code under the player's JIT options: each group of
// UIKitScripts.UIKitChecks returns a table of what script code computed against what is expected.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
class UIKitScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(UIKitScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Groups, UIKitScriptTest, ::testing::Values("GrowList", "CallbackLists", "CallbackArguments", "Geometry",
                                           "Extensions", "Glyphs"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Groups whose script code logs: the rows pass and the log holds exactly the expected errors.
struct LoggingGroup
{
    const char* group;
    int errors;
    const char* part;
};

TEST(UIKitLoggingTest, BindingFailuresAreLoggedAndTheCallerGoesOn)
{
    const LoggingGroup groups[] = {
        {"CallbackMismatch", 1, "Could not call UIKitScripts.CallbackProbe.Numbers: "},
        {"CallbackRefused", 1, "Refused to bind method 'Secret' on UIKitScripts.CallbackProbe"},
        {"CallbackRefused", 1, "Could not find method 'Missing' on UIKitScripts.CallbackProbe"},
        {"CallbackThrowing", 1, "probe failed directly"},
        {"CallbackThrowing", 1, "probe failed inside"},
    };
    for (const LoggingGroup& expected : groups)
    {
        SCOPED_TRACE(expected.group);
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", expected.group));
        EXPECT_EQ(expected.errors, capture.CountLog(kLogTypeError, expected.part)) << capture.console();
        EXPECT_EQ(0, capture.CountLog(kLogTypeError, "Exception"));
    }
}

TEST(UIKitLoggingTest, TheSceneSingletonReportsTwinsAndTeardownOnEveryCall)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", "Singleton"));
    // Only the first call starts without an instance; each call after teardown warns.
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "more than one UIKitScripts.TwinManager"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeLog, "created an instance of UIKitScripts.LoneManager"));
    EXPECT_EQ(2, capture.CountLog(kLogTypeWarning, "UIKitScripts.LoneManager already destroyed"));
}

TEST(UIKitModuleTest, TheToolkitLoadsAfterTheEngineModule)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult()) << mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "GrowList`1"));
}
} // namespace
