// Joints over Bullet constraints. D6 and revolute joints are 6-DOF spring constraints whose axes
// are locked, limited or free; the revolute joint is one free angular axis with its limit, motor
// and spring. The distance joint is a constraint of our own with one row along the anchor line.
// Bullet breaks on one impulse for all rows, so breaking is by hand: after each step the joint's
// force and torque are compared with its limits.
#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
namespace
{
// A single NaN or infinite component makes the whole vector fail. The desc checks and the force
// methods below use this, since one such value would spread through a body's velocity and pose.
bool IsFinite(const NxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Length(const NxVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A null actor means the world. Bullet's shared fixed body takes its place: it has no mass and an
// identity pose, so the local anchor and axis of a null actor are read as world coordinates.
btRigidBody& BodyOf(NxActor* actor)
{
    return actor != nullptr ? *actor->getBulletBody() : btTypedConstraint::getFixedBody();
}

// A joint frame: origin at the anchor, X along the axis, Y along the normal (made orthogonal).
btTransform JointFrame(const NxVec3& anchor, const NxVec3& axis, const NxVec3& normal)
{
    btVector3 x = ToBt(axis);
    // Normalizing a zero axis would divide by zero, so a near-zero one falls back to X.
    if (x.length2() < 1e-12F)
        x = btVector3(1, 0, 0);
    x.normalize();
    // Takes away the part of the normal that lies along the axis. With axis (1, 0, 0) and normal
    // (1, 1, 0) this leaves (0, 1, 0).
    btVector3 y = ToBt(normal) - x * x.dot(ToBt(normal));
    if (y.length2() < 1e-12F)
    {
        // The normal was zero or parallel to the axis, so nothing is left of it. Any perpendicular
        // will do, and btPlaneSpace1 supplies one.
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    // The matrix constructor takes its values row by row, so the three axes are written across the
    // rows to end up as columns. X is therefore column 0, which getVelocity reads back as the
    // joint axis.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBt(anchor));
}

// The distance joint: |pB - pA| kept in [min, max]; with the spring the rows are soft.
class DistanceConstraint : public btTypedConstraint
{
public:
    // The desc is copied into the constraint, so a later change to the joint's own desc has no
    // effect here until Build makes a new constraint. The anchors are in each body's
    // center-of-mass space.
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& anchorA, const btVector3& anchorB,
                       const NxDistanceJointDesc& desc)
        : btTypedConstraint(D6_SPRING_2_CONSTRAINT_TYPE, a, b), m_AnchorA(anchorA), m_AnchorB(anchorB),
          m_Desc(desc)
    {
    }

    // Decides from the current poses whether a limit is violated and asks for a row only then.
    // With limits 1 and 3, a distance of 3.5 sets m_Row to 1, 0.5 sets it to -1, and 2 asks for no
    // row, leaving the bodies free.
    void getInfo1(btConstraintInfo1* info) override
    {
        const float d = CurrentDistance();
        m_Row = 0;
        if ((m_Desc.flags & NX_DJF_MAX_DISTANCE_ENABLED) && d > m_Desc.maxDistance)
            m_Row = 1;
        else if ((m_Desc.flags & NX_DJF_MIN_DISTANCE_ENABLED) && d < m_Desc.minDistance)
            m_Row = -1;
        info->m_numConstraintRows = m_Row != 0 ? 1 : 0;
        info->nub = m_Row != 0 ? 5 : 6;
    }

    // Fills the one row that getInfo1 asked for. The Jacobian is built so that its product with
    // the two bodies' velocities is the rate at which the distance grows: n times the anchor
    // velocity of B, less that of A.
    void getInfo2(btConstraintInfo2* info) override
    {
        const btVector3 pA = m_rbA.getCenterOfMassTransform() * m_AnchorA;
        const btVector3 pB = m_rbB.getCenterOfMassTransform() * m_AnchorB;
        btVector3 n = pB - pA;
        const float d = n.length();
        // Anchors that coincide give no direction, and dividing by their distance would give NaN,
        // so the row then acts along Y.
        n = d > 1e-6F ? n / d : btVector3(0, 1, 0);
        const btVector3 rA = pA - m_rbA.getCenterOfMassPosition();
        const btVector3 rB = pB - m_rbB.getCenterOfMassPosition();
        for (int k = 0; k < 3; ++k)
        {
            // Body A gets the opposite signs of body B, so the impulses on the two are equal and
            // opposite. The angular parts are lever arm cross n, which turns spin into speed of
            // the anchor along the line.
            info->m_J1linearAxis[k] = -n[k];
            info->m_J1angularAxis[k] = -rA.cross(n)[k];
            if (info->m_J2linearAxis != nullptr)
                info->m_J2linearAxis[k] = n[k];
            if (info->m_J2angularAxis != nullptr)
                info->m_J2angularAxis[k] = rB.cross(n)[k];
        }
        // m_Row is not zero here, because Bullet asks for the row's data only when getInfo1
        // reported a row.
        const float target = m_Row > 0 ? m_Desc.maxDistance : m_Desc.minDistance;
        float erp = info->erp;
        if ((m_Desc.flags & NX_DJF_SPRING_ENABLED) && m_Desc.spring.spring > 0.0F)
        {
            // Spring and damper as error reduction and mixing over the step.
            const float h = 1.0F / info->fps;
            const float k = m_Desc.spring.spring, c = m_Desc.spring.damper;
            // With a step of 1/60, spring 600 and damper 10, h * k is 10, so erp is 10 / 20 = 0.5
            // and cfm is 1 / 20 = 0.05. A stiffer spring raises erp and lowers cfm, which brings
            // the row closer to a hard limit.
            erp = h * k / (h * k + c);
            info->cfm[0] = 1.0F / (h * k + c);
        }
        // The wanted rate of change of the distance. With a maximum of 2, a distance of 2.5, 60
        // steps a second and erp 0.2, it is 60 * 0.2 * -0.5 = -6, so the anchors close at 6 units
        // a second.
        info->m_constraintError[0] = info->fps * erp * (target - d);
        // The sign range makes the row one-sided: past the maximum the impulse can only pull the
        // bodies together, below the minimum it can only push them apart.
        info->m_lowerLimit[0] = m_Row > 0 ? -SIMD_INFINITY : 0.0F;
        info->m_upperLimit[0] = m_Row > 0 ? 0.0F : SIMD_INFINITY;
    }

    // Pure virtual in the base class, so they must be defined. This constraint takes its settings
    // from its desc alone.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0F; }

private:
    float CurrentDistance() const
    {
        const btVector3 pA = m_rbA.getCenterOfMassTransform() * m_AnchorA;
        const btVector3 pB = m_rbB.getCenterOfMassTransform() * m_AnchorB;
        return (pB - pA).length();
    }

    btVector3 m_AnchorA, m_AnchorB;
    NxDistanceJointDesc m_Desc;
    // The side being corrected: 1 past the maximum, -1 below the minimum, 0 for none. getInfo1
    // sets it and getInfo2 relies on it within the same solve.
    int m_Row = 0;
};

// Copies by the type tag, so that the full derived desc is kept; copying through the base
// reference would cut off its limits, drives and flags. The caller owns the copy, and NxJoint
// deletes it in its destructor.
NxJointDesc* CopyDesc(const NxJointDesc& desc)
{
    switch (desc.type)
    {
    case NX_JOINT_D6:
        return new NxD6JointDesc(static_cast<const NxD6JointDesc&>(desc));
    case NX_JOINT_REVOLUTE:
        return new NxRevoluteJointDesc(static_cast<const NxRevoluteJointDesc&>(desc));
    case NX_JOINT_DISTANCE:
        return new NxDistanceJointDesc(static_cast<const NxDistanceJointDesc&>(desc));
    default:
        return nullptr;
    }
}

// Both descs must be of the same kind, because the casts are unchecked and only the source's tag
// is read. saveToDesc and loadFromDesc compare the types before they call it.
void AssignDesc(NxJointDesc& to, const NxJointDesc& from)
{
    switch (from.type)
    {
    case NX_JOINT_D6:
        static_cast<NxD6JointDesc&>(to) = static_cast<const NxD6JointDesc&>(from);
        break;
    case NX_JOINT_REVOLUTE:
        static_cast<NxRevoluteJointDesc&>(to) = static_cast<const NxRevoluteJointDesc&>(from);
        break;
    case NX_JOINT_DISTANCE:
        static_cast<NxDistanceJointDesc&>(to) = static_cast<const NxDistanceJointDesc&>(from);
        break;
    default:
        break;
    }
}

// Locked (0, 0), limited (lo, hi), free (lo > hi).
void SetAxis(btGeneric6DofSpring2Constraint& c, int axis, int motion, float lo, float hi)
{
    if (motion == NX_D6JOINT_MOTION_LOCKED)
        c.setLimit(axis, 0.0F, 0.0F);
    else if (motion == NX_D6JOINT_MOTION_LIMITED)
        c.setLimit(axis, lo, hi);
    else
        c.setLimit(axis, 1.0F, -1.0F);
}

// Both switches are written on every call, on or off, because the drive setters reuse a live
// constraint and an earlier drive would otherwise stay active. A position drive with zero
// stiffness counts as no spring.
void SetDrive(btGeneric6DofSpring2Constraint& c, int axis, const NxJointDriveDesc& drive, float position,
              float velocity)
{
    const bool spring = (drive.driveType & NX_D6JOINT_DRIVE_POSITION) != 0 && drive.spring > 0.0F;
    c.enableSpring(axis, spring);
    if (spring)
    {
        c.setStiffness(axis, drive.spring);
        c.setDamping(axis, drive.damping);
        c.setEquilibriumPoint(axis, position);
    }
    const bool motor = (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY) != 0;
    c.enableMotor(axis, motor);
    if (motor)
    {
        c.setTargetVelocity(axis, velocity);
        // The cap keeps a practically unlimited force far enough below the float maximum that the
        // solver's arithmetic has room: 1e35 becomes 1e30.
        c.setMaxMotorForce(axis, std::min(drive.forceLimit, 1e30F));
    }
}

// Writes the whole desc onto the constraint, so it serves a new constraint and a live one alike.
// Bullet numbers the axes 0 to 2 for movement along X, Y and Z and 3 to 5 for rotation about them,
// so twist is 3 and the swings are 4 and 5.
void ApplyD6(btGeneric6DofSpring2Constraint& c, const NxD6JointDesc& d)
{
    const float lin = d.linearLimit.value;
    // One value serves as a symmetric range: 0.5 lets the joint slide from -0.5 to 0.5 along each
    // limited axis. The swings work likewise, while twist has a separate low and high end.
    SetAxis(c, 0, d.xMotion, -lin, lin);
    SetAxis(c, 1, d.yMotion, -lin, lin);
    SetAxis(c, 2, d.zMotion, -lin, lin);
    SetAxis(c, 3, d.twistMotion, d.twistLimit.low.value, d.twistLimit.high.value);
    SetAxis(c, 4, d.swing1Motion, -d.swing1Limit.value, d.swing1Limit.value);
    SetAxis(c, 5, d.swing2Motion, -d.swing2Limit.value, d.swing2Limit.value);
    c.setBounce(0, d.linearLimit.restitution);
    c.setBounce(1, d.linearLimit.restitution);
    c.setBounce(2, d.linearLimit.restitution);
    c.setBounce(3, std::max(d.twistLimit.low.restitution, d.twistLimit.high.restitution));
    c.setBounce(4, d.swing1Limit.restitution);
    c.setBounce(5, d.swing2Limit.restitution);
    SetDrive(c, 0, d.xDrive, d.drivePosition.x, d.driveLinearVelocity.x);
    SetDrive(c, 1, d.yDrive, d.drivePosition.y, d.driveLinearVelocity.y);
    SetDrive(c, 2, d.zDrive, d.drivePosition.z, d.driveLinearVelocity.z);
    // Target orientation as angles about the frame's axes.
    btQuaternion q(d.driveOrientation.x, d.driveOrientation.y, d.driveOrientation.z, d.driveOrientation.w);
    // Normalizing a zero quaternion would divide by zero. The negated comparison also catches NaN,
    // which fails every comparison, and both cases drive towards no rotation.
    if (!(q.length2() > 0.0F))
        q = btQuaternion::getIdentity();
    btScalar ex = 0, ey = 0, ez = 0;
    // The call returns the angles in the order Z, Y, X, hence the reversed arguments. A quarter
    // turn about X gives ex of about 1.571 and leaves ey and ez at 0, so only the twist axis gets
    // a target.
    btMatrix3x3(q.normalized()).getEulerZYX(ez, ey, ex);
    // A slerp drive with any drive type set takes over all three angular axes, and the twist and
    // swing drives are then ignored.
    const NxJointDriveDesc& twist = (d.slerpDrive.driveType != 0) ? d.slerpDrive : d.twistDrive;
    const NxJointDriveDesc& swing = (d.slerpDrive.driveType != 0) ? d.slerpDrive : d.swingDrive;
    SetDrive(c, 3, twist, ex, d.driveAngularVelocity.x);
    SetDrive(c, 4, swing, ey, d.driveAngularVelocity.y);
    SetDrive(c, 5, swing, ez, d.driveAngularVelocity.z);
}

// Only axis 3, the turn about the joint's X axis, is left to move. The limit, motor and spring are
// each set or cleared on every call, so the setters can run this on a live constraint without
// leftovers from the old desc.
void ApplyRevolute(btGeneric6DofSpring2Constraint& c, const NxRevoluteJointDesc& d)
{
    for (int axis = 0; axis < 3; ++axis)
        c.setLimit(axis, 0.0F, 0.0F);
    c.setLimit(4, 0.0F, 0.0F);
    c.setLimit(5, 0.0F, 0.0F);
    if (d.flags & NX_RJF_LIMIT_ENABLED)
        c.setLimit(3, d.limit.low.value, d.limit.high.value);
    else
        c.setLimit(3, 1.0F, -1.0F);
    // One bounce for both ends in Bullet: the larger one.
    c.setBounce(3, std::max(d.limit.low.restitution, d.limit.high.restitution));
    const bool motor = (d.flags & NX_RJF_MOTOR_ENABLED) != 0;
    c.enableMotor(3, motor);
    if (motor)
    {
        c.setTargetVelocity(3, std::min(std::max(d.motor.velTarget, -1e30F), 1e30F));
        c.setMaxMotorForce(3, std::min(d.motor.maxForce, 1e30F));
    }
    const bool spring = (d.flags & NX_RJF_SPRING_ENABLED) != 0;
    c.enableSpring(3, spring);
    if (spring)
    {
        c.setStiffness(3, d.spring.spring);
        c.setDamping(3, d.spring.damper);
        c.setEquilibriumPoint(3, d.spring.targetValue);
    }
}
// The desc of a D6 joint, null for other kinds.
NxD6JointDesc* D6DescOf(NxJointDesc* desc)
{
    return desc != nullptr && desc->type == NX_JOINT_D6 ? static_cast<NxD6JointDesc*>(desc) : nullptr;
}

// The cast holds because Build gives every D6 joint this constraint class; callers get the desc
// from D6DescOf, which filters out the other kinds.
void ReapplyD6(btTypedConstraint* constraint, const NxD6JointDesc& desc)
{
    ApplyD6(*static_cast<btGeneric6DofSpring2Constraint*>(constraint), desc);
}
} // namespace
} // namespace physicskit

// Turns one world point into each actor's own space, so both actors must be set and in their joint
// pose before the call. For an unrotated actor at (10, 0, 0), a world anchor of (12, 0, 0) becomes
// (2, 0, 0). Only the desc changes; a joint already made from it does not.
void NxJointDesc::setGlobalAnchor(const NxVec3& anchor)
{
    for (int i = 0; i < 2; ++i)
    {
        if (actor[i] == nullptr)
            localAnchor[i] = anchor;
        else
            localAnchor[i] = physicskit::FromBt(
                actor[i]->getBulletBody()->getWorldTransform().invXform(physicskit::ToBt(anchor)));
    }
}

void NxJointDesc::setGlobalAxis(const NxVec3& axis)
{
    for (int i = 0; i < 2; ++i)
    {
        btVector3 a = physicskit::ToBt(axis);
        // The transpose of a rotation is its inverse. An axis is a direction, so the actor's
        // position plays no part, unlike for the anchor.
        if (actor[i] != nullptr)
            a = actor[i]->getBulletBody()->getWorldTransform().getBasis().transpose() * a;
        localAxis[i] = physicskit::FromBt(a);
        // A normal perpendicular to the axis.
        btVector3 n, other;
        // This overwrites any normal set before, so a caller with its own normal must set it
        // afterwards. A zero axis borrows X here only to avoid dividing by zero; localAxis itself
        // stays zero, and isValid turns it down.
        btPlaneSpace1(a.length2() > 0.0F ? a.normalized() : btVector3(1, 0, 0), n, other);
        localNormal[i] = physicskit::FromBt(n);
    }
}

bool NxJointDesc::isValid() const
{
    // Also turns down a joint with two null actors, since they compare equal.
    if (actor[0] == actor[1])
        return false;
    // At least one moving actor.
    const bool dynamic0 = actor[0] != nullptr && actor[0]->isDynamic();
    const bool dynamic1 = actor[1] != nullptr && actor[1]->isDynamic();
    if (!dynamic0 && !dynamic1)
        return false;
    // The axis must have a length for every kind of joint, the distance joint included, although
    // that one uses only its anchors.
    for (int i = 0; i < 2; ++i)
        if (!physicskit::IsFinite(localAnchor[i]) || !physicskit::IsFinite(localAxis[i]) ||
            !physicskit::IsFinite(localNormal[i]) || physicskit::Length(localAxis[i]) < 1e-6F)
            return false;
    // NaN is tested separately because it is not below zero and would pass the first two checks.
    // Infinity is accepted.
    return !(maxForce < 0.0F) && !(maxTorque < 0.0F) && !std::isnan(maxForce) && !std::isnan(maxTorque);
}

bool NxD6JointDesc::isValid() const
{
    // A limited swing lies in [0, pi]; the slerp drive (flag 1) needs every angular motion free
    // of its lock.
    const float pi = 3.1415927F;
    // Written as a negated comparison so that a NaN limit is turned down too. A swing that is not
    // limited is not checked against pi.
    if (swing1Motion == NX_D6JOINT_MOTION_LIMITED && !(swing1Limit.value <= pi))
        return false;
    if (swing2Motion == NX_D6JOINT_MOTION_LIMITED && !(swing2Limit.value <= pi))
        return false;
    if ((flags & 1) != 0 &&
        (swing1Motion == NX_D6JOINT_MOTION_LOCKED || swing2Motion == NX_D6JOINT_MOTION_LOCKED ||
         twistMotion == NX_D6JOINT_MOTION_LOCKED))
        return false;
    return NxJointDesc::isValid() && linearLimit.isValid() && swing1Limit.isValid() &&
           swing2Limit.isValid() && twistLimit.isValid() && xDrive.isValid() && yDrive.isValid() &&
           zDrive.isValid() && swingDrive.isValid() && twistDrive.isValid() && slerpDrive.isValid() &&
           gearRatio >= 0.0F;
}

bool NxRevoluteJointDesc::isValid() const
{
    return NxJointDesc::isValid() && limit.isValid() && motor.isValid() && spring.isValid() &&
           projectionDistance >= 0.0F && projectionAngle >= 0.0F;
}

bool NxDistanceJointDesc::isValid() const
{
    if (!NxJointDesc::isValid() || !spring.isValid() || !(maxDistance >= 0.0F) || !(minDistance >= 0.0F))
        return false;
    const bool both = (flags & NX_DJF_MAX_DISTANCE_ENABLED) && (flags & NX_DJF_MIN_DISTANCE_ENABLED);
    // The two distances are compared only when both limits are on. A minimum of 5 with a maximum
    // of 3 passes if just one is enabled, because the other is then not used.
    return !both || minDistance <= maxDistance;
}

bool NxClothDesc::isValid() const
{
    // Each range is written as what must hold, so a NaN fails it. Density and stretching stiffness
    // must be above zero, while thickness, bending and damping may be zero. The highest group
    // accepted is 31.
    return clothMesh != nullptr && thickness >= 0.0F && density > 0.0F && bendingStiffness >= 0.0F &&
           bendingStiffness <= 1.0F && stretchingStiffness > 0.0F && stretchingStiffness <= 1.0F &&
           dampingCoefficient >= 0.0F && dampingCoefficient <= 1.0F && solverIterations >= 1 &&
           collisionGroup < 32;
}

namespace physicskit
{
// Unbuild goes through m_Scene to reach the world, so the scene's data must still exist when a
// joint is deleted.
NxJoint::~NxJoint()
{
    Unbuild();
    delete m_Desc;
}

// The constraint leaves the world before it is deleted, or the world would keep a dangling
// pointer. The feedback goes last because the constraint points to it. Clearing both pointers
// makes a second call harmless.
void NxJoint::Unbuild()
{
    if (m_Constraint != nullptr)
    {
        m_Scene->getData().world.removeConstraint(m_Constraint);
        delete m_Constraint;
        m_Constraint = nullptr;
    }
    delete m_Feedback;
    m_Feedback = nullptr;
}

// Makes the Bullet constraint anew from m_Desc, dropping any earlier one. It is needed whenever
// something changes that is fixed at construction, such as the bodies, the frames or a distance
// joint's settings; m_Scene and m_Desc must be set first.
void NxJoint::Build()
{
    Unbuild();
    const NxJointDesc& d = *m_Desc;
    btRigidBody& a = BodyOf(d.actor[0]);
    btRigidBody& b = BodyOf(d.actor[1]);
    if (d.type == NX_JOINT_DISTANCE)
    {
        m_Constraint = new DistanceConstraint(a, b, ToBt(d.localAnchor[0]), ToBt(d.localAnchor[1]),
                                              static_cast<const NxDistanceJointDesc&>(d));
    }
    else
    {
        const btTransform frameA = JointFrame(d.localAnchor[0], d.localAxis[0], d.localNormal[0]);
        const btTransform frameB = JointFrame(d.localAnchor[1], d.localAxis[1], d.localNormal[1]);
        btGeneric6DofSpring2Constraint* c = new btGeneric6DofSpring2Constraint(a, b, frameA, frameB);
        if (d.type == NX_JOINT_D6)
            ApplyD6(*c, static_cast<const NxD6JointDesc&>(d));
        else
            ApplyRevolute(*c, static_cast<const NxRevoluteJointDesc&>(d));
        m_Constraint = c;
    }
    // AfterStep reads the joint's force and torque from here. Bullet only stores the pointer, so
    // the joint owns the object and Unbuild frees it.
    m_Feedback = new btJointFeedback();
    m_Constraint->setJointFeedback(m_Feedback);
    m_Constraint->enableFeedback(true);
    m_Constraint->setUserConstraintPtr(this);
    // Collision between the two actors: Bullet's linked-body filter, on when the flag is off.
    m_Scene->getData().world.addConstraint(m_Constraint, (d.jointFlags & NX_JF_COLLISION_ENABLED) == 0);
    // A sleeping body would not react to the new constraint until something else woke it.
    for (int i = 0; i < 2; ++i)
        if (d.actor[i] != nullptr)
            d.actor[i]->wakeUp(0.4F);
    // A broken joint stays broken through a rebuild: the new constraint joins the world switched
    // off, so loading a desc or changing flags does not bring the joint back.
    if (m_State != NX_JS_BROKEN)
        m_State = NX_JS_SIMULATING;
    else
        m_Constraint->setEnabled(false);
}

void NxJoint::getActors(NxActor** actor0, NxActor** actor1) const
{
    if (actor0 != nullptr)
        *actor0 = m_Desc->actor[0];
    if (actor1 != nullptr)
        *actor1 = m_Desc->actor[1];
}

// The limits are only stored, since AfterStep compares against them itself and Bullet need not be
// told. A negative or NaN value in either argument leaves both limits as they were.
void NxJoint::setBreakable(float maxForce, float maxTorque)
{
    if (!(maxForce >= 0.0F) || !(maxTorque >= 0.0F))
        return;
    m_Desc->maxForce = maxForce;
    m_Desc->maxTorque = maxTorque;
}

void NxJoint::getBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = m_Desc->maxForce;
    maxTorque = m_Desc->maxTorque;
}

// A desc of another kind is left untouched, as its type says which derived struct the caller
// really passed.
void NxJoint::saveToDesc(NxJointDesc& desc) const
{
    if (desc.type == m_Desc->type)
        AssignDesc(desc, *m_Desc);
}

bool NxJoint::loadFromDesc(const NxJointDesc& desc)
{
    if (desc.type != m_Desc->type || !desc.isValid())
        return false;
    // The per-actor joint counts must follow the actors. The old ones are counted down before
    // AssignDesc overwrites their pointers, and the new ones are counted up after it. A joint not
    // yet registered with the scene has no counts to move.
    const bool counted = m_Scene->getData().joints.count(this) != 0;
    if (counted)
        NxScene::CountJointActors(*m_Desc, -1);
    AssignDesc(*m_Desc, desc);
    if (counted)
        NxScene::CountJointActors(*m_Desc, 1);
    userData = desc.userData;
    // The new desc may name other actors or frames, which a Bullet constraint cannot change once
    // made.
    Build();
    return true;
}

// This and the three setters after it store the new target in the desc and write all D6 settings
// to the live constraint again, with no rebuild. Other kinds of joint ignore the call. The bodies
// are not woken here, unlike in Build.
void NxJoint::setDrivePosition(const NxVec3& position)
{
    if (NxD6JointDesc* d6 = D6DescOf(m_Desc))
    {
        d6->drivePosition = position;
        ReapplyD6(m_Constraint, *d6);
    }
}

void NxJoint::setDriveOrientation(const NxQuat& orientation)
{
    if (NxD6JointDesc* d6 = D6DescOf(m_Desc))
    {
        d6->driveOrientation = orientation;
        ReapplyD6(m_Constraint, *d6);
    }
}

void NxJoint::setDriveLinearVelocity(const NxVec3& velocity)
{
    if (NxD6JointDesc* d6 = D6DescOf(m_Desc))
    {
        d6->driveLinearVelocity = velocity;
        ReapplyD6(m_Constraint, *d6);
    }
}

void NxJoint::setDriveAngularVelocity(const NxVec3& velocity)
{
    if (NxD6JointDesc* d6 = D6DescOf(m_Desc))
    {
        d6->driveAngularVelocity = velocity;
        ReapplyD6(m_Constraint, *d6);
    }
}

// This, setMotor and setSpring work alike: a joint that is not revolute or an invalid value is
// ignored without notice, otherwise the desc is updated and applied to the live constraint.
// Keeping the desc current matters, because Build and saveToDesc read from it.
void NxJoint::setLimits(const NxJointLimitPairDesc& limits)
{
    if (m_Desc->type != NX_JOINT_REVOLUTE || !limits.isValid())
        return;
    static_cast<NxRevoluteJointDesc*>(m_Desc)->limit = limits;
    ApplyRevolute(*static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint),
                  *static_cast<NxRevoluteJointDesc*>(m_Desc));
}

void NxJoint::setMotor(const NxMotorDesc& motor)
{
    if (m_Desc->type != NX_JOINT_REVOLUTE || !motor.isValid())
        return;
    static_cast<NxRevoluteJointDesc*>(m_Desc)->motor = motor;
    ApplyRevolute(*static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint),
                  *static_cast<NxRevoluteJointDesc*>(m_Desc));
}

void NxJoint::setSpring(const NxSpringDesc& spring)
{
    if (m_Desc->type != NX_JOINT_REVOLUTE || !spring.isValid())
        return;
    static_cast<NxRevoluteJointDesc*>(m_Desc)->spring = spring;
    ApplyRevolute(*static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint),
                  *static_cast<NxRevoluteJointDesc*>(m_Desc));
}

void NxJoint::setFlags(uint32_t flags)
{
    if (m_Desc->type == NX_JOINT_REVOLUTE)
    {
        static_cast<NxRevoluteJointDesc*>(m_Desc)->flags = flags;
        ApplyRevolute(*static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint),
                      *static_cast<NxRevoluteJointDesc*>(m_Desc));
    }
    else if (m_Desc->type == NX_JOINT_DISTANCE)
    {
        // The distance constraint works from its own copy of the desc, so new flags reach it only
        // through a rebuild. For a D6 joint the call does nothing.
        static_cast<NxDistanceJointDesc*>(m_Desc)->flags = flags;
        Build();
    }
}

uint32_t NxJoint::getFlags() const
{
    if (m_Desc->type == NX_JOINT_REVOLUTE)
        return static_cast<const NxRevoluteJointDesc*>(m_Desc)->flags;
    if (m_Desc->type == NX_JOINT_DISTANCE)
        return static_cast<const NxDistanceJointDesc*>(m_Desc)->flags;
    return static_cast<const NxD6JointDesc*>(m_Desc)->flags;
}

float NxJoint::getAngle() const
{
    // A distance joint's constraint is of another class, so the cast below would be invalid for
    // it.
    if (m_Desc->type == NX_JOINT_DISTANCE || m_Constraint == nullptr)
        return 0.0F;
    btGeneric6DofSpring2Constraint* c = static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint);
    // getAngle returns a cached value, which must first be refreshed from the bodies' current
    // poses. It counts the angular axes from 0, so its axis 0 is the axis 3 of setLimit and
    // enableMotor.
    c->calculateTransforms();
    return c->getAngle(0);
}

float NxJoint::getVelocity() const
{
    if (m_Desc->type == NX_JOINT_DISTANCE || m_Constraint == nullptr)
        return 0.0F;
    btGeneric6DofSpring2Constraint* c = static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint);
    c->calculateTransforms();
    // Column 0 of A's joint frame is the joint axis in world space. The result is the spin of A
    // relative to B about it: with A at rest and B turning at 5, it is -5.
    const btVector3 axis = c->getCalculatedTransformA().getBasis().getColumn(0);
    return (m_Constraint->getRigidBodyA().getAngularVelocity() -
            m_Constraint->getRigidBodyB().getAngularVelocity())
        .dot(axis);
}

// Decides anew before each step whether a free-spinning motor may act, so the motor comes back
// once the joint slows down. It overrides the switch that ApplyRevolute set from the flags.
void NxJoint::BeforeStep()
{
    if (m_Desc->type != NX_JOINT_REVOLUTE || m_State != NX_JS_SIMULATING)
        return;
    const NxRevoluteJointDesc& d = *static_cast<const NxRevoluteJointDesc*>(m_Desc);
    if ((d.flags & NX_RJF_MOTOR_ENABLED) == 0 || !d.motor.freeSpin)
        return;
    // Free spin: the motor only drives, it never brakes a joint turning faster than its target.
    const float velocity = -getVelocity();
    // The negated velocity is the spin of B relative to A. With a target of 3, a spin of 5 turns
    // the motor off and 2 leaves it on; with a target of -3, a spin of -5 turns it off. At exactly
    // the target it stays on.
    const bool faster =
        d.motor.velTarget >= 0.0F ? velocity > d.motor.velTarget : velocity < d.motor.velTarget;
    static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint)->enableMotor(3, !faster);
}

// Takes the larger reading of the two bodies and compares it with the limits. A joint that is
// already broken is skipped, so it breaks once and its recorded impulse is not overwritten.
void NxJoint::AfterStep(float dt)
{
    if (m_State != NX_JS_SIMULATING || m_Feedback == nullptr || !(dt > 0.0F))
        return;
    // Bullet's feedback holds forces already (impulses over the step).
    const float force =
        std::max(m_Feedback->m_appliedForceBodyA.length(), m_Feedback->m_appliedForceBodyB.length());
    const float torque =
        std::max(m_Feedback->m_appliedTorqueBodyA.length(), m_Feedback->m_appliedTorqueBodyB.length());
    // A limit of NX_MAX_F32 means the joint cannot break this way, even if the measured value is
    // infinite.
    const bool forceBreaks = m_Desc->maxForce < NX_MAX_F32 && force > m_Desc->maxForce;
    const bool torqueBreaks = m_Desc->maxTorque < NX_MAX_F32 && torque > m_Desc->maxTorque;
    if (forceBreaks || torqueBreaks)
    {
        // A force of 600 against a limit of 500 with a step of 0.02 breaks the joint and records
        // an impulse of 12. The record comes from the force even when the torque broke it. The
        // constraint is only switched off and stays in the world until Unbuild.
        m_State = NX_JS_BROKEN;
        // The report carries the impulse of the step that broke it.
        m_BreakingForce = force * dt;
        m_Constraint->setEnabled(false);
        // Bodies held at rest may sleep: a broken joint lets them go.
        for (NxActor* actor : m_Desc->actor)
            if (actor != nullptr)
                actor->wakeUp(0.4F);
    }
}

// ---- scene ------------------------------------------------------------------------------------

NxJoint* NxScene::createJoint(const NxJointDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    // Both bodies must be in this scene's Bullet world, since the constraint is added to that
    // world alone.
    for (int i = 0; i < 2; ++i)
        if (desc.actor[i] != nullptr && &desc.actor[i]->getScene() != this)
            return nullptr;
    NxJoint* joint = new NxJoint();
    // The scene and the desc must be in place before Build, which reads both. The joint is then
    // recorded in three places that releaseJoint must undo together: the ordered list, the
    // membership set and the actors' counts.
    joint->m_Scene = this;
    joint->m_Desc = CopyDesc(desc);
    joint->userData = desc.userData;
    joint->Build();
    m_Joints.push_back(joint);
    m_Data->joints.insert(joint);
    CountJointActors(*joint->m_Desc, 1);
    return joint;
}

// Only the address is looked up and the joint is not read, so a pointer to a joint already
// released may be passed.
bool NxScene::hasJoint(const NxJoint* joint) const
{
    return m_Data->joints.count(joint) != 0;
}

void NxScene::releaseJoint(NxJoint& joint)
{
    // The set tells whether the joint was registered, so the list is searched and the counts
    // lowered only then. The counts need the desc, so this comes before the delete.
    if (m_Data->joints.erase(&joint) != 0)
    {
        m_Joints.erase(std::remove(m_Joints.begin(), m_Joints.end(), &joint), m_Joints.end());
        CountJointActors(*joint.m_Desc, -1);
    }
    delete &joint;
}

// Keeps m_JointCount equal to the number of registered joints on each actor, which ReleaseJointsOf
// relies on. An actor on both sides would count once. The sum is made in signed numbers so that a
// delta of -1 works on the unsigned count.
void NxScene::CountJointActors(const NxJointDesc& desc, int delta)
{
    for (int i = 0; i < 2; ++i)
        if (desc.actor[i] != nullptr && (i == 0 || desc.actor[1] != desc.actor[0]))
            desc.actor[i]->m_JointCount = uint32_t(int(desc.actor[i]->m_JointCount) + delta);
}

void NxScene::BeforeStep()
{
    for (NxJoint* joint : m_Joints)
        joint->BeforeStep();
}

void NxScene::AfterStep(float dt)
{
    for (NxJoint* joint : m_Joints)
        joint->AfterStep(dt);
}

void NxScene::ReleaseJointsOf(NxActor& actor)
{
    // Saves walking the scene's whole joint list for an actor without joints.
    if (actor.m_JointCount == 0)
        return;
    // Runs backwards because releaseJoint erases the entry at i, which shifts only the entries
    // already visited. Testing before the decrement makes an empty list end at once, without the
    // unsigned index wrapping into the loop.
    for (size_t i = m_Joints.size(); i-- > 0;)
    {
        NxActor *a = nullptr, *b = nullptr;
        m_Joints[i]->getActors(&a, &b);
        if (a == &actor || b == &actor)
            releaseJoint(*m_Joints[i]);
    }
}

// ---- actor forces -----------------------------------------------------------------------------

namespace
{
// A force-like value in the body's terms: force or impulse.
bool ToBulletForce(const NxActor& actor, const btVector3& value, int mode, btVector3& out, bool& impulse)
{
    // Changes of velocity and accelerations are scaled by mass: for a mass of 2, a velocity change
    // of 3 becomes an impulse of 6. The smooth modes are treated as their plain counterparts. An
    // unknown mode returns false, and the caller then applies nothing.
    const float mass = actor.getMass();
    switch (mode)
    {
    case NX_FORCE:
        out = value;
        impulse = false;
        return true;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
        out = value;
        impulse = true;
        return true;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        out = value * mass;
        impulse = true;
        return true;
    case NX_ACCELERATION:
        out = value * mass;
        impulse = false;
        return true;
    default:
        return false;
    }
}

// Torques in the same modes, with the inertia standing in for the mass.
bool ToBulletTorque(const btRigidBody& body, const btVector3& value, int mode, btVector3& out, bool& impulse)
{
    // Bullet keeps the inverse inertia, so it is inverted back to get the inertia in world space.
    // A zero determinant has no inverse; for a body whose tensor is all zero it stays zero, and a
    // velocity change then gives no impulse.
    btMatrix3x3 inertia = body.getInvInertiaTensorWorld();
    if (inertia.determinant() != 0.0F)
        inertia = inertia.inverse();
    switch (mode)
    {
    case NX_FORCE:
        out = value;
        impulse = false;
        return true;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
        out = value;
        impulse = true;
        return true;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        out = inertia * value;
        impulse = true;
        return true;
    case NX_ACCELERATION:
        out = inertia * value;
        impulse = false;
        return true;
    default:
        return false;
    }
}
} // namespace

void NxActor::addForce(const NxVec3& force, int mode, bool wakeup)
{
    addForceAtPos(force, getGlobalPosition(), mode, wakeup);
}

void NxActor::addLocalForce(const NxVec3& force, int mode, bool wakeup)
{
    // Only the rotation is applied, as a force is a direction and must not pick up the body's
    // position.
    addForce(FromBt(m_Body->getWorldTransform().getBasis() * ToBt(force)), mode, wakeup);
}

void NxActor::addForceAtPos(const NxVec3& force, const NxVec3& position, int mode, bool wakeup)
{
    // Static and kinematic actors ignore forces, and a value that is not finite is dropped before
    // it can reach the body.
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC) || !IsFinite(force) || !IsFinite(position))
        return;
    btVector3 value;
    bool impulse = false;
    if (!ToBulletForce(*this, ToBt(force), mode, value, impulse))
        return;
    // Bullet expects the point relative to the center of mass. A force of (0, 10, 0) at an offset
    // of (2, 0, 0) also gives a torque of (0, 0, 20).
    const btVector3 offset = ToBt(position) - m_Body->getCenterOfMassPosition();
    // An impulse changes the velocity at once, while a force is summed up and acts over the coming
    // step, so mixing them up would scale the effect by the step length.
    if (impulse)
        m_Body->applyImpulse(value, offset);
    else
        m_Body->applyForce(value, offset);
    if (wakeup)
        wakeUp(0.4F);
}

// Follows addForceAtPos but takes no position, since a pure torque acts the same wherever it is
// applied. The inertia comes from the body's current orientation, so the torque must be in world
// axes.
void NxActor::addTorque(const NxVec3& torque, int mode, bool wakeup)
{
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC) || !IsFinite(torque))
        return;
    btVector3 value;
    bool impulse = false;
    if (!ToBulletTorque(*m_Body, ToBt(torque), mode, value, impulse))
        return;
    if (impulse)
        m_Body->applyTorqueImpulse(value);
    else
        m_Body->applyTorque(value);
    if (wakeup)
        wakeUp(0.4F);
}

void NxActor::addLocalTorque(const NxVec3& torque, int mode, bool wakeup)
{
    // Turned into world axes first, because addTorque works with the world-space inertia.
    addTorque(FromBt(m_Body->getWorldTransform().getBasis() * ToBt(torque)), mode, wakeup);
}
} // namespace physicskit
