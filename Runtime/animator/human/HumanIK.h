#pragma once
// Bending the human skeleton toward look-at targets and limb goals: the two-bone limb solve, the
// sharing of limb twist between a bone and its child, and the IK pass over a human pose.
#include <cstdint>
#include <vector>

#include "Runtime/animator/human/Human.h"
#include "Runtime/animator/human/HumanPose.h"

namespace tarvel
{
// Local rotations of top and middle move the end toward the goal position; weight 0 keeps them.
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end,
                      const math::float4& goal, float weight, SkeletonPose& localPose,
                      SkeletonPose& globalPose);

// Bone A keeps `factor` of its twist; the rest moves into child B, whose global rotation stays.
void ShareTwistWithChild(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int boneA,
                         int boneB, const math::float4& factor);
void DistributeLimbTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose);
// The end bone's twist goes to the middle bone; the end's global rotation stays.
void HandTwistToMiddleBone(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose,
                           int middleBone, int endBone);

math::float4 LookAtRotation(const math::xform& pivot, const math::float4& origin, const math::float4& frame,
                            const math::float4& axis, const math::float4& target, float weight);

struct LookAtStep
{
    int bone;
    float weight;
};
// The look-at steps in order, for weights (clamp, body, head, eyes).
std::vector<LookAtStep> LookAtSteps(const Human& human, const math::float4& weights);

void SetEndBoneRotation(const Human& human, const math::float4& rotation, int goal, SkeletonPose& localPose,
                        SkeletonPose& globalPose, SkeletonPose& scratchPose);
// On entry globalPose holds the globals of localPose.
void HumanIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose,
             SkeletonPose& scratchPose);
} // namespace tarvel
