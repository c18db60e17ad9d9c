#include "Runtime/core/utility/Clock.h"

#include "Runtime/core/utility/FrameCode.h"

AbsoluteTimebase GetAbsoluteTimebase()
{
    return AbsoluteTimebase{1, 1};
}

VELTO_FRAME_CODE uint64_t AbsoluteTimeToNanoseconds(uint64_t ticks)
{
    static const AbsoluteTimebase timebase = GetAbsoluteTimebase();
    // Ticks are nanoseconds here: skip the 64-bit division (a share of every timed frame step).
    if (timebase.numerator == 1 && timebase.denominator == 1)
        return ticks;
    return ticks * timebase.numerator / timebase.denominator;
}

namespace
{
const uint64_t s_ProcessStart = GetAbsoluteTime();
}

double GetTimeSinceStartup()
{
    return double(AbsoluteTimeToNanoseconds(GetAbsoluteTime() - s_ProcessStart)) * 1e-9;
}
