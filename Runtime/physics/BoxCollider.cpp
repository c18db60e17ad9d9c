/*
 * Keeps a box-shaped collision volume in step with its game object, holding size and center in
 * local space and giving the physics SDK scaled half extents. The two fields are the source of
 * truth and the shape may be absent: the setters then just store, and Create later builds from
 * what was stored. With a shape present, size and scale changes rewrite its dimensions, while a
 * center change goes through the path used for a moved transform.
 */
#include "Runtime/physics/BoxCollider.h"

#include <cmath>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"

namespace
{
// The local bounds of the game object's mesh, when it has one.
} // namespace

BoxCollider::BoxCollider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Size(1.0F, 1.0F, 1.0F), m_Center(0.0F, 0.0F, 0.0F)
{
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_Size = Vector3f(1.0F, 1.0F, 1.0F);
}

void BoxCollider::ResetFromContext()
{
    AABB bounds;
    if (GetMeshFilterLocalBounds(GetGameObject(), bounds))
    {
        // The bounds hold half sizes, so an extent of 0.5 becomes a size of 1.
        SetSize(bounds.m_Extent * 2.0F);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetSize(Vector3f(1.0F, 1.0F, 1.0F));
        SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
    }
}

void BoxCollider::OnLoaded(int loadMode)
{
    if (m_Shape != nullptr)
    {
        // The setters push only changes: force the stored values through.
        const Vector3f size = m_Size, center = m_Center;
        // A setter returns early on an equal value, so each field is first made to differ. Centers
        // can be negative, hence an offset from the current value instead of a fixed marker.
        m_Size = Vector3f(-1.0F, -1.0F, -1.0F);
        SetSize(size);
        m_Center = center + Vector3f(1.0F, 1.0F, 1.0F);
        SetCenter(center);
    }
    Super::OnLoaded(loadMode);
}

Vector3f BoxCollider::GetKitHalfExtents() const
{
    const Vector3f scale = GetScale();
    // Mirrored objects have negative scale, and fabs keeps the extents non-negative: size 2 at
    // scale -3 gives 3.
    return Vector3f(std::fabs(m_Size.x * scale.x * 0.5F), std::fabs(m_Size.y * scale.y * 0.5F),
                    std::fabs(m_Size.z * scale.z * 0.5F));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size.x == m_Size.x && size.y == m_Size.y && size.z == m_Size.z)
        return;
    // Must be stored before GetKitHalfExtents runs, since that reads m_Size.
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    const Vector3f half = GetKitHalfExtents();
    m_Shape->setDimensions(NxVec3(half.x, half.y, half.z));
    UpdateMassDistribution();
    RefreshCCDSkeleton();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y && center.z == m_Center.z)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}

void BoxCollider::GetOwnWorldPose(Quaternionf& rotation, Vector3f& position)
{
    Transform* transform = GetTransformPtr();
    rotation = transform->GetRotation();
    // The center passes through the full transform, so the offset turns with the object.
    position = transform->TransformPoint(m_Center);
}

void BoxCollider::Create(Velto::Component* ignoredRigidbody)
{
    Cleanup();
    NxBoxShapeDesc desc;
    const Vector3f half = GetKitHalfExtents();
    desc.dimensions = NxVec3(half.x, half.y, half.z);
    FinalizeCreate(desc, true, ignoredRigidbody);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    const Vector3f half = GetKitHalfExtents();
    m_Shape->setDimensions(NxVec3(half.x, half.y, half.z));
    RefreshCCDSkeleton();
}

void BoxCollider::TransformChanged(int mask)
{
    Super::TransformChanged(mask);
    FollowShapeTransform(mask);
}

NxCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    const Vector3f h = GetKitHalfExtents() * scale;
    // The index encodes the corner: add 4 for negative x, 2 for positive y, 1 for positive z.
    // Corner 6 is therefore (-x, +y, -z), and the triangles below, two per face, depend on this
    // order.
    const float points[8][3] = {{h.x, -h.y, -h.z},  {h.x, -h.y, h.z},  {h.x, h.y, -h.z},  {h.x, h.y, h.z},
                                {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}};
    const uint32_t triangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {3, 7, 6}, {3, 6, 2}, {1, 5, 7}, {1, 7, 3},
                                       {4, 6, 7}, {4, 7, 5}, {1, 0, 4}, {5, 1, 4}, {4, 0, 2}, {4, 2, 6}};
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = 8;
    mesh.numTriangles = 12;
    // Three 4-byte values per point and per triangle.
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 12;
    mesh.points = points;
    mesh.triangles = triangles;
    return sdk->createCCDSkeleton(mesh);
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    // The shape itself is not transferred, which is why OnLoaded pushes these values into an
    // existing one.
    transfer.Transfer(m_Size, "m_Size", 2048);
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
