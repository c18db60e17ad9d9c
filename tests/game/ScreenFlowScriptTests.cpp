// The state screens as script code: the state controller finds the screens of its states by their
// names and shows the current state's at once; the results screen fills its rows from the committed
// run.
#include <gtest/gtest.h>

#include "Runtime/objects/BehaviourManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
class ScreenFlowScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
    }
    static void Run(const char* group)
    {
        mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group));
    }
};
} // namespace

TEST_F(ScreenFlowScriptTest, TheStatesFindTheirScreensByNameAndShowTheCurrentOne)
{
    mono_test::MonoLogCapture capture;
    Run("FlowStateScreens");
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST_F(ScreenFlowScriptTest, TheResultsShowTheCommittedRunsDistanceScoreAndBest)
{
    mono_test::MonoLogCapture capture;
    Run("ResultsRows");
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}
