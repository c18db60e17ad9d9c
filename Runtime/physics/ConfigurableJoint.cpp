/*
 * Turns the joint's fields into a D6 descriptor and keeps the kit joint in step with them. Create
 * fills a descriptor through WriteAllFields and SetupJointDesc, then loads it into the existing
 * joint or makes a new one in the scene. Most field setters store a value and rewrite the fields
 * through UpdateKitJoint, the four drive targets go straight to the joint, and the world-space and
 * swap switches release it and build it again. While m_SwapBodies is set the kit joint holds its
 * two slots exchanged, so code that works on actors or frames has to undo the exchange first and
 * redo it afterwards.
 */
#include "Runtime/physics/ConfigurableJoint.h"

#include <utility>

#include "Runtime/core/math/Rotation.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
// Only the limit value can be an angle, so only it is converted: an angular limit of 180 becomes
// about 3.1416, while a linear limit of 180 stays 180. Spring and damper pass through unscaled in
// both cases.
NxJointLimitSoftDesc ToKitLimit(const SoftJointLimit& limit, bool angular)
{
    NxJointLimitSoftDesc desc;
    desc.value = angular ? JointDegreesToRadians(limit.limit) : limit.limit;
    desc.restitution = limit.bounciness;
    desc.spring = limit.spring;
    desc.damping = limit.damper;
    return desc;
}

// The mode is copied by value into driveType, so the numbers used in JointDrive have to be the
// ones the kit expects.
NxJointDriveDesc ToKitDrive(const JointDrive& drive)
{
    NxJointDriveDesc desc;
    desc.driveType = uint32_t(drive.mode);
    desc.spring = drive.positionSpring;
    desc.damping = drive.positionDamper;
    desc.forceLimit = drive.maximumForce;
    return desc;
}

// Exchanges the two actors and their frames (the swapped-bodies order).
void SwapSlots(NxJointDesc& desc)
{
    // The four pairs have to move together, since each anchor, axis and normal belongs to the
    // actor in the same slot. A second call restores the first order, so the same function serves
    // both directions.
    std::swap(desc.actor[0], desc.actor[1]);
    std::swap(desc.localAnchor[0], desc.localAnchor[1]);
    std::swap(desc.localAxis[0], desc.localAxis[1]);
    std::swap(desc.localNormal[0], desc.localNormal[1]);
}

// Sets or clears one bit and keeps the other joint flags as they were.
void SetCollisionFlag(NxJointDesc& desc, bool enable)
{
    desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED)
                             : (desc.jointFlags & ~uint32_t(NX_JF_COLLISION_ENABLED));
}
} // namespace

ConfigurableJoint::ConfigurableJoint(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    // The number and flag members have no initialisers, so they are indeterminate until this call.
    SetDefaults();
}

ConfigurableJoint::~ConfigurableJoint()
{
    // Released here while the derived object is still whole; once the base destructor runs,
    // virtual calls no longer reach this class.
    ReleaseKitJoint();
}

// Shared by the constructor and Reset. It writes members only and pushes nothing to a kit joint.
void ConfigurableJoint::SetDefaults()
{
    m_SecondaryAxis = Vector3f(0.0F, 1.0F, 0.0F);
    m_XMotion = m_YMotion = m_ZMotion = kMotionFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kMotionFree;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit =
        SoftJointLimit();
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    m_XDrive = m_YDrive = m_ZDrive = m_AngularXDrive = m_AngularYZDrive = m_SlerpDrive = JointDrive();
    m_TargetRotation = Quaternionf::identity();
    m_RotationDriveMode = 0;
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1F;
    m_ProjectionAngle = 5.0F;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
}

void ConfigurableJoint::Reset()
{
    Super::Reset();
    SetDefaults();
}

void ConfigurableJoint::CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    Transform* transform = GetOwnTransform();
    Vector3f primary = m_Axis;
    // A near-zero axis has no usable direction, so X takes its place before OrthoNormalize. The
    // test is on the squared length: (0.003, 0, 0) gives 0.000009 and is replaced, (0.004, 0, 0)
    // gives 0.000016 and is kept.
    if (SqrMagnitude(primary) < 1e-5F)
        primary = Vector3f(1.0F, 0.0F, 0.0F);
    Vector3f secondary = m_SecondaryAxis;
    // This works on local copies, so m_Axis and m_SecondaryAxis keep the values that were set.
    OrthoNormalize(primary, secondary);
    // The anchor goes through the transform even when the joint is configured in world space; that
    // switch affects only the two directions below.
    anchor = transform != nullptr ? transform->TransformPoint(m_Anchor) : m_Anchor;
    if (m_ConfiguredInWorldSpace || transform == nullptr)
    {
        axis = primary;
        normal = secondary;
        return;
    }
    axis = transform->TransformDirection(primary);
    normal = transform->TransformDirection(secondary);
}

// Leaves the actors, their frames and jointFlags alone, so callers can run it on a saved
// descriptor in either slot order.
void ConfigurableJoint::WriteAllFields(NxD6JointDesc& desc) const
{
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    // X is the twist axis, Y the first swing and Z the second, for motions and limits alike. The
    // drives differ: both swings share one.
    desc.twistMotion = m_AngularXMotion;
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.linearLimit = ToKitLimit(m_LinearLimit, false);
    desc.swing1Limit = ToKitLimit(m_AngularYLimit, true);
    desc.swing2Limit = ToKitLimit(m_AngularZLimit, true);
    desc.twistLimit.low = ToKitLimit(m_LowAngularXLimit, true);
    desc.twistLimit.high = ToKitLimit(m_HighAngularXLimit, true);
    // The twist range must run from low to high. With a low limit of 30 degrees and a high one of
    // -20, the descriptor gets -20 as low and 30 as high. Whole limits are exchanged, so each
    // angle keeps its own bounciness, spring and damper, and the members stay as they were set.
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
    desc.xDrive = ToKitDrive(m_XDrive);
    desc.yDrive = ToKitDrive(m_YDrive);
    desc.zDrive = ToKitDrive(m_ZDrive);
    desc.twistDrive = ToKitDrive(m_AngularXDrive);
    desc.swingDrive = ToKitDrive(m_AngularYZDrive);
    desc.slerpDrive = ToKitDrive(m_SlerpDrive);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = JointDegreesToRadians(m_ProjectionAngle);
    // The assignment replaces the whole flags field, so bits read back by saveToDesc do not
    // survive it.
    desc.flags = m_RotationDriveMode != 0 ? 1 : 0;
    desc.drivePosition = ToNxVec(m_TargetPosition);
    desc.driveLinearVelocity = ToNxVec(m_TargetVelocity);
    desc.driveOrientation = ToNxQuat(m_TargetRotation);
    desc.driveAngularVelocity = ToNxVec(m_TargetAngularVelocity);
}

void ConfigurableJoint::Create()
{
    NxD6JointDesc desc;
    NxJoint* joint = GetKitJoint();
    // Only a simulating joint is read back. In any other state the descriptor starts from its own
    // defaults and is filled from the members.
    if (joint != nullptr && joint->getState() == NX_JS_SIMULATING)
    {
        joint->saveToDesc(desc);
        // The base compares slots in the unswapped order.
        if (m_SwapBodies)
            SwapSlots(desc);
    }
    WriteAllFields(desc);
    SetupJointDesc(desc, 0);
    // The exchange comes after SetupJointDesc, which needs the unswapped order, and just before
    // the kit receives the descriptor.
    if (m_SwapBodies)
        SwapSlots(desc);
    joint = GetKitJoint();
    if (joint != nullptr)
    {
        // Reusing the joint is tried first. If it is still broken after the load, it is released
        // and a new one is made from the same descriptor.
        joint->loadFromDesc(desc);
        if (joint->getState() != NX_JS_BROKEN)
            return;
        ReleaseKitJoint();
    }
    // Without a physics scene no joint is made, and a later Create has to do it.
    if (NxScene* scene = GetPhysicsScene())
        m_Joint = scene->createJoint(desc);
}

void ConfigurableJoint::UpdateJointFrames(int flags)
{
    if (!HasLiveJoint())
        return;
    NxD6JointDesc desc;
    m_Joint->saveToDesc(desc);
    if (m_SwapBodies)
        SwapSlots(desc);
    // The saved descriptor is back in the unswapped order here, so the frames are written to the
    // slots of the right bodies; the second exchange restores the kit's order.
    SetupLocalFrames(desc, flags);
    if (m_SwapBodies)
        SwapSlots(desc);
    m_Joint->loadFromDesc(desc);
}

void ConfigurableJoint::SetEnableCollision(bool enable)
{
    // Only a flag changes, so the slots can stay exchanged during the round trip. The base call
    // below runs with or without a kit joint.
    if (NxJoint* joint = GetKitJoint())
    {
        NxD6JointDesc desc;
        joint->saveToDesc(desc);
        SetCollisionFlag(desc, enable);
        joint->loadFromDesc(desc);
    }
    Super::SetEnableCollision(enable);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // Without a live joint this returns at once and the new axis simply waits in the member.
    UpdateJointFrames(kFrameAxes);
}

void ConfigurableJoint::UpdateKitJoint()
{
    NxJoint* joint = GetKitJoint();
    // A broken joint is not rewritten; the members keep the new values for the next Create.
    if (joint == nullptr || joint->getState() == NX_JS_BROKEN)
        return;
    NxD6JointDesc desc;
    joint->saveToDesc(desc);
    WriteAllFields(desc);
    joint->loadFromDesc(desc);
}

// The member is stored before UpdateKitJoint because WriteAllFields reads the members, not the
// argument.
#define CONFIGURABLE_FIELD_SETTER(Name, Type, Member)                                                        \
    void ConfigurableJoint::Set##Name(Type value)                                                            \
    {                                                                                                        \
        Member = value;                                                                                      \
        UpdateKitJoint();                                                                                    \
    }
CONFIGURABLE_FIELD_SETTER(XMotion, int, m_XMotion)
CONFIGURABLE_FIELD_SETTER(YMotion, int, m_YMotion)
CONFIGURABLE_FIELD_SETTER(ZMotion, int, m_ZMotion)
CONFIGURABLE_FIELD_SETTER(AngularXMotion, int, m_AngularXMotion)
CONFIGURABLE_FIELD_SETTER(AngularYMotion, int, m_AngularYMotion)
CONFIGURABLE_FIELD_SETTER(AngularZMotion, int, m_AngularZMotion)
CONFIGURABLE_FIELD_SETTER(LinearLimit, const SoftJointLimit&, m_LinearLimit)
CONFIGURABLE_FIELD_SETTER(LowAngularXLimit, const SoftJointLimit&, m_LowAngularXLimit)
CONFIGURABLE_FIELD_SETTER(HighAngularXLimit, const SoftJointLimit&, m_HighAngularXLimit)
CONFIGURABLE_FIELD_SETTER(AngularYLimit, const SoftJointLimit&, m_AngularYLimit)
CONFIGURABLE_FIELD_SETTER(AngularZLimit, const SoftJointLimit&, m_AngularZLimit)
CONFIGURABLE_FIELD_SETTER(XDrive, const JointDrive&, m_XDrive)
CONFIGURABLE_FIELD_SETTER(YDrive, const JointDrive&, m_YDrive)
CONFIGURABLE_FIELD_SETTER(ZDrive, const JointDrive&, m_ZDrive)
CONFIGURABLE_FIELD_SETTER(AngularXDrive, const JointDrive&, m_AngularXDrive)
CONFIGURABLE_FIELD_SETTER(AngularYZDrive, const JointDrive&, m_AngularYZDrive)
CONFIGURABLE_FIELD_SETTER(SlerpDrive, const JointDrive&, m_SlerpDrive)
CONFIGURABLE_FIELD_SETTER(RotationDriveMode, int, m_RotationDriveMode)
CONFIGURABLE_FIELD_SETTER(ProjectionMode, int, m_ProjectionMode)
CONFIGURABLE_FIELD_SETTER(ProjectionDistance, float, m_ProjectionDistance)
CONFIGURABLE_FIELD_SETTER(ProjectionAngle, float, m_ProjectionAngle)
#undef CONFIGURABLE_FIELD_SETTER

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    // A target goes to the joint without the save and load of a whole descriptor. The member must
    // be stored too: the next WriteAllFields sends it again and would otherwise bring back the old
    // target.
    m_TargetPosition = position;
    if (NxJoint* joint = GetKitJoint())
        joint->setDrivePosition(ToNxVec(position));
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (NxJoint* joint = GetKitJoint())
        joint->setDriveLinearVelocity(ToNxVec(velocity));
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    m_TargetRotation = rotation;
    if (NxJoint* joint = GetKitJoint())
        joint->setDriveOrientation(ToNxQuat(rotation));
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (NxJoint* joint = GetKitJoint())
        joint->setDriveAngularVelocity(ToNxVec(velocity));
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool worldSpace)
{
    m_ConfiguredInWorldSpace = worldSpace;
    // The old joint goes first, so that Create does not start from a descriptor saved under the
    // previous setting. On an inactive object the joint is released and not rebuilt.
    ReleaseKitJoint();
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create();
}

void ConfigurableJoint::SetSwapBodies(bool swap)
{
    m_SwapBodies = swap;
    // The release has to come before Create. Create undoes the exchange according to the new
    // m_SwapBodies, so a joint still built in the old order would have its slots read the wrong
    // way round.
    ReleaseKitJoint();
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create();
}

template <class TransferFunction> void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    // The order of the calls and the name strings form the serialized layout, so changing either
    // affects stored data.
    Super::Transfer(transfer);
    TransferBodyAndAnchor(transfer, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The alignment follows the two bools, before the break fields.
    transfer.Align();
    TransferBreakTail(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)
