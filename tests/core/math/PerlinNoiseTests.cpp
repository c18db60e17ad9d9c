/*
 * Checks PerlinNoise2D against fixed values and against properties that hold between calls: zero
 * at whole coordinates, mirror symmetry in both axes, repetition every 256 units, a magnitude of
 * at most 1, and usable results for huge input. The tests share no state and need no seeding.
 */
#include <cmath>

#include <gtest/gtest.h>
#include "Runtime/core/math/PerlinNoise.h"

TEST(PerlinNoise, ReferenceValues)
{
    // Values of the three-dimensional reference noise at z = 0, evaluated in double precision.
    struct Case
    {
        float x, y;
        double expected;
    };
    const Case cases[] = {
        {0.5F, 0.5F, -0.25},
        {1.25F, 3.75F, -0.20895767211914062},
        {10.3F, 200.7F, -0.24610793088000107},
        {123.456F, 78.9F, -0.2130169530107069},
        {255.5F, 0.1F, -0.448288},
        {0.1F, 255.9F, 0.0831511123200015},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, PerlinNoise2D(c.x, c.y), 2e-5) << c.x << ", " << c.y;
}

TEST(PerlinNoise, ZeroOnTheLattice)
{
    // Includes points past the 256 period and with negative coordinates, which must still land on
    // lattice corners.
    const float lattice[][2] = {{0, 0},     {1, 0},   {0, 7},  {13, 42},
                                {255, 255}, {256, 3}, {-5, 9}, {100000, -77}};
    for (const auto& point : lattice)
        EXPECT_EQ(0.0F, PerlinNoise2D(point[0], point[1])) << point[0] << ", " << point[1];
}

TEST(PerlinNoise, MirroredAndPeriodic)
{
    const float points[][2] = {{0.3F, 0.8F}, {2.75F, 1.5F}, {17.1F, 200.6F}, {99.9F, 0.05F}};
    for (const auto& point : points)
    {
        float x = point[0], y = point[1];
        float value = PerlinNoise2D(x, y);
        // Exact equality is possible because negating a float loses nothing; adding an offset may
        // round, so the checks below allow a tolerance.
        EXPECT_EQ(value, PerlinNoise2D(-x, y));
        EXPECT_EQ(value, PerlinNoise2D(x, -y));
        EXPECT_EQ(value, PerlinNoise2D(-x, -y));
        // Offsets chosen so the fractions stay exact in single precision.
        EXPECT_NEAR(value, PerlinNoise2D(x + 256.0F, y), 1e-4F);
        EXPECT_NEAR(value, PerlinNoise2D(x, y + 512.0F), 1e-4F);
    }
    // 0.5 and 0.25 are exact binary fractions even after the shift, so no tolerance is needed. The
    // second shift is 1024, four whole periods.
    EXPECT_EQ(PerlinNoise2D(1.5F, 2.25F), PerlinNoise2D(257.5F, 2.25F));
    EXPECT_EQ(PerlinNoise2D(1.5F, 2.25F), PerlinNoise2D(1.5F, 1026.25F));
}

TEST(PerlinNoise, StaysBoundedAndFiniteEverywhere)
{
    // The uneven steps make the samples fall at varied positions inside the cells.
    for (float x = 0.0F; x < 8.0F; x += 0.37F)
        for (float y = 0.0F; y < 8.0F; y += 0.41F)
        {
            float v = PerlinNoise2D(x, y);
            EXPECT_LE(std::fabs(v), 1.0F) << x << ", " << y;
        }
    // Beyond the integer range the conversion saturates instead of being undefined.
    for (float huge : {3.0e9F, 1.0e30F})
    {
        float v = PerlinNoise2D(huge, 0.5F);
        EXPECT_FALSE(std::isnan(v)) << huge;
        EXPECT_EQ(v, PerlinNoise2D(-huge, 0.5F));
    }
}
