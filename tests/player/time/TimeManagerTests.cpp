#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/core/log/LogCapture.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const char kTimeScaleError[] = "Time.timeScale is out of range. Needs to be between 0 and 100.";

// Answers the same time until the test moves it, and counts its reads.
struct ScriptedClock
{
    double now = 1000.0;
    int reads = 0;
    static double Read(void* clock)
    {
        ScriptedClock* self = static_cast<ScriptedClock*>(clock);
        ++self->reads;
        return self->now;
    }
};

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        m_Manager = NewManager();
        ASSERT_NE(nullptr, m_Manager);
    }

    void TearDown() override
    {
        for (int instanceID : m_Managers)
            DeleteObject(Object::IDToPointer(instanceID));
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
    }

    // Created through the class table, on the scripted clock, clocks restarted from it.
    TimeManager* NewManager()
    {
        TimeManager* manager = DynamicObjectCast<TimeManager>(Object::CreateByClassID(kClassIDTimeManager));
        if (manager == nullptr)
            return nullptr;
        m_Managers.push_back(manager->GetInstanceID());
        manager->SetClock(&ScriptedClock::Read, &m_Clock);
        manager->RestartClocks();
        return manager;
    }

    // One player-loop frame that took `seconds` of real time; the game times of its fixed steps.
    std::vector<double> Frame(double seconds)
    {
        m_Clock.now += seconds;
        m_Manager->Update();
        std::vector<double> steps;
        while (m_Manager->NextFixedStep())
        {
            EXPECT_TRUE(m_Manager->IsUsingFixedTimeStep());
            EXPECT_EQ(m_Manager->GetFixedTime(), m_Manager->GetCurTime());
            EXPECT_EQ(m_Manager->GetFixedDeltaTime(), m_Manager->GetDeltaTime());
            steps.push_back(m_Manager->GetCurTime());
            if (steps.size() > 100000)
                break;
        }
        EXPECT_FALSE(m_Manager->IsUsingFixedTimeStep());
        EXPECT_EQ(m_Manager->GetFrameTrack().time, m_Manager->GetCurTime());
        return steps;
    }

    // The hold frame and the nominal frame that follow a restart.
    void PassStartFrames()
    {
        Frame(0.5);
        Frame(0.5);
    }

    ScriptedClock m_Clock;
    TimeManager* m_Manager = nullptr;
    std::vector<int> m_Managers;
};

TEST_F(TimeManagerTest, RegisteredWithItsDefaults)
{
    EXPECT_EQ(kClassIDTimeManager, m_Manager->GetClassID());
    EXPECT_STREQ("TimeManager", m_Manager->GetClassName());
    EXPECT_STREQ("TimeManager", m_Manager->GetName());
    EXPECT_TRUE(m_Manager->IsDerivedFrom(kClassIDGlobalGameManager));

    EXPECT_EQ(0.02f, m_Manager->GetFixedDeltaTime());
    EXPECT_EQ(0x3EAAAAABu, FloatBits(m_Manager->GetMaximumDeltaTime()));
    EXPECT_EQ(1.0f, m_Manager->GetTimeScale());
    EXPECT_EQ(0, m_Manager->GetCaptureFramerate());
    EXPECT_EQ(0.0, m_Manager->GetCurTime());
    EXPECT_EQ(0.02f, m_Manager->GetDeltaTime());
    EXPECT_EQ(50.0f, m_Manager->GetInvDeltaTime());
    EXPECT_EQ(50.0f, m_Manager->GetFixedTrack().inverseDeltaTime);

    SetGameManagerByIndex(kTimeManagerSlot, m_Manager);
    EXPECT_EQ(m_Manager, &GetTimeManager());
}

TEST_F(TimeManagerTest, FirstFramesAfterRestartHoldThenTakeTheNominalStep)
{
    m_Manager->SetTimeScale(2.0f);
    // Frame 1 keeps time 0 and runs the first fixed step at fixed time 0 without advancing it.
    EXPECT_EQ(std::vector<double>{0.0}, Frame(3.0));
    EXPECT_EQ(0.0, m_Manager->GetCurTime());
    EXPECT_EQ(0.02f, m_Manager->GetDeltaTime());
    EXPECT_EQ(1, m_Manager->GetFrameCount());

    // Frame 2 advances by exactly 0.02 x scale, whatever real time passed.
    // Fixed steps then catch up: 0.02, and 0.04 which equals the frame time exactly.
    EXPECT_EQ((std::vector<double>{double(0.02f), double(0.04f)}), Frame(3.0));
    EXPECT_EQ(double(0.02f * 2.0f), m_Manager->GetCurTime());
    EXPECT_EQ(0.04f, m_Manager->GetDeltaTime());
    EXPECT_EQ(0.04f, m_Manager->GetSmoothDeltaTime());
    EXPECT_EQ(0.0f, m_Manager->GetFrameTrack().smoothingWeight);
    EXPECT_EQ(2, m_Manager->GetFrameCount());
    EXPECT_EQ(2, m_Manager->GetRenderedFrameCount());
    // Neither frame sampled real time.
    EXPECT_EQ(0.0, m_Manager->GetUnscaledTime());
}

TEST_F(TimeManagerTest, LongFrameIsClampedToTheMaximumStepAndTheNextMeasuresFromThere)
{
    PassStartFrames();
    const double before = m_Manager->GetCurTime();
    Frame(1.0);
    EXPECT_EQ(0.33333334f, m_Manager->GetDeltaTime());
    EXPECT_EQ(before + double(0.33333334f), m_Manager->GetCurTime());

    // Real time lost in the clamp stays lost.
    Frame(0.05);
    EXPECT_FLOAT_EQ(0.05f, m_Manager->GetDeltaTime());
    EXPECT_FLOAT_EQ(20.0f, m_Manager->GetInvDeltaTime());
    EXPECT_NEAR(0.05, m_Manager->GetUnscaledDeltaTime(), 1e-9);

    // The clamp is scaled after the comparison.
    m_Manager->SetTimeScale(3.0f);
    Frame(1.0);
    EXPECT_EQ(0.33333334f * 3.0f, m_Manager->GetDeltaTime());
}

// The clock read is a large share of a short frame: a normal frame reads it once whichever way
// it advances, and the next frame measures real time from that reading.
TEST_F(TimeManagerTest, NormalFrameReadsTheClockOnce)
{
    PassStartFrames();
    struct Case
    {
        const char* name;
        float timeScale;
        double seconds;
    };
    const Case cases[] = {
        {"real time", 1.0f, 0.05}, {"clamped", 1.0f, 1.0}, {"too short", 1.0f, 0.0}, {"scaled", 0.5f, 0.05}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager->SetTimeScale(c.timeScale);
        const int before = m_Clock.reads;
        Frame(c.seconds);
        EXPECT_EQ(1, m_Clock.reads - before);
        m_Manager->SetTimeScale(1.0f);
        Frame(0.04);
        EXPECT_FLOAT_EQ(0.04f, m_Manager->GetDeltaTime());
    }
}

TEST_F(TimeManagerTest, ScaledFramesFollowRealTimeTimesTheScale)
{
    PassStartFrames();
    m_Manager->SetTimeScale(0.5f);
    const double before = m_Manager->GetCurTime();
    Frame(0.1);
    EXPECT_FLOAT_EQ(0.05f, m_Manager->GetDeltaTime());
    EXPECT_NEAR(before + 0.05, m_Manager->GetCurTime(), 1e-7);
    // Unscaled time is sampled by normal frames only: this one also covers the two start frames.
    EXPECT_NEAR(1.1, m_Manager->GetUnscaledDeltaTime(), 1e-9);
    Frame(0.1);
    EXPECT_FLOAT_EQ(0.05f, m_Manager->GetDeltaTime());
    EXPECT_NEAR(0.1, m_Manager->GetUnscaledDeltaTime(), 1e-9);
}

TEST_F(TimeManagerTest, SmoothedDeltaStartsAtTheRawValueAndThenWeighsInOneFifth)
{
    PassStartFrames();
    Frame(0.1);
    const float first = m_Manager->GetDeltaTime();
    EXPECT_EQ(first, m_Manager->GetSmoothDeltaTime());
    EXPECT_FLOAT_EQ(0.2f, m_Manager->GetFrameTrack().smoothingWeight);

    Frame(0.2);
    const float second = m_Manager->GetDeltaTime();
    const float weight = 0.2f * 0.8f + 0.2f;
    const float k = 0.2f / weight;
    EXPECT_FLOAT_EQ(weight, m_Manager->GetFrameTrack().smoothingWeight);
    EXPECT_FLOAT_EQ(second * k + first * (1.0f - k), m_Manager->GetSmoothDeltaTime());
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTimeButNotRealTime)
{
    m_Manager->SetTimeScale(0.0f);
    Frame(0.1);
    Frame(0.1);
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_TRUE(Frame(0.1).empty());
        EXPECT_EQ(0.0, m_Manager->GetCurTime());
        EXPECT_EQ(0.0f, m_Manager->GetDeltaTime());
        EXPECT_EQ(1.0f, m_Manager->GetInvDeltaTime());
    }
    EXPECT_NEAR(0.5, m_Manager->GetUnscaledTime(), 1e-9);
    EXPECT_NEAR(0.1, m_Manager->GetUnscaledDeltaTime(), 1e-9);
    EXPECT_NEAR(0.5, m_Manager->GetRealtimeSinceStartup(), 1e-9);
}

TEST_F(TimeManagerTest, TimeScaleOutsideZeroToHundredIsRefused)
{
    struct Case
    {
        float scale;
        bool accepted;
    };
    const Case cases[] = {{100.0f, true}, {0.0f, true},  {100.5f, false},
                          {-0.1f, false}, {kNaN, false}, {2.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        m_Manager->SetTimeScale(7.0f);
        LogCapture log;
        m_Manager->SetTimeScale(c.scale);
        if (c.accepted)
        {
            EXPECT_EQ(c.scale, m_Manager->GetTimeScale());
            EXPECT_TRUE(log.Lines().empty());
        }
        else
        {
            EXPECT_EQ(7.0f, m_Manager->GetTimeScale());
            EXPECT_TRUE(log.Contains(kTimeScaleError)) << log.Text();
        }
    }
}

TEST_F(TimeManagerTest, FixedAndMaximumTimestepSettersKeepTheirBounds)
{
    struct Case
    {
        float fixed;
        float expectedFixed;
        float expectedMaximum;
    };
    const Case cases[] = {
        {0.0f, 0.0001f, 0.33333334f}, {20.0f, 10.0f, 10.0f},      {0.5f, 0.5f, 0.5f},
        {0.01f, 0.01f, 0.33333334f},  {kNaN, 0.02f, 0.33333334f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixed);
        TimeManager* manager = NewManager();
        ASSERT_NE(nullptr, manager);
        // As when a missing manager is created from code.
        manager->OnLoaded(kLoadModeDefault);
        manager->SetFixedTimestep(c.fixed);
        EXPECT_EQ(c.expectedFixed, manager->GetFixedDeltaTime());
        EXPECT_EQ(c.expectedFixed, manager->GetFixedTrack().smoothDeltaTime);
        EXPECT_EQ(1.0f / c.expectedFixed, manager->GetFixedTrack().inverseDeltaTime);
        EXPECT_EQ(c.expectedMaximum, manager->GetMaximumDeltaTime());
    }

    m_Manager->SetFixedTimestep(0.05f);
    m_Manager->SetMaximumAllowedTimestep(0.01f);
    EXPECT_EQ(0.05f, m_Manager->GetMaximumDeltaTime());
    m_Manager->SetMaximumAllowedTimestep(kNaN);
    EXPECT_EQ(0.05f, m_Manager->GetMaximumDeltaTime());
    m_Manager->SetMaximumAllowedTimestep(1.5f);
    EXPECT_EQ(1.5f, m_Manager->GetMaximumDeltaTime());
}

TEST_F(TimeManagerTest, FixedStepsFollowTheFrameClockInExactSteps)
{
    // Capture mode gives exact frame advances: 1/20 s per frame.
    m_Manager->SetCaptureFramerate(20);
    const std::vector<double> first = Frame(5.0);
    // The first step runs at fixed time 0; then 0.02 and 0.04; 0.06 would pass the frame time 0.05.
    ASSERT_EQ(3u, first.size());
    EXPECT_EQ(0.0, first[0]);
    EXPECT_EQ(double(0.02f), first[1]);
    EXPECT_EQ(double(0.02f) + double(0.02f), first[2]);
    EXPECT_EQ(double(0.05f), m_Manager->GetCurTime());
    EXPECT_EQ(0.05f, m_Manager->GetDeltaTime());

    const std::vector<double> second = Frame(0.0);
    ASSERT_EQ(3u, second.size());
    EXPECT_EQ(first[2] + double(0.02f), second[0]);
    EXPECT_EQ(first[2] + double(0.02f) * 3, second[2]);
}

TEST_F(TimeManagerTest, CaptureModeIgnoresRealTimeTheMaximumAndTheHoldFlags)
{
    m_Manager->SetTimeScale(2.0f);
    m_Manager->SetCaptureFramerate(25);
    const float step = (1.0f / 25.0f) * 2.0f;
    double expected = 0.0;
    for (double seconds : {0.0, 5.0, 0.001})
    {
        Frame(seconds);
        expected += double(step);
        EXPECT_EQ(step, m_Manager->GetDeltaTime());
        EXPECT_EQ(expected, m_Manager->GetCurTime());
    }
    // The hold and nominal frames of the restart still wait once capture ends.
    m_Manager->SetCaptureFramerate(0);
    Frame(1.0);
    EXPECT_EQ(expected, m_Manager->GetCurTime());
    Frame(1.0);
    EXPECT_EQ(expected + double(0.02f * 2.0f), m_Manager->GetCurTime());
}

TEST_F(TimeManagerTest, FrameStepAdvancesEveryClockByExactlyTheStep)
{
    // A power of two, so that every sum below is exact.
    const double step = 1.0 / 32.0;
    m_Manager->SetFrameStep(step);
    m_Manager->RestartClocks();
    // Neither the restart's hold and nominal frames nor slow, fast or clamped real frames count.
    const double realSeconds[] = {0.0, 5.0, 0.0, 1e-9, 0.5};
    int frame = 0;
    for (double seconds : realSeconds)
    {
        const std::vector<double> fixed = Frame(seconds);
        ++frame;
        SCOPED_TRACE(frame);
        EXPECT_EQ(frame, m_Manager->GetFrameCount());
        EXPECT_EQ(step * frame, m_Manager->GetCurTime());
        EXPECT_EQ(float(step), m_Manager->GetDeltaTime());
        EXPECT_EQ(step * frame, m_Manager->GetUnscaledTime());
        EXPECT_EQ(step, m_Manager->GetUnscaledDeltaTime());
        EXPECT_EQ(step * frame, m_Manager->GetRealtimeSinceStartup());
        EXPECT_EQ(step * frame, m_Manager->GetSteppedClock());
        // 0.02 s fixed steps: the first frame runs the one at 0 and the one at 0.02.
        ASSERT_FALSE(fixed.empty());
        EXPECT_LE(fixed.back(), m_Manager->GetCurTime());
        EXPECT_GT(fixed.back() + double(0.02f), m_Manager->GetCurTime());
    }

    // Scaled time follows the scale; real and unscaled time do not. A level load holds nothing.
    m_Manager->SetTimeScale(0.5f);
    m_Manager->OnLevelLoaded();
    m_Manager->RequestNominalStep();
    Frame(3.0);
    EXPECT_EQ(step * 5 + step * 0.5, m_Manager->GetCurTime());
    EXPECT_EQ(step * 6, m_Manager->GetUnscaledTime());
    EXPECT_EQ(step * 6, m_Manager->GetRealtimeSinceStartup());

    // A capture frame rate sets the game step; real time keeps the frame step.
    m_Manager->SetTimeScale(1.0f);
    m_Manager->SetCaptureFramerate(4);
    Frame(0.0);
    EXPECT_EQ(step * 5.5 + 0.25, m_Manager->GetCurTime());
    EXPECT_EQ(step * 7, m_Manager->GetRealtimeSinceStartup());

    // A restart takes its real-time origin from the stepped clock, which runs on.
    m_Manager->SetCaptureFramerate(0);
    m_Manager->RestartClocks();
    EXPECT_EQ(0.0, m_Manager->GetRealtimeSinceStartup());
    Frame(0.0);
    EXPECT_EQ(step, m_Manager->GetCurTime());
    EXPECT_EQ(step, m_Manager->GetRealtimeSinceStartup());
    EXPECT_EQ(step * 8, m_Manager->GetSteppedClock());
}

// A step changed between frames (jittered frames) carries every clock on from where it stands.
TEST_F(TimeManagerTest, AFrameStepChangedBetweenFramesCarriesTheClocksOn)
{
    const double steps[] = {1.0 / 32.0, 1.0 / 8.0, 1.0 / 64.0, 1.0 / 8.0};
    m_Manager->SetFrameStep(steps[0]);
    m_Manager->RestartClocks();
    double sum = 0.0;
    for (double step : steps)
    {
        m_Manager->SetFrameStep(step);
        Frame(0.0);
        sum += step;
        SCOPED_TRACE(sum);
        EXPECT_EQ(sum, m_Manager->GetCurTime());
        EXPECT_EQ(step, m_Manager->GetUnscaledDeltaTime());
        EXPECT_EQ(sum, m_Manager->GetUnscaledTime());
        EXPECT_EQ(sum, m_Manager->GetSteppedClock());
    }
}

// A frame step past the maximum allowed timestep advances game time by that maximum, as a free-running
// frame as long does: the game never takes a longer frame. Real and unscaled time take the whole step.
TEST_F(TimeManagerTest, AFrameStepPastTheMaximumAdvancesGameTimeByTheMaximum)
{
    const double step = 0.5, maximum = double(0.33333334f);
    m_Manager->SetFrameStep(step);
    m_Manager->RestartClocks();
    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        const std::vector<double> fixed = Frame(0.0);
        EXPECT_DOUBLE_EQ(maximum * frame, m_Manager->GetCurTime());
        EXPECT_EQ(0.33333334f, m_Manager->GetDeltaTime());
        EXPECT_DOUBLE_EQ(maximum * frame, m_Manager->GetUnscaledFrameTime());
        EXPECT_EQ(step * frame, m_Manager->GetUnscaledTime());
        EXPECT_EQ(step, m_Manager->GetUnscaledDeltaTime());
        EXPECT_EQ(step * frame, m_Manager->GetRealtimeSinceStartup());
        ASSERT_FALSE(fixed.empty());
        EXPECT_GT(fixed.back() + double(0.02f), m_Manager->GetCurTime()) << "the fixed steps keep up";
    }
    // Scaled after the clamp, as free-running.
    m_Manager->SetTimeScale(0.5f);
    Frame(0.0);
    EXPECT_DOUBLE_EQ(maximum * 3.5, m_Manager->GetCurTime());
    EXPECT_DOUBLE_EQ(maximum * 4, m_Manager->GetUnscaledFrameTime());
    // A maximum raised past the step lets the whole step through.
    m_Manager->SetTimeScale(1.0f);
    m_Manager->SetMaximumAllowedTimestep(1.0f);
    Frame(0.0);
    EXPECT_DOUBLE_EQ(maximum * 3.5 + step, m_Manager->GetCurTime());
    EXPECT_EQ(float(step), m_Manager->GetDeltaTime());
}

// The unscaled frame time advances as the frame clock would at scale 1: held and nominal frames,
// the clamp and the frame step as the frame clock takes them, on through a zero or a slow scale.
TEST_F(TimeManagerTest, UnscaledFrameTimeIsTheFrameClockBeforeItsScale)
{
    struct Case
    {
        const char* name;
        float timeScale;
        double seconds;
        double advance;
    };
    const Case cases[] = {
        {"held after the restart", 1.0f, 3.0, 0.0},
        {"nominal after the restart", 1.0f, 3.0, double(0.02f)},
        {"real time", 1.0f, 0.25, 0.25},
        {"clamped", 1.0f, 2.0, double(0.33333334f)},
        {"stopped by the scale", 0.0f, 0.125, 0.125},
        {"slowed by the scale", 0.25f, 0.25, 0.25},
        {"slowed and clamped", 0.25f, 1.0, double(0.33333334f)},
    };
    double expected = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager->SetTimeScale(c.timeScale);
        Frame(c.seconds);
        expected += c.advance;
        EXPECT_NEAR(expected, m_Manager->GetUnscaledFrameTime(), 1e-9);
    }
    // A level load holds it with the frame clock; the frame step and a capture rate set its step.
    m_Manager->OnLevelLoaded();
    Frame(5.0);
    Frame(5.0);
    EXPECT_NEAR(expected + double(0.02f), m_Manager->GetUnscaledFrameTime(), 1e-9);
    m_Manager->SetFrameStep(1.0 / 32.0);
    Frame(5.0);
    EXPECT_NEAR(expected + double(0.02f) + 1.0 / 32.0, m_Manager->GetUnscaledFrameTime(), 1e-9);
    m_Manager->SetCaptureFramerate(4);
    Frame(5.0);
    EXPECT_NEAR(expected + double(0.02f) + 1.0 / 32.0 + 0.25, m_Manager->GetUnscaledFrameTime(), 1e-9);
    m_Manager->RestartClocks();
    EXPECT_EQ(0.0, m_Manager->GetUnscaledFrameTime());
}

// What the next frame adds to the unscaled frame time is known before it runs (the input of a frame is
// read up to the end of its span): held, nominal, real, clamped, scaled, level-load, stepped, clamped
// stepped and capture frames each add exactly what was read before them.
TEST_F(TimeManagerTest, ThePendingAdvanceIsWhatTheNextFrameAdds)
{
    struct Case
    {
        const char* name;
        float timeScale;
        double seconds;
        double step;
        int capture;
        bool levelLoad;
    };
    const Case cases[] = {
        {"held after the restart", 1.0f, 3.0, 0.0, 0, false},
        {"nominal after the restart", 1.0f, 3.0, 0.0, 0, false},
        {"real time", 1.0f, 0.25, 0.0, 0, false},
        {"clamped", 1.0f, 2.0, 0.0, 0, false},
        {"stopped by the scale", 0.0f, 0.125, 0.0, 0, false},
        {"slowed and clamped", 0.25f, 1.0, 0.0, 0, false},
        {"held by a level load", 1.0f, 5.0, 0.0, 0, true},
        {"nominal after the load", 1.0f, 5.0, 0.0, 0, false},
        {"stepped", 1.0f, 5.0, 1.0 / 32.0, 0, false},
        {"stepped past the maximum", 1.0f, 0.0, 0.5, 0, false},
        {"stepped at a capture rate", 1.0f, 0.0, 1.0 / 32.0, 4, false},
        {"a capture rate", 1.0f, 1.0, 0.0, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Manager->SetTimeScale(c.timeScale);
        m_Manager->SetFrameStep(c.step);
        m_Manager->SetCaptureFramerate(c.capture);
        if (c.levelLoad)
            m_Manager->OnLevelLoaded();
        m_Clock.now += c.seconds;
        const double before = m_Manager->GetUnscaledFrameTime();
        const double pending = m_Manager->GetPendingUnscaledAdvance();
        Frame(0.0);
        EXPECT_EQ(before + pending, m_Manager->GetUnscaledFrameTime());
    }
}

TEST_F(TimeManagerTest, LevelLoadHoldsOneFrameThenTakesTheNominalStep)
{
    PassStartFrames();
    Frame(0.1);
    const double levelStart = m_Manager->GetCurTime();
    m_Manager->OnLevelLoaded();
    Frame(4.0);
    EXPECT_EQ(levelStart, m_Manager->GetCurTime());
    EXPECT_EQ(0.0, m_Manager->GetTimeSinceLevelLoad());
    Frame(4.0);
    EXPECT_NEAR(0.02, m_Manager->GetTimeSinceLevelLoad(), 1e-7);
    Frame(0.1);
    EXPECT_NEAR(0.12, m_Manager->GetTimeSinceLevelLoad(), 1e-6);
    EXPECT_EQ(6, m_Manager->GetFrameCount());
}

TEST_F(TimeManagerTest, NominalStepKeepsPausedTimeOutOfGameTime)
{
    PassStartFrames();
    Frame(0.1);
    const double before = m_Manager->GetCurTime();
    m_Manager->RequestNominalStep();
    Frame(30.0);
    EXPECT_NEAR(before + 0.02, m_Manager->GetCurTime(), 1e-9);
    EXPECT_EQ(0.0f, m_Manager->GetFrameTrack().smoothingWeight);
    EXPECT_EQ(0.0f, m_Manager->GetActiveTrack().smoothingWeight);
    // The next normal frame measures from the nominal advance.
    Frame(0.1);
    EXPECT_FLOAT_EQ(0.1f, m_Manager->GetDeltaTime());
    EXPECT_EQ(m_Manager->GetDeltaTime(), m_Manager->GetSmoothDeltaTime());
}

TEST_F(TimeManagerTest, RestartStartsEverythingFromZero)
{
    PassStartFrames();
    Frame(0.2);
    m_Manager->OnLevelLoaded();
    m_Manager->SetCaptureFramerate(30);
    m_Manager->RestartClocks();
    EXPECT_EQ(0.0, m_Manager->GetCurTime());
    EXPECT_EQ(0.0, m_Manager->GetFixedTime());
    EXPECT_EQ(0, m_Manager->GetFrameCount());
    EXPECT_EQ(0, m_Manager->GetCaptureFramerate());
    EXPECT_EQ(0.0, m_Manager->GetTimeSinceLevelLoad());
    EXPECT_EQ(0.0, m_Manager->GetRealtimeSinceStartup());
    EXPECT_EQ(0.0, m_Manager->GetUnscaledTime());
    m_Clock.now += 2.5;
    EXPECT_EQ(2.5, m_Manager->GetRealtimeSinceStartup());
}

// The record is three 4-byte floats after the manager base, which has no fields.
TEST_F(TimeManagerTest, RecordIsThreeFloatsInEveryTransfer)
{
    m_Manager->SetFixedTimestep(0.01f);
    m_Manager->SetMaximumAllowedTimestep(0.25f);
    m_Manager->SetTimeScale(1.5f);
    DynamicArray<uint8_t> bytes;
    WriteObjectToBuffer(*m_Manager, bytes);
    ASSERT_EQ(12u, bytes.Size());
    const float expected[3] = {0.01f, 0.25f, 1.5f};
    EXPECT_EQ(0, std::memcmp(expected, bytes.Data(), 12));

    TimeManager* loaded = NewManager();
    ASSERT_NE(nullptr, loaded);
    ReadObjectFromBuffer(*loaded, bytes);
    loaded->CheckConsistency();
    loaded->OnLoaded(kLoadModeFromFile);
    EXPECT_EQ(0.01f, loaded->GetFixedDeltaTime());
    EXPECT_EQ(0.01f, loaded->GetFixedTrack().smoothDeltaTime);
    EXPECT_EQ(100.0f, loaded->GetFixedTrack().inverseDeltaTime);
    EXPECT_EQ(0.25f, loaded->GetMaximumDeltaTime());
    EXPECT_EQ(1.5f, loaded->GetTimeScale());

    TypeTree tree;
    GenerateTypeTree(*m_Manager, tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("TimeManager", tree.m_Type);
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    ASSERT_EQ(3u, tree.m_Children.size());
    int index = 0;
    for (const TypeTreeNode& child : tree.m_Children)
    {
        EXPECT_EQ(names[index++], child.m_Name);
        EXPECT_EQ("float", child.m_Type);
        EXPECT_EQ(4, child.m_ByteSize);
    }

    struct CountingFunctor : GenerateIDFunctor
    {
        int calls = 0;
        int32_t GenerateInstanceID(int32_t instanceID, int) override
        {
            ++calls;
            return instanceID;
        }
    } functor;
    ReferenceRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    m_Manager->TransferEntry(remap);
    EXPECT_EQ(0, functor.calls);
    EXPECT_EQ(0.01f, m_Manager->GetFixedDeltaTime());
}

TEST_F(TimeManagerTest, LoadedValuesAreRepairedSilently)
{
    struct Case
    {
        float fixed, maximum, scale;
        float expectedFixed, expectedMaximum, expectedScale;
    };
    const Case cases[] = {
        {0.0f, 0.3f, 1.0f, 0.0001f, 0.3f, 1.0f},    {20.0f, 0.3f, 1.0f, 10.0f, 10.0f, 1.0f},
        {0.05f, 0.01f, 1.0f, 0.05f, 0.05f, 1.0f},   {kNaN, kNaN, kNaN, 0.02f, 0.02f, 1.0f},
        {0.02f, 0.3f, 250.0f, 0.02f, 0.3f, 100.0f}, {0.02f, 0.3f, -3.0f, 0.02f, 0.3f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixed);
        const float record[3] = {c.fixed, c.maximum, c.scale};
        DynamicArray<uint8_t> bytes;
        bytes.Assign(reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + 12);
        TimeManager* manager = NewManager();
        ASSERT_NE(nullptr, manager);
        LogCapture log;
        ReadObjectFromBuffer(*manager, bytes);
        manager->CheckConsistency();
        manager->OnLoaded(kLoadModeFromFile);
        EXPECT_EQ(c.expectedFixed, manager->GetFixedDeltaTime());
        EXPECT_EQ(c.expectedMaximum, manager->GetMaximumDeltaTime());
        EXPECT_EQ(c.expectedScale, manager->GetTimeScale());
        EXPECT_TRUE(log.Lines().empty()) << log.Text();
    }
}

// A NaN anywhere in the loaded record must not leave the fixed-step loop running forever.
TEST_F(TimeManagerTest, CorruptRecordStillEndsTheFixedStepLoop)
{
    const float record[3] = {kNaN, kNaN, kNaN};
    DynamicArray<uint8_t> bytes;
    bytes.Assign(reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + 12);
    ReadObjectFromBuffer(*m_Manager, bytes);
    m_Manager->CheckConsistency();
    m_Manager->OnLoaded(kLoadModeFromFile);
    PassStartFrames();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_LT(Frame(0.1).size(), 100u);
    EXPECT_FALSE(std::isnan(m_Manager->GetCurTime()));
}
} // namespace
