// Scene queries: rays, capsule sweeps and overlaps, tested per compound child so that groups,
// flags and static/dynamic filters apply to each kit shape.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
namespace
{
// Three independent filters: the actor's kind must be set in shapesType, the shape's group bit
// must be set in activeGroups, and a ray query also skips shapes that opted out of raycasting.
// Groups index a 32-bit mask, so a group has to stay below 32 for the shift to be defined. Group
// 3, for example, needs bit 8 of the mask.
bool ShapePasses(const NxShape& shape, int shapesType, uint32_t activeGroups, bool forRays)
{
    const bool dynamic = shape.getActor().isDynamic();
    // Static and dynamic are tested as separate bits, so a mask with neither lets nothing through.
    if (dynamic ? (shapesType & NX_DYNAMIC_SHAPES) == 0 : (shapesType & NX_STATIC_SHAPES) == 0)
        return false;
    if ((activeGroups & (1u << shape.getGroup())) == 0)
        return false;
    return !forRays || (shape.getFlags() & NX_SF_DISABLE_RAYCASTING) == 0;
}

// Each shape of the broadphase's candidate actors that passes the filters, with its world bounds,
// until the visit returns false.
template <class Visit>
void ForEachPassingShape(std::vector<NxActor*>& actors, int shapesType, uint32_t activeGroups, bool forRays,
                         Visit visit)
{
    // The broadphase can report an actor once per overlapping node.
    std::sort(actors.begin(), actors.end());
    // unique drops adjacent repeats only, which is why the sort comes first. The order is by
    // address and says nothing about distance, so callers that want the nearest hit compare, and
    // callers that want a sequence sort afterwards.
    actors.erase(std::unique(actors.begin(), actors.end()), actors.end());
    for (NxActor* actor : actors)
    {
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
        {
            NxShape& shape = *actor->getShapes()[i];
            if (!ShapePasses(shape, shapesType, activeGroups, forRays))
                continue;
            btVector3 slo, shi;
            // The broadphase knows whole actors. Bounding the child by itself lets the visitor
            // reject parts of a compound that lie away from the query.
            shape.getBulletShape()->getAabb(ChildWorldTransform(shape), slo, shi);
            // Leaves both loops at once, so a visitor that has its answer spares the remaining
            // actors too.
            if (!visit(shape, slo, shi))
                return;
        }
    }
}

// Every kit shape whose world bounds touch [lo, hi] and that passes the filters.
template <class Visit>
void ForEachCandidate(const NxScene& scene, const btVector3& lo, const btVector3& hi, int shapesType,
                      uint32_t activeGroups, bool forRays, Visit visit)
{
    AabbActorCollector collector;
    scene.getData().world.getBroadphase()->aabbTest(lo, hi, collector);
    // A shape whose own box misses [lo, hi] yields true, meaning skip it and go on. The walk ends
    // early only when visit itself returns false.
    ForEachPassingShape(collector.actors, shapesType, activeGroups, forRays,
                        [&](NxShape& shape, const btVector3& slo, const btVector3& shi)
                        { return !TestAabbAgainstAabb2(lo, hi, slo, shi) || visit(shape); });
}

// Candidate actors whose broadphase bounds the segment passes through.
struct RayCandidateCollector : btBroadphaseRayCallback
{
    // Borrowed from the caller, so the list must outlive the collector.
    std::vector<NxActor*>& actors;
    RayCandidateCollector(const btVector3& from, const btVector3& to, std::vector<NxActor*>& list)
        : actors(list)
    {
        // Bullet's tree walk wants a unit direction with the length kept apart in m_lambda_max.
        // From (0, 0, 0) to (0, -10, 0) the direction is (0, -1, 0), the inverse (large, -1,
        // large), the signs (0, 1, 0) and the limit 10.
        btVector3 direction = to - from;
        const float length = direction.length();
        // A segment of no length keeps its zero direction instead of dividing by zero; the loop
        // below then gives large inverses on all three axes.
        if (length > 0.0F)
            direction /= length;
        for (int i = 0; i < 3; ++i)
        {
            // A zero component stands for a ray parallel to that pair of box planes. The large
            // finite value replaces the infinity that the division would give.
            m_rayDirectionInverse[i] = direction[i] == 0.0F ? float(BT_LARGE_FLOAT) : 1.0F / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0F ? 1u : 0u;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override { return CollectProxyActor(proxy, actors); }
};

// Every kit shape whose world bounds the segment passes through and that passes the filters.
template <class Visit>
void ForEachRayCandidate(const NxScene& scene, const btVector3& from, const btVector3& to, int shapesType,
                         uint32_t activeGroups, Visit visit)
{
    // The thread's list keeps its capacity from one query to the next (no allocation per ray); a
    // query made from inside a visit gets a list of its own.
    thread_local std::vector<NxActor*> s_Actors;
    // Marks the thread's list as taken while a query on this thread is walking it. Without it a
    // nested query would clear the list under the outer loop.
    thread_local bool s_InUse = false;
    std::vector<NxActor*> own;
    std::vector<NxActor*>& actors = s_InUse ? own : s_Actors;
    actors.clear();
    // Puts the flag back on every way out, including an exception thrown by the visitor.
    struct Hold
    {
        bool& flag;
        // The value on entry, not simply false: a nested query finds true and must leave true
        // behind, because the outer query is still using the shared list.
        bool was;
        ~Hold() { flag = was; }
    } hold{s_InUse, s_InUse};
    // Has to follow the construction of hold, which copies the old value. Set earlier, the flag
    // would be saved as true and the shared list would stay taken for good.
    s_InUse = true;
    RayCandidateCollector collector(from, to, actors);
    // rayTest is not a const member of Bullet's broadphase, hence the cast on the const scene
    // data.
    const_cast<btDbvtBroadphase&>(scene.getData().broadphase).rayTest(from, to, collector);
    const btVector3 delta = to - from;
    ForEachPassingShape(collector.actors, shapesType, activeGroups, true,
                        [&](NxShape& shape, const btVector3& slo, const btVector3& shi)
                        {
                            // Slab test on the segment's own fraction: [enter, exit] is the part
                            // still inside all the axes seen so far, and an empty interval is a
                            // miss. From x = 0 to x = 10 with a box spanning 2 to 4, the x axis
                            // narrows [0, 1] to [0.2, 0.4].
                            float enter = 0.0F, exit = 1.0F;
                            bool crosses = true;
                            for (int axis = 0; axis < 3 && crosses; ++axis)
                            {
                                // Hardly any movement along this axis, so dividing by it is
                                // useless. The segment then either lies between the two planes for
                                // its whole length or misses the box.
                                if (std::fabs(delta[axis]) < 1e-20F)
                                {
                                    crosses = from[axis] >= slo[axis] && from[axis] <= shi[axis];
                                    continue;
                                }
                                float t0 = (slo[axis] - from[axis]) / delta[axis];
                                float t1 = (shi[axis] - from[axis]) / delta[axis];
                                // Travel in the negative direction meets the upper plane first.
                                if (t0 > t1)
                                    std::swap(t0, t1);
                                enter = std::max(enter, t0);
                                exit = std::min(exit, t1);
                                crosses = enter <= exit;
                            }
                            return !crosses || visit(shape);
                        });
}

// A finite ray length that reaches past everything in the scene: beyond the broadphase's bounds.
float ClampRayLength(const NxScene& scene, const btVector3& origin, float maxDist)
{
    // Ordinary lengths pass through unchanged, negative ones included. A NaN fails this comparison
    // and also comes out of the final min as NaN, so callers that care have to test the result.
    if (maxDist < 1.0e7F)
        return maxDist;
    // The starting value keeps the result positive in a scene with empty trees: 1 * 2 + 1 gives a
    // length of 3.
    float reach = 1.0F;
    const btDbvtBroadphase& broadphase = scene.getData().broadphase;
    for (const btDbvt& set : broadphase.m_sets)
    {
        if (set.m_root == nullptr)
            continue;
        // The root volume encloses the whole tree, so its corners are enough and the leaves need
        // no visit.
        const btVector3 lo = set.m_root->volume.Mins(), hi = set.m_root->volume.Maxs();
        // The three low bits of c choose low or high per axis; c = 5 gives high x, low y, high z.
        for (int c = 0; c < 8; ++c)
        {
            const btVector3 corner((c & 1) ? hi.x() : lo.x(), (c & 2) ? hi.y() : lo.y(),
                                   (c & 4) ? hi.z() : lo.z());
            reach = std::max(reach, (corner - origin).length());
        }
    }
    // Twice the farthest corner distance plus one is well past the bounds while staying small
    // enough for usable float fractions. A farthest corner at 100 turns a huge maxDist into 201.
    // The length counts in units of the ray's direction, which is therefore expected to be a unit
    // vector.
    return std::min(maxDist, reach * 2.0F + 1.0F);
}

// Keeps the normal and triangle index of the latest hit Bullet reports. Lowering
// m_closestHitFraction makes Bullet pass over farther hits, so the latest is also the nearest.
struct SingleRayResult : btCollisionWorld::RayResultCallback
{
    btVector3 normal;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        m_closestHitFraction = result.m_hitFraction;
        // hasHit() looks at this pointer; left unset, a hit would read as a miss.
        m_collisionObject = result.m_collisionObject;
        // Stored in whatever space Bullet supplied. RayAgainstShape does the rotation for meshes.
        normal = result.m_hitNormalLocal;
        (void)normalInWorldSpace;
        // The shape info is null for a plain convex shape, and -1 then stands for no triangle.
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
};

// Barycentric (u, v) of a local point on triangle `index` of the mesh.
void TriangleBarycentric(const NxTriangleMesh& mesh, uint32_t index, const btVector3& p, float& u, float& v)
{
    const std::vector<float>& points = mesh.getPoints();
    const std::vector<uint32_t>& tris = mesh.getTriangles();
    u = v = 0.0F;
    // An index past the triangle list leaves u and v at zero. The widening to size_t keeps the
    // multiplication from wrapping on a large index.
    if (size_t(index) * 3 + 2 >= tris.size())
        return;
    auto at = [&](uint32_t i) { return btVector3(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]); };
    const btVector3 a = at(tris[index * 3]), b = at(tris[index * 3 + 1]), c = at(tris[index * 3 + 2]);
    const btVector3 e1 = b - a, e2 = c - a, d = p - a;
    // Solves p = a + u * e1 + v * e2 by least squares, so a point slightly off the plane still
    // works. With a = (0, 0, 0), b = (2, 0, 0), c = (0, 4, 0) and p = (1, 1, 0), the dots are 4,
    // 0, 16, 2 and 4, the denominator is 64, u = 0.5 and v = 0.25.
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), d31 = d.dot(e1), d32 = d.dot(e2);
    const float denominator = d11 * d22 - d12 * d12;
    // Edges that are parallel or of no length span no area and have no unique solution; u and v
    // stay zero.
    if (std::fabs(denominator) < 1e-20F)
        return;
    u = (d22 * d31 - d12 * d32) / denominator;
    v = (d11 * d32 - d12 * d31) / denominator;
}

// The first entry of the segment from + t (to - from), t in [0, 1], into a shape centred at the
// origin of its own space: the fraction and the outward normal there. A segment that starts
// inside never enters: the shape is not hit, as Bullet's casts have it.
bool RayBox(const btVector3& from, const btVector3& to, const btVector3& half, float& t, btVector3& normal)
{
    const btVector3 delta = to - from;
    float enter = 0.0F, exit = 1.0F;
    // Stays -1 until some face is crossed after the start, which is how a start inside the box is
    // recognised at the end.
    int axis = -1;
    float sign = 0.0F;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(delta[i]) < 1e-20F)
        {
            if (from[i] < -half[i] || from[i] > half[i])
                return false;
            continue;
        }
        float t0 = (-half[i] - from[i]) / delta[i];
        float t1 = (half[i] - from[i]) / delta[i];
        // The lower face is met first by default and its outward normal is negative. After a swap
        // the upper face comes first and the sign turns positive. With half = 1, going from x = 3
        // to x = -1 gives 1 and 0.5, swapped to an entry at 0.5 with normal +x.
        float s = -1.0F;
        if (t0 > t1)
        {
            std::swap(t0, t1);
            s = 1.0F;
        }
        // The last slab to be entered decides the face. The comparison is strict, so a start
        // exactly on a face (t0 = 0) is no entry, and on an edge the lower axis index wins.
        if (t0 > enter)
        {
            enter = t0;
            axis = i;
            sign = s;
        }
        // exit begins at 1, so this also rejects a box that lies beyond the end of the segment.
        exit = std::min(exit, t1);
        if (enter > exit)
            return false;
    }
    if (axis < 0)
        return false;
    t = enter;
    normal = btVector3(0, 0, 0);
    normal[axis] = sign;
    return true;
}

// Against a sphere of the radius about centre: the smaller root. In double precision, as the
// roots of a long segment lose their digits in single.
bool RaySphere(const btVector3& from, const btVector3& to, const btVector3& centre, float radius, float& t,
               btVector3& normal)
{
    // Operands are widened before the subtraction, so the difference itself is not rounded to
    // single precision.
    const double d[3] = {double(to.x()) - from.x(), double(to.y()) - from.y(), double(to.z()) - from.z()};
    const double o[3] = {double(from.x()) - centre.x(), double(from.y()) - centre.y(),
                         double(from.z()) - centre.z()};
    // Squared distance of the start from the centre less the squared radius: zero or less means on
    // or inside the sphere, where nothing is entered.
    const double c = o[0] * o[0] + o[1] * o[1] + o[2] * o[2] - double(radius) * radius;
    if (c <= 0.0)
        return false;
    const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double b = o[0] * d[0] + o[1] * d[1] + o[2] * d[2];
    const double discriminant = b * b - a * c;
    // In turn: a segment of no length, one that does not approach the centre, and a line that
    // passes wide. They must come before the square root and the division below.
    if (a <= 0.0 || b >= 0.0 || discriminant < 0.0)
        return false;
    // From (5, 0, 0) to (-5, 0, 0) against radius 1 at the origin: a = 100, b = -50, c = 24, the
    // discriminant is 100 and the root (50 - 10) / 100 = 0.4, which is x = 1. With b negative and
    // c positive the root cannot be negative, so only the far end needs a check.
    const double root = (-b - std::sqrt(discriminant)) / a;
    if (root > 1.0)
        return false;
    t = float(root);
    // Points from the centre to the hit and is as long as the radius; RayAgainstShape normalizes
    // it.
    normal = btVector3(float(o[0] + d[0] * root), float(o[1] + d[1] * root), float(o[2] + d[2] * root));
    return true;
}

// Against a capsule along the y axis: the side of its cylinder and its two end spheres.
bool RayCapsule(const btVector3& from, const btVector3& to, float radius, float halfHeight, float& t,
                btVector3& normal)
{
    const double d[3] = {double(to.x()) - from.x(), double(to.y()) - from.y(), double(to.z()) - from.z()};
    const double o[3] = {from.x(), from.y(), from.z()};
    const double r2 = double(radius) * radius;
    // Measured in the xz plane only, so it tells whether the start is outside the endless cylinder
    // around the axis, at whatever height.
    const double c = o[0] * o[0] + o[2] * o[2] - r2;
    // Inside the capsule, nothing is entered.
    const double nearest = std::max(-double(halfHeight), std::min(double(halfHeight), o[1]));
    // Adding the height beyond the axis segment gives the true distance to the capsule. The test
    // is needed because an end sphere could otherwise be entered from within: with radius 1 and
    // half height 2, a segment from the origin to (0, 5, 0) would hit the upper sphere at y = 1, t
    // = 0.2.
    if (c + (o[1] - nearest) * (o[1] - nearest) <= 0.0)
        return false;
    bool found = false;
    const double a = d[0] * d[0] + d[2] * d[2];
    // A segment parallel to the axis, or one starting within the endless cylinder above or below
    // the capsule, cannot enter through the side and is left to the end spheres.
    if (a > 0.0 && c > 0.0)
    {
        const double b = o[0] * d[0] + o[2] * d[2];
        const double discriminant = b * b - a * c;
        if (b < 0.0 && discriminant >= 0.0)
        {
            const double side = (-b - std::sqrt(discriminant)) / a;
            const double y = o[1] + d[1] * side;
            // The equation solved is for an endless cylinder, so a hit counts only between the two
            // sphere centres.
            if (side <= 1.0 && std::fabs(y) <= halfHeight)
            {
                t = float(side);
                normal = btVector3(float(o[0] + d[0] * side), 0.0F, float(o[2] + d[2] * side));
                found = true;
            }
        }
    }
    // Cylinder and spheres together make up the capsule, so the smallest entry among them is the
    // entry into the whole.
    for (float end : {-halfHeight, halfHeight})
    {
        float cap = 0.0F;
        btVector3 capNormal;
        if (RaySphere(from, to, btVector3(0.0F, end, 0.0F), radius, cap, capNormal) && (!found || cap < t))
        {
            t = cap;
            normal = capNormal;
            found = true;
        }
    }
    return found;
}

// Boxes, spheres and capsules are solved exactly; other convex shapes by Bullet's GJK cast, which
// converges on the surface, and triangle meshes by their own triangle test.
bool RayPrimitive(const NxShape& shape, const btTransform& childWorld, const btVector3& from,
                  const btVector3& to, float& t, btVector3& normal)
{
    // Moving both ends into the child's space leaves the fraction along the segment unchanged, so
    // t needs no conversion back.
    const btVector3 localFrom = childWorld.invXform(from), localTo = childWorld.invXform(to);
    btVector3 localNormal;
    bool found = false;
    switch (shape.getBulletShape()->getShapeType())
    {
    case BOX_SHAPE_PROXYTYPE:
        // The extents with margin are the full box, since Bullet keeps its inner extents shrunk by
        // the margin.
        found = RayBox(localFrom, localTo,
                       static_cast<const btBoxShape*>(shape.getBulletShape())->getHalfExtentsWithMargin(), t,
                       localNormal);
        break;
    case SPHERE_SHAPE_PROXYTYPE:
        found =
            RaySphere(localFrom, localTo, btVector3(0, 0, 0),
                      static_cast<const btSphereShape*>(shape.getBulletShape())->getRadius(), t, localNormal);
        break;
    case CAPSULE_SHAPE_PROXYTYPE:
    {
        const btCapsuleShape* capsule = static_cast<const btCapsuleShape*>(shape.getBulletShape());
        found =
            RayCapsule(localFrom, localTo, capsule->getRadius(), capsule->getHalfHeight(), t, localNormal);
        break;
    }
    // The cases here and the list in IsPrimitive have to agree: a type added there without a case
    // here would count as a miss for every ray.
    default:
        return false;
    }
    // The basis alone, since a direction must not pick up the translation.
    if (found)
        normal = childWorld.getBasis() * localNormal;
    return found;
}

// Chooses between the exact solvers of RayPrimitive and Bullet's own ray test in RayAgainstShape.
bool IsPrimitive(const NxShape& shape)
{
    const int type = shape.getBulletShape()->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// Common end of all the ray queries. hit is written only when true is returned, so callers can
// pass storage whose old contents matter. length must be the distance between from and to for the
// reported distance to be right.
bool RayAgainstShape(const NxShape& shape, const btVector3& from, const btVector3& to, float length,
                     NxRaycastHit& hit)
{
    const btTransform childWorld = ChildWorldTransform(shape);
    float fraction = 0.0F;
    btVector3 normal;
    int triangle = -1;
    if (IsPrimitive(shape))
    {
        if (!RayPrimitive(shape, childWorld, from, to, fraction, normal))
            return false;
    }
    else
    {
        SingleRayResult result;
        // Without this flag Bullet would use its sub-simplex cast for convex shapes.
        result.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        btCollisionWorld::rayTestSingle(
            btTransform(btMatrix3x3::getIdentity(), from), btTransform(btMatrix3x3::getIdentity(), to),
            shape.getActor().getBulletBody(), shape.getBulletShape(), childWorld, result);
        if (!result.hasHit())
            return false;
        fraction = result.m_closestHitFraction;
        normal = result.normal;
        triangle = result.triangle;
        // Triangle meshes answer in the child's space; convex shapes already in world space.
        if (shape.getType() == NX_SHAPE_MESH)
            normal = childWorld.getBasis() * normal;
    }
    const btVector3 point = from.lerp(to, fraction);
    // A zero normal is left alone, as normalizing it would divide by zero.
    if (normal.length2() > 0.0F)
        normal.normalize();
    // The reported normal faces back toward the start of the ray: one travelling along +z gets a
    // normal with no positive z on a surface square to it, whichever way the triangle is wound.
    if (normal.dot(to - from) > 0.0F)
        normal = -normal;
    hit.shape = const_cast<NxShape*>(&shape);
    hit.worldImpact = FromBt(point);
    hit.worldNormal = FromBt(normal);
    hit.distance = fraction * length;
    // Zero is ambiguous: it means triangle 0 of a mesh or a shape without triangles. The type of
    // the shape tells them apart.
    hit.faceID = hit.internalFaceID = triangle >= 0 ? uint32_t(triangle) : 0;
    hit.u = hit.v = 0.0F;
    hit.materialIndex = shape.getMaterial();
    // The mesh stores its points in the child's space, so the impact is taken back there before
    // the weights are worked out.
    if (shape.getType() == NX_SHAPE_MESH && triangle >= 0 && shape.getTriangleMesh() != nullptr)
        TriangleBarycentric(*shape.getTriangleMesh(), uint32_t(triangle), childWorld.invXform(point), hit.u,
                            hit.v);
    return true;
}

// A temporary object for exact pair tests.
struct PairProbe : btCollisionWorld::ContactResultCallback
{
    bool touching = false;
    btVector3 point;
    btScalar addSingleResult(btManifoldPoint& contact, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // Bullet can also report pairs that are near but still apart, with a positive distance;
        // those do not count as touching.
        if (contact.getDistance() <= 0.0F)
        {
            touching = true;
            // With several touching contacts the last one reported is kept, so the point is one of
            // the contacts and not necessarily the deepest.
            point = contact.getPositionWorldOnB();
        }
        return 0.0F;
    }
};

// Wraps both shapes in temporary collision objects that are not added to the world, so the query
// leaves the scene's contents alone. point is written only on a touch.
bool ShapeOverlaps(const NxScene& scene, btCollisionShape& query, const btTransform& queryPose,
                   const NxShape& shape, btVector3* point = nullptr)
{
    btCollisionObject a, b;
    a.setCollisionShape(&query);
    a.setWorldTransform(queryPose);
    b.setCollisionShape(shape.getBulletShape());
    b.setWorldTransform(ChildWorldTransform(shape));
    PairProbe probe;
    scene.getData().world.contactPairTest(&a, &b, probe);
    if (probe.touching && point != nullptr)
        *point = probe.point;
    return probe.touching;
}

// The closest convex hit, and the mesh triangle it touched.
struct SweepResult : btCollisionWorld::ClosestConvexResultCallback
{
    int triangle = -1;
    SweepResult(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // Bullet offers hits no farther than the closest so far, so this index belongs to the same
        // hit that the base class stores.
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Turns two end centres into the pose of a y-aligned Bullet capsule. height is the distance
// between the centres without the round ends, as btCapsuleShape expects: p0 = (0, 0, 0) and p1 =
// (0, 4, 0) give height 4 and an origin at (0, 2, 0).
btTransform CapsulePose(const NxCapsule& capsule, float& height)
{
    const btVector3 p0 = ToBt(capsule.p0), p1 = ToBt(capsule.p1);
    const btVector3 axis = p1 - p0;
    height = axis.length();
    btQuaternion rotation = btQuaternion::getIdentity();
    // When the ends coincide there is no axis to normalize; the capsule is then a sphere and any
    // rotation serves.
    if (height > 1e-6F)
        rotation = shortestArcQuat(btVector3(0, 1, 0), axis / height);
    return btTransform(rotation, (p0 + p1) * 0.5F);
}
} // namespace

bool ShapesOverlap(const NxShape& a, const NxShape& b)
{
    return ShapeOverlaps(a.getActor().getScene(), *a.getBulletShape(), ChildWorldTransform(a), b);
}

uint32_t NxActor::linearSweep(const NxVec3& motion, uint32_t flags, uint32_t maxHits,
                              NxSweepQueryHit* hits) const
{
    if (hits == nullptr || maxHits == 0 || !m_Dynamic)
        return 0;
    // These bits go on to ShapePasses, which reads them as NX_STATIC_SHAPES and NX_DYNAMIC_SHAPES,
    // so the two sets of constants must keep the same values.
    const int shapesType = int(flags & (NX_SF_STATICS | NX_SF_DYNAMICS));
    btVector3 direction = ToBt(motion);
    if (direction.length2() > 0.0F)
        direction.normalize();
    std::vector<NxSweepQueryHit> found;
    for (const NxShape* own : m_Shapes)
    {
        // The convexity test also guards the cast below, and Bullet sweeps convex shapes only.
        if ((own->getFlags() & NX_TRIGGER_ENABLE) != 0 || !own->getBulletShape()->isConvex())
            continue;
        btConvexShape& shape = *static_cast<btConvexShape*>(own->getBulletShape());
        const btTransform start = ChildWorldTransform(*own);
        btTransform end = start;
        end.setOrigin(start.getOrigin() + ToBt(motion));
        btVector3 lo, hi, elo, ehi;
        // The motion is a pure translation, so the box around the start and end boxes covers all
        // positions between them.
        shape.getAabb(start, lo, hi);
        shape.getAabb(end, elo, ehi);
        lo.setMin(elo);
        hi.setMax(ehi);
        // All group bits are set: this sweep does not filter by group.
        ForEachCandidate(
            *m_Scene, lo, hi, shapesType, 0xFFFFFFFFu, false,
            [&](NxShape& other)
            {
                if (&other.getActor() == this || (other.getFlags() & NX_TRIGGER_ENABLE) != 0)
                    return true;
                btCollisionWorld::ClosestConvexResultCallback result(start.getOrigin(), end.getOrigin());
                btCollisionWorld::objectQuerySingle(&shape, start, end, other.getActor().getBulletBody(),
                                                    other.getBulletShape(), ChildWorldTransform(other),
                                                    result, 0.0F);
                if (result.hasHit())
                {
                    NxSweepQueryHit hit;
                    hit.t = result.m_closestHitFraction;
                    hit.hitShape = &other;
                    hit.point = FromBt(result.m_hitPointWorld);
                    hit.normal = FromBt(result.m_hitNormalWorld);
                    found.push_back(hit);
                }
                return true;
            });
    }
    // The sort must precede the pass below, which keeps the first entry it meets for a shape.
    std::stable_sort(found.begin(), found.end(),
                     [](const NxSweepQueryHit& a, const NxSweepQueryHit& b) { return a.t < b.t; });
    // One hit per other shape: the earliest.
    std::vector<NxSweepQueryHit> unique;
    // Several shapes of this actor can hit the same target. Hits X at 0.5, X at 0.2 and Y at 0.3
    // sort to X 0.2, Y 0.3, X 0.5, and the last is dropped.
    for (const NxSweepQueryHit& hit : found)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const NxSweepQueryHit& kept) { return kept.hitShape == hit.hitShape; }))
            unique.push_back(hit);
    const uint32_t limit = (flags & NX_SF_ALL_HITS) ? maxHits : 1u;
    const uint32_t count = std::min<uint32_t>(limit, uint32_t(unique.size()));
    std::copy(unique.begin(), unique.begin() + count, hits);
    return count;
}

NxShape* WheelRaycast(const NxScene& scene, const NxShape& wheel, const btVector3& from, const btVector3& dir,
                      float length, NxRaycastHit& hit)
{
    const btVector3 to = from + dir * length;
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    // Builds a group mask from the scene's collision table, so the wheel meets the groups its own
    // group collides with. Flags set for groups 0 and 3 alone give 1 + 8 = 9.
    uint32_t groups = 0;
    for (uint16_t g = 0; g < 32; ++g)
        if (scene.getGroupCollisionFlag(wheel.getGroup(), g))
            groups |= 1u << g;
    bool found = false;
    // forRays is false here, so a shape with NX_SF_DISABLE_RAYCASTING still carries a wheel.
    ForEachCandidate(scene, lo, hi, NX_ALL_SHAPES, groups, false,
                     [&](NxShape& shape)
                     {
                         // Not the own car, not triggers, not other wheels.
                         if (&shape.getActor() == &wheel.getActor() ||
                             (shape.getFlags() & NX_TRIGGER_ENABLE) != 0 ||
                             shape.getType() == NX_SHAPE_WHEEL ||
                             scene.getData().ignoredPairs.count(ShapePair(&shape, &wheel)) != 0)
                             return true;
                         NxRaycastHit candidate;
                         // The found test comes first because hit.distance has no meaning until a
                         // candidate has been stored.
                         if (RayAgainstShape(shape, from, to, length, candidate) &&
                             (!found || candidate.distance < hit.distance))
                         {
                             hit = candidate;
                             found = true;
                         }
                         return true;
                     });
    return found ? hit.shape : nullptr;
}

// Tests this one shape directly: group, type and raycast flag filters play no part, and the two
// unnamed parameters are ignored.
bool NxShape::raycast(const NxRay& ray, float maxDist, uint32_t, NxRaycastHit& hit, bool) const
{
    const btVector3 from = ToBt(ray.orig);
    const float length = ClampRayLength(m_Actor->getScene(), from, maxDist);
    return RayAgainstShape(*this, from, from + ToBt(ray.dir) * length, length, hit);
}

NxShape* NxScene::raycastClosestShape(const NxRay& ray, int shapesType, NxRaycastHit& hit,
                                      uint32_t activeGroups, float maxDist) const
{
    const btVector3 from = ToBt(ray.orig);
    const float length = ClampRayLength(*this, from, maxDist);
    // Written as a negated comparison so that NaN is refused along with negative lengths.
    if (!(length >= 0.0F))
        return nullptr;
    const btVector3 to = from + ToBt(ray.dir) * length;
    // Collected apart from hit, so the caller's record stays untouched when nothing is found.
    NxRaycastHit best;
    bool found = false;
    ForEachRayCandidate(*this, from, to, shapesType, activeGroups,
                        [&](NxShape& shape)
                        {
                            NxRaycastHit candidate;
                            if (RayAgainstShape(shape, from, to, length, candidate) &&
                                (!found || candidate.distance < best.distance))
                            {
                                best = candidate;
                                found = true;
                            }
                            return true;
                        });
    if (!found)
        return nullptr;
    hit = best;
    return hit.shape;
}

bool NxScene::raycastAnyShape(const NxRay& ray, int shapesType, uint32_t activeGroups, float maxDist) const
{
    const btVector3 from = ToBt(ray.orig);
    const float length = ClampRayLength(*this, from, maxDist);
    const btVector3 to = from + ToBt(ray.dir) * length;
    bool found = false;
    ForEachRayCandidate(*this, from, to, shapesType, activeGroups,
                        [&](NxShape& shape)
                        {
                            NxRaycastHit candidate;
                            // Plain assignment is enough, since the walk stops at the first true
                            // and nothing can overwrite it.
                            found = RayAgainstShape(shape, from, to, length, candidate);
                            return !found;
                        });
    return found;
}

uint32_t NxScene::raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, int shapesType,
                                   uint32_t activeGroups, float maxDist) const
{
    const btVector3 from = ToBt(ray.orig);
    const float length = ClampRayLength(*this, from, maxDist);
    const btVector3 to = from + ToBt(ray.dir) * length;
    // Hits are gathered before any is reported. That allows sorting by distance, and the user's
    // callback runs after the walk is over, when the thread's candidate list is free again.
    std::vector<NxRaycastHit> hits;
    ForEachRayCandidate(*this, from, to, shapesType, activeGroups,
                        [&](NxShape& shape)
                        {
                            NxRaycastHit candidate;
                            if (RayAgainstShape(shape, from, to, length, candidate))
                                hits.push_back(candidate);
                            return true;
                        });
    std::stable_sort(hits.begin(), hits.end(),
                     [](const NxRaycastHit& a, const NxRaycastHit& b) { return a.distance < b.distance; });
    uint32_t count = 0;
    for (const NxRaycastHit& hit : hits)
    {
        // The hit that makes the report stop is counted too: with three hits and a false on the
        // second, the result is 2.
        ++count;
        if (!report.onHit(hit))
            break;
    }
    return count;
}

uint32_t NxScene::linearCapsuleSweep(const NxCapsule& capsule, const NxVec3& motion, uint32_t flags,
                                     uint32_t activeGroups, uint32_t maxHits, NxSweepQueryHit* hits,
                                     const NxActor* ignored) const
{
    // The negated comparison turns away a NaN radius as well as zero and negative ones.
    if (hits == nullptr || maxHits == 0 || !(capsule.radius > 0.0F))
        return 0;
    float height = 0.0F;
    // Must run before the shape is built, because it fills in height.
    const btTransform start = CapsulePose(capsule, height);
    btCapsuleShape shape(capsule.radius, height);
    btTransform end = start;
    end.setOrigin(start.getOrigin() + ToBt(motion));
    btVector3 lo, hi, elo, ehi;
    shape.getAabb(start, lo, hi);
    shape.getAabb(end, elo, ehi);
    lo.setMin(elo);
    hi.setMax(ehi);
    const int shapesType = int(flags & (NX_SF_STATICS | NX_SF_DYNAMICS));
    btVector3 direction = ToBt(motion);
    if (direction.length2() > 0.0F)
        direction.normalize();
    std::vector<NxSweepQueryHit> found;
    ForEachCandidate(*this, lo, hi, shapesType, activeGroups, false,
                     [&](NxShape& other)
                     {
                         // Triggers are left out only when an ignored actor is given; a sweep
                         // without one reports them.
                         if (&other.getActor() == ignored ||
                             (ignored != nullptr && (other.getFlags() & NX_TRIGGER_ENABLE) != 0))
                             return true;
                         NxSweepQueryHit hit;
                         btVector3 point;
                         // Bullet finds nothing for a sweep that starts in contact: the kit reports it at 0.
                         if (ShapeOverlaps(*this, shape, start, other, &point))
                         {
                             // No surface was crossed, so the normal is taken as opposite to the
                             // motion. With zero motion it is the zero vector.
                             hit.t = 0.0F;
                             hit.hitShape = &other;
                             hit.point = FromBt(point);
                             hit.normal = FromBt(-direction);
                             found.push_back(hit);
                             return true;
                         }
                         SweepResult result(start.getOrigin(), end.getOrigin());
                         btCollisionWorld::objectQuerySingle(
                             &shape, start, end, other.getActor().getBulletBody(), other.getBulletShape(),
                             ChildWorldTransform(other), result, 0.0F);
                         if (result.hasHit())
                         {
                             hit.t = result.m_closestHitFraction;
                             hit.hitShape = &other;
                             hit.point = FromBt(result.m_hitPointWorld);
                             hit.normal = FromBt(result.m_hitNormalWorld);
                             hit.faceID = result.triangle >= 0 ? uint32_t(result.triangle) : 0;
                             found.push_back(hit);
                         }
                         return true;
                     });
    // Contacts at the start have t = 0 and so come first. No pass for duplicates is needed here,
    // as a single capsule is swept and each candidate shape is visited once.
    std::stable_sort(found.begin(), found.end(),
                     [](const NxSweepQueryHit& a, const NxSweepQueryHit& b) { return a.t < b.t; });
    const uint32_t limit = (flags & NX_SF_ALL_HITS) ? maxHits : 1u;
    const uint32_t count = std::min<uint32_t>(limit, uint32_t(found.size()));
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}

bool NxScene::overlapSphereShape(const NxShape& shape, const NxSphere& sphere) const
{
    // The floor keeps a zero or negative radius from producing a degenerate shape; the query then
    // acts as a point.
    btSphereShape query(std::max(sphere.radius, 1e-6F));
    return ShapeOverlaps(*this, query, btTransform(btMatrix3x3::getIdentity(), ToBt(sphere.center)), shape);
}

uint32_t NxScene::overlapSphereShapes(const NxSphere& sphere, int shapesType,
                                      NxUserEntityReport<NxShape*>* report, uint32_t activeGroups,
                                      bool accurateCollision) const
{
    const btVector3 center = ToBt(sphere.center);
    const btVector3 extent(sphere.radius, sphere.radius, sphere.radius);
    std::vector<NxShape*> shapes;
    ForEachCandidate(*this, center - extent, center + extent, shapesType, activeGroups, false,
                     [&](NxShape& shape)
                     {
                         // Without accurateCollision, touching boxes are enough. For radius 1 at
                         // the origin, a shape whose nearest point is (0.9, 0.9, 0.9) passes the
                         // box test, while its distance of about 1.56 fails the exact one.
                         if (!accurateCollision || overlapSphereShape(shape, sphere))
                             shapes.push_back(&shape);
                         return true;
                     });
    // One call delivers the whole batch, and none is made for an empty result. The array is local,
    // so the pointer is valid only during the call. A null report just counts.
    if (report != nullptr && !shapes.empty())
        report->onEvent(uint32_t(shapes.size()), shapes.data());
    return uint32_t(shapes.size());
}

// Compares world bounds only, so a shape can be listed although its surface stays outside the box.
// Earlier contents of the list are discarded.
uint32_t NxScene::overlapAABBShapes(const NxBounds3& bounds, int shapesType, std::vector<NxShape*>& shapes,
                                    uint32_t activeGroups) const
{
    shapes.clear();
    ForEachCandidate(*this, ToBt(bounds.min), ToBt(bounds.max), shapesType, activeGroups, false,
                     [&](NxShape& shape)
                     {
                         shapes.push_back(&shape);
                         return true;
                     });
    return uint32_t(shapes.size());
}

bool NxScene::checkOverlapSphere(const NxSphere& sphere, int shapesType, uint32_t activeGroups) const
{
    const btVector3 center = ToBt(sphere.center);
    const btVector3 extent(sphere.radius, sphere.radius, sphere.radius);
    bool found = false;
    ForEachCandidate(*this, center - extent, center + extent, shapesType, activeGroups, false,
                     [&](NxShape& shape)
                     {
                         // Stops at the first exact overlap, so found still holds that answer
                         // after the walk.
                         found = overlapSphereShape(shape, sphere);
                         return !found;
                     });
    return found;
}

bool NxScene::checkOverlapCapsule(const NxCapsule& capsule, int shapesType, uint32_t activeGroups) const
{
    float height = 0.0F;
    const btTransform pose = CapsulePose(capsule, height);
    // Same floor on the radius as in the sphere test. The search box below comes from this shape
    // and so includes the adjusted radius.
    btCapsuleShape query(std::max(capsule.radius, 1e-6F), height);
    btVector3 lo, hi;
    query.getAabb(pose, lo, hi);
    bool found = false;
    ForEachCandidate(*this, lo, hi, shapesType, activeGroups, false,
                     [&](NxShape& shape)
                     {
                         found = ShapeOverlaps(*this, query, pose, shape);
                         return !found;
                     });
    return found;
}
} // namespace physicskit
