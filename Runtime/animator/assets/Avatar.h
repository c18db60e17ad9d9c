#pragma once
// Avatar (90): the asset that owns one avatar constant, in its own chained allocator, and the
// names behind the path ids of its skeletons (m_TOS). A read reserves one block of the recorded
// size first, so that a loaded constant is one contiguous block.
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/animation/Motion.h"
#include "Runtime/animator/BlobTransfer.h"
#include "Runtime/animator/assets/AvatarConstant.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/objects/NamedObject.h"

class Avatar : public NamedObject
{
    DECLARE_OBJECT_CLASS(Avatar, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::map<uint32_t, core::string> TOS;
    typedef void (*AvatarUserCallback)(Object* user, Avatar* avatar);

    Avatar(int memLabel, int creationMode);
    ~Avatar() override;

    // Repairs a human-to-avatar index array whose count is not the human skeleton's, then drops a
    // constant whose indices reach outside what they index (logged).
    void CheckConsistency() override;
    // Users are told "OnDidModifyAvatar".
    void OnLoaded(int loadMode) override;

    // Installs the avatar's own copy of a constant built elsewhere (the old one goes first).
    void SetAsset(const tarvel::AvatarConstant* constant, const TOS& tos);
    tarvel::AvatarConstant* GetConstant() const { return m_Avatar; }
    const TOS& GetTOS() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    bool IsValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const { return m_Avatar != nullptr && m_Avatar->IsHuman(); }
    bool HasRootMotionBone() const { return m_Avatar != nullptr && m_Avatar->m_RootMotionBoneIndex != -1; }
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    // One link per user; a user that goes away removes itself.
    void AddObjectUser(Object* user, AvatarUserCallback onModified);
    void RemoveObjectUser(Object* user);
    int GetObjectUserCount() const { return int(m_Users.size()); }

    // Humanoid axes queries and edits; none tells the users.
    // The human skeleton node of a human bone (0..53), or -1.
    int GetSkeletonIndex(int bone) const;
    void SetMuscleMinMax(int muscle, float minDegrees, float maxDegrees);
    void SetParameter(int parameter, float value);
    float GetAxisLength(int bone) const;
    tarvel::math::float4 GetPreRotation(int bone) const;
    tarvel::math::float4 GetPostRotation(int bone) const;
    tarvel::math::float4 GetLimitSign(int bone) const;
    tarvel::math::float4 GetZYRoll(int bone, const tarvel::math::float4& muscles) const;
    tarvel::math::float4 GetZYPostQ(int bone, const tarvel::math::float4& parentRotation,
                                    const tarvel::math::float4& rotation) const;
    bool HasCollider(int bone) const;

private:
    struct User
    {
        Object* object;
        AvatarUserCallback callback;
    };
    void NotifyObjectUsers();
    void EnsureConstant(uint64_t reserve);
    void DropConstant(const char* reason);
    const tarvel::Axes* GetBoneAxes(int bone) const;
    template <class TransferFunction> void TransferTOS(TransferFunction& transfer);

    tarvel::memory::ChainedAllocator m_Allocator;
    tarvel::AvatarConstant* m_Avatar;
    TOS m_TOS;
    uint32_t m_AvatarSize;
    std::vector<User> m_Users;
};

// Inserts the id of `path` unless present (an existing entry stays) and returns the id.
uint32_t AddPathToTOS(Avatar::TOS& tos, const char* path);

template <class TransferFunction> void Avatar::TransferTOS(TransferFunction& transfer)
{
    tarvel::blob::TransferNameTable(transfer, m_TOS);
}

template <class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same<TransferFunction, ReferenceRemapTransfer>::value)
        return; // the constant holds no object references
    else
    {
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        uint64_t reserve = m_AvatarSize;
        if constexpr (tarvel::blob::IsRead<TransferFunction>::value)
        {
            // A blob takes at most four bytes of memory per stream byte: a larger recorded size
            // is not believed.
            const BlockStreamReader& reader = transfer.GetCachedReader();
            const size_t left = reader.GetMaximumPosition() > reader.GetPosition()
                                    ? reader.GetMaximumPosition() - reader.GetPosition()
                                    : 0;
            reserve = reserve < uint64_t(left) * 4 + 64 ? reserve : uint64_t(left) * 4 + 64;
        }
        bool damaged = false;
        std::string fault;
        if constexpr (tarvel::blob::IsTypeTree<TransferFunction>::value)
        {
            tarvel::AvatarConstant empty;
            transfer.Transfer(empty, "m_Avatar");
        }
        else
        {
            EnsureConstant(reserve);
            if (m_Avatar != nullptr)
            {
                tarvel::BlobTransferScope scope(m_Allocator);
                transfer.Transfer(*m_Avatar, "m_Avatar");
                if constexpr (tarvel::blob::IsRead<TransferFunction>::value)
                {
                    damaged = scope.HasFault() || transfer.GetCachedReader().IsOutOfBounds();
                    fault = scope.HasFault() ? scope.GetFault() : "the data ends early";
                }
            }
        }
        TransferTOS(transfer);
        if constexpr (tarvel::blob::IsRead<TransferFunction>::value)
        {
            // A table cut short leaves ids without their names.
            if (!damaged && m_Avatar != nullptr && transfer.GetCachedReader().IsOutOfBounds())
            {
                damaged = true;
                fault = "the data ends early";
            }
        }
        if (damaged)
            DropConstant(fault.c_str());
    }
}

void RegisterAvatarClasses();
