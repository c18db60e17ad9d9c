/*
 * Checks 2D Perlin noise at lattice points, under a sign flip of x and under a shift of x by 256.
 */
#include <gtest/gtest.h>

#include "Runtime/core/math/PerlinNoise.h"
#include "Runtime/meshes/Mesh.h"

TEST(PerlinNoiseScript, LatticeMirrorAndTheScriptValue)
{
    const float lattice[][2] = {{3, 7}, {0, 0}, {256, 1}};
    for (const auto& p : lattice)
    {
        EXPECT_EQ(PerlinNoise2D(p[0], p[1]), 0.0F);
        // Noise 0 maps to 0.69 / 1.483, about 0.465.
        EXPECT_EQ(PerlinNoiseScriptValue(p[0], p[1]), 0.69F / 1.483F);
    }
    EXPECT_EQ(PerlinNoise2D(-1.3F, 2.2F), PerlinNoise2D(1.3F, 2.2F));
    EXPECT_EQ(PerlinNoiseScriptValue(-1.3F, 2.2F), (PerlinNoise2D(1.3F, 2.2F) + 0.69F) / 1.483F);
    EXPECT_EQ(PerlinNoise2D(1.5F, 2.25F), PerlinNoise2D(257.5F, 2.25F));
}
