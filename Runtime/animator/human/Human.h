/*
 * Fixes the memory layout of the humanoid records and the order in which their fields are
 * streamed. Human is the root: it points to a skeleton, a pose, two hands and counted arrays of
 * handles and colliders, while its per-bone tables lie inline and are indexed by human bone.
 * Constructors mark table entries as unmapped, so a fresh record refers to no node. Field order is
 * shared by the declarations, the Transfer methods and the image writer of the avatar constant, so
 * a change to one has to be made in all three.
 */
#pragma once
// The humanoid description of an avatar (its human skeleton, hands, handles, colliders, bone
// mapping, masses and parameters) and the records of a human pose.
#include <cstddef>
#include <cstdint>

#include "Runtime/animator/human/HumanTraits.h"
#include "Runtime/animator/human/Skeleton.h"

namespace tarvel
{
struct Hand
{
    // Entries are nodes of the human skeleton, or -1 for a finger bone the skeleton lacks.
    int32_t m_HandBoneIndex[human::kFingerBoneCount];

    Hand()
    {
        // Zero would be a valid node, so the table cannot be left zeroed.
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }

    static constexpr size_t kMinStreamBytes = 4;
    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferFixedArray(transfer, m_HandBoneIndex, "m_HandBoneIndex");
    }
};

struct alignas(16) Handle
{
    math::xform m_X = math::IdentityXform();
    // Both defaults have all bits set, the pattern of a signed -1, and so differ from index 0.
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;

    // 56 is 48 bytes of transform plus two 4-byte values; alignas(16) pads the struct itself to
    // 64.
    static constexpr size_t kMinStreamBytes = 56;
    static const char* GetTypeString() { return "Handle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};

struct alignas(16) Collider
{
    math::xform m_X = math::IdentityXform();
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0F;
    float m_MaxLimitX = 0.0F;
    float m_MaxLimitY = 0.0F;
    float m_MaxLimitZ = 0.0F;

    // 48 bytes of transform plus eight 4-byte values make 80, already a multiple of 16, so there
    // is no tail padding.
    static constexpr size_t kMinStreamBytes = 80;
    static const char* GetTypeString() { return "Collider"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};

struct alignas(16) Human
{
    math::xform m_RootX = math::IdentityXform();
    OffsetPtr<Skeleton> m_Skeleton; // node 0 stands for the Hips' parent
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    // Maps a human bone to a node of m_Skeleton, or -1. CheckAvatarConstant requires the hips to
    // be mapped once the skeleton has nodes, and each other mapped bone to descend from them.
    int32_t m_HumanBoneIndex[human::kBodyBoneCount];
    float m_HumanBoneMass[human::kBodyBoneCount];
    // Maps a human bone to an element of m_ColliderArray, or -1 for none.
    int32_t m_ColliderIndex[human::kBodyBoneCount];
    float m_Scale = 1.0F;
    float m_ArmTwist = 0.5F;
    float m_ForeArmTwist = 0.5F;
    float m_UpperLegTwist = 0.5F;
    float m_LegTwist = 0.5F;
    float m_ArmStretch = 0.05F;
    float m_LegStretch = 0.05F;
    float m_FeetSpacing = 0.0F;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;

    Human()
    {
        for (int i = 0; i < human::kBodyBoneCount; ++i)
        {
            m_HumanBoneIndex[i] = -1;
            // The mass is stored divided by kDefaultMassSum, as a share and not as an absolute
            // mass.
            m_HumanBoneMass[i] = human::kBodyBoneDefaultMass[i] / human::kDefaultMassSum;
            m_ColliderIndex[i] = -1;
        }
    }

    static constexpr size_t kMinStreamBytes = 48;
    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
        transfer.Transfer(m_LeftHand, "m_LeftHand");
        transfer.Transfer(m_RightHand, "m_RightHand");
        blob::TransferArray(transfer, m_HandlesCount, m_Handles, "m_Handles");
        blob::TransferArray(transfer, m_ColliderCount, m_ColliderArray, "m_ColliderArray");
        blob::TransferFixedArray(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
        blob::TransferFixedArray(transfer, m_HumanBoneMass, "m_HumanBoneMass");
        blob::TransferFixedArray(transfer, m_ColliderIndex, "m_ColliderIndex");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        // The two flags before this are bools, so the stream can stand between alignment
        // boundaries here.
        transfer.Align();
    }
};

static_assert(sizeof(Hand) == 60 && sizeof(Handle) == 64 && sizeof(Collider) == 80, "human record layout");
// The gap between m_HumanBoneIndex and m_HumanBoneMass is 96 bytes, that is 24 body bones of 4
// bytes. Changing the bone count moves each later field and trips this assertion.
static_assert(offsetof(Human, m_HandlesCount) == 80 && offsetof(Human, m_HumanBoneIndex) == 104 &&
                  offsetof(Human, m_HumanBoneMass) == 200 && offsetof(Human, m_ColliderIndex) == 296 &&
                  offsetof(Human, m_Scale) == 392 && offsetof(Human, m_HasRightHand) == 425 &&
                  sizeof(Human) == 432,
              "human layout");

Hand* NewHand(memory::Allocator& allocator);
} // namespace tarvel
