#pragma once
// State machines at run time: the persistent memory, scratch and frame output of one state machine,
// the builders of constant records in code (a one-state controller playing a single clip), and the
// per-frame step that plays the current state, applies goto requests, searches and advances
// transitions and keeps the per-motion-set automatic weights.
#include <cstddef>
#include <cstdint>

#include "Runtime/animator/ControllerConstant.h"
#include "Runtime/animator/OffsetPtr.h"
#include "Runtime/animator/ValueArray.h"
#include "Runtime/animator/runtime/BlendTree.h"

namespace tarvel
{
enum ConditionMode : uint32_t
{
    kConditionIsTrue = 1,
    kConditionIsFalse = 2,
    kConditionAbove = 3,
    kConditionBelow = 4,
    kConditionExitTime = 5,
    kConditionIntEquals = 6,
    kConditionIntDiffers = 7,
};

// Transition ids: state transitions by index, any-state ones from 20000, a goto-started one 30000.
constexpr uint32_t kAnyStateTransitionBase = 20000;
constexpr uint32_t kGotoTransitionId = 30000;

struct StateMachineRunMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0.0F;
    float m_NextStatePreviousTime = 0.0F;
    float m_CurrentStateDuration = 0.0F;
    float m_NextStateDuration = 0.0F;
    float m_ExitStateDuration = 0.0F;
    float m_TransitionTime = 0.0F;
    float m_TransitionDuration = 0.0F;
    float m_TransitionOffset = 0.0F;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;
};
static_assert(sizeof(StateMachineRunMemory) == 60 &&
                  offsetof(StateMachineRunMemory, m_TransitionTime) == 44 &&
                  offsetof(StateMachineRunMemory, m_ActiveGotoState) == 58,
              "run memory layout");

// One per layer. State id 0 marks a start handed over by a transition of the state machine.
struct GotoStateRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0.0F;
    float m_TransitionDuration = 0.0F;
    float m_TransitionTime = 0.0F;
    float m_TimeOffset = 0.0F;
};

struct StateMachineFrameInput
{
    float m_DeltaTime = 0.0F;
    const ValueArray* m_Values = nullptr;
    const float* m_MotionSetWeights = nullptr;
    GotoStateRequest* m_GotoState = nullptr;
};

struct MotionSetClipList
{
    uint32_t m_Count = 0;
    int32_t* m_ClipIndex = nullptr;
    float* m_Weight = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffset = nullptr;
    uint32_t m_Capacity = 0;
};

struct EvaluatedState
{
    MotionSetClipList* m_ClipLists = nullptr;
    float m_Time = 0.0F;
    float m_PreviousTime = 0.0F;
    bool m_IKOnFeet = false;
};

struct StateMachineFrameOutput
{
    float m_BlendFactor = 0.0F;
    EvaluatedState m_Current;
    EvaluatedState m_Next;
    uint32_t m_MotionSetCount = 0;
};

struct StateMachineScratch
{
    BlendTreeWorkspaceSet* m_Workspace = nullptr;
    const ValueArrayConstant* m_Parameters = nullptr;
    // One byte per bool slot of the parameters; set for the triggers a completed transition used.
    uint8_t* m_TriggerResets = nullptr;
    uint32_t m_TriggerResetCount = 0;
};

// Constant builders (records owned by the allocator's owner).
StateConstant* NewStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed,
                                bool ikOnFeet, bool mirror, float cycleOffset,
                                BlendTreeConstant* const* blendTrees, uint32_t motionSetCount,
                                uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop,
                                memory::Allocator& allocator);
StateMachineConstant* NewStateMachineConstant(StateConstant* const* states, uint32_t stateCount,
                                              uint32_t defaultState,
                                              TransitionConstant* const* anyStateTransitions,
                                              uint32_t anyStateTransitionCount, uint32_t motionSetCount,
                                              memory::Allocator& allocator);
BlendTreeConstant* NewSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator);

// Run-time records; every Free accepts null.
StateMachineRunMemory* NewStateMachineRunMemory(const StateMachineConstant& constant,
                                                memory::Allocator& allocator);
void FreeStateMachineRunMemory(StateMachineRunMemory* memory, memory::Allocator& allocator);
StateMachineScratch* NewStateMachineScratch(const StateMachineConstant& constant, uint32_t leafCapacity,
                                            memory::Allocator& allocator);
void FreeStateMachineScratch(StateMachineScratch* scratch, memory::Allocator& allocator);
BlendTreeWorkspaceSet* NewBlendTreeWorkspaceSet(uint32_t motionSetCount, uint32_t nodeCapacity,
                                                uint32_t leafCapacity, memory::Allocator& allocator);
void FreeBlendTreeWorkspaceSet(BlendTreeWorkspaceSet* set, memory::Allocator& allocator);
StateMachineFrameOutput* NewStateMachineFrameOutput(const StateMachineConstant& constant,
                                                    uint32_t clipCapacity, memory::Allocator& allocator);
void FreeStateMachineFrameOutput(StateMachineFrameOutput* output, memory::Allocator& allocator);
// The largest node count over the trees of every state and motion set (0 without trees).
uint32_t StateMachineNodeCapacity(const StateMachineConstant& constant);

// Lookups.
int FindStateById(const StateMachineConstant& constant, uint32_t id);
// Null for ids above 29999 and for indices outside the arrays.
const TransitionConstant* TransitionById(const StateMachineConstant& constant, const StateConstant& state,
                                         uint32_t transitionId);
const BlendTreeConstant* StateBlendTree(const StateConstant& state, uint32_t motionSet);

struct ConditionContext
{
    const ValueArray* m_Values = nullptr;
    float m_Time = 0.0F;
    float m_PreviousTime = 0.0F;
};
struct ConditionResult
{
    bool m_Pass = false;
    float m_Excess = 0.0F;
};
bool ExitTimeReached(float exitTime, float previousTime, float time, float& excess);
ConditionResult TestTransitionConditions(const TransitionConstant& transition,
                                         const ConditionContext& context,
                                         const ValueArrayConstant* parameters);

// Plays one state; returns nothing, writes the evaluated state, its duration and the memory's side.
void AdvanceState(const ValueArrayConstant* parameters, const StateConstant& state, uint32_t motionSetCount,
                  const StateMachineFrameInput& input, StateMachineRunMemory& memory, float& duration,
                  EvaluatedState& evaluated, BlendTreeWorkspaceSet* workspace, bool isCurrent,
                  const ClipTable& clips);
float CollectStateClips(const StateConstant& state, uint32_t motionSetCount, EvaluatedState& evaluated,
                        BlendTreeWorkspaceSet* workspace, const ValueArrayConstant* parameters,
                        const StateMachineFrameInput& input, const ClipTable& clips);
void AdvanceStateMachine(const StateMachineConstant& constant, const StateMachineFrameInput& input,
                         StateMachineFrameOutput& output, StateMachineRunMemory& memory,
                         StateMachineScratch& scratch, const ClipTable& clips);
} // namespace tarvel
