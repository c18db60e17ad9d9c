#pragma once
// Joint2D: the abstract component that ties the Rigidbody2D of its own game object to a second
// body (the connected Rigidbody2D, or the world's static ground body) with a Box2D joint.
// AnchoredJoint2D adds the two body-local anchors every kind uses. The kinds only fill their
// Box2D definition; this owns when joints are created and destroyed and how the bodies are found.
// The Box2D joint exists only while the component is enabled on an active game object.
#include <box2d/box2d.h>

#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"

class Rigidbody2D;

class Joint2D : public Behaviour
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Joint2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Joint2D(int memLabel, int creationMode);
    ~Joint2D() override;

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void Deactivate(int operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds the kind's Box2D joint; ends with CreateJointFromDefinition.
    virtual void CreateJoint() = 0;
    void RecreateJoint();
    virtual void DestroyJoint(bool forgetReferenceAngle);
    // Box2D's spring stiffness depends on the masses of both bodies.
    virtual void OnBodyMassChanged() {}

    b2Joint* GetJoint() const { return m_Joint; }
    Rigidbody2D* GetConnectedBody() const;
    void SetConnectedBody(Rigidbody2D* rigidbody);
    bool GetCollideConnected() const { return m_CollideConnected; }
    void SetCollideConnected(bool collide);

    // Box2D's reaction of the joint over a step of `timeStep` seconds; zero without a joint or
    // for a step below 0.0001.
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

protected:
    // The body of the Rigidbody2D on this game object, created on demand; null when none.
    b2Body* GetBodyA();
    // The connected rigidbody's body, created on demand, else the ground body.
    b2Body* GetBodyB();
    void CreateJointFromDefinition(b2JointDef& definition);

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected;
    b2Joint* m_Joint;
};

class AnchoredJoint2D : public Joint2D
{
    DECLARE_ABSTRACT_OBJECT_CLASS(AnchoredJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnchoredJoint2D(int memLabel, int creationMode);
    ~AnchoredJoint2D() override;

    void Reset() override;
    void CheckConsistency() override;

    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);

protected:
    // The common start of every kind's CreateJoint: false when no joint may be built now;
    // otherwise the anchors scaled by the lossy scales of both bodies' transforms.
    bool BeginCreateJoint(b2Vec2& localAnchorA, b2Vec2& localAnchorB);

    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

// The joints of a body, found through Box2D's joint list.
void DestroyJointsOfBody(b2Body* body);
void RecreateJointsOfBody(b2Body* body);
void NotifyJointsOfMassChange(b2Body* body);

template <class TransferFunction> void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

template <class TransferFunction> void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}
