/*
 * Lays one layer's mixed root motion and human pose onto the animator's output, then derives the
 * frame's root prediction from the accumulated result. Layer 0 replaces what the output held and
 * each later layer is added to it or blended over it, so layers must arrive in index order. The
 * feet step reads the finished motion and full pose, so it belongs after the last layer.
 */
#include "Runtime/animator/runtime/ControllerLayers.h"

#include "Runtime/animator/ValueArray.h"

namespace tarvel
{
using math::float4;
using math::xform;
namespace simd = math::simd;

float LayerMixWeight(uint32_t layerIndex, float storedWeight, float autoWeight)
{
    return layerIndex == 0 ? 1.0F : storedWeight * autoWeight;
}

void ApplyLayerMotion(const RootMotionRecord& layer, uint32_t layerIndex, float weight, bool additive,
                      RootMotionRecord& output, bool rootBoneInMask, bool human,
                      const HumanPoseMask& bodyMask)
{
    if (layerIndex == 0)
    {
        output = layer;
        return;
    }
    // Written as a negated comparison so that a NaN weight is dropped too.
    if (!(weight > 0.0F))
        return;
    const int generic = rootBoneInMask ? 1 : 0;
    const int humanFlag = human ? 1 : 0;
    if (additive)
        AddRootMotionRecord(output, layer, weight, generic, humanFlag, bodyMask);
    else
        LerpRootMotionRecord(output, layer, weight, generic, humanFlag, bodyMask);
}

void ApplyLayerHumanPose(const Human& human, const HumanPose& layer, const HumanPoseMask& bodyMask,
                         uint32_t layerIndex, float weight, bool additive, HumanPose& fullPose,
                         HumanPose& massCenterPose)
{
    if (layerIndex == 0)
    {
        CopyHumanPoseMasked(massCenterPose, layer, bodyMask);
        CopyHumanPoseMasked(fullPose, layer, bodyMask);
        return;
    }
    if (!(weight > 0.0F))
        return;
    // The mask is copied so that hands the human lacks can be dropped for this blend without
    // touching the layer's own mask.
    HumanPoseMask mask = bodyMask;
    if (!human.m_HasLeftHand)
        mask.Set(kMaskLeftHandBit, false);
    if (!human.m_HasRightHand)
        mask.Set(kMaskRightHandBit, false);
    auto apply = [&](HumanPose& pose)
    {
        if (additive)
            HumanPoseAdditiveBlend(pose, layer, weight, mask);
        else
            HumanPoseOverrideBlend(pose, layer, weight, mask);
    };
    apply(fullPose);
    if (mask.Test(kMaskRootBit))
        apply(massCenterPose);
}

void UpdateFeetPivotAndPredictRoot(const AvatarConstant& avatar, const AvatarFrameInput& input,
                                   AvatarRunOutput& output, AvatarRunMemory& memory,
                                   AvatarRunWorkspace& workspace)
{
    if (!avatar.IsHuman() || output.m_Motion == nullptr || output.m_FullPose == nullptr)
        return;
    RootMotionRecord& motion = *output.m_Motion;
    if (!memory.m_FirstEval)
    {
        // m_Pivot and m_PivotWeight still hold the last evaluation's values here. They are
        // overwritten further down, so this correction has to come first.
        float4 previous;
        LerpVector4(previous, motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t,
                    math::splat4(memory.m_PivotWeight));
        float4 d = simd::sub(memory.m_Pivot, previous);
        d.y = 0.0F;
        d = simd::mul(d, input.m_FeetPivotActive);
        motion.m_DX.t = simd::add(motion.m_DX.t, simd::qrotate(motion.m_DX.q, simd::mul(motion.m_DX.s, d)));
    }
    const float left = workspace.m_FootSpeeds.x;
    const float right = workspace.m_FootSpeeds.z;
    // The constants give 0.5 when both feet are still. With left 0 and right 1 the result is 0.25
    // / 1.5, about 0.17, which puts the pivot near the slower left foot.
    float weight = (left + 0.25F) / (left + right + 0.5F);
    weight = weight < 0.0F ? 0.0F : (weight > 1.0F ? 1.0F : weight);
    // Infinite speeds give a NaN ratio, which passes through the clamp because both of its
    // comparisons are false. Only NaN differs from itself.
    if (!(weight == weight))
        weight = 0.5F;
    memory.m_PivotWeight = weight;
    LerpVector4(memory.m_Pivot, output.m_FullPose->m_GoalArray[0].m_X.t,
                output.m_FullPose->m_GoalArray[1].m_X.t, math::splat4(weight));

    const float scale = avatar.m_Human->m_Scale;
    const xform& x = memory.m_AvatarX;
    xform& predicted = workspace.m_PredictedAvatarX;
    const float4 dt = simd::mul(motion.m_DX.t, scale);
    predicted.t = simd::add(x.t, simd::qrotate(x.q, simd::mul(x.s, dt)));
    predicted.q = simd::normalize(simd::qmul(x.q, motion.m_DX.q));
    predicted.s = simd::mul(x.s, motion.m_DX.s);
}
} // namespace tarvel
