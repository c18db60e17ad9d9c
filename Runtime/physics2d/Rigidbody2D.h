#pragma once
// Rigidbody2D: the component that makes a game object a moving 2D body. It owns one Box2D body,
// created when its game object becomes active and destroyed when the component is deactivated;
// the colliders of its game object and its descendants put their fixtures on it. It keeps the
// body's settings, applies forces and kinematic moves, and keeps the poses that the write-back
// and the interpolation need.
//
// The body's mass is always m_Mass: the engine's mass rule replaces Box2D's after every call that
// recomputes mass data (RecalculateMassData).
#include <cmath>
#include <cstdint>
#include <string>

#include <box2d/box2d.h>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Component.h"
#include "Runtime/physics2d/Physics2DModule.h"

class Transform;

struct Pose2D
{
    Vector3f position;
    Quaternionf rotation;
};

class Rigidbody2D;

// Link in a depth bucket of the manager; the link comes first so that a list walk finds the owner.
struct Rigidbody2DDepthLink
{
    Physics2DLink link;
    Rigidbody2D* owner = nullptr;
};

// Interpolation and kinematic-move state; the link comes first, as above.
struct Rigidbody2DState
{
    Physics2DLink interpolationLink;
    Rigidbody2D* owner = nullptr;
    Pose2D previousPose;
    Pose2D writtenPose;
    Pose2D currentPose;
    Vector2f stashedVelocity;
    float stashedAngularVelocity = 0.0F; // radians per second
    // The body angle and the rotation the last step's write-back gave the transform: an angle that
    // has not changed since leaves a rotation that has not changed as it is.
    float steppedAngle = NAN;
    Quaternionf steppedRotation = Quaternionf::identity();
    uint8_t writingTransform = 0;
    uint8_t hasPreviousPose = 0;
    uint8_t movePositionPending = 0;
    uint8_t moveRotationPending = 0;
};

class Rigidbody2D : public Velto::Component
{
    DECLARE_OBJECT_CLASS(Rigidbody2D, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum Interpolation
    {
        kInterpolateNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    enum SleepMode
    {
        kNeverSleep = 0,
        kStartAwake = 1,
        kStartAsleep = 2,
    };

    Rigidbody2D(int memLabel, int creationMode);
    ~Rigidbody2D() override;

    // The two message handlers.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;

    void CreateBody();
    b2Body* GetBody() const { return m_Body; }
    bool IsSimulated() const { return m_Body != nullptr && m_Body->IsEnabled(); }
    bool IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }
    bool IsAwake() const { return !IsSleeping(); }
    void Sleep();
    void WakeUp();

    // The engine's mass rule, applied to the body (nothing while the world steps).
    void RecalculateMassData();

    // The pose of the body; without one, the transform's.
    Vector2f GetPosition();
    void SetPosition(const Vector2f& position);
    float GetRotation(); // degrees
    void SetRotation(float degrees);
    void MovePosition(const Vector2f& target);
    void MoveRotation(float degrees);

    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const; // degrees per second
    void SetAngularVelocity(float degreesPerSecond);

    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    Vector2f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector2f& center);
    Vector2f GetWorldCenterOfMass() const;
    float GetInertia() const;
    void SetInertia(float inertia);
    bool HasCustomCenterOfMass() const { return m_HasCustomCenterOfMass != 0; }

    float GetDrag() const { return m_LinearDrag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetFixedAngle(bool fixedAngle);
    void SetSimulated(bool simulated);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    int GetSleepMode() const { return m_SleepingMode; }
    void SetSleepMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);

    // Mode 0 is a force, any other an impulse. Dynamic bodies only; non-finite values are ignored.
    void AddForce(const Vector2f& force, int mode);
    void AddRelativeForce(const Vector2f& force, int mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode);
    void AddTorque(float torque, int mode);

    Vector2f GetPoint(const Vector2f& point) const;
    Vector2f GetRelativePoint(const Vector2f& relativePoint) const;
    Vector2f GetVector(const Vector2f& vector) const;
    Vector2f GetRelativeVector(const Vector2f& relativeVector) const;
    Vector2f GetPointVelocity(const Vector2f& point) const;
    Vector2f GetRelativePointVelocity(const Vector2f& relativePoint) const;

    // For the world's fixed step.
    void RememberPreviousPose();
    void EndMovePosition();
    void EndMoveRotation();
    Rigidbody2DState& GetState() { return m_State; }
    const Rigidbody2DState& GetState() const { return m_State; }
    Physics2DLink& GetDepthLink() { return m_DepthLink.link; }
    const Physics2DLink& GetDepthLink() const { return m_DepthLink.link; }

    // The game object's own Rigidbody2D unless excluded, else the nearest ancestor's (active
    // game objects only); null when none.
    static Rigidbody2D* FindAttachedRigidbody2D(Velto::GameObject* gameObject, const Rigidbody2D* excluded);

    void OnTransformChanged(int mask);
    void OnAnimatorMoveBuiltin(void* rootMotion);

private:
    void ReportNonFinitePose(const char* what, const std::string& value) const;
    void BeginMovePosition(const Vector2f& target);
    void BeginMoveRotation(float radians);
    void ApplyKinematicSwitch();
    void RecreateAttachedColliders();
    float FixedDeltaTime() const;

    // Serialized.
    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;

    uint8_t m_HasCustomCenterOfMass;
    uint8_t m_HasCustomInertia;
    Vector2f m_CustomCenterOfMass;
    float m_CustomInertia;
    // The inertia about the centre of mass that the mass rule gave the body (what Box2D keeps may
    // differ by rounding).
    float m_EngineInertia;
    b2Body* m_Body;
    Rigidbody2DDepthLink m_DepthLink;
    Rigidbody2DState m_State;
};

// The 2D angle of a world rotation: 2 atan2(z, w).
inline float ZAngleOfRotation(const Quaternionf& q)
{
    return 2.0F * std::atan2(q.z, q.w);
}
