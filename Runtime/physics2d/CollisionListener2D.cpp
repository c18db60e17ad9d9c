#include "Runtime/physics2d/CollisionListener2D.h"

#include <algorithm>
#include <utility>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Object.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/Rigidbody2D.h"

namespace
{
Collider2D* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

bool IsLive(Collider2D* collider)
{
    Velto::GameObject* gameObject = collider->GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && collider->GetEnabled();
}

// The body that moves a collider: its rigidbody's, else the ground.
b2Body* BodyOf(Rigidbody2D* rigidbody)
{
    b2Body* body = rigidbody != nullptr ? rigidbody->GetBody() : nullptr;
    return body != nullptr ? body : GetGroundBody();
}

b2Vec2 PointVelocity(const b2Body* body, const b2Vec2& point)
{
    if (body == nullptr)
        return b2Vec2(0.0F, 0.0F);
    const b2Vec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    const b2Vec2 c = body->GetWorldCenter();
    return b2Vec2(v.x - w * (point.y - c.y), v.y + w * (point.x - c.x));
}

// Whether any class takes the message: the handler bits are per class, so a message no class
// takes reaches nothing wherever it is sent.
bool AnyClassHandles(const MessageDispatchTable& table, const EngineMessageId& message)
{
    for (int classID = 0; classID < table.GetClassCount(); ++classID)
        if (table.HasHandler(classID, message.messageID))
            return true;
    return false;
}

// The game objects the four sends of a record reach.
void FindReached(CollisionRecord2D& record)
{
    for (int send = 0; send < 4; ++send)
    {
        const bool sideA = send < 2;
        Rigidbody2D* rigidbody = sideA ? record.rigidbodyA : record.rigidbodyB;
        Collider2D* collider = sideA ? record.colliderA : record.colliderB;
        Velto::GameObject* target = nullptr;
        if (send % 2 == 0)
            target = rigidbody != nullptr ? rigidbody->GetGameObject() : nullptr;
        else if (rigidbody == nullptr || rigidbody->GetGameObject() != collider->GetGameObject())
            target = collider->GetGameObject();
        record.reached[send] = target != nullptr ? target->GetInstanceID() : 0;
    }
}

// Whether a side's game object (0: none) is among those of a side's two sends.
bool AmongSide(const int32_t* objects, int send, int32_t object)
{
    const int first = send < 2 ? 0 : 2;
    return object != 0 && (objects[first] == object || objects[first + 1] == object);
}

bool ListenersMoved(const CollisionRecord2D& record)
{
    for (int send = 0; send < 4; ++send)
        if ((record.told[send] != 0 && !AmongSide(record.reached, send, record.told[send])) ||
            (record.reached[send] != 0 && !AmongSide(record.told, send, record.reached[send])))
            return true;
    return false;
}

const EngineMessageId& MessageFor(const CollisionRecord2D& record)
{
    if (record.isTrigger)
    {
        if (record.state == CollisionRecord2D::kEntered)
            return kOnTriggerEnter2D;
        return record.state == CollisionRecord2D::kExited ? kOnTriggerExit2D : kOnTriggerStay2D;
    }
    if (record.state == CollisionRecord2D::kEntered)
        return kOnCollisionEnter2D;
    return record.state == CollisionRecord2D::kExited ? kOnCollisionExit2D : kOnCollisionStay2D;
}
} // namespace

Collision2DView GetCollision2DView(const CollisionRecord2D& record)
{
    Collision2DView view;
    const float sign = record.sideA ? -1.0F : 1.0F;
    view.otherRigidbody = record.sideA ? record.rigidbodyB : record.rigidbodyA;
    view.otherCollider = record.sideA ? record.colliderB : record.colliderA;
    view.receivingCollider = record.sideA ? record.colliderA : record.colliderB;
    view.pointCount = record.pointCount;
    view.points[0] = record.points[0];
    view.points[1] = record.points[1];
    view.normal = Vector2f(record.normal.x * sign, record.normal.y * sign);
    view.relativeVelocity = Vector2f(record.relativeVelocity.x * sign, record.relativeVelocity.y * sign);
    return view;
}

CollisionListener2D::CollisionListener2D() : m_Queue(kMemDynamicArray)
{
    for (bool& handled : m_Handled)
        handled = true;
}

void CollisionListener2D::BeginStep()
{
    const EngineMessageId* messages[6] = {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D,
                                          &kOnTriggerEnter2D,   &kOnTriggerStay2D,   &kOnTriggerExit2D};
    const MessageDispatchTable* table = GetFrozenMessageDispatchTable();
    for (int i = 0; i < 6; ++i)
        m_Handled[i] = table == nullptr || AnyClassHandles(*table, *messages[i]);
}

CollisionListener2D::~CollisionListener2D() {}

void CollisionListener2D::Link(PairEntry& entry, int slot, const void* name)
{
    entry.names[slot] = name;
    entry.previous[slot] = PairLink{nullptr, 0};
    entry.next[slot] = PairLink{nullptr, 0};
    if (name == nullptr)
        return;
    auto inserted = m_FirstOf.try_emplace(name, PairLink{&entry, slot});
    if (inserted.second)
        return;
    PairLink& first = inserted.first->second;
    entry.next[slot] = first;
    first.entry->previous[first.slot] = PairLink{&entry, slot};
    first = PairLink{&entry, slot};
}

void CollisionListener2D::Unlink(PairEntry& entry, int slot)
{
    const void* name = entry.names[slot];
    if (name == nullptr)
        return;
    const PairLink previous = entry.previous[slot];
    const PairLink next = entry.next[slot];
    if (next.entry != nullptr)
        next.entry->previous[next.slot] = previous;
    if (previous.entry != nullptr)
        previous.entry->next[previous.slot] = next;
    else if (next.entry != nullptr)
        m_FirstOf[name] = next;
    else
        m_FirstOf.erase(name);
    entry.names[slot] = nullptr;
}

CollisionListener2D::PairMap::iterator CollisionListener2D::Erase(PairMap::iterator it)
{
    for (int slot = 0; slot < 4; ++slot)
        Unlink(it->second, slot);
    return m_Pairs.erase(it);
}

void CollisionListener2D::CollectRecordsOf(const void* name, DynamicArray<PairEntry*>& entries) const
{
    auto found = m_FirstOf.find(name);
    if (found == m_FirstOf.end())
        return;
    for (PairLink at = found->second; at.entry != nullptr; at = at.entry->next[at.slot])
        entries.PushBack(at.entry);
}

void CollisionListener2D::StopQueuedRecordsOf(const void* name)
{
    if (!m_Queue.Empty())
        m_StoppedWhileSending.insert(name);
}

void CollisionListener2D::Fill(PairEntry& entry, b2Contact* contact, Collider2D* a, Collider2D* b, int state)
{
    CollisionRecord2D& record = entry.record;
    // A pair going on through a new Box2D contact may have its fixtures the other way round: who
    // was told stays with the side of the collider it heard through.
    if (record.colliderA == b && record.colliderB == a && a != b)
        for (int send = 0; send < 2; ++send)
            std::swap(record.told[send], record.told[send + 2]);
    record.rigidbodyA = a->GetAttachedRigidbody();
    record.rigidbodyB = b->GetAttachedRigidbody();
    // The colliders are the key's and stay; the rigidbodies are those of this contact.
    if (entry.names[0] != a)
    {
        Unlink(entry, 0);
        Link(entry, 0, a);
        Unlink(entry, 1);
        Link(entry, 1, b);
    }
    for (int side = 0; side < 2; ++side)
    {
        // A body named twice is in its list once (colliders of one body never touch).
        const Rigidbody2D* rigidbody = side == 0 ? record.rigidbodyA : record.rigidbodyB;
        if (side == 1 && rigidbody == record.rigidbodyA)
            rigidbody = nullptr;
        if (entry.names[2 + side] == rigidbody)
            continue;
        Unlink(entry, 2 + side);
        Link(entry, 2 + side, rigidbody);
    }
    record.colliderA = a;
    record.colliderB = b;
    record.pointCount = 0;
    record.contactCount = 1;
    record.normal = Vector2f(0.0F, 0.0F);
    record.points[0] = record.points[1] = Vector2f(0.0F, 0.0F);
    record.separations[0] = record.separations[1] = 0.0F;
    record.relativeVelocity = Vector2f(0.0F, 0.0F);
    record.state = state;
    record.sideA = 0;
    const uint8_t trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    if (state != CollisionRecord2D::kStaying)
        record.kindChanged = 0;
    else if (record.enterReported && trigger != record.isTrigger)
        record.kindChanged = !record.kindChanged;
    record.isTrigger = trigger;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    auto inserted = m_Pairs.try_emplace(ColliderPair(a, b));
    PairEntry& entry = inserted.first->second;
    CollisionRecord2D& record = entry.record;
    if (inserted.second)
    {
        for (const void*& name : entry.names)
            name = nullptr;
        record.kindChanged = 0;
        Fill(entry, contact, a, b, CollisionRecord2D::kEntered);
        record.enterReported = 0;
        for (int32_t& told : record.told)
            told = 0;
        return;
    }
    switch (record.state)
    {
    case CollisionRecord2D::kEntered:
    case CollisionRecord2D::kStaying:
        ++record.contactCount;
        break;
    case CollisionRecord2D::kSuspended:
        Fill(entry, contact, a, b, CollisionRecord2D::kStaying);
        break;
    case CollisionRecord2D::kExited:
        // The pair touches again before its exit was sent: the episode goes on as a stay, so
        // scripts never see two enters without an exit between them.
        Fill(entry, contact, a, b, CollisionRecord2D::kStaying);
        break;
    case CollisionRecord2D::kRemoved:
        // A collider disabled and enabled again (or rebuilt) before the pair's end was taken:
        // an episode scripts were told of goes on as a stay.
        if (record.enterReported)
        {
            Fill(entry, contact, a, b, CollisionRecord2D::kStaying);
            break;
        }
        Fill(entry, contact, a, b, CollisionRecord2D::kEntered);
        for (int32_t& told : record.told)
            told = 0;
        break;
    default:
        Fill(entry, contact, a, b, CollisionRecord2D::kEntered);
        record.enterReported = 0;
        for (int32_t& told : record.told)
            told = 0;
        break;
    }
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    auto found = m_Pairs.find(ColliderPair(a, b));
    if (found == m_Pairs.end())
        return;
    CollisionRecord2D& record = found->second.record;
    if (--record.contactCount > 0)
        return;
    if (!IsLive(a) || !IsLive(b))
    {
        record.state = CollisionRecord2D::kRemoved;
        return;
    }
    if (record.state == CollisionRecord2D::kRemoved || record.state == CollisionRecord2D::kSuspended)
        return;
    if (!record.enterReported)
        Erase(found);
    else
        record.state = CollisionRecord2D::kExited;
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    // What is recorded here reaches nothing but a collision message's receiver.
    if (!m_Handled[0] && !m_Handled[1] && !m_Handled[2])
        return;
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return;
    auto found = m_Pairs.find(ColliderPair(a, b));
    if (found == m_Pairs.end())
        return;
    CollisionRecord2D& record = found->second.record;
    if (record.state != CollisionRecord2D::kEntered && record.state != CollisionRecord2D::kStaying &&
        record.state != CollisionRecord2D::kSuspended)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    record.pointCount = manifold->pointCount;
    b2WorldManifold world;
    world.Initialize(manifold, fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                     fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    // The record's colliders are in this contact's order only when it made the record.
    const bool swapped = record.colliderA != a;
    const float sign = swapped ? -1.0F : 1.0F;
    record.normal = Vector2f(world.normal.x * sign, world.normal.y * sign);
    for (int i = 0; i < 2; ++i)
    {
        record.points[i] = Vector2f(world.points[i].x, world.points[i].y);
        record.separations[i] = world.separations[i];
    }
    const b2Body* bodyA = BodyOf(record.rigidbodyA);
    const b2Body* bodyB = BodyOf(record.rigidbodyB);
    const b2Vec2 relative = PointVelocity(bodyB, world.points[0]) - PointVelocity(bodyA, world.points[0]);
    record.relativeVelocity = Vector2f(relative.x, relative.y);
}

void CollisionListener2D::ReportCollisions()
{
    // A record whose message no class takes is not queued: sending it would reach no one.
    const auto queue = [this](const CollisionRecord2D& record)
    {
        const int kind = record.state == CollisionRecord2D::kEntered  ? 0
                         : record.state == CollisionRecord2D::kExited ? 2
                                                                      : 1;
        // An exit ends the pair in the kind its listeners were told it began.
        const bool trigger = kind == 2 && record.kindChanged ? !record.isTrigger : record.isTrigger != 0;
        if (!m_Handled[kind + (trigger ? 3 : 0)])
            return;
        m_Queue.PushBack(record);
        m_Queue.Back().isTrigger = trigger;
        m_Queue.Back().kindChanged = 0;
    };
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        CollisionRecord2D& record = it->second.record;
        switch (record.state)
        {
        case CollisionRecord2D::kRemoved:
            // A collider rebuilt (disabled and enabled again ...) whose pair did not begin again
            // while both are live: the pair ended, and scripts told it began hear so.
            if (record.enterReported && IsLive(record.colliderA) && IsLive(record.colliderB))
            {
                record.state = CollisionRecord2D::kExited;
                queue(record);
            }
            it = Erase(it);
            continue;
        case CollisionRecord2D::kSuspended:
            record.state = CollisionRecord2D::kExited;
            queue(record);
            it = Erase(it);
            continue;
        case CollisionRecord2D::kExited:
            queue(record);
            it = Erase(it);
            continue;
        case CollisionRecord2D::kEntered:
            record.enterReported = 1;
            FindReached(record);
            queue(record);
            for (int send = 0; send < 4; ++send)
                record.told[send] = record.reached[send];
            record.state = CollisionRecord2D::kStaying;
            break;
        default:
        {
            record.enterReported = 1;
            FindReached(record);
            // Made a trigger or solid: the pair ends in the kind its listeners heard it begin, and
            // begins in the new one for those it reaches now.
            if (record.kindChanged)
            {
                record.state = CollisionRecord2D::kExited;
                queue(record);
                record.kindChanged = 0;
                record.state = CollisionRecord2D::kEntered;
                for (int32_t& told : record.told)
                    told = 0;
                queue(record);
                for (int send = 0; send < 4; ++send)
                    record.told[send] = record.reached[send];
                record.state = CollisionRecord2D::kStaying;
                break;
            }
            // A pair whose collider moved onto another body or off one: who no longer hears it is
            // told it ended, who hears it now that it began.
            if (ListenersMoved(record))
            {
                m_Queue.PushBack(record);
                for (int send = 0; send < 4; ++send)
                    record.told[send] = record.reached[send];
                break;
            }
            // The bodies are read only when someone takes the message.
            if (!m_Handled[1 + (record.isTrigger ? 3 : 0)])
                break;
            const bool bothAsleep = record.rigidbodyA != nullptr && record.rigidbodyB != nullptr &&
                                    record.rigidbodyA->IsSleeping() && record.rigidbodyB->IsSleeping();
            if (!bothAsleep)
                queue(record);
            break;
        }
        }
        ++it;
    }

    // By index: handlers may rebuild or remove colliders, which stops their queued records.
    for (uint32_t i = 0; i < m_Queue.Size(); ++i)
        Send(m_Queue[i]);
    // Keeps its capacity: a busy world would otherwise allocate it again every step.
    m_Queue.Clear();
    m_StoppedWhileSending.clear();
}

void CollisionListener2D::Send(CollisionRecord2D& record)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    const EngineMessageId& message = MessageFor(record);
    const EngineMessageId& began = record.isTrigger ? kOnTriggerEnter2D : kOnCollisionEnter2D;
    const EngineMessageId& ended = record.isTrigger ? kOnTriggerExit2D : kOnCollisionExit2D;
    const bool exited = record.state == CollisionRecord2D::kExited;
    for (int send = 0; send < 4; ++send)
    {
        // A handler rebuilt or removed a collider or rigidbody of this record.
        if (changeStops && !m_StoppedWhileSending.empty() &&
            (m_StoppedWhileSending.count(record.colliderA) != 0 ||
             m_StoppedWhileSending.count(record.colliderB) != 0 ||
             (record.rigidbodyA != nullptr && m_StoppedWhileSending.count(record.rigidbodyA) != 0) ||
             (record.rigidbodyB != nullptr && m_StoppedWhileSending.count(record.rigidbodyB) != 0)))
        {
            KeepUntold(record, send);
            return;
        }
        const bool sideA = send < 2;
        const auto dispatch = [&](int objectID, const EngineMessageId& sent)
        {
            Velto::GameObject* target =
                objectID != 0 ? DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(objectID)) : nullptr;
            if (target == nullptr)
                return;
            MessageData data;
            if (record.isTrigger)
                data =
                    MessageData::FromPointer(sideA ? record.colliderB : record.colliderA, kClassIDCollider2D);
            else
            {
                record.sideA = sideA ? 1 : 0;
                data = MessageData::FromPointer(&record, kMessageParameterCollision2D);
            }
            target->DispatchMessage(sent, data);
        };
        // An exit goes to whoever was told the pair began.
        if (exited)
        {
            dispatch(record.told[send], message);
            continue;
        }
        const bool going = record.state == CollisionRecord2D::kStaying;
        if (going && record.told[send] != 0 && !AmongSide(record.reached, send, record.told[send]))
            dispatch(record.told[send], ended);
        const bool joined = going && !AmongSide(record.told, send, record.reached[send]);
        dispatch(record.reached[send], joined ? began : message);
    }
}

void CollisionListener2D::KeepUntold(const CollisionRecord2D& record, int send)
{
    if (record.state == CollisionRecord2D::kExited)
        return;
    const auto found = m_Pairs.find(ColliderPair(record.colliderA, record.colliderB));
    if (found == m_Pairs.end() || found->second.record.colliderA != record.colliderA)
        return;
    int32_t* told = found->second.record.told;
    for (int first = send < 2 ? 0 : 2; first < 4; first += 2)
    {
        // Who on this side heard the pair: those the sends made reached, those a stopped send
        // was to tell it ended and those it was to tell it goes on; not those it was to tell it
        // began (a side's listeners are its collider's object and one body's, so two at most).
        int32_t side[4] = {};
        int count = 0;
        const auto add = [&](int32_t object)
        {
            if (object != 0 && std::find(side, side + count, object) == side + count)
                side[count++] = object;
        };
        for (int slot = first; slot < first + 2; ++slot)
        {
            if (slot < send)
            {
                add(record.reached[slot]);
                continue;
            }
            if (record.told[slot] != 0 && !AmongSide(record.reached, slot, record.told[slot]))
                add(record.told[slot]);
            if (AmongSide(record.told, slot, record.reached[slot]))
                add(record.reached[slot]);
        }
        told[first] = side[0];
        told[first + 1] = side[1];
    }
}

void CollisionListener2D::OnColliderRebuilt(Collider2D* collider, int state)
{
    DynamicArray<PairEntry*> entries(kMemTempAlloc);
    CollectRecordsOf(collider, entries);
    for (PairEntry* entry : entries)
        if (entry->record.state != CollisionRecord2D::kRemoved)
            entry->record.state = state;
    StopQueuedRecordsOf(collider);
}

void CollisionListener2D::OnColliderMade(Collider2D* collider)
{
    DynamicArray<PairEntry*> entries(kMemTempAlloc);
    CollectRecordsOf(collider, entries);
    for (PairEntry* entry : entries)
    {
        const CollisionRecord2D& record = entry->record;
        const bool goesOn = record.state == CollisionRecord2D::kSuspended ||
                            (record.state == CollisionRecord2D::kRemoved && record.enterReported);
        if (!goesOn)
            continue;
        for (Collider2D* side : {record.colliderA, record.colliderB})
            if (side->GetFixtures().Size() != 0)
            {
                b2Body* body = side->GetFixtures()[0]->GetBody();
                if (body->GetType() != b2_staticBody)
                    body->SetAwake(true);
            }
    }
}

void CollisionListener2D::OnColliderRemoved(Collider2D* collider)
{
    DynamicArray<PairEntry*> entries(kMemTempAlloc);
    CollectRecordsOf(collider, entries);
    for (PairEntry* entry : entries)
        Erase(m_Pairs.find(ColliderPair(entry->record.colliderA, entry->record.colliderB)));
    StopQueuedRecordsOf(collider);
}

void CollisionListener2D::OnRigidbodyRemoved(Rigidbody2D* rigidbody)
{
    DynamicArray<PairEntry*> entries(kMemTempAlloc);
    CollectRecordsOf(rigidbody, entries);
    for (PairEntry* entry : entries)
    {
        CollisionRecord2D& record = entry->record;
        // The colliders stay (moved onto the next body up or the ground, or made inactive with
        // the body) and their pairs go on without the rigidbody: as a stay if they touch again
        // before the next report, else with an exit, or silently when a collider is no longer live.
        if ((record.state == CollisionRecord2D::kEntered || record.state == CollisionRecord2D::kStaying) &&
            !record.enterReported)
        {
            Erase(m_Pairs.find(ColliderPair(record.colliderA, record.colliderB)));
            continue;
        }
        if (record.state == CollisionRecord2D::kEntered || record.state == CollisionRecord2D::kStaying)
            record.state = CollisionRecord2D::kRemoved;
        for (int side = 0; side < 2; ++side)
            if (entry->names[2 + side] == rigidbody)
                Unlink(*entry, 2 + side);
        if (record.rigidbodyA == rigidbody)
            record.rigidbodyA = nullptr;
        if (record.rigidbodyB == rigidbody)
            record.rigidbodyB = nullptr;
    }
    StopQueuedRecordsOf(rigidbody);
}

const CollisionRecord2D* CollisionListener2D::FindRecord(Collider2D* a, Collider2D* b) const
{
    auto found = m_Pairs.find(ColliderPair(a, b));
    return found != m_Pairs.end() ? &found->second.record : nullptr;
}
