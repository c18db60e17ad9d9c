#pragma once
// The absolute clock: CLOCK_MONOTONIC ticks, one tick per nanosecond.
#include <cstdint>

struct AbsoluteTimebase
{
    uint32_t numerator;
    uint32_t denominator;
};

// Ticks since an arbitrary fixed point; never goes backwards.
uint64_t GetAbsoluteTime();
// Nanoseconds per tick as a fraction.
AbsoluteTimebase GetAbsoluteTimebase();
// ticks × numerator (modulo 2^64) / denominator; the timebase is fetched on first use.
uint64_t AbsoluteTimeToNanoseconds(uint64_t ticks);
// Seconds since the process started (its static initialisation).
double GetTimeSinceStartup();
