/*
 * Pins the numeric rules of the curve, polynomial, cubic-root and gradient code by feeding it
 * small hand-built keys and comparing with values worked out by hand. The two local helpers turn
 * literal keys into curves and gradients, which the tests evaluate directly or pass to the
 * polynomial builders. Exact comparison is used where the result must match to the bit, and a
 * tolerance where rounding is accepted. The tests keep no shared state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/particles/ParticleSystemCurves.h"

namespace
{
AnimationCurve Curve(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (const auto& key : keys)
        curve.AddKey(Keyframe(key.first, key.second));
    return curve;
}

// Colour and alpha share the same two key times, 0 and 65535, the ends of the 16-bit time range,
// so Evaluate(0.5f) falls halfway between the keys.
GradientNEW TwoKeyGradient(ColorRGBAByte from, ColorRGBAByte to)
{
    GradientNEW g;
    g.key[0] = from;
    g.key[1] = to;
    g.ctime[0] = g.atime[0] = 0;
    g.ctime[1] = g.atime[1] = 65535;
    g.numColorKeys = g.numAlphaKeys = 2;
    return g;
}
} // namespace

TEST(MinMaxCurve, DefaultIsOneAndSetScalarRebuildsTheForms)
{
    MinMaxCurve curve;
    EXPECT_EQ(1.0f, curve.Evaluate(0.3f, 0.7f));
    curve.SetScalar(5.0f);
    EXPECT_TRUE(curve.HasPolynomialForms());
    EXPECT_EQ(5.0f, curve.Evaluate(0.9f, 0.1f));
    // The scalar multiplies the curve: the untouched default curve gives 1, and 1 * 5 = 5.
    curve.SetState(kMMCCurve);
    EXPECT_FLOAT_EQ(5.0f, curve.Evaluate(0.5f, 0.0f));
}

TEST(MinMaxCurve, TwoConstantsUseTheFirstKeysOnly)
{
    MinMaxCurve curve;
    curve.GetMaxCurve() = Curve({{0.0f, 3.0f}, {1.0f, 100.0f}});
    curve.GetMinCurve() = Curve({{0.0f, 1.0f}, {1.0f, -50.0f}});
    curve.SetState(kMMCTwoConstants);
    curve.SetScalar(2.0f);
    // The first keys are 3 and 1, so r = 0.25 gives 1 + 0.25 * (3 - 1) = 1.5, and the scalar 2
    // makes it 3. The far second keys would spoil this if time 0.8 were used.
    EXPECT_FLOAT_EQ(3.0f, curve.Evaluate(0.8f, 0.25f));
}

TEST(MinMaxCurve, TwoCurvesWithoutFormsMixByR)
{
    MinMaxCurve curve;
    // Four keys cannot take two-segment forms.
    curve.GetMaxCurve() = Curve({{0.0f, 10.0f}, {0.3f, 10.0f}, {0.6f, 10.0f}, {1.0f, 10.0f}});
    curve.GetMinCurve() = Curve({{0.0f, 2.0f}, {1.0f, 2.0f}});
    curve.SetState(kMMCTwoCurves);
    EXPECT_FALSE(curve.HasPolynomialForms());
    EXPECT_FLOAT_EQ(10.0f, curve.Evaluate(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(2.0f, curve.Evaluate(0.5f, 0.0f));
}

TEST(TwoSegmentPolynomial, SplitTimeAndRepresentability)
{
    TwoSegmentPolynomial form;
    ASSERT_TRUE(form.Build(Curve({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}), 1.0f));
    EXPECT_EQ(0.5f, form.splitTime);
    ASSERT_TRUE(form.Build(Curve({{0.0f, 1.0f}, {1.0f, 3.0f}}), 2.0f));
    // Without an inner key the split sits at 1 and both segments carry the same coefficients.
    EXPECT_EQ(1.0f, form.splitTime);
    EXPECT_EQ(form.a0, form.a1);
    EXPECT_EQ(form.d0, form.d1);
    EXPECT_FLOAT_EQ(6.0f, form.Evaluate(1.0f));
    // End keys may miss 0 and 1 by a hair, but a curve that stops at 0.9 is refused.
    EXPECT_TRUE(TwoSegmentPolynomial::IsRepresentable(Curve({{0.00005f, 1.0f}, {0.99995f, 1.0f}})));
    EXPECT_FALSE(TwoSegmentPolynomial::IsRepresentable(Curve({{0.0f, 1.0f}, {0.9f, 1.0f}})));
}

TEST(SegmentedPolynomial, ConstantSegmentsAroundInnerKeys)
{
    SegmentedPolynomial form;
    form.Build(Curve({{0.2f, 1.0f}, {0.8f, 2.0f}}), 1.0f);
    ASSERT_EQ(3, form.segmentCount);
    EXPECT_FLOAT_EQ(0.2f, form.segmentEnd[0]);
    EXPECT_FLOAT_EQ(0.8f, form.segmentEnd[1]);
    // The last end lies past 1, so time 1 is still inside a segment.
    EXPECT_FLOAT_EQ(1.01f, form.segmentEnd[2]);

    AnimationCurve nine, late;
    for (int i = 0; i < 9; ++i)
    {
        nine.AddKey(Keyframe(i / 8.0f, 1.0f));
        late.AddKey(Keyframe(0.1f + i * 0.1f, 1.0f));
    }
    // Nine keys from 0 to 1 need 8 segments. The same number from 0.1 to 0.9 also needs a constant
    // one at either end, 10 in all, which is too many.
    EXPECT_TRUE(SegmentedPolynomial::IsRepresentable(nine));
    EXPECT_FALSE(SegmentedPolynomial::IsRepresentable(late));
}

TEST(MinMaxCurve, IntegratedRangesOfAConstant)
{
    MinMaxCurve curve;
    curve.SetScalar(1.0f);
    const auto once = curve.GetIntegratedRange();
    EXPECT_FLOAT_EQ(0.0f, once.first);
    EXPECT_FLOAT_EQ(1.0f, once.second);
    const auto twice = curve.GetDoubleIntegratedRange();
    EXPECT_FLOAT_EQ(0.0f, twice.first);
    // The integral of 1 is t, and the integral of t is t * t / 2, hence 0.5 at the end.
    EXPECT_NEAR(0.5f, twice.second, 1e-5f);
}

TEST(SolveCubic, RootsOfKnownCubics)
{
    float roots[3];
    ASSERT_EQ(3, SolveCubic(1.0f, -6.0f, 11.0f, -6.0f, roots));
    // Sorted first, because the test does not rely on the order of the roots.
    std::sort(roots, roots + 3);
    EXPECT_NEAR(1.0f, roots[0], 1e-4f);
    EXPECT_NEAR(2.0f, roots[1], 1e-4f);
    EXPECT_NEAR(3.0f, roots[2], 1e-4f);
    EXPECT_EQ(0, SolveCubic(0.0f, 0.0f, 0.0f, 1.0f, roots));
}

// A pure cube (p = q = 0) gives u = 0; the root is -f, not 0/0.
TEST(SolveCubic, PureCubeHasARealRoot)
{
    float roots[3];
    const int n = SolveCubic(3.0f, 0.0f, 0.0f, 0.0f, roots);
    ASSERT_GE(n, 1);
    // Only the first n entries are looked at; the array starts uninitialised.
    for (int i = 0; i < n; ++i)
        EXPECT_FALSE(std::isnan(roots[i])) << i;
    EXPECT_EQ(0.0f, roots[0]);
    // Shifted: (x - 2)^3 = x^3 - 6x^2 + 12x - 8.
    ASSERT_GE(SolveCubic(1.0f, -6.0f, 12.0f, -8.0f, roots), 1);
    EXPECT_NEAR(2.0f, roots[0], 1e-4f);
}

TEST(MinMaxGradient, ByteColourRules)
{
    const GradientNEW redToBlue =
        TwoKeyGradient(ColorRGBAByte(255, 0, 0, 255), ColorRGBAByte(0, 0, 255, 255));
    // 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(ColorRGBAByte(127, 0, 127, 255), redToBlue.Evaluate(0.5f));
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 255), redToBlue.Evaluate(-3.0f));
    EXPECT_EQ(ColorRGBAByte(0, 0, 255, 255), redToBlue.Evaluate(7.0f));

    GradientNEW fade = TwoKeyGradient(ColorRGBAByte(255, 255, 255, 255), ColorRGBAByte(255, 255, 255, 0));
    EXPECT_EQ(191, fade.Evaluate(0.25f).a);

    MinMaxGradient random;
    random.minMaxState = 2;
    random.minColor = ColorRGBAByte(0, 0, 0, 0);
    random.maxColor = ColorRGBAByte(255, 255, 255, 255);
    EXPECT_EQ(ColorRGBAByte(127, 127, 127, 127), random.Evaluate(0.0f, 128));
    EXPECT_EQ(random.minColor, random.Evaluate(0.0f, 0));
}

TEST(Gradient, BuildKeyTableHasTheKeyTimes)
{
    const GradientNEW g = TwoKeyGradient(ColorRGBAByte(255, 0, 0, 255), ColorRGBAByte(0, 0, 255, 255));
    GradientNEW::BakedKeys table;
    GradientNEW::BuildKeyTable(g, table);
    ASSERT_EQ(2, table.count);
    EXPECT_EQ(0u, table.times[0]);
    EXPECT_EQ(65535u, table.times[1]);
    // The reciprocal is rounded up: 16777216 / 65535 is 256 in integers, plus 1 is 257.
    EXPECT_EQ(16777216u / 65535u + 1u, table.inverseSteps[1]);
}
