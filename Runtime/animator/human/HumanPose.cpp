/*
 * Clears, copies, blends, adds, subtracts, scales and mirrors human poses held in the caller's
 * records. Apart from the two Init functions, which reset a whole record, the code works on the
 * root and goal transforms, the body muscles and the finger muscles, and leaves look-at values,
 * goal weights and grab fields as they were. Override and additive blends change an accumulator in
 * place, so the order of layers matters, while BlendHumanPoses clears its destination and sums
 * into it.
 */
#include "Runtime/animator/human/HumanPose.h"

#include "Runtime/animator/ValueArray.h"

namespace tarvel
{
namespace simd = math::simd;
using math::float4;
using math::xform;

namespace
{
const float4 kZero4{0.0F, 0.0F, 0.0F, 0.0F};

template <class Op> void ForEachTransform(HumanPose& pose, Op op)
{
    op(pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
        op(goal.m_X);
}

void SetHandMuscles(HandPose& hand, float value)
{
    for (float& v : hand.m_DoFArray)
        v = value;
}

// Mirrors a transform across the body's plane.
void MirrorXform(xform& x)
{
    // The plane is x = 0: the x translation changes sign, and so do the y and z parts of the
    // quaternion. A turn about x survives the reflection, while turns about y and z reverse. Scale
    // is kept.
    x.t.x = -x.t.x;
    x.q = float4{x.q.x, -x.q.y, -x.q.z, x.q.w};
}

xform WeightOf(const xform& x, float w)
{
    xform out;
    WeightXform(out, x, math::splat4(w));
    return out;
}
} // namespace

void InitHandPose(HandPose& pose)
{
    pose = HandPose();
}

void CopyHandDoF(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < human::kFingerMuscleCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

void InitHumanPose(HumanPose& pose)
{
    pose = HumanPose();
}

void ResetHumanPose(HumanPose& pose)
{
    ForEachTransform(pose, [](xform& x) { x = math::IdentityXform(); });
    for (float& v : pose.m_DoFArray)
        v = 0.0F;
    SetHandMuscles(pose.m_LeftHandPose, 0.0F);
    SetHandMuscles(pose.m_RightHandPose, 0.0F);
}

// With musclesOnly the destination keeps its own root and goals. HumanPoseToSkeletonPose relies on
// this when it loads the limb muscles after the root and goals have been worked out.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (int g = 0; g < kHumanGoalCount; ++g)
            destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
    }
    for (int i = 0; i < human::kBodyMuscleCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
    CopyHandDoF(source.m_LeftHandPose, destination.m_LeftHandPose);
    CopyHandDoF(source.m_RightHandPose, destination.m_RightHandPose);
}

void FullHumanPoseMask(HumanPoseMask& mask)
{
    mask.word0 = 0xFFFFFFFFu;
    mask.word1 = 0x07FFFFFFu;
}

// The comparison is exact. A mask with stray bits above 58 fails it, and CopyHumanPoseMasked then
// takes the per-bit path with the same result.
bool IsFullHumanPoseMask(const HumanPoseMask& mask)
{
    return mask.word0 == 0xFFFFFFFFu && mask.word1 == 0x07FFFFFFu;
}

bool MaskHasAllLegMuscles(const HumanPoseMask& mask)
{
    // Mask bits 19 to 34 are muscles 18 to 33, since muscle k sits at bit k + 1. They are the two
    // groups of eight that MirrorHumanPose swaps.
    for (int bit = 19; bit <= 34; ++bit)
        if (!mask.Test(bit))
            return false;
    return true;
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (IsFullHumanPoseMask(mask))
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    // A cleared bit writes the neutral value, zero or identity, over the destination. The two
    // layer blends below differ: there a cleared bit keeps what the accumulator held.
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        destination.m_DoFArray[k] = mask.Test(kMaskFirstMuscleBit + k) ? source.m_DoFArray[k] : 0.0F;
    if (mask.Test(kMaskLeftHandBit))
        CopyHandDoF(source.m_LeftHandPose, destination.m_LeftHandPose);
    else
        SetHandMuscles(destination.m_LeftHandPose, 0.0F);
    if (mask.Test(kMaskRightHandBit))
        CopyHandDoF(source.m_RightHandPose, destination.m_RightHandPose);
    else
        SetHandMuscles(destination.m_RightHandPose, 0.0F);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X =
            mask.Test(kMaskFirstGoalBit + g) ? source.m_GoalArray[g].m_X : math::IdentityXform();
    destination.m_RootX = mask.Test(kMaskRootBit) ? source.m_RootX : math::IdentityXform();
}

void BlendHumanPoses(HumanPose& destination, const HumanPose* const* poses, const float* weights,
                     uint32_t count)
{
    for (float& v : destination.m_DoFArray)
        v = 0.0F;
    SetHandMuscles(destination.m_LeftHandPose, 0.0F);
    SetHandMuscles(destination.m_RightHandPose, 0.0F);
    ForEachTransform(destination, [](xform& x) { x = xform{kZero4, kZero4, kZero4}; });

    float sum = 0.0F;
    for (uint32_t i = 0; i < count; ++i)
    {
        const HumanPose& source = *poses[i];
        const float w = weights[i];
        for (int k = 0; k < human::kBodyMuscleCount; ++k)
            destination.m_DoFArray[k] += w * source.m_DoFArray[k];
        for (int k = 0; k < human::kFingerMuscleCount; ++k)
        {
            destination.m_LeftHandPose.m_DoFArray[k] += w * source.m_LeftHandPose.m_DoFArray[k];
            destination.m_RightHandPose.m_DoFArray[k] += w * source.m_RightHandPose.m_DoFArray[k];
        }
        auto blend = [w](xform& to, const xform& from)
        {
            to.t = simd::madd(to.t, math::splat4(w), from.t);
            to.s = simd::madd(to.s, math::splat4(w), from.s);
            const float4 scaled = simd::mul(from.q, w);
            // q and -q are the same rotation. Subtracting when the dot product is negative keeps
            // the sum in one hemisphere, so that opposite signs do not cancel. The first pose
            // meets a zero sum, whose dot is 0, and is added.
            to.q = simd::dot(to.q, from.q) >= 0.0F ? simd::add(to.q, scaled) : simd::sub(to.q, scaled);
        };
        blend(destination.m_RootX, source.m_RootX);
        for (int g = 0; g < kHumanGoalCount; ++g)
            blend(destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X);
        sum += w;
    }
    // A weight deficit is filled with the identity rotation.
    const float rest = sum >= 1.0F ? 0.0F : sum <= 0.0F ? 1.0F : 1.0F - sum;
    // Weights summing to 0.6 leave rest = 0.4, which goes into w before normalizing and pulls the
    // result toward no rotation. At a sum of 1 or more nothing is added, and normalizing removes
    // the excess length.
    ForEachTransform(destination,
                     [rest](xform& x) {
                         x.q = simd::normalize(simd::add(x.q, float4{0, 0, 0, rest}));
                     });
}

// Moves the masked parts from the accumulator toward the layer: a muscle at 0.2 heading for 0.8 at
// weight 0.5 becomes 0.5. The weight is not clamped, so a value above 1 overshoots on the muscles.
void HumanPoseOverrideBlend(HumanPose& accumulator, const HumanPose& layer, float weight,
                            const HumanPoseMask& mask)
{
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        if (mask.Test(kMaskFirstMuscleBit + k))
            accumulator.m_DoFArray[k] += (layer.m_DoFArray[k] - accumulator.m_DoFArray[k]) * weight;
    auto hand = [weight](HandPose& to, const HandPose& from)
    {
        for (int k = 0; k < human::kFingerMuscleCount; ++k)
            to.m_DoFArray[k] += (from.m_DoFArray[k] - to.m_DoFArray[k]) * weight;
    };
    if (mask.Test(kMaskLeftHandBit))
        hand(accumulator.m_LeftHandPose, layer.m_LeftHandPose);
    if (mask.Test(kMaskRightHandBit))
        hand(accumulator.m_RightHandPose, layer.m_RightHandPose);
    const float4 w = math::splat4(weight);
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (mask.Test(kMaskFirstGoalBit + g))
            NlerpXform(accumulator.m_GoalArray[g].m_X, accumulator.m_GoalArray[g].m_X,
                       layer.m_GoalArray[g].m_X, w);
    if (mask.Test(kMaskRootBit))
        NlerpXform(accumulator.m_RootX, accumulator.m_RootX, layer.m_RootX, w);
}

// The layer is a difference, such as SubtractHumanPoses makes, not a full pose. Muscles add up:
// 0.2 + 0.5 * 0.4 = 0.4.
void HumanPoseAdditiveBlend(HumanPose& accumulator, const HumanPose& layer, float weight,
                            const HumanPoseMask& mask)
{
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        if (mask.Test(kMaskFirstMuscleBit + k))
            accumulator.m_DoFArray[k] += weight * layer.m_DoFArray[k];
    auto hand = [weight](HandPose& to, const HandPose& from)
    {
        for (int k = 0; k < human::kFingerMuscleCount; ++k)
            to.m_DoFArray[k] += weight * from.m_DoFArray[k];
    };
    if (mask.Test(kMaskLeftHandBit))
        hand(accumulator.m_LeftHandPose, layer.m_LeftHandPose);
    if (mask.Test(kMaskRightHandBit))
        hand(accumulator.m_RightHandPose, layer.m_RightHandPose);
    // The weighted delta goes on the right, so it acts in the frame of the transform already
    // accumulated; the other order would turn it about the parent's axes.
    for (int g = 0; g < kHumanGoalCount; ++g)
        if (mask.Test(kMaskFirstGoalBit + g))
            accumulator.m_GoalArray[g].m_X =
                simd::xmul(accumulator.m_GoalArray[g].m_X, WeightOf(layer.m_GoalArray[g].m_X, weight));
    if (mask.Test(kMaskRootBit))
        accumulator.m_RootX = simd::xmul(accumulator.m_RootX, WeightOf(layer.m_RootX, weight));
}

void AddHumanPoses(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    destination.m_RootX = simd::xmul(a.m_RootX, b.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = simd::xmul(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        destination.m_DoFArray[k] = a.m_DoFArray[k] + b.m_DoFArray[k];
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
    {
        destination.m_LeftHandPose.m_DoFArray[k] =
            a.m_LeftHandPose.m_DoFArray[k] + b.m_LeftHandPose.m_DoFArray[k];
        destination.m_RightHandPose.m_DoFArray[k] =
            a.m_RightHandPose.m_DoFArray[k] + b.m_RightHandPose.m_DoFArray[k];
    }
}

// Gives the delta that takes b to a. With unit scales, AddHumanPoses with b first and the delta
// second restores a; the base has to be the first operand. Each entry is read from both operands
// before it is written, so the destination may be either of them.
void SubtractHumanPoses(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    auto difference = [](const xform& x, const xform& base)
    {
        const float4 inverse = simd::qconj(base.q);
        xform out;
        out.t = simd::qrotate(inverse, simd::sub(x.t, base.t));
        out.q = simd::qmul(inverse, x.q);
        out.s = float4{1.0F, 1.0F, 1.0F, 1.0F};
        return out;
    };
    destination.m_RootX = difference(a.m_RootX, b.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = difference(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        destination.m_DoFArray[k] = a.m_DoFArray[k] - b.m_DoFArray[k];
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
    {
        destination.m_LeftHandPose.m_DoFArray[k] =
            a.m_LeftHandPose.m_DoFArray[k] - b.m_LeftHandPose.m_DoFArray[k];
        destination.m_RightHandPose.m_DoFArray[k] =
            a.m_RightHandPose.m_DoFArray[k] - b.m_RightHandPose.m_DoFArray[k];
    }
}

void WeightHumanPose(HumanPose& destination, const HumanPose& source, float weight)
{
    destination.m_RootX = WeightOf(source.m_RootX, weight);
    for (int g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = WeightOf(source.m_GoalArray[g].m_X, weight);
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        destination.m_DoFArray[k] = source.m_DoFArray[k] * weight;
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
    {
        destination.m_LeftHandPose.m_DoFArray[k] = source.m_LeftHandPose.m_DoFArray[k] * weight;
        destination.m_RightHandPose.m_DoFArray[k] = source.m_RightHandPose.m_DoFArray[k] * weight;
    }
}

// Mirroring twice gives the original pose back: the sign changes and swaps cancel, and so do the
// half turns on the goals once they have been reflected.
void MirrorHumanPose(HumanPose& pose)
{
    static const float kSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int k = 0; k < 18; ++k)
        pose.m_DoFArray[k] *= kSigns[k];
    auto swap = [](float& a, float& b)
    {
        const float t = a;
        a = b;
        b = t;
    };
    // Paired muscles trade places without a sign change: 18..25 with 26..33, then 34..42 with
    // 43..51. The first 18 have no partner and change sign instead where needed.
    for (int k = 18; k < 26; ++k)
        swap(pose.m_DoFArray[k], pose.m_DoFArray[k + 8]);
    for (int k = 34; k < 43; ++k)
        swap(pose.m_DoFArray[k], pose.m_DoFArray[k + 9]);

    const float4 footTurn{0.0F, 1.0F, 0.0F, 0.0F};
    const float4 handTurn{0.0F, 0.0F, 1.0F, 0.0F};
    // Pair 0 holds the foot goals and pair 1 the hand goals, left before right. The half turn,
    // about y for feet and z for hands, is multiplied on the right and so acts in the goal's own
    // frame.
    for (int pair = 0; pair < 2; ++pair)
    {
        xform& left = pose.m_GoalArray[pair * 2].m_X;
        xform& right = pose.m_GoalArray[pair * 2 + 1].m_X;
        const xform t = left;
        left = right;
        right = t;
        for (xform* x : {&left, &right})
        {
            MirrorXform(*x);
            x->q = simd::qmul(x->q, pair == 0 ? footTurn : handTurn);
        }
    }
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
        swap(pose.m_LeftHandPose.m_DoFArray[k], pose.m_RightHandPose.m_DoFArray[k]);
    MirrorXform(pose.m_RootX);
}
} // namespace tarvel
