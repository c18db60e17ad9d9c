/*
 * Declares the setting structs and the distance, spring, hinge, slider and wheel joints, all built
 * on one anchored base class. Each joint keeps its own settings, and CreateJoint makes the Box2D
 * joint from them, so the settings do not depend on a live joint for storage. The hinge and slider
 * also override DestroyJoint, since they can carry a reference angle over from one build to the
 * next. The spring and wheel override OnBodyMassChanged, since their springs depend on mass.
 */
#pragma once
// The five 2D joint kinds. Each stores its settings (angles in degrees), clamps them, fills one
// Box2D joint definition when the joint is built and pushes motor, limit and spring changes into
// the live joint where Box2D allows it. On this host's Box2D a rope is a distance joint with
// minimum 0 and maximum = the distance, springs take a stiffness and damping computed from the
// frequency, damping ratio and both masses (again whenever a mass changes), and limit states are
// computed when they are read.
#include "Runtime/physics2d/Joint2D.h"

// Held by the hinge, slider and wheel joints beside a separate use flag, so the flag and the
// numbers can change independently.
struct JointMotor2D
{
    float m_MotorSpeed = 0.0F; // degrees per second
    // A cap on effort, not a constant push. The effort itself is read as a torque on the hinge and
    // wheel and as a force on the slider.
    float m_MaximumMotorForce = 10000.0F;

    static const char* GetTypeString() { return "JointMotor2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The string travels with the value as its key. Renaming the field must leave the string
        // alone, or data saved under the old key no longer matches.
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
};

struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0F; // degrees
    // With the lower angle at 0 the default range spans 359 degrees, one short of a full turn.
    float m_UpperAngle = 359.0F;

    // Singular, unlike the struct's name; code that matches type names must use this spelling.
    static const char* GetTypeString() { return "JointAngleLimit2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0F;
    // Both defaults are 0, a range of no width, so limits switched on with these values leave the
    // slider a single position.
    float m_UpperTranslation = 0.0F;

    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7F;
    float m_Frequency = 2.0F;
    float m_Angle = 90.0F; // degrees

    static const char* GetTypeString() { return "JointSuspension2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Set ahead of the fields, so the transfer knows the layout's version before it handles
        // them.
        transfer.SetVersion(2);
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
};

// Box2D's limit states as scripts read them.
enum JointLimitState2D
{
    // The numbers are written out because GetLimitState hands them on as a plain int; reordering
    // the names must not change them.
    kJointLimitInactive = 0,
    kJointLimitAtLower = 1,
    kJointLimitAtUpper = 2,
    kJointLimitEqual = 3,
};

class DistanceJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(DistanceJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    DistanceJoint2D(int memLabel, int creationMode);
    ~DistanceJoint2D() override;

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    void SetMaxDistanceOnly(bool maxOnly);

private:
    // No default here, unlike the structs above: the value is indeterminate until a constructor or
    // Reset assigns it. The same goes for the plain fields of the other joints.
    float m_Distance;
    bool m_MaxDistanceOnly;
};

class SpringJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(SpringJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint2D(int memLabel, int creationMode);
    ~SpringJoint2D() override;

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    // The same frequency needs a different stiffness at another mass. Without a new computation, a
    // body made heavier would swing slower than the frequency asks.
    void OnBodyMassChanged() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);

private:
    void ApplySpring();

    float m_Distance;
    float m_DampingRatio;
    float m_Frequency;
};

class HingeJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(HingeJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint2D(int memLabel, int creationMode);
    ~HingeJoint2D() override;

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    // Box2D measures a hinge's angle from a reference angle. Rebuilt with the bodies turned by 30
    // degrees and a fresh reference, the joint would read 0 there; with the old reference kept it
    // goes on reading 30.
    void DestroyJoint(bool forgetReferenceAngle) override;

    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    // A reference into the joint, so edits go through a copy: to change just the speed, copy the
    // struct, set that field and pass it to SetMotor.
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointAngleLimits2D& GetLimits() const { return m_AngleLimits; }
    void SetLimits(const JointAngleLimits2D& limits);

    int GetLimitState() const;
    float GetReferenceAngle() const; // degrees
    float GetJointAngle() const;     // degrees
    float GetJointSpeed() const;     // degrees per second
    // Box2D keeps the motor's effort as an impulse, so a step length is needed to get a torque: an
    // impulse of 0.2 over 0.02 seconds is 10.
    float GetMotorTorque(float timeStep) const;

private:
    JointMotor2D m_Motor;
    JointAngleLimits2D m_AngleLimits;
    bool m_UseMotor;
    bool m_UseLimits;
    bool m_HasSavedReferenceAngle;
    // GetReferenceAngle reports degrees, so a stored 1.5708 reads as 90 there.
    float m_SavedReferenceAngle; // radians
};

class SliderJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(SliderJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    SliderJoint2D(int memLabel, int creationMode);
    ~SliderJoint2D() override;

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void DestroyJoint(bool forgetReferenceAngle) override;

    float GetAngle() const { return m_Angle; }
    void SetAngle(float degrees);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    void SetLimits(const JointTranslationLimits2D& limits);

    int GetLimitState() const;
    float GetReferenceAngle() const; // degrees
    float GetJointTranslation() const;
    // Length units per second, as the slider moves along a line.
    float GetJointSpeed() const;
    float GetMotorForce(float timeStep) const;

private:
    float m_Angle;
    JointMotor2D m_Motor;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_UseMotor;
    bool m_UseLimits;
    bool m_HasSavedReferenceAngle;
    float m_SavedReferenceAngle; // radians
};

class WheelJoint2D : public AnchoredJoint2D
{
    DECLARE_OBJECT_CLASS(WheelJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    WheelJoint2D(int memLabel, int creationMode);
    ~WheelJoint2D() override;

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void OnBodyMassChanged() override;

    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    void SetSuspension(const JointSuspension2D& suspension);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);

    float GetJointTranslation() const;
    float GetJointSpeed() const; // degrees per second
    float GetMotorTorque(float timeStep) const;

private:
    JointSuspension2D m_Suspension;
    JointMotor2D m_Motor;
    bool m_UseMotor;
};

// Registers the joint classes' factories with the class table.
void RegisterJoint2DClasses();
