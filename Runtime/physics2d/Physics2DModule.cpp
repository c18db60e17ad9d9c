/*
 * Holds the single Box2D world with its ground body and manager, and carries motion between that
 * world and the game's transforms. CreatePhysics2DModule hands two hooks to the host: one steps
 * the world, writes the poses of awake bodies to their transforms and reports collisions, the
 * other places interpolated bodies between steps. Transform messages are switched off around those
 * writes, so that a result of physics is not taken for a move by the game. While pairing shapes,
 * Box2D calls the filter, which reads the layer settings and the manager's ignored pairs. The host
 * table must be set before the module is created, because creation is when the hooks are handed
 * over.
 */
#include "Runtime/physics2d/Physics2DModule.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/core/math/Rotation.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/Joint2D.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/Rigidbody2D.h"

namespace
{
float DefaultFixedDeltaTime()
{
    return 0.02F;
}
double ZeroTime()
{
    return 0.0;
}
// Must stay the inverse of the default step: 1 / 0.02 = 50.
float DefaultInverseDeltaTime()
{
    return 50.0F;
}

const Physics2DHost kDefaultHost = {&DefaultFixedDeltaTime,   &ZeroTime, &ZeroTime,
                                    &DefaultInverseDeltaTime, nullptr,   nullptr};
// Never null, because SetPhysics2DHost turns null into the default table; the code below
// dereferences it unchecked.
const Physics2DHost* s_Host = &kDefaultHost;

struct Physics2DModuleState
{
    Physics2DManager* manager;
    b2World* world;
    b2Body* groundBody;
};
// Zeroed at start, so the getters return null until the module is created.
Physics2DModuleState s_Module = {};
// The world keeps plain pointers to the listener and the filter. As statics they outlive each
// world that is created and destroyed here.
CollisionListener2D s_ContactListener;
ContactFilter2D s_ContactFilter;

void FixedStepHook()
{
    // DestroyPhysics2DModule does not take the hooks out of the host's loop, so they can still be
    // called when there is no manager.
    if (s_Module.manager != nullptr)
        s_Module.manager->FixedStep();
}

void InterpolateHook()
{
    if (s_Module.manager != nullptr)
        s_Module.manager->Interpolate();
}

// Works only while the link sits at the very start of Rigidbody2DDepthLink, because the link's
// address is taken as the address of the whole.
Rigidbody2D* OwnerOfDepthLink(Physics2DLink* link)
{
    return reinterpret_cast<Rigidbody2DDepthLink*>(link)->owner;
}

Rigidbody2DState* StateOfInterpolationLink(Physics2DLink* link)
{
    // Relies in the same way on interpolationLink being at offset zero in Rigidbody2DState; a
    // field put in front of it would break each walk of the interpolation list.
    return reinterpret_cast<Rigidbody2DState*>(link);
}

Collider2D* ColliderOfFixture(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

void SetHandlerBitOfClass(int classID, const EngineMessageId& message, bool enabled)
{
    if (MessageDispatchTable* table = GetMessageDispatchTablePtr())
        table->SetHandlerBit(classID, message.messageID, enabled);
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

// An exact comparison without tolerance: it asks whether the stored value was touched, not whether
// two rotations look alike. A quaternion and its negation count as different.
bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Sends no change message that a collider could take for a move of its own.
void WritePose(Rigidbody2DState& state, Transform& transform, const Vector3f& position,
               const Quaternionf& rotation, bool alsoCurrent)
{
    // Raised just for the write, so that a body told of the change can recognise it as its own.
    state.writingTransform = 1;
    transform.SetPositionAndRotation(position, rotation);
    state.writtenPose.position = position;
    state.writtenPose.rotation = rotation;
    // FixedStep passes true, as its pose is the real result of the step. Interpolate passes false:
    // a blended pose stored as current would become the starting point of the next blend.
    if (alsoCurrent)
        state.currentPose = state.writtenPose;
    state.writingTransform = 0;
}

// A non-finite pose after a step: back to the origin, at rest, with its joints rebuilt there.
void ResetBodyToOrigin(Rigidbody2D& rigidbody)
{
    b2Body* body = rigidbody.GetBody();
    body->SetTransform(b2Vec2(0.0F, 0.0F), 0.0F);
    if (body->GetType() != b2_staticBody)
    {
        body->SetLinearVelocity(b2Vec2(0.0F, 0.0F));
        body->SetAngularVelocity(0.0F);
    }
    // Comes after the move, so that the joints are built from the reset pose and not from the
    // non-finite one.
    RecreateJointsOfBody(body);
}
} // namespace

void SetPhysics2DHost(const Physics2DHost* host)
{
    s_Host = host != nullptr ? host : &kDefaultHost;
}

const Physics2DHost& GetPhysics2DHost()
{
    return *s_Host;
}

ColliderPair::ColliderPair(Collider2D* a, Collider2D* b) : first(a), second(b)
{
    // Ordering by instance ID makes (a, b) and (b, a) the same key: IDs 7 and 3 give 3 first
    // either way. Both pointers must be non-null; the manager's methods check that before building
    // a pair.
    if (b->GetInstanceID() < a->GetInstanceID())
    {
        first = b;
        second = a;
    }
}

size_t ColliderPairHash::operator()(const ColliderPair& pair) const
{
    // Going through uint32_t keeps a negative ID from spilling its sign into the other half. IDs 1
    // and 2 join to 0x100000002, and the shifts and the multiplication then spread those bits over
    // the whole hash.
    const uint64_t a = uint32_t(pair.first->GetInstanceID());
    const uint64_t b = uint32_t(pair.second->GetInstanceID());
    uint64_t h = (a << 32) ^ b;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return size_t(h);
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two bodies that are static or kinematic do not collide, unless one of the fixtures is a
    // sensor: a kinematic body entering a static trigger is still let through to the checks below.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody &&
        fixtureB->GetBody()->GetType() != b2_dynamicBody && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* a = ColliderOfFixture(fixtureA);
    Collider2D* b = ColliderOfFixture(fixtureB);
    if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
        return false;
    Velto::GameObject* objectA = a->GetGameObject();
    Velto::GameObject* objectB = b->GetGameObject();
    // The layer rule needs a game object on both sides; without one the pair goes straight to the
    // ignored pairs.
    if (objectA != nullptr && objectB != nullptr)
    {
        const Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
        if (settings != nullptr &&
            settings->GetIgnoreLayerCollision(int(objectA->GetLayer()), int(objectB->GetLayer())))
            return false;
    }
    const Physics2DManager* manager = GetPhysics2DManager();
    return manager == nullptr || !manager->GetIgnoreCollision(a, b);
}

Physics2DManager::Physics2DManager()
    : m_ColliderClassIds(kMemPhysics), m_ColliderTransformMessagesEnabled(true), m_ListsDirty(true)
{
    // Heads must be set up before anything is linked or walked, since an empty list is a head that
    // points at itself.
    for (Physics2DLink& bucket : m_DepthBuckets)
        bucket.MakeHead();
    m_InterpolationList.MakeHead();
    // Gathered once, because message handling is switched per class and the derived collider
    // classes each need their own switch.
    Object::CollectDerivedClassIDs(kClassIDCollider2D, m_ColliderClassIds, true);
}

Physics2DManager::~Physics2DManager()
{
    // Bodies outlive a manager only when the module is replaced; they unlink themselves later.
    for (Physics2DLink& bucket : m_DepthBuckets)
        while (!bucket.IsEmptyHead())
            bucket.next->Unlink();
    // Leaves no link pointing at a head inside the manager's memory, so a later unlink by a body
    // does not write there.
    while (!m_InterpolationList.IsEmptyHead())
        m_InterpolationList.next->Unlink();
}

void Physics2DManager::RegisterRigidbody(Rigidbody2D& rigidbody)
{
    // A body without a game object or transform goes into bucket 0, together with the roots of
    // hierarchies.
    int depth = 0;
    if (Velto::GameObject* gameObject = rigidbody.GetGameObject())
        if (Transform* transform = gameObject->GetTransform())
            depth = transform->GetDepth();
    // Depths from the last bucket's index upwards share that bucket, which keeps the index within
    // the array.
    if (depth > kDepthBucketCount - 1)
        depth = kDepthBucketCount - 1;
    rigidbody.GetDepthLink().LinkAtTail(m_DepthBuckets[depth]);
    // The interpolation list is not touched here; the next FixedStep sees the flag and rebuilds
    // it.
    m_ListsDirty = true;
}

void Physics2DManager::UnregisterRigidbody(Rigidbody2D& rigidbody)
{
    rigidbody.GetDepthLink().Unlink();
    // Leaves the interpolation list at once rather than at the next rebuild, as Interpolate may
    // run before then and would reach a body that is gone.
    rigidbody.GetState().interpolationLink.Unlink();
    m_ListsDirty = true;
}

int Physics2DManager::GetBucketSize(int depth) const
{
    if (depth < 0 || depth >= kDepthBucketCount)
        return 0;
    int count = 0;
    // The list is a ring, so the walk ends on coming back to the head and not on null. The cost
    // grows with the number of bodies in the bucket.
    for (const Physics2DLink* link = m_DepthBuckets[depth].next; link != &m_DepthBuckets[depth];
         link = link->next)
        ++count;
    return count;
}

bool Physics2DManager::IsInInterpolationList(const Rigidbody2D& rigidbody) const
{
    for (const Physics2DLink* link = m_InterpolationList.next; link != &m_InterpolationList;
         link = link->next)
        if (link == &rigidbody.GetState().interpolationLink)
            return true;
    return false;
}

void Physics2DManager::SetColliderTransformMessages(bool enabled)
{
    for (int classID : m_ColliderClassIds)
        SetHandlerBitOfClass(classID, kOnTransformChanged, enabled);
    m_ColliderTransformMessagesEnabled = enabled;
}

void Physics2DManager::FixedStep()
{
    b2World* world = s_Module.world;
    // Without a world there is nothing to step, and a locked world means the call came from inside
    // a running step or query.
    if (world == nullptr || world->IsLocked())
        return;
    const float fixedDeltaTime = s_Host->fixedDeltaTime();

    // 1. Previous poses, from the list as it was before this step.
    for (Physics2DLink* link = m_InterpolationList.next; link != &m_InterpolationList; link = link->next)
    {
        Rigidbody2DState* state = StateOfInterpolationLink(link);
        // Has to happen before the world moves, because Interpolate blends from this pose to the
        // one written after the step.
        if (state->owner->IsSimulated())
            state->owner->RememberPreviousPose();
    }

    // 2. The world step.
    const Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
    // The numbers here and below apply when no settings object exists.
    const int velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : 8;
    const int positionIterations = settings != nullptr ? settings->GetPositionIterations() : 3;
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0F, -9.81F);
    s_ContactListener.BeginStep();
    // With a zero or non-finite step the world stands still, but the write-back and the collision
    // reports below still run.
    if (fixedDeltaTime > 0.0F && IsFinite(fixedDeltaTime))
    {
        world->Step(fixedDeltaTime, velocityIterations, positionIterations);
        // The step has paired the new proxies itself, so the count of pending fixtures starts
        // again from zero.
        Physics2DProxiesPaired();
    }

    // 3. Colliders do not rebuild while their transforms are written below. A written body ignores
    // its own write; with every body at the root of its hierarchy no other body hears of it, so
    // bodies are not called at all.
    SetColliderTransformMessages(false);
    // Bucket 0 holds the roots, so one body in any deeper bucket is enough to keep body messages
    // on; the loop stops there.
    bool bodiesAreRoots = true;
    for (int depth = 1; depth < kDepthBucketCount && bodiesAreRoots; ++depth)
        bodiesAreRoots = m_DepthBuckets[depth].IsEmptyHead();
    if (bodiesAreRoots)
        SetHandlerBitOfClass(kClassIDRigidbody2D, kOnTransformChanged, false);
    // 4.
    const bool rebuildLists = m_ListsDirty;
    // Emptied here and refilled during the write-back, which leaves the list in order of depth.
    if (rebuildLists)
        while (!m_InterpolationList.IsEmptyHead())
            m_InterpolationList.next->Unlink();

    // 5. Write-back by increasing depth, so that parents are written before their children. The
    // link after the current one is taken first: a write may re-register nothing, but a body
    // reset may.
    for (Physics2DLink& bucket : m_DepthBuckets)
    {
        for (Physics2DLink* link = bucket.next; link != &bucket;)
        {
            Physics2DLink* next = link->next;
            Rigidbody2D& rigidbody = *OwnerOfDepthLink(link);
            link = next;
            // The bodies lie among their game objects: the next one's body and game object are
            // fetched while this one is written.
            if (next != &bucket)
            {
                Rigidbody2D& coming = *OwnerOfDepthLink(next);
                __builtin_prefetch(coming.GetBody());
                __builtin_prefetch(coming.GetGameObject());
            }
            if (!rigidbody.IsSimulated())
                continue;
            Rigidbody2DState& state = rigidbody.GetState();
            // Read before EndMovePosition, because the position code below still needs to know
            // that a move was in progress.
            const bool movePositionWasPending = state.movePositionPending != 0;
            rigidbody.EndMovePosition();
            rigidbody.EndMoveRotation();
            // Done ahead of the sleep test, so a sleeping body is in the list too and is ready
            // when it wakes.
            if (rebuildLists && rigidbody.GetInterpolation() != Rigidbody2D::kInterpolateNone)
                state.interpolationLink.LinkAtTail(m_InterpolationList);

            b2Body* body = rigidbody.GetBody();
            // A sleeping body has not moved, so its transform is left alone and no write is spent
            // on it.
            if (!body->IsAwake())
                continue;
            b2Vec2 p = body->GetPosition();
            float angle = body->GetAngle();
            // Box2D reports a mass of 0 for static and kinematic bodies, and the factor divides by
            // the mass.
            if (movePositionWasPending && body->GetMass() > 0.0F)
            {
                const float factor = fixedDeltaTime * body->GetGravityScale() / body->GetMass();
                p.x += gravity.x * factor;
                p.y += gravity.y * factor;
            }
            if (!IsFinite(p.x) || !IsFinite(p.y) || !IsFinite(angle))
            {
                ResetBodyToOrigin(rigidbody);
                // Read again, so that the transform receives the reset pose instead of the values
                // that failed the test.
                p = body->GetPosition();
                angle = body->GetAngle();
            }

            Velto::GameObject* gameObject = rigidbody.GetGameObject();
            Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
            if (transform == nullptr)
                continue;
            Vector3f position;
            Quaternionf rotation;
            // The present pose supplies z, which the 2D step knows nothing about, and any tilt
            // about x and y.
            transform->GetPositionAndRotation(position, rotation);
            // The rotation is recomputed when the body turned or when something else changed the
            // transform since the last write. Otherwise it goes back exactly as read, so rounding
            // does not build up over many steps.
            if (angle != state.steppedAngle || !SameRotation(rotation, state.steppedRotation))
            {
                // A quaternion holds half the angle. With the transform at 30 degrees and the body
                // at 90, the difference is 60, the half 30, and the delta (0, 0, 0.5, 0.866).
                // Multiplying from the left turns about the world's z axis and keeps any tilt.
                const float turn = 0.5F * (angle - ZAngleOfRotation(rotation));
                const Quaternionf delta(0.0F, 0.0F, std::sin(turn), std::cos(turn));
                rotation = delta * rotation;
            }
            WritePose(state, *transform, Vector3f(p.x, p.y, position.z), rotation, true);
            // Kept for the comparison in the next step.
            state.steppedAngle = angle;
            state.steppedRotation = rotation;
        }
    }

    // 6.
    m_ListsDirty = false;
    if (bodiesAreRoots)
        SetHandlerBitOfClass(kClassIDRigidbody2D, kOnTransformChanged, true);
    // Switched on again before the reports, so a message handler that moves an object is heard by
    // its colliders.
    SetColliderTransformMessages(true);

    // 7. Contact dispatch; destruction requested by a message waits until it is over.
    const int wasForbidden = IsImmediateDestroyForbidden();
    // The earlier value is put back afterwards instead of 0, so a ban set by a caller stays in
    // force.
    SetImmediateDestroyForbidden(1);
    // Comes after the write-back, so handlers see transforms that match the finished step.
    s_ContactListener.ReportCollisions();
    SetImmediateDestroyForbidden(wasForbidden);
}

void Physics2DManager::Interpolate()
{
    if (m_InterpolationList.IsEmptyHead())
        return;
    SetColliderTransformMessages(false);
    SetHandlerBitOfClass(kClassIDRigidbody2D, kOnTransformChanged, false);

    // Time since the last fixed step. With 0.01 elapsed of a 0.02 step the fraction is 0.5,
    // halfway from the previous pose to the current one.
    const float elapsed = float(s_Host->frameTime()) - float(s_Host->fixedTime());
    const float fixedDeltaTime = s_Host->fixedDeltaTime();
    const float fraction = fixedDeltaTime > 0.0F ? elapsed / fixedDeltaTime : 1.0F;
    float t = fraction < 1.0F ? fraction : 1.0F;
    // The negated test catches a negative fraction and also NaN, which the comparison above would
    // have turned into 1.
    if (!(fraction >= 0.0F))
        t = 0.0F;

    for (Physics2DLink* link = m_InterpolationList.next; link != &m_InterpolationList; link = link->next)
    {
        Rigidbody2DState& state = *StateOfInterpolationLink(link);
        Rigidbody2D& rigidbody = *state.owner;
        const int mode = rigidbody.GetInterpolation();
        // Skipped bodies keep the pose they have. Without a remembered previous pose there is
        // nothing to blend from, and a sleeping body needs no smoothing.
        if (!rigidbody.IsSimulated() || state.hasPreviousPose == 0 || mode == Rigidbody2D::kInterpolateNone ||
            rigidbody.IsSleeping())
            continue;
        Velto::GameObject* gameObject = rigidbody.GetGameObject();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
        if (transform == nullptr)
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (mode == Rigidbody2D::kInterpolate)
        {
            // Shows the body up to one step late, but between two poses it really had.
            position = state.previousPose.position * (1.0F - t) + state.currentPose.position * t;
            rotation = Slerp(state.previousPose.rotation, state.currentPose.rotation, t);
        }
        else
        {
            // The other mode predicts from the current pose. It uses the elapsed time and not the
            // capped t: at a velocity of 5 and 0.01 seconds the body is drawn 0.05 ahead.
            const Vector2f velocity = rigidbody.GetVelocity();
            position =
                Vector3f(state.currentPose.position.x + velocity.x * elapsed,
                         state.currentPose.position.y + velocity.y * elapsed, state.currentPose.position.z);
            const float omega = rigidbody.GetAngularVelocity() * kDegreesToRadians2D;
            rotation = state.currentPose.rotation;
            if (std::fabs(omega) >= 0.000001F)
            {
                const float angle = omega * elapsed;
                const float axisLength = std::fabs(omega);
                Quaternionf delta = Quaternionf::identity();
                if (axisLength > 0.00001F)
                {
                    const float half = 0.5F * angle;
                    delta = Quaternionf(0.0F, 0.0F, std::sin(half) * (omega / axisLength), std::cos(half));
                    const float norm = Magnitude(delta);
                    delta = norm > 0.00001F ? delta / norm : Quaternionf::identity();
                }
                rotation = delta * state.currentPose.rotation;
            }
        }
        WritePose(state, *transform, position, rotation, false);
    }

    SetHandlerBitOfClass(kClassIDRigidbody2D, kOnTransformChanged, true);
    SetColliderTransformMessages(true);
}

void Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    const ColliderPair pair(a, b);
    if (ignore)
    {
        // emplace reports whether the pair is new, so ignoring the same pair twice does not list a
        // partner twice. The pair map answers the filter's question quickly; the partner lists
        // find a collider's pairs without a search through the map. Both must change together.
        if (m_IgnoredPairs.emplace(pair, 1).second)
        {
            m_IgnoredPartners[a].push_back(b);
            m_IgnoredPartners[b].push_back(a);
        }
    }
    else
    {
        // A pair that was not ignored needs no change, so nothing is refiltered.
        if (m_IgnoredPairs.erase(pair) == 0)
            return;
        RemoveIgnoredPartner(a, b);
        RemoveIgnoredPartner(b, a);
    }
    // Lets both colliders have their existing contacts judged again, since the filter's answer may
    // have changed.
    pair.first->RefilterShapes();
    pair.second->RefilterShapes();
}

bool Physics2DManager::GetIgnoreCollision(Collider2D* a, Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.count(ColliderPair(a, b)) != 0;
}

void Physics2DManager::RemoveIgnoredPartner(Collider2D* collider, Collider2D* partner)
{
    auto found = m_IgnoredPartners.find(collider);
    if (found == m_IgnoredPartners.end())
        return;
    std::vector<Collider2D*>& partners = found->second;
    // The last partner fills the gap, so the order is not kept: taking A out of A, B, C leaves C,
    // B.
    const auto at = std::find(partners.begin(), partners.end(), partner);
    if (at != partners.end())
    {
        *at = partners.back();
        partners.pop_back();
    }
    // An empty list is dropped, so the map holds just colliders that have ignored partners.
    if (partners.empty())
        m_IgnoredPartners.erase(found);
}

// Clears a collider from both records. It must run while the collider still exists, because
// building a pair reads its instance ID.
void Physics2DManager::RemoveIgnoredPairsOf(Collider2D* collider)
{
    auto found = m_IgnoredPartners.find(collider);
    if (found == m_IgnoredPartners.end())
        return;
    std::vector<Collider2D*> partners;
    // The list is taken out and its entry erased before the loop, because RemoveIgnoredPartner
    // changes the same map. Walking the list in place would depend on an entry that may go away.
    partners.swap(found->second);
    m_IgnoredPartners.erase(found);
    for (Collider2D* partner : partners)
    {
        m_IgnoredPairs.erase(ColliderPair(collider, partner));
        RemoveIgnoredPartner(partner, collider);
    }
}

void CreatePhysics2DModule()
{
    // A second call replaces the module, and the old one is taken down completely first.
    if (s_Module.manager != nullptr || s_Module.world != nullptr)
        DestroyPhysics2DModule();
    s_Module.manager = new Physics2DManager();
    if (s_Host->setInterface != nullptr)
        s_Host->setInterface(s_Module.manager);
    s_Module.world = new b2World(b2Vec2(0.0F, -9.81F));
    s_Module.world->SetContactListener(&s_ContactListener);
    s_Module.world->SetContactFilter(&s_ContactFilter);
    // A static body at the origin without fixtures, so it collides with nothing.
    b2BodyDef ground;
    ground.type = b2_staticBody;
    s_Module.groundBody = s_Module.world->CreateBody(&ground);
    // Handed over last, when the manager and the world are ready for a call.
    if (s_Host->installLoopHooks != nullptr)
        s_Host->installLoopHooks(&FixedStepHook, &InterpolateHook);
}

void DestroyPhysics2DModule()
{
    // Components still holding bodies or fixtures would point into the freed world.
    DynamicArray<Object*> objects(kMemTempAlloc);
    // Colliders give up their fixtures first, then the bodies are deactivated, both while the
    // world and the manager still exist.
    Object::FindAllDerivedObjectPointers(kClassIDCollider2D, objects, false);
    for (Object* object : objects)
        static_cast<Collider2D*>(object)->DestroyShapes(false);
    objects.Clear();
    Object::FindAllDerivedObjectPointers(kClassIDRigidbody2D, objects, false);
    for (Object* object : objects)
        static_cast<Rigidbody2D*>(object)->Deactivate(0);

    // Box2D frees the bodies left in a world along with it, the ground body among them, so that
    // pointer is cleared and not destroyed separately.
    delete s_Module.world;
    s_Module.world = nullptr;
    s_Module.groundBody = nullptr;
    delete s_Module.manager;
    s_Module.manager = nullptr;
    if (s_Host->setInterface != nullptr)
        s_Host->setInterface(nullptr);
}

b2World* GetPhysics2DWorld()
{
    return s_Module.world;
}

b2Body* GetGroundBody()
{
    return s_Module.groundBody;
}

Physics2DManager* GetPhysics2DManager()
{
    return s_Module.manager;
}

CollisionListener2D& GetCollisionListener2D()
{
    return s_ContactListener;
}

bool IsPhysics2DWorldLocked()
{
    return s_Module.world != nullptr && s_Module.world->IsLocked();
}

namespace
{
// Fixtures made since the broadphase last paired its pending proxies; past this many, a fixture
// that goes has them paired first. A frame's usual making stays below it.
int s_PendingFixtures = 0;
const int kPendingFixturesToPair = 1024;
} // namespace

void NotePhysics2DFixturesMade(int count)
{
    // Only adds up; the count goes back to zero when the proxies are paired.
    s_PendingFixtures += count;
}

void PairManyPendingPhysics2DProxies()
{
    b2World* world = s_Module.world;
    // At 1023 pending fixtures nothing happens, at 1024 the pairing runs. A locked world must not
    // have its contacts changed, so the count is kept for a later call.
    if (s_PendingFixtures < kPendingFixturesToPair || world == nullptr || world->IsLocked())
        return;
    s_PendingFixtures = 0;
    // The world hands its contact manager out read-only; the manager is the world's own.
    const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
}

void Physics2DProxiesPaired()
{
    s_PendingFixtures = 0;
}

// Pairs at once whatever the count, for callers that need the new contacts before the next step.
void PairPendingPhysics2DProxies()
{
    b2World* world = s_Module.world;
    if (world == nullptr || world->IsLocked())
        return;
    s_PendingFixtures = 0;
    const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
}
