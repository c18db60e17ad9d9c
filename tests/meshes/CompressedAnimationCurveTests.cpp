// Compressed rotation curves: times in truncated hundredths as differences, the compact slope
// form, the shift of negative times, and records whose vectors disagree.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/meshes/CompressedAnimationCurve.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// Builds keys with identity rotations, so that times and slopes are what varies. With equalSlopes
// false, a single key differs between its in and out slope.
QuaternionCurve MakeCurve(const std::vector<float>& times, bool equalSlopes = true)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    for (size_t i = 0; i < times.size(); ++i)
    {
        KeyframeTpl<Quaternionf> key(times[i], Quaternionf(0.0F, 0.0F, 0.0F, 1.0F));
        // For three keys the x slopes are 0, 0.5 and 1. The other components stay constant but
        // differ from each other, so mixed-up components would show.
        key.inSlope = Quaternionf(0.5F * float(i), -1.0F, 2.0F, 0.0F);
        key.outSlope = key.inSlope;
        // One differing component in the last key is enough to rule out the compact slope form.
        if (!equalSlopes && i == times.size() - 1)
            key.outSlope.x += 1.0F;
        curve.curve.GetKeys().push_back(key);
    }
    // Two different modes are used, so swapping them on the way would be noticed.
    curve.curve.SetInternalPreInfinity(AnimationCurveQuat::kInternalPingPong);
    curve.curve.SetInternalPostInfinity(AnimationCurveQuat::kInternalRepeat);
    return curve;
}

// Unpacks the stored times as they are, before they are summed up to key times.
std::vector<uint32_t> Differences(const CompressedAnimationCurve& compressed)
{
    std::vector<uint32_t> out(compressed.m_Times.m_NumItems);
    if (!out.empty())
        compressed.m_Times.Decode(out.data());
    return out;
}

std::vector<float> DecodedTimes(const CompressedAnimationCurve& compressed)
{
    QuaternionCurve decoded;
    // An ASSERT needs a function returning void, so a failed decode is reported here and the times
    // are returned anyway.
    EXPECT_TRUE(DecodeRotationCurve(compressed, decoded));
    std::vector<float> times;
    for (const auto& key : decoded.curve.GetKeys())
        times.push_back(key.time);
    return times;
}

TEST(CompressedAnimationCurve, TimesAreTruncatedHundredthsAsDifferences)
{
    const struct
    {
        std::vector<float> times;
        std::vector<uint32_t> differences;
        std::vector<float> decoded;
    } cases[] = {
        {{0.0F, 0.5F, 1.25F}, {0, 50, 75}, {0.0F, 0.5F, 1.25F}},
        {{0.019F}, {1}, {0.01F}},
        {{-1.0F, 0.0F}, {0, 100}, {0.0F, 1.0F}}, // shifted: the smallest time becomes 0
        {{2.0F}, {200}, {2.0F}},
    };
    for (const auto& c : cases)
    {
        CompressedAnimationCurve compressed;
        EncodeRotationCurve(compressed, MakeCurve(c.times));
        EXPECT_EQ(c.differences, Differences(compressed));
        EXPECT_EQ(c.decoded, DecodedTimes(compressed)) << "exactly, through double";
    }
}

TEST(CompressedAnimationCurve, EqualSlopesStoreOnlyTheInSlopes)
{
    CompressedAnimationCurve compact;
    EncodeRotationCurve(compact, MakeCurve({0.0F, 1.0F, 2.0F}));
    EXPECT_EQ(12u, compact.m_Slopes.m_NumItems) << "4n";
    // The width is bits per slope component.
    EXPECT_EQ(6, compact.m_Slopes.m_BitSize);
    CompressedAnimationCurve full;
    EncodeRotationCurve(full, MakeCurve({0.0F, 1.0F, 2.0F}, false));
    EXPECT_EQ(24u, full.m_Slopes.m_NumItems) << "8n when one key differs";

    QuaternionCurve decoded;
    ASSERT_TRUE(DecodeRotationCurve(full, decoded));
    ASSERT_EQ(3, decoded.curve.GetKeyCount());
    // Six bits give 64 codes and so 63 steps; the tolerance of about 0.063 covers the rounding to
    // one of them.
    const float step = 4.0F / 63.0F; // slopes between -1 and 3 in 6 bits
    const auto& last = decoded.curve.GetKey(2);
    // The last of three keys has an in slope of 0.5 * 2 = 1 in x, and its out slope is 1 higher.
    EXPECT_NEAR(1.0F, last.inSlope.x, step);
    EXPECT_NEAR(2.0F, last.outSlope.x, step);
    EXPECT_NEAR(-1.0F, last.inSlope.y, step);
    EXPECT_EQ("Root/Arm", decoded.path);
    EXPECT_EQ(int(AnimationCurveQuat::kInternalPingPong), decoded.curve.GetInternalPreInfinity());
    EXPECT_EQ(int(AnimationCurveQuat::kInternalRepeat), decoded.curve.GetInternalPostInfinity());

    QuaternionCurve compactDecoded;
    // In the compact form both slopes come from the same stored number, so they can be compared
    // exactly even though each is rounded.
    ASSERT_TRUE(DecodeRotationCurve(compact, compactDecoded));
    for (const auto& key : compactDecoded.curve.GetKeys())
        EXPECT_EQ(key.inSlope.x, key.outSlope.x);
}

TEST(CompressedAnimationCurve, DamagedRecordsGiveACurveWithoutKeys)
{
    CompressedAnimationCurve good;
    EncodeRotationCurve(good, MakeCurve({0.0F, 1.0F}));
    // The intact record has two keys, which makes a count of 5 wrong for rotations as well as for
    // slopes, where 8 or 16 would fit. The captureless lambdas convert to plain function pointers.
    const struct
    {
        const char* what;
        void (*damage)(CompressedAnimationCurve&);
    } cases[] = {
        {"more rotations than times", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 5; }},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; }},
        {"more slope codes than data", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 16000; }},
        {"a width past 32 bits", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 40; }},
        {"rotations past their data",
         [](CompressedAnimationCurve& c)
         {
             // Both counts are raised together so that they still agree, and the decoder has to
             // compare them with the stored data.
             c.m_Values.m_NumItems = 4000;
             c.m_Times.m_NumItems = 4000;
         }},
    };
    for (const auto& c : cases)
    {
        CompressedAnimationCurve damaged = good;
        c.damage(damaged);
        // The target starts with three keys, so a count of 0 shows that a failed decode removes
        // what was there before.
        QuaternionCurve decoded = MakeCurve({0.0F, 3.0F, 4.0F});
        // A new capture for each case keeps an earlier case's message from satisfying the check.
        LogCapture log;
        EXPECT_FALSE(DecodeRotationCurve(damaged, decoded)) << c.what;
        EXPECT_EQ(0, decoded.curve.GetKeyCount()) << c.what;
        EXPECT_TRUE(log.Contains("The curve is loaded without keys.")) << c.what;
    }
}
} // namespace
