#pragma once
// The 2D physics module: one Box2D world for the whole process, its static ground body, the
// manager that steps it once per fixed step and writes body poses back to transforms (parents
// first), the per-frame interpolation, the contact filter and the pairs of colliders that must
// never touch. The module lives from the Physics2DSettings class initialisation to its clean-up.
// Main thread only.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/containers/ListLink.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/physics/IPhysics.h"
#include "Runtime/physics2d/CollisionListener2D.h"

class Collider2D;
class Rigidbody2D;
struct RaycastHit2D;

// What the module needs from the player: its clock and its loop. The player installs it when it
// registers its classes; without one the module steps with the default fixed step and reaches no
// loop (tests drive FixedStep and Interpolate directly).
struct Physics2DHost
{
    float (*fixedDeltaTime)();
    double (*frameTime)();       // the time manager's current time
    double (*fixedTime)();       // the time of the last fixed step
    float (*inverseDeltaTime)(); // 1 / the frame's delta time
    // Stores the two hooks in the player loop's callback table.
    void (*installLoopHooks)(void (*fixedStep)(), void (*interpolate)());
    // Registers (or, with null, clears) the process's IPhysics2D.
    void (*setInterface)(IPhysics2D* physics2D);
};
void SetPhysics2DHost(const Physics2DHost* host);
const Physics2DHost& GetPhysics2DHost();

using Physics2DLink = ListLink<void>;

// Box2D's own category, mask and group filtering is never used: this decides.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

class Physics2DManager : public IPhysics2D
{
public:
    enum
    {
        kDepthBucketCount = 64,
    };

    Physics2DManager();
    ~Physics2DManager() override;

    void FixedStep() override;
    void Interpolate() override;

    void RegisterRigidbody(Rigidbody2D& rigidbody);
    void UnregisterRigidbody(Rigidbody2D& rigidbody);

    // Switches the "OnTransformChanged" handler of every collider class on or off.
    void SetColliderTransformMessages(bool enabled);
    bool GetColliderTransformMessagesEnabled() const { return m_ColliderTransformMessagesEnabled; }

    void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool GetIgnoreCollision(Collider2D* a, Collider2D* b) const;
    void RemoveIgnoredPairsOf(Collider2D* collider);
    size_t GetIgnoredPairCount() const { return m_IgnoredPairs.size(); }

    // Queries (Physics2DQueries.cpp, Physics2DCasts.cpp). The "All" forms replace the contents of
    // `hits`; the others keep the first `maxHits` in `hits` and return how many they kept.
    void LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                     float maxDepth, DynamicArray<RaycastHit2D>& hits);
    void RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                    float minDepth, float maxDepth, DynamicArray<RaycastHit2D>& hits);
    void CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                       int layerMask, float minDepth, float maxDepth, DynamicArray<RaycastHit2D>& hits);
    void BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                    float distance, int layerMask, float minDepth, float maxDepth,
                    DynamicArray<RaycastHit2D>& hits);
    void GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance,
                               int layerMask, DynamicArray<RaycastHit2D>& hits);
    int Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                 RaycastHit2D* hits, int maxHits);
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                float minDepth, float maxDepth, RaycastHit2D* hits, int maxHits);
    int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                   int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int maxHits);
    int BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                float distance, int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits,
                int maxHits);
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                           RaycastHit2D* hits, int maxHits);
    void OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                         DynamicArray<Collider2D*>& colliders);
    void OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth,
                          DynamicArray<Collider2D*>& colliders);
    void OverlapAreaAll(const Vector2f& cornerA, const Vector2f& cornerB, int layerMask, float minDepth,
                        float maxDepth, DynamicArray<Collider2D*>& colliders);
    // The lowest-z collider, or null.
    Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth);
    Collider2D* OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth,
                              float maxDepth);
    Collider2D* OverlapArea(const Vector2f& cornerA, const Vector2f& cornerB, int layerMask, float minDepth,
                            float maxDepth);

    // The registration order of one depth bucket, for inspection.
    int GetBucketSize(int depth) const;
    bool IsInInterpolationList(const Rigidbody2D& rigidbody) const;

private:
    void RemoveIgnoredPartner(Collider2D* collider, Collider2D* partner);

    std::unordered_map<ColliderPair, int, ColliderPairHash> m_IgnoredPairs;
    // Each collider's partners in the pairs above, so that a collider that goes erases its own
    // pairs without a walk of them all.
    std::unordered_map<Collider2D*, std::vector<Collider2D*>> m_IgnoredPartners;
    Physics2DLink m_DepthBuckets[kDepthBucketCount];
    Physics2DLink m_InterpolationList;
    DynamicArray<int> m_ColliderClassIds;
    bool m_ColliderTransformMessagesEnabled;
    bool m_ListsDirty;
};

// Module life, from the Physics2DSettings class callbacks. Creating again replaces the module.
void CreatePhysics2DModule();
void DestroyPhysics2DModule();

// Null while the module does not exist.
b2World* GetPhysics2DWorld();
b2Body* GetGroundBody();
Physics2DManager* GetPhysics2DManager();
CollisionListener2D& GetCollisionListener2D();

// Box2D aborts on calls that change the world while it steps; callers check first.
bool IsPhysics2DWorldLocked();
// Box2D drops a proxy from its pending moves by walking all of them, which bodies made by the
// thousand between steps make ever longer. Fixtures are counted as they are made; once many are
// pending, a fixture about to go first has them paired, as the next step would do first. The step
// starts the count again. Nothing while the world steps.
void NotePhysics2DFixturesMade(int count);
void PairManyPendingPhysics2DProxies();
void Physics2DProxiesPaired();
// Pairs the pending proxies now, whatever their number: a body whose type changed has its contacts
// dropped and only its proxies touched, which the step would pair after its solve, a step late.
void PairPendingPhysics2DProxies();

// Degrees and radians as the 2D script interface converts them.
const float kDegreesToRadians2D = 0.017453292F;
const float kRadiansToDegrees2D = 57.29578F;

// Clamps into [low, high]; NaN becomes low, so that nothing non-finite reaches Box2D.
inline float ClampPhysics2D(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
