#pragma once
// One layer of one frame: the clips of the current and the next state of its state machine, each
// sampled into a clip slot with its root motion and human pose, mixed by weight into the layer
// result; the mix of a running transition is kept so that an interruption can start from it.
#include <cstdint>

#include "Runtime/animator/ControllerClipBindings.h"
#include "Runtime/animator/ControllerConstant.h"
#include "Runtime/animator/ValueArray.h"
#include "Runtime/animator/assets/AvatarConstant.h"
#include "Runtime/animator/runtime/AvatarRuntime.h"
#include "Runtime/animator/runtime/ClipSampling.h"
#include "Runtime/animator/runtime/StateMachine.h"

namespace tarvel
{
// What a controller's evaluation reads besides its run records.
struct ControllerBindingValues
{
    const ControllerConstant* m_Controller = nullptr;
    const AvatarConstant* m_Avatar = nullptr;
    const AnimationSet* m_Set = nullptr;
    const ValueArrayConstant* m_AnimatedValues = nullptr;
    const ValueArray* m_DefaultValues = nullptr;
    // Per layer: its skeleton mask holds the root-motion bone; null for none.
    const bool* m_LayerRootMotion = nullptr;
    // Per avatar skeleton node, its channels among the animated values; null when none is bound.
    const BoneBinding* m_NodeBindings = nullptr;
    uint32_t m_NodeBindingCount = 0;
};

// Fills slots from `slot` on and advances it; missing clips use no slot.
void EvaluateStateClips(const ControllerBindingValues& bindings, const AvatarFrameInput& input,
                        uint32_t layerIndex, bool additive, const EvaluatedState& state, uint32_t& slot,
                        AvatarRunWorkspace& workspace, ValueArray* output, AnimatorClipMemories& clipMemories,
                        float* slotWeights, float stateWeight);
// Only layer 0 passes the output values. Returns the slots used; done is set when the output
// already holds the layer's result.
uint32_t EvaluateLayer(const ControllerBindingValues& bindings, const AvatarFrameInput& input,
                       uint32_t layerIndex, ValueArray& layerValues, AvatarRunMemory& memory,
                       AvatarRunWorkspace& workspace, ValueArray* output, AnimatorClipMemories& clipMemories,
                       bool& done);
// Every layer with a state machine laid onto the output in layer order; unwritten values take their
// defaults, curve-driven parameters are written back, and humanoids get the feet pivot and the
// predicted avatar root.
void EvaluateControllerLayers(const ControllerBindingValues& bindings, const AvatarFrameInput& input,
                              AvatarRunOutput& output, AvatarRunMemory& memory, AvatarRunWorkspace& workspace,
                              AnimatorClipMemories& clipMemories);
// Generic avatars: re-expresses the root-motion bone in the values relative to the motion frame.
void RootMotionFromValues(const ControllerBindingValues& bindings, const RootMotionRecord& motion,
                          ValueArray& values, AvatarRunWorkspace& workspace);
// Speeds of one foot goal carried by m_DX against the previous foot: translation, rotation.
void FootSpeeds(const RootMotionRecord& motion, const HumanGoal& goal, const math::xform& previousFoot,
                float deltaTime, float& translationSpeed, float& rotationSpeed);
} // namespace tarvel
