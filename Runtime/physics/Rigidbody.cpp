/*
 * Keeps a body's stored settings and its kit actor in step, and turns calls on the body into calls
 * on that actor. CreateActor makes the actor or moves it between the main and the inactive scene,
 * ReleaseActor destroys it, and OnLoaded pushes the loaded fields into it. Setters for the stored
 * settings write field and actor together, while getters mostly prefer the actor, so settings
 * survive a time without one. Colliders reach the body through a table of hooks that
 * InitializeClass installs. The interpolation and depth nodes follow whether there is an actor and
 * whether it stands in the main scene.
 */
#include "Runtime/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsStep.h"

namespace
{
// Lower limit kept by CheckConsistency and SetMass, so neither passes on a mass of zero or below.
const float kMinimumMass = 1e-7F;
const float kWakeCounter = 0.4F;
// 2+4+8+16+32+64: the six bits that GetConstraints walks. They have the same values as the kit's
// body flags, so constraints go to the actor without translation; other bits are masked off.
const int kFreezeBits = 126;

// The cast is sound only because InitializeClass registers this for kClassIDRigidbody, with an int
// parameter that carries the change mask.
void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<Rigidbody*>(receiver)->OnTransformChanged(data->GetInt());
}

// Gives a collider the actor to hang its shape on. CreateActor returns early when the actor
// already stands in the right scene, so repeated calls are cheap. The result is null when the kit
// or the wanted scene does not exist.
NxActor* EnsureActor(Velto::Component& component)
{
    Rigidbody& body = static_cast<Rigidbody&>(component);
    Velto::GameObject* gameObject = body.GetGameObject();
    body.CreateActor(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    return body.GetKitActor();
}

void UpdateMassDistribution(Velto::Component& component)
{
    static_cast<Rigidbody&>(component).UpdateMassFromShapes();
}

int CollisionDetectionMode(Velto::Component& component)
{
    return static_cast<Rigidbody&>(component).GetCollisionDetectionMode();
}

float MassOf(Velto::Component& component)
{
    return static_cast<Rigidbody&>(component).GetMass();
}

// Has static storage, because SetColliderBodyHooks is given its address and not a temporary.
const ColliderBodyHooks kBodyHooks = {&EnsureActor, &UpdateMassDistribution, &CollisionDetectionMode,
                                      &MassOf};

NxMat34 PoseOf(const Vector3f& position, const Quaternionf& rotation)
{
    return ToKitPose(rotation, position);
}

// False if one component is NaN or infinite.
bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// The head is made on the first call and never freed, so nodes can still unlink from it late in
// shutdown.
PhysicsListNode& GetRigidbodyInterpolationList()
{
    static PhysicsListNode* s_Head = []
    {
        PhysicsListNode* head = new PhysicsListNode();
        head->MakeHead();
        return head;
    }();
    return *s_Head;
}

// No actor is made here; the fields hold the settings until CreateActor runs.
Rigidbody::Rigidbody(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Mass(1.0F), m_Drag(0.0F), m_AngularDrag(0.05F), m_UseGravity(true),
      m_IsKinematic(false), m_Interpolate(0), m_Constraints(0), m_CollisionDetection(0), m_Actor(nullptr),
      m_InMainScene(false), m_AutomaticMass(true), m_AppliedCollisionDetection(0), m_TransformDriven(false),
      m_InterpolationNode(nullptr)
{
    // Lets code that walks the depth list get from a node back to its body.
    m_DepthNode.owner = this;
}

Rigidbody::~Rigidbody()
{
    // A body removed from a living object leaves its colliders static or on the next body up
    // (nothing is made for colliders whose object goes too: they are inactive by now).
    std::vector<Collider*> colliders;
    // The colliders must be listed while the actor still has its shapes, since ReleaseActor cleans
    // them up and destroys it.
    if (m_Actor != nullptr)
        for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
            if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
                colliders.push_back(collider);
    // Also frees the interpolation node, because UpdateInterpolationNode then finds no actor.
    // Passing false keeps the colliders from reattaching to this dying body; CreateIgnoring(this)
    // below makes their shapes elsewhere.
    ReleaseActor(false);
    for (Collider* collider : colliders)
        collider->CreateIgnoring(this);
    m_DepthNode.Unlink();
}

void Rigidbody::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDRigidbody, kOnTransformChanged,
                                               &HandleTransformChanged, kMessageParameterInt);
    SetColliderBodyHooks(&kBodyHooks);
}

// Undoes the hook part of InitializeClass, so colliders are no longer sent to these functions.
void Rigidbody::CleanupClass()
{
    SetColliderBodyHooks(nullptr);
}

// Changes fields only. An existing actor gets the values when OnLoaded pushes them.
void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0F;
    m_Drag = 0.0F;
    m_AngularDrag = 0.05F;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_Constraints = 0;
    m_CollisionDetection = 0;
    m_TransformDriven = false;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated test so that NaN is caught too: 0, -5 and NaN all become kMinimumMass.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

// ---- actor life -------------------------------------------------------------------------------

void Rigidbody::CreateActor(bool inMainScene)
{
    NxScene* target = inMainScene ? GetPhysicsScene() : GetInactivePhysicsScene();
    if (GetPhysicsSDK() == nullptr || target == nullptr)
        return;
    // Already in the wanted scene: nothing to do. This makes the call repeatable, but it also
    // means changed fields are not applied here, which is why OnLoaded sets them itself.
    if (m_Actor != nullptr && &m_Actor->getScene() == target)
        return;
    const PhysicsManager* manager = GetPhysicsManager();
    NxBodyDesc body;
    body.solverIterationCount = uint32_t(manager != nullptr ? manager->GetSolverIterationCount() : 6);
    std::vector<Collider*> colliders;
    if (m_Actor != nullptr)
    {
        // Moving between scenes means destroying the actor and making another. The body state and
        // the list of colliders have to be taken before ReleaseActor, which leaves neither behind.
        m_Actor->saveBodyToDesc(body);
        for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
            if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
                colliders.push_back(collider);
        ReleaseActor(false);
    }
    else
    {
        // First creation: the state comes from the stored fields, as there is no earlier actor to
        // copy from.
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // There are no shapes yet to derive inertia from, so a unit tensor stands in, as in
        // ApplyMass for a body without solid shapes.
        body.massSpaceInertia = NxVec3(1.0F, 1.0F, 1.0F);
        body.flags = uint32_t((m_UseGravity ? 0 : NX_BF_DISABLE_GRAVITY) |
                              (m_IsKinematic ? NX_BF_KINEMATIC : 0) | (m_Constraints & kFreezeBits));
    }
    NxActorDesc actorDesc;
    actorDesc.body = &body;
    actorDesc.userData = this;
    // Made where it stands: one made at the origin would pair there with every body it passes.
    Velto::GameObject* owner = GetGameObject();
    if (Transform* transform = owner != nullptr ? owner->GetTransform() : nullptr)
        actorDesc.globalPose = PoseOf(transform->GetPosition(), transform->GetRotation());
    m_Actor = target->createActor(actorDesc);
    // Stays false if the kit refused to make the actor, so the lists do not take in a body that
    // has none.
    m_InMainScene = inMainScene && m_Actor != nullptr;
    if (m_Actor != nullptr && inMainScene)
    {
        // The collision group belongs to the actor, so a new one needs it worked out again from
        // the object's message mask.
        Velto::GameObject* gameObject = GetGameObject();
        MessageMaskChanged(gameObject != nullptr ? gameObject->GetSupportedMessages() : 0);
    }
    // The colliders that hung on the old actor come along.
    for (Collider* collider : colliders)
        collider->GetShape();
    // Comes last because it looks at both m_Actor and m_InMainScene, which were only just settled.
    UpdateInterpolationNode();
}

void Rigidbody::ReleaseActor(bool reattach)
{
    if (m_Actor == nullptr)
        return;
    std::vector<Collider*> colliders;
    // Collected into a list first, so that no loop walks the actor's shape array while Cleanup may
    // be changing it.
    for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->Cleanup();
    // The member is cleared before the kit call, so anything that asks this body for its actor
    // meanwhile gets null and not a dying one.
    NxActor* actor = m_Actor;
    m_Actor = nullptr;
    m_InMainScene = false;
    actor->getScene().releaseActor(*actor);
    if (reattach)
        for (Collider* collider : colliders)
            collider->GetShape();
    UpdateInterpolationNode();
    // Shapes made from now on read the current mode through the hook, so they already match it and
    // setting the same mode later needs no rebuild.
    m_AppliedCollisionDetection = m_CollisionDetection;
}

void Rigidbody::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Velto::GameObject* gameObject = GetGameObject();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // Picks the scene by the active state. It must come before the settings below, which need an
    // actor to act on.
    CreateActor(active);
    // With bit 1 of loadMode clear, every stored setting is pushed again, because CreateActor may
    // have kept an actor that still has older values.
    if ((loadMode & 1) == 0 && m_Actor != nullptr)
    {
        m_Actor->setKinematic(m_IsKinematic);
        ApplyMass();
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        if (m_UseGravity)
            m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
        else
            m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        // Passing the field itself is not a no-op: it is compared with the applied mode, so the
        // shapes are rebuilt if loading changed it.
        SetCollisionDetectionMode(m_CollisionDetection);
        // Old and new constraints are the same here, so this call rewrites the flags without
        // waking the body.
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    if (active)
        SyncPoseFromTransform();
    // SyncPoseFromTransform sets the mark only for kinematic bodies; this clears one left over
    // from a time when the body was kinematic.
    if (!m_IsKinematic)
        m_TransformDriven = false;
    if ((loadMode & 8) != 0 && gameObject != nullptr && gameObject->GetTransform() != nullptr)
    {
        // Colliders below re-create their shapes on this body.
        MessageData none;
        gameObject->GetTransform()->DispatchMessageToHierarchy(kForceRecreateCollider, none);
    }
    // Has to follow CreateActor, since only a body with an actor in the main scene is put in the
    // depth list.
    UpdateDepth();
}

void Rigidbody::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The actor moves to the inactive scene and keeps its body state. When the whole game object
    // is being destroyed the move would be wasted, as the destructor releases the actor anyway.
    if (operation != Velto::kDeactivateDestroyingGameObject)
        CreateActor(false);
    m_DepthNode.Unlink();
}

void Rigidbody::MessageMaskChanged(uint32_t mask)
{
    Super::MessageMaskChanged(mask);
    if (m_Actor == nullptr)
        return;
    // Bit 1 wins over bit 2: mask 3 gives group 2, mask 2 gives group 1, and a mask with neither
    // bit gives 0.
    m_Actor->setGroup((mask & 1) ? 2 : ((mask & 2) ? 1 : 0));
}

void Rigidbody::SyncPoseFromTransform()
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const NxMat34 pose = PoseOf(transform->GetPosition(), transform->GetRotation());
    m_Actor->setGlobalPose(pose);
    // A kinematic body also gets the pose as its move target, so an earlier target cannot draw it
    // away from where it was just placed.
    if (m_IsKinematic)
    {
        m_Actor->moveGlobalPose(pose);
        m_TransformDriven = true;
    }
}

void Rigidbody::UpdateDepth()
{
    // Unlinking first lets this be called at any time without linking the node twice. A body that
    // fails the checks below simply stays out of the list.
    m_DepthNode.Unlink();
    PhysicsManager* manager = GetPhysicsManager();
    Velto::GameObject* gameObject = GetGameObject();
    if (manager == nullptr || m_Actor == nullptr || !m_InMainScene || gameObject == nullptr ||
        gameObject->GetTransform() == nullptr)
        return;
    manager->InsertRigidbodyByDepth(gameObject->GetTransform()->GetDepth(), m_DepthNode);
}

void Rigidbody::UpdateInterpolationNode()
{
    // The node exists only while interpolation is on and the actor is in the main scene. One that
    // already exists is kept, so repeated calls do not lose its previous pose.
    if (m_Interpolate != 0 && m_Actor != nullptr && m_InMainScene)
    {
        if (m_InterpolationNode != nullptr)
            return;
        m_InterpolationNode = new RigidbodyInterpolationNode();
        m_InterpolationNode->previousPosition = Vector3f(0.0F, 0.0F, 0.0F);
        m_InterpolationNode->previousRotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
        m_InterpolationNode->body = this;
        // The previous pose above is only a filler at the origin. Without the skip, the first
        // blend would start from there and not from the body's place.
        m_InterpolationNode->skip = true;
        m_InterpolationNode->link.owner = this;
        m_InterpolationNode->link.LinkAtFront(GetRigidbodyInterpolationList());
        return;
    }
    if (m_InterpolationNode != nullptr)
    {
        m_InterpolationNode->link.Unlink();
        delete m_InterpolationNode;
        m_InterpolationNode = nullptr;
    }
}

// ---- mass -------------------------------------------------------------------------------------

void Rigidbody::ApplyMass()
{
    if (m_Actor == nullptr)
        return;
    // Once centre or inertia has been set by hand, only the mass is written, so those values are
    // not overwritten when shapes change.
    if (!m_AutomaticMass)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    // Looks for one shape that can carry mass. Triggers and raycast colliders do not count; a
    // shape without a collider does, unless it is a trigger.
    bool solid = false;
    for (uint32_t i = 0; i < m_Actor->getNbShapes() && !solid; ++i)
    {
        const NxShape& shape = *m_Actor->getShapes()[i];
        const Collider* collider = static_cast<const Collider*>(shape.userData);
        solid = (shape.getFlags() & NX_TRIGGER_ENABLE) == 0 &&
                (collider == nullptr || collider->GetClassID() != kClassIDRaycastCollider);
    }
    if (solid)
    {
        // Density 0 with a total mass: the kit derives centre and inertia from the shapes and
        // scales them to m_Mass.
        m_Actor->updateMassFromShapes(0.0F, m_Mass);
        return;
    }
    // Nothing solid to derive from, so the body acts as if centred on its origin with unit
    // inertia.
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(NxVec3(0.0F, 0.0F, 0.0F));
    m_Actor->setMassSpaceInertiaTensor(NxVec3(1.0F, 1.0F, 1.0F));
}

void Rigidbody::UpdateMassFromShapes()
{
    ApplyMass();
}

float Rigidbody::GetMass() const
{
    // The actor's value is preferred because SetDensity changes it without touching m_Mass.
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetMass(float mass)
{
    // NaN fails the comparison and so also ends up as kMinimumMass.
    m_Mass = mass > kMinimumMass ? mass : kMinimumMass;
    ApplyMass();
}

void Rigidbody::SetDensity(float density)
{
    // The reverse of the call in ApplyMass: the density is given and the mass follows from the
    // shapes. The result lives in the actor only, so the next ApplyMass goes back to m_Mass.
    if (m_Actor != nullptr)
        m_Actor->updateMassFromShapes(density, 0.0F);
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromNxVec(m_Actor->getCMassLocalPosition()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    // Ends automatic mass for good: only the constructor sets this flag to true. From here
    // ApplyMass leaves the centre alone.
    m_AutomaticMass = false;
    if (m_Actor != nullptr)
        m_Actor->setCMassOffsetLocalPosition(ToNxVec(center));
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    return m_Actor != nullptr ? FromNxVec(m_Actor->getCMassGlobalPosition()) : Vector3f(0.0F, 0.0F, 0.0F);
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromNxVec(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_AutomaticMass = false;
    const float floor = 1.1920929e-7F;
    // A single bad component rejects the whole tensor, so (1, 0, 1) is logged and not applied. The
    // negated form catches NaN as well.
    if (!(tensor.x > floor && tensor.y > floor && tensor.z > floor))
    {
        LogMessage("Inertia tensor must be larger then zero in all coordinates.", 0, "", __LINE__, 1,
                   GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToNxVec(tensor));
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    if (m_Actor == nullptr)
        return Quaternionf::identity();
    // The rotation is the upper 3x3 part of the centre-of-mass pose; its translation is left out.
    const NxMat34 pose = m_Actor->getCMassLocalPose();
    Matrix3x3f m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.Get(r, c) = pose.m[r][c];
    return MatrixToQuaternion(m);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticMass = false;
    if (m_Actor == nullptr)
        return;
    // The kit call takes a full pose, so the rotation is passed with a zero position.
    m_Actor->setCMassOffsetLocalOrientation(PoseOf(Vector3f(0.0F, 0.0F, 0.0F), rotation));
}

// ---- properties -------------------------------------------------------------------------------

float Rigidbody::GetDrag() const
{
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}

void Rigidbody::SetDrag(float drag)
{
    // The field is written even without an actor, so CreateActor can use the value later.
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

bool Rigidbody::GetUseGravity() const
{
    // The kit flag says gravity is off, hence the negation.
    return m_Actor != nullptr ? !m_Actor->readBodyFlag(NX_BF_DISABLE_GRAVITY) : m_UseGravity;
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (m_Actor == nullptr)
        return;
    if (use)
    {
        m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
        // A sleeping body would otherwise go on hanging where it is after gravity returns. Turning
        // gravity off needs no wake.
        m_Actor->wakeUp(kWakeCounter);
    }
    else
    {
        m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    }
}

bool Rigidbody::GetIsKinematic() const
{
    return m_Actor != nullptr ? m_Actor->readBodyFlag(NX_BF_KINEMATIC) : m_IsKinematic;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor != nullptr)
        m_Actor->setKinematic(kinematic);
    UpdateInterpolationNode();
    // The mark is set again by the next transform change that reaches a kinematic body.
    m_TransformDriven = false;
}

int Rigidbody::GetConstraints() const
{
    if (m_Actor == nullptr)
        return m_Constraints;
    int constraints = 0;
    // Rebuilds the mask from the actor's flags, testing 2, 4, 8, 16, 32 and 64 in turn.
    for (int bit = 2; bit <= 64; bit <<= 1)
        if (m_Actor->readBodyFlag(uint32_t(bit)))
            constraints |= bit;
    return constraints;
}

void Rigidbody::SetConstraints(int constraints)
{
    if (m_Actor != nullptr)
    {
        // Releasing a freeze lets a resting body move again.
        if ((m_Constraints & ~constraints) != 0)
            m_Actor->wakeUp(kWakeCounter);
        // All six are cleared before the wanted ones are raised, or old freezes would stay on.
        m_Actor->clearBodyFlag(kFreezeBits);
        m_Actor->raiseBodyFlag(uint32_t(constraints & kFreezeBits));
    }
    m_Constraints = constraints & kFreezeBits;
}

bool Rigidbody::GetFreezeRotation() const
{
    // True only when all three rotation bits (16, 32 and 64) are set; 0x30 alone gives false.
    return (GetConstraints() & 0x70) == 0x70;
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    // The bits below the rotation bits are kept: freezing turns 14 into 126, and unfreezing turns
    // 126 back into 14.
    SetConstraints(freeze ? (GetConstraints() | 0x70) : (GetConstraints() & ~0x71));
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // The applied mode is the one the present shapes were made with. If it matches, the costly
    // rebuild is skipped.
    if (mode == m_AppliedCollisionDetection)
    {
        m_CollisionDetection = mode;
        return;
    }
    // Both fields are set before the shapes are remade, because the colliders ask for the mode
    // through the hook.
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    std::vector<Collider*> colliders;
    for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
            colliders.push_back(collider);
    // Shapes get or lose their continuous-collision skeletons when made again.
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = uint8_t(interpolation);
    UpdateInterpolationNode();
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromNxVec(m_Actor->getLinearVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // Velocity has no stored field: without an actor the value is dropped and GetVelocity returns
    // zero. The same goes for angular velocity and the sleep limits.
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToNxVec(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromNxVec(m_Actor->getAngularVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToNxVec(velocity));
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0F;
}

void Rigidbody::SetMaxAngularVelocity(float value)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(value);
}

float Rigidbody::GetSleepVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepLinearVelocity() : 0.0F;
}

void Rigidbody::SetSleepVelocity(float value)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepLinearVelocity(value);
}

float Rigidbody::GetSleepAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepAngularVelocity() : 0.0F;
}

void Rigidbody::SetSleepAngularVelocity(float value)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepAngularVelocity(value);
}

int Rigidbody::GetSolverIterationCount() const
{
    return m_Actor != nullptr ? int(m_Actor->getSolverIterationCount()) : 0;
}

void Rigidbody::SetSolverIterationCount(int count)
{
    // Zero and negative counts are ignored; cast to unsigned, -1 would become a huge number of
    // iterations.
    if (m_Actor != nullptr && count > 0)
        m_Actor->setSolverIterationCount(uint32_t(count));
}

bool Rigidbody::GetDetectCollisions() const
{
    // The kit flag means collisions are off, so it is negated. Without an actor the answer is
    // true.
    return m_Actor == nullptr || !m_Actor->readActorFlag(NX_AF_DISABLE_COLLISION);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_Actor == nullptr)
        return;
    if (detect)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

bool Rigidbody::GetUseConeFriction() const
{
    return m_Actor == nullptr || !m_Actor->readActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->clearActorFlag(NX_AF_FORCE_CONE_FRICTION);
    else
        m_Actor->raiseActorFlag(NX_AF_FORCE_CONE_FRICTION);
}

// ---- poses ------------------------------------------------------------------------------------

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromNxVec(m_Actor->getGlobalPosition()) : Vector3f(0.0F, 0.0F, 0.0F);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromNxQuat(m_Actor->getGlobalOrientationQuat()) : Quaternionf::identity();
}

void Rigidbody::SetPoseSkip()
{
    // Marks a jump, so that the body is not blended from its old pose across the gap. Does nothing
    // while interpolation is off.
    if (m_InterpolationNode != nullptr)
        m_InterpolationNode->skip = true;
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // Placing the body and setting the same point as its target keeps an earlier target from
        // pulling it back. The pose now comes from the caller, so the body no longer counts as
        // driven by its transform.
        m_Actor->setGlobalPosition(ToNxVec(position));
        m_Actor->moveGlobalPosition(ToNxVec(position));
        m_TransformDriven = false;
        return;
    }
    SetPoseSkip();
    m_Actor->setGlobalPosition(ToNxVec(position));
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->setGlobalOrientationQuat(ToNxQuat(rotation));
        m_Actor->moveGlobalOrientationQuat(ToNxQuat(rotation));
        m_TransformDriven = false;
        return;
    }
    SetPoseSkip();
    m_Actor->setGlobalOrientationQuat(ToNxQuat(rotation));
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    // Unlike SetPosition, a kinematic body is only given a target and is not placed there at once.
    // A dynamic body is placed directly, but without SetPoseSkip, so interpolation is not told to
    // leave it alone.
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalPosition(ToNxVec(position));
        m_TransformDriven = false;
    }
    else
    {
        m_Actor->setGlobalPosition(ToNxVec(position));
    }
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalOrientationQuat(ToNxQuat(rotation));
        m_TransformDriven = false;
    }
    else
    {
        m_Actor->setGlobalOrientationQuat(ToNxQuat(rotation));
    }
}

void Rigidbody::OnTransformChanged(int mask)
{
    if (m_Actor == nullptr || !RigidbodyTransformMessagesEnabled())
        return;
    const bool kinematic = m_Actor->readBodyFlag(NX_BF_KINEMATIC);
    const PhysicsManager* manager = GetPhysicsManager();
    // With transform messages turned off in the manager, a dynamic body that is awake ignores the
    // change. Kinematic and sleeping bodies still follow their transform.
    if (manager != nullptr && !manager->GetTransformMessagesEnabled() && !kinematic && !m_Actor->isSleeping())
        return;
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return;
    // A scale change sends the whole pose, even when the position and rotation bits are clear.
    const bool both = ((mask & CHANGED_POSITION) && (mask & CHANGED_ROTATION)) || (mask & CHANGED_SCALE);
    // A kinematic body moves to the pose (placed there first unless mask bit 16 is set); a
    // dynamic one is placed there and skips the next pose write-back.
    const auto apply = [&](const auto& set, const auto& move)
    {
        // Taking the two kit calls as functions lets the whole-pose, rotation and position cases
        // share one rule.
        if (kinematic)
        {
            if ((mask & 16) == 0)
                set();
            move();
            m_TransformDriven = true;
        }
        else
        {
            set();
            SetPoseSkip();
        }
    };
    if (both)
    {
        const NxMat34 pose = PoseOf(transform->GetPosition(), transform->GetRotation());
        apply([&] { m_Actor->setGlobalPose(pose); }, [&] { m_Actor->moveGlobalPose(pose); });
    }
    else if (mask & CHANGED_ROTATION)
    {
        // Only the changed part is written, so the actor's own position is left as the simulation
        // has it. A mask with none of the three change bits touches nothing.
        const NxQuat rotation = ToNxQuat(transform->GetRotation());
        apply([&] { m_Actor->setGlobalOrientationQuat(rotation); },
              [&] { m_Actor->moveGlobalOrientationQuat(rotation); });
    }
    else if (mask & CHANGED_POSITION)
    {
        const NxVec3 position = ToNxVec(transform->GetPosition());
        apply([&] { m_Actor->setGlobalPosition(position); }, [&] { m_Actor->moveGlobalPosition(position); });
    }
}

// ---- forces -----------------------------------------------------------------------------------

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // Forces on a kinematic body are dropped here, as in the other force methods. The last
    // argument asks the kit to wake a sleeping body.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addForce(ToNxVec(force), mode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addLocalForce(ToNxVec(force), mode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addTorque(ToNxVec(torque), mode, true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addLocalTorque(ToNxVec(torque), mode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addForceAtPos(ToNxVec(force), ToNxVec(position), mode, true);
}

Vector3f Rigidbody::ClosestPointOnBounds(const Vector3f& position, float* squaredDistance) const
{
    // The centre of mass is the answer only for a body without shapes.
    Vector3f best = GetWorldCenterOfMass();
    float bestDistance = SqrMagnitude(position - best);
    if (m_Actor != nullptr && m_Actor->getNbShapes() > 0)
    {
        // Starts from infinity so that the centre of mass does not compete with the shapes' boxes.
        bestDistance = std::numeric_limits<float>::infinity();
        for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
        {
            NxBounds3 bounds;
            m_Actor->getShapes()[i]->getWorldBounds(bounds);
            const Vector3f lo = FromNxVec(bounds.min), hi = FromNxVec(bounds.max);
            // Clamping each axis gives the nearest point of the box. For x from -1 to 1, a point
            // at (5, 0, 0) on its axis clamps to (1, 0, 0), squared distance 16. A point inside
            // the box is returned unchanged, with distance 0.
            const Vector3f closest(std::min(std::max(position.x, lo.x), hi.x),
                                   std::min(std::max(position.y, lo.y), hi.y),
                                   std::min(std::max(position.z, lo.z), hi.z));
            const float distance = SqrMagnitude(position - closest);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = closest;
            }
        }
    }
    if (squaredDistance != nullptr)
        *squaredDistance = bestDistance;
    return best;
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier,
                                  int mode)
{
    if (m_Actor == nullptr)
        return;
    float squaredDistance = 0.0F;
    Vector3f closest = ClosestPointOnBounds(position, &squaredDistance);
    Vector3f origin = position;
    if (upwardsModifier != 0.0F)
    {
        // Lowering the origin tilts the push upwards. The squared distance is not taken again, so
        // the falloff still depends on the real position.
        origin = position - Vector3f(0.0F, upwardsModifier, 0.0F);
        closest = ClosestPointOnBounds(origin);
    }
    // Linear from full force at distance 0 to none at the radius: with a squared distance of 16
    // and a radius of 10, 1 - 4/10 = 0.6 of the force. A radius near zero turns the falloff off
    // and avoids dividing by it.
    const float falloff = radius <= 1e-5F ? 1.0F : 1.0F - std::min(std::sqrt(squaredDistance) / radius, 1.0F);
    Vector3f direction = closest - origin;
    const float length = Magnitude(direction);
    // When the origin lies inside the bounds the closest point is the origin itself and gives no
    // direction, so the push goes straight up.
    direction = length > 1e-5F ? direction / length : Vector3f(0.0F, 1.0F, 0.0F);
    // Applied at the closest point and not at the centre of mass, so the blast can also spin the
    // body.
    if (!m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addForceAtPos(ToNxVec(direction * (falloff * force)), ToNxVec(closest), mode, true);
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return m_Actor != nullptr ? FromNxVec(m_Actor->getPointVelocity(ToNxVec(worldPoint)))
                              : Vector3f(0.0F, 0.0F, 0.0F);
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    return m_Actor != nullptr ? FromNxVec(m_Actor->getLocalPointVelocity(ToNxVec(localPoint)))
                              : Vector3f(0.0F, 0.0F, 0.0F);
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->wakeUp(kWakeCounter);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

namespace
{
int Sweep(NxActor* actor, const Vector3f& direction, float distance, RaycastHit* hits, int maxHits, bool all)
{
    if (actor == nullptr || hits == nullptr || maxHits <= 0 || !IsFiniteVector(direction))
        return 0;
    // Infinity times a zero direction component would be NaN, so an endless sweep becomes a very
    // long finite one.
    const float length = std::isinf(distance) ? 1e6F : distance;
    const Vector3f motion = direction * length;
    NxSweepQueryHit found[128];
    // The kit writes into the fixed array above, and the results go on to the caller's array, so
    // the smaller of the two sizes is the limit.
    const uint32_t limit = uint32_t(std::min(maxHits, 128));
    const uint32_t count = actor->linearSweep(
        ToNxVec(motion), NX_SF_STATICS | NX_SF_DYNAMICS | (all ? NX_SF_ALL_HITS : 0), limit, found);
    for (uint32_t i = 0; i < count; ++i)
    {
        RaycastHit& hit = hits[i];
        hit.point = FromNxVec(found[i].point);
        hit.normal = FromNxVec(found[i].normal);
        hit.faceID = int32_t(found[i].faceID);
        // The kit returns a fraction of the motion: length 20 and t 0.25 give 5. The direction is
        // not normalised here, so this is a true distance only for a unit direction.
        hit.distance = length * found[i].t;
        hit.barycentricU = hit.barycentricV = 0.0F;
        // Null when the hit has no shape, or a shape without a collider behind it.
        hit.collider =
            found[i].hitShape != nullptr ? static_cast<Collider*>(found[i].hitShape->userData) : nullptr;
    }
    return int(count);
}
} // namespace

bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit)
{
    // Without the all-hits flag and with room for one; hit is left untouched when nothing is
    // found.
    return Sweep(m_Actor, direction, distance, &hit, 1, false) > 0;
}

int Rigidbody::SweepTestAll(const Vector3f& direction, float distance, RaycastHit* hits, int maxHits)
{
    return Sweep(m_Actor, direction, distance, hits, maxHits, true);
}

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    // The order of these calls fixes the stored layout, so a field cannot be moved or added
    // without regard to existing data. Runtime state such as the actor and m_AutomaticMass is not
    // stored.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", 2048);
    transfer.Transfer(m_Drag, "m_Drag", 2048);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 2048);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 2048);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Three one-byte values come before this, so padding is needed to bring the following ints
    // back to their alignment.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
