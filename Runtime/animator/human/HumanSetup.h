#pragma once
// Creating a human and setting it up from its default pose (masses, body root, scale, bone axes,
// colliders, hand axes), and turning a human pose into the local pose of the human skeleton.
#include <cstdint>

#include "Runtime/animator/human/Human.h"
#include "Runtime/animator/human/HumanPose.h"

namespace tarvel
{
void InitHuman(Human& human);
Human* NewHuman(Skeleton* skeleton, SkeletonPose* pose, uint32_t handleCount, uint32_t colliderCount,
                memory::Allocator& allocator);
// Masses of missing optional bones move to their neighbours; the sum stays 1.
void RedistributeHumanMasses(Human& human);
// Root transform, scale (the centre of mass height), default local pose and body bone axes.
void SetupHumanFromPose(Human& human, const SkeletonPose& globalPose);
math::float4 GoalAxisRotation(int goal);
float GetFeetBottomHeight(const Human& human, bool left);

// The bone's axes, or fresh ones when the bone or its axes are missing.
Axes GetHumanBoneAxes(const Human& human, int bone);
void BuildHumanColliders(Human& human, const SkeletonPose& globalPose);

void SetupHandAxes(const Hand& hand, const SkeletonPose& globalPose, Skeleton& skeleton, int left);
void ApplyFingerMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& pose,
                        SkeletonPose& localPose);

math::float4 BoneMassCenter(const Human& human, const SkeletonPose& globalPose, int bone);
math::float4 HumanCenterOfMass(const Human& human, const SkeletonPose& globalPose);
math::float4 HumanBodyOrientation(const Human& human, const SkeletonPose& globalPose);

// Muscles of bones the avatar lacks move onto the bones that stand in for them.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
void ApplyBoneMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose, int bone);
void ApplyHumanMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose);
// poseLimbs may be null; poseOut gets root and goals in the avatar's space, scaled to it.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& poseIn, const HumanPose* poseLimbs,
                             const math::xform& avatarX, HumanPose& poseOut, SkeletonPose& localPose,
                             SkeletonPose& globalPose);
} // namespace tarvel
