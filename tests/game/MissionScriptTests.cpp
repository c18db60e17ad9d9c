// Missions, requirements, conditions, the mission board, the tutorial and the contact responders, run
// as script code. The scripting host runs no frames: a coroutine that yields is refused after its
// first step (the checks step the rest by hand), which the host logs; nothing else may be logged.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
const char* const kRefused = "there is no DelayedCallManager";

std::vector<std::string> RunMissionGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    return mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group);
}

class MissionScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MissionScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunMissionGroup(GetParam()));
    EXPECT_EQ(capture.CountLog(kLogTypeError, kRefused), capture.CountLog(kLogTypeError, ""))
        << capture.console();
    EXPECT_EQ(capture.CountLog(kLogTypeWarning, kRefused), capture.CountLog(kLogTypeWarning, ""))
        << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, MissionScriptTest,
                         ::testing::Values("MissionSequences", "MissionProgress", "MissionRequirements",
                                           "MissionConditions", "MissionDialogs", "TutorialSteps",
                                           "ContactResponders", "TutorialFlow", "ContactParticles"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// The contact sounds' loops follow the status only while the time runs: a time manager sits in its
// slot meanwhile.
class TimedMissionScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        if (GetGameManagerIfExists(kTimeManagerSlot) != nullptr)
            return;
        m_Time = Object::CreateByClassID(kClassIDTimeManager);
        SetGameManagerByIndex(kTimeManagerSlot, m_Time);
    }
    void TearDown() override
    {
        if (m_Time == nullptr)
            return;
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(m_Time);
    }
    Object* m_Time = nullptr;
};

TEST_F(TimedMissionScriptTest, ContactLoopsFollowTheStatusWhileTheTimeRuns)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunMissionGroup("ContactLoops"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}

// Bad definitions are logged with the reader's line and position, and reading goes on.
TEST(MissionLoggingTest, ABadMissionFileIsLoggedWithLineAndPosition)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunMissionGroup("MissionXml"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError,
                                  "Mission XML (line 3, position 7): unknown requirement kind: Flying"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError,
                                  "Mission XML (line 5, position 3): the mission 'Next' has no valid "
                                  "progress attribute: Sometimes"))
        << capture.console();
    const int cut = capture.CountLog(kLogTypeError, "is not well-formed XML");
    EXPECT_LE(1, cut) << capture.console();
    EXPECT_EQ(2 + cut, capture.CountLog(kLogTypeError, "")) << capture.console();
}

TEST(MissionLoggingTest, CompletingAnUnknownManualMissionIsLoggedOnce)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunMissionGroup("MissionBoardSlots"));
    EXPECT_EQ(1,
              capture.CountLog(kLogTypeError, "MissionBoard: no manual mission can be completed as nobody"))
        << capture.console();
    EXPECT_EQ(1 + capture.CountLog(kLogTypeError, kRefused), capture.CountLog(kLogTypeError, ""))
        << capture.console();
}
} // namespace
