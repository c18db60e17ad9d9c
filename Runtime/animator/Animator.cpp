/*
 * Steps animators in batches and writes their poses to the scene. Each animator owns a runtime
 * set, built from its avatar and controller, that holds run memory, workspaces, bindings and
 * output. A batch has an evaluate half (state machines, layers and root motion in jobs, then
 * events and root placement) and a write half (human pose, IK, transforms, bound floats and
 * references). Script code called along the way may destroy animators or ask for new sets, so such
 * requests wait until the pass ends and batch members are rechecked by ID and generation. Single
 * clips are sampled through a second, short-lived set.
 */
#include "Runtime/animator/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/ClipSampling.h"
#include "Runtime/animator/AnimationModule.h"
#include "Runtime/animator/AnimatorJobs.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/human/Skeleton.h"
#include "Runtime/animator/runtime/ClipMotion.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/animator/runtime/LayerEvaluation.h"
#include "Runtime/animator/runtime/LayerMix.h"
#include "Runtime/animator/runtime/RunMemoryBlob.h"
#include "Runtime/animator/runtime/StateMachine.h"
#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

using namespace tarvel;

namespace
{
// Exists between InitializeClass and CleanupClass and is null otherwise, so code that reaches for
// it tests it first.
AnimatorManager* s_Manager = nullptr;

// Entry point handed out through s_ClipSampling. The result is that of SampleSingleClip, and a
// component of another type gives false.
bool SampleClipOnAnimator(Velto::Component& component, AnimationClip& clip, float time)
{
    // The cast is made on a pointer, so another component type yields null here instead of an
    // exception.
    Animator* animator = dynamic_cast<Animator*>(&component);
    return animator != nullptr && animator->SampleSingleClip(clip, time);
}
// Has static storage because InitializeClass hands out its address, which stays in use until
// CleanupClass passes null.
const AnimatorClipSampling s_ClipSampling = {&SampleClipOnAnimator};
// Where LoopTimes gets the frame's times. Null is allowed and makes LoopTimes return fixed values
// instead.
AnimatorLoopTimeSource s_TimeSource = nullptr;

// Game object message mask bits of scripts that take the animator's messages.
const uint32_t kWantsOnAnimatorMove = 0x40;
// Tested against GetSupportedMessages before each IK message, so an object without such a script
// costs one mask test per layer.
const uint32_t kWantsOnAnimatorIK = 0x80;

// The record "OnAnimatorMoveBuiltin" carries; a receiver that moves the object itself sets handled.
struct BuiltinRootMotion
{
    // The movement of this frame in world space, as EvaluateAnimatorJob worked it out; a
    // difference, not a place.
    Vector3f deltaPosition;
    // The full world rotation of the avatar root, unlike deltaPosition, which is a change.
    Quaternionf rotation;
    // Zero when the output has no motion record.
    float gravityWeight;
    // Starts at 0. Any other value after the dispatch makes ApplyBuiltinRootMotion leave the
    // transform as the receiver put it.
    uint8_t handled;
};

// Shared by the messages for a modified controller, motion or avatar. It goes through
// ClearRuntimeSet, so during a pass the clear is queued; the next EnsureRuntimeSet then builds a
// fresh set.
void HandleClearRuntimeSet(Object* receiver, int, MessageData*)
{
    if (Animator* animator = DynamicObjectCast<Animator>(receiver))
        animator->ClearRuntimeSet();
}

// The message carries the mask of what changed. Without data the mask is 0, and TransformChanged
// then copies nothing.
void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    if (Animator* animator = DynamicObjectCast<Animator>(receiver))
        animator->TransformChanged(data != nullptr ? int(data->data) : 0);
}

// Scales a quaternion to unit length; for example (0, 0, 0, 2) becomes (0, 0, 0, 1). A zero
// quaternion becomes the identity.
math::float4 Normalized(const math::float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negated test so that a length that is not a number also ends in the identity,
    // since every ordered comparison with such a value is false.
    if (!(length > 0.0F))
        return math::float4{0.0F, 0.0F, 0.0F, 1.0F};
    return math::float4{q.x / length, q.y / length, q.z / length, q.w / length};
}

// Needs a unit quaternion, which is why callers normalize where the source may have drifted. A
// quarter turn about z, q = (0, 0, 0.707, 0.707), applied to (1, 0, 0) gives tx = 0, ty = 1.414,
// tz = 0 and so (0, 1, 0).
math::float4 Rotate(const math::float4& q, const math::float4& v)
{
    // v + 2 w (q.xyz x v) + 2 q.xyz x (q.xyz x v)
    const float tx = 2.0F * (q.y * v.z - q.z * v.y);
    const float ty = 2.0F * (q.z * v.x - q.x * v.z);
    const float tz = 2.0F * (q.x * v.y - q.y * v.x);
    return math::float4{v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
                        v.z + q.w * tz + (q.x * ty - q.y * tx), 0.0F};
}

// Tells whether the avatar can drive its root: a human always can, another avatar needs a root
// motion bone. The job uses it to decide whether to compute deltas, and ApplyRootMotion to decide
// whether to move the object by them.
bool RootMotionSource(const AvatarConstant& avatar)
{
    return avatar.IsHuman() || avatar.m_RootMotionBoneIndex != -1;
}

// Applies scale, then rotation, then translation; the order matters once the scale is uneven. With
// s = 2 on every axis, no rotation and t = (1, 0, 0), the point (1, 0, 0) lands on (3, 0, 0). The
// rotation is normalized here, so x.q need not be.
math::float4 XformPoint(const math::xform& x, const math::float4& p)
{
    const math::float4 scaled{x.s.x * p.x, x.s.y * p.y, x.s.z * p.z, 0.0F};
    const math::float4 r = Rotate(Normalized(x.q), scaled);
    return math::float4{x.t.x + r.x, x.t.y + r.y, x.t.z + r.z, 0.0F};
}

// Bends this frame's root motion toward the match target, by the share of the remaining window
// this frame covers; the match ends once the target is reached.
void ApplyTargetMatching(Animator& animator, const AvatarConstant& avatar)
{
    // The caller has checked that the avatar is human and that m_Motion is set, and has already
    // multiplied the target's translation by the human scale.
    AnimatorRuntimeSet& set = animator.GetRuntimeSet();
    Animator::MatchState& match = animator.GetMatchState();
    RootMotionRecord& motion = *set.m_Output->m_Motion;
    // A negative start time means that no match is set; the end of this function writes -1 for
    // that reason.
    const bool active = !(match.startTime < 0.0F);
    const StateMachineRunMemory* layer = nullptr;
    const StateConstant* state = nullptr;
    // Finds the first layer's state machine memory and its current state. Both indices are checked
    // against their arrays, and what cannot be found stays null, which the code below accepts.
    if (set.m_Controller != nullptr && set.m_Controller->m_LayerCount != 0 &&
        !set.m_Memory->m_ControllerMemory.IsNull())
    {
        const ControllerConstant& controller = *set.m_Controller;
        const ControllerRunMemory& run = *set.m_Memory->m_ControllerMemory;
        const LayerConstant* constant = controller.m_LayerArray[0].Get();
        if (constant != nullptr && constant->m_StateMachineIndex < controller.m_StateMachineCount &&
            constant->m_StateMachineIndex < run.m_StateMachineCount)
        {
            // Taken from run memory, while the machine and state below come from the controller's
            // constant data under the same index.
            layer = run.m_StateMachineMemory[constant->m_StateMachineIndex].Get();
            const StateMachineConstant* machine =
                controller.m_StateMachineArray[constant->m_StateMachineIndex].Get();
            if (layer != nullptr && machine != nullptr &&
                layer->m_CurrentStateIndex < machine->m_StateConstantCount)
                state = machine->m_StateConstantArray[layer->m_CurrentStateIndex].Get();
        }
    }
    // A transition, or a current state whose name ID and path ID both differ from the one the
    // match was made for, means the state is being left. The match must then finish in this frame.
    // A state that could not be found does not count as left.
    if (active && layer != nullptr &&
        (layer->m_InTransition || (state != nullptr && int32_t(state->m_NameID) != match.stateID &&
                                   int32_t(state->m_PathID) != match.stateID)))
        match.completeRequest = true;
    // This comes after the completion request is settled, as that request concerns the match state
    // alone. From here on the motion itself is read and changed.
    if (set.m_Memory->m_ControllerMemory.IsNull() || !active)
        return;
    // Root motion is stored for a human of scale 1, so translations are multiplied by this on the
    // way to world space and divided by it on the way back.
    const float scale = avatar.m_Human->m_Scale;
    const math::xform& x = set.m_Memory->m_AvatarX;
    // Where the avatar root would land at the end of this frame if nothing were corrected. The
    // correction is measured from this place, not from the present root.
    math::xform n;
    const math::float4 step{motion.m_DX.t.x * scale, motion.m_DX.t.y * scale, motion.m_DX.t.z * scale, 0.0F};
    n.t = XformPoint(x, step);
    n.q = Normalized(math::simd::qmul(x.q, motion.m_DX.q));
    n.s = math::float4{x.s.x * motion.m_DX.s.x, x.s.y * motion.m_DX.s.y, x.s.z * motion.m_DX.s.z, 1.0F};
    // Without a layer the state counts as being at time 0 with a length of 1, so the arithmetic
    // below still has numbers to work with.
    const float current = layer != nullptr ? layer->m_CurrentStatePreviousTime : 0.0F;
    const float duration = layer != nullptr ? layer->m_CurrentStateDuration : 1.0F;
    // The window has not opened yet, so the motion stays as evaluated and the match stays pending.
    if (current < match.startTime)
        return;
    // How much of the state's time is left before the target time; clamped to 0 once that time has
    // passed.
    float remaining = set.m_Input->m_TargetTime - current;
    if (!(remaining > 0.0F))
        remaining = 0.0F;
    // The frame's step as a share of the state's length, over what remains. With a step of 0.02, a
    // duration of 2 and 0.05 remaining, 0.02 / 2 = 0.01 and 0.01 / 0.05 = 0.2, so a fifth of the
    // error is removed now. With nothing remaining, or no duration, the whole error goes at once.
    float fraction =
        remaining != 0.0F && duration != 0.0F ? (set.m_Input->m_DeltaTime / duration) / remaining : 1.0F;
    // 0 is the root itself, 1 the body root and 2 to 5 the four goals, stored at m_GoalArray[0] to
    // [3].
    const int target = set.m_Input->m_TargetIndex;
    math::xform t = motion.m_TargetX;
    if (!match.completeRequest)
        fraction = fraction < 0.0F ? 0.0F : (fraction > 1.0F ? 1.0F : fraction);
    else
    {
        // A forced completion closes the whole gap and measures it from where the pose is now, not
        // from the target placement in the motion record. Without a pose, t keeps the record's
        // value.
        fraction = 1.0F;
        const HumanPose* pose = set.m_Output->m_MassCenterPose;
        if (target == 0)
            t = math::IdentityXform();
        else if (target == 1 && pose != nullptr)
            t = pose->m_RootX;
        else if (target >= 2 && target <= 5 && pose != nullptr)
            t = pose->m_GoalArray[target - 2].m_X;
    }
    // Goals have an axis rotation of their own, which has to be included before their rotation can
    // be compared with match.rotation.
    if (target >= 2 && target <= 5)
        t.q = Normalized(math::simd::qmul(t.q, AnimatorGoalAxis(target - 2)));

    // Kept because m_DX.q is changed below, while the position offset is measured in the frame of
    // the uncorrected rotation.
    const math::float4 oldRotation = motion.m_DX.q;
    // The missing rotation d solves n.q * d * t.q = match.rotation, hence the two conjugates: one
    // takes off the landing rotation on the left, the other the target's own on the right.
    math::float4 d =
        math::simd::qmul(math::simd::qmul(math::simd::qconj(n.q), match.rotation), math::simd::qconj(t.q));
    // A quaternion and its negation are the same rotation. Taking the one with positive w makes
    // the blend below follow the shorter arc.
    if (d.w < 0.0F)
        d = math::float4{-d.x, -d.y, -d.z, -d.w};
    // weightMask.w weighs the rotation; x, y and z weigh the position axes further down.
    const float k = fraction * match.weightMask.w;
    // Blends from the identity to d by k and normalizes. For d = (0, 0, 1, 0), a half turn, and k
    // = 0.5 this is (0, 0, 0.5, 0.5), normalized to (0, 0, 0.707, 0.707), a quarter turn. With k =
    // 0 it is the identity and the motion keeps its rotation.
    const math::float4 dk = Normalized(math::float4{k * d.x, k * d.y, k * d.z, k * (d.w - 1.0F) + 1.0F});
    motion.m_DX.q = Normalized(math::simd::qmul(motion.m_DX.q, dk));

    // The way from the predicted root to the match position, still in world space.
    const math::float4 toTarget{match.position.x - n.t.x, match.position.y - n.t.y, match.position.z - n.t.z,
                                0.0F};
    // Turned into the frame of the predicted root, where the target's own offset t.t can be
    // subtracted after the scale is divided out.
    const math::float4 local = Rotate(math::simd::qconj(n.q), toTarget);
    const math::float4 offset{local.x / n.s.x - t.t.x, local.y / n.s.y - t.t.y, local.z / n.s.z - t.t.z,
                              0.0F};
    // Divided by the human scale because m_DX.t is stored without it, then weighted per axis. A
    // weight of 0 leaves that axis of the animation untouched.
    const math::float4 weighted{offset.x / scale * fraction * match.weightMask.x,
                                offset.y / scale * fraction * match.weightMask.y,
                                offset.z / scale * fraction * match.weightMask.z, 0.0F};
    // The offset is in the frame after this frame's rotation, while m_DX.t is in the frame before
    // it, so it is scaled and turned by the motion's uncorrected scale and rotation.
    const math::float4 moved =
        Rotate(oldRotation, math::float4{motion.m_DX.s.x * weighted.x, motion.m_DX.s.y * weighted.y,
                                         motion.m_DX.s.z * weighted.z, 0.0F});
    motion.m_DX.t = math::float4{motion.m_DX.t.x + moved.x, motion.m_DX.t.y + moved.y,
                                 motion.m_DX.t.z + moved.z, motion.m_DX.t.w};
    // The whole gap is closed in this frame, so the match ends. The negative start time makes the
    // next frame find no active match.
    if (fraction >= 1.0F)
    {
        match.startTime = -1.0F;
        match.stateID = -1;
    }
}

// One animator's controller frame and its root motion, on a worker thread.
int32_t EvaluateAnimatorJob(void* data)
{
    // Runs on a worker and touches one animator's set alone; messages to scripts are left to
    // UpdateBatch, after the jobs.
    Animator& animator = *static_cast<Animator*>(data);
    AnimatorRuntimeSet& set = animator.GetRuntimeSet();
    // Published at the end even when the avatar has no root motion, so an earlier frame's movement
    // cannot linger.
    Vector3f deltaPosition(0.0F, 0.0F, 0.0F);
    Quaternionf deltaRotation;
    // These records are used without null checks because EnsureRuntimeSet admits only a set with
    // controller memory, and BuildControllerRuntime stores that memory after the clip bindings and
    // value bindings are in place.
    const AvatarConstant& avatar = *set.m_AvatarConstant;
    const AnimationSet& animationSet = *set.m_ClipBindings->m_AnimationSet;
    // The state machines step first; the layers are then evaluated over the same memory, workspace
    // and output.
    EvaluateStateMachines(&avatar, *set.m_Input, set.m_Output, *set.m_Memory, *set.m_Workspace,
                          set.m_Controller, animationSet);
    EvaluateControllerLayers(set.m_Bindings->m_Values->m_Evaluation, *set.m_Input, *set.m_Output,
                             *set.m_Memory, *set.m_Workspace, *set.m_ClipMemories);
    if (RootMotionSource(avatar) && set.m_Output->m_Motion != nullptr)
    {
        RootMotionRecord& motion = *set.m_Output->m_Motion;
        const bool human = avatar.IsHuman();
        // Generic avatars keep their motion in plain units, so their scale is 1.
        const float scale = human ? avatar.m_Human->m_Scale : 1.0F;
        if (human)
        {
            // Scaled in place before matching, which works with the scaled translation, and read
            // again further down for the human outputs.
            motion.m_TargetX.t = math::float4{motion.m_TargetX.t.x * scale, motion.m_TargetX.t.y * scale,
                                              motion.m_TargetX.t.z * scale, motion.m_TargetX.t.w};
            ApplyTargetMatching(animator, avatar);
            // Cleared after matching has read it, so a request to complete holds for one
            // evaluation.
            animator.GetMatchState().completeRequest = false;
        }
        // A reference to the root as it stands before this frame's motion. AdvanceAvatarX below
        // changes that same record, so the world delta has to be computed first.
        const math::xform& x = set.m_Memory->m_AvatarX;
        // For example m_DX.t = (0, 0, 1) with a human scale of 0.9 and an unscaled object gives
        // (0, 0, 0.9), which is then turned by the root's rotation into world space.
        const math::float4 local{motion.m_DX.t.x * x.s.x * scale, motion.m_DX.t.y * x.s.y * scale,
                                 motion.m_DX.t.z * x.s.z * scale, 0.0F};
        const math::float4 world = Rotate(Normalized(x.q), local);
        deltaPosition = Vector3f(world.x, world.y, world.z);
        // The rotation delta stays relative to the root; unlike the position it is not turned into
        // world space.
        const math::float4 q = Normalized(motion.m_DX.q);
        deltaRotation.x = q.x;
        deltaRotation.y = q.y;
        deltaRotation.z = q.z;
        deltaRotation.w = q.w;
        // Moves the root by the motion record, including what target matching has just changed in
        // it.
        AdvanceAvatarX(avatar, *set.m_Input, *set.m_Output, *set.m_Memory, *set.m_Workspace);
        if (human)
        {
            // Read after the advance, so the pivot and target are placed from where the root ends
            // up this frame.
            const math::xform& advanced = set.m_Memory->m_AvatarX;
            const math::float4 target = XformPoint(advanced, motion.m_TargetX.t);
            const math::float4 targetQ = Normalized(math::simd::qmul(advanced.q, motion.m_TargetX.q));
            const math::float4 pivot = XformPoint(advanced, set.m_Memory->m_Pivot);
            Quaternionf targetRotation;
            targetRotation.x = targetQ.x;
            targetRotation.y = targetQ.y;
            targetRotation.z = targetQ.z;
            targetRotation.w = targetQ.w;
            animator.SetHumanOutputs(Vector3f(pivot.x, pivot.y, pivot.z),
                                     Vector3f(target.x, target.y, target.z), targetRotation);
        }
    }
    // Scripts and ApplyRootMotion read these after the jobs, through the animator.
    animator.SetDeltas(deltaPosition, deltaRotation);
    return 0;
}

// The human pose of the frame: skeleton poses and the feet goals.
int32_t HumanPoseJob(void* data)
{
    // Must run before IKPassJob and PoseOutputJob in a batch, as those work on the poses left in
    // the same output.
    AnimatorRuntimeSet& set = static_cast<Animator*>(data)->GetRuntimeSet();
    HumanPosePass(*set.m_AvatarConstant, *set.m_Input, *set.m_Output, *set.m_Memory, *set.m_Workspace,
                  set.m_Controller);
    return 0;
}

// The goals and look-at of the frame bend the human skeleton, which then moves onto the avatar's.
int32_t IKPassJob(void* data)
{
    AnimatorRuntimeSet& set = static_cast<Animator*>(data)->GetRuntimeSet();
    ControllerRunWorkspace* scratch = set.m_Workspace->m_ControllerWorkspace;
    // The job is handed every human animator in each round; the flag picks those that have IK to
    // do.
    if (scratch == nullptr || !scratch->m_IKPending)
        return 0;
    const AvatarConstant& avatar = *set.m_AvatarConstant;
    IKPass(avatar, *set.m_Input, *set.m_Output, *set.m_Memory, *set.m_Workspace, set.m_Controller);
    HumanToAvatarSkeleton(avatar, *set.m_Input, *set.m_Output, *set.m_Memory, *set.m_Workspace,
                          set.m_Controller);
    return 0;
}

// The pose written to the hierarchy's transforms.
int32_t PoseOutputJob(void* data)
{
    Animator& animator = *static_cast<Animator*>(data);
    AnimatorRuntimeSet& set = animator.GetRuntimeSet();
    const AvatarConstant& avatar = *set.m_AvatarConstant;
    ControllerRunWorkspace* scratch = set.m_Workspace->m_ControllerWorkspace;
    // Clearing the flag below makes a second run in the same round return here. That lets
    // UpdateBatch hand all visible animators to a last round without writing the human ones twice.
    if (scratch != nullptr && !scratch->m_PoseOutputPending)
        return 0;
    if (scratch != nullptr)
        scratch->m_PoseOutputPending = false;
    if (!animator.GetHasTransformHierarchy())
    {
        // The pose is the skeleton: the values fill what the human pose did not, then it goes global.
        SkeletonPose* pose = set.m_Output->m_AvatarSkeletonPose;
        const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
        if (pose != nullptr && skeleton != nullptr && skeleton->m_Count != 0 &&
            !avatar.m_AvatarSkeletonPose.IsNull())
        {
            // With no transforms to write, the pose buffer itself is the result.
            const AnimatorBindingValues& values = *set.m_Bindings->m_Values;
            const bool human = avatar.IsHuman();
            if (values.m_NodeIndices != nullptr)
                ValuesToSkeletonPose(*skeleton, *avatar.m_AvatarSkeletonPose, *set.m_Output->m_Values,
                                     values.m_NodeIndices, *pose,
                                     human ? avatar.m_HumanSkeletonReverseIndexArray.Get() : nullptr, 0);
            // A generic avatar's root slot takes the avatar root, so the global pose computed
            // below starts from the object's place in the world. A human pose keeps the root it
            // already has.
            if (!human)
                pose->m_X[0] = set.m_Memory->m_AvatarX;
            // Reads local and writes global transforms in the same buffer, so after this the pose
            // must no longer be read as local.
            ComputeGlobalPose(*skeleton, *pose, *pose);
            // Tells the end of the write half that there is a global pose to copy to the exposed
            // transforms.
            set.m_Memory->m_SkeletonPoseOutputReady = true;
        }
        return 0;
    }
    // The human skeleton goes first and the bound values after it, so where both reach one
    // transform the values land last.
    if (avatar.IsHuman() && set.m_SkeletonBindings != nullptr &&
        set.m_Output->m_AvatarSkeletonPose != nullptr)
        WriteSkeletonLocalPose(*set.m_SkeletonBindings, *set.m_Output->m_AvatarSkeletonPose);
    // Passed so that the animator's own transform is left out; its values are applied in
    // WriteOwnBindings, where root motion may take their place.
    Transform* own = animator.GetGameObject() != nullptr ? animator.GetGameObject()->GetTransform() : nullptr;
    WriteTransformValues(*set.m_Bindings, *set.m_Output->m_Values, own);
    return 0;
}

// Copies the components as they are. Callers normalize first.
Quaternionf ToQuaternion(const math::float4& q)
{
    Quaternionf rotation;
    rotation.x = q.x;
    rotation.y = q.y;
    rotation.z = q.z;
    rotation.w = q.w;
    return rotation;
}

// Used when neither a script nor root motion moves the object, so curves on the animator's own
// transform still take effect.
void WriteOwnBindings(Animator& animator, Transform& transform)
{
    // Only the animator's own transform, which the pose output leaves alone.
    AnimatorRuntimeSet& set = animator.GetRuntimeSet();
    const ValueArray& values = *set.m_Output->m_Values;
    const AnimatorBindingSet& bindings = *set.m_Bindings;
    // A negative index means the property is not bound. The upper check keeps an index from
    // reading past the value array.
    if (bindings.m_OwnPosition >= 0 && uint32_t(bindings.m_OwnPosition) < values.m_PositionCount)
    {
        const math::float4& p = values.m_PositionValues[bindings.m_OwnPosition];
        transform.SetLocalPositionDeferred(Vector3f(p.x, p.y, p.z));
    }
    if (bindings.m_OwnRotation >= 0 && uint32_t(bindings.m_OwnRotation) < values.m_QuaternionCount)
        transform.SetLocalRotationDeferred(
            ToQuaternion(Normalized(values.m_QuaternionValues[bindings.m_OwnRotation])));
    if (bindings.m_OwnScale >= 0 && uint32_t(bindings.m_OwnScale) < values.m_ScaleCount)
    {
        const math::float4& s = values.m_ScaleValues[bindings.m_OwnScale];
        transform.SetLocalScaleDeferred(Vector3f(s.x, s.y, s.z));
    }
    // The setters above only record the changes; one flush applies position, rotation and scale
    // together.
    transform.FlushPendingChanges();
}

// Sends "OnAnimatorMoveBuiltin"; moves the object to the avatar root unless a receiver did.
void ApplyBuiltinRootMotion(Animator& animator, Velto::GameObject& go)
{
    // The set is read before the message goes out. Nothing of it is touched afterwards, as the
    // receiver may have freed it.
    AnimatorRuntimeSet& set = animator.GetRuntimeSet();
    // A copy, not a reference, because it is used again after the dispatch.
    const math::xform x = set.m_Memory->m_AvatarX;
    const RootMotionRecord* motion = set.m_Output->m_Motion;
    const float gravityWeight = motion != nullptr ? motion->m_GravityWeight : 0.0F;
    // handled starts at 0, so with no receiver the object moves to the root below.
    BuiltinRootMotion record{animator.GetDeltaPosition(), ToQuaternion(Normalized(x.q)), gravityWeight, 0};
    const int id = animator.GetInstanceID();
    MessageData data = MessageData::FromPointer(&record, kMessageParameterRootMotion);
    go.DispatchMessage(kOnAnimatorMoveBuiltin, data);
    // The ID lookup tells whether the animator is still alive without touching it. It must come
    // before the transform write.
    if (record.handled != 0 || Object::IDToPointer(id) != &animator)
        return;
    // Sets the absolute place of the root instead of adding the delta, so rounding does not build
    // up between root and object.
    if (Transform* transform = go.GetTransform())
        transform->SetPositionAndRotation(Vector3f(x.t.x, x.t.y, x.t.z), record.rotation);
}

// Decides what moves the object after evaluation, then brings the avatar root back in line with
// where the object really is.
void ApplyRootMotion(Animator& animator)
{
    Velto::GameObject* go = animator.GetGameObject();
    if (go == nullptr || go->GetTransform() == nullptr)
        return;
    // ID and generation are noted before any script runs; the check after the messages compares
    // against them.
    const int id = animator.GetInstanceID();
    const uint32_t generation = animator.GetRuntimeSetGeneration();
    AnimatorRuntimeSet& set = animator.GetRuntimeSet();
    const AnimatorBindingSet& bindings = *set.m_Bindings;
    // True during playback and while recording at negative speed, when UpdateBatch steps back
    // through the recorded frames.
    const bool replaying =
        animator.GetRecorderMode() == Animator::kRecorderPlayback ||
        (animator.GetRecorderMode() == Animator::kRecorderRecording && animator.GetSpeed() < 0.0F);
    if (replaying)
    {
        // The recorded root is the truth; nothing is sent and nothing follows the transform back.
        if (RootMotionSource(*set.m_AvatarConstant) && animator.GetApplyRootMotion())
        {
            // The root came out of the recorded frame that SeekRecordedFrame copied in, so it is
            // placed as it stands.
            const math::xform& x = set.m_Memory->m_AvatarX;
            const math::float4 q = Normalized(x.q);
            go->GetTransform()->SetPositionAndRotation(Vector3f(x.t.x, x.t.y, x.t.z),
                                                       Quaternionf(q.x, q.y, q.z, q.w));
        }
        else if (bindings.m_OwnPosition >= 0 || bindings.m_OwnRotation >= 0 || bindings.m_OwnScale >= 0)
            WriteOwnBindings(animator, *go->GetTransform());
        return;
    }
    // One of these at most moves the object. A script that takes the move message comes first,
    // then root motion if it is switched on, then curves bound to the object itself. With none of
    // them the object stays put.
    if ((go->GetSupportedMessages() & kWantsOnAnimatorMove) != 0)
        go->DispatchMessage(kOnAnimatorMove); // the script moves the object; nothing else does
    else if (RootMotionSource(*set.m_AvatarConstant) && animator.GetApplyRootMotion())
        ApplyBuiltinRootMotion(animator, *go);
    else if (bindings.m_OwnPosition >= 0 || bindings.m_OwnRotation >= 0 || bindings.m_OwnScale >= 0)
        WriteOwnBindings(animator, *go->GetTransform());
    // A receiver may have destroyed the animator, its object or its set.
    if (Object::IDToPointer(id) != &animator || animator.GetRuntimeSetGeneration() != generation ||
        animator.HasDeferredRuntimeSetChange() || animator.GetGameObject() == nullptr ||
        animator.GetGameObject()->GetTransform() == nullptr)
        return;
    // The root follows whatever moved the transform.
    Transform& transform = *animator.GetGameObject()->GetTransform();
    // Position and rotation are read back in world space, so a script that stopped or redirected
    // the move sets the start of the next frame's motion. The scale is not touched here;
    // TransformChanged keeps it.
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    math::xform& x = set.m_Memory->m_AvatarX;
    x.t = math::float4{position.x, position.y, position.z, 0.0F};
    x.q = math::float4{rotation.x, rotation.y, rotation.z, rotation.w};
}
} // namespace

// Two allocators keep the lasting set apart from the sampling set, whose blocks are given back in
// one go by Release.
Animator::Animator(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Allocator(kMemAnimation), m_SamplingAllocator(0x40000),
      m_DeltaPosition(0.0F, 0.0F, 0.0F), m_Recorder(kMemAnimation)
{
    // A new component is enabled; a loaded one takes its file's flag.
    m_Enabled = 1;
}

Animator::~Animator()
{
    // The callbacks hold this pointer, so they must be gone before the object is.
    ClearCullingRenderers();
    // Nothing is left watching objects for a set that goes with this animator.
    m_Sampling = false;
    // The immediate form is needed here. A queued clear would be looked up by ID after the pass,
    // when this object no longer exists. With m_Sampling reset above, the sampling set is cleared
    // too instead of being marked for later.
    ClearRuntimeSetNow();
}

// Sets up what all animators share. CleanupClass undoes the sampling table, the module and the
// manager in reverse order.
void Animator::InitializeClass()
{
    // All three messages mean that constant data a set points into has changed, so the answer is
    // the same: drop the set.
    for (EngineMessageId* message :
         {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidModifyAvatar})
        Velto::GameObject::RegisterMessageCallback(kClassIDAnimator, *message, &HandleClearRuntimeSet, 0);
    Velto::GameObject::RegisterMessageCallback(kClassIDAnimator, kOnTransformChanged, &HandleTransformChanged,
                                               kMessageParameterInt);
    // A second call keeps the existing manager and with it the animators already listed.
    if (s_Manager == nullptr)
        s_Manager = new AnimatorManager();
    CreateAnimationModule();
    SetAnimatorClipSampling(&s_ClipSampling);
}

// The sampling table and module are withdrawn first, so neither can be called through once the
// manager is gone.
void Animator::CleanupClass()
{
    SetAnimatorClipSampling(nullptr);
    DestroyAnimationModule();
    delete s_Manager;
    s_Manager = nullptr;
}

// Restores field defaults and leaves the runtime set alone. Culling mode 0 counts as always
// visible.
void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = 0;
    m_ApplyRootMotion = true;
    m_UpdateMode = 0;
    m_HasTransformHierarchy = true;
}

void Animator::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Loading may have changed the update mode while the animator still sits in the list of the
    // old one. It is taken out here and SyncManagerMembership adds it to the right list below.
    const bool inItsList =
        m_UpdateMode == kUpdatePhysics ? m_PhysicsListIndex != -1 : m_NormalListIndex != -1;
    if (!inItsList)
        RemoveFromManager();
    // The set comes before the membership, so that an animator entering a list has had its set
    // built if it can have one.
    BuildRuntimeSet();
    RegisterCullingRenderers();
    SyncManagerMembership();
}

// Clearing the set also drops the recorder's frames, so a recording does not outlive deactivation.
void Animator::Deactivate(int operation)
{
    Super::Deactivate(operation);
    ClearRuntimeSet();
    ClearCullingRenderers();
}

// Keeps the avatar root in step when something other than the animator moves, turns or scales the
// object. Without this the next root motion would continue from the old place.
void Animator::TransformChanged(int mask)
{
    Velto::GameObject* go = GetGameObject();
    // Before the controller part exists there is nothing to keep in step, as BuildAvatarRuntime
    // reads the transform itself.
    if (m_Set.m_Memory == nullptr || m_Set.m_Memory->m_ControllerMemory.IsNull() || go == nullptr ||
        go->GetTransform() == nullptr)
        return;
    const Transform& transform = *go->GetTransform();
    math::xform& x = m_Set.m_Memory->m_AvatarX;
    // Bit 0x1 is position, 0x2 rotation and 0x8 scale. A mask of 0x3 refreshes place and rotation
    // and leaves x.s as it was.
    if ((mask & 0x1) != 0)
    {
        const Vector3f p = transform.GetPosition();
        x.t = math::float4{p.x, p.y, p.z, 0.0F};
    }
    if ((mask & 0x2) != 0)
    {
        const Quaternionf q = transform.GetRotation();
        x.q = math::float4{q.x, q.y, q.z, q.w};
    }
    if ((mask & 0x8) != 0)
    {
        const Vector3f s = transform.GetLossyScale();
        x.s = math::float4{s.x, s.y, s.z, 1.0F};
    }
}

void Animator::SetCullingMode(int mode)
{
    if (mode == m_CullingMode)
        return;
    // The list of watched renderers depends on the mode, so it is made anew.
    m_CullingMode = mode;
    RegisterCullingRenderers();
}

// Undoes the AddEventCallback calls of RegisterCullingRenderers; function and user pointer must be
// the same pair for the removal to match.
void Animator::ClearCullingRenderers()
{
    for (Object* renderer : m_CullingRenderers)
        renderer->RemoveEventCallback(&OnRendererEvent, this);
    m_CullingRenderers.clear();
}

// In mode 1 the animator's visibility follows the renderers under it; in any other mode it is
// simply visible. An inactive object keeps its present list and flag.
void Animator::RegisterCullingRenderers()
{
    Velto::GameObject* go = GetGameObject();
    if (go == nullptr || !go->IsActiveInHierarchy() || go->GetTransform() == nullptr)
        return;
    // Cleared first, so calling this again does not subscribe twice to the same renderer.
    ClearCullingRenderers();
    if (m_CullingMode != 1)
    {
        m_Visible = true;
        return;
    }
    // An explicit stack instead of recursion, so a deep hierarchy does not use up the call stack.
    std::vector<Transform*> pending{go->GetTransform()};
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Velto::GameObject* owner = transform->GetGameObject())
            for (int c = 0; c < owner->GetComponentCount(); ++c)
                if (Object::IsDerivedFromClassID(owner->GetComponentClassIDAtIndex(c), kClassIDRenderer))
                {
                    // One renderer per game object is watched; the search stops at the first
                    // component derived from the renderer class.
                    Object* renderer = owner->GetComponentAtIndex(c);
                    if (renderer != nullptr)
                    {
                        m_CullingRenderers.push_back(renderer);
                        renderer->AddEventCallback(&OnRendererEvent, this);
                    }
                    break;
                }
        // Depth first, parent before children, children in order.
        for (int c = transform->GetChildCount(); c > 0; --c)
            if (Transform* child = transform->GetChild(c - 1))
                pending.push_back(child);
    }
    // Nothing could ever report the animator as seen, so its poses are not written. When there are
    // renderers the flag keeps its value until one of them sends an event.
    if (m_CullingRenderers.empty())
        m_Visible = false;
}

// Turns the events of single renderers into one flag: visible as soon as one renderer is,
// invisible once none is.
void Animator::OnRendererEvent(void* user, Object* renderer, int kind)
{
    Animator& animator = *static_cast<Animator*>(user);
    // Goes through the manager where there is one, since an animator that comes into view may need
    // its pose written at once.
    auto setVisible = [&animator](bool visible)
    {
        if (s_Manager != nullptr)
            s_Manager->SetAnimatorVisible(animator, visible);
        else
            animator.m_Visible = visible;
    };
    // One visible renderer is enough, so the others need not be asked.
    if (kind == kEventRendererBecameVisible)
    {
        setVisible(true);
        return;
    }
    if (kind == kEventObjectWillBeDestroyed)
    {
        // The last entry fills the gap, which is cheap and changes the order of the list; nothing
        // depends on that order.
        std::vector<Object*>& list = animator.m_CullingRenderers;
        const auto found = std::find(list.begin(), list.end(), renderer);
        if (found != list.end())
        {
            *found = list.back();
            list.pop_back();
        }
        renderer->RemoveEventCallback(&OnRendererEvent, user);
    }
    else if (kind != kEventRendererBecameInvisible)
        return;
    // Reached when a renderer went out of view or is being destroyed. A destroyed one has left the
    // list by now, so it cannot keep the animator visible.
    bool any = false;
    for (Object* listed : animator.m_CullingRenderers)
    {
        const Renderer* r = dynamic_cast<const Renderer*>(listed);
        any = any || (r != nullptr && r->IsVisible());
    }
    setVisible(any);
}

void Animator::AddToManager()
{
    if (s_Manager != nullptr)
        s_Manager->Add(*this);
}

void Animator::RemoveFromManager()
{
    if (s_Manager != nullptr)
        s_Manager->Remove(*this);
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    const int id = controller != nullptr ? controller->GetInstanceID() : 0;
    // Setting the controller already in use returns here and keeps the running state, which a
    // rebuild would lose.
    if (id == m_Controller.GetInstanceID())
        return;
    m_Controller.SetInstanceID(id);
    // The rebuild may be queued if a pass is running. Membership is settled afterwards, since a
    // controller set to null must take the animator off its list.
    BuildRuntimeSet();
    RegisterCullingRenderers();
    SyncManagerMembership();
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

void Animator::SetAvatar(Avatar* avatar)
{
    const int id = avatar != nullptr ? avatar->GetInstanceID() : 0;
    // Comparing IDs, with 0 for none, avoids a rebuild that would restart the state machines.
    if (id == m_Avatar.GetInstanceID())
        return;
    m_Avatar.SetInstanceID(id);
    BuildRuntimeSet();
    RegisterCullingRenderers();
    SyncManagerMembership();
}

void Animator::SetHasTransformHierarchy(bool on)
{
    if (on == m_HasTransformHierarchy)
        return;
    m_HasTransformHierarchy = on;
    // The two modes use different bindings and output buffers, so the set cannot be carried over.
    BuildRuntimeSet();
    RegisterCullingRenderers();
    SyncManagerMembership();
}

void Animator::SetUpdateMode(int mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    // Removal clears both list indices, so the add that follows finds the animator unlisted and
    // picks the list by the new mode. The other way round Add would refuse it.
    RemoveFromManager();
    AddToManager();
}

// Compares what should be with what is and acts only on a difference, so it can be called after
// any change.
void Animator::SyncManagerMembership()
{
    const bool wanted = !m_Controller.IsNull() && IsAddedToManager();
    const bool listed = m_NormalListIndex != -1 || m_PhysicsListIndex != -1;
    if (wanted && !listed)
        AddToManager();
    else if (listed && !wanted)
        RemoveFromManager();
}

// The user pointer is the animator given to AddObjectUser in BuildRuntimeSetNow. The set points
// into the controller's data, so it is dropped before it is used again.
void Animator::OnControllerModified(Object* user, RuntimeAnimatorController*)
{
    static_cast<Animator*>(user)->ClearRuntimeSet();
}

void Animator::OnAvatarModified(Object* user, Avatar*)
{
    static_cast<Animator*>(user)->ClearRuntimeSet();
}

// The transform the avatar's skeleton hangs from. Falls back to the animator's own transform when
// there is no skeleton or no match for it. Needs a game object with a transform, which callers
// check first.
Transform& Animator::GetAvatarRoot()
{
    Transform& own = *GetGameObject()->GetTransform();
    Avatar* avatar = m_Avatar;
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetConstant() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() ||
        constant->m_AvatarSkeleton->m_Count == 0)
        return own;
    Transform* found = FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray.Get(),
                                      constant->m_SkeletonNameIDCount, own, m_HasTransformHierarchy);
    return found != nullptr ? *found : own;
}

// Returns true when the request was queued because a pass is running; false tells the caller to
// act now. Changing a set in mid-pass would free memory the pass still uses.
bool Animator::DeferRuntimeSetChange(int change)
{
    if (s_Manager == nullptr || !s_Manager->IsInPass())
        return false;
    // The animator is queued with its first request. Later ones only replace the kind, so a clear
    // followed by a build ends as one build, and a build followed by a clear as one clear.
    if (m_DeferredSetChange == kNoSetChange)
        s_Manager->DeferRuntimeSetChange(*this);
    m_DeferredSetChange = change; // the last request wins
    return true;
}

// Called by UpdateBatch once the pass is over, when changes are applied directly again.
void Animator::ApplyDeferredRuntimeSetChange()
{
    const int change = m_DeferredSetChange;
    // Reset before acting: as long as a change is marked as pending, EnsureRuntimeSet refuses to
    // build.
    m_DeferredSetChange = kNoSetChange;
    if (change == kDeferredClear)
        ClearRuntimeSetNow();
    else if (change == kDeferredBuild)
        BuildRuntimeSetNow();
}

void Animator::BuildRuntimeSet()
{
    if (!DeferRuntimeSetChange(kDeferredBuild))
        BuildRuntimeSetNow();
}

void Animator::ClearRuntimeSet()
{
    if (!DeferRuntimeSetChange(kDeferredClear))
        ClearRuntimeSetNow();
}

// Builds the avatar part first and the controller part on top. Without a usable controller the set
// has avatar data alone and EnsureRuntimeSet reports it as not ready.
void Animator::BuildRuntimeSetNow()
{
    Velto::GameObject* go = GetGameObject();
    // An inactive object gets no new set, and the present one is not cleared here.
    if (go == nullptr || !go->IsActiveInHierarchy() || go->GetTransform() == nullptr)
        return;
    ClearRuntimeSetNow();
    // Any PassEntry made before this point stops being valid, even though the animator itself
    // lives on.
    ++m_SetGeneration;
    Avatar* avatar = m_Avatar;
    if (avatar != nullptr)
    {
        // The avatar tells this animator when it changes. The ID is stored, not the pointer, so
        // the clear can find out whether the avatar still exists.
        avatar->AddObjectUser(this, &OnAvatarModified);
        m_SubscribedAvatar = avatar->GetInstanceID();
    }
    BuildAvatarRuntime(m_Set, avatar != nullptr ? avatar->GetConstant() : nullptr, m_Allocator);

    RuntimeAnimatorController* runtime = m_Controller;
    if (runtime == nullptr)
        return;
    // Subscribed before the controller's data is checked, so ClearRuntimeSetNow has a subscription
    // to undo in either case.
    runtime->AddObjectUser(this, &OnControllerModified);
    m_SubscribedController = runtime->GetInstanceID();
    // A state-machine controller or an override of one.
    const ControllerClipBindings* clipBindings = runtime->GetControllerClipBindings();
    if (runtime->GetControllerConstant() == nullptr || clipBindings == nullptr ||
        clipBindings->m_AnimationSet == nullptr)
        return;
    BuildControllerRuntime(m_Set, *runtime->GetControllerConstant(), *clipBindings, m_Allocator);
}

// Also builds the sampling set, so everything is stored in the set and allocator passed in.
// Whether the set has a controller is settled afterwards by BuildControllerRuntime.
void Animator::BuildAvatarRuntime(AnimatorRuntimeSet& set, AvatarConstant* avatar,
                                  memory::Allocator& allocator)
{
    Transform& root = GetAvatarRoot();
    set.m_AvatarConstant = avatar;
    if (set.m_AvatarConstant == nullptr)
    {
        // Without an avatar an empty constant stands in, so the rest of the code can rely on
        // m_AvatarConstant. The flag below marks it as belonging to the set; an avatar's own
        // constant must not be freed with it.
        set.m_AvatarConstant = BuildAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1,
                                                   math::IdentityXform(), allocator);
        set.m_OwnsAvatarConstant = true;
    }
    const AvatarConstant& constant = *set.m_AvatarConstant;
    set.m_Memory = NewAvatarRunMemory(allocator);
    set.m_Input = NewAvatarFrameInput(allocator);
    set.m_Workspace = NewAvatarRunWorkspace(constant, allocator);
    set.m_Output = NewAvatarRunOutput(constant, m_HasTransformHierarchy, allocator);
    // With a transform hierarchy the whole skeleton is bound; without one, the exposed transforms.
    set.m_SkeletonBindings = m_HasTransformHierarchy ? BindSkeletonTransforms(root, constant, allocator)
                                                     : BindExposedTransforms(root, constant, allocator);
    // The avatar root moves with the animator's own transform.
    const Transform& own = *GetGameObject()->GetTransform();
    const Vector3f position = own.GetPosition();
    const Quaternionf rotation = own.GetRotation();
    const Vector3f scale = own.GetLossyScale();
    // The root starts at the object's world placement, so the first frame of root motion continues
    // from there.
    set.m_Memory->m_AvatarX.t = math::float4{position.x, position.y, position.z, 0.0F};
    set.m_Memory->m_AvatarX.q = math::float4{rotation.x, rotation.y, rotation.z, rotation.w};
    set.m_Memory->m_AvatarX.s = math::float4{scale.x, scale.y, scale.z, 1.0F};
}

// Expects a set that BuildAvatarRuntime has filled. Sizes every buffer from the same value layout,
// so bindings, run memory, workspace and output agree on their indices.
void Animator::BuildControllerRuntime(AnimatorRuntimeSet& set, const ControllerConstant& controllerConstant,
                                      const ControllerClipBindings& clipBindings,
                                      memory::Allocator& allocator)
{
    Transform& root = GetAvatarRoot();
    const AvatarConstant& constant = *set.m_AvatarConstant;
    // The set keeps pointers to the controller and its clip bindings, not copies. They have to
    // outlive it, which is why a modified controller clears the set.
    set.m_Controller = &controllerConstant;
    set.m_ClipBindings = &clipBindings;
    const AnimationSet& animationSet = *clipBindings.m_AnimationSet;
    set.m_Bindings = (m_HasTransformHierarchy ? &BindAnimatorValues : &BindAnimatorValuesOptimized)(
        clipBindings, root, constant, controllerConstant, m_AllowConstantClipSamplingOptimization, allocator);
    // Leaves the controller memory null, which EnsureRuntimeSet takes as a set that cannot run.
    if (set.m_Bindings == nullptr)
        return;
    const ValueArrayConstant& values = *set.m_Bindings->m_Values->m_Constant;
    ControllerRunMemory* run =
        NewControllerRunMemory(controllerConstant, constant, animationSet, values, allocator);
    set.m_Memory->m_ControllerMemory.Set(run);
    set.m_ClipMemories =
        NewAnimatorClipMemories(animationSet, set.m_Bindings->m_ConstantBindingsSatisfied, allocator);
    set.m_Workspace->m_ControllerWorkspace =
        NewControllerRunWorkspace(controllerConstant, constant, animationSet, values, allocator);
    set.m_Output->m_Values = NewValueArray(values, allocator);
    // Values that no clip writes keep the defaults taken when the set was bound.
    AssignValueArray(*set.m_Bindings->m_Values->m_Defaults, *set.m_Output->m_Values);
    if (controllerConstant.m_LayerCount != 0)
    {
        // One request slot per layer, zeroed; a controller with three layers gets three slots in
        // one block.
        void* block = allocator.Allocate(sizeof(GotoStateRequest) * controllerConstant.m_LayerCount, 4);
        std::memset(block, 0, sizeof(GotoStateRequest) * controllerConstant.m_LayerCount);
        set.m_Input->m_GotoStateRequests = static_cast<GotoStateRequest*>(block);
    }
}

// Safe to reach with an empty set, as happens on the first build. Frees inner records before the
// ones that point to them, then drops recorder, subscriptions and the sampling set.
void Animator::ClearRuntimeSetNow()
{
    ++m_SetGeneration;
    // Raised while the set is still whole, before any of it is freed.
    InvokeEventCallbacks(kEventAnimatorSelf);
    FreeAnimatorClipMemories(m_Set.m_ClipMemories, m_Allocator);
    FreeAnimatorBindingSet(m_Set.m_Bindings, m_Allocator);
    FreeSkeletonTransformBindings(m_Set.m_SkeletonBindings, m_Allocator);
    // The controller workspace is reached through the avatar workspace, so it goes before its
    // owner is freed below.
    if (m_Set.m_Workspace != nullptr)
        FreeControllerRunWorkspace(m_Set.m_Workspace->m_ControllerWorkspace, m_Allocator);
    FreeAvatarRunOutput(m_Set.m_Output, m_Allocator);
    FreeAvatarFrameInput(m_Set.m_Input, m_Allocator);
    // In a flattened set the controller memory lies inside the same block as m_Memory, so it must
    // not be freed on its own.
    if (m_Set.m_Memory != nullptr && m_Set.m_FlattenedSize == 0)
        FreeControllerRunMemory(m_Set.m_Memory->m_ControllerMemory.Get(), m_Allocator);
    FreeAvatarRunMemory(m_Set.m_Memory, m_Allocator);
    FreeAvatarRunWorkspace(m_Set.m_Workspace, m_Allocator);
    if (m_Set.m_OwnsAvatarConstant)
        FreeAvatarConstant(m_Set.m_AvatarConstant, m_Allocator);
    // With m_Memory null again, EnsureRuntimeSet knows that it has to build.
    m_Set = AnimatorRuntimeSet();
    // Frames of the old set have its layout; none may be written into a new one.
    m_Recorder.Reset();
    m_RecorderMode = kRecorderOff;
    m_PendingPlaybackDelta = m_PlaybackTime = 0.0F;
    // Looked up by ID because the avatar may have been destroyed since the build; the cast then
    // gives null and there is nothing to undo.
    if (Avatar* avatar = dynamic_cast<Avatar*>(Object::IDToPointer(m_SubscribedAvatar)))
        avatar->RemoveObjectUser(this);
    if (auto* controller =
            dynamic_cast<RuntimeAnimatorController*>(Object::IDToPointer(m_SubscribedController)))
        controller->RemoveObjectUser(this);
    m_SubscribedAvatar = m_SubscribedController = 0;
    ClearSamplingSet();
}

void Animator::ClearSamplingSet()
{
    // SampleSingleClip is still writing from this set. The clear is noted and carried out at its
    // end.
    if (m_Sampling)
    {
        m_SamplingClearPending = true;
        return;
    }
    m_SamplingClearPending = false;
    // Only the watches on bound objects need undoing; the records go with the allocator's blocks.
    FreeAnimatorBindingSet(m_SamplingSet.m_Bindings, m_SamplingAllocator);
    FreeSkeletonTransformBindings(m_SamplingSet.m_SkeletonBindings, m_SamplingAllocator);
    // Reset along with the blocks behind it, so no pointer into released memory remains.
    m_SamplingSet = AnimatorRuntimeSet();
    m_SamplingAllocator.Release();
}

// Poses the object at one time of one clip without the manager or the animator's own controller.
// Returns true if the clip's curves were sampled. A human avatar without usable curves still gets
// the default pose written, and the result is then false.
bool Animator::SampleSingleClip(AnimationClip& clip, float time)
{
    Velto::GameObject* go = GetGameObject();
    // m_Sampling turns away a call made by script code that the writes of an outer call set off.
    if (!clip.IsAnimatorMotion() || m_Sampling || go == nullptr || go->GetTransform() == nullptr)
        return false;
    // The set of the last call stays until here, or until the runtime set is cleared, so there is
    // no freeing on the normal way out.
    ClearSamplingSet();
    ChainedAllocator& allocator = m_SamplingAllocator;
    AnimatorRuntimeSet& set = m_SamplingSet;
    Avatar* avatar = m_Avatar;
    BuildAvatarRuntime(set, avatar != nullptr ? avatar->GetConstant() : nullptr, allocator);

    // A controller of one looping state that plays the clip.
    const char* name = clip.GetName();
    // One hash of the clip's name identifies the clip in the blend tree and also fills both ID
    // fields of the state.
    const uint32_t clipID = AnimationCRC32(name, std::strlen(name));
    BlendTreeConstant* tree = NewSingleClipBlendTree(clipID, allocator);
    StateConstant* state =
        NewStateConstant(nullptr, 0, 1.0F, true, false, 0.0F, &tree, 1, clipID, clipID, 0, true, allocator);
    StateMachineConstant* machine = NewStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator);
    LayerConstant* layer = BuildLayerConstant(0, 0, allocator);
    ValueArrayConstant* parameters = NewUniformValueConstant(0, 0, allocator);
    // Returning early leaks nothing: what was built so far belongs to the sampling allocator and
    // goes with the next ClearSamplingSet.
    if (layer == nullptr || parameters == nullptr)
        return false;
    // The whole body is let through, so the layer masks out no part of a human pose.
    FullHumanPoseMask(layer->m_BodyMask);
    ValueArray* parameterDefaults = NewValueArray(*parameters, allocator);
    const ControllerConstant* controller =
        BuildControllerConstant(1, &layer, 1, &machine, parameters, parameterDefaults, allocator);
    // The list holds this one clip, so it is entry 0 in the animation set and in the clip memories
    // below.
    const ControllerClipBindings* clipBindings = BuildControllerClipBindings(
        controller, std::vector<PPtr<AnimationClip>>{PPtr<AnimationClip>(&clip)}, allocator);
    if (clipBindings == nullptr || clipBindings->m_AnimationSet == nullptr)
        return false;
    BuildControllerRuntime(set, *controller, *clipBindings, allocator);
    ControllerRunWorkspace* scratch = set.m_Workspace->m_ControllerWorkspace;
    // BuildControllerRuntime reports failure by leaving records null, so they are checked before
    // use.
    if (set.m_Bindings == nullptr || set.m_ClipMemories == nullptr || scratch == nullptr ||
        set.m_Output->m_Values == nullptr)
        return false;

    const AvatarConstant& avatarConstant = *set.m_AvatarConstant;
    AvatarRunOutput& output = *set.m_Output;
    ValueArray& values = *output.m_Values;
    const bool human =
        avatarConstant.IsHuman() && output.m_FullPose != nullptr && output.m_MassCenterPose != nullptr;
    const ClipMuscleConstant* muscles = clip.GetMuscleClip();
    const AnimationSet& animationSet = *clipBindings->m_AnimationSet;
    const AnimationSetClip* entry = animationSet.m_ClipCount != 0 ? &animationSet.m_Clips[0] : nullptr;
    ClipMemory* clipMemory = entry != nullptr ? set.m_ClipMemories->m_Memories[0] : nullptr;
    ClipOutput* samples = set.m_ClipMemories->m_Output;
    // Sampling needs the bound entry to be this very clip's data; a different or missing one would
    // not fit the clip memory.
    const bool sampled = muscles != nullptr && entry != nullptr && entry->m_Clip == muscles &&
                         clipMemory != nullptr && samples != nullptr;
    if (!sampled && !human)
        return false;
    if (sampled)
    {
        // The stream holds no segment before the clip's first key: times outside the clip (or not a
        // number) take its ends.
        float at = !(time >= muscles->m_StartTime) ? muscles->m_StartTime : time;
        // Applied only if the range is in order. For a clip from 0 to 2, a time of 3 becomes 2,
        // while -1 has already become 0 above.
        if (muscles->m_StopTime >= muscles->m_StartTime && at > muscles->m_StopTime)
            at = muscles->m_StopTime;
        // Samples land in the clip's own curve order; the next call spreads them over the bound
        // values and marks in the clip mask which were written.
        SampleClip(muscles->m_Clip.data, at, *clipMemory, samples->m_Values);
        ClipSamplesToValues(*set.m_Bindings->m_Values->m_Defaults, *entry, samples->m_Values,
                            samples->m_Count, animationSet.m_ReferenceStride, values, *scratch->m_ClipMask);
    }
    if (human)
    {
        // Without curves the default pose, its root at the origin.
        InitHumanPose(*output.m_FullPose);
        if (sampled)
            ClipValuesToHumanPose(*muscles, samples->m_Values, *output.m_FullPose);
        // The later steps take the mass center pose as their input, so the sampled pose is copied
        // there first.
        CopyHumanPose(*output.m_MassCenterPose, *output.m_FullPose, false);
        // The steps of HumanPoseJob and IKPassJob, called directly and without the IK pass itself,
        // as no goals are set when sampling.
        HumanPosePass(avatarConstant, *set.m_Input, output, *set.m_Memory, *set.m_Workspace, controller);
        HumanToAvatarSkeleton(avatarConstant, *set.m_Input, output, *set.m_Memory, *set.m_Workspace,
                              controller);
    }

    // What the writes set off (a game object switched off, a script that samples again) finds the set
    // in use; a clear it asks for waits until the writes are done.
    const int id = GetInstanceID();
    // From here to the reset below no path may return early unless the animator is gone, or
    // sampling would stay blocked.
    m_Sampling = true;
    if (human && set.m_SkeletonBindings != nullptr && output.m_AvatarSkeletonPose != nullptr)
        WriteSkeletonLocalPose(*set.m_SkeletonBindings, *output.m_AvatarSkeletonPose);
    // With null in place of the own transform nothing is held back, unlike in PoseOutputJob: no
    // root motion step follows here to write it.
    if (sampled)
        WriteTransformValues(*set.m_Bindings, values, nullptr);
    FlushTransformChanges(*go->GetTransform(), set.m_Bindings, set.m_SkeletonBindings);
    if (sampled)
    {
        WriteBoundFloats(*set.m_Bindings, values);
        // Writing floats can run code that destroys this animator, and the set with it, so it is
        // looked up again before the second write.
        if (Object::IDToPointer(id) == this)
            WriteBoundReferences(*set.m_Bindings, values);
    }
    // The object is gone: only locals may be used, and its destructor has already cleared the set.
    if (Object::IDToPointer(id) != this)
        return sampled;
    m_Sampling = false;
    // A clear that was asked for during the writes is carried out now.
    if (m_SamplingClearPending)
        ClearSamplingSet();
    return sampled;
}

// Needs a runtime set. Run memory is flattened first, so that a later seek can copy a frame over
// it as one block. During playback the recorder is left as it is.
void Animator::StartRecording(int frameCount)
{
    if (m_Set.m_Memory == nullptr)
        return;
    FlattenRunMemory();
    if (m_RecorderMode == kRecorderPlayback)
        return;
    m_Recorder.Init(frameCount);
    m_RecorderMode = kRecorderRecording;
}

// Has no effect while recording, so the recorder has to leave that mode first.
void Animator::StartPlayback()
{
    if (m_RecorderMode != kRecorderRecording)
        m_RecorderMode = kRecorderPlayback;
}

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == kRecorderPlayback)
        SeekRecordedFrame(time);
}

// Moves the run memory into a single block without outside pointers. Returns true when it is, or
// already was, in that form.
bool Animator::FlattenRunMemory()
{
    if (m_Set.m_Memory == nullptr)
        return false;
    if (m_Set.m_FlattenedSize != 0)
        return true;
    const uint32_t size = RunMemoryBlobSize(*m_Set.m_Memory);
    void* block = m_Allocator.Allocate(size, 16);
    if (block == nullptr)
        return false;
    // Written before the old records are freed, as it copies from them. Afterwards m_Memory has a
    // new address, so references to the run memory taken before this call are stale.
    WriteRunMemoryBlob(*m_Set.m_Memory, block);
    FreeControllerRunMemory(m_Set.m_Memory->m_ControllerMemory.Get(), m_Allocator);
    FreeAvatarRunMemory(m_Set.m_Memory, m_Allocator);
    m_Set.m_Memory = static_cast<AvatarRunMemory*>(block);
    // A size other than 0 is the mark of the flattened form, read by ClearRuntimeSetNow and
    // SeekRecordedFrame.
    m_Set.m_FlattenedSize = size;
    return true;
}

// Restores the recorded frame found for a time and leaves the rest of the way to the next
// evaluation. With a frame at 1.00 and a request for 1.05, the frame is copied in and 0.05 stays
// pending.
void Animator::SeekRecordedFrame(float time)
{
    const AvatarPlayback::Frame* frame = m_Recorder.PlayFrame(time);
    // Zeroed first, so a seek that fails below leaves no step from an earlier one.
    m_PendingPlaybackDelta = m_PlaybackTime = 0.0F;
    if (frame == nullptr || frame->m_Snapshot == nullptr || !FlattenRunMemory())
        return;
    // The block is relocatable, so a frame of the same layout is copied over the run memory as is;
    // any other would leave counts the workspaces were not sized for.
    if (frame->m_Size != m_Set.m_FlattenedSize || !RunMemoryLayoutsMatch(*frame->m_Snapshot, *m_Set.m_Memory))
    {
        core::string message = "Animator '";
        message += GetGameObject() != nullptr ? GetGameObject()->GetName() : "";
        message += "': the recorded frame does not fit the current run memory";
        LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    // Overwrites the whole run memory, the avatar root included, so replay also puts the object
    // back where it was.
    std::memcpy(static_cast<void*>(m_Set.m_Memory), frame->m_Snapshot, frame->m_Size);
    m_PlaybackTime = time;
    m_PendingPlaybackDelta = time - frame->m_Time;
}

// Hands the step out once. Further evaluations without a new seek get 0 and hold the pose.
float Animator::TakePendingPlaybackDelta()
{
    const float delta = m_PendingPlaybackDelta;
    m_PendingPlaybackDelta = 0.0F;
    return delta;
}

// Frames are stored with the time as the animator lived it: 0.02 at speed 0.5 is recorded as 0.01.
// At negative speed nothing is recorded, as the frames are then being read back.
void Animator::RecordAnimatorFrame(float deltaTime)
{
    if (m_RecorderMode == kRecorderRecording && !(m_Speed < 0.0F) && m_Set.m_Memory != nullptr)
        m_Recorder.RecordFrame(deltaTime * m_Speed, *m_Set.m_Memory);
}

// The gate to both halves of a batch: true means that the avatar and controller parts are both in
// place.
bool Animator::EnsureRuntimeSet()
{
    if (m_Set.m_Memory != nullptr && !m_Set.m_Memory->m_ControllerMemory.IsNull())
        return true;
    // A script has asked for a change that waits for the end of the pass, so building now would
    // get ahead of it.
    if (m_DeferredSetChange != kNoSetChange)
        return false;
    // UpdateBatch calls this with the pass already marked as running. BuildRuntimeSet would only
    // queue the request then, so the immediate form is used.
    BuildRuntimeSetNow();
    return m_Set.m_Memory != nullptr && !m_Set.m_Memory->m_ControllerMemory.IsNull();
}

// Counts the controller's curves by what they drive and by how they are stored. The clip count
// includes empty slots, which add no curves.
core::string Animator::GetStats()
{
    RuntimeAnimatorController* controller = m_Controller;
    if (m_Set.m_Memory == nullptr || m_Set.m_Memory->m_ControllerMemory.IsNull() || controller == nullptr)
        return "Not initialized";
    const RuntimeAnimatorController::Clips clips = controller->ListAnimationClips();
    int position = 0, rotation = 0, scale = 0, muscle = 0, generic = 0, reference = 0;
    int constant = 0, dense = 0, streamed = 0;
    for (AnimationClip* clip : clips)
    {
        if (clip == nullptr)
            continue;
        for (const ClipGenericBinding& binding : clip->GetBindingConstant().genericBindings)
        {
            // Reference curves are sorted out first, whatever class they belong to. Among
            // transform bindings, 1 is position, 2 is rotation and any other attribute counts as
            // scale.
            if (binding.isPPtrCurve != 0)
                ++reference;
            else if (binding.classID == kClassIDTransform)
                (binding.attribute == 1 ? position : binding.attribute == 2 ? rotation : scale) += 1;
            else if (binding.classID == kClassIDAnimator && binding.customType == 8)
                ++muscle;
            else
                ++generic;
        }
        if (const ClipMuscleConstant* muscles = clip->GetMuscleClip())
        {
            const muscle::Clip& data = muscles->m_Clip.data;
            constant += int(data.m_ConstantClip.data.size());
            dense += int(data.m_DenseClip.m_CurveCount);
            streamed += int(data.m_StreamedClip.curveCount);
        }
    }
    const int total = constant + dense + streamed;
    // An empty set of curves shows 0 percent rather than not-a-number.
    auto percent = [total](int part) { return total != 0 ? float(part) / float(total) * 100.0F : 0.0F; };
    char text[512];
    // snprintf cuts the text at the buffer's size and still ends it with a null. As an example of
    // the figures, 30 constant curves of 120 print as 25.0%.
    std::snprintf(text, sizeof(text),
                  "Clip Count: %d\nCurves Pos: %d Rot: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n"
                  "Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n",
                  int(clips.size()), position, rotation, scale, muscle, generic, reference, total, constant,
                  double(percent(constant)), dense, double(percent(dense)), streamed,
                  double(percent(streamed)));
    return text;
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)

void AnimatorManager::Add(Animator& animator)
{
    // Animators that cannot run are turned away here, so callers need not check first.
    Velto::GameObject* go = animator.GetGameObject();
    if (!animator.GetEnabled() || go == nullptr || !go->IsActiveInHierarchy() ||
        animator.GetRuntimeAnimatorController() == nullptr)
        return;
    // An animator sits in one list at most. A second entry would update it twice and break the
    // index kept in it.
    if (animator.m_NormalListIndex != -1 || animator.m_PhysicsListIndex != -1)
        return;
    if (animator.GetUpdateMode() == Animator::kUpdatePhysics)
    {
        // The size before the push is the position the animator is about to take; Remove relies on
        // it.
        animator.m_PhysicsListIndex = int32_t(m_Physics.size());
        m_Physics.push_back(&animator);
    }
    else
    {
        animator.m_NormalListIndex = int32_t(m_Normal.size());
        m_Normal.push_back(&animator);
    }
}

// Removes without a search, through the index stored in the animator. The order of the lists is
// not kept.
void AnimatorManager::Remove(Animator& animator)
{
    auto remove = [](std::vector<Animator*>& list, int32_t& index, bool physics)
    {
        // Also covers -1, so removing from a list the animator is not in does nothing.
        if (index < 0 || size_t(index) >= list.size())
            return;
        // In the list A, B, C, removing A moves C to slot 0 and sets C's index to 0, leaving C, B.
        Animator* last = list.back();
        list[size_t(index)] = last;
        (physics ? last->m_PhysicsListIndex : last->m_NormalListIndex) = index;
        list.pop_back();
        // Must come last: when the animator is itself the last entry, the line above has just
        // written its old index back.
        index = -1;
    };
    remove(m_Normal, animator.m_NormalListIndex, false);
    remove(m_Physics, animator.m_PhysicsListIndex, true);
}

// The two halves are separate calls, so other steps of the loop can run between evaluation and the
// write. Unscaled time is passed as 0, since animators in that mode are kept in the normal list.
void AnimatorManager::PhysicsEvaluate(float fixedDeltaTime)
{
    if (!m_Physics.empty() && fixedDeltaTime != 0.0F)
        UpdateBatch(m_Physics.data(), m_Physics.size(), fixedDeltaTime, true, false, 0.0F);
}

void AnimatorManager::PhysicsWrite(float fixedDeltaTime)
{
    if (!m_Physics.empty() && fixedDeltaTime != 0.0F)
        UpdateBatch(m_Physics.data(), m_Physics.size(), fixedDeltaTime, false, true, 0.0F);
}

namespace
{
// A frame counts if time moved, or if the time scale is practically 0 while real time moved. So
// with delta 0 and unscaled 0.016 a paused game still steps, but at time scale 1 the same numbers
// do not.
bool FrameDue(float deltaTime, float unscaledDeltaTime, float timeScale)
{
    return deltaTime > 0.0F || (std::fabs(timeScale) < 1e-6F && unscaledDeltaTime > 0.0F);
}
} // namespace

// In a paused game the whole list runs: unscaled animators advance and the others take a step of
// 0.
void AnimatorManager::NormalEvaluate(float deltaTime, float unscaledDeltaTime, float timeScale)
{
    if (!m_Normal.empty() && FrameDue(deltaTime, unscaledDeltaTime, timeScale))
        UpdateBatch(m_Normal.data(), m_Normal.size(), deltaTime, true, false, unscaledDeltaTime);
}

// Uses the same test as the evaluate half, so equal times lead to both halves running or neither.
void AnimatorManager::NormalWrite(float deltaTime, float unscaledDeltaTime, float timeScale)
{
    if (!m_Normal.empty() && FrameDue(deltaTime, unscaledDeltaTime, timeScale))
        UpdateBatch(m_Normal.data(), m_Normal.size(), deltaTime, false, true, unscaledDeltaTime);
}

namespace
{
// A batch member and what it was when collected: script code run by the pass may destroy it or
// ask for its set to change, after which the pass leaves it alone.
struct PassEntry
{
    Animator* animator;
    // Kept beside the pointer because a destroyed animator can be recognized by its ID, but not
    // through its own memory.
    int id;
    // Differs from the animator's value once its set was cleared or rebuilt.
    uint32_t generation;

    bool Valid() const
    {
        // The ID test has to stand first: the other tests read the animator, which may be done
        // only once it is known to exist.
        return Object::IDToPointer(id) == animator && animator->GetRuntimeSetGeneration() == generation &&
               !animator->HasDeferredRuntimeSetChange() && animator->GetRuntimeSet().m_Memory != nullptr;
    }
};

// Has to be taken after EnsureRuntimeSet, which may build a set and so raise the generation.
PassEntry Entry(Animator& animator)
{
    return PassEntry{&animator, animator.GetInstanceID(), animator.GetRuntimeSetGeneration()};
}

// Entries that went stale since they were collected are left out here, so the jobs themselves need
// no such check.
void RunJobs(const std::vector<PassEntry>& entries, JobFunction job)
{
    std::vector<void*> animators;
    animators.reserve(entries.size());
    for (const PassEntry& entry : entries)
        if (entry.Valid())
            animators.push_back(entry.animator);
    RunJobBatches(GetJobScheduler(), animators.data(), animators.size(), job);
}

// The event step's lists, kept for one batch: the clip list of the controller last seen (valid
// until a handler runs) and the copy of an animator's playback records.
struct EventScratch
{
    // Null means that the clip list has to be fetched again. It is also reset whenever a handler
    // is about to run.
    const RuntimeAnimatorController* controller = nullptr;
    RuntimeAnimatorController::Clips clips;
    // Lets the animators that share a controller without events skip the copying of their records.
    bool anyEvents = false;
    // Kept between animators so its storage is reused.
    std::vector<ClipPlaybackRecord> records;
};

// Fires the events that each playback record passed over in this frame. Stops as soon as a handler
// destroys the animator or changes its set.
void FireAnimatorEvents(Animator& animator, EventScratch& scratch)
{
    RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
    ControllerRunWorkspace* workspace = animator.GetRuntimeSet().m_Workspace->m_ControllerWorkspace;
    if (controller == nullptr || workspace == nullptr || workspace->m_Playback == nullptr)
        return;
    // Animators of one controller often follow each other in a batch, so its list is fetched once
    // for the run.
    if (scratch.controller != controller)
    {
        scratch.controller = controller;
        scratch.clips = controller->ListAnimationClips();
        scratch.anyEvents = false;
        for (const PPtr<AnimationClip>& pointer : scratch.clips)
        {
            const AnimationClip* clip = pointer;
            scratch.anyEvents = scratch.anyEvents || (clip != nullptr && clip->HasEvents());
        }
    }
    if (!scratch.anyEvents)
        return;
    // A copy: a handler may step the animator's records.
    scratch.records.assign(workspace->m_Playback, workspace->m_Playback + workspace->m_PlaybackCount);
    // This list stays as it is for the whole loop: clearing scratch.controller only affects the
    // next animator.
    const RuntimeAnimatorController::Clips& clips = scratch.clips;
    const PassEntry self = Entry(animator);
    for (const ClipPlaybackRecord& record : scratch.records)
    {
        // The record's clip ID is used as an index into the controller's list, which may have
        // become shorter since the set was built.
        if (record.m_ClipID < 0 || size_t(record.m_ClipID) >= clips.size())
            continue;
        AnimationClip* clip = clips[size_t(record.m_ClipID)];
        if (clip == nullptr || !clip->HasEvents())
            continue;
        // A handler may change any controller's clips: the next animator lists its own again.
        scratch.controller = nullptr;
        // A reversed record has its two times swapped, so that the range is passed from low to
        // high: previous 0.8 and current 0.5 are passed as 0.5 and 0.8.
        if (record.m_Reverse)
            clip->FireAnimationEvents(record.m_Time, record.m_PreviousTime, animator);
        else
            clip->FireAnimationEvents(record.m_PreviousTime, record.m_Time, animator);
        // After a handler neither the animator nor its set may be assumed to exist.
        if (!self.Valid())
            return;
    }
}

// Sent for one layer at a time, so that a script can set different goals for each.
void SendOnAnimatorIK(Animator& animator, int layer)
{
    Velto::GameObject* go = animator.GetGameObject();
    if (go != nullptr && (go->GetSupportedMessages() & kWantsOnAnimatorIK) != 0)
    {
        MessageData data = MessageData::FromInt(layer);
        go->DispatchMessage(kOnAnimatorIK, data);
    }
}
} // namespace

// Runs one or both halves over a batch. The steps are arranged so that jobs work on all animators
// first and script code runs between job rounds, not beside them.
void AnimatorManager::UpdateBatch(Animator* const* animators, size_t count, float deltaTime, bool evaluate,
                                  bool write, float unscaledDeltaTime)
{
    // Script code called by a pass may ask for an update. A nested pass would work on sets the
    // outer one is using, so it is refused.
    if (m_InPass)
    {
        VELTO_LOG_ERROR("Animator update refused: an update pass is already running");
        return;
    }
    m_InPass = true;
    // A copy: the lists may change through what the pass calls.
    std::vector<Animator*> batch(animators, animators + count);
    // Picks the time by the animator's own mode, as scaled and unscaled animators share the normal
    // list.
    auto timeOf = [&](const Animator& animator)
    { return animator.GetUpdateMode() == Animator::kUpdateUnscaled ? unscaledDeltaTime : deltaTime; };
    if (evaluate)
    {
        std::vector<PassEntry> ready;
        ready.reserve(batch.size());
        for (Animator* animator : batch)
            if (animator->EnsureRuntimeSet())
            {
                const float dt = timeOf(*animator);
                const int mode = animator->GetRecorderMode();
                // Negative speed while recording means going back through the recorded frames
                // instead of evaluating backwards.
                const bool rewinding = mode == Animator::kRecorderRecording && animator->GetSpeed() < 0.0F;
                // At cursor time 2.0, a step of 0.02 and speed -1 this seeks 1.98. In all other
                // cases the step is the frame time multiplied by the speed.
                if (rewinding)
                    animator->SeekRecordedFrame(animator->GetRecorder().GetCursorTime() +
                                                dt * animator->GetSpeed());
                else
                    animator->GetRuntimeSet().m_Input->m_DeltaTime = dt * animator->GetSpeed();
                // When replaying, the run memory already comes from a recorded frame, so only the
                // rest between that frame and the wanted time is evaluated. For playback this
                // replaces the step set just above.
                if (mode == Animator::kRecorderPlayback || rewinding)
                    animator->GetRuntimeSet().m_Input->m_DeltaTime = animator->TakePendingPlaybackDelta();
                ready.push_back(Entry(*animator));
            }
        // All animators are evaluated before the first event fires, and all events fire before the
        // first object is moved. Handlers thus see one finished evaluation, with the objects still
        // in place.
        RunJobs(ready, &EvaluateAnimatorJob);
        EventScratch events;
        events.records.reserve(16);
        for (const PassEntry& entry : ready)
            if (entry.Valid())
                FireAnimatorEvents(*entry.animator, events);
        for (const PassEntry& entry : ready)
            if (entry.Valid())
                ApplyRootMotion(*entry.animator);
    }
    if (write)
    {
        // Animators out of view are left out here but were still evaluated, so their state
        // machines and root motion go on.
        std::vector<PassEntry> visible;
        std::vector<PassEntry> human;
        uint32_t layers = 0;
        for (Animator* animator : batch)
            if (animator->EnsureRuntimeSet() && animator->IsVisible())
            {
                visible.push_back(Entry(*animator));
                AnimatorRuntimeSet& set = animator->GetRuntimeSet();
                // Set afresh for each write, as PoseOutputJob clears it once the pose is out.
                if (ControllerRunWorkspace* scratch = set.m_Workspace->m_ControllerWorkspace)
                    scratch->m_PoseOutputPending = true;
                if (set.m_AvatarConstant->IsHuman() && set.m_Controller != nullptr)
                {
                    human.push_back(visible.back());
                    // The largest layer count in the batch sets the number of IK rounds below.
                    layers = std::max(layers, set.m_Controller->m_LayerCount);
                }
            }
        // The first round runs for every human, before any script is asked for goals.
        for (const PassEntry& entry : human)
            if (ControllerRunWorkspace* scratch =
                    entry.animator->GetRuntimeSet().m_Workspace->m_ControllerWorkspace)
                scratch->m_IKPending = true;
        RunJobs(human, &HumanPoseJob);
        RunJobs(human, &IKPassJob);
        RunJobs(human, &PoseOutputJob);
        // Scripts set goals for each layer that asks for IK; the skeleton is bent and written again.
        for (uint32_t layer = 0; layer < layers; ++layer)
        {
            for (const PassEntry& entry : human)
            {
                if (!entry.Valid())
                    continue;
                AnimatorRuntimeSet& set = entry.animator->GetRuntimeSet();
                ControllerRunWorkspace* scratch = set.m_Workspace->m_ControllerWorkspace;
                // Without a controller workspace there are no flags to set, and the jobs have
                // nothing to do.
                if (scratch == nullptr)
                    continue;
                const bool wanted =
                    layer < set.m_Controller->m_LayerCount && set.m_Controller->m_LayerArray[layer]->m_IKPass;
                // Layers without IK, and layers beyond the animator's own count, clear both flags.
                // With rounds for three layers, an animator that has one is passed over by the
                // jobs in the last two.
                scratch->m_IKPending = scratch->m_PoseOutputPending = wanted;
                if (!wanted)
                    continue;
                SendOnAnimatorIK(*entry.animator, int(layer));
                // The receiver may have changed the animator's set or destroyed it.
                if (entry.Valid())
                    scratch->m_IKPending = scratch->m_PoseOutputPending = true;
            }
            RunJobs(human, &IKPassJob);
            RunJobs(human, &PoseOutputJob);
        }
        // Writes the animators that are not human. The human ones have their flag cleared by now
        // and return at once.
        RunJobs(visible, &PoseOutputJob);
        for (const PassEntry& entry : visible)
        {
            // What an earlier write set off (a deactivated or destroyed object) drops it from the pass.
            if (!entry.Valid())
                continue;
            Animator* animator = entry.animator;
            Velto::GameObject* go = animator->GetGameObject();
            AnimatorRuntimeSet& set = animator->GetRuntimeSet();
            if (go == nullptr || !go->IsActiveInHierarchy() || set.m_Bindings == nullptr)
                continue;
            // Three cases: transforms that were written are flushed; without a hierarchy the
            // finished global pose goes to the exposed transforms; without a finished pose nothing
            // is placed.
            if (animator->GetHasTransformHierarchy())
                FlushTransformChanges(*go->GetTransform(), set.m_Bindings, set.m_SkeletonBindings);
            else if (set.m_Memory->m_SkeletonPoseOutputReady && set.m_SkeletonBindings != nullptr &&
                     set.m_Output->m_AvatarSkeletonPose != nullptr)
                WriteExposedTransforms(*set.m_SkeletonBindings, *set.m_Output->m_AvatarSkeletonPose);
            // Floats and references go out after the transforms, here and not in a job, because
            // setting them can run other code.
            WriteBoundFloats(*set.m_Bindings, *set.m_Output->m_Values);
            WriteBoundReferences(*set.m_Bindings, *set.m_Output->m_Values);
            // Does nothing unless the animator is recording; the recorded frame is thus the state
            // that was just written.
            animator->RecordAnimatorFrame(timeOf(*animator));
            // Stays set as long as only batches with a delta of 0 have been written, and falls
            // with the first real step.
            set.m_Memory->m_FirstEval = set.m_Memory->m_FirstEval && deltaTime == 0.0F;
        }
    }
    // Reset before the queued changes are applied, or they would be queued once more.
    m_InPass = false;
    // Clears and builds asked for by script code during the pass.
    std::vector<int> deferred;
    // Swapped into a local list, so requests made while this one is worked through cannot disturb
    // the loop.
    deferred.swap(m_Deferred);
    // The queue holds IDs, so an animator destroyed since its request is passed over.
    for (int id : deferred)
        if (Animator* animator = dynamic_cast<Animator*>(Object::IDToPointer(id)))
            animator->ApplyDeferredRuntimeSetChange();
}

// Null before InitializeClass and after CleanupClass.
AnimatorManager* GetAnimatorManager()
{
    return s_Manager;
}

// Returns the former source, so that a caller can put it back later. Null is accepted.
AnimatorLoopTimeSource SetAnimatorLoopTimeSource(AnimatorLoopTimeSource source)
{
    const AnimatorLoopTimeSource previous = s_TimeSource;
    s_TimeSource = source;
    return previous;
}

namespace
{
AnimatorLoopTimes LoopTimes()
{
    return s_TimeSource != nullptr ? s_TimeSource() : AnimatorLoopTimes{0.0F, 0.0F, 1.0F, 0.0F};
}
} // namespace

// When an animator comes into view its pose is old, as the write half skipped it. It is then
// written at once, not with the next frame.
void AnimatorManager::SetAnimatorVisible(Animator& animator, bool visible)
{
    // Read before the flag is set, since only the change from hidden to visible calls for a write.
    const bool was = animator.IsVisible();
    animator.SetVisible(visible);
    const bool listed = animator.m_NormalListIndex != -1 || animator.m_PhysicsListIndex != -1;
    // Culling events come from rendering, never from inside a pass; should one, the next frame writes.
    if (was || !visible || m_InPass || !listed || !IsApplicationPlaying())
        return;
    const float deltaTime = LoopTimes().deltaTime;
    // No time passes, or no set can be had: the flag is set and the next regular write does the
    // rest.
    if (deltaTime == 0.0F || !animator.EnsureRuntimeSet())
        return;
    AvatarRunMemory& memory = *animator.GetRuntimeSet().m_Memory;
    // Taken before the flag is overwritten below. An animator that has already been evaluated only
    // needs the write half; one that has not needs both.
    const bool neverEvaluated = memory.m_FirstEval;
    memory.m_FirstEval = true;
    // The global pose on record is out of date, so it must not be copied to the exposed transforms
    // until it has been computed again.
    memory.m_SkeletonPoseOutputReady = false;
    Animator* batch[] = {&animator};
    UpdateBatch(batch, 1, deltaTime, neverEvaluated, true, 0.0F);
}

// The loop functions do nothing without a manager, so the player loop may call them before set-up
// and after cleanup.
void AnimatorLoopPhysicsEvaluate()
{
    if (s_Manager != nullptr)
        s_Manager->PhysicsEvaluate(LoopTimes().fixedDeltaTime);
}

void AnimatorLoopPhysicsWrite()
{
    if (s_Manager != nullptr)
        s_Manager->PhysicsWrite(LoopTimes().fixedDeltaTime);
}

void AnimatorLoopNormalEvaluate()
{
    if (s_Manager == nullptr)
        return;
    // Fetched once, so that all three values belong to the same moment.
    const AnimatorLoopTimes times = LoopTimes();
    s_Manager->NormalEvaluate(times.deltaTime, times.unscaledDeltaTime, times.timeScale);
}

void AnimatorLoopNormalWrite()
{
    if (s_Manager == nullptr)
        return;
    const AnimatorLoopTimes times = LoopTimes();
    s_Manager->NormalWrite(times.deltaTime, times.unscaledDeltaTime, times.timeScale);
}

void RegisterAnimatorComponentClass()
{
    AttachBuiltClass(Animator::GetClassIDStatic(), &DescribeBuiltClass<Animator>);
}
