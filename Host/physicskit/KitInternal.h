#pragma once
// What the kit's source files share: the Bullet world of a scene and the conversions.
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "Host/physicskit/PhysicsKit.h"

namespace physicskit
{
inline btVector3 ToBt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline NxVec3 FromBt(const btVector3& v)
{
    return NxVec3(v.x(), v.y(), v.z());
}
inline btTransform ToBt(const NxMat34& m)
{
    btMatrix3x3 basis(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                      m.m[2][2]);
    return btTransform(basis, ToBt(m.t));
}
inline NxMat34 FromBt(const btTransform& t)
{
    NxMat34 m;
    const btMatrix3x3& b = t.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = b[r][c];
    m.t = FromBt(t.getOrigin());
    return m;
}

// The kit's own pair filter: shape groups and ignored shape pairs, per compound child.
class KitDispatcher : public btCollisionDispatcher
{
public:
    explicit KitDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    // For the pair callback, which runs on the stepping thread only.
    btManifoldArray scratchManifolds;
};

// The solver runs each island with the largest solver iteration count of its moving bodies.
class KitSolver : public btSequentialImpulseConstraintSolver
{
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;
    // The count every moving body of the step asks for, or 0 when they differ.
    uint32_t uniformIterations = 0;
};

// Actor pair -> index, open addressing; clearing keeps the capacity.
class ActorPairIndex
{
public:
    typedef std::pair<const NxActor*, const NxActor*> Key;
    void Clear();
    // The index stored for the key, or `index` stored now; `added` says which.
    size_t FindOrAdd(const Key& key, size_t index, bool& added);

private:
    struct Slot
    {
        Key key;
        size_t index;
    };
    void Grow();
    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
};

// Each broadphase proxy's partners in the pair cache, kept as the cache adds and removes pairs.
class PairPartners : public btOverlappingPairCallback
{
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override;
    // The cache removes a proxy's pairs one by one, each through removeOverlappingPair.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
    // Null when the proxy is in no pair.
    const std::vector<btBroadphaseProxy*>* Of(const btBroadphaseProxy* proxy) const;

private:
    std::unordered_map<const btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> m_Partners;
};

// The broadphase's pair cache, which finds one proxy's pairs through their partners instead of
// walking every pair of the scene: a body that changes shape or leaves costs what its own pairs
// cost.
class KitPairCache : public btHashedOverlappingPairCache
{
public:
    // Through the interface: the hashed cache keeps its own setter private.
    KitPairCache() { static_cast<btOverlappingPairCache*>(this)->setInternalGhostPairCallback(&m_Partners); }
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    size_t CountPairsOf(const btBroadphaseProxy* proxy) const;

private:
    PairPartners m_Partners;
};

// Bullet's world, whose moving bodies each know their place in its list of them (in the body's
// third user index): a body leaves without a search of the list, and the others are left in the
// order Bullet's own removal leaves them, the last moved into the gap.
class KitWorld : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

private:
    void Placed(btRigidBody* body, int before);
};

struct SceneData
{
    SceneData();
    btDefaultCollisionConfiguration configuration;
    KitDispatcher dispatcher;
    // Before the broadphase and the world: their teardown removes pairs through it.
    KitPairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    KitSolver solver;
    KitWorld world;
    // Each pair also sits in both shapes' own lists (NxShape::m_IgnoredWith), so a shape that
    // goes erases its own pairs without a walk of the set.
    std::set<std::pair<const NxShape*, const NxShape*>> ignoredPairs;
    // Report state of the previous step: trigger-other shape pairs that overlapped, and actor
    // pairs that touched.
    std::set<std::pair<const NxShape*, const NxShape*>> triggerPairs;
    // Shapes released since the last step while trigger pairs overlapped, whose pairs leave the
    // set above in one pass before the next step's trigger pass (or once as many as the pairs
    // have gone), as the released actors' touching pairs do.
    std::vector<const NxShape*> releasedShapes;
    // Sorted, so that ended touches come in the same order as from an ordered set; a step with
    // no contact report object leaves it in manifold order, and says so.
    std::vector<std::pair<const NxActor*, const NxActor*>> touchingPairs;
    bool touchingPairsSorted = true;
    // Actors released since the last step while pairs touched, whose pairs leave the list above
    // in one pass before the next step's reports (or once as many as the pairs have gone): an
    // actor made since at a released one's address was in none of them.
    std::vector<const NxActor*> releasedActors;
    // The step's touching pairs by actor pair (indices into the step's pair list), kept between
    // steps for its capacity.
    ActorPairIndex pairIndex;
    // The step's reported pairs, kept between steps with their point lists' capacity.
    std::vector<NxContactPair> contactPairs;
    // The scene's joints, for the membership tests that callers holding a joint pointer make.
    std::unordered_set<const NxJoint*> joints;
    // Wheel shapes on the scene's actors: a scene without any skips the wheel passes, and a
    // released shape is looked for only among these wheels' contacts.
    std::vector<NxShape*> wheelShapes;
    // Trigger shapes likewise, for the overlap pass.
    int triggerShapes = 0;
    // Each broadphase set's leaves when its tree was last built whole (KeepTreeShallowAt).
    int treeLeavesAtBuild[2] = {0, 0};
};

inline std::pair<const NxShape*, const NxShape*> ShapePair(const NxShape* a, const NxShape* b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Upkeep of the broadphase tree after a proxy is placed in it, which bodies made one beside the
// other between steps would otherwise leave a chain as deep as their number: a tree that has
// doubled since it was last built whole is built anew, and a leaf deeper than a balanced tree of
// its set would hold it has the smallest subtree around it that is too deep for its size rebuilt
// balanced (BroadphaseTree.cpp).
void KeepTreeShallowAt(SceneData& data, btBroadphaseProxy* proxy);

// The kit shape behind a Bullet child shape, or null.
inline NxShape* ShapeOf(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<NxShape*>(shape->getUserPointer()) : nullptr;
}

// Appends the kit actor behind a broadphase proxy, for the broadphase callbacks.
inline bool CollectProxyActor(const btBroadphaseProxy* proxy, std::vector<NxActor*>& actors)
{
    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (NxActor* actor = static_cast<NxActor*>(object->getUserPointer()))
        actors.push_back(actor);
    return true;
}

// The actors whose broadphase bounds touch a box; one may come once per overlapping node.
struct AabbActorCollector : btBroadphaseAabbCallback
{
    std::vector<NxActor*> actors;
    bool process(const btBroadphaseProxy* proxy) override { return CollectProxyActor(proxy, actors); }
};

// Takes the pairs of the actors released since the last step out of the touching pairs
// (Reports.cpp).
void DropReleasedActorPairs(SceneData& data);
// Takes the pairs of the shapes released since the last step out of the trigger pairs
// (TriggerPairs.cpp).
void DropReleasedShapePairs(SceneData& data);

struct TriggerEvent
{
    NxShape* trigger;
    NxShape* other;
    uint32_t status;
};
// The trigger events of the step, in scene order; the scene keeps the overlapping pairs for the
// next step.
std::vector<TriggerEvent> FindTriggerEvents(NxScene& scene);

// Whether two kit shapes may touch: groups, ignored pairs, triggers (which never respond).
bool ShapesMayCollide(const NxShape& a, const NxShape& b);

// A child's world transform.
btTransform ChildWorldTransform(const NxShape& shape);

void ReportKitError(int code, const char* message);

// While one lives, Bullet's small blocks on this thread come from the kit's small-block pool.
struct SmallBlockScope
{
    SmallBlockScope();
    ~SmallBlockScope();
    SmallBlockScope(const SmallBlockScope&) = delete;
    SmallBlockScope& operator=(const SmallBlockScope&) = delete;
};

// The closest solid shape below a wheel: not its own actor, triggers or wheels, and only groups
// that collide with the wheel's.
NxShape* WheelRaycast(const NxScene& scene, const NxShape& wheel, const btVector3& from, const btVector3& dir,
                      float length, NxRaycastHit& hit);

// The wheels' suspension and tyre forces before a step, and their state (Wheels.cpp).
void StepWheels(NxScene& scene, float dt);
WheelData* NewWheelData(const NxWheelShapeDesc& desc);
void DeleteWheelData(WheelData* wheel);
void ForgetWheelContacts(NxScene& scene, const NxShape& removed);
// A released shape lets go of the cloth vertices pinned to it (Cloth.cpp).
void ForgetClothAttachments(NxScene& scene, const NxShape& removed);

// The exact overlap of two kit shapes at their current world poses.
bool ShapesOverlap(const NxShape& a, const NxShape& b);
} // namespace physicskit
