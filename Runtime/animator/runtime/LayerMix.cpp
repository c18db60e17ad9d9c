/*
 * Turns one clip's flat sample array into typed layer values, then mixes a layer's clip slots by
 * weight into values, root motion and human pose. Sampling looks up a curve index per value in the
 * clip's tables, falls back to the default where there is none, and records in a per-clip mask
 * which values the clip really drove; that mask later decides which start and stop reference
 * values are filled in. The three mix functions share one shortcut: a single slot at full weight
 * is copied, or for values possibly left in place, instead of blended. Each can also store its
 * result in a snapshot, which is taken last because it reads the finished mix.
 */
#include "Runtime/animator/runtime/LayerMix.h"

#include <cmath>
#include <cstring>

namespace tarvel
{
using math::float4;

namespace
{
const float kSingleSlotTolerance = 1e-6F;

// The count is tested first, so the weights are not read for an empty layer. One slot at 0.5 fails
// and is blended, and so do two slots at 1.0 and 0.0.
bool SingleFullSlot(uint32_t count, const float* weights)
{
    return count == 1 && std::fabs(weights[0] - 1.0F) < kSingleSlotTolerance;
}

// Curve index of value i in a table, or -1 when the clip has no curve or its samples lie outside.
int32_t CurveOf(const int16_t* table, uint32_t i, uint32_t width, uint32_t sampleCount)
{
    if (table == nullptr)
        return -1;
    const int32_t curve = table[i];
    // The sign test comes first because the cast would turn -1 into a huge unsigned number. With
    // 10 samples and width 4, curve 6 passes since it ends exactly at 10, while curve 7 is
    // rejected.
    if (curve < 0 || uint32_t(curve) + width > sampleCount)
        return -1;
    return curve;
}

// Reads a 32-bit id from the clip's reference records, using the sampled float as record index.
// The fraction is dropped: sample 2.7 with stride 12 reads at byte 24. No data or an index out of
// range yields 0.
int32_t ReferenceAt(const AnimationSetClip& entry, float sample, uint32_t stride)
{
    // The comparisons are negated so that a NaN sample also returns 0 instead of reaching the
    // integer cast.
    if (entry.m_ReferenceData == nullptr || !(sample >= 0.0F) || !(sample < float(entry.m_ReferenceCount)))
        return 0;
    int32_t id = 0;
    // The copy avoids any alignment demand on the record; the id occupies its first four bytes.
    std::memcpy(&id, static_cast<const uint8_t*>(entry.m_ReferenceData) + size_t(uint32_t(sample)) * stride,
                sizeof(id));
    return id;
}

// Writes every value and every mask byte, so nothing from a previously sampled clip survives in a
// reused slot. The defaults need at least as many entries as the values.
template <class Sample>
void FillVectors(uint32_t count, const int16_t* table, uint32_t width, uint32_t sampleCount, float4* values,
                 const float4* defaults, uint8_t* mask, Sample sample)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t curve = CurveOf(table, i, width, sampleCount);
        mask[i] = curve >= 0 ? 1 : 0;
        values[i] = curve >= 0 ? sample(curve) : defaults[i];
    }
}
} // namespace

void ClipSamplesToValues(const ValueArray& defaults, const AnimationSetClip& entry, const float* samples,
                         uint32_t sampleCount, uint32_t referenceStride, ValueArray& values,
                         ValueMask& clipMask)
{
    const float* s = samples;
    FillVectors(values.m_PositionCount, entry.m_Tables[kPositionTable], 3, sampleCount,
                values.m_PositionValues.Get(), defaults.m_PositionValues.Get(),
                clipMask.m_PositionValues.Get(),
                [s](int32_t c) { return math::make4(s[c], s[c + 1], s[c + 2], 0.0F); });
    FillVectors(values.m_QuaternionCount, entry.m_Tables[kRotationTable], 4, sampleCount,
                values.m_QuaternionValues.Get(), defaults.m_QuaternionValues.Get(),
                clipMask.m_QuaternionValues.Get(),
                [s](int32_t c) { return math::make4(s[c], s[c + 1], s[c + 2], s[c + 3]); });
    FillVectors(values.m_ScaleCount, entry.m_Tables[kScaleTable], 3, sampleCount, values.m_ScaleValues.Get(),
                defaults.m_ScaleValues.Get(), clipMask.m_ScaleValues.Get(),
                [s](int32_t c) { return math::make4(s[c], s[c + 1], s[c + 2], 1.0F); });
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
    {
        const int32_t curve = CurveOf(entry.m_Tables[kFloatTable], i, 1, sampleCount);
        clipMask.m_FloatValues[i] = curve >= 0 ? 1 : 0;
        values.m_FloatValues[i] = curve >= 0 ? samples[curve] : defaults.m_FloatValues[i];
    }
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
    {
        const int32_t curve = CurveOf(entry.m_Tables[kIntegerTable], i, 1, sampleCount);
        clipMask.m_IntValues[i] = curve >= 0 ? 1 : 0;
        // An integer curve carries a record index rather than the integer itself, so the sample is
        // resolved through the reference data.
        values.m_IntValues[i] =
            curve >= 0 ? ReferenceAt(entry, samples[curve], referenceStride) : defaults.m_IntValues[i];
    }
}

// Fills start and stop from the clip's stored deltas, which are indexed by the same curve numbers
// as the samples. Entries the clip did not drive, or whose curve lies beyond the deltas, are left
// untouched, so they keep whatever the caller put there.
void ClipReferenceValues(const ClipMuscleConstant& clip, const AnimationSetClip& entry,
                         const ValueMask& clipMask, ValueArray& start, ValueArray& stop)
{
    const std::vector<muscle::ValueDelta>& deltas = clip.m_ValueArrayDelta;
    const uint32_t deltaCount = uint32_t(deltas.size());
    auto vectors = [&](uint32_t count, const int16_t* table, const uint8_t* mask, float4* first, float4* last,
                       uint32_t width, float w)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // The bound here is the number of deltas, not of samples, so a curve that could be
            // sampled may still be skipped.
            const int32_t curve = CurveOf(table, i, width, deltaCount);
            if (!mask[i] || curve < 0)
                continue;
            float a[4] = {0.0F, 0.0F, 0.0F, w};
            float b[4] = {0.0F, 0.0F, 0.0F, w};
            for (uint32_t k = 0; k < width; ++k)
            {
                a[k] = deltas[size_t(curve) + k].m_Start;
                b[k] = deltas[size_t(curve) + k].m_Stop;
            }
            first[i] = math::make4(a[0], a[1], a[2], a[3]);
            last[i] = math::make4(b[0], b[1], b[2], b[3]);
        }
    };
    vectors(start.m_PositionCount, entry.m_Tables[kPositionTable], clipMask.m_PositionValues.Get(),
            start.m_PositionValues.Get(), stop.m_PositionValues.Get(), 3, 0.0F);
    vectors(start.m_QuaternionCount, entry.m_Tables[kRotationTable], clipMask.m_QuaternionValues.Get(),
            start.m_QuaternionValues.Get(), stop.m_QuaternionValues.Get(), 4, 0.0F);
    vectors(start.m_ScaleCount, entry.m_Tables[kScaleTable], clipMask.m_ScaleValues.Get(),
            start.m_ScaleValues.Get(), stop.m_ScaleValues.Get(), 3, 0.0F);
    for (uint32_t i = 0; i < start.m_FloatCount; ++i)
    {
        const int32_t curve = CurveOf(entry.m_Tables[kFloatTable], i, 1, deltaCount);
        if (clipMask.m_FloatValues[i] && curve >= 0)
        {
            start.m_FloatValues[i] = deltas[size_t(curve)].m_Start;
            stop.m_FloatValues[i] = deltas[size_t(curve)].m_Stop;
        }
    }
    for (uint32_t i = 0; i < start.m_IntCount; ++i)
    {
        const int32_t curve = CurveOf(entry.m_Tables[kIntegerTable], i, 1, deltaCount);
        if (clipMask.m_IntValues[i] && curve >= 0)
        {
            start.m_IntValues[i] = int32_t(deltas[size_t(curve)].m_Start);
            stop.m_IntValues[i] = int32_t(deltas[size_t(curve)].m_Stop);
        }
    }
}

// Returns true only when one full-weight slot was already sampled into the output; the layer
// values are then not written, and the caller must read the result from the output. With no slots
// the masked values take their defaults, and the result is false even if an output was passed.
bool MixLayerValues(const ValueArray& defaults, const ValueMask& layerMask, ValueArray** slotValues,
                    const float* slotWeights, uint32_t slotCount, ValueArray& layerValues,
                    ValueArray* snapshotValues, ValueMask* snapshotMask, ValueArray* output, bool additive)
{
    bool done = false;
    if (slotCount == 0)
        AssignMaskedValues(defaults, layerValues, layerMask);
    else if (SingleFullSlot(slotCount, slotWeights))
    {
        if (output != nullptr)
            done = true;
        else
            AssignMaskedValues(*slotValues[0], layerValues, layerMask);
    }
    else
    {
        // Layer 0 sampled its first clip straight into the output.
        ValueArray* const first = slotValues[0];
        // The swap lets the blend read the first clip from where it was sampled. It is undone
        // after the sum, so the caller's slot array comes back unchanged.
        if (output != nullptr)
            slotValues[0] = output;
        // An additive layer passes no defaults to the sum; other layers hand theirs over.
        WeightedSumValues(additive ? nullptr : &defaults, layerValues, slotValues, slotWeights, slotCount,
                          layerMask);
        slotValues[0] = first;
    }
    // A layer whose only slot is the output has its result there.
    const ValueArray& result = done ? *output : layerValues;
    // Copying from the chosen result matters when the layer values were skipped, since they would
    // not hold this frame's mix.
    if (snapshotValues != nullptr)
        AssignMaskedValues(result, *snapshotValues, layerMask);
    if (snapshotMask != nullptr)
        AssignValueMask(*snapshotMask, layerMask);
    return done;
}

// Both flags and the body mask go unchanged to the copy, the blend and the snapshot, so all three
// cover the same parts of the record. An empty layer takes the blend path with a count of 0.
void MixLayerMotion(const RootMotionRecord* const* slots, const float* slotWeights, uint32_t slotCount,
                    RootMotionRecord& layer, RootMotionRecord* snapshot, bool rootBone, bool human,
                    const HumanPoseMask& bodyMask)
{
    const int generic = rootBone ? 1 : 0;
    const int humanFlag = human ? 1 : 0;
    if (SingleFullSlot(slotCount, slotWeights))
        CopyRootMotionRecord(layer, *slots[0], generic, humanFlag, bodyMask);
    else
        BlendRootMotionRecords(layer, slots, slotWeights, slotCount, generic, humanFlag, bodyMask);
    // Must follow the mix, as it copies the layer record just written.
    if (snapshot != nullptr)
        CopyRootMotionRecord(*snapshot, layer, generic, humanFlag, bodyMask);
}

// Follows the same pattern as the motion mix, but without a mask or flags: one full slot is
// copied, anything else, including zero slots, goes to the blend.
void MixLayerHumanPose(const HumanPose* const* slots, const float* slotWeights, uint32_t slotCount,
                       HumanPose& layer, HumanPose* snapshot)
{
    if (SingleFullSlot(slotCount, slotWeights))
        CopyHumanPose(layer, *slots[0], false);
    else
        BlendHumanPoses(layer, slots, slotWeights, slotCount);
    if (snapshot != nullptr)
        CopyHumanPose(*snapshot, layer, false);
}
} // namespace tarvel
