// The operations that change the transform tree (parenting, removal, sibling order), the walks
// by name and the repair of a damaged tree after loading.
#include <cstring>
#include <string>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectManager.h"
#include "Runtime/objects/Transform.h"

using Velto::GameObject;

namespace
{
// Zero-initialised, so both hooks are null until they are set; SetParent tests each one separately
// before calling it.
RectTransformReparentHooks s_RectHooks = {};
// Nested FindByPath calls (main thread only).
int s_FindByPathDepth = 0;

void LogTransformError(const char* text, const Object* context)
{
    LogMessage(text, 0, "", __LINE__, 1, context != nullptr ? context->GetInstanceID() : 0);
}

Transform* ResolveTransform(int instanceID)
{
    return instanceID != 0 ? DynamicObjectCast<Transform>(Object::IDToPointer(instanceID)) : nullptr;
}

// Keeps the order of the remaining entries by sliding the later ones down one place. For [A, B, C,
// D] and index 1, two entries move to give [A, C, D, D], then PopBack leaves [A, C, D]. The index
// must be below Size(), or the unsigned byte count would wrap.
void EraseEntry(Transform::TransformList& list, uint32_t index)
{
    std::memmove(static_cast<void*>(&list[index]), &list[index + 1],
                 (list.Size() - index - 1) * sizeof(Transform::TransformRef));
    list.PopBack();
}

void InsertEntry(Transform::TransformList& list, uint32_t index, Transform* transform)
{
    // The push only makes room for one more entry, since the shift below overwrites the last slot
    // unless index is already the last place. Inserting X at 1 in [A, B, C] gives [A, B, C, X],
    // then [A, B, B, C], then [A, X, B, C].
    if (!list.PushBack(Transform::TransformRef(transform)))
        return;
    std::memmove(static_cast<void*>(&list[index + 1]), &list[index],
                 (list.Size() - index - 1) * sizeof(Transform::TransformRef));
    list[index] = transform;
}

// A linear search that returns the first match. Callers must test for -1 before casting the result
// to the unsigned index that EraseEntry takes.
int FindEntry(Transform::TransformList& list, const Transform* transform)
{
    for (uint32_t i = 0; i < list.Size(); ++i)
    {
        if (list[i].Get() == transform)
            return int(i);
    }
    return -1;
}

bool IsDestroying(const GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsDestroying();
}

bool IsActivating(const GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActivating();
}

// The walk begins at newParent itself, so making a transform its own parent counts as a cycle too.
// A null newParent gives false, as moving to the root can't close a loop.
bool WouldMakeCycle(const Transform* transform, Transform* newParent)
{
    for (Transform* above = newParent; above != nullptr; above = above->GetParent())
    {
        if (above == transform)
            return true;
    }
    return false;
}

// Takes an ID instead of a pointer because it is called after notifications whose receivers may
// have destroyed the transform. If the ID no longer resolves, or there is no game object, nothing
// is sent.
void SendToGameObjectOf(int transformID, const EngineMessageId& message)
{
    Transform* transform = ResolveTransform(transformID);
    GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
    if (gameObject != nullptr)
        gameObject->DispatchMessage(message);
}

// The segment points into a longer path and has no terminator of its own, so the lengths are
// compared first. "Arm" matches the first 3 characters of "Arm/Hand".
bool NameEquals(const char* name, const char* segment, size_t length)
{
    return std::strlen(name) == length && std::memcmp(name, segment, length) == 0;
}

// The first of two walkers that meets the other again proves a loop; the start is on it when a
// lap around the loop passes it. Bounded whatever the data.
bool FatherChainLoopsBack(Transform* start)
{
    Transform* slow = start;
    Transform* fast = start;
    // Checking the parent of fast here is what allows the double step below without a null
    // dereference.
    while (fast != nullptr && fast->GetParent() != nullptr)
    {
        slow = slow->GetParent();
        fast = fast->GetParent()->GetParent();
        if (slow == fast)
            break;
    }
    if (fast == nullptr || fast->GetParent() == nullptr)
        return false;
    // The meeting point is on the loop, but start may only lead into it. With A under B, B under C
    // and C under B, a walk from A meets at C; the lap visits C and B but not A, so the answer for
    // A is false. Only transforms on the loop itself lose their parent in CheckConsistency.
    Transform* lap = slow;
    do
    {
        if (lap == start)
            return true;
        lap = lap->GetParent();
    } while (lap != slow);
    return false;
}

// An exponent field of all ones means infinity or NaN in IEEE 754. Testing the bits keeps working
// under fast-math settings, where a compiler may drop comparisons such as x != x.
inline bool IsNonFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

inline void ZeroIfNonFinite(float& value)
{
    if (IsNonFinite(value))
        value = 0.0F;
}
} // namespace

void SetRectTransformReparentHooks(const RectTransformReparentHooks* hooks)
{
    s_RectHooks = hooks != nullptr ? *hooks : RectTransformReparentHooks();
}

// Queries

Transform* Transform::GetRoot()
{
    Transform* root = this;
    for (Transform* above = GetParent(); above != nullptr; above = above->GetParent())
        root = above;
    return root;
}

// A null other gives false, because the loop stops before t could equal it.
bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
    {
        if (t == other)
            return true;
    }
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* above = GetParent(); above != nullptr; above = above->GetParent())
        ++depth;
    return depth;
}

// Parenting

bool Transform::SetParent(Transform* newParent, int option)
{
    GameObject* gameObject = GetGameObject();
    GameObject* newParentObject = newParent != nullptr ? newParent->GetGameObject() : nullptr;
    if (IsDestroying(gameObject) || IsDestroying(newParentObject))
        return false;

    Transform* oldParent = GetParent();
    GameObject* oldParentObject = oldParent != nullptr ? oldParent->GetGameObject() : nullptr;
    if (IsActivating(oldParentObject) || IsActivating(newParentObject))
    {
        LogTransformError("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                          this);
        return false;
    }
    // All refusals up to here come before the first message, so the receivers hear nothing of a
    // move that is rejected by these checks.
    if (WouldMakeCycle(this, newParent))
        return false;

    // The IDs are read while both pointers are known to be good; after the messages they are the
    // means of telling whether the objects still exist.
    const int selfID = GetInstanceID();
    const int newParentID = newParent != nullptr ? newParent->GetInstanceID() : 0;
    MessageData none;
    DispatchMessageToHierarchy(kOnBeforeTransformParentChanged, none);
    // The receivers may have destroyed either transform or reshaped the tree: check again rather
    // than link a freed object.
    if (!ObjectStillExists(selfID, this) ||
        (newParent != nullptr && !ObjectStillExists(newParentID, newParent)))
        return false;
    newParentObject = newParent != nullptr ? newParent->GetGameObject() : nullptr;
    if (IsDestroying(GetGameObject()) || IsDestroying(newParentObject) || WouldMakeCycle(this, newParent))
        return false;

    // The world pose is recorded after the messages, since a receiver may have moved the
    // transform, and before the links change, since world values are computed through the current
    // parent chain.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    const bool isRect = GetClassID() == kClassIDRectTransform;
    uint8_t rectangle[16] = {};
    Vector3f rectPosition = worldPosition;
    if (isRect && s_RectHooks.recordBeforeReparent != nullptr)
        s_RectHooks.recordBeforeReparent(*this, rectPosition, rectangle);

    // Read again because a receiver of the message may have given this transform another parent in
    // the meantime.
    oldParent = GetParent();
    const int oldParentID = oldParent != nullptr ? oldParent->GetInstanceID() : 0;
    if (oldParent != nullptr)
    {
        const int index = FindEntry(oldParent->m_Children, this);
        if (index >= 0)
            EraseEntry(oldParent->m_Children, uint32_t(index));
    }
    // The new entry goes to the end of the list. Passing the current parent is not refused, so it
    // moves the transform last: A in [A, B, C] ends up as [B, C, A].
    if (newParent != nullptr)
        newParent->m_Children.PushBack(TransformRef(this));
    m_Father = newParent;

    // With local values kept, the new parent can change the whole world pose, so position,
    // rotation and scale are reported along with the parent.
    int mask = CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE | CHANGED_PARENT;
    if (option == kSetParentKeepWorldPose)
    {
        // Rotation has to be set before scale, because SetWorldRotationAndScale solves for the
        // scale using the new local rotation. The rect hook comes last, so it works on the
        // finished transform.
        SetPositionAndRotationWithoutNotification(worldPosition, worldRotation);
        SetWorldRotationAndScale(worldRotationAndScale);
        if (isRect && s_RectHooks.restoreAfterReparent != nullptr)
            s_RectHooks.restoreAfterReparent(*this, rectPosition, rectangle);
        mask = CHANGED_PARENT;
    }
    NotifyTransformChanged(mask);

    // From here on oldParent and newParent may point to destroyed objects, so only their IDs are
    // used.
    if (oldParentID != 0)
        SendToGameObjectOf(oldParentID, kOnTransformChildrenChanged);
    if (newParentID != 0)
        SendToGameObjectOf(newParentID, kOnTransformChildrenChanged);
    // The receivers may have refilled matrix caches or cleared hasChanged while the messages went
    // out, so the subtree is marked once more, provided this transform survived.
    if (ObjectStillExists(selfID, this))
        InvalidateCache();
    return true;
}

// Solves W1 * S = target for the local scale S, as S = inverse(W1) * target. With an unrotated
// parent of scale 2 and a target of 6 on x, W1 is 2, its inverse 0.5, and the local x scale
// becomes 3. The local rotation must already be final.
void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // W1: the world rotation-and-scale the new parent gives with a unit local scale.
    Matrix3x3f local;
    QuaternionToMatrix3x3(m_LocalRotation, local);
    Transform* parent = GetParent();
    Matrix3x3f unitScaleWorld = parent != nullptr ? parent->GetWorldRotationAndScale() : local;
    if (parent != nullptr)
        unitScaleWorld *= local;
    unitScaleWorld.Invert();
    unitScaleWorld *= worldRotationAndScale;
    // A rotated child under a non-uniformly scaled parent can call for shear, which three scale
    // factors can't express; the off-diagonal terms are dropped.
    m_LocalScale = Vector3f(unitScaleWorld.Get(0, 0), unitScaleWorld.Get(1, 1), unitScaleWorld.Get(2, 2));
    // The scale was written directly, so the stored kind must be refreshed here to stay in step
    // with it.
    ClassifyScale();
    InvalidateCache();
}

void Transform::RemoveFromParent(int mode)
{
    (void)mode; // only the destroy path's mode exists
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    const int selfID = GetInstanceID();
    const int parentID = parent->GetInstanceID();

    if (GetGameObject() != nullptr)
    {
        MessageData none;
        DispatchMessageToHierarchy(kOnBeforeTransformParentChanged, none);
        // The parent is checked as well as this transform, because its child list is edited next.
        if (!ObjectStillExists(selfID, this) || !ObjectStillExists(parentID, parent))
            return;
    }

    TransformList& siblings = parent->m_Children;
    // The last entry is tried first, which spares the search and the shift when children are
    // removed from the back.
    if (!siblings.Empty() && siblings.Back().Get() == this)
        siblings.PopBack();
    else
    {
        const int index = FindEntry(siblings, this);
        // A receiver may already have taken the entry out; then there is nothing to remove and no
        // further message is sent.
        if (index < 0)
            return;
        EraseEntry(siblings, uint32_t(index));
    }

    if (GetGameObject() != nullptr)
    {
        // The receivers may destroy this transform, so nothing after this call touches its
        // members; the parent is reached through its ID.
        NotifyTransformChanged(CHANGED_PARENT);
        SendToGameObjectOf(parentID, kOnTransformChildrenChanged);
    }
}

// Removes the first matching entry and leaves the child's own parent link alone, so the caller has
// to keep that side consistent.
void Transform::RemoveChildEntry(Transform* child)
{
    const int index = FindEntry(m_Children, child);
    if (index >= 0)
        EraseEntry(m_Children, uint32_t(index));
}

// Sibling order

void Transform::SetAsLastSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    TransformList& siblings = parent->m_Children;
    // An only child or one that is already last returns here, so no change is notified when the
    // order stays the same.
    if (siblings.Size() < 2 || siblings.Back().Get() == this)
        return;
    const int index = FindEntry(siblings, this);
    if (index < 0)
        return;
    EraseEntry(siblings, uint32_t(index));
    siblings.PushBack(TransformRef(this));
    NotifyTransformChanged(CHANGED_SIBLING_ORDER);
}

void Transform::SetAsFirstSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    TransformList& siblings = parent->m_Children;
    if (siblings.Size() < 2 || siblings[0].Get() == this)
        return;
    const int index = FindEntry(siblings, this);
    if (index < 0)
        return;
    EraseEntry(siblings, uint32_t(index));
    // The erase above has already shortened the list by one, so the insert brings it back to its
    // former size.
    InsertEntry(siblings, 0, this);
    NotifyTransformChanged(CHANGED_SIBLING_ORDER);
}

// Out-of-range values are clamped: zero or less means first, and the last index or more means
// last. The code below therefore handles only places strictly between the two ends.
void Transform::SetSiblingIndex(int index)
{
    if (index <= 0)
    {
        SetAsFirstSibling();
        return;
    }
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    TransformList& siblings = parent->m_Children;
    if (index >= int(siblings.Size()) - 1)
    {
        SetAsLastSibling();
        return;
    }
    const int current = FindEntry(siblings, this);
    if (current < 0)
        return;
    // The index is the final place, counted with this transform already taken out. Moving A to 2
    // in [A, B, C, D] gives [B, C, D], then [B, C, A, D]. Asking for the current index restores
    // the same order but still notifies.
    EraseEntry(siblings, uint32_t(current));
    InsertEntry(siblings, uint32_t(index), this);
    NotifyTransformChanged(CHANGED_SIBLING_ORDER);
}

// A result of 0 does not prove that this is the first child: a root, or a transform absent from
// its parent's list, also gives 0.
int Transform::GetSiblingIndex() const
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return 0;
    const int index = FindEntry(parent->m_Children, this);
    return index >= 0 ? index : 0;
}

// Walks by name

namespace
{
// The destructor lowers the count on every way out of FindByPath, including the early returns.
// Copying is deleted because a copy would lower the count without having raised it.
struct FindByPathDepthGuard
{
    FindByPathDepthGuard() { ++s_FindByPathDepth; }
    ~FindByPathDepthGuard() { --s_FindByPathDepth; }
    FindByPathDepthGuard(const FindByPathDepthGuard&) = delete;
    FindByPathDepthGuard& operator=(const FindByPathDepthGuard&) = delete;
};

// Declared ahead because it and FindByPath call each other.
Transform* FindTransformByRootPathInternal(const char* path, size_t length);
} // namespace

// A null path is treated as an empty one, so the result is this transform and not null.
Transform* Transform::FindByPath(const char* path)
{
    return FindByPath(path != nullptr ? path : "", path != nullptr ? std::strlen(path) : 0);
}

Transform* Transform::FindByPath(const char* path, size_t length)
{
    // The guard counts this call before the test, so 2000 nested calls go through and the next one
    // returns null.
    FindByPathDepthGuard guard;
    if (s_FindByPathDepth > kFindByPathRecursionLimit)
        return nullptr;
    // Also makes a trailing "/" harmless.
    if (length == 0)
        return this;
    if (path[0] == '/')
        return FindTransformByRootPathInternal(path, length);
    if (length >= 2 && path[0] == '.' && path[1] == '.')
    {
        if (length == 2)
            return GetParent();
        // Skips the three characters of "../" and lets the parent resolve the rest; at a root
        // there is no parent and the result is null.
        if (path[2] == '/')
        {
            Transform* parent = GetParent();
            return parent != nullptr ? parent->FindByPath(path + 3, length - 3) : nullptr;
        }
        // "..x" is a name like any other.
    }

    // Finds the end of the first name. For "Arm/Hand" segment is 3, so a child called Arm is asked
    // for the remainder at offset 4, with length 8 - 3 - 1 = 4.
    size_t segment = 0;
    while (segment < length && path[segment] != '/')
        ++segment;
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject == nullptr || !NameEquals(childObject->GetName(), path, segment))
            continue;
        if (segment == length)
            return child;
        // A dead end moves on to the next child of the same name.
        Transform* found = child->FindByPath(path + segment + 1, length - segment - 1);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

namespace
{
Transform* FindTransformByRootPathInternal(const char* path, size_t length)
{
    bool absolute = false;
    if (length > 0 && path[0] == '/')
    {
        ++path;
        --length;
        absolute = true;
    }
    // A path of "/" alone names no object, so it gives null.
    if (length == 0)
        return nullptr;

    GameObjectManager& manager = GetGameObjectManager();
    GameObjectManager::Node* lists[2] = {&manager.GetTaggedList(), &manager.GetUntaggedList()};
    for (GameObjectManager::Node* list : lists)
    {
        // The list is circular and its head is not an entry, so the walk ends on coming back to
        // the head.
        for (GameObjectManager::Node* node = list->next; node != list; node = node->next)
        {
            GameObject* gameObject = node->owner;
            const char* name = gameObject->GetName();
            const size_t nameLength = std::strlen(name);
            // The name is a whole segment: Cube matches "Cube" and "Cube/x", not "Cube2/x".
            if (nameLength > length || std::memcmp(name, path, nameLength) != 0)
                continue;
            if (nameLength < length && path[nameLength] != '/')
                continue;
            // Steps over the name and its separator. For "Cube/x" skip is 5, leaving "x"; for
            // "Cube" it is 4 and for "Cube/" it is 5, both equal to length, so the object itself
            // is the match.
            const size_t skip = nameLength < length ? nameLength + 1 : nameLength;

            Transform* transform = gameObject->GetTransform();
            // Only a leading "/" demands a root; without it the first name may belong to an object
            // at any depth.
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
                continue;
            if (skip == length)
            {
                // An inactive match does not end the search, since another object of the same name
                // may be active.
                if (gameObject->IsActiveInHierarchy())
                    return transform;
                continue;
            }
            // FindByPath ignores the active state, so its result is tested here, and a failed test
            // moves on to the next starting object.
            Transform* found = transform->FindByPath(path + skip, length - skip);
            GameObject* foundObject = found != nullptr ? found->GetGameObject() : nullptr;
            if (foundObject != nullptr && foundObject->IsActiveInHierarchy())
                return found;
        }
    }
    return nullptr;
}
} // namespace

Transform* FindTransformByRootPath(const char* path)
{
    return path != nullptr ? FindTransformByRootPathInternal(path, std::strlen(path)) : nullptr;
}

// Tests itself before its children, and finishes one child's subtree before starting the next. The
// name must not be null, and inactive objects are found too.
Transform* Transform::FindDescendantByName(const char* name)
{
    GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && std::strcmp(gameObject->GetName(), name) == 0)
        return this;
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        Transform* found = child != nullptr ? child->FindDescendantByName(name) : nullptr;
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

void AppendPathSegment(core::string& path, const char* name)
{
    if (path.empty())
        path = name;
    else
    {
        path += '/';
        path += name;
    }
}

core::string Transform::BuildRelativePath(Transform* ancestor)
{
    core::string path;
    if (ancestor == this)
        return path;
    DynamicArray<const char*> names(kMemTempAlloc);
    // Names are gathered from the bottom up and appended in reverse. For Hand under Arm under
    // Body, with Body as ancestor, the list is [Hand, Arm] and the result "Arm/Hand". If ancestor
    // is not above this transform, the walk runs on to the root.
    for (Transform* t = this; t != nullptr && t != ancestor; t = t->GetParent())
        names.PushBack(t->GetName());
    for (uint32_t i = names.Size(); i > 0; --i)
        AppendPathSegment(path, names[i - 1]);
    return path;
}

// Repair after loading

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                       &m_LocalScale.y,    &m_LocalScale.z};
    // This must precede the normalisation: a NaN magnitude would fail the comparison with epsilon
    // and the division would spread it to all four components.
    for (float* value : values)
        ZeroIfNonFinite(*value);
    const float magnitude = Magnitude(m_LocalRotation);
    // A rotation near zero length has no usable direction and becomes the identity; others are
    // scaled to unit length, so (0, 0, 0, 2) becomes (0, 0, 0, 1).
    m_LocalRotation = magnitude < kTransformEpsilon ? Quaternionf::identity() : m_LocalRotation / magnitude;
    ClassifyScale();

    Transform* father = m_Father.Get();
    // A loop of parents would never end a walk to the root.
    if (father != nullptr && FatherChainLoopsBack(this))
    {
        LogTransformError(
            "CheckConsistency: Transform parent chain loops back to itself; the parent is removed", this);
        // Clearing this one link opens the loop. The old parent may still list this transform; its
        // own check drops that entry as a child with another parent.
        m_Father = nullptr;
        father = nullptr;
    }
    // The child's parent link decides: if the parent lacks the matching entry, it is added at the
    // end of its list.
    if (father != nullptr && FindEntry(father->m_Children, this) < 0)
        father->m_Children.PushBack(TransformRef(this));

    // The index advances only when an entry is kept, because an erase slides the next entry into
    // the same place.
    for (uint32_t i = 0; i < m_Children.Size();)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
        {
            LogTransformError("CheckConsistency: Transform child can't be loaded", this);
            EraseEntry(m_Children, i);
            continue;
        }
        if (child->m_Father.Get() != this)
        {
            EraseEntry(m_Children, i);
            LogTransformError("CheckConsistency: Transform child has another parent", child);
            continue;
        }
        bool removed = false;
        // Only later entries need a look, as earlier children have already had their duplicates
        // removed. The first link keeps its place: [A, B, A, A] becomes [A, B].
        for (uint32_t later = i + 1; later < m_Children.Size();)
        {
            if (m_Children[later].Get() == child)
            {
                EraseEntry(m_Children, later);
                removed = true;
            }
            else
                ++later;
        }
        // Logged once for a child, however many extra links were removed.
        if (removed)
            LogTransformError("CheckConsistency: Transform child is linked multiple times to parent; removed "
                              "extraneous links from parent",
                              child);
        ++i;
    }
}
