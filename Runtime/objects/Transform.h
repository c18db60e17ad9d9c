#pragma once
// Transform: local rotation, position and scale relative to the parent. World values are computed
// by walking the parent chain; only the local-to-world matrix is cached. Every change goes through
// NotifyTransformChanged, which makes the subtree's caches stale, raises hasChanged and sends the
// change messages.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/DirectObjectRef.h"

// Scale classification (bit set).
enum ScaleKind : uint8_t
{
    SCALE_NONE = 0, // unit scale
    SCALE_UNIFORM = 1,
    SCALE_NONUNIFORM = 2,
    SCALE_MIRRORED = 4, // an odd number of negative factors
};

// What changed (bit set); the payload of "OnTransformChanged". Callers may add bits of their own.
enum TransformChangeMask : uint8_t
{
    CHANGED_POSITION = 0x01,
    CHANGED_ROTATION = 0x02,
    CHANGED_SCALE = 0x08,
    CHANGED_PARENT = 0x20,
    CHANGED_AWAKE = 0x40,
    CHANGED_SIBLING_ORDER = 0x80,
};

// Quaternion normalisation, reciprocal scales, the deferred setters and the rotate-around axis test.
const float kTransformEpsilon = 0.00001F;

// Classifies a local scale; a ≈ b means |a − b| < 0.0001.
int ClassifyTransformScale(const Vector3f& scale);
// OR of the kinds, the mirror flag by parity, and uniform dropped when non-uniform is present.
inline int CombineScaleKinds(int a, int b)
{
    return ((a | b) & ~SCALE_MIRRORED) | ((a ^ b) & SCALE_MIRRORED);
}
inline int FinishScaleKind(int kind)
{
    return (kind & SCALE_NONUNIFORM) ? (kind & ~SCALE_UNIFORM) : kind;
}

// SetParent options: 1 keeps the world pose; any other value keeps the local values.
enum SetParentOption
{
    kSetParentKeepWorldPose = 1,
    kSetParentKeepLocalValues = 2,
};

// RemoveFromParent: the transform is about to be destroyed (its parent link is left as it is).
const int kRemoveFromParentDestroying = 1;

// Limit of nested FindByPath calls.
const int kFindByPathRecursionLimit = 2000;

class Transform;

// The rect transform's part of a world-pose-keeping reparent; it belongs to the GUI. Both may be
// null: the rectangle is then not kept.
struct RectTransformReparentHooks
{
    // Stores the rectangle (16 bytes) and may refine the recorded world position.
    void (*recordBeforeReparent)(Transform& rect, Vector3f& worldPosition, uint8_t (&rectangle)[16]);
    // Keeps the rectangle's size and its recorded world position under the new parent.
    void (*restoreAfterReparent)(Transform& rect, const Vector3f& worldPosition,
                                 const uint8_t (&rectangle)[16]);
};
// Null removes them. The structure is copied.
void SetRectTransformReparentHooks(const RectTransformReparentHooks* hooks);

class Transform : public Velto::Component
{
    DECLARE_OBJECT_CLASS(Transform, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef DirectObjectRef<Transform> TransformRef;
    typedef DynamicArray<TransformRef> TransformList;

    Transform(int memLabel, int creationMode);
    ~Transform() override;

    void OnLoaded(int loadMode) override;
    // Zeroes non-finite values, normalises the rotation and repairs the child list.
    void CheckConsistency() override;
    void Reset() override;
    uint32_t ComputeMessageMask() override;
    void MessageMaskChanged(uint32_t mask) override;

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;

    // Deferred setters for batch writers: they record what changed and do not notify.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    // Notifies the pending changes of this transform, or else looks for them in the children.
    void FlushPendingChanges();
    int GetPendingChangeMask() const { return m_PendingChangeMask; }

    // World-space queries (walk to the root; nothing cached unless stated).
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    int GetPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation) const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f GetLossyScale() const;
    // World rotation-and-scale 3x3 matrix.
    Matrix3x3f GetWorldRotationAndScale() const;
    // Cached.
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    // Fills the cache of the transform and its uncached ancestors; returns the world scale kind.
    int ComputeLocalToWorld(Matrix4x4f& matrix);
    // Neither reads nor fills the cache. A non-uniform result is split into a rigid world matrix
    // and a scale matrix; otherwise scaleMatrix is the identity and uniformScale the product of x.
    int ComputeWorldMatrixAndScale(Matrix4x4f& world, Matrix4x4f& scaleMatrix, float& uniformScale) const;
    int GetWorldScaleMatrix(Matrix4x4f& scaleMatrix);
    // The local TRS (the cheaper TR form for unit scale); returns the local scale kind.
    int GetLocalTRS(Matrix4x4f& matrix) const;

    // World-space setters.
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationUnnormalized(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void PlaceLocalPointAt(const Vector3f& localPoint, const Vector3f& target);
    Vector3f PositionToPlaceLocalPointAt(const Vector3f& localPoint, const Vector3f& target) const;
    // Angle in radians; the axis is in the parent's space.
    void RotateAroundLocal(const Vector3f& axis, float angle);
    // Angle in radians; the axis is in world space, about the transform's own position.
    void RotateAround(const Vector3f& axis, float angle);

    // Change notification.
    void NotifyTransformChanged(int mask);
    // Stale caches and hasChanged for the subtree, no message.
    void InvalidateCache();
    bool GetHasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }
    bool IsWorldMatrixCacheValid() const { return m_WorldMatrixCacheValid; }
    int GetLocalScaleKind() const { return m_LocalScaleKind; }
    bool GetSendsChangeMessage() const { return m_SendsChangeMessage; }
    void SetSendsChangeMessage(bool sends) { m_SendsChangeMessage = sends; }
    // Reclassifies the local scale.
    void ClassifyScale() { m_LocalScaleKind = uint8_t(ClassifyTransformScale(m_LocalScale)); }

    // Pre-order over the game objects of the subtree.
    void DispatchMessageToHierarchy(const EngineMessageId& message, MessageData& data);

    // Hierarchy. References resolve on access and are written back.
    Transform* GetParent() const { return m_Father.Get(); }
    int GetChildCount() const { return int(m_Children.Size()); }
    Transform* GetChild(int index) const { return m_Children[index].Get(); }
    Transform* GetRoot();
    // True for the transform itself and for its ancestors.
    bool IsChildOf(const Transform* other) const;
    // The number of ancestors.
    int GetDepth() const;

    // False, changing nothing, when either game object is being destroyed, while either parent is
    // being activated or deactivated (logged), or when newParent is this transform or below it.
    bool SetParent(Transform* newParent, int option = kSetParentKeepWorldPose);
    // Only the destroy path uses it (mode 1): the parent link itself is left as it is.
    void RemoveFromParent(int mode);
    // Drops one entry from the child list, with no message.
    void RemoveChildEntry(Transform* child);

    // Sibling order; nothing for a root. No "OnTransformChildrenChanged" is sent.
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int index);
    int GetSiblingIndex() const;

    // A relative path of names separated by "/"; ".." is the parent, a leading "/" starts at the
    // roots. Null beyond kFindByPathRecursionLimit nested calls.
    Transform* FindByPath(const char* path);
    Transform* FindByPath(const char* path, size_t length);
    // The transform itself or the first descendant (depth first) whose game object has the name.
    Transform* FindDescendantByName(const char* name);
    // Names from the top down to this transform, below ancestor (up to the root for null).
    core::string BuildRelativePath(Transform* ancestor);

    // Sets the local scale so that the world rotation-and-scale matrix comes as close to the given
    // one as the local rotation allows (its diagonal); no notification.
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
    // The raw links, with no message and no cache upkeep: for the hierarchy operations and the
    // repairs that keep the parent and child lists consistent.
    TransformList& GetChildrenInternal() { return m_Children; }
    TransformRef& GetFatherInternal() { return m_Father; }
    void SetFatherInternal(Transform* father) { m_Father = father; }
    // Moves local values in raw form (used when two transforms of a game object are merged).
    void SetLocalValuesInternal(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void AddPendingChanges(int mask) { m_PendingChangeMask = uint8_t(m_PendingChangeMask | mask); }

private:
    // True when messages went out: their receivers may have destroyed this transform.
    bool NotifyTransformChangedInternal(int mask);
    // Walks up from `from` computing the world matrix of `from`; caches it in `from` only.
    int ComputeLocalToWorldChain(Transform* from, Matrix4x4f& matrix);
    Vector3f InverseTransformPointLocal(const Vector3f& point) const;

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_WorldMatrixCache;
    uint8_t m_WorldScaleKind;
    bool m_WorldMatrixCacheValid;
    bool m_HasChanged;
    uint8_t m_PendingChangeMask;
    uint8_t m_LocalScaleKind;
    bool m_SendsChangeMessage;
    mutable TransformList m_Children;
    mutable TransformRef m_Father;
};

// Searches the active game objects (tagged first) for the path's first name; "/x" only among roots.
Transform* FindTransformByRootPath(const char* path);
// Appends "/" and name, or assigns name to an empty path.
void AppendPathSegment(core::string& path, const char* name);

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // 0x800 and the float children's 0x200000 on each of the three value nodes.
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800 | Quaternionf::kTransferMetaFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800 | Vector3f::kTransferMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800 | Vector3f::kTransferMetaFlags);
    if (transfer.IsReading())
        ClassifyScale();
    // Cloning rebuilds the hierarchy itself.
    if (transfer.IsInMemoryObjectCopy())
        return;
    transfer.Transfer(m_Children, "m_Children", 0x10041);
    transfer.Transfer(m_Father, "m_Father", 0x10001);
}
