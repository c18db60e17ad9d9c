#pragma once
// The absolute clock: CLOCK_MONOTONIC ticks, one tick per nanosecond.
#include <cstdint>
#include <ctime>

struct AbsoluteTimebase
{
    uint32_t numerator;
    uint32_t denominator;
};

// Ticks since an arbitrary fixed point; never goes backwards. Inline: an empty frame reads it
// three times.
inline uint64_t GetAbsoluteTime()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}
// Nanoseconds per tick as a fraction.
AbsoluteTimebase GetAbsoluteTimebase();
// ticks × numerator (modulo 2^64) / denominator; the timebase is fetched on first use.
uint64_t AbsoluteTimeToNanoseconds(uint64_t ticks);
// Seconds since the process started (its static initialisation).
double GetTimeSinceStartup();
