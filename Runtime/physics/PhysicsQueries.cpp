// The scene queries of the physics manager and the raycast service.
#include "Runtime/physics/PhysicsQueries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/core/geometry/Ray.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"

namespace
{
// Stands in for an infinite sweep distance. A sweep takes a motion vector, direction times
// distance, and infinity times a zero component would be NaN.
const float kSweepInfinity = 1.0e6F;

// The list behind RaycastAll, made on first use and kept for good. Callers get a reference to it,
// so a result holds only until the next RaycastAll; copy it to keep it longer.
DynamicArray<RaycastHit>& RayAllList()
{
    static DynamicArray<RaycastHit>* s_List = new DynamicArray<RaycastHit>(kMemPhysics);
    return *s_List;
}

// Kept apart from the ray list, so a CapsuleCastAll leaves the last RaycastAll result as it was.
DynamicArray<RaycastHit>& CapsuleAllList()
{
    static DynamicArray<RaycastHit>* s_List = new DynamicArray<RaycastHit>(kMemPhysics);
    return *s_List;
}

NxRay ToKitRay(const Ray& ray)
{
    NxRay kit;
    kit.orig = NxVec3(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
    kit.dir = NxVec3(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z);
    return kit;
}

// A ray takes its length as a plain number, so infinity becomes the kit's own large value here;
// the sweeps use kSweepInfinity instead.
float RayLength(float distance)
{
    return std::isinf(distance) ? kPhysicsInfinity : distance;
}

// Turns each reported hit into a RaycastHit at the end of the list. It holds the list by
// reference, so the list must outlive the query.
class RaycastCollector : public NxUserRaycastReport
{
public:
    explicit RaycastCollector(DynamicArray<RaycastHit>& list) : m_List(list) {}
    bool onHit(const NxRaycastHit& hit) override
    {
        RaycastHit record;
        ConvertKitHit(hit, record);
        m_List.PushBack(record);
        // True asks the kit to go on to the next hit; false would end the query early.
        return true;
    }

private:
    DynamicArray<RaycastHit>& m_List;
};

// Narrows the shapes the kit reports to those that overlapSphereShape confirms, and lists their
// colliders. The scene and the list are held by reference and must outlive the query; the sphere
// is a copy.
class CollideShapesReport : public NxUserEntityReport<NxShape*>
{
public:
    CollideShapesReport(const NxScene& scene, const NxSphere& sphere, DynamicArray<Collider*>& list)
        : m_Scene(scene), m_Sphere(sphere), m_List(list)
    {
    }
    bool onEvent(uint32_t count, NxShape** shapes) override
    {
        // Room for the whole batch, an upper bound since some shapes may fail the sphere test. The
        // kit may report in several batches, hence the current size is added.
        m_List.Reserve(m_List.Size() + count);
        for (uint32_t i = 0; i < count; ++i)
            if (m_Scene.overlapSphereShape(*shapes[i], m_Sphere))
                m_List.PushBack(static_cast<Collider*>(shapes[i]->userData));
        return true;
    }

private:
    const NxScene& m_Scene;
    NxSphere m_Sphere;
    DynamicArray<Collider*>& m_List;
};

// The kit gives t as a fraction of the motion, so distance must be the very value the motion was
// built with, after infinity was replaced. With distance 8 and t 0.25 the hit lies at 2.
void FillSweepHit(const NxSweepQueryHit& in, float distance, RaycastHit& out)
{
    out.point = Vector3f(in.point.x, in.point.y, in.point.z);
    out.normal = Vector3f(in.normal.x, in.normal.y, in.normal.z);
    out.faceID = int32_t(in.faceID);
    out.distance = distance * in.t;
    // No barycentric coordinates are taken from a sweep hit; zeros keep old values in the caller's
    // record from showing through.
    out.barycentricU = 0.0F;
    out.barycentricV = 0.0F;
    out.collider = in.hitShape != nullptr ? static_cast<Collider*>(in.hitShape->userData) : nullptr;
}

// The names shift by one: the engine's p1 and p2 become the kit's p0 and p1.
NxCapsule ToKitCapsule(const Vector3f& p1, const Vector3f& p2, float radius)
{
    NxCapsule capsule;
    capsule.p0 = NxVec3(p1.x, p1.y, p1.z);
    capsule.p1 = NxVec3(p2.x, p2.y, p2.z);
    capsule.radius = radius;
    return capsule;
}

// A collider without a rigidbody answers with its own id, so the body id of a hit collider still
// names an object.
int BodyInstanceIDOf(Collider& collider)
{
    Velto::Component* body = collider.GetAttachedRigidbody();
    return body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}
} // namespace

// Finds the closest hit. The hit pointer may be null when only the answer matters, and the record
// is left untouched on a miss. The mask is passed on bit for bit, so -1 has every bit set.
bool PhysicsManager::Raycast(const Ray& ray, float distance, int mask, RaycastHit* hit)
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return false;
    NxRaycastHit kitHit;
    if (scene->raycastClosestShape(ToKitRay(ray), NX_ALL_SHAPES, kitHit, uint32_t(mask),
                                   RayLength(distance)) == nullptr)
        return false;
    if (hit != nullptr)
        ConvertKitHit(kitHit, *hit);
    return true;
}

// Any hit settles the answer, so the kit need not look for the closest one and no record is
// filled.
bool PhysicsManager::RaycastTest(const Ray& ray, float distance, int mask)
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return false;
    return scene->raycastAnyShape(ToKitRay(ray), NX_ALL_SHAPES, uint32_t(mask), RayLength(distance));
}

const DynamicArray<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, int mask)
{
    DynamicArray<RaycastHit>& list = RayAllList();
    // Cleared before the scene is checked, so a call without a scene returns an empty list and not
    // the previous result.
    list.Clear();
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return list;
    RaycastCollector collector(list);
    // Hits stay in the order the kit reports them; nothing sorts them by distance here.
    scene->raycastAllShapes(ToKitRay(ray), collector, NX_ALL_SHAPES, uint32_t(mask), RayLength(distance));
    return list;
}

bool PhysicsManager::CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius,
                                 const Vector3f& direction, float distance, int mask, RaycastHit* hit)
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return false;
    // Replaced in the parameter itself, because both the motion and the distance of the hit are
    // worked out from it.
    if (std::isinf(distance))
        distance = kSweepInfinity;
    const Vector3f motion = direction * distance;
    NxSweepQueryHit kitHit;
    // There is room for one hit and NX_SF_ALL_HITS is not asked for, unlike in CapsuleCastAll.
    if (scene->linearCapsuleSweep(ToKitCapsule(p1, p2, radius), NxVec3(motion.x, motion.y, motion.z),
                                  NX_SF_STATICS | NX_SF_DYNAMICS, uint32_t(mask), 1, &kitHit) == 0)
        return false;
    if (hit != nullptr)
        FillSweepHit(kitHit, distance, *hit);
    return true;
}

const DynamicArray<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& p1, const Vector3f& p2,
                                                               float radius, const Vector3f& direction,
                                                               float distance, int mask)
{
    DynamicArray<RaycastHit>& list = CapsuleAllList();
    list.Clear();
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return list;
    if (std::isinf(distance))
        distance = kSweepInfinity;
    const Vector3f motion = direction * distance;
    // A fixed buffer on the stack: one call returns at most 128 hits. The size must match the
    // maximum passed to the sweep.
    NxSweepQueryHit hits[128];
    const uint32_t count =
        scene->linearCapsuleSweep(ToKitCapsule(p1, p2, radius), NxVec3(motion.x, motion.y, motion.z),
                                  NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, uint32_t(mask), 128, hits);
    for (uint32_t i = 0; i < count; ++i)
    {
        RaycastHit record;
        FillSweepHit(hits[i], distance, record);
        list.PushBack(record);
    }
    return list;
}

// The result lives in the manager's own list, which the next OverlapSphere clears and refills.
const DynamicArray<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& center, float radius, int mask)
{
    m_OverlapColliders.Clear();
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return m_OverlapColliders;
    NxSphere sphere;
    sphere.center = NxVec3(center.x, center.y, center.z);
    sphere.radius = radius;
    // The report does the sphere test for each shape and fills the member list while the query
    // below runs.
    CollideShapesReport report(*scene, sphere, m_OverlapColliders);
    scene->overlapSphereShapes(sphere, NX_ALL_SHAPES, &report, uint32_t(mask), false);
    return m_OverlapColliders;
}

bool PhysicsManager::CheckSphere(const Vector3f& center, float radius, int mask)
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return false;
    NxSphere sphere;
    sphere.center = NxVec3(center.x, center.y, center.z);
    sphere.radius = radius;
    // Only a yes or no is needed, so no colliders are gathered.
    return scene->checkOverlapSphere(sphere, NX_ALL_SHAPES, uint32_t(mask));
}

bool PhysicsManager::CheckCapsule(const Vector3f& p1, const Vector3f& p2, float radius, int mask)
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return false;
    return scene->checkOverlapCapsule(ToKitCapsule(p1, p2, radius), NX_ALL_SHAPES, uint32_t(mask));
}

// ---- the raycast service ----------------------------------------------------------------------

bool PhysXRaycast::Raycast(const Ray& ray, float distance, int mask, Hit& hit)
{
    PhysicsManager* manager = GetPhysicsManager();
    RaycastHit record;
    // The caller's hit is written only when something was struck, and keeps its old contents on a
    // miss.
    if (manager == nullptr || !manager->Raycast(ray, distance, mask, &record))
        return false;
    hit.point = record.point;
    hit.normal = record.normal;
    hit.colliderInstanceID = record.collider != nullptr ? record.collider->GetInstanceID() : 0;
    hit.bodyInstanceID = record.collider != nullptr ? BodyInstanceIDOf(*record.collider) : 0;
    return true;
}

// Casts many segments against one shared set of candidate shapes. Only segments that hit get a
// result, packed from the front in segment order, so results needs room for segmentCount entries.
// Returns how many were written, 0 for missing or empty input.
int PhysXRaycast::BatchIntersect(const BatchSegment* segments, int segmentCount, BatchResult* results,
                                 int mask, bool staticOnly)
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr || segments == nullptr || results == nullptr ||
        segmentCount <= 0)
        return 0;
    NxBounds3 bounds;
    for (int i = 0; i < segmentCount; ++i)
    {
        // Both ends go into one box around the whole batch. Segments far apart make it large and
        // bring in more candidates.
        const Vector3f points[2] = {segments[i].start, segments[i].end};
        for (const Vector3f& p : points)
        {
            bounds.min =
                NxVec3(std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z));
            bounds.max =
                NxVec3(std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z));
        }
    }
    // Gives flat boxes some thickness: a segment running along x at y = 2 has no height of its
    // own, and gets a box from about 1.99999 to 2.00001.
    const float pad = 1e-5F;
    bounds.min = NxVec3(bounds.min.x - pad, bounds.min.y - pad, bounds.min.z - pad);
    bounds.max = NxVec3(bounds.max.x + pad, bounds.max.y + pad, bounds.max.z + pad);
    // The broadphase is asked once for the whole batch. The working storage grows with the
    // candidates, so a scene of any size is searched whole.
    std::vector<NxShape*> candidates;
    scene->overlapAABBShapes(bounds, staticOnly ? NX_STATIC_SHAPES : NX_ALL_SHAPES, candidates,
                             uint32_t(mask));
    // World boxes are fetched once per shape, not once per segment. Entry c belongs to candidate
    // c, so the two arrays must stay in step.
    std::vector<NxBounds3> boxes(candidates.size());
    for (size_t c = 0; c < candidates.size(); ++c)
    {
        candidates[c]->getWorldBounds(boxes[c]);
        boxes[c].min = NxVec3(boxes[c].min.x - pad, boxes[c].min.y - pad, boxes[c].min.z - pad);
        boxes[c].max = NxVec3(boxes[c].max.x + pad, boxes[c].max.y + pad, boxes[c].max.z + pad);
    }
    int resultCount = 0;
    for (int i = 0; i < segmentCount; ++i)
    {
        const Vector3f start = segments[i].start;
        const Vector3f delta = segments[i].end - start;
        const float length = Magnitude(delta);
        // Written as a negation so that a NaN length is skipped too. A near-zero length would
        // spoil the division that makes the direction.
        if (!(length > 1e-6F))
            continue;
        const Vector3f lo(std::min(start.x, segments[i].end.x), std::min(start.y, segments[i].end.y),
                          std::min(start.z, segments[i].end.z));
        const Vector3f hi(std::max(start.x, segments[i].end.x), std::max(start.y, segments[i].end.y),
                          std::max(start.z, segments[i].end.z));
        NxRay ray;
        ray.orig = NxVec3(start.x, start.y, start.z);
        // Unit length, so the ray's limit and the hit distances are in world units along the
        // segment.
        ray.dir = NxVec3(delta.x / length, delta.y / length, delta.z / length);
        bool found = false;
        NxRaycastHit best;
        for (size_t c = 0; c < candidates.size(); ++c)
        {
            const NxBounds3& box = boxes[c];
            // Boxes apart on one axis cannot touch: a segment spanning x 0 to 4 passes over a box
            // that starts at x 5. This comes before the lock, so shapes ruled out here cost no
            // waiting.
            if (hi.x < box.min.x || lo.x > box.max.x || hi.y < box.min.y || lo.y > box.max.y ||
                hi.z < box.min.z || lo.z > box.max.z)
                continue;
            NxRaycastHit hit;
            bool hitShape;
            {
                // Batches on several workers take turns here. The lock covers just the shape's ray
                // test, leaving the culling and comparing to run side by side.
                std::lock_guard<std::mutex> lock(m_Lock);
                hitShape = candidates[c]->raycast(ray, length, 6, hit, false);
            }
            // Triggers and shapes without a collider are dropped before distances are compared, so
            // a trigger in front does not hide a solid shape behind it. The id lookups below count
            // on this filter. On equal distances the earlier candidate stays.
            Collider* collider = static_cast<Collider*>(candidates[c]->userData);
            if (hitShape && collider != nullptr && !collider->GetIsTrigger() &&
                (!found || hit.distance < best.distance))
            {
                best = hit;
                found = true;
            }
        }
        if (!found)
            continue;
        // The index ties a packed result to its segment: if only segment 2 of three hits,
        // results[0] holds segmentIndex 2 and the call returns 1.
        BatchResult& result = results[resultCount++];
        result.segmentIndex = i;
        RaycastHit record;
        ConvertKitHit(best, record);
        result.hit.point = record.point;
        result.hit.normal = record.normal;
        result.hit.colliderInstanceID = record.collider->GetInstanceID();
        result.hit.bodyInstanceID = BodyInstanceIDOf(*record.collider);
    }
    return resultCount;
}
