#include "Runtime/player/TimeManager.h"

#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const float kDefaultFixedTimestep = 0.02f;
// The float nearest to 1/3 (bits 0x3EAAAAAB).
const float kDefaultMaximumAllowedTimestep = 0.33333334f;
const float kMinimumFixedTimestep = 0.0001f;
const float kMaximumFixedTimestep = 10.0f;
const float kMaximumTimeScale = 100.0f;
// Paused or loading time stays out of game time: such frames advance by this instead.
const float kNominalStep = 0.02f;
const float kMinimumFrameAdvance = 0.00001f;

// Seconds since the first reading.
VELTO_FRAME_CODE double MonotonicSecondsSinceStartup(void*)
{
    static const uint64_t s_Start = GetAbsoluteTime();
    return double(AbsoluteTimeToNanoseconds(GetAbsoluteTime() - s_Start)) * 1e-9;
}

VELTO_FRAME_CODE float InverseOf(float deltaTime)
{
    return deltaTime > kMinimumFrameAdvance ? 1.0f / deltaTime : 1.0f;
}

float ClampFixedTimestep(float timestep)
{
    if (timestep < kMinimumFixedTimestep)
        return kMinimumFixedTimestep;
    if (timestep > kMaximumFixedTimestep)
        return kMaximumFixedTimestep;
    return timestep;
}
} // namespace

TimeManager::TimeManager(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_FixedTrack(), m_FrameTrack(), m_ActiveTrack(), m_HoldNextFrame(false),
      m_NominalNextFrame(false), m_FirstFixedStep(false), m_FrameCounter(0), m_RenderedFrameCounter(0),
      m_CaptureFrameRate(0), m_ClockOrigin(0.0), m_RealtimeOrigin(0.0), m_LevelStartOffset(0.0),
      m_UnscaledTime(0.0), m_UnscaledDeltaTime(0.0), m_UnscaledFrameTime(0.0), m_ActiveIsFixed(false),
      m_TimeScale(1.0f), m_MaximumAllowedTimestep(kDefaultMaximumAllowedTimestep),
      m_Clock(&MonotonicSecondsSinceStartup), m_ClockUserData(nullptr), m_FrameStep(0.0), m_SteppedFrames(0)
{
    m_FixedTrack.deltaTime = kDefaultFixedTimestep;
    RestartClocks();
}

TimeManager::~TimeManager() {}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTrack.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumAllowedTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

void TimeManager::OnLoaded(int)
{
    m_FixedTrack.smoothDeltaTime = m_FixedTrack.deltaTime;
    m_FixedTrack.inverseDeltaTime = 1.0f / m_FixedTrack.deltaTime;
}

void TimeManager::CheckConsistency()
{
    if (std::isnan(m_FixedTrack.deltaTime))
        m_FixedTrack.deltaTime = kDefaultFixedTimestep;
    m_FixedTrack.deltaTime = ClampFixedTimestep(m_FixedTrack.deltaTime);
    if (!(m_MaximumAllowedTimestep >= m_FixedTrack.deltaTime))
        m_MaximumAllowedTimestep = m_FixedTrack.deltaTime;
    // A NaN scale would make every game time NaN and the fixed-step loop endless.
    if (std::isnan(m_TimeScale))
        m_TimeScale = 1.0f;
    else if (m_TimeScale < 0.0f)
        m_TimeScale = 0.0f;
    else if (m_TimeScale > kMaximumTimeScale)
        m_TimeScale = kMaximumTimeScale;
}

void TimeManager::SetClock(TimeManagerClockFunction clock, void* userData)
{
    m_Clock = clock != nullptr ? clock : &MonotonicSecondsSinceStartup;
    m_ClockUserData = clock != nullptr ? userData : nullptr;
}

// A step changed while stepping carries the stepped clock on from where it stands.
void TimeManager::SetFrameStep(double seconds)
{
    const double step = seconds > 0.0 && std::isfinite(seconds) ? seconds : 0.0;
    if (step == m_FrameStep)
        return;
    const double now = m_FrameStep > 0.0 ? GetSteppedClock() : 0.0;
    m_FrameStep = step;
    m_SteppedOrigin = now - double(m_SteppedFrames) * step;
}

double TimeManager::ReadClock() const
{
    if (m_FrameStep > 0.0)
        return GetSteppedClock();
    return m_Clock(m_ClockUserData);
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return ReadClock() - m_RealtimeOrigin;
}

void TimeManager::RestartClocks()
{
    // The player always plays: the frame clock starts from the nominal step.
    m_FrameTrack.time = 0.0;
    m_FrameTrack.previousTime = 0.0;
    m_FrameTrack.deltaTime = kNominalStep;
    m_FrameTrack.inverseDeltaTime = 1.0f / kNominalStep;
    m_FrameTrack.smoothDeltaTime = 0.0f;
    m_FrameTrack.smoothingWeight = 0.0f;

    m_FixedTrack.time = 0.0;
    m_FixedTrack.previousTime = 0.0;
    m_FixedTrack.inverseDeltaTime = 1.0f / m_FixedTrack.deltaTime;

    m_ActiveTrack = m_FrameTrack;
    m_ActiveIsFixed = false;

    m_HoldNextFrame = true;
    m_NominalNextFrame = true;
    m_FirstFixedStep = true;
    m_FrameCounter = 0;
    m_RenderedFrameCounter = 0;

    const double now = ReadClock();
    m_ClockOrigin = now;
    m_RealtimeOrigin = now;

    m_CaptureFrameRate = 0;
    m_LevelStartOffset = 0.0;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_UnscaledFrameTime = 0.0;
}

VELTO_FRAME_CODE void TimeManager::FinishFrameAdvance()
{
    TimeTrack& frame = m_FrameTrack;
    frame.inverseDeltaTime = InverseOf(frame.deltaTime);
    // The first advance after a reset has weight 0.2 and k = 1, so smoothing starts at the raw
    // value; k then tends to 0.2.
    frame.smoothingWeight = frame.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / frame.smoothingWeight;
    frame.smoothDeltaTime = frame.deltaTime * k + frame.smoothDeltaTime * (1.0f - k);
    m_ActiveTrack = m_FrameTrack;
    m_ActiveIsFixed = false;
}

VELTO_FRAME_CODE void TimeManager::AdvanceFrameTo(double t, double now)
{
    TimeTrack& frame = m_FrameTrack;
    frame.previousTime = frame.time;
    frame.time = t;
    frame.deltaTime = float(t - frame.previousTime);
    FinishFrameAdvance();
    // The next normal frame measures real time from this advance.
    m_ClockOrigin = now - frame.time;
}

VELTO_FRAME_CODE void TimeManager::Update()
{
    ++m_FrameCounter;
    ++m_RenderedFrameCounter;

    if (m_FrameStep > 0.0)
    {
        ++m_SteppedFrames;
        m_HoldNextFrame = false;
        m_NominalNextFrame = false;
        const double now = ReadClock();
        m_UnscaledTime = now - m_RealtimeOrigin;
        m_UnscaledDeltaTime = m_FrameStep;
        if (m_CaptureFrameRate >= 1)
        {
            m_UnscaledFrameTime += 1.0f / float(m_CaptureFrameRate);
            AdvanceFrameTo(m_FrameTrack.time + (1.0f / float(m_CaptureFrameRate)) * m_TimeScale, now);
        }
        else if (m_FrameStep > double(m_MaximumAllowedTimestep))
        {
            // Clamped as a free-running frame as long would be.
            m_UnscaledFrameTime += m_MaximumAllowedTimestep;
            AdvanceFrameTo(m_FrameTrack.time + m_MaximumAllowedTimestep * m_TimeScale, now);
        }
        else
        {
            m_UnscaledFrameTime += m_FrameStep;
            AdvanceFrameTo(m_FrameTrack.time + m_FrameStep * double(m_TimeScale), now);
        }
        return;
    }

    // Capture mode: fixed advances regardless of real time; hold and nominal steps wait.
    if (m_CaptureFrameRate >= 1)
    {
        m_UnscaledFrameTime += 1.0f / float(m_CaptureFrameRate);
        const float step = (1.0f / float(m_CaptureFrameRate)) * m_TimeScale;
        AdvanceFrameTo(m_FrameTrack.time + step);
        return;
    }

    if (m_HoldNextFrame)
    {
        m_HoldNextFrame = false;
        return;
    }

    if (m_NominalNextFrame)
    {
        m_NominalNextFrame = false;
        m_UnscaledFrameTime += kNominalStep;
        AdvanceFrameTo(m_FrameTrack.time + kNominalStep * m_TimeScale);
        m_ActiveTrack.smoothingWeight = 0.0f;
        m_FrameTrack.smoothingWeight = 0.0f;
        return;
    }

    const double now = ReadClock();
    const double unscaled = now - m_RealtimeOrigin;
    m_UnscaledDeltaTime = unscaled - m_UnscaledTime;
    m_UnscaledTime = unscaled;

    // Compared in double: an elapsed time exactly equal to the maximum is not clamped. The
    // advances below start from this frame's reading (a second read would be most of the cost of
    // a short frame).
    const double elapsed = (now - m_ClockOrigin) - m_FrameTrack.time;
    if (elapsed > double(m_MaximumAllowedTimestep))
    {
        m_UnscaledFrameTime += m_MaximumAllowedTimestep;
        AdvanceFrameTo(m_FrameTrack.time + m_MaximumAllowedTimestep * m_TimeScale, now);
    }
    else if (elapsed < double(kMinimumFrameAdvance))
    {
        m_UnscaledFrameTime += kMinimumFrameAdvance;
        AdvanceFrameTo(m_FrameTrack.time + kMinimumFrameAdvance * m_TimeScale, now);
    }
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        m_UnscaledFrameTime += elapsed;
        // Unscaled: follow real time directly and keep the clock origin.
        TimeTrack& frame = m_FrameTrack;
        frame.previousTime = frame.time;
        frame.time = now - m_ClockOrigin;
        frame.deltaTime = float(elapsed);
        FinishFrameAdvance();
    }
    else
    {
        m_UnscaledFrameTime += elapsed;
        AdvanceFrameTo(m_FrameTrack.time + float(elapsed) * m_TimeScale, now);
    }
}

double TimeManager::GetPendingUnscaledAdvance() const
{
    // The branches of Update, in its order and its arithmetic.
    if (m_FrameStep > 0.0)
    {
        if (m_CaptureFrameRate >= 1)
            return 1.0f / float(m_CaptureFrameRate);
        return m_FrameStep > double(m_MaximumAllowedTimestep) ? double(m_MaximumAllowedTimestep)
                                                              : m_FrameStep;
    }
    if (m_CaptureFrameRate >= 1)
        return 1.0f / float(m_CaptureFrameRate);
    if (m_HoldNextFrame)
        return 0.0;
    if (m_NominalNextFrame)
        return kNominalStep;
    const double elapsed = (ReadClock() - m_ClockOrigin) - m_FrameTrack.time;
    if (elapsed > double(m_MaximumAllowedTimestep))
        return m_MaximumAllowedTimestep;
    if (elapsed < double(kMinimumFrameAdvance))
        return kMinimumFrameAdvance;
    return elapsed;
}

VELTO_FRAME_CODE bool TimeManager::NextFixedStep()
{
    const double next = m_FixedTrack.time + double(m_FixedTrack.deltaTime);
    if (next > m_FrameTrack.time)
    {
        if (!m_FirstFixedStep)
        {
            m_ActiveTrack = m_FrameTrack;
            m_ActiveIsFixed = false;
            return false;
        }
        // The first step after a restart runs at the current fixed time without advancing it.
        m_FixedTrack.previousTime = m_FixedTrack.time;
    }
    else
    {
        m_FixedTrack.previousTime = m_FixedTrack.time;
        if (!m_FirstFixedStep)
            m_FixedTrack.time = next;
    }
    m_ActiveTrack = m_FixedTrack;
    m_ActiveIsFixed = true;
    m_FirstFixedStep = false;
    return true;
}

void TimeManager::OnLevelLoaded()
{
    m_LevelStartOffset = -m_FrameTrack.time;
    m_HoldNextFrame = true;
    m_NominalNextFrame = true;
}

void TimeManager::RequestNominalStep()
{
    m_NominalNextFrame = true;
}

void TimeManager::SetFixedTimestep(float timestep)
{
    // A NaN timestep would keep the fixed-step loop running forever: it is ignored.
    if (std::isnan(timestep))
        return;
    timestep = ClampFixedTimestep(timestep);
    m_FixedTrack.deltaTime = timestep;
    m_FixedTrack.smoothDeltaTime = timestep;
    m_FixedTrack.inverseDeltaTime = 1.0f / timestep;
    if (m_MaximumAllowedTimestep < timestep)
        m_MaximumAllowedTimestep = timestep;
}

void TimeManager::SetMaximumAllowedTimestep(float timestep)
{
    // NaN falls to the fixed timestep as well: the frame clock stays bounded.
    m_MaximumAllowedTimestep = timestep >= m_FixedTrack.deltaTime ? timestep : m_FixedTrack.deltaTime;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
    {
        m_TimeScale = scale;
        return;
    }
    VELTO_LOG_ERROR("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetGameManagerByIndex(kTimeManagerSlot));
}

VELTO_FRAME_CODE TimeManager* GetTimeManagerOrNull()
{
    // Manager slots hold their class by contract; an empty slot means the manager is not there.
    return static_cast<TimeManager*>(GetGameManagerIfExists(kTimeManagerSlot));
}
