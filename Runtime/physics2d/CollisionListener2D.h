#pragma once
// CollisionListener2D: turns Box2D's per-fixture contact callbacks into one record per pair of
// colliders, and after each world step into the messages "OnCollisionEnter2D/Stay2D/Exit2D" and
// "OnTriggerEnter2D/Stay2D/Exit2D" sent to the game objects of both sides. During the step it
// only records; ReportCollisions sends. Main thread only.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <box2d/box2d.h>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"

class Collider2D;
class Rigidbody2D;

// Two colliders, the lower instance id first (the first argument first on a tie).
struct ColliderPair
{
    ColliderPair(Collider2D* a, Collider2D* b);
    Collider2D* first;
    Collider2D* second;
    bool operator==(const ColliderPair& other) const
    {
        return first == other.first && second == other.second;
    }
};
struct ColliderPairHash
{
    size_t operator()(const ColliderPair& pair) const;
};

// The contact record of one pair of colliders; collision messages carry a pointer to it
// (parameter kind 100007).
struct CollisionRecord2D
{
    enum State
    {
        kRemoved = 0,
        kEntered = 1,
        kExited = 2,
        kStaying = 3,
        kSuspended = 4,
    };

    Rigidbody2D* rigidbodyA;
    Rigidbody2D* rigidbodyB;
    Collider2D* colliderA; // Box2D's fixture order, not the key order
    Collider2D* colliderB;
    int32_t pointCount;
    int32_t contactCount;
    Vector2f normal; // from A to B
    Vector2f points[2];
    float separations[2];
    Vector2f relativeVelocity; // B's point velocity minus A's
    int32_t state;
    uint8_t sideA; // set while the message goes to side A
    uint8_t isTrigger;
    uint8_t enterReported;
    // A pair going on whose collider was made a trigger or solid: those told it began heard the
    // other kind of message (a trigger's when this record is solid) and are told it ended in that
    // kind before the new kind begins.
    uint8_t kindChanged;
    // The game objects of the four sends (rigidbody A's, collider A's when another, B's, B's) that
    // were told the pair began, and those the sends reach now; 0 for none. One that is no longer
    // reached (its collider moved onto another body, or off one) is told the pair ended.
    int32_t told[4];
    int32_t reached[4];
};

// What the receiving side of a collision message sees.
struct Collision2DView
{
    Rigidbody2D* otherRigidbody;
    Collider2D* otherCollider;
    Collider2D* receivingCollider;
    int pointCount;
    Vector2f points[2];
    Vector2f normal;           // from the other object toward the receiver
    Vector2f relativeVelocity; // the receiver's minus the other's
};
Collision2DView GetCollision2DView(const CollisionRecord2D& record);

class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // Before the world step: which of the six messages any class takes in this step (contact
    // details are recorded only when someone takes a collision message).
    void BeginStep();
    // After the world step and the write-back; sends the messages of this step.
    void ReportCollisions();

    // state 4 keeps the collider's contacts across a rebuild, 0 drops them.
    void OnColliderRebuilt(Collider2D* collider, int state);
    void OnColliderRemoved(Collider2D* collider);
    // The collider's fixtures were made again: the bodies of the pairs it goes on in are woken, so
    // that the next step sees them touch again (Box2D updates no contact of two resting bodies).
    void OnColliderMade(Collider2D* collider);
    void OnRigidbodyRemoved(Rigidbody2D* rigidbody);

    // For inspection.
    const CollisionRecord2D* FindRecord(Collider2D* a, Collider2D* b) const;
    size_t GetRecordCount() const { return m_Pairs.size(); }

private:
    struct PairEntry;
    // One place in the list of the records that name a collider or rigidbody.
    struct PairLink
    {
        PairEntry* entry;
        int slot;
    };
    // A record in the list of each collider and rigidbody it names (slots: collider A and B,
    // rigidbody A and B), so that a collider or rigidbody that goes reaches its own records
    // without a walk of every pair.
    struct PairEntry
    {
        CollisionRecord2D record;
        const void* names[4];
        PairLink previous[4];
        PairLink next[4];
    };
    typedef std::unordered_map<ColliderPair, PairEntry, ColliderPairHash> PairMap;

    void Fill(PairEntry& entry, b2Contact* contact, Collider2D* a, Collider2D* b, int state);
    void Send(CollisionRecord2D& record);
    // The sends from `send` on of a queued record were stopped: the pair, when it goes on, has not
    // told them what the copy told (they hear it begin, or end, in the next report).
    void KeepUntold(const CollisionRecord2D& record, int send);
    void Link(PairEntry& entry, int slot, const void* name);
    void Unlink(PairEntry& entry, int slot);
    PairMap::iterator Erase(PairMap::iterator it);
    // The records naming a collider or rigidbody, collected first: the caller may erase them.
    void CollectRecordsOf(const void* name, DynamicArray<PairEntry*>& entries) const;
    // A collider or rigidbody rebuilt or removed while the queue is sent: its queued records stop.
    void StopQueuedRecordsOf(const void* name);

    PairMap m_Pairs;
    // The first record naming each collider and rigidbody that some record names.
    std::unordered_map<const void*, PairLink> m_FirstOf;
    DynamicArray<CollisionRecord2D> m_Queue;
    // Colliders and rigidbodies rebuilt or removed while the queue is sent.
    std::unordered_set<const void*> m_StoppedWhileSending;
    bool m_Handled[6]; // collision enter, stay, exit; trigger enter, stay, exit
};
