/*
 * Compares the engine's clock with direct reads of the system's monotonic clock, checks that
 * converting ticks changes nothing, and probes which numbers the build target set accepts.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "Runtime/core/utility/BuildTargetSet.h"
#include "Runtime/core/utility/Clock.h"

namespace
{
uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the multiplication, so the product is formed in 64 bits.
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

TEST(AbsoluteClock, TicksAreMonotonicNanoseconds)
{
    const AbsoluteTimebase timebase = GetAbsoluteTimebase();
    EXPECT_EQ(timebase.numerator, 1u);
    EXPECT_EQ(timebase.denominator, 1u);

    // All three reads use the same clock in this order, so the middle one must lie between its
    // neighbours, however long the thread is interrupted.
    const uint64_t before = MonotonicNanoseconds();
    const uint64_t ticks = GetAbsoluteTime();
    const uint64_t after = MonotonicNanoseconds();
    EXPECT_LE(before, AbsoluteTimeToNanoseconds(ticks));
    EXPECT_LE(AbsoluteTimeToNanoseconds(ticks), after);

    uint64_t last = GetAbsoluteTime();
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = GetAbsoluteTime();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(AbsoluteClock, ConversionKeepsAllSixtyFourBits)
{
    // Includes 2^32, the first value that 32 bits cannot hold, and the largest 64-bit value, which
    // a detour through double would round.
    const uint64_t kTicks[] = {0, 1, 999999999, 0xFFFFFFFFull + 1, 0xFFFFFFFFFFFFFFFFull};
    for (uint64_t ticks : kTicks)
        EXPECT_EQ(AbsoluteTimeToNanoseconds(ticks), ticks);
}

TEST(BuildTargetSet, HoldsExactlyItsFiveTargets)
{
    // Negative numbers and the gaps at 21, 23 and just outside the range have to be refused as
    // well.
    for (int target = -64; target <= 64; ++target)
    {
        const bool expected = target == 19 || target == 20 || target == 22 || target == 24 || target == 25;
        EXPECT_EQ(IsBuildTargetInSet(target), expected) << target;
    }
    EXPECT_FALSE(IsBuildTargetInSet(-2147483647 - 1));
    EXPECT_FALSE(IsBuildTargetInSet(2147483647));
}
} // namespace
