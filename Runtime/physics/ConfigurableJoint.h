/*
 * Declares a joint whose settings live in members of its own, with the kit joint as a copy built
 * from them. Getters read the members, and setters store first and then pass the change on, so a
 * joint can be configured before any kit joint exists. The overrides let the Joint base create the
 * kit joint, refresh its frames and switch collision without knowing the D6 descriptor.
 */
#pragma once
// ConfigurableJoint: every motion, limit and drive of the kit's D6 joint.
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/physics/Joint.h"

class ConfigurableJoint : public Joint
{
    DECLARE_OBJECT_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    // These values are copied into the descriptor's motion fields without translation, so they
    // have to equal the kit's own motion values.
    enum
    {
        kMotionLocked = 0,
        kMotionLimited = 1,
        kMotionFree = 2,
    };

    ConfigurableJoint(int memLabel, int creationMode);
    ~ConfigurableJoint() override;

    void Reset() override;
    void SetEnableCollision(bool enable) override;
    // Returns the frame through its three reference arguments; the axis and the normal come out
    // perpendicular.
    void CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    void UpdateJointFrames(int flags) override;
    // The secondary-axis slot.
    virtual void SetSecondaryAxis(const Vector3f& axis);

    // This getter and those below return the stored value, never the kit joint's current state.
    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }
    int GetXMotion() const { return m_XMotion; }
    void SetXMotion(int motion);
    int GetYMotion() const { return m_YMotion; }
    void SetYMotion(int motion);
    int GetZMotion() const { return m_ZMotion; }
    void SetZMotion(int motion);
    int GetAngularXMotion() const { return m_AngularXMotion; }
    void SetAngularXMotion(int motion);
    int GetAngularYMotion() const { return m_AngularYMotion; }
    void SetAngularYMotion(int motion);
    int GetAngularZMotion() const { return m_AngularZMotion; }
    void SetAngularZMotion(int motion);
    const SoftJointLimit& GetLinearLimit() const { return m_LinearLimit; }
    void SetLinearLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetAngularYLimit() const { return m_AngularYLimit; }
    void SetAngularYLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetAngularZLimit() const { return m_AngularZLimit; }
    void SetAngularZLimit(const SoftJointLimit& limit);
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    // The four target setters update a kit joint directly, while the motion, limit, drive and
    // projection setters rewrite the full set of fields.
    void SetTargetPosition(const Vector3f& position);
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    void SetTargetVelocity(const Vector3f& velocity);
    const JointDrive& GetXDrive() const { return m_XDrive; }
    void SetXDrive(const JointDrive& drive);
    const JointDrive& GetYDrive() const { return m_YDrive; }
    void SetYDrive(const JointDrive& drive);
    const JointDrive& GetZDrive() const { return m_ZDrive; }
    void SetZDrive(const JointDrive& drive);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    int GetRotationDriveMode() const { return m_RotationDriveMode; }
    void SetRotationDriveMode(int mode);
    const JointDrive& GetAngularXDrive() const { return m_AngularXDrive; }
    void SetAngularXDrive(const JointDrive& drive);
    const JointDrive& GetAngularYZDrive() const { return m_AngularYZDrive; }
    void SetAngularYZDrive(const JointDrive& drive);
    const JointDrive& GetSlerpDrive() const { return m_SlerpDrive; }
    void SetSlerpDrive(const JointDrive& drive);
    int GetProjectionMode() const { return m_ProjectionMode; }
    void SetProjectionMode(int mode);
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionDistance(float distance);
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    void SetProjectionAngle(float angle);
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    // This setter and SetSwapBodies replace the kit joint, so a kit joint pointer taken before the
    // call must not be used after it.
    void SetConfiguredInWorldSpace(bool worldSpace);
    bool GetSwapBodies() const { return m_SwapBodies; }
    void SetSwapBodies(bool swap);

private:
    // Copies the members into the descriptor, converting angles to radians and ordering the twist
    // limits.
    void WriteAllFields(NxD6JointDesc& desc) const;
    // After a field setter: rewrite every field into a kit joint that is not broken.
    void UpdateKitJoint();
    void SetDefaults();

    // Need not be perpendicular to the main axis or of unit length; CalculateGlobalJointFrame
    // orthonormalizes a copy.
    Vector3f m_SecondaryAxis;
    // Each holds one of the kMotion values and starts as kMotionFree.
    int m_XMotion, m_YMotion, m_ZMotion;
    int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
    // One limit shared by the three linear axes, in distance units; the angular limits below are
    // in degrees.
    SoftJointLimit m_LinearLimit;
    // May be larger than the high limit, as the pair is put in order only when written to the
    // descriptor.
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    Vector3f m_TargetPosition;
    Vector3f m_TargetVelocity;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    // Only zero or not zero matters to the descriptor: 0 clears its flag, while 1 and 2 both set
    // it.
    int m_RotationDriveMode;
    // X has an angular drive of its own, Y and Z share the second, and the slerp drive is written
    // beside them whatever the rotation mode is.
    JointDrive m_AngularXDrive, m_AngularYZDrive, m_SlerpDrive;
    int m_ProjectionMode;
    float m_ProjectionDistance;
    float m_ProjectionAngle; // degrees
    // When set, the two axes are taken as world directions; the anchor stays local to the
    // transform.
    bool m_ConfiguredInWorldSpace;
    // Tells in which slot order the kit joint was built, so it must not change while that joint is
    // kept.
    bool m_SwapBodies;
};
