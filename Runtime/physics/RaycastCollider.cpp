/*
 * Models a ray as a very thin swept capsule that starts at a local centre point and runs down the
 * object's y axis. Centre and length are the stored state, and the kit shape is derived from them.
 * Create builds that shape, and later edits, loads and transform changes push a new height or pose
 * into it if it exists. The file ends with a separate helper that turns a hit on a mesh triangle
 * into a texture coordinate.
 */
#include "Runtime/physics/RaycastCollider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/VertexData.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/MeshCollider.h"
#include "Runtime/physics/PhysicsManager.h"

namespace
{
// Serves both as the smallest capsule height and as the radius of a non-trigger, so changing it
// affects both.
const float kMinLength = 0.00001F;
const float kTriggerRadius = 0.05F;

} // namespace

RaycastCollider::RaycastCollider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Center(0.0F, 0.0F, 0.0F), m_Length(1.0F)
{
}

void RaycastCollider::Reset()
{
    // The fields are assigned directly here, so unlike the setters these lines leave an existing
    // shape as it is.
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_Length = 1.0F;
}

void RaycastCollider::ResetFromContext()
{
    AABB bounds;
    if (GetMeshFilterLocalBounds(GetGameObject(), bounds))
    {
        SetLength(bounds.m_Extent.y);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetLength(1.0F);
        SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
    }
}

void RaycastCollider::OnLoaded(int loadMode)
{
    // Loading can change the fields without going through the setters, so an existing shape gets
    // its height and pose again.
    if (m_Shape != nullptr)
    {
        m_Shape->setHeight(GetScaledLength());
        TransformChanged(3);
    }
    Super::OnLoaded(loadMode);
}

float RaycastCollider::GetScaledLength() const
{
    // A mirrored scale still gives a positive height: length 2 with y scale -1.5 gives 3. A zero
    // length or scale gives 0.00001 instead of a degenerate capsule.
    return std::max(std::fabs(m_Length * GetScale().y), kMinLength);
}

void RaycastCollider::SetLength(float length)
{
    if (length == m_Length)
        return;
    m_Length = length;
    if (m_Shape != nullptr)
        m_Shape->setHeight(GetScaledLength());
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y && center.z == m_Center.z)
        return;
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(3);
}

// A capsule is placed by its middle, hence the shift of half a length. With centre 0 and length 1
// the middle is at y = -0.5, so the ray covers 0 down to -1 in local space.
void RaycastCollider::GetOwnWorldPose(Quaternionf& rotation, Vector3f& position)
{
    Transform* transform = GetTransformPtr();
    // The offset uses the unscaled length; TransformPoint applies the scale.
    position = transform->TransformPoint(Vector3f(m_Center.x, m_Center.y - 0.5F * m_Length, m_Center.z));
    // Half a turn about x: the capsule's y axis points down the object's.
    rotation = transform->GetRotation() * Quaternionf(1.0F, 0.0F, 0.0F, 0.0F);
}

void RaycastCollider::Create(Velto::Component* ignoredRigidbody)
{
    Cleanup();
    NxCapsuleShapeDesc desc;
    // The trigger state is read only at this point; the update methods below change height and
    // pose but not the radius.
    desc.radius = m_IsTrigger ? kTriggerRadius : kMinLength;
    desc.height = GetScaledLength();
    desc.flags = NX_SWEPT_SHAPE;
    FinalizeCreate(desc, true, ignoredRigidbody);
}

void RaycastCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setHeight(GetScaledLength());
}

void RaycastCollider::TransformChanged(int mask)
{
    if (m_Shape == nullptr)
        return;
    Velto::Component* body = GetAttachedRigidbody();
    Transform* own = GetTransformPtr();
    // With a rigidbody, only the shape's pose relative to that body is set, because moving the
    // actor would move the whole body. Without one, the actor itself is placed in the world.
    if (body != nullptr)
    {
        Velto::GameObject* bodyObject = body->GetGameObject();
        Matrix4x4f pose;
        if (own != nullptr && bodyObject != nullptr && bodyObject->GetTransform() != nullptr &&
            GetRelativeToParentPose(*own, *bodyObject->GetTransform(), pose))
            m_Shape->setLocalPose(ToKitPose(pose));
    }
    else if (own != nullptr)
    {
        Quaternionf rotation;
        Vector3f position;
        GetOwnWorldPose(rotation, position);
        NxActor& actor = m_Shape->getActor();
        actor.setGlobalPosition(NxVec3(position.x, position.y, position.z));
        actor.setGlobalOrientationQuat(NxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
    }
    // The pose is refreshed whatever the mask holds; the scale bit only adds the height update.
    if (mask & kChangeScale)
        ScaleChanged();
}

template <class TransferFunction> void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Length, "m_Length");
}
IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)

Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& barycentric, const Vector3f&,
                                  uint32_t triangle, int textureCoordinateSet)
{
    MeshCollider* meshCollider = DynamicObjectCast<MeshCollider>(collider);
    Mesh* mesh = meshCollider != nullptr ? static_cast<Mesh*>(meshCollider->GetSharedMesh()) : nullptr;
    uint32_t indices[3];
    if (mesh == nullptr || !mesh->GetTriangle(triangle, indices))
        return Vector2f(0.0F, 0.0F);
    const uint32_t channels = mesh->GetChannelMask();
    int set = -1;
    // Set 1 is used only if requested and present. Every other request falls back to set 0, and a
    // mesh with neither yields (0, 0).
    if (textureCoordinateSet == 1 && (channels & kVertexChannelTexCoord1Mask) != 0)
        set = 1;
    else if ((channels & kVertexChannelTexCoord0Mask) != 0)
        set = 0;
    const uint32_t count = mesh->GetVertexCount();
    if (set < 0 || indices[0] >= count || indices[1] >= count || indices[2] >= count)
        return Vector2f(0.0F, 0.0F);
    // Copies the UVs of the whole mesh on each call, so the cost grows with the vertex count, not
    // with the one triangle needed.
    std::vector<Vector2f> uv(count);
    mesh->GetUV(set, uv.data());
    const float u = barycentric.x, v = barycentric.y;
    // x weights the second corner, y the third, and the first gets the rest: (0.25, 0.5) gives
    // weights 0.25, 0.25 and 0.5.
    return uv[indices[0]] * (1.0F - u - v) + uv[indices[1]] * u + uv[indices[2]] * v;
}
