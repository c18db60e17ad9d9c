/*
 * Drives a kit distance joint from four stored values: spring, damper and two distances. Setters
 * store first and then change a live joint by reading its descriptor, editing it and loading it
 * back, so the settings they do not touch survive. Create fills in all four values at once, so
 * changes made while no joint exists take effect there.
 */
#include "Runtime/physics/SpringJoint.h"

#include <algorithm>

#include "Runtime/objects/SerializeMacros.h"

SpringJoint::SpringJoint(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_MinDistance(0.0F), m_MaxDistance(0.5F), m_Spring(2.0F), m_Damper(0.2F)
{
}

SpringJoint::~SpringJoint()
{
    ReleaseKitJoint();
}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0F;
    m_MaxDistance = 0.5F;
    m_Spring = 2.0F;
    m_Damper = 0.2F;
}

// Orders the pair on its way to the kit and leaves the members as set. A minimum of 2 with a
// maximum of 0.5 is sent as 0.5 to 2, so the two setters can be called in either order.
void SpringJoint::ApplyDistances(NxDistanceJointDesc& desc) const
{
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
}

void SpringJoint::SetEnableCollision(bool enable)
{
    if (NxJoint* joint = GetKitJoint())
    {
        NxDistanceJointDesc desc;
        joint->saveToDesc(desc);
        // Changes the one collision bit and keeps the joint's other flags.
        desc.jointFlags = enable ? (desc.jointFlags | NX_JF_COLLISION_ENABLED)
                                 : (desc.jointFlags & ~uint32_t(NX_JF_COLLISION_ENABLED));
        joint->loadFromDesc(desc);
    }
    Super::SetEnableCollision(enable);
}

void SpringJoint::Create()
{
    NxDistanceJointDesc desc;
    // A joint that is still simulating supplies the starting descriptor, so its other settings
    // carry over. Otherwise the descriptor keeps its defaults.
    if (NxJoint* joint = GetKitJoint())
        if (joint->getState() == NX_JS_SIMULATING)
            joint->saveToDesc(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    ApplyDistances(desc);
    desc.flags |= NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
    SetupJointDesc(desc, 0);
    ApplyOrCreate(desc);
}

// Only the local frames are recomputed; spring and limits come back as they were read.
void SpringJoint::UpdateJointFrames(int flags)
{
    if (!HasLiveJoint())
        return;
    NxDistanceJointDesc desc;
    m_Joint->saveToDesc(desc);
    SetupLocalFrames(desc, flags);
    m_Joint->loadFromDesc(desc);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    if (NxJoint* joint = GetKitJoint())
    {
        NxDistanceJointDesc desc;
        joint->saveToDesc(desc);
        desc.spring.spring = m_Spring;
        joint->loadFromDesc(desc);
    }
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    if (NxJoint* joint = GetKitJoint())
    {
        NxDistanceJointDesc desc;
        joint->saveToDesc(desc);
        desc.spring.damper = m_Damper;
        joint->loadFromDesc(desc);
    }
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    if (NxJoint* joint = GetKitJoint())
    {
        NxDistanceJointDesc desc;
        joint->saveToDesc(desc);
        ApplyDistances(desc);
        joint->loadFromDesc(desc);
    }
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    if (NxJoint* joint = GetKitJoint())
    {
        NxDistanceJointDesc desc;
        joint->saveToDesc(desc);
        ApplyDistances(desc);
        joint->loadFromDesc(desc);
    }
}

template <class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The same function serves reading and writing, so the order of body and anchor, own values
    // and break fields has to stay the same for both.
    TransferBodyAndAnchor(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_Damper, "m_Damper");
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    TransferBreakTail(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)
