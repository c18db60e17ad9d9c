// State machines: construction of states and run records, exit times, transition timing and
// priority, goto requests, triggers and the automatic weights.
#include <cmath>

#include "tests/animator/StateMachineSupport.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// The first three serve as state ids and the last two as parameter ids.
constexpr uint32_t kA = 0xA0;
constexpr uint32_t kB = 0xB0;
constexpr uint32_t kC = 0xC0;
constexpr uint32_t kJump = 0x1234;
constexpr uint32_t kSpeed = 0x5678;

// Follows one timed transition from start to end. A lasts 2 seconds, so a step of 0.1 advances it
// by 0.05, and against a duration of 0.25 each step adds 0.05 / 0.25 = 0.2 to the blend.
TEST(StateMachineTests, WorkedExampleBlendsFromExitTimeToCompletion)
{
    MachineRig rig;
    rig.Clips({2.0F, 1.0F});
    rig.Parameters({});
    TransitionConstant* toB = rig.Transition(1, 0.25F, 0.1F, {rig.Condition(kConditionExitTime, 0, 0, 0.8F)});
    rig.Machine({rig.State(kA, 0, {toB}), rig.State(kB, 1, {})});

    int startFrame = -1;
    float lastFactor = 0.0F;
    // The loop ends when B becomes current. The limit of 40 frames keeps a transition that never
    // fires from hanging the test.
    for (int frame = 0; frame < 40 && rig.m_Memory->m_CurrentStateIndex == 0; ++frame)
    {
        rig.Step(0.1F);
        const StateMachineFrameOutput& out = *rig.m_Output;
        if (startFrame < 0)
        {
            // A advances by 0.1 s over 2 s per frame until the exit time.
            EXPECT_NEAR(out.m_Current.m_Time, 0.05F * float(frame + 1), 1e-5F);
            if (rig.m_Memory->m_InTransition)
            {
                startFrame = frame;
                EXPECT_NEAR(out.m_Current.m_Time, 0.8F, 1e-5F);
                // The blend does not start at 0: the frame that reaches the exit time already
                // counts one step of 0.2.
                EXPECT_NEAR(out.m_BlendFactor, 0.2F, 1e-4F);
                EXPECT_NEAR(out.m_Next.m_Time, 0.1F, 1e-5F);
                // B enters at its offset of 0.1. Its previous time lies one step of 0.1 earlier,
                // so the first frame covers a full step of B.
                EXPECT_NEAR(out.m_Next.m_PreviousTime, 0.0F, 1e-5F);
                EXPECT_EQ(rig.m_Memory->m_TransitionId, 0u);
            }
        }
        else if (rig.m_Memory->m_CurrentStateIndex == 0)
        {
            // Skipped in the completing frame, where the factor is held at 1 and rounding could
            // make the last increment differ from 0.2.
            EXPECT_NEAR(out.m_BlendFactor - lastFactor, 0.2F, 1e-4F);
            EXPECT_NEAR(out.m_Next.m_Time, 0.1F + 0.1F * float(frame - startFrame), 1e-4F);
        }
        lastFactor = out.m_BlendFactor;
    }
    // Frames count from 0, so frame 15 is the sixteenth step: 16 * 0.05 = 0.8.
    ASSERT_EQ(startFrame, 15);
    // B is current in the frame the transition time reaches 1 (the fifth step of 0.2, give or
    // take the float rounding of the exit-time excess), keeping its own time.
    EXPECT_EQ(rig.m_Memory->m_CurrentStateIndex, 1u);
    EXPECT_FALSE(rig.m_Memory->m_InTransition);
    EXPECT_FLOAT_EQ(rig.m_Output->m_BlendFactor, 1.0F);
    EXPECT_GE(lastFactor, 1.0F);
    // In the completing frame B is still reported as the next state. Five frames of blending put
    // it at 0.1 + 4 * 0.1 = 0.5, and the tolerance leaves room for one more frame.
    const float bTime = rig.m_Output->m_Next.m_Time;
    EXPECT_NEAR(bTime, 0.5F, 0.1001F);
    // The run memory takes over B's time, so the step below goes on from there instead of
    // restarting B.
    EXPECT_FLOAT_EQ(rig.m_Memory->m_CurrentStatePreviousTime, bTime);
    rig.Step(0.1F);
    EXPECT_NEAR(rig.m_Output->m_Current.m_Time, bTime + 0.1F, 1e-5F);
    // With no transition running, the next side must list no clips, or the old blend would go on
    // contributing.
    EXPECT_EQ(rig.m_Output->m_Next.m_ClipLists[0].m_Count, 0u);
}

TEST(StateMachineTests, ExitTimeCrossings)
{
    struct Case
    {
        float exitTime, previous, time;
        bool passes;
        // How far the new time lies past the crossing; compared only for cases that pass.
        float excess;
    };
    const Case cases[] = {
        {0.75F, 0.70F, 0.80F, true, 0.05F}, {0.02F, 1.95F, 2.05F, true, 0.03F},
        {0.97F, 1.95F, 2.05F, true, 0.08F}, {0.75F, 0.80F, 0.90F, false, 0.0F},
        {2.5F, 2.45F, 2.55F, true, 0.05F},  {2.5F, 2.55F, 2.65F, false, 0.0F},
        {2.5F, 3.45F, 3.55F, false, 0.0F},
    };
    for (const Case& c : cases)
    {
        float excess = 0.0F;
        EXPECT_EQ(ExitTimeReached(c.exitTime, c.previous, c.time, excess), c.passes)
            << c.exitTime << " from " << c.previous << " to " << c.time;
        if (c.passes)
        {
            EXPECT_NEAR(excess, c.excess, 1e-4F) << c.exitTime;
        }
    }
}

// Evaluates single conditions directly, without stepping a machine.
TEST(StateMachineTests, ConditionsByModeAndParameterType)
{
    MachineRig rig;
    rig.Parameters({{kSpeed, kFloatType}, {kJump, kTriggerType}, {0x77, kIntType}});
    rig.SetFloat(kSpeed, 0.7F);
    rig.Values().m_IntValues[rig.Entry(0x77).m_Index] = 3;
    ConditionContext context;
    context.m_Values = &rig.Values();
    struct Case
    {
        uint32_t mode, id;
        float threshold;
        bool passes;
    };
    // Comparison is strict, so 0.7 is not above 0.7. An integer can be compared with a fractional
    // threshold: 3 is above 2.5. The unknown id 0x999 and the trigger used with kConditionAbove
    // fail even against -1, which a default value of 0 would pass, so they are refused rather than
    // read as 0. Modes 0 and 8 pass for no value here.
    const Case cases[] = {
        {kConditionAbove, kSpeed, 0.5F, true},
        {kConditionAbove, kSpeed, 0.7F, false},
        {kConditionBelow, kSpeed, 0.8F, true},
        {kConditionAbove, 0x77, 2.5F, true},
        {kConditionIntEquals, 0x77, 3.0F, true},
        {kConditionIntDiffers, 0x77, 3.0F, false},
        {kConditionIsTrue, kJump, 0.0F, false},
        {kConditionIsFalse, kJump, 0.0F, true},
        {kConditionAbove, 0x999, -1.0F, false},
        {kConditionAbove, kJump, -1.0F, false},
        {0, kSpeed, 0.0F, false},
        {8, kSpeed, 0.0F, false},
    };
    // No states are needed. The call creates the scratch, from which the loop takes the parameter
    // table.
    rig.Machine({});
    for (const Case& c : cases)
    {
        // Each case gets a transition with just this condition, so the result is that of the
        // condition alone.
        TransitionConstant* t = rig.Transition(0, 0, 0, {rig.Condition(c.mode, c.id, c.threshold, 0)});
        EXPECT_EQ(TestTransitionConditions(*t, context, rig.m_Scratch->m_Parameters).m_Pass, c.passes)
            << "mode " << c.mode << " id " << c.id;
    }
    // A transition with no conditions never passes.
    EXPECT_FALSE(
        TestTransitionConditions(*rig.Transition(0, 0, 0, {}), context, rig.m_Scratch->m_Parameters).m_Pass);
}

// A duration of 0 must not be divided by: the transition starts and completes within one step.
TEST(StateMachineTests, ZeroDurationTransitionCompletesAndResetsItsTrigger)
{
    MachineRig rig;
    rig.Clips({1.0F, 1.0F});
    rig.Parameters({{kSpeed, kFloatType}, {kJump, kTriggerType}});
    TransitionConstant* jump = rig.Transition(1, 0.0F, 0.0F, {rig.Condition(kConditionIsTrue, kJump, 0, 0)});
    rig.Machine({rig.State(kA, 0, {jump}), rig.State(kB, 1, {})});
    rig.Step(0.1F);
    EXPECT_EQ(rig.m_Memory->m_CurrentStateIndex, 0u);
    // The trigger is not set yet, so the step must neither leave A nor mark a reset.
    EXPECT_EQ(rig.m_TriggerResets[rig.Entry(kJump).m_Index], 0);

    rig.SetBool(kJump, true);
    rig.Step(0.1F);
    // The step that takes the transition reports B at full weight, with no partly blended frame
    // before it.
    EXPECT_FLOAT_EQ(rig.m_Output->m_BlendFactor, 1.0F);
    EXPECT_EQ(rig.m_Memory->m_CurrentStateIndex, 1u);
    EXPECT_FALSE(rig.m_Memory->m_InTransition);
    // The step only marks the trigger's slot; it is this mark that the test reads.
    EXPECT_EQ(rig.m_TriggerResets[rig.Entry(kJump).m_Index], 1);
}

// Each step adds 0.1 / 0.25 = 0.4, so the blend stands at 0.4 and 0.8 and completes in the third
// step. A trigger marked at the start would already show after the first step.
TEST(StateMachineTests, TriggerOfTimedTransitionResetsOnlyOnCompletion)
{
    MachineRig rig;
    rig.Clips({1.0F, 1.0F});
    rig.Parameters({{kJump, kTriggerType}});
    TransitionConstant* jump = rig.Transition(1, 0.25F, 0.0F, {rig.Condition(kConditionIsTrue, kJump, 0, 0)});
    rig.Machine({rig.State(kA, 0, {jump}), rig.State(kB, 1, {})});
    rig.SetBool(kJump, true);
    rig.Step(0.1F);
    EXPECT_TRUE(rig.m_Memory->m_InTransition);
    EXPECT_EQ(rig.m_TriggerResets[rig.Entry(kJump).m_Index], 0);
    rig.Step(0.1F);
    rig.Step(0.1F);
    EXPECT_EQ(rig.m_Memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(rig.m_TriggerResets[rig.Entry(kJump).m_Index], 1);
}

// Any-state transitions are tested before the state's own, and within each list the lowest index
// wins.
TEST(StateMachineTests, TransitionPriority)
{
    struct Case
    {
        const char* what;
        // With firstToSelf the first any-state transition leads to state 0, which is the current
        // one.
        bool anyFirstPasses, anySecondPasses, statePasses, firstToSelf;
        // Any-state transitions report 20000 plus their index, so they cannot be confused with a
        // state's own, which report the plain index.
        uint32_t expectedId, expectedDestination;
    };
    const Case cases[] = {
        {"lower any-state index wins", true, true, true, false, 20000, 1},
        {"any-state beats state transitions", false, true, true, false, 20001, 2},
        {"state transition when no any-state passes", false, false, true, false, 0, 1},
        {"a transition to the current state without self is skipped", true, true, false, true, 20001, 2},
    };
    for (const Case& c : cases)
    {
        // A new rig for each case, so no running transition carries over from the one before.
        MachineRig rig;
        rig.Clips({1.0F, 1.0F, 1.0F});
        rig.Parameters({{0x1, kBoolType}, {0x2, kBoolType}, {0x3, kBoolType}});
        rig.SetBool(0x1, c.anyFirstPasses);
        rig.SetBool(0x2, c.anySecondPasses);
        rig.SetBool(0x3, c.statePasses);
        // The last argument forbids a transition to the current state. When the destination is 0
        // the passing condition is therefore ignored and the second any-state transition gets its
        // turn.
        TransitionConstant* any0 = rig.Transition(c.firstToSelf ? 0 : 1, 0.5F, 0,
                                                  {rig.Condition(kConditionIsTrue, 0x1, 0, 0)}, false, false);
        TransitionConstant* any1 = rig.Transition(2, 0.5F, 0, {rig.Condition(kConditionIsTrue, 0x2, 0, 0)});
        TransitionConstant* own = rig.Transition(1, 0.5F, 0, {rig.Condition(kConditionIsTrue, 0x3, 0, 0)});
        rig.Machine({rig.State(kA, 0, {own}), rig.State(kB, 1, {}), rig.State(kC, 2, {})}, {any0, any1});
        rig.Step(0.1F);
        EXPECT_TRUE(rig.m_Memory->m_InTransition) << c.what;
        EXPECT_EQ(rig.m_Memory->m_TransitionId, c.expectedId) << c.what;
        EXPECT_EQ(rig.m_Memory->m_NextStateIndex, c.expectedDestination) << c.what;
    }
}

// A running transition gives way to one earlier in the list unless it is atomic. Both runs use the
// same machine and differ only in that flag.
TEST(StateMachineTests, InterruptionByHigherPriorityUnlessAtomic)
{
    for (bool atomic : {false, true})
    {
        MachineRig rig;
        rig.Clips({1.0F, 1.0F, 1.0F});
        rig.Parameters({{0x1, kBoolType}, {0x2, kBoolType}});
        TransitionConstant* first = rig.Transition(1, 0.5F, 0, {rig.Condition(kConditionIsTrue, 0x1, 0, 0)});
        TransitionConstant* second =
            rig.Transition(2, 0.5F, 0, {rig.Condition(kConditionIsTrue, 0x2, 0, 0)}, atomic);
        rig.Machine({rig.State(kA, 0, {first, second}), rig.State(kB, 1, {}), rig.State(kC, 2, {})});
        // Only the second condition holds at first, so the lower-priority transition starts and
        // stands at 0.1 / 0.5 = 0.2 when the first one becomes possible.
        rig.SetBool(0x2, true);
        rig.Step(0.1F);
        ASSERT_EQ(rig.m_Memory->m_TransitionId, 1u);
        rig.SetBool(0x1, true);
        rig.Step(0.1F);
        EXPECT_EQ(rig.m_Memory->m_TransitionId, atomic ? 1u : 0u) << atomic;
        // The flag tells a blend that replaced another from one that started out of a plain state.
        EXPECT_EQ(rig.m_Memory->m_InInterruptedTransition, !atomic) << atomic;
        // An interruption changes the target, not the origin: A stays current until some
        // transition completes.
        EXPECT_EQ(rig.m_Memory->m_CurrentStateIndex, 0u);
    }
}

// Requests a state by id instead of through a transition. The test raises m_ActiveGotoState by
// hand, and the machine lowers it once the request is taken up.
TEST(StateMachineTests, GotoRequests)
{
    MachineRig rig;
    rig.Clips({2.0F, 1.0F});
    rig.Parameters({});
    rig.Machine({rig.State(kA, 0, {}), rig.State(kB, 1, {})});
    rig.Step(0.1F);

    // An unknown id stays pending and changes nothing.
    rig.m_Memory->m_ActiveGotoState = true;
    rig.m_Request.m_StateID = 0xDEAD;
    rig.Step(0.1F);
    rig.Step(0.1F);
    EXPECT_TRUE(rig.m_Memory->m_ActiveGotoState);
    EXPECT_FALSE(rig.m_Memory->m_InTransition);
    // A keeps playing while the request waits: three steps of 0.05 give 0.15.
    EXPECT_NEAR(rig.m_Output->m_Current.m_Time, 0.15F, 1e-5F);

    // The flag is still up from the unknown id, so changing the request is enough to have it taken
    // up.
    rig.m_Request.m_StateID = kB;
    rig.m_Request.m_NormalizedTime = 0.3F;
    rig.m_Request.m_TransitionDuration = 0.5F;
    rig.m_Request.m_TransitionTime = 0.0F;
    rig.Step(0.1F);
    EXPECT_FALSE(rig.m_Memory->m_ActiveGotoState);
    EXPECT_EQ(rig.m_Memory->m_TransitionId, kGotoTransitionId);
    // B starts at the requested 0.3 and advances within the same step by 0.1 over its length of 1
    // second.
    EXPECT_NEAR(rig.m_Output->m_Next.m_Time, 0.4F, 1e-5F);
    // As with ordinary transitions, the duration is measured in the state being left: A advances
    // 0.05, and 0.05 / 0.5 = 0.1.
    EXPECT_NEAR(rig.m_Output->m_BlendFactor, 0.1F, 1e-5F);
    rig.Step(0.1F);
    EXPECT_NEAR(rig.m_Output->m_BlendFactor, 0.2F, 1e-5F);
}

TEST(StateMachineTests, StatesWithoutClipsAndWithoutStates)
{
    MachineRig rig;
    rig.Clips({0.0F});
    rig.Parameters({});
    rig.Machine({});
    // A value that the step has to overwrite; otherwise the 0 expected below could be left over
    // from creation.
    rig.m_Memory->m_MotionSetAutoWeightArray[0] = 7.0F;
    rig.Step(0.1F);
    EXPECT_FLOAT_EQ(rig.m_Memory->m_MotionSetAutoWeightArray[0], 0.0F);
    EXPECT_FLOAT_EQ(rig.m_Output->m_BlendFactor, 0.0F);
    EXPECT_EQ(rig.m_Output->m_Current.m_ClipLists[0].m_Count, 0u);

    // Speed 0 over a clip of length 0 keeps the time at 0; speed 1 over it advances by raw delta time.
    for (float speed : {0.0F, 1.0F})
    {
        MachineRig still;
        still.Clips({0.0F});
        still.Parameters({});
        still.Machine({still.State(kA, 0, {}, speed)});
        still.Step(0.25F);
        still.Step(0.25F);
        EXPECT_FLOAT_EQ(still.m_Output->m_Current.m_Time, speed == 0.0F ? 0.0F : 0.5F) << speed;
        // Dividing a zero advance by a zero length would give NaN, which would stay in the
        // accumulated time from then on.
        EXPECT_FALSE(std::isnan(still.m_Output->m_Current.m_Time));
    }
}

// The sign of the speed goes into the clip's reverse flag, while the state's own time still runs
// forward: one step gives 0.1, not -0.1.
TEST(StateMachineTests, NegativeSpeedReversesClips)
{
    MachineRig rig;
    rig.Clips({1.0F});
    rig.Parameters({});
    rig.Machine({rig.State(kA, 0, {}, -1.0F)});
    rig.Step(0.1F);
    const MotionSetClipList& list = rig.m_Output->m_Current.m_ClipLists[0];
    ASSERT_EQ(list.m_Count, 1u);
    EXPECT_TRUE(list.m_Reverse[0]);
    EXPECT_EQ(list.m_ClipIndex[0], 0);
    EXPECT_NEAR(rig.m_Output->m_Current.m_Time, 0.1F, 1e-6F);
    EXPECT_FLOAT_EQ(rig.m_Memory->m_MotionSetAutoWeightArray[0], 1.0F);
}

TEST(StateMachineTests, StateConstantIndexesTreesByMotionSet)
{
    MachineRig rig;
    BlendTreeConstant* first = NewSingleClipBlendTree(11, rig.Allocator());
    BlendTreeConstant* third = NewSingleClipBlendTree(33, rig.Allocator());
    // The middle motion set has no tree. Trees are stored without gaps, and an index array leads
    // from motion set to tree: 0, -1, 1.
    BlendTreeConstant* trees[3] = {first, nullptr, third};
    StateConstant* state =
        NewStateConstant(nullptr, 0, 1.0F, true, false, 0.0F, trees, 3, 5, 6, 0, true, rig.Allocator());
    EXPECT_EQ(state->m_BlendTreeConstantIndexArray[0], 0);
    EXPECT_EQ(state->m_BlendTreeConstantIndexArray[1], -1);
    EXPECT_EQ(state->m_BlendTreeConstantIndexArray[2], 1);
    EXPECT_EQ(state->m_BlendTreeConstantCount, 2u);
    EXPECT_EQ(state->m_BlendTreeConstantArray[0].Get(), first);
    EXPECT_EQ(state->m_BlendTreeConstantArray[1].Get(), third);
    // Leaf information is not packed like the trees: it keeps one record per motion set, so the
    // third tree's id 33 is found at index 2 and the gap has a count of 0.
    EXPECT_EQ(state->m_LeafInfoArray[1].m_IDCount, 0u);
    ASSERT_EQ(state->m_LeafInfoArray[2].m_IDCount, 1u);
    EXPECT_EQ(state->m_LeafInfoArray[2].m_IDArray[0], 33u);
    EXPECT_EQ(StateBlendTree(*state, 1), nullptr);
    EXPECT_EQ(StateBlendTree(*state, 2), third);

    // With no tree in either motion set the array itself is null, not merely empty.
    BlendTreeConstant* none[2] = {nullptr, nullptr};
    StateConstant* empty =
        NewStateConstant(nullptr, 0, 1.0F, true, false, 0.0F, none, 2, 1, 1, 0, true, rig.Allocator());
    EXPECT_EQ(empty->m_BlendTreeConstantCount, 0u);
    EXPECT_TRUE(empty->m_BlendTreeConstantArray.IsNull());
    StateMachineConstant* machine = NewStateMachineConstant(&empty, 1, 0, nullptr, 0, 2, rig.Allocator());
    // No trees means no nodes, so the work arrays below stay null although there is a scratch for
    // each of the two motion sets.
    EXPECT_EQ(StateMachineNodeCapacity(*machine), 0u);
    StateMachineScratch* scratch = NewStateMachineScratch(*machine, 4, rig.Allocator());
    ASSERT_EQ(scratch->m_Workspace->m_MotionSetCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(scratch->m_Workspace->m_Scratches[i]->m_NodeWeights, nullptr);
        EXPECT_EQ(scratch->m_Workspace->m_Scratches[i]->m_ChildWeights, nullptr);
        EXPECT_EQ(scratch->m_Workspace->m_Scratches[i]->m_Points, nullptr);
    }
    StateMachineRunMemory* memory = NewStateMachineRunMemory(*machine, rig.Allocator());
    EXPECT_EQ(memory->m_MotionSetCount, 2u);
    // A leaf capacity of 0 likewise leaves the clip list arrays null.
    StateMachineFrameOutput* output = NewStateMachineFrameOutput(*machine, 0, rig.Allocator());
    EXPECT_EQ(output->m_Current.m_ClipLists[1].m_Weight, nullptr);
}

TEST(StateMachineTests, RunRecordsFreeThroughTheirAllocator)
{
    MachineRig rig;
    rig.Clips({1.0F});
    BlendTreeConstant* tree = NewSingleClipBlendTree(100, rig.Allocator());
    StateConstant* state =
        NewStateConstant(nullptr, 0, 1.0F, true, false, 0.0F, &tree, 1, 1, 1, 0, true, rig.Allocator());
    StateMachineConstant* machine = NewStateMachineConstant(&state, 1, 0, nullptr, 0, 1, rig.Allocator());
    // The run records come from their own heap and must go back to the same one. The constants
    // stay with the rig's allocator.
    memory::TarvelAllocator heap(0);
    StateMachineRunMemory* memory = NewStateMachineRunMemory(*machine, heap);
    StateMachineScratch* scratch = NewStateMachineScratch(*machine, 2, heap);
    StateMachineFrameOutput* output = NewStateMachineFrameOutput(*machine, 2, heap);
    // This capacity follows the tree, which holds a single clip, and not the leaf capacity of 2
    // passed in.
    EXPECT_EQ(scratch->m_Workspace->m_Scratches[0]->m_Capacity, 1u);
    FreeStateMachineFrameOutput(output, heap);
    FreeStateMachineScratch(scratch, heap);
    FreeStateMachineRunMemory(memory, heap);
    // Each free function must accept null.
    FreeStateMachineFrameOutput(nullptr, heap);
    FreeStateMachineScratch(nullptr, heap);
    FreeStateMachineRunMemory(nullptr, heap);
}
// The scratch and output records hold pointers: each is carved at its own alignment, even from an
// arena whose cursor stands at a 4-byte offset.
TEST(StateMachineTests, ScratchAndOutputRecordsAreCarvedAtTheirAlignment)
{
    MachineRig rig;
    rig.Clips({1.0F});
    BlendTreeConstant* tree = NewSingleClipBlendTree(100, rig.Allocator());
    StateConstant* state =
        NewStateConstant(nullptr, 0, 1.0F, true, false, 0.0F, &tree, 1, 1, 1, 0, true, rig.Allocator());
    StateMachineConstant* machine = NewStateMachineConstant(&state, 1, 0, nullptr, 0, 2, rig.Allocator());
    // The arena is aligned to 16, so starting 4 bytes in puts the first free byte at an offset
    // that does not suit a record with 8-byte pointers. Without padding, the checks below would
    // fail.
    alignas(16) static unsigned char arena[16384];
    memory::InPlaceAllocator place(arena + 4, sizeof(arena) - 4);
    StateMachineScratch* scratch = NewStateMachineScratch(*machine, 2, place);
    StateMachineFrameOutput* output = NewStateMachineFrameOutput(*machine, 2, place);
    // Stops here on null, because the checks below read through both pointers.
    ASSERT_NE(nullptr, scratch);
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(scratch) % alignof(StateMachineScratch));
    // The nested records are checked as well, since an aligned outer record says nothing about
    // where the following ones are placed.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(scratch->m_Workspace) % alignof(BlendTreeWorkspaceSet));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(output) % alignof(StateMachineFrameOutput));
    for (const EvaluatedState* side : {&output->m_Current, &output->m_Next})
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(side->m_ClipLists) % alignof(MotionSetClipList));
}
} // namespace
} // namespace animator_test
