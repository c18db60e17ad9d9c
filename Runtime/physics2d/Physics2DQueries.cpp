/*
 * Answers linecasts, raycasts, overlap tests and 3D ray intersections against the Box2D world. The
 * public methods check and normalise their input, then build a short-lived callback object whose
 * Run hands a segment or a box to Box2D and gathers what is reported back into the caller's array.
 * PassesQueryFilter2D decides in each callback whether a fixture counts, by trigger setting, layer
 * and depth. Results hold a collider once however many fixtures it has, and are sorted before they
 * are returned. The forms that return a single collider or fill a fixed buffer run the matching
 * "All" form into a temporary array and keep the front of it, so they depend on that order.
 */
#include "Runtime/physics2d/Physics2DQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"

namespace
{
// Stands in for an infinite distance, since multiplying a direction by infinity would give end
// points that are infinite or NaN.
const float kInfiniteLength = 100000.0F;
// Compared with a squared length, so segments shorter than about 1.2e-7 units count as a single
// point.
const float kDegenerateSegment = 1.4210855e-14F;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

b2Vec2 ToB2(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

// The fixture's user data is read back as its collider. It may be null; PassesQueryFilter2D
// rejects that case, so callbacks that run the filter first can use the result without a check.
Collider2D* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// The sort is stable: colliders at equal depth stay in the order in which Box2D reported them.
void SortByDepth(DynamicArray<Collider2D*>& colliders)
{
    std::stable_sort(colliders.begin(), colliders.end(),
                     [](const Collider2D* a, const Collider2D* b)
                     { return ColliderDepth2D(a) < ColliderDepth2D(b); });
}

// A collider with several fixtures is reported once for each of them; this linear search keeps it
// from being listed twice.
bool Contains(const DynamicArray<Collider2D*>& colliders, const Collider2D* collider)
{
    for (const Collider2D* known : colliders)
        if (known == collider)
            return true;
    return false;
}

// Collects the colliders that contain a point. Run appends to the array it was given and does not
// clear it, so the caller passes an empty one, and the world must exist.
class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const Vector2f& point, int layerMask, const DepthRange2D& depth,
                        DynamicArray<Collider2D*>& colliders)
        : m_Point(ToB2(point)), m_LayerMask(layerMask), m_Depth(depth), m_Colliders(colliders)
    {
    }

    // Box2D reports fixtures whose enlarged tree boxes touch the query box, so a report is only a
    // candidate and TestPoint makes the exact decision. Edge and chain shapes have no interior and
    // never pass it. Returning true continues the query; false would end it at the first fixture.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!PassesQueryFilter2D(fixture, m_LayerMask, m_Depth))
            return true;
        Collider2D* collider = ColliderOf(fixture);
        if (!Contains(m_Colliders, collider) && fixture->TestPoint(m_Point))
            m_Colliders.PushBack(collider);
        return true;
    }

    void Run()
    {
        b2AABB box;
        // A box of zero size is enough, as the tree finds every stored box that contains the
        // point.
        box.lowerBound = m_Point;
        box.upperBound = m_Point;
        GetPhysics2DWorld()->QueryAABB(this, box);
        SortByDepth(m_Colliders);
    }

private:
    b2Vec2 m_Point;
    int m_LayerMask;
    DepthRange2D m_Depth;
    DynamicArray<Collider2D*>& m_Colliders;
};

// A shape at rest against every fixture in its box: circles and rectangles.
class OverlapShapeQuery2D : public b2QueryCallback
{
public:
    // Keeps a reference to the shape, not a copy, so the shape must outlive Run. Its vertices or
    // centre are already in world coordinates, which is why it is paired with an identity
    // transform.
    OverlapShapeQuery2D(const b2Shape& shape, int layerMask, const DepthRange2D& depth,
                        DynamicArray<Collider2D*>& colliders)
        : m_Shape(shape), m_LayerMask(layerMask), m_Depth(depth), m_Colliders(colliders)
    {
        m_Identity.SetIdentity();
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!PassesQueryFilter2D(fixture, m_LayerMask, m_Depth))
            return true;
        Collider2D* collider = ColliderOf(fixture);
        // Checked before the shape test, so further fixtures of a collider already found cost no
        // overlap work.
        if (Contains(m_Colliders, collider))
            return true;
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& transform = fixture->GetBody()->GetTransform();
        // A chain has one child for each of its segments and must be tested segment by segment;
        // the other shapes have just child 0.
        const int children = shape->GetType() == b2Shape::e_chain ? shape->GetChildCount() : 1;
        for (int child = 0; child < children; ++child)
        {
            if (b2TestOverlap(&m_Shape, 0, shape, child, m_Identity, transform))
            {
                m_Colliders.PushBack(collider);
                // One touching segment is enough; going on would add the same collider again.
                break;
            }
        }
        return true;
    }

    void Run()
    {
        b2AABB box;
        m_Shape.ComputeAABB(&box, m_Identity, 0);
        GetPhysics2DWorld()->QueryAABB(this, box);
        SortByDepth(m_Colliders);
    }

private:
    const b2Shape& m_Shape;
    int m_LayerMask;
    DepthRange2D m_Depth;
    b2Transform m_Identity;
    DynamicArray<Collider2D*>& m_Colliders;
};

// Collects one hit for each collider along a segment, the nearest one, ordered from start to end.
// Colliders that already contain the start are added first with fraction 0, when the settings
// allow it.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(const Vector2f& start, const Vector2f& end, int layerMask, const DepthRange2D& depth,
                   DynamicArray<RaycastHit2D>& hits)
        : m_Start(start), m_End(end), m_LayerMask(layerMask), m_Depth(depth), m_Hits(hits)
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override
    {
        // A return of -1 tells Box2D to ignore this fixture and carry on with the ray unchanged.
        if (!PassesQueryFilter2D(fixture, m_LayerMask, m_Depth))
            return -1.0F;
        Collider2D* collider = ColliderOf(fixture);
        const Vector2f hitPoint(point.x, point.y);
        const float distance = fraction > 0.0F ? Magnitude(hitPoint - m_Start) : 0.0F;
        for (RaycastHit2D& hit : m_Hits)
        {
            if (hit.collider != collider)
                continue;
            // Box2D reports fixtures in no useful order, so a later report may be nearer. If
            // fixtures of one collider are met at 0.6 and then 0.2, the entry moves to 0.2; the
            // reverse order leaves it alone. An entry made for a start inside the collider has
            // fraction 0 and is never replaced.
            if (fraction < hit.fraction)
            {
                hit.centroid = hit.point = hitPoint;
                hit.normal = Vector2f(normal.x, normal.y);
                hit.distance = distance;
                hit.fraction = fraction;
            }
            return 1.0F;
        }
        RaycastHit2D hit;
        hit.centroid = hit.point = hitPoint;
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = distance;
        hit.fraction = fraction;
        hit.collider = collider;
        m_Hits.PushBack(hit);
        // Never clipped: every fixture along the whole segment is reported.
        return 1.0F;
    }

    void Run()
    {
        m_Hits.Clear();
        // Box2D asserts that a ray has a positive length, which NaN coordinates would fail; such a
        // segment yields no hits.
        if (!IsFinite(m_Start) || !IsFinite(m_End))
            return;
        const Vector2f delta = m_End - m_Start;
        const bool degenerate = SqrMagnitude(delta) <= kDegenerateSegment;
        const Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
        // Box2D does not report a circle or polygon that the ray starts inside, so those are found
        // with a point query. Without settings the starting colliders are included.
        if (settings == nullptr || settings->GetRaycastsStartInColliders())
        {
            DynamicArray<Collider2D*> inside(kMemTempAlloc);
            OverlapPointQuery2D(m_Start, m_LayerMask, m_Depth, inside).Run();
            // There is no surface to take a normal from, so it points back along the ray. A
            // segment too short to have a direction gets a zero normal instead of a division by
            // zero.
            const Vector2f back = degenerate ? Vector2f(0.0F, 0.0F) : -delta / Magnitude(delta);
            for (Collider2D* collider : inside)
            {
                RaycastHit2D hit;
                hit.centroid = hit.point = m_Start;
                hit.normal = back;
                hit.distance = 0.0F;
                hit.fraction = 0.0F;
                hit.collider = collider;
                m_Hits.PushBack(hit);
            }
        }
        // The point query above is all that a zero-length segment can answer; passing it to
        // RayCast would trip Box2D's length assertion.
        if (degenerate)
            return;
        GetPhysics2DWorld()->RayCast(this, ToB2(m_Start), ToB2(m_End));
        // Being stable, the sort leaves hits with fraction 0 as they were added, so colliders
        // around the start stay ordered by depth.
        std::stable_sort(m_Hits.begin(), m_Hits.end(),
                         [](const RaycastHit2D& a, const RaycastHit2D& b)
                         { return a.fraction < b.fraction; });
    }

private:
    Vector2f m_Start;
    Vector2f m_End;
    int m_LayerMask;
    DepthRange2D m_Depth;
    DynamicArray<RaycastHit2D>& m_Hits;
};

// Keeps the front of the sorted list. Callers turn away a maxHits below 1 first; a negative one
// would otherwise come back as the count.
int CopyFirst(const DynamicArray<RaycastHit2D>& all, RaycastHit2D* hits, int maxHits)
{
    const int count = std::min<int>(int(all.Size()), maxHits);
    for (int i = 0; i < count; ++i)
        hits[i] = all[i];
    return count;
}

// The lists passed in are sorted by depth, so the first entry is the one with the lowest z.
Collider2D* FirstOrNull(const DynamicArray<Collider2D*>& colliders)
{
    return colliders.Size() != 0 ? colliders[0] : nullptr;
}
} // namespace

// Makes the bounds finite and puts them in order, so callers may give them either way round: (5,
// -5) becomes -5 to 5. A NaN bound stays in the range and fails the filter's comparisons, so
// nothing passes.
DepthRange2D::DepthRange2D(float minDepth, float maxDepth) : min(minDepth), max(maxDepth)
{
    if (min == -INFINITY)
        min = -FLT_MAX;
    if (max == INFINITY)
        max = FLT_MAX;
    if (!(min < max))
        std::swap(min, max);
}

// Depth is the z of the collider's transform, read at the time of the call. A collider without a
// game object or transform counts as lying at 0.
float ColliderDepth2D(const Collider2D* collider)
{
    Velto::GameObject* gameObject = collider->GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition().z : 0.0F;
}

// Shared test for whether a fixture takes part in a query. Sensors are dropped only when settings
// exist and turn trigger hits off.
bool PassesQueryFilter2D(b2Fixture* fixture, int layerMask, const DepthRange2D& depth)
{
    if (fixture->IsSensor())
    {
        const Physics2DSettings* settings = GetPhysics2DSettingsOrNull();
        if (settings != nullptr && !settings->GetRaycastsHitTriggers())
            return false;
    }
    Collider2D* collider = ColliderOf(fixture);
    if (collider == nullptr)
        return false;
    Velto::GameObject* gameObject = collider->GetGameObject();
    if (gameObject == nullptr)
        return false;
    const uint32_t layer = gameObject->GetLayer();
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined.
    // Layer 3 passes when the mask contains bit 8.
    if (layer >= 32 || (uint32_t(layerMask) & (1U << layer)) == 0)
        return false;
    const float z = ColliderDepth2D(collider);
    // Both ends are inclusive, so equal bounds select exactly that depth.
    return z >= depth.min && z <= depth.max;
}

void Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                                   float maxDepth, DynamicArray<RaycastHit2D>& hits)
{
    hits.Clear();
    if (GetPhysics2DWorld() == nullptr)
        return;
    Raycast2DQuery(start, end, layerMask, DepthRange2D(minDepth, maxDepth), hits).Run();
}

// Turns origin, direction and distance into a segment for LinecastAll. The direction need not be
// normalised; a zero one leaves the end at the origin, so only colliders around the origin can be
// found.
void Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance,
                                  int layerMask, float minDepth, float maxDepth,
                                  DynamicArray<RaycastHit2D>& hits)
{
    hits.Clear();
    const float length = Magnitude(direction);
    const Vector2f unit = length > 0.0F ? direction / length : Vector2f(0.0F, 0.0F);
    const bool infinite = distance == INFINITY;
    Vector2f end = origin + unit * (infinite ? kInfiniteLength : distance);
    const float reach = Magnitude(end - origin);
    // A very large finite distance can overflow when squared inside Magnitude, and a NaN distance
    // gives a NaN reach; both fall back to the long finite segment. An origin that is not finite
    // stays so and is rejected in the query's Run.
    if (!std::isfinite(reach))
        end = origin + unit * kInfiniteLength;
    LinecastAll(origin, end, layerMask, minDepth, maxDepth, hits);
    if (infinite)
        for (RaycastHit2D& hit : hits)
            hit.fraction *= kInfiniteLength;
}

// Finds the colliders that a 3D ray passes through, treating each as a flat figure at its own z. A
// linecast along the ray's XY projection, limited to the depths between its ends, gathers
// candidates; each is then tested at the point where the ray crosses its plane.
void Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction,
                                             float distance, int layerMask, DynamicArray<RaycastHit2D>& hits)
{
    hits.Clear();
    const float length = Magnitude(direction);
    const Vector3f unit = length > 0.0F ? direction / length : Vector3f(0.0F, 0.0F, 0.0F);
    const bool infinite = distance == INFINITY;
    const float reach = infinite ? kInfiniteLength : distance;
    const float scale = infinite ? 1.0F : 1.0F / distance;
    const float z0 = origin.z;
    const float z1 = z0 + unit.z * reach;
    // A ray that stays at one depth crosses no planes. The negated comparison also stops NaN, and
    // a distance of 0 leaves here before its infinite scale is used.
    if (!(std::fabs(z0 - z1) >= 0.000001F))
        return;
    DynamicArray<RaycastHit2D> found(kMemTempAlloc);
    const Vector3f end = origin + unit * reach;
    // z0 may be greater than z1 when the ray points towards lower z; DepthRange2D swaps them.
    LinecastAll(Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), layerMask, z0, z1, found);
    const bool forwards = z1 > z0;
    // The linecast ordered hits by their place on the XY segment. Here they are put in the order
    // in which the ray reaches their planes: rising z when it goes forwards, falling z otherwise.
    std::stable_sort(found.begin(), found.end(),
                     [forwards](const RaycastHit2D& a, const RaycastHit2D& b)
                     {
                         const float za = ColliderDepth2D(a.collider);
                         const float zb = ColliderDepth2D(b.collider);
                         return forwards ? za < zb : za > zb;
                     });
    for (RaycastHit2D& hit : found)
    {
        // Where the ray crosses the collider's plane.
        if (std::fabs(unit.z) < 0.000001F)
            continue;
        // Solves origin.z + unit.z * t = depth. From (0, 0, -10) along (0.6, 0, 0.8), a collider
        // at z = -2 gives t = 8 / 0.8 = 10 and the point (6, 0). The guard above is still needed
        // after the earlier depth check, because a long ray can cover enough depth with a tiny
        // unit.z.
        const float t = (ColliderDepth2D(hit.collider) - origin.z) / unit.z;
        // Planes at the origin's own depth or behind it are not hit.
        if (!(t > 0.0F))
            continue;
        const Vector2f point(origin.x + unit.x * t, origin.y + unit.y * t);
        // Crossing the shape somewhere in projection is not enough: the collider must contain the
        // point at the moment the ray reaches its depth.
        if (!hit.collider->OverlapPoint(point))
            continue;
        hit.point = point;
        hit.distance = hit.fraction = t * scale;
        hits.PushBack(hit);
    }
}

int Physics2DManager::Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                               float maxDepth, RaycastHit2D* hits, int maxHits)
{
    // Leaves before any query is run, so hits is not touched and may have no room at all.
    if (maxHits <= 0)
        return 0;
    DynamicArray<RaycastHit2D> all(kMemTempAlloc);
    LinecastAll(start, end, layerMask, minDepth, maxDepth, all);
    return CopyFirst(all, hits, maxHits);
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance,
                              int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int maxHits)
{
    if (maxHits <= 0)
        return 0;
    DynamicArray<RaycastHit2D> all(kMemTempAlloc);
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, all);
    return CopyFirst(all, hits, maxHits);
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                         int layerMask, RaycastHit2D* hits, int maxHits)
{
    if (maxHits <= 0)
        return 0;
    DynamicArray<RaycastHit2D> all(kMemTempAlloc);
    GetRayIntersectionAll(origin, direction, distance, layerMask, all);
    // The list is in the order the ray crosses the planes, so a short buffer receives the planes
    // crossed first.
    return CopyFirst(all, hits, maxHits);
}

void Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                       DynamicArray<Collider2D*>& colliders)
{
    colliders.Clear();
    if (GetPhysics2DWorld() == nullptr || !IsFinite(point))
        return;
    OverlapPointQuery2D(point, layerMask, DepthRange2D(minDepth, maxDepth), colliders).Run();
}

void Physics2DManager::OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth,
                                        float maxDepth, DynamicArray<Collider2D*>& colliders)
{
    colliders.Clear();
    if (GetPhysics2DWorld() == nullptr || !IsFinite(center) || std::isnan(radius))
        return;
    // A tiny, zero or negative radius is treated as a point, which also means that edges and
    // chains are no longer found.
    if (radius < 0.00001F)
    {
        OverlapPointAll(center, layerMask, minDepth, maxDepth, colliders);
        return;
    }
    // Only positive infinity gets this far, as NaN and negative values were dealt with above; the
    // result stays empty.
    if (!std::isfinite(radius))
        return;
    b2CircleShape circle;
    circle.m_p = ToB2(center);
    circle.m_radius = radius;
    OverlapShapeQuery2D(circle, layerMask, DepthRange2D(minDepth, maxDepth), colliders).Run();
}

void Physics2DManager::OverlapAreaAll(const Vector2f& cornerA, const Vector2f& cornerB, int layerMask,
                                      float minDepth, float maxDepth, DynamicArray<Collider2D*>& colliders)
{
    colliders.Clear();
    if (GetPhysics2DWorld() == nullptr || !IsFinite(cornerA) || !IsFinite(cornerB))
        return;
    // The corners may be any two opposite ones, so they are sorted into a lower and an upper
    // corner first.
    const float minX = std::min(cornerA.x, cornerB.x);
    const float maxX = std::max(cornerA.x, cornerB.x);
    const float minY = std::min(cornerA.y, cornerB.y);
    const float maxY = std::max(cornerA.y, cornerB.y);
    b2PolygonShape area;
    const b2Vec2 vertices[4] = {b2Vec2(minX, minY), b2Vec2(maxX, minY), b2Vec2(maxX, maxY),
                                b2Vec2(minX, maxY)};
    // Box2D aborts on a polygon without area: a flat rectangle is the segment it spans.
    if (maxX - minX > b2_linearSlop && maxY - minY > b2_linearSlop)
    {
        area.Set(vertices, 4);
        // Set leaves Box2D's polygon skin in place, and the overlap test counts it; with it,
        // colliders just outside the rectangle would be reported.
        area.m_radius = 0.0F;
        OverlapShapeQuery2D(area, layerMask, DepthRange2D(minDepth, maxDepth), colliders).Run();
        return;
    }
    b2EdgeShape edge;
    edge.SetTwoSided(vertices[0], vertices[2]);
    // Both sides may be so short that even the diagonal is within the slop, and then a point test
    // answers. Corners (0, 0) and (4, 0) pass this check and are queried as an edge 4 units long.
    if (b2DistanceSquared(vertices[0], vertices[2]) <= b2_linearSlop * b2_linearSlop)
    {
        OverlapPointAll(cornerA, layerMask, minDepth, maxDepth, colliders);
        return;
    }
    OverlapShapeQuery2D(edge, layerMask, DepthRange2D(minDepth, maxDepth), colliders).Run();
}

Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth,
                                           float maxDepth)
{
    DynamicArray<Collider2D*> colliders(kMemTempAlloc);
    OverlapPointAll(point, layerMask, minDepth, maxDepth, colliders);
    return FirstOrNull(colliders);
}

Collider2D* Physics2DManager::OverlapCircle(const Vector2f& center, float radius, int layerMask,
                                            float minDepth, float maxDepth)
{
    DynamicArray<Collider2D*> colliders(kMemTempAlloc);
    OverlapCircleAll(center, radius, layerMask, minDepth, maxDepth, colliders);
    return FirstOrNull(colliders);
}

Collider2D* Physics2DManager::OverlapArea(const Vector2f& cornerA, const Vector2f& cornerB, int layerMask,
                                          float minDepth, float maxDepth)
{
    DynamicArray<Collider2D*> colliders(kMemTempAlloc);
    OverlapAreaAll(cornerA, cornerB, layerMask, minDepth, maxDepth, colliders);
    return FirstOrNull(colliders);
}
