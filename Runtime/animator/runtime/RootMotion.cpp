/*
 * Combines root-motion records field by field. Select turns the generic and human arguments and
 * the body mask into four flags; copy, add and lerp then touch the xforms those flags pick and
 * leave the rest of the destination as it was. The blend instead clears the whole destination
 * first and sums into it, so the destination may not be one of its own sources. NormalizedClipTime
 * stands apart and works on its arguments alone.
 */
#include "Runtime/animator/runtime/RootMotion.h"

#include <cmath>

#include "Runtime/animator/ValueArray.h"

namespace tarvel
{
using math::float4;
using math::xform;
namespace simd = math::simd;

namespace
{
struct Selection
{
    bool delta;  // m_DX and the gravity weight
    bool motion; // m_MotionX, m_MotionStartX, m_MotionStopX
    bool feet;   // the three previous-frame xforms
    bool target; // m_TargetX
};

// The comparisons are exact: generic 2 selects m_DX but not the motion fields, and a human value
// other than 1 counts as no human.
Selection Select(int generic, int human, const HumanPoseMask& mask)
{
    const bool root = human == 1 && mask.Test(kMaskRootBit);
    return Selection{generic != 0 || root, generic == 1, human == 1 && MaskHasAllLegMuscles(mask), root};
}

// Calls op(destination field, source field) for every selected xform.
template <class RecordA, class RecordB, class Op>
void ForSelected(const Selection& selection, RecordA& a, RecordB& b, Op op)
{
    if (selection.delta)
        op(a.m_DX, b.m_DX);
    if (selection.motion)
    {
        op(a.m_MotionX, b.m_MotionX);
        op(a.m_MotionStartX, b.m_MotionStartX);
        op(a.m_MotionStopX, b.m_MotionStopX);
    }
    if (selection.feet)
    {
        op(a.m_PrevRootX, b.m_PrevRootX);
        op(a.m_PrevLeftFootX, b.m_PrevLeftFootX);
        op(a.m_PrevRightFootX, b.m_PrevRightFootX);
    }
    if (selection.target)
        op(a.m_TargetX, b.m_TargetX);
}

// Treats the eight xforms as one array, from 0 for m_DX to 7 for m_TargetX, so their order in the
// record and the lack of gaps between them must be kept.
xform* XformAt(RootMotionRecord& record, int index)
{
    return &record.m_DX + index;
}
const xform* XformAt(const RootMotionRecord& record, int index)
{
    return &record.m_DX + index;
}
} // namespace

void InitRootMotionRecord(RootMotionRecord& record)
{
    for (int i = 0; i < 8; ++i)
        *XformAt(record, i) = math::IdentityXform();
    record.m_GravityWeight = 0.0F;
}

RootMotionRecord& ResetRootMotionRecord(RootMotionRecord& record)
{
    InitRootMotionRecord(record);
    return record;
}

void CopyRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, int generic,
                          int human, const HumanPoseMask& mask)
{
    const Selection selection = Select(generic, human, mask);
    ForSelected(selection, destination, source, [](xform& d, const xform& s) { d = s; });
    if (selection.delta)
        destination.m_GravityWeight = source.m_GravityWeight;
}

void BlendRootMotionRecords(RootMotionRecord& destination, const RootMotionRecord* const* records,
                            const float* weights, uint32_t count, int generic, int human,
                            const HumanPoseMask& mask)
{
    // The rotation starts as the zero quaternion because it is a running sum; a field that is not
    // selected keeps this start value.
    const xform cleared{math::splat4(0.0F), math::splat4(0.0F), math::splat4(1.0F)};
    for (int i = 0; i < 8; ++i)
        *XformAt(destination, i) = cleared;
    destination.m_GravityWeight = 0.0F;

    const Selection selection = Select(generic, human, mask);
    for (int field = 0; field < 8; ++field)
    {
        // The ranges follow the member order of the record: 0 delta, 1 to 3 motion, 4 to 6 feet, 7
        // target.
        const bool taken = field == 0   ? selection.delta
                           : field <= 3 ? selection.motion
                           : field <= 6 ? selection.feet
                                        : selection.target;
        if (!taken)
            continue;
        xform& sum = *XformAt(destination, field);
        for (uint32_t r = 0; r < count; ++r)
        {
            const xform& x = *XformAt(*records[r], field);
            const float4 w = math::splat4(weights[r]);
            sum.t = simd::madd(sum.t, x.t, w);
            // q and -q are the same rotation, so a source pointing away from the running sum is
            // negated; otherwise the two would cancel. The first source meets a zero sum and is
            // taken as it is.
            const float4 q = simd::dot(x.q, sum.q) < 0.0F ? simd::neg(x.q) : x.q;
            sum.q = simd::madd(sum.q, q, w);
        }
        // With no records, or with weights of 0, there is nothing to normalize and the identity
        // rotation is used.
        sum.q = simd::dot(sum.q, sum.q) > 0.0F ? simd::normalize(sum.q) : math::make4(0.0F, 0.0F, 0.0F, 1.0F);
    }
    if (selection.delta)
    {
        // Unlike the translations, this is divided by the weight sum: weights 0.5 and 0.25 over
        // gravity weights 1 and 0 give 0.5 / 0.75, about 0.67.
        float weightSum = 0.0F;
        float gravity = 0.0F;
        for (uint32_t r = 0; r < count; ++r)
        {
            weightSum += weights[r];
            gravity += weights[r] * records[r]->m_GravityWeight;
        }
        destination.m_GravityWeight = weightSum != 0.0F ? gravity / weightSum : 0.0F;
    }
}

void AddRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, float weight,
                         int generic, int human, const HumanPoseMask& mask)
{
    const Selection selection = Select(generic, human, mask);
    const float4 w = math::splat4(weight);
    ForSelected(selection, destination, source,
                [&w](xform& d, const xform& s)
                {
                    xform weighted;
                    // The source is weighted first and then composed as the right operand;
                    // composing xforms does not commute, so the order matters.
                    WeightXform(weighted, s, w);
                    d = simd::xmul(d, weighted);
                });
    if (selection.delta)
        destination.m_GravityWeight += weight * source.m_GravityWeight;
}

void LerpRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, float weight,
                          int generic, int human, const HumanPoseMask& mask)
{
    if (!(weight < 1.0F))
    {
        CopyRootMotionRecord(destination, source, generic, human, mask);
        return;
    }
    const Selection selection = Select(generic, human, mask);
    const float4 w = math::splat4(weight);
    ForSelected(selection, destination, source, [&w](xform& d, const xform& s) { NlerpXform(d, d, s, w); });
    if (selection.delta)
        destination.m_GravityWeight += weight * (source.m_GravityWeight - destination.m_GravityWeight);
}

float NormalizedClipTime(float time, float startTime, float stopTime, float cycleOffset, bool loop,
                         bool reverse, float* outNormalized, float* outCycles)
{
    float cycles = 0.0F;
    // modf truncates toward zero and keeps the sign: 1.75 + 0.5 gives 2 cycles and fraction 0.25,
    // while -0.25 gives fraction -0.25.
    const float fraction = std::modf(time + cycleOffset, &cycles);
    if (outCycles != nullptr)
        *outCycles = cycles;
    // Without looping the cycle offset does not move the clip; it still counts in outCycles.
    float n = time < 0.0F ? 0.0F : (time > 1.0F ? 1.0F : time);
    if (loop)
        n = fraction;
    if (reverse)
        n = 1.0F - n;
    if (outNormalized != nullptr)
        *outNormalized = n;
    // n is already mirrored here, as is outNormalized. Start 2, stop 6 and n 0.25 give 3.
    return startTime + (stopTime - startTime) * n;
}
} // namespace tarvel
