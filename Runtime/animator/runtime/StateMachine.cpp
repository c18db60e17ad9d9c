/*
 * Builds the records of an animator's state machine and advances a machine by one frame.
 * AdvanceStateMachine first moves the current state on, then looks for a goto request or a
 * transition whose conditions pass, and while a transition runs also moves the next state and
 * reports the blend factor between the two. Run memory carries the state indices, times and
 * transition from frame to frame, while the frame output is refilled on each call. Both states are
 * weighed in the same scratch workspace, so a state's leaves are copied into its own clip lists
 * before the other state is evaluated.
 */
#include "Runtime/animator/runtime/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace tarvel
{
namespace
{
void* AllocateZeroed(memory::Allocator& allocator, size_t bytes, size_t alignment)
{
    void* memory = allocator.Allocate(bytes, alignment);
    if (memory != nullptr)
        std::memset(memory, 0, bytes);
    return memory;
}

// At least 4 bytes, as the records were laid out for; more where a record holds pointers.
template <class T> constexpr size_t RecordAlignment()
{
    return alignof(T) > 4 ? alignof(T) : 4;
}

template <class T> T* NewRecord(memory::Allocator& allocator, size_t alignment = RecordAlignment<T>())
{
    // T() runs over the zeroed bytes, so a member with a default initializer starts with that
    // value and not with 0.
    return new (AllocateZeroed(allocator, sizeof(T), alignment)) T();
}

// Count elements (none for 0), zeroed then default-constructed.
template <class T>
T* NewElements(memory::Allocator& allocator, uint32_t count, size_t alignment = RecordAlignment<T>())
{
    // An empty array is a null pointer, which is why users of these arrays test for null or go by
    // the count.
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(AllocateZeroed(allocator, sizeof(T) * count, alignment));
    for (uint32_t i = 0; i < count; ++i)
        new (&elements[i]) T();
    return elements;
}

// Fills an array of offset pointers with the given records. The records are not copied, so they
// must live as long as the constant that points at them.
template <class T>
void PointElements(OffsetPtr<OffsetPtr<T>>& array, T* const* records, uint32_t count,
                   memory::Allocator& allocator)
{
    OffsetPtr<T>* elements = NewElements<OffsetPtr<T>>(allocator, count);
    for (uint32_t i = 0; i < count; ++i)
        elements[i].Set(records[i]);
    array.Set(elements);
}

// Resets the counts alone; the entries stay in place and are overwritten as the lists fill again.
// motionSetCount may not exceed the number of lists allocated for the state.
void ClearClipLists(EvaluatedState& state, uint32_t motionSetCount)
{
    if (state.m_ClipLists == nullptr)
        return;
    for (uint32_t i = 0; i < motionSetCount; ++i)
        state.m_ClipLists[i].m_Count = 0;
}

// Like the two readers below, returns false and leaves value untouched when the index is out of
// range or the array has no storage. The condition then fails, so a missing bool passes neither
// the true nor the false test.
bool ReadBool(const ValueArray& values, uint32_t index, bool& value)
{
    if (index >= values.m_BoolCount || values.m_BoolValues.IsNull())
        return false;
    value = values.m_BoolValues[index];
    return true;
}
bool ReadInt(const ValueArray& values, uint32_t index, int32_t& value)
{
    if (index >= values.m_IntCount || values.m_IntValues.IsNull())
        return false;
    value = values.m_IntValues[index];
    return true;
}
bool ReadFloat(const ValueArray& values, uint32_t index, float& value)
{
    if (index >= values.m_FloatCount || values.m_FloatValues.IsNull())
        return false;
    value = values.m_FloatValues[index];
    return true;
}

// excess is written by the exit-time mode alone, and only when that mode passes; the parameter
// modes leave it as it was.
bool TestCondition(const ConditionConstant& condition, const ConditionContext& context,
                   const ValueArrayConstant* parameters, float& excess)
{
    const uint32_t mode = condition.m_ConditionMode;
    // Handled before the parameter checks because an exit time needs neither parameters nor
    // values.
    if (mode == kConditionExitTime)
        return ExitTimeReached(condition.m_ExitTime, context.m_PreviousTime, context.m_Time, excess);
    // The range test relies on the parameter modes being numbered consecutively, from
    // kConditionIsTrue to kConditionIntDiffers.
    if (mode < kConditionIsTrue || mode > kConditionIntDiffers || parameters == nullptr ||
        context.m_Values == nullptr)
        return false;
    const int at = IndexOfValueId(parameters, condition.m_EventID);
    if (at < 0)
        return false;
    const ValueConstant& parameter = parameters->m_ValueArray[at];
    const ValueArray& values = *context.m_Values;
    const float threshold = condition.m_EventThreshold;
    switch (mode)
    {
    // The parameter's type is not looked at here, so a trigger is read from the bool values just
    // as a bool is.
    case kConditionIsTrue:
    case kConditionIsFalse:
    {
        bool value = false;
        if (!ReadBool(values, parameter.m_Index, value))
            return false;
        return mode == kConditionIsTrue ? value : !value;
    }
    case kConditionIntEquals:
    case kConditionIntDiffers:
    {
        int32_t value = 0;
        if (!ReadInt(values, parameter.m_Index, value))
            return false;
        // The integer is compared as a float, which holds whole numbers exactly up to 16777216.
        return mode == kConditionIntEquals ? float(value) == threshold : float(value) != threshold;
    }
    default:
    {
        float value = 0.0F;
        // An int parameter can be tested against a threshold too; types other than int and float
        // fail the condition.
        if (parameter.m_Type == kIntType)
        {
            int32_t whole = 0;
            if (!ReadInt(values, parameter.m_Index, whole))
                return false;
            value = float(whole);
        }
        else if (parameter.m_Type != kFloatType || !ReadFloat(values, parameter.m_Index, value))
            return false;
        // Both comparisons are strict, so a value equal to the threshold passes neither of them.
        return mode == kConditionAbove ? value > threshold : value < threshold;
    }
    }
}

// The smallest of the three counts is a valid bound for the clip lists and the automatic weights
// alike, even when output or memory was made for a machine with fewer motion sets.
uint32_t MachineMotionSets(const StateMachineConstant& constant, const StateMachineFrameOutput& output,
                           const StateMachineRunMemory& memory)
{
    return std::min(constant.m_MotionSetCount, std::min(output.m_MotionSetCount, memory.m_MotionSetCount));
}
} // namespace

// Motion sets without a tree take no place in the tree array; an index array maps each set to its
// tree. Trees {A, null, B} give indices {0, -1, 1} and a tree count of 2. The transitions and
// trees are pointed at, not copied.
StateConstant* NewStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed,
                                bool ikOnFeet, bool mirror, float cycleOffset,
                                BlendTreeConstant* const* blendTrees, uint32_t motionSetCount,
                                uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop,
                                memory::Allocator& allocator)
{
    StateConstant* state = NewRecord<StateConstant>(allocator);
    state->m_TransitionConstantCount = transitionCount;
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_TagID = tagID;
    state->m_Loop = loop;
    state->m_BlendTreeCount = motionSetCount;
    state->m_BlendTreeConstantCount = 0;
    if (transitionCount != 0)
        PointElements(state->m_TransitionConstantArray, transitions, transitionCount, allocator);

    int32_t* indices = NewElements<int32_t>(allocator, motionSetCount);
    LeafInfoConstant* leafInfos = NewElements<LeafInfoConstant>(allocator, motionSetCount);
    state->m_BlendTreeConstantIndexArray.Set(indices);
    state->m_LeafInfoArray.Set(leafInfos);
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        // Without a blendTrees array, all motion sets count as empty.
        const BlendTreeConstant* tree = blendTrees == nullptr ? nullptr : blendTrees[i];
        if (tree == nullptr)
        {
            indices[i] = -1;
            continue;
        }
        // The count before the increment is the slot of this tree, so it has to start from 0.
        indices[i] = int32_t(state->m_BlendTreeConstantCount++);
        LeafInfoConstant& info = leafInfos[i];
        // The ids are counted first to size the array and then collected. CollectStateClips later
        // uses a clip's position in this array to find its place in the clip table.
        info.m_IDCount = CountBlendTreeLeaves(*tree);
        uint32_t* ids = NewElements<uint32_t>(allocator, info.m_IDCount);
        if (ids != nullptr)
            CollectBlendTreeLeafIds(*tree, ids);
        info.m_IDArray.Set(ids);
        info.m_IndexOffset = 0;
    }
    OffsetPtr<BlendTreeConstant>* trees =
        NewElements<OffsetPtr<BlendTreeConstant>>(allocator, state->m_BlendTreeConstantCount);
    // A second pass is needed because the number of trees is known only after the first. It skips
    // the same null entries in the same order, which keeps slot t equal to the index stored above.
    for (uint32_t i = 0, t = 0; i < motionSetCount; ++i)
        if (blendTrees != nullptr && blendTrees[i] != nullptr)
            trees[t++].Set(blendTrees[i]);
    state->m_BlendTreeConstantArray.Set(trees);
    return state;
}

// defaultState is stored unchecked. New run memory starts in it, and AdvanceStateMachine plays
// nothing when it is not below the state count.
StateMachineConstant* NewStateMachineConstant(StateConstant* const* states, uint32_t stateCount,
                                              uint32_t defaultState,
                                              TransitionConstant* const* anyStateTransitions,
                                              uint32_t anyStateTransitionCount, uint32_t motionSetCount,
                                              memory::Allocator& allocator)
{
    StateMachineConstant* machine = NewRecord<StateMachineConstant>(allocator);
    if (stateCount != 0)
        PointElements(machine->m_StateConstantArray, states, stateCount, allocator);
    if (anyStateTransitionCount != 0)
        PointElements(machine->m_AnyStateTransitionConstantArray, anyStateTransitions,
                      anyStateTransitionCount, allocator);
    machine->m_StateConstantCount = stateCount;
    machine->m_AnyStateTransitionConstantCount = anyStateTransitionCount;
    machine->m_DefaultState = defaultState;
    machine->m_MotionSetCount = motionSetCount;
    return machine;
}

// A tree of one childless node, with a duration of 1 and no mirroring or cycle offset.
BlendTreeConstant* NewSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(allocator);
    BlendTreeNodeConstant* node = NewRecord<BlendTreeNodeConstant>(allocator);
    node->m_ChildCount = 0;
    node->m_ClipID = clipID;
    node->m_Duration = 1.0F;
    node->m_CycleOffset = 0.0F;
    node->m_Mirror = false;
    tree->m_NodeCount = 1;
    BlendTreeNodeConstant* nodes[1] = {node};
    PointElements(tree->m_NodeArray, nodes, 1, allocator);
    return tree;
}

// The machine starts in its default state at the head of no transition. With no motion sets the
// weight array stays null, hence the null tests on it while advancing.
StateMachineRunMemory* NewStateMachineRunMemory(const StateMachineConstant& constant,
                                                memory::Allocator& allocator)
{
    StateMachineRunMemory* memory = NewRecord<StateMachineRunMemory>(allocator);
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    memory->m_MotionSetCount = constant.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray.Set(NewElements<float>(allocator, constant.m_MotionSetCount));
    return memory;
}

void FreeStateMachineRunMemory(StateMachineRunMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array goes first, since the pointer to it lives in the record freed below.
    if (!memory->m_MotionSetAutoWeightArray.IsNull())
        allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

// The largest node count of any tree in the machine, not the sum: a workspace holds one tree per
// motion set at a time and is reused from state to state.
uint32_t StateMachineNodeCapacity(const StateMachineConstant& constant)
{
    uint32_t capacity = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
    {
        const StateConstant& state = *constant.m_StateConstantArray[s];
        for (uint32_t m = 0; m < constant.m_MotionSetCount; ++m)
            if (const BlendTreeConstant* tree = StateBlendTree(state, m))
                capacity = std::max(capacity, tree->m_NodeCount);
    }
    return capacity;
}

// Only the workspace is allocated with the scratch. The parameter description and the trigger
// reset flags are neither created here nor freed by FreeStateMachineScratch, so whoever sets them
// keeps ownership.
StateMachineScratch* NewStateMachineScratch(const StateMachineConstant& constant, uint32_t leafCapacity,
                                            memory::Allocator& allocator)
{
    StateMachineScratch* scratch = NewRecord<StateMachineScratch>(allocator);
    scratch->m_Workspace = NewBlendTreeWorkspaceSet(
        constant.m_MotionSetCount, StateMachineNodeCapacity(constant), leafCapacity, allocator);
    return scratch;
}

void FreeStateMachineScratch(StateMachineScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    FreeBlendTreeWorkspaceSet(scratch->m_Workspace, allocator);
    allocator.Deallocate(scratch);
}

// Allocates one parameter reference, leaf list and node scratch per motion set. Every set gets the
// same capacities, so they must cover the largest tree that will be weighed in it. With no motion
// sets the record comes back without arrays.
BlendTreeWorkspaceSet* NewBlendTreeWorkspaceSet(uint32_t motionSetCount, uint32_t nodeCapacity,
                                                uint32_t leafCapacity, memory::Allocator& allocator)
{
    BlendTreeWorkspaceSet* set = NewRecord<BlendTreeWorkspaceSet>(allocator);
    if (motionSetCount == 0)
        return set;
    set->m_MotionSetCount = motionSetCount;
    set->m_ParamRefs = NewElements<BlendTreeParamRef*>(allocator, motionSetCount);
    set->m_LeafLists = NewElements<BlendTreeLeafList*>(allocator, motionSetCount);
    set->m_Scratches = NewElements<BlendTreeScratch*>(allocator, motionSetCount);
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        set->m_ParamRefs[i] = NewRecord<BlendTreeParamRef>(allocator);
        BlendTreeLeafList* leaves = NewRecord<BlendTreeLeafList>(allocator);
        leaves->m_Leaves = NewElements<BlendTreeLeaf>(allocator, leafCapacity);
        // The capacity bounds the loop in CollectStateClips that reads the leaves back.
        leaves->m_Capacity = leafCapacity;
        set->m_LeafLists[i] = leaves;
        BlendTreeScratch* scratch = NewRecord<BlendTreeScratch>(allocator);
        scratch->m_NodeWeights = NewElements<float>(allocator, nodeCapacity);
        scratch->m_ChildWeights = NewElements<float>(allocator, nodeCapacity);
        scratch->m_Points = NewElements<Vector2f>(allocator, nodeCapacity);
        scratch->m_Capacity = nodeCapacity;
        set->m_Scratches[i] = scratch;
    }
    return set;
}

void FreeBlendTreeWorkspaceSet(BlendTreeWorkspaceSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The elements go before the arrays that hold their pointers, and the leaf and weight arrays
    // before the records that own them.
    for (uint32_t i = 0; i < set->m_MotionSetCount; ++i)
    {
        allocator.Deallocate(set->m_ParamRefs[i]);
        allocator.Deallocate(set->m_LeafLists[i]->m_Leaves);
        allocator.Deallocate(set->m_LeafLists[i]);
        allocator.Deallocate(set->m_Scratches[i]->m_NodeWeights);
        allocator.Deallocate(set->m_Scratches[i]->m_ChildWeights);
        allocator.Deallocate(set->m_Scratches[i]->m_Points);
        allocator.Deallocate(set->m_Scratches[i]);
    }
    allocator.Deallocate(set->m_ParamRefs);
    allocator.Deallocate(set->m_LeafLists);
    allocator.Deallocate(set->m_Scratches);
    allocator.Deallocate(set);
}

// The current and next sides get lists of equal capacity, since a state can be evaluated on either
// side. With a clip capacity of 0 the lists still exist, so their counts can be read, but have no
// entry arrays.
StateMachineFrameOutput* NewStateMachineFrameOutput(const StateMachineConstant& constant,
                                                    uint32_t clipCapacity, memory::Allocator& allocator)
{
    StateMachineFrameOutput* output = NewRecord<StateMachineFrameOutput>(allocator);
    const uint32_t sets = constant.m_MotionSetCount;
    output->m_MotionSetCount = sets;
    EvaluatedState* sides[2] = {&output->m_Current, &output->m_Next};
    for (EvaluatedState* side : sides)
    {
        side->m_ClipLists = NewElements<MotionSetClipList>(allocator, sets);
        for (uint32_t i = 0; i < sets && clipCapacity != 0; ++i)
        {
            MotionSetClipList& list = side->m_ClipLists[i];
            list.m_ClipIndex = NewElements<int32_t>(allocator, clipCapacity);
            list.m_Weight = NewElements<float>(allocator, clipCapacity);
            // Alignment 1 is passed because the default would round a bool array up to 4.
            list.m_Reverse = NewElements<bool>(allocator, clipCapacity, 1);
            list.m_Mirror = NewElements<bool>(allocator, clipCapacity, 1);
            list.m_CycleOffset = NewElements<float>(allocator, clipCapacity);
            list.m_Capacity = clipCapacity;
        }
    }
    return output;
}

void FreeStateMachineFrameOutput(StateMachineFrameOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // m_MotionSetCount is the number of lists each side was allocated with; changing it after
    // creation would leak entry arrays or run past the lists.
    for (uint32_t i = 0; i < output->m_MotionSetCount; ++i)
        for (EvaluatedState* side : {&output->m_Next, &output->m_Current})
        {
            if (side->m_ClipLists == nullptr)
                continue;
            MotionSetClipList& list = side->m_ClipLists[i];
            allocator.Deallocate(list.m_ClipIndex);
            allocator.Deallocate(list.m_Weight);
            allocator.Deallocate(list.m_Reverse);
            allocator.Deallocate(list.m_Mirror);
            allocator.Deallocate(list.m_CycleOffset);
        }
    allocator.Deallocate(output->m_Next.m_ClipLists);
    allocator.Deallocate(output->m_Current.m_ClipLists);
    allocator.Deallocate(output);
}

// Matches the path id or the name id. When two states share a name id, the one with the lower
// index is returned; -1 means no state matched.
int FindStateById(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
    {
        const StateConstant& state = *constant.m_StateConstantArray[s];
        if (state.m_PathID == id || state.m_NameID == id)
            return int(s);
    }
    return -1;
}

// One id covers two tables. Below kAnyStateTransitionBase it indexes the state's own transitions;
// from there up to kGotoTransitionId, less the base, it indexes the any-state transitions. A goto
// has no transition constant and gives null, as does an index past its table. The own transitions
// are those of the state passed in, so this must be the state the transition left.
const TransitionConstant* TransitionById(const StateMachineConstant& constant, const StateConstant& state,
                                         uint32_t transitionId)
{
    if (transitionId < kAnyStateTransitionBase)
        return transitionId < state.m_TransitionConstantCount
                   ? state.m_TransitionConstantArray[transitionId].Get()
                   : nullptr;
    if (transitionId < kGotoTransitionId)
    {
        const uint32_t index = transitionId - kAnyStateTransitionBase;
        return index < constant.m_AnyStateTransitionConstantCount
                   ? constant.m_AnyStateTransitionConstantArray[index].Get()
                   : nullptr;
    }
    return nullptr;
}

// Goes from the motion set through the index array to the compact tree array. Null means the state
// has no tree for the set, which callers treat as an empty set and not as an error.
const BlendTreeConstant* StateBlendTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeCount || state.m_BlendTreeConstantIndexArray.IsNull())
        return nullptr;
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || uint32_t(index) >= state.m_BlendTreeConstantCount)
        return nullptr;
    return state.m_BlendTreeConstantArray[index].Get();
}

// Tells whether the step from previousTime to time crossed the exit time, and by how many cycles.
// An exit time above 1 is compared with the full time and so passes once; one up to 1 is compared
// with the fraction and can pass again in later cycles.
bool ExitTimeReached(float exitTime, float previousTime, float time, float& excess)
{
    const float e = exitTime;
    if (e > 1.0F)
    {
        // Exit time 2.5 with a step from 2.25 to 2.75 passes with excess 0.25. The lower end is
        // exclusive and the upper inclusive, so a time landing exactly on the exit time counts in
        // one frame only.
        if (previousTime < e && time >= e)
        {
            excess = time - e;
            return true;
        }
        return false;
    }
    const float pf = std::fmod(previousTime, 1.0F);
    const float cf = std::fmod(time, 1.0F);
    float pl = pf;
    float ch = cf;
    // The step wrapped into a new cycle, so the previous time is also expressed in the new cycle
    // and the current time in the old one. From 1.8 to 2.1 the fractions are 0.8 and 0.1, giving
    // pl = -0.2 and ch = 1.1.
    if (pf > cf)
    {
        pl = pf - 1.0F;
        ch = cf + 1.0F;
    }
    // Exit time lies in the new cycle: for the step 1.8 to 2.1 and exit time 0.05, -0.2 is below
    // it and 0.1 is past it, with excess 0.05.
    if (pl < e && cf >= e)
    {
        excess = cf - e;
        return true;
    }
    // Exit time lies in the old cycle: for the same step and exit time 0.9, 0.8 is below it and
    // 1.1 is past it, with excess 0.2. Exit time 1 is reached here as well, which a bare fraction
    // could not do.
    if (pf < e && ch >= e)
    {
        excess = ch - e;
        return true;
    }
    return false;
}

// All conditions must hold, and testing stops at the first that fails. A transition without
// conditions does not pass. With several exit-time conditions the excess of the last one remains.
ConditionResult TestTransitionConditions(const TransitionConstant& transition,
                                         const ConditionContext& context,
                                         const ValueArrayConstant* parameters)
{
    ConditionResult result;
    result.m_Pass = transition.m_ConditionConstantCount != 0;
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        const ConditionConstant* condition = transition.m_ConditionConstantArray[c].Get();
        // Cleared before the test so that the break leaves a failed result; a null condition
        // counts as failed.
        result.m_Pass = false;
        if (condition == nullptr || !TestCondition(*condition, context, parameters, result.m_Excess))
            break;
        result.m_Pass = true;
    }
    return result;
}

// Weighs the state's blend tree in each motion set, appends the resulting leaves to the clip lists
// and returns the weighted duration of the sets. The lists are appended to, so they must have been
// cleared beforehand. Without a workspace or clip lists the sum is 0.
float CollectStateClips(const StateConstant& state, uint32_t motionSetCount, EvaluatedState& evaluated,
                        BlendTreeWorkspaceSet* workspace, const ValueArrayConstant* parameters,
                        const StateMachineFrameInput& input, const ClipTable& clips)
{
    float sum = 0.0F;
    if (workspace == nullptr || evaluated.m_ClipLists == nullptr)
        return sum;
    const uint32_t sets = std::min(motionSetCount, workspace->m_MotionSetCount);
    // Without given weights motion set 0 plays in full and the others count for nothing. Given
    // weights must cover all the sets visited here.
    auto weightOf = [&](uint32_t set) {
        return input.m_MotionSetWeights != nullptr ? input.m_MotionSetWeights[set] : (set == 0 ? 1.0F : 0.0F);
    };
    for (uint32_t i = 0; i < sets; ++i)
    {
        const BlendTreeConstant* tree = StateBlendTree(state, i);
        if (tree == nullptr)
            continue;
        const LeafInfoConstant& info = state.m_LeafInfoArray[i];
        BlendTreeParamRef& parameterRef = *workspace->m_ParamRefs[i];
        // The reference is pointed at this frame's values on each call, before the tree reads
        // them.
        parameterRef.m_Description = parameters;
        parameterRef.m_Values = input.m_Values;
        BlendTreeLeafList& leaves = *workspace->m_LeafLists[i];
        WeighBlendTree(*tree, parameterRef, leaves, *workspace->m_Scratches[i], clips, info.m_IndexOffset);

        MotionSetClipList& list = evaluated.m_ClipLists[i];
        // The search resumes behind the last match, so a clip used twice gets two positions: ids
        // {7, 9, 7} and leaves 7, 9, 7 map to 0, 1, 2, where a restart would give 0, 1, 0. This
        // relies on the leaves coming in the order of the id array.
        uint32_t search = 0;
        for (uint32_t l = 0; l < leaves.m_Capacity; ++l)
        {
            const BlendTreeLeaf& leaf = leaves.m_Leaves[l];
            // kNoIndex marks the end of the leaves in use.
            if (leaf.m_ClipID == kNoIndex)
                break;
            const uint32_t c = list.m_Count;
            if (c >= list.m_Capacity)
                break;
            // The entry is written before its clip is known to be valid. m_Count rises only at the
            // end, so after a skipped leaf the next one overwrites the same entry.
            list.m_Weight[c] = leaf.m_Weight;
            // A negative speed flips the direction of the clip itself, because AdvanceState takes
            // the absolute speed and lets the time run forward.
            list.m_Reverse[c] = state.m_Speed < 0.0F ? !leaf.m_Reverse : leaf.m_Reverse;
            // Two mirrors cancel: a mirrored leaf in a mirrored state plays unmirrored.
            list.m_Mirror[c] = leaf.m_Mirror ? !state.m_Mirror : state.m_Mirror;
            list.m_CycleOffset[c] = leaf.m_CycleOffset + state.m_CycleOffset;
            uint32_t p = search;
            while (p < info.m_IDCount && info.m_IDArray[p] != leaf.m_ClipID)
                ++p;
            search = p < info.m_IDCount ? p + 1 : info.m_IDCount;
            if (p >= info.m_IDCount)
                continue;
            // Added in 64 bits so that a large offset cannot wrap around to a small index and pass
            // the range check.
            const uint64_t clipIndex = uint64_t(info.m_IndexOffset) + p;
            // A clip outside the table is not played.
            if (clipIndex >= clips.m_Count)
                continue;
            list.m_ClipIndex[c] = int32_t(clipIndex);
            list.m_Count = c + 1;
        }

        // Later motion sets take their share away from earlier ones, provided the state has a tree
        // there. Weights 1 and 0.25 with durations 2 and 4 give 2 * 1 * 0.75 + 4 * 0.25 = 2.5.
        float later = 1.0F;
        for (uint32_t k = i + 1; k < sets; ++k)
            if (StateBlendTree(state, k) != nullptr)
                later *= 1.0F - weightOf(k);
        sum += leaves.m_Duration * weightOf(i) * later;
    }
    return sum;
}

// Collects the clips of one state, derives its duration in seconds and moves its normalized time
// by one frame. isCurrent picks which pair of time and duration in the run memory is read and
// written. The time left there is where the next frame starts from.
void AdvanceState(const ValueArrayConstant* parameters, const StateConstant& state, uint32_t motionSetCount,
                  const StateMachineFrameInput& input, StateMachineRunMemory& memory, float& duration,
                  EvaluatedState& evaluated, BlendTreeWorkspaceSet* workspace, bool isCurrent,
                  const ClipTable& clips)
{
    ClearClipLists(evaluated, std::min(motionSetCount, state.m_BlendTreeCount));
    evaluated.m_IKOnFeet = state.m_IKOnFeet;
    const float sum =
        CollectStateClips(state, motionSetCount, evaluated, workspace, parameters, input, clips);
    // Speed 0 holds the state still, clips or not: its duration is endless.
    const float speed = std::fabs(state.m_Speed);
    duration = speed == 0.0F ? std::numeric_limits<float>::infinity() : sum / speed;
    // A duration of 0, as from a state without clips, counts as one second so that the time still
    // moves and the division holds.
    const float d = duration == 0.0F ? 1.0F : duration;
    // Seconds become cycles: clips of 3 seconds at speed 1.5 last 2 seconds, so a frame of 0.1
    // seconds advances 0.05. An infinite duration gives 0.
    const float advance = input.m_DeltaTime / d;
    GotoStateRequest* request = input.m_GotoState;
    float time = 0.0F;
    float previous = 0.0F;
    // State id 0 addresses the state being advanced instead of naming a target.
    // AdvanceStateMachine leaves such a request when it starts a transition, and the next state
    // picks it up here in the same frame.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        // The time offset is in seconds and is divided by this state's own duration: 0.2 seconds
        // in a state of 4 seconds add 0.05.
        time = request->m_NormalizedTime + request->m_TimeOffset / d;
        // Set one frame back, so that exit times see a step of normal length and not a jump from
        // the old time.
        previous = time - advance;
        // The request is used up here; left active, it would put the state back to the same time
        // on the next frame.
        memory.m_ActiveGotoState = false;
        request->m_TimeOffset = 0.0F;
    }
    else
    {
        previous = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + advance;
    }
    evaluated.m_Time = time;
    evaluated.m_PreviousTime = previous;
    if (isCurrent)
    {
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
}

// Runs one frame: current state, then goto request, then conditions, then the transition with its
// next state, and finally the switch of states. The order matters, as the conditions test the time
// step the current state has just made, and a transition found in this frame already blends in
// this frame.
void AdvanceStateMachine(const StateMachineConstant& constant, const StateMachineFrameInput& input,
                         StateMachineFrameOutput& output, StateMachineRunMemory& memory,
                         StateMachineScratch& scratch, const ClipTable& clips)
{
    const uint32_t sets = MachineMotionSets(constant, output, memory);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    output.m_BlendFactor = 0.0F;
    // Both sides are cleared up front, so a frame without a transition leaves no clips of an
    // earlier next state behind.
    ClearClipLists(output.m_Current, output.m_MotionSetCount);
    ClearClipLists(output.m_Next, output.m_MotionSetCount);
    const uint32_t stateCount = constant.m_StateConstantCount;
    // An index from a recording or a damaged memory: nothing plays.
    if (stateCount == 0 || memory.m_CurrentStateIndex >= stateCount ||
        (memory.m_InTransition && memory.m_NextStateIndex >= stateCount))
    {
        for (uint32_t i = 0; i < sets && autoWeights != nullptr; ++i)
            autoWeights[i] = 0.0F;
        return;
    }
    const uint32_t source = memory.m_CurrentStateIndex;
    const StateConstant& state = *constant.m_StateConstantArray[source];
    // Read before a goto or a new transition sets m_InTransition, as it tells whether that start
    // interrupts a running transition.
    const bool wasInTransition = memory.m_InTransition;
    const ValueArrayConstant* parameters = scratch.m_Parameters;

    float duration = 0.0F;
    AdvanceState(parameters, state, sets, input, memory, duration, output.m_Current, scratch.m_Workspace,
                 true, clips);

    ConditionContext context;
    context.m_Values = input.m_Values;
    context.m_Time = output.m_Current.m_Time;
    context.m_PreviousTime = output.m_Current.m_PreviousTime;

    // Looked up only during a transition: the id is 0 otherwise, which would name the state's
    // first transition.
    const TransitionConstant* active =
        memory.m_InTransition ? TransitionById(constant, state, memory.m_TransitionId) : nullptr;

    // Starting values for a frame without a transition; the loop further down adjusts the sets
    // that play on one side only.
    for (uint32_t i = 0; i < sets && autoWeights != nullptr; ++i)
        autoWeights[i] = output.m_Current.m_ClipLists[i].m_Count != 0 ? 1.0F : 0.0F;

    float excess = 0.0F;
    bool gotoStarted = false;
    GotoStateRequest* request = input.m_GotoState;
    // A request with state id 0 was already used up by AdvanceState above, so what arrives here
    // names a target. An id that matches no state leaves the request active, and the ordinary
    // transitions get their turn.
    if (memory.m_ActiveGotoState && request != nullptr)
    {
        const int found = FindStateById(constant, request->m_StateID);
        if (found >= 0)
        {
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_NextStateIndex = uint32_t(found);
            memory.m_TransitionId = kGotoTransitionId;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            // A goto may begin part of the way through: transition time 0.25 and normalized time
            // 0.5 start the next state at 0.75.
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_NextStatePreviousTime = request->m_TransitionTime + request->m_NormalizedTime;
            memory.m_InInterruptedTransition = wasInTransition;
            gotoStarted = true;
        }
    }

    // A goto is not interrupted by conditions, neither in the frame it starts nor while it runs.
    // The id returns to 0 when it ends, which opens this block again.
    if (!gotoStarted && memory.m_TransitionId != kGotoTransitionId)
    {
        const bool atomic = memory.m_InTransition && active != nullptr && active->m_Atomic;
        uint32_t anyCount = constant.m_AnyStateTransitionConstantCount;
        uint32_t stateCandidates = state.m_TransitionConstantCount;
        // A running transition can be interrupted only by candidates that come before it in the
        // search order, with any-state transitions ahead of the state's own. Own transition 2
        // yields to any any-state transition and to own transitions 0 and 1; any-state transition
        // 1 yields to any-state transition 0 alone; an atomic one yields to none.
        if (memory.m_InTransition)
        {
            if (atomic)
                anyCount = stateCandidates = 0;
            else if (memory.m_TransitionId < kAnyStateTransitionBase)
                stateCandidates = std::min(memory.m_TransitionId, stateCandidates);
            else
            {
                anyCount = std::min(memory.m_TransitionId - kAnyStateTransitionBase, anyCount);
                stateCandidates = 0;
            }
        }
        bool started = false;
        // Pass 0 tries the any-state transitions and pass 1 the state's own; the first that
        // qualifies ends the search.
        for (uint32_t pass = 0; pass < 2 && !started; ++pass)
        {
            const uint32_t count = pass == 0 ? anyCount : stateCandidates;
            for (uint32_t t = 0; t < count; ++t)
            {
                const TransitionConstant* transition =
                    pass == 0 ? constant.m_AnyStateTransitionConstantArray[t].Get()
                              : state.m_TransitionConstantArray[t].Get();
                // A destination past the state table is skipped here, because the next state is
                // later indexed without another check.
                if (transition == nullptr || transition->m_DestinationState >= stateCount)
                    continue;
                const ConditionResult result = TestTransitionConditions(*transition, context, parameters);
                if (!result.m_Pass)
                    continue;
                if (!transition->m_CanTransitionToSelf && transition->m_DestinationState == source)
                    continue;
                memory.m_InTransition = true;
                memory.m_NextStateIndex = transition->m_DestinationState;
                // Stored in the form TransitionById decodes, with any-state indices shifted by the
                // base.
                memory.m_TransitionId = pass == 0 ? t + kAnyStateTransitionBase : t;
                memory.m_TransitionDuration = transition->m_TransitionDuration;
                memory.m_TransitionOffset = transition->m_TransitionOffset;
                memory.m_TransitionTime = 0.0F;
                memory.m_InInterruptedTransition = wasInTransition;
                excess = result.m_Excess;
                if (request != nullptr)
                {
                    // The request is reused to hand the next state its start time; AdvanceState
                    // consumes it below.
                    memory.m_ActiveGotoState = true;
                    request->m_StateID = 0;
                    request->m_NormalizedTime = memory.m_TransitionOffset;
                    // The excess is in cycles of the current state and becomes seconds, so that
                    // the next state can convert it to its own cycles: 0.1 of a 2-second state is
                    // 0.2 seconds. AdvanceState has stored this duration earlier in the frame.
                    const float seconds = excess * memory.m_CurrentStateDuration;
                    // A state with speed 0 has an infinite duration, and the product is then
                    // infinite or NaN; the next state starts without an offset.
                    request->m_TimeOffset = std::isfinite(seconds) ? seconds : 0.0F;
                }
                started = true;
                break;
            }
        }
        // With no transition the blend factor stays 0 and the next side stays empty.
        if (!memory.m_InTransition)
            return;
    }

    const float d = duration == 0.0F ? 1.0F : duration;
    // The transition duration is measured in cycles of the current state. With no excess, a frame
    // of 0.1 seconds in a 2-second state and a duration of 0.25 step by 0.05 / 0.25 = 0.2. A
    // duration of 0 steps by 1, which finishes a newly started transition within the frame.
    const float step = memory.m_TransitionDuration == 0.0F
                           ? 1.0F
                           : (input.m_DeltaTime / d - excess) / memory.m_TransitionDuration;
    memory.m_TransitionTime += step;
    // Only the reported factor is clamped; m_TransitionTime keeps its full value for the
    // completion test.
    output.m_BlendFactor = std::min(std::max(memory.m_TransitionTime, 0.0F), 1.0F);

    // The index is in range on all paths: it was checked on entry, found by FindStateById or
    // compared with the state count during the search.
    const StateConstant& next = *constant.m_StateConstantArray[memory.m_NextStateIndex];
    float nextDuration = 0.0F;
    // This overwrites the workspace used for the current state, whose clips are by now in
    // output.m_Current.
    AdvanceState(parameters, next, sets, input, memory, nextDuration, output.m_Next, scratch.m_Workspace,
                 false, clips);

    for (uint32_t i = 0; i < sets && autoWeights != nullptr; ++i)
    {
        const uint32_t l = output.m_Current.m_ClipLists[i].m_Count;
        const uint32_t n = output.m_Next.m_ClipLists[i].m_Count;
        // A motion set that plays on one side only fades with the transition: at factor 0.3 a set
        // entering has weight 0.3 and a set leaving has 0.7. A set that plays on both sides keeps
        // 1, one that plays on neither keeps 0.
        if (l == 0 && n != 0)
            autoWeights[i] = output.m_BlendFactor;
        else if (l != 0 && n == 0)
            autoWeights[i] = 1.0F - output.m_BlendFactor;
    }

    if (memory.m_TransitionTime >= 1.0F)
    {
        // Has to run before the id and the state index are reset below, since both are needed to
        // find the transition. A goto finds none and so resets no triggers.
        if (const TransitionConstant* done = TransitionById(constant, state, memory.m_TransitionId))
            for (uint32_t c = 0; c < done->m_ConditionConstantCount && parameters != nullptr; ++c)
            {
                const ConditionConstant* condition = done->m_ConditionConstantArray[c].Get();
                if (condition == nullptr || condition->m_ConditionMode != kConditionIsTrue)
                    continue;
                const int at = IndexOfValueId(parameters, condition->m_EventID);
                if (at < 0)
                    continue;
                const ValueConstant& parameter = parameters->m_ValueArray[at];
                // Only triggers that this transition tested for true are marked, and plain bools
                // are left alone. The value itself is not changed here; the flag is set at the
                // trigger's index among the values, for the holder of the array to act on.
                if (parameter.m_Type == kTriggerType && parameter.m_Index < scratch.m_TriggerResetCount &&
                    scratch.m_TriggerResets != nullptr)
                    scratch.m_TriggerResets[parameter.m_Index] = 1;
            }
        memory.m_InTransition = false;
        memory.m_InInterruptedTransition = false;
        memory.m_TransitionTime = 0.0F;
        memory.m_TransitionId = 0;
        memory.m_TransitionDuration = 0.0F;
        memory.m_TransitionOffset = 0.0F;
        // The next state becomes the current one with its time and duration, so it plays on
        // without a jump.
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        // Memory has already switched, but this frame's clips of the new state are still on the
        // next side, so the factor must select that side fully. From the next frame on the state
        // is evaluated as the current one.
        output.m_BlendFactor = 1.0F;
    }
}
} // namespace tarvel
