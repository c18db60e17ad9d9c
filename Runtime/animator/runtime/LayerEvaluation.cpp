/*
 * Turns the state machines' results for a frame into the animator's values, root motion and human
 * poses. EvaluateControllerLayers walks the layers; for each one EvaluateLayer has
 * EvaluateStateClips sample the current and then the next state into consecutive clip slots, mixes
 * those slots into one layer result, and the caller lays that result on the output. The slots,
 * masks and reference values are shared scratch: a later clip or layer overwrites them, so each
 * result must be used before the next is evaluated. The unwritten mask spans the whole pass and
 * marks the values that get defaults at the end. The state machines must have been advanced for
 * the frame beforehand.
 */
#include "Runtime/animator/runtime/LayerEvaluation.h"

#include <cfloat>
#include <cmath>

#include "Runtime/animator/runtime/ClipMotion.h"
#include "Runtime/animator/runtime/ControllerLayers.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/animator/runtime/LayerMix.h"

namespace tarvel
{
using math::float4;
using math::xform;
namespace simd = math::simd;

namespace
{
float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Keeps a division by a zero scale finite: 1 / 0 becomes FLT_MAX, which times 0 gives 0, where
// infinity times 0 would give NaN. A NaN input yields 0.
float ClampedReciprocal(float v)
{
    const float r = 1.0F / v;
    if (!(r == r))
        return 0.0F;
    return r > FLT_MAX ? FLT_MAX : (r < -FLT_MAX ? -FLT_MAX : r);
}

bool HumanAvatar(const AvatarConstant* avatar)
{
    return avatar != nullptr && avatar->IsHuman();
}

// Human avatars are excluded even if they name a root motion bone, because their motion is
// evaluated along the human path.
bool GenericRootBone(const AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->IsHuman() && avatar->m_RootMotionBoneIndex != -1;
}

// Returns null when the state has no list for the motion set. ListEmpty treats that like a list
// without clips, so callers need only one test.
const MotionSetClipList* ClipList(const EvaluatedState& state, uint32_t motionSet, uint32_t motionSetCount)
{
    if (state.m_ClipLists == nullptr || motionSet >= motionSetCount)
        return nullptr;
    return &state.m_ClipLists[motionSet];
}

bool ListEmpty(const MotionSetClipList* list)
{
    return list == nullptr || list->m_Count == 0;
}

// Fraction of the clip's range a state time plays (step shared by the clip time and the loop blend).
float ClipPhase(const ClipMuscleConstant& clip, float time, float offset, bool reverse)
{
    float u;
    // Only looping clips use the offset; others clamp the time to 0..1. Time 1.3 with offset 0.25
    // gives 1.55 and so 0.55, or 0.45 in reverse. Because floor rounds down, -0.25 wraps to 0.75.
    if (clip.m_LoopTime)
    {
        const float t = time + offset;
        u = t - std::floor(t);
    }
    else
        u = time < 0.0F ? 0.0F : (time > 1.0F ? 1.0F : time);
    return reverse ? 1.0F - u : u;
}

// Applies x first and dx second, so a pose given relative to the moved root is expressed relative
// to the root before the move.
xform CarryByDX(const xform& dx, const xform& x)
{
    xform out;
    out.t = simd::add(dx.t, simd::qrotate(dx.q, simd::mul(dx.s, x.t)));
    out.q = simd::qmul(dx.q, x.q);
    out.s = simd::mul(dx.s, x.s);
    return out;
}

// inverse(frame) * x: x seen from the frame.
xform InFrame(const xform& frame, const xform& x)
{
    // The fourth component is 1 so that the multiplications below leave the w of translation and
    // scale alone.
    const float4 inverseScale{ClampedReciprocal(frame.s.x), ClampedReciprocal(frame.s.y),
                              ClampedReciprocal(frame.s.z), 1.0F};
    const float4 conj = simd::qconj(frame.q);
    xform out;
    out.t = simd::mul(simd::qrotate(conj, simd::sub(x.t, frame.t)), inverseScale);
    out.q = simd::qmul(conj, x.q);
    out.s = simd::mul(x.s, inverseScale);
    return out;
}

// Recovers an angle from one quaternion component and w. For a quarter turn about x both are about
// 0.707, so atan2 gives pi / 4 and the result is pi / 2.
float HalfAngleAtan(float n, float w)
{
    return 2.0F * std::atan2(n, w);
}

// Fills the local poses of the root motion chain, from node 1 on; node 0 is left for the caller to
// set. The avatar and its chain must not be null, which RootMotionFromValues checks.
void ValuesToPoseChain(const ControllerBindingValues& bindings, const ValueArray& values, SkeletonPose& pose)
{
    const AvatarConstant& avatar = *bindings.m_Avatar;
    const Skeleton& chain = *avatar.m_RootMotionSkeleton;
    const SkeletonPose* defaults = avatar.m_AvatarSkeletonPose.Get();
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();
    for (uint32_t n = 1; n < chain.m_Count && n < pose.m_Count; ++n)
    {
        const int32_t node = map != nullptr && n < avatar.m_RootMotionSkeletonIndexCount ? map[n] : -1;
        xform x = math::IdentityXform();
        // The avatar's default pose is the base, and only channels with a valid binding replace it
        // below. A chain node that maps to no skeleton node stays at identity.
        if (defaults != nullptr && node >= 0 && uint32_t(node) < defaults->m_Count)
            x = defaults->m_X[node];
        if (node >= 0 && uint32_t(node) < bindings.m_NodeBindingCount && bindings.m_NodeBindings != nullptr)
        {
            const BoneBinding& b = bindings.m_NodeBindings[node];
            if (b.m_Position >= 0 && uint32_t(b.m_Position) < values.m_PositionCount)
                x.t = values.m_PositionValues[b.m_Position];
            if (b.m_Rotation >= 0 && uint32_t(b.m_Rotation) < values.m_QuaternionCount)
                x.q = values.m_QuaternionValues[b.m_Rotation];
            if (b.m_Scale >= 0 && uint32_t(b.m_Scale) < values.m_ScaleCount)
                x.s = values.m_ScaleValues[b.m_Scale];
        }
        pose.m_X[n] = x;
    }
}

// The inverse of ValuesToPoseChain: it goes through the same map and bindings, so each channel
// returns to the place it was read from. Channels without a binding have nowhere to go and are
// dropped.
void PoseChainToValues(const ControllerBindingValues& bindings, const SkeletonPose& pose, ValueArray& values)
{
    const AvatarConstant& avatar = *bindings.m_Avatar;
    const Skeleton& chain = *avatar.m_RootMotionSkeleton;
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();
    for (uint32_t n = 1; n < chain.m_Count && n < pose.m_Count; ++n)
    {
        const int32_t node = map != nullptr && n < avatar.m_RootMotionSkeletonIndexCount ? map[n] : -1;
        if (node < 0 || uint32_t(node) >= bindings.m_NodeBindingCount || bindings.m_NodeBindings == nullptr)
            continue;
        const BoneBinding& b = bindings.m_NodeBindings[node];
        if (b.m_Position >= 0 && uint32_t(b.m_Position) < values.m_PositionCount)
            values.m_PositionValues[b.m_Position] = pose.m_X[n].t;
        if (b.m_Rotation >= 0 && uint32_t(b.m_Rotation) < values.m_QuaternionCount)
            values.m_QuaternionValues[b.m_Rotation] = pose.m_X[n].q;
        if (b.m_Scale >= 0 && uint32_t(b.m_Scale) < values.m_ScaleCount)
            values.m_ScaleValues[b.m_Scale] = pose.m_X[n].s;
    }
}

// Rewrites the chain's values so that they are relative to x, the motion's transform, instead of
// to the identity. Both poses are scratch: a holds local transforms and b global ones.
void RootBoneXFromValues(const ControllerBindingValues& bindings, const xform& x, ValueArray& values,
                         SkeletonPose& a, SkeletonPose& b)
{
    const AvatarConstant& avatar = *bindings.m_Avatar;
    const Skeleton& chain = *avatar.m_RootMotionSkeleton;
    const int32_t n = int32_t(chain.m_Count);
    // At least a root and one node below it are needed, because the steps below use the indices n
    // - 1 and n - 2.
    if (n < 2 || a.m_Count < uint32_t(n) || b.m_Count < uint32_t(n))
        return;
    a.m_X[0] = math::IdentityXform();
    ValuesToPoseChain(bindings, values, a);
    // This first pass gives global transforms under an identity root. The last node's result is
    // kept and reused below.
    ComputeGlobalPose(chain, a, b);
    a.m_X[0] = x;
    // The recomputation under x starts at n - 2, so it leaves out the last node, whose global
    // transform stays as first computed. Its new local transform then makes up for the motion now
    // carried by the nodes above it.
    if (avatar.m_RootMotionBoneIndex >= 1)
        ComputeGlobalNode(chain, a, b, n - 2, 0);
    else
        b.m_X[0] = x;
    ComputeLocalChain(chain, b, a, n - 1, n - 1);
    a.m_X[0] = math::IdentityXform();
    PoseChainToValues(bindings, a, values);
}
} // namespace

// Measures how fast a foot moves over the ground: the goal is carried by the frame's root motion
// and compared with the previous foot, in that foot's own frame. A foot that stays planted while
// the body moves thus scores near 0. Both results are divided by deltaTime, so it must not be 0;
// EvaluateLayer checks this before calling.
void FootSpeeds(const RootMotionRecord& motion, const HumanGoal& goal, const xform& previousFoot,
                float deltaTime, float& translationSpeed, float& rotationSpeed)
{
    const xform carried = CarryByDX(motion.m_DX, goal.m_X);
    float4 d = simd::sub(carried.t, previousFoot.t);
    d = simd::qrotate(simd::qconj(previousFoot.q), d);
    d = float4{d.x * ClampedReciprocal(previousFoot.s.x), d.y * ClampedReciprocal(previousFoot.s.y),
               d.z * ClampedReciprocal(previousFoot.s.z), 0.0F};
    translationSpeed = Length3(d) / deltaTime;
    float4 r = simd::qmul(simd::qconj(previousFoot.q), carried.q);
    // q and -q are the same rotation. Flipping the sign when w is negative keeps each half angle
    // within a quarter turn, so a small turn isn't measured as nearly a full one.
    if (r.w < 0.0F) // the shorter way round
        r = float4{-r.x, -r.y, -r.z, -r.w};
    // The fourth component is the angle about no axis: always 0.
    const float4 angles{HalfAngleAtan(r.x, r.w), HalfAngleAtan(r.y, r.w), HalfAngleAtan(r.z, r.w),
                        HalfAngleAtan(0.0F, r.w)};
    rotationSpeed =
        std::sqrt(angles.x * angles.x + angles.y * angles.y + angles.z * angles.z + angles.w * angles.w) /
        deltaTime;
}

// Takes the root motion out of a generic avatar's bone values, so that the motion isn't applied
// twice, once by the root and once by the bone.
void RootMotionFromValues(const ControllerBindingValues& bindings, const RootMotionRecord& motion,
                          ValueArray& values, AvatarRunWorkspace& workspace)
{
    const AvatarConstant* avatar = bindings.m_Avatar;
    ControllerRunWorkspace* controller = workspace.m_ControllerWorkspace;
    if (avatar == nullptr || avatar->m_RootMotionSkeleton.IsNull() ||
        workspace.m_RootMotionPoseA == nullptr || workspace.m_RootMotionPoseB == nullptr ||
        controller == nullptr)
        return;
    SkeletonPose& a = *workspace.m_RootMotionPoseA;
    SkeletonPose& b = *workspace.m_RootMotionPoseB;
    // The start and stop references are converted with their own transforms. They then match the
    // converted values when EvaluateStateClips takes differences between them.
    if (controller->m_ReferenceStartValues != nullptr)
        RootBoneXFromValues(bindings, motion.m_MotionStartX, *controller->m_ReferenceStartValues, a, b);
    if (controller->m_ReferenceStopValues != nullptr)
        RootBoneXFromValues(bindings, motion.m_MotionStopX, *controller->m_ReferenceStopValues, a, b);
    RootBoneXFromValues(bindings, motion.m_MotionX, values, a, b);
}

// Evaluates the clips of one state into slots, starting at slot and moving it past the ones it
// fills. The caller passes the same counter for the next state, so both states end up side by side
// for one mix. stateWeight is the state's share of the transition.
void EvaluateStateClips(const ControllerBindingValues& bindings, const AvatarFrameInput& input,
                        uint32_t layerIndex, bool additive, const EvaluatedState& state, uint32_t& slot,
                        AvatarRunWorkspace& workspace, ValueArray* output, AnimatorClipMemories& clipMemories,
                        float* slotWeights, float stateWeight)
{
    const ControllerConstant* controller = bindings.m_Controller;
    const AnimationSet* set = bindings.m_Set;
    ControllerRunWorkspace* scratch = workspace.m_ControllerWorkspace;
    if (controller == nullptr || set == nullptr || scratch == nullptr || scratch->m_ClipSlots == nullptr ||
        layerIndex >= controller->m_LayerCount || bindings.m_DefaultValues == nullptr)
        return;
    const LayerConstant* layer = controller->m_LayerArray[layerIndex].Get();
    if (layer == nullptr || int32_t(layer->m_StateMachineIndex) == -1 ||
        layer->m_StateMachineIndex >= scratch->m_StateMachineCount)
        return;
    const StateMachineFrameOutput* machine = scratch->m_Outputs[layer->m_StateMachineIndex];
    const MotionSetClipList* list = ClipList(state, layer->m_StateMachineMotionSetIndex,
                                             machine != nullptr ? machine->m_MotionSetCount : 0);
    if (ListEmpty(list))
        return;
    ClipSlots& slots = *scratch->m_ClipSlots;
    const bool human = HumanAvatar(bindings.m_Avatar);
    const bool genericBone = GenericRootBone(bindings.m_Avatar);
    const bool withMotion = slots.m_Motion != nullptr && (human || genericBone);
    // A clip that is skipped uses no slot, so the filled slots have no gaps and the mix can run
    // from 0 to slot. Clips beyond the capacity are left out.
    for (uint32_t k = 0; k < list->m_Count && slot < slots.m_Capacity; ++k)
    {
        const int32_t c = list->m_ClipIndex[k];
        if (c < 0 || uint32_t(c) >= set->m_ClipCount || uint32_t(c) >= clipMemories.m_ClipCount)
            continue;
        const AnimationSetClip& entry = set->m_Clips[c];
        ClipMemory* clipMemory = clipMemories.m_Memories[c];
        if (entry.m_Clip == nullptr || clipMemory == nullptr || clipMemories.m_Output == nullptr)
            continue;
        const ClipMuscleConstant& clip = *entry.m_Clip;
        ClipMotionArgs args;
        args.m_Time = state.m_Time;
        args.m_PreviousTime = state.m_PreviousTime;
        // This neutral target serves the motion step that runs before sampling. The target
        // requested by the input is put into a separate copy further down.
        args.m_TargetIndex = 0;
        args.m_TargetTime = 1.0F;
        args.m_Reverse = list->m_Reverse[k];
        args.m_Mirror = list->m_Mirror[k];
        args.m_CycleOffset = list->m_CycleOffset[k];
        RootMotionRecord* motion = withMotion ? slots.m_Motion[slot] : nullptr;
        if (motion != nullptr)
        {
            if (human)
                StoreClipPreviousRootAndFeet(clip, args, *motion, *clipMemory);
            else
                EvaluateGenericRootMotion(clip, args, *motion, *clipMemory);
        }
        // When an output is passed, the first slot writes straight into it instead of into its own
        // buffer. MixLayerValues gets the same pointer, so it knows where slot 0 really lies.
        ValueArray& values = output != nullptr && slot == 0 ? *output : *slots.m_Values[slot];

        const float u =
            ClipPhase(clip, state.m_Time, clip.m_CycleOffset + args.m_CycleOffset, args.m_Reverse);
        // The phase is mapped onto the clip's range: start 2, stop 4 and phase 0.25 give 2.5.
        // Reversal is already contained in u.
        const float clipTime = clip.m_StartTime + (clip.m_StopTime - clip.m_StartTime) * u;
        float* samples = clipMemories.m_Output->m_Values;
        SampleClip(clip.m_Clip.data, clipTime, *clipMemory, samples);
        ClipSamplesToValues(*bindings.m_DefaultValues, entry, samples, clipMemories.m_Output->m_Count,
                            set->m_ReferenceStride, values, *scratch->m_ClipMask);
        // The clip mask covers this clip alone, and the union over all clips tells which values
        // the layer has animated.
        UniteValueMask(*scratch->m_LayerMask, *scratch->m_ClipMask);
        const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
        // References are needed only by the two adjustments near the end of the loop: subtraction
        // for additive layers and the loop correction.
        if (additive || loopBlend)
            ClipReferenceValues(clip, entry, *scratch->m_ClipMask, *scratch->m_ReferenceStartValues,
                                *scratch->m_ReferenceStopValues);

        if (motion != nullptr)
        {
            if (human)
            {
                ClipMotionArgs target = args;
                const int32_t index = input.m_TargetIndex;
                // The target index comes from outside and is held to 0..5 before it is used.
                target.m_TargetIndex = index < 0 ? 0 : (index > 5 ? 5 : index);
                target.m_TargetTime = input.m_TargetTime;
                HumanPose* pose = slots.m_Poses != nullptr ? slots.m_Poses[slot] : nullptr;
                if (pose != nullptr)
                {
                    EvaluateClipMotionAndPose(clip, target, samples, *motion, *pose, *clipMemory);
                    if (additive)
                    {
                        HumanPose* reference = workspace.m_ReferencePose;
                        if (reference != nullptr)
                        {
                            ClipStartValuesToHumanPose(clip, *reference);
                            if (clip.m_Mirror)
                                MirrorHumanPose(*reference);
                            // The body's root is made relative to the clip's motion first, so the
                            // difference from the reference doesn't include the distance the
                            // motion has covered.
                            pose->m_RootX = InFrame(motion->m_MotionX, pose->m_RootX);
                            SubtractHumanPoses(*pose, *pose, *reference);
                        }
                        // An additive clip contributes neither limb goals nor root motion. The
                        // reset has to follow the line that reads m_MotionX.
                        for (HumanGoal& goal : pose->m_GoalArray)
                            goal.m_X = math::IdentityXform();
                        ResetRootMotionRecord(*motion);
                    }
                }
            }
            else if (additive)
                ResetRootMotionRecord(*motion);
            else
                RootMotionFromValues(bindings, *motion, values, workspace);

            // Set after the resets above so that it survives them. A gravity curve counts only if
            // this clip animates it; otherwise the loop setting for height decides between 1 and
            // 0.
            const int32_t gravity = set->m_GravityWeightIndex;
            if (gravity != -1 && uint32_t(gravity) < values.m_FloatCount &&
                scratch->m_ClipMask->m_FloatValues[gravity])
                motion->m_GravityWeight = values.m_FloatValues[gravity];
            else
                motion->m_GravityWeight = clip.m_LoopBlendPositionY ? 1.0F : 0.0F;
        }

        // Additive layers keep only the change from the clip's start: a start of 10 and a sample
        // of 12 leave 2. This comes after RootMotionFromValues, so the references and values are
        // in the same form. The loop correction uses the phase u that also picked the clip time,
        // and additive clips don't receive it.
        if (additive)
            SubtractReferenceValues(*scratch->m_ReferenceStartValues, values, *scratch->m_ClipMask);
        else if (loopBlend)
            AddWeightedDifference(*scratch->m_ReferenceStartValues, *scratch->m_ReferenceStopValues, values,
                                  u, *scratch->m_ClipMask);

        // A clip with weight 0.5 in a state holding 0.4 of the transition gets 0.2.
        slotWeights[slot] = list->m_Weight[k] * stateWeight;
        // Records are optional and bounded by the size allocated for the workspace. A full array
        // drops the record but still evaluates the clip.
        if (scratch->m_Playback != nullptr &&
            scratch->m_PlaybackCount < controller->m_LayerCount * set->m_ClipCount)
        {
            ClipPlaybackRecord& record = scratch->m_Playback[scratch->m_PlaybackCount++];
            record.m_ClipID = entry.m_Index;
            record.m_LayerIndex = int32_t(layerIndex);
            // This is the clip's weight within its layer; the layer's own weight isn't multiplied
            // in here.
            record.m_Weight = slotWeights[slot];
            const float previous = ClipPhase(clip, state.m_PreviousTime, clip.m_CycleOffset, args.m_Reverse);
            record.m_PreviousTime = clip.m_StartTime + (clip.m_StopTime - clip.m_StartTime) * previous;
            record.m_Time = clipTime;
            record.m_Reverse = args.m_Reverse;
        }
        ++slot;
    }
}

// Returns the number of slots filled, which the caller uses to recognise an empty base layer. done
// becomes true when MixLayerValues reports that it has already dealt with the output, so the
// caller must not lay the values on it again.
uint32_t EvaluateLayer(const ControllerBindingValues& bindings, const AvatarFrameInput& input,
                       uint32_t layerIndex, ValueArray& layerValues, AvatarRunMemory& memory,
                       AvatarRunWorkspace& workspace, ValueArray* output, AnimatorClipMemories& clipMemories,
                       bool& done)
{
    done = false;
    const ControllerConstant* controller = bindings.m_Controller;
    ControllerRunMemory* run = memory.m_ControllerMemory.Get();
    ControllerRunWorkspace* scratch = workspace.m_ControllerWorkspace;
    if (controller == nullptr || run == nullptr || scratch == nullptr || scratch->m_ClipSlots == nullptr ||
        bindings.m_DefaultValues == nullptr || layerIndex >= controller->m_LayerCount ||
        layerIndex >= run->m_LayerCount)
        return 0;
    const LayerConstant* layer = controller->m_LayerArray[layerIndex].Get();
    if (layer == nullptr || layer->m_StateMachineIndex >= scratch->m_StateMachineCount ||
        layer->m_StateMachineIndex >= run->m_StateMachineCount)
        return 0;
    const uint32_t s = layer->m_StateMachineIndex;
    const uint32_t m = layer->m_StateMachineMotionSetIndex;
    const bool additive = layer->m_LayerBlendingMode == 1;
    StateMachineRunMemory* machine = run->m_StateMachineMemory[s].Get();
    const StateMachineFrameOutput* frame = scratch->m_Outputs[s];
    InterruptionSnapshot& snapshot = run->m_InteruptedTransitionsBlendingStateArray[layerIndex];
    if (machine == nullptr || frame == nullptr)
        return 0;
    ClipSlots& slots = *scratch->m_ClipSlots;
    const AvatarConstant* avatar = bindings.m_Avatar;
    const bool human = HumanAvatar(avatar) && slots.m_Poses != nullptr;
    const bool withMotion = slots.m_Motion != nullptr && (HumanAvatar(avatar) || GenericRootBone(avatar));
    const bool rootBone = avatar != nullptr && avatar->m_RootMotionBoneIndex != -1;
    const float b = frame->m_BlendFactor;
    const MotionSetClipList* current = ClipList(frame->m_Current, m, frame->m_MotionSetCount);
    const MotionSetClipList* next = ClipList(frame->m_Next, m, frame->m_MotionSetCount);

    // Cleared before any clip is evaluated, because the clips only ever add to it.
    FillValueMask(*scratch->m_LayerMask, 0);
    uint32_t slot = 0;
    // After an interruption, the saved mix of the broken transition stands in for the current
    // state. It takes slot 0 with weight 1 - b, and the next state follows with b: at b = 0.25
    // they get 0.75 and 0.25.
    if (machine->m_InInterruptedTransition)
    {
        if (slots.m_Capacity != 0 && !snapshot.m_DynamicValuesBlending.IsNull())
        {
            slots.m_Weights[0] = 1.0F - b;
            // Layer 0's slot 0 is the output, which the mix reads in its place.
            ValueArray& values = output != nullptr ? *output : *slots.m_Values[0];
            // The snapshot is copied and not referenced, because the mix below may write its new
            // result into that same snapshot.
            AssignValueArray(*snapshot.m_DynamicValuesBlending, values);
            if (!snapshot.m_DynamicValuesBlendingMask.IsNull())
            {
                // The mask goes through m_ClipMask, so the snapshot's values join the layer mask
                // just as a clip's would.
                AssignValueMask(*scratch->m_ClipMask, *snapshot.m_DynamicValuesBlendingMask);
                UniteValueMask(*scratch->m_LayerMask, *scratch->m_ClipMask);
            }
            if (withMotion && !snapshot.m_MotionBlending.IsNull())
                CopyRootMotionRecord(*slots.m_Motion[0], *snapshot.m_MotionBlending, rootBone ? 1 : 0,
                                     HumanAvatar(avatar) ? 1 : 0, layer->m_BodyMask);
            if (human && !snapshot.m_HumanPoseBlending.IsNull())
                CopyHumanPose(*slots.m_Poses[0], *snapshot.m_HumanPoseBlending, false);
            slot = 1;
        }
    }
    else
        EvaluateStateClips(bindings, input, layerIndex, additive, frame->m_Current, slot, workspace, output,
                           clipMemories, slots.m_Weights, ListEmpty(next) ? 1.0F : 1.0F - b);
    // A state gives way only if there is something to blend with. If the current state has no
    // clips and nothing was interrupted, the next one gets 1 instead of b; the current state is
    // treated alike when the next one is empty.
    const float nextWeight = !ListEmpty(current) ? b : (machine->m_InInterruptedTransition ? b : 1.0F);
    EvaluateStateClips(bindings, input, layerIndex, additive, frame->m_Next, slot, workspace, output,
                       clipMemories, slots.m_Weights, nextWeight);

    // During a transition each mix is also saved to the layer's snapshot, so that an interruption
    // in a later frame can continue from the last result. Outside a transition null is passed and
    // nothing is saved.
    const bool keep = machine->m_InTransition;
    done = MixLayerValues(*bindings.m_DefaultValues, *scratch->m_LayerMask, slots.m_Values, slots.m_Weights,
                          slot, layerValues, keep ? snapshot.m_DynamicValuesBlending.Get() : nullptr,
                          keep ? snapshot.m_DynamicValuesBlendingMask.Get() : nullptr, output, additive);
    if (withMotion && !scratch->m_LayerMotion.IsNull())
        MixLayerMotion(slots.m_Motion, slots.m_Weights, slot, *scratch->m_LayerMotion,
                       keep ? snapshot.m_MotionBlending.Get() : nullptr, rootBone, HumanAvatar(avatar),
                       layer->m_BodyMask);
    if (human && !scratch->m_LayerPose.IsNull())
    {
        MixLayerHumanPose(slots.m_Poses, slots.m_Weights, slot, *scratch->m_LayerPose,
                          keep ? snapshot.m_HumanPoseBlending.Get() : nullptr);
        // Guards the divisions by the frame time in FootSpeeds. Motion records are needed too, as
        // they hold the previous feet.
        if (input.m_DeltaTime != 0.0F && withMotion)
        {
            float4& speeds = workspace.m_FootSpeeds;
            for (uint32_t k = 0; k < slot; ++k)
            {
                const RootMotionRecord& motion = *slots.m_Motion[k];
                const HumanPose& pose = *slots.m_Poses[k];
                float lt, lq, rt, rq;
                FootSpeeds(motion, pose.m_GoalArray[0], motion.m_PrevLeftFootX, input.m_DeltaTime, lt, lq);
                FootSpeeds(motion, pose.m_GoalArray[1], motion.m_PrevRightFootX, input.m_DeltaTime, rt, rq);
                // x and y hold the left foot's translation and rotation speed, z and w the right
                // foot's. The maximum runs over all slots and layers since the reset at the start
                // of the frame, and fmax passes over a NaN operand.
                speeds.x = std::fmax(speeds.x, lt);
                speeds.y = std::fmax(speeds.y, lq);
                speeds.z = std::fmax(speeds.z, rt);
                speeds.w = std::fmax(speeds.w, rq);
            }
        }
    }
    return slot;
}

// Runs a whole frame of layers and then the steps that need their combined result. Defaults,
// parameter curves and the feet pivot follow in that order, each building on output that the steps
// before it have completed.
void EvaluateControllerLayers(const ControllerBindingValues& bindings, const AvatarFrameInput& input,
                              AvatarRunOutput& output, AvatarRunMemory& memory, AvatarRunWorkspace& workspace,
                              AnimatorClipMemories& clipMemories)
{
    ControllerRunWorkspace* scratch = workspace.m_ControllerWorkspace;
    if (scratch == nullptr || output.m_Values == nullptr || bindings.m_DefaultValues == nullptr)
        return;
    const AvatarConstant* avatar = bindings.m_Avatar;
    const bool human =
        HumanAvatar(avatar) && output.m_FullPose != nullptr && output.m_MassCenterPose != nullptr;
    const bool withMotion = (HumanAvatar(avatar) || GenericRootBone(avatar)) && output.m_Motion != nullptr;
    // Every value begins as unwritten. Even with no controller or no layers, the output therefore
    // ends up filled with defaults and not with leftovers from the last frame.
    FillValueMask(*scratch->m_UnwrittenMask, 1);
    scratch->m_PlaybackCount = 0;
    if (withMotion)
        ResetRootMotionRecord(*output.m_Motion);
    if (human)
        workspace.m_FootSpeeds = float4{0.0F, 0.0F, 0.0F, 0.0F};

    const ControllerConstant* controller = bindings.m_Controller;
    ControllerRunMemory* run = memory.m_ControllerMemory.Get();
    const AnimationSet* set = bindings.m_Set;
    if (controller != nullptr && run != nullptr && !run->m_StateMachineMemory.IsNull() && set != nullptr &&
        !scratch->m_LayerValues.IsNull())
    {
        const float* storedWeights = run->m_LayerWeights.Get();
        for (uint32_t i = 0; i < controller->m_LayerCount && i < run->m_LayerCount; ++i)
        {
            const LayerConstant* layer = controller->m_LayerArray[i].Get();
            if (layer == nullptr || int32_t(layer->m_StateMachineIndex) == -1 ||
                layer->m_StateMachineIndex >= run->m_StateMachineCount)
                continue;
            const StateMachineRunMemory* machine =
                run->m_StateMachineMemory[layer->m_StateMachineIndex].Get();
            const uint32_t m = layer->m_StateMachineMotionSetIndex;
            // Without a weight from the state machine the factor is 0, which silences an upper
            // layer but not layer 0, whose weight ignores it. Stored 0.5 and automatic 0.8 mix at
            // 0.4.
            const float autoWeight = machine != nullptr && m < machine->m_MotionSetCount &&
                                             !machine->m_MotionSetAutoWeightArray.IsNull()
                                         ? machine->m_MotionSetAutoWeightArray[m]
                                         : 0.0F;
            const float w = LayerMixWeight(i, storedWeights != nullptr ? storedWeights[i] : 0.0F, autoWeight);
            const bool additive = layer->m_LayerBlendingMode == kLayerAdditive;
            bool done = false;
            // Only layer 0 gets the output pointer, since nothing lies beneath it that its clips
            // could overwrite.
            const uint32_t n = EvaluateLayer(bindings, input, i, *scratch->m_LayerValues, memory, workspace,
                                             i == 0 ? output.m_Values : nullptr, clipMemories, done);
            // The avatar mask can be applied only now, because EvaluateLayer has just built the
            // set of values that the layer animates.
            if (set->m_LayerMasks != nullptr && i < set->m_LayerCount && set->m_LayerMasks[i] != nullptr)
                IntersectValueMask(*scratch->m_LayerMask, *set->m_LayerMasks[i]);
            if (done)
            {
                // The layer's values are already in the output, so what remains unwritten is the
                // inverse of its mask. This replaces the earlier mask instead of narrowing it,
                // which suits the first layer, before which everything was unwritten.
                AssignValueMask(*scratch->m_UnwrittenMask, *scratch->m_LayerMask);
                FlipValueMask(*scratch->m_UnwrittenMask);
            }
            else
                LayerValues(*bindings.m_DefaultValues, *scratch->m_LayerValues, *scratch->m_LayerMask, w,
                            layer->m_LayerBlendingMode, *output.m_Values, *scratch->m_UnwrittenMask);
            if (withMotion && !scratch->m_LayerMotion.IsNull())
            {
                // A base layer without clips has nothing mixed worth copying, so the output is put
                // into its neutral state. Upper layers take the normal path even with no slots.
                if (n == 0 && i == 0)
                    ResetRootMotionRecord(*output.m_Motion);
                else
                {
                    // Stricter than the test in EvaluateLayer: the avatar must have a root motion
                    // bone and this layer must also be bound to it.
                    const bool rootBone = avatar->m_RootMotionBoneIndex != -1 &&
                                          bindings.m_LayerRootMotion != nullptr &&
                                          bindings.m_LayerRootMotion[i];
                    ApplyLayerMotion(*scratch->m_LayerMotion, i, w, additive, *output.m_Motion, rootBone,
                                     HumanAvatar(avatar), layer->m_BodyMask);
                }
            }
            if (human && !scratch->m_LayerPose.IsNull())
            {
                if (n == 0 && i == 0)
                {
                    ResetHumanPose(*output.m_FullPose);
                    ResetHumanPose(*output.m_MassCenterPose);
                }
                else
                    ApplyLayerHumanPose(*avatar->m_Human, *scratch->m_LayerPose, layer->m_BodyMask, i, w,
                                        additive, *output.m_FullPose, *output.m_MassCenterPose);
            }
        }
    }
    // Has to come before the gathering below, so that parameters driven by curves never pick up a
    // value that no layer wrote.
    AssignMaskedValues(*bindings.m_DefaultValues, *output.m_Values, *scratch->m_UnwrittenMask);
    // Hands animated curves over to the controller's parameters in the run memory, where the next
    // state machine pass reads them.
    if (controller != nullptr && run != nullptr && run->m_Values.Get() != nullptr &&
        !controller->m_Values.IsNull() && bindings.m_AnimatedValues != nullptr && set != nullptr &&
        set->m_ParameterCurveMap != nullptr)
        GatherValues(*bindings.m_AnimatedValues, *output.m_Values, *controller->m_Values, *run->m_Values,
                     set->m_ParameterCurveMap);
    // Comes last because it needs the final motion and full pose, and the foot speeds collected
    // from all layers.
    if (human && avatar != nullptr)
        UpdateFeetPivotAndPredictRoot(*avatar, input, output, memory, workspace);
}
} // namespace tarvel
