/*
 * Turns keyframed curves into piecewise cubics that can be evaluated, integrated once or twice
 * over time, and searched for their value range. Neighbouring keys become a cubic in the time
 * since the left key, held either in a two-segment form for at most three keys or in a segmented
 * form for longer curves. The scale is baked in by Build, and Integrate or DoubleIntegrate then
 * rewrites the coefficients in place, so a form takes Build, one of those two once, then the
 * matching evaluate and range calls. MinMaxCurve prefers the two-segment form and falls back to
 * the keys for values and to the segmented form for integrated ranges. Gradients are blended at
 * the end by a random byte.
 */
#include "Runtime/particles/ParticleSystemCurves.h"

#include <cmath>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// b·x² + c·x + d = 0 in single precision; appends to roots and returns the new count.
int SolveQuadratic(float b, float c, float d, float* roots, int count)
{
    // A b this small is dropped and the equation solved as linear, which avoids dividing by nearly
    // zero. If c is tiny too, there is no usable root and count comes back unchanged.
    if (std::fabs(b) < 0.00001f)
    {
        if (std::fabs(c) > 0.00001f)
            roots[count++] = -d / c;
        return count;
    }
    const float disc = c * c - 4.0f * b * d;
    if (disc < 0.0f)
        return count;
    const float root = std::sqrt(disc);
    // A zero discriminant appends the same root twice, so the array needs two free places after
    // count. The order depends on the sign of b: the larger root comes first when b is positive.
    roots[count++] = (root - c) * 0.5f / b;
    roots[count++] = (-c - root) * 0.5f / b;
    return count;
}

// Coefficients run from the cubic term in s[0] to the constant in s[3], the order
// ComputeSegmentCubic writes.
float EvaluateCubic(const float s[4], float x)
{
    return ((s[0] * x + s[1]) * x + s[2]) * x + s[3];
}

// An empty curve counts as 0, in line with the all-zero polynomials both Build methods give it.
float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}
} // namespace

// Finds one real root in double precision, divides it out and leaves the rest to SolveQuadratic.
// For 1, -6, 11, -6 the first root is 3, the remaining quadratic is y² - 3y + 2, and the result is
// 3, 2, 1. Roots are not sorted, may repeat, and are not limited to a segment, so callers filter
// them.
int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(double(a)) < 0.0001)
        return SolveQuadratic(b, c, d, roots, 0);

    const double A = a, B = b, C = c, D = d;
    // Substituting x = y - f removes the squared term and leaves y³ + 3p·y + 2q = 0. A positive p³
    // + q² means one real root, a negative one means three.
    const double f = B / (3.0 * A);
    const double p = C / (3.0 * A) - f * f;
    const double q = D / (2.0 * A) + f * f * f - f * C / (2.0 * A);
    const double disc = p * p * p + q * q;
    double root;
    if (disc >= 0.0)
    {
        const double s = std::sqrt(disc) - q;
        // std::pow gives NaN for a negative base with a fractional exponent, so the cube root is
        // taken of the magnitude and the sign is put back afterwards.
        const double magnitude = std::pow(std::fabs(s), 1.0 / 3.0);
        const double u = s <= 0.0 ? -magnitude : magnitude;
        // p = q = 0 (a pure cube) gives u = 0: the root is then -f, not 0/0.
        root = u != 0.0 ? u - f - p / u : -f;
    }
    else
    {
        // A negative disc implies p < 0 and |q| < h, which keeps the square root real and the acos
        // argument within -1 to 1. Since m equals sqrt(-p), m - p / m is 2·sqrt(-p), and theta / 3
        // selects the largest of the three roots.
        const double h = std::sqrt(-p * p * p);
        const double theta = std::acos(-q / h);
        const double m = std::pow(h, 1.0 / 3.0);
        root = (m - p / m) * std::cos(theta / 3.0) - f;
    }
    const float x = float(root);
    roots[0] = x;
    // Deflate by (y - x) and solve what is left.
    const float qa = a;
    const float qb = x * a + b;
    const float qc = x * b + c + x * x * a;
    return SolveQuadratic(qa, qb, qc, roots, 1);
}

// Writes the Hermite cubic between keys i and j in local time x = time - l.time, in seconds of the
// curve rather than normalized to 0..1. Keys (0, 0) and (0.5, 1) with flat slopes give -16, 12, 0,
// 0, and at x = 0.5 that is -2 + 3 = 1.
void ComputeSegmentCubic(const AnimationCurve& curve, int i, int j, float out[4])
{
    const Keyframe& l = curve.GetKey(i);
    const Keyframe& r = curve.GetKey(j);
    // An infinite slope marks a stepped segment: it holds the left value throughout, and the
    // infinity must not reach the arithmetic below.
    if (l.outSlope == kInfinity || r.inSlope == kInfinity)
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = l.value;
        return;
    }
    // Keys at the same time would otherwise divide by zero.
    const float dt = std::max(r.time - l.time, 0.0001f);
    const float dv = r.value - l.value;
    out[0] = (dt * r.inSlope + dt * l.outSlope - 2.0f * dv) / (dt * dt * dt);
    out[1] = (3.0f * dv - 2.0f * dt * l.outSlope - dt * r.inSlope) / (dt * dt);
    out[2] = l.outSlope;
    out[3] = l.value;
}

// Widens the caller's range rather than replacing it, so two curves can be gathered into one; a
// curve without keys leaves it untouched.
void GetValueRange(std::pair<float, float>& range, const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return;
    ExpandRange(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < count; ++i)
    {
        float s[4];
        ComputeSegmentCubic(curve, i, i + 1, s);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        float roots[2];
        // The extrema of a cubic lie where its derivative 3a·x² + 2b·x + c is zero. Roots are
        // local to the segment, and those outside it belong to a part of the cubic the curve does
        // not use.
        const int n = SolveQuadratic(3.0f * s[0], 2.0f * s[1], s[2], roots, 0);
        for (int k = 0; k < n; ++k)
            if (roots[k] >= 0.0f && start + roots[k] < end)
                ExpandRange(range, EvaluateCubic(s, roots[k]));
        ExpandRange(range, EvaluateCubic(s, end - start));
    }
}

// --- TwoSegmentPolynomial ---------------------------------------------------------------------

bool TwoSegmentPolynomial::IsRepresentable(const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count > 3)
        return false;
    if (count <= 1)
        return true;
    // The form covers 0 to 1 with no flat lead-in or lead-out, so the outer keys must sit at both
    // ends; a middle key may lie anywhere between them.
    return std::fabs(curve.GetKey(0).time) < 0.0001f &&
           std::fabs(curve.GetKey(count - 1).time - 1.0f) < 0.0001f;
}

// Returns false and leaves the members as they were when the curve does not fit. The first cubic
// runs in time from 0, the second in time from splitTime.
bool TwoSegmentPolynomial::Build(const AnimationCurve& curve, float scale)
{
    if (!IsRepresentable(curve))
        return false;
    splitTime = 1.0f;
    a0 = b0 = c0 = d0 = a1 = b1 = c1 = d1 = 0.0f;
    const int count = curve.GetKeyCount();
    if (count == 0)
        return true;
    if (count == 1)
    {
        d0 = d1 = scale * curve.GetKey(0).value;
        return true;
    }
    float s0[4], s1[4];
    ComputeSegmentCubic(curve, 0, 1, s0);
    float candidate = 1.0f;
    if (count > 2)
    {
        ComputeSegmentCubic(curve, 1, 2, s1);
        candidate = curve.GetKey(1).time;
    }
    else
    {
        // With two keys the split stays at 1, so the first cubic covers the whole of 0 to 1 and
        // the second is just a copy.
        for (int k = 0; k < 4; ++k)
            s1[k] = s0[k];
    }
    a0 = s0[0] * scale, b0 = s0[1] * scale, c0 = s0[2] * scale, d0 = s0[3] * scale;
    a1 = s1[0] * scale, b1 = s1[1] * scale, c1 = s1[2] * scale, d1 = s1[3] * scale;
    splitTime = candidate;
    return true;
}

// Integrating a·x³ + b·x² + c·x + d gives x·(a/4·x³ + b/3·x² + c/2·x + d). The coefficients store
// the bracket and EvaluateIntegrated supplies the outer x, so a second call would divide again.
void TwoSegmentPolynomial::Integrate()
{
    a0 /= 4.0f, b0 /= 3.0f, c0 /= 2.0f;
    a1 /= 4.0f, b1 /= 3.0f, c1 /= 2.0f;
}

void TwoSegmentPolynomial::DoubleIntegrate()
{
    const float T = splitTime;
    // The first integral at the split, which the second segment starts with as its velocity. It
    // needs the original coefficients, so it must come before the divisions.
    velocityValue = T * (d0 + T * (c0 / 2.0f + T * (b0 / 3.0f + T * a0 / 4.0f)));
    a0 /= 20.0f, b0 /= 12.0f, c0 /= 6.0f, d0 /= 2.0f;
    a1 /= 20.0f, b1 /= 12.0f, c1 /= 6.0f, d1 /= 2.0f;
}

float TwoSegmentPolynomial::EvaluateIntegrated(float t) const
{
    const float u = std::min(t, splitTime);
    const float w = std::max(t - splitTime, 0.0f);
    // Past the split u stays at splitTime, so the first term becomes the full area of the first
    // segment and the second adds the part since the split.
    return u * (((a0 * u + b0) * u + c0) * u + d0) + w * (((a1 * w + b1) * w + c1) * w + d1);
}

float TwoSegmentPolynomial::EvaluateDoubleIntegrated(float t) const
{
    const float u = std::min(t, splitTime);
    const float w = std::max(t - splitTime, 0.0f);
    // The last term carries the velocity gained in the first segment through the second. For a
    // constant 2 split at 0.5, t = 1 gives 0.25 + 0.25 + 0.5 = 1, which is 2·t²/2.
    return u * u * (((a0 * u + b0) * u + c0) * u + d0) + w * w * (((a1 * w + b1) * w + c1) * w + d1) +
           w * velocityValue;
}

// Expects Integrate to have run. The range starts at 0, the integral at t = 0, so it contains 0
// whatever the curve.
std::pair<float, float> TwoSegmentPolynomial::FindIntegratedRange() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    const float coefficients[2][4] = {{a0, b0, c0, d0}, {a1, b1, c1, d1}};
    const float starts[2] = {0.0f, splitTime};
    const float ends[2] = {splitTime, 1.0f};
    for (int s = 0; s < 2; ++s)
    {
        const float* k = coefficients[s];
        float roots[3];
        // The integral turns where the curve itself crosses zero, so the factors 4, 3 and 2 undo
        // the divisions of Integrate to recover the curve's own coefficients.
        const int n = SolveCubic(4.0f * k[0], 3.0f * k[1], 2.0f * k[2], k[3], roots);
        for (int i = 0; i < n; ++i)
        {
            const float t = starts[s] + roots[i];
            if (starts[s] <= t && t < ends[s])
                ExpandRange(range, EvaluateIntegrated(t));
        }
        ExpandRange(range, EvaluateIntegrated(ends[s]));
    }
    return range;
}

// Sampled at twenty points from 0.05 to 1 instead of solved, so a peak between two samples is
// approximated by its neighbours. The second segment's derivative is a full quartic, which
// SolveCubic cannot take.
std::pair<float, float> TwoSegmentPolynomial::FindDoubleIntegratedRange() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    float t = 0.05f;
    for (int i = 0; i < 20; ++i, t += 0.05f)
        ExpandRange(range, EvaluateDoubleIntegrated(t));
    return range;
}

namespace
{
std::pair<float, float> Join(std::pair<float, float> a, std::pair<float, float> b)
{
    return {std::min(a.first, b.first), std::max(a.second, b.second)};
}
} // namespace

// A blend of the two curves at a given time lies between them, so the union of both ranges bounds
// the result for any random factor from 0 to 1.
std::pair<float, float> TwoSegmentPolynomialPair::FindIntegratedRange() const
{
    return Join(max.FindIntegratedRange(), min.FindIntegratedRange());
}

std::pair<float, float> TwoSegmentPolynomialPair::FindDoubleIntegratedRange() const
{
    return Join(max.FindDoubleIntegratedRange(), min.FindDoubleIntegratedRange());
}

// --- SegmentedPolynomial ----------------------------------------------------------------------

bool SegmentedPolynomial::IsRepresentable(const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return true;
    // A first key not at 0 or a last key not at 1 costs an extra flat segment. Seven keys from 0.1
    // to 0.9 need 6 + 2 = 8 and fit; an eighth key makes 9 and does not.
    const int segments =
        (count - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(count - 1).time != 1.0f ? 1 : 0);
    return segments < 9;
}

void SegmentedPolynomial::Build(const AnimationCurve& curve, float scale)
{
    for (int i = 0; i < kMaxSegments; ++i)
    {
        for (int k = 0; k < 4; ++k)
            segments[i][k] = 0.0f;
        integrationCache[i] = doubleIntegrationCache[i] = segmentEnd[i] = 0.0f;
    }
    segmentCount = 1;
    // The last segment ends slightly beyond 1, so FindSegment still finds it when rounding pushes
    // t just over 1.
    segmentEnd[0] = 1.01f;
    const int count = curve.GetKeyCount();
    if (count == 0)
        return;
    if (count == 1)
    {
        segments[0][3] = scale * curve.GetKey(0).value;
        return;
    }
    int n = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Flat lead-in holding the first key's value until its time. It is stored unscaled, as the
        // scale is applied to all segments together at the end.
        segments[n][3] = curve.GetKey(0).value;
        segmentEnd[n] = curve.GetKey(0).time;
        ++n;
    }
    for (int i = 0; i + 1 < count && n < kMaxSegments; ++i, ++n)
    {
        ComputeSegmentCubic(curve, i, i + 1, segments[n]);
        segmentEnd[n] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(count - 1).time != 1.0f && n < kMaxSegments)
    {
        segments[n][3] = curve.GetKey(count - 1).value;
        ++n;
    }
    segmentCount = n;
    segmentEnd[n - 1] = 1.01f;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k)
            segments[i][k] *= scale;
}

// Stores for each segment the area under all earlier ones. It does its own division by 4, 3 and 2,
// so it must see the original coefficients.
void SegmentedPolynomial::ComputeIntegrationCache()
{
    integrationCache[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        const float* s = segments[i - 1];
        const float start = i >= 2 ? segmentEnd[i - 2] : 0.0f;
        const float L = segmentEnd[i - 1] - start;
        integrationCache[i] =
            integrationCache[i - 1] + L * (s[3] + L * (s[2] / 2.0f + L * (s[1] / 3.0f + L * s[0] / 4.0f)));
    }
}

// Stores the double integral reached at the start of each segment. Unlike the first cache it reads
// coefficients already divided by DoubleIntegrate, and it needs integrationCache filled. Two
// segments of constant 2, each 0.5 long, give a second entry of 0.25·1 = 0.25.
void SegmentedPolynomial::ComputeDoubleIntegrationCache()
{
    float sum = 0.0f;
    float previousEnd = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegrationCache[i] = sum;
        const float L = std::max(segmentEnd[i] - previousEnd, 0.0f);
        sum += L * integrationCache[i] + L * L * EvaluateCubic(segments[i], L);
        previousEnd = segmentEnd[i];
    }
}

void SegmentedPolynomial::Integrate()
{
    ComputeIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        segments[i][0] /= 4.0f, segments[i][1] /= 3.0f, segments[i][2] /= 2.0f;
}

void SegmentedPolynomial::DoubleIntegrate()
{
    // The order matters: first cache from the original coefficients, then the divisions, then the
    // second cache from the divided ones.
    ComputeIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        segments[i][0] /= 20.0f, segments[i][1] /= 12.0f, segments[i][2] /= 6.0f, segments[i][3] /= 2.0f;
    ComputeDoubleIntegrationCache();
}

// Returns the segment containing t and sets x to the time since its start. A t exactly on a
// boundary belongs to the earlier segment; beyond the last end it returns -1 and x stays unset.
int SegmentedPolynomial::FindSegment(float t, float& x) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (t <= segmentEnd[i])
        {
            x = t - (i > 0 ? segmentEnd[i - 1] : 0.0f);
            return i;
        }
    return -1;
}

float SegmentedPolynomial::EvaluateIntegrated(float t) const
{
    float x;
    const int i = FindSegment(t, x);
    if (i < 0)
        return 1.0f;
    return integrationCache[i] + x * EvaluateCubic(segments[i], x);
}

float SegmentedPolynomial::EvaluateDoubleIntegrated(float t) const
{
    float x;
    const int i = FindSegment(t, x);
    if (i < 0)
        return 1.0f;
    // Position at the segment's start, plus the velocity held there times x, plus the segment's
    // own double integral.
    return doubleIntegrationCache[i] + x * integrationCache[i] + x * x * EvaluateCubic(segments[i], x);
}

std::pair<float, float> SegmentedPolynomial::FindIntegratedRange() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    for (int i = 0; i < segmentCount; ++i)
    {
        const float* s = segments[i];
        const float start = i > 0 ? segmentEnd[i - 1] : 0.0f;
        float roots[3];
        const int n = SolveCubic(4.0f * s[0], 3.0f * s[1], 2.0f * s[2], s[3], roots);
        for (int k = 0; k < n; ++k)
        {
            const float t = start + roots[k];
            if (start <= t && t < segmentEnd[i])
                ExpandRange(range, EvaluateIntegrated(t));
        }
        // For the last segment this end is 1.01, so the range reaches slightly past 1.
        ExpandRange(range, EvaluateIntegrated(segmentEnd[i]));
    }
    return range;
}

std::pair<float, float> SegmentedPolynomial::FindDoubleIntegratedRange() const
{
    std::pair<float, float> range(0.0f, 0.0f);
    float t = 0.05f;
    for (int i = 0; i < 20; ++i, t += 0.05f)
        ExpandRange(range, EvaluateDoubleIntegrated(t));
    return range;
}

void SegmentedPolynomialPair::Build(const AnimationCurve& maxCurve, const AnimationCurve& minCurve,
                                    float scalar, int16_t minMaxState)
{
    max.Build(maxCurve, scalar);
    // Without a second curve both halves are built from maxCurve, so blending them by any factor
    // gives the same value.
    const bool twoCurves = minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants;
    min.Build(twoCurves ? minCurve : maxCurve, scalar);
}

std::pair<float, float> SegmentedPolynomialPair::FindIntegratedRange() const
{
    return Join(max.FindIntegratedRange(), min.FindIntegratedRange());
}

std::pair<float, float> SegmentedPolynomialPair::FindDoubleIntegratedRange() const
{
    return Join(max.FindDoubleIntegratedRange(), min.FindDoubleIntegratedRange());
}

// --- MinMaxCurve ------------------------------------------------------------------------------

namespace
{
void InitConstantCurve(AnimationCurve& curve, TwoSegmentPolynomial& form, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    curve.InvalidateCache();
    form.Build(curve, 1.0f);
}
} // namespace

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMMCScalar), hasPolynomialForms(false)
{
    InitConstantCurve(maxCurve, polynomials.max, 1.0f);
    InitConstantCurve(minCurve, polynomials.min, 0.0f);
}

void MinMaxCurve::SetScalar(float value)
{
    // The scalar is multiplied into the polynomial coefficients, so changing it requires a
    // rebuild.
    scalar = value;
    BuildPolynomialForms();
}

// Must run again after a change to the curves, the scalar or minMaxState, as all of them shape the
// forms. The flag is cleared first, so a curve that does not fit is evaluated from its keys
// instead of from stale coefficients.
bool MinMaxCurve::BuildPolynomialForms()
{
    hasPolynomialForms = false;
    if (!polynomials.max.Build(maxCurve, scalar))
        return false;
    const bool twoCurves = minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants;
    hasPolynomialForms = polynomials.min.Build(twoCurves ? minCurve : maxCurve, scalar);
    return hasPolynomialForms;
}

bool MinMaxCurve::SupportsSegmentedForm() const
{
    if (!SegmentedPolynomial::IsRepresentable(maxCurve))
        return false;
    if (minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants)
        return SegmentedPolynomial::IsRepresentable(minCurve);
    return true;
}

float MinMaxCurve::Evaluate(float t, float r) const
{
    // Two constants are read from the first keys and mixed by r, where 0 gives the minimum and 1
    // the maximum. With scalar 2, keys 1 and 3 and r = 0.25 the result is 0.75·2 + 0.25·6 = 3.
    if (minMaxState == kMMCTwoConstants)
        return (1.0f - r) * (scalar * FirstKeyValue(minCurve)) + r * (scalar * FirstKeyValue(maxCurve));
    if (minMaxState == kMMCScalar)
        return scalar;
    if (hasPolynomialForms)
        return (1.0f - r) * polynomials.min.Evaluate(t) + r * polynomials.max.Evaluate(t);
    const float v = maxCurve.EvaluateUncached(t) * scalar;
    if (minMaxState == kMMCTwoCurves)
        return v * r + (1.0f - r) * minCurve.EvaluateUncached(t) * scalar;
    return v;
}

float MinMaxCurve::EvaluateForLoop(float t, float r) const
{
    if (minMaxState == kMMCScalar)
        return scalar;
    if (hasPolynomialForms)
    {
        // In this state both forms come from maxCurve, so one evaluation suffices and r has no
        // effect.
        if (minMaxState == kMMCCurve)
            return polynomials.max.Evaluate(t);
        return (1.0f - r) * polynomials.min.Evaluate(t) + r * polynomials.max.Evaluate(t);
    }
    const float v = maxCurve.EvaluateUncached(t) * scalar;
    if (minMaxState == kMMCTwoCurves)
        return v * r + (1.0f - r) * minCurve.EvaluateUncached(t) * scalar;
    return v;
}

std::pair<float, float> MinMaxCurve::GetRange() const
{
    // Starts inverted so that the first value added sets both ends.
    std::pair<float, float> range(kInfinity, -kInfinity);
    GetValueRange(range, maxCurve);
    if (minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants)
        GetValueRange(range, minCurve);
    // A negative scalar swaps the ends.
    const float a = range.first * scalar, b = range.second * scalar;
    // Curve values from 1 to 3 with scalar -2 give a = -2 and b = -6, returned as (-6, -2).
    return {std::min(a, b), std::max(a, b)};
}

std::pair<float, float> MinMaxCurve::GetIntegratedRange() const
{
    if (hasPolynomialForms)
    {
        // Works on a copy, since Integrate overwrites the coefficients that Evaluate reads.
        TwoSegmentPolynomialPair pair = polynomials;
        pair.Integrate();
        return pair.FindIntegratedRange();
    }
    SegmentedPolynomialPair pair;
    pair.Build(maxCurve, minCurve, scalar, minMaxState);
    pair.Integrate();
    return pair.FindIntegratedRange();
}

std::pair<float, float> MinMaxCurve::GetDoubleIntegratedRange() const
{
    if (hasPolynomialForms)
    {
        TwoSegmentPolynomialPair pair = polynomials;
        pair.DoubleIntegrate();
        return pair.FindDoubleIntegratedRange();
    }
    SegmentedPolynomialPair pair;
    pair.Build(maxCurve, minCurve, scalar, minMaxState);
    pair.DoubleIntegrate();
    return pair.FindDoubleIntegratedRange();
}

// --- MinMaxGradient ---------------------------------------------------------------------------

ColorRGBAByte Lerp8(ColorRGBAByte a, ColorRGBAByte b, uint32_t f)
{
    ColorRGBAByte out;
    for (int i = 0; i < 4; ++i)
    {
        // The factor is in 256ths, so a byte of 255 stops just short of b: from 0 to 255 it yields
        // 254. Going down from 10 to 9 with f = 1, the shift floors -1 / 256 to -1 and gives 9.
        const int delta = int(b[i]) - int(a[i]);
        // floor division by 256 (an arithmetic shift floors negative values too)
        out[i] = uint8_t(int(a[i]) + ((delta * int(f)) >> 8));
    }
    return out;
}

ColorRGBAByte MinMaxGradient::Evaluate(float t, uint32_t randomByte) const
{
    // The plain colour and the single gradient ignore randomByte; the two-colour case ignores t.
    // Unlisted states fall back to maxColor.
    switch (minMaxState)
    {
    case 1:
        return maxGradient.Evaluate(t);
    case 2:
        return Lerp8(minColor, maxColor, randomByte);
    case 3:
        return Lerp8(minGradient.Evaluate(t), maxGradient.Evaluate(t), randomByte);
    default:
        return maxColor;
    }
}
