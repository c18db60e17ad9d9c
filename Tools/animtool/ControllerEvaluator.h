#pragma once
// Evaluates a controller with its clips headless, frame by frame: the mixed output values by
// binding path, the frame's root motion (m_DX) and gravity weight, and for a human avatar the
// pivot weight and the predicted avatar root.
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/animation/Motion.h"
#include "Runtime/animator/assets/AvatarConstant.h"
#include "Runtime/animator/runtime/AvatarRuntime.h"
#include "Runtime/animator/runtime/LayerEvaluation.h"
#include "Tools/animtool/ClipCompiler.h"
#include "Tools/animtool/ControllerStepper.h"

class AnimatorController;
class Avatar;
namespace tarvel
{
struct AnimatorClipMemories;
struct ClipPlaybackRecord;
struct ControllerClipBindings;
} // namespace tarvel

// Each clip slot of the controller takes the compiled clip of the name its leaf gives (none: null,
// reported on stderr when asked).
void BindClipsByName(AnimatorController& controller, const CompiledClips& clips, bool reportMissing);

// One controller's runtime records over one avatar (none: an empty generic one), in an allocator
// of its own so that instances can be evaluated on different threads.
class ControllerEvaluation
{
public:
    ControllerEvaluation() = default;
    ControllerEvaluation(const ControllerEvaluation&) = delete;
    ControllerEvaluation& operator=(const ControllerEvaluation&) = delete;

    // Binds the controller's clip slots (see below) and makes the records; false (reported) for a
    // controller without constant or a bad parameter option. The clips must outlive the evaluation.
    bool Init(AnimatorController& controller, const Avatar* avatar, const CompiledClips& clips,
              const StepOptions& options, bool reportMissingClips);
    // One frame: the state machines, the layers and the avatar root; with avatarPasses a human
    // avatar also gets its human pose and skeleton pose.
    void Frame(bool avatarPasses);
    void Print(FILE* out, int frame) const;
    // The clips the last frame played.
    const tarvel::ClipPlaybackRecord* Playback(uint32_t& count) const;
    const tarvel::ControllerClipBindings& ClipBindings() const { return *m_ClipBindings; }

private:
    ChainedAllocator m_Allocator{65536};
    const CompiledClips* m_Clips = nullptr;
    float m_DeltaTime = 0.0F;
    const tarvel::ControllerConstant* m_Controller = nullptr;
    tarvel::AvatarConstant m_EmptyAvatar;
    const tarvel::AvatarConstant* m_Avatar = nullptr;
    tarvel::ControllerClipBindings* m_ClipBindings = nullptr;
    std::vector<tarvel::BoneBinding> m_Nodes;
    std::unique_ptr<bool[]> m_LayerRootMotion;
    tarvel::AnimatorClipMemories* m_ClipMemories = nullptr;
    tarvel::AvatarRunMemory* m_Memory = nullptr;
    tarvel::AvatarRunWorkspace* m_Workspace = nullptr;
    tarvel::AvatarRunOutput* m_Output = nullptr;
    tarvel::ControllerBindingValues m_Bindings;
    // One per layer, as the Animator keeps them: a transition's destination starts at the time
    // the transition gives it.
    std::vector<tarvel::GotoStateRequest> m_GotoStates;
    tarvel::AvatarFrameInput m_Input;
};

// The controller's clip slots are bound by name to the compiled clips; a slot without a clip of
// its name plays nothing (reported on stderr). 0 when evaluated; 1 (reported) for a controller
// without constant or a bad parameter option.
int EvaluateController(AnimatorController& controller, const Avatar* avatar, const CompiledClips& clips,
                       const StepOptions& options, FILE* out);
