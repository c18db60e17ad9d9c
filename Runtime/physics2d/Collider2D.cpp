/*
 * Runs the shared life of a 2D collider's fixtures: they are built when the component is loaded or
 * added, rebuilt when a transform, trigger flag or field changes, and destroyed when it is removed
 * or deactivated. RecreateShapes is the centre of this, calling DestroyShapes and then the kind's
 * CreateShapes, which asks GetBodyAndRelativeTransform for a body and matrix and ends in
 * CreateFixtures. The fixture list is the shared state: it must be empty before a build, and its
 * first entry tells which body the collider is on. The contact listener hears of each teardown and
 * build so that its pair records can follow.
 */
#include "Runtime/physics2d/Collider2D.h"

#include <cmath>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/PhysicsMaterial2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"

namespace
{
void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(data->GetInt());
}

void HandleLayersChanged(Object* receiver, int, MessageData*)
{
    static_cast<Collider2D*>(receiver)->OnLayersChanged();
}

// R(-angle) as a matrix about z, no translation.
Matrix4x4f RotationAboutZ(float angle)
{
    Matrix4x4f m;
    m.SetIdentity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m.Get(0, 0) = c;
    m.Get(0, 1) = -s;
    m.Get(1, 0) = s;
    m.Get(1, 1) = c;
    return m;
}

// Applies b first and then a, as the translation sits in the fourth column.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}
} // namespace

Collider2D::Collider2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_IsTrigger(false), m_PairsMayNameIt(false), m_ErrorState(kNoError),
      m_Fixtures(kMemDynamicArray)
{
    m_Enabled = 1;
}

Collider2D::~Collider2D()
{
    // Made inactive and then freed without being destroyed as a component.
    if (m_PairsMayNameIt)
        ForgetPairs();
}

// Clearing the flag keeps the destructor from erasing the pairs a second time.
void Collider2D::ForgetPairs()
{
    m_PairsMayNameIt = false;
    GetCollisionListener2D().OnColliderRemoved(this);
}

void Collider2D::InitializeClass()
{
    // Registered under the Collider2D class, which is what makes the handlers' static_cast valid.
    Velto::GameObject::RegisterMessageCallback(kClassIDCollider2D, kOnTransformChanged,
                                               &HandleTransformChanged, kMessageParameterInt);
    Velto::GameObject::RegisterMessageCallback(kClassIDCollider2D, kOnLayersChanged, &HandleLayersChanged, 0);
}

void Collider2D::CleanupClass() {}

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = nullptr;
    m_IsTrigger = false;
    m_ErrorState = kNoError;
}

bool Collider2D::IsActiveAndEnabled()
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled != 0;
}

void Collider2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Velto::GameObject* gameObject = GetGameObject();
    // Of the three modes that build here, only 16 asks to keep contacts.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() &&
        (loadMode == 0 || loadMode == kLoadModeCreatedFromCode || loadMode == 16))
        RecreateShapes(loadMode == 16, nullptr);
}

void Collider2D::AddToManager()
{
    // OnLoaded may have built the fixtures already. A second build would clear the list in
    // CreateFixtures and lose track of the first set while it is still on the body.
    if (m_Fixtures.Size() == 0)
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyShapes(false);
}

void Collider2D::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The pairs end with the shapes, silently; a collider made active again before the next step
    // touches again and goes on in them. One that is destroyed leaves them at once.
    DestroyShapes(false);
    // Pair records may still name this collider, so the destructor must erase them unless a
    // destroying path does so first.
    m_PairsMayNameIt = true;
    if (operation == Velto::kDeactivateComponentDestroyed ||
        operation == Velto::kDeactivateDestroyingGameObject)
        ForgetPairs();
    // Ignored pairs go on every deactivation, so they do not come back when the collider is made
    // active again.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveIgnoredPairsOf(this);
}

void Collider2D::BeforeComponentDestroy()
{
    Super::BeforeComponentDestroy();
    // Destroyed while inactive: its pairs may still wait for the next report.
    ForgetPairs();
    // A collider destroyed on an inactive game object is not deactivated on its way out, and its
    // ignored pairs may have been made while it was inactive: they go with it, so none is left
    // naming the freed collider.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveIgnoredPairsOf(this);
}

void Collider2D::RecreateShapes(bool keepContacts, Rigidbody2D* ignoredRigidbody)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        DestroyShapes(false);
        return;
    }
    // Contacts are worth keeping only if new fixtures follow; a disabled collider gets none.
    DestroyShapes(keepContacts && m_Enabled != 0);
    if (m_Enabled != 0)
        CreateShapes(ignoredRigidbody);
}

void Collider2D::DestroyShapes(bool keepContacts)
{
    m_ErrorState = kNoError;
    if (m_Fixtures.Size() == 0)
        return;
    // Box2D does not allow fixtures to be destroyed during a step. CreateFixtures has the same
    // check, so a rebuild in a locked world leaves the old fixtures in place.
    if (IsPhysics2DWorldLocked())
        return;
    // A fixture's proxy leaves Box2D's pending moves by a walk of them all: keep them few.
    PairManyPendingPhysics2DProxies();
    // Told while the fixtures and their list still exist.
    GetCollisionListener2D().OnColliderRebuilt(this, keepContacts ? 4 : 0);
    // Taken before the list is cleared. CreateFixtures puts a collider's fixtures on one body, so
    // the first speaks for them all.
    b2Body* body = m_Fixtures[0]->GetBody();
    for (b2Fixture* fixture : m_Fixtures)
        WithMasslessFixtures(fixture->GetBody(), fixture,
                             [&] { fixture->GetBody()->DestroyFixture(fixture); });
    m_Fixtures.Clear();
    RecalculateBodyMass(body);
}

void Collider2D::RecalculateBodyMass(b2Body* body)
{
    // The ground body has no rigidbody whose mass could be updated.
    if (body == nullptr || body == GetGroundBody())
        return;
    if (Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
        rigidbody->RecalculateMassData();
}

// Looks for a body on the collider's own game object first, then up through the parents, nearest
// first, and falls back to the ground body. A rigidbody that is ignored, inactive or has no body
// yet is passed over and the search goes on.
b2Body* Collider2D::GetBodyAndRelativeTransform(Rigidbody2D* ignoredRigidbody, Matrix4x4f& colliderToBody)
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    colliderToBody.SetIdentity();
    if (transform == nullptr)
        return GetGroundBody();
    const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();

    Rigidbody2D* own = static_cast<Rigidbody2D*>(gameObject->FindComponentOfExactClass(kClassIDRigidbody2D));
    if (own != nullptr && own != ignoredRigidbody && gameObject->IsActiveInHierarchy() &&
        own->GetBody() != nullptr)
    {
        // Collider and body share an origin here, so only the rotation about z has to be undone.
        // An object at (5, 2) turned by 30 degrees with scale (2, 1) yields just the scale, and a
        // corner at (0.5, 0.5) maps to (1, 0.5).
        Matrix4x4f withoutTranslation = localToWorld;
        withoutTranslation.Get(0, 3) = 0.0F;
        withoutTranslation.Get(1, 3) = 0.0F;
        withoutTranslation.Get(2, 3) = 0.0F;
        colliderToBody =
            Multiply(RotationAboutZ(-ZAngleOfRotation(transform->GetRotation())), withoutTranslation);
        return own->GetBody();
    }
    for (Transform* above = transform->GetParent(); above != nullptr; above = above->GetParent())
    {
        Velto::GameObject* aboveObject = above->GetGameObject();
        if (aboveObject == nullptr)
            continue;
        Rigidbody2D* candidate =
            static_cast<Rigidbody2D*>(aboveObject->FindComponentOfExactClass(kClassIDRigidbody2D));
        if (candidate == nullptr || candidate == ignoredRigidbody || !aboveObject->IsActiveInHierarchy() ||
            candidate->GetBody() == nullptr)
            continue;
        Vector3f position;
        Quaternionf rotation;
        above->GetPositionAndRotation(position, rotation);
        // Builds the inverse of the body's pose: turn back, then subtract the turned position. For
        // a body at (3, 0) turned by 90 degrees, (3, 0) turns to (0, -3), the translation becomes
        // (0, 3), and the body's own position maps to (0, 0) as it must.
        Matrix4x4f inverse = RotationAboutZ(-ZAngleOfRotation(rotation));
        const Vector3f moved = inverse.MultiplyPoint3(position);
        inverse.Get(0, 3) = -moved.x;
        inverse.Get(1, 3) = -moved.y;
        inverse.Get(2, 3) = -position.z;
        colliderToBody = Multiply(inverse, localToWorld);
        return candidate->GetBody();
    }
    // On the ground body the shapes are laid out directly in world coordinates.
    colliderToBody = localToWorld;
    return GetGroundBody();
}

void Collider2D::CreateFixtures(b2FixtureDef& definition, b2Body* body, const b2Shape* const* shapes,
                                int shapeCount)
{
    if (body == nullptr || !IsActiveAndEnabled() || IsPhysics2DWorldLocked())
        return;
    float friction = 0.4F;
    float restitution = 0.0F;
    PhysicsMaterial2D* material = m_Material;
    // The collider's own material wins, then the default from the settings, then friction 0.4 and
    // no bounce.
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettingsOrNull())
            material = settings->GetDefaultMaterial();
    if (material != nullptr)
    {
        friction = material->GetFriction();
        restitution = material->GetBounciness();
    }
    definition.friction = friction;
    definition.restitution = restitution;
    // This host's Box2D keeps the velocity threshold per fixture.
    definition.restitutionThreshold = GetPhysics2DTuning().velocityThreshold;
    // Made weightless, so that Box2D does not recompute the body's mass (see WithMasslessFixtures),
    // then given its density.
    definition.density = 0.0F;
    definition.isSensor = m_IsTrigger;
    // Leads from a fixture back to its collider. It is set before CreateFixture, which copies the
    // definition's values.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Only empties the list and destroys nothing, so earlier fixtures must already have gone
    // through DestroyShapes.
    m_Fixtures.Clear();
    if (shapes == nullptr)
    {
        m_Fixtures.PushBack(body->CreateFixture(&definition));
    }
    else
    {
        for (int i = 0; i < shapeCount; ++i)
        {
            definition.shape = shapes[i];
            m_Fixtures.PushBack(body->CreateFixture(&definition));
        }
    }
    // SetDensity leaves the body's mass data alone, which is why RecalculateBodyMass has to come
    // after this loop.
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture != nullptr)
            fixture->SetDensity(1.0F);
    NotePhysics2DFixturesMade(int(m_Fixtures.Size()));
    GetCollisionListener2D().OnColliderMade(this);
    // Box2D recomputed its own mass data; the engine's rule replaces it.
    RecalculateBodyMass(body);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (m_IsTrigger == trigger)
        return;
    m_IsTrigger = trigger;
    // An inactive or disabled collider only stores the flag; CreateFixtures reads it at the next
    // build.
    if (IsActiveAndEnabled())
        RecreateShapes(true, nullptr);
}

PhysicsMaterial2D* Collider2D::GetMaterial() const
{
    return m_Material;
}

void Collider2D::SetMaterial(PhysicsMaterial2D* material)
{
    // Stores the reference only. Friction and bounciness are read from the material in
    // CreateFixtures.
    m_Material = material;
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    if (m_Fixtures.Size() == 0)
        return nullptr;
    b2Body* body = m_Fixtures[0]->GetBody();
    // A static body counts as no rigidbody, which covers colliders on the ground body too.
    if (body->GetType() == b2_staticBody)
        return nullptr;
    return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

bool Collider2D::OverlapPoint(const Vector2f& point)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !std::isfinite(point.x) ||
        !std::isfinite(point.y))
        return false;
    // The point is in world space. Edge and chain shapes have no inside, so Box2D's test is false
    // for them.
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

AABB Collider2D::GetBounds()
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f();
    if (m_Fixtures.Size() == 0)
        return AABB(position, Vector3f(0.0F, 0.0F, 0.0F));
    b2AABB total;
    total.lowerBound.SetZero();
    total.upperBound.SetZero();
    bool first = true;
    for (b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& bodyTransform = fixture->GetBody()->GetTransform();
        for (int child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB box;
            shape->ComputeAABB(&box, bodyTransform, child);
            // The skin is not part of what the collider covers.
            if (shape->GetType() == b2Shape::e_polygon || shape->GetType() == b2Shape::e_edge)
            {
                const b2Vec2 skin(shape->m_radius, shape->m_radius);
                box.lowerBound += skin;
                box.upperBound -= skin;
            }
            // The first box replaces the zeroed total; combining with it would stretch the bounds
            // to the world origin.
            if (first)
                total = box;
            else
                total.Combine(box);
            first = false;
        }
    }
    // Extents are half sizes: 1 to 3 on x gives centre 2 and extent 1. Depth comes from the
    // transform, as Box2D has none.
    const Vector3f center(0.5F * (total.lowerBound.x + total.upperBound.x),
                          0.5F * (total.lowerBound.y + total.upperBound.y), position.z);
    const Vector3f extents(0.5F * (total.upperBound.x - total.lowerBound.x),
                           0.5F * (total.upperBound.y - total.lowerBound.y), 0.0F);
    return AABB(center, extents);
}

void Collider2D::RefilterShapes()
{
    // Makes Box2D judge the existing contacts by the filter again without rebuilding any fixture.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

void Collider2D::OnTransformChanged(int mask)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || (manager != nullptr && !manager->GetColliderTransformMessagesEnabled()))
        return;
    if (mask & 0x20)
    {
        // A fresh search is compared with the body the fixtures are on now. If they differ, the
        // rebuild covers the other bits as well, so mask 0x21 rebuilds once, not twice.
        if (Rigidbody2D::FindAttachedRigidbody2D(GetGameObject(), nullptr) != GetAttachedRigidbody())
        {
            RecreateShapes(true, nullptr);
            return;
        }
    }
    // The matrix is baked into the shapes, so they cannot be adjusted in place and have to be
    // built again.
    if (mask & (0x1 | 0x2 | 0x8))
        RecreateShapes(true, nullptr);
}

void Collider2D::OnLayersChanged()
{
    if (m_Fixtures.Size() != 0)
        RefilterShapes();
}

IMPLEMENT_OBJECT_SERIALIZE(Collider2D)
