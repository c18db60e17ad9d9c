// The fixed humanoid model's lookups and names, and the human pose operations.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/animator/human/HumanPose.h"
#include "Runtime/animator/human/HumanTraits.h"

using namespace tarvel;
using math::float4;

namespace
{
// Gives the quaternion of a turn by angle radians about (ax, ay, az). Dividing by the axis length
// l inside s makes the result unit length, so callers may pass an axis like (0.2, 1, 0.1) as it
// is, but not a zero axis.
float4 Rotation(float ax, float ay, float az, float angle)
{
    const float l = std::sqrt(ax * ax + ay * ay + az * az);
    const float s = std::sin(angle * 0.5F) / l;
    return float4{ax * s, ay * s, az * s, std::cos(angle * 0.5F)};
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. Where a sign may flip, the tests check the absolute dot product instead. A tolerance
// of 0 asks for equal values.
void ExpectNear4(const float4& a, const float4& b, float tolerance, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// Fills a pose with values that depend on the index, so that an entry read from the wrong place
// shows up: body muscle 10 is 0.11 and muscle 3 is 0.04.
HumanPose SamplePose()
{
    HumanPose pose;
    pose.m_RootX.t = float4{0.3F, 1.0F, -0.2F, 0.0F};
    pose.m_RootX.q = Rotation(0.2F, 1.0F, 0.1F, 0.6F);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X.t = float4{0.1F * float(g + 1), -0.5F, 0.2F, 0.0F};
        pose.m_GoalArray[g].m_X.q = Rotation(1.0F, float(g), 0.5F, 0.3F * float(g + 1));
        pose.m_GoalArray[g].m_WeightT = 0.25F * float(g);
    }
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        pose.m_DoFArray[k] = 0.01F * float(k + 1);
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
    {
        // The hands differ in sign and size, for example 0.1 against -0.15 at index 5, so a mirror
        // that did not exchange them would fail. Index 0 is zero on both sides and tells nothing.
        pose.m_LeftHandPose.m_DoFArray[k] = 0.02F * float(k);
        pose.m_RightHandPose.m_DoFArray[k] = -0.03F * float(k);
    }
    return pose;
}
} // namespace

TEST(HumanTraitsTest, BoneAndMuscleLookups)
{
    struct Row
    {
        int bone;
        // The muscle expected on axis 0, 1 and 2 of the bone, with -1 for an axis that has none.
        // Bone 3 has muscle 22 on axis 0 and 21 on axis 2. Bones 54 and -1 lie outside the table
        // and give -1 throughout.
        int x, y, z;
    } rows[] = {{0, -1, -1, -1},  {3, 22, -1, 21},  {24, -1, 53, 52},
                {53, -1, -1, 91}, {54, -1, -1, -1}, {-1, -1, -1, -1}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(r.x, human::MuscleFromBone(r.bone, 0)) << r.bone;
        EXPECT_EQ(r.y, human::MuscleFromBone(r.bone, 1)) << r.bone;
        EXPECT_EQ(r.z, human::MuscleFromBone(r.bone, 2)) << r.bone;
    }
    // Bone 7 does have a muscle, number 0, but axis 3 is past the last axis and must still give
    // -1.
    EXPECT_EQ(-1, human::MuscleFromBone(7, 3));
    struct Pair
    {
        // The inputs 92 and -1 lie just outside the muscle range on either side and must give no
        // bone.
        int in, out;
    } muscleToBone[] = {{55, 26}, {0, 7}, {91, 53}, {72, 39}, {92, -1}, {-1, -1}};
    for (const Pair& p : muscleToBone)
        EXPECT_EQ(p.out, human::BoneFromMuscle(p.in)) << p.in;
    // Every muscle's bone drives it on exactly one axis.
    for (int m = 0; m < human::kMuscleCount; ++m)
    {
        const int b = human::BoneFromMuscle(m);
        // Adding the three comparisons checks that the two lookups are inverses: 0 would mean the
        // bone does not know the muscle, 2 or more that the muscle is listed on several axes.
        const int hits = int(human::MuscleFromBone(b, 0) == m) + int(human::MuscleFromBone(b, 1) == m) +
                         int(human::MuscleFromBone(b, 2) == m);
        EXPECT_EQ(1, hits) << m;
    }
    // Reuses Pair as child bone and parent bone. Bone 0 is the root and has no parent, and 54 is
    // out of range; both give -1.
    Pair parents[] = {{27, 17}, {0, -1}, {25, 24}, {40, 39}, {39, 18}, {23, 10}, {54, -1}};
    for (const Pair& p : parents)
        EXPECT_EQ(p.out, human::GetParentBone(p.in)) << p.in;
    EXPECT_EQ(15, human::RequiredBoneCount());
    EXPECT_TRUE(human::RequiredBone(0));
    EXPECT_FALSE(human::RequiredBone(8));
    EXPECT_FALSE(human::RequiredBone(30));
    uint32_t mask = 0;
    // Rebuilds the mask from the per-bone answers, bit b for bone b, so the constant and the
    // function cannot drift apart. The shift needs the body bone count to stay within 32.
    for (int b = 0; b < human::kBodyBoneCount; ++b)
        mask |= human::RequiredBone(b) ? 1u << b : 0u;
    EXPECT_EQ(human::kRequiredBoneMask, mask);
}

TEST(HumanTraitsTest, DefaultLimitsMassesAndNames)
{
    struct Limits
    {
        int muscle;
        // The last row is one past the final muscle, where both limits are 0.
        float min, max;
    } limits[] = {{18, -90.0F, 50.0F},
                  {52, -20.0F, 20.0F},
                  {36, -60.0F, 100.0F},
                  {12, -10.0F, 15.0F},
                  {92, 0.0F, 0.0F}};
    for (const Limits& l : limits)
    {
        EXPECT_EQ(l.min, human::GetMuscleDefaultMin(l.muscle)) << l.muscle;
        EXPECT_EQ(l.max, human::GetMuscleDefaultMax(l.muscle)) << l.muscle;
    }
    float sum = 0.0F;
    for (float m : human::kBodyBoneDefaultMass)
        sum += m;
    // The masses are added in single precision, so the total is compared with a tolerance, unlike
    // the single table entries, which must match exactly.
    EXPECT_NEAR(82.5F, sum, 1e-4F);
    EXPECT_EQ(-0.2680000066757202F, human::DefaultBoneTraits(1).m_PreQ.x);
    EXPECT_EQ(2, human::DefaultBoneTraits(10).m_Code);

    // The names are built before the two lists are fetched below.
    human::BuildHumanTraitNames();
    const std::vector<std::string> bones = human::BoneNames();
    const std::vector<std::string> muscles = human::MuscleNames();
    // The size checks are assertions that stop the test, because the indexing below would read
    // past the end of a shorter list.
    ASSERT_EQ(54u, bones.size());
    ASSERT_EQ(92u, muscles.size());
    EXPECT_EQ("Left Thumb Proximal", bones[24]);
    EXPECT_EQ("Right Little Distal", bones[53]);
    EXPECT_EQ("Jaw", bones[23]);
    EXPECT_EQ("Right Thumb 1 Stretched", muscles[72]);
    EXPECT_EQ("Left Index Spread", muscles[57]);
    EXPECT_EQ("Right Hand In-Out", muscles[51]);
    // Index 20 is past the last finger muscle of a hand, so only the side prefix comes back, with
    // its trailing space.
    EXPECT_EQ("Left ", human::FingerMuscleName(20, true));
}

TEST(HumanPoseTest, BlendFillsTheWeightDeficitWithIdentity)
{
    const HumanPose a = SamplePose();
    const HumanPose* one[1] = {&a};
    const float half[1] = {0.5F};
    HumanPose out;
    BlendHumanPoses(out, one, half, 1);
    // With a total weight of 0.5 the missing 0.5 is filled with the identity rotation before
    // normalizing, which turns the result part of the way back. Muscles and translation are only
    // scaled: muscle 10 goes from 0.11 to 0.055.
    ExpectNear4(
        out.m_RootX.q,
        math::simd::normalize(math::simd::add(math::simd::mul(a.m_RootX.q, 0.5F), float4{0, 0, 0, 0.5F})),
        1e-7F);
    EXPECT_FLOAT_EQ(0.5F * a.m_DoFArray[10], out.m_DoFArray[10]);
    EXPECT_FLOAT_EQ(0.5F * a.m_RootX.t.y, out.m_RootX.t.y);

    // Opposite signs of one rotation blend to that rotation; weights 0.2, 0.5, 0.3 sum muscles.
    HumanPose b = a;
    // With these weights a plain sum would cancel out, 0.2 - 0.5 + 0.3 = 0, so the blend has to
    // bring the quaternions to one sign before adding them.
    b.m_RootX.q = math::simd::neg(a.m_RootX.q);
    HumanPose c = a;
    c.m_DoFArray[3] = 1.0F;
    const HumanPose* three[3] = {&a, &b, &c};
    const float weights[3] = {0.2F, 0.5F, 0.3F};
    BlendHumanPoses(out, three, weights, 3);
    const float d = math::simd::dot(out.m_RootX.q, a.m_RootX.q);
    EXPECT_NEAR(1.0F, std::fabs(d), 1e-6F);
    // Poses a and b share the value 0.04 at combined weight 0.7 and c brings 1.0 at 0.3, giving
    // 0.028 + 0.3 = 0.328.
    EXPECT_FLOAT_EQ(0.7F * a.m_DoFArray[3] + 0.3F, out.m_DoFArray[3]);
}

TEST(HumanPoseTest, MirrorTwiceRestoresThePose)
{
    const HumanPose original = SamplePose();
    HumanPose pose = original;
    MirrorHumanPose(pose);
    EXPECT_EQ(original.m_DoFArray[26], pose.m_DoFArray[18]); // legs exchanged
    EXPECT_EQ(original.m_DoFArray[43], pose.m_DoFArray[34]); // arms exchanged
    // Muscles with no partner on the other side either change sign, as 1 does from 0.02 to -0.02,
    // or stay as they are, like 12.
    EXPECT_EQ(-original.m_DoFArray[1], pose.m_DoFArray[1]);
    EXPECT_EQ(original.m_DoFArray[12], pose.m_DoFArray[12]);
    EXPECT_EQ(original.m_RightHandPose.m_DoFArray[5], pose.m_LeftHandPose.m_DoFArray[5]);
    // Goals 0 and 1 trade places and x changes sign: goal 1's 0.2 arrives in goal 0 as -0.2.
    EXPECT_EQ(-original.m_GoalArray[1].m_X.t.x, pose.m_GoalArray[0].m_X.t.x);
    EXPECT_EQ(original.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT); // weights stay
    // Exchanging entries and flipping signs lose no precision, so after the second mirror the
    // muscles, the root and the goal positions are compared exactly.
    MirrorHumanPose(pose);
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        EXPECT_EQ(original.m_DoFArray[k], pose.m_DoFArray[k]) << k;
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
        EXPECT_EQ(original.m_LeftHandPose.m_DoFArray[k], pose.m_LeftHandPose.m_DoFArray[k]);
    ExpectNear4(pose.m_RootX.q, original.m_RootX.q, 0.0F);
    EXPECT_EQ(original.m_RootX.t.x, pose.m_RootX.t.x);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        // A goal rotation may come back as -q or with a small rounding error, so only the rotation
        // it stands for is compared.
        const float d = math::simd::dot(pose.m_GoalArray[g].m_X.q, original.m_GoalArray[g].m_X.q);
        EXPECT_NEAR(1.0F, std::fabs(d), 1e-6F) << g;
        EXPECT_EQ(original.m_GoalArray[g].m_X.t.x, pose.m_GoalArray[g].m_X.t.x);
    }
}

TEST(HumanPoseTest, MasksSelectWhatCopiesAndLayersTouch)
{
    const HumanPose source = SamplePose();
    HumanPose target = SamplePose();
    // A value unlike the source's 0.01, so the 0 expected below can be neither a leftover nor a
    // copy.
    target.m_DoFArray[0] = 9.0F;
    HumanPoseMask rootOnly;
    rootOnly.Set(kMaskRootBit);
    CopyHumanPoseMasked(target, source, rootOnly);
    ExpectNear4(target.m_RootX.q, source.m_RootX.q, 0.0F);
    // Parts outside the mask are not left alone: goal rotations go to identity and muscles to 0.
    ExpectNear4(target.m_GoalArray[2].m_X.q, float4{0, 0, 0, 1}, 0.0F);
    EXPECT_EQ(0.0F, target.m_DoFArray[0]);
    EXPECT_EQ(0.0F, target.m_LeftHandPose.m_DoFArray[3]);
    EXPECT_EQ(source.m_GoalArray[2].m_WeightT, target.m_GoalArray[2].m_WeightT);

    HumanPoseMask full;
    FullHumanPoseMask(full);
    EXPECT_TRUE(MaskHasAllLegMuscles(full));
    EXPECT_FALSE(MaskHasAllLegMuscles(rootOnly));
    EXPECT_EQ(0x07FFFFFFu, full.word1);

    HumanPose accumulator = SamplePose();
    accumulator.m_DoFArray[4] = 1.0F;
    HumanPose layer = SamplePose();
    layer.m_DoFArray[4] = -1.0F;
    layer.m_RootX.q = Rotation(0, 0, 1, 1.0F);
    // The blend writes into its first argument, so the weight 0 case works on a copy and leaves
    // the accumulator fresh for the weight 1 case.
    HumanPose unchanged = accumulator;
    HumanPoseOverrideBlend(unchanged, layer, 0.0F, full);
    EXPECT_EQ(1.0F, unchanged.m_DoFArray[4]);
    ExpectNear4(unchanged.m_RootX.q, accumulator.m_RootX.q, 1e-7F);
    // At weight 1 the layer replaces the accumulator: muscle 4 goes from 1 to -1, with nothing
    // left of the old value.
    HumanPoseOverrideBlend(accumulator, layer, 1.0F, full);
    EXPECT_EQ(-1.0F, accumulator.m_DoFArray[4]);
    ExpectNear4(accumulator.m_RootX.q, layer.m_RootX.q, 1e-6F);

    // Subtracting a pose from itself leaves identity transforms and zero muscles; adding back restores.
    HumanPose difference;
    SubtractHumanPoses(difference, source, source);
    ExpectNear4(difference.m_RootX.t, float4{0, 0, 0, 0}, 1e-7F);
    ExpectNear4(difference.m_GoalArray[1].m_X.q, float4{0, 0, 0, 1}, 1e-6F);
    EXPECT_EQ(0.0F, difference.m_DoFArray[20]);
    HumanPose sum = source;
    // The destination is also the first operand, so the addition must work in place.
    AddHumanPoses(sum, sum, difference);
    ExpectNear4(sum.m_RootX.t, source.m_RootX.t, 1e-6F);
    EXPECT_EQ(source.m_DoFArray[20], sum.m_DoFArray[20]);
}
