/*
 * Computes bounds, transforms and distances for boxes held either as centre and half-size or as
 * minimum and maximum corners. Growing and combining work on corners, and results are converted
 * back where the centre form is wanted. The transforms either push the half-size through absolute
 * matrix entries or bound the eight moved corners. They finish reading the input box before
 * overwriting it, so input and output may be the same object.
 */
#include "Runtime/core/geometry/AABB.h"

#include <cmath>

#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"

namespace
{
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// Extents of a box whose axes are mapped by the 3x3 block r: row i is sum over k of |r(i, k) * e(k)|.
AABB RotateAABB(const Matrix3x3f& r, const Vector3f& center, const Vector3f& extent)
{
    AABB out;
    // Absolute values stop terms of opposite sign from cancelling. A quarter turn about z takes
    // extent (1, 2, 3) to (2, 1, 3).
    for (int i = 0; i < 3; ++i)
        out.m_Extent[i] = std::fabs(r.Get(i, 0) * extent.x) + std::fabs(r.Get(i, 1) * extent.y) +
                          std::fabs(r.Get(i, 2) * extent.z);
    out.m_Center = r.MultiplyVector3(center);
    return out;
}
} // namespace

void MinMaxAABB::Encapsulate(const Vector3f& p)
{
    m_Min = Min(m_Min, p);
    m_Max = Max(m_Max, p);
}

// The bits of the index choose the high side: 1 for x, 2 for y, 4 for z. Corner 5 is therefore
// (hi.x, lo.y, hi.z).
void GetAABBCorners(const AABB& box, Vector3f out[8])
{
    const Vector3f lo = box.m_Center - box.m_Extent;
    const Vector3f hi = box.m_Center + box.m_Extent;
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
}

// Goes around the low z face and then the high z face, so the numbering differs from
// GetAABBCorners: corner 2 has the high x here and the low x there.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8])
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    out[0] = Vector3f(lo.x, lo.y, lo.z);
    out[1] = Vector3f(hi.x, lo.y, lo.z);
    out[2] = Vector3f(hi.x, hi.y, lo.z);
    out[3] = Vector3f(lo.x, hi.y, lo.z);
    out[4] = Vector3f(lo.x, lo.y, hi.z);
    out[5] = Vector3f(hi.x, lo.y, hi.z);
    out[6] = Vector3f(hi.x, hi.y, hi.z);
    out[7] = Vector3f(lo.x, hi.y, hi.z);
}

// Faces count as inside, so a box of zero extent contains exactly its centre.
bool AABBContainsPoint(const AABB& box, const Vector3f& p)
{
    const Vector3f lo = box.m_Center - box.m_Extent;
    const Vector3f hi = box.m_Center + box.m_Extent;
    return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
}

void EncapsulatePoint(AABB& box, const Vector3f& p)
{
    // Both corners are worked out before the centre changes. On one axis, centre 0 and extent 1
    // with a point at 3 give corners -1 and 3, hence centre 1 and extent 2.
    const Vector3f lo = Min(box.m_Center - box.m_Extent, p);
    const Vector3f hi = Max(box.m_Center + box.m_Extent, p);
    box.m_Center = (lo + hi) * 0.5F;
    box.m_Extent = (hi - lo) * 0.5F;
}

void CombineMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    // Built in a local, so out may be a or b. Empty inputs are skipped, and two empty ones yield
    // the default box.
    MinMaxAABB r;
    if (!a.IsEmpty())
        r = a;
    if (!b.IsEmpty())
    {
        r.m_Min = Min(Min(r.m_Min, b.m_Min), b.m_Max);
        r.m_Max = Max(Max(r.m_Max, b.m_Min), b.m_Max);
    }
    out = r;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f e = box.m_Extent;
    Vector3f extent;
    // Uses only the upper 3x3 block, since translation moves the centre but not the size. Scales
    // of 2 and -2 give the same extent.
    for (int i = 0; i < 3; ++i)
        extent[i] =
            std::fabs(m.Get(i, 0)) * e.x + std::fabs(m.Get(i, 1)) * e.y + std::fabs(m.Get(i, 2)) * e.z;
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

// Bounds the moved corners instead of using absolute matrix entries, at the cost of eight point
// transforms.
void TransformAABBCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds;
    for (const Vector3f& c : corners)
        bounds.Encapsulate(m.MultiplyPoint3(c));
    out.m_Center = (bounds.m_Max + bounds.m_Min) * 0.5F;
    out.m_Extent = (bounds.m_Max - bounds.m_Min) * 0.5F;
}

void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    AABB rotated = RotateAABB(r, box.m_Center, box.m_Extent);
    // Added after the rotation, which turns the centre about the origin; the extent does not
    // depend on position.
    rotated.m_Center += position;
    out = rotated;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    // Negating x, y and z inverts a rotation only for a unit quaternion, so the input must be
    // normalised.
    QuaternionToMatrix3x3(Quaternionf(-rotation.x, -rotation.y, -rotation.z, rotation.w), r);
    // Undoes the forward transform in reverse order: the position comes off before the rotation is
    // undone.
    out = RotateAABB(r, box.m_Center - position, box.m_Extent);
}

float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    float sum = 0.0F;
    for (int i = 0; i < 3; ++i)
    {
        const float excess = std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i];
        // A negative excess means the point lies within the box on that axis and adds nothing. For
        // centre 0, extent 1 and point (3, 0, 2), the sum is 4 + 0 + 1 = 5.
        if (excess > 0.0F)
            sum += excess * excess;
    }
    return sum;
}

void ClosestPointOnAABB(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    const Vector3f lo = box.m_Center - box.m_Extent;
    const Vector3f hi = box.m_Center + box.m_Extent;
    // Axes within the box keep the point's own coordinate, so a point inside comes back unchanged
    // with distance 0. For a range of 0 to 2 and a coordinate of 5, the result is 2 and adds 9.
    Vector3f closest = p;
    float sqr = 0.0F;
    for (int i = 0; i < 3; ++i)
    {
        float d = 0.0F;
        if (p[i] < lo[i])
        {
            d = p[i] - lo[i];
            closest[i] = lo[i];
        }
        else if (p[i] > hi[i])
        {
            d = p[i] - hi[i];
            closest[i] = hi[i];
        }
        sqr += d * d;
    }
    outPoint = closest;
    outSqrDistance = sqr;
}

void MinMaxAABBOfSegments(const RaycastSegment* segments, size_t count, MinMaxAABB& out)
{
    // Discards what out held before; with a count of 0 it stays in this initial state and segments
    // is not read.
    out.Init();
    for (size_t i = 0; i < count; ++i)
    {
        out.Encapsulate(segments[i].m_Start);
        out.Encapsulate(segments[i].m_End);
    }
}
