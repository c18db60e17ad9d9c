/*
 * Keeps a collider component paired with a shape in the physics scene. FinalizeCreate either adds
 * the shape to the actor of the nearest rigidbody up the hierarchy or makes an actor for this
 * collider alone. The actor's userData tells the two cases apart: it is the rigidbody component,
 * or null for the collider's own actor, and cleanup, pose updates and group changes all branch on
 * it. Transform, layer and recreate messages reach the instance through static handlers. Rigidbody
 * work goes through a table of hooks, without which no body is ever found.
 */
#include "Runtime/physics/Collider.h"

#include <cmath>
#include <string>

#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"

namespace
{
// Null until SetColliderBodyHooks is called. Entries may be null too, so each is checked before it
// is called.
const ColliderBodyHooks* s_BodyHooks = nullptr;

// The cast relies on the registration in InitializeClass, which ties these handlers to the
// Collider class.
void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<Collider*>(receiver)->OnTransformChanged(data->GetInt());
}

void HandleLayersChanged(Object* receiver, int, MessageData*)
{
    static_cast<Collider*>(receiver)->OnLayersChanged();
}

void HandleForceRecreate(Object* receiver, int, MessageData*)
{
    static_cast<Collider*>(receiver)->OnForceRecreate();
}

// Any of the 13 entries other than the bottom row's three is infinite or NaN.
bool HasNonFiniteEntry(const Matrix4x4f& m)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            if (!std::isfinite(m.Get(row, column)))
                return true;
    return !std::isfinite(m.Get(3, 3));
}

// The actor group from the game object's message mask: 2 with bit 0, 1 with bit 1, else 0.
uint16_t ActorGroupOf(Velto::GameObject* gameObject)
{
    // Bit 0 is tested first and wins: mask 3 gives 2, not 1. No game object counts as mask 0.
    const uint32_t mask = gameObject != nullptr ? gameObject->GetSupportedMessages() : 0;
    if (mask & 1)
        return 2;
    return (mask & 2) ? 1 : 0;
}
} // namespace

void SetColliderBodyHooks(const ColliderBodyHooks* hooks)
{
    // Only the pointer is kept, so the table must outlive its use here.
    s_BodyHooks = hooks;
}

NxMat34 ToKitPose(const Matrix4x4f& m)
{
    NxMat34 pose;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pose.m[r][c] = m.Get(r, c);
    // Translation is the fourth column: a matrix that moves by (5,0,2) has 5 at row 0, column 3.
    // The bottom row has no place in the SDK's pose and is dropped.
    pose.t = NxVec3(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
    return pose;
}

NxMat34 ToKitPose(const Quaternionf& rotation, const Vector3f& position)
{
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return ToKitPose(m);
}

void ConvertKitHit(const NxRaycastHit& in, RaycastHit& out)
{
    out.point = Vector3f(in.worldImpact.x, in.worldImpact.y, in.worldImpact.z);
    out.normal = Vector3f(in.worldNormal.x, in.worldNormal.y, in.worldNormal.z);
    out.faceID = int32_t(in.faceID);
    out.distance = in.distance;
    out.barycentricU = in.u;
    out.barycentricV = in.v;
    // The cast matches FinalizeCreate, which stores the Collider pointer in the shape's userData.
    // A hit without a shape yields a null collider.
    out.collider = in.shape != nullptr ? static_cast<Collider*>(in.shape->userData) : nullptr;
}

Collider::Collider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true)
{
}

Collider::~Collider()
{
    Cleanup();
}

void Collider::InitializeClass()
{
    // Registered for the base class id; the int parameter is the mask of transform changes that
    // HandleTransformChanged reads.
    Velto::GameObject::RegisterMessageCallback(kClassIDCollider, kOnTransformChanged, &HandleTransformChanged,
                                               kMessageParameterInt);
    Velto::GameObject::RegisterMessageCallback(kClassIDCollider, kOnLayersChanged, &HandleLayersChanged, 0);
    Velto::GameObject::RegisterMessageCallback(kClassIDCollider, kForceRecreateCollider, &HandleForceRecreate,
                                               0);
}

void Collider::Reset()
{
    Super::Reset();
    m_Material = nullptr;
    m_IsTrigger = false;
    m_Enabled = true;
}

Transform* Collider::GetTransformPtr() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

Vector3f Collider::GetScale() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0F, 1.0F, 1.0F);
}

bool Collider::IsActiveAndEnabled()
{
    Velto::GameObject* gameObject = GetGameObject();
    // The game object must exist and be active through its whole hierarchy, besides the collider's
    // own flag.
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled;
}

void Collider::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (IsActiveAndEnabled())
    {
        // A shape that survived from before the load gets the loaded values pushed into it. The
        // SupportsMaterial test keeps SetMaterial from logging its message for types without a
        // material.
        if (m_Shape != nullptr)
        {
            if (SupportsMaterial())
                SetMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        GetShape();
    }
    else
    {
        // A collider loaded as inactive or disabled must not keep a shape in the scene.
        Cleanup();
    }
}

void Collider::Deactivate(int operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Collider::MessageMaskChanged(uint32_t mask)
{
    Super::MessageMaskChanged(mask);
    // An actor that belongs to a rigidbody is left alone; the group is derived from this game
    // object only for the collider's own actor.
    if (m_Shape == nullptr || GetAttachedRigidbody() != nullptr)
        return;
    m_Shape->getActor().setGroup(ActorGroupOf(GetGameObject()));
}

NxShape* Collider::GetShape()
{
    // The shape is made on first demand. The result can still be null, when the collider is
    // inactive or creation failed.
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
    return m_Shape;
}

void Collider::CreateIgnoring(Velto::Component* rigidbody)
{
    if (IsActiveAndEnabled())
        Create(rigidbody);
}

Velto::Component* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr)
        return nullptr;
    // Null here means the shape sits on the collider's own actor, not that something failed.
    return static_cast<Velto::Component*>(m_Shape->getActor().userData);
}

Velto::Component* Collider::FindNewAttachedRigidbody(Velto::Component* ignoredRigidbody)
{
    if (s_BodyHooks == nullptr)
        return nullptr;
    // The walk starts at the collider's own object, so the nearest body wins. Ignored bodies and
    // those on inactive objects are passed over: if the own body is ignored and the grandparent
    // has an active one, the grandparent's is returned.
    for (Transform* transform = GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        Velto::GameObject* gameObject = transform->GetGameObject();
        if (gameObject == nullptr)
            continue;
        Velto::Component* body = gameObject->FindComponentOfClass(kClassIDRigidbody);
        if (body != nullptr && body != ignoredRigidbody && gameObject->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

PhysicMaterial* Collider::GetMaterial() const
{
    return m_Material;
}

void Collider::SetMaterial(PhysicMaterial* material)
{
    if (!SupportsMaterial())
    {
        const std::string message =
            std::string("Setting the Material property is not supported for Colliders of type ") +
            GetClassName() + ".";
        LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
    }
    // Null compares as ID 0, so assigning null to an empty reference changes nothing.
    if (m_Material.GetInstanceID() != (material != nullptr ? material->GetInstanceID() : 0))
        m_Material = material;
    if (m_Shape != nullptr)
    {
        PhysicMaterial* resolved = m_Material;
        // No material, or an index of zero or less, selects index 0. FinalizeCreate applies the
        // same rule, so a new shape and an updated one agree.
        m_Shape->setMaterial(uint16_t(
            resolved != nullptr && resolved->GetMaterialIndex() > 0 ? resolved->GetMaterialIndex() : 0));
    }
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape != nullptr)
    {
        m_Shape->setFlag(NX_TRIGGER_ENABLE, trigger);
        const PhysicsManager* manager = GetPhysicsManager();
        const bool hitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
        // Raycasts skip the shape only if it is a trigger and the manager says rays ignore
        // triggers. Without a manager, rays hit triggers.
        m_Shape->setFlag(NX_SF_DISABLE_RAYCASTING, trigger && !hitTriggers);
    }
    UpdateMassDistribution();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // The old shape goes in both directions. GetShape then builds a new one only if the collider
    // is active and enabled, so disabling ends without a shape.
    Cleanup();
    GetShape();
}

AABB Collider::GetBounds()
{
    if (m_Shape != nullptr)
    {
        NxBounds3 bounds;
        m_Shape->getWorldBounds(bounds);
        const Vector3f lo(bounds.min.x, bounds.min.y, bounds.min.z);
        const Vector3f hi(bounds.max.x, bounds.max.y, bounds.max.z);
        // Converts corners to centre and half-size: (0,0,0) to (2,4,6) becomes centre (1,2,3) with
        // half-size (1,2,3).
        return AABB((lo + hi) * 0.5F, (hi - lo) * 0.5F);
    }
    // Without a shape the result is a box of zero size at the transform's position, or at the
    // origin without a transform.
    Transform* transform = GetTransformPtr();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F),
                Vector3f(0, 0, 0));
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    NxShape* shape = m_Shape;
    m_Shape = nullptr;
    // Skeleton and actor are read before the release, since the shape cannot be used afterwards.
    NxCCDSkeleton* skeleton = shape->getCCDSkeleton();
    NxActor& actor = shape->getActor();
    // A rigidbody's actor stays and loses only this shape. The collider's own actor is released
    // whole and takes the shape with it.
    if (actor.userData != nullptr)
        actor.releaseShape(*shape);
    else
        actor.getScene().releaseActor(actor);
    // The skeleton is released last, once the shape that used it is gone.
    if (skeleton != nullptr && GetPhysicsSDK() != nullptr)
        GetPhysicsSDK()->releaseCCDSkeleton(*skeleton);
}

void Collider::ReCreate()
{
    // Replaces an existing shape only; a collider without one stays without.
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::GetOwnWorldPose(Quaternionf& rotation, Vector3f& position)
{
    // The collider must have a transform, as the pointer is used unchecked.
    Transform* transform = GetTransformPtr();
    rotation = transform->GetRotation();
    position = transform->GetPosition();
}

bool Collider::GetRelativeToParentPose(Transform& own, Transform& body, Matrix4x4f& pose)
{
    (void)own;
    Quaternionf rotation;
    Vector3f position;
    GetOwnWorldPose(rotation, position);
    Matrix4x4f world;
    world.SetTR(position, rotation);
    // The body's inverse times the collider's world pose gives the offset from the body: with no
    // rotation, a body at x = 10 and a collider at x = 12 give x = 2. Both sides leave out scale.
    pose = body.GetWorldToLocalMatrixNoScale();
    pose *= world;
    // The output has already been written when this fails, so callers must go by the return value.
    if (HasNonFiniteEntry(pose))
    {
        VELTO_LOG_ERROR("Invalid parameter because it was infinity or nan.");
        return false;
    }
    return true;
}

void Collider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    Quaternionf rotation;
    Vector3f position;
    GetOwnWorldPose(rotation, position);
    m_Shape->setGlobalPose(ToKitPose(rotation, position));
}

NxCCDSkeleton* Collider::CreateCCDSkeleton(float)
{
    return nullptr;
}

void Collider::TransformChanged(int mask)
{
    if (m_Shape == nullptr || (mask & kChangeParent) == 0)
        return;
    // A new parent alone does not cost a rebuild; the shape is remade only if the search now finds
    // a different body, or none where there was one.
    if (GetAttachedRigidbody() != FindNewAttachedRigidbody(nullptr))
        ReCreate();
}

void Collider::FollowShapeTransform(int mask)
{
    if (m_Shape != nullptr)
    {
        Velto::Component* body = GetAttachedRigidbody();
        Transform* own = GetTransformPtr();
        if (body != nullptr)
        {
            Velto::GameObject* bodyObject = body->GetGameObject();
            Matrix4x4f pose;
            // If the relative pose cannot be computed, the shape keeps its previous local pose.
            if (own != nullptr && bodyObject != nullptr && bodyObject->GetTransform() != nullptr &&
                GetRelativeToParentPose(*own, *bodyObject->GetTransform(), pose))
                m_Shape->setLocalPose(ToKitPose(pose));
            // A collider on the body's own object does not shift relative to the body when that
            // object moves, so its mass distribution needs updating only after a scale or
            // dimension change. On any other object, a move may change the offset.
            if (bodyObject != GetGameObject() || (mask & (kChangeScale | kChangeOwnDimensions)) != 0)
                UpdateMassDistribution();
        }
        else
        {
            FetchPoseFromTransform();
        }
    }
    // Runs even without a shape.
    if (mask & kChangeScale)
        ScaleChanged();
}

void Collider::UpdateMassDistribution()
{
    Velto::Component* body = GetAttachedRigidbody();
    if (body != nullptr && s_BodyHooks != nullptr && s_BodyHooks->updateMassDistribution != nullptr)
        s_BodyHooks->updateMassDistribution(*body);
}

void Collider::RefreshCCDSkeleton()
{
    Velto::Component* body = GetAttachedRigidbody();
    if (m_Shape == nullptr || body == nullptr || s_BodyHooks == nullptr ||
        s_BodyHooks->collisionDetectionMode == nullptr || s_BodyHooks->collisionDetectionMode(*body) == 0)
        return;
    NxCCDSkeleton* old = m_Shape->getCCDSkeleton();
    // The new skeleton is set before the old one is released, so the shape never refers to a
    // released skeleton.
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5F));
    if (old != nullptr && GetPhysicsSDK() != nullptr)
        GetPhysicsSDK()->releaseCCDSkeleton(*old);
}

// Completes the description with trigger flags, owner, material and group, then takes one of two
// paths: a shape on a rigidbody's actor, or a new actor for this collider. The caller keeps desc
// alive throughout, as the new actor's description points to it. A failed creation binds no shape,
// so callers should check m_Shape afterwards.
void Collider::FinalizeCreate(NxShapeDesc& desc, bool supportsMaterial, Velto::Component* ignoredRigidbody)
{
    NxScene* scene = GetPhysicsScene();
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = GetTransformPtr();
    if (GetPhysicsSDK() == nullptr || scene == nullptr || gameObject == nullptr || transform == nullptr)
        return;
    if (m_IsTrigger)
    {
        desc.shapeFlags |= NX_TRIGGER_ENABLE;
        const PhysicsManager* manager = GetPhysicsManager();
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    }
    Velto::Component* body = FindNewAttachedRigidbody(ignoredRigidbody);
    desc.userData = this;
    if (supportsMaterial)
    {
        PhysicMaterial* material = m_Material;
        desc.materialIndex = uint16_t(
            material != nullptr && material->GetMaterialIndex() > 0 ? material->GetMaterialIndex() : 0);
    }
    // Keeps the group within 0 to 31; layer 5 stays 5.
    desc.group = uint16_t(gameObject->GetLayer() & 31);
    // Checked before a skeleton is made, so this exit has nothing to release.
    if (!desc.isValid())
    {
        LogMessage("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to "
                   "fix it.",
                   0, "", __LINE__, 1, GetInstanceID());
        return;
    }
    if (body != nullptr)
    {
        // The hooks pointer needs no check here: FindNewAttachedRigidbody returns null without
        // hooks, so a body implies them.
        const int mode =
            s_BodyHooks->collisionDetectionMode != nullptr ? s_BodyHooks->collisionDetectionMode(*body) : 0;
        if (mode != 0)
        {
            desc.ccdSkeleton = CreateCCDSkeleton(0.5F);
            if (mode == 2)
                desc.shapeFlags |= NX_SF_DYNAMIC_DYNAMIC_CCD;
        }
        NxActor* actor = s_BodyHooks->ensureActor != nullptr ? s_BodyHooks->ensureActor(*body) : nullptr;
        if (actor == nullptr)
        {
            LogMessage("Could not create actor. Maybe you are using too many colliders or rigidbodies in "
                       "your scene?",
                       0, "", __LINE__, 1, GetInstanceID());
            // No shape has taken the skeleton yet, so this exit must release it, as must the one
            // for a failed pose.
            if (desc.ccdSkeleton != nullptr)
                GetPhysicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
            return;
        }
        Velto::GameObject* bodyObject = body->GetGameObject();
        Matrix4x4f pose;
        if (bodyObject == nullptr || bodyObject->GetTransform() == nullptr ||
            !GetRelativeToParentPose(*transform, *bodyObject->GetTransform(), pose))
        {
            if (desc.ccdSkeleton != nullptr)
                GetPhysicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
            return;
        }
        desc.localPose = ToKitPose(pose);
        m_Shape = actor->createShape(desc);
        // Triggers skip the mass update. For the rest, density 0 lets the total mass from the hook
        // decide.
        if (m_Shape != nullptr && !m_IsTrigger && s_BodyHooks->mass != nullptr)
            actor->updateMassFromShapes(0.0F, s_BodyHooks->mass(*body));
        return;
    }
    // The actor's userData stays unset, which later marks it as the collider's own for Cleanup and
    // GetAttachedRigidbody.
    NxActorDesc actorDesc;
    actorDesc.shapes.push_back(&desc);
    // Made where it stands: one made at the origin would pair there with every body it passes.
    {
        Quaternionf rotation;
        Vector3f position;
        GetOwnWorldPose(rotation, position);
        actorDesc.globalPose = ToKitPose(rotation, position);
    }
    NxActor* actor = scene->createActor(actorDesc);
    if (actor == nullptr || actor->getNbShapes() == 0)
    {
        // An actor without a shape could never be reached through m_Shape, so it is released at
        // once.
        if (actor != nullptr)
            scene->releaseActor(*actor);
        LogMessage(
            "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?", 0,
            "", __LINE__, 1, GetInstanceID());
        return;
    }
    m_Shape = actor->getShapes()[0];
    // Puts the shape itself at the transform's pose, whatever local pose the description carried.
    FetchPoseFromTransform();
    actor->setGroup(ActorGroupOf(gameObject));
}

void Collider::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& squaredDistance)
{
    // Without a shape the transform's position stands in for the bounds: for a collider at the
    // origin, point (3,4,0) gives a squared distance of 25.
    if (m_Shape == nullptr)
    {
        Transform* transform = GetTransformPtr();
        closest = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
        squaredDistance = SqrMagnitude(point - closest);
        return;
    }
    ClosestPointOnAABB(point, GetBounds(), closest, squaredDistance);
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    NxRay kitRay;
    kitRay.orig = NxVec3(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
    kitRay.dir = NxVec3(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z);
    NxRaycastHit kitHit;
    // Tests this shape alone. An infinite distance is replaced by the SDK's own limit, and on a
    // miss the caller's hit is left unchanged.
    if (!m_Shape->raycast(kitRay, std::isinf(maxDistance) ? kPhysicsInfinity : maxDistance, 0xFFFFFFFFu,
                          kitHit, false))
        return false;
    ConvertKitHit(kitHit, hit);
    return true;
}

void Collider::OnTransformChanged(int mask)
{
    // The manager can switch these messages off, for example while poses flow the other way;
    // without a manager they pass.
    const PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && !manager->GetTransformMessagesEnabled())
        return;
    TransformChanged(mask);
}

void Collider::OnLayersChanged()
{
    // Must use the same masking as FinalizeCreate, so that a changed layer and a rebuilt shape
    // give the same group.
    if (m_Shape != nullptr && GetGameObject() != nullptr)
        m_Shape->setGroup(uint16_t(GetGameObject()->GetLayer() & 31));
}

void Collider::OnForceRecreate()
{
    // Unlike ReCreate, this also reaches an active collider that has no shape yet.
    if (IsActiveAndEnabled())
        Create(nullptr);
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    // Base data comes first and the field order is part of the stored layout. Align follows the
    // two bools, so later data starts on an aligned position.
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", 2048);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 2048);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(Collider)

// The concrete colliders in their own files run the base's routine.
template void Collider::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Collider::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Collider::Transfer<ReferenceRemapTransfer>(ReferenceRemapTransfer&);
template void Collider::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

// Gives the mesh's bounds in its own space, without the transform's scale. On false, when the
// object, filter or mesh is absent, the output is left untouched.
bool GetMeshFilterLocalBounds(Velto::GameObject* gameObject, AABB& bounds)
{
    if (gameObject == nullptr)
        return false;
    MeshFilter* filter = DynamicObjectCast<MeshFilter>(gameObject->FindComponentOfClass(kClassIDMeshFilter));
    Mesh* mesh = filter != nullptr
                     ? DynamicObjectCast<Mesh>(Object::IDToPointer(filter->GetSharedMeshInstanceID()))
                     : nullptr;
    if (mesh == nullptr)
        return false;
    bounds = mesh->GetLocalAABB();
    return true;
}
