/*
 * Destroys components and whole game object hierarchies, and provides tag, camera and component
 * searches, display names and a broadcast. A hierarchy goes in passes: it is deactivated, told of
 * its destruction, cut from its parent, gathered into a batch, unlinked from survivors and
 * deleted. Callbacks in the early passes may delete or move objects, so the code keeps instance
 * ids across them and resolves these again. Questions about scripts go through one shared table of
 * function pointers, whose entries are tested for null before a call.
 */
#include "Runtime/objects/GameObjectUtility.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectManager.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"

using Velto::Component;
using Velto::GameObject;

namespace
{
// Callers must test a pointer in this table before using it and have a fallback ready, so that the
// engine side works with no script layer installed.
ScriptObjectQueries s_ScriptQueries = {};

const char* const kMultipleDestroyText = "Destroying object multiple times. Don't use DestroyImmediate on "
                                         "the same object in OnDisable or OnDestroy.";
const char* const kGameObjectActivatingText =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// The context's instance id is logged with the text; a null context is logged as id 0.
void LogObjectError(const char* text, const Object* context)
{
    LogMessage(text, 0, "", __LINE__, 1, context != nullptr ? context->GetInstanceID() : 0);
}

bool IsScriptBehaviour(const Object& object)
{
    return object.IsDerivedFrom(kClassIDMonoBehaviour);
}

// Goes through the transforms. The result is null for a root, for a game object without a
// transform and for a parent transform that has no game object.
GameObject* ParentGameObject(GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObject() : nullptr;
}

// An object deleted by the batch gives up its place in its file first.
void DetachFromFileIfPersistent(Object& object)
{
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    if (object.IsPersistent() && hooks.detachObjectFromFile != nullptr)
        hooks.detachObjectFromFile(object.GetInstanceID(), 1);
}

// Children as ids: the callbacks of the pass may reshape the tree under the walk.
void SnapshotChildren(Transform* transform, std::vector<int>& children)
{
    children.clear();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child != nullptr)
            children.push_back(child->GetInstanceID());
    }
}

// Turns an id from the snapshot back into a transform. The result is null when the child was
// deleted since then or now has another parent, so a child that a callback moved away is not
// treated as part of this subtree.
Transform* ChildTransform(int transformID, Transform* expectedParent)
{
    Transform* child = DynamicObjectCast<Transform>(Object::IDToPointer(transformID));
    return child != nullptr && child->GetParent() == expectedParent ? child : nullptr;
}

// Raw unlink, no messages: the destruction that already owns this subtree deletes it.
void DetachOwnedElsewhere(GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    if (parent == nullptr)
        return;
    // Both directions of the link are cut. With one of them left, the two destructions could still
    // reach into each other's subtree.
    parent->RemoveChildEntry(transform);
    transform->SetFatherInternal(nullptr);
}

// Every transform the game object owns, its own (entry 0) first. A damaged file can leave it more
// than one, each with a subtree of its own.
void OwnedTransforms(GameObject& gameObject, std::vector<int>& transformIDs)
{
    transformIDs.clear();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        // The class id in the entry is enough for this test, so components of other kinds are not
        // resolved.
        if (classID != kClassIDTransform && classID != kClassIDRectTransform)
            continue;
        Component* component = gameObject.GetComponentAtIndex(i);
        // An entry whose component names another owner is passed over: that subtree belongs to the
        // other game object.
        if (component != nullptr && component->GetGameObject() == &gameObject)
            transformIDs.push_back(component->GetInstanceID());
    }
}

// The destroy walks go down through the child transforms and keep in `entered` every game object
// and transform they entered. A damaged file can make a child transform belong to an ancestor's
// game object: the walk then meets that game object again below itself, enters it once and still
// goes on below the transform it came through, instead of going round the loop for ever.
typedef std::unordered_set<const Object*> EnteredSet;

void PrepareChildrenForDestroy(Transform* transform, EnteredSet& entered);

// Tells game objects of their destruction from the top down, a parent before its children. The
// given transform is the one the walk came through and may differ from the game object's own, so
// the owned transforms are walked afterwards. With a single healthy transform that second round
// finds it in the set already and does nothing.
void PrepareForDestroy(GameObject& gameObject, Transform* transform, EnteredSet& entered)
{
    const bool first = entered.insert(&gameObject).second;
    if (first)
    {
        if (gameObject.IsActivating())
        {
            LogObjectError(kGameObjectActivatingText, &gameObject);
            return;
        }
        // Reached by a second destruction started from a callback of the first: the first one
        // owns this subtree and deletes it.
        if (gameObject.IsDestroying())
        {
            DetachOwnedElsewhere(gameObject);
            return;
        }
        // Read before the callbacks run, since they may delete the game object and it could not be
        // asked for its id afterwards.
        const int selfID = gameObject.GetInstanceID();
        gameObject.WillDestroyGameObject();
        if (!ObjectStillExists(selfID, &gameObject))
            return;
    }
    PrepareChildrenForDestroy(transform, entered);
    if (!first)
        return;
    // Ids rather than pointers, because callbacks below one of these transforms can delete the
    // next.
    std::vector<int> owned;
    OwnedTransforms(gameObject, owned);
    for (int ownedID : owned)
    {
        if (Transform* other = DynamicObjectCast<Transform>(Object::IDToPointer(ownedID)))
            PrepareChildrenForDestroy(other, entered);
    }
}

void PrepareChildrenForDestroy(Transform* transform, EnteredSet& entered)
{
    // A transform that was entered before ends the walk here, which is what breaks a loop in the
    // hierarchy.
    if (transform == nullptr || !entered.insert(transform).second)
        return;
    const int transformID = transform->GetInstanceID();
    std::vector<int> children;
    SnapshotChildren(transform, children);
    for (int childID : children)
    {
        // Tested again before each child, as the callbacks run for the previous one may have
        // deleted this transform.
        if (!ObjectStillExists(transformID, transform))
            return;
        Transform* child = ChildTransform(childID, transform);
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject != nullptr)
            PrepareForDestroy(*childObject, child, entered);
    }
}

void CollectForDestroy(GameObject& gameObject, Transform* transform, DynamicArray<Object*>& batch,
                       EnteredSet& entered);

// Goes below each transform once. A child without a game object has nothing to put in the batch,
// so only its link to the parent is cleared.
void CollectChildrenForDestroy(Transform* transform, DynamicArray<Object*>& batch, EnteredSet& entered)
{
    if (transform == nullptr || !entered.insert(transform).second)
        return;
    // Copied first: a survivor below leaves this list.
    DynamicArray<Transform*> children(kMemTempAlloc);
    for (int i = 0; i < transform->GetChildCount(); ++i)
        children.PushBack(transform->GetChild(i));
    for (Transform* child : children)
    {
        if (child == nullptr)
            continue;
        GameObject* childObject = child->GetGameObject();
        if (childObject != nullptr)
            CollectForDestroy(*childObject, child, batch, entered);
        else
            child->SetFatherInternal(nullptr);
    }
}

// Fills the batch from the bottom up: first what lies below the transforms, then the components,
// then the game object itself. A parent with one child gives the child's components, the child,
// the parent's components and the parent.
void CollectForDestroy(GameObject& gameObject, Transform* transform, DynamicArray<Object*>& batch,
                       EnteredSet& entered)
{
    const bool first = entered.insert(&gameObject).second;
    // A game object in the middle of its activation survives, with its subtree, as a root: its
    // parent is about to go.
    if (first && gameObject.IsActivating())
    {
        Transform* own = gameObject.GetTransform();
        // The id is read before RemoveFromParent, so that the check after it can tell whether the
        // transform still exists before its father link is cleared.
        const int transformID = own != nullptr ? own->GetInstanceID() : 0;
        if (own != nullptr)
            own->RemoveFromParent(kRemoveFromParentDestroying);
        if (transformID != 0 && ObjectStillExists(transformID, own))
            own->SetFatherInternal(nullptr);
        LogObjectError(kGameObjectActivatingText, &gameObject);
        return;
    }

    CollectChildrenForDestroy(transform, batch, entered);
    // Met again below itself: its components go once, with its first visit.
    if (!first)
        return;
    std::vector<int> owned;
    OwnedTransforms(gameObject, owned);
    for (int ownedID : owned)
        CollectChildrenForDestroy(DynamicObjectCast<Transform>(Object::IDToPointer(ownedID)), batch, entered);

    GameObject::Container& entries = gameObject.GetComponentContainerInternal();
    for (uint32_t i = 0; i < entries.Size(); ++i)
    {
        Component* component = entries[i].component.Get();
        // Only what this game object owns, and each component once: a damaged list must not
        // free anything twice.
        if (component == nullptr || component->GetGameObject() != &gameObject)
            continue;
        bool listedBefore = false;
        // Looks at earlier entries only. If entries 1 and 3 hold the same component, entry 1 finds
        // no match and is added, while entry 3 finds entry 1 and is skipped. Those entries went
        // through Get in earlier rounds, so their resolved pointers can be compared directly.
        for (uint32_t k = 0; k < i && !listedBefore; ++k)
            listedBefore = entries[k].component.GetResolvedPointer() == component;
        if (listedBefore)
            continue;
        DetachFromFileIfPersistent(*component);
        batch.PushBack(component);
    }
    DetachFromFileIfPersistent(gameObject);
    batch.PushBack(&gameObject);
}

// No transform that survives the batch keeps a link to one that goes: a damaged hierarchy can hang
// a survivor below a destroyed transform, or a destroyed one below a survivor.
void UnlinkSurvivors(const DynamicArray<Object*>& batch)
{
    std::unordered_set<const Object*> going(batch.begin(), batch.end());
    for (Object* object : batch)
    {
        Transform* transform = DynamicObjectCast<Transform>(object);
        if (transform == nullptr)
            continue;
        Transform* parent = transform->GetParent();
        // A link between two members of the batch may stay, since both ends are deleted together.
        // Only links that cross the edge of the batch are cut.
        if (parent != nullptr && going.count(parent) == 0)
            parent->RemoveChildEntry(transform);
        for (int i = 0; i < transform->GetChildCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            // A child that already names another father keeps that link, because it does not point
            // at the transform that goes.
            if (child != nullptr && going.count(child) == 0 && child->GetParent() == transform)
                child->SetFatherInternal(nullptr);
        }
    }
}

// Unlinks a transform that is destroyed on its own, so no parent or child keeps a freed link;
// the children become roots.
void DetachTransformForDestroy(Transform& transform, DynamicArray<int>& orphans)
{
    Transform* parent = transform.GetParent();
    if (parent != nullptr)
        parent->RemoveChildEntry(&transform);
    transform.SetFatherInternal(nullptr);
    Transform::TransformList& children = transform.GetChildrenInternal();
    for (uint32_t i = 0; i < children.Size(); ++i)
    {
        Transform* child = children[i].Get();
        if (child == nullptr || child->GetParent() != &transform)
            continue;
        child->SetFatherInternal(nullptr);
        // Recorded as an id because the caller notifies the orphans after the delete, when one of
        // them may be gone as well.
        orphans.PushBack(child->GetInstanceID());
    }
    // Emptied after the loop, as removing entries inside it would shift the ones still to be
    // visited.
    children.Clear();
}

// Deletes a component that left its game object's list; a transform is unlinked first.
void DeleteDetachedComponent(Component& component)
{
    DynamicArray<int> orphans(kMemTempAlloc);
    Transform* transform = DynamicObjectCast<Transform>(&component);
    if (transform != nullptr)
        DetachTransformForDestroy(*transform, orphans);
    DeleteObject(&component);
    // The orphans are told of their new state only now, so that whatever reacts to the
    // notification finds the old parent already gone. Each is resolved again, since a notification
    // may delete the next one.
    for (int orphanID : orphans)
    {
        Transform* orphan = DynamicObjectCast<Transform>(Object::IDToPointer(orphanID));
        if (orphan != nullptr)
            orphan->NotifyTransformChanged(CHANGED_PARENT);
    }
}

// The refusals come first and leave the component as it was. After them the order is deactivation
// if active, BeforeComponentDestroy, removal from the list and deletion. Either callback may
// delete the component, so its existence is checked after both.
void DestroyComponentChecked(Component& component, bool skipDependencyCheck)
{
    const ScriptObjectQueries& queries = s_ScriptQueries;
    // A script behaviour whose destruction the script layer reports as under way is refused, as a
    // second one would delete the same object again.
    if (IsScriptBehaviour(component) && queries.isDestroyInProgress != nullptr &&
        queries.isDestroyInProgress(component))
    {
        LogObjectError(kMultipleDestroyText, nullptr);
        return;
    }

    GameObject* gameObject = component.GetGameObject();
    // Without a game object there is no list to leave, no active state and no dependent to ask, so
    // only the last callback and the delete remain.
    if (gameObject == nullptr)
    {
        const int componentID = component.GetInstanceID();
        component.BeforeComponentDestroy();
        if (ObjectStillExists(componentID, &component))
            DeleteDetachedComponent(component);
        return;
    }

    if (IsImmediateDestroyForbidden())
    {
        LogObjectError("Destroying components immediately is not permitted during physics trigger/contact, "
                       "animation event callbacks or OnValidate. You must use Destroy instead.",
                       &component);
        return;
    }
    if (gameObject->IsDestroying())
    {
        LogObjectError(kMultipleDestroyText, nullptr);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogObjectError("Cannot destroy Component while GameObject is being activated or deactivated.",
                       gameObject);
        return;
    }
    // CanRemoveComponent is also what refuses a plain Transform, so skipping the check lifts that
    // refusal too. A RectTransform is refused further down in either case.
    if (!skipDependencyCheck)
    {
        core::string error;
        if (!CanRemoveComponent(component, error))
        {
            LogObjectError(error.c_str(), &component);
            return;
        }
    }
    if (component.GetClassID() == kClassIDRectTransform)
    {
        const std::string text =
            std::string("Can't destroy RectTransform component of '") + gameObject->GetName() +
            "'. If you want to destroy the game object, please call 'Destroy' on the game "
            "object instead. Destroying the RectTransform component is not allowed.";
        LogObjectError(text.c_str(), &component);
        return;
    }

    // Both ids are taken while the pointers are known to be valid; the callbacks below may delete
    // either object.
    const int componentID = component.GetInstanceID();
    const int gameObjectID = gameObject->GetInstanceID();
    if (gameObject->IsActiveInHierarchy())
        component.Deactivate(Velto::kDeactivateComponentDestroyed);
    // A component that destroyed itself in a callback is left to that destruction.
    if (!ObjectStillExists(componentID, &component))
        return;
    component.BeforeComponentDestroy();
    if (!ObjectStillExists(componentID, &component))
        return;

    // The callbacks may have deleted the game object or taken the component out of its list. The
    // index is then -1, which is logged, and the component is deleted all the same.
    gameObject = DynamicObjectCast<GameObject>(Object::IDToPointer(gameObjectID));
    const int index = gameObject != nullptr ? gameObject->GetComponentIndex(&component) : -1;
    if (index < 0)
        LogObjectError("Component Removing internal failure", &component);
    else
        gameObject->RemoveComponentAtIndex(index);
    DeleteDetachedComponent(component);
}

// Script behaviours can share one native class id, so for them the script layer decides whether
// the script classes match. Without that query the class id decides alone.
bool SameKind(Component& a, Component& b)
{
    if (a.GetClassID() != b.GetClassID())
        return false;
    if (!IsScriptBehaviour(a) || s_ScriptQueries.haveSameScriptClass == nullptr)
        return true;
    return s_ScriptQueries.haveSameScriptClass(a, b);
}

bool Requires(int dependentClassID, int requiredClassID)
{
    // The search is binary, so GetRequiredClasses has to deliver its ids in ascending order.
    const ClassIDSet& required = GetRequiredClasses(dependentClassID);
    return std::binary_search(required.begin(), required.end(), requiredClassID);
}

// Down through the child transforms, each game object's components once: a damaged hierarchy
// can loop back to a game object through another transform of it (see PrepareForDestroy).
void CollectInChildren(GameObject& gameObject, Transform* transform, bool includeInactive, int classID,
                       bool exact, DynamicArray<Component*>& result, EnteredSet& entered)
{
    // Below an inactive game object everything is inactive too.
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return;
    // A game object met a second time adds no components, but the walk still goes on below the
    // transform it came through.
    if (entered.insert(&gameObject).second)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            const int entryClass = gameObject.GetComponentClassIDAtIndex(i);
            // An exact search compares the ids alone. Otherwise derived classes match too, so a
            // search for Transform also returns a RectTransform.
            const bool matches =
                exact ? entryClass == classID : Object::IsDerivedFromClassID(entryClass, classID);
            if (!matches)
                continue;
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr)
                result.PushBack(component);
        }
    }

    if (transform == nullptr || !entered.insert(transform).second)
        return;
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject != nullptr)
            CollectInChildren(*childObject, child, includeInactive, classID, exact, result, entered);
    }
}

// Starts a walk with an empty set. A game object's own components come before those of its
// children, and the matches are appended to what the result already holds.
void CollectInChildren(GameObject& gameObject, bool includeInactive, int classID, bool exact,
                       DynamicArray<Component*>& result)
{
    EnteredSet entered;
    CollectInChildren(gameObject, gameObject.GetTransform(), includeInactive, classID, exact, result,
                      entered);
}
} // namespace

void SetScriptObjectQueries(const ScriptObjectQueries* queries)
{
    // The table is copied, so the caller's own need not outlive this call. Null puts a default
    // table in its place, and references handed out by GetScriptObjectQueries see the change.
    s_ScriptQueries = queries != nullptr ? *queries : ScriptObjectQueries();
}

const ScriptObjectQueries& GetScriptObjectQueries()
{
    return s_ScriptQueries;
}

// Destruction

void DestroyObjectChecked(Object* object, bool skipDependencyCheck)
{
    // Null is ignored. After that the kind decides: a game object takes its hierarchy along, a
    // component goes through its own checks, an asset bundle is refused and other objects are
    // deleted directly.
    if (object == nullptr)
        return;

    if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
    {
        if (IsImmediateDestroyForbidden())
        {
            LogObjectError(
                "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                "animation event callbacks or OnValidate. You must use Destroy instead.",
                gameObject);
            return;
        }
        if (gameObject->IsDestroying())
        {
            LogObjectError(kMultipleDestroyText, nullptr);
            return;
        }
        // The direct parent is asked as well, since its activation walk may be going over the very
        // children this destruction would take away.
        GameObject* parent = ParentGameObject(*gameObject);
        if (gameObject->IsActivating() || (parent != nullptr && parent->IsActivating()))
        {
            LogObjectError(kGameObjectActivatingText, gameObject);
            return;
        }
        DestroyGameObjectHierarchy(*gameObject);
        return;
    }

    if (Component* component = DynamicObjectCast<Component>(object))
    {
        DestroyComponentChecked(*component, skipDependencyCheck);
        return;
    }

    if (object->IsDerivedFrom(kClassIDAssetBundle))
    {
        LogObjectError(
            "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
            "asset bundle.",
            object);
        return;
    }
    DeleteObject(object);
}

bool CanRemoveComponent(Component& component, core::string& error)
{
    // A component that is not in its game object's list fails with the error left empty, so false
    // does not imply that there is a text to show.
    error.clear();
    GameObject* gameObject = component.GetGameObject();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;

    const int classID = component.GetClassID();
    if (classID == kClassIDTransform)
    {
        error =
            core::string("Can't destroy Transform component of '") + gameObject->GetName() +
            "'. If you want to destroy the game object, please call 'Destroy' on the game object instead. "
            "Destroying the transform component is not allowed.";
        return false;
    }

    // The component counts itself. With two of its kind the count is 2 and either may go, even if
    // something depends on that kind; with one, the count is 1 and any dependent blocks the
    // removal.
    int sameKind = 0;
    core::string dependents;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* other = gameObject->GetComponentAtIndex(i);
        if (other == nullptr)
            continue;
        if (SameKind(*other, component))
            ++sameKind;
        if (other != &component && Requires(other->GetClassID(), classID))
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += other->GetClassName();
        }
        if (IsScriptBehaviour(*other) && s_ScriptQueries.countRequirementsMetOnlyBy != nullptr)
        {
            // The behaviour is named once per requirement that only this component meets, so a
            // count of 2 lists it twice.
            const int count = s_ScriptQueries.countRequirementsMetOnlyBy(*gameObject, *other, component);
            for (int k = 0; k < count; ++k)
            {
                if (!dependents.empty())
                    dependents += ", ";
                dependents += GetComponentTypeName(other);
            }
        }
    }

    if (sameKind < 2 && !dependents.empty())
    {
        error = core::string("Can't remove ") + GetComponentTypeName(&component) + " because " + dependents +
                " depends on it";
        return false;
    }
    return true;
}

// The only refusal made up front is for a destruction already running. The tests for physics
// callbacks and a parent that is activating are in DestroyObjectChecked.
void DestroyGameObjectHierarchy(GameObject& root)
{
    if (root.IsDestroying())
    {
        LogObjectError(kMultipleDestroyText, nullptr);
        return;
    }
    const int rootID = root.GetInstanceID();
    // Each pass runs callbacks; each step starts again from the id.
    root.Deactivate(Velto::kDeactivateDestroyingGameObject);
    GameObject* gameObject = DynamicObjectCast<GameObject>(Object::IDToPointer(rootID));
    if (gameObject == nullptr)
        return;

    {
        EnteredSet entered;
        PrepareForDestroy(*gameObject, gameObject->GetTransform(), entered);
    }
    gameObject = DynamicObjectCast<GameObject>(Object::IDToPointer(rootID));
    if (gameObject == nullptr)
        return;

    // The root leaves its parent before the batch is built, so anything this sets off is over by
    // the time raw pointers are gathered.
    Transform* transform = gameObject->GetTransform();
    if (transform != nullptr)
        transform->RemoveFromParent(kRemoveFromParentDestroying);
    gameObject = DynamicObjectCast<GameObject>(Object::IDToPointer(rootID));
    if (gameObject == nullptr)
        return;

    // Grows as it fills: the callbacks above may have added components after any count was taken.
    DynamicArray<Object*> batch(kMemTempAlloc);
    // A fresh set is needed. The one from the prepare pass holds these objects already, so with it
    // they would count as visited and the batch would stay empty.
    EnteredSet entered;
    CollectForDestroy(*gameObject, gameObject->GetTransform(), batch, entered);
    UnlinkSurvivors(batch);
    // By instance id: a destructor may delete other members of the batch.
    DynamicArray<int> batchIDs(kMemTempAlloc);
    batchIDs.Reserve(batch.Size());
    for (Object* object : batch)
    {
        if (object != nullptr)
            batchIDs.PushBack(object->GetInstanceID());
    }
    // Released before the delete, because its pointers go stale as objects are destroyed; from
    // here on only ids are used.
    batch.FreeAndReset();
    DeleteObjectsBatch(batchIDs.Data(), batchIDs.Size());
    batchIDs.FreeAndReset();
}

// Names

core::string GetComponentTypeName(Object* object)
{
    // A script class Door gives "Door (Script)", while other objects give their native class name.
    // That name also serves for scripts when no query is installed, and null gives an empty
    // string.
    if (object == nullptr)
        return core::string();
    if (IsScriptBehaviour(*object) && s_ScriptQueries.getScriptClassName != nullptr)
        return s_ScriptQueries.getScriptClassName(*object) + " (Script)";
    return core::string(object->GetClassName());
}

core::string FormatObjectForScript(Object* object)
{
    // The form is the name followed by the type in brackets: a Light named Lamp gives "Lamp
    // (VeltoEngine.Light)". A null name is written as empty text.
    if (object == nullptr)
        return core::string("null");
    core::string type;
    if (object->GetClassID() == kClassIDMonoBehaviour && s_ScriptQueries.getScriptFullClassName != nullptr)
        type = s_ScriptQueries.getScriptFullClassName(*object);
    else
        type = core::string("VeltoEngine.") + object->GetClassName();
    const char* name = object->GetName();
    return core::string(name != nullptr ? name : "") + " (" + type + ")";
}

// Searches

GameObject* FindGameObjectWithTag(int tag)
{
    // Only the tagged list is walked, so inactive game objects are not found. Among several
    // matches the one linked first wins, since nodes are appended at the end.
    GameObjectManager::Node& list = GetGameObjectManager().GetTaggedList();
    for (GameObjectManager::Node* node = list.next; node != &list; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            return node->owner;
    }
    return nullptr;
}

// Adds the matches in list order and keeps what the result already held.
void FindGameObjectsWithTag(int tag, DynamicArray<GameObject*>& result)
{
    GameObjectManager::Node& list = GetGameObjectManager().GetTaggedList();
    for (GameObjectManager::Node* node = list.next; node != &list; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            result.PushBack(node->owner);
    }
}

Behaviour* FindMainCamera()
{
    GameObjectManager::Node& list = GetGameObjectManager().GetTaggedList();
    for (GameObjectManager::Node* node = list.next; node != &list; node = node->next)
    {
        // The tag alone is not enough: a game object whose camera is absent or disabled is passed
        // over and the search goes on.
        if (node->owner->GetTag() != kMainCameraTag)
            continue;
        Behaviour* camera =
            DynamicObjectCast<Behaviour>(node->owner->FindComponentOfExactClass(kClassIDCamera));
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

int TagFromScriptString(const char* name)
{
    // A null name is looked up as an empty one. A negative result means the name is unknown; it is
    // returned to the caller if raising is not possible or comes back.
    const int tag = StringToTag(core::string(name != nullptr ? name : ""));
    if (tag >= 0)
        return tag;
    // Raising unwinds without destructors, so the message lives in a buffer that outlives the
    // call, and the raise is the last thing done.
    static thread_local std::string s_Message;
    s_Message.assign("Tag: ").append(name != nullptr ? name : "").append(" is not defined!");
    if (s_ScriptQueries.raiseScriptException == nullptr)
    {
        LogObjectError(s_Message.c_str(), nullptr);
        return tag;
    }
    s_ScriptQueries.raiseScriptException(s_Message.c_str());
    return tag;
}

// Works on a snapshot of ids, because handlers may create, delete or deactivate game objects
// meanwhile. The active state is tested when gathering and again before the call, so one that an
// earlier handler switched off is skipped; one created during the broadcast is not reached.
void BroadcastMessageToAllGameObjects(const EngineMessageId& message, MessageData& data)
{
    DynamicArray<Object*> all(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDGameObject, all, false);
    std::vector<int> ids;
    ids.reserve(all.Size());
    for (Object* object : all)
    {
        if (static_cast<GameObject*>(object)->IsActiveInHierarchy())
            ids.push_back(object->GetInstanceID());
    }
    // Sorting fixes the order of delivery and puts equal ids side by side, as unique requires: 7,
    // 3, 7 becomes 3, 7, 7 and then 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    for (int id : ids)
    {
        GameObject* gameObject = DynamicObjectCast<GameObject>(Object::IDToPointer(id));
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            gameObject->DispatchMessage(message, data);
    }
}

// OnLoaded comes last, so that the wake-up sees the values left by both resets.
void ResetAndAwakeNewObject(Object& object)
{
    object.Reset();
    object.ResetFromContext();
    object.OnLoaded(kLoadModeDefault);
}

Component* FindComponentByClassOrScript(GameObject& gameObject, int classID, Object* script)
{
    // Native classes are told apart by class id. Scripts need the script object and the installed
    // query as well; if either is absent the result is null.
    if (classID != kClassIDMonoBehaviour)
        return gameObject.FindComponentOfClass(classID);
    if (script == nullptr || s_ScriptQueries.isInstanceOfScript == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), kClassIDMonoBehaviour))
            continue;
        Component* behaviour = gameObject.GetComponentAtIndex(i);
        if (behaviour != nullptr && s_ScriptQueries.isInstanceOfScript(*behaviour, *script))
            return behaviour;
    }
    return nullptr;
}

// Accepts derived classes and leaves out inactive subtrees on request. The exact search that
// follows includes inactive game objects in every case.
void CollectComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID,
                                 DynamicArray<Component*>& result)
{
    CollectInChildren(gameObject, includeInactive, classID, false, result);
}

void CollectComponentsOfExactClassInChildren(GameObject& gameObject, int classID,
                                             DynamicArray<Component*>& result)
{
    CollectInChildren(gameObject, true, classID, true, result);
}

Component* FindComponentOfExactClassInParents(GameObject& gameObject, int classID)
{
    // Begins with the game object itself, so its own component wins over one further up. The
    // active state is not tested, and the walk ends with null after the root.
    for (GameObject* current = &gameObject; current != nullptr; current = ParentGameObject(*current))
    {
        Component* component = current->FindComponentOfExactClass(classID);
        if (component != nullptr)
            return component;
    }
    return nullptr;
}

void OpenConsoleFile()
{
    LogObjectError("Opening Console File is not supported on this platform.", nullptr);
}
