/*
 * Pins the exact numbers produced by the Rand generator and by RandomFromSeed, so a change to
 * seeding, stepping or float conversion shows up as a failure.
 */
#include <gtest/gtest.h>
#include "Runtime/core/math/Rand.h"

TEST(Rand, SeedingSpreadsTheSeedOverFourWords)
{
    Rand rand(0);
    EXPECT_EQ(0u, rand.x);
    EXPECT_EQ(1u, rand.y);
    // Each word is the previous one times 1812433253 plus 1, modulo 2^32, starting from the seed.
    EXPECT_EQ(1812433254u, rand.z);
    EXPECT_EQ(1900727103u, rand.w);
}

TEST(Rand, StepYieldsTheNewW)
{
    Rand rand(0);
    const uint32_t first = rand.Get();
    EXPECT_EQ(1900727103u ^ (1900727103u >> 19), first); // t = 0 for x = 0
    EXPECT_EQ(first, rand.w);
    // A step moves the words down by one, so y now holds the old z.
    EXPECT_EQ(1812433254u, rand.y);
}

TEST(Rand, FloatRule)
{
    EXPECT_EQ(0.0f, Rand::GetFloatFromBits(0));
    EXPECT_EQ(0.0f, Rand::GetFloatFromBits(0xFF800000u)); // only the low 23 bits count
    // The float range therefore includes 1.0 itself.
    EXPECT_EQ(1.0f, Rand::GetFloatFromBits(0x007FFFFFu)); // the largest input rounds to 1
    EXPECT_FLOAT_EQ(1.1920930e-07f, Rand::GetFloatFromBits(1));
}

TEST(Rand, RandomFromSeedIsTheFirstDrawOfASeededGenerator)
{
    EXPECT_NEAR(0.5841397f, RandomFromSeed(0, 0), 1e-7f);
    const uint32_t seeds[] = {0u, 1u, 7u, 4920u, 123456789u, 0xFFFFFFFFu};
    const uint32_t offsets[] = {0u, 1767223837u, 0x80000000u};
    for (uint32_t seed : seeds)
        for (uint32_t offset : offsets)
        {
            // The unsigned sum wraps: 0xFFFFFFFF + 0x80000000 seeds with 0x7FFFFFFF.
            Rand rand(seed + offset);
            EXPECT_EQ(rand.GetFloat(), RandomFromSeed(seed, offset)) << seed << " + " << offset;
        }
}

TEST(Rand, SameSeedSameSequence)
{
    Rand a(42), b(42);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Get(), b.Get());
    Rand c(43);
    EXPECT_NE(Rand(42).Get(), c.Get());
}
