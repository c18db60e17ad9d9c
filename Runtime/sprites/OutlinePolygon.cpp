/*
 * Turns traced sprite outlines into simplified polygons and then into a triangle mesh. Prepare
 * thins the pixel contour, pushes it outwards and stores the result with its bounds;
 * ReduceVertices starts from that stored copy and removes the cheapest vertices one at a time. A
 * removal may add area but is meant not to cut into the shape, and it is refused when a new edge
 * would cross the outline. The dirty list carries the vertices to recompute from one removal to
 * the next. TriangulateOutlines finally feeds the polygons to the GLU tessellator and builds an
 * indexed mesh with whole-number positions.
 */
#include "Runtime/sprites/OutlinePolygon.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>

namespace
{
// Lengths at or below this count as zero, since dividing by them would give a direction made of
// rounding noise.
const float kNormalEpsilon = 0.00001F;

// The remainder keeps the sign of the index in C++, hence the correction: Wrap(-1, 5) gives -1 and
// then 4. The count must not be zero.
inline int Wrap(int index, int count)
{
    index %= count;
    return index < 0 ? index + count : index;
}

// Twice the signed area of the triangle spanned by the two vectors; the sign tells on which side
// of the first the second lies.
inline float Cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// Whether two floats lie within a number of representable steps of each other.
bool WithinUlps(float a, float b, int32_t ulps)
{
    // Settles +0 and -0, whose bit patterns differ, before the bits are compared.
    if (a == b)
        return true;
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Map the sign-magnitude patterns onto one ordered integer line.
    if (ia < 0)
        ia = int32_t(0x80000000u - uint32_t(ia));
    if (ib < 0)
        ib = int32_t(0x80000000u - uint32_t(ib));
    // The difference of two 32-bit values can overflow 32 bits, so it is taken in 64. Near 1 ten
    // steps are about a millionth, while near 0 they cover only the tiniest denormals.
    const int64_t distance = int64_t(ia) - int64_t(ib);
    return distance <= ulps && distance >= -ulps;
}

// The edge direction turned by a quarter and scaled to length 1: from (0, 0) to (2, 0) it gives
// (0, -1). For the square (0, 0), (2, 0), (2, 2), (0, 2) this points outwards, so the outward
// direction depends on the order of the points. An edge that is too short gives a zero vector,
// which adds nothing to a vertex normal.
Vector2f EdgeNormal(float fromX, float fromY, float toX, float toY)
{
    const float dx = toX - fromX, dy = toY - fromY;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= kNormalEpsilon)
        return Vector2f(0.0F, 0.0F);
    return Vector2f(dy / length, -dx / length);
}

// Stores 1 for a vertex that bends inwards and -1 for one that bends outwards. In the square (0,
// 0), (2, 0), (2, 2), (0, 2) the vertex (2, 0) gives 2 * 0 - 2 * 2 = -4, so it bends outwards.
void ComputeVertexTurn(OutlinePolygon& polygon, int index)
{
    const int n = int(polygon.points.size());
    const OutlinePoint& prev = polygon.points[Wrap(index - 1, n)];
    OutlinePoint& cur = polygon.points[index];
    const OutlinePoint& next = polygon.points[Wrap(index + 1, n)];
    const float c = Cross(next.x - prev.x, next.y - prev.y, cur.x - prev.x, cur.y - prev.y);
    bool positive = c > 0.0F;
    // On a straight line the sign says nothing, so the direction from prev to next decides, which
    // keeps the answer repeatable.
    if (c == 0.0F)
        positive = prev.y != next.y ? prev.y - next.y < 0.0F : next.x - prev.x < 0.0F;
    cur.turn = positive ? 1 : -1;
}

// A vertex that bends inwards: the chord lies outside the shape, so removing it only adds area.
void ComputeReflexRemovalCost(OutlinePolygon& polygon, int index)
{
    const int n = int(polygon.points.size());
    const OutlinePoint& prev = polygon.points[Wrap(index - 1, n)];
    OutlinePoint& cur = polygon.points[index];
    const OutlinePoint& next = polygon.points[Wrap(index + 1, n)];
    const float c = Cross(next.x - prev.x, next.y - prev.y, cur.x - prev.x, cur.y - prev.y);
    if (c >= 0.0F)
    {
        // The cost is twice the area of the triangle that the chord fills in: prev (0, 0), cur (2,
        // 1) and next (4, 0) give 4 for a triangle of area 2. The neighbours stay where they are,
        // so the offset is 0.
        cur.cost = c;
        cur.normalOffset = 0.0F;
    }
    else
        cur.cost = -1.0F;
}

// A vertex that bends outwards: its neighbours move out along their normals until the chord
// between them passes through the vertex.
void ComputeConvexRemovalCost(OutlinePolygon& polygon, int index)
{
    // The computation needs five distinct vertices, the one to remove and two on each side. With
    // fewer, cost and offset are left as they were.
    const int n = int(polygon.points.size());
    if (n < 5)
        return;
    const OutlinePoint& p2 = polygon.points[Wrap(index - 2, n)];
    const OutlinePoint& p = polygon.points[Wrap(index - 1, n)];
    OutlinePoint& c = polygon.points[index];
    const OutlinePoint& nx = polygon.points[Wrap(index + 1, n)];
    const OutlinePoint& n2 = polygon.points[Wrap(index + 2, n)];
    auto notRemovable = [&c]
    {
        c.cost = -1.0F;
        c.normalOffset = 0.0F;
    };

    // The cosine of the angle between the neighbours' normals. Normals that are at right angles or
    // further apart are refused, and so are parallel ones.
    const float k = p.normalX * nx.normalX + p.normalY * nx.normalY;
    if (k < 0.0F || WithinUlps(k, 0.0F, 10) || WithinUlps(k, 1.0F, 10))
        return notRemovable();

    // With both neighbours moved by m, the vertex lies on their chord when a * m * m - b * m + kk
    // = 0. The three coefficients come from expanding the cross product of the moved chord with
    // the line from the moved neighbour to the vertex.
    const float a = p.normalY * nx.normalX - nx.normalY * p.normalX;
    const float b = p.normalY * (p.x - nx.x) - p.normalX * (p.y - nx.y) +
                    (nx.normalX - p.normalX) * (c.y - p.y) - (nx.normalY - p.normalY) * (c.x - p.x);
    const float kk = (p.x - nx.x) * (c.y - p.y) - (p.y - nx.y) * (c.x - p.x);
    float m;
    // The quadratic term vanishes here, which leaves m = kk / b. If b vanishes too, no offset can
    // be derived.
    if (std::fabs(a) < 0.00001F)
    {
        if (std::fabs(b) <= 0.00001F)
            return notRemovable();
        m = std::max(kk / b, -1.0F);
    }
    else
    {
        const float disc = b * b - 4.0F * a * kk;
        if (disc < 0.0F)
            return notRemovable();
        const float root = std::sqrt(disc);
        const float r0 = (b - root) / (2.0F * a);
        const float r1 = (b + root) / (2.0F * a);
        // Takes the smallest outward move: roots 0.5 and 3 give 0.5, and roots -1 and 2 give 2. If
        // neither is positive the larger one goes on to the next test.
        m = (r0 > 0.0F && r1 > 0.0F) ? std::min(r0, r1) : std::max(r0, r1);
    }
    // A negative offset would pull the neighbours inwards and cut into the shape. Written as a
    // negation, the test also turns away NaN.
    if (!(m > 0.0F || WithinUlps(m, 0.0F, 10)))
        return notRemovable();

    const float ppx = p.x + m * p.normalX, ppy = p.y + m * p.normalY;
    const float npx = nx.x + m * nx.normalX, npy = nx.y + m * nx.normalY;
    // Twice the area gained, as four triangles between the old outline and the new one: two on the
    // side of prev and two on the side of next. A negative sum makes RemoveCheapestVertex pass the
    // vertex over.
    c.cost = Cross(ppx - p2.x, ppy - p2.y, p.x - p2.x, p.y - p2.y) +
             Cross(c.x - ppx, c.y - ppy, p.x - ppx, p.y - ppy) +
             Cross(npx - c.x, npy - c.y, nx.x - c.x, nx.y - c.y) +
             Cross(n2.x - npx, n2.y - npy, nx.x - npx, nx.y - npy);
    c.normalOffset = m;
}

// skipFrom, skipTo: one more edge (vertex index to the next) that the test leaves out, -1 for none.
bool SegmentCrosses(const OutlinePolygon& polygon, const Vector2f& a, const Vector2f& b, int skipA, int skipB)
{
    // Edge i runs from vertex i to the next one, and the two skip arguments name edges in that
    // numbering. Touching counts as crossing because both ranges include their ends.
    const int n = int(polygon.points.size());
    const double sx = double(b.x) - a.x, sy = double(b.y) - a.y;
    for (int i = 0; i < n; ++i)
    {
        if (i == skipA || i == skipB)
            continue;
        const OutlinePoint& e0 = polygon.points[i];
        const OutlinePoint& e1 = polygon.points[Wrap(i + 1, n)];
        const Vector2f p0(e0.x, e0.y), p1(e1.x, e1.y);
        // An edge that shares an end with the segment would always count as touching it, so it is
        // left out.
        if (p0 == a || p0 == b || p1 == a || p1 == b)
            continue;
        const float crossDirections = Cross(b.x - a.x, b.y - a.y, p1.x - p0.x, p1.y - p0.y);
        // Parallel edges have no single meeting point and would divide by almost zero. Overlap
        // along one line is therefore not reported.
        if (std::fabs(crossDirections) < 0.00001F)
            continue;
        const double ex = double(p1.x) - p0.x, ey = double(p1.y) - p0.y;
        const double denominator = sx * ey - sy * ex;
        const double qx = double(p0.x) - a.x, qy = double(p0.y) - a.y;
        // For the segment (0, 0) to (2, 2) and the edge (0, 2) to (2, 0) the denominator is -8 and
        // both t and u come to -4 / -8 = 0.5, so they cross in the middle.
        const double t = (qx * ey - qy * ex) / denominator; // along the segment
        const double u = (qx * sy - qy * sx) / denominator; // along the edge
        if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)
            return true;
    }
    return false;
}

void MarkDirty(OutlinePolygon& polygon, int index)
{
    if (std::find(polygon.dirty.begin(), polygon.dirty.end(), index) == polygon.dirty.end())
        polygon.dirty.push_back(index);
}

// Erasing shifts the later vertices down by one, and the dirty indices follow: removing 3 turns 1,
// 2, 4, 5 into 1, 2, 3, 4. The removed index itself must not be in the list, since it would then
// stand for the vertex after it.
void RemoveVertex(OutlinePolygon& polygon, int index)
{
    polygon.points.erase(polygon.points.begin() + index);
    for (int& dirty : polygon.dirty)
        if (dirty > index)
            --dirty;
}

// Removes one vertex and returns true, or returns false when no vertex can go. On success the
// dirty list holds the vertices to recompute, in the numbering after the removal.
bool RemoveCheapestVertex(OutlinePolygon& polygon)
{
    const int n = int(polygon.points.size());
    if (n < 5)
        return false;
    // A refused candidate gets cost -1, so each new attempt picks the next cheapest and n attempts
    // are enough. The mark stays until that vertex is recomputed as dirty.
    for (int attempt = 0; attempt < n; ++attempt)
    {
        int best = -1;
        float bestValue = 0.0F;
        for (int i = 0; i < n; ++i)
        {
            const OutlinePoint& point = polygon.points[i];
            if (point.cost < 0.0F)
                continue;
            // The error holds the costs of removed neighbours, so a region that has already lost
            // vertices becomes dearer and removals spread round the outline.
            const float value = point.cost + point.error;
            if (best < 0 || value < bestValue)
            {
                best = i;
                bestValue = value;
            }
        }
        if (best < 0)
            return false;

        OutlinePoint& e = polygon.points[best];
        const int prevIndex = Wrap(best - 1, n), nextIndex = Wrap(best + 1, n);
        OutlinePoint& prev = polygon.points[prevIndex];
        OutlinePoint& next = polygon.points[nextIndex];
        if (e.turn > 0)
        {
            if (SegmentCrosses(polygon, Vector2f(prev.x, prev.y), Vector2f(next.x, next.y), -1, -1))
            {
                e.cost = -1.0F;
                continue;
            }
            // The costs are read before RemoveVertex, because erasing shifts the elements that e,
            // prev and next refer to. The indices are marked before it as well, so that it can
            // renumber them.
            prev.error += e.cost;
            next.error += e.cost;
            polygon.dirty.clear();
            MarkDirty(polygon, prevIndex);
            MarkDirty(polygon, nextIndex);
            RemoveVertex(polygon, best);
            return true;
        }

        const int prev2Index = Wrap(best - 2, n), next2Index = Wrap(best + 2, n);
        const Vector2f p2(polygon.points[prev2Index].x, polygon.points[prev2Index].y);
        const Vector2f n2(polygon.points[next2Index].x, polygon.points[next2Index].y);
        // The moved positions are kept aside and written back only after the three crossing tests,
        // so a refusal leaves the polygon as it was.
        const Vector2f pp(prev.x + e.normalOffset * prev.normalX, prev.y + e.normalOffset * prev.normalY);
        const Vector2f np(next.x + e.normalOffset * next.normalX, next.y + e.normalOffset * next.normalY);
        // The edges prev-e and e-next are the ones replaced; the new chord meets them at e by
        // construction, so they are left out of the test.
        if (SegmentCrosses(polygon, p2, pp, prevIndex, best) ||
            SegmentCrosses(polygon, pp, np, prevIndex, best) ||
            SegmentCrosses(polygon, np, n2, prevIndex, best))
        {
            e.cost = -1.0F;
            continue;
        }
        prev.x = pp.x;
        prev.y = pp.y;
        next.x = np.x;
        next.y = np.y;
        prev.error += e.cost;
        next.error += e.cost;
        // Two vertices on each side are queued, since moving prev and next also changes the edges,
        // and so the normals, of the ones beyond them.
        polygon.dirty.clear();
        MarkDirty(polygon, prev2Index);
        MarkDirty(polygon, prevIndex);
        MarkDirty(polygon, nextIndex);
        MarkDirty(polygon, next2Index);
        RemoveVertex(polygon, best);
        return true;
    }
    return false;
}

// Measures to the segment and not to the endless line: a point past an end is measured to that
// end. If a and b coincide, t stays 0 and the result is the distance to a.
double DistanceToSegment(const OutlinePoint& p, const OutlinePoint& a, const OutlinePoint& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0.0;
    if (lengthSquared > 0.0)
        t = std::clamp(((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / lengthSquared, 0.0, 1.0);
    const double cx = a.x + t * dx - p.x, cy = a.y + t * dy - p.y;
    return std::sqrt(cx * cx + cy * cy);
}

// Walks point i to j (forward, wrapping) and keeps the points a straight chord cannot stand in for.
void ReduceRun(const std::vector<OutlinePoint>& points, int i, int j, std::vector<int>& kept)
{
    const int n = int(points.size());
    // Only the start of a run is pushed, since its end is the start of the following run. This
    // keeps shared points from appearing twice.
    if (i == j || Wrap(i + 1, n) == j)
    {
        kept.push_back(i);
        return;
    }
    // The sign of dy is flipped against dx, so the sum in the loop is a cross product: the
    // distance from the chord times the chord's length. It is 0 at both ends of the run.
    const double dx = double(points[j].x) - points[i].x;
    const double dy = double(points[i].y) - points[j].y;
    double maximum = -1.0;
    int farthest = i;
    for (int v = i;; v = Wrap(v + 1, n))
    {
        const double distance =
            std::fabs((double(points[v].x) - points[i].x) * dy + (double(points[v].y) - points[i].y) * dx);
        if (distance > maximum)
        {
            maximum = distance;
            farthest = v;
        }
        if (v == j)
            break;
    }
    // Dividing by the longer side turns the product into an offset along one axis, so a run is
    // split when a point lies more than half a pixel off. With a chord from (0, 0) to (4, 0), the
    // point (2, 1) gives 4 > 2 and splits, while an offset of 0.5 gives 2 and does not. The point
    // found is never an end of the run, so both halves are shorter and the recursion stops.
    if (maximum > std::max(std::fabs(dy), std::fabs(dx)) * 0.5)
    {
        ReduceRun(points, i, farthest, kept);
        ReduceRun(points, farthest, j, kept);
    }
    else
        kept.push_back(i);
}

// The table index of (a - b) plus one, modulo 8; -1 when a = b.
int ContourDirectionOfStep(float ax, float ay, float bx, float by)
{
    static const int kDirectionOf[3][3] = {
        // [dy + 1][dx + 1]
        {1, 2, 3},
        {0, -1, 4},
        {7, 6, 5},
    };
    const int dx = int(ax - bx), dy = int(ay - by);
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return -1;
    const int index = kDirectionOf[dy + 1][dx + 1];
    return index < 0 ? -1 : (index + 1) % 8;
}

// Passed to the callbacks as their user data. Vertices made at crossings sit in a deque because
// appending to it leaves the existing elements in place, and the tessellator keeps pointers to
// them.
struct TessellationContext
{
    std::deque<Vector2f> combined; // vertices the tessellator made at crossings
    std::vector<Vector2f> corners; // three per triangle
    bool failed = false;
};

void TessBegin(GLenum, void*) {}
void TessEdgeFlag(GLboolean, void*) {} // its presence keeps the output to plain triangles
void TessVertex(void* vertex, void* data)
{
    // Copies the position, so the corners do not depend on the arrays that the pointer leads into.
    static_cast<TessellationContext*>(data)->corners.push_back(*static_cast<const Vector2f*>(vertex));
}
void TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    // GLU needs this callback to handle outlines that cross; without it, a crossing is an error.
    // Weights and neighbouring vertices are ignored because a vertex carries nothing but its
    // position.
    TessellationContext& context = *static_cast<TessellationContext*>(data);
    context.combined.push_back(Vector2f(float(coords[0]), float(coords[1])));
    *out = &context.combined.back();
}
// Just records the failure, since the tessellator cannot be left from inside a callback;
// TriangulateOutlines reads the flag after the polygon has ended.
void TessError(GLenum, void* data)
{
    static_cast<TessellationContext*>(data)->failed = true;
}
void TessEnd(void*) {}
} // namespace

// Adds the unit normals of the two edges at the vertex and scales the sum to length 1, so both
// edges weigh the same whatever their length. Edge normals (0, -1) and (1, 0) give about (0.707,
// -0.707). With fewer than three points the old normal stays.
void ComputeVertexNormal(OutlinePolygon& polygon, int index)
{
    const int n = int(polygon.points.size());
    if (n < 3)
        return;
    const OutlinePoint& prev = polygon.points[Wrap(index - 1, n)];
    OutlinePoint& cur = polygon.points[index];
    const OutlinePoint& next = polygon.points[Wrap(index + 1, n)];
    const Vector2f u = EdgeNormal(prev.x, prev.y, cur.x, cur.y);
    const Vector2f w = EdgeNormal(cur.x, cur.y, next.x, next.y);
    const float sx = u.x + w.x, sy = u.y + w.y;
    const float length = std::sqrt(sx * sx + sy * sy);
    // The edges fold back on each other and their normals cancel, or both are too short. A zero
    // normal means that the vertex is not moved by an offset.
    if (length <= kNormalEpsilon)
    {
        cur.normalX = cur.normalY = 0.0F;
        return;
    }
    cur.normalX = sx / length;
    cur.normalY = sy / length;
}

// Replaces only the working points. The prepared copy and the bounds stay as they are, and
// ReduceVertices would overwrite these points with that copy.
void OutlinePolygon::SetPoints(const std::vector<Vector2f>& positions)
{
    points.clear();
    for (const Vector2f& position : positions)
        points.push_back({position.x, position.y, 0.0F, 0.0F, 1, 0.0F, -1.0F, 0.0F});
}

// Contours with fewer than three points skip thinning and expansion but still get bounds and a
// prepared copy.
void OutlinePolygon::Prepare(const std::vector<OutlineGridPoint>& traced, int imageWidth, int imageHeight,
                             char polygonKind, float polygonArea, float expansion)
{
    width = imageWidth;
    height = imageHeight;
    kind = polygonKind;
    area = polygonArea;
    points.clear();
    for (const OutlineGridPoint& point : traced)
        points.push_back({float(point.x), float(point.y), 0.0F, 0.0F, 1, 0.0F, -1.0F, 0.0F});

    const int n = int(points.size());
    if (n >= 3)
    {
        // Breakpoints where the direction of the contour changes for good.
        std::vector<int> breakpoints(1, 0);
        // A run remembers its first direction and the set of directions seen, one bit each. It
        // ends at a step that is not within 45 degrees of the first, or at the third distinct
        // direction: codes 1, 2, 1, 0 end at the fourth step although 0 is next to 1.
        bool inRun = false;
        int runDirection = 0;
        unsigned seen = 0;
        for (int c = 0; c < n; ++c)
        {
            const OutlinePoint& from = points[c];
            const OutlinePoint& to = points[Wrap(c + 1, n)];
            const int code = ContourDirectionOfStep(from.x, from.y, to.x, to.y);
            // Steps without a direction are passed over and do not end the run.
            if (code < 0)
                continue;
            seen |= 1u << code;
            if (!inRun)
            {
                inRun = true;
                runDirection = code;
                continue;
            }
            const bool adjacent =
                code == runDirection || code == (runDirection + 1) % 8 || code == (runDirection + 7) % 8;
            if (!adjacent || __builtin_popcount(seen) >= 3)
            {
                // The break is the point where the offending step starts. Point 0 is already in
                // the list, hence the check against the last entry. The next run takes its
                // direction from the step after this one.
                if (c != breakpoints.back())
                    breakpoints.push_back(c);
                seen = 0;
                inRun = false;
            }
        }

        std::vector<int> kept;
        // The modulo joins the last breakpoint to the first, so the final run closes the contour.
        for (size_t b = 0; b < breakpoints.size(); ++b)
            ReduceRun(points, breakpoints[b], breakpoints[(b + 1) % breakpoints.size()], kept);
        std::vector<OutlinePoint> reduced;
        reduced.reserve(kept.size());
        for (int index : kept)
            reduced.push_back(points[index]);
        points.swap(reduced);

        // The normals are all computed before a point moves; moving during this loop would tilt
        // the edges that the next normal is taken from. Each vertex then travels the expansion
        // distance along its normal.
        for (int i = 0; i < int(points.size()); ++i)
            ComputeVertexNormal(*this, i);
        for (OutlinePoint& point : points)
        {
            point.x += expansion * point.normalX;
            point.y += expansion * point.normalY;
        }
    }
    ComputeBounds();
    // The copy lets ReduceVertices run again with another detail value without tracing the contour
    // again.
    prepared = points;
}

// Clamps the box to the image but leaves the points alone, so expansion may leave points outside
// the box; ClipToBounds cuts those off outer polygons later. A lowest x of -2 gives minX 0.
// Without points the box is zero.
void OutlinePolygon::ComputeBounds()
{
    if (points.empty())
    {
        minX = minY = maxX = maxY = 0.0F;
        return;
    }
    minX = maxX = points[0].x;
    minY = maxY = points[0].y;
    for (const OutlinePoint& point : points)
    {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    const float w = float(width), h = float(height);
    minX = std::clamp(minX, 0.0F, w);
    maxX = std::clamp(maxX, 0.0F, w);
    minY = std::clamp(minY, 0.0F, h);
    maxY = std::clamp(maxY, 0.0F, h);
}

// Starts over from the prepared points each time, so calls do not build on one another. Polygons
// with fewer than five points are not reduced, though outer ones are still clipped.
void OutlinePolygon::ReduceVertices(float detail)
{
    points = prepared;
    dirty.clear();
    const int n = int(points.size());
    // A larger detail value lowers the target: 100 points at 0.25 give 75, and values outside 0 to
    // 1 are clamped. The target feeds a minimum of at least 5, as the removal code works with two
    // neighbours on each side.
    const int target = int(float(n) * (1.0F - std::clamp(detail, 0.0F, 1.0F)));
    const int minimum = std::max(target, 5);
    if (n >= 5)
    {
        for (int i = 0; i < n; ++i)
            dirty.push_back(i);
        int startCount;
        do
        {
            startCount = int(points.size());
            // Two passes are needed: the cost of an outward vertex reads its neighbours' normals,
            // so those of the dirty vertices must be up to date before a cost is computed.
            for (int index : dirty)
            {
                ComputeVertexNormal(*this, index);
                ComputeVertexTurn(*this, index);
            }
            for (int index : dirty)
            {
                if (points[index].turn > 0)
                    ComputeReflexRemovalCost(*this, index);
                else
                    ComputeConvexRemovalCost(*this, index);
            }
            dirty.clear();
            if (!RemoveCheapestVertex(*this))
                break;
        } while (startCount > minimum);
    }
    dirty.clear();
    if (kind == kOuter)
        ClipToBounds();
}

// Each side takes the output of the one before and the loop stops once nothing is left. A concave
// outline can end up with edges that run along the border.
void OutlinePolygon::ClipToBounds()
{
    // One Sutherland-Hodgman pass per side: x >= minX, x <= maxX, y >= minY, y <= maxY.
    for (int side = 0; side < 4 && !points.empty(); ++side)
    {
        const bool onX = side < 2;
        const float limit = side == 0 ? minX : side == 1 ? maxX : side == 2 ? minY : maxY;
        const bool keepAbove = side == 0 || side == 2;
        auto inside = [&](const OutlinePoint& p)
        {
            const float v = onX ? p.x : p.y;
            return keepAbove ? v >= limit : v <= limit;
        };
        auto crossing = [&](const OutlinePoint& a, const OutlinePoint& b)
        {
            // The new point inherits the remaining fields of a; only its position is computed. For
            // a = (-2, 0), b = (2, 4) and limit x = 0, y comes to 0 + 4 * 2 / 4 = 2.
            OutlinePoint result = a;
            if (onX)
            {
                result.x = limit;
                result.y = a.x == b.x ? a.y
                                      : float(double(a.y) + (double(b.y) - a.y) * (double(limit) - a.x) /
                                                                (double(b.x) - a.x));
            }
            else
            {
                result.y = limit;
                result.x = a.x == b.x ? a.x
                                      : float(double(a.x) + (double(b.x) - a.x) * (double(limit) - a.y) /
                                                                (double(b.y) - a.y));
            }
            return result;
        };
        std::vector<OutlinePoint> out;
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i)
        {
            const OutlinePoint& cur = points[i];
            // Adding n first keeps the unsigned index from going below zero at i = 0.
            const OutlinePoint& prev = points[(i + n - 1) % n];
            const bool curIn = inside(cur), prevIn = inside(prev);
            if (curIn)
            {
                // The entry point must come before the vertex itself, or the outline would double
                // back.
                if (!prevIn)
                    out.push_back(crossing(prev, cur));
                out.push_back(cur);
            }
            else if (prevIn)
                out.push_back(crossing(prev, cur));
        }
        points.swap(out);
    }
}

bool SegmentCrossesPolygon(const OutlinePolygon& polygon, const Vector2f& a, const Vector2f& b)
{
    return SegmentCrosses(polygon, a, b, -1, -1);
}

// Drops points that lie practically on the segment between their neighbours, duplicates included.
// The tip of a spike stays, because the distance is taken to the segment: (5, 0) between (0, 0)
// and (2, 0) is 3 away.
void RemoveDegeneratePoints(std::vector<OutlinePoint>& points)
{
    const double kDegenerate = 0.0001;
    size_t i = 1;
    while (i + 1 < points.size())
    {
        if (DistanceToSegment(points[i], points[i - 1], points[i + 1]) <= kDegenerate)
        {
            points.erase(points.begin() + long(i));
            // The previous point has a new neighbour now and may have become redundant, so the
            // scan steps back, but not to index 0, which has no point before it here.
            if (i > 1)
                --i;
        }
        else
            ++i;
    }
    // The loop cannot judge the first and last points, whose neighbours wrap round the end of the
    // list.
    if (points.size() >= 3 && DistanceToSegment(points[0], points.back(), points[1]) <= kDegenerate)
        points.erase(points.begin());
    if (points.size() >= 3 &&
        DistanceToSegment(points.back(), points[points.size() - 2], points[0]) <= kDegenerate)
        points.pop_back();
}

// On failure both outputs are empty, and with no contours left it succeeds with an empty mesh.
bool TriangulateOutlines(const std::vector<OutlinePolygon>& polygons, std::vector<Vector2f>& vertices,
                         std::vector<int>& indices)
{
    vertices.clear();
    indices.clear();
    std::vector<std::vector<OutlinePoint>> contours;
    for (const OutlinePolygon& polygon : polygons)
    {
        std::vector<OutlinePoint> contour = polygon.points;
        RemoveDegeneratePoints(contour);
        if (!contour.empty())
            contours.push_back(std::move(contour));
    }
    if (contours.empty())
        return true;

    // The tessellator keeps pointers to the vertex data until the polygon ends.
    std::vector<std::vector<Vector2f>> positions(contours.size());
    std::vector<std::vector<GLdouble>> coordinates(contours.size());
    TessellationContext context;
    GLUtesselator* tessellator = gluNewTess();
    if (tessellator == nullptr)
        return false;
    // Nonzero winding merges overlapping outlines of the same direction, while an outline running
    // the other way inside one cancels it to zero and makes a hole.
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // A fixed normal fixes the plane and the sense of winding, which GLU would otherwise work out
    // from the points.
    gluTessNormal(tessellator, 0.0, 0.0, 1.0);
    typedef void (*TessCallback)();
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&TessBegin));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&TessEdgeFlag));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&TessVertex));
    gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&TessCombine));
    gluTessCallback(tessellator, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&TessError));
    gluTessCallback(tessellator, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&TessEnd));
    gluTessBeginPolygon(tessellator, &context);
    for (size_t c = 0; c < contours.size(); ++c)
    {
        const std::vector<OutlinePoint>& contour = contours[c];
        // The address of each element is handed over while the vector is still filling. Without
        // the reserve, growth would move the elements and leave those pointers dangling.
        positions[c].reserve(contour.size());
        coordinates[c].resize(contour.size() * 3);
        gluTessBeginContour(tessellator);
        for (size_t i = 0; i < contour.size(); ++i)
        {
            positions[c].push_back(Vector2f(contour[i].x, contour[i].y));
            GLdouble* xyz = &coordinates[c][i * 3];
            xyz[0] = contour[i].x;
            xyz[1] = contour[i].y;
            xyz[2] = 0.0;
            gluTessVertex(tessellator, xyz, &positions[c][i]);
        }
        gluTessEndContour(tessellator);
    }
    // Vertex data has to live until this returns, which is why the arrays are declared outside the
    // loop.
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
    if (context.failed || context.corners.size() % 3 != 0)
        return false;

    // Joins corners within 0.00001 on both axes and lets the first match win, so triangles that
    // share a corner share an index. The search is linear, so the work grows with corners times
    // vertices.
    for (const Vector2f& corner : context.corners)
    {
        int found = -1;
        for (size_t v = 0; v < vertices.size(); ++v)
            if (std::fabs(vertices[v].x - corner.x) <= 0.00001F &&
                std::fabs(vertices[v].y - corner.y) <= 0.00001F)
            {
                found = int(v);
                break;
            }
        if (found < 0)
        {
            found = int(vertices.size());
            vertices.push_back(corner);
        }
        indices.push_back(found);
    }
    // Rounds to whole numbers, halves upwards: 2.5 becomes 3 and -2.5 becomes -2. This follows the
    // joining, so two vertices that round to the same place remain separate entries and the
    // indices stay valid.
    for (Vector2f& vertex : vertices)
    {
        vertex.x = std::floor(vertex.x + 0.5F);
        vertex.y = std::floor(vertex.y + 0.5F);
    }
    return true;
}

// Joins the stored boxes and does not look at the points, so ComputeBounds must have run for each
// polygon. Boxes (2, 3) to (10, 8) and (5, 1) to (12, 6) give position (2, 1) and size 10 by 7.
// Without polygons the output is left untouched.
bool OutlineBounds(const std::vector<OutlinePolygon>& polygons, Rectf& bounds)
{
    if (polygons.empty())
        return false;
    float minX = polygons[0].minX, minY = polygons[0].minY, maxX = polygons[0].maxX, maxY = polygons[0].maxY;
    for (const OutlinePolygon& polygon : polygons)
    {
        minX = std::min(minX, polygon.minX);
        minY = std::min(minY, polygon.minY);
        maxX = std::max(maxX, polygon.maxX);
        maxY = std::max(maxY, polygon.maxY);
    }
    bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}
