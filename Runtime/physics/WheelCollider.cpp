/*
 * Maintains a kit wheel shape with suspension, tyre curves, torques and steering on the body it is
 * attached to. Each setter stores its value, pushes it to the shape if there is one and wakes the
 * body. Create builds a shape from all the stored values, and OnLoaded pushes the serialized ones
 * again after loading. Contact and axle speed are read straight from the shape, so without one the
 * wheel reports no ground and no rotation.
 */
#include "Runtime/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"

namespace
{
const float kMinLength = 0.00001F;
const float kKitPi = 3.1415927F;
// The scene's frictionless material: the tyre curves give the friction.
const uint16_t kWheelMaterialIndex = 2;

// Tyre force peaks at 20000 for a slip of 1 and settles at half of that from a slip of 2.
WheelFrictionCurve DefaultCurve()
{
    WheelFrictionCurve curve;
    curve.extremumSlip = 1.0F;
    curve.extremumValue = 20000.0F;
    curve.asymptoteSlip = 2.0F;
    curve.asymptoteValue = 10000.0F;
    curve.stiffnessFactor = 1.0F;
    return curve;
}

// Exact comparison: it only serves to skip updates that change nothing.
bool SameSpring(const JointSpring& a, const JointSpring& b)
{
    return a.spring == b.spring && a.damper == b.damper && a.targetPosition == b.targetPosition;
}

NxSpringDesc ToKitSuspension(const JointSpring& spring)
{
    NxSpringDesc desc;
    desc.spring = spring.spring;
    desc.damper = spring.damper;
    desc.targetValue = spring.targetPosition;
    return desc;
}
} // namespace

NxTireFunctionDesc ToKitTireFunction(const WheelFrictionCurve& curve)
{
    NxTireFunctionDesc desc;
    desc.extremumSlip = curve.extremumSlip;
    desc.extremumValue = curve.extremumValue;
    desc.asymptoteSlip = curve.asymptoteSlip;
    desc.asymptoteValue = curve.asymptoteValue;
    desc.stiffnessFactor = curve.stiffnessFactor;
    return desc;
}

WheelCollider::WheelCollider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Center(0.0F, 0.0F, 0.0F), m_Radius(1.0F), m_SuspensionDistance(0.1F),
      m_Mass(1.0F), m_MotorTorque(0.0F), m_BrakeTorque(0.0F), m_SteerAngle(0.0F)
{
    m_SuspensionSpring.spring = 1.0F;
}

WheelCollider::~WheelCollider() {}

// Torques and steering angle are left alone, and a live shape is not updated here.
void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_SuspensionSpring = JointSpring();
    m_SuspensionSpring.spring = 1.0F;
    m_ForwardFriction = DefaultCurve();
    m_SidewaysFriction = DefaultCurve();
    m_Radius = 1.0F;
    m_SuspensionDistance = 0.1F;
    m_Mass = 1.0F;
}

void WheelCollider::ResetFromContext()
{
    AABB bounds;
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && GetGameObjectLocalBounds(*gameObject, bounds))
    {
        // The half height of the bounds becomes the radius and a tenth of it the suspension
        // travel: 0.4 gives 0.4 and 0.04.
        SetCenter(bounds.m_Center);
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(bounds.m_Extent.y * 0.1F);
    }
    else
    {
        SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
        SetRadius(1.0F);
        SetSuspensionDistance(0.1F);
    }
    SetForwardFriction(DefaultCurve());
    SetSidewaysFriction(DefaultCurve());
}

void WheelCollider::OnLoaded(int loadMode)
{
    // Loading fills the fields directly, so each serialized setting is pushed to an existing
    // shape. Torques and steering are not serialized and need no push.
    if (m_Shape != nullptr)
    {
        TransformChanged(3);
        m_Shape->setRadius(GetScaledRadius());
        m_Shape->setSuspensionTravel(GetScaledSuspensionDistance());
        m_Shape->setSuspension(ToKitSuspension(m_SuspensionSpring));
        m_Shape->setLongitudalTireForceFunction(ToKitTireFunction(m_ForwardFriction));
        m_Shape->setLateralTireForceFunction(ToKitTireFunction(m_SidewaysFriction));
        m_Shape->setInverseWheelMass(1.0F / std::max(m_Mass, kMinLength));
        WakeActor();
    }
    Super::OnLoaded(loadMode);
}

// Only the y scale counts, as the wheel's radius is taken from its height: radius 0.5 under scale
// (2, -3, 1) gives 1.5. The lower limit keeps the kit from getting a zero radius.
float WheelCollider::GetScaledRadius() const
{
    return std::max(std::fabs(m_Radius * GetScale().y), kMinLength);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    return std::max(std::fabs(m_SuspensionDistance * GetScale().y), kMinLength);
}

// A sleeping body is not simulated, so a new torque or setting would show no effect until
// something else woke it.
void WheelCollider::WakeActor() const
{
    if (m_Shape != nullptr)
        m_Shape->getActor().wakeUp(0.4F);
}

void WheelCollider::GetOwnWorldPose(Quaternionf& rotation, Vector3f& position)
{
    Transform* transform = GetTransformPtr();
    rotation = transform->GetRotation();
    position = transform->TransformPoint(m_Center);
}

bool WheelCollider::GetRelativeToParentPose(Transform& own, Transform& body, Matrix4x4f& pose)
{
    return Super::GetRelativeToParentPose(own, body, pose);
}

// The old shape goes before the check for a body, so a wheel without a Rigidbody ends up with no
// shape at all.
void WheelCollider::Create(Velto::Component* ignoredRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxWheelShapeDesc desc;
    desc.radius = GetScaledRadius();
    desc.suspensionTravel = GetScaledSuspensionDistance();
    desc.suspension = ToKitSuspension(m_SuspensionSpring);
    desc.longitudalTireForceFunction = ToKitTireFunction(m_ForwardFriction);
    desc.lateralTireForceFunction = ToKitTireFunction(m_SidewaysFriction);
    // The lower limit avoids dividing by zero for a loaded mass of 0, which gives about 100000; a
    // mass of 20 gives 0.05.
    desc.inverseWheelMass = 1.0F / std::max(m_Mass, kMinLength);
    desc.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
    // Torques and steering set while no shape existed take effect here.
    desc.motorTorque = m_MotorTorque;
    desc.brakeTorque = m_BrakeTorque;
    // The kit takes radians: 90 degrees become 90 / 360 * 2 * pi, about 1.571.
    desc.steerAngle = m_SteerAngle / 360.0F * 2.0F * kKitPi;
    desc.materialIndex = kWheelMaterialIndex;
    // Wheels are never triggers, so the flag is cleared before the shape is made.
    m_IsTrigger = false;
    if (FindNewAttachedRigidbody(ignoredRigidbody) == nullptr)
    {
        LogMessage("WheelCollider requires an attached Rigidbody to function.", 0, "", __LINE__, 1,
                   GetInstanceID());
        return;
    }
    FinalizeCreate(desc, false, ignoredRigidbody);
}

void WheelCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    m_Shape->setSuspensionTravel(GetScaledSuspensionDistance());
    WakeActor();
}

// With an attached body the shape's pose is set relative to that body's transform; otherwise it is
// taken from the wheel's own transform. A relative pose that cannot be worked out leaves the shape
// where it was.
void WheelCollider::TransformChanged(int mask)
{
    if (m_Shape == nullptr)
        return;
    Velto::Component* body = GetAttachedRigidbody();
    Transform* own = GetTransformPtr();
    Velto::GameObject* bodyObject = body != nullptr ? body->GetGameObject() : nullptr;
    Matrix4x4f pose;
    if (own != nullptr && bodyObject != nullptr && bodyObject->GetTransform() != nullptr)
    {
        if (GetRelativeToParentPose(*own, *bodyObject->GetTransform(), pose))
            m_Shape->setLocalPose(ToKitPose(pose));
    }
    else
        FetchPoseFromTransform();
    // A change of scale also alters radius and travel, which the pose does not carry.
    if (mask & kChangeScale)
        ScaleChanged();
    WakeActor();
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y && center.z == m_Center.z)
        return;
    m_Center = center;
    // The kit knows the centre only as part of the shape's pose, so the pose is worked out again.
    if (m_Shape != nullptr)
        TransformChanged(3);
}

void WheelCollider::SetRadius(float radius)
{
    // There is no check for an equal value, so setting the same radius again still wakes the body.
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    WakeActor();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    if (m_Shape == nullptr)
        return;
    m_Shape->setSuspensionTravel(GetScaledSuspensionDistance());
    WakeActor();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (SameSpring(spring, m_SuspensionSpring))
        return;
    m_SuspensionSpring = spring;
    if (m_Shape == nullptr)
        return;
    m_Shape->setSuspension(ToKitSuspension(m_SuspensionSpring));
    WakeActor();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (curve == m_ForwardFriction)
        return;
    m_ForwardFriction = curve;
    if (m_Shape == nullptr)
        return;
    m_Shape->setLongitudalTireForceFunction(ToKitTireFunction(m_ForwardFriction));
    WakeActor();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (curve == m_SidewaysFriction)
        return;
    m_SidewaysFriction = curve;
    if (m_Shape == nullptr)
        return;
    m_Shape->setLateralTireForceFunction(ToKitTireFunction(m_SidewaysFriction));
    WakeActor();
}

void WheelCollider::SetMass(float mass)
{
    if (mass == m_Mass)
        return;
    // The member is stored already limited, so the division below needs no check. Loading bypasses
    // this setter, which is why Create and OnLoaded apply the limit themselves.
    m_Mass = std::max(mass, kMinLength);
    if (m_Shape == nullptr)
        return;
    m_Shape->setInverseWheelMass(1.0F / m_Mass);
    WakeActor();
}

float WheelCollider::GetMotorTorque() const
{
    return m_MotorTorque;
}

void WheelCollider::SetMotorTorque(float torque)
{
    m_MotorTorque = torque;
    if (m_Shape == nullptr)
        return;
    m_Shape->setMotorTorque(torque);
    WakeActor();
}

float WheelCollider::GetBrakeTorque() const
{
    return m_BrakeTorque;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    m_BrakeTorque = torque;
    if (m_Shape == nullptr)
        return;
    m_Shape->setBrakeTorque(torque);
    WakeActor();
}

float WheelCollider::GetSteerAngle() const
{
    return m_SteerAngle;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    m_SteerAngle = degrees;
    if (m_Shape == nullptr)
        return;
    m_Shape->setSteerAngle(degrees / 360.0F * 2.0F * kKitPi);
    WakeActor();
}

bool WheelCollider::IsGrounded() const
{
    NxWheelContactData contact;
    // The kit returns the touched shape, or null in the air; the contact details are dropped.
    return m_Shape != nullptr && m_Shape->getContact(contact) != nullptr;
}

float WheelCollider::GetRpm() const
{
    // Converts radians per second to turns per minute: an axle speed of 10 gives about 95.5. The
    // sign is kept, so it tells the direction of rotation.
    return m_Shape != nullptr ? m_Shape->getAxleSpeed() / 6.2831855F * 60.0F : 0.0F;
}

// Fills hit only when the wheel touches something; on false the caller's structure is unchanged.
bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    if (m_Shape == nullptr)
        return false;
    NxWheelContactData contact;
    NxShape* ground = m_Shape->getContact(contact);
    if (ground == nullptr)
        return false;
    hit.point = FromNxVec(contact.contactPoint);
    hit.normal = FromNxVec(contact.contactNormal);
    hit.forwardDir = FromNxVec(contact.longitudalDirection);
    hit.sidewaysDir = FromNxVec(contact.lateralDirection);
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // The cast from a void pointer is right only if the kit shape's userData was stored as a
    // Collider pointer, so code that creates shapes has to keep to that.
    hit.collider = static_cast<Collider*>(ground->userData);
    return true;
}

template <class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The collider's material and trigger switch are not written for wheels.
    Velto::Component::Transfer(transfer);
    // Skipping the direct base class means m_Enabled has to be transferred by hand further down.
    // Torques and steering are left out as runtime inputs.
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance");
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring");
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)
