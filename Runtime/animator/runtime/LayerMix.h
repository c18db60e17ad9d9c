#pragma once
// One layer's mix of its clip slots: sampled curves into a slot's values, the clip's start and stop
// reference values, and the weighted mix of the slots' values, root motion and human poses into the
// layer result, copied into the layer's snapshot while a transition runs.
#include <cstdint>

#include "Runtime/animator/ControllerClipBindings.h"
#include "Runtime/animator/ValueArray.h"
#include "Runtime/animator/human/HumanPose.h"
#include "Runtime/animator/runtime/RootMotion.h"

namespace tarvel
{
// Values without a curve take their default and leave their mask flag clear; an integer reads
// the clip's reference table at the truncated sample, instance id 0 outside the table.
void ClipSamplesToValues(const ValueArray& defaults, const AnimationSetClip& entry, const float* samples,
                         uint32_t sampleCount, uint32_t referenceStride, ValueArray& values,
                         ValueMask& clipMask);
void ClipReferenceValues(const ClipMuscleConstant& clip, const AnimationSetClip& entry,
                         const ValueMask& clipMask, ValueArray& start, ValueArray& stop);
// True when layer 0's single full-weight slot already is the output.
bool MixLayerValues(const ValueArray& defaults, const ValueMask& layerMask, ValueArray** slotValues,
                    const float* slotWeights, uint32_t slotCount, ValueArray& layerValues,
                    ValueArray* snapshotValues, ValueMask* snapshotMask, ValueArray* output, bool additive);
void MixLayerMotion(const RootMotionRecord* const* slots, const float* slotWeights, uint32_t slotCount,
                    RootMotionRecord& layer, RootMotionRecord* snapshot, bool rootBone, bool human,
                    const HumanPoseMask& bodyMask);
void MixLayerHumanPose(const HumanPose* const* slots, const float* slotWeights, uint32_t slotCount,
                       HumanPose& layer, HumanPose* snapshot);
} // namespace tarvel
