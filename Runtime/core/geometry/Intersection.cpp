/*
 * Answers overlap and hit queries without keeping any state. The box against plane tests all rest
 * on BoxBehindPlane and differ only in how they choose planes, while the ray and segment tests
 * solve for a parameter t along the unnormalised direction. Apart from IntersectRayPlane, the hit
 * tests write their outputs only when they return true.
 */
#include "Runtime/core/geometry/Intersection.h"

#include <cmath>
#include <limits>

namespace
{
// Compared with unnormalised products, so the cutoff scales with the length of the direction or
// edges.
const float kParallelEpsilon = 0.000001F;

inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

inline bool BoxBehindPlane(const AABB& box, const Plane& plane)
{
    // The last term is the box's reach along the normal, so this is the distance of its foremost
    // corner. With normal (1, 0, 0), distance 0 and extent 2, a center at x = -3 gives -1, behind;
    // at x = -2 it gives 0, not behind.
    return Dot(plane.m_Normal, box.m_Center) + plane.m_Distance + Dot(Abs(plane.m_Normal), box.m_Extent) <
           0.0F;
}
} // namespace

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // One separating axis is enough to reject. Centers 3 apart with extents 1 and 2 fail here, but
    // pass the inclusive test.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointAABB(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    // Conservative: a box outside the volume near an edge may be behind no single plane and still
    // pass.
    for (int i = 0; i < count; ++i)
        if (BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Stops after the highest set bit, so later planes are not read: mask 5 tests planes 0 and 2.
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1u) && BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBPlaneArray(const Plane* planes, int count, const AABB& box)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case; only the first 32
    // planes can be tested. A count of 3 gives mask 7.
    uint32_t mask;
    if (count == 6)
        mask = 63u;
    else if (count <= 0)
        mask = 0u;
    else if (count >= 32)
        mask = 0xFFFFFFFFu;
    else
        mask = (1u << count) - 1u;
    return IntersectAABBPlaneMask(box, planes, mask);
}

float DistanceOutsidePlanes(const Vector3f& p, const Plane* planes, int count)
{
    bool outside = false;
    float largest = 0.0F;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(p);
        // The flag lets the first negative distance replace the initial 0. Distances -5 and -2 end
        // with -2, so the result is 2.
        if (d < 0.0F && (!outside || d > largest))
        {
            largest = d;
            outside = true;
        }
    }
    return outside ? -largest : 0.0F;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float d = Dot(plane.m_Normal, ray.m_Direction);
    if (std::fabs(d) < kParallelEpsilon)
        return false;
    t = (-Dot(plane.m_Normal, ray.m_Origin) - plane.m_Distance) / d;
    return t > 0.0F;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f v = b - a;
    const float d = Dot(plane.m_Normal, v);
    if (std::fabs(d) < kParallelEpsilon)
        return false;
    const float t = (-Dot(plane.m_Normal, a) - plane.m_Distance) / d;
    if (t < 0.0F || t > 1.0F)
        return false;
    point = a + v * t;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear, float& tFar)
{
    float tn = -std::numeric_limits<float>::infinity();
    float tf = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k)
    {
        const float q = box.m_Center[k] - ray.m_Origin[k];
        // From x = 0 with direction 2, a box from 4 to 8 gives t1 = 4 and t2 = 2, hence the
        // sorting below. A zero component gives infinities: of opposite sign between the faces,
        // which limits nothing, and of equal sign outside them, which empties the range together
        // with an axis that has movement.
        const float t1 = (q + box.m_Extent[k]) / ray.m_Direction[k];
        const float t2 = (q - box.m_Extent[k]) / ray.m_Direction[k];
        // 0 / 0: a ray parallel to this slab that starts on its face; the slab does not limit it.
        if (std::isnan(t1) || std::isnan(t2))
            continue;
        const float lo = t1 < t2 ? t1 : t2;
        const float hi = t1 < t2 ? t2 : t1;
        if (lo > tn)
            tn = lo;
        if (hi < tf)
            tf = hi;
        if (tf < tn || tf < 0.0F)
            return false;
    }
    tNear = tn;
    tFar = tf;
    return true;
}

bool IntersectRayAABBNear(const Ray& ray, const AABB& box, float& tNear)
{
    float tFar;
    return IntersectRayAABB(ray, box, tNear, tFar);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    // Moller-Trumbore: u and v are the hit's weights for b and c, tested before t is computed. A
    // det near 0 means a ray parallel to the triangle or a degenerate triangle.
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < kParallelEpsilon)
        return false;
    const float inv = 1.0F / det;
    const Vector3f s = ray.m_Origin - a;
    const float u = inv * Dot(s, p);
    if (u < 0.0F || u > 1.0F)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = inv * Dot(ray.m_Direction, q);
    if (v < 0.0F || u + v > 1.0F)
        return false;
    const float hit = inv * Dot(e2, q);
    if (hit < 0.0F)
        return false;
    t = hit;
    return true;
}

bool IntersectRayTriangleAny(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5F;
}

bool SegmentBoxOverlapsAny(const RaycastSegment& segment, const AABB* boxes, size_t count)
{
    const Vector3f d = segment.m_End - segment.m_Start;
    // Only the segment's bounds are tested, so a diagonal segment can report a box it never
    // touches.
    const AABB span((segment.m_Start + segment.m_End) * 0.5F,
                    Vector3f(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)) * 0.5F);
    for (size_t i = 0; i < count; ++i)
        if (IntersectAABBAABBInclusive(span, boxes[i]))
            return true;
    return false;
}
