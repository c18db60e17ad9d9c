/*
 * Builds the eight corners of a frustum, cuts slices from them and finds points and spheres that
 * bound the result. The corner order set by ComputeFrustumCorners ties the functions together:
 * corners i and i + 4 end one side edge, and the face table and the sphere's choice of points rely
 * on it. ClipFrustumByBox cuts the faces by one box plane after another, then follows each
 * remaining vertex back along the direction.
 */
#include "Runtime/core/geometry/Frustum.h"

#include <cmath>

#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/geometry/PolygonClipping.h"
#include "Runtime/core/math/Matrix4x4.h"

void ComputeFrustumCorners(const Matrix4x4f& m, Vector3f out[8])
{
    static const float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f v(kCorners[i][0], kCorners[i][1], kCorners[i][2]);
        const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
        out[i] = std::fabs(w) <= 0.0000001F ? Vector3f(0.0F, 0.0F, 0.0F) : m.MultiplyPoint3(v) / w;
    }
}

void SliceFrustumCorners(const Vector3f corners[8], float f1, float f2, Vector3f out[8])
{
    // Built aside so that out may be corners itself; otherwise writing out[i] would destroy the
    // near corner that out[i + 4] still needs.
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[i + 4];
        // Linear along the side edge: f1 = 0.25 between z = 10 and z = 50 gives 7.5 + 12.5 = 20.
        result[i] = nearCorner * (1.0F - f1) + farCorner * f1;
        result[i + 4] = nearCorner * (1.0F - f2) + farCorner * f2;
    }
    for (int i = 0; i < 8; ++i)
        out[i] = result[i];
}

void ComputeSpotPyramid(float distance, float divisor, const Matrix4x4f& m, Vector3f out[5])
{
    const float h = distance / divisor;
    const Vector3f apex = m.GetPosition();
    const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ();
    const Vector3f center = apex + z * distance;
    out[0] = apex;
    out[1] = center - x * h - y * h;
    out[2] = center + x * h - y * h;
    out[3] = center + x * h + y * h;
    out[4] = center - x * h + y * h;
}

namespace
{
typedef std::vector<Vector3f> Polygon;

// The far end of the shadow ray v - D t, t in [0, 1e30], through the box's six slabs.
bool ShadowRayExit(const Vector3f& v, const Vector3f& d, const MinMaxAABB& box, Vector3f& exit)
{
    float tNear = 0.0F, tFar = 1e30F;
    // Each step states one face as denominator * t <= numerator; v.z - d.z * t >= min z becomes
    // d.z * t <= v.z - min z. With v.z = 2, d.z = -1 and z from 0 to 10, the first two steps leave
    // t in 0..8, so the exit is at z = 10.
    if (!LiangBarskyStep(tNear, tFar, d.z, v.z - box.m_Min.z) ||
        !LiangBarskyStep(tNear, tFar, -d.z, box.m_Max.z - v.z) ||
        !LiangBarskyStep(tNear, tFar, d.y, v.y - box.m_Min.y) ||
        !LiangBarskyStep(tNear, tFar, -d.y, box.m_Max.y - v.y) ||
        !LiangBarskyStep(tNear, tFar, d.x, v.x - box.m_Min.x) ||
        !LiangBarskyStep(tNear, tFar, -d.x, box.m_Max.x - v.x))
        return false;
    if (tFar >= 0.0F)
        exit = v - d * tFar;
    else if (tNear >= 0.0F)
        exit = v - d * tNear;
    else
        return false;
    return true;
}
} // namespace

void ClipFrustumByBox(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                      std::vector<Vector3f>& out)
{
    out.clear();
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    std::vector<Polygon> faces;
    for (const auto& f : kFaces)
        faces.push_back(Polygon{corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]});

    // The normals point into the box, so inside means a distance >= 0: for min y = -2, a point at
    // y = -3 gets -3 + 2 = -1 and is cut off.
    const Plane planes[6] = {Plane(Vector3f(0, 1, 0), -box.m_Min.y), Plane(Vector3f(0, -1, 0), box.m_Max.y),
                             Plane(Vector3f(1, 0, 0), -box.m_Min.x), Plane(Vector3f(-1, 0, 0), box.m_Max.x),
                             Plane(Vector3f(0, 0, 1), -box.m_Min.z), Plane(Vector3f(0, 0, -1), box.m_Max.z)};
    for (int p = 0; p < 6; ++p)
    {
        std::vector<Polygon> kept;
        // Collects this plane's crossings over all faces. Each is also a vertex of a clipped face,
        // so the cap adds no new position and matters only as input for later planes.
        Polygon cuts;
        for (const Polygon& face : faces)
        {
            // Sutherland-Hodgman emits at most one crossing per edge besides each vertex.
            Polygon clipped(2 * face.size());
            // ClipPolygonByPlane appends without a size check, so room for one crossing per edge
            // is added first and trimmed after: 2 points and a quad give size 6, and two new
            // crossings leave 4.
            cuts.resize(cuts.size() + face.size());
            int cutCount = static_cast<int>(cuts.size() - face.size());
            uint8_t count = 0;
            if (ClipPolygonByPlane(static_cast<int>(face.size()), face.data(), planes[p], clipped.data(),
                                   count, cutCount, cuts.data()))
            {
                clipped.resize(count);
                kept.push_back(clipped);
            }
            cuts.resize(cutCount);
        }
        // The plane's cut through the frustum closes the clipped volume; the last cap is not needed.
        if (!cuts.empty() && p != 5)
            kept.push_back(cuts);
        faces.swap(kept);
        if (faces.empty())
            return;
    }

    size_t vertexCount = 0;
    for (const Polygon& face : faces)
        vertexCount += face.size();
    // Each vertex adds itself and at most one exit. Vertices shared by faces repeat: a frustum
    // wholly inside the box has 6 * 4 = 24, so up to 48 points.
    out.reserve(2 * vertexCount);
    for (const Polygon& face : faces)
        for (const Vector3f& v : face)
        {
            out.push_back(v);
            Vector3f exit;
            if (ShadowRayExit(v, direction, box, exit))
                out.push_back(exit);
        }
}

void FrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    // A near edge and a far diagonal, four points not in one plane. In a frustum symmetric about
    // its axis, the sphere through them also passes through the other four corners.
    const Vector3f p[4] = {corners[0], corners[3], corners[5], corners[7]};
    // A sphere on the diameter p[i] p[j] that also holds p[k] and p[l].
    auto tryDiameter = [&](int i, int j, int k, int l)
    {
        const Vector3f center = (p[i] + p[j]) * 0.5F;
        const float sqrRadius = SqrMagnitude(p[i] - center);
        if (SqrMagnitude(p[k] - center) <= sqrRadius && SqrMagnitude(p[l] - center) <= sqrRadius)
        {
            outCenter = center;
            outRadius = std::sqrt(sqrRadius);
            return true;
        }
        return false;
    };
    // The far diagonal suffices for a short, wide slice: with half diagonals 3 (near) and 5 (far)
    // and depth 3, 9 + 9 = 18 <= 25, so the radius is 5.
    if (tryDiameter(2, 3, 0, 1) || tryDiameter(0, 1, 2, 3))
        return;
    CircumscribedSphere(p, outCenter, outRadius);
}

void CircumscribedSphere(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    float w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = SqrMagnitude(points[i]);
    // Rows are the points; columns as named: (x, y, z, 1), (w, y, z, 1) and so on.
    auto det = [&](int c0, int c1, int c2, int c3)
    {
        Matrix4x4f m;
        const int columns[4] = {c0, c1, c2, c3};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                const int what = columns[c];
                m.Get(r, c) = what == 3 ? w[r] : what == 4 ? 1.0F : points[r][what];
            }
        return m.GetDeterminant();
    };
    enum
    {
        X = 0,
        Y = 1,
        Z = 2,
        W = 3,
        One = 4
    };
    // Cramer's rule, with W standing in the column of the coordinate solved for. Points (0,0,0),
    // (2,0,0), (0,2,0), (0,0,2) give a = -8 and dx = -16, so cx = 1; c is 0 and the radius
    // sqrt(3). The points must not be coplanar, as a would be 0.
    const double a = det(X, Y, Z, One);
    const double dx = det(W, Y, Z, One);
    const double dy = det(X, W, Z, One);
    const double dz = det(X, Y, W, One);
    const double c = det(W, X, Y, Z);
    const double cx = dx / (2.0 * a), cy = dy / (2.0 * a), cz = dz / (2.0 * a);
    outCenter = Vector3f(float(cx), float(cy), float(cz));
    outRadius = float(std::sqrt(cx * cx + cy * cy + cz * cz - c / a));
}
