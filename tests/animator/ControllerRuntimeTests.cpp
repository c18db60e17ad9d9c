// The controller's run memory and workspace, and the frame's state-machine pass: triggers are
// shared by every state machine of the frame and reset after all of them.
#include "tests/animator/StateMachineSupport.h"

#include "Runtime/animator/runtime/ControllerRuntime.h"

using namespace tarvel;

namespace animator_test
{
namespace
{
// The parameter entry and the transition's condition both use this id; they have to agree, or the
// condition would not be tied to the trigger.
constexpr uint32_t kJumpTrigger = 0x4A;
constexpr uint32_t kStateA = 0xA0;
constexpr uint32_t kStateB = 0xB0;

// One state machine that jumps from A to B on the trigger, at once.
void JumpMachine(MachineRig& rig)
{
    rig.Clips({1.0F, 1.0F});
    rig.Parameters({{0x10, kFloatType}, {kJumpTrigger, kTriggerType}});
    TransitionConstant* jump =
        rig.Transition(1, 0.0F, 0.0F, {rig.Condition(kConditionIsTrue, kJumpTrigger, 0, 0)});
    // A state's place in this list is its index: the jump's destination 1 is B, and A at 0 is
    // where the machine starts.
    rig.Machine({rig.State(kStateA, 0, {jump}), rig.State(kStateB, 1, {})});
}

// Two identical machines on two layers, run from one parameter table and one set of run records.
// The constants point at the fixture's own members, so an instance is to be used where it was
// built, not copied.
struct TwoMachineController
{
    MachineRig first, second;
    LayerConstant layers[2];
    OffsetPtr<LayerConstant> layerArray[2];
    OffsetPtr<StateMachineConstant> machineArray[2];
    ControllerConstant controller;
    ValueArrayConstant animated;
    AvatarConstant avatar;
    AnimationSet set;
    ChainedAllocator allocator{16384};
    AvatarFrameInput input;
    AvatarRunMemory* memory = nullptr;
    AvatarRunWorkspace* workspace = nullptr;
    ControllerRunMemory* run = nullptr;

    TwoMachineController()
    {
        JumpMachine(first);
        JumpMachine(second);
        // Layer 0 keeps its default machine index and weight. Layer 1 gets its own, so the weight
        // check on the run records can tell the two layers apart.
        layers[1].m_StateMachineIndex = 1;
        layers[1].m_DefaultWeight = 0.5F;
        for (int i = 0; i < 2; ++i)
            layerArray[i].Set(&layers[i]);
        machineArray[0].Set(first.m_Constant);
        machineArray[1].Set(second.m_Constant);
        controller.m_LayerCount = 2;
        controller.m_LayerArray.Set(layerArray);
        controller.m_StateMachineCount = 2;
        controller.m_StateMachineArray.Set(machineArray);
        // One table serves both machines. This works because JumpMachine declares the same
        // parameters in the same order for each rig, so an index found in the first rig also fits
        // the second.
        controller.m_Values.Set(const_cast<ValueArrayConstant*>(first.m_Scratch->m_Parameters));
        memory = NewAvatarRunMemory(allocator);
        workspace = NewAvatarRunWorkspace(avatar, allocator);
        run = NewControllerRunMemory(controller, avatar, set, animated, allocator);
        // EvaluateStateMachines is handed the avatar's memory and workspace, so the controller's
        // records have to be attached to them before the first frame.
        memory->m_ControllerMemory.Set(run);
        workspace->m_ControllerWorkspace =
            NewControllerRunWorkspace(controller, avatar, set, animated, allocator);
        input.m_DeltaTime = 0.1F;
    }
    StateMachineRunMemory& Machine(int s) { return *run->m_StateMachineMemory[s].Get(); }
    // Returns a reference into the run memory, so a test can raise the trigger and later read what
    // the frame left there. The trigger is stored among the bool values.
    bool& Trigger() { return run->m_Values->m_BoolValues[first.Entry(kJumpTrigger).m_Index]; }
};

TEST(ControllerRuntime, TriggerIsSeenByEveryStateMachineThenReset)
{
    TwoMachineController c;
    // With the trigger down the machine stays at index 0, which shows that the later jump comes
    // from the trigger and not from elapsed time.
    EvaluateStateMachines(&c.avatar, c.input, nullptr, *c.memory, *c.workspace, &c.controller, c.set);
    EXPECT_EQ(c.Machine(0).m_CurrentStateIndex, 0U);
    EXPECT_TRUE(c.workspace->m_IKOnFeet); // the rig's states ask for IK on feet

    c.Trigger() = true;
    // Both jumps and the reset come from this one call. A reset straight after machine 0 would
    // leave machine 1 at index 0.
    EvaluateStateMachines(&c.avatar, c.input, nullptr, *c.memory, *c.workspace, &c.controller, c.set);
    EXPECT_EQ(c.Machine(0).m_CurrentStateIndex, 1U);
    EXPECT_EQ(c.Machine(1).m_CurrentStateIndex, 1U); // still true for the second machine
    EXPECT_FALSE(c.Trigger());
}

TEST(ControllerRuntime, RecordsFollowTheControllerAndAvatar)
{
    TwoMachineController c;
    EXPECT_EQ(c.run->m_LayerWeights[0], 0.0F);
    EXPECT_EQ(c.run->m_LayerWeights[1], 0.5F);
    const InterruptionSnapshot& snapshot = c.run->m_InteruptedTransitionsBlendingStateArray[1];
    EXPECT_FALSE(snapshot.m_DynamicValuesBlending.IsNull());
    EXPECT_TRUE(snapshot.m_MotionBlending.IsNull()); // no human, no root-motion bone
    EXPECT_TRUE(snapshot.m_HumanPoseBlending.IsNull());
    ControllerRunWorkspace& workspace = *c.workspace->m_ControllerWorkspace;
    EXPECT_EQ(workspace.m_StateMachineCount, 2U);
    EXPECT_NE(workspace.m_MotionSetWeights, nullptr);
    EXPECT_TRUE(workspace.m_LayerMotion.IsNull());
    // The count is 1 although both machines have a condition on the trigger, as the controller has
    // a single parameter table.
    EXPECT_EQ(workspace.m_TriggerCount, 1U);

    // No state machines: no per-machine records, no motion-set weights, no trigger flags.
    ControllerConstant empty;
    ControllerRunWorkspace* bare = NewControllerRunWorkspace(empty, c.avatar, c.set, c.animated, c.allocator);
    EXPECT_EQ(bare->m_StateMachineCount, 0U);
    EXPECT_EQ(bare->m_MotionSetWeights, nullptr);
    EXPECT_EQ(bare->m_TriggerConsumed, nullptr);

    // Any root motion gives the records their motion parts.
    AvatarConstant generic;
    // Index 0 is a real bone, so this avatar has root motion but still no human: the motion parts
    // appear while the human pose parts stay null.
    generic.m_RootMotionBoneIndex = 0;
    ControllerRunMemory* memory =
        NewControllerRunMemory(c.controller, generic, c.set, c.animated, c.allocator);
    EXPECT_FALSE(memory->m_InteruptedTransitionsBlendingStateArray[0].m_MotionBlending.IsNull());
    EXPECT_TRUE(memory->m_InteruptedTransitionsBlendingStateArray[0].m_HumanPoseBlending.IsNull());
    // Both free functions have to accept null.
    FreeControllerRunMemory(nullptr, c.allocator);
    FreeControllerRunWorkspace(nullptr, c.allocator);
}
TEST(ControllerRuntime, BuiltControllerNumbersLeavesAcrossLayers)
{
    ChainedAllocator allocator(16384);
    // Each state gets two trees, one for each motion set, and each tree holds a single clip and so
    // a single leaf.
    auto state = [&](uint32_t id)
    {
        BlendTreeConstant* trees[2] = {NewSingleClipBlendTree(id, allocator),
                                       NewSingleClipBlendTree(id + 1, allocator)};
        return NewStateConstant(nullptr, 0, 1.0F, false, false, 0.0F, trees, 2, id, id, 0, true, allocator);
    };
    StateConstant* states[2] = {state(kStateA), state(kStateB)};
    StateMachineConstant* machine = NewStateMachineConstant(states, 2, 0, nullptr, 0, 2, allocator);
    // Layer 1 follows layer 0's state machine with its own motion set; layer 2 has none.
    LayerConstant* layers[3] = {BuildLayerConstant(0, 0, allocator), BuildLayerConstant(0, 1, allocator),
                                BuildLayerConstant(kNoIndex, 0, allocator)};
    EXPECT_TRUE(layers[0]->m_IKPass);
    EXPECT_EQ(layers[0]->m_LayerBlendingMode, 0);
    ControllerConstant* controller =
        BuildControllerConstant(3, layers, 1, &machine, nullptr, nullptr, allocator);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->m_LayerArray[1].Get(), layers[1]);
    EXPECT_EQ(controller->m_StateMachineArray[0].Get(), machine);
    // Leaves are numbered layer by layer, then state by state: layer 0 takes tree 0 of A and B as
    // 0 and 1, and layer 1 takes tree 1 of each as 2 and 3. The layer without a machine adds no
    // numbers.
    EXPECT_EQ(states[0]->m_LeafInfoArray[0].m_IndexOffset, 0U);
    EXPECT_EQ(states[1]->m_LeafInfoArray[0].m_IndexOffset, 1U);
    EXPECT_EQ(states[0]->m_LeafInfoArray[1].m_IndexOffset, 2U);
    EXPECT_EQ(states[1]->m_LeafInfoArray[1].m_IndexOffset, 3U);
}
} // namespace
} // namespace animator_test
