#pragma once
// Laying each evaluated layer onto the animator's output: its weight, its root motion and its human
// pose; and, after all layers, the feet pivot and the avatar root the frame's motion leads to.
#include <cstdint>

#include "Runtime/animator/human/Human.h"
#include "Runtime/animator/human/HumanPose.h"
#include "Runtime/animator/runtime/AvatarRuntime.h"
#include "Runtime/animator/runtime/RootMotion.h"

namespace tarvel
{
// Layer 0 always mixes at 1; other layers at their stored weight times their motion set's
// automatic weight.
float LayerMixWeight(uint32_t layerIndex, float storedWeight, float autoWeight);
void ApplyLayerMotion(const RootMotionRecord& layer, uint32_t layerIndex, float weight, bool additive,
                      RootMotionRecord& output, bool rootBoneInMask, bool human,
                      const HumanPoseMask& bodyMask);
// The mass-centre pose takes layer 0 and the other layers whose mask holds the root.
void ApplyLayerHumanPose(const Human& human, const HumanPose& layer, const HumanPoseMask& bodyMask,
                         uint32_t layerIndex, float weight, bool additive, HumanPose& fullPose,
                         HumanPose& massCenterPose);
// Humanoids only: shifts m_DX by the pivot's move between the feet (not on the first evaluation),
// weighs the pivot toward the planted foot and predicts the avatar root.
void UpdateFeetPivotAndPredictRoot(const AvatarConstant& avatar, const AvatarFrameInput& input,
                                   AvatarRunOutput& output, AvatarRunMemory& memory,
                                   AvatarRunWorkspace& workspace);
} // namespace tarvel
