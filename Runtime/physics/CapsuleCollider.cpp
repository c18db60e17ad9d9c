/*
 * Turns a radius, height, direction and centre, combined with the transform's scale and pose, into
 * the physics kit's capsule, whose own axis is Y. The size setters store a value first and then,
 * when a shape exists, push the derived kit sizes to it; without a shape the stored value waits
 * for Create. Scale changes resize the shape, while centre and direction changes go through
 * TransformChanged as pose changes. GetOwnWorldPose supplies the pose that GetBounds and
 * FetchPoseFromTransform use.
 */
#include "Runtime/physics/CapsuleCollider.h"

#include <algorithm>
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
// Floor for kit sizes, so that a zero scale or a radius that uses up the whole height still gives
// a positive length.
const float kMinLength = 0.00001F;
const float kHalfSqrt2 = 0.70710678F;

} // namespace

CapsuleCollider::CapsuleCollider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Radius(0.5F), m_Height(1.0F), m_Direction(1),
      m_Center(0.0F, 0.0F, 0.0F)
{
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Height = 1.0F;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_Direction = 1;
}

void CapsuleCollider::ResetFromContext()
{
    AABB bounds;
    // Fits the capsule to the mesh as if it stood along Y; extents are half sizes, so (0.5, 1,
    // 0.25) gives radius 0.5 and height 2.
    if (GetMeshFilterLocalBounds(GetGameObject(), bounds))
    {
        const Vector3f extent = bounds.m_Extent;
        SetRadius(std::max(extent.x, extent.z));
        SetHeight(2.0F * extent.y);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5F);
        SetHeight(1.0F);
        SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
    }
}

void CapsuleCollider::OnLoaded(int loadMode)
{
    if (m_Shape != nullptr)
    {
        // Push the stored values through the setters, which act only on changes.
        const float radius = m_Radius, height = m_Height;
        const Vector3f center = m_Center;
        // A value that differs from the stored one gets the setter past its equality test; without
        // it the shape would keep its old size.
        m_Radius = -1.0F;
        SetRadius(radius);
        m_Height = -1.0F;
        SetHeight(height);
        m_Center = center + Vector3f(1.0F, 1.0F, 1.0F);
        SetCenter(center);
        TransformChanged(kChangeOwnDimensions);
    }
    Super::OnLoaded(loadMode);
}

float CapsuleCollider::GetKitRadius() const
{
    const Vector3f scale = GetScale();
    const float scaled = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    return std::max(kMinLength, scaled);
}

float CapsuleCollider::GetKitHeight() const
{
    // Takes both end caps off the full height: height 3 and radius 0.5 at scale 1 give 3 - 1 = 2.
    // With the default height 1 and radius 0.5 nothing is left, so the floor makes the shape
    // nearly a sphere.
    const Vector3f scale = GetScale();
    const float scaledRadius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float scaledHeight = std::max(kMinLength, std::fabs(m_Height * scale.y));
    return std::max(kMinLength, scaledHeight - 2.0F * scaledRadius);
}

Quaternionf CapsuleCollider::GetCapsuleWorldRotation() const
{
    Transform* transform = GetTransformPtr();
    const Quaternionf world = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    Quaternionf turn;
    if (m_Direction == 0)
        turn = Quaternionf(0.0F, 0.0F, kHalfSqrt2, kHalfSqrt2); // a quarter turn about Z
    else if (m_Direction == 2)
        turn = Quaternionf(kHalfSqrt2, 0.0F, 0.0F, kHalfSqrt2); // a quarter turn about X
    else
        turn = Quaternionf(1.0F, 0.0F, 0.0F, 0.0F); // a half turn about X: still along Y
    // The turn is applied first, in the object's own space, and then the object's rotation; the
    // reverse order would turn about world axes.
    return world * turn;
}

void CapsuleCollider::GetOwnWorldPose(Quaternionf& rotation, Vector3f& position)
{
    Transform* transform = GetTransformPtr();
    rotation = GetCapsuleWorldRotation();
    position = transform->TransformPoint(m_Center);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    // The kit height leaves out the end caps, so it changes with the radius.
    m_Shape->setRadius(GetKitRadius());
    m_Shape->setHeight(GetKitHeight());
    UpdateMassDistribution();
    RefreshCCDSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    m_Shape->setHeight(GetKitHeight());
    UpdateMassDistribution();
    RefreshCCDSkeleton();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y && center.z == m_Center.z)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(int(0x80000003u));
}

void CapsuleCollider::SetDirection(int direction)
{
    if (direction == m_Direction)
        return;
    m_Direction = direction;
    // The direction affects the pose alone; kit radius and height do not depend on it, so neither
    // is set again.
    TransformChanged(kChangeOwnDimensions);
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    Quaternionf rotation;
    Vector3f position;
    GetOwnWorldPose(rotation, position);
    Matrix4x4f pose;
    pose.SetTR(position, rotation);
    const float half = GetKitHeight() * 0.5F;
    // The cap centres in world space; the box around both, widened by the radius, holds the
    // capsule. A kit height of 1 and radius 0.5 along world X at the origin give centres at x =
    // -0.5 and 0.5 and half sizes (1, 0.5, 0.5).
    const Vector3f a = pose.MultiplyPoint3(Vector3f(0.0F, half, 0.0F));
    const Vector3f b = pose.MultiplyPoint3(Vector3f(0.0F, -half, 0.0F));
    const float r = GetKitRadius();
    const Vector3f lo(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r);
    const Vector3f hi(std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r);
    return AABB((lo + hi) * 0.5F, (hi - lo) * 0.5F);
}

void CapsuleCollider::Create(Velto::Component* ignoredRigidbody)
{
    Cleanup();
    NxCapsuleShapeDesc desc;
    desc.radius = GetKitRadius();
    desc.height = GetKitHeight();
    FinalizeCreate(desc, true, ignoredRigidbody);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetKitRadius());
    m_Shape->setHeight(GetKitHeight());
    RefreshCCDSkeleton();
}

void CapsuleCollider::TransformChanged(int mask)
{
    Super::TransformChanged(mask);
    FollowShapeTransform(mask);
}

void CapsuleCollider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    Quaternionf rotation;
    Vector3f position;
    GetOwnWorldPose(rotation, position);
    NxActor& actor = m_Shape->getActor();
    // Moves the whole actor rather than the shape within it, so other shapes on the same actor
    // would move along.
    actor.setGlobalPosition(NxVec3(position.x, position.y, position.z));
    actor.setGlobalOrientationQuat(NxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
}

NxCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    const float a = scale * GetKitRadius();
    const float c = scale * GetKitHeight();
    // A coarse hull around Y: a lower tip, a ring of four points, an upper ring and an upper tip.
    // The triangles index them in this order: four at the lower tip, eight between the rings, four
    // at the upper tip.
    const float points[10][3] = {{0, -a - c, 0}, {-a, -c, 0}, {0, -c, -a}, {a, -c, 0}, {0, -c, a},
                                 {-a, c, 0},     {0, c, -a},  {a, c, 0},   {0, c, a},  {0, c + a, 0}};
    const uint32_t triangles[16][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 5, 6}, {1, 6, 2},
                                       {2, 6, 7}, {2, 7, 3}, {3, 7, 8}, {3, 8, 4}, {4, 8, 5}, {4, 5, 1},
                                       {9, 6, 5}, {9, 7, 6}, {9, 8, 7}, {9, 5, 8}};
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = 10;
    mesh.numTriangles = 16;
    // The description points at the two local arrays, so they must stay alive until the skeleton
    // is created.
    mesh.points = points;
    mesh.triangles = triangles;
    return sdk->createCCDSkeleton(mesh);
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)
