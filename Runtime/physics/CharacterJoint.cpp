/*
 * Runs a kit joint with six degrees of freedom as a ball joint: the position is locked, twist and
 * the two swings are limited, and a drive can pull towards a target rotation. Create fills a
 * description from the members; the limit and drive setters store their member first and then, if
 * a kit joint exists, have ReloadKitJoint change just the parts concerned.
 * CalculateGlobalJointFrame builds the joint's axes and also keeps m_FrameRotation, which
 * SetTargetRotation needs to express its target in them.
 */
#include "Runtime/physics/CharacterJoint.h"

#include <algorithm>
#include <utility>

#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
NxJointLimitSoftDesc ToKitAngularLimit(const SoftJointLimit& limit)
{
    NxJointLimitSoftDesc desc;
    // The members hold degrees and the kit takes radians: 70 becomes about 1.222.
    desc.value = JointDegreesToRadians(limit.limit);
    desc.restitution = limit.bounciness;
    desc.spring = limit.spring;
    desc.damping = limit.damper;
    return desc;
}

NxJointDriveDesc ToKitDrive(int driveType, const JointDrive& drive)
{
    NxJointDriveDesc desc;
    desc.driveType = uint32_t(driveType);
    desc.spring = drive.positionSpring;
    desc.damping = drive.positionDamper;
    desc.forceLimit = drive.maximumForce;
    return desc;
}

void SetAngularMotionsLimited(NxD6JointDesc& desc)
{
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
}

void ClampLimit(SoftJointLimit& limit, float low, float high)
{
    limit.limit = std::min(std::max(limit.limit, low), high);
}

SoftJointLimit MakeLimit(float value)
{
    SoftJointLimit limit;
    limit.limit = value;
    return limit;
}
} // namespace

CharacterJoint::CharacterJoint(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_SwingAxis(0.0F, 1.0F, 0.0F), m_LowTwistLimit(MakeLimit(-20.0F)),
      m_HighTwistLimit(MakeLimit(70.0F)), m_Swing1Limit(MakeLimit(40.0F)), m_Swing2Limit(MakeLimit(0.0F)),
      m_TargetRotation(Quaternionf::identity()), m_TargetAngularVelocity(0.0F, 0.0F, 0.0F),
      m_DriveActive(false), m_FrameRotation(Quaternionf::identity())
{
    m_RotationDrive.positionSpring = 50.0F;
    m_RotationDrive.positionDamper = 5.0F;
    m_RotationDrive.maximumForce = 20.0F;
}

CharacterJoint::~CharacterJoint()
{
    ReleaseKitJoint();
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Each limit is clamped by itself: low may still exceed high, which WriteLimits settles.
    ClampLimit(m_LowTwistLimit, -180.0F, 180.0F);
    ClampLimit(m_HighTwistLimit, -180.0F, 180.0F);
    ClampLimit(m_Swing1Limit, 0.0F, 180.0F);
    ClampLimit(m_Swing2Limit, 0.0F, 180.0F);
}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_LowTwistLimit = MakeLimit(-20.0F);
    m_HighTwistLimit = MakeLimit(70.0F);
    m_Swing1Limit = MakeLimit(40.0F);
    m_Swing2Limit = MakeLimit(0.0F);
    // A fresh drive first, so that fields not set below get their defaults as well.
    m_RotationDrive = JointDrive();
    m_RotationDrive.positionSpring = 50.0F;
    m_RotationDrive.positionDamper = 5.0F;
    m_RotationDrive.maximumForce = 20.0F;
}

void CharacterJoint::CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Transform* transform = GetOwnTransform();
    Vector3f localAxis = m_Axis;
    // A near-zero axis has no direction to normalise, so X stands in.
    if (SqrMagnitude(localAxis) < 1e-5F)
        localAxis = Vector3f(1.0F, 0.0F, 0.0F);
    Vector3f secondary = m_SwingAxis;
    // Keeps the axis direction and bends the swing axis square to it: (1, 0, 0) and (1, 1, 0) give
    // (0, 1, 0) as the second.
    OrthoNormalize(localAxis, secondary);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    anchor = transform != nullptr ? transform->TransformPoint(m_Anchor) : m_Anchor;
    axis = transform != nullptr ? transform->TransformDirection(localAxis) : localAxis;
    normal = transform != nullptr ? transform->TransformDirection(secondary) : secondary;
    // The frame's columns are the axis, the normal and their cross product.
    const Vector3f third = Cross(axis, normal);
    Matrix3x3f frame;
    const Vector3f columns[3] = {axis, normal, third};
    for (int c = 0; c < 3; ++c)
    {
        frame.Get(0, c) = columns[c].x;
        frame.Get(1, c) = columns[c].y;
        frame.Get(2, c) = columns[c].z;
    }
    // The turn from the object's rotation to the joint frame, so that it times the rotation gives
    // the frame. For axis X and swing axis Y the two agree and this is the identity.
    m_FrameRotation = MatrixToQuaternion(frame) * Conjugate(rotation);
}

void CharacterJoint::WriteLimits(NxD6JointDesc& desc) const
{
    desc.twistLimit.low = ToKitAngularLimit(m_LowTwistLimit);
    desc.twistLimit.high = ToKitAngularLimit(m_HighTwistLimit);
    // The kit gets the smaller angle as low. With low 70 and high -20 the two change places, each
    // with its own bounce and spring; the members keep the caller's order.
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
    desc.swing1Limit = ToKitAngularLimit(m_Swing1Limit);
    desc.swing2Limit = ToKitAngularLimit(m_Swing2Limit);
}

void CharacterJoint::WriteDrives(NxD6JointDesc& desc) const
{
    const int type = m_DriveActive ? 1 : 0;
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = ToKitDrive(type, m_RotationDrive);
}

template <class Change> void CharacterJoint::ReloadKitJoint(Change change)
{
    NxJoint* joint = GetKitJoint();
    if (joint == nullptr)
        return;
    NxD6JointDesc desc;
    // Starts from the joint's present description, so settings that the change does not touch
    // survive the reload. Callers store their member beforehand, because the change reads it from
    // there.
    joint->saveToDesc(desc);
    change(desc);
    joint->loadFromDesc(desc);
}

void CharacterJoint::SetEnableCollision(bool enable)
{
    ReloadKitJoint(
        [enable](NxD6JointDesc& desc)
        {
            desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED)
                                     : (desc.jointFlags & ~uint32_t(NX_JF_COLLISION_ENABLED));
        });
    Super::SetEnableCollision(enable);
}

void CharacterJoint::Create()
{
    NxD6JointDesc desc;
    // A simulating joint passes on its present description; the lines below then overwrite what
    // this class controls.
    if (NxJoint* joint = GetKitJoint())
        if (joint->getState() == NX_JS_SIMULATING)
            joint->saveToDesc(desc);
    // No linear freedom, so the two anchors stay together and the joint can just turn.
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    WriteLimits(desc);
    SetAngularMotionsLimited(desc);
    desc.driveAngularVelocity = ToNxVec(m_TargetAngularVelocity);
    desc.flags = 1; // slerp drive
    WriteDrives(desc);
    SetupJointDesc(desc, 0);
    ApplyOrCreate(desc);
    // After ApplyOrCreate, because SetTargetRotation needs the kit joint; the object's rotation at
    // this moment becomes the target.
    if (Transform* transform = GetOwnTransform())
        SetTargetRotation(transform->GetRotation());
}

void CharacterJoint::UpdateJointFrames(int flags)
{
    if (!HasLiveJoint())
        return;
    ReloadKitJoint(
        [this, flags](NxD6JointDesc& desc)
        {
            SetAngularMotionsLimited(desc);
            SetupLocalFrames(desc, flags);
        });
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    UpdateJointFrames(kFrameAxes);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    ReloadKitJoint(
        [this](NxD6JointDesc& desc)
        {
            SetAngularMotionsLimited(desc);
            // Both twist limits go out together, because a new low above the high swaps the pair.
            WriteLimits(desc);
        });
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    ReloadKitJoint(
        [this](NxD6JointDesc& desc)
        {
            SetAngularMotionsLimited(desc);
            WriteLimits(desc);
        });
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    ReloadKitJoint(
        [this](NxD6JointDesc& desc)
        {
            SetAngularMotionsLimited(desc);
            // Swing limits have no order between them, so this one is written alone.
            desc.swing1Limit = ToKitAngularLimit(m_Swing1Limit);
        });
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    ReloadKitJoint(
        [this](NxD6JointDesc& desc)
        {
            SetAngularMotionsLimited(desc);
            desc.swing2Limit = ToKitAngularLimit(m_Swing2Limit);
        });
}

void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    m_RotationDrive = drive;
    ReloadKitJoint(
        [this](NxD6JointDesc& desc)
        {
            SetAngularMotionsLimited(desc);
            WriteDrives(desc);
        });
}

void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (NxJoint* joint = GetKitJoint())
        joint->setDriveAngularVelocity(ToNxVec(m_TargetAngularVelocity));
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    NxJoint* joint = GetKitJoint();
    // Without a joint the target is not kept; Create sets one from the transform anyway.
    if (joint == nullptr)
        return;
    const float length = Magnitude(rotation);
    // Normalises the input; a near-zero quaternion would be divided by almost nothing, so the
    // identity replaces it.
    m_TargetRotation = length < 1e-5F ? Quaternionf::identity() : rotation / length;
    const Quaternionf& c = m_FrameRotation;
    // Inverts the target and carries it into the joint's axes by the product with c and its
    // conjugate. With an identity frame a target of 30 degrees about Y drives to -30 about Y.
    joint->setDriveOrientation(ToNxQuat(c * Conjugate(m_TargetRotation) * Conjugate(c)));
}

template <class TransferFunction> void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferBodyAndAnchor(transfer, true);
    // The rotation drive and its targets are not among the fields listed here, so these calls
    // leave them as they are.
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferBreakTail(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)
