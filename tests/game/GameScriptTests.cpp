// The game's script helpers, run as script code under the player's JIT options: each group of
// GameChecks.GameChecks returns a table of what script code computed against what is expected; the
// groups that log are checked against the log as well.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
std::vector<std::string> RunGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    // Behaviours with an update register with the update lists; the script code steps them by hand.
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    return mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group);
}

class GameScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GameScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup(GetParam()));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, GameScriptTest,
                         ::testing::Values("Easing", "Helpers", "Ranges", "SceneSingleton", "Clock", "Fader", "Grid",
                                           "Preset", "RecordBytes", "RecordBadMessages", "RecordReadRules",
                                           "RecordTextForm", "StatRefs", "Runs", "EffectFactors", "EffectTracks",
                                           "EffectSteps", "Pages", "Interface", "Dialog", "PopupPool",
                                           "Tiers", "Counters", "Rows"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(GameLoggingTest, AStepWithoutATargetReportsItself)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("UntargetedStep"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "EffectStep lonely: no target to run its tween on")) << capture.console();
}

TEST(GameLoggingTest, ThePersistentSingletonReportsOnlyItsDuplicate)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("PersistentSingleton"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeLog, "Destroying a duplicate singleton: second keeper")) << capture.console();
    // The scripting host runs no frames: the deferred destroy is refused here (the Player run shows it).
    EXPECT_EQ(capture.CountLog(kLogTypeError, "there is no DelayedCallManager"), capture.CountLog(kLogTypeError, ""))
        << capture.console();
}

TEST(GameLoggingTest, TheKitSingletonReportsOnlyReportingAccessesAndTheSecondCandidate)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("KitSingleton"));
    // InstanceIfExists never reports; Instance does, once per missing look-up.
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "No singleton instance of KitController is loaded"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "More than one singleton candidate awake: KitController"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "The singleton template does not carry KitController"));
    EXPECT_EQ(3, capture.CountLog(kLogTypeError, ""));
}

TEST(GameLoggingTest, TheRegistryListsOnlyLiveObjectsWithoutComplaint)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Registry"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST(GameLoggingTest, ArrayRemovalWarnsOfABadIndex)
{
    mono_test::MonoLogCapture arrays;
    mono_test::ExpectAllChecksPass(RunGroup("Arrays"));
    EXPECT_EQ(1, arrays.CountLog(kLogTypeWarning, "ArrayUtil.RemoveAt: no element at index -1"));
    EXPECT_EQ(1, arrays.CountLog(kLogTypeWarning, "ArrayUtil.RemoveAt: no element at index 2"));
    EXPECT_EQ(1, arrays.CountLog(kLogTypeWarning, "ArrayUtil.RemoveAt: no element at index 0"));
}

// A failed export is logged with its path, and the earlier file stays.
TEST(GameLoggingTest, AFailedXmlExportIsLoggedWithItsPath)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Xml"));
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, "Could not save the XML export ")) << capture.console();
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, "/Export/export.xml"));
}

TEST(GameLoggingTest, TheLevelControllerReportsAnUnknownKeyAndAnEmptySoundListOnce)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Chains"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "LevelController: no pickup with the key nothing")) << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "the chain sound list is empty"));
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, ""));
}

TEST(GameLoggingTest, TheSlotRegistryWarnsOnceWhenFull)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Slots"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "no free time-scale slot")) << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, ""));
}

TEST(GameModuleTest, TheGameLoadsAfterTheLibraries)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult())
        << mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "EasingCurves"));
}
} // namespace
