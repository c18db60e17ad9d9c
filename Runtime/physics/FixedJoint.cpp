/*
 * Builds a D6 joint with every motion locked and leaves the shared work to the Joint base. Create,
 * UpdateJointFrames and SetEnableCollision each go through a descriptor, changing only their own
 * part of it before it returns to the kit.
 */
#include "Runtime/physics/FixedJoint.h"

#include "Runtime/objects/SerializeMacros.h"

FixedJoint::FixedJoint(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

FixedJoint::~FixedJoint()
{
    ReleaseKitJoint();
}

void FixedJoint::SetEnableCollision(bool enable)
{
    if (NxJoint* joint = GetKitJoint())
    {
        NxD6JointDesc desc;
        joint->saveToDesc(desc);
        desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED)
                                 : (desc.jointFlags & ~uint32_t(NX_JF_COLLISION_ENABLED));
        joint->loadFromDesc(desc);
    }
    Super::SetEnableCollision(enable);
}

void FixedJoint::Create()
{
    NxD6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    // The locked motions are set before this, so they hold for a new joint; a simulating one then
    // supplies its saved descriptor.
    if (NxJoint* joint = GetKitJoint())
        if (joint->getState() == NX_JS_SIMULATING)
            joint->saveToDesc(desc);
    SetupJointDesc(desc, 0);
    ApplyOrCreate(desc);
}

void FixedJoint::UpdateJointFrames(int flags)
{
    if (!HasLiveJoint())
        return;
    NxD6JointDesc desc;
    m_Joint->saveToDesc(desc);
    // Only the frames are recomputed, and the rest of the saved descriptor goes back as it was.
    SetupLocalFrames(desc, flags);
    m_Joint->loadFromDesc(desc);
}

template <class TransferFunction> void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    TransferBreakTail(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)
