/*
 * Maps motor, limits and spring, given in degrees, to a kit revolute joint that works in radians.
 * Create builds the full descriptor from the members, while the setters store a value and send
 * just that part to an existing joint. Without a kit joint the setters only store, and the next
 * Create picks the values up. The angle and velocity getters read the live joint and convert back
 * to degrees.
 */
#include "Runtime/physics/HingeJoint.h"

#include <utility>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const char kHingeLimitsError[] =
    "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

// Both ends of the range are allowed: 360 passes silently, while 400 logs the error and becomes
// 360. The instance ID ties the message to the joint.
float ClampHingeEnd(float value, int instanceID)
{
    if (value < -360.0F)
    {
        LogMessage(kHingeLimitsError, 0, "", __LINE__, 1, instanceID);
        return -360.0F;
    }
    if (value > 360.0F)
    {
        LogMessage(kHingeLimitsError, 0, "", __LINE__, 1, instanceID);
        return 360.0F;
    }
    return value;
}

NxJointLimitPairDesc ConvertLimits(const JointLimits& limits, int instanceID)
{
    NxJointLimitPairDesc pair;
    // Clamping happens in degrees, before the conversion to radians below. Each end is checked
    // separately, so two bad ends log two messages.
    pair.low.value = ClampHingeEnd(limits.min, instanceID);
    pair.low.restitution = limits.minBounce;
    pair.low.hardness = limits.minHardness;
    pair.high.value = ClampHingeEnd(limits.max, instanceID);
    pair.high.restitution = limits.maxBounce;
    pair.high.hardness = limits.maxHardness;
    pair.low.value = JointDegreesToRadians(pair.low.value);
    pair.high.value = JointDegreesToRadians(pair.high.value);
    // Reversed limits are put in order: min 90 and max -45 give low -0.785 and high 1.571 radians.
    // The whole ends change places, so bounce and hardness stay with their angle.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}
} // namespace

NxJointLimitPairDesc ConvertHingeLimits(const JointLimits& limits)
{
    // With no joint at hand, 0 stands in for the instance ID in a logged message.
    return ConvertLimits(limits, 0);
}

NxMotorDesc ConvertHingeMotor(const JointMotor& motor)
{
    NxMotorDesc desc;
    desc.velTarget = JointDegreesToRadians(motor.targetVelocity);
    desc.maxForce = motor.force;
    // Any value other than zero counts as free spin.
    desc.freeSpin = motor.freeSpin != 0;
    return desc;
}

NxSpringDesc ConvertHingeSpring(const JointSpring& spring)
{
    NxSpringDesc desc;
    desc.spring = spring.spring;
    desc.damper = spring.damper;
    desc.targetValue = JointDegreesToRadians(spring.targetPosition);
    return desc;
}

HingeJoint::HingeJoint(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_UseLimits(false), m_UseMotor(false), m_UseSpring(false)
{
}

HingeJoint::~HingeJoint()
{
    ReleaseKitJoint();
}

void HingeJoint::SetEnableCollision(bool enable)
{
    if (NxJoint* joint = GetKitJoint())
    {
        NxRevoluteJointDesc desc;
        joint->saveToDesc(desc);
        desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED)
                                 : (desc.jointFlags & ~uint32_t(NX_JF_COLLISION_ENABLED));
        joint->loadFromDesc(desc);
    }
    Super::SetEnableCollision(enable);
}

void HingeJoint::Create()
{
    NxRevoluteJointDesc desc;
    // A simulating joint supplies the starting descriptor; the motor, limits, spring and flags are
    // then overwritten from the members.
    if (NxJoint* joint = GetKitJoint())
        if (joint->getState() == NX_JS_SIMULATING)
            joint->saveToDesc(desc);
    desc.motor = ConvertHingeMotor(m_Motor);
    desc.limit = ConvertLimits(m_Limits, GetInstanceID());
    desc.spring = ConvertHingeSpring(m_Spring);
    // The flags are rebuilt from the three switches alone, so other bits in the saved flags are
    // dropped. With motor and spring on, just those two bits are set.
    desc.flags = (m_UseMotor ? NX_RJF_MOTOR_ENABLED : 0) | (m_UseLimits ? NX_RJF_LIMIT_ENABLED : 0) |
                 (m_UseSpring ? NX_RJF_SPRING_ENABLED : 0);
    SetupJointDesc(desc, 0);
    ApplyOrCreate(desc);
}

void HingeJoint::UpdateJointFrames(int flags)
{
    if (!HasLiveJoint())
        return;
    NxRevoluteJointDesc desc;
    m_Joint->saveToDesc(desc);
    SetupLocalFrames(desc, flags);
    m_Joint->loadFromDesc(desc);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    if (NxJoint* joint = GetKitJoint())
        joint->setMotor(ConvertHingeMotor(m_Motor));
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (NxJoint* joint = GetKitJoint())
        joint->setSpring(ConvertHingeSpring(m_Spring));
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (NxJoint* joint = GetKitJoint())
    {
        joint->setLimits(ConvertLimits(m_Limits, GetInstanceID()));
        // The stored motor is sent again after the limits, unchanged.
        joint->setMotor(ConvertHingeMotor(m_Motor));
    }
}

// Reads the current flags and changes one bit, so the other two switches keep their state. Without
// a joint nothing happens here, and Create later builds the flags from the members.
void HingeJoint::SetKitFlag(uint32_t flag, bool on)
{
    if (NxJoint* joint = GetKitJoint())
    {
        const uint32_t flags = joint->getFlags();
        joint->setFlags(on ? (flags | flag) : (flags & ~flag));
    }
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    SetKitFlag(NX_RJF_LIMIT_ENABLED, use);
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    SetKitFlag(NX_RJF_MOTOR_ENABLED, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    SetKitFlag(NX_RJF_SPRING_ENABLED, use);
}

float HingeJoint::GetAngle() const
{
    // Without a kit joint the result is 0, which a caller cannot tell from a hinge at angle zero.
    NxJoint* joint = GetKitJoint();
    return joint != nullptr ? JointRadiansToDegrees(joint->getAngle()) : 0.0F;
}

float HingeJoint::GetVelocity() const
{
    NxJoint* joint = GetKitJoint();
    return joint != nullptr ? JointRadiansToDegrees(joint->getVelocity()) : 0.0F;
}

template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferBodyAndAnchor(transfer, true);
    // Each switch is stored before the struct it controls, with an alignment between them; this
    // order is part of the serialized layout.
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferBreakTail(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)
