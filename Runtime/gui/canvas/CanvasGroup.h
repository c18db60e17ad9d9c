#pragma once
// CanvasGroup (225): fades and gates a branch of canvas UI. Its alpha multiplies the alpha of every
// canvas element below it; the interactable and blocks-raycasts flags are read by the script side.
// Every change is announced to the branch with "OnCanvasGroupChanged". Main thread only.
#include "Runtime/objects/Behaviour.h"

class Transform;

class CanvasGroup : public Behaviour
{
    DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    CanvasGroup(int memLabel, int creationMode);
    ~CanvasGroup() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void OnLoaded(int loadMode) override;
    // The alpha goes into 0..1.
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Store a different value and announce it; the alpha is not clamped here.
    void SetAlpha(float alpha);
    void SetInteractable(bool value);
    void SetBlocksRaycasts(bool value);
    void SetIgnoreParentGroups(bool value);

    // "OnCanvasGroupChanged" to the game object and all its descendants, while active.
    void NotifyChanged();

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the enabled groups' alphas from start up to (not including) stop, times the
// initial factor; a group that ignores its parents ends the walk and drops the initial factor.
float GetAccumulatedGroupAlpha(Transform* start, Transform* stop, float initialFactor);

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", 0x800);
    transfer.Transfer(m_Interactable, "m_Interactable", 0x800);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", 0x800);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", 0x800);
    transfer.Align();
}
