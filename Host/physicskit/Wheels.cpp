// Wheels: our own tyre model, not Bullet's vehicle. Before each step every wheel casts down its
// suspension; a hit compresses the spring, whose force (with the damper) is the tyre's load; the
// slip of the contact patch against the ground, as velocities, goes through the two tyre-force
// curves. Each impulse is clamped to what would just cancel its slip in this step, so that the
// stiff curves stay stable at any step length. The axle turns under the motor and brake torques
// and the longitudinal reaction.
#include <algorithm>
#include <cmath>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
struct WheelData
{
    float suspensionTravel = 1.0F;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudinal;
    NxTireFunctionDesc lateral;
    float inverseWheelMass = 1.0F;
    uint32_t flags = 0;
    float motorTorque = 0.0F;
    float brakeTorque = 0.0F;
    float steerAngle = 0.0F;
    float axleSpeed = 0.0F;
    // The last step's contact.
    NxShape* contactShape = nullptr;
    NxWheelContactData contact;
};

namespace
{
bool Finite(float value)
{
    return std::isfinite(value);
}

// The mass a point of the body shows to an impulse along direction.
float EffectiveMass(const btRigidBody& body, const btVector3& offset, const btVector3& direction)
{
    const btVector3 arm = offset.cross(direction);
    const float inverse = body.getInvMass() + arm.dot(body.getInvInertiaTensorWorld() * arm);
    return inverse > 0.0F ? 1.0F / inverse : 0.0F;
}

float ClampMagnitude(float value, float limit)
{
    return std::max(-limit, std::min(limit, value));
}

void StepWheel(NxScene& scene, NxShape& shape, float dt)
{
    WheelData& wheel = *shape.getWheelData();
    NxActor& actor = shape.getActor();
    btRigidBody& body = *actor.getBulletBody();
    wheel.contactShape = nullptr;
    wheel.contact = NxWheelContactData();
    const float radius = shape.getRadius();
    const float inertia = 0.5F * radius * radius / std::max(wheel.inverseWheelMass, 1e-12F);
    wheel.axleSpeed += wheel.motorTorque / inertia * dt;
    // The brake's torque impulse this step: it first holds the tyre's reaction, the rest slows
    // the axle.
    float brakeImpulse = std::fabs(wheel.brakeTorque) * dt;
    const auto applyBrake = [&]()
    {
        const float brake = brakeImpulse / inertia;
        wheel.axleSpeed = wheel.axleSpeed > 0.0F ? std::max(0.0F, wheel.axleSpeed - brake)
                                                 : std::min(0.0F, wheel.axleSpeed + brake);
    };

    const btTransform pose = ChildWorldTransform(shape);
    const btVector3 up = pose.getBasis().getColumn(1).normalized();
    const btVector3 centre = pose.getOrigin();
    NxRaycastHit hit;
    const float reach = wheel.suspensionTravel + radius;
    NxShape* ground = WheelRaycast(scene, shape, centre, -up, reach, hit);
    if (ground == nullptr)
    {
        applyBrake();
        return;
    }

    const btVector3 point = ToBt(hit.worldImpact);
    const btVector3 normal = ToBt(hit.worldNormal);
    // Tyre forces act at the height of the centre of mass: applied at the patch they would mostly
    // roll the body about it instead of holding it, and a single pass could not hold it still.
    const btVector3 com = body.getCenterOfMassPosition();
    const btVector3 patch = point + up * (com - point).dot(up);
    const btVector3 offset = patch - com;
    const btVector3 springOffset = point - com;
    btVector3 velocity = body.getVelocityInLocalPoint(offset);
    btRigidBody* other = nullptr;
    if (ground->getActor().isDynamic())
    {
        other = ground->getActor().getBulletBody();
        velocity -= other->getVelocityInLocalPoint(point - other->getCenterOfMassPosition());
    }

    // Suspension: compressed from full travel, resting at the target fraction of it.
    const float extension = std::min(std::max(hit.distance - radius, 0.0F), wheel.suspensionTravel);
    const float compression = wheel.suspensionTravel - extension;
    const float spring =
        wheel.suspension.spring * (compression - wheel.suspension.targetValue * wheel.suspensionTravel);
    const float damper = -wheel.suspension.damper * body.getVelocityInLocalPoint(springOffset).dot(up);
    const float load = std::max(0.0F, spring + damper);

    // Directions on the ground: forward turned by the steer angle about the suspension.
    const btVector3 localForward = pose.getBasis().getColumn(2);
    const btVector3 localSide = pose.getBasis().getColumn(0);
    const float c = std::cos(wheel.steerAngle), s = std::sin(wheel.steerAngle);
    btVector3 forward = localForward * c + localSide * s;
    forward -= normal * forward.dot(normal);
    if (forward.length2() < 1e-12F)
        return;
    forward.normalize();
    const btVector3 side = normal.cross(forward);

    const float forwardSpeed = velocity.dot(forward);
    const float sideSpeed = velocity.dot(side);
    // A brake that can stop the axle this step holds it: what is left of its torque then holds the
    // tyre's reaction, and the body alone takes the slip.
    bool axleHeld = false;
    if (brakeImpulse > 0.0F && std::fabs(wheel.axleSpeed) * inertia <= brakeImpulse)
    {
        brakeImpulse -= std::fabs(wheel.axleSpeed) * inertia;
        wheel.axleSpeed = 0.0F;
        axleHeld = true;
    }
    const float longitudinalSlip = wheel.axleSpeed * radius - forwardSpeed;
    const float lateralSlip = -sideSpeed;

    float longitudinalImpulse = 0.0F, lateralImpulse = 0.0F;
    if (load > 0.0F)
    {
        const float sideMass = EffectiveMass(body, offset, side);
        lateralImpulse =
            ClampMagnitude(wheel.lateral.hermiteEval(lateralSlip) * dt, std::fabs(lateralSlip) * sideMass);
        const float forwardMass = EffectiveMass(body, offset, forward);
        const float bodyPart = forwardMass > 0.0F ? 1.0F / forwardMass : 0.0F;
        const float force = wheel.longitudinal.hermiteEval(longitudinalSlip) * dt;
        if (axleHeld)
            longitudinalImpulse = ClampMagnitude(
                ClampMagnitude(force, bodyPart > 0.0F ? std::fabs(longitudinalSlip) / bodyPart : 0.0F),
                brakeImpulse / radius);
        else
        {
            const float combined = radius * radius / inertia + bodyPart;
            longitudinalImpulse =
                ClampMagnitude(force, combined > 0.0F ? std::fabs(longitudinalSlip) / combined : 0.0F);
            wheel.axleSpeed -= longitudinalImpulse * radius / inertia;
        }
        const btVector3 suspension = normal * (load * dt);
        const btVector3 tyre = forward * longitudinalImpulse + side * lateralImpulse;
        const btVector3 impulse = suspension + tyre;
        if (Finite(impulse.x()) && Finite(impulse.y()) && Finite(impulse.z()))
        {
            body.applyImpulse(suspension, springOffset);
            body.applyImpulse(tyre, offset);
            if (other != nullptr)
            {
                other->activate();
                other->applyImpulse(-impulse, point - other->getCenterOfMassPosition());
            }
        }
    }

    if (!axleHeld)
        applyBrake();
    wheel.contactShape = ground;
    NxWheelContactData& contact = wheel.contact;
    contact.contactPoint = hit.worldImpact;
    contact.contactNormal = hit.worldNormal;
    contact.longitudalDirection = FromBt(forward);
    contact.lateralDirection = FromBt(side);
    contact.contactForce = load;
    contact.longitudalSlip = longitudinalSlip;
    contact.lateralSlip = lateralSlip;
    contact.contactPosition = hit.distance;
}
} // namespace

void StepWheels(NxScene& scene, float dt)
{
    if (scene.getData().wheelShapes.empty())
        return;
    NxActor** actors = scene.getActors();
    for (uint32_t a = 0; a < scene.getNbActors(); ++a)
    {
        NxActor& actor = *actors[a];
        if (!actor.isDynamic() || actor.readBodyFlag(NX_BF_KINEMATIC))
            continue;
        for (uint32_t i = 0; i < actor.getNbShapes(); ++i)
        {
            NxShape& shape = *actor.getShapes()[i];
            if (shape.getType() != NX_SHAPE_WHEEL)
                continue;
            // A turning wheel keeps its car awake.
            WheelData& wheel = *shape.getWheelData();
            if (wheel.motorTorque != 0.0F || wheel.axleSpeed != 0.0F)
                actor.getBulletBody()->activate();
            if (actor.isSleeping())
                continue;
            StepWheel(scene, shape, dt);
        }
    }
}

// ---- the wheel shape's values -----------------------------------------------------------------

#define WHEEL_OR(fallback)                                                                                   \
    if (m_Wheel == nullptr)                                                                                  \
    return fallback

void NxShape::setSuspensionTravel(float travel)
{
    WHEEL_OR();
    if (Finite(travel) && travel >= 0.0F)
        m_Wheel->suspensionTravel = travel;
}

float NxShape::getSuspensionTravel() const
{
    WHEEL_OR(0.0F);
    return m_Wheel->suspensionTravel;
}

void NxShape::setSuspension(const NxSpringDesc& spring)
{
    WHEEL_OR();
    if (spring.isValid())
        m_Wheel->suspension = spring;
}

void NxShape::setLongitudalTireForceFunction(const NxTireFunctionDesc& function)
{
    WHEEL_OR();
    if (function.isValid())
        m_Wheel->longitudinal = function;
}

NxTireFunctionDesc NxShape::getLongitudalTireForceFunction() const
{
    WHEEL_OR(NxTireFunctionDesc());
    return m_Wheel->longitudinal;
}

void NxShape::setLateralTireForceFunction(const NxTireFunctionDesc& function)
{
    WHEEL_OR();
    if (function.isValid())
        m_Wheel->lateral = function;
}

void NxShape::setInverseWheelMass(float inverseMass)
{
    WHEEL_OR();
    if (Finite(inverseMass) && inverseMass > 0.0F)
        m_Wheel->inverseWheelMass = inverseMass;
}

float NxShape::getInverseWheelMass() const
{
    WHEEL_OR(0.0F);
    return m_Wheel->inverseWheelMass;
}

void NxShape::setMotorTorque(float torque)
{
    WHEEL_OR();
    if (Finite(torque))
        m_Wheel->motorTorque = torque;
}

float NxShape::getMotorTorque() const
{
    WHEEL_OR(0.0F);
    return m_Wheel->motorTorque;
}

void NxShape::setBrakeTorque(float torque)
{
    WHEEL_OR();
    if (Finite(torque))
        m_Wheel->brakeTorque = torque;
}

float NxShape::getBrakeTorque() const
{
    WHEEL_OR(0.0F);
    return m_Wheel->brakeTorque;
}

void NxShape::setSteerAngle(float radians)
{
    WHEEL_OR();
    if (Finite(radians))
        m_Wheel->steerAngle = radians;
}

float NxShape::getSteerAngle() const
{
    WHEEL_OR(0.0F);
    return m_Wheel->steerAngle;
}

float NxShape::getAxleSpeed() const
{
    WHEEL_OR(0.0F);
    return m_Wheel->axleSpeed;
}

NxShape* NxShape::getContact(NxWheelContactData& data) const
{
    WHEEL_OR(nullptr);
    if (m_Wheel->contactShape != nullptr)
        data = m_Wheel->contact;
    return m_Wheel->contactShape;
}
#undef WHEEL_OR

WheelData* NewWheelData(const NxWheelShapeDesc& desc)
{
    WheelData* wheel = new WheelData();
    wheel->suspensionTravel = desc.suspensionTravel;
    wheel->suspension = desc.suspension;
    wheel->longitudinal = desc.longitudalTireForceFunction;
    wheel->lateral = desc.lateralTireForceFunction;
    wheel->inverseWheelMass = desc.inverseWheelMass;
    wheel->flags = desc.wheelFlags;
    wheel->motorTorque = desc.motorTorque;
    wheel->brakeTorque = desc.brakeTorque;
    wheel->steerAngle = desc.steerAngle;
    return wheel;
}

void DeleteWheelData(WheelData* wheel)
{
    delete wheel;
}

void ForgetWheelContacts(NxScene& scene, const NxShape& removed)
{
    for (NxShape* shape : scene.getData().wheelShapes)
        if (shape->getWheelData()->contactShape == &removed)
            shape->getWheelData()->contactShape = nullptr;
}
} // namespace physicskit

float NxTireFunctionDesc::hermiteEval(float slip) const
{
    const float s = std::fabs(slip);
    float value;
    if (s <= extremumSlip)
    {
        // Steepest at zero slip, flat at the extremum.
        const float t = s / extremumSlip;
        value = extremumValue * t * (2.0F - t);
    }
    else if (s < asymptoteSlip)
    {
        const float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * u * u * (3.0F - 2.0F * u);
    }
    else
        value = asymptoteValue;
    value *= stiffnessFactor;
    return slip < 0.0F ? -value : value;
}

bool NxWheelShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && std::isfinite(radius) && radius > 0.0F &&
           std::isfinite(suspensionTravel) && suspensionTravel >= 0.0F && suspension.isValid() &&
           longitudalTireForceFunction.isValid() && lateralTireForceFunction.isValid() &&
           std::isfinite(inverseWheelMass) && inverseWheelMass > 0.0F && std::isfinite(motorTorque) &&
           std::isfinite(brakeTorque) && std::isfinite(steerAngle);
}
