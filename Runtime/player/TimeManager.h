#pragma once
// Game time. Three clocks: the frame clock, advanced once per frame from the monotonic clock,
// scaled by the time scale and bounded by the maximum allowed timestep; the fixed clock, advanced
// in exact fixed timesteps behind the frame clock; and the active clock, a copy of the fixed clock
// while a fixed step runs and of the frame clock otherwise. Everything that asks for the current
// time reads the active clock. Main thread only.
//
// Per frame the player loop calls Update once, then NextFixedStep until it answers false, running
// one fixed step for every true answer.
#include <cstdint>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"

// One clock. The fixed clock's deltaTime is the fixed timestep.
struct TimeTrack
{
    double time;
    double previousTime;
    float deltaTime; // time - previousTime
    float smoothDeltaTime;
    float smoothingWeight;  // bias correction of the smoothing; 0 restarts it
    float inverseDeltaTime; // 1 when deltaTime is 0.00001 or less
};

// Seconds on a monotonic clock, as a double. The user data is the one given with the clock.
// A normal frame reads the clock once, and once more when its advance was clamped or scaled;
// a scripted clock should therefore answer the same time until the test moves it.
typedef double (*TimeManagerClockFunction)(void* userData);

class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    TimeManager(int memLabel, int creationMode);
    ~TimeManager() override;

    void OnLoaded(int loadMode) override;
    // Fixed timestep into 0.0001..10, the maximum allowed timestep at least the fixed timestep,
    // the time scale into 0..100.
    void CheckConsistency() override;

    // Once per frame, early in the player loop.
    virtual void Update();
    // True when one more fixed step must run now (the active clock is then the fixed clock);
    // false once the fixed clock has caught up (the active clock is the frame clock again).
    bool NextFixedStep();
    // Game time, real time since start-up, the counters and the level offset start from 0.
    void RestartClocks();
    // The next frame keeps the time, the one after advances by the nominal step.
    void OnLevelLoaded();
    // The next frame advances by the nominal 0.02 s (scaled) instead of the real time that passed.
    void RequestNominalStep();

    // Script setters. Fixed timesteps are clamped into 0.0001..10 and raise the maximum allowed
    // timestep; a maximum below the fixed timestep becomes the fixed timestep; a time scale
    // outside 0..100 is refused with an error.
    void SetFixedTimestep(float timestep);
    void SetMaximumAllowedTimestep(float timestep);
    void SetTimeScale(float scale);
    // Stored as given; 0 or less means off.
    void SetCaptureFramerate(int rate) { m_CaptureFrameRate = rate; }

    double GetRealtimeSinceStartup() const;

    // Null restores the monotonic clock. The clock is read from the next call on; RestartClocks
    // takes a new origin from it.
    void SetClock(TimeManagerClockFunction clock, void* userData);
    // Frame-exact runs: above 0, every frame advances real and unscaled time by exactly this many
    // seconds and game time by it times the time scale (a capture frame rate still sets the game
    // step); no frame holds or takes the nominal step, and a step past the maximum allowed timestep
    // advances game time by that maximum, as a free-running frame of that length does. The clock is
    // then the frames run times the step. 0 or less goes back to the clock.
    void SetFrameStep(double seconds);
    double GetFrameStep() const { return m_FrameStep; }
    // The stepped clock: seconds since the first frame-exact frame, never restarted.
    double GetSteppedClock() const { return m_SteppedOrigin + double(m_SteppedFrames) * m_FrameStep; }

    // The active clock.
    double GetCurTime() const { return m_ActiveTrack.time; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTrack.time + m_LevelStartOffset; }
    float GetDeltaTime() const { return m_ActiveTrack.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTrack.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTrack.inverseDeltaTime; }
    // True while a fixed step runs.
    bool IsUsingFixedTimeStep() const { return m_ActiveIsFixed; }

    double GetFixedTime() const { return m_FixedTrack.time; }
    float GetFixedDeltaTime() const { return m_FixedTrack.deltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumAllowedTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    // The frame clock as it would run at time scale 1: each frame's advance before the scale (held,
    // nominal, clamped and stepped frames as the frame clock takes them), so neither a pause nor a
    // scale stops it and neither a load nor a frame past the maximum runs it ahead of the game.
    double GetUnscaledFrameTime() const { return m_UnscaledFrameTime; }
    // What the next Update adds to the unscaled frame time, were it to run now: the step of a
    // frame-exact or capture run, nothing for a held frame, the nominal step, else the real time since
    // the last frame within the maximum allowed timestep.
    double GetPendingUnscaledAdvance() const;
    int GetFrameCount() const { return m_FrameCounter; }
    int GetRenderedFrameCount() const { return m_RenderedFrameCounter; }
    int GetCaptureFramerate() const { return m_CaptureFrameRate; }

    const TimeTrack& GetFixedTrack() const { return m_FixedTrack; }
    const TimeTrack& GetFrameTrack() const { return m_FrameTrack; }
    const TimeTrack& GetActiveTrack() const { return m_ActiveTrack; }

private:
    // The common advance of the frame clock to t (seconds of game time), the clock read at the
    // advance being `now`; the overload without it reads the clock.
    void AdvanceFrameTo(double t, double now);
    void AdvanceFrameTo(double t) { AdvanceFrameTo(t, ReadClock()); }
    // Steps 2 to 4 of an advance: inverse, smoothing, active copy.
    void FinishFrameAdvance();
    double ReadClock() const;

    TimeTrack m_FixedTrack;
    TimeTrack m_FrameTrack;
    TimeTrack m_ActiveTrack;
    bool m_HoldNextFrame;
    bool m_NominalNextFrame;
    bool m_FirstFixedStep;
    int32_t m_FrameCounter;
    int32_t m_RenderedFrameCounter;
    int32_t m_CaptureFrameRate;
    double m_ClockOrigin;      // clock reading at which the frame clock would read 0
    double m_RealtimeOrigin;   // clock reading at the last restart
    double m_LevelStartOffset; // minus the frame time when the current level was loaded
    double m_UnscaledTime;
    double m_UnscaledDeltaTime;
    double m_UnscaledFrameTime;
    bool m_ActiveIsFixed;
    float m_TimeScale;
    float m_MaximumAllowedTimestep;

    TimeManagerClockFunction m_Clock;
    void* m_ClockUserData;
    double m_FrameStep;
    int64_t m_SteppedFrames;
    // Where the stepped clock stood, less the frames run at the step, when the step last changed.
    double m_SteppedOrigin = 0.0;
};

// The manager in global manager slot 7; callers assume it is present.
TimeManager& GetTimeManager();
// The same manager, or null while the slot is empty.
TimeManager* GetTimeManagerOrNull();
