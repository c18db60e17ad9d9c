/*
 * Clips convex polygons edge by edge and narrows parametric ranges slab by slab.
 * ClipPolygonByPlane gives the surviving outline and, separately, the crossings from which a
 * caller can build a cap; ProjectClippedPolygonsBounds uses only the outline.
 */
#include "Runtime/core/geometry/PolygonClipping.h"

#include <cmath>

#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/math/Matrix4x4.h"

bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, Vector3f* outVertices,
                        uint8_t& outCount, int& cutCount, Vector3f* cutPoints)
{
    if (count < 3)
    {
        outCount = 0;
        return false;
    }
    int emitted = 0;
    for (int j = 0; j < count; ++j)
    {
        const Vector3f& a = vertices[j];
        const Vector3f& b = vertices[(j + 1) % count];
        // Distance 0 counts as inside. Each edge emits its crossing first and then b if inside,
        // which keeps the outline in order; distances -1 and 3 cross at t = 0.25.
        const bool aOutside = plane.GetDistanceToPoint(a) < 0.0F;
        const bool bOutside = plane.GetDistanceToPoint(b) < 0.0F;
        if (aOutside != bOutside)
        {
            Vector3f crossing;
            if (IntersectSegmentPlane(a, b, plane, crossing))
            {
                outVertices[emitted++] = crossing;
                cutPoints[cutCount++] = crossing;
            }
        }
        if (!bOutside)
            outVertices[emitted++] = b;
    }
    // The count is a byte, so at most 255 vertices may be emitted.
    outCount = static_cast<uint8_t>(emitted);
    return emitted > 0;
}

namespace
{
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
{
    const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
    if (std::fabs(w) <= 0.0000001F)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return m.MultiplyPoint3(v) / w;
}
} // namespace

void ProjectClippedPolygonsBounds(const Vector3f* vertices, const uint8_t* counts, int polygonCount,
                                  const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds)
{
    // Counts are bytes, so 2 * 255 points hold any clipped polygon.
    Vector3f clipped[512];
    Vector3f cuts[512];
    for (int i = 0; i < polygonCount; ++i)
    {
        const int count = counts[i];
        uint8_t clippedCount = 0;
        int cutCount = 0;
        ClipPolygonByPlane(count, vertices, plane, clipped, clippedCount, cutCount, cuts);
        for (int k = 0; k < clippedCount; ++k)
            bounds.Encapsulate(ProjectPoint(m, clipped[k]));
        vertices += count;
    }
    // Only x and y are limited. Bounds that were empty and received no point keep their infinities
    // and still read as empty.
    bounds.m_Min.x = std::fmax(bounds.m_Min.x, -1.0F);
    bounds.m_Min.y = std::fmax(bounds.m_Min.y, -1.0F);
    bounds.m_Max.x = std::fmin(bounds.m_Max.x, 1.0F);
    bounds.m_Max.y = std::fmin(bounds.m_Max.y, 1.0F);
}

bool LiangBarskyStep(float& tNear, float& tFar, float denominator, float numerator)
{
    const float r = numerator / denominator;
    // The slab demands denominator * t <= numerator. Dividing by a negative denominator flips this
    // into a lower limit: -2 and -1 mean t >= 0.5. A positive one gives an upper limit, and near 0
    // the sign of numerator alone decides.
    if (denominator < -1e-10F)
    {
        if (r > tFar)
            return false;
        if (r > tNear)
            tNear = r;
        return true;
    }
    if (denominator > 1e-10F)
    {
        if (r < tNear)
            return false;
        if (r < tFar)
            tFar = r;
        return true;
    }
    return numerator >= 0.0F;
}
