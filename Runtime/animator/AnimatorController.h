#pragma once
// AnimatorController (91): the controller asset that owns a compiled ControllerConstant, the
// names behind the ids inside it (m_TOS) and the clips its clip indices refer to. The constant
// lives in the asset's chained allocator: a read reserves one block of the recorded size first.
#include <algorithm>
#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

#include "Runtime/animation/AnimatorOverrideController.h"
#include "Runtime/animation/Motion.h"
#include "Runtime/animator/BlobTransfer.h"
#include "Runtime/animator/ControllerClipBindings.h"
#include "Runtime/animator/ControllerConstant.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"

class AnimatorController : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::map<uint32_t, core::string> TOS;

    AnimatorController(int memLabel, int creationMode);
    ~AnimatorController() override;

    // A constant whose indices reach outside what they index is dropped here (logged): the
    // runtime walks it on worker threads without checks.
    void CheckConsistency() override;
    // Links the controller to each loaded clip of its list (once per entry), so that a clip's
    // change tells the controller's users, and builds the clip bindings once.
    void OnLoaded(int loadMode) override;
    // Null without a constant or before OnLoaded. A clip's change rebuilds them before the users
    // are told: they point into the clips' compiled data, which the change may have freed.
    const tarvel::ControllerClipBindings* GetControllerClipBindings() const override
    {
        return m_ClipBindings;
    }
    void RebuildClipLinks();
    int GetClipLinkCount() const { return int(m_LinkedClips.size()); }

    // Null when the asset holds none (never read, or dropped as damaged).
    tarvel::ControllerConstant* GetControllerConstant() const override { return m_Controller; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const TOS& GetTOS() const { return m_TOS; }
    // The name behind an id; "" for an id without one.
    core::string NameFromId(uint32_t id) const override;
    Clips ListAnimationClips() const override { return m_AnimationClips; }

    // For the tools that compile controllers: the constant is built in the asset's allocator.
    tarvel::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    void SetControllerConstant(tarvel::ControllerConstant* constant, uint32_t size);
    TOS& GetTOS() { return m_TOS; }
    Clips& GetAnimationClips() { return m_AnimationClips; }

private:
    static void OnMotionModified(Object* user, Motion* motion);
    void UnlinkClips();
    void RebuildClipBindings();
    void EnsureConstant(uint64_t reserve);
    void DropConstant(const char* reason);
    template <class TransferFunction> void TransferTOS(TransferFunction& transfer);

    Clips m_AnimationClips;
    tarvel::memory::ChainedAllocator m_Allocator;
    tarvel::ControllerConstant* m_Controller;
    uint32_t m_ControllerSize;
    TOS m_TOS;
    std::vector<int> m_LinkedClips; // instance ids, one per link
    // The bindings in an arena of their own, released whole when they are rebuilt.
    tarvel::memory::ChainedAllocator m_BindingAllocator;
    tarvel::ControllerClipBindings* m_ClipBindings = nullptr;
};

template <class TransferFunction> void AnimatorController::TransferTOS(TransferFunction& transfer)
{
    tarvel::blob::TransferNameTable(transfer, m_TOS);
}

template <class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    if constexpr (std::is_same<TransferFunction, ReferenceRemapTransfer>::value)
    {
        // The blob holds no object references.
        EnsureConstant(m_ControllerSize);
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    }
    else
    {
        transfer.Transfer(m_ControllerSize, "m_ControllerSize");
        uint64_t reserve = m_ControllerSize;
        if constexpr (tarvel::blob::IsRead<TransferFunction>::value)
        {
            // A blob takes at most four bytes of memory per stream byte: a larger recorded size
            // is not believed (blocks are added on demand should it be needed after all).
            const BlockStreamReader& reader = transfer.GetCachedReader();
            const size_t left = reader.GetMaximumPosition() > reader.GetPosition()
                                    ? reader.GetMaximumPosition() - reader.GetPosition()
                                    : 0;
            reserve = std::min<uint64_t>(reserve, uint64_t(left) * 4 + 64);
        }
        EnsureConstant(reserve);
        bool damaged = false;
        std::string fault;
        if (m_Controller != nullptr)
        {
            tarvel::BlobTransferScope scope(m_Allocator);
            transfer.Transfer(*m_Controller, "m_Controller");
            if constexpr (tarvel::blob::IsRead<TransferFunction>::value)
            {
                damaged = scope.HasFault() || transfer.GetCachedReader().IsOutOfBounds();
                fault = scope.HasFault() ? scope.GetFault() : "the data ends early";
            }
        }
        else if constexpr (tarvel::blob::IsTypeTree<TransferFunction>::value)
        {
            tarvel::ControllerConstant empty;
            transfer.Transfer(empty, "m_Controller");
        }
        TransferTOS(transfer);
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Align();
        if (damaged)
            DropConstant(fault.c_str());
    }
}

void RegisterAnimatorClasses();
