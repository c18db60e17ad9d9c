#pragma once
// HingeJoint: rotation about one axis through a kit revolute joint, with optional limits, motor
// and spring. Angles are degrees here and radians in the kit.
#include "Runtime/physics/Joint.h"

// The kit's limit pair of hinge limits: each end clamped to [-360, 360] degrees with an error
// per clamped end, turned into radians, and the ends swapped whole when min exceeds max.
NxJointLimitPairDesc ConvertHingeLimits(const JointLimits& limits);
NxMotorDesc ConvertHingeMotor(const JointMotor& motor);
NxSpringDesc ConvertHingeSpring(const JointSpring& spring);

class HingeJoint : public Joint
{
    DECLARE_OBJECT_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint(int memLabel, int creationMode);
    ~HingeJoint() override;

    void SetEnableCollision(bool enable) override;
    void Create() override;
    void UpdateJointFrames(int flags) override;

    const JointMotor& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor& motor);
    const JointSpring& GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring);
    const JointLimits& GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool use);
    // Degrees and degrees per second; 0 without a kit joint.
    float GetAngle() const;
    float GetVelocity() const;

private:
    void SetKitFlag(uint32_t flag, bool on);

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};
