#include "Runtime/objects/GameObject.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const uint8_t kActiveNotComputed = 255;
// The game object whose name the main thread read last (0: none); see GameObject::SetReadName.
int s_LastReadNameOwner = 0;
// Given to a component that another game object owns when this one lists it by mistake.
const int kForeignComponentHideFlags = 13;

void LogObjectError(const std::string& text, const Object* context)
{
    LogMessage(text.c_str(), 0, "", __LINE__, 1, context != nullptr ? context->GetInstanceID() : 0);
}

inline bool IsTransformClass(int classID)
{
    return classID == kClassIDTransform || classID == kClassIDRectTransform;
}

// Folds transform `from` into `into`: hierarchy links, the change-message setting and, when the
// classes differ, the local values. `from` is left with no parent and no children.
void MergeTransform(Transform& from, Transform& into, bool classesDiffer)
{
    into.SetSendsChangeMessage(from.GetSendsChangeMessage());

    // A transform hanging below the one it replaces would become its own parent.
    if (into.GetFatherInternal().Get() == &from)
        into.SetFatherInternal(nullptr);

    Transform* parent = from.GetFatherInternal().Get();
    if (parent != nullptr)
    {
        from.SetFatherInternal(nullptr);
        Transform::TransformList& siblings = parent->GetChildrenInternal();
        for (uint32_t i = 0; i < siblings.Size(); ++i)
        {
            if (siblings[i].Get() != &from)
                continue;
            // Below the one it merges into (a damaged file): linking that one in its place would
            // make it its own parent.
            if (into.GetFatherInternal().Get() == nullptr && parent != &into)
            {
                siblings[i] = &into;
                into.SetFatherInternal(parent);
            }
            else
            {
                std::memmove(static_cast<void*>(&siblings[i]), &siblings[i + 1],
                             (siblings.Size() - i - 1) * sizeof(Transform::TransformRef));
                siblings.PopBack();
            }
            break;
        }
    }

    Transform::TransformList& children = from.GetChildrenInternal();
    Transform::TransformList& keptChildren = into.GetChildrenInternal();
    for (uint32_t i = 0; i < children.Size(); ++i)
    {
        Transform* child = children[i].Get();
        if (child == nullptr || child == &into)
            continue;
        bool listed = false;
        for (uint32_t k = 0; k < keptChildren.Size() && !listed; ++k)
            listed = keptChildren[k].Get() == child;
        if (listed)
            continue;
        child->SetFatherInternal(&into);
        keptChildren.PushBack(Transform::TransformRef(child));
    }
    children.Clear();

    if (classesDiffer)
    {
        // A rect transform also derives its anchored position from these; that upkeep belongs to
        // the GUI's rect transform.
        into.SetLocalValuesInternal(from.GetLocalPosition(), from.GetLocalRotation(), from.GetLocalScale());
        into.AddPendingChanges(CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE);
    }
    into.InvalidateCache();
}
} // namespace

namespace Velto
{
void GameObject::ListNode::Unlink()
{
    if (!IsLinked())
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

GameObject::GameObject(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Component(kMemBaseObject), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_IsActiveCached(kActiveNotComputed), m_IsDestroying(0), m_IsActivating(0), m_SupportedMessages(0)
{
    m_Component.AssignExternal(reinterpret_cast<ComponentPair*>(m_InlineComponents), 0,
                               kInlineComponentCount);
    m_Name.SetEmpty();
    m_ActiveListNode.owner = this;
}

GameObject::~GameObject()
{
    m_ActiveListNode.Unlink();
    m_Name.Clear();
}

void GameObject::InitializeClass()
{
    CreateGameObjectManager();
}

void GameObject::CleanupClass()
{
    DestroyGameObjectManager();
    CleanupMessageDispatchTable();
}

void GameObject::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateMessageMask();
    UpdateActiveListNode();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name != nullptr ? name : "", GetAllocationLabel());
}

void GameObject::SetReadName(const char* name)
{
    // Read again into the same object: the name held stays.
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    // Game objects of one scene often come in runs of one name (copies of one prefab): a name equal
    // to that of the game object read before, under the same memory label, shares its copy.
    // Main thread only: it looks that object up without the object-table lock.
    const bool mainThread = CurrentThreadIsMainThread();
    if (mainThread && s_LastReadNameOwner != 0 && s_LastReadNameOwner != GetInstanceID())
    {
        Object* last = Object::IDToPointer(s_LastReadNameOwner);
        if (last != nullptr && last->GetClassID() == kClassIDGameObject &&
            last->GetAllocationLabel() == GetAllocationLabel())
        {
            const ConstantString& lastName = static_cast<GameObject*>(last)->m_Name;
            if (std::strcmp(lastName.c_str(), name) == 0)
            {
                m_Name.CopyFrom(lastName);
                s_LastReadNameOwner = GetInstanceID();
                return;
            }
        }
    }
    m_Name.Assign(name, GetAllocationLabel());
    if (mainThread)
        s_LastReadNameOwner = GetInstanceID();
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        Component* component = m_Component[i].component.Get();
        if (component != nullptr)
            component->SetHideFlags(flags);
    }
}

// Component list

Component* GameObject::GetComponentAtIndex(int index)
{
    if (uint32_t(index) >= m_Component.Size())
        return nullptr;
    return m_Component[index].component.Get();
}

int GameObject::GetComponentIndex(const Component* component)
{
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        if (m_Component[i].component.Get() == component)
            return int(i);
    }
    return -1;
}

Component* GameObject::FindComponentOfExactClass(int classID)
{
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        if (m_Component[i].classID == classID)
            return m_Component[i].component.Get();
    }
    return nullptr;
}

Component* GameObject::FindComponentOfClass(int classID)
{
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].classID, classID))
            return m_Component[i].component.Get();
    }
    return nullptr;
}

int GameObject::CountComponentsOfClass(int classID) const
{
    int count = 0;
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].classID, classID))
            ++count;
    }
    return count;
}

Component* GameObject::FindConflictingComponent(const int* excludedClassIDs, int count)
{
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        for (int k = 0; k < count; ++k)
        {
            if (Object::IsDerivedFromClassID(m_Component[i].classID, excludedClassIDs[k]))
                return m_Component[i].component.Get();
        }
    }
    return nullptr;
}

Transform* GameObject::GetTransform()
{
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        if (IsTransformClass(m_Component[i].classID))
            return static_cast<Transform*>(m_Component[i].component.Get());
    }
    return nullptr;
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    ComponentPair& entry = m_Component.EmplaceBack();
    entry.classID = component->GetClassID();
    entry.component = component;
    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    component->OnLoaded(IsActiveInHierarchy() ? kLoadModeActivated : kLoadModeDefault);
    MessageData data = MessageData::FromPointer(component, kClassIDComponent);
    DispatchMessage(kOnDidAddComponent, data);
    UpdateMessageMask();
}

void GameObject::AddComponentQuiet(Component* component)
{
    if (component == nullptr)
        return;
    ComponentPair& entry = m_Component.EmplaceBack();
    entry.classID = component->GetClassID();
    entry.component = component;
    component->SetGameObjectInternal(this);
}

void GameObject::EraseEntry(int index)
{
    const uint32_t at = uint32_t(index);
    if (at >= m_Component.Size())
        return;
    std::memmove(static_cast<void*>(&m_Component[at]), &m_Component[at + 1],
                 (m_Component.Size() - at - 1) * sizeof(ComponentPair));
    m_Component.PopBack();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (uint32_t(index) >= m_Component.Size())
        return;
    Component* component = m_Component[index].component.Get();
    EraseEntry(index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    UpdateMessageMask();
}

// Name, layer, tag

void GameObject::SetLayer(uint32_t layer)
{
    if (layer > 31)
    {
        LogObjectError("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                       nullptr);
        return;
    }
    m_Layer = layer;
    DispatchMessage(kOnLayersChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    UpdateActiveListNode();
    DispatchMessage(kOnLayersChanged);
}

// Activation state

bool GameObject::IsActiveInHierarchy()
{
    if (m_IsActiveCached != kActiveNotComputed)
        return m_IsActiveCached != 0;
    // Assets are never active.
    bool active = m_IsActive && !IsPersistent();
    if (active)
    {
        // Provisional: a parent chain not yet repaired can loop back here, and ends as inactive.
        m_IsActiveCached = 0;
        Transform* transform = GetTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent != nullptr)
        {
            GameObject* parentObject = parent->GetGameObject();
            active = parentObject != nullptr && parentObject->IsActiveInHierarchy();
        }
    }
    m_IsActiveCached = active ? 1 : 0;
    return active;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(int operation)
{
    if (!IsActiveInHierarchy())
    {
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    ActivateAwakeRecursively(operation);
}

namespace
{
// Down through the child transforms, each game object once: a damaged file can make a child
// transform belong to an ancestor's game object, and a walk through the game objects' own
// transforms would go round that loop for ever.
void SetSelfActiveInSubtree(GameObject& gameObject, Transform* transform, bool active,
                            std::unordered_set<const Object*>& entered)
{
    if (transform != nullptr && entered.insert(transform).second)
    {
        for (int i = 0; i < transform->GetChildCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
            if (childObject != nullptr)
                SetSelfActiveInSubtree(*childObject, child, active, entered);
        }
    }
    if (entered.insert(&gameObject).second)
        gameObject.SetSelfActiveInternal(active);
}
} // namespace

void GameObject::SetActiveRecursively(bool active)
{
    std::unordered_set<const Object*> entered;
    SetSelfActiveInSubtree(*this, GetTransform(), active, entered);
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::ActivateAwakeRecursively(int operation)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue, GetTransform());
    queue.AwakeInScriptOrder(kLoadModeActivated);
}

void GameObject::ActivateChildrenOf(Transform* transform, int operation, ObjectAwakeQueue& queue)
{
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject != nullptr)
            childObject->ActivateAwakeRecursivelyInternal(operation, queue, child);
    }
}

void GameObject::ActivateAwakeRecursivelyInternal(int operation, ObjectAwakeQueue& queue,
                                                  Transform* reachedThrough)
{
    if (m_IsActivating)
    {
        LogObjectError("GameObject is already being activated or deactivated.", this);
        // Met again below itself through another of its transforms (a damaged file): what hangs
        // below that transform is still walked.
        if (reachedThrough != GetTransform())
            ActivateChildrenOf(reachedThrough, operation, queue);
        return;
    }
    m_IsActivating = 1;

    bool changed = true;
    bool active;
    if (m_IsActiveCached == kActiveNotComputed)
    {
        active = IsActiveInHierarchy();
    }
    else
    {
        const bool wasActive = m_IsActiveCached != 0;
        m_IsActiveCached = kActiveNotComputed;
        active = IsActiveInHierarchy();
        changed = active != wasActive;
    }

    // Children first: their components are told before this object's own.
    ActivateChildrenOf(reachedThrough, operation, queue);

    if (changed)
    {
        // The list length is re-read each step: callbacks may add or remove components.
        if (active)
        {
            for (uint32_t i = 0; i < m_Component.Size(); ++i)
            {
                Component* component = m_Component[i].component.Get();
                if (component == nullptr)
                    continue;
                component->SetGameObjectInternal(this);
                queue.Add(component);
            }
            UpdateActiveListNode();
        }
        else
        {
            for (uint32_t i = 0; i < m_Component.Size(); ++i)
            {
                Component* component = m_Component[i].component.Get();
                if (component != nullptr)
                    component->Deactivate(operation);
            }
            m_ActiveListNode.Unlink();
        }
    }

    m_IsActivating = 0;
}

void GameObject::TransformParentHasChanged()
{
    // A subtree that moved under an inactive parent deactivates, one moved under an active parent
    // activates. Nothing was computed yet: nothing can have changed.
    if (m_IsActiveCached != kActiveNotComputed)
        ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::UpdateActiveListNode()
{
    m_ActiveListNode.Unlink();
    if (!IsActiveInHierarchy())
        return;
    GameObjectManager& manager = GetGameObjectManager();
    GameObjectManager::Append(m_Tag != 0 ? manager.GetTaggedList() : manager.GetUntaggedList(),
                              m_ActiveListNode);
}

void GameObject::WillDestroyGameObject()
{
    m_IsDestroying = 1;
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        Component* component = m_Component[i].component.Get();
        if (component != nullptr)
            component->BeforeComponentDestroy();
    }
}

void GameObject::UpdateMessageMask()
{
    const uint32_t oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        Component* component = m_Component[i].component.Get();
        if (component != nullptr)
            mask |= component->ComputeMessageMask();
    }
    m_SupportedMessages = mask;
    if (mask == oldMask)
        return;
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        Component* component = m_Component[i].component.Get();
        if (component != nullptr)
            component->MessageMaskChanged(mask);
    }
}

// Messages

void GameObject::DispatchMessage(const EngineMessageId& message, MessageData& data)
{
    const MessageDispatchTable* table = GetFrozenMessageDispatchTable();
    if (table == nullptr)
        return;
    const int messageID = message.messageID;
    const int selfID = GetInstanceID();
    const uint32_t stamp = ObjectRemovalStamp();
    // The length is re-read each step: receivers may add or remove components, or destroy the
    // game object, which ends the dispatch.
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (!table->HasHandler(classID, messageID))
            continue;
        Component* component = m_Component[i].component.Get();
        if (component == nullptr)
            continue;
        table->Invoke(component, classID, messageID, &data);
        if (stamp != ObjectRemovalStamp() && Object::IDToPointer(selfID) != this)
            return;
    }
}

void GameObject::DispatchMessage(const EngineMessageId& message)
{
    MessageData none;
    DispatchMessage(message, none);
}

bool GameObject::WillHandleMessage(const EngineMessageId& message)
{
    const MessageDispatchTable* table = GetFrozenMessageDispatchTable();
    if (table == nullptr)
        return false;
    const int messageID = message.messageID;
    for (uint32_t i = 0; i < m_Component.Size(); ++i)
    {
        const int classID = m_Component[i].classID;
        if (!table->HasHandler(classID, messageID))
            continue;
        Component* component = m_Component[i].component.Get();
        if (component != nullptr && table->WillHandle(component, classID, messageID))
            return true;
    }
    return false;
}

// Repair

namespace
{
// Through the checked add, which also moves the new transform to entry 0.
Transform* AddTransformForRepair(GameObject& gameObject)
{
    core::string error;
    Component* added = AddComponent(gameObject, kClassIDTransform, nullptr, &error);
    if (added == nullptr && !error.empty())
        LogObjectError(std::string(error.c_str()), &gameObject);
    return DynamicObjectCast<Transform>(added);
}
} // namespace

void GameObject::EnsureUniqueTransform(bool addingTransform, bool forceRepair)
{
    int keptIndex = -1;
    int winningClass = -1; // decided at the first pair of different classes
    for (uint32_t i = 0; i < m_Component.Size();)
    {
        const int classID = m_Component[i].classID;
        if (!IsTransformClass(classID))
        {
            ++i;
            continue;
        }
        if (keptIndex < 0)
        {
            keptIndex = int(i);
            ++i;
            continue;
        }
        // An asset is left exactly as it was stored.
        if (!forceRepair && IsPersistent())
            return;

        Transform* kept = static_cast<Transform*>(m_Component[keptIndex].component.Get());
        Transform* later = static_cast<Transform*>(m_Component[i].component.Get());
        const int keptClass = m_Component[keptIndex].classID;
        if (later == nullptr || kept == nullptr)
        {
            // Nothing to merge: drop whichever entry leads nowhere.
            const int dropped = later == nullptr ? int(i) : keptIndex;
            EraseEntry(dropped);
            if (dropped == keptIndex)
                keptIndex = int(i) - 1;
            continue;
        }

        bool keepLater = false;
        if (classID != keptClass)
        {
            if (winningClass < 0)
                winningClass = (keptClass == kClassIDRectTransform && !addingTransform) ? keptClass : classID;
            keepLater = classID == winningClass;
        }

        if (keepLater)
        {
            MergeTransform(*kept, *later, true);
            RemoveComponentAtIndex(keptIndex);
            DeleteObject(kept);
            // The later entry moved down into index i - 1; the walk goes on at i.
            keptIndex = int(i) - 1;
        }
        else
        {
            MergeTransform(*later, *kept, classID != keptClass);
            RemoveComponentAtIndex(int(i));
            DeleteObject(later);
        }
    }

    if (keptIndex < 0)
    {
        LogObjectError("Transform component could not be found on game object. Adding one!", this);
        Transform* added = AddTransformForRepair(*this);
        if (added == nullptr)
            return;
        keptIndex = GetComponentIndex(added);
    }

    if (keptIndex > 0 && uint32_t(keptIndex) < m_Component.Size())
    {
        const ComponentPair first = m_Component[0];
        m_Component[0] = m_Component[keptIndex];
        m_Component[keptIndex] = first;
    }
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();

    // Each component is loaded as its availability is checked.
    for (uint32_t i = 0; i < m_Component.Size();)
    {
        bool available = false;
        Object* loaded = LoadObjectIfAvailable(m_Component[i].component.GetInstanceID(), available);
        if (available)
        {
            // The entry keeps what was loaded: the checks below need not look the id up again.
            if (Component* component = DynamicObjectCast<Component>(loaded))
                m_Component[i].component = component;
            ++i;
            continue;
        }
        LogObjectError(std::string("Component ") + Object::GetClassNameByID(m_Component[i].classID) +
                           " could not be loaded when loading game object. Cleaning up!",
                       this);
        EraseEntry(int(i));
    }

    for (uint32_t i = 0; i < m_Component.Size();)
    {
        const int statedClass = m_Component[i].classID;
        Component* component = m_Component[i].component.Get();
        if (component == nullptr)
        {
            LogObjectError(std::string("Failed to load component (") + Object::GetClassNameByID(statedClass) +
                               ")! Removing it!",
                           this);
            EraseEntry(int(i));
            continue;
        }
        // Queries trust the stated class: an entry that lies about it (say, a behaviour listed as the
        // transform) would hand out an object of another class.
        if (component->GetClassID() != statedClass)
        {
            LogObjectError(std::string("Component (") + component->GetClassName() +
                               ") is listed with the wrong class (" + Object::GetClassNameByID(statedClass) +
                               ")! Removing it!",
                           this);
            EraseEntry(int(i));
            continue;
        }
        // A component read with this object's id as its owner gets this object without a lookup.
        DirectObjectRef<GameObject>& ownerReference = component->GetGameObjectRef();
        if (ownerReference.IsUnresolved() && GetInstanceID() != 0 &&
            ownerReference.GetInstanceID() == GetInstanceID())
            ownerReference = this;
        GameObject* owner = component->GetGameObject();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            LogObjectError(std::string("Component (") + component->GetClassName() +
                               ") has a broken GameObject reference. Fixing!",
                           this);
            ++i;
            continue;
        }
        LogObjectError(
            std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!", this);
        component->SetHideFlags(kForeignComponentHideFlags);
        EraseEntry(int(i));
    }

    EnsureUniqueTransform(false, false);
}

// Serialized form

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // A copy in memory gets its structure from the cloning code.
    if (!transfer.IsInMemoryObjectCopy())
        transfer.Transfer(m_Component, "m_Component", 0x10041);
    transfer.Transfer(m_Layer, "m_Layer");
    core::string name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    if (transfer.IsReading())
        SetReadName(name.c_str());
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)
} // namespace Velto
