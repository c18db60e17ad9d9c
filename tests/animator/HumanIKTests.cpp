// The two-bone limb solve, limb twist sharing and the human IK pass.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>

#include "Runtime/animator/human/HumanIK.h"
#include "Runtime/animator/human/HumanSetup.h"
#include "Runtime/animator/human/MuscleSpace.h"
#include "tests/animator/Mannequin.h"

using namespace tarvel;
using namespace animator_test;
using math::float4;
using math::xform;

namespace
{
// Radians in one degree: multiply to get radians, divide to get degrees.
const float kDegrees = 0.017453292F;

// Builds a unit quaternion from an axis of any length but zero, since dividing by the length
// normalizes it. For 40 degrees about x the result is about (0.342, 0, 0, 0.940).
float4 Rotation(float ax, float ay, float az, float angle)
{
    const float l = std::sqrt(ax * ax + ay * ay + az * az);
    const float s = std::sin(angle * 0.5F) / l;
    return float4{ax * s, ay * s, az * s, std::cos(angle * 0.5F)};
}

void ExpectSameRotation(const float4& a, const float4& b, float tolerance, const char* what = "")
{
    // The sign of the dot product is dropped because q and -q are the same rotation. Both inputs
    // must be unit length. The tolerance applies to the cosine of half the angle between them, so
    // 1e-6 allows about 0.16 degrees and 1e-5 about 0.5.
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(1.0F, std::fabs(d), tolerance) << what;
}

// Distance over x, y and z; the w component is ignored.
float Distance(const float4& a, const float4& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Three nodes in a chain below a root, each bone 1 long along -y, with type-1 axes.
struct Limb
{
    // Declared first because everything below is allocated from it.
    ChainedAllocator allocator{8192};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* scratch = nullptr;
    Human* human = nullptr;

    Limb()
    {
        // Four nodes but three axes: the root has none, so node i uses axes i - 1.
        skeleton = NewSkeleton(4, 3, allocator);
        for (int i = 1; i < 4; ++i)
        {
            skeleton->m_Node[size_t(i)].m_ParentId = i - 1;
            skeleton->m_Node[size_t(i)].m_AxesId = i - 1;
            Axes& axes = skeleton->m_AxesArray[size_t(i - 1)];
            axes.m_Type = 1;
            axes.m_Limit.m_Min = math::splat4(-2.0F);
            axes.m_Limit.m_Max = math::splat4(2.0F);
        }
        local = NewSkeletonPose(*skeleton, allocator);
        global = NewSkeletonPose(*skeleton, allocator);
        scratch = NewSkeletonPose(*skeleton, allocator);
        // Offsets go on nodes 2 and 3, so the limb starts at node 1 and is 2 long when straight,
        // the length that the solve test expects.
        local->m_X[2].t = float4{0.0F, -1.0F, 0.0F, 0.0F};
        local->m_X[3].t = float4{0.0F, -1.0F, 0.0F, 0.0F};
        human = NewHuman(skeleton, local, 0, 0, allocator);
        // The twist functions are given human bones, not node numbers, and find the nodes through
        // this table.
        human->m_HumanBoneIndex[human::kLeftUpperArm] = 1;
        human->m_HumanBoneIndex[human::kLeftLowerArm] = 2;
        human->m_HumanBoneIndex[human::kLeftHand] = 3;
    }
    // The tests edit the local pose, so this has to run before the global pose is read or handed
    // to a solver; otherwise the old positions would be used.
    void Update() { ComputeGlobalPose(*skeleton, *local, *global); }
};

class HumanIKTest : public AnimatorTest
{
};
} // namespace

TEST(LimbTwistTest, LowerArmShareItsTwistWithTheHand)
{
    Limb limb;
    limb.local->m_X[2].q = Rotation(1, 0, 0, 40.0F * kDegrees);
    limb.Update();
    const float4 handBefore = limb.global->m_X[3].q;
    // At 0.5 the forearm's 40 degrees split into 20 that it keeps and 20 passed to the hand. The
    // hand's global rotation is unchanged, as both turns are about the same axis.
    ShareTwistWithChild(*limb.human, *limb.local, *limb.scratch, human::kLeftLowerArm, human::kLeftHand,
                        math::splat4(0.5F));
    ExpectSameRotation(limb.local->m_X[2].q, Rotation(1, 0, 0, 20.0F * kDegrees), 1e-6F, "arm");
    ExpectSameRotation(limb.local->m_X[3].q, Rotation(1, 0, 0, 20.0F * kDegrees), 1e-6F, "hand local");
    // Sharing changed the local pose, so the global one is computed again before the hand is
    // compared.
    limb.Update();
    ExpectSameRotation(limb.global->m_X[3].q, handBefore, 1e-6F, "hand global");

    // With swing as well: the swing muscles stay, the twist muscle halves, the hand stays put.
    limb.local->m_X[2].q = math::simd::qmul(Rotation(0, 0, 1, 0.6F), Rotation(1, 0, 0, 0.8F));
    limb.local->m_X[3].q = Rotation(0, 1, 0, 0.3F);
    limb.Update();
    const float4 before = limb.global->m_X[3].q;
    float4 musclesBefore, musclesAfter;
    RotationToMuscles(musclesBefore, *limb.skeleton, *limb.local, 2);
    // The weight is the share the forearm keeps: at 0.25, its twist muscle x falls to a quarter
    // while the swing muscle z stays. The even split above could not tell the share kept from the
    // share given away.
    ShareTwistWithChild(*limb.human, *limb.local, *limb.scratch, human::kLeftLowerArm, human::kLeftHand,
                        math::splat4(0.25F));
    RotationToMuscles(musclesAfter, *limb.skeleton, *limb.local, 2);
    EXPECT_NEAR(0.25F * musclesBefore.x, musclesAfter.x, 1e-4F);
    EXPECT_NEAR(musclesBefore.z, musclesAfter.z, 1e-4F);
    limb.Update();
    ExpectSameRotation(limb.global->m_X[3].q, before, 1e-6F, "hand global with swing");

    // The hand's twist handed to the forearm: the hand's global rotation stays.
    limb.local->m_X[3].q = Rotation(1, 0, 0, 0.5F);
    limb.Update();
    const float4 handGlobal = limb.global->m_X[3].q;
    HandTwistToMiddleBone(*limb.human, *limb.local, *limb.scratch, human::kLeftLowerArm, human::kLeftHand);
    limb.Update();
    ExpectSameRotation(limb.global->m_X[3].q, handGlobal, 1e-6F, "hand after handing over");
    EXPECT_NEAR(0.0F, limb.local->m_X[3].q.x, 1e-5F); // no twist left on the hand
}

TEST(LimbSolveTest, WeightZeroKeepsTheLimbAndFarGoalsStraightenIt)
{
    Limb limb;
    limb.local->m_X[1].q = Rotation(0, 0, 1, 0.3F);
    limb.local->m_X[2].q = Rotation(0, 0, 1, 1.0F);
    limb.Update();
    // Copies of both rotations, since the solver writes its result into the same local pose.
    const float4 top = limb.local->m_X[1].q;
    const float4 middle = limb.local->m_X[2].q;
    SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, float4{2.0F, -0.5F, 0.0F, 0.0F}, 0.0F, *limb.local,
                     *limb.global);
    ExpectSameRotation(limb.local->m_X[1].q, top, 1e-6F, "top");
    ExpectSameRotation(limb.local->m_X[2].q, middle, 1e-6F, "middle");

    // About 4.24 from the origin and so beyond the limb's reach of 2; the best the solve can do is
    // straighten the limb and point it at the goal.
    const float4 goal{3.0F, -3.0F, 0.0F, 0.0F};
    SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, goal, 1.0F, *limb.local, *limb.global);
    limb.Update();
    const float4 t = limb.global->m_X[1].t;
    const float4 e = limb.global->m_X[3].t;
    EXPECT_NEAR(2.0F, Distance(t, e), 1e-4F); // straight
    // The end points at the goal.
    const float d = Distance(t, goal);
    // Stretches the line from top to end out to the goal's distance and checks that it lands on
    // the goal. This tests direction alone, since the end itself stops at 2. Limb and goal lie in
    // the xy plane, so z is left at 0.
    EXPECT_NEAR(0.0F,
                Distance(float4{t.x + (e.x - t.x) * d / 2.0F, t.y + (e.y - t.y) * d / 2.0F, 0, 0}, goal),
                1e-3F);

    // A reachable goal is reached.
    const float4 near{1.0F, -1.0F, 0.0F, 0.0F};
    SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, near, 1.0F, *limb.local, *limb.global);
    limb.Update();
    EXPECT_NEAR(0.0F, Distance(limb.global->m_X[3].t, near), 1e-3F);
}

TEST_F(HumanIKTest, LookAtStepsFollowTheWeightsAndTheBonesPresent)
{
    Mannequin m;
    Avatar& avatar = *static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    m_Objects.push_back(avatar.GetInstanceID());
    ASSERT_EQ("", BuildAvatar(avatar, m.hierarchy, m.description, kHumanAvatar, 0));
    const Human& human = *avatar.GetConstant()->m_Human;
    const std::vector<LookAtStep> steps = LookAtSteps(human, float4{0.5F, 0.6F, 0.7F, 0.8F});
    // The spine gets half of the y weight (0.3 of 0.6) and the chest all of it; the neck gets half
    // of z (0.35 of 0.7), the head has three steps of 0.49, and the eyes take w as it is. Order
    // matters: bones nearer the root come first.
    const LookAtStep expected[] = {{human::kSpine, 0.3F},   {human::kChest, 0.6F},   {human::kNeck, 0.35F},
                                   {human::kHead, 0.49F},   {human::kHead, 0.49F},   {human::kHead, 0.49F},
                                   {human::kLeftEye, 0.8F}, {human::kRightEye, 0.8F}};
    // Stops the test on a wrong count, so the loop below cannot read past either list.
    ASSERT_EQ(8u, steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_EQ(expected[i].bone, steps[i].bone) << i;
        EXPECT_FLOAT_EQ(expected[i].weight, steps[i].weight) << i;
    }
    Mannequin noChest(false, true);
    Avatar& other = *static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    m_Objects.push_back(other.GetInstanceID());
    ASSERT_EQ("", BuildAvatar(other, noChest.hierarchy, noChest.description, kHumanAvatar, 0));
    // Without a chest the spine takes the full 0.6 instead of half. The zero weights for head and
    // eyes yield no steps at all, rather than steps of weight 0.
    const std::vector<LookAtStep> body = LookAtSteps(*other.GetConstant()->m_Human, float4{0, 0.6F, 0, 0});
    ASSERT_EQ(1u, body.size());
    EXPECT_EQ(human::kSpine, body[0].bone);
    EXPECT_FLOAT_EQ(0.6F, body[0].weight);
}

TEST_F(HumanIKTest, GoalWeightsSetHowFarTheLimbMoves)
{
    Mannequin m;
    // Puts each node's local transform into the description, as the avatar below is built with the
    // flag that filters by these skeleton bones.
    for (const HierarchyNode& node : m.hierarchy.m_Nodes)
    {
        SkeletonBone bone;
        bone.m_TransformName = node.m_Name;
        bone.m_X = node.m_Local;
        m.description.m_SkeletonBones.push_back(bone);
    }
    Avatar& avatar = *static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    m_Objects.push_back(avatar.GetInstanceID());
    ASSERT_EQ("", BuildAvatar(avatar, m.hierarchy, m.description, kHumanAvatar, kBuildFilterBySkeletonBones));
    const Human& human = *avatar.GetConstant()->m_Human;
    const Skeleton& skeleton = *human.m_Skeleton;
    ChainedAllocator allocator(16384);
    SkeletonPose* local = NewSkeletonPose(skeleton, allocator);
    SkeletonPose* global = NewSkeletonPose(skeleton, allocator);
    SkeletonPose* scratch = NewSkeletonPose(skeleton, allocator);
    // Puts back the reference pose before each case, because HumanIK changes the poses it is
    // given. The global pose is computed with it so that the two agree when the pass starts.
    auto reset = [&]
    {
        CopySkeletonPose(*human.m_SkeletonPose, *local);
        ComputeGlobalPose(skeleton, *local, *global);
    };

    // All weights 0: nothing moves.
    reset();
    HumanPose pose;
    // A goal and a look-at position are set although their weights are 0, so a pass that ignored
    // the weights would move something.
    pose.m_GoalArray[0].m_X.t = float4{0.5F, 0.5F, 0.5F, 0.0F};
    pose.m_LookAtPosition = float4{0.0F, 2.0F, 5.0F, 0.0F};
    HumanIK(human, pose, *local, *global, *scratch);
    // Compared bit by bit: at weight 0 a bone must not even be rewritten with a rounded copy of
    // its own value.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        EXPECT_EQ(0, std::memcmp(&local->m_X[i], &human.m_SkeletonPose->m_X[i], sizeof(xform))) << i;

    // Weight 1 on the left foot: a reachable goal is reached.
    const int foot = human.m_HumanBoneIndex[human::kLeftFoot];
    reset();
    // Has to be read after the reset, while the foot is still at its reference position.
    const float4 start = global->m_X[size_t(foot)].t;
    const float4 goal{start.x + 0.1F, start.y + 0.3F, start.z + 0.2F, 0.0F};
    pose.m_GoalArray[0].m_X.t = goal;
    pose.m_GoalArray[0].m_WeightT = 1.0F;
    HumanIK(human, pose, *local, *global, *scratch);
    // Computed from the local pose, so the check covers the result that callers keep.
    ComputeGlobalPose(skeleton, *local, *global);
    EXPECT_NEAR(0.0F, Distance(global->m_X[size_t(foot)].t, goal), 2e-3F);

    // Weight 0.2: the solve aims a fifth of the way, with a fifth of the stretch.
    reset();
    pose.m_GoalArray[0].m_WeightT = 0.2F;
    HumanIK(human, pose, *local, *global, *scratch);
    // The expected pose is built by hand from the pass's parts: stretch, refresh, solve. A change
    // to their order or weights inside HumanIK makes the comparison fail.
    SkeletonPose* expectedLocal = NewSkeletonPose(skeleton, allocator);
    SkeletonPose* expectedGlobal = NewSkeletonPose(skeleton, allocator);
    CopySkeletonPose(*human.m_SkeletonPose, *expectedLocal);
    ComputeGlobalPose(skeleton, *expectedLocal, *expectedGlobal);
    const int top = human.m_HumanBoneIndex[human::kLeftUpperLeg];
    const int knee = human.m_HumanBoneIndex[human::kLeftLowerLeg];
    // A fifth of the offset (0.1, 0.3, 0.2) from the foot's start.
    const float4 fifth{start.x + 0.02F, start.y + 0.06F, start.z + 0.04F, 0.0F};
    StretchLimb(top, knee, foot, fifth, math::splat4(0.2F * human.m_LegStretch), *expectedLocal,
                *expectedGlobal);
    // Stretching moves the joints, so the chain from foot to top is brought up to date before the
    // solver uses the global pose.
    ComputeGlobalNode(skeleton, *expectedLocal, *expectedGlobal, foot, top);
    // The weight counts twice here: the target is already only a fifth of the way, and the solve
    // is also given 0.2.
    SolveTwoBoneLimb(skeleton, top, knee, foot, fifth, 0.2F, *expectedLocal, *expectedGlobal);
    ExpectSameRotation(local->m_X[size_t(top)].q, expectedLocal->m_X[size_t(top)].q, 1e-6F, "top");
    ExpectSameRotation(local->m_X[size_t(knee)].q, expectedLocal->m_X[size_t(knee)].q, 1e-6F, "knee");

    // A rotation goal of weight 1 on the hand: its global rotation is the goal through its post-rotation.
    reset();
    // The foot goal from the previous case is switched off, since the same HumanPose is used
    // again.
    pose.m_GoalArray[0].m_WeightT = 0.0F;
    const int hand = human.m_HumanBoneIndex[human::kLeftHand];
    pose.m_GoalArray[2].m_X.q = Rotation(0.3F, 1.0F, 0.2F, 0.7F);
    pose.m_GoalArray[2].m_WeightR = 1.0F;
    HumanIK(human, pose, *local, *global, *scratch);
    ComputeGlobalPose(skeleton, *local, *global);
    // The goal is given in the frame of the bone's axes, so the hand's global rotation has to be
    // multiplied by this post-rotation before the two can be compared.
    const float4 post = skeleton.GetAxes(hand)->m_PostQ;
    ExpectSameRotation(math::simd::qmul(global->m_X[size_t(hand)].q, post), pose.m_GoalArray[2].m_X.q, 1e-5F,
                       "hand");
}

TEST_F(HumanIKTest, HeadLookAtTurnsTheLookRayOntoTheTarget)
{
    Mannequin m;
    for (const HierarchyNode& node : m.hierarchy.m_Nodes)
    {
        SkeletonBone bone;
        bone.m_TransformName = node.m_Name;
        bone.m_X = node.m_Local;
        m.description.m_SkeletonBones.push_back(bone);
    }
    Avatar& avatar = *static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    m_Objects.push_back(avatar.GetInstanceID());
    ASSERT_EQ("", BuildAvatar(avatar, m.hierarchy, m.description, kHumanAvatar, kBuildFilterBySkeletonBones));
    const Human& human = *avatar.GetConstant()->m_Human;
    const Skeleton& skeleton = *human.m_Skeleton;
    ChainedAllocator allocator(16384);
    SkeletonPose* local = NewSkeletonPose(skeleton, allocator);
    SkeletonPose* global = NewSkeletonPose(skeleton, allocator);
    SkeletonPose* scratch = NewSkeletonPose(skeleton, allocator);
    const int head = human.m_HumanBoneIndex[human::kHead];
    // The look direction is minus y of the head's axes frame. The lambda reads the global pose
    // when it is called, so that pose must be computed again before the second use.
    auto look = [&]
    {
        const float4 frame = math::simd::qmul(global->m_X[size_t(head)].q, skeleton.GetAxes(head)->m_PostQ);
        return math::simd::neg(math::simd::qrotate(frame, float4{0.0F, 1.0F, 0.0F, 0.0F}));
    };
    CopySkeletonPose(*human.m_SkeletonPose, *local);
    ComputeGlobalPose(skeleton, *local, *global);
    const float4 ahead = look();
    EXPECT_NEAR(1.0F, ahead.z, 1e-5F); // the mannequin looks along +z

    HumanPose pose;
    const float4 at = global->m_X[size_t(head)].t;
    // Equally far to the side and ahead, at head height: 45 degrees, hence 0.7071 for both x and
    // z. The look starts at the eyes, a little in front of the head, which shifts the values by
    // about 0.01 and explains the loose tolerance.
    pose.m_LookAtPosition = float4{at.x + 3.0F, at.y, at.z + 3.0F, 0.0F};
    // Just the head's weight is set, so the spine can be checked for an exact match below.
    pose.m_LookAtWeight = float4{0.0F, 0.0F, 1.0F, 0.0F};
    HumanIK(human, pose, *local, *global, *scratch);
    ComputeGlobalPose(skeleton, *local, *global);
    const float4 turned = look();
    EXPECT_NEAR(0.70710677F, turned.x, 2e-2F);
    EXPECT_NEAR(0.70710677F, turned.z, 2e-2F);
    // The body below the neck stays.
    const int spine = human.m_HumanBoneIndex[human::kSpine];
    EXPECT_EQ(
        0, std::memcmp(&local->m_X[size_t(spine)], &human.m_SkeletonPose->m_X[size_t(spine)], sizeof(xform)));
}

TEST_F(HumanIKTest, LookAtClampPullsTargetsFarBehindTheLookDirection)
{
    Mannequin m;
    for (const HierarchyNode& node : m.hierarchy.m_Nodes)
    {
        SkeletonBone bone;
        bone.m_TransformName = node.m_Name;
        bone.m_X = node.m_Local;
        m.description.m_SkeletonBones.push_back(bone);
    }
    Avatar& avatar = *static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    m_Objects.push_back(avatar.GetInstanceID());
    ASSERT_EQ("", BuildAvatar(avatar, m.hierarchy, m.description, kHumanAvatar, kBuildFilterBySkeletonBones));
    const Human& human = *avatar.GetConstant()->m_Human;
    const Skeleton& skeleton = *human.m_Skeleton;
    ChainedAllocator allocator(16384);
    SkeletonPose* local = NewSkeletonPose(skeleton, allocator);
    SkeletonPose* global = NewSkeletonPose(skeleton, allocator);
    SkeletonPose* scratch = NewSkeletonPose(skeleton, allocator);
    const int head = human.m_HumanBoneIndex[human::kHead];
    struct Case
    {
        float offDegrees;
        // A target 60 degrees off is looked at as it is. One at 150 is clamped so strongly that
        // the head turns less than for the nearer target.
        float expectedDegrees;
    } cases[] = {{60.0F, 60.0F}, {150.0F, 46.7F}};
    for (const Case& c : cases)
    {
        // Each case starts from the reference pose; without this the second would begin with the
        // head already turned.
        CopySkeletonPose(*human.m_SkeletonPose, *local);
        ComputeGlobalPose(skeleton, *local, *global);
        // The look origin: the eyes' midpoint, 0.05 above and 0.08 ahead of the head.
        const float4 origin = math::simd::add(global->m_X[size_t(head)].t, float4{0.0F, 0.05F, 0.08F, 0.0F});
        const float off = c.offDegrees * kDegrees;
        HumanPose pose;
        // Puts the target on a circle of radius 2 around the look origin. At 60 degrees it is 1.73
        // to the side and 1.0 ahead; at 150 it is 1.0 to the side and 1.73 behind.
        pose.m_LookAtPosition =
            float4{origin.x + 2.0F * std::sin(off), origin.y, origin.z + 2.0F * std::cos(off), 0.0F};
        // The x weight is the clamp, here 0.5; z turns the head fully, and with y at 0 the body
        // takes no part.
        pose.m_LookAtWeight = float4{0.5F, 0.0F, 1.0F, 0.0F};
        HumanIK(human, pose, *local, *global, *scratch);
        ComputeGlobalPose(skeleton, *local, *global);
        const float4 frame = math::simd::qmul(global->m_X[size_t(head)].q, skeleton.GetAxes(head)->m_PostQ);
        const float4 lookRay = math::simd::neg(math::simd::qrotate(frame, float4{0.0F, 1.0F, 0.0F, 0.0F}));
        // With x first and z second, 0 means straight ahead and positive angles turn towards +x,
        // matching the way the target was placed. The eyes move as the head turns, so a target at
        // 60 degrees is then seen at about 58; the tolerance of 4 allows for that.
        EXPECT_NEAR(c.expectedDegrees, std::atan2(lookRay.x, lookRay.z) / kDegrees, 4.0F) << c.offDegrees;
    }
}
