/*
 * Keeps a kit sphere shape in step with a local radius and centre and with the transform's scale.
 * Setters store the value first and touch the shape only if one exists, while Create builds the
 * shape from whatever is stored. Every radius sent to the kit comes from GetScaledRadius, and the
 * centre reaches it through the pose.
 */
#include "Runtime/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"

namespace
{
const float kMinLength = 0.00001F;

} // namespace

SphereCollider::SphereCollider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Radius(0.5F), m_Center(0.0F, 0.0F, 0.0F)
{
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

// Fits the sphere to the largest half extent of the mesh bounds: extents of (1, 2, 0.5) give
// radius 2. Going through the setters also updates a live shape.
void SphereCollider::ResetFromContext()
{
    AABB bounds;
    if (GetMeshFilterLocalBounds(GetGameObject(), bounds))
    {
        SetRadius(std::max(bounds.m_Extent.x, std::max(bounds.m_Extent.y, bounds.m_Extent.z)));
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5F);
        SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
    }
}

void SphereCollider::OnLoaded(int loadMode)
{
    // Transfer writes the fields without the setters, so an existing shape has to be brought up to
    // date here.
    if (m_Shape != nullptr)
    {
        m_Shape->setRadius(GetScaledRadius());
        TransformChanged(int(0x80000003u));
    }
    Super::OnLoaded(loadMode);
}

// A sphere cannot stretch per axis, so the largest absolute axis counts: radius 0.5 under scale
// (1, -3, 2) gives 1.5. The lower limit keeps a zero radius or scale from producing an empty
// shape.
float SphereCollider::GetScaledRadius() const
{
    const Vector3f s = GetScale();
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    return std::max(std::fabs(m_Radius * largest), kMinLength);
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    UpdateMassDistribution();
    RefreshCCDSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y && center.z == m_Center.z)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}

// The centre is a local point, so it passes through the whole transform, scale included.
void SphereCollider::GetOwnWorldPose(Quaternionf& rotation, Vector3f& position)
{
    Transform* transform = GetTransformPtr();
    rotation = transform->GetRotation();
    position = transform->TransformPoint(m_Center);
}

AABB SphereCollider::GetBounds()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return Super::GetBounds();
    // Rotation does not change a sphere's extent, so the box is the scaled radius on each axis
    // about the world centre.
    const float r = GetScaledRadius();
    return AABB(transform->TransformPoint(m_Center), Vector3f(r, r, r));
}

void SphereCollider::Create(Velto::Component* ignoredRigidbody)
{
    Cleanup();
    NxSphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    FinalizeCreate(desc, true, ignoredRigidbody);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    RefreshCCDSkeleton();
}

void SphereCollider::TransformChanged(int mask)
{
    Super::TransformChanged(mask);
    FollowShapeTransform(mask);
}

NxCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    // Points 0 and 5 are the bottom and top tips and 1 to 4 the ring between them. Each triangle
    // is wound so its normal faces outward, which any reordering must keep. With a scaled radius
    // of 0.5 and a scale of 0.8 the tips lie 0.4 from the middle.
    const float a = GetScaledRadius() * scale;
    const float points[6][3] = {{0, -a, 0}, {-a, 0, 0}, {0, 0, -a}, {a, 0, 0}, {0, 0, a}, {0, a, 0}};
    const uint32_t triangles[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                      {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = 6;
    mesh.numTriangles = 8;
    mesh.points = points;
    mesh.triangles = triangles;
    return sdk->createCCDSkeleton(mesh);
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
