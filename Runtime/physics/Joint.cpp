/*
 * Turns anchors, axis and break limits into a kit descriptor and guards the pointer to the
 * resulting kit joint. SetupJointDesc must run before ApplyOrCreate: it releases a joint whose
 * actors have changed, and ApplyOrCreate then loads the descriptor into a surviving joint or
 * creates a new one. The kit can drop a joint by itself, so code here asks GetKitJoint before
 * touching m_Joint. Frame setters store their value and leave the kit side to the subclass's
 * UpdateJointFrames.
 */
#include "Runtime/physics/Joint.h"

#include <cmath>
#include <limits>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"

namespace
{
const float kKitPi = 3.1415927F;
const float kInfinity = std::numeric_limits<float>::infinity();

Rigidbody* OwnRigidbody(Velto::GameObject* gameObject)
{
    return gameObject != nullptr
               ? DynamicObjectCast<Rigidbody>(gameObject->FindComponentOfClass(kClassIDRigidbody))
               : nullptr;
}

Transform* TransformOf(Rigidbody* body)
{
    Velto::GameObject* gameObject = body != nullptr ? body->GetGameObject() : nullptr;
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

// The actor of a body, created in the main scene and posed from its transform.
NxActor* CurrentActor(Rigidbody& body)
{
    // The joint frames are computed from transforms, so the actor must stand where its transform
    // does; an outdated pose would join the bodies at the wrong offset.
    body.CreateActor(true);
    if (body.GetKitActor() != nullptr)
        body.SyncPoseFromTransform();
    return body.GetKitActor();
}
} // namespace

// For 180 degrees: 180 / 360 * 2 * pi = 3.1415927.
float JointDegreesToRadians(float degrees)
{
    return degrees / 360.0F * 2.0F * kKitPi;
}

float JointRadiansToDegrees(float radians)
{
    return radians * 0.5F / kKitPi * 360.0F;
}

// Only +infinity, the default of both break values, is replaced; other values pass through
// unchanged.
float JointBreakValueForKit(float value)
{
    return value == kInfinity ? kPhysicsInfinity : value;
}

Joint::Joint(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Joint(nullptr), m_AutoConfigureConnectedAnchor(true),
      m_Anchor(0.0F, 0.0F, 0.0F), m_ConnectedAnchor(0.0F, 0.0F, 0.0F), m_Axis(1.0F, 0.0F, 0.0F),
      m_FramesInitialized(false), m_BreakForce(kInfinity), m_BreakTorque(kInfinity), m_EnableCollision(false)
{
}

Joint::~Joint()
{
    ReleaseKitJoint();
}

// Activation and later reloads both end up here. An active object gets its joint built or updated,
// and an inactive one must not keep a kit joint.
void Joint::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Rigidbody* connected = m_ConnectedBody;
    // A joint needs two different sides, so a connection to the object's own body is dropped and
    // the joint ties to the world instead.
    if (connected != nullptr && connected == OwnRigidbody(GetGameObject()))
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0.0F, 0.0F, 0.0F);
    AABB bounds;
    // Puts the anchor at the top of the object's local bounds: a centre y of 0.5 and an extent y
    // of 1 give (0, 1.5, 0). Without bounds it stays at the origin.
    if (Velto::GameObject* gameObject = GetGameObject())
        if (GetGameObjectLocalBounds(*gameObject, bounds))
            m_Anchor = Vector3f(0.0F, bounds.m_Center.y + bounds.m_Extent.y, 0.0F);
    m_ConnectedAnchor = Vector3f(0.0F, 0.0F, 0.0F);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0F, 0.0F, 0.0F);
}

void Joint::Deactivate(int operation)
{
    Super::Deactivate(operation);
    ReleaseKitJoint();
}

Transform* Joint::GetOwnTransform() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

bool Joint::HasLiveJoint()
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetKitJoint() != nullptr;
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    UpdateJointFrames(kFrameAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateJointFrames(kFrameAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    UpdateJointFrames(kFrameAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    UpdateJointFrames(kFrameAll);
}

// The base only stores the value; it enters the descriptor at the next SetupJointDesc.
void Joint::SetEnableCollision(bool enable)
{
    m_EnableCollision = enable;
}

Rigidbody* Joint::GetConnectedBody() const
{
    return m_ConnectedBody;
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body != m_ConnectedBody)
        m_ConnectedBody = body;
    Velto::GameObject* gameObject = GetGameObject();
    // Runs even when the body is unchanged. SetupJointDesc decides from the actors whether the old
    // kit joint can stay.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes force and torque as a pair, so the unchanged one is sent along.
    if (GetKitJoint() != nullptr)
        m_Joint->setBreakable(JointBreakValueForKit(m_BreakForce), JointBreakValueForKit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (GetKitJoint() != nullptr)
        m_Joint->setBreakable(JointBreakValueForKit(m_BreakForce), JointBreakValueForKit(m_BreakTorque));
}

void Joint::CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Transform* transform = GetOwnTransform();
    Vector3f localAxis = m_Axis;
    // An axis shorter than about 0.003 has no usable direction, so the x axis stands in for it.
    if (SqrMagnitude(localAxis) < 1e-5F)
        localAxis = Vector3f(1.0F, 0.0F, 0.0F);
    // The normal only has to be perpendicular to the axis. Axis (1, 0, 0) with anchor (0, 1, 0)
    // gives (0, 0, 1). An anchor at the origin or along the axis gives a zero vector, which leaves
    // the choice to OrthoNormalize.
    Vector3f localNormal = Cross(localAxis, m_Anchor);
    OrthoNormalize(localAxis, localNormal);
    if (transform == nullptr)
    {
        anchor = m_Anchor;
        axis = localAxis;
        normal = localNormal;
        return;
    }
    anchor = transform->TransformPoint(m_Anchor);
    axis = transform->TransformDirection(localAxis);
    normal = transform->TransformDirection(localNormal);
}

// With auto-configure, both anchors are made to meet at one world point: if the own anchor lies at
// (2, 1, 0) and an unrotated, unscaled connected body at (5, 0, 0), (-3, 1, 0) is stored.
// Otherwise the stored anchor is read in the connected body's space, or as a world point when
// there is none.
Vector3f Joint::CalculateConnectedAnchor(bool autoConfigure)
{
    Transform* connected = TransformOf(m_ConnectedBody);
    if (autoConfigure)
    {
        Transform* own = GetOwnTransform();
        const Vector3f world = own != nullptr ? own->TransformPoint(m_Anchor) : m_Anchor;
        if (connected == nullptr)
        {
            m_ConnectedAnchor = world;
            return world;
        }
        m_ConnectedAnchor = connected->InverseTransformPoint(world);
        return connected->TransformPoint(m_ConnectedAnchor);
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::SetupLocalFrames(NxJointDesc& desc, int flags)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalJointFrame(anchor, axis, normal);
    // Computed whatever the flags say, so with auto-configure on, even an axes-only update
    // refreshes m_ConnectedAnchor.
    const Vector3f connectedAnchor = CalculateConnectedAnchor(m_AutoConfigureConnectedAnchor);
    if (Transform* own = GetOwnTransform())
    {
        // Only the rotation is undone, not the scale, because kit actors have no scale. With a
        // scale of 2, a local anchor of (0, 1, 0) becomes (0, 2, 0) for the kit.
        if (flags & kFrameAnchors)
            desc.localAnchor[0] = ToNxVec(own->InverseTransformDirection(anchor - own->GetPosition()));
        if (flags & kFrameAxes)
        {
            desc.localNormal[0] = ToNxVec(own->InverseTransformDirection(normal));
            desc.localAxis[0] = ToNxVec(own->InverseTransformDirection(axis));
        }
    }
    // A connected body counts only while it has an actor in the joint: one on an inactive object
    // leaves the world on the other side, in world space.
    Transform* connected = desc.actor[1] != nullptr ? TransformOf(m_ConnectedBody) : nullptr;
    if (connected != nullptr)
    {
        if (flags & kFrameAnchors)
            desc.localAnchor[1] =
                ToNxVec(connected->InverseTransformDirection(connectedAnchor - connected->GetPosition()));
        if (flags & kFrameAxes)
        {
            desc.localAxis[1] = ToNxVec(connected->InverseTransformDirection(axis));
            desc.localNormal[1] = ToNxVec(connected->InverseTransformDirection(normal));
        }
        return;
    }
    // The world has no transform to undo, so the world-space values are used directly.
    if (flags & kFrameAnchors)
        desc.localAnchor[1] = ToNxVec(connectedAnchor);
    if (flags & kFrameAxes)
    {
        desc.localAxis[1] = ToNxVec(axis);
        desc.localNormal[1] = ToNxVec(normal);
    }
}

void Joint::SetupJointDesc(NxJointDesc& desc, int firstIndex)
{
    const int other = 1 - firstIndex;
    desc.maxForce = JointBreakValueForKit(m_BreakForce);
    desc.maxTorque = JointBreakValueForKit(m_BreakTorque);
    // GetKitJoint compares this pointer to tell its own joint from another one.
    desc.userData = this;
    desc.jointFlags = m_EnableCollision ? (desc.jointFlags | NX_JF_COLLISION_ENABLED)
                                        : (desc.jointFlags & ~uint32_t(NX_JF_COLLISION_ENABLED));
    bool ownChanged = false;
    // Without a body of its own the joint has nothing to hold: the descriptor keeps no actor and
    // the kit refuses it.
    if (Rigidbody* own = OwnRigidbody(GetGameObject()))
    {
        NxActor* actor = CurrentActor(*own);
        if (desc.actor[firstIndex] != actor)
        {
            desc.actor[firstIndex] = actor;
            ownChanged = true;
        }
    }
    NxActor* connectedActor = nullptr;
    Rigidbody* connected = m_ConnectedBody;
    // A connected body on an inactive object gives no actor, which ties the joint to the world
    // until the body is active and the joint is set up again.
    if (connected != nullptr && connected->GetGameObject() != nullptr &&
        connected->GetGameObject()->IsActiveInHierarchy())
        connectedActor = CurrentActor(*connected);
    // A joint whose actors differ is released instead of reloaded, so that ApplyOrCreate makes a
    // new one for the right pair.
    if (desc.actor[other] != connectedActor)
    {
        desc.actor[other] = connectedActor;
        ReleaseKitJoint();
    }
    else if (ownChanged)
        ReleaseKitJoint();
    // A surviving joint keeps its frames: recomputing them would take the bodies' present poses as
    // the new rest pose. This step must follow the actor assignments, since SetupLocalFrames looks
    // at desc.actor[1].
    if (!m_FramesInitialized || GetKitJoint() == nullptr)
    {
        SetupLocalFrames(desc, kFrameAll);
        m_FramesInitialized = true;
    }
}

void Joint::ApplyOrCreate(const NxJointDesc& desc)
{
    if (GetKitJoint() != nullptr)
    {
        m_Joint->loadFromDesc(desc);
        return;
    }
    // Without a scene no joint is made and m_Joint stays null; a later Create can try again.
    if (NxScene* scene = GetPhysicsScene())
        m_Joint = scene->createJoint(desc);
}

void Joint::ReleaseKitJoint()
{
    // A non-null result means that the scene exists and still lists the joint, so a joint the kit
    // already dropped is not released twice.
    if (GetKitJoint() != nullptr)
        GetPhysicsScene()->releaseJoint(*m_Joint);
    m_Joint = nullptr;
}

NxJoint* Joint::GetKitJoint() const
{
    if (m_Joint == nullptr)
        return nullptr;
    NxScene* scene = GetPhysicsScene();
    // The order matters: hasJoint only looks the pointer up, so userData is not read from a freed
    // joint. The userData test catches a new joint of another component at the same address.
    // Clearing m_Joint in this const method is why it is mutable.
    if (scene == nullptr || !scene->hasJoint(m_Joint) || m_Joint->userData != this)
        m_Joint = nullptr;
    return m_Joint;
}

// The joint's own fields are left out here; subclasses place them in their layout with
// TransferBodyAndAnchor and TransferBreakTail.
template <class TransferFunction> void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(Joint)

// The concrete joints in their own files run the base's routine.
template void Joint::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
// The template body is visible in this file alone, so a transfer type without a line here would
// fail to link for subclasses elsewhere.
template void Joint::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Joint::Transfer<ReferenceRemapTransfer>(ReferenceRemapTransfer&);
template void Joint::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
