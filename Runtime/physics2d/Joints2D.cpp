/*
 * Defines the five concrete joint kinds on top of AnchoredJoint2D. In each CreateJoint,
 * BeginCreateJoint checks that a joint may be built and fills the anchors, the kind sets its own
 * definition fields, and CreateJointFromDefinition makes m_Joint, which stays null if it declines.
 * Each kind casts m_Joint to its own Box2D type, which holds because only its own CreateJoint sets
 * it. Setters store the value first, then adjust the live joint or rebuild it. Hinge and slider
 * carry a reference angle across rebuilds, while spring and wheel work out their stiffness after
 * creation from the bodies' masses.
 */
#include "Runtime/physics2d/Joints2D.h"

#include <cmath>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Rigidbody2D.h"

namespace
{
// One bound for speeds, forces, angles, frequencies, translations and lengths alike, whatever
// their unit.
const float kLimit = 1000000.0F;
// Lengths stay above zero, since two coinciding anchors give a distance joint no direction to act
// along.
const float kMinDistance = 0.005F;

float ClampSpeed(float speed)
{
    return ClampPhysics2D(speed, -kLimit, kLimit);
}

float ClampForce(float force)
{
    // A maximum has no sign: the sign of the motor speed sets the direction, so negative input
    // becomes 0.
    return ClampPhysics2D(force, 0.0F, kLimit);
}

JointMotor2D ClampMotor(const JointMotor2D& motor)
{
    JointMotor2D clamped;
    clamped.m_MotorSpeed = ClampSpeed(motor.m_MotorSpeed);
    clamped.m_MaximumMotorForce = ClampForce(motor.m_MaximumMotorForce);
    return clamped;
}

JointSuspension2D ClampSuspension(const JointSuspension2D& suspension)
{
    JointSuspension2D clamped;
    clamped.m_DampingRatio = ClampPhysics2D(suspension.m_DampingRatio, 0.0F, 1.0F);
    clamped.m_Frequency = ClampPhysics2D(suspension.m_Frequency, 0.0F, kLimit);
    clamped.m_Angle = ClampPhysics2D(suspension.m_Angle, -kLimit, kLimit);
    return clamped;
}

// Box2D's spring from a frequency and damping ratio; frequency 0 gives no spring.
void SpringOf(b2Joint* joint, float frequency, float dampingRatio, float& stiffness, float& damping)
{
    stiffness = 0.0F;
    damping = 0.0F;
    // Worked through with both masses 1, frequency 1 and ratio 0.5: the reduced mass is 0.5 and
    // the angular frequency about 6.28, giving a stiffness near 19.7 and a damping near 3.14. The
    // masses come from the joint's bodies, so the joint must already exist.
    if (frequency > 0.0F)
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
}

// The old limit rule: equal limits within two slops, else at a limit when the value reaches it.
int LimitState(bool enabled, float value, float lower, float upper, float slop)
{
    if (!enabled)
        return kJointLimitInactive;
    // Tested before the value, so a narrow range reports equal wherever the joint stands. With
    // Box2D's angular slop of 2 degrees, limits of 10 and 13 degrees count as equal.
    if (std::fabs(upper - lower) < 2.0F * slop)
        return kJointLimitEqual;
    if (value <= lower)
        return kJointLimitAtLower;
    if (value >= upper)
        return kJointLimitAtUpper;
    return kJointLimitInactive;
}

float MotorOutput(float impulse, float timeStep)
{
    // The impulse of one step over its length: 0.2 over 0.02 seconds is 10. Tiny, negative and NaN
    // steps give 0 instead of a huge or meaningless value.
    return timeStep >= 0.0001F ? impulse / timeStep : 0.0F;
}

// Box2D clamps each bound against the other; the minimum goes down first so that any new range
// is taken as given.
void SetLengths(b2DistanceJoint* joint, float length, float minLength, float maxLength)
{
    // Shortening a rod from 5 to 1 shows why: with the minimum still 5, a maximum of 1 would be
    // raised to 5.
    joint->SetMinLength(0.0F);
    joint->SetMaxLength(maxLength);
    joint->SetMinLength(minLength);
    joint->SetLength(length);
}

float AngularSpeedDifference(b2Joint* joint)
{
    // Body B's spin relative to body A's, so it is positive when B turns counter-clockwise faster
    // than A.
    return (joint->GetBodyB()->GetAngularVelocity() - joint->GetBodyA()->GetAngularVelocity()) *
           kRadiansToDegrees2D;
}
} // namespace

// ---- DistanceJoint2D ----

DistanceJoint2D::DistanceJoint2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Distance(1.0F), m_MaxDistanceOnly(false)
{
}

DistanceJoint2D::~DistanceJoint2D() {}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0F;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Applies SetDistance's range to a value that reached the field by another way, such as
    // Transfer.
    m_Distance = ClampPhysics2D(m_Distance, kMinDistance, kLimit);
}

void DistanceJoint2D::CreateJoint()
{
    b2DistanceJointDef definition;
    if (!BeginCreateJoint(definition.localAnchorA, definition.localAnchorB))
        return;
    definition.length = ClampPhysics2D(m_Distance, kMinDistance, kLimit);
    // A rope keeps the bodies within the distance; a rod at it.
    definition.minLength = m_MaxDistanceOnly ? 0.0F : definition.length;
    definition.maxLength = definition.length;
    // Without stiffness there is no spring and the length range does all the work: distance 2
    // gives 2 to 2 for a rod and 0 to 2 for a rope.
    definition.stiffness = 0.0F;
    definition.damping = 0.0F;
    CreateJointFromDefinition(definition);
}

void DistanceJoint2D::SetDistance(float distance)
{
    m_Distance = ClampPhysics2D(distance, kMinDistance, kLimit);
    // The length can change in place, which spares a rebuild; a null m_Joint stays null through
    // the cast.
    if (b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_Joint))
    {
        SetLengths(joint, m_Distance, m_MaxDistanceOnly ? 0.0F : m_Distance, m_Distance);
    }
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxOnly)
{
    if (maxOnly == m_MaxDistanceOnly)
        return;
    m_MaxDistanceOnly = maxOnly;
    if (m_Joint != nullptr)
        RecreateJoint();
}

template <class TransferFunction> void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    // The bool is followed by Align, so whatever is transferred next starts on an aligned
    // position; order and padding are part of the stored format.
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)

// ---- SpringJoint2D ----

SpringJoint2D::SpringJoint2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Distance(1.0F), m_DampingRatio(0.0F), m_Frequency(1.0F)
{
}

SpringJoint2D::~SpringJoint2D() {}

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0F;
    m_DampingRatio = 0.0F;
    m_Frequency = 1.0F;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampPhysics2D(m_Distance, kMinDistance, kLimit);
    m_Frequency = ClampPhysics2D(m_Frequency, 0.0F, kLimit);
    m_DampingRatio = ClampPhysics2D(m_DampingRatio, 0.0F, 1.0F);
}

void SpringJoint2D::CreateJoint()
{
    b2DistanceJointDef definition;
    if (!BeginCreateJoint(definition.localAnchorA, definition.localAnchorB))
        return;
    definition.length = ClampPhysics2D(m_Distance, kMinDistance, kLimit);
    CreateJointFromDefinition(definition);
    // The stiffness needs both bodies' masses, known once the joint holds them.
    ApplySpring();
}

// Frequency 0 is a rigid rod, as it was before springs took a stiffness.
void SpringJoint2D::ApplySpring()
{
    // Null when CreateJointFromDefinition declined, or when a setter runs before the joint is
    // built.
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_Joint);
    if (joint == nullptr)
        return;
    float stiffness;
    float damping;
    SpringOf(joint, m_Frequency, m_DampingRatio, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
    // A real spring gets the full range from 0 up, so that only its stiffness pulls it to
    // m_Distance; with no stiffness the range closes to that one length.
    if (m_Frequency > 0.0F)
        SetLengths(joint, m_Distance, 0.0F, b2_maxFloat);
    else
        SetLengths(joint, m_Distance, m_Distance, m_Distance);
}

void SpringJoint2D::OnBodyMassChanged()
{
    // For a set frequency the stiffness grows with the mass, so old values would make a heavier
    // body swing more slowly.
    ApplySpring();
}

void SpringJoint2D::SetDistance(float distance)
{
    m_Distance = ClampPhysics2D(distance, kMinDistance, kLimit);
    ApplySpring();
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    m_DampingRatio = ClampPhysics2D(ratio, 0.0F, 1.0F);
    ApplySpring();
}

void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = ClampPhysics2D(frequency, 0.0F, kLimit);
    ApplySpring();
}

template <class TransferFunction> void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)

// ---- HingeJoint2D ----

HingeJoint2D::HingeJoint2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_UseMotor(false), m_UseLimits(false), m_HasSavedReferenceAngle(false),
      m_SavedReferenceAngle(0.0F)
{
}

HingeJoint2D::~HingeJoint2D() {}

void HingeJoint2D::Reset()
{
    // The base Reset calls DestroyJoint(true), whose override here clears the saved reference
    // angle; that is why it isn't among the fields below.
    Super::Reset();
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor = ClampMotor(m_Motor);
    // Each angle is clamped alone and the pair may stay in reverse order; CreateJoint and
    // SetLimits sort it on the way to Box2D.
    m_AngleLimits.m_LowerAngle = ClampPhysics2D(m_AngleLimits.m_LowerAngle, -kLimit, kLimit);
    m_AngleLimits.m_UpperAngle = ClampPhysics2D(m_AngleLimits.m_UpperAngle, -kLimit, kLimit);
}

void HingeJoint2D::CreateJoint()
{
    b2RevoluteJointDef definition;
    if (!BeginCreateJoint(definition.localAnchorA, definition.localAnchorB))
        return;
    // Fetched here as well as in CreateJointFromDefinition, because the reference angle needs both
    // bodies before the definition is passed on. If one is null, 0 stands in and no joint is made.
    b2Body* bodyA = GetBodyA();
    b2Body* bodyB = GetBodyB();
    // The relative angle that counts as joint angle 0. Say B stood 30 degrees ahead of A when the
    // joint was first built and has since turned to 75: the saved 30 keeps the joint at 45 after a
    // rebuild, while a fresh measurement would read 0 and shift the limits by 45.
    definition.referenceAngle = m_HasSavedReferenceAngle ? m_SavedReferenceAngle
                                : (bodyA != nullptr && bodyB != nullptr)
                                    ? bodyB->GetAngle() - bodyA->GetAngle()
                                    : 0.0F;
    const float lower = m_AngleLimits.m_LowerAngle * kDegreesToRadians2D;
    const float upper = m_AngleLimits.m_UpperAngle * kDegreesToRadians2D;
    definition.enableLimit = m_UseLimits;
    definition.lowerAngle = std::fmin(lower, upper);
    definition.upperAngle = std::fmax(lower, upper);
    definition.enableMotor = m_UseMotor;
    // 180 degrees per second becomes about 3.14 radians per second; the torque on the next line
    // needs no conversion.
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians2D;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    CreateJointFromDefinition(definition);
}

void HingeJoint2D::DestroyJoint(bool forgetReferenceAngle)
{
    if (forgetReferenceAngle)
        m_HasSavedReferenceAngle = false;
    else if (m_Joint != nullptr)
    {
        // Read before the base call frees the joint. With no joint, an angle saved earlier is left
        // alone, so a component that leaves the managers and joins them again keeps its zero.
        m_SavedReferenceAngle = static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle();
        m_HasSavedReferenceAngle = true;
    }
    Super::DestroyJoint(forgetReferenceAngle);
}

void HingeJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    // Switches the live motor in place; its speed and torque were set at creation or by SetMotor.
    if (m_Joint != nullptr)
        static_cast<b2RevoluteJoint*>(m_Joint)->EnableMotor(use);
}

void HingeJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (m_Joint != nullptr)
        static_cast<b2RevoluteJoint*>(m_Joint)->EnableLimit(use);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampMotor(motor);
    // Setting a motor also turns it on, even if SetUseMotor(false) came before.
    m_UseMotor = true;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(m_Joint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kDegreesToRadians2D);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    // The pair is stored in the order given, not sorted, so limits of 40 and -10 stay that way
    // here while the joint gets -10 to 40.
    m_AngleLimits.m_LowerAngle = ClampPhysics2D(limits.m_LowerAngle, -kLimit, kLimit);
    m_AngleLimits.m_UpperAngle = ClampPhysics2D(limits.m_UpperAngle, -kLimit, kLimit);
    m_UseLimits = true;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(m_Joint))
    {
        // Ordered as at creation: Box2D aborts on a lower limit above the upper one.
        const float lower = m_AngleLimits.m_LowerAngle * kDegreesToRadians2D;
        const float upper = m_AngleLimits.m_UpperAngle * kDegreesToRadians2D;
        joint->EnableLimit(true);
        joint->SetLimits(std::fmin(lower, upper), std::fmax(lower, upper));
    }
}

int HingeJoint2D::GetLimitState() const
{
    const b2RevoluteJoint* joint = static_cast<const b2RevoluteJoint*>(m_Joint);
    if (joint == nullptr)
        return kJointLimitInactive;
    return LimitState(joint->IsLimitEnabled(), joint->GetJointAngle(), joint->GetLowerLimit(),
                      joint->GetUpperLimit(), b2_angularSlop);
}

float HingeJoint2D::GetReferenceAngle() const
{
    const b2RevoluteJoint* joint = static_cast<const b2RevoluteJoint*>(m_Joint);
    return joint != nullptr ? joint->GetReferenceAngle() * kRadiansToDegrees2D : 0.0F;
}

float HingeJoint2D::GetJointAngle() const
{
    const b2RevoluteJoint* joint = static_cast<const b2RevoluteJoint*>(m_Joint);
    // Measured from the reference angle, so it is 0 in the pose that angle was taken in.
    return joint != nullptr ? joint->GetJointAngle() * kRadiansToDegrees2D : 0.0F;
}

float HingeJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? AngularSpeedDifference(m_Joint) : 0.0F;
}

float HingeJoint2D::GetMotorTorque(float timeStep) const
{
    const b2RevoluteJoint* joint = static_cast<const b2RevoluteJoint*>(m_Joint);
    // Box2D gives the motor impulse only scaled by an inverse step.
    return joint != nullptr ? MotorOutput(joint->GetMotorTorque(1.0F), timeStep) : 0.0F;
}

template <class TransferFunction> void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    // The saved reference angle isn't transferred, so a hinge newly made from stored data measures
    // one when it is first built.
    Super::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)

// ---- SliderJoint2D ----

SliderJoint2D::SliderJoint2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Angle(0.0F), m_UseMotor(false), m_UseLimits(false),
      m_HasSavedReferenceAngle(false), m_SavedReferenceAngle(0.0F)
{
}

SliderJoint2D::~SliderJoint2D() {}

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0F;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
    m_UseMotor = false;
    m_UseLimits = false;
}

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor = ClampMotor(m_Motor);
    JointTranslationLimits2D& limits = m_TranslationLimits;
    limits.m_LowerTranslation = ClampPhysics2D(limits.m_LowerTranslation, -kLimit, kLimit);
    limits.m_UpperTranslation = ClampPhysics2D(limits.m_UpperTranslation, -kLimit, kLimit);
    // Unlike the hinge, a reversed pair isn't swapped: the upper limit is raised to the lower, so
    // 3 and 1 become 3 and 3. Box2D asserts on a lower limit above the upper.
    if (limits.m_UpperTranslation < limits.m_LowerTranslation)
        limits.m_UpperTranslation = limits.m_LowerTranslation;
    m_Angle = ClampPhysics2D(m_Angle, -kLimit, kLimit);
}

void SliderJoint2D::CreateJoint()
{
    b2PrismaticJointDef definition;
    if (!BeginCreateJoint(definition.localAnchorA, definition.localAnchorB))
        return;
    b2Body* bodyA = GetBodyA();
    b2Body* bodyB = GetBodyB();
    const float angle = m_Angle * kDegreesToRadians2D;
    // The sliding direction in body A's own frame, so it turns with that body: 0 degrees gives (1,
    // 0) and 90 gives (0, 1).
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    // This joint holds the bodies at this relative angle. Measuring afresh at each rebuild would
    // lock in any error the solver had not yet corrected.
    definition.referenceAngle = m_HasSavedReferenceAngle ? m_SavedReferenceAngle
                                : (bodyA != nullptr && bodyB != nullptr)
                                    ? bodyB->GetAngle() - bodyA->GetAngle()
                                    : 0.0F;
    definition.enableLimit = m_UseLimits;
    definition.lowerTranslation = m_TranslationLimits.m_LowerTranslation;
    definition.upperTranslation = m_TranslationLimits.m_UpperTranslation;
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians2D;
    CreateJointFromDefinition(definition);
}

void SliderJoint2D::DestroyJoint(bool forgetReferenceAngle)
{
    if (forgetReferenceAngle)
        m_HasSavedReferenceAngle = false;
    else if (m_Joint != nullptr)
    {
        m_SavedReferenceAngle = static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle();
        m_HasSavedReferenceAngle = true;
    }
    Super::DestroyJoint(forgetReferenceAngle);
}

void SliderJoint2D::SetAngle(float degrees)
{
    m_Angle = ClampPhysics2D(degrees, -kLimit, kLimit);
    // Box2D takes the axis only at creation. RecreateJoint keeps the reference angle, so the
    // bodies' relative rotation isn't redefined along with the axis.
    if (m_Joint != nullptr)
        RecreateJoint();
}

void SliderJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (m_Joint != nullptr)
        static_cast<b2PrismaticJoint*>(m_Joint)->EnableMotor(use);
}

void SliderJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (m_Joint != nullptr)
        static_cast<b2PrismaticJoint*>(m_Joint)->EnableLimit(use);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampMotor(motor);
    m_UseMotor = true;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(m_Joint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kDegreesToRadians2D);
        joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
    }
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits.m_LowerTranslation = ClampPhysics2D(limits.m_LowerTranslation, -kLimit, kLimit);
    m_TranslationLimits.m_UpperTranslation = ClampPhysics2D(limits.m_UpperTranslation, -kLimit, kLimit);
    // Corrected before anything reaches the joint, so the live limits and the stored ones agree.
    if (m_TranslationLimits.m_UpperTranslation < m_TranslationLimits.m_LowerTranslation)
        m_TranslationLimits.m_UpperTranslation = m_TranslationLimits.m_LowerTranslation;
    m_UseLimits = true;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(m_Joint))
    {
        joint->EnableLimit(true);
        joint->SetLimits(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    }
}

int SliderJoint2D::GetLimitState() const
{
    const b2PrismaticJoint* joint = static_cast<const b2PrismaticJoint*>(m_Joint);
    if (joint == nullptr)
        return kJointLimitInactive;
    // With Box2D's default linear slop of 0.005, a range under 0.01 counts as equal.
    return LimitState(joint->IsLimitEnabled(), joint->GetJointTranslation(), joint->GetLowerLimit(),
                      joint->GetUpperLimit(), b2_linearSlop);
}

float SliderJoint2D::GetReferenceAngle() const
{
    const b2PrismaticJoint* joint = static_cast<const b2PrismaticJoint*>(m_Joint);
    return joint != nullptr ? joint->GetReferenceAngle() * kRadiansToDegrees2D : 0.0F;
}

float SliderJoint2D::GetJointTranslation() const
{
    const b2PrismaticJoint* joint = static_cast<const b2PrismaticJoint*>(m_Joint);
    return joint != nullptr ? joint->GetJointTranslation() : 0.0F;
}

float SliderJoint2D::GetJointSpeed() const
{
    const b2PrismaticJoint* joint = static_cast<const b2PrismaticJoint*>(m_Joint);
    return joint != nullptr ? joint->GetJointSpeed() * kRadiansToDegrees2D : 0.0F;
}

float SliderJoint2D::GetMotorForce(float timeStep) const
{
    const b2PrismaticJoint* joint = static_cast<const b2PrismaticJoint*>(m_Joint);
    return joint != nullptr ? MotorOutput(joint->GetMotorForce(1.0F), timeStep) : 0.0F;
}

template <class TransferFunction> void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    // Set before any field is transferred, the base ones included.
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
}
IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)

// ---- WheelJoint2D ----

WheelJoint2D::WheelJoint2D(int memLabel, int creationMode) : Super(memLabel, creationMode), m_UseMotor(false)
{
}

WheelJoint2D::~WheelJoint2D() {}

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_Motor = JointMotor2D();
    m_UseMotor = false;
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor = ClampMotor(m_Motor);
    m_Suspension = ClampSuspension(m_Suspension);
}

void WheelJoint2D::CreateJoint()
{
    // A wheel needs a real partner: without a connected rigidbody nothing is built, where the
    // other kinds would use the ground body.
    if (GetConnectedBody() == nullptr)
        return;
    b2WheelJointDef definition;
    if (!BeginCreateJoint(definition.localAnchorA, definition.localAnchorB))
        return;
    // The setters store what they get; only clamped values reach Box2D.
    const JointSuspension2D suspension = ClampSuspension(m_Suspension);
    const JointMotor2D motor = ClampMotor(m_Motor);
    // Degrees to radians: 90 / 360 * 2 * 3.1415927 is about 1.571, a suspension axis of (0, 1) in
    // body A's frame.
    const float angle = suspension.m_Angle / 360.0F * 2.0F * 3.1415927F;
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.enableMotor = m_UseMotor;
    definition.maxMotorTorque = motor.m_MaximumMotorForce;
    definition.motorSpeed = motor.m_MotorSpeed * kDegreesToRadians2D;
    CreateJointFromDefinition(definition);
    // Stiffness and damping aren't put in the definition; they are set now that the joint and its
    // bodies exist. If creation was declined, the call returns at once.
    OnBodyMassChanged();
}

void WheelJoint2D::OnBodyMassChanged()
{
    b2WheelJoint* joint = static_cast<b2WheelJoint*>(m_Joint);
    if (joint == nullptr)
        return;
    // Clamped again because m_Suspension may hold raw values from SetSuspension.
    const JointSuspension2D suspension = ClampSuspension(m_Suspension);
    float stiffness;
    float damping;
    SpringOf(joint, suspension.m_Frequency, suspension.m_DampingRatio, stiffness, damping);
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    m_Suspension = suspension;
    // A new angle means a new axis, which takes a rebuild; CreateJoint then applies the frequency
    // and damping ratio too.
    if (m_Joint != nullptr)
        RecreateJoint();
}

void WheelJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (m_Joint != nullptr)
        static_cast<b2WheelJoint*>(m_Joint)->EnableMotor(use);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    // Stored as given: a speed of 2000000 stays in the field while the joint gets 1000000, until
    // CheckConsistency clamps the field too.
    m_Motor = motor;
    m_UseMotor = true;
    if (b2WheelJoint* joint = static_cast<b2WheelJoint*>(m_Joint))
    {
        const JointMotor2D clamped = ClampMotor(motor);
        joint->EnableMotor(true);
        joint->SetMotorSpeed(clamped.m_MotorSpeed * kDegreesToRadians2D);
        joint->SetMaxMotorTorque(clamped.m_MaximumMotorForce);
    }
}

float WheelJoint2D::GetJointTranslation() const
{
    const b2WheelJoint* joint = static_cast<const b2WheelJoint*>(m_Joint);
    return joint != nullptr ? joint->GetJointTranslation() : 0.0F;
}

float WheelJoint2D::GetJointSpeed() const
{
    // Spin between the two bodies in degrees per second, not the speed along the suspension axis.
    return m_Joint != nullptr ? AngularSpeedDifference(m_Joint) : 0.0F;
}

float WheelJoint2D::GetMotorTorque(float timeStep) const
{
    const b2WheelJoint* joint = static_cast<const b2WheelJoint*>(m_Joint);
    return joint != nullptr ? MotorOutput(joint->GetMotorTorque(1.0F), timeStep) : 0.0F;
}

template <class TransferFunction> void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}
IMPLEMENT_OBJECT_SERIALIZE(WheelJoint2D)

void RegisterJoint2DClasses()
{
    // The abstract bases are attached along with the concrete kinds.
    AttachBuiltClass(kClassIDJoint2D, &DescribeBuiltClass<Joint2D>);
    AttachBuiltClass(kClassIDAnchoredJoint2D, &DescribeBuiltClass<AnchoredJoint2D>);
    AttachBuiltClass(kClassIDSpringJoint2D, &DescribeBuiltClass<SpringJoint2D>);
    AttachBuiltClass(kClassIDDistanceJoint2D, &DescribeBuiltClass<DistanceJoint2D>);
    AttachBuiltClass(kClassIDHingeJoint2D, &DescribeBuiltClass<HingeJoint2D>);
    AttachBuiltClass(kClassIDSliderJoint2D, &DescribeBuiltClass<SliderJoint2D>);
    AttachBuiltClass(kClassIDWheelJoint2D, &DescribeBuiltClass<WheelJoint2D>);
}
