/*
 * Converts points, directions and matrices between a transform's own space and world space, and
 * tells the subtree when something moved. Position, rotation and scale are stored relative to the
 * parent; position and rotation queries walk the parents, while the local-to-world matrix is
 * cached per transform. World-space setters convert their input into the parent's space, store it,
 * then notify or just invalidate, and both paths mark the subtree's cached matrices stale. The
 * Deferred setters collect bits in m_PendingChangeMask until a flush or the next notification.
 * Notification can run code that destroys transforms, so its walk reports whether it dispatched
 * anything.
 */
#include "Runtime/objects/Transform.h"

#include <cmath>

#include "Runtime/core/math/Rotation.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// Same expansion as the quaternion's rotation matrix.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    // Expects a unit quaternion and does not normalize. A quarter turn about z, (0, 0, 0.7071,
    // 0.7071), gives zz = 1 and wz = 1, so (1, 0, 0) becomes (0, 1, 0).
    const float x2 = q.x * 2.0F, y2 = q.y * 2.0F, z2 = q.z * 2.0F;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0F - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0F - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0F - (xx + yy)) * v.z);
}

inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float magnitude = Magnitude(q);
    // The negated comparison is also true for NaN, so a broken quaternion becomes identity just
    // like one of zero length.
    if (!(magnitude >= kTransformEpsilon))
        return Quaternionf::identity();
    return q / magnitude;
}

// A flattened axis has no inverse; 0 is used instead of infinity, so inverse transforms collapse
// that axis and stay finite.
inline float InverseSafe(float f)
{
    return std::fabs(f) > kTransformEpsilon ? 1.0F / f : 0.0F;
}

inline Vector3f InverseSafe(const Vector3f& v)
{
    return Vector3f(InverseSafe(v.x), InverseSafe(v.y), InverseSafe(v.z));
}

inline bool ScaleApproximately(float a, float b)
{
    return std::fabs(a - b) < 0.0001F;
}

// R(q) * S(s) as a 3x3 matrix.
Matrix3x3f RotationAndScale(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    for (int row = 0; row < 3; ++row)
    {
        // Scaling the columns, not the rows, makes the scale act before the rotation.
        m.Get(row, 0) *= scale.x;
        m.Get(row, 1) *= scale.y;
        m.Get(row, 2) *= scale.z;
    }
    return m;
}
} // namespace

// Sorts a scale into none, uniform or nonuniform, with a mirrored bit when an odd number of axes
// is negative. (2, 2, 2) is uniform, (-1, 1, 1) has a negative product and is mirrored, and (-1,
// -1, 1) has a positive one and is plain nonuniform.
int ClassifyTransformScale(const Vector3f& scale)
{
    if (ScaleApproximately(scale.x, scale.y) && ScaleApproximately(scale.y, scale.z))
    {
        if (ScaleApproximately(scale.x, 1.0F))
            return SCALE_NONE;
        // Equal negative axes count as nonuniform, so (-1, -1, -1) never takes the paths that
        // treat scale as one positive factor.
        return scale.x < 0.0F ? (SCALE_NONUNIFORM | SCALE_MIRRORED) : SCALE_UNIFORM;
    }
    return scale.x * scale.y * scale.z < 0.0F ? (SCALE_NONUNIFORM | SCALE_MIRRORED) : SCALE_NONUNIFORM;
}

// The scale starts at zero, not one; Reset() or loaded data has to supply a usable one. All three
// change bits start pending, so the first notification reports position, rotation and scale
// whatever caused it.
Transform::Transform(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_LocalRotation(Quaternionf::identity()),
      m_LocalPosition(Vector3f::zero), m_LocalScale(Vector3f::zero), m_WorldScaleKind(0),
      m_WorldMatrixCacheValid(false), m_HasChanged(false),
      m_PendingChangeMask(CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE), m_LocalScaleKind(0),
      m_SendsChangeMessage(false), m_Children(kMemDynamicArray), m_Father()
{
}

Transform::~Transform() {}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    ClassifyScale();
    // Done by hand because the notification below, which would do the same, is skipped while there
    // is no game object.
    m_WorldMatrixCacheValid = false;
    m_HasChanged = true;
    if (GetGameObject() != nullptr)
        NotifyTransformChanged(CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE);
}

void Transform::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Runs for both kinds of load: matrices cached before it, here or further down, may no longer
    // match the local values.
    InvalidateCache();
    // Just read from a file: the stored state is current and nobody needs telling yet.
    if (loadMode & kLoadModeFromFile)
        return;
    ClassifyScale();
    NotifyTransformChanged(CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE | CHANGED_AWAKE);
}

// Asks for change messages only if the game object has something that handles them.
// MessageMaskChanged() keeps the answer as a flag, so a notification need not ask again for each
// transform.
uint32_t Transform::ComputeMessageMask()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged))
        return Velto::kSupportsTransformChanged;
    return 0;
}

void Transform::MessageMaskChanged(uint32_t mask)
{
    m_SendsChangeMessage = (mask & Velto::kSupportsTransformChanged) != 0;
}

// Local values

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    NotifyTransformChanged(CHANGED_POSITION);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    // Queries use the conjugate as the inverse, which holds only for unit quaternions, hence the
    // normalizing before storing.
    m_LocalRotation = NormalizeSafe(rotation);
    NotifyTransformChanged(CHANGED_ROTATION);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    // Has to follow every write of m_LocalScale: matrix building and the inverse transforms skip
    // the scale altogether when the kind is 0.
    ClassifyScale();
    // Scale also moves and turns what hangs below.
    NotifyTransformChanged(CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalRotation = NormalizeSafe(rotation);
    m_LocalPosition = position;
    m_LocalScale = scale;
    ClassifyScale();
    NotifyTransformChanged(CHANGED_POSITION | CHANGED_ROTATION | CHANGED_SCALE);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    // Degrees to radians (pi / 180); GetLocalEulerAngles() multiplies by the reciprocal, 180 / pi.
    SetLocalRotation(EulerToQuaternion(degrees * 0.017453294F));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    // Some setters store the rotation as given, so it is normalized here before the conversion.
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * 57.295776F;
}

// Stores the values as they are: no normalizing, no notification and no cache invalidation. A
// cached world matrix stays at the old values until the caller notifies or invalidates.
void Transform::SetLocalValuesInternal(const Vector3f& position, const Quaternionf& rotation,
                                       const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    m_LocalScale = scale;
    ClassifyScale();
}

void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    // Changes too small to matter set no pending bit, so the flush does not notify a whole subtree
    // for nothing. Differences are measured against the stored value, so slow drift still gets
    // through once it adds up.
    if (SqrMagnitude(position - m_LocalPosition) < kTransformEpsilon * kTransformEpsilon)
        return;
    m_LocalPosition = position;
    // The cached world matrix is left alone until the flush, whereas GetPosition() walks the local
    // values and sees the new position at once.
    m_PendingChangeMask |= CHANGED_POSITION;
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // q and -q are the same rotation.
    if (SqrMagnitude(rotation - m_LocalRotation) < kTransformEpsilon ||
        SqrMagnitude(rotation + m_LocalRotation) < kTransformEpsilon)
        return;
    m_LocalRotation = rotation;
    m_PendingChangeMask |= CHANGED_ROTATION;
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kTransformEpsilon * kTransformEpsilon)
        return;
    m_LocalScale = scale;
    ClassifyScale();
    m_PendingChangeMask |= CHANGED_SCALE;
}

void Transform::FlushPendingChanges()
{
    // Walks down until it meets a transform with pending bits and notifies from there. Pending
    // bits further below are merged and cleared by that same notification, so a child is not
    // notified a second time for them.
    if (m_PendingChangeMask != 0)
    {
        // Covers the subtree as well.
        NotifyTransformChanged(m_PendingChangeMask);
        return;
    }
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (child != nullptr)
            child->FlushPendingChanges();
    }
}

// World-space queries

Vector3f Transform::GetPosition() const
{
    // Climbs to the root, applying each parent's scale, then rotation, then position. With x = 1
    // under an unrotated parent at x = 5 with scale 2, the result is 1 * 2 + 5 = 7.
    Vector3f position = m_LocalPosition;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        position = RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position)) +
                   parent->m_LocalPosition;
    return position;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    // The parent's rotation goes on the left because it is applied after the child's. Scale is
    // ignored, so a mirroring parent does not show up in the result.
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        rotation = parent->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        position = RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position)) +
                   parent->m_LocalPosition;
        rotation = parent->m_LocalRotation * rotation;
    }
}

int Transform::GetPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    // Kinds are combined from this transform upward and passed through FinishScaleKind() once,
    // after the last parent.
    int kind = m_LocalScaleKind;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        position = RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position)) +
                   parent->m_LocalPosition;
        rotation = parent->m_LocalRotation * rotation;
        kind = CombineScaleKinds(kind, parent->m_LocalScaleKind);
    }
    return FinishScaleKind(kind);
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    // Starts at this transform, not its parent, because the point lies in this transform's own
    // space.
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        p = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p)) + t->m_LocalPosition;
    return p;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    Vector3f v = vector;
    // Like TransformPoint() without the positions: a vector is scaled and turned but not moved.
    // TransformDirection() leaves out the scale too, so it keeps the length.
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        v = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, v));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformPointLocal(const Vector3f& point) const
{
    // Undoes position, rotation and scale in the reverse of the order in which they were applied.
    Vector3f p = RotateVectorByQuat(Conjugate(m_LocalRotation), point - m_LocalPosition);
    if (m_LocalScaleKind != 0)
        p = Scale(p, InverseSafe(m_LocalScale));
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const Transform* parent = GetParent();
    // The recursion reaches the root first, so the point comes down one space at a time. For a
    // parent at x = 5 with scale 2, world x = 7 becomes (7 - 5) / 2 = 1.
    const Vector3f inParent = parent != nullptr ? parent->InverseTransformPoint(point) : point;
    return InverseTransformPointLocal(inParent);
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    const Transform* parent = GetParent();
    Vector3f v = parent != nullptr ? parent->InverseTransformVector(vector) : vector;
    v = RotateVectorByQuat(Conjugate(m_LocalRotation), v);
    if (m_LocalScaleKind != 0)
        v = Scale(v, InverseSafe(m_LocalScale));
    return v;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f world = RotationAndScale(m_LocalRotation, m_LocalScale);
    const Transform* parent = GetParent();
    if (parent == nullptr)
        return world;
    // The parent's matrix goes on the left. Multiplying full matrices keeps the shear that a
    // nonuniform parent scale and a rotated child produce together.
    Matrix3x3f result = parent->GetWorldRotationAndScale();
    result *= world;
    return result;
}

Vector3f Transform::GetLossyScale() const
{
    // Takes the world rotation out of the combined matrix and reads the diagonal. Any shear sits
    // off the diagonal and is dropped, so the result is exact only without it.
    Matrix3x3f unrotate;
    QuaternionToMatrix3x3(Conjugate(GetRotation()), unrotate);
    unrotate *= GetWorldRotationAndScale();
    return Vector3f(unrotate.Get(0, 0), unrotate.Get(1, 1), unrotate.Get(2, 2));
}

int Transform::GetLocalTRS(Matrix4x4f& matrix) const
{
    // Kind 0 means within 0.0001 of one on each axis, so a scale of 1.00005 is left out of the
    // matrix.
    if (m_LocalScaleKind != 0)
        matrix.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        matrix.SetTR(m_LocalPosition, m_LocalRotation);
    return m_LocalScaleKind;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f matrix;
    ComputeLocalToWorld(matrix);
    return matrix;
}

// Computes one world matrix with a plain loop, for chains deeper than the stack in
// ComputeLocalToWorld(). Only the cache of the starting transform is filled; the ancestors it
// passes stay uncached.
int Transform::ComputeLocalToWorldChain(Transform* from, Matrix4x4f& matrix)
{
    int kind = from->GetLocalTRS(matrix);
    Matrix4x4f product;
    for (Transform* ancestor = from->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        if (ancestor->m_WorldMatrixCacheValid)
        {
            // A cached matrix already contains everything above that ancestor, so the climb can
            // end here.
            MultiplyMatrices3x4(ancestor->m_WorldMatrixCache, matrix, product);
            matrix = product;
            kind = CombineScaleKinds(kind, ancestor->m_WorldScaleKind);
            break;
        }
        Matrix4x4f local;
        kind = CombineScaleKinds(kind, ancestor->GetLocalTRS(local));
        MultiplyMatrices3x4(local, matrix, product);
        matrix = product;
    }
    kind = FinishScaleKind(kind);
    from->m_WorldMatrixCache = matrix;
    from->m_WorldScaleKind = uint8_t(kind);
    from->m_WorldMatrixCacheValid = true;
    return kind;
}

// Collects the uncached transforms from here upward, then fills their caches from the top down, so
// siblings asked for later can start from a cached parent. With 40 uncached levels the stack takes
// 31, the 32nd goes to ComputeLocalToWorldChain(), and that climbs through the other 8.
int Transform::ComputeLocalToWorld(Matrix4x4f& matrix)
{
    if (m_WorldMatrixCacheValid)
    {
        matrix = m_WorldMatrixCache;
        return m_WorldScaleKind;
    }

    // Fixed stack, no allocation: deeper chains go through the chain computation above it.
    const int kStackSize = 31;
    Transform* stack[kStackSize];
    int count = 0;
    Transform* above = this;
    while (above != nullptr && !above->m_WorldMatrixCacheValid && count < kStackSize)
    {
        stack[count++] = above;
        above = above->GetParent();
    }

    const Matrix4x4f* parentMatrix = nullptr;
    Matrix4x4f chainMatrix;
    int parentKind = 0;
    // Null means the root is on the stack. Otherwise the transform above is either cached already
    // or the stack ran full, and the chain computation fills its cache first.
    if (above != nullptr)
    {
        if (!above->m_WorldMatrixCacheValid)
            ComputeLocalToWorldChain(above, chainMatrix);
        parentMatrix = &above->m_WorldMatrixCache;
        parentKind = above->m_WorldScaleKind;
    }

    for (int i = count - 1; i >= 0; --i)
    {
        Transform* t = stack[i];
        Matrix4x4f local;
        const int localKind = t->GetLocalTRS(local);
        int kind = localKind;
        if (parentMatrix != nullptr)
        {
            MultiplyMatrices3x4(*parentMatrix, local, t->m_WorldMatrixCache);
            kind = CombineScaleKinds(parentKind, localKind);
        }
        else
        {
            t->m_WorldMatrixCache = local;
        }
        // The finished kind is what gets cached, and it is the parent kind for the next transform
        // down.
        t->m_WorldScaleKind = uint8_t(FinishScaleKind(kind));
        t->m_WorldMatrixCacheValid = true;
        parentMatrix = &t->m_WorldMatrixCache;
        parentKind = t->m_WorldScaleKind;
    }

    // This transform was pushed first and so handled last; its cache is now filled.
    matrix = m_WorldMatrixCache;
    return m_WorldScaleKind;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleKind != 0)
    {
        const Vector3f inverse = InverseSafe(m_LocalScale);
        // Scaling the rows applies the inverse scale after the inverse rotation and translation,
        // so the fourth column has to be scaled as well. At x = 4 with scale 2, the row x - 4
        // becomes 0.5x - 2.
        for (int column = 0; column < 4; ++column)
        {
            m.Get(0, column) *= inverse.x;
            m.Get(1, column) *= inverse.y;
            m.Get(2, column) *= inverse.z;
        }
    }
    const Transform* parent = GetParent();
    if (parent != nullptr)
    {
        const Matrix4x4f parentWorldToLocal = parent->GetWorldToLocalMatrix();
        // A world point must pass through the parent's inverse first, which therefore stands on
        // the right.
        MultiplyMatrices3x4(m, parentWorldToLocal, m);
    }
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    // The position still reflects the parents' scales; only the matrix itself is free of scale.
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

// Uncached and const. Without nonuniform scale, world keeps its scale, scaleMatrix is identity and
// uniformScale is the product along the chain, such as 2 * 3 = 6. With it, world becomes rigid,
// scaleMatrix takes the rest and uniformScale is 1.
int Transform::ComputeWorldMatrixAndScale(Matrix4x4f& world, Matrix4x4f& scaleMatrix,
                                          float& uniformScale) const
{
    int kind = GetLocalTRS(world);
    uniformScale = m_LocalScale.x;
    Matrix4x4f product;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        Matrix4x4f local;
        kind = CombineScaleKinds(kind, ancestor->GetLocalTRS(local));
        uniformScale *= ancestor->m_LocalScale.x;
        MultiplyMatrices3x4(local, world, product);
        world = product;
    }
    kind = FinishScaleKind(kind);

    if (kind & SCALE_NONUNIFORM)
    {
        // Split into a rigid world matrix and the scale (and shear) left over in local space.
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        // Using the matrix's own position makes the translations cancel in the product below; the
        // zeroing after it removes rounding remains.
        position = world.GetPosition();
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        MultiplyMatrices3x4(inverse, world, scaleMatrix);
        scaleMatrix[12] = scaleMatrix[13] = scaleMatrix[14] = 0.0F;
        world.SetTR(position, rotation);
        uniformScale = 1.0F;
    }
    else
    {
        scaleMatrix.SetIdentity();
    }
    return kind;
}

// Uses the cached world matrix and, unlike ComputeWorldMatrixAndScale(), also puts a uniform scale
// into scaleMatrix.
int Transform::GetWorldScaleMatrix(Matrix4x4f& scaleMatrix)
{
    Matrix4x4f world;
    const int kind = ComputeLocalToWorld(world);
    if (kind & (SCALE_UNIFORM | SCALE_NONUNIFORM))
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        MultiplyMatrices3x4(inverse, world, scaleMatrix);
        scaleMatrix[12] = scaleMatrix[13] = scaleMatrix[14] = 0.0F;
    }
    else
    {
        scaleMatrix.SetIdentity();
    }
    return kind;
}

// World-space setters

void Transform::SetPosition(const Vector3f& position)
{
    const Transform* parent = GetParent();
    // If a parent's scale flattens an axis, the local value on it comes out as 0, so the requested
    // position cannot be reached along that axis.
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    NotifyTransformChanged(CHANGED_POSITION);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    // Solves parent * local = world for the local rotation. The result keeps whatever length the
    // input gives it.
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
    NotifyTransformChanged(CHANGED_ROTATION);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    m_LocalRotation =
        NormalizeSafe(parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation);
    NotifyTransformChanged(CHANGED_ROTATION);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    if (parent != nullptr)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(parent->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
    NotifyTransformChanged(CHANGED_POSITION | CHANGED_ROTATION);
}

void Transform::SetPositionAndRotationUnnormalized(const Vector3f& position, const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    if (parent != nullptr)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = Conjugate(parent->GetRotation()) * rotation;
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
    }
    NotifyTransformChanged(CHANGED_POSITION | CHANGED_ROTATION);
}

// The "without notification" setters send nothing, but the world matrices of the subtree are no
// longer current: the caches still go stale (and hasChanged is raised, as for every change).
void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position,
                                                          const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    if (parent != nullptr)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(parent->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
    // Pending bits are neither added nor cleared here, so a later flush does not report this move
    // either.
    InvalidateCache();
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    const Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    InvalidateCache();
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
    InvalidateCache();
}

Vector3f Transform::PositionToPlaceLocalPointAt(const Vector3f& localPoint, const Vector3f& target) const
{
    // Moves the position by the gap between target and the point's present place. At x = 10 with
    // scale 2, local x = 3 lies at 16; for target 20 the answer is 20 - 16 + 10 = 14, and 14 + 6 =
    // 20.
    return target - TransformPoint(localPoint) + GetPosition();
}

void Transform::PlaceLocalPointAt(const Vector3f& localPoint, const Vector3f& target)
{
    SetPosition(PositionToPlaceLocalPointAt(localPoint, target));
}

void Transform::RotateAroundLocal(const Vector3f& axis, float angle)
{
    // Rejects a zero axis, which cannot be normalized, and NaN as well, since the comparison is
    // negated.
    if (!(SqrMagnitude(axis) > kTransformEpsilon))
        return;
    const Vector3f unit = Normalize(axis);
    const float half = angle * 0.5F;
    const float s = std::sin(half);
    const Quaternionf delta(unit.x * s, unit.y * s, unit.z * s, std::cos(half));
    // With delta on the left, the axis is read in the parent's space. The angle is in radians: pi
    // gives s = 1 and w = 0, a half turn.
    m_LocalRotation = NormalizeSafe(delta * m_LocalRotation);
    NotifyTransformChanged(CHANGED_ROTATION);
}

void Transform::RotateAround(const Vector3f& axis, float angle)
{
    // The world axis is brought into this transform's own space, which is why delta is multiplied
    // on the right below.
    const Vector3f localAxis = InverseTransformDirection(axis);
    if (!(SqrMagnitude(localAxis) > kTransformEpsilon))
        return;
    const Vector3f unit = Normalize(localAxis);
    const float half = angle * 0.5F;
    const float s = std::sin(half);
    const Quaternionf delta(unit.x * s, unit.y * s, unit.z * s, std::cos(half));
    m_LocalRotation = NormalizeSafe(m_LocalRotation * delta);
    NotifyTransformChanged(CHANGED_ROTATION);
}

// Change notification

void Transform::NotifyTransformChanged(int mask)
{
    NotifyTransformChangedInternal(mask);
}

// Returns true if anything was dispatched in this subtree, including when this transform was
// destroyed on the way. The caller then has to check that it still exists itself before touching
// its members; on false no message was sent and the check is skipped.
bool Transform::NotifyTransformChangedInternal(int mask)
{
    const int changed = mask | m_PendingChangeMask;
    // State is settled before any message goes out: a receiver that reads this transform's matrix
    // gets a fresh one, and bits it adds are kept for the next notification.
    m_PendingChangeMask = 0;
    m_WorldMatrixCacheValid = false;
    m_HasChanged = true;

    const int selfID = GetInstanceID();
    // A transform being notified is alive: while no id leaves the map, it stays so.
    const uint32_t stamp = ObjectRemovalStamp();
    bool dispatched = false;
    if (m_SendsChangeMessage || (changed & CHANGED_PARENT))
    {
        Velto::GameObject* gameObject = GetGameObject();
        if (gameObject != nullptr)
        {
            dispatched = true;
            // Each step may reach a receiver (or a component woken by the activation walk) that
            // destroys this transform.
            if (m_SendsChangeMessage)
            {
                MessageData data = MessageData::FromInt(changed);
                gameObject->DispatchMessage(kOnTransformChanged, data);
                if (!ObjectStillExistsSince(stamp, selfID, this))
                    return true;
            }
            if (changed & (CHANGED_PARENT | CHANGED_SIBLING_ORDER))
            {
                gameObject->TransformParentHasChanged();
                if (!ObjectStillExistsSince(stamp, selfID, this))
                    return true;
                // Fetched again because the call above may have changed which game object this
                // transform belongs to.
                gameObject = GetGameObject();
                if (gameObject != nullptr)
                    gameObject->DispatchMessage(kOnTransformParentChanged);
            }
            if (!ObjectStillExistsSince(stamp, selfID, this))
                return true;
        }
    }

    // Everything below moved with this transform.
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        // Children also receive the bits that were pending here. The position bit is added because
        // turning or scaling a parent moves what hangs below it.
        if (child == nullptr || !child->NotifyTransformChangedInternal(changed | CHANGED_POSITION))
            continue;
        dispatched = true;
        if (!ObjectStillExistsSince(stamp, selfID, this))
            return true;
    }
    return dispatched;
}

void Transform::InvalidateCache()
{
    m_WorldMatrixCacheValid = false;
    m_HasChanged = true;
    // Goes on even below a transform that is already stale: ComputeLocalToWorldChain() can leave a
    // valid cache under uncached ancestors, and stopping early would keep that one out of date.
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (child != nullptr)
            child->InvalidateCache();
    }
}

// Visits this game object first, then the children depth first, handing the same data object on.
// If a child is destroyed during its own walk, only that branch ends and its siblings are still
// visited.
void Transform::DispatchMessageToHierarchy(const EngineMessageId& message, MessageData& data)
{
    const int selfID = GetInstanceID();
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr)
    {
        gameObject->DispatchMessage(message, data);
        // Receivers may destroy what the walk still has to visit.
        if (!ObjectStillExists(selfID, this))
            return;
    }
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
            continue;
        child->DispatchMessageToHierarchy(message, data);
        if (!ObjectStillExists(selfID, this))
            return;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)
