// The avatar passes after the controller's mix: the root advanced by the frame's motion, the feet
// goals with stabilization and spacing, the IK pass, and the human skeleton pose moved onto the
// avatar skeleton; and which records an avatar gets.
#include "tests/animator/AnimatorTestSupport.h"

#include <cmath>

#include "Runtime/animator/runtime/AvatarRuntime.h"
#include "tests/animator/Mannequin.h"

using namespace tarvel;
using namespace animator_test;
using math::float4;
using math::xform;

namespace
{
// Sine and cosine of 45 degrees. As y and w of a quaternion they make a turn of 90 degrees about
// Y, which takes x to -z and z to x.
const float kHalf = 0.70710678F;

// A human of a few bare nodes, enough for the passes that read only its scale and spacing.
struct SmallHuman
{
    // Declared first, so it is destroyed last, after the members that point into its memory.
    ChainedAllocator allocator{16384};
    Human human;
    AvatarConstant avatar;
    AvatarFrameInput input;
    AvatarRunMemory* memory = nullptr;
    AvatarRunWorkspace* workspace = nullptr;
    AvatarRunOutput* output = nullptr;

    // Order matters here: the skeleton goes into the human and the human into the avatar before
    // the records are made, because workspace and output choose their parts and sizes from the
    // avatar they are given.
    SmallHuman()
    {
        human.m_Skeleton.Set(NewSkeleton(3, 0, allocator));
        avatar.m_Human.Set(&human);
        memory = NewAvatarRunMemory(allocator);
        workspace = NewAvatarRunWorkspace(avatar, allocator);
        output = NewAvatarRunOutput(avatar, true, allocator);
        // New memory starts as a first evaluation, in which the feet goals are not limited. Most
        // tests want the frames after that.
        memory->m_FirstEval = false;
        input.m_StabilizeFeet = true;
        input.m_DeltaTime = 0.1F;
    }
};

TEST(AvatarPass, FootGoalMovesAtMostTheAllowedSpeed)
{
    struct Case
    {
        const char* name;
        // The distance allowed in a frame is speed times 0.1 seconds. At 0.05 the foot holds
        // still; 0.5 moves it by 0.05; 1.5 is doubled to 3 and moves it by 0.3. At 5 the doubled
        // speed would allow 1.0, beyond the goal, so the move stops at 0.4.
        float footSpeed;
        bool firstEval, stabilize;
        float expectedX;
    };
    // Previous foot at 0, animated goal at 0.4 (4 per second at dt 0.1), root still.
    const Case cases[] = {
        {"below the dead zone", 0.05F, false, true, 0.0F},
        {"doubled fast speed", 1.5F, false, true, 0.3F},
        {"capped at the animated distance", 5.0F, false, true, 0.4F},
        {"slow speed below doubling", 0.5F, false, true, 0.05F},
        {"first evaluation", 0.0F, true, true, 0.4F},
        {"not stabilizing", 0.0F, false, false, 0.4F},
    };
    for (const Case& c : cases)
    {
        SmallHuman h;
        h.memory->m_FirstEval = c.firstEval;
        h.input.m_StabilizeFeet = c.stabilize;
        // The case's speed goes into x and z. The zeros in y and w leave no room for turning,
        // which the rotation check below depends on.
        h.workspace->m_FootSpeeds = math::make4(c.footSpeed, 0.0F, c.footSpeed, 0.0F);
        // Goal 0 is the left foot, matching the true passed to StabilizeFootGoal. The reference
        // stays in use after the call because the goal is changed in place.
        HumanGoal& goal = h.output->m_FullPose->m_GoalArray[0];
        goal.m_X.t = math::make4(0.4F, 0.0F, 0.0F, 0.0F);
        goal.m_X.q = math::make4(0.0F, kHalf, 0.0F, kHalf); // animated turn of 90 degrees
        StabilizeFootGoal(true, h.avatar, h.input, *h.memory, *h.workspace, *h.output);
        EXPECT_NEAR(goal.m_X.t.x, c.expectedX, 1e-5F) << c.name;
        // The goal gets full weight whether or not it was limited, so the feet are solved even
        // with stabilization off.
        EXPECT_EQ(goal.m_WeightT, 1.0F) << c.name;
        EXPECT_EQ(goal.m_WeightR, 1.0F) << c.name;
        const bool limited = c.stabilize && !c.firstEval;
        if (limited)
        {
            // Memory must hold the limited position and not the animated 0.4, since the next
            // frame's allowed distance is measured from it.
            EXPECT_NEAR(h.memory->m_LeftFootX.t.x, c.expectedX, 1e-5F) << c.name;
            // Rotation speed 0 keeps the previous rotation.
            EXPECT_NEAR(goal.m_X.q.w, 1.0F, 1e-5F) << c.name;
        }
        else
            EXPECT_EQ(h.memory->m_LeftFootX.t.x, 0.0F) << c.name;
    }
}

TEST(AvatarPass, FeetSpacingPushesTheGoalsApartAlongTheirLocalZ)
{
    SmallHuman h;
    h.human.m_FeetSpacing = 0.1F;
    // Switched off so that the speed limit cannot hold back the move under test.
    h.input.m_StabilizeFeet = false;
    for (int g = 0; g < 2; ++g)
    {
        // The turn is what makes the check meaningful: with an unturned goal, spacing along world
        // z and along the goal's own z would look the same.
        h.output->m_FullPose->m_GoalArray[g].m_X.q =
            math::make4(0.0F, kHalf, 0.0F, kHalf); // local z is world x
        h.output->m_FullPose->m_GoalArray[g].m_X.t = math::make4(1.0F, 0.0F, 0.0F, 0.0F);
    }
    StabilizeFootGoal(true, h.avatar, h.input, *h.memory, *h.workspace, *h.output);
    StabilizeFootGoal(false, h.avatar, h.input, *h.memory, *h.workspace, *h.output);
    // Both goals start at x = 1 and move by the spacing of 0.1 in opposite directions, the left to
    // 0.9 and the right to 1.1. World z stays 0.
    EXPECT_NEAR(h.output->m_FullPose->m_GoalArray[0].m_X.t.x, 0.9F, 1e-5F);
    EXPECT_NEAR(h.output->m_FullPose->m_GoalArray[1].m_X.t.x, 1.1F, 1e-5F);
    EXPECT_NEAR(h.output->m_FullPose->m_GoalArray[0].m_X.t.z, 0.0F, 1e-5F);
}

TEST(AvatarPass, AdvanceAvatarXComposesTheFrameMotion)
{
    SmallHuman h;
    // The frame's motion of 1 along x becomes 2 by the human scale, and the root's quarter turn
    // about Y carries it to -z, giving (0, 0, -2).
    h.human.m_Scale = 2.0F;
    h.memory->m_AvatarX.q = math::make4(0.0F, kHalf, 0.0F, kHalf);
    h.output->m_Motion->m_DX.t = math::make4(1.0F, 0.0F, 0.0F, 0.0F);
    AdvanceAvatarX(h.avatar, h.input, *h.output, *h.memory, *h.workspace);
    EXPECT_NEAR(h.memory->m_AvatarX.t.x, 0.0F, 1e-5F);
    EXPECT_NEAR(h.memory->m_AvatarX.t.z, -2.0F, 1e-5F); // scaled by the human, turned by the root

    // A generic avatar moves only with a root-motion bone, and unscaled.
    AvatarConstant generic;
    RootMotionRecord motion;
    InitRootMotionRecord(motion);
    motion.m_DX.t = math::make4(1.0F, 0.0F, 0.0F, 0.0F);
    // Wired by hand with just the motion record, because NewAvatarRunOutput makes none for such a
    // constant.
    AvatarRunOutput output;
    output.m_Motion = &motion;
    AvatarRunMemory* memory = NewAvatarRunMemory(h.allocator);
    AdvanceAvatarX(generic, h.input, output, *memory, *h.workspace);
    EXPECT_EQ(memory->m_AvatarX.t.x, 0.0F);
    // Index 0 is a real bone: the test for root motion has to be "not negative" and not "not
    // zero". The same motion then moves the root by exactly 1, with no scale applied.
    generic.m_RootMotionBoneIndex = 0;
    AdvanceAvatarX(generic, h.input, output, *memory, *h.workspace);
    EXPECT_EQ(memory->m_AvatarX.t.x, 1.0F);
}

TEST(AvatarPass, RecordsFollowTheAvatarKind)
{
    ChainedAllocator allocator(16384);
    // A constant with neither human, skeleton nor root-motion bone. Its records still exist, but
    // the poses and the motion in them are null, so a pass must look at the avatar's kind before
    // it touches them.
    AvatarConstant generic;
    AvatarRunWorkspace* workspace = NewAvatarRunWorkspace(generic, allocator);
    AvatarRunOutput* output = NewAvatarRunOutput(generic, true, allocator);
    EXPECT_EQ(workspace->m_PoseA, nullptr);
    EXPECT_EQ(workspace->m_RootMotionPoseA, nullptr);
    EXPECT_EQ(output->m_Motion, nullptr);
    EXPECT_EQ(output->m_FullPose, nullptr);
    EXPECT_EQ(output->m_AvatarSkeletonPose, nullptr);

    SmallHuman h;
    EXPECT_NE(h.workspace->m_PoseC, nullptr);
    // The human poses are sized by the human skeleton, which has three nodes in SmallHuman.
    EXPECT_EQ(h.workspace->m_PoseC->m_Count, 3U);
    EXPECT_NE(h.output->m_Motion, nullptr);
    // The motion starts as identity. A rotation left at all zeros would collapse the root as soon
    // as it was composed.
    EXPECT_EQ(h.output->m_Motion->m_DX.q.w, 1.0F);
    EXPECT_NE(h.output->m_MassCenterPose, nullptr);
    AvatarRunMemory* memory = NewAvatarRunMemory(allocator);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_EQ(memory->m_PivotWeight, 0.5F);
    // The four free functions accept null, so cleanup code can call them without checking what was
    // allocated.
    FreeAvatarRunWorkspace(nullptr, allocator);
    FreeAvatarRunOutput(nullptr, allocator);
    FreeAvatarRunMemory(nullptr, allocator);
    FreeAvatarFrameInput(nullptr, allocator);
}

TEST(AvatarPass, BoneValuesToPoseAndBack)
{
    ChainedAllocator allocator(16384);
    Skeleton* skeleton = NewSkeleton(3, 0, allocator);
    SkeletonPose* defaults = NewSkeletonPose(*skeleton, allocator);
    SkeletonPose* pose = NewSkeletonPose(*skeleton, allocator);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Default x is 10, 11 and 12 while the pose starts at 0, so the value found later tells
        // whether a bone was written from the defaults, from the values or not at all.
        defaults->m_X[i] = math::IdentityXform();
        defaults->m_X[i].t = math::make4(float(10 + i), 0.0F, 0.0F, 0.0F);
        pose->m_X[i] = math::IdentityXform();
    }
    // Indices count within a type: the two position entries are positions 0 and 1, while the
    // quaternion and the scale are each number 0 of their kind.
    const uint32_t types[] = {kPositionType, kPositionType, kQuaternionType, kScaleType};
    ValueArrayConstant* constant = BuildValueConstantFromTypes(types, 4, allocator);
    ValueArray* values = NewValueArray(*constant, allocator);
    values->m_PositionValues[0] = math::make4(1.0F, 0.0F, 0.0F, 0.0F);
    values->m_PositionValues[1] = math::make4(2.0F, 0.0F, 0.0F, 0.0F);
    values->m_QuaternionValues[0] = math::make4(0.0F, kHalf, 0.0F, kHalf);
    values->m_ScaleValues[0] = math::make4(3.0F, 3.0F, 3.0F, 1.0F);
    // Bone 2's position index lies outside the values: it keeps the default.
    const BoneBinding bindings[3] = {{0, -1, -1}, {1, 0, 0}, {5, -1, -1}};

    // The last argument is the first bone to write. Bone 0 has a valid position index and would
    // get 1, so its 0 proves that it was passed over.
    ValuesToSkeletonPose(*skeleton, *defaults, *values, bindings, *pose, nullptr, 1);
    EXPECT_EQ(pose->m_X[0].t.x, 0.0F); // before the first bone
    EXPECT_EQ(pose->m_X[1].t.x, 2.0F);
    EXPECT_EQ(pose->m_X[1].q.y, kHalf);
    EXPECT_EQ(pose->m_X[1].s.x, 3.0F);
    // Bone 2 is still written, but with its default of 10 + 2.
    EXPECT_EQ(pose->m_X[2].t.x, 12.0F);
    // An entry of -1 lets the bone be written and any other entry here, even 0, holds it back.
    // Bone 1 therefore keeps the -4 set below, although position value 1 is 2.
    const int32_t skip[3] = {-1, 0, -1};
    pose->m_X[1].t.x = -4.0F;
    ValuesToSkeletonPose(*skeleton, *defaults, *values, bindings, *pose, skip, 0);
    EXPECT_EQ(pose->m_X[0].t.x, 1.0F);
    EXPECT_EQ(pose->m_X[1].t.x, -4.0F);

    pose->m_X[1].q = math::make4(0.0F, 0.0F, 0.0F, 1.0F);
    // The way back uses the same bindings: bone 1 overwrites position 1 and the quaternion, and
    // bone 0 returns the 1 it received. Bone 2's index 5 has no slot among the two positions and
    // must write nothing.
    SkeletonPoseToValues(*skeleton, *pose, bindings, *values);
    EXPECT_EQ(values->m_PositionValues[1].x, -4.0F);
    EXPECT_EQ(values->m_QuaternionValues[0].w, 1.0F);
    EXPECT_EQ(values->m_PositionValues[0].x, 1.0F);
}

// Runs the passes on a fully built mannequin, for the tests that need real axes, bone maps and an
// avatar skeleton.
class AvatarPassTest : public AnimatorTest
{
protected:
    // Call it first in a test: the record pointers are null until it has run. The constant comes
    // before the workspace and the output, which are made from it.
    const AvatarConstant& BuildMannequin()
    {
        Mannequin m;
        Avatar& avatar = *static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        m_Objects.push_back(avatar.GetInstanceID());
        // An EXPECT because the function returns a value; the ASSERT macros return without one and
        // compile only in void functions.
        EXPECT_EQ("", BuildAvatar(avatar, m.hierarchy, m.description, kHumanAvatar, 0));
        m_Constant = avatar.GetConstant();
        m_Memory = NewAvatarRunMemory(m_Allocator);
        m_Workspace = NewAvatarRunWorkspace(*m_Constant, m_Allocator);
        m_Output = NewAvatarRunOutput(*m_Constant, false, m_Allocator);
        // Pose A is the human pose the passes read. Starting from the avatar's own skeleton pose
        // gives a known place for every node.
        CopySkeletonPose(*m_Constant->m_Human->m_SkeletonPose, *m_Workspace->m_PoseA);
        return *m_Constant;
    }

    ChainedAllocator m_Allocator{65536};
    AvatarConstant* m_Constant = nullptr;
    AvatarFrameInput m_Input;
    AvatarRunMemory* m_Memory = nullptr;
    AvatarRunWorkspace* m_Workspace = nullptr;
    AvatarRunOutput* m_Output = nullptr;
    ControllerConstant m_Controller;
};

TEST_F(AvatarPassTest, IKPassStoresTheGoalsAndRunsTheSolverOnlyWhenWeighted)
{
    const AvatarConstant& avatar = BuildMannequin();
    ASSERT_TRUE(avatar.IsHuman());
    HumanPose& pose = *m_Output->m_FullPose;
    // Clears the goal and look-at weights, so the first call below has nothing for the solver to
    // do.
    InitHumanPose(pose);
    pose.m_RootX.t = math::make4(0.0F, 1.0F, 0.0F, 0.0F);
    pose.m_GoalArray[0].m_X.t = math::make4(0.1F, 0.0F, 0.0F, 0.0F);
    pose.m_GoalArray[1].m_X.t = math::make4(-0.1F, 0.0F, 0.0F, 0.0F);
    // Pose B receives the global pose when the solver runs. Filling it with 99, a position no
    // mannequin node has, makes it show whether that happened.
    SkeletonPose& global = *m_Workspace->m_PoseB;
    for (uint32_t i = 0; i < global.m_Count; ++i)
        global.m_X[i].t = math::make4(99.0F, 0.0F, 0.0F, 0.0F);

    IKPass(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, &m_Controller);
    EXPECT_EQ(global.m_X[1].t.x, 99.0F); // no solver
    // Even without the solver the pass copies the body root into pose A and the foot goals into
    // memory. Stabilization measures the next frame's step from those stored positions.
    EXPECT_EQ(m_Workspace->m_PoseA->m_X[0].t.y, 1.0F);
    EXPECT_EQ(m_Memory->m_LeftFootX.t.x, 0.1F);
    EXPECT_EQ(m_Memory->m_RightFootX.t.x, -0.1F);

    // A rotation weight on one goal or a single look-at component is a partial request, well below
    // full weight. Setting them brings the solver in, which overwrites the 99.
    pose.m_GoalArray[3].m_WeightR = 0.5F;
    pose.m_LookAtWeight = math::make4(0.0F, 0.2F, 0.0F, 0.0F);
    IKPass(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, &m_Controller);
    EXPECT_NE(global.m_X[1].t.x, 99.0F);
    // The pass uses the weights up. A caller that wants the goals in the next frame too has to set
    // them again.
    EXPECT_EQ(pose.m_GoalArray[3].m_WeightR, 0.0F);
    EXPECT_EQ(pose.m_LookAtWeight.y, 0.0F);

    // Without a controller nothing is touched.
    pose.m_GoalArray[0].m_X.t.x = 0.7F;
    IKPass(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, nullptr);
    EXPECT_EQ(m_Memory->m_LeftFootX.t.x, 0.1F);
}

TEST_F(AvatarPassTest, HumanPosePassBuildsThePosesAndFeetGoalsOnRequest)
{
    const AvatarConstant& avatar = BuildMannequin();
    InitHumanPose(*m_Output->m_FullPose);
    InitHumanPose(*m_Output->m_MassCenterPose);
    SkeletonPose& global = *m_Workspace->m_PoseB;
    // Same marker as in the IK test: node 1 stays at 99 until the pass computes the global pose.
    for (uint32_t i = 0; i < global.m_Count; ++i)
        global.m_X[i].t = math::make4(99.0F, 0.0F, 0.0F, 0.0F);
    m_Controller.m_LayerCount = 1;
    HumanPosePass(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, nullptr);
    EXPECT_EQ(global.m_X[1].t.x, 99.0F); // no controller: nothing

    HumanPosePass(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, &m_Controller);
    EXPECT_NE(global.m_X[1].t.x, 99.0F);
    // Both calls use the same records, so this zero is also the starting point for the next one:
    // the weights of 1 that follow come from m_IKOnFeet alone.
    EXPECT_EQ(m_Output->m_FullPose->m_GoalArray[0].m_WeightT, 0.0F);
    m_Workspace->m_IKOnFeet = true;
    HumanPosePass(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, &m_Controller);
    EXPECT_EQ(m_Output->m_FullPose->m_GoalArray[0].m_WeightT, 1.0F);
    EXPECT_EQ(m_Output->m_FullPose->m_GoalArray[1].m_WeightR, 1.0F);
}

TEST_F(AvatarPassTest, BuiltAvatarConstantMapsItsSkeletons)
{
    const AvatarConstant& built = BuildMannequin();
    // Feeds the parts of a built avatar through the runtime constructor, with no root-motion
    // skeleton, and expects the same human-to-avatar map that the asset builder made.
    AvatarConstant* constant = BuildAvatarConstant(
        built.m_AvatarSkeleton.Get(), built.m_AvatarSkeletonPose.Get(), built.m_DefaultPose.Get(),
        built.m_Human.Get(), nullptr, -1, math::IdentityXform(), m_Allocator);
    // Asserted before the loop, since unequal counts would make it read past the end of the
    // shorter array.
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, built.m_HumanSkeletonIndexCount);
    for (uint32_t i = 0; i < constant->m_HumanSkeletonIndexCount; ++i)
        EXPECT_EQ(constant->m_HumanSkeletonIndexArray[i], built.m_HumanSkeletonIndexArray[i]) << i;
    // The reverse map runs the other way and so has an entry for every avatar node, also for nodes
    // no human bone uses.
    ASSERT_EQ(constant->m_HumanSkeletonReverseIndexCount, built.m_AvatarSkeleton->m_Count);
    EXPECT_TRUE(constant->IsHuman());
    FreeAvatarConstant(constant, m_Allocator);

    // Null for every part is accepted: the result is not human, has empty maps and an identity
    // root-motion transform.
    AvatarConstant* empty = BuildAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1,
                                                math::IdentityXform(), m_Allocator);
    EXPECT_FALSE(empty->IsHuman());
    EXPECT_EQ(empty->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(empty->m_HumanSkeletonIndexCount, 0U);
    EXPECT_EQ(empty->m_RootMotionBoneX.q.w, 1.0F);
    FreeAvatarConstant(empty, m_Allocator);
    FreeAvatarConstant(nullptr, m_Allocator);
}

TEST_F(AvatarPassTest, HumanSkeletonPoseLandsOnTheAvatarSkeleton)
{
    const AvatarConstant& avatar = BuildMannequin();
    const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    // Moves the avatar away from the origin, so that a result which forgot the avatar root would
    // miss by 5.
    m_Memory->m_AvatarX.t = math::make4(5.0F, 0.0F, 0.0F, 0.0F);
    // The human root of pose A is in the avatar's parent space, as the IK pass leaves it.
    m_Workspace->m_PoseA->m_X[0] = math::simd::xmul(m_Memory->m_AvatarX, m_Workspace->m_PoseA->m_X[0]);
    HumanToAvatarSkeleton(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, &m_Controller);
    SkeletonPose& pose = *m_Output->m_AvatarSkeletonPose;
    // The avatar root takes the 5 exactly once. It is also contained in pose A's human root, so
    // the pass has to divide it out again before placing the hips.
    EXPECT_EQ(pose.m_X[0].t.x, 5.0F);
    // Every node sits where the scene pose puts it, moved with the avatar root.
    SkeletonPose* expected = NewSkeletonPose(skeleton, m_Allocator);
    SkeletonPose* actual = NewSkeletonPose(skeleton, m_Allocator);
    // The reference is the avatar's own skeleton pose with its root replaced by the moved one.
    // Comparing global positions catches errors that add up along a limb.
    CopySkeletonPose(*avatar.m_AvatarSkeletonPose, *expected);
    expected->m_X[0] = m_Memory->m_AvatarX;
    ComputeGlobalPose(skeleton, *expected, *expected);
    ComputeGlobalPose(skeleton, pose, *actual);
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR((&actual->m_X[i].t.x)[axis], (&expected->m_X[i].t.x)[axis], 1e-4F) << "node " << i;

    // A human root without an avatar node: the avatar is treated as not human for the pass.
    for (uint32_t i = 0; i < pose.m_Count; ++i)
        pose.m_X[i].t = math::make4(-7.0F, 0.0F, 0.0F, 0.0F);
    // The constant belongs to the avatar and is changed in place, so the entry is kept and put
    // back right after the call. An index of -1 means the human node has no avatar node.
    const int32_t saved = avatar.m_HumanSkeletonIndexArray[0];
    avatar.m_HumanSkeletonIndexArray[0] = -1;
    HumanToAvatarSkeleton(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, &m_Controller);
    avatar.m_HumanSkeletonIndexArray[0] = saved;
    for (uint32_t i = 0; i < pose.m_Count; ++i)
        EXPECT_EQ(pose.m_X[i].t.x, -7.0F) << "node " << i;
}
} // namespace
