// The Animator's states and layers: layer checks, weights and names, the state, transition and
// clip queries, and the requests that start a state on the next evaluation.
#include <cmath>

#include "Runtime/animator/Animator.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/animator/runtime/StateMachine.h"
#include "Runtime/core/log/Log.h"

using namespace tarvel;

namespace
{
// A non-null result also proves that the set's controller exists, which lets callers dereference
// it straight away.
const ControllerRunMemory* ControllerMemoryOf(const AnimatorRuntimeSet& set)
{
    if (set.m_Memory == nullptr || set.m_Memory->m_ControllerMemory.IsNull() || set.m_Controller == nullptr)
        return nullptr;
    return set.m_Memory->m_ControllerMemory.Get();
}

// A state can be asked for by the id of its path or of its name, so both are compared. Empty slots
// are skipped.
bool HasState(const StateMachineConstant& machine, uint32_t id)
{
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
    {
        const StateConstant* state = machine.m_StateConstantArray[s].Get();
        if (state != nullptr && (state->m_PathID == id || state->m_NameID == id))
            return true;
    }
    return false;
}

// An index outside the machine gives null instead of a fault; GetAnimatorStateInfo counts on this
// when it has no next state to show.
const StateConstant* StateAt(const StateMachineConstant& machine, uint32_t index)
{
    return index < machine.m_StateConstantCount ? machine.m_StateConstantArray[index].Get() : nullptr;
}
} // namespace

// Only a bad index is logged. A missing controller fails silently, as does a layer without a state
// machine. Success proves that the layer's constant exists and names a machine, but not that the
// machine index is in range, which is why LayerMachine and GotoState check it again.
bool Animator::ValidateLayer(int layer) const
{
    if (ControllerMemoryOf(m_Set) == nullptr)
        return false;
    const ControllerConstant& controller = *m_Set.m_Controller;
    if (layer < 0 || uint32_t(layer) >= controller.m_LayerCount)
    {
        LogMessage("Invalid Layer Index", 0, "", __LINE__, 1, GetInstanceID());
        return false;
    }
    const LayerConstant* constant = controller.m_LayerArray[layer].Get();
    return constant != nullptr && constant->m_StateMachineIndex != uint32_t(-1);
}

int Animator::GetLayerCount() const
{
    return ControllerMemoryOf(m_Set) != nullptr ? int(m_Set.m_Controller->m_LayerCount) : 0;
}

core::string Animator::GetLayerName(int layer) const
{
    if (!ValidateLayer(layer))
        return "";
    // The compiled layer holds only an id for its name; the text comes from the controller asset,
    // and without that asset the name is empty.
    const RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->NameFromId(m_Set.m_Controller->m_LayerArray[layer]->m_Binding)
                                 : "";
}

float Animator::GetLayerWeight(int layer) const
{
    // Layer 0 reads as fully weighted even when there is no controller; other invalid layers read
    // as 0.
    if (!ValidateLayer(layer))
        return layer == 0 ? 1.0F : 0.0F;
    const ControllerRunMemory& run = *ControllerMemoryOf(m_Set);
    return !run.m_LayerWeights.IsNull() && uint32_t(layer) < run.m_LayerCount ? run.m_LayerWeights[layer]
                                                                              : 0.0F;
}

void Animator::SetLayerWeight(int layer, float weight)
{
    if (!ValidateLayer(layer))
        return;
    ControllerRunMemory& run = *m_Set.m_Memory->m_ControllerMemory;
    // The weight is stored as given, without limiting it to the range 0 to 1.
    if (!run.m_LayerWeights.IsNull() && uint32_t(layer) < run.m_LayerCount)
        run.m_LayerWeights[layer] = weight;
}

// Finds both halves of a layer's state machine: the compiled constant and its run memory. Callers
// need to test only the returned memory, since it is non-null only together with the constant. The
// reverse does not hold: the constant may be set when the memory is null.
StateMachineRunMemory* Animator::LayerMachine(int layer, const StateMachineConstant*& constant) const
{
    constant = nullptr;
    if (!ValidateLayer(layer))
        return nullptr;
    const ControllerConstant& controller = *m_Set.m_Controller;
    const ControllerRunMemory& run = *ControllerMemoryOf(m_Set);
    const uint32_t index = controller.m_LayerArray[layer]->m_StateMachineIndex;
    // One index serves both arrays, so it must fit the count of each.
    if (index >= controller.m_StateMachineCount || index >= run.m_StateMachineCount ||
        run.m_StateMachineMemory.IsNull())
        return nullptr;
    constant = controller.m_StateMachineArray[index].Get();
    return constant != nullptr ? run.m_StateMachineMemory[index].Get() : nullptr;
}

bool Animator::IsInTransition(int layer) const
{
    const StateMachineConstant* machine = nullptr;
    const StateMachineRunMemory* memory = LayerMachine(layer, machine);
    return memory != nullptr && memory->m_InTransition;
}

Animator::StateInfo Animator::GetAnimatorStateInfo(int layer, bool next) const
{
    StateInfo info;
    const StateMachineConstant* machine = nullptr;
    const StateMachineRunMemory* memory = LayerMachine(layer, machine);
    if (memory == nullptr)
        return info;
    // Outside a transition there is no next state, so the state count is used as an index that
    // StateAt is sure to refuse. The info then keeps its defaults.
    const uint32_t index =
        next ? (memory->m_InTransition ? memory->m_NextStateIndex : machine->m_StateConstantCount)
             : memory->m_CurrentStateIndex;
    const StateConstant* state = StateAt(*machine, index);
    if (state == nullptr)
        return info;
    info.m_NameID = state->m_NameID;
    info.m_PathID = state->m_PathID;
    info.m_NormalizedTime = next ? memory->m_NextStatePreviousTime : memory->m_CurrentStatePreviousTime;
    info.m_Length = next ? memory->m_NextStateDuration : memory->m_CurrentStateDuration;
    info.m_TagID = state->m_TagID;
    info.m_Loop = state->m_Loop ? 1 : 0;
    return info;
}

Animator::TransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const
{
    TransitionInfo info;
    const StateMachineConstant* machine = nullptr;
    const StateMachineRunMemory* memory = LayerMachine(layer, machine);
    if (memory == nullptr || !memory->m_InTransition)
        return info;
    const StateConstant* state = StateAt(*machine, memory->m_CurrentStateIndex);
    // The run memory keeps only the transition's id, so its constant is looked up from the current
    // state. When it is not found the ids keep their defaults, but the time below is still
    // reported.
    if (const TransitionConstant* transition =
            state != nullptr ? TransitionById(*machine, *state, memory->m_TransitionId) : nullptr)
    {
        info.m_ID = transition->m_ID;
        info.m_UserID = transition->m_UserID;
    }
    info.m_NormalizedTime = memory->m_TransitionTime;
    return info;
}

// Lists the clips a layer plays with their weights. Unlike the state queries, which need only run
// memory, this reads the outputs in the controller's workspace and returns an empty list when they
// are absent.
std::vector<Animator::ClipInfo> Animator::GetAnimationClipState(int layer, bool next) const
{
    std::vector<ClipInfo> clips;
    const StateMachineConstant* machine = nullptr;
    const StateMachineRunMemory* memory = LayerMachine(layer, machine);
    if (memory == nullptr || (next && !memory->m_InTransition) || m_Set.m_Workspace == nullptr ||
        m_Set.m_Workspace->m_ControllerWorkspace == nullptr)
        return clips;
    const uint32_t index = m_Set.m_Controller->m_LayerArray[layer]->m_StateMachineIndex;
    const ControllerRunWorkspace& workspace = *m_Set.m_Workspace->m_ControllerWorkspace;
    const StateMachineFrameOutput* output =
        index < workspace.m_StateMachineCount ? workspace.m_Outputs[index] : nullptr;
    // A state machine can carry several motion sets, and the layer says which one is its own; the
    // clip list is picked by that index.
    const uint32_t motionSet = m_Set.m_Controller->m_LayerArray[layer]->m_StateMachineMotionSetIndex;
    if (output == nullptr || motionSet >= output->m_MotionSetCount)
        return clips;
    const EvaluatedState& state = next ? output->m_Next : output->m_Current;
    if (state.m_ClipLists == nullptr)
        return clips;
    // The two states share the blend between them. At a blend factor of 0.25 the current state's
    // clips are scaled by 0.75 and the next one's by 0.25, so a current clip of weight 0.4 is
    // reported as 0.3.
    const float w = next ? output->m_BlendFactor : 1.0F - output->m_BlendFactor;
    const MotionSetClipList& list = state.m_ClipLists[motionSet];
    const RuntimeAnimatorController* controller = m_Controller;
    const RuntimeAnimatorController::Clips all =
        controller != nullptr ? controller->ListAnimationClips() : RuntimeAnimatorController::Clips();
    clips.resize(list.m_Count);
    for (uint32_t k = 0; k < list.m_Count; ++k)
    {
        const int32_t c = list.m_ClipIndex[k];
        // A clip index outside the asset's list gives a null clip, but the entry keeps its place
        // and weight. Callers have to expect null clips.
        clips[k].m_Clip =
            c >= 0 && size_t(c) < all.size() ? static_cast<AnimationClip*>(all[size_t(c)]) : nullptr;
        clips[k].m_Weight = w * list.m_Weight[k];
    }
    return clips;
}

// Records a request to enter a state; nothing is played here. Layer -1 means the first layer whose
// machine has the state. All checks come before the first write, so a refused call leaves an
// earlier request untouched.
void Animator::GotoState(int layer, uint32_t stateId, float normalizedTime, float transitionDuration,
                         float transitionTime)
{
    if (ControllerMemoryOf(m_Set) == nullptr)
        return;
    const ControllerConstant& controller = *m_Set.m_Controller;
    if (layer == -1)
    {
        // Id 0 names no state to search for, so it goes to layer 0 directly.
        if (stateId == 0)
            layer = 0;
        for (uint32_t i = 0; layer == -1 && i < controller.m_LayerCount; ++i)
        {
            const LayerConstant* candidate = controller.m_LayerArray[i].Get();
            // Layers with a motion set other than 0 are passed over, because they are synchronized
            // ones that the check further down would refuse.
            if (candidate != nullptr && candidate->m_StateMachineMotionSetIndex == 0 &&
                candidate->m_StateMachineIndex < controller.m_StateMachineCount &&
                controller.m_StateMachineArray[candidate->m_StateMachineIndex].Get() != nullptr &&
                HasState(*controller.m_StateMachineArray[candidate->m_StateMachineIndex], stateId))
                layer = int(i);
        }
        // The layer stays -1 after this message, and ValidateLayer below then ends the call.
        if (layer == -1)
            LogMessage("Animator.GotoState: State could not be found", 0, "", __LINE__, 1, GetInstanceID());
    }
    if (!ValidateLayer(layer))
        return;
    ControllerRunMemory& run = *m_Set.m_Memory->m_ControllerMemory;
    const LayerConstant& constant = *controller.m_LayerArray[layer];
    if (constant.m_StateMachineIndex >= controller.m_StateMachineCount ||
        constant.m_StateMachineIndex >= run.m_StateMachineCount || run.m_StateMachineMemory.IsNull())
    {
        LogMessage("Animator.GotoState: Cannot find statemachine", 0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    if (constant.m_StateMachineMotionSetIndex != 0)
    {
        LogMessage("Calling Animator.GotoState on Synchronize layer", 0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    if (m_Set.m_Input == nullptr || m_Set.m_Input->m_GotoStateRequests == nullptr)
        return;
    StateMachineRunMemory& memory = *run.m_StateMachineMemory[constant.m_StateMachineIndex];
    // Negative infinity asks for the state to start only if it is not already the current one. If
    // it is, by path or name id, the call does nothing; otherwise the state starts from 0. With
    // any other time the state is restarted even when it is current.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0F)
    {
        const StateMachineConstant* machine =
            controller.m_StateMachineArray[constant.m_StateMachineIndex].Get();
        const StateConstant* current =
            machine != nullptr ? StateAt(*machine, memory.m_CurrentStateIndex) : nullptr;
        if (current != nullptr && (current->m_PathID == stateId || current->m_NameID == stateId))
            return;
        normalizedTime = 0.0F;
    }
    memory.m_ActiveGotoState = true;
    // There is one slot per layer, so a second request made before the first is taken up replaces
    // it.
    GotoStateRequest& request = m_Set.m_Input->m_GotoStateRequests[layer];
    request.m_StateID = stateId;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}
