/*
 * Provides the geometric tests for segments, points, triangles and polygons that navigation builds
 * on, largely in the x-z plane with y ignored. Points are three floats and polygons are packed
 * runs of them, so vertex i starts at i * 3. In the edge loops j trails i and starts at the last
 * vertex, which covers the closing edge. The functions share no state. intersectSegmentPolygon2D
 * and pointInConvexPolygon2D need the same winding, while the overlap and edge distance tests
 * accept either.
 */
#include "Runtime/navigation/core/NavGeometry.h"

#include <cmath>

namespace
{
void Mad3(float* out, const float* a, const float* d, float s)
{
    out[0] = a[0] + d[0] * s;
    out[1] = a[1] + d[1] * s;
    out[2] = a[2] + d[2] * s;
}

void ProjectPolygon(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < npoly; ++i)
    {
        const float d = axis[0] * poly[i * 3 + 0] + axis[2] * poly[i * 3 + 2];
        rmin = d < rmin ? d : rmin;
        rmax = d > rmax ? d : rmax;
    }
}

bool SeparatedByEdgesOf(const float* edgesOf, int nedges, const float* a, int na, const float* b, int nb)
{
    // Polygons that only touch count as separated: if one ends at 1 and the other starts at 1,
    // then 1 > 1 - 0.0001 holds. The axis is not normalized, so the margin scales with the edge
    // length.
    const float eps = 0.0001F;
    for (int i = 0, j = nedges - 1; i < nedges; j = i++)
    {
        const float* va = &edgesOf[j * 3];
        const float* vb = &edgesOf[i * 3];
        const float axis[3] = {vb[2] - va[2], 0.0F, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        ProjectPolygon(axis, a, na, amin, amax);
        ProjectPolygon(axis, b, nb, bmin, bmax);
        if (bmax < amin + eps || bmin > amax - eps)
            return true;
    }
    return false;
}
} // namespace

bool intersectSegmentPolygon2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                               float& tmax, int& segMin, int& segMax)
{
    const float eps = 0.00000001F;
    // The segment starts whole, from 0 to 1, and the edges trim it from both ends. segMin and
    // segMax stay -1 where no edge trimmed, as when that end lies inside.
    tmin = 0.0F;
    tmax = 1.0F;
    segMin = -1;
    segMax = -1;
    const float dir[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vj = &verts[j * 3];
        const float* vi = &verts[i * 3];
        const float ex = vi[0] - vj[0];
        const float ez = vi[2] - vj[2];
        const float n = ez * (p0[0] - vj[0]) - ex * (p0[2] - vj[2]);
        const float d = dir[2] * ex - dir[0] * ez;
        if (std::fabs(d) < eps)
        {
            // The segment runs parallel to this edge, so it is either wholly outside, with n
            // negative, or not limited by it.
            if (n < 0.0F)
                return false;
            continue;
        }
        const float t = n / d;
        // A negative d means the segment enters across this edge, otherwise it leaves. For the
        // edge (0,0) to (0,1) as (x, z) and a segment from x = -1 to x = 3, n is -1 and d is -4,
        // so it enters at t = 0.25.
        if (d < 0.0F)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else
        {
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
                if (tmax < tmin)
                    return false;
            }
        }
    }
    return true;
}

float distancePointSegmentSq2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    // A segment of zero length has no direction, so t becomes 0 and the distance is measured to p.
    if (d > 0.0F)
        t /= d;
    else
        t = 0.0F;
    if (t < 0.0F)
        t = 0.0F;
    else if (t > 1.0F)
        t = 1.0F;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// Works in full 3D. It tries the regions of the corners and edges in turn, and only a point that
// falls in none of them is projected onto the face.
void closestPointOnTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    Sub3(ab, b, a);
    Sub3(ac, c, a);
    Sub3(ap, p, a);
    const float d1 = Dot3(ab, ap);
    const float d2 = Dot3(ac, ap);
    if (d1 <= 0.0F && d2 <= 0.0F)
    {
        Copy3(closest, a);
        return;
    }
    float bp[3];
    Sub3(bp, p, b);
    const float d3 = Dot3(ab, bp);
    const float d4 = Dot3(ac, bp);
    if (d3 >= 0.0F && d4 <= d3)
    {
        Copy3(closest, b);
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0F && d1 >= 0.0F && d3 <= 0.0F)
    {
        // The fraction along the edge: with a at x = 0, b at x = 4 and p above x = 1, d1 is 4 and
        // d3 is -12, giving 4 / 16 = 0.25.
        Mad3(closest, a, ab, d1 / (d1 - d3));
        return;
    }
    float cp[3];
    Sub3(cp, p, c);
    const float d5 = Dot3(ab, cp);
    const float d6 = Dot3(ac, cp);
    if (d6 >= 0.0F && d5 <= d6)
    {
        Copy3(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0F && d2 >= 0.0F && d6 <= 0.0F)
    {
        Mad3(closest, a, ac, d2 / (d2 - d6));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0F && (d4 - d3) >= 0.0F && (d5 - d6) >= 0.0F)
    {
        float bc[3];
        Sub3(bc, c, b);
        Mad3(closest, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }
    // va, vb and vc are in proportion to the weights of a, b and c, so dividing by their sum makes
    // the weights add up to 1.
    const float denom = 1.0F / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    closest[0] = a[0] + ab[0] * v + ac[0] * w;
    closest[1] = a[1] + ab[1] * v + ac[1] * w;
    closest[2] = a[2] + ab[2] * v + ac[2] * w;
}

bool heightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    float v0[3], v1[3], v2[3];
    Sub3(v0, c, a);
    Sub3(v1, b, a);
    Sub3(v2, p, a);
    const float dot00 = v0[0] * v0[0] + v0[2] * v0[2];
    const float dot01 = v0[0] * v1[0] + v0[2] * v1[2];
    const float dot02 = v0[0] * v2[0] + v0[2] * v2[2];
    const float dot11 = v1[0] * v1[0] + v1[2] * v1[2];
    const float dot12 = v1[0] * v2[0] + v1[2] * v2[2];
    // If the triangle has no area in the x-z plane and the divisor is exactly 0, u and v become
    // infinite or NaN, and the test below fails.
    const float invDenom = 1.0F / (dot00 * dot11 - dot01 * dot01);
    const float u = (dot11 * dot02 - dot01 * dot12) * invDenom;
    const float v = (dot00 * dot12 - dot01 * dot02) * invDenom;
    // The margin lets a point on an edge shared by two triangles be found despite rounding. h is
    // written only on success.
    const float eps = 0.0001F;
    if (u >= -eps && v >= -eps && (u + v) <= 1.0F + eps)
    {
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

bool pointInConvexPolygon2D(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* a = &verts[j * 3];
        const float* b = &verts[i * 3];
        // The strict comparison keeps points on an edge inside.
        if ((pt[0] - a[0]) * (b[2] - a[2]) < (pt[2] - a[2]) * (b[0] - a[0]))
            return false;
    }
    return true;
}

bool distancePointPolygonEdgesSq2D(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool inside = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Each edge crossed on the way toward larger x flips the result. Using > for both ends
        // counts a corner level with the point on one side only, and it ensures that the divisor
        // is not zero.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < vi[0] + (pt[2] - vi[2]) * (vj[0] - vi[0]) / (vj[2] - vi[2])))
            inside = !inside;
        ed[j] = distancePointSegmentSq2D(pt, vj, vi, et[j]);
    }
    return inside;
}

bool convexPolygonsOverlap2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    if (SeparatedByEdgesOf(polya, npolya, polya, npolya, polyb, npolyb))
        return false;
    // A separating axis may come from the edges of either polygon, so both sets are tried before
    // overlap is reported.
    if (SeparatedByEdgesOf(polyb, npolyb, polya, npolya, polyb, npolyb))
        return false;
    return true;
}

unsigned char classifyPointOutsideBounds(const float* pt, const float* bmin, const float* bmax)
{
    unsigned int bits = 0;
    // The upper sides are inclusive and the lower ones strict, so a point on the border of two
    // adjoining boxes is outside one and inside the other. Beyond both upper sides the bits are 1
    // + 2 = 3, which gives direction 1; a point inside gives 0xff.
    bits |= pt[0] >= bmax[0] ? 1 : 0;
    bits |= pt[2] >= bmax[2] ? 2 : 0;
    bits |= pt[0] < bmin[0] ? 4 : 0;
    bits |= pt[2] < bmin[2] ? 8 : 0;
    switch (bits)
    {
    case 1:
        return 0;
    case 3:
        return 1;
    case 2:
        return 2;
    case 6:
        return 3;
    case 4:
        return 4;
    case 12:
        return 5;
    case 8:
        return 6;
    case 9:
        return 7;
    default:
        return 0xff;
    }
}

bool TileCoordinate(float value, int& out)
{
    const float f = std::floor(value);
    // Written as a negated range test so that NaN is refused too. The limits keep the cast within
    // int, and out is left untouched on failure.
    if (!(f >= -1073741824.0F && f <= 1073741824.0F))
        return false;
    out = int(f);
    return true;
}
