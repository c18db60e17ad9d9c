// One layer of a frame: the current and next state's clips in clip slots with their weights, the
// mix into the output, and a running transition's mix kept for an interruption to start from.
#include "tests/animator/StateMachineSupport.h"

#include <cmath>

#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/animator/runtime/LayerEvaluation.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// Two float values; clip k holds the constant curve value 10 * (k + 1) for the first, no curve for the
// second.
struct LayerFixture
{
    static constexpr uint32_t kClips = 3;
    MachineRig rig;
    // Owns the arrays, memories and workspaces that the pointers below refer to. None is released
    // on its own, so they last as long as the fixture.
    ChainedAllocator allocator{65536};
    LayerConstant layer;
    OffsetPtr<LayerConstant> layerArray[1];
    OffsetPtr<StateMachineConstant> machineArray[1];
    ControllerConstant controller;
    ValueArrayConstant* animated = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* output = nullptr;
    ValueArray* layerValues = nullptr;
    AvatarConstant avatar;
    ClipMuscleConstant clips[kClips];
    AnimationSetClip entries[kClips];
    // Maps each float value to its curve in the clip: value 0 reads curve 0, and -1 says that
    // value 1 has no curve.
    int16_t floatTable[2] = {0, -1};
    AnimationSet set;
    AnimatorClipMemories* memories = nullptr;
    AvatarFrameInput input;
    AvatarRunMemory* memory = nullptr;
    AvatarRunWorkspace* workspace = nullptr;
    ControllerRunMemory* run = nullptr;
    ControllerBindingValues bindings;

    // The order matters: the value layout comes before the arrays made from it, and the clip set
    // is filled in before the memories and workspaces that are created from it.
    LayerFixture()
    {
        rig.Clips({1.0F, 1.0F, 1.0F});
        rig.Parameters({{0x10, kFloatType}});
        rig.Machine({rig.State(0xA0, 0, {}), rig.State(0xB0, 1, {})});
        layerArray[0].Set(&layer);
        machineArray[0].Set(rig.m_Constant);
        controller.m_LayerCount = 1;
        controller.m_LayerArray.Set(layerArray);
        controller.m_StateMachineCount = 1;
        controller.m_StateMachineArray.Set(machineArray);
        const uint32_t types[] = {kFloatType, kFloatType};
        animated = BuildValueConstantFromTypes(types, 2, allocator);
        defaults = NewValueArray(*animated, allocator);
        // The defaults differ from 10, 20 and 30, the values of the clips, so a result shows
        // whether it came from a clip or from the defaults.
        defaults->m_FloatValues[0] = -1.0F;
        defaults->m_FloatValues[1] = 7.0F;
        output = NewValueArray(*animated, allocator);
        layerValues = NewValueArray(*animated, allocator);
        for (uint32_t k = 0; k < kClips; ++k)
        {
            clips[k].m_Clip.data.m_ConstantClip.data = {10.0F * float(k + 1)};
            entries[k].m_Clip = &clips[k];
            // The id differs from the position in the set, so a playback record holding 101 shows
            // that this id is reported and not the index 1.
            entries[k].m_Index = int32_t(100 + k);
            entries[k].m_CurveCount = 1;
            entries[k].m_Tables[kFloatTable] = floatTable;
        }
        set.m_ClipCount = kClips;
        set.m_Clips = entries;
        set.m_LayerCount = 1;
        memories = NewAnimatorClipMemories(set, false, allocator);
        memory = NewAvatarRunMemory(allocator);
        workspace = NewAvatarRunWorkspace(avatar, allocator);
        run = NewControllerRunMemory(controller, avatar, set, *animated, allocator);
        memory->m_ControllerMemory.Set(run);
        workspace->m_ControllerWorkspace =
            NewControllerRunWorkspace(controller, avatar, set, *animated, allocator);
        bindings.m_Controller = &controller;
        bindings.m_Avatar = &avatar;
        bindings.m_Set = &set;
        bindings.m_AnimatedValues = animated;
        bindings.m_DefaultValues = defaults;
        input.m_DeltaTime = 0.1F;
    }
    // The state machine's result for the frame, which the layer evaluation reads. Tests write to
    // it directly to choose clips and blend factor without running the state machine.
    StateMachineFrameOutput& Frame() { return *workspace->m_ControllerWorkspace->m_Outputs[0]; }
    StateMachineRunMemory& Machine() { return *run->m_StateMachineMemory[0].Get(); }
    InterruptionSnapshot& Snapshot() { return run->m_InteruptedTransitionsBlendingStateArray[0]; }
    const float* SlotWeights() { return workspace->m_ControllerWorkspace->m_ClipSlots->m_Weights; }
    // Replaces the clip list of a state by pairs of clip index and weight. The count is reset
    // first, so an empty list makes a state that plays nothing. The list must have room for the
    // pairs, since the count is not checked here.
    void Play(EvaluatedState& state, std::initializer_list<std::pair<int32_t, float>> clipsAndWeights)
    {
        MotionSetClipList& list = state.m_ClipLists[0];
        list.m_Count = 0;
        for (const auto& c : clipsAndWeights)
        {
            list.m_ClipIndex[list.m_Count] = c.first;
            list.m_Weight[list.m_Count] = c.second;
            list.m_Reverse[list.m_Count] = false;
            list.m_Mirror[list.m_Count] = false;
            list.m_CycleOffset[list.m_Count] = 0.0F;
            ++list.m_Count;
        }
    }
    // Returns the number of clip slots used. The playback count is cleared first, so it covers
    // this call alone. With layer0 false no output is passed, and the result can only be read from
    // layerValues. done becomes true when the result already stands in the output.
    uint32_t Evaluate(bool& done, bool layer0 = true)
    {
        workspace->m_ControllerWorkspace->m_PlaybackCount = 0;
        return EvaluateLayer(bindings, input, 0, *layerValues, *memory, *workspace, layer0 ? output : nullptr,
                             *memories, done);
    }
};

TEST(LayerEvaluation, SingleFullClipOfLayerZeroIsTheOutput)
{
    LayerFixture f;
    f.Play(f.Frame().m_Current, {{1, 1.0F}});
    f.Play(f.Frame().m_Next, {});
    bool done = false;
    EXPECT_EQ(f.Evaluate(done), 1U);
    EXPECT_TRUE(done);
    // Clip 1 holds 10 * 2 = 20. At full weight it needs no mixing, so it goes straight to the
    // output and done is true.
    EXPECT_EQ(f.output->m_FloatValues[0], 20.0F);
    const ClipPlaybackRecord& record = f.workspace->m_ControllerWorkspace->m_Playback[0];
    EXPECT_EQ(record.m_ClipID, 101);
    EXPECT_EQ(record.m_Weight, 1.0F);

    // A missing clip uses no slot; an empty layer takes the defaults.
    f.entries[1].m_Clip = nullptr;
    // The clip list still names clip 1, but its entry now has no clip, so no slot is filled.
    EXPECT_EQ(f.Evaluate(done, false), 0U);
    EXPECT_FALSE(done);
}

TEST(LayerEvaluation, TransitionSplitsSlotWeightsAndKeepsTheMix)
{
    LayerFixture f;
    f.Frame().m_BlendFactor = 0.25F;
    f.Machine().m_InTransition = true;
    f.Play(f.Frame().m_Current, {{0, 1.0F}});
    f.Play(f.Frame().m_Next, {{1, 1.0F}});
    // Starts as true, so the false expected below has to be written by the call.
    bool done = true;
    ASSERT_EQ(f.Evaluate(done), 2U);
    EXPECT_FALSE(done);
    EXPECT_FLOAT_EQ(f.SlotWeights()[0], 0.75F);
    EXPECT_FLOAT_EQ(f.SlotWeights()[1], 0.25F);
    // The blend factor is the share of the next state: 0.75 * 10 + 0.25 * 20 = 12.5. The snapshot
    // below must hold the same mix, with its mask flag set, for an interruption to start from.
    EXPECT_FLOAT_EQ(f.layerValues->m_FloatValues[0], 0.75F * 10.0F + 0.25F * 20.0F);
    EXPECT_FLOAT_EQ(f.Snapshot().m_DynamicValuesBlending->m_FloatValues[0], 12.5F);
    EXPECT_EQ(f.Snapshot().m_DynamicValuesBlendingMask->m_FloatValues[0], 1);

    // Interrupted at b = 0.4 toward a two-clip state: slot 0 is the snapshot at 0.6, the
    // current state is not sampled, the next state's clips share 0.4.
    f.Machine().m_InInterruptedTransition = true;
    f.Frame().m_BlendFactor = 0.4F;
    f.Play(f.Frame().m_Next, {{1, 0.5F}, {2, 0.5F}});
    ASSERT_EQ(f.Evaluate(done), 3U);
    EXPECT_FLOAT_EQ(f.SlotWeights()[0], 0.6F);
    EXPECT_FLOAT_EQ(f.SlotWeights()[1], 0.2F);
    EXPECT_FLOAT_EQ(f.SlotWeights()[2], 0.2F);
    // The sum is 7.5 + 4 + 6 = 17.5. If the current state were sampled instead of the snapshot,
    // its clip would bring 10 in place of 12.5 and the result would be 16.
    EXPECT_FLOAT_EQ(f.layerValues->m_FloatValues[0], 0.6F * 12.5F + 0.2F * 20.0F + 0.2F * 30.0F);
    // Three slots but two records: the snapshot slot plays no clip and leaves none.
    EXPECT_EQ(f.workspace->m_ControllerWorkspace->m_PlaybackCount, 2U);

    // The same on a layer without the output: the snapshot is read from the slot's own values.
    f.Snapshot().m_DynamicValuesBlending->m_FloatValues[0] = 12.5F;
    ASSERT_EQ(f.Evaluate(done, false), 3U);
    EXPECT_FLOAT_EQ(f.layerValues->m_FloatValues[0], 0.6F * 12.5F + 0.2F * 20.0F + 0.2F * 30.0F);
}

TEST(LayerEvaluation, EmptyStateGivesTheOtherFullWeight)
{
    LayerFixture f;
    f.Frame().m_BlendFactor = 0.25F;
    f.Play(f.Frame().m_Current, {});
    f.Play(f.Frame().m_Next, {{2, 1.0F}});
    bool done = false;
    ASSERT_EQ(f.Evaluate(done), 1U);
    // The blend factor would give the next state 0.25, but with nothing on the other side its
    // weight is raised to 1. Otherwise the pose would be pulled down to 7.5 instead of 30.
    EXPECT_FLOAT_EQ(f.SlotWeights()[0], 1.0F);
    EXPECT_TRUE(done);
    EXPECT_EQ(f.output->m_FloatValues[0], 30.0F);
}

TEST(LayerEvaluation, ControllerFrameLaysLayersAndFillsUnwrittenValues)
{
    LayerFixture f;
    AvatarRunOutput out;
    // The run output shares its values with the fixture, so the checks below read what the frame
    // wrote.
    out.m_Values = f.output;
    f.output->m_FloatValues[1] = 99.0F; // stale from an earlier frame
    // A leftover count that the call must clear itself, since the fixture's Evaluate is not used
    // here. The single clip then leaves exactly one record.
    f.workspace->m_ControllerWorkspace->m_PlaybackCount = 5;
    f.Play(f.Frame().m_Current, {{0, 1.0F}});
    f.Play(f.Frame().m_Next, {});
    EvaluateControllerLayers(f.bindings, f.input, out, *f.memory, *f.workspace, *f.memories);
    EXPECT_EQ(f.output->m_FloatValues[0], 10.0F);
    // No clip has a curve for this value, so the stale 99 must give way to the default 7.
    EXPECT_EQ(f.output->m_FloatValues[1], 7.0F);
    EXPECT_EQ(f.workspace->m_ControllerWorkspace->m_PlaybackCount, 1U);

    // Through a blend of two slots, the layer is laid onto the output instead.
    f.Frame().m_BlendFactor = 0.5F;
    f.Play(f.Frame().m_Next, {{2, 1.0F}});
    EvaluateControllerLayers(f.bindings, f.input, out, *f.memory, *f.workspace, *f.memories);
    // Clip 0 and clip 2 at half weight each give 5 + 15 = 20.
    EXPECT_FLOAT_EQ(f.output->m_FloatValues[0], 20.0F);
    EXPECT_EQ(f.output->m_FloatValues[1], 7.0F);
}

TEST(LayerEvaluation, StateMachinesThenLayersMakeOneFrame)
{
    LayerFixture f;
    AvatarRunOutput out;
    out.m_Values = f.output;
    // The second frame shows that time is carried in the run memory: the record goes from 0 to 0.1
    // in the first frame and from 0.1 to 0.2 in the second.
    for (int frame = 1; frame <= 2; ++frame)
    {
        // Runs before the layers because it writes the clip lists and blend factor they read.
        EvaluateStateMachines(&f.avatar, f.input, &out, *f.memory, *f.workspace, &f.controller, f.set);
        EvaluateControllerLayers(f.bindings, f.input, out, *f.memory, *f.workspace, *f.memories);
        EXPECT_EQ(f.output->m_FloatValues[0], 10.0F); // the default state plays clip 0
        ASSERT_EQ(f.workspace->m_ControllerWorkspace->m_PlaybackCount, 1U);
        const ClipPlaybackRecord& record = f.workspace->m_ControllerWorkspace->m_Playback[0];
        EXPECT_EQ(record.m_ClipID, 100);
        EXPECT_NEAR(record.m_Time, 0.1F * float(frame), 1e-5F);
        EXPECT_NEAR(record.m_PreviousTime, 0.1F * float(frame - 1), 1e-5F);
    }
}

TEST(LayerEvaluation, RootBoneIsReexpressedUnderTheMotionFrame)
{
    ChainedAllocator allocator(16384);
    // Root-motion chain: the root, then the bone (avatar node 1) whose position is value 0.
    Skeleton* chain = NewSkeleton(2, 0, allocator);
    chain->m_Node[0].m_ParentId = -1;
    chain->m_Node[1].m_ParentId = 0;
    // Gives the avatar node for each node of the chain; here the numbers coincide.
    int32_t map[2] = {0, 1};
    AvatarConstant avatar;
    avatar.m_RootMotionSkeleton.Set(chain);
    avatar.m_RootMotionSkeletonIndexCount = 2;
    avatar.m_RootMotionSkeletonIndexArray.Set(map);
    avatar.m_RootMotionBoneIndex = 1;
    // Node 0 is bound to no value. Node 1 has only its position bound, to value 0, and -1 marks
    // what is not animated.
    const BoneBinding nodes[2] = {{-1, -1, -1}, {0, -1, -1}};
    const uint32_t types[] = {kPositionType};
    ValueArrayConstant* constant = BuildValueConstantFromTypes(types, 1, allocator);
    ValueArray* values = NewValueArray(*constant, allocator);
    ValueArray* start = NewValueArray(*constant, allocator);
    ValueArray* stop = NewValueArray(*constant, allocator);
    values->m_PositionValues[0] = math::make4(3.0F, 0.0F, 0.0F, 0.0F);
    start->m_PositionValues[0] = math::make4(3.0F, 0.0F, 0.0F, 0.0F);
    stop->m_PositionValues[0] = math::make4(3.0F, 0.0F, 0.0F, 0.0F);
    ControllerRunWorkspace controller;
    // The reference values at the clip's start and stop are re-expressed too, each under its own
    // motion transform, so all three begin with the same position and end up different.
    controller.m_ReferenceStartValues = start;
    controller.m_ReferenceStopValues = stop;
    AvatarRunWorkspace workspace;
    workspace.m_ControllerWorkspace = &controller;
    workspace.m_RootMotionPoseA = NewSkeletonPose(*chain, allocator);
    workspace.m_RootMotionPoseB = NewSkeletonPose(*chain, allocator);
    ControllerBindingValues bindings;
    bindings.m_Avatar = &avatar;
    bindings.m_NodeBindings = nodes;
    bindings.m_NodeBindingCount = 2;
    RootMotionRecord motion;
    InitRootMotionRecord(motion);
    motion.m_MotionX.t = math::make4(1.0F, 0.0F, 0.0F, 0.0F);
    motion.m_MotionStopX.t = math::make4(0.0F, 0.0F, 2.0F, 0.0F);
    const float half = std::sqrt(0.5F);
    motion.m_MotionStartX.q = math::make4(0.0F, 0.0F, half, half); // 90 degrees about z
    RootMotionFromValues(bindings, motion, *values, workspace);
    // The motion frame stands at x = 1, so the bone at x = 3 is at 2 relative to it.
    EXPECT_NEAR(values->m_PositionValues[0].x, 2.0F, 1e-5F);
    EXPECT_NEAR(stop->m_PositionValues[0].x, 3.0F, 1e-5F);
    // The stop frame stands at z = 2, which leaves x at 3 and moves the bone to z = -2.
    EXPECT_NEAR(stop->m_PositionValues[0].z, -2.0F, 1e-5F);
    EXPECT_NEAR(start->m_PositionValues[0].x, 0.0F, 1e-5F);
    // Seen from a frame turned by 90 degrees about z, the point (3, 0, 0) lies at (0, -3, 0), as
    // the inverse turn is applied.
    EXPECT_NEAR(start->m_PositionValues[0].y, -3.0F, 1e-5F);
}

TEST(LayerEvaluation, FootSpeedsAgainstThePreviousFoot)
{
    RootMotionRecord motion;
    InitRootMotionRecord(motion);
    motion.m_DX.t = math::float4{0.0F, 0.0F, 1.0F, 0.0F};
    HumanGoal goal;
    goal.m_X.t = math::float4{1.0F, 0.0F, 0.0F, 0.0F};
    const float half = std::sqrt(0.5F);
    goal.m_X.q = math::float4{0.0F, half, 0.0F, half}; // 90 degrees about y
    math::xform previous = math::IdentityXform();
    previous.s = math::float4{2.0F, 2.0F, 2.0F, 1.0F};
    float t = 0.0F, q = 0.0F;
    FootSpeeds(motion, goal, previous, 0.5F, t, q);
    // The foot at (1, 0, 0) plus the motion of (0, 0, 1) is (1, 0, 1), of length 1.414. Halved by
    // the scale and divided by the 0.5 time step, this gives a speed of 1.414.
    EXPECT_NEAR(t, std::sqrt(2.0F) / 2.0F / 0.5F, 1e-5F); // (1, 0, 1) halved by the previous scale
    // A quarter turn in 0.5 is an angular speed of about 3.14 radians per unit of time.
    EXPECT_NEAR(q, 3.14159265F / 2.0F / 0.5F, 1e-5F);
    // The same rotation written with the opposite sign.
    goal.m_X.q = math::float4{0.0F, -half, 0.0F, -half};
    FootSpeeds(motion, goal, previous, 0.5F, t, q);
    EXPECT_NEAR(q, 3.14159265F / 2.0F / 0.5F, 1e-5F);
}
} // namespace
} // namespace animator_test
