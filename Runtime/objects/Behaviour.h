#pragma once
// Behaviour: a component that can be switched on and off and takes part in the per-frame phases.
// It is registered with its update managers exactly while it is enabled and its game object is
// active in the hierarchy; derived classes choose the managers in AddToManager/RemoveFromManager.
#include <cstdint>

#include "Runtime/objects/Component.h"

class Behaviour : public Velto::Component
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Behaviour, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Behaviour(int memLabel, int creationMode);
    ~Behaviour() override;

    // Create and destroy the four update managers.
    static void InitializeClass();
    static void CleanupClass();

    // Joins the managers when enabled on an active game object.
    void OnLoaded(int loadMode) override;
    // Leaves the managers.
    void Deactivate(int operation) override;

    // Called by the update managers; empty here.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAddedToManager != 0; }
    // Brings the manager registration in line with the enabled flag and the game object's state.
    void UpdateManagerState(bool active);

protected:
    uint8_t m_Enabled;

private:
    // Not serialized.
    uint8_t m_IsAddedToManager;
};

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
