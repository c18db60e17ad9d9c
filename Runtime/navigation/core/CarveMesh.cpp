/*
 * Cuts convex hulls out of a mesh and turns what is left of each polygon into convex polygons
 * again. For each hull, carvePolygons clips a polygon to the hull, subtracts the clipped region as
 * triangles, merges these and welds the results back into the mesh under the same source index.
 * cleanCarveMesh belongs after the carving, as the neighbour codes it rebuilds are polygon
 * indices, which carving shifts. The lists polygons and sourceIndexes run in parallel, so an
 * insertion or removal must touch both.
 */
#include "Runtime/navigation/core/CarveMesh.h"

#include <algorithm>
#include <cstring>

namespace
{
CarvePoint Quantized(const CarvePoint& p)
{
    return CarvePoint{quantize(p.x), quantize(p.y), quantize(p.z)};
}

// Exact comparison is enough for points on the grid: the same rounding produced them, so those
// that fall on the same step have equal values.
bool Equal(const CarvePoint& a, const CarvePoint& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Positive when next lies on the inner side of the edge prev -> cur.
float Turn(const CarvePoint& prev, const CarvePoint& cur, const CarvePoint& next)
{
    return (cur.z - prev.z) * (next.x - prev.x) - (cur.x - prev.x) * (next.z - prev.z);
}

float PlaneDistance(const CarvePlane& plane, const CarvePoint& p)
{
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

bool Nondegenerate(const CarvePoints& points)
{
    return isNondegenerate(points.data(), int(points.size()));
}

// Keeps the triangle when it is sound before and after its carved corners are snapped to the grid.
void AppendTriangle(std::vector<CarvePoints>& pieces, const CarvePoint& a, const CarvePoint& b,
                    const CarvePoint& c, bool snapA, bool snapB, bool snapC)
{
    CarvePoints triangle = {a, b, c};
    // Tested before snapping too, as moving the corners could lend a sliver enough area to pass.
    // The second test catches corners that snapping brought together.
    if (!Nondegenerate(triangle))
        return;
    if (snapA)
        triangle[0] = Quantized(triangle[0]);
    if (snapB)
        triangle[1] = Quantized(triangle[1]);
    if (snapC)
        triangle[2] = Quantized(triangle[2]);
    if (Nondegenerate(triangle))
        pieces.push_back(triangle);
}

// One edge without direction, keyed by its vertex indices in ascending order, so that two polygons
// running along it in opposite directions find the same record. first and second are polygon
// indices; firstEdge and secondEdge are the edge's position in each.
struct EdgeRecord
{
    uint16_t low, high;
    uint16_t first, second;
    uint16_t firstEdge, secondEdge;
};

const uint16_t kNone = 0xFFFF;

bool PolygonIsSound(const CarveMesh& mesh, const CarvePolygon& polygon)
{
    if (polygon.vertCount <= 2)
        return false;
    CarvePoint points[CarvePolygon::kMaxVerts];
    for (int k = 0; k < polygon.vertCount; ++k)
        points[k] = mesh.vertices[polygon.verts[k]];
    return isNondegenerate(points, polygon.vertCount);
}
} // namespace

float quantize(float v)
{
    // Rounds to the nearest hundredth. The cast cuts toward zero, so negative values are first
    // moved down by nearly one: -1.234 becomes -122.9, then about -123.9, is cut to -123 and gives
    // -1.23. The scaled value must fit an int.
    float t = v * 100.0F + 0.5F;
    if (t < 0.0F)
        t = t - 0.99999994F;
    const int i = int(t);
    return float(i) * 0.01F;
}

void addCarveVertex(CarveMesh& mesh, const CarvePoint& point)
{
    // The new index is the previous vertex count even if an equal point exists, so indices taken
    // from a source list in the same order stay valid.
    mesh.vertices.push_back(Quantized(point));
}

void addCarvePolygon(CarveMesh& mesh, const uint16_t* verts, int vertCount, int sourceIndex)
{
    CarvePolygon polygon;
    std::memset(&polygon, 0, sizeof(polygon));
    // The count is held to 0 through 6: a count of 8 stores the first six vertices, a negative one
    // none. The cleared record starts with no neighbours and as not carved.
    polygon.vertCount = std::min(std::max(vertCount, 0), int(CarvePolygon::kMaxVerts));
    for (int k = 0; k < polygon.vertCount; ++k)
        polygon.verts[k] = verts[k];
    mesh.polygons.push_back(polygon);
    mesh.sourceIndexes.push_back(sourceIndex);
}

int weldVertex(CarveMesh& mesh, const CarvePoint& point)
{
    const CarvePoint q = Quantized(point);
    // The first match wins, so duplicates appended by addCarveVertex resolve to the lowest index.
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
    {
        if (Equal(mesh.vertices[i], q))
            return int(i);
    }
    mesh.vertices.push_back(q);
    return int(mesh.vertices.size()) - 1;
}

bool isNondegenerate(const CarvePoint* q, int n)
{
    if (n < 3)
        return false;
    // Twice the signed area in the x-z plane, summed as a fan around the first point. As (x, z),
    // the points (0,0), (0,1), (1,0) give 1; in reverse order they give -1 and fail.
    float area = 0.0F;
    for (int k = 2; k < n; ++k)
        area += (q[k - 1].z - q[0].z) * (q[k].x - q[0].x) - (q[k - 1].x - q[0].x) * (q[k].z - q[0].z);
    float farthest = 0.0F;
    for (int k = 1; k < n; ++k)
    {
        const float dx = q[k].x - q[0].x;
        const float dy = q[k].y - q[0].y;
        const float dz = q[k].z - q[0].z;
        farthest = std::max(farthest, dx * dx + dy * dy + dz * dz);
    }
    // Comparing the squared area with the squared length sets a least width of about 0.0001,
    // however long the shape is. With the farthest point 10 away, the doubled area must exceed
    // about 0.001.
    return area > 0.0F && area * area > farthest * 9.999999e-9F;
}

void clipPolygonByPlanes(CarvePoints& out, const CarvePoints& polygon, const CarveHull& hull)
{
    // With no planes in the hull the polygon comes back whole.
    out = polygon;
    CarvePoints next;
    std::vector<float> distances;
    for (const CarvePlane& plane : hull)
    {
        if (out.empty())
            return;
        const size_t n = out.size();
        distances.resize(n);
        for (size_t i = 0; i < n; ++i)
            distances[i] = PlaneDistance(plane, out[i]);
        next.clear();
        for (size_t i = 0; i < n; ++i)
        {
            const size_t previous = (i + n - 1) % n;
            const float d0 = distances[previous];
            const float d1 = distances[i];
            // A crossing needs strictly opposite signs. A corner lying on the plane makes none and
            // is added once, by the test further down.
            if ((d0 > 0.0F && d1 < 0.0F) || (d0 < 0.0F && d1 > 0.0F))
            {
                // The fraction of the way from the previous point to the crossing: distances of 1
                // and -3 give 1 / 4. The height is interpolated with it.
                const float s = d0 / (d0 - d1);
                const CarvePoint& a = out[previous];
                const CarvePoint& b = out[i];
                next.push_back(
                    CarvePoint{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s});
            }
            // Points on the plane are kept, so a hull that only touches the polygon can yield a
            // point or a segment, a case subtractConvex handles apart.
            if (d1 <= 0.0F)
                next.push_back(out[i]);
        }
        out.swap(next);
    }
}

// Peels the polygon one hull edge at a time: the part beyond the edge's line is a convex piece,
// the rest goes on to the next edge. Walking fans from the hull corners instead overlaps itself
// where a hull edge lies on the polygon's boundary.
void subtractConvex(std::vector<CarvePoints>& pieces, const CarvePoints& P, const CarvePoints& C)
{
    const int m = int(C.size());
    if (P.size() < 3 || m < 1)
        return;
    if (m < 3)
    {
        // A point or a segment of the polygon removes no area.
        const int n = int(P.size());
        for (int i = 1; i + 1 < n; ++i)
            AppendTriangle(pieces, P[0], P[size_t(i)], P[size_t(i + 1)], false, false, false);
        return;
    }
    CarvePoints remaining = P;
    CarvePoints outside;
    CarvePoints inside;
    for (int w = 0; w < m && remaining.size() >= 3; ++w)
    {
        const CarvePoint& a = C[size_t((w + m - 1) % m)];
        const CarvePoint& b = C[size_t(w)];
        // Positive beyond the edge a -> b, on the side away from the hull.
        const float nx = a.z - b.z;
        const float nz = b.x - a.x;
        // For a = (0,0) and b = (0,1) as (x, z), nx is -1 and nz is 0, so keepInside holds the
        // points with x >= 0. The planes stand upright, so height plays no part.
        const CarveHull keepInside = {{nx, 0.0F, nz, -(nx * a.x + nz * a.z)}};
        const CarveHull keepOutside = {{-nx, 0.0F, -nz, nx * a.x + nz * a.z}};
        clipPolygonByPlanes(outside, remaining, keepOutside);
        clipPolygonByPlanes(inside, remaining, keepInside);
        for (size_t k = 1; k + 1 < outside.size(); ++k)
            AppendTriangle(pieces, outside[0], outside[k], outside[k + 1], true, true, true);
        // What remains after the last edge is the carved region itself, and it is dropped.
        remaining.swap(inside);
    }
}

bool mergeTwo(CarvePoints& out, const CarvePoints& A, const CarvePoints& B)
{
    const int a = int(A.size());
    const int b = int(B.size());
    // The two shared corners are counted once: two triangles make 3 + 3 - 2 = 4 vertices, while a
    // quad and a pentagon would make 7 and are refused.
    if (a <= 2 || b <= 2 || a + b - 2 > CarvePolygon::kMaxVerts)
        return false;
    auto at = [](const CarvePoints& list, int index) -> const CarvePoint&
    {
        const int count = int(list.size());
        // Wraps in both directions: index -1 in a list of 4 becomes (-1 + 4) % 4 = 3.
        return list[size_t(((index % count) + count) % count)];
    };
    for (int i = 0; i < a; ++i)
    {
        for (int j = 0; j < b; ++j)
        {
            // The shared edge must run in opposite directions, from i to i + 1 in A and from j - 1
            // to j in B, as it does for neighbours of the same winding.
            if (!Equal(at(A, i), at(B, j)) || !Equal(at(A, i + 1), at(B, j - 1)))
                continue;
            // The first shared edge decides.
            if (!(Turn(at(A, i - 1), at(A, i), at(B, j + 1)) > 0.0F))
                return false;
            // The same test at the other end of the shared edge. A straight corner turns by 0 and
            // is refused just like one that bends inward.
            if (!(Turn(at(B, j - 2), at(A, i + 1), at(A, i + 2)) > 0.0F))
                return false;
            CarvePoints merged;
            // A gives its points from i + 1 round to i - 1. B then starts at j, which is A's point
            // i, and leaves out j - 1, which A has already given.
            for (int k = 0; k < a - 1; ++k)
                merged.push_back(at(A, i + 1 + k));
            for (int k = 0; k < b - 1; ++k)
                merged.push_back(at(B, j + k));
            const int count = int(merged.size());
            for (int k = 0; k < count; ++k)
            {
                if (!(Turn(at(merged, k - 1), at(merged, k), at(merged, k + 1)) > 0.0F))
                    return false;
            }
            out.swap(merged);
            return true;
        }
    }
    return false;
}

void mergePieces(std::vector<CarvePoints>& pieces)
{
    CarvePoints merged;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // Counting down lets an erase leave the indices still to be visited unchanged. pieces[i]
        // grows as it goes, but a candidate it has already refused is not tried again.
        for (size_t j = pieces.size() - 1; j > i; --j)
        {
            if (!mergeTwo(merged, pieces[i], pieces[j]))
                continue;
            pieces[i].swap(merged);
            pieces.erase(pieces.begin() + std::ptrdiff_t(j));
        }
    }
}

bool carvePolygons(CarveMesh& mesh, const std::vector<CarveHull>& hulls)
{
    bool cut = false;
    CarvePoints points;
    CarvePoints clipped;
    std::vector<CarvePoints> pieces;
    for (const CarveHull& hull : hulls)
    {
        // Only polygons present when the hull's turn begins are clipped by it. New pieces go
        // behind this count and meet the next hull.
        size_t remaining = mesh.polygons.size();
        size_t i = 0;
        while (i < remaining)
        {
            const CarvePolygon polygon = mesh.polygons[i];
            points.clear();
            for (int k = 0; k < polygon.vertCount; ++k)
                points.push_back(mesh.vertices[polygon.verts[k]]);
            clipPolygonByPlanes(clipped, points, hull);
            if (clipped.empty())
            {
                ++i;
                continue;
            }
            pieces.clear();
            subtractConvex(pieces, points, clipped);
            mergePieces(pieces);
            const int source = mesh.sourceIndexes[i];
            // Erasing moves the next polygon into slot i, so i stays and the count drops instead.
            mesh.polygons.erase(mesh.polygons.begin() + std::ptrdiff_t(i));
            mesh.sourceIndexes.erase(mesh.sourceIndexes.begin() + std::ptrdiff_t(i));
            --remaining;
            for (const CarvePoints& piece : pieces)
            {
                // The size limit also keeps the index array below from overflowing.
                if (!Nondegenerate(piece) || piece.size() > size_t(CarvePolygon::kMaxVerts))
                    continue;
                uint16_t verts[CarvePolygon::kMaxVerts];
                int count = 0;
                for (const CarvePoint& p : piece)
                {
                    const uint16_t index = uint16_t(weldVertex(mesh, p));
                    // Neighbouring corners that weld to one vertex are stored once, and the check
                    // after the loop closes the ring: 4, 7, 7, 9, 4 becomes 4, 7, 9.
                    if (count == 0 || verts[count - 1] != index)
                        verts[count++] = index;
                }
                if (count > 1 && verts[count - 1] == verts[0])
                    --count;
                if (count < 3)
                    continue;
                CarvePoint welded[CarvePolygon::kMaxVerts];
                for (int k = 0; k < count; ++k)
                    welded[k] = mesh.vertices[verts[k]];
                if (!isNondegenerate(welded, count))
                    continue;
                addCarvePolygon(mesh, verts, count, source);
                mesh.polygons.back().carved = 1;
            }
            // Set for a hull that merely touches as well, since the polygon has been taken out and
            // cut anew by then.
            cut = true;
        }
    }
    return cut;
}

void cleanCarveMesh(CarveMesh& mesh)
{
    // Unsound polygons go before the edges are gathered, because the neighbour codes hold polygon
    // indices that a later erase would shift.
    for (size_t i = mesh.polygons.size(); i-- > 0;)
    {
        if (PolygonIsSound(mesh, mesh.polygons[i]))
            continue;
        mesh.polygons.erase(mesh.polygons.begin() + std::ptrdiff_t(i));
        mesh.sourceIndexes.erase(mesh.sourceIndexes.begin() + std::ptrdiff_t(i));
    }
    std::vector<EdgeRecord> edges;
    for (size_t p = 0; p < mesh.polygons.size(); ++p)
    {
        CarvePolygon& polygon = mesh.polygons[p];
        std::memset(polygon.neighbours, 0, sizeof(polygon.neighbours));
        for (int k = 0; k < polygon.vertCount; ++k)
        {
            const uint16_t v0 = polygon.verts[k];
            const uint16_t v1 = polygon.verts[(k + 1) % polygon.vertCount];
            const uint16_t low = std::min(v0, v1);
            const uint16_t high = std::max(v0, v1);
            auto found = std::find_if(edges.begin(), edges.end(),
                                      [&](const EdgeRecord& e) { return e.low == low && e.high == high; });
            if (found == edges.end())
                edges.push_back(EdgeRecord{low, high, uint16_t(p), kNone, uint16_t(k), kNone});
            else if (found->second == kNone)
            {
                found->second = uint16_t(p);
                found->secondEdge = uint16_t(k);
            }
        }
    }
    for (const EdgeRecord& edge : edges)
    {
        if (edge.second == kNone)
            continue;
        // Codes are index + 1 so that 0 can mean none: if polygons 0 and 3 share an edge, polygon
        // 0 stores 4 and polygon 3 stores 1.
        mesh.polygons[edge.first].neighbours[edge.firstEdge] = uint16_t(edge.second + 1);
        mesh.polygons[edge.second].neighbours[edge.secondEdge] = uint16_t(edge.first + 1);
    }
}
