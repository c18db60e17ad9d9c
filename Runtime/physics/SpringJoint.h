/*
 * Holds the spring's settings in the component itself, so they can be read and changed whether or
 * not a kit joint exists.
 */
#pragma once
// SpringJoint: keeps the two anchors within [min, max] distance with a spring, through a kit
// distance joint.
#include "Runtime/physics/Joint.h"

class SpringJoint : public Joint
{
    DECLARE_OBJECT_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint(int memLabel, int creationMode);
    ~SpringJoint() override;

    void Reset() override;
    void SetEnableCollision(bool enable) override;
    void Create() override;
    void UpdateJointFrames(int flags) override;

    float GetSpring() const { return m_Spring; }
    void SetSpring(float spring);
    float GetDamper() const { return m_Damper; }
    void SetDamper(float damper);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);

private:
    void ApplyDistances(NxDistanceJointDesc& desc) const;

    // Kept exactly as set, even when the minimum exceeds the maximum; ApplyDistances orders only
    // the copy sent to the kit.
    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};
