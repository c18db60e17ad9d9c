// The tween engine's script classes, run as script code under the player's JIT options: each group
// of TweenScripts.TweenChecks returns a table of what script code computed against what is expected.
// The script code steps the engine by hand with chosen deltas; a time manager supplies the time
// scale and the real-time clock.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// The holder's component registers for updates; nothing here runs them.
void EnsureEngineState()
{
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    if (GetGameManagerIfExists(kTimeManagerSlot) != nullptr)
        return;
    Object* manager = CreateGameManagerFromCode(kClassIDTimeManager);
    ASSERT_NE(nullptr, manager);
    SetGameManagerByIndex(kTimeManagerSlot, manager);
    static_cast<TimeManager*>(manager)->SetTimeScale(1.0F);
}

std::vector<std::string> RunGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    EnsureEngineState();
    return mono_test::RunManagedCheckGroup("TweenScripts", "TweenChecks", group);
}

class TweenScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(TweenScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup(GetParam()));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, TweenScriptTest,
                         ::testing::Values("Descriptor", "Slots", "Clock", "Loops", "Rotations", "Completion",
                                           "Eases", "Options", "Starters", "Paths", "Events", "Control"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Groups whose script code reports: the rows pass and the log holds exactly the expected lines.
struct ReportingGroup
{
    const char* group;
    int logType;
    int count;
    const char* part;
};

TEST(TweenReportTest, FailuresAreReportedAndTheCallerGoesOn)
{
    const ReportingGroup groups[] = {
        // 2 x the pool size, for the plain and for the option start.
        {"PoolExhausted", kLogTypeError, 2,
         "no free tween slot; raise the pool size with TweenEngine.Init, for example to 800"},
        {"FaultyStep", kLogTypeError, 1,
         "failed and was released: InvalidOperationException: step probe failed"},
        {"OptionReports", kLogTypeError, 1, "needs an even number of elements"},
        {"OptionReports", kLogTypeError, 1, "must be a multiple of four"},
        {"OptionReports", kLogTypeLog, 1, "a path needs at least four points"},
        {"ShortPaths", kLogTypeError, 2, "a path needs at least four points"},
        {"ShortPaths", kLogTypeError, 2, "must be a multiple of four"},
        {"ShortPaths", kLogTypeError, 3, "a spline needs at least four points"},
        {"Messages", kLogTypeWarning, 1, "neither a method name nor a callback: System.Int32"},
    };
    for (const ReportingGroup& expected : groups)
    {
        SCOPED_TRACE(std::string(expected.group) + ": " + expected.part);
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(RunGroup(expected.group));
        EXPECT_EQ(expected.count, capture.CountLog(expected.logType, expected.part)) << capture.console();
        EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
    }
}

TEST(TweenReportTest, TheEleventhListenerOfAnEventIsRefused)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("EventRowFull"));
    ASSERT_EQ(1, capture.CountLog(kLogTypeError, "no free listener entry")) << capture.console();
    for (const mono_test::CapturedLogEntry& entry : capture.entries())
    {
        if (entry.text.find("no free listener entry") != std::string::npos)
        {
            // The message is the entry's first line.
            const std::string message = entry.text.substr(0, entry.text.find('\n'));
            EXPECT_EQ("20", message.substr(message.size() - 2)) << entry.text;
        }
    }
}

TEST(TweenModuleTest, TheTweenEngineLoadsAfterTheEngineModule)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult())
        << mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "TweenEngine"));
}
} // namespace
