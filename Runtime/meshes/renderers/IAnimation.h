#pragma once
// The animation module: what skinned mesh renderers ask of an animator whose hierarchy is optimized
// away, without depending on the animator. It sits with its user, the skinned mesh renderer; the
// animator implements it and registers it (GetIAnimation, which may give null).
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

class Animator;
namespace tarvel
{
struct SkeletonPose;
}

// Filled by the renderer, read by the skinning job.
struct SkinMatricesRecord
{
    const tarvel::SkeletonPose* m_Pose = nullptr;
    const uint16_t* m_NodeIndices = nullptr;
    Matrix4x4f m_Base;
    int32_t m_BoneCount = 0;
    const Matrix4x4f* m_BindPoses = nullptr;
    Matrix4x4f* m_Output = nullptr;
};

class IAnimation
{
public:
    // 0 when every bone's matrix was written; a bone index outside the pose gives identity and 1.
    typedef int (*SkinningJob)(SkinMatricesRecord* record);

    IAnimation() = default;
    IAnimation(const IAnimation&) = delete;
    IAnimation& operator=(const IAnimation&) = delete;

    // The evaluated global pose, or null before the first evaluation.
    virtual const tarvel::SkeletonPose* GetSkeletonPose(Animator& animator) = 0;
    // One world matrix per bone from the pose (or the avatar's default pose at the animator before
    // the first evaluation); false, identities written, when an index lies outside the skeleton.
    virtual bool CalculateBoneMatrices(Animator& animator, const uint16_t* nodeIndices, Matrix4x4f* matrices,
                                       int count) = 0;
    virtual SkinningJob GetSkinningJob() = 0;
    // The skeleton node of each bone name hash, -1 from the first one missing on; true when all were found.
    virtual bool MapBonesToSkeleton(Animator& animator, const uint32_t* hashes, int count,
                                    int16_t* indices) = 0;
    virtual void Reserved(int) {}
    virtual ~IAnimation() = default;
};
