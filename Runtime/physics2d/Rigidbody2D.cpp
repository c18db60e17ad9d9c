/*
 * Connects a game object to a Box2D body: it creates and destroys the body, pushes settings into
 * it, and carries poses between it and the transform. The serialized fields hold the wanted
 * settings and survive without a body, while m_Body holds the live state and is null before
 * CreateBody and after Deactivate. Moves towards a target work by lending the body a temporary
 * velocity: a Begin method stashes the real one in m_State and the matching End method puts it
 * back, so getters and setters have to check the pending flags. Mass, inertia and centre of mass
 * are set by RecalculateMassData, which has to run again after anything that makes Box2D sum them
 * from the fixtures. Calls that Box2D forbids during a step are dropped while the world is locked.
 */
#include "Runtime/physics2d/Rigidbody2D.h"

#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/Joint2D.h"
#include "Runtime/physics2d/Physics2DSettings.h"

namespace
{
// Bound for masses, drags, scales and positions alike, keeping what reaches Box2D finite and
// within range.
const float kLimit = 1000000.0F;

bool IsFinite(float value)
{
    return std::isfinite(value);
}

bool IsFinite(const Vector2f& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y);
}

b2Vec2 ToB2(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

Vector2f FromB2(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}

Transform* TransformOf(const Velto::Component& component)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

bool IsActive(Velto::GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// The root-motion record of the animator's "OnAnimatorMoveBuiltin".
struct RootMotion2D
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    // Share of the body's own velocity kept along its local y axis: 1 keeps it whole, 0 takes the
    // animated motion instead.
    float gravityWeight;
    // Set to 1 by the receiver that applied the motion; a record already marked is left alone.
    uint8_t handled;
};

void HandleTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(data->GetInt());
}

void HandleAnimatorMove(Object* receiver, int, MessageData* data)
{
    static_cast<Rigidbody2D*>(receiver)->OnAnimatorMoveBuiltin(data->GetPointer<void>());
}
} // namespace

Rigidbody2D::Rigidbody2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Mass(1.0F), m_LinearDrag(0.0F), m_AngularDrag(0.05F),
      m_GravityScale(1.0F), m_FixedAngle(false), m_IsKinematic(false), m_Interpolate(0),
      m_SleepingMode(kStartAwake), m_CollisionDetection(0), m_HasCustomCenterOfMass(0), m_HasCustomInertia(0),
      m_CustomInertia(1.0F), m_EngineInertia(0.0F), m_Body(nullptr)
{
    // The owner pointers lead from a list node back to this component.
    m_DepthLink.owner = this;
    m_State.owner = this;
}

// Takes the nodes out of their lists, which would otherwise go on pointing at freed memory. The
// Box2D body is not destroyed here but in Deactivate.
Rigidbody2D::~Rigidbody2D()
{
    m_DepthLink.link.Unlink();
    m_State.interpolationLink.Unlink();
}

void Rigidbody2D::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDRigidbody2D, kOnTransformChanged,
                                               &HandleTransformChanged, kMessageParameterInt);
    Velto::GameObject::RegisterMessageCallback(kClassIDRigidbody2D, kOnAnimatorMoveBuiltin,
                                               &HandleAnimatorMove, kMessageParameterRootMotion);
}

void Rigidbody2D::CleanupClass() {}

// Resets the fields only and leaves a live body as it is. The custom centre and inertia values
// stay stored, but with their flags cleared they are no longer used.
void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.0F;
    m_LinearDrag = 0.0F;
    m_AngularDrag = 0.05F;
    m_GravityScale = 1.0F;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = 0;
    m_HasCustomCenterOfMass = 0;
    m_HasCustomInertia = 0;
}

// Brings loaded values into the ranges the setters allow. The mass never goes below 0.0001, and an
// unknown mode falls back to its default instead of to the nearest valid one.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = ClampPhysics2D(m_Mass, 0.0001F, kLimit);
    m_LinearDrag = ClampPhysics2D(m_LinearDrag, 0.0F, kLimit);
    m_AngularDrag = ClampPhysics2D(m_AngularDrag, 0.0F, kLimit);
    m_GravityScale = ClampPhysics2D(m_GravityScale, -kLimit, kLimit);
    if (m_Interpolate >= 3)
        m_Interpolate = 0;
    if (m_SleepingMode >= 3)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
}

// The result is used as a divisor, so a zero, negative or non-finite step is replaced by 0.02.
float Rigidbody2D::FixedDeltaTime() const
{
    const float step = GetPhysics2DHost().fixedDeltaTime();
    return step > 0.0F && IsFinite(step) ? step : 0.02F;
}

// Does nothing when a body exists already, so it may be called again. Box2D cannot create bodies
// during a step, hence the lock test.
void Rigidbody2D::CreateBody()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr || world->IsLocked())
        return;
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    definition.linearDamping = ClampPhysics2D(m_LinearDrag, 0.0F, kLimit);
    definition.angularDamping = ClampPhysics2D(m_AngularDrag, 0.0F, kLimit);
    definition.gravityScale = ClampPhysics2D(m_GravityScale, -kLimit, kLimit);
    definition.fixedRotation = m_FixedAngle;
    definition.bullet = m_CollisionDetection == 1;
    definition.allowSleep = m_SleepingMode != kNeverSleep;
    definition.awake = m_SleepingMode != kStartAsleep;
    definition.enabled = true;
    // Lets code that only has the Box2D body find its component.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = TransformOf(*this);
    // Without an active object and a transform, the body keeps the default pose at the origin.
    if (IsActive(gameObject) && transform != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        m_State.writtenPose.position = position;
        m_State.writtenPose.rotation = rotation;
        const float angle = ZAngleOfRotation(rotation);
        // Box2D refuses a non-finite pose: such a transform starts at the origin.
        if (IsFinite(position.x) && IsFinite(position.y) && IsFinite(angle))
        {
            definition.position.Set(position.x, position.y);
            definition.angle = angle;
        }
    }
    m_Body = world->CreateBody(&definition);
    // The new body has no fixtures yet, so this gives it the configured mass and a placeholder
    // inertia; the sums are made again once there are fixtures to count.
    RecalculateMassData();
    m_State.hasPreviousPose = 0;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RegisterRigidbody(*this);
}

// Puts the configured mass in place of the one the fixtures add up to, scaling their inertia to
// match. Suppose the fixtures have mass 2, centre (1, 0) and inertia 3 about the origin: that is 3
// - 2 * 1 = 1 about the centre. With m_Mass at 4 it becomes 1 * (4 / 2) = 2, and Box2D is given 2
// + 4 * 1 = 6 about the origin.
void Rigidbody2D::RecalculateMassData()
{
    if (m_Body == nullptr || IsPhysics2DWorldLocked())
        return;
    if (m_Body->GetType() != b2_dynamicBody)
    {
        m_EngineInertia = 0.0F;
        return;
    }
    // Sums over the solid fixtures, inertia about the body origin.
    float summedMass = 0.0F;
    b2Vec2 weightedCenter(0.0F, 0.0F);
    float summedInertia = 0.0F;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        // Triggers and fixtures without density add nothing to the mass or its centre.
        if (fixture->GetDensity() == 0.0F || fixture->IsSensor())
            continue;
        b2MassData data;
        fixture->GetMassData(&data);
        summedMass += data.mass;
        weightedCenter += data.mass * data.center;
        summedInertia += data.I;
    }
    b2Vec2 center(0.0F, 0.0F);
    if (summedMass > 0.0F)
        center = (1.0F / summedMass) * weightedCenter;
    else
        summedMass = 1.0F;

    const float mass = m_Mass;
    float inertia; // about the centre of mass
    if (m_Body->IsFixedRotation())
    {
        inertia = 0.0F;
    }
    else if (summedInertia > 0.0F)
    {
        // This needs the centre found from the fixtures, so a custom centre may replace it only
        // afterwards.
        const float aboutCenter = summedInertia - summedMass * b2Dot(center, center);
        inertia = m_HasCustomInertia != 0 ? m_CustomInertia : aboutCenter * (mass / summedMass);
        if (m_HasCustomCenterOfMass != 0)
            center = ToB2(m_CustomCenterOfMass);
    }
    else
    {
        inertia = 1.0F;
    }
    // Box2D takes the inertia about the origin and aborts unless what it derives back is
    // positive; rounding must not take it to zero or below.
    if (!(inertia > 0.0F) || !IsFinite(inertia))
        inertia = m_Body->IsFixedRotation() ? 0.0F : 0.0001F;
    b2MassData data;
    data.mass = mass;
    data.center = center;
    data.I = 0.0F;
    if (inertia > 0.0F)
    {
        data.I = inertia + mass * b2Dot(center, center);
        // Raises the value in tiny steps until the subtraction Box2D will make comes out positive.
        // With a small inertia and a centre far from the origin, the added term can swallow the
        // inertia in rounding. If 64 tries are not enough, the inertia is given as zero and the
        // body does not turn under torque.
        for (int guard = 0; guard < 64 && !(data.I - mass * b2Dot(center, center) > 0.0F); ++guard)
            data.I = data.I > 0.0F ? std::nextafter(data.I * 1.0000001F, INFINITY) : 0.0001F;
        if (!IsFinite(data.I) || !(data.I - mass * b2Dot(center, center) > 0.0F))
            data.I = 0.0F;
    }
    m_Body->SetMassData(&data);
    // Kept about the centre of mass for GetInertia, since Box2D reports inertia about the body
    // origin.
    m_EngineInertia = inertia;
    // Comes last, so that the joints see the new mass data.
    NotifyJointsOfMassChange(m_Body);
}

void Rigidbody2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (IsActive(GetGameObject()) && m_Body == nullptr)
        CreateBody();
    // For other kinds of load the body may have existed before the fields changed, so each setting
    // is pushed through again. The setters also clamp.
    if ((loadMode & (kLoadModeFromFile | kLoadModeCreatedFromCode)) == 0)
    {
        SetMass(m_Mass);
        m_LinearDrag = ClampPhysics2D(m_LinearDrag, 0.0F, kLimit);
        m_AngularDrag = ClampPhysics2D(m_AngularDrag, 0.0F, kLimit);
        // During a pending move the damping has to stay zero; EndMovePosition applies the new
        // value later.
        if (m_Body != nullptr && m_State.movePositionPending == 0)
            m_Body->SetLinearDamping(m_LinearDrag);
        if (m_Body != nullptr && m_State.moveRotationPending == 0)
            m_Body->SetAngularDamping(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        if (m_Body != nullptr)
            SetFixedAngle(m_FixedAngle);
        m_State.hasPreviousPose = 0;
        SetCollisionDetectionMode(m_CollisionDetection);
        SetSleepMode(m_SleepingMode);
    }
    // Added at run time (this object model wakes such a component as activated) or created from
    // code: the colliders already there move onto the new body.
    if (loadMode & (kLoadModeCreatedFromCode | kLoadModeActivated))
        RecreateAttachedColliders();
}

void Rigidbody2D::RecreateAttachedColliders()
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    // The colliders are gathered before any is rebuilt, so the rebuilding does not disturb the
    // walk through the hierarchy.
    DynamicArray<Velto::Component*> colliders(kMemTempAlloc);
    CollectComponentsInChildren(*gameObject, false, kClassIDCollider2D, colliders);
    for (Velto::Component* component : colliders)
    {
        Collider2D* collider = static_cast<Collider2D*>(component);
        // Their pairs go on, on the new body, unless they stop overlapping.
        if (collider->GetEnabled())
            collider->RecreateShapes(true, nullptr);
    }
}

// Takes the body apart in a fixed order: colliders leave, the listener forgets the body, joints
// go, leftover fixtures go, and only then is the body destroyed. Destroying it earlier would leave
// colliders and joints holding pointers to freed Box2D objects.
void Rigidbody2D::Deactivate(int operation)
{
    Super::Deactivate(operation);
    if (m_Body == nullptr)
        return;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || world->IsLocked())
        return;
    // The colliders move to the next body up, or to the ground body.
    DynamicArray<Collider2D*> colliders(kMemTempAlloc);
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        bool seen = false;
        // A collider may own several fixtures, one for each convex piece, and should be moved just
        // once. Collecting first also matters because a rebuild changes the fixture list being
        // walked.
        for (Collider2D* known : colliders)
            seen = seen || known == collider;
        if (collider != nullptr && !seen)
            colliders.PushBack(collider);
    }
    const bool stillActive = IsActive(GetGameObject());
    for (uint32_t i = colliders.Size(); i-- > 0;)
    {
        // An object that is still active means that only this component goes away, so its
        // colliders are rebuilt with this body ruled out as their new home. Otherwise the shapes
        // are simply removed.
        if (stillActive)
            colliders[i]->RecreateShapes(true, this);
        else
            colliders[i]->DestroyShapes(false);
    }
    GetCollisionListener2D().OnRigidbodyRemoved(this);
    // Box2D would free the joints with the body behind their components' backs.
    DestroyJointsOfBody(m_Body);
    // Any fixture still here would be freed with the body behind its collider's back.
    while (b2Fixture* fixture = m_Body->GetFixtureList())
    {
        if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
            collider->DestroyShapes(false);
        else
            WithMasslessFixtures(m_Body, fixture, [&] { m_Body->DestroyFixture(fixture); });
    }
    world->DestroyBody(m_Body);
    // From here on the other methods see no body and return early or fall back to the transform.
    m_Body = nullptr;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->UnregisterRigidbody(*this);
    else
    {
        m_DepthLink.link.Unlink();
        m_State.interpolationLink.Unlink();
    }
}

void Rigidbody2D::Sleep()
{
    if (m_Body != nullptr)
        m_Body->SetAwake(false);
}

void Rigidbody2D::WakeUp()
{
    if (m_Body != nullptr)
        m_Body->SetAwake(true);
}

// The body is asked first, since it holds the simulated position; the transform answers only while
// there is no body.
Vector2f Rigidbody2D::GetPosition()
{
    if (m_Body != nullptr)
        return FromB2(m_Body->GetPosition());
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return Vector2f();
    const Vector3f position = transform->GetPosition();
    return Vector2f(position.x, position.y);
}

// A jump, not a move: the body is placed at once without sweeping the space between. A pending
// move is ended, which gives back the stashed velocity, and the previous pose is dropped so that
// there is none to blend from.
void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr || IsPhysics2DWorldLocked())
        return;
    if (!IsFinite(position))
    {
        ReportNonFinitePose("position", FormatString("(%g, %g)", position.x, position.y));
        return;
    }
    const b2Vec2 target(ClampPhysics2D(position.x, -kLimit, kLimit),
                        ClampPhysics2D(position.y, -kLimit, kLimit));
    m_Body->SetTransform(target, m_Body->GetAngle());
    EndMovePosition();
    m_State.hasPreviousPose = 0;
}

// A non-finite pose would otherwise clamp to the far edge of the world.
void Rigidbody2D::ReportNonFinitePose(const char* what, const std::string& value) const
{
    const std::string message = FormatString("Rigidbody2D.%s of '%s' can not be set to %s; it is unchanged",
                                             what, GetName(), value.c_str());
    LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
}

float Rigidbody2D::GetRotation()
{
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kRadiansToDegrees2D;
    Transform* transform = TransformOf(*this);
    return transform != nullptr ? ZAngleOfRotation(transform->GetRotation()) * kRadiansToDegrees2D : 0.0F;
}

// The angle is not wrapped: after setting 450 degrees, GetRotation returns about 450 and not 90.
// As with SetPosition, a pending turn ends and the previous pose is dropped.
void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr || IsPhysics2DWorldLocked())
        return;
    if (!IsFinite(degrees))
    {
        ReportNonFinitePose("rotation", FormatString("%g", degrees));
        return;
    }
    const float radians = ClampPhysics2D(degrees, -kLimit, kLimit) * kDegreesToRadians2D;
    m_Body->SetTransform(m_Body->GetPosition(), radians);
    EndMoveRotation();
    m_State.hasPreviousPose = 0;
}

// Only prepares the move; the body travels during the next step, so contacts on the way can still
// act on it. A non-finite target is ignored without a message.
void Rigidbody2D::MovePosition(const Vector2f& target)
{
    if (m_Body != nullptr && IsFinite(target))
        BeginMovePosition(target);
}

void Rigidbody2D::MoveRotation(float degrees)
{
    if (m_Body != nullptr && IsFinite(degrees))
        BeginMoveRotation(degrees * kDegreesToRadians2D);
}

// Picks the velocity that covers the distance in one fixed step: from x = 1 to x = 1.5 with a step
// of 0.02 that is 25 units per second.
void Rigidbody2D::BeginMovePosition(const Vector2f& target)
{
    // Stashed on the first call only. A second call before the move ends would otherwise save the
    // temporary velocity as the real one.
    if (m_State.movePositionPending == 0)
        m_State.stashedVelocity = FromB2(m_Body->GetLinearVelocity());
    if (m_Body->GetType() != b2_staticBody)
    {
        const b2Vec2 position = m_Body->GetPosition();
        const float step = FixedDeltaTime();
        const b2Vec2 velocity((target.x - position.x) / step, (target.y - position.y) / step);
        if (IsFinite(velocity.x) && IsFinite(velocity.y))
            m_Body->SetLinearVelocity(velocity);
    }
    // Gravity and damping would change the velocity during the step and make the body miss its
    // target.
    m_Body->SetGravityScale(0.0F);
    m_Body->SetLinearDamping(0.0F);
    m_State.movePositionPending = 1;
}

// Gives back the stashed velocity and the configured gravity scale and damping. It returns at once
// when no move is pending, so callers need not check first.
void Rigidbody2D::EndMovePosition()
{
    if (m_State.movePositionPending == 0)
        return;
    m_State.movePositionPending = 0;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetLinearVelocity(ToB2(m_State.stashedVelocity));
    m_Body->SetGravityScale(m_GravityScale);
    m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::BeginMoveRotation(float radians)
{
    const float difference = radians - m_Body->GetAngle();
    // Takes the shorter way round: from 350 to 10 degrees the difference is -340, which wraps to
    // +20. With a step of 0.02 the body then turns at 1000 degrees per second.
    const float wrapped = std::atan2(std::sin(difference), std::cos(difference));
    // As for positions, only the first call may stash, or a repeated one would overwrite the real
    // angular velocity.
    if (m_State.moveRotationPending == 0)
        m_State.stashedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody)
    {
        const float velocity = wrapped / FixedDeltaTime();
        if (IsFinite(velocity))
            m_Body->SetAngularVelocity(velocity);
    }
    m_Body->SetAngularDamping(0.0F);
    m_State.moveRotationPending = 1;
}

// Counterpart of BeginMoveRotation. Position and rotation have separate flags, so ending one
// leaves the other move running.
void Rigidbody2D::EndMoveRotation()
{
    if (m_State.moveRotationPending == 0)
        return;
    m_State.moveRotationPending = 0;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetAngularVelocity(m_State.stashedAngularVelocity);
    m_Body->SetAngularDamping(m_AngularDrag);
}

// Copies the current pose aside, so it has to run before currentPose is overwritten with a newer
// one. With interpolation off, the flag is cleared so that an old pose is not picked up later.
void Rigidbody2D::RememberPreviousPose()
{
    if (m_Interpolate != kInterpolateNone)
    {
        m_State.previousPose = m_State.currentPose;
        m_State.hasPreviousPose = 1;
    }
    else
    {
        m_State.hasPreviousPose = 0;
    }
}

// During a pending move this reports the stashed velocity, so callers do not see the temporary one
// that carries the body to its target.
Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f();
    return m_State.movePositionPending != 0 ? m_State.stashedVelocity : FromB2(m_Body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || !IsFinite(velocity))
        return;
    // Writing to the body now would spoil the move, and EndMovePosition would overwrite it anyway.
    // Stored here, the new velocity takes effect when the move ends.
    if (m_State.movePositionPending != 0)
    {
        m_State.stashedVelocity = velocity;
        return;
    }
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0F;
    const float radians =
        m_State.moveRotationPending != 0 ? m_State.stashedAngularVelocity : m_Body->GetAngularVelocity();
    return radians * kRadiansToDegrees2D;
}

// Callers use degrees per second, Box2D and the stash use radians. During a pending turn the value
// waits in the stash until EndMoveRotation.
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr || !IsFinite(degreesPerSecond))
        return;
    const float radians = degreesPerSecond * kDegreesToRadians2D;
    if (m_State.moveRotationPending != 0)
    {
        m_State.stashedAngularVelocity = radians;
        return;
    }
    if (m_Body->GetType() != b2_staticBody)
        m_Body->SetAngularVelocity(radians);
}

// The clamped value is kept even without a body; CreateBody applies it later through
// RecalculateMassData.
void Rigidbody2D::SetMass(float mass)
{
    m_Mass = ClampPhysics2D(mass, 0.0001F, kLimit);
    RecalculateMassData();
}

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    return m_Body != nullptr ? FromB2(m_Body->GetLocalCenter()) : Vector2f();
}

// The centre is given in the body's local space. Once set it replaces the one computed from the
// fixtures until Reset clears the flag. Without a body the call is ignored and nothing is stored.
void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr || !IsFinite(center))
        return;
    m_CustomCenterOfMass =
        Vector2f(ClampPhysics2D(center.x, -kLimit, kLimit), ClampPhysics2D(center.y, -kLimit, kLimit));
    m_HasCustomCenterOfMass = 1;
    RecalculateMassData();
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldCenter()) : Vector2f();
}

// About the centre of mass, either the value set by the caller or the one last derived from the
// fixtures.
float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0.0F;
    return m_HasCustomInertia != 0 ? m_CustomInertia : m_EngineInertia;
}

void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr)
        return;
    m_CustomInertia = ClampPhysics2D(inertia, 0.0001F, kLimit);
    m_HasCustomInertia = 1;
    RecalculateMassData();
}

// The field always takes the new value, but a body in a pending move keeps zero damping until
// EndMovePosition reads the field.
void Rigidbody2D::SetDrag(float drag)
{
    m_LinearDrag = ClampPhysics2D(drag, 0.0F, kLimit);
    if (m_Body != nullptr && m_State.movePositionPending == 0)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampPhysics2D(drag, 0.0F, kLimit);
    if (m_Body != nullptr && m_State.moveRotationPending == 0)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampPhysics2D(scale, -kLimit, kLimit);
    if (m_Body == nullptr || m_State.movePositionPending != 0)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A sleeping body is not integrated, so without waking it would not begin to fall under the
    // new scale. With zero there is nothing new to react to.
    if (m_GravityScale != 0.0F)
        m_Body->SetAwake(true);
}

// Changes the body type while the collision pairs of its colliders carry on. The field is set even
// when there is no body or the world is locked; in those cases the body itself is not touched.
void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr || IsPhysics2DWorldLocked())
        return;
    const b2BodyType type = kinematic ? b2_kinematicBody : b2_dynamicBody;
    if (m_Body->GetType() != type)
    {
        // Box2D drops the body's contacts with its type. The pairs of its colliders go on as over a
        // rebuild: they end only if no contact begins again, and the contacts are found now, not
        // after the next step's solve.
        for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
                GetCollisionListener2D().OnColliderRebuilt(collider, CollisionRecord2D::kSuspended);
        // Changing the type makes Box2D add up mass from the fixtures, as do the fixed rotation
        // switch and the removal of a fixture, so all three go through this helper.
        WithMasslessFixtures(m_Body, nullptr, [&] { m_Body->SetType(type); });
        PairPendingPhysics2DProxies();
    }
    // SetType recomputed Box2D's own mass data.
    RecalculateMassData();
    m_Body->SetAwake(true);
    if (!kinematic)
        return;
    // The velocity on the body belongs to the pending move, which may finish. Clearing the stash
    // instead means that the body comes to rest once the move ends.
    if (m_State.movePositionPending != 0 || m_State.moveRotationPending != 0)
    {
        m_State.stashedVelocity = Vector2f();
        m_State.stashedAngularVelocity = 0.0F;
    }
    else if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0F, 0.0F));
        m_Body->SetAngularVelocity(0.0F);
    }
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    if (m_Body == nullptr || IsPhysics2DWorldLocked())
        return;
    // An unchanged setting returns here, since switching it in Box2D also clears the angular
    // velocity and recomputes the mass.
    if (m_Body->IsFixedRotation() == fixedAngle)
        return;
    WithMasslessFixtures(m_Body, nullptr, [&] { m_Body->SetFixedRotation(fixedAngle); });
    // Sets the configured mass again, with zero inertia when the angle is now fixed or the scaled
    // one when it is free.
    RecalculateMassData();
}

// A disabled body stays in the world with its fixtures but takes no part in collisions or movement
// until it is enabled again.
void Rigidbody2D::SetSimulated(bool simulated)
{
    if (m_Body != nullptr && !IsPhysics2DWorldLocked())
        m_Body->SetEnabled(simulated);
}

void Rigidbody2D::SetInterpolation(int mode)
{
    m_Interpolate = uint8_t(mode >= 0 && mode < 3 ? mode : 0);
    // A pose remembered under the former mode must not be blended with one from the new mode.
    m_State.hasPreviousPose = 0;
}

// The two start modes differ only when CreateBody makes the body. On a live body both merely allow
// sleep and leave its present state alone, while kNeverSleep also wakes it.
void Rigidbody2D::SetSleepMode(int mode)
{
    m_SleepingMode = uint8_t(mode >= 0 && mode < 3 ? mode : kStartAwake);
    if (m_Body == nullptr)
        return;
    if (m_SleepingMode != kNeverSleep)
    {
        m_Body->SetSleepingAllowed(true);
    }
    else
    {
        m_Body->SetSleepingAllowed(false);
        m_Body->SetAwake(true);
    }
}

void Rigidbody2D::SetCollisionDetectionMode(int mode)
{
    m_CollisionDetection = uint8_t(mode >= 0 && mode < 2 ? mode : 0);
    // Mode 1 makes it a Box2D bullet, which is swept against other moving bodies too, so a fast
    // one does not pass through them.
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == 1);
}

// Mode 0 is a force that acts over the coming step; other modes are an impulse that changes the
// velocity at once. For mass 2 and (10, 0), the impulse adds 5 units per second, while the force
// adds 0.1 over a step of 0.02.
void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !IsFinite(force))
        return;
    if (mode == 0)
    {
        m_Body->ApplyForceToCenter(ToB2(force), true);
        return;
    }
    m_Body->SetAwake(true);
    const float inverseMass = m_Body->GetMass() > 0.0F ? 1.0F / m_Body->GetMass() : 0.0F;
    m_Body->SetLinearVelocity(m_Body->GetLinearVelocity() + inverseMass * ToB2(force));
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr)
        return;
    // Only the direction is turned from local to world space; AddForce does the checking and still
    // acts at the centre of mass.
    AddForce(FromB2(m_Body->GetWorldVector(ToB2(force))), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !IsFinite(force) || !IsFinite(position))
        return;
    if (mode == 0)
    {
        m_Body->ApplyForce(ToB2(force), ToB2(position), true);
        return;
    }
    m_Body->SetAwake(true);
    const float inverseMass = m_Body->GetMass() > 0.0F ? 1.0F / m_Body->GetMass() : 0.0F;
    // Box2D's GetInertia is about the body origin, while a turn about the centre of mass needs the
    // inertia there. Mass times the squared centre distance is therefore taken off.
    const float inertia =
        m_Body->GetInertia() - m_Body->GetMass() * b2Dot(m_Body->GetLocalCenter(), m_Body->GetLocalCenter());
    const float inverseInertia = inertia > 0.0F ? 1.0F / inertia : 0.0F;
    const b2Vec2 arm = ToB2(position) - m_Body->GetWorldCenter();
    m_Body->SetLinearVelocity(m_Body->GetLinearVelocity() + inverseMass * ToB2(force));
    // The cross product of arm and force is the torque. An arm of (0, 1) and an impulse of (-3, 0)
    // give 3, which is a counter-clockwise turn.
    m_Body->SetAngularVelocity(m_Body->GetAngularVelocity() + inverseInertia * b2Cross(arm, ToB2(force)));
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !IsFinite(torque))
        return;
    if (mode == 0)
    {
        m_Body->ApplyTorque(torque, true);
        return;
    }
    m_Body->SetAwake(true);
    const float inertia =
        m_Body->GetInertia() - m_Body->GetMass() * b2Dot(m_Body->GetLocalCenter(), m_Body->GetLocalCenter());
    // With fixed rotation the inertia is zero; the inverse is then zero too and the impulse has no
    // effect.
    const float inverseInertia = inertia > 0.0F ? 1.0F / inertia : 0.0F;
    m_Body->SetAngularVelocity(m_Body->GetAngularVelocity() + inverseInertia * torque);
}

// Takes a world point to the body's local space; GetRelativePoint goes the other way.
Vector2f Rigidbody2D::GetPoint(const Vector2f& point) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetLocalPoint(ToB2(point))) : Vector2f();
}

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& relativePoint) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldPoint(ToB2(relativePoint))) : Vector2f();
}

// World to local for a direction: only the rotation counts, not the position of the body.
// GetRelativeVector is the inverse.
Vector2f Rigidbody2D::GetVector(const Vector2f& vector) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetLocalVector(ToB2(vector))) : Vector2f();
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& relativeVector) const
{
    return m_Body != nullptr ? FromB2(m_Body->GetWorldVector(ToB2(relativeVector))) : Vector2f();
}

// Adds the part due to spin to the velocity of the centre of mass. At 2 radians per second, a
// point 3 units to the right of the centre gets 6 units per second upwards on top. It reads the
// velocity on the body, so during a pending move the temporary one counts.
Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& point) const
{
    if (m_Body == nullptr)
        return Vector2f();
    const b2Vec2 v = m_Body->GetLinearVelocity();
    const float w = m_Body->GetAngularVelocity();
    const b2Vec2 c = m_Body->GetWorldCenter();
    return Vector2f(v.x - w * (point.y - c.y), v.y + w * (point.x - c.x));
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& relativePoint) const
{
    if (m_Body == nullptr)
        return Vector2f();
    return GetPointVelocity(FromB2(m_Body->GetWorldPoint(ToB2(relativePoint))));
}

// Finds the nearest body that governs an object: its own first, then the closest one among its
// ancestors. Bodies on inactive objects are passed over, and so is the excluded one, which lets
// colliders look past a body that is being removed.
Rigidbody2D* Rigidbody2D::FindAttachedRigidbody2D(Velto::GameObject* gameObject, const Rigidbody2D* excluded)
{
    if (gameObject == nullptr)
        return nullptr;
    Rigidbody2D* own = static_cast<Rigidbody2D*>(gameObject->FindComponentOfExactClass(kClassIDRigidbody2D));
    if (own != nullptr && own != excluded && gameObject->IsActiveInHierarchy())
        return own;
    Transform* transform = gameObject->GetTransform();
    for (Transform* above = transform != nullptr ? transform->GetParent() : nullptr; above != nullptr;
         above = above->GetParent())
    {
        Velto::GameObject* aboveObject = above->GetGameObject();
        if (aboveObject == nullptr)
            continue;
        Rigidbody2D* candidate =
            static_cast<Rigidbody2D*>(aboveObject->FindComponentOfExactClass(kClassIDRigidbody2D));
        if (candidate != nullptr && candidate != excluded && aboveObject->IsActiveInHierarchy())
            return candidate;
    }
    return nullptr;
}

// Carries a change of the transform over to the body. In the mask, 0x1 stands for a changed
// position, 0x2 for a changed rotation, and 0x20 makes the body register with the manager again.
// Changes made while the manager writes simulated poses back are told apart from those made by
// other code, because only the latter end pending moves and rebuild joints.
void Rigidbody2D::OnTransformChanged(int mask)
{
    if (m_Body == nullptr || IsPhysics2DWorldLocked())
        return;
    const Physics2DManager* manager = GetPhysics2DManager();
    const bool outsideWriteBack = manager == nullptr || manager->GetColliderTransformMessagesEnabled();
    if (!outsideWriteBack)
    {
        // The change is this body's own pose being written to its transform; feeding it back would
        // set the body from its own output.
        if (m_State.writingTransform != 0)
            return;
        // An awake dynamic body is driven by the simulation, so movement it inherits during the
        // write-back is ignored. Kinematic and sleeping bodies go on and follow it.
        if (!m_IsKinematic && m_Body->IsAwake())
            return;
    }
    if (mask & 0x20)
        if (Physics2DManager* registry = GetPhysics2DManager())
            registry->RegisterRigidbody(*this);
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    bool moved = (mask & 0x1) != 0;
    // With interpolation the transform shows a blended pose that differs from the body's. If the
    // position still matches the one last written, to within 0.0001 on each axis, nobody moved it,
    // and the body must not be pulled to the blended place.
    if (moved && m_State.hasPreviousPose != 0 && m_Interpolate == kInterpolate)
    {
        const Vector3f position = transform->GetPosition();
        if (std::fabs(position.x - m_State.writtenPose.position.x) < 0.0001F &&
            std::fabs(position.y - m_State.writtenPose.position.y) < 0.0001F)
            moved = false;
    }
    if (mask & 0x3)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        m_State.currentPose.position = position;
        m_State.currentPose.rotation = rotation;
        m_State.writtenPose = m_State.currentPose;
        b2Vec2 bodyPosition = m_Body->GetPosition();
        float angle = m_Body->GetAngle();
        // Only the parts named by the mask come from the transform; the others keep the body's own
        // values.
        if (mask & 0x1)
            bodyPosition.Set(position.x, position.y);
        if (mask & 0x2)
            angle = ZAngleOfRotation(rotation);
        if (((mask & 0x2) != 0 || moved) && IsFinite(bodyPosition.x) && IsFinite(bodyPosition.y) &&
            IsFinite(angle))
        {
            m_Body->SetTransform(bodyPosition, angle);
            m_Body->SetAwake(true);
        }
        if (outsideWriteBack)
        {
            if (moved)
                m_State.hasPreviousPose = 0;
            if (mask & 0x1)
                EndMovePosition();
            if (mask & 0x2)
                EndMoveRotation();
        }
    }
    // Runs after the body has its new pose, so the joints are set up again from there.
    if (outsideWriteBack && (mask & 0x3) != 0)
        RecreateJointsOfBody(m_Body);
}

// Applies the animator's root motion once. The position is a change to be added, but the rotation
// is the absolute angle to reach. A kinematic body is placed there directly, whereas a dynamic one
// gets velocities so that it still collides on its way.
void Rigidbody2D::OnAnimatorMoveBuiltin(void* data)
{
    RootMotion2D* motion = static_cast<RootMotion2D*>(data);
    if (m_Body == nullptr || motion == nullptr || motion->handled != 0 || IsPhysics2DWorldLocked())
        return;
    const float angle = ZAngleOfRotation(motion->rotation);
    if (!IsFinite(angle) || !IsFinite(motion->deltaPosition.x) || !IsFinite(motion->deltaPosition.y))
        return;
    if (m_IsKinematic)
    {
        const b2Vec2 position = m_Body->GetPosition();
        m_Body->SetTransform(
            b2Vec2(position.x + motion->deltaPosition.x, position.y + motion->deltaPosition.y), angle);
    }
    else if (Transform* transform = TransformOf(*this))
    {
        const Quaternionf q = transform->GetRotation();
        Matrix3x3f r;
        QuaternionToMatrix3x3(q, r);
        Matrix3x3f rt = r;
        // For a rotation matrix the transpose is the inverse, so rt takes world vectors into the
        // object's local space, where y is its own up axis.
        rt.Transpose();
        const Vector2f reported = GetVelocity();
        const Vector3f v(reported.x, reported.y, 0.0F);
        // Turns the displacement of this frame into a velocity.
        const Vector3f d = motion->deltaPosition * GetPhysics2DHost().inverseDeltaTime();
        Vector3f local = rt.MultiplyVector3(d);
        const Vector3f localVelocity = rt.MultiplyVector3(v);
        const float g = motion->gravityWeight;
        // Blends along local y only. With g = 0.25, a body velocity of -4 and an animated one of
        // 2, the result is 0.25 * -4 + 0.75 * 2 = 0.5.
        local.y = g * localVelocity.y + (1.0F - g) * local.y;
        const Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
        if (m_GravityScale > 0.0F && settings != nullptr)
        {
            const Vector2f gravity = settings->GetGravity();
            // Cancels the share of gravity that the animation replaces. With g = 0, scale 1, mass
            // 2 and gravity -9.81 the force is +19.62, just the weight; with g = 1 it is zero.
            const float factor = -(1.0F - g) * m_GravityScale * m_Mass;
            AddForce(Vector2f(gravity.x * factor, gravity.y * factor), 0);
        }
        const Vector3f world = r.MultiplyVector3(local);
        if (m_Body->GetType() != b2_staticBody && std::isfinite(world.x) && std::isfinite(world.y))
            m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
        // The turn also goes through a temporary velocity, so it lasts until EndMoveRotation.
        BeginMoveRotation(angle);
    }
    m_Body->SetAwake(true);
    motion->handled = 1;
}

// The strings name the fields in the stored data, so renaming one cuts it off from data saved
// before. The custom centre of mass and inertia are not listed and so last only for the running
// object.
template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // The fields before it are single bytes and flags, so the stream is brought back to its
    // alignment for whatever follows.
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)
