// Bodies of VeltoEngine.Time over the time manager. The clocks are doubles; scripts read floats.
// Without a time manager (a tool or test without the player's managers) the getters answer 0 and
// the setters do nothing.
#include "Runtime/player/TimeManager.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Each getter reads one value of the time manager.
#define VELTO_TIME_GETTER(Type, name, expression)                                                            \
    Type Time_get_##name()                                                                                   \
    {                                                                                                        \
        const TimeManager* time = GetTimeManagerOrNull();                                                    \
        return time != nullptr ? Type(expression) : Type(0);                                                 \
    }
VELTO_TIME_GETTER(float, time, time->GetCurTime())
// The clocks unrounded, for what counts steps of game time.
VELTO_TIME_GETTER(double, timeAsDouble, time->GetCurTime())
VELTO_TIME_GETTER(double, unscaledTimeAsDouble, time->GetUnscaledTime())
// Added in double precision, then rounded once.
VELTO_TIME_GETTER(float, timeSinceLevelLoad, time->GetTimeSinceLevelLoad())
VELTO_TIME_GETTER(float, deltaTime, time->GetDeltaTime())
VELTO_TIME_GETTER(float, fixedTime, time->GetFixedTime())
VELTO_TIME_GETTER(float, unscaledTime, time->GetUnscaledTime())
VELTO_TIME_GETTER(float, unscaledDeltaTime, time->GetUnscaledDeltaTime())
VELTO_TIME_GETTER(float, fixedDeltaTime, time->GetFixedDeltaTime())
VELTO_TIME_GETTER(float, maximumDeltaTime, time->GetMaximumDeltaTime())
VELTO_TIME_GETTER(float, smoothDeltaTime, time->GetSmoothDeltaTime())
VELTO_TIME_GETTER(float, timeScale, time->GetTimeScale())
VELTO_TIME_GETTER(int, frameCount, time->GetFrameCount())
VELTO_TIME_GETTER(int, renderedFrameCount, time->GetRenderedFrameCount())
// Read anew on every call.
VELTO_TIME_GETTER(float, realtimeSinceStartup, time->GetRealtimeSinceStartup())
VELTO_TIME_GETTER(int, captureFramerate, time->GetCaptureFramerate())
#undef VELTO_TIME_GETTER

// Clamped into 0.0001..10; the maximum frame time is raised to it.
void Time_set_fixedDeltaTime(float value)
{
    if (TimeManager* time = GetTimeManagerOrNull())
        time->SetFixedTimestep(value);
}

// Never below the fixed step.
void Time_set_maximumDeltaTime(float value)
{
    if (TimeManager* time = GetTimeManagerOrNull())
        time->SetMaximumAllowedTimestep(value);
}

// 0..100; anything else (NaN too) is refused with an error and the scale stays.
void Time_set_timeScale(float value)
{
    if (TimeManager* time = GetTimeManagerOrNull())
        time->SetTimeScale(value);
}

void Time_set_captureFramerate(int value)
{
    if (TimeManager* time = GetTimeManagerOrNull())
        time->SetCaptureFramerate(value);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Time)
