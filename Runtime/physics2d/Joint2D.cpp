/*
 * Runs the life of the Box2D joint behind a component. Joining the managers, creation from code
 * and the setters here lead to RecreateJoint, which drops the current joint and, for an enabled
 * component on an active object, calls the kind's CreateJoint. That ends in
 * CreateJointFromDefinition, which sets m_Joint and stores the component in the joint's user data.
 * The functions at the end use that user data to get from a b2Body back to its components. Box2D
 * joints are neither created nor destroyed while the world is locked.
 */
#include "Runtime/physics2d/Joint2D.h"

#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Rigidbody2D.h"

namespace
{
const int kLogModeWarning = 0x200;

bool IsActive(Velto::GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

Vector2f LossyScale2D(Velto::GameObject* gameObject)
{
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return Vector2f(1.0F, 1.0F);
    const Vector3f scale = transform->GetLossyScale();
    return Vector2f(scale.x, scale.y);
}

Joint2D* JointOf(b2Joint* joint)
{
    // Reverses the cast in CreateJointFromDefinition; a joint with no user data gives null, which
    // the callers skip.
    return reinterpret_cast<Joint2D*>(joint->GetUserData().pointer);
}

// The Joint2D components of a body's joints, collected first: destroying or recreating one
// changes the list.
void CollectJoints(b2Body* body, DynamicArray<Joint2D*>& joints)
{
    if (body == nullptr)
        return;
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = JointOf(edge->joint))
            joints.PushBack(joint);
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

Joint2D::Joint2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_CollideConnected(false), m_Joint(nullptr)
{
    m_Enabled = 1;
}

Joint2D::~Joint2D() {}

void Joint2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Objects made from code; loaded ones are built when they join the managers.
    if (loadMode == 0 || loadMode == kLoadModeCreatedFromCode)
        RecreateJoint();
}

void Joint2D::Reset()
{
    Super::Reset();
    // The virtual call also reaches a kind's override, which then forgets its saved reference
    // angle; the joint isn't rebuilt here.
    DestroyJoint(true);
    m_ConnectedRigidBody = nullptr;
    m_CollideConnected = false;
}

void Joint2D::Deactivate(int operation)
{
    // Operations 2 and 3 also forget a saved reference angle; any other keeps it for the next
    // build.
    DestroyJoint(operation == 2 || operation == 3);
    Super::Deactivate(operation);
}

void Joint2D::AddToManager()
{
    RecreateJoint();
}

void Joint2D::RemoveFromManager()
{
    DestroyJoint(false);
}

void Joint2D::RecreateJoint()
{
    // False keeps the reference angle, so a rebuild doesn't move the zero of the kinds that save
    // one.
    DestroyJoint(false);
    if (IsActive(GetGameObject()) && m_Enabled != 0)
        CreateJoint();
}

void Joint2D::DestroyJoint(bool)
{
    // The flag matters only to overrides, which must read what they need from m_Joint before
    // calling this.
    if (m_Joint == nullptr)
        return;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || world->IsLocked())
        return;
    world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

Rigidbody2D* Joint2D::GetConnectedBody() const
{
    return m_ConnectedRigidBody;
}

void Joint2D::SetConnectedBody(Rigidbody2D* rigidbody)
{
    // A reference angle measured against another body means nothing for the new one.
    if (PPtr<Rigidbody2D>(rigidbody) != m_ConnectedRigidBody)
        DestroyJoint(true);
    m_ConnectedRigidBody = rigidbody;
    // Setting the same body again still rebuilds, with the reference angle kept.
    RecreateJoint();
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    // Box2D reads this flag only from the definition, so a live joint has to be rebuilt.
    RecreateJoint();
}

b2Body* Joint2D::GetBodyA()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return nullptr;
    Rigidbody2D* own = static_cast<Rigidbody2D*>(gameObject->FindComponentOfExactClass(kClassIDRigidbody2D));
    if (own == nullptr)
        return nullptr;
    // Asked for here so that the joint doesn't depend on the rigidbody having built its body
    // first.
    own->CreateBody();
    return own->GetBody();
}

b2Body* Joint2D::GetBodyB()
{
    if (Rigidbody2D* connected = m_ConnectedRigidBody)
    {
        connected->CreateBody();
        return connected->GetBody();
    }
    return GetGroundBody();
}

void Joint2D::CreateJointFromDefinition(b2JointDef& definition)
{
    Velto::GameObject* gameObject = GetGameObject();
    b2World* world = GetPhysics2DWorld();
    if (!IsActive(gameObject) || world == nullptr || world->IsLocked())
        return;
    b2Body* bodyA = GetBodyA();
    b2Body* bodyB = GetBodyB();
    if (bodyA == nullptr)
    {
        const std::string message =
            FormatString("Cannot create 2D joint on '%s' as it has no Rigidbody2D.\n", gameObject->GetName());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    if (bodyB == nullptr)
        return;
    // Box2D asserts that the two bodies differ; they are the same when the connected rigidbody is
    // the object's own.
    if (bodyA == bodyB)
    {
        const std::string message =
            FormatString("Cannot create 2D joint on '%s' as it connects to itself.\n", gameObject->GetName());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    definition.bodyA = bodyA;
    definition.bodyB = bodyB;
    definition.collideConnected = m_CollideConnected;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(&definition);
    // Box2D doesn't wake bodies when a joint is added, so a sleeping pair would not react to it.
    for (b2Body* body : {bodyA, bodyB})
    {
        if (!body->IsAwake())
            body->SetAwake(true); // also restarts its sleep time
    }
}

Vector2f Joint2D::GetReactionForce(float timeStep) const
{
    // Written as a negated comparison so that NaN is refused too. A step of 0.02 passes 50 as the
    // inverse step.
    if (m_Joint == nullptr || !(timeStep >= 0.0001F))
        return Vector2f(0.0F, 0.0F);
    const b2Vec2 force = m_Joint->GetReactionForce(1.0F / timeStep);
    return Vector2f(force.x, force.y);
}

float Joint2D::GetReactionTorque(float timeStep) const
{
    if (m_Joint == nullptr || !(timeStep >= 0.0001F))
        return 0.0F;
    return m_Joint->GetReactionTorque(1.0F / timeStep);
}

IMPLEMENT_OBJECT_SERIALIZE(Joint2D)

AnchoredJoint2D::AnchoredJoint2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Anchor(0.0F, 0.0F), m_ConnectedAnchor(0.0F, 0.0F)
{
}

AnchoredJoint2D::~AnchoredJoint2D() {}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0F, 0.0F);
    m_ConnectedAnchor = Vector2f(0.0F, 0.0F);
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector2f(0.0F, 0.0F);
    if (!IsFinite(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.0F, 0.0F);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    // Box2D takes no non-finite anchor.
    m_Anchor = IsFinite(anchor) ? anchor : Vector2f(0.0F, 0.0F);
    if (m_Joint != nullptr)
        RecreateJoint();
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = IsFinite(anchor) ? anchor : Vector2f(0.0F, 0.0F);
    if (m_Joint != nullptr)
        RecreateJoint();
}

bool AnchoredJoint2D::BeginCreateJoint(b2Vec2& localAnchorA, b2Vec2& localAnchorB)
{
    if (!IsActive(GetGameObject()) || GetPhysics2DWorld() == nullptr)
        return false;
    Rigidbody2D* connected = m_ConnectedRigidBody;
    // A connected body on an inactive object means no joint at all, rather than a fall back to the
    // ground body.
    if (connected != nullptr && !IsActive(connected->GetGameObject()))
        return false;
    const Vector2f scaleA = LossyScale2D(GetGameObject());
    const Vector2f scaleB =
        connected != nullptr ? LossyScale2D(connected->GetGameObject()) : Vector2f(1.0F, 1.0F);
    // Box2D bodies carry no scale, so it goes into the anchor: (0.5, 0) under scale (2, 1) becomes
    // (1, 0).
    localAnchorA.Set(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    localAnchorB.Set(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
    // Finite factors can still overflow, and a scale may itself be non-finite.
    return std::isfinite(localAnchorA.x) && std::isfinite(localAnchorA.y) && std::isfinite(localAnchorB.x) &&
           std::isfinite(localAnchorB.y);
}

IMPLEMENT_OBJECT_SERIALIZE(AnchoredJoint2D)

void DestroyJointsOfBody(b2Body* body)
{
    DynamicArray<Joint2D*> joints(kMemTempAlloc);
    CollectJoints(body, joints);
    for (Joint2D* joint : joints)
        joint->DestroyJoint(false);
}

void RecreateJointsOfBody(b2Body* body)
{
    // Only joints that exist now are found; once DestroyJointsOfBody has removed them, this can't
    // bring them back.
    DynamicArray<Joint2D*> joints(kMemTempAlloc);
    CollectJoints(body, joints);
    for (Joint2D* joint : joints)
        joint->RecreateJoint();
}

void NotifyJointsOfMassChange(b2Body* body)
{
    if (body == nullptr)
        return;
    // Walks the live list directly, so an OnBodyMassChanged override may adjust its joint but must
    // not destroy or recreate one.
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = JointOf(edge->joint))
            joint->OnBodyMassChanged();
}
