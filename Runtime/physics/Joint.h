#pragma once
// Joint: the common base of the 3D joint components. A joint ties the Rigidbody of its own game
// object to an optional connected Rigidbody, or to the world when there is none, through one kit
// joint in the main scene. The base keeps the anchors, axis and break settings, turns them into
// the kit descriptor's two local frames and rebuilds the kit joint when a body changes; the
// subclasses pick the kit joint type and add their own settings.
#include <cstdint>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/physics/Rigidbody.h"

class Transform;

// Spring of a hinge (target in degrees) and the wheel's suspension.
struct JointSpring
{
    float spring = 0.0F;
    float damper = 0.0F;
    float targetPosition = 0.0F;

    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
        transfer.Transfer(targetPosition, "targetPosition");
    }
};

struct JointMotor
{
    float targetVelocity = 0.0F; // degrees per second
    float force = 0.0F;
    int freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity");
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin");
    }
};

// Angles in degrees. The two hardness values are not serialized: they carry what scripts store
// and reach the kit as each end's limit hardness.
struct JointLimits
{
    float min = 0.0F;
    float minBounce = 0.0F;
    float minHardness = 0.0F;
    float max = 0.0F;
    float maxBounce = 0.0F;
    float maxHardness = 0.0F;

    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(minBounce, "minBounce");
        transfer.Transfer(maxBounce, "maxBounce");
    }
};

// Limit in degrees for angular limits, in distance units for the linear limit.
struct SoftJointLimit
{
    float limit = 0.0F;
    float bounciness = 0.0F;
    float spring = 0.0F;
    float damper = 0.0F;

    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
};

// Mode bits: 1 position, 2 velocity.
struct JointDrive
{
    int mode = 0;
    float positionSpring = 0.0F;
    float positionDamper = 0.0F;
    float maximumForce = 3.4028235e38F;

    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", 2048);
        transfer.Transfer(positionSpring, "positionSpring", 2048);
        transfer.Transfer(positionDamper, "positionDamper", 2048);
        transfer.Transfer(maximumForce, "maximumForce", 2048);
    }
};

// Degrees to the kit's radians and back, with the kit's π.
float JointDegreesToRadians(float degrees);
float JointRadiansToDegrees(float radians);
// +infinity as the largest finite float.
float JointBreakValueForKit(float value);

class Joint : public Velto::Component
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Joint, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kFrameAxes = 1,
        kFrameAnchors = 2,
        kFrameAll = 3,
    };

    Joint(int memLabel, int creationMode);
    ~Joint() override;

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    virtual void SetEnableCollision(bool enable);
    // World-space anchor, axis and normal.
    virtual void CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Creates or rebuilds the kit joint.
    virtual void Create() = 0;
    // Recomputes the kit joint's local frames (kFrameAxes, kFrameAnchors).
    virtual void UpdateJointFrames(int flags) = 0;

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }

    Rigidbody* GetConnectedBody() const;
    void SetConnectedBody(PPtr<Rigidbody> body);

    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);

    // Null when the kit dropped the joint (broken, or released with one of its actors).
    NxJoint* GetKitJoint() const;
    // The kit reported the joint broken and releases it.
    void ForgetKitJoint() { m_Joint = nullptr; }

    // The connected world anchor; with auto-configure on it rewrites m_ConnectedAnchor first.
    Vector3f CalculateConnectedAnchor(bool autoConfigure);

protected:
    // The common part of every Create: break values, user data, collision flag, the actors and
    // (when new) the frames.
    void SetupJointDesc(NxJointDesc& desc, int firstIndex);
    void SetupLocalFrames(NxJointDesc& desc, int flags);
    void ReleaseKitJoint();
    // Loads the descriptor into the live kit joint, or creates one in the main scene.
    void ApplyOrCreate(const NxJointDesc& desc);
    // Active in the hierarchy, with a kit joint.
    bool HasLiveJoint();
    Transform* GetOwnTransform() const;

    mutable NxJoint* m_Joint;
    bool m_AutoConfigureConnectedAnchor;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_FramesInitialized;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision;
    PPtr<Rigidbody> m_ConnectedBody;

    // The four parts of the layout, for the subclasses' own orders.
    template <class TransferFunction> void TransferBodyAndAnchor(TransferFunction& transfer, bool withAxis);
    template <class TransferFunction> void TransferBreakTail(TransferFunction& transfer);
};

template <class TransferFunction> void Joint::TransferBodyAndAnchor(TransferFunction& transfer, bool withAxis)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    transfer.Transfer(m_Anchor, "m_Anchor");
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

template <class TransferFunction> void Joint::TransferBreakTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Align();
}
