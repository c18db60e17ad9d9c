/*
 * Assembles state machine constants in memory and drives them through AdvanceStateMachine, so that
 * a test can read the run memory and frame output after each step. A test calls Clips and
 * Parameters first, builds states from transitions and transitions from conditions, hands the
 * states to Machine and then calls Step. Machine copies the parameter pointer into the scratch,
 * which is why Parameters has to come before it. Between steps a test changes values or the goto
 * request in place, and the next Step picks them up.
 */
#pragma once
// A small state machine rig: clips of given lengths, parameters by id and type, states playing one
// clip each, transitions with conditions, and the run records stepped frame by frame.
#include <deque>
#include <vector>

#include "Runtime/animation/ClipMuscleConstant.h"
#include "Runtime/animator/memory/Allocators.h"
#include "Runtime/animator/runtime/StateMachine.h"
#include "tests/animator/AnimatorTestSupport.h"

namespace animator_test
{
// One entry of the list given to Parameters. The id is what conditions refer to, and the type
// decides which typed array holds the value.
struct Parameter
{
    uint32_t id;
    uint32_t type;
};

// The pointers stay null until Machine or Parameters fills them. The records are public because
// tests read them, and sometimes write them, directly.
class MachineRig
{
public:
    MachineRig() : m_Allocator(4096), m_Builder(m_Allocator) {}

    tarvel::memory::ChainedAllocator& Allocator() { return m_Allocator; }
    BlobBuilder& Builder() { return m_Builder; }

    // Clip index k has the k-th length.
    void Clips(const std::vector<float>& lengths)
    {
        // Meant for one call per rig: the second loop walks all clip data, so a second call would
        // enter the earlier clips again and shift the indices.
        for (float length : lengths)
        {
            // The table entries point at these elements. A deque does not move its elements when
            // it grows at the end, as a vector might.
            m_ClipData.emplace_back();
            m_ClipData.back().m_StartTime = 0.0F;
            m_ClipData.back().m_StopTime = length;
        }
        for (const ClipMuscleConstant& clip : m_ClipData)
            m_Entries.push_back(tarvel::ClipTableEntry{&clip});
        // Taken after the last push, since growing the vector can move its storage.
        m_Table.m_Entries = m_Entries.data();
        m_Table.m_Count = uint32_t(m_Entries.size());
    }

    void Parameters(const std::vector<Parameter>& parameters)
    {
        std::vector<uint32_t> types;
        for (const Parameter& p : parameters)
            types.push_back(p.type);
        // The constant is built from types alone, and the ids are then stamped on by position. The
        // value array comes last, because it is created from the finished constant.
        m_Parameters = tarvel::BuildValueConstantFromTypes(types.data(), uint32_t(types.size()), m_Allocator);
        for (size_t i = 0; i < parameters.size(); ++i)
            m_Parameters->m_ValueArray[i].m_ID = parameters[i].id;
        m_Values = tarvel::NewValueArray(*m_Parameters, m_Allocator);
    }
    tarvel::ValueArray& Values() { return *m_Values; }
    void SetFloat(uint32_t id, float value) { m_Values->m_FloatValues[Entry(id).m_Index] = value; }
    // Also used for triggers, whose values live in the bool array.
    void SetBool(uint32_t id, bool value) { m_Values->m_BoolValues[Entry(id).m_Index] = value; }
    const tarvel::ValueConstant& Entry(uint32_t id)
    {
        // The id must be one given to Parameters, because the found index is used unchecked. The
        // entry's m_Index is the slot within the array of its type, not the position in the
        // parameter list.
        return m_Parameters->m_ValueArray[tarvel::IndexOfValueId(m_Parameters, id)];
    }

    tarvel::ConditionConstant* Condition(uint32_t mode, uint32_t eventID, float threshold, float exitTime)
    {
        // All four fields are set whatever the mode. The tests give an exit time only with
        // kConditionExitTime, and an id and threshold with the other modes.
        tarvel::ConditionConstant* condition = m_Builder.New<tarvel::ConditionConstant>();
        condition->m_ConditionMode = mode;
        condition->m_EventID = eventID;
        condition->m_EventThreshold = threshold;
        condition->m_ExitTime = exitTime;
        return condition;
    }
    tarvel::TransitionConstant* Transition(uint32_t destination, float duration, float offset,
                                           const std::vector<tarvel::ConditionConstant*>& conditions,
                                           bool atomic = false, bool toSelf = true)
    {
        // The destination is an index into the list given to Machine. Duration is a fraction of
        // the length of the state being left, and offset is a normalized time in the destination:
        // 0.25 on a 2 second state blends for 0.5 seconds.
        tarvel::TransitionConstant* transition = m_Builder.New<tarvel::TransitionConstant>();
        m_Builder.Pointers(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray,
                           conditions);
        transition->m_DestinationState = destination;
        transition->m_TransitionDuration = duration;
        transition->m_TransitionOffset = offset;
        transition->m_Atomic = atomic;
        transition->m_CanTransitionToSelf = toSelf;
        return transition;
    }
    // A state playing the clip at clipIndex alone (id = clipIndex + 100), found by nameID.
    tarvel::StateConstant* State(uint32_t nameID, uint32_t clipIndex,
                                 const std::vector<tarvel::TransitionConstant*>& transitions,
                                 float speed = 1.0F)
    {
        tarvel::BlendTreeConstant* tree = tarvel::NewSingleClipBlendTree(clipIndex + 100, m_Allocator);
        tarvel::StateConstant* state =
            tarvel::NewStateConstant(transitions.data(), uint32_t(transitions.size()), speed, true, false,
                                     0.0F, &tree, 1, nameID, nameID, 0, true, m_Allocator);
        // The tree has a single leaf, so this offset alone picks the clip: clipIndex 1 plays the
        // second length given to Clips.
        state->m_LeafInfoArray[0].m_IndexOffset = clipIndex;
        return state;
    }

    // The machine has one motion set and starts in the first state. An empty state list is
    // allowed.
    void Machine(const std::vector<tarvel::StateConstant*>& states,
                 const std::vector<tarvel::TransitionConstant*>& anyState = {}, uint32_t leafCapacity = 4)
    {
        m_Constant =
            tarvel::NewStateMachineConstant(states.data(), uint32_t(states.size()), 0, anyState.data(),
                                            uint32_t(anyState.size()), 1, m_Allocator);
        m_Memory = tarvel::NewStateMachineRunMemory(*m_Constant, m_Allocator);
        m_Scratch = tarvel::NewStateMachineScratch(*m_Constant, leafCapacity, m_Allocator);
        m_Output = tarvel::NewStateMachineFrameOutput(*m_Constant, leafCapacity, m_Allocator);
        m_Scratch->m_Parameters = m_Parameters;
        // The scratch points into the rig, so the marks can be read from m_TriggerResets after a
        // step. The array is indexed by a trigger's m_Index and has 8 slots, which bounds the
        // bools and triggers of a test.
        m_Scratch->m_TriggerResets = m_TriggerResets;
        m_Scratch->m_TriggerResetCount = sizeof(m_TriggerResets);
    }

    void Step(float deltaTime)
    {
        // The input is filled anew for each step. The rig itself neither clears m_TriggerResets
        // nor switches a marked trigger off, so both persist unless a test changes them.
        tarvel::StateMachineFrameInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Values = m_Values;
        input.m_MotionSetWeights = m_MotionSetWeights;
        input.m_GotoState = &m_Request;
        tarvel::AdvanceStateMachine(*m_Constant, input, *m_Output, *m_Memory, *m_Scratch, m_Table);
    }

    tarvel::StateMachineConstant* m_Constant = nullptr;
    tarvel::StateMachineRunMemory* m_Memory = nullptr;
    tarvel::StateMachineScratch* m_Scratch = nullptr;
    tarvel::StateMachineFrameOutput* m_Output = nullptr;
    // Passed to each step, but it takes effect only when the test also sets m_ActiveGotoState in
    // the run memory.
    tarvel::GotoStateRequest m_Request;
    tarvel::ClipTable m_Table;
    uint8_t m_TriggerResets[8] = {};
    float m_MotionSetWeights[4] = {1.0F, 0.0F, 0.0F, 0.0F};

private:
    // Declared before m_Builder, since members are constructed in this order and the builder is
    // given the allocator.
    tarvel::memory::ChainedAllocator m_Allocator;
    BlobBuilder m_Builder;
    std::deque<ClipMuscleConstant> m_ClipData;
    std::vector<tarvel::ClipTableEntry> m_Entries;
    tarvel::ValueArrayConstant* m_Parameters = nullptr;
    tarvel::ValueArray* m_Values = nullptr;
};
} // namespace animator_test
