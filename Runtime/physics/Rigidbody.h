#pragma once
// Rigidbody: makes its game object a dynamic (or kinematic) body of the kit. It owns one kit
// actor, in the main scene while the game object is active in the hierarchy and in the
// inactive-body scene otherwise, so mass, velocity and flags survive deactivation. Colliders of
// the game object and its children hang their shapes on this actor; the fixed step writes the
// actor's pose back to the transform (PhysicsStep.cpp).
#include <cstdint>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Component.h"
#include "Runtime/physics/PhysicsManager.h"

class Rigidbody;
struct RaycastHit;

// A body whose pose is blended between fixed steps; linked into the manager's interpolation list
// while interpolation is on and the body is in the main scene.
struct RigidbodyInterpolationNode
{
    PhysicsListNode link; // first: the list walks links and casts back
    Vector3f previousPosition;
    Quaternionf previousRotation;
    Rigidbody* body = nullptr;
    // Set when a pose is given directly between fixed steps: left alone until the next one.
    bool skip = true;
};
PhysicsListNode& GetRigidbodyInterpolationList();

class Rigidbody : public Velto::Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kInterpolateNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    Rigidbody(int memLabel, int creationMode);
    ~Rigidbody() override;

    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    void MessageMaskChanged(uint32_t mask) override;

    float GetMass() const;
    void SetMass(float mass);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    bool GetUseGravity() const;
    void SetUseGravity(bool use);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    int GetConstraints() const;
    void SetConstraints(int constraints);
    bool GetFreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int interpolation);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float value);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float value);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float value);
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& tensor);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);

    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier,
                           int mode);
    Vector3f ClosestPointOnBounds(const Vector3f& position, float* squaredDistance = nullptr) const;
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;
    void SetDensity(float density);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    // The first hit, or up to 128 hits; distance is scaled by each hit's fraction.
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit);
    int SweepTestAll(const Vector3f& direction, float distance, RaycastHit* hits, int maxHits);

    NxActor* GetKitActor() const { return m_Actor; }
    // Creates the actor, or moves it to the scene asked for, keeping its body state.
    void CreateActor(bool inMainScene);
    void ReleaseActor(bool reattach);
    // The mass rule after colliders changed their shapes.
    void UpdateMassFromShapes();
    void UpdateDepth();
    void UpdateInterpolationNode();
    bool IsTransformDriven() const { return m_TransformDriven; }
    bool HasAutomaticMass() const { return m_AutomaticMass; }
    void OnTransformChanged(int mask);
    const PhysicsListNode& GetDepthNode() const { return m_DepthNode; }
    void SyncPoseFromTransform();

private:
    void ApplyMass();
    void SetPoseSkip();

    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_UseGravity;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    int m_Constraints;
    int m_CollisionDetection;

    PhysicsListNode m_DepthNode;
    NxActor* m_Actor;
    bool m_InMainScene;
    bool m_AutomaticMass;
    int m_AppliedCollisionDetection;
    bool m_TransformDriven;
    RigidbodyInterpolationNode* m_InterpolationNode;
};

inline NxVec3 ToNxVec(const Vector3f& v)
{
    return NxVec3(v.x, v.y, v.z);
}
inline Vector3f FromNxVec(const NxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline NxQuat ToNxQuat(const Quaternionf& q)
{
    return NxQuat(q.x, q.y, q.z, q.w);
}
inline Quaternionf FromNxQuat(const NxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
