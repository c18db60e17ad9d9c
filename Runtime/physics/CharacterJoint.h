#pragma once
// CharacterJoint: a ragdoll joint on the kit's D6 joint, with a twist range about the axis and
// two swing cones about the swing axis and their cross product.
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/physics/Joint.h"

class CharacterJoint : public Joint
{
    DECLARE_OBJECT_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterJoint(int memLabel, int creationMode);
    ~CharacterJoint() override;

    void CheckConsistency() override;
    void Reset() override;
    void SetEnableCollision(bool enable) override;
    void CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void UpdateJointFrames(int flags) override;
    // The secondary-axis slot.
    virtual void SetSwingAxis(const Vector3f& axis);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }
    void SetRotationDrive(const JointDrive& drive);

private:
    void WriteLimits(NxD6JointDesc& desc) const;
    void WriteDrives(NxD6JointDesc& desc) const;
    // Reads the kit descriptor, lets `change` edit it and loads it back; nothing without a joint.
    template <class Change> void ReloadKitJoint(Change change);

    Vector3f m_SwingAxis;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    JointDrive m_RotationDrive;
    // No setter: the drives' type comes from it, so they never act.
    bool m_DriveActive;
    Quaternionf m_FrameRotation;
};
