#pragma once
// Velto::Component: the base of everything a game object holds. Its one field is the owning game
// object; the message mask slots tell the game object which optional engine messages it wants.
#include <cstdint>

#include "Runtime/objects/DirectObjectRef.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Object.h"
#include "Runtime/core/transfer/TransferBase.h"

namespace Velto
{
class GameObject;

class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    Component(int memLabel, int creationMode);
    ~Component() override;

    // Resolves the owning game object first; derived components call this first from theirs.
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    // The game object's name; the class name when detached.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;

    // The engine messages this component wants, as bits of the game object's mask.
    virtual uint32_t ComputeMessageMask();
    // The game object's combined mask changed.
    virtual void MessageMaskChanged(uint32_t mask);
    // Called on every component when its game object starts being destroyed.
    virtual void BeforeComponentDestroy();
    // The game object leaves the active hierarchy (operation 0, or 3 when it is being destroyed).
    virtual void Deactivate(int operation);

    // Null when detached.
    GameObject* GetGameObject() const;
    // Sends to every component of the game object; nothing when detached.
    void DispatchMessage(const EngineMessageId& message, MessageData& data);
    void DispatchMessage(const EngineMessageId& message);

    // The owner link only; the game object's list is not touched.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    DirectObjectRef<GameObject>& GetGameObjectRef() { return m_GameObject; }

private:
    bool IsListedUnderItsClass(GameObject& gameObject);

    // Resolving writes the word back, hence mutable for the const accessors.
    mutable DirectObjectRef<GameObject> m_GameObject;
};

// Sends to one component when its class handles the message.
void DispatchMessageToComponent(Component* component, const EngineMessageId& message, MessageData& data);

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A copy in memory keeps its own owner; cloning rebuilds the structure.
    if (transfer.IsInMemoryObjectCopy())
        return;
    transfer.Transfer(m_GameObject, "m_GameObject", 0x10041);
}
} // namespace Velto
