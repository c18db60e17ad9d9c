/*
 * Builds, frees and drives the controller's share of the animator runtime. The run memory carries
 * state between frames, while the workspace holds buffers that are overwritten during each
 * evaluation; both are sized from the controller, the avatar and the clip set, so they fit only
 * the ones they were made for. EvaluateStateMachines joins the two: it turns layers and parameters
 * into one input per state machine, advances the machine into its workspace output, and clears
 * used triggers at the end. The allocating functions give up only when their outermost block
 * fails; a failed inner block leaves a null pointer or a zero count, which the code that uses it
 * has to check.
 */
#include "Runtime/animator/runtime/ControllerRuntime.h"

#include <cstring>
#include <new>

namespace tarvel
{
namespace
{
// Returns null both for a count of 0 and for a failed allocation, so callers can't tell the two
// apart from the pointer alone. No constructor runs: a type whose defaults aren't all zero bits
// needs a placement new afterwards.
template <class T> T* NewZeroed(memory::Allocator& allocator, size_t count, size_t alignment = alignof(T))
{
    if (count == 0)
        return nullptr;
    void* block = allocator.Allocate(sizeof(T) * count, alignment);
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}

// Gives back the raw block without running a destructor, matching NewZeroed. Anything the object
// points to must have been freed before.
template <class T> void Release(T* pointer, memory::Allocator& allocator)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}

bool HasHuman(const AvatarConstant& avatar)
{
    return avatar.IsHuman();
}

// A human counts even without a root motion bone, because its motion comes from the body rather
// than from one bone.
bool HasRootMotion(const AvatarConstant& avatar)
{
    return HasHuman(avatar) || avatar.m_RootMotionBoneIndex != -1;
}

RootMotionRecord* NewMotionRecord(memory::Allocator& allocator)
{
    RootMotionRecord* record = NewZeroed<RootMotionRecord>(allocator, 1);
    if (record != nullptr)
        InitRootMotionRecord(*record);
    return record;
}

HumanPose* NewPose(memory::Allocator& allocator)
{
    HumanPose* pose = NewZeroed<HumanPose>(allocator, 1);
    // Zeroing comes first and construction second, so the pose's own defaults win over the zero
    // fill.
    if (pose != nullptr)
        new (pose) HumanPose();
    return pose;
}

// Bool and trigger parameters are counted together, because the consumed flags are indexed like
// m_BoolValues. Two bools, one trigger and three floats give 3.
uint32_t TriggerCount(const ValueArrayConstant* parameters)
{
    uint32_t count = 0;
    if (parameters != nullptr)
        for (uint32_t i = 0; i < parameters->m_Count; ++i)
            if (parameters->m_ValueArray[i].m_Type == kBoolType ||
                parameters->m_ValueArray[i].m_Type == kTriggerType)
                ++count;
    return count;
}

// One weight buffer serves all state machines in turn, so it needs room for the largest motion set
// count and not for the sum. Machines with 1, 4 and 2 sets need 4 floats.
uint32_t LargestMotionSetCount(const ControllerConstant& controller)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < controller.m_StateMachineCount; ++s)
    {
        const StateMachineConstant* machine = controller.m_StateMachineArray[s].Get();
        if (machine != nullptr && machine->m_MotionSetCount > largest)
            largest = machine->m_MotionSetCount;
    }
    return largest;
}
} // namespace

LayerConstant* BuildLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex,
                                  memory::Allocator& allocator)
{
    LayerConstant* layer = NewZeroed<LayerConstant>(allocator, 1);
    if (layer == nullptr)
        return nullptr;
    // Construction resets the fields to their defaults, so the explicit settings have to follow
    // it.
    new (layer) LayerConstant();
    layer->m_LayerBlendingMode = kLayerOverride;
    layer->m_IKPass = true;
    layer->m_SyncedLayerAffectsTiming = false;
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

// The controller stores the given pointers and copies none of the objects behind them, so layers,
// state machines and values must outlive it. It also writes leaf offsets into the state machines'
// states.
ControllerConstant* BuildControllerConstant(uint32_t layerCount, LayerConstant* const* layers,
                                            uint32_t stateMachineCount,
                                            StateMachineConstant* const* stateMachines,
                                            ValueArrayConstant* values, ValueArray* defaultValues,
                                            memory::Allocator& allocator)
{
    ControllerConstant* controller = NewZeroed<ControllerConstant>(allocator, 1);
    if (controller == nullptr)
        return nullptr;
    new (controller) ControllerConstant();
    OffsetPtr<LayerConstant>* layerArray = NewZeroed<OffsetPtr<LayerConstant>>(allocator, layerCount);
    OffsetPtr<StateMachineConstant>* machineArray =
        NewZeroed<OffsetPtr<StateMachineConstant>>(allocator, stateMachineCount);
    // The count follows the array: if the allocation failed it becomes 0, and the loops below
    // never touch the null array.
    controller->m_LayerCount = layerArray != nullptr ? layerCount : 0;
    controller->m_LayerArray.Set(layerArray);
    for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
        layerArray[i].Set(layers[i]);
    controller->m_StateMachineCount = machineArray != nullptr ? stateMachineCount : 0;
    controller->m_StateMachineArray.Set(machineArray);
    for (uint32_t s = 0; s < controller->m_StateMachineCount; ++s)
        machineArray[s].Set(stateMachines[s]);
    controller->m_Values.Set(values);
    controller->m_DefaultValues.Set(defaultValues);

    // The counter runs on across layers and states and is never reset. If the first layer's states
    // have 3 and 2 leaves, they start at 0 and 3, and the next layer's first state starts at 5.
    uint32_t counter = 0;
    for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
    {
        const LayerConstant* layer = layers[i];
        if (layer == nullptr || layer->m_StateMachineIndex == kNoIndex ||
            layer->m_StateMachineIndex >= controller->m_StateMachineCount)
            continue;
        const StateMachineConstant* machine = stateMachines[layer->m_StateMachineIndex];
        for (uint32_t k = 0; machine != nullptr && k < machine->m_StateConstantCount; ++k)
        {
            StateConstant* state = machine->m_StateConstantArray[k].Get();
            const uint32_t m = layer->m_StateMachineMotionSetIndex;
            // A state without a blend tree for this layer's motion set has no leaves to number and
            // uses up no indices.
            if (state == nullptr || m >= state->m_BlendTreeCount || state->m_LeafInfoArray.IsNull())
                continue;
            LeafInfoConstant& leaves = state->m_LeafInfoArray[m];
            leaves.m_IndexOffset = counter;
            counter += leaves.m_IDCount;
        }
    }
    return controller;
}

// Everything a transition snapshot may need is allocated here, for each layer, because an
// interruption can happen in any later frame. Motion and pose buffers exist only when the avatar
// can fill them.
ControllerRunMemory* NewControllerRunMemory(const ControllerConstant& controller,
                                            const AvatarConstant& avatar, const AnimationSet&,
                                            const ValueArrayConstant& animatedValues,
                                            memory::Allocator& allocator)
{
    ControllerRunMemory* memory = NewZeroed<ControllerRunMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    // The counts are stored even when the matching array couldn't be allocated.
    // FreeControllerRunMemory therefore tests the array pointer as well as the count.
    memory->m_StateMachineCount = controller.m_StateMachineCount;
    OffsetPtr<StateMachineRunMemory>* machines =
        NewZeroed<OffsetPtr<StateMachineRunMemory>>(allocator, controller.m_StateMachineCount);
    memory->m_StateMachineMemory.Set(machines);
    for (uint32_t s = 0; machines != nullptr && s < controller.m_StateMachineCount; ++s)
        if (const StateMachineConstant* machine = controller.m_StateMachineArray[s].Get())
            machines[s].Set(NewStateMachineRunMemory(*machine, allocator));

    memory->m_LayerCount = controller.m_LayerCount;
    InterruptionSnapshot* snapshots = NewZeroed<InterruptionSnapshot>(allocator, controller.m_LayerCount);
    memory->m_InteruptedTransitionsBlendingStateArray.Set(snapshots);
    float* weights = NewZeroed<float>(allocator, controller.m_LayerCount);
    memory->m_LayerWeights.Set(weights);
    for (uint32_t i = 0; snapshots != nullptr && i < controller.m_LayerCount; ++i)
    {
        InterruptionSnapshot& snapshot = snapshots[i];
        snapshot.m_DynamicValuesBlending.Set(NewValueArray(animatedValues, allocator));
        snapshot.m_DynamicValuesBlendingMask.Set(NewValueMask(animatedValues, allocator));
        if (HasRootMotion(avatar))
            snapshot.m_MotionBlending.Set(NewMotionRecord(allocator));
        if (HasHuman(avatar))
            snapshot.m_HumanPoseBlending.Set(NewPose(allocator));
        const LayerConstant* layer = controller.m_LayerArray[i].Get();
        if (weights != nullptr && layer != nullptr)
            weights[i] = layer->m_DefaultWeight;
    }
    // Parameters start from the controller's defaults where it has them, and otherwise stay as
    // NewValueArray made them.
    if (const ValueArrayConstant* parameters = controller.m_Values.Get())
    {
        ValueArray* values = NewValueArray(*parameters, allocator);
        if (values != nullptr && !controller.m_DefaultValues.IsNull())
            AssignValueArray(*controller.m_DefaultValues, *values);
        memory->m_Values.Set(values);
    }
    return memory;
}

// Works from the inside out: the snapshot and machine arrays are still read to find their
// contents, so they go after those contents, and the block holding all pointers and counts goes
// last.
void FreeControllerRunMemory(ControllerRunMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    InterruptionSnapshot* snapshots = memory->m_InteruptedTransitionsBlendingStateArray.Get();
    // The null test covers a run memory whose snapshot array was never allocated although its
    // layer count is set.
    for (uint32_t i = 0; snapshots != nullptr && i < memory->m_LayerCount; ++i)
    {
        if (ValueArray* values = snapshots[i].m_DynamicValuesBlending.Get())
            FreeValueArray(values, allocator);
        if (ValueMask* mask = snapshots[i].m_DynamicValuesBlendingMask.Get())
            FreeValueMask(mask, allocator);
        Release(snapshots[i].m_MotionBlending.Get(), allocator);
        Release(snapshots[i].m_HumanPoseBlending.Get(), allocator);
    }
    OffsetPtr<StateMachineRunMemory>* machines = memory->m_StateMachineMemory.Get();
    for (uint32_t s = 0; machines != nullptr && s < memory->m_StateMachineCount; ++s)
        FreeStateMachineRunMemory(machines[s].Get(), allocator);
    if (ValueArray* values = memory->m_Values.Get())
        FreeValueArray(values, allocator);
    Release(snapshots, allocator);
    Release(memory->m_LayerWeights.Get(), allocator);
    Release(machines, allocator);
    allocator.Deallocate(memory);
}

// A slot is one index used across parallel arrays: the values, motion, pose and weight of a single
// evaluated clip. Human avatars get motion records even if withMotion is false, because their
// clips yield both.
ClipSlots* NewClipSlots(uint32_t clipCount, const ValueArrayConstant& animatedValues, bool withMotion,
                        bool withHuman, memory::Allocator& allocator)
{
    ClipSlots* slots = NewZeroed<ClipSlots>(allocator, 1);
    if (slots == nullptr)
        return nullptr;
    slots->m_Values = NewZeroed<ValueArray*>(allocator, clipCount);
    slots->m_Weights = NewZeroed<float>(allocator, clipCount);
    if (withMotion || withHuman)
        slots->m_Motion = NewZeroed<RootMotionRecord*>(allocator, clipCount);
    if (withHuman)
        slots->m_Poses = NewZeroed<HumanPose*>(allocator, clipCount);
    // Values and weights are needed by every slot, so without either array the capacity is 0 and
    // nothing is evaluated. Motion and poses are optional and don't affect the capacity.
    slots->m_Capacity = slots->m_Values != nullptr && slots->m_Weights != nullptr ? clipCount : 0;
    for (uint32_t k = 0; k < slots->m_Capacity; ++k)
    {
        slots->m_Values[k] = NewValueArray(animatedValues, allocator);
        if (slots->m_Motion != nullptr)
            slots->m_Motion[k] = NewMotionRecord(allocator);
        if (slots->m_Poses != nullptr)
            slots->m_Poses[k] = NewPose(allocator);
    }
    return slots;
}

void FreeClipSlots(ClipSlots* slots, memory::Allocator& allocator)
{
    if (slots == nullptr)
        return;
    // m_Capacity also bounds the filling loop in NewClipSlots, so with a capacity of 0 there are
    // no inner objects to free, and m_Values isn't read when it is null.
    for (uint32_t k = 0; k < slots->m_Capacity; ++k)
    {
        if (slots->m_Values[k] != nullptr)
            FreeValueArray(slots->m_Values[k], allocator);
        if (slots->m_Motion != nullptr)
            Release(slots->m_Motion[k], allocator);
        if (slots->m_Poses != nullptr)
            Release(slots->m_Poses[k], allocator);
    }
    Release(slots->m_Values, allocator);
    Release(slots->m_Motion, allocator);
    Release(slots->m_Poses, allocator);
    Release(slots->m_Weights, allocator);
    allocator.Deallocate(slots);
}

ClipPlaybackRecord* NewClipPlaybackRecords(uint32_t count, memory::Allocator& allocator)
{
    ClipPlaybackRecord* records = NewZeroed<ClipPlaybackRecord>(allocator, count);
    // The records need construction because their clip and layer ids default to -1, while zeroed
    // memory would name clip 0 on layer 0.
    for (uint32_t i = 0; records != nullptr && i < count; ++i)
        new (&records[i]) ClipPlaybackRecord();
    return records;
}

// Each size here is an upper bound for a whole frame, so evaluation can reuse the buffers without
// growing them. The workspace keeps nothing that has to survive the frame apart from the
// allocations themselves.
ControllerRunWorkspace* NewControllerRunWorkspace(const ControllerConstant& controller,
                                                  const AvatarConstant& avatar, const AnimationSet& set,
                                                  const ValueArrayConstant& animatedValues,
                                                  memory::Allocator& allocator)
{
    ControllerRunWorkspace* workspace = NewZeroed<ControllerRunWorkspace>(allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    new (workspace) ControllerRunWorkspace();
    const uint32_t machines = controller.m_StateMachineCount;
    workspace->m_Scratches = NewZeroed<StateMachineScratch*>(allocator, machines);
    workspace->m_Outputs = NewZeroed<StateMachineFrameOutput*>(allocator, machines);
    // Both arrays are indexed by the same count, so losing either one disables the state machine
    // pass instead of leaving half of it usable.
    workspace->m_StateMachineCount =
        workspace->m_Scratches != nullptr && workspace->m_Outputs != nullptr ? machines : 0;
    for (uint32_t s = 0; s < workspace->m_StateMachineCount; ++s)
        if (const StateMachineConstant* machine = controller.m_StateMachineArray[s].Get())
        {
            workspace->m_Scratches[s] = NewStateMachineScratch(*machine, set.m_ClipCount, allocator);
            workspace->m_Outputs[s] = NewStateMachineFrameOutput(*machine, set.m_ClipCount, allocator);
        }
    workspace->m_MotionSetWeights = NewZeroed<float>(allocator, LargestMotionSetCount(controller));
    // There is one slot per clip in the set, shared by all layers in turn. Within a layer, the
    // current and the next state fill the same run of slots.
    workspace->m_ClipSlots =
        NewClipSlots(set.m_ClipCount, animatedValues, HasRootMotion(avatar), HasHuman(avatar), allocator);
    workspace->m_LayerValues.Set(NewValueArray(animatedValues, allocator));
    if (HasRootMotion(avatar))
        workspace->m_LayerMotion.Set(NewMotionRecord(allocator));
    if (HasHuman(avatar))
        workspace->m_LayerPose.Set(NewPose(allocator));
    // Playback records pile up over all layers of a frame, unlike the slots, hence the product: 3
    // layers and 10 clips give room for 30.
    workspace->m_Playback = NewClipPlaybackRecords(controller.m_LayerCount * set.m_ClipCount, allocator);
    workspace->m_ReferenceStartValues = NewValueArray(animatedValues, allocator);
    workspace->m_ReferenceStopValues = NewValueArray(animatedValues, allocator);
    workspace->m_ClipMask = NewValueMask(animatedValues, allocator);
    workspace->m_LayerMask = NewValueMask(animatedValues, allocator);
    workspace->m_UnwrittenMask = NewValueMask(animatedValues, allocator);
    workspace->m_TriggerCount = TriggerCount(controller.m_Values.Get());
    workspace->m_TriggerConsumed = NewZeroed<uint8_t>(allocator, workspace->m_TriggerCount, 1);
    // Keeps the count in step with the array, so that EvaluateStateMachines computes 0 flags and
    // never clears or reads a null pointer.
    if (workspace->m_TriggerConsumed == nullptr)
        workspace->m_TriggerCount = 0;
    return workspace;
}

void FreeControllerRunWorkspace(ControllerRunWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The contents of both arrays are freed before the arrays themselves, which are released
    // further down.
    for (uint32_t s = 0; s < workspace->m_StateMachineCount; ++s)
    {
        FreeStateMachineScratch(workspace->m_Scratches[s], allocator);
        FreeStateMachineFrameOutput(workspace->m_Outputs[s], allocator);
    }
    FreeClipSlots(workspace->m_ClipSlots, allocator);
    if (ValueArray* values = workspace->m_LayerValues.Get())
        FreeValueArray(values, allocator);
    Release(workspace->m_LayerMotion.Get(), allocator);
    Release(workspace->m_LayerPose.Get(), allocator);
    Release(workspace->m_Playback, allocator);
    Release(workspace->m_MotionSetWeights, allocator);
    Release(workspace->m_Scratches, allocator);
    Release(workspace->m_Outputs, allocator);
    for (ValueArray* values : {workspace->m_ReferenceStartValues, workspace->m_ReferenceStopValues})
        if (values != nullptr)
            FreeValueArray(values, allocator);
    for (ValueMask* mask : {workspace->m_ClipMask, workspace->m_LayerMask, workspace->m_UnwrittenMask})
        if (mask != nullptr)
            FreeValueMask(mask, allocator);
    Release(workspace->m_TriggerConsumed, allocator);
    allocator.Deallocate(workspace);
}

// Must run before the layers are evaluated, since they read the clip lists and blend factors that
// this pass leaves in m_Outputs.
void EvaluateStateMachines(const AvatarConstant*, const AvatarFrameInput& input, AvatarRunOutput*,
                           AvatarRunMemory& memory, AvatarRunWorkspace& workspace,
                           const ControllerConstant* controller, const AnimationSet& set)
{
    ControllerRunMemory* run = memory.m_ControllerMemory.Get();
    ControllerRunWorkspace* scratch = workspace.m_ControllerWorkspace;
    if (controller == nullptr || run == nullptr || scratch == nullptr || run->m_StateMachineMemory.IsNull())
        return;
    ValueArray* parameters = run->m_Values.Get();
    workspace.m_IKOnFeet = false;
    const uint32_t bools = parameters != nullptr ? parameters->m_BoolCount : 0;
    // The smaller of the two counts is used, so neither the flags nor m_BoolValues can be overrun.
    // Without parameters it is 0, which also keeps the final loop from touching the null pointer.
    const uint32_t flags = bools < scratch->m_TriggerCount ? bools : scratch->m_TriggerCount;
    if (flags != 0)
        std::memset(scratch->m_TriggerConsumed, 0, flags);
    const float* layerWeights = run->m_LayerWeights.Get();
    // The workspace may hold fewer machines than the controller, down to 0 after a failed
    // allocation.
    const uint32_t machineCount = controller->m_StateMachineCount < scratch->m_StateMachineCount
                                      ? controller->m_StateMachineCount
                                      : scratch->m_StateMachineCount;
    for (uint32_t s = 0; s < machineCount; ++s)
    {
        const StateMachineConstant* machine = controller->m_StateMachineArray[s].Get();
        StateMachineRunMemory* machineMemory = run->m_StateMachineMemory[s].Get();
        StateMachineScratch* machineScratch = scratch->m_Scratches[s];
        StateMachineFrameOutput* machineOutput = scratch->m_Outputs[s];
        if (machine == nullptr || machineMemory == nullptr || machineScratch == nullptr ||
            machineOutput == nullptr)
            continue;
        StateMachineFrameInput frame;
        frame.m_DeltaTime = input.m_DeltaTime;
        frame.m_Values = parameters;
        frame.m_MotionSetWeights = scratch->m_MotionSetWeights;
        // Several layers can share one state machine, each with its own motion set. This loop
        // gathers what they contribute to that machine's input.
        for (uint32_t j = 0; j < controller->m_LayerCount; ++j)
        {
            const LayerConstant* layer = controller->m_LayerArray[j].Get();
            if (layer == nullptr || layer->m_StateMachineIndex != s)
                continue;
            const uint32_t m = layer->m_StateMachineMotionSetIndex;
            if (scratch->m_MotionSetWeights == nullptr || m >= machine->m_MotionSetCount)
                continue;
            // The layer on motion set 0 leads: its set has full weight on timing, and state change
            // requests for the machine are taken from that layer's entry, indexed by layer and not
            // by machine.
            if (m == 0)
            {
                scratch->m_MotionSetWeights[0] = 1.0F;
                if (input.m_GotoStateRequests != nullptr)
                    frame.m_GotoState = &input.m_GotoStateRequests[j];
            }
            else
                scratch->m_MotionSetWeights[m] =
                    layer->m_SyncedLayerAffectsTiming && layerWeights != nullptr ? layerWeights[j] : 0.0F;
        }
        // All machines mark their used triggers in the same flag array, and the parameter values
        // stay set until the loop at the end. A machine later in the order therefore still sees a
        // trigger that an earlier one has used.
        machineScratch->m_Parameters = controller->m_Values.Get();
        machineScratch->m_TriggerResets = scratch->m_TriggerConsumed;
        machineScratch->m_TriggerResetCount = flags;
        AdvanceStateMachine(*machine, frame, *machineOutput, *machineMemory, *machineScratch,
                            ClipTableOf(set));
        // One machine asking for foot IK in either its current or its next state is enough for the
        // whole avatar.
        workspace.m_IKOnFeet =
            workspace.m_IKOnFeet || machineOutput->m_Current.m_IKOnFeet || machineOutput->m_Next.m_IKOnFeet;
    }
    for (uint32_t b = 0; b < flags; ++b)
        if (scratch->m_TriggerConsumed[b] != 0)
            parameters->m_BoolValues[b] = false;
}
} // namespace tarvel
