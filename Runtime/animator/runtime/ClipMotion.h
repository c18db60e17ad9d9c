#pragma once
// Root motion and human pose of one leaf clip: the motion frame (the clip's own motion curves, or
// derived from the body root under the clip's bake options), its delta since the previous
// evaluation through the loop seam, the pose relative to the motion frame, the target of target
// matching; and the generic root motion and previous-frame root and feet that come before it.
#include <cstdint>

#include "Runtime/animation/ClipMuscleConstant.h"
#include "Runtime/animator/human/HumanPose.h"
#include "Runtime/animator/runtime/ClipSampling.h"
#include "Runtime/animator/runtime/RootMotion.h"

namespace tarvel
{
struct ClipMotionArgs
{
    float m_Time = 0.0F;         // normalized state time, in cycles
    float m_PreviousTime = 0.0F; // at the previous evaluation
    int32_t m_TargetIndex = 0;   // 0 root, 1 body, 2..5 feet and hands
    float m_TargetTime = 1.0F;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0F;
};

bool ClipHasMotionCurves(const ClipMuscleConstant& clip);
// One xform of the clip at a clip time (seconds); missing curves give identity components.
math::xform EvaluateClipMotionX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime);
math::xform EvaluateClipRootX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime);
math::xform EvaluateClipGoalX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime, int goal);
// Root, goals and muscles from already-sampled values; goal weights, look-at and grabs are kept.
void ClipValuesToHumanPose(const ClipMuscleConstant& clip, const float* values, HumanPose& pose);
// The same filling from each curve's start value in the clip's value deltas (0 past them).
void ClipStartValuesToHumanPose(const ClipMuscleConstant& clip, HumanPose& pose);
// The loop frames a compiled clip keeps beside its curves, from the curves' start and stop values
// in its value deltas: motion start and stop, the body root and feet at the start, and the delta
// pose (stop to start) that closes the loop.
void ComputeClipLoopFrames(ClipMuscleConstant& clip);
math::xform XformMulInverse(const math::xform& a, const math::xform& b);

void EvaluateClipMotionAndPose(const ClipMuscleConstant& clip, const ClipMotionArgs& args,
                               const float* values, RootMotionRecord& motion, HumanPose& pose,
                               ClipMemory& memory);
// Generic avatars with a root-motion bone: m_DX, m_MotionX and the clip's motion start and stop.
void EvaluateGenericRootMotion(const ClipMuscleConstant& clip, const ClipMotionArgs& args,
                               RootMotionRecord& motion, ClipMemory& memory);
// Human avatars: body root and feet at the previous time, read by EvaluateClipMotionAndPose.
void StoreClipPreviousRootAndFeet(const ClipMuscleConstant& clip, const ClipMotionArgs& args,
                                  RootMotionRecord& motion, ClipMemory& memory);
} // namespace tarvel
