// Clip root motion: the motion delta through the loop seam, equal times, the frame derived from
// the body root, and the previous root and feet a clip stores before its pose is evaluated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/animator/runtime/ClipMotion.h"

using namespace tarvel;
using math::xform;

namespace animator_test
{
namespace
{
const float kHalf = 0.70710678F;

void AddKey(std::vector<uint32_t>& words, float time, int32_t curve, const float (&c)[4])
{
    uint32_t word = 0;
    std::memcpy(&word, &time, 4);
    words.push_back(word);
    words.push_back(1);
    words.push_back(uint32_t(curve));
    for (float v : c)
    {
        std::memcpy(&word, &v, 4);
        words.push_back(word);
    }
}

// One second of motion: MotionT.z runs from 0 to 1 with the clip time, the motion rotation is
// identity; the loop takes the motion frame from z = 1 back to z = 0.
struct WalkClip
{
    ChainedAllocator allocator{8192};
    ClipMuscleConstant clip;
    ClipMemory* memory = nullptr;

    explicit WalkClip(bool loop)
    {
        muscle::Clip& data = clip.m_Clip.data;
        data.m_StreamedClip.curveCount = 1;
        AddKey(data.m_StreamedClip.data, 0.0F, 0, {0.0F, 0.0F, 1.0F, 0.0F});
        const float end = 1.0e30F;
        uint32_t word = 0;
        std::memcpy(&word, &end, 4);
        data.m_StreamedClip.data.push_back(word);
        data.m_StreamedClip.data.push_back(0);
        data.m_ConstantClip.data = {1.0F};
        clip.m_IndexArray.data[2] = 0; // MotionT.z
        clip.m_IndexArray.data[6] = 1; // MotionQ.w
        clip.m_MotionStopX.t.z = 1.0F;
        clip.m_LoopTime = loop;
        clip.m_KeepOriginalPositionY = false;
        memory = NewClipMemory(data, ClipCurveCount(data), allocator);
    }
};

TEST(ClipMotion, DeltaCrossesTheLoopSeam)
{
    struct Case
    {
        bool loop;
        float previous, time;
        float dz;
    };
    const Case cases[] = {
        {true, 0.8F, 1.05F, 0.25F},  // wrapped forwards: through stop and start, not back 0.75
        {true, 1.05F, 0.8F, -0.25F}, // wrapped backwards
        {true, 0.2F, 0.5F, 0.3F},    {true, 0.4F, 0.4F, 0.0F},  // equal times leave identity
        {false, 0.3F, 0.5F, 0.2F},   {false, 0.9F, 1.4F, 0.1F}, // clamped at the end
        {false, 0.6F, 0.6F, 0.0F},
    };
    for (const Case& c : cases)
    {
        WalkClip walk(c.loop);
        ClipMotionArgs args;
        args.m_Time = c.time;
        args.m_PreviousTime = c.previous;
        RootMotionRecord human;
        InitRootMotionRecord(human);
        HumanPose pose;
        InitHumanPose(pose);
        const float values[2] = {0.0F, 1.0F};
        EvaluateClipMotionAndPose(walk.clip, args, values, human, pose, *walk.memory);
        EXPECT_NEAR(human.m_DX.t.z, c.dz, 1e-5F) << c.previous << " -> " << c.time;
        EXPECT_NEAR(human.m_DX.q.w, 1.0F, 1e-6F);

        RootMotionRecord generic;
        InitRootMotionRecord(generic);
        EvaluateGenericRootMotion(walk.clip, args, generic, *walk.memory);
        EXPECT_NEAR(generic.m_DX.t.z, c.dz, 1e-5F) << "generic " << c.previous << " -> " << c.time;
        EXPECT_NEAR(generic.m_MotionStopX.t.z, 1.0F, 1e-6F);
    }
}

TEST(ClipMotion, FrameDerivedFromTheBodyRoot)
{
    ChainedAllocator allocator(8192);
    ClipMuscleConstant clip;
    // Body root at (1, 0.9, 2) turned a quarter about Y, as constant curves.
    clip.m_Clip.data.m_ConstantClip.data = {1.0F, 0.9F, 2.0F, 0.0F, kHalf, 0.0F, kHalf};
    for (int k = 0; k < 7; ++k)
        clip.m_IndexArray.data[7 + k] = k;
    clip.m_Level = 0.1F;
    clip.m_KeepOriginalPositionY = false;
    ClipMemory* memory = NewClipMemory(clip.m_Clip.data, 7, allocator);
    const std::vector<float>& values = clip.m_Clip.data.m_ConstantClip.data;

    ClipMotionArgs args;
    args.m_Time = 0.5F;
    args.m_PreviousTime = 0.25F;
    RootMotionRecord motion;
    InitRootMotionRecord(motion);
    StoreClipPreviousRootAndFeet(clip, args, motion, *memory);
    EXPECT_FLOAT_EQ(motion.m_PrevRootX.t.y, 0.9F);
    HumanPose pose;
    InitHumanPose(pose);
    EvaluateClipMotionAndPose(clip, args, values.data(), motion, pose, *memory);
    EXPECT_NEAR(motion.m_MotionX.t.x, 1.0F, 1e-5F);
    EXPECT_NEAR(motion.m_MotionX.t.y, 1.0F, 1e-5F); // root height plus the level
    EXPECT_NEAR(motion.m_MotionX.t.z, 2.0F, 1e-5F);
    EXPECT_NEAR(motion.m_MotionX.q.y, kHalf, 1e-5F);
    EXPECT_NEAR(pose.m_RootX.t.x, 0.0F, 1e-5F);
    EXPECT_NEAR(pose.m_RootX.t.y, -0.1F, 1e-5F);
    EXPECT_NEAR(pose.m_RootX.q.w, 1.0F, 1e-5F);
    // The root did not move since the previous time.
    EXPECT_NEAR(motion.m_DX.t.z, 0.0F, 1e-5F);
    // Goals leave relative to the motion frame: an identity goal sits at the pose root.
    EXPECT_NEAR(pose.m_GoalArray[0].m_X.t.y, -0.1F, 1e-5F);

    // Blending the height over the loop takes the start root's height instead.
    clip.m_LoopBlendPositionY = true;
    clip.m_StartX.t.y = 0.5F;
    EvaluateClipMotionAndPose(clip, args, values.data(), motion, pose, *memory);
    EXPECT_NEAR(motion.m_MotionX.t.y, 0.6F, 1e-5F);
}

TEST(ClipMotion, StartValuesFillThePoseFromTheValueDeltas)
{
    ClipMuscleConstant clip;
    clip.m_ValueArrayDelta = {{2.0F, 0.0F}, {0.3F, 0.9F}, {0.5F, 0.5F}};
    clip.m_IndexArray.data[8] = 0;   // RootT.y
    clip.m_IndexArray.data[42] = 1;  // first body muscle
    clip.m_IndexArray.data[43] = 9;  // past the deltas
    clip.m_IndexArray.data[114] = 2; // first right finger muscle
    HumanPose pose;
    InitHumanPose(pose);
    pose.m_DoFArray[1] = 7.0F;
    ClipStartValuesToHumanPose(clip, pose);
    EXPECT_EQ(pose.m_RootX.t.y, 2.0F);
    EXPECT_FLOAT_EQ(pose.m_RootX.q.w, 1.0F);
    EXPECT_EQ(pose.m_DoFArray[0], 0.3F);
    EXPECT_EQ(pose.m_DoFArray[1], 0.0F);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[0], 0.5F);
}

TEST(ClipMotion, MirroredStateExchangesThePreviousFeet)
{
    ChainedAllocator allocator(8192);
    ClipMuscleConstant clip;
    clip.m_KeepOriginalPositionY = false;
    ClipMemory* memory = NewClipMemory(clip.m_Clip.data, 0, allocator);
    ClipMotionArgs args;
    args.m_Mirror = true;
    RootMotionRecord motion;
    InitRootMotionRecord(motion);
    motion.m_PrevLeftFootX.t.x = 0.2F;
    motion.m_PrevRightFootX.t.x = -0.3F;
    HumanPose pose;
    InitHumanPose(pose);
    EvaluateClipMotionAndPose(clip, args, nullptr, motion, pose, *memory);
    EXPECT_NEAR(motion.m_PrevLeftFootX.t.x, 0.3F, 1e-6F);
    EXPECT_NEAR(motion.m_PrevRightFootX.t.x, -0.2F, 1e-6F);
    EXPECT_NEAR(std::fabs(motion.m_PrevLeftFootX.q.y), 1.0F, 1e-6F); // the foot half turn
    EXPECT_NEAR(motion.m_MotionX.q.w, 1.0F, 1e-6F);
}
} // namespace
} // namespace animator_test
