#pragma once
// Velto::GameObject: an ordered list of components with a name, layer, tag and active flag.
// Entry 0 is the transform once the single-transform rule has run.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/DirectObjectRef.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Object.h"

class Transform;
class ObjectAwakeQueue;

namespace Velto
{
// Bits of the supported-message mask that components report.
enum GameObjectMessageMask : uint32_t
{
    kSupportsTransformChanged = 8,
};

// The operation handed to Component::Deactivate.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    // Component::Deactivate when one component is destroyed on an active game object.
    kDeactivateComponentDestroyed = 2,
    // The whole game object is being destroyed.
    kDeactivateDestroyingGameObject = 3,
};

class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    // 16 bytes: the class id is the component's own, so queries test it without resolving.
    struct ComponentPair
    {
        int classID;
        DirectObjectRef<Component> component;

        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(classID, "first");
            transfer.Transfer(component, "second");
        }
    };
    typedef DynamicArray<ComponentPair> Container;

    // Links the object into one of the active lists; unlinked while inactive.
    struct ListNode
    {
        ListNode* previous = nullptr;
        ListNode* next = nullptr;
        GameObject* owner = nullptr;

        bool IsLinked() const { return previous != nullptr; }
        void Unlink();
    };

    GameObject(int memLabel, int creationMode);
    ~GameObject() override;

    static void InitializeClass();
    // Frees the message dispatch table.
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Also gives every component the same hide flags.
    void SetHideFlags(int flags) override;

    // Component list. Queries test the entry class ids and resolve only the entry they return.
    int GetComponentCount() const { return int(m_Component.Size()); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }
    Component* GetComponentAtIndex(int index);
    // -1 when no entry resolves to the component.
    int GetComponentIndex(const Component* component);
    Component* FindComponentOfExactClass(int classID);
    Component* FindComponentOfClass(int classID);
    int CountComponentsOfClass(int classID) const;
    // The first component, in list order, derived from any of the given classes.
    Component* FindConflictingComponent(const int* excludedClassIDs, int count);
    Transform* GetTransform();

    // Appends, gives the game object's hide flags, wakes the component (mode 8 when active in the
    // hierarchy, else 0), sends "OnDidAddComponent" and updates the message mask.
    void AddComponentInternal(Component* component);
    // Appends and sets the owner, nothing else (hidden helper objects at start-up).
    void AddComponentQuiet(Component* component);
    // Erases the entry, detaches the component and updates the message mask.
    void RemoveComponentAtIndex(int index);
    Container& GetComponentContainerInternal() { return m_Component; }

    // Name, layer, tag.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    int GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    bool GetIsStaticDeprecated() const { return false; }
    void SetIsStaticDeprecated(bool) {}
    bool IsStaticBatchable() const { return false; }

    // Activation state.
    bool IsSelfActive() const { return m_IsActive; }
    // The own flag only: no walk, no component is told.
    void SetSelfActiveInternal(bool active) { m_IsActive = active; }
    // Own flag set, not an asset, and every ancestor active too; cached until the hierarchy changes.
    bool IsActiveInHierarchy();
    bool IsDestroying() const { return m_IsDestroying != 0; }
    bool IsActivating() const { return m_IsActivating != 0; }
    void SetActive(bool active);
    // Sets the own flag; a subtree that becomes active wakes its components (load mode 8) after
    // the walk.
    void Activate();
    // Clears the own flag; a subtree that leaves the active hierarchy tells its components
    // (Component::Deactivate with the operation) during the walk, deepest objects first.
    void Deactivate(int operation = kNormalDeactivate);
    // The own flag of every descendant and of the object itself, then one walk.
    void SetActiveRecursively(bool active);
    // Recomputes the cached state of the subtree and wakes or deactivates what changed.
    void ActivateAwakeRecursively(int operation);
    // Called by the transform when its parent changed: reruns the walk when the state was computed.
    void TransformParentHasChanged();
    // Links the object at the end of the active list for its tag, or in none while inactive.
    void UpdateActiveListNode();
    // Marks the object as being destroyed (for good) and tells every component, in order.
    void WillDestroyGameObject();

    // Message mask: the OR of the components' masks; 0 while being destroyed.
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateMessageMask();

    // Messages. Components are reached in list order; the list is re-read after each call.
    void DispatchMessage(const EngineMessageId& message, MessageData& data);
    void DispatchMessage(const EngineMessageId& message);
    bool WillHandleMessage(const EngineMessageId& message);

    // Message registry start-up, in call order (see MessageHandler.h).
    static void InitializeMessageIdentifiers();
    static void RegisterMessageCallback(int classID, const EngineMessageId& message,
                                        MessageHandlerFunction handler, int parameterClassID);
    static void RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                           MessageQueryFunction query);
    static void InitializeMessageHandlers();

    // Keeps exactly one transform (a Transform or RectTransform) and moves it to entry 0.
    void EnsureUniqueTransform(bool addingTransform, bool forceRepair);

    ListNode& GetActiveListNode() { return m_ActiveListNode; }

private:
    void EraseEntry(int index);
    // Stores a name just read (see GameObject.cpp).
    void SetReadName(const char* name);
    // The walk goes down through the transform it came through (normally the object's own).
    void ActivateAwakeRecursivelyInternal(int operation, ObjectAwakeQueue& queue, Transform* reachedThrough);
    void ActivateChildrenOf(Transform* transform, int operation, ObjectAwakeQueue& queue);

    Container m_Component;
    // Most game objects have a few components: their entries live here, beside the object, so
    // that a message sent to many objects does not miss the cache on a separate array. A fifth
    // entry moves them to the heap.
    enum
    {
        kInlineComponentCount = 4,
    };
    alignas(ComponentPair) unsigned char m_InlineComponents[kInlineComponentCount * sizeof(ComponentPair)];
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    uint8_t m_IsActiveCached; // 255: not computed
    uint8_t m_IsDestroying;
    uint8_t m_IsActivating;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    ListNode m_ActiveListNode;
};
} // namespace Velto
