#pragma once
// WheelCollider: a vehicle wheel as a kit wheel shape on its Rigidbody's actor. The kit casts the
// wheel down its suspension, applies the spring and turns slip into tyre forces through the two
// friction curves (our own tyre model, Host/physicskit/Wheels.cpp). Motor torque, brake torque
// and steer angle live in the kit shape only; ground contact, axle speed and the hit are read
// back. A wheel is never a trigger, takes no material and needs a rigidbody.
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/Joint.h"

struct WheelFrictionCurve
{
    float extremumSlip = 1.0F;
    float extremumValue = 0.02F;
    float asymptoteSlip = 2.0F;
    float asymptoteValue = 0.01F;
    float stiffnessFactor = 1000000.0F;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip");
        transfer.Transfer(extremumValue, "extremumValue");
        transfer.Transfer(asymptoteSlip, "asymptoteSlip");
        transfer.Transfer(asymptoteValue, "asymptoteValue");
        transfer.Transfer(stiffnessFactor, "stiffnessFactor");
    }
    bool operator==(const WheelFrictionCurve& o) const
    {
        return extremumSlip == o.extremumSlip && extremumValue == o.extremumValue &&
               asymptoteSlip == o.asymptoteSlip && asymptoteValue == o.asymptoteValue &&
               stiffnessFactor == o.stiffnessFactor;
    }
};

// The script API's wheel hit, in this order.
struct WheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    Collider* collider;
};

class WheelCollider : public Collider
{
    DECLARE_OBJECT_CLASS(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    WheelCollider(int memLabel, int creationMode);
    ~WheelCollider() override;

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void ResetFromContext() override;
    bool SupportsMaterial() const override { return false; }
    void Create(Velto::Component* ignoredRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPose(Transform& own, Transform& body, Matrix4x4f& pose) override;
    void TransformChanged(int mask) override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    // Run-time values of the kit shape: 0 without one.
    float GetMotorTorque() const;
    void SetMotorTorque(float torque);
    float GetBrakeTorque() const;
    void SetBrakeTorque(float torque);
    // Degrees.
    float GetSteerAngle() const;
    void SetSteerAngle(float degrees);
    bool IsGrounded() const;
    float GetRpm() const;
    bool GetGroundHit(WheelHit& hit) const;

    // |value x the y scale|, at least 0.00001.
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;

protected:
    void GetOwnWorldPose(Quaternionf& rotation, Vector3f& position) override;

private:
    void WakeActor() const;

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
    // The drive as set, applied to every new shape (not saved).
    float m_MotorTorque;
    float m_BrakeTorque;
    float m_SteerAngle; // degrees
};

NxTireFunctionDesc ToKitTireFunction(const WheelFrictionCurve& curve);
