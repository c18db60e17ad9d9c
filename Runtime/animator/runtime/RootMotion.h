#pragma once
// The root-motion record every evaluated clip, layer and animator carries, the five operations the
// layer evaluation combines records with, and the conversion from normalized to clip time.
#include <cstdint>

#include "Runtime/animator/human/HumanPose.h"
#include "Runtime/animator/math/Simd.h"

namespace tarvel
{
struct alignas(16) RootMotionRecord
{
    math::xform m_DX;
    math::xform m_MotionX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::xform m_PrevRootX;
    math::xform m_PrevLeftFootX;
    math::xform m_PrevRightFootX;
    math::xform m_TargetX;
    float m_GravityWeight;
};

static_assert(sizeof(RootMotionRecord) == 400, "root-motion record layout");

// Eight identity xforms and gravity weight 0.
void InitRootMotionRecord(RootMotionRecord& record);
RootMotionRecord& ResetRootMotionRecord(RootMotionRecord& record);

// Fields are chosen by generic (the controller animates a generic root bone: 1 all motion fields,
// 2 only m_DX), human (exactly 1 for a human avatar) and the layer's body mask.
void CopyRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, int generic,
                          int human, const HumanPoseMask& mask);
// Weighted sum of translations and sign-aligned rotations (no division by the weight sum); the
// gravity weight is the weighted mean.
void BlendRootMotionRecords(RootMotionRecord& destination, const RootMotionRecord* const* records,
                            const float* weights, uint32_t count, int generic, int human,
                            const HumanPoseMask& mask);
void AddRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, float weight,
                         int generic, int human, const HumanPoseMask& mask);
// A weight that is not below 1 (or NaN) copies the source.
void LerpRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, float weight,
                          int generic, int human, const HumanPoseMask& mask);

// Clip time of a state's normalized time: looping keeps the fraction of time + cycleOffset
// (negative for negative times), else time is clamped to [0, 1]; reverse mirrors it.
float NormalizedClipTime(float time, float startTime, float stopTime, float cycleOffset, bool loop,
                         bool reverse, float* outNormalized, float* outCycles);
} // namespace tarvel
