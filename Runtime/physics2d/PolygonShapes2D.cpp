/*
 * Checks and converts outlines so that Box2D can take them as convex polygons. A path is first
 * mapped and thinned by TransformPath2D, then all contours go together through
 * DecomposeContours2D, and the caller passes each resulting piece to IsValidPolygon2D before
 * building a shape. Inside the decomposition, the GLU callbacks gather triangles in a Tessellation
 * record as indices into one point list, and MergeAcrossSharedEdges joins those triangles into
 * larger convex pieces. The merging depends on every triangle being counter-clockwise, because
 * neighbours are recognised by running their common edge in opposite directions.
 */
#include "Runtime/physics2d/PolygonShapes2D.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace
{
// The squared distance below which Box2D's own welding would merge two vertices, widened to what
// the collider accepts.
const float kWeldDistanceSquared = 0.0025F;
// Hull edges at or below this squared length make the polygon invalid.
const float kMinEdgeLengthSquared = 1.4210855e-14F;
const float kMinArea = 1.1920929e-7F;
const float kPathWeldDistanceSquared = 2.5e-5F;
const float kFarAwaySquared = 1e12F;

// Positive when b points counter-clockwise of a, negative when clockwise, zero when they are
// parallel.
float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

Vector2f Sub(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}

float LengthSquared(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}

// What the callbacks share during one tessellation, reached through their data pointer. A vertex
// is known everywhere by its index in points, so the list may grow without breaking references.
struct Tessellation
{
    std::vector<Vector2f> points; // the input vertices, then those the tessellator made
    // Three consecutive entries form one triangle.
    std::vector<int> triangleIndices;
    bool failed = false;
};

// Begin and end carry nothing to record: with separate triangles only, the vertex callback alone
// gives the full list.
void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnEnd(void*) {}

// The vertex pointer is not an address but the index that was passed to gluTessVertex or returned
// by OnCombine.
void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    static_cast<Tessellation*>(data)->triangleIndices.push_back(int(reinterpret_cast<intptr_t>(vertex)));
}

// Runs when contours cross or vertices coincide and a new vertex is needed; without this callback
// GLU reports an error there. The new point goes to the end of the list and its index is handed
// back as the vertex. The weights are ignored since a point has nothing but its position to blend.
void GLAPIENTRY OnCombine(GLdouble coordinates[3], void* [4], GLfloat[4], void** out, void* data)
{
    Tessellation& tessellation = *static_cast<Tessellation*>(data);
    tessellation.points.push_back(Vector2f(float(coordinates[0]), float(coordinates[1])));
    *out = reinterpret_cast<void*>(intptr_t(tessellation.points.size() - 1));
}

// Only records the failure; DecomposeContours2D looks at the flag once the tessellator has been
// deleted.
void GLAPIENTRY OnError(GLenum, void* data)
{
    static_cast<Tessellation*>(data)->failed = true;
}

// Twice the signed area of the triangle o, a, b, positive when it runs counter-clockwise: (0, 0),
// (2, 0), (0, 1) gives 2. It works in double so that rounding is less likely to flip the sign for
// nearly collinear points.
double CrossD(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Expects counter-clockwise order and wants a left turn or a straight line at each corner.
// Collinear vertices pass, so a merged piece may carry them until the hull step of
// IsValidPolygon2D drops them.
bool IsConvex(const std::vector<int>& polygon, const std::vector<Vector2f>& points)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (CrossD(points[polygon[i]], points[polygon[(i + 1) % n]], points[polygon[(i + 2) % n]]) < 0.0)
            return false;
    }
    return true;
}

// Merges b into a along an edge that a runs (u, v) and b runs (v, u); false when they share none
// or the result would be too large or not convex.
bool TryMerge(std::vector<int>& a, const std::vector<int>& b, const std::vector<Vector2f>& points)
{
    const size_t na = a.size();
    const size_t nb = b.size();
    // The two ends of the shared edge occur in both polygons but once in the result. Two triangles
    // give 3 + 3 - 2 = 4 vertices; 6 and 4 just fit the limit of 8, 6 and 5 do not.
    if (na + nb - 2 > size_t(kMaxPolygonVertices2D))
        return false;
    for (size_t p = 0; p < na; ++p)
    {
        const int u = a[p];
        const int v = a[(p + 1) % na];
        for (size_t q = 0; q < nb; ++q)
        {
            if (b[q] != v || b[(q + 1) % nb] != u)
                continue;
            // For a = {0, 1, 2} and b = {2, 1, 3} the shared edge is u = 1, v = 2: the first loop
            // gives 2, 0, 1 and the second adds 3, so the result 2, 0, 1, 3 is still
            // counter-clockwise.
            std::vector<int> merged;
            for (size_t k = 0; k < na; ++k)
                merged.push_back(a[(p + 1 + k) % na]); // v ... u
            for (size_t k = 2; k < nb; ++k)
                merged.push_back(b[(q + k) % nb]); // after u, up to before v
            if (!IsConvex(merged, points))
                return false;
            // The caller's polygon changes only here, so a refused merge leaves it as it was.
            a.swap(merged);
            return true;
        }
    }
    return false;
}
// The direction is part of the key: edge 1 to 2 and edge 2 to 1 differ, which lets a polygon look
// up its neighbour by the reversed edge.
uint64_t EdgeKey(int from, int to)
{
    return (uint64_t(uint32_t(from)) << 32) | uint32_t(to);
}

// Merges neighbours greedily until no pair sharing an edge can merge. Each polygon's directed
// edges are kept in a map, so a polygon finds the neighbour across each of its (at most eight)
// edges at once: every merge or failed try costs a bounded amount, linear in the triangle count.
// A polygon that grew is tried again across all its edges, so none is left that could merge.
void MergeAcrossSharedEdges(std::vector<std::vector<int>>& polygons, const std::vector<Vector2f>& points)
{
    std::unordered_map<uint64_t, size_t> owners;
    owners.reserve(polygons.size() * 3);
    auto edges = [&](size_t id, bool add)
    {
        const std::vector<int>& polygon = polygons[id];
        for (size_t k = 0; k < polygon.size(); ++k)
        {
            const uint64_t key = EdgeKey(polygon[k], polygon[(k + 1) % polygon.size()]);
            if (add)
                owners[key] = id;
            else
            {
                std::unordered_map<uint64_t, size_t>::iterator found = owners.find(key);
                // Another polygon may have written the same directed edge since; its entry must
                // survive, so only an entry that still names this polygon is erased.
                if (found != owners.end() && found->second == id)
                    owners.erase(found);
            }
        }
    };
    for (size_t id = 0; id < polygons.size(); ++id)
        edges(id, true);
    std::vector<bool> alive(polygons.size(), true);
    for (size_t id = 0; id < polygons.size(); ++id)
    {
        bool grew = alive[id];
        while (grew)
        {
            grew = false;
            // A copy, because polygons[id] is swapped on a merge. The scan then stops and starts
            // over with the edges of the grown polygon.
            const std::vector<int> current = polygons[id];
            for (size_t k = 0; k < current.size() && !grew; ++k)
            {
                std::unordered_map<uint64_t, size_t>::const_iterator twin =
                    owners.find(EdgeKey(current[(k + 1) % current.size()], current[k]));
                if (twin == owners.end() || twin->second == id || !alive[twin->second])
                    continue;
                const size_t other = twin->second;
                std::vector<int> merged = current;
                if (!TryMerge(merged, polygons[other], points))
                    continue;
                // Both sets of edges must go while the old vertices are still in place, since the
                // lambda reads them from polygons. The merged edges are added only after the swap.
                edges(id, false);
                edges(other, false);
                polygons[id].swap(merged);
                polygons[other].clear();
                alive[other] = false;
                edges(id, true);
                grew = true;
            }
        }
    }
    // Closes the gaps left by absorbed polygons, keeping the order of the rest.
    size_t kept = 0;
    for (size_t id = 0; id < polygons.size(); ++id)
        if (alive[id])
            polygons[kept++].swap(polygons[id]);
    polygons.resize(kept);
}
} // namespace

// Welds close points, wraps a convex hull round the rest and then tests edge lengths and area.
// Both outputs are written only on success, so after a false result they hold whatever the caller
// put there.
bool IsValidPolygon2D(const Vector2f* points, int count, Vector2f* hullOut, int* hullCount)
{
    if (points == nullptr || count < 3 || count > kMaxPolygonVertices2D)
        return false;
    Vector2f ps[kMaxPolygonVertices2D];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector2f& v = points[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return false;
        // The earlier point wins. After (0, 0), a point at (0.04, 0) is dropped with squared
        // distance 0.0016, while one at (0.06, 0) stays with 0.0036.
        bool unique = true;
        for (int j = 0; j < n && unique; ++j)
            unique = LengthSquared(Sub(v, ps[j])) >= kWeldDistanceSquared;
        if (unique)
            ps[n++] = v;
    }
    if (n < 3)
        return false;

    // Gift wrapping, as Box2D runs it.
    int i0 = 0;
    float x0 = ps[0].x;
    for (int i = 1; i < n; ++i)
    {
        // The start is the rightmost point, the lowest one on a tie: an extreme point is sure to
        // be a hull corner.
        if (ps[i].x > x0 || (ps[i].x == x0 && ps[i].y < ps[i0].y))
        {
            i0 = i;
            x0 = ps[i].x;
        }
    }
    int hull[kMaxPolygonVertices2D];
    int m = 0;
    int ih = i0;
    for (;;)
    {
        // Rounding could keep the walk from getting back to its start; this ends it before hull
        // overflows.
        if (m >= kMaxPolygonVertices2D)
            return false;
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j)
        {
            // The candidate must not be the current corner itself, or r would be a zero vector and
            // say nothing about direction.
            if (ie == ih)
            {
                ie = j;
                continue;
            }
            const Vector2f r = Sub(ps[ie], ps[hull[m]]);
            const Vector2f v = Sub(ps[j], ps[hull[m]]);
            const float c = Cross(r, v);
            // A point clockwise of the candidate takes its place, so in the end the others lie to
            // the left of the edge and the hull runs counter-clockwise. From (1, 0) with candidate
            // (0, 1), the point (1, 1) gives c = -1 and wins.
            if (c < 0.0F)
                ie = j;
            // Among collinear points the farthest wins, which leaves the ones between out of the
            // hull.
            if (c == 0.0F && LengthSquared(v) > LengthSquared(r))
                ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0)
            break;
    }
    if (m < 3)
        return false;

    Vector2f vs[kMaxPolygonVertices2D];
    for (int i = 0; i < m; ++i)
        vs[i] = ps[hull[i]];
    for (int i = 0; i < m; ++i)
    {
        if (!(LengthSquared(Sub(vs[(i + 1) % m], vs[i])) > kMinEdgeLengthSquared))
            return false;
    }
    // The area as Box2D's centroid computation sums it, about the first vertex.
    float area = 0.0F;
    // A fan of triangles about the first corner. For the unit square the terms are 0, 0.5, 0.5 and
    // 0, so the area is 1.
    for (int i = 0; i < m; ++i)
    {
        const Vector2f e1 = Sub(vs[i], vs[0]);
        const Vector2f e2 = i + 1 < m ? Sub(vs[i + 1], vs[0]) : Vector2f(0.0F, 0.0F);
        area += 0.5F * Cross(e1, e2);
    }
    if (!std::isfinite(area) || !(area > kMinArea))
        return false;
    if (hullOut != nullptr)
        for (int i = 0; i < m; ++i)
            hullOut[i] = vs[i];
    if (hullCount != nullptr)
        *hullCount = m;
    return true;
}

int TransformPath2D(const Vector2f* points, int count, const Matrix4x4f& matrix,
                    std::vector<Vector2f>& output)
{
    output.clear();
    for (int i = 0; i < count; ++i)
    {
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(points[i].x, points[i].y, 0.0F));
        // One bad point rejects the path as a whole, since leaving out a single corner would
        // change the outline. The length includes z, although z is not kept.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
            p.x * p.x + p.y * p.y + p.z * p.z > kFarAwaySquared)
        {
            output.clear();
            return 0;
        }
        const Vector2f kept(p.x, p.y);
        // Compares with the last kept point only, so a final point that repeats the first one
        // stays in the output.
        if (!output.empty() && LengthSquared(Sub(kept, output.back())) <= kPathWeldDistanceSquared)
            continue;
        output.push_back(kept);
    }
    return int(output.size());
}

bool DecomposeContours2D(const std::vector<std::vector<Vector2f>>& contours,
                         std::vector<std::vector<Vector2f>>& pieces)
{
    pieces.clear();
    Tessellation tessellation;
    // Counted first so that the coordinate buffer gets its full size at once and never moves while
    // the tessellator points into it.
    size_t total = 0;
    for (const std::vector<Vector2f>& contour : contours)
        total += contour.size();
    // The tessellator keeps pointers to the input coordinates until the polygon ends.
    std::vector<GLdouble> coordinates(total * 3, 0.0);
    tessellation.points.reserve(total);

    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return false;
    // With the odd rule a contour inside another cuts a hole and one inside that hole is solid
    // again, whichever way each of them runs.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // The input lies in the xy plane; giving the normal keeps the tessellator from working one out
    // from the points.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    // An edge-flag callback makes the tessellator hand out separate triangles only.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));

    gluTessBeginPolygon(tess, &tessellation);
    // One running number serves as the coordinate slot, the index in points and the vertex handle,
    // so the three must advance together.
    size_t next = 0;
    for (const std::vector<Vector2f>& contour : contours)
    {
        gluTessBeginContour(tess);
        for (const Vector2f& point : contour)
        {
            GLdouble* xyz = &coordinates[next * 3];
            xyz[0] = point.x;
            xyz[1] = point.y;
            tessellation.points.push_back(point);
            gluTessVertex(tess, xyz, reinterpret_cast<void*>(intptr_t(next)));
            ++next;
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    // Deleted before the result is looked at, so a failed run frees the tessellator too.
    gluDeleteTess(tess);
    if (tessellation.failed || tessellation.triangleIndices.size() % 3 != 0)
        return false;

    // Counter-clockwise triangles, degenerate ones left out, then merged greedily.
    const std::vector<Vector2f>& points = tessellation.points;
    std::vector<std::vector<int>> polygons;
    for (size_t i = 0; i + 2 < tessellation.triangleIndices.size(); i += 3)
    {
        int a = tessellation.triangleIndices[i];
        int b = tessellation.triangleIndices[i + 1];
        const int c = tessellation.triangleIndices[i + 2];
        const double area = CrossD(points[a], points[b], points[c]);
        if (area == 0.0)
            continue;
        // Swapping two corners reverses the winding: a triangle with signed area -2 becomes one
        // with +2. The merge needs this for its reversed-edge lookup.
        if (area < 0.0)
            std::swap(a, b);
        polygons.push_back({a, b, c});
    }
    MergeAcrossSharedEdges(polygons, points);
    for (const std::vector<int>& polygon : polygons)
    {
        std::vector<Vector2f> piece;
        for (int index : polygon)
            piece.push_back(points[size_t(index)]);
        pieces.push_back(piece);
    }
    return true;
}
