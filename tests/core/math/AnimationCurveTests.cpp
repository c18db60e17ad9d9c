/*
 * Checks the float, vector and quaternion animation curves through their public calls: evaluation
 * with and without a cache, wrapping, segment search, key editing and the stored form. Small
 * helpers build keys and curves, and a double-precision Hermite formula supplies expected values
 * that do not come from the curve code. Evaluate and EvaluateClamp leave state behind that the
 * tests read through GetEvaluateCache and GetClampCache, so the order of calls inside a test
 * matters wherever cache bounds are checked. The stored-form tests write a curve into a
 * RecordingTransfer and feed the recorded numbers to another curve.
 */
#include "Runtime/core/math/AnimationCurve.h"

#include <cmath>
#include <gtest/gtest.h>
#include "tests/core/math/RecordingTransfer.h"
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Serves three roles here: the slope that marks a stepped key, the start time of a cache that
// holds nothing, and the open end of the span past the last key.
const float kInf = std::numeric_limits<float>::infinity();

// With the default flat slopes two keys ease into each other: Key(0, 0) to Key(1, 1) follows 3u^2
// - 2u^3.
Keyframe Key(float time, float value, float inSlope = 0.0F, float outSlope = 0.0F)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// The wrap arguments are script codes: 2 repeats, 4 ping-pongs and 8 clamps. They differ from the
// codes in the stored form.
AnimationCurve MakeCurve(std::vector<Keyframe> keys, int scriptPre = 8, int scriptPost = 8)
{
    AnimationCurve curve;
    // Assign takes the keys wholesale, so two keys may share one time here, which AddKey would
    // refuse.
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(scriptPre);
    curve.SetPostInfinity(scriptPost);
    return curve;
}

// Cubic Hermite in double precision, the shape every evaluation path must follow.
double Hermite(const Keyframe& a, const Keyframe& b, double t)
{
    // The slopes are per unit of time while u runs from 0 to 1, so dx also scales both slope terms
    // below. The two keys must have different times, or u divides by zero.
    double dx = double(b.time) - a.time;
    double u = (t - a.time) / dx;
    double u2 = u * u, u3 = u2 * u;
    // At u = 0 the four weights are 1, 0, 0, 0 and at u = 1 the weight of b.value alone is 1, so
    // the curve passes through both keys whatever the slopes.
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * dx * a.outSlope +
           (3 * u2 - 2 * u3) * b.value + (u3 - u2) * dx * b.inSlope;
}

// Only the start time tells an empty cache from a filled one; the index may hold a usable number
// in either case.
bool IsValid(const AnimationCurve::Cache& cache)
{
    return cache.time != kInf;
}

// A curve read from a stored form with the given pre- and post-infinity codes.
AnimationCurve ReadCurve(const std::vector<Keyframe>& keys, int preCode, int postCode)
{
    AnimationCurve source = MakeCurve(keys);
    RecordingTransfer writer;
    source.Transfer(writer);
    RecordingTransfer reader;
    reader.reading = true;
    reader.values = writer.values;
    // The wrap codes are the last two values written, pre before post, so they are found from the
    // end whatever the number of keys. They are replaced in the stream because the script setters
    // turn an unknown code into 8.
    reader.values[reader.values.size() - 2] = preCode;
    reader.values[reader.values.size() - 1] = postCode;
    AnimationCurve read;
    read.Transfer(reader);
    return read;
}
} // namespace

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    // Without keys the range is inverted, its start above its end, so no time falls inside it.
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);
    // Repeat and ping-pong have no period to wrap in when there is one key, so its value has to
    // come back on both sides.
    AnimationCurve one = MakeCurve({Key(1.0F, 3.5F)}, 2, 4);
    for (float t : {-100.0F, 0.0F, 1.0F, 1.5F, 1e6F})
    {
        EXPECT_EQ(0.0F, empty.Evaluate(t)) << t;
        EXPECT_EQ(0.0F, empty.EvaluateUncached(t)) << t;
        EXPECT_EQ(0.0F, empty.EvaluateClamp(t)) << t;
        EXPECT_EQ(3.5F, one.Evaluate(t)) << t;
        EXPECT_EQ(3.5F, one.EvaluateUncached(t)) << t;
        // The constant answer is given without filling the cache.
        EXPECT_FALSE(IsValid(one.GetEvaluateCache()));
        EXPECT_EQ(3.5F, one.EvaluateClamp(t)) << t;
    }
    EXPECT_FALSE(IsValid(empty.GetEvaluateCache()));
    // A segment needs two keys; -1 reports that there is none.
    EXPECT_EQ(-1, empty.SegmentIndexAt(0.0F));
    EXPECT_EQ(-1, one.SegmentIndexAt(1.0F));
}

TEST(AnimationCurve, AllPathsFollowTheHermiteShape)
{
    const std::vector<Keyframe> keys = {Key(0.0F, 0.0F, 0.0F, 2.0F), Key(1.0F, 1.0F, -1.0F, 0.5F),
                                        Key(3.0F, -2.0F, 0.0F, 0.0F), Key(3.5F, 4.0F, 3.0F, 0.0F)};
    AnimationCurve curve = MakeCurve(keys);
    // Copied before the first evaluation, so the uncached path starts from a curve that no other
    // path has touched.
    AnimationCurve fresh = curve;
    // Rising, falling and jumping times exercise every hint branch of the segment search.
    const float times[] = {0.0F, 0.1F, 0.5F, 0.99F, 1.0F, 1.7F, 2.9F, 3.2F, 3.49F, 0.3F, 3.1F, 1.2F, 0.05F};
    for (float t : times)
    {
        size_t s = 0;
        // Finds the segment that starts at or before t; the size check keeps s + 1 and s itself
        // inside the keys. A time on an inner key belongs to the segment it starts: t = 1.0 stops
        // at s = 1, while t = 3.49 stops at s = 2, the last segment.
        while (s + 2 < keys.size() && t >= keys[s + 1].time)
            ++s;
        const double expected = Hermite(keys[s], keys[s + 1], t);
        EXPECT_NEAR(expected, curve.Evaluate(t), 1e-4) << t;
        EXPECT_NEAR(expected, curve.EvaluateClamp(t), 1e-4) << t;
        EXPECT_NEAR(expected, fresh.EvaluateUncached(t), 1e-4) << t;
        // A cache hit gives what a fresh fill gives.
        EXPECT_EQ(curve.Evaluate(t), curve.Evaluate(t)) << t;
    }
    // With flat slopes u = 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    EXPECT_NEAR(0.15625, MakeCurve({Key(0, 0), Key(1, 1)}).Evaluate(0.25F), 1e-6);
    // At the last key time the clamp rules give the last value exactly.
    EXPECT_EQ(4.0F, curve.Evaluate(3.5F));
    EXPECT_EQ(4.0F, curve.EvaluateClamp(3.5F));
}

TEST(AnimationCurve, RepeatFillsTheCacheForTheShiftedPeriod)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)}, 2, 2);
    const float base = MakeCurve({Key(0, 0), Key(1, 1)}).Evaluate(0.25F);
    // 2.25 is two whole periods past 0.25, so both must give the same value.
    EXPECT_NEAR(base, curve.Evaluate(2.25F), 1e-6);
    const AnimationCurve::Cache& cache = curve.GetEvaluateCache();
    // The cached span is in the caller's time, not the wrapped one: the segment from 0 to 1 is
    // kept as 2 to 3, which is why 2.3 below falls inside it.
    EXPECT_NEAR(2.0F, cache.time, 1e-6);
    EXPECT_NEAR(3.0F, cache.timeEnd, 1e-6);
    // Taken by value, so that the next evaluation cannot change the bounds it is compared with.
    const AnimationCurve::Cache before = cache;
    EXPECT_NEAR(MakeCurve({Key(0, 0), Key(1, 1)}).Evaluate(0.3F), curve.Evaluate(2.3F), 1e-5);
    EXPECT_EQ(before.time, cache.time); // hit: the cache was not refilled

    // Exactly at the last key the wrapped time is the first key's.
    AnimationCurve fresh = MakeCurve({Key(0, 5), Key(1, 9)}, 2, 2);
    EXPECT_EQ(5.0F, fresh.Evaluate(1.0F));
    // Negative times wrap upwards into the range: -0.75 + 1 and -3.75 + 4 are both 0.25.
    EXPECT_NEAR(fresh.Evaluate(0.25F), fresh.Evaluate(-0.75F), 1e-5);
    EXPECT_NEAR(fresh.Evaluate(0.25F), fresh.Evaluate(-3.75F), 1e-5);
}

TEST(AnimationCurve, PingPongMirrorsWithoutCaching)
{
    const std::vector<Keyframe> keys = {Key(0, 0, 0, 1), Key(1, 3, 0, 0)};
    AnimationCurve reference = MakeCurve(keys);
    AnimationCurve curve = MakeCurve(keys, 4, 4);
    // Each odd pass runs backwards: 1.25 is 0.25 past the end and returns to 0.75, while 2.5 is on
    // the third pass, forwards again, at 0.5. Times before 0 mirror about 0 first, so -1.5 acts as
    // 1.5 and lands on 0.5.
    const struct
    {
        float t;
        float mirrored;
    } cases[] = {{1.25F, 0.75F}, {2.5F, 0.5F}, {-0.25F, 0.25F}, {-1.5F, 0.5F}, {1.0F, 1.0F}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(reference.Evaluate(c.mirrored), curve.Evaluate(c.t), 1e-5) << c.t;
        EXPECT_NEAR(c.mirrored, curve.ApplyWrap(c.t), 1e-6) << c.t;
        // Holds for 1.0 as well, although that time lies on the last key and needs no mirroring.
        EXPECT_FALSE(IsValid(curve.GetEvaluateCache())) << c.t;
    }
}

TEST(AnimationCurve, ClampCachesReachBackAThousand)
{
    AnimationCurve curve = MakeCurve({Key(0, 2), Key(1, 7)});
    EXPECT_EQ(2.0F, curve.Evaluate(-5.0F));
    // Before the first key the span starts 1000 before the requested time, -5 - 1000 = -1005, and
    // ends at the first key.
    EXPECT_EQ(-1005.0F, curve.GetEvaluateCache().time);
    EXPECT_EQ(0.0F, curve.GetEvaluateCache().timeEnd);
    EXPECT_EQ(2.0F, curve.Evaluate(-1004.0F));
    EXPECT_EQ(-1005.0F, curve.GetEvaluateCache().time); // hit
    // -1004 was still inside the span, but -1006 is before its start, so a new one is laid from
    // -1006 - 1000 = -2006.
    EXPECT_EQ(2.0F, curve.Evaluate(-1006.0F));
    EXPECT_EQ(-2006.0F, curve.GetEvaluateCache().time); // miss, refilled

    // Past the last key the span starts at that key and has no end, so it covers every later time.
    EXPECT_EQ(7.0F, curve.Evaluate(40.0F));
    EXPECT_EQ(1.0F, curve.GetEvaluateCache().time);
    EXPECT_EQ(kInf, curve.GetEvaluateCache().timeEnd);

    // The clamped evaluation keeps its own cache with the same rules.
    EXPECT_EQ(2.0F, curve.EvaluateClamp(-5.0F));
    EXPECT_EQ(-1005.0F, curve.GetClampCache().time);
    EXPECT_EQ(7.0F, curve.EvaluateClamp(3.0F));
    EXPECT_EQ(kInf, curve.GetClampCache().timeEnd);
}

TEST(AnimationCurve, SteppedSegmentsHoldTheirValue)
{
    // +infinity out of key 0 or into key 2 steps that segment; -infinity means nothing.
    const std::vector<Keyframe> keys = {Key(0, 1, 0, kInf), Key(1, 5, 0, 0), Key(2, 8, kInf, 0),
                                        Key(3, 0, 0, 0)};
    // A stepped segment keeps its left key's value up to its right key but not on it: 0.999 gives
    // 1, and 1.0 already gives 5. Either side can cause the step, key 0 through its out slope and
    // key 2 through its in slope.
    const struct
    {
        float t;
        float expected;
    } cases[] = {{0.0F, 1}, {0.5F, 1}, {0.999F, 1}, {1.0F, 5}, {1.5F, 5}, {1.99F, 5}, {2.0F, 8}, {3.0F, 0}};
    for (const auto& c : cases)
    {
        // A new curve per case keeps the cache of one time from answering for the next.
        AnimationCurve curve = MakeCurve(keys);
        EXPECT_EQ(c.expected, curve.Evaluate(c.t)) << c.t;
        EXPECT_EQ(c.expected, curve.EvaluateClamp(c.t)) << c.t;
        EXPECT_EQ(c.expected, curve.EvaluateUncached(c.t)) << c.t;
    }
    AnimationCurve minusInf = MakeCurve({Key(0, 1, 0, -kInf), Key(1, 5)});
    // Checks no more than that the first key's value is not held; a minus infinite slope has no
    // meaningful value to expect.
    EXPECT_NE(1.0F, minusInf.Evaluate(0.5F));
}

TEST(AnimationCurve, ShortSegmentsAreShapedAsATenThousandth)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(0.00001F, 1)});
    // Halfway through the real segment is only 1/20 through the 0.0001-long shape.
    const double u = 0.000005 / 0.0001;
    // u is 0.05, so the value is 3 * 0.0025 - 2 * 0.000125 = 0.00725, where the real halfway point
    // would give 0.5.
    EXPECT_NEAR(3 * u * u - 2 * u * u * u, curve.Evaluate(0.000005F), 1e-5);
    EXPECT_NEAR(3 * u * u - 2 * u * u * u, curve.EvaluateClamp(0.000005F), 1e-5);
    // The shape has covered a tenth of its length when the second key is reached, about 0.028 in
    // value. The key time must still give the key's own value, so the curve jumps there.
    EXPECT_EQ(1.0F, curve.Evaluate(0.00001F));
    EXPECT_EQ(1.0F, curve.EvaluateClamp(0.00001F));
}

TEST(AnimationCurve, AddAndRemoveKeys)
{
    AnimationCurve curve;
    // AddKey returns the index where the key lands in time order, or -1 if a key already has that
    // time. A refused key changes nothing: time 2 keeps 20, not 99.
    EXPECT_EQ(0, curve.AddKey(Key(1, 10)));
    EXPECT_EQ(1, curve.AddKey(Key(3, 30)));
    EXPECT_EQ(1, curve.AddKey(Key(2, 20)));
    EXPECT_EQ(0, curve.AddKey(Key(-1, -10)));
    EXPECT_EQ(-1, curve.AddKey(Key(2, 99)));
    const float times[] = {-1, 1, 2, 3};
    const float values[] = {-10, 10, 20, 30};
    ASSERT_EQ(4, curve.GetKeyCount());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(times[i], curve.GetKey(i).time);
        EXPECT_EQ(values[i], curve.GetKey(i).value);
    }

    // Fills both caches with the segment from 1 to 2, which the removal below takes away.
    curve.Evaluate(1.5F);
    curve.EvaluateClamp(1.5F);
    // The end index is exclusive: indices 1 and 2, the keys at times 1 and 2, go, and the key at
    // time 3 moves down to index 1.
    EXPECT_EQ(2, curve.RemoveKeys(1, 3));
    EXPECT_FALSE(IsValid(curve.GetEvaluateCache()));
    EXPECT_FALSE(IsValid(curve.GetClampCache()));
    // The index is the hint for the next segment search, so it goes back to 0 rather than pointing
    // beyond the shortened keys.
    EXPECT_EQ(0, curve.GetEvaluateCache().index);
    EXPECT_EQ(3.0F, curve.GetKey(1).time);
    EXPECT_NEAR(10.0F, curve.Evaluate(1.0F), 1e-5); // no stale segment survives
}

TEST(AnimationCurve, WrapCodesBetweenScriptAndStorage)
{
    // The codes 2, 4 and 8 come back as given; the other values tried turn into 8, clamp.
    const struct
    {
        int scriptIn;
        int scriptOut;
    } cases[] = {{2, 2}, {4, 4}, {8, 8}, {1, 8}, {0, 8}, {3, 8}, {-1, 8}};
    for (const auto& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
        // Fills the cache first, so that the check after SetPreInfinity can see it dropped.
        curve.Evaluate(0.5F);
        curve.SetPreInfinity(c.scriptIn);
        EXPECT_FALSE(IsValid(curve.GetEvaluateCache()));
        curve.SetPostInfinity(c.scriptIn);
        EXPECT_EQ(c.scriptOut, curve.GetPreInfinity()) << c.scriptIn;
        EXPECT_EQ(c.scriptOut, curve.GetPostInfinity()) << c.scriptIn;
    }

    // An unknown stored code repeats, through the uncached path.
    AnimationCurve odd = ReadCurve({Key(0, 0, 0, 1), Key(1, 1)}, 3, 3);
    // The script side is told 8 although evaluation repeats: below, 2.25 reads as 0.25 and -0.25
    // as 0.75.
    EXPECT_EQ(8, odd.GetPostInfinity());
    AnimationCurve reference = MakeCurve({Key(0, 0, 0, 1), Key(1, 1)});
    EXPECT_NEAR(reference.Evaluate(0.25F), odd.Evaluate(2.25F), 1e-5);
    EXPECT_NEAR(reference.Evaluate(0.75F), odd.Evaluate(-0.25F), 1e-5);
    EXPECT_FALSE(IsValid(odd.GetEvaluateCache()));
}

TEST(AnimationCurve, KeysSharingOneTimeHoldInsteadOfWrapping)
{
    // Only wholesale data can do this; repeat and ping-pong would divide by a zero range.
    for (int wrap : {2, 4})
    {
        AnimationCurve curve = MakeCurve({Key(1, 3), Key(1, 6)}, wrap, wrap);
        // A time before the shared one gives the first key's value; the shared time itself and
        // later ones give the last key's.
        EXPECT_EQ(3.0F, curve.Evaluate(0.0F)) << wrap;
        EXPECT_EQ(6.0F, curve.Evaluate(5.0F)) << wrap;
        EXPECT_EQ(6.0F, curve.Evaluate(1.0F)) << wrap;
        EXPECT_EQ(1.0F, curve.ApplyWrap(-4.0F)) << wrap;
        EXPECT_EQ(1.0F, curve.ApplyWrap(4.0F)) << wrap;
        // The uncached path is held to less here: no particular value, but never the NaN that
        // dividing zero by zero would give.
        EXPECT_FALSE(std::isnan(curve.EvaluateUncached(5.0F))) << wrap;
        EXPECT_FALSE(std::isnan(curve.EvaluateUncached(-5.0F))) << wrap;
    }
}

TEST(AnimationCurve, SegmentsBeforeTheFirstKeyStayInsideTheKeys)
{
    // Wrapping a time far from the keys can round to just before the first key.
    AnimationCurve curve = MakeCurve({Key(0, 2), Key(0.5F, 4), Key(1, 3)}, 2, 2);
    AnimationCurve::Cache cold = curve.GetEvaluateCache();
    // An index of -1 means no hint, so the search has to find the segment from the time alone.
    cold.index = -1;
    // -2 is no key index, so an output that is left unset fails the checks below.
    int lhs = -2, rhs = -2;
    curve.LocateSegment(cold, -1e-7F, lhs, rhs);
    EXPECT_EQ(0, lhs);
    EXPECT_TRUE(rhs >= 0 && rhs < 3) << rhs;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with every time, so a search may get no usable answer from its tests.
    // These calls expect no value; they have to return without reading outside the keys.
    curve.EvaluateUncached(nan);
    curve.Evaluate(nan);
    curve.EvaluateClamp(nan);
    // Floats near 1.0e9 are 64 apart, so wrapping keeps nothing finer than that, yet the result
    // must stay finite.
    for (float t : {-3.0e7F, 1.0e9F, -123456.789F})
        EXPECT_TRUE(std::isfinite(curve.EvaluateUncached(t))) << t;
}

TEST(AnimationCurve, SegmentSearches)
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < 8; ++i)
        keys.push_back(Key(float(i), float(i * i)));
    AnimationCurve curve = MakeCurve(keys);

    // At an inner key k the plain index is k - 1, the evaluation's segment starts at k.
    AnimationCurve::Cache noHint = curve.GetEvaluateCache();
    noHint.index = -1;
    int lhs = 0, rhs = 0;
    for (int k = 1; k < 7; ++k)
    {
        EXPECT_EQ(k - 1, curve.SegmentIndexAt(float(k)));
        curve.LocateSegment(noHint, float(k), lhs, rhs);
        EXPECT_EQ(k, lhs);
        EXPECT_EQ(k + 1, rhs);
    }
    // The plain search has an answer strictly between the end keys; on either end key or outside
    // them it is -1.
    EXPECT_EQ(-1, curve.SegmentIndexAt(0.0F));
    EXPECT_EQ(-1, curve.SegmentIndexAt(7.0F));
    EXPECT_EQ(-1, curve.SegmentIndexAt(-2.0F));
    EXPECT_EQ(2, curve.SegmentIndexAt(2.5F));
    // No key follows the last one, so both sides name it and the pair has no length.
    curve.LocateSegment(noHint, 7.0F, lhs, rhs);
    EXPECT_EQ(7, lhs);
    EXPECT_EQ(7, rhs);

    // Any hint gives the answer of the plain search.
    for (int hint = -1; hint < 8; ++hint)
    {
        AnimationCurve::Cache hinted = noHint;
        hinted.index = hint;
        // Steps of 0.25 are exact in binary, so t lands on each key time without rounding and the
        // fmod test below picks those times out reliably.
        for (float t = 0.0F; t <= 7.0F; t += 0.25F)
        {
            int expectedLhs = 0, expectedRhs = 0;
            curve.LocateSegment(noHint, t, expectedLhs, expectedRhs);
            curve.LocateSegment(hinted, t, lhs, rhs);
            EXPECT_EQ(expectedLhs, lhs) << hint << " " << t;
            EXPECT_EQ(expectedRhs, rhs) << hint << " " << t;
            // On a key the plain index names the segment that ends there, so the hinted index is
            // compared strictly between keys, where one segment is possible.
            if (t > 0.0F && t < 7.0F && std::fmod(t, 1.0F) != 0.0F)
            {
                EXPECT_EQ(curve.SegmentIndexAt(t), curve.SegmentIndexNear(hint, t)) << hint << " " << t;
            }
        }
    }
}

TEST(AnimationCurve, ScaleTimesKeepsTheShape)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 2), Key(1, 1, -1, 0.5F), Key(2, 0, 1, 0)});
    AnimationCurve scaled = curve;
    scaled.Evaluate(0.5F);
    // Keeping the shape means dividing the slopes by the factor that stretches the times: slope
    // times length must stay the same, as 2 * 1 equals (2 / 3) * 3.
    scaled.ScaleTimes(3.0F);
    EXPECT_FALSE(IsValid(scaled.GetEvaluateCache()));
    for (float t : {0.0F, 0.3F, 0.9F, 1.0F, 1.6F, 2.0F})
        EXPECT_NEAR(curve.Evaluate(t), scaled.Evaluate(3.0F * t), 1e-5) << t;
}

TEST(AnimationCurve, VectorAndQuaternionCurvesClamp)
{
    typedef KeyframeTpl<Vector3f> Key3;
    Key3 a(0.0F, Vector3f(0, 0, 0)), b(1.0F, Vector3f(1, 2, 3));
    a.outSlope = Vector3f(0, kInf, 0); // only y steps
    AnimationCurveVec3 vec;
    vec.AddKey(a);
    vec.AddKey(b);
    const Vector3f mid = vec.EvaluateClamp(0.5F);
    // Steps apply to each component of a vector: x and z reach the halfway values 0.5 and 1.5
    // while y holds 0 from key a.
    EXPECT_NEAR(0.5F, mid.x, 1e-6);
    EXPECT_EQ(0.0F, mid.y);
    EXPECT_NEAR(1.5F, mid.z, 1e-6);
    EXPECT_EQ(Vector3f(1, 2, 3), vec.EvaluateClamp(5.0F));
    EXPECT_EQ(Vector3f(0, 0, 0), vec.EvaluateClamp(-5.0F));

    typedef KeyframeTpl<Quaternionf> KeyQ;
    KeyQ qa(0.0F, Quaternionf(0, 0, 0, 1)), qb(1.0F, Quaternionf(0, 1, 0, 0));
    AnimationCurveQuat quat;
    quat.AddKey(qa);
    quat.AddKey(qb);
    // Not normalised: the halfway value is the plain blend of the components.
    const Quaternionf half = quat.EvaluateClamp(0.5F);
    // The blend (0, 0.5, 0, 0.5) has a length of about 0.707, so a caller that needs a unit
    // rotation must normalise it.
    EXPECT_NEAR(0.5F, half.y, 1e-6);
    EXPECT_NEAR(0.5F, half.w, 1e-6);
    // One stepped component holds the whole rotation.
    qb.inSlope = Quaternionf(0, 0, kInf, 0);
    AnimationCurveQuat steppedQuat;
    steppedQuat.AddKey(qa);
    steppedQuat.AddKey(qb);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), steppedQuat.EvaluateClamp(0.5F));
    // With no keys the result is all zeros, which is not the identity rotation.
    EXPECT_EQ(Quaternionf(0, 0, 0, 0), AnimationCurveQuat().EvaluateClamp(0.5F));
}

TEST(AnimationCurve, SteppedKeyTools)
{
    Keyframe fl = Key(0, 4, 0, kInf), fr = Key(1, 9);
    float f = 7.0F, slope = 0.0F;
    // Both tools change the passed value or slope when the segment is stepped and otherwise leave
    // it as it was. Here 7 becomes the left key's 4 and the slope becomes infinity.
    AnimationCurve::HoldSteppedValue(fl, fr, f);
    AnimationCurve::MarkSteppedSlope(fl, fr, slope);
    EXPECT_EQ(4.0F, f);
    EXPECT_EQ(kInf, slope);
    f = 7.0F;
    slope = 0.0F;
    AnimationCurve::HoldSteppedValue(Key(0, 4), fr, f);
    AnimationCurve::MarkSteppedSlope(Key(0, 4), fr, slope);
    EXPECT_EQ(7.0F, f);
    EXPECT_EQ(0.0F, slope);

    KeyframeTpl<Vector3f> vl(0.0F, Vector3f(1, 2, 3)), vr(1.0F, Vector3f(0, 0, 0));
    vr.inSlope.z = kInf;
    Vector3f v(9, 9, 9), vs(0, 0, 0);
    AnimationCurveVec3::HoldSteppedValue(vl, vr, v);
    AnimationCurveVec3::MarkSteppedSlope(vl, vr, vs);
    // Only z is stepped, so it takes 3 from the left key while x and y keep their 9.
    EXPECT_EQ(Vector3f(9, 9, 3), v);
    EXPECT_EQ(Vector3f(0, 0, kInf), vs);

    KeyframeTpl<Quaternionf> ql(0.0F, Quaternionf(1, 2, 3, 4)), qr(1.0F, Quaternionf(0, 0, 0, 1));
    ql.outSlope.x = kInf;
    Quaternionf q(9, 9, 9, 9), qs(0, 0, 0, 0);
    AnimationCurveQuat::HoldSteppedValue(ql, qr, q);
    AnimationCurveQuat::MarkSteppedSlope(ql, qr, qs);
    // The two tools differ for quaternions: one stepped component replaces the whole value, but
    // the slope is marked in that component alone.
    EXPECT_EQ(Quaternionf(1, 2, 3, 4), q);
    EXPECT_EQ(Quaternionf(kInf, 0, 0, 0), qs);
}

TEST(AnimationCurve, StoredForm)
{
    AnimationCurve curve = MakeCurve({Key(0, 1, 2, 3), Key(4, 5, 6, 7)}, 2, 4);
    RecordingTransfer writer;
    curve.Transfer(writer);

    ASSERT_FALSE(writer.versions.empty());
    EXPECT_EQ("", writer.versions[0].first);
    EXPECT_EQ(2, writer.versions[0].second);
    std::vector<std::string> paths;
    for (const RecordingTransfer::Node& node : writer.nodes)
    {
        paths.push_back(node.path);
        const bool child = node.path.find('.') == std::string::npos;
        EXPECT_EQ(child ? 1 : 0, node.flags) << node.path;
    }
    const std::vector<std::string> expected = {"m_Curve",
                                               "m_Curve.data",
                                               "m_Curve.data.time",
                                               "m_Curve.data.value",
                                               "m_Curve.data.inSlope",
                                               "m_Curve.data.outSlope",
                                               "m_Curve.data",
                                               "m_Curve.data.time",
                                               "m_Curve.data.value",
                                               "m_Curve.data.inSlope",
                                               "m_Curve.data.outSlope",
                                               "m_PreInfinity",
                                               "m_PostInfinity"};
    EXPECT_EQ(expected, paths);
    // The key count comes first, then time, value, in slope and out slope per key, then the wrap
    // codes. Script code 2 is stored as 1 and script code 4 as 0.
    const std::vector<double> values = {2, 0, 1, 2, 3, 4, 5, 6, 7, 1, 0};
    EXPECT_EQ(values, writer.values);

    // Reading replaces the keys and drops both caches.
    AnimationCurve read = MakeCurve({Key(0, 100), Key(10, 100)});
    read.Evaluate(5.0F);
    read.EvaluateClamp(5.0F);
    RecordingTransfer reader;
    reader.reading = true;
    reader.values = writer.values;
    read.Transfer(reader);
    EXPECT_FALSE(IsValid(read.GetEvaluateCache()));
    EXPECT_FALSE(IsValid(read.GetClampCache()));
    EXPECT_EQ(2, read.GetKeyCount());
    EXPECT_EQ(4, read.GetPostInfinity());
    EXPECT_NEAR(curve.Evaluate(2.0F), read.Evaluate(2.0F), 1e-6);

    // The vector curve's keyframe carries its value type's own node.
    AnimationCurveVec3 vec;
    vec.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(1, 2, 3)));
    RecordingTransfer vecWriter;
    vec.Transfer(vecWriter);
    // Nodes 0 to 3 are the curve, its data, the time and the value, so node 4 is the value's first
    // component.
    EXPECT_EQ("m_Curve.data.value.x", vecWriter.nodes[4].path);
}
