// Muscle values against a bone's local rotation, and the setup of bone axes from a pose.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/animation/Motion.h"
#include "Runtime/animator/human/MuscleSpace.h"

using namespace tarvel;
using math::float4;
using math::xform;

namespace
{
// Unit quaternion for a turn of angle radians about an axis of any length but zero, which would
// divide by zero. Rotation(1, 0, 0, 0.4) gives (sin 0.2, 0, 0, cos 0.2), about (0.199, 0, 0,
// 0.980).
float4 Rotation(float ax, float ay, float az, float angle)
{
    const float l = std::sqrt(ax * ax + ay * ay + az * az);
    const float s = std::sin(angle * 0.5F) / l;
    return float4{ax * s, ay * s, az * s, std::cos(angle * 0.5F)};
}

// Compares lane by lane, so q and -q count as different although they are the same rotation; use
// ExpectSameRotation where the sign is open.
void ExpectNear4(const float4& a, const float4& b, float tolerance, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// Same rotation, either sign.
void ExpectSameRotation(const float4& a, const float4& b, float tolerance, const char* what = "")
{
    // For unit quaternions this is the cosine of half the angle between them. It falls off slowly
    // near 1: a tolerance of 1e-6 still lets about 0.0028 radians through.
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(1.0F, std::fabs(d), tolerance) << what;
}

// The smallest skeleton that covers both cases: node 1 is a child of node 0 and has axes, while
// node 0 is left without. The pointers lead into the allocator's memory and are valid only as long
// as this object lives.
struct OneBone
{
    ChainedAllocator allocator{4096};
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;
    Axes* axes = nullptr;

    OneBone()
    {
        skeleton = NewSkeleton(2, 1, allocator);
        skeleton->m_Node[1].m_ParentId = 0;
        skeleton->m_Node[1].m_AxesId = 0;
        pose = NewSkeletonPose(*skeleton, allocator);
        axes = &skeleton->m_AxesArray[0];
    }
};
} // namespace

TEST(MuscleSpaceTest, SwingTwistBoneTurnsByTheLimitTimesTheMuscle)
{
    OneBone bone;
    bone.axes->m_Type = 1;
    bone.axes->m_Limit.m_Min = math::splat4(-0.8F);
    bone.axes->m_Limit.m_Max = math::splat4(0.8F);
    // Half of the upper limit 0.8 is a turn of 0.4 radians about x, the twist axis; y and z stay
    // at rest.
    MusclesToRotation(*bone.skeleton, *bone.pose, float4{0.5F, 0.0F, 0.0F, 0.0F}, 1);
    ExpectNear4(bone.pose->m_X[1].q, Rotation(1.0F, 0.0F, 0.0F, 0.4F), 2e-5F);

    // Zero muscles give pre ⊗ conj(post).
    bone.axes->m_PreQ = Rotation(0.0F, 1.0F, 0.0F, 0.3F);
    bone.axes->m_PostQ = Rotation(1.0F, 1.0F, 0.0F, -0.6F);
    MusclesToRotation(*bone.skeleton, *bone.pose, float4{0.0F, 0.0F, 0.0F, 0.0F}, 1);
    ExpectNear4(
        bone.pose->m_X[1].q,
        math::simd::normalize(math::simd::qmul(bone.axes->m_PreQ, math::simd::qconj(bone.axes->m_PostQ))),
        1e-6F);
}

// A negative muscle scales by the size of the minimum and a positive one by the maximum: -1 with
// -0.6 gives -0.6, and 0.5 with 0.9 gives 0.45. The y and z lanes hold the two special cases, a
// limit of zero and a limit with the wrong sign.
TEST(MuscleSpaceTest, AnglesFollowTheLimitOnEachSide)
{
    Limit limit;
    limit.m_Min = float4{-0.6F, 0.0F, 0.3F, 0.0F};
    limit.m_Max = float4{0.9F, 0.0F, -0.2F, 0.0F};
    const float4 low = MuscleAngles(float4{-1.0F, -1.0F, -0.5F, 0.0F}, limit);
    EXPECT_FLOAT_EQ(-0.6F, low.x);
    EXPECT_EQ(0.0F, low.y);  // a zero limit holds the bone
    EXPECT_EQ(-0.5F, low.z); // a limit on the wrong side passes the value on
    const float4 high = MuscleAngles(float4{0.5F, 1.0F, 0.25F, 0.0F}, limit);
    EXPECT_FLOAT_EQ(0.45F, high.x);
    EXPECT_EQ(0.0F, high.y);
    EXPECT_EQ(0.25F, high.z);
}

// Each axes type from 0 to 2 has to survive the round trip with pre- and post-rotation, mixed
// signs and uneven limits all in play. No x, y or z limit is zero, since a held axis would lose
// its muscle value and could not return it.
TEST(MuscleSpaceTest, RotationToMusclesInvertsMusclesToRotation)
{
    const float4 muscles[] = {
        {0.5F, -0.3F, 0.7F, 0.0F}, {-0.9F, 0.2F, -0.4F, 0.0F}, {0.0F, 1.0F, -1.0F, 0.0F}};
    for (uint32_t type : {0u, 1u, 2u})
        for (const float4& m : muscles)
        {
            OneBone bone;
            bone.axes->m_Type = type;
            bone.axes->m_PreQ = Rotation(0.3F, 1.0F, 0.2F, 0.8F);
            bone.axes->m_PostQ = Rotation(1.0F, -0.5F, 0.4F, -0.5F);
            bone.axes->m_Sgn = float4{-1.0F, 1.0F, -1.0F, 1.0F};
            bone.axes->m_Limit.m_Min = float4{-1.2F, -0.5F, -0.9F, 0.0F};
            // The two sides differ on every axis, so going back with the limit of the wrong side
            // would return a wrongly scaled muscle.
            bone.axes->m_Limit.m_Max = float4{0.6F, 0.8F, 1.1F, 0.0F};
            MusclesToRotation(*bone.skeleton, *bone.pose, m, 1);
            float4 back;
            RotationToMuscles(back, *bone.skeleton, *bone.pose, 1);
            ExpectNear4(back, float4{m.x, m.y, m.z, 0.0F}, 2e-4F,
                        type == 0   ? "type 0"
                        : type == 1 ? "type 1"
                                    : "type 2");
        }
}

TEST(MuscleSpaceTest, NodeWithoutAxesUsesTheMusclesAsAHalfAngleVector)
{
    OneBone bone;
    // The 9 in w has to be ignored: the rotation is (x, y, z, 1) normalized.
    MusclesToRotation(*bone.skeleton, *bone.pose, float4{0.3F, -0.4F, 0.5F, 9.0F}, 0);
    ExpectNear4(bone.pose->m_X[0].q, math::simd::normalize(float4{0.3F, -0.4F, 0.5F, 1.0F}), 1e-6F);
    float4 back;
    RotationToMuscles(back, *bone.skeleton, *bone.pose, 0);
    // Normalizing scales all four lanes alike, so x / w restores the muscle: the length is
    // sqrt(1.5), which makes this 0.245 / 0.816 = 0.3. The w lane comes back as 0.
    ExpectNear4(back, float4{0.3F, -0.4F, 0.5F, 0.0F}, 1e-6F);
}

TEST(MuscleSpaceTest, EulerAxesUseMusclesAsAnglesAndComeBackWithUnitLimits)
{
    // With a minimum of 1 and a maximum of -1 both limits are on the wrong side, so the muscles
    // pass through unscaled as radians.
    OneBone bone; // fresh axes: type 3, limits (1, -1)
    const float4 m{0.2F, -0.3F, 0.4F, 0.0F};
    MusclesToRotation(*bone.skeleton, *bone.pose, m, 1);
    // The rightmost factor acts first: the bone turns about x, then y, then z.
    const float4 expected = math::simd::qmul(
        Rotation(0, 0, 1, 0.4F), math::simd::qmul(Rotation(0, 1, 0, -0.3F), Rotation(1, 0, 0, 0.2F)));
    ExpectNear4(bone.pose->m_X[1].q, expected, 1e-6F);
    // Limits of one radian on each side make angle and muscle the same number, so the way back can
    // be compared with m directly.
    bone.axes->m_Limit.m_Min = math::splat4(-1.0F);
    bone.axes->m_Limit.m_Max = math::splat4(1.0F);
    float4 back;
    RotationToMuscles(back, *bone.skeleton, *bone.pose, 1);
    ExpectNear4(back, m, 1e-5F);
}

TEST(BoneAxesTest, FrameFollowsTheBoneAndTheReferenceDirection)
{
    ChainedAllocator allocator(4096);
    Skeleton* skeleton = NewSkeleton(3, 2, allocator);
    skeleton->m_Node[1].m_ParentId = 0;
    skeleton->m_Node[1].m_AxesId = 0;
    skeleton->m_Node[2].m_ParentId = 1;
    skeleton->m_Node[2].m_AxesId = 1;
    SkeletonPose* global = NewSkeletonPose(*skeleton, allocator);
    // Bone 1 sits at height 1 and its child at 3, so the bone points along +y with length 2, at
    // right angles to the reference direction x.
    global->m_X[1].t = float4{0.0F, 1.0F, 0.0F, 0.0F};
    global->m_X[2].t = float4{0.0F, 3.0F, 0.0F, 0.0F};

    human::BoneAxesTraits traits{};
    traits.m_PreQ = float4{0.0F, 0.0F, 0.0F, 1.0F};
    traits.m_Direction = float4{1.0F, 0.0F, 0.0F, 0.0F};
    traits.m_Min = float4{-40.0F, -30.0F, -20.0F, 0.0F};
    traits.m_Max = float4{40.0F, 30.0F, 20.0F, 0.0F};
    traits.m_Sgn = float4{1.0F, -1.0F, 1.0F, 1.0F};
    traits.m_Type = 1;
    traits.m_Code = 0;

    // The arguments after the traits are the node, its child, a flag that is 0 for the mirrored
    // side, and a factor for the length whose sign can reverse the main axis.
    SetupBoneAxes(*skeleton, *global, traits, 1, 2, 1, 1.0F);
    // This reference stays bound to the first axes entry, so the later calls for node 1 change
    // what it shows.
    const Axes& axes = skeleton->m_AxesArray[0];
    // This quaternion turns x to y, y to z and z to x: the frame's x runs along the bone and its z
    // along the reference direction.
    ExpectNear4(axes.m_PostQ, float4{0.5F, 0.5F, 0.5F, 0.5F}, 1e-6F, "post");
    ExpectNear4(axes.m_PreQ, float4{0.5F, 0.5F, 0.5F, 0.5F}, 1e-6F, "pre");
    EXPECT_FLOAT_EQ(2.0F, axes.m_Length);
    // The traits hold degrees and the axes radians: -40 becomes about -0.698.
    EXPECT_FLOAT_EQ(-40.0F * 0.017453292F, axes.m_Limit.m_Min.x);
    EXPECT_EQ(0.0F, axes.m_Limit.m_Max.w);
    ExpectNear4(axes.m_Sgn, float4{1.0F, -1.0F, 1.0F, 1.0F}, 0.0F, "sign");
    EXPECT_EQ(1u, axes.m_Type);
    // Zero muscles now reproduce the pose's rotation.
    SkeletonPose* local = NewSkeletonPose(*skeleton, allocator);
    // Pre and post are equal here, so pre ⊗ conj(post) is the identity, which is how the bone
    // stands in the pose.
    MusclesToRotation(*skeleton, *local, float4{0.0F, 0.0F, 0.0F, 0.0F}, 1);
    ExpectSameRotation(local->m_X[1].q, float4{0.0F, 0.0F, 0.0F, 1.0F}, 1e-6F);

    // The mirrored side: x, z and w signs and the pre-rotation's w negated.
    traits.m_PreQ = float4{0.0F, 0.268F, 0.364F, 1.0F};
    SetupBoneAxes(*skeleton, *global, traits, 1, 2, 0, -0.5F);
    ExpectNear4(axes.m_Sgn, float4{-1.0F, -1.0F, -1.0F, -1.0F}, 0.0F, "mirrored sign");
    EXPECT_FLOAT_EQ(1.0F, axes.m_Length); // half the distance
    // The frame's main axis points away from the child: x maps to -y.
    const float4 frame = math::simd::qmul(global->m_X[1].q, axes.m_PostQ);
    ExpectNear4(QuaternionXAxis(frame), float4{0.0F, -1.0F, 0.0F, 0.0F}, 1e-6F, "reversed axis");
    const float4 mirroredPre{0.0F, 0.268F, 0.364F, -1.0F};
    // The traits' pre-rotation is not of unit length, so the expected product has to be normalized
    // before the comparison.
    ExpectNear4(axes.m_PreQ, math::simd::normalize(math::simd::qmul(mirroredPre, frame)), 1e-6F,
                "mirrored pre");

    // The last bone without a child: length 1 and post = conj of its rotation.
    global->m_X[2].q = Rotation(0.0F, 0.0F, 1.0F, 0.5F);
    // A child of -1 means there is no second point to measure a length or direction from, so fixed
    // values take their place.
    SetupBoneAxes(*skeleton, *global, traits, 2, -1, 1, 1.0F);
    EXPECT_EQ(1.0F, skeleton->m_AxesArray[1].m_Length);
    ExpectNear4(skeleton->m_AxesArray[1].m_PostQ, math::simd::qconj(global->m_X[2].q), 1e-6F);

    // A reference direction along the bone leaves no frame: no rotation, never NaN.
    traits.m_Direction = float4{0.0F, 1.0F, 0.0F, 0.0F};
    // Bone and reference direction are now parallel, so their cross product is zero and cannot be
    // normalized into an axis.
    SetupBoneAxes(*skeleton, *global, traits, 1, 2, 1, 1.0F);
    ExpectNear4(axes.m_PostQ, float4{0.0F, 0.0F, 0.0F, 1.0F}, 1e-7F, "degenerate");
}
