// The damped approach operations as script code, at a chosen frame time: 0.1 s, or 0 (time
// scale 0).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Advances the time manager by one frame at the rate and scale given, and back to 60 Hz after.
class FrameTime
{
public:
    // Reuses a time manager already in its slot and otherwise creates and registers one, so the
    // tests can run in any order within one process.
    FrameTime(int rate, float scale)
    {
        m_Time = static_cast<TimeManager*>(GetGameManagerIfExists(kTimeManagerSlot));
        if (m_Time == nullptr)
        {
            m_Time = static_cast<TimeManager*>(CreateGameManagerFromCode(kClassIDTimeManager));
            SetGameManagerByIndex(kTimeManagerSlot, m_Time);
        }
        Advance(rate, scale);
    }
    // Runs at the end of each loop pass in the test. The manager is shared by the whole process,
    // so a scale of 0 left here would freeze time for whatever runs next.
    ~FrameTime() { Advance(60, 1.0F); }

private:
    void Advance(int rate, float scale)
    {
        // Scale and rate have to be in place before Update, which computes the frame from them:
        // rate 10 at scale 1 gives 1/10 = 0.1 s, and at scale 0 gives 0.
        m_Time->SetTimeScale(scale);
        m_Time->SetCaptureFramerate(rate);
        m_Time->Update();
        m_Time->SetCaptureFramerate(0);
    }
    // Not owned: the manager stays registered in its slot after this object is gone.
    TimeManager* m_Time;
};

struct ApproachGroup
{
    const char* group;
    int rate;
    float scale;
    int errors;
    const char* part;
};

TEST(TweenApproachTest, ScriptCodeGivesTheExpectedTable)
{
    const ApproachGroup groups[] = {
        {"Approach", 10, 1.0F, 0, ""},
        {"ApproachFrozen", 10, 0.0F, 0, ""},
        {"ApproachNoAudio", 10, 1.0F, 1, "ApproachAudio: no audio source on: quiet"},
    };
    mono_test::GetLoadedMonoManager();
    for (const ApproachGroup& expected : groups)
    {
        SCOPED_TRACE(expected.group);
        // Declared before the capture, so the frame is already advanced when capturing starts, and
        // time is restored only after the capture has ended.
        FrameTime time(expected.rate, expected.scale);
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(
            mono_test::RunManagedCheckGroup("HashTweenScripts", "HashTweenChecks", expected.group));
        EXPECT_EQ(expected.errors, capture.CountLog(kLogTypeError, expected.part)) << capture.console();
        // An empty part matches every error, so together with the count above this proves there
        // are no others: ApproachNoAudio must log one error in all, and it must be the one named.
        EXPECT_EQ(expected.errors, capture.CountLog(kLogTypeError, "")) << capture.console();
        EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
    }
}
} // namespace
