// Shape casts: a circle or a box swept along a segment. Each fixture in the swept box is tested
// with Box2D's time of impact per child; the touching point and normal come from a manifold of
// the two shapes at that time, computed with Box2D's public collide functions.
#include <algorithm>
#include <cmath>

#include <box2d/b2_distance.h>
#include <box2d/b2_time_of_impact.h>

#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DQueries.h"
#include "Runtime/physics2d/Physics2DSettings.h"

namespace
{
// Box2D needs a finite end point, so an infinite cast runs this far instead. RunCast uses the same
// constant to scale the fractions, so both uses must stay in step.
const float kInfiniteLength = 100000.0F;
// A radius or box side has to be larger than this; a cast with a smaller or equal one finds
// nothing.
const float kSmallestCastShape = 0.0001F;

Collider2D* ColliderOf(b2Fixture* fixture)
{
    // The user data holds the collider's address as an integer, so a fixture in this world must
    // carry a Collider2D pointer or zero there.
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// Filled in two stages: ReportFixture stores the fixture and neutral values, then FindTimeOfImpact
// adds the child, the time (0 at the start of the sweep, 1 at its end) and the cast shape's pose
// at that time. MakeHit relies on both.
struct CastCandidate2D
{
    b2Fixture* fixture;
    int child;
    float time;
    Vector2f centre;
    b2Transform castTransform;
};

// The manifold of the cast shape against one child; false when the pair has no collide function.
// `castFirst` tells whether the cast shape is the manifold's first shape.
bool CollideWithChild(const b2Shape& cast, const b2Transform& castTransform, const b2Shape& hit, int child,
                      const b2Transform& hitTransform, b2Manifold& manifold, bool& castFirst)
{
    const bool castIsCircle = cast.GetType() == b2Shape::e_circle;
    const b2CircleShape& castCircle = static_cast<const b2CircleShape&>(cast);
    const b2PolygonShape& castPolygon = static_cast<const b2PolygonShape&>(cast);
    b2EdgeShape edge;
    const b2Shape* target = &hit;
    // A chain has no collide function of its own, so the one segment that was hit is copied into a
    // local edge. The copy is declared outside this block because the switch below still reads it.
    if (hit.GetType() == b2Shape::e_chain)
    {
        static_cast<const b2ChainShape&>(hit).GetChildEdge(&edge, child);
        target = &edge;
    }
    switch (target->GetType())
    {
    case b2Shape::e_circle:
    {
        const b2CircleShape& circle = *static_cast<const b2CircleShape*>(target);
        // Box2D's polygon and circle function takes the polygon first, so a cast box has to lead
        // here. Two circles could go either way; the cast one leads to match.
        castFirst = true;
        if (castIsCircle)
            b2CollideCircles(&manifold, &castCircle, castTransform, &circle, hitTransform);
        else
            b2CollidePolygonAndCircle(&manifold, &castPolygon, castTransform, &circle, hitTransform);
        return true;
    }
    case b2Shape::e_polygon:
    {
        const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(target);
        // The reverse of the case above: a cast circle must come second to the hit polygon, while
        // a cast box leads.
        castFirst = !castIsCircle;
        if (castIsCircle)
            b2CollidePolygonAndCircle(&manifold, &polygon, hitTransform, &castCircle, castTransform);
        else
            b2CollidePolygons(&manifold, &castPolygon, castTransform, &polygon, hitTransform);
        return true;
    }
    case b2Shape::e_edge:
    {
        const b2EdgeShape& segment = *static_cast<const b2EdgeShape*>(target);
        // Both edge functions take the edge first, so the cast shape is second whatever it is.
        castFirst = false;
        if (castIsCircle)
            b2CollideEdgeAndCircle(&manifold, &segment, hitTransform, &castCircle, castTransform);
        else
            b2CollideEdgeAndPolygon(&manifold, &segment, hitTransform, &castPolygon, castTransform);
        return true;
    }
    default:
        return false;
    }
}

// One cast from start to finish. The constructor prepares the sweep, and Run gathers fixtures,
// times them, sorts them and turns them into hits. The shape and the hit list are held by
// reference, so both must outlive the object; RunCast makes it and runs it in one expression.
class Cast2DQuery : public b2QueryCallback
{
public:
    Cast2DQuery(const b2Shape& shape, const Vector2f& origin, const Vector2f& end, float angle, int layerMask,
                const DepthRange2D& depth, DynamicArray<RaycastHit2D>& hits)
        : m_Shape(shape), m_Origin(origin), m_End(end), m_LayerMask(layerMask), m_Depth(depth), m_Hits(hits),
          m_Candidates(kMemTempAlloc)
    {
        m_Start.Set(b2Vec2(origin.x, origin.y), angle);
        m_Finish.Set(b2Vec2(end.x, end.y), angle);
        b2AABB startBox;
        b2AABB endBox;
        m_Shape.ComputeAABB(&startBox, m_Start, 0);
        m_Shape.ComputeAABB(&endBox, m_Finish, 0);
        // The angle is the same at both ends, so every pose between them lies within the union of
        // the two boxes. A circle of radius 1 going from (0, 0) to (10, 0) gives (-1, -1) to (11,
        // 1).
        m_SweptBox.Combine(startBox, endBox);
        // The proxy points at the shape's own vertices instead of copying them. Child 0 is enough,
        // since circles and polygons have one child.
        m_Proxy.Set(&m_Shape, 0);
        // With a zero local centre, c0 and c are the shape's origin at times 0 and 1. Equal angles
        // keep it from turning on the way.
        m_Sweep.localCenter.SetZero();
        m_Sweep.c0.Set(origin.x, origin.y);
        m_Sweep.c.Set(end.x, end.y);
        m_Sweep.a0 = m_Sweep.a = angle;
        m_Sweep.alpha0 = 0.0F;
    }

    // Called by the world for each proxy that overlaps the swept box, so a chain with several
    // segments there is queued several times; MakeHit folds these into one hit. Returning true
    // keeps the query going, also after a fixture that was filtered out.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!PassesQueryFilter2D(fixture, m_LayerMask, m_Depth))
            return true;
        CastCandidate2D candidate;
        candidate.fixture = fixture;
        candidate.centre = Vector2f(0.0F, 0.0F);
        candidate.castTransform.SetIdentity();
        // Stays at -1 unless a child touches, which is how FindTimeOfImpact recognises a miss.
        candidate.child = -1;
        candidate.time = 0.0F;
        m_Candidates.PushBack(candidate);
        return true;
    }

    void Run()
    {
        m_Hits.Clear();
        m_Candidates.Clear();
        GetPhysics2DWorld()->QueryAABB(this, m_SweptBox);

        // Compacts in place. The write index never passes the read index, so no unread candidate
        // is lost: with three candidates and a miss in the middle, the third moves to slot 1 and
        // one entry is popped.
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_Candidates.Size(); ++i)
            if (FindTimeOfImpact(m_Candidates[i]))
                m_Candidates[kept++] = m_Candidates[i];
        while (m_Candidates.Size() > kept)
            m_Candidates.PopBack();
        // Puts the earliest contact first, which CopyFirst depends on when it cuts the list short.
        // Equal times keep the order of the query.
        std::stable_sort(m_Candidates.begin(), m_Candidates.end(),
                         [](const CastCandidate2D& a, const CastCandidate2D& b) { return a.time < b.time; });
        for (const CastCandidate2D& candidate : m_Candidates)
            MakeHit(candidate);
    }

private:
    bool FindTimeOfImpact(CastCandidate2D& candidate)
    {
        const b2Shape* shape = candidate.fixture->GetShape();
        const b2Body* body = candidate.fixture->GetBody();
        // The body is frozen at its present pose by giving both ends of its sweep the same values.
        // A b2Sweep follows the centre of mass, so the local centre must be set too, or the
        // fixture would be tested shifted by that offset.
        b2Sweep still;
        still.localCenter = body->GetLocalCenter();
        still.c0 = still.c = body->GetWorldCenter();
        still.a0 = still.a = body->GetAngle();
        still.alpha0 = 0.0F;
        // Larger than any time in the range 0 to 1, so the first touching child is accepted.
        float best = 1000000.0F;
        for (int child = 0; child < shape->GetChildCount(); ++child)
        {
            b2TOIInput input;
            input.proxyA = m_Proxy;
            input.proxyB.Set(shape, child);
            input.sweepA = m_Sweep;
            input.sweepB = still;
            input.tMax = 1.0F;
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            // A child already overlapping at the start comes back overlapped, not touching.
            if (output.state != b2TOIOutput::e_touching || !(output.t < best))
                continue;
            // Later children must now be strictly earlier to win; on a tie the lower child index
            // stays.
            best = output.t;
            candidate.child = child;
            candidate.time = output.t;
        }
        if (candidate.child < 0)
            return false;
        // Blends the two ends by the time of impact: from (0, 0) to (10, 0) at 0.25 the centre is
        // (2.5, 0).
        const float t = candidate.time;
        candidate.centre = m_Origin * (1.0F - t) + m_End * t;
        candidate.castTransform.Set(b2Vec2(candidate.centre.x, candidate.centre.y), m_Start.q.GetAngle());
        return true;
    }

    void MakeHit(const CastCandidate2D& candidate)
    {
        const b2Shape* shape = candidate.fixture->GetShape();
        const b2Transform& bodyTransform = candidate.fixture->GetBody()->GetTransform();
        b2Manifold manifold;
        manifold.pointCount = 0;
        bool castFirst = false;
        if (!CollideWithChild(m_Shape, candidate.castTransform, *shape, candidate.child, bodyTransform,
                              manifold, castFirst))
            return;
        // Without a contact point there is neither a position nor a normal to report, so the
        // candidate yields no hit.
        if (manifold.pointCount == 0)
            return;
        b2WorldManifold world;
        if (castFirst)
            world.Initialize(&manifold, candidate.castTransform, m_Shape.m_radius, bodyTransform,
                             shape->m_radius);
        else
            world.Initialize(&manifold, bodyTransform, shape->m_radius, candidate.castTransform,
                             m_Shape.m_radius);
        // Always from the hit collider towards the cast shape.
        const float sign = castFirst ? -1.0F : 1.0F;
        RaycastHit2D hit;
        // A manifold can hold two points, as when a box lands flat on a side; the first one stands
        // for the contact.
        hit.point = Vector2f(world.points[0].x, world.points[0].y);
        // Box2D's normal runs from the manifold's first shape to its second. For a cast circle
        // moving right into another circle it is (1, 0), and the sign turns it into (-1, 0).
        hit.normal = Vector2f(world.normal.x * sign, world.normal.y * sign);
        hit.fraction = candidate.time;
        // Measured from the cast's origin to the contact point, not as the way travelled. A circle
        // of radius 1 starting at (0, 0) meets a wall at x = 5 with its centre near 4, yet the
        // distance is about 5.
        hit.distance = candidate.time > 0.0F ? Magnitude(hit.point - m_Origin) : 0.0F;
        hit.centroid = candidate.centre;
        hit.collider = ColliderOf(candidate.fixture);
        // Keeps one hit per collider, the one with the lowest fraction, however many fixtures or
        // chain segments were touched.
        for (RaycastHit2D& known : m_Hits)
        {
            if (known.collider != hit.collider)
                continue;
            if (known.fraction > hit.fraction)
                known = hit;
            return;
        }
        m_Hits.PushBack(hit);
    }

    const b2Shape& m_Shape;
    Vector2f m_Origin;
    Vector2f m_End;
    int m_LayerMask;
    DepthRange2D m_Depth;
    DynamicArray<RaycastHit2D>& m_Hits;
    DynamicArray<CastCandidate2D> m_Candidates;
    b2Transform m_Start;
    b2Transform m_Finish;
    b2AABB m_SweptBox;
    b2DistanceProxy m_Proxy;
    b2Sweep m_Sweep;
};

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The end of a cast, or false when its inputs cannot be cast.
bool CastEnd(const Vector2f& origin, const Vector2f& direction, float distance, Vector2f& end)
{
    const float length = Magnitude(direction);
    // The direction's length does not scale the cast: direction (0, 5) with distance 3 ends 3
    // above the origin. A zero direction gives an end equal to the origin instead of a division by
    // zero.
    const Vector2f unit = length > 0.0F ? direction / length : Vector2f(0.0F, 0.0F);
    end = origin + unit * (distance == INFINITY ? kInfiniteLength : distance);
    // Also rejects a NaN distance, which makes the end NaN.
    return IsFinite(origin) && IsFinite(end);
}

void RunCast(const b2Shape& shape, const Vector2f& origin, const Vector2f& end, float angle, float distance,
             int layerMask, float minDepth, float maxDepth, DynamicArray<RaycastHit2D>& hits)
{
    Cast2DQuery(shape, origin, end, angle, layerMask, DepthRange2D(minDepth, maxDepth), hits).Run();
    // For an infinite cast the fraction is turned into a length: 0.00005 of 100000 becomes 5.
    // Finite casts keep their 0 to 1 range.
    if (distance == INFINITY)
        for (RaycastHit2D& hit : hits)
            hit.fraction *= kInfiniteLength;
}

int CopyFirst(const DynamicArray<RaycastHit2D>& all, RaycastHit2D* hits, int maxHits)
{
    // Five hits with room for two write two and return 2, the earliest ones because the list is
    // sorted.
    const int count = std::min<int>(int(all.Size()), maxHits);
    for (int i = 0; i < count; ++i)
        hits[i] = all[i];
    return count;
}
} // namespace

void Physics2DManager::CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction,
                                     float distance, int layerMask, float minDepth, float maxDepth,
                                     DynamicArray<RaycastHit2D>& hits)
{
    // Cleared before the checks, so rejected input leaves an empty list and not the results of an
    // earlier call.
    hits.Clear();
    Vector2f end;
    // Written as a negated comparison so that a NaN radius fails as well.
    if (GetPhysics2DWorld() == nullptr || !(radius > kSmallestCastShape) || !std::isfinite(radius) ||
        !CastEnd(origin, direction, distance, end))
        return;
    b2CircleShape circle;
    circle.m_p.SetZero();
    circle.m_radius = radius;
    RunCast(circle, origin, end, 0.0F, distance, layerMask, minDepth, maxDepth, hits);
}

void Physics2DManager::BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle,
                                  const Vector2f& direction, float distance, int layerMask, float minDepth,
                                  float maxDepth, DynamicArray<RaycastHit2D>& hits)
{
    hits.Clear();
    Vector2f end;
    if (GetPhysics2DWorld() == nullptr || !(size.x > kSmallestCastShape) || !(size.y > kSmallestCastShape) ||
        !IsFinite(size) || !std::isfinite(angle) || !CastEnd(origin, direction, distance, end))
        return;
    b2PolygonShape box;
    // SetAsBox takes half extents: a size of (2, 1) becomes 1 and 0.5.
    box.SetAsBox(0.5F * size.x, 0.5F * size.y);
    // Replaces the radius given by the shape's constructor. The swept box, the proxy and the
    // contact point all use it, so it has to be set before RunCast.
    box.m_radius = GetPhysics2DTuning().polygonRadius;
    RunCast(box, origin, end, angle * kDegreesToRadians2D, distance, layerMask, minDepth, maxDepth, hits);
}

int Physics2DManager::CircleCast(const Vector2f& origin, float radius, const Vector2f& direction,
                                 float distance, int layerMask, float minDepth, float maxDepth,
                                 RaycastHit2D* hits, int maxHits)
{
    // Returns before the output pointer is touched.
    if (maxHits <= 0)
        return 0;
    DynamicArray<RaycastHit2D> all(kMemTempAlloc);
    CircleCastAll(origin, radius, direction, distance, layerMask, minDepth, maxDepth, all);
    return CopyFirst(all, hits, maxHits);
}

int Physics2DManager::BoxCast(const Vector2f& origin, const Vector2f& size, float angle,
                              const Vector2f& direction, float distance, int layerMask, float minDepth,
                              float maxDepth, RaycastHit2D* hits, int maxHits)
{
    if (maxHits <= 0)
        return 0;
    // The full result is gathered first and then cut. Stopping the query after maxHits fixtures
    // could drop the earliest contact, as fixtures are not reported in order of time.
    DynamicArray<RaycastHit2D> all(kMemTempAlloc);
    BoxCastAll(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, all);
    return CopyFirst(all, hits, maxHits);
}
