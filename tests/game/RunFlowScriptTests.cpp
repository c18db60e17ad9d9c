// The run's flow and parts as script code: the game state controller and HUD, the item frames, the
// power-ups, the flight, the rig, the streamers and the trail. A time manager runs meanwhile, so the
// time scale can be set.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Runs one named group of managed checks per test and then judges it by the messages it logged.
// SetUp fills in only the managers that are missing, and TearDown takes back only the time manager
// that this instance put in. Behaviour managers created here stay in place, so a later test in the
// same process finds them and skips their creation.
class RunFlowScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        // An occupied slot is left alone and m_Time stays null, which later tells TearDown that
        // there is nothing to remove.
        if (GetGameManagerIfExists(kTimeManagerSlot) == nullptr)
        {
            m_Time = Object::CreateByClassID(kClassIDTimeManager);
            SetGameManagerByIndex(kTimeManagerSlot, m_Time);
        }
    }
    void TearDown() override
    {
        if (m_Time == nullptr)
            return;
        // The slot is emptied before the delete, so it never points at a destroyed object.
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(m_Time);
    }
    static void Run(const char* group)
    {
        mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group));
    }
    // Sprite quads in a scene without sprite batches report it; nothing else may fail.
    static int UnexpectedErrors(const mono_test::MonoLogCapture& capture)
    {
        // The empty text counts every error, and the two tolerated messages are then taken off.
        // With 4 errors, 2 about sprite batches and 1 about the DelayedCallManager, the result is
        // 1.
        return capture.CountLog(kLogTypeError, "") -
               capture.CountLog(kLogTypeError, "the scene has no sprite batches to join") -
               capture.CountLog(kLogTypeError, "there is no DelayedCallManager");
    }
    // Set only when this fixture created the time manager, so it marks ownership as well as
    // holding the object.
    Object* m_Time = nullptr;
};

TEST_F(RunFlowScriptTest, StatesWarnOnlyOfTheRepeatAndTheRefusal)
{
    // The capture starts before the group runs, so that the group's messages are there to be
    // counted.
    mono_test::MonoLogCapture capture;
    Run("FlowStates");
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "GameStateController: already in the state MissionReview"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning,
                                  "GameStateController: the exit guard refuses MissionReview -> Screen3"));
    // The total equals the two warnings matched above (1 + 1), so a third of any wording fails the
    // test.
    EXPECT_EQ(2, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, UnexpectedErrors(capture)) << capture.console();
}

TEST_F(RunFlowScriptTest, TheFlyInAndItsSkipEndInTheMenu)
{
    mono_test::MonoLogCapture capture;
    Run("FlowIntro");
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, UnexpectedErrors(capture)) << capture.console();
}

TEST_F(RunFlowScriptTest, ShortStateTablesAreReportedOnceAndReadAsEmpty)
{
    mono_test::MonoLogCapture capture;
    Run("FlowShortTables");
    EXPECT_EQ(1, capture.CountLog(kLogTypeError,
                                  "GameStateController game: 2 exit guards and 3 state screens for 13 "
                                  "states; the missing entries count as empty"))
        << capture.console();
    // This is the raw error count, not UnexpectedErrors: even a sprite batch message would fail
    // here.
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST_F(RunFlowScriptTest, PowerUpsWithoutATintSlotRunAndSayEachTime)
{
    mono_test::MonoLogCapture capture;
    Run("TimedPowerUps");
    EXPECT_EQ(2, capture.CountLog(kLogTypeLog, "PowerUp: no tint slot is free for untinted"))
        << capture.console();
    // The text stops before the name, so it matches a power-up of any name. A total of 2, the same
    // as for untinted, shows that no other one lacked a slot.
    EXPECT_EQ(2, capture.CountLog(kLogTypeLog, "PowerUp: no tint slot is free for ")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, UnexpectedErrors(capture)) << capture.console();
}

// The badge asked for a position its table lacks, five times: one error.
TEST_F(RunFlowScriptTest, ModeFramesAndAMissingPositionReportedOnce)
{
    mono_test::MonoLogCapture capture;
    Run("ModeFrames");
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "ModeSwitch item: positions has no entry 3"))
        << capture.console();
    // The one error left is the missing position counted above.
    EXPECT_EQ(1, UnexpectedErrors(capture)) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

class RunPartsScriptTest : public RunFlowScriptTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RunPartsScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    Run(GetParam());
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, UnexpectedErrors(capture)) << capture.console();
}

// Each group's name becomes the end of its test's name, as in
// Groups/RunPartsScriptTest.ScriptCodeGivesTheExpectedTable/HudTouches. GoogleTest accepts only
// letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Groups, RunPartsScriptTest, ::testing::Values("HudTouches", "RigAndTrail"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// The flight turns a dynamic body: a 2D physics world exists meanwhile.
class FlightScriptTest : public RunFlowScriptTest
{
protected:
    void SetUp() override
    {
        RunFlowScriptTest::SetUp();
        if (GetPhysics2DSettingsOrNull() == nullptr)
        {
            m_Settings = Object::CreateByClassID(kClassIDPhysics2DSettings);
            // Reset comes before the object goes into the slot, so that nothing finds it there
            // without its reset.
            m_Settings->Reset();
            SetGameManagerByIndex(kPhysics2DSettingsSlot, m_Settings);
        }
        if (GetPhysics2DWorld() == nullptr)
        {
            CreatePhysics2DModule();
            m_OwnWorld = true;
        }
    }
    // Undoes SetUp in reverse: the world goes first, then the settings, and the base's time
    // manager last.
    void TearDown() override
    {
        if (m_OwnWorld)
            DestroyPhysics2DModule();
        if (m_Settings != nullptr)
        {
            SetGameManagerByIndex(kPhysics2DSettingsSlot, nullptr);
            DeleteObject(m_Settings);
        }
        RunFlowScriptTest::TearDown();
    }
    Object* m_Settings = nullptr;
    // The world is reached through a global getter and not kept here, so a flag records whether
    // this fixture must destroy it.
    bool m_OwnWorld = false;
};

TEST_F(FlightScriptTest, TheHeldOrUpsideDownFlightTurnsByRateAndSpeed)
{
    mono_test::MonoLogCapture capture;
    Run("FlightTurns");
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, UnexpectedErrors(capture)) << capture.console();
}
} // namespace
