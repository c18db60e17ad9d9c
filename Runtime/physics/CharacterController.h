#pragma once
// CharacterController: a capsule character moved by displacements through the kit's controller
// (collide-and-slide over sweeps, steps and slope limit). It moves its transform to the result,
// keeps the velocity and collision flags (1 sides, 2 above, 4 below) and sends
// "OnControllerColliderHit" for every shape the move touched. Other bodies collide with its
// capsule as with any collider.
#include <vector>

#include "Runtime/physics/Collider.h"

class CharacterController;

// One touched shape of a move, as the "OnControllerColliderHit" receivers get it (the message's
// pointer; scripts get the managed hit object made from it).
struct ControllerColliderHitRecord
{
    CharacterController* controller;
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// The managed hit object of a record, handed to the message's script receivers; the script
// bindings install it. Without it (or when it answers null) scripts receive null.
typedef void* ControllerHitScriptObjectFactory(const ControllerColliderHitRecord& record);
void SetControllerHitScriptObjectFactory(ControllerHitScriptObjectFactory* factory);

class CharacterController : public Collider
{
    DECLARE_OBJECT_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterController(int memLabel, int creationMode);
    ~CharacterController() override;

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void ResetFromContext() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;

    static void InitializeClass();
    // "OnAnimatorMoveBuiltin": the animator's root motion moved through the capsule.
    void OnAnimatorMoveBuiltin(void* record);
    int Move(const Vector3f& motion);
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_CollisionFlags & NXCC_COLLISION_DOWN) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    float GetVerticalSpeed() const { return m_VerticalSpeed; }

    float GetKitRadius() const;
    float GetKitHeight() const;
    NxController* GetKitController() const { return m_Controller; }

    void Create(Velto::Component* ignoredRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int mask) override;

private:
    NxController* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    float m_GroundedSpeedX;
    float m_GroundedSpeedZ;
    int m_CollisionFlags;
    // While the move writes the transform: its own change message is not for it.
    bool m_WritingTransform;
};
