/*
 * Pins the gamma and linear conversions at their thresholds and beyond 1, and the lookup of the
 * active colour space through a replaceable provider function. One static variable holds the
 * provider's answer, and a scope object installs the provider for a block and removes it
 * afterwards, so code outside the block sees the uninitialised state. Tables of input, expected
 * value and tolerance drive the channel checks; a tolerance of zero asks for an exact match.
 */
#include "Runtime/core/math/ColorSpace.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <math.h>

namespace
{
int s_ProviderAnswer = 0;
int Provider()
{
    return s_ProviderAnswer;
}

// Scopes must not be nested: the destructor sets the provider to null and does not restore an
// earlier one.
struct ProviderScope
{
    explicit ProviderScope(int answer)
    {
        s_ProviderAnswer = answer;
        SetColorSpaceForDeviceProvider(Provider);
    }
    ~ProviderScope() { SetColorSpaceForDeviceProvider(nullptr); }
};
} // namespace

TEST(ColorSpace, ActiveColorSpaceAsksTheSettingsEveryCall)
{
    EXPECT_EQ(kUninitializedColorSpace, GetActiveColorSpace());
    {
        ProviderScope scope(kLinearColorSpace);
        EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());
        // Changed while the provider stays installed, so an answer remembered from the first call
        // would fail the next check.
        s_ProviderAnswer = kGammaColorSpace;
        EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());
    }
    EXPECT_EQ(kUninitializedColorSpace, GetActiveColorSpace());
}

TEST(ColorSpace, ChannelConversions)
{
    const float kTol = 1e-6F;
    const struct
    {
        float in;
        float expected;
        float tolerance;
    } toLinear[] = {
        {0.5F, 0.214041F, 1e-5F},
        {0.04045F, 0.04045F / 12.92F, 0.0F}, // the threshold belongs to the linear piece
        {-0.2F, -0.2F / 12.92F, 0.0F},
        {0.0F, 0.0F, 0.0F},
        {1.0F, 1.0F, 0.0F},
        {2.0F, powf(2.0F, 2.4F), 0.0F}, // above 1: bare power, no clamp
        {0.9F, powf((0.9F + 0.055F) / 1.055F, 2.4F), kTol},
    };
    for (const auto& c : toLinear)
        EXPECT_NEAR(c.expected, GammaToLinearSpace(c.in), c.tolerance) << c.in;

    // Zero and below give 0, 0.0031308 still uses the linear piece, and 4 uses the bare power
    // without scale or offset.
    const struct
    {
        float in;
        float expected;
        float tolerance;
    } toGamma[] = {
        {-1.0F, 0.0F, 0.0F},
        {0.0F, 0.0F, 0.0F},
        {0.0031308F, 12.92F * 0.0031308F, 0.0F},
        {4.0F, powf(4.0F, 0.41666F), 0.0F},
        {0.5F, 1.055F * powf(0.5F, 0.41666F) - 0.055F, 0.0F},
        {1.0F, 1.0F, kTol},
    };
    for (const auto& c : toGamma)
        EXPECT_NEAR(c.expected, LinearToGammaSpace(c.in), c.tolerance) << c.in;

    // The encode exponent is 0.41666, not 1 / 2.4: the two differ visibly on large values.
    EXPECT_NE(powf(4.0F, 1.0F / 2.4F), LinearToGammaSpace(4.0F));
    for (float v : {0.01F, 0.2F, 0.5F, 0.8F})
        EXPECT_NEAR(v, GammaToLinearSpace(LinearToGammaSpace(v)), 1e-4F) << v;
}

TEST(ColorSpace, ColourConversionLeavesAlphaBitForBit)
{
    const float alphas[] = {0.3F, -0.0F, 7.5F, std::numeric_limits<float>::quiet_NaN()};
    for (float alpha : alphas)
    {
        const ColorRGBAf in(0.5F, 4.0F, -0.2F, alpha);
        const ColorRGBAf lin = GammaToLinearSpace(in);
        const ColorRGBAf gam = LinearToGammaSpace(in);
        // Compared as bytes because == would accept 0 for -0 and reject a NaN that was copied
        // correctly.
        EXPECT_EQ(0, std::memcmp(&in.a, &lin.a, sizeof(float)));
        EXPECT_EQ(0, std::memcmp(&in.a, &gam.a, sizeof(float)));
        EXPECT_EQ(GammaToLinearSpace(0.5F), lin.r);
        EXPECT_EQ(GammaToLinearSpace(4.0F), lin.g);
        EXPECT_EQ(GammaToLinearSpace(-0.2F), lin.b);
        EXPECT_EQ(LinearToGammaSpace(0.5F), gam.r);
        EXPECT_EQ(LinearToGammaSpace(4.0F), gam.g);
        EXPECT_EQ(0.0F, gam.b);
    }
}
