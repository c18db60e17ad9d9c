#pragma once
// Muscle space of one bone: up to three muscle values, -1 and +1 at the bone's limits, against
// the node's local rotation, through the node's axes; and the setup of those axes from a pose.
#include <cstdint>

#include "Runtime/animator/human/HumanTraits.h"
#include "Runtime/animator/human/Skeleton.h"

namespace tarvel
{
// Per lane x, y, z: muscle value to angle (radians) under the limits; lane w 0.
math::float4 MuscleAngles(const math::float4& muscles, const Limit& limit);
// Per lane: angle to muscle value, the inverse of MuscleAngles for non-zero limits.
math::float4 AngleMuscles(const math::float4& angles, const Limit& limit);
// Half-angle tangents through the rational approximation on the clamped half angle, negated
// where the sign lane is negative.
math::float4 HalfAngleTangents(const math::float4& angles, const math::float4& sign);
// The rotation of the muscle axes themselves (before pre- and post-rotation).
math::float4 AxesRotation(const Axes& axes, const math::float4& muscles);

void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const math::float4& muscles,
                       int32_t node);
void RotationToMuscles(math::float4& out, const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);

// Fills node's axes from the global pose and a default record; child -1 when none; side 0 mirrors.
void SetupBoneAxes(Skeleton& skeleton, const SkeletonPose& global, const human::BoneAxesTraits& traits,
                   int32_t node, int32_t child, int side, float lengthFactor);
} // namespace tarvel
