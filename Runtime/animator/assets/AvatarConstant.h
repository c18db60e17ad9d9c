#pragma once
// The immutable description of one avatar: the skeleton of its transform hierarchy with its
// reference and scene poses, the optional humanoid description and the root-motion chain, in one
// relocatable block of self-relative offsets.
#include <cstddef>
#include <cstdint>

#include "Runtime/animator/human/Human.h"
#include "Runtime/core/containers/DynamicArray.h"

namespace tarvel
{
struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    math::xform m_RootMotionBoneX = math::IdentityXform();
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    // Non-null human with nodes.
    bool IsHuman() const
    {
        return m_Human.Get() != nullptr && !m_Human->m_Skeleton.IsNull() && m_Human->m_Skeleton->m_Count != 0;
    }

    static constexpr size_t kMinStreamBytes = 4;
    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
        transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        transfer.Transfer(m_DefaultPose, "m_DefaultPose");
        blob::TransferArray(transfer, m_SkeletonNameIDCount, m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        transfer.Transfer(m_Human, "m_Human");
        blob::TransferArray(transfer, m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray,
                            "m_HumanSkeletonIndexArray");
        blob::TransferArray(transfer, m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray,
                            "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
        transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        blob::TransferArray(transfer, m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray,
                            "m_RootMotionSkeletonIndexArray");
        transfer.Align();
    }
};

static_assert(offsetof(AvatarConstant, m_Human) == 36 &&
                  offsetof(AvatarConstant, m_RootMotionBoneIndex) == 68 &&
                  offsetof(AvatarConstant, m_RootMotionBoneX) == 80 &&
                  offsetof(AvatarConstant, m_RootMotionSkeletonIndexArray) == 148 &&
                  sizeof(AvatarConstant) == 160,
              "avatar constant layout");

// Copies the record tree into one image: the constant at offset 0, every target appended in
// depth-first field order at its alignment, offsets relative to their fields.
void WriteAvatarBlob(const AvatarConstant& constant, DynamicArray<uint8_t>& image);

// Index checks a worker-thread pass relies on; false with the first problem named.
bool CheckAvatarConstant(const AvatarConstant& constant, std::string& problem);
} // namespace tarvel
