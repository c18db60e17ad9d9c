// The creatures of a run and the pursuit director, run as script code under the player's JIT
// options with the time running (a time manager sits in its slot meanwhile).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
const char kNoSpriteBatches[] = "the scene has no sprite batches to join";

class CreatureScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        if (GetGameManagerIfExists(kTimeManagerSlot) == nullptr)
        {
            m_Time = Object::CreateByClassID(kClassIDTimeManager);
            SetGameManagerByIndex(kTimeManagerSlot, m_Time);
        }
        // Delayed invokes and coroutine resumes are queued, never run: the checks step what they need.
        if (GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
        {
            m_Calls = static_cast<DelayedCallManager*>(Object::CreateByClassID(kClassIDDelayedCallManager));
            SetGameManagerByIndex(kDelayedCallManagerSlot, m_Calls);
        }
    }
    void TearDown() override
    {
        if (m_Calls != nullptr)
        {
            m_Calls->ClearAll();
            SetGameManagerByIndex(kDelayedCallManagerSlot, nullptr);
            DeleteObject(m_Calls);
        }
        if (m_Time == nullptr)
            return;
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(m_Time);
    }
    std::vector<std::string> Run(const char* group)
    {
        return mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group);
    }
    Object* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};

TEST_P(CreatureScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run(GetParam()));
    // The checks' scenes hold no sprite batches, which sprite quads report.
    EXPECT_EQ(capture.CountLog(kLogTypeError, kNoSpriteBatches), capture.CountLog(kLogTypeError, ""))
        << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, CreatureScriptTest,
                         ::testing::Values("StickingImpacts", "PursuerChase", "PursuerCatchUp",
                                           "PursuerLongFrames", "PursuitDirecting", "CritterRoaming",
                                           "PerchCreatures"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Calls queued for behaviours of the script class.
size_t QueuedFor(const char* scriptClass)
{
    size_t n = 0;
    for (const DelayedCall& call : GetDelayedCallManager().GetCallQueue())
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(call.target));
        if (behaviour != nullptr && behaviour->GetScriptClassName() == scriptClass)
            n++;
    }
    return n;
}

// Two startles in one frame make one flight due (on the ride's steps, none on the frame's queue),
// and the percher's end takes it away.
TEST_F(CreatureScriptTest, TwoStartlesInOneFrameScheduleOneFlight)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("PercherStartles"));
    const size_t queued = QueuedFor("Percher");
    mono_test::ExpectAllChecksPass(Run("PercherStartlesEnd"));
    EXPECT_EQ(0u, queued);
    EXPECT_EQ(0u, QueuedFor("Percher"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}
// A scene that gives the director no variant is told so once, and no pursuit starts.
TEST_F(CreatureScriptTest, ADirectorWithoutVariantsReportsItselfAndStaysOff)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(Run("PursuitWithoutVariants"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError,
                                  "PursuitDirector lonely: no pursuer variant is set, pursuits are off"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "")) << capture.console();
}
} // namespace
