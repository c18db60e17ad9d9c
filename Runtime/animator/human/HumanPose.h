/*
 * Stores a humanoid pose as muscle values, a root transform and four limb goals, with a bit mask
 * that selects parts of it. Callers own the records, start from the default rest state and pass
 * them through the functions below. A cleared mask bit means a neutral value for the masked copy,
 * but an untouched value for the two layer blends.
 */
#pragma once
// The avatar-independent result of evaluating clips on a humanoid, its body mask, and the blends,
// copies, sums and mirroring the controller runtime combines poses with. Nothing allocates.
#include <cstddef>
#include <cstdint>

#include "Runtime/animator/human/HumanTraits.h"
#include "Runtime/animator/math/Simd.h"

namespace tarvel
{
// Bit 0 the root, bits 1..52 the body muscles, 53..56 the goals, 57 and 58 the two hands.
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    // Word 0 holds bits 0 to 31. Bit 53, the first goal, lands in word1 at position 21. Nothing
    // checks the range, so the bit must lie in 0..63.
    bool Test(int bit) const { return ((bit < 32 ? word0 : word1) >> (bit & 31)) & 1u; }
    void Set(int bit, bool on = true)
    {
        uint32_t& word = bit < 32 ? word0 : word1;
        word = on ? (word | (1u << (bit & 31))) : (word & ~(1u << (bit & 31)));
    }

    static const char* GetTypeString() { return "HumanPoseMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
    }
};

enum
{
    kMaskRootBit = 0,
    kMaskFirstMuscleBit = 1,
    kMaskFirstGoalBit = 53,
    kMaskLeftHandBit = 57,
    kMaskRightHandBit = 58,
    kHumanGoalCount = 4,
};

// Goals are stored left foot, right foot, left hand, right hand; the mirror swap and the foot
// offset in HumanPoseToSkeletonPose depend on that order.
struct alignas(16) HumanGoal
{
    math::xform m_X = math::IdentityXform();
    float m_WeightT = 0.0F;
    float m_WeightR = 0.0F;
};

struct alignas(16) HandPose
{
    math::xform m_GrabX = math::IdentityXform();
    // Four values per finger: slot 1 spreads the first phalange, slots 0, 2 and 3 stretch the
    // three phalanges in turn.
    float m_DoFArray[human::kFingerMuscleCount] = {};
    float m_Override = 0.0F;
    float m_CloseOpen = 0.0F;
    float m_InOut = 0.0F;
    float m_Grab = 0.0F;
};

struct alignas(16) HumanPose
{
    // Translations here and in the goals are in units of the human's m_Scale, which
    // HumanPoseToSkeletonPose multiplies in.
    math::xform m_RootX = math::IdentityXform();
    math::float4 m_LookAtPosition = math::float4{0.0F, 0.0F, 0.0F, 0.0F};
    math::float4 m_LookAtWeight = math::float4{0.0F, 0.0F, 0.0F, 0.0F};
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[human::kBodyMuscleCount] = {};
};

void InitHandPose(HandPose& pose);
void CopyHandDoF(const HandPose& source, HandPose& destination);

void InitHumanPose(HumanPose& pose);
void ResetHumanPose(HumanPose& pose);
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly);
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void FullHumanPoseMask(HumanPoseMask& mask);
bool IsFullHumanPoseMask(const HumanPoseMask& mask);
bool MaskHasAllLegMuscles(const HumanPoseMask& mask);
void BlendHumanPoses(HumanPose& destination, const HumanPose* const* poses, const float* weights,
                     uint32_t count);
void HumanPoseOverrideBlend(HumanPose& accumulator, const HumanPose& layer, float weight,
                            const HumanPoseMask& mask);
void HumanPoseAdditiveBlend(HumanPose& accumulator, const HumanPose& layer, float weight,
                            const HumanPoseMask& mask);
// Destination may be the record a.
void AddHumanPoses(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void SubtractHumanPoses(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void WeightHumanPose(HumanPose& destination, const HumanPose& source, float weight);
void MirrorHumanPose(HumanPose& pose);
} // namespace tarvel
