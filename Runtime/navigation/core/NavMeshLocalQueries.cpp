// The query object's local queries: portals and the funnel over a polygon path, the two ray
// walks, sliding along the surface, the neighbourhood of a polygon and its edges.
#include <cmath>
#include <cstring>

#include "Runtime/navigation/core/NavGeometry.h"
#include "Runtime/navigation/core/NavMeshQueryInternal.h"
#include "Runtime/navigation/core/OffMeshLinks.h"

using namespace navq;

namespace
{
// Caps the queue of both breadth-first searches, slideAlongSurface and gatherLocalPolys. A polygon
// met while 48 wait is not queued, so the search does not go on through it from there.
const int kLocalStackSize = 48;
// Counts the two end markers that collectPolyEdges adds to the links of a border edge, so 14 links
// fit along with them.
const int kMaxEdgeIntervals = 16;
const int kMaxSlideNeighbours = 8;
const float kByteToUnit = 0.003921569F; // 1 / 255
// Convex polygons never send a ray back; polygons from damaged data can, and would do so forever.
const int kMaxRayWalkSteps = 65536;
// castRayCollect keeps its vertices in mesh coordinates and passes this as the origin, while
// castRay works relative to the start of the ray and passes startPos.
const float kNoOffset[3] = {0.0F, 0.0F, 0.0F};

// Twice the signed area of a, b, c on x and z; height is ignored. With a = (0, 0), b = (0, 1) and
// c = (1, 0) as x and z it gives 1, so looking along +z from a to b, a point towards +x is
// positive. The funnel in straightenPath depends on this sign.
float TriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

// Turns the edge direction by a quarter turn: an edge running (2, 0) in x and z gives the normal
// (0, 0, -1). Reversing the edge flips the normal, so callers must pass the vertices in polygon
// order. An edge of no length gives a zero vector instead of a division by zero.
void NormalOfEdge2D(float dx, float dz, float* normal)
{
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0F)
    {
        normal[0] = dz / length;
        normal[1] = 0.0F;
        normal[2] = -dx / length;
    }
    else
        normal[0] = normal[1] = normal[2] = 0.0F;
}

// Closest point of segment a-b to p on x and z, its height interpolated.
void ClosestOnEdge2D(const float* p, const float* a, const float* b, float* closest)
{
    float t;
    distancePointSegmentSq2D(p, a, b, t);
    Lerp3(closest, a, b, t);
}

// A fixed stack of nodes taken from the front, as the local searches walk breadth first.
struct NodeQueue
{
    dtSearchNode* nodes[kLocalStackSize];
    int size = 0;

    // Needs a queue that is not empty; both callers test size first. With size 0 the count would
    // become -1 and turn into a huge byte count for the memmove.
    dtSearchNode* takeFirst()
    {
        dtSearchNode* first = nodes[0];
        // Lowered before the move so that the remaining pointers alone are shifted: with three
        // queued, two move down.
        --size;
        std::memmove(&nodes[0], &nodes[1], sizeof(dtSearchNode*) * size_t(size));
        return first;
    }
};

// A stretch of one polygon edge in link units, where 0 is the first vertex of the edge and 255 the
// second. The fields are 16 bits wide so that the end markers -1 and 256 fit. A ref of 0 marks a
// stretch that leads nowhere.
struct EdgeInterval
{
    dtPolygonRef ref;
    int16_t start;
    int16_t end;
};

// Keeps the list ordered along the edge, given stretches that do not overlap. Once the array is
// full, further stretches are dropped.
void InsertEdgeInterval(EdgeInterval* intervals, int& count, dtPolygonRef ref, int16_t start, int16_t end)
{
    if (count >= kMaxEdgeIntervals)
        return;
    int at = 0;
    // Compares with the end of the new stretch, which places neighbours that touch correctly:
    // 100..255 goes after 0..100 because 0 < 255, and the marker -1..0 goes before a stretch
    // starting at 0 because 0 < 0 fails.
    while (at < count && intervals[at].start < end)
        ++at;
    std::memmove(&intervals[at + 1], &intervals[at], sizeof(EdgeInterval) * size_t(count - at));
    intervals[at].ref = ref;
    intervals[at].start = start;
    intervals[at].end = end;
    ++count;
}

// Appends edge pieces to the caller's arrays, six floats to a piece: first point, then second.
// Once max pieces are stored, later ones are dropped and the status gets the too-small bit, so
// count stays within max. refs may be null.
struct SegmentWriter
{
    float* segments;
    dtPolygonRef* refs;
    int max;
    int count = 0;
    dtResult status = StatusSuccess;

    void add(const float* a, const float* b, dtPolygonRef ref)
    {
        if (count >= max)
        {
            status |= StatusBufferTooSmall;
            return;
        }
        Copy3(&segments[count * 6], a);
        Copy3(&segments[count * 6 + 3], b);
        if (refs != nullptr)
            refs[count] = ref;
        ++count;
    }
};
// The part of edge a-b that a border link opens, along the border: the overlap of the edge with
// the neighbour's edge on the other side, from the vertices themselves rather than the link's range
// stored in steps of 1/255 of the edge. `origin` is subtracted from the neighbour's vertices, so
// they are in the frame of a and b. False when the neighbour has no such edge.
bool BorderPortalRange(const dtNavMesh* mesh, const dtPolyLink& link, int axis, const float* a,
                       const float* b, const float* origin, float& lo, float& hi)
{
    const dtMeshTile* tile;
    const dtPolygon* poly;
    // A reference that no longer resolves to a stored polygon ends here, and CrossesInsidePortal
    // then falls back to the byte range of the link.
    if (dtStatusFailed(mesh->getTileAndPolyByRef(link.ref, &tile, &poly)))
        return false;
    // A border edge runs along `axis` and has a constant coordinate on the other one, so one
    // vertex is enough for the comparison below.
    const int across = axis == 2 ? 0 : 2;
    // The neighbour names the shared border from its own side: a link with side 0 matches an edge
    // there marked with side 4.
    const uint16_t code = uint16_t(ExternalEdge | dtOppositeSide(link.side));
    const float amin = std::fmin(a[axis], b[axis]);
    const float amax = std::fmax(a[axis], b[axis]);
    for (int k = 0; k < poly->vertCount; ++k)
    {
        if (poly->neis[k] != code)
            continue;
        const float* c = &tile->verts[poly->verts[k] * 3];
        const float* d = &tile->verts[poly->verts[(k + 1) % poly->vertCount] * 3];
        // Rejects edges on another border line. The tolerance of 0.01 absorbs rounding between the
        // vertices of two tiles once the origin is subtracted.
        if (std::fabs(a[across] - (c[across] - origin[across])) > 0.01F)
            continue;
        const float cmin = std::fmin(c[axis], d[axis]) - origin[axis];
        const float cmax = std::fmax(c[axis], d[axis]) - origin[axis];
        // Stretches that do not meet are skipped, and the loop goes on because another edge of the
        // polygon may carry the same code. Stretches that just touch pass and give a range of zero
        // length.
        if (cmax < amin || cmin > amax)
            continue;
        // An edge from 2 to 10 against a neighbour's edge from 6 to 14 opens 6 to 10.
        lo = std::fmax(amin, cmin);
        hi = std::fmin(amax, cmax);
        return true;
    }
    return false;
}

// True when a ray crossing edge a-b at `crossing` enters the link: a border link covers only
// its part of the edge. `origin` is where the frame of a, b and the crossing lies in the mesh.
bool CrossesInsidePortal(const dtNavMesh* mesh, const dtPolyLink& link, const float* a, const float* b,
                         const float* crossing, const float* origin)
{
    // A link with side 0xff, or one with the full byte range, opens the whole edge, so there is
    // nothing to measure.
    if (link.side == 0xff || (link.bmin == 0 && link.bmax == 255))
        return true;
    // Sides 0 and 4 are borders that run along z, sides 2 and 6 run along x. Odd sides name no
    // single border direction, so such a link is refused.
    int axis;
    if (link.side == 0 || link.side == 4)
        axis = 2;
    else if (link.side == 2 || link.side == 6)
        axis = 0;
    else
        return false;
    float lo, hi;
    if (!BorderPortalRange(mesh, link, axis, a, b, origin, lo, hi))
    {
        // Fallback from the stored bytes: on an edge from 0 to 10, bmin 51 and bmax 102 give about
        // 2 and 4.
        lo = a[axis] + (b[axis] - a[axis]) * (float(link.bmin) * kByteToUnit);
        hi = a[axis] + (b[axis] - a[axis]) * (float(link.bmax) * kByteToUnit);
        // The edge may run towards smaller coordinates. From 10 to 0 the same bytes give 8 and 6,
        // which must be swapped or the test below would reject every crossing.
        if (lo > hi)
        {
            const float swap = lo;
            lo = hi;
            hi = swap;
        }
    }
    // Both ends count as inside, so a crossing exactly where two links meet fits both, and the
    // callers take the first in the list.
    return crossing[axis] >= lo && crossing[axis] <= hi;
}
} // namespace

// Finds the opening to cross when stepping from one polygon to the next. Between ground polygons
// it is the shared edge or the part its link covers, with left and right in vertex order of
// `from`. When either side is an off-mesh link, stored or runtime, both outputs are the same
// point. Fails when no link leads from `from` to `to`; fromType and toType may be null.
dtResult dtNavMeshQuery::portalBetween(dtPolygonRef from, dtPolygonRef to, float* left, float* right,
                                       uint8_t* fromType, uint8_t* toType) const
{
    const dtMeshTile* fromTile = nullptr;
    const dtMeshTile* toTile = nullptr;
    const dtPolygon* fromPoly = nullptr;
    const dtPolygon* toPoly = nullptr;
    const dtDynamicOffMeshLink* fromLink = nullptr;
    const dtDynamicOffMeshLink* toLink = nullptr;
    // A reference that is no stored polygon may still be a runtime link. From here on, a null
    // fromPoly or toPoly means that the side is a runtime link.
    if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(from, &fromTile, &fromPoly)))
    {
        fromPoly = nullptr;
        fromLink = getDynamicOffMeshLink(m_Mesh, from);
        if (fromLink == nullptr)
            return StatusFailure | StatusInvalidParam;
        // The tile is still needed: the walk over the dynamic links further down starts from it.
        fromTile = LiveTile(m_Mesh, from);
    }
    if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(to, &toTile, &toPoly)))
    {
        toPoly = nullptr;
        toLink = getDynamicOffMeshLink(m_Mesh, to);
        if (toLink == nullptr)
            return StatusFailure | StatusInvalidParam;
        toTile = LiveTile(m_Mesh, to);
    }
    // Written before the link is looked up, so the types are set even if the call then fails.
    // Runtime links report the same type as stored off-mesh polygons, which lets straightenPath
    // treat both alike.
    if (fromType != nullptr)
        *fromType = fromPoly != nullptr ? fromPoly->GetType() : OffMeshPolygonType;
    if (toType != nullptr)
        *toType = toPoly != nullptr ? toPoly->GetType() : OffMeshPolygonType;

    if (fromPoly != nullptr && toPoly != nullptr)
    {
        const dtPolyLink* link = nullptr;
        for (uint32_t i = fromPoly->firstLink; i != NullIndex && link == nullptr; i = fromTile->links[i].next)
        {
            if (fromTile->links[i].ref == to)
                link = &fromTile->links[i];
        }
        if (link == nullptr)
            return StatusFailure | StatusInvalidParam;
        // In the links of an off-mesh polygon, `edge` picks the vertex where the link is left, not
        // a side of a polygon.
        if (fromPoly->GetType() == OffMeshPolygonType)
        {
            if (link->edge >= fromPoly->vertCount)
                return StatusFailure | StatusInvalidParam;
            Copy3(left, &fromTile->verts[fromPoly->verts[link->edge] * 3]);
            Copy3(right, left);
            return StatusSuccess;
        }
        // The link of the ground polygon does not tell which end of the off-mesh polygon it
        // touches. The link leading back does, so that one supplies the vertex.
        if (toPoly->GetType() == OffMeshPolygonType)
        {
            const dtPolyLink* back = nullptr;
            for (uint32_t i = toPoly->firstLink; i != NullIndex && back == nullptr; i = toTile->links[i].next)
            {
                if (toTile->links[i].ref == from)
                    back = &toTile->links[i];
            }
            if (back == nullptr || back->edge >= toPoly->vertCount)
                return StatusFailure | StatusInvalidParam;
            Copy3(left, &toTile->verts[toPoly->verts[back->edge] * 3]);
            Copy3(right, left);
            return StatusSuccess;
        }
        if (link->edge >= fromPoly->vertCount)
            return StatusFailure | StatusInvalidParam;
        const float* a = &fromTile->verts[fromPoly->verts[link->edge] * 3];
        const float* b = &fromTile->verts[fromPoly->verts[(link->edge + 1) % fromPoly->vertCount] * 3];
        if (link->side == 0xff || (link->bmin == 0 && link->bmax == 255))
        {
            Copy3(left, a);
            Copy3(right, b);
        }
        else
        {
            // The link covers a part of the edge: bmin 51 and bmax 204 give about 0.2 and 0.8 of
            // the way from a to b. The clamps keep rounding of the byte scale from placing a point
            // beyond the edge.
            const float tmin = float(link->bmin) * kByteToUnit;
            const float tmax = float(link->bmax) * kByteToUnit;
            Lerp3(left, a, b, tmin > 0.0F ? tmin : 0.0F);
            Lerp3(right, a, b, tmax < 1.0F ? tmax : 1.0F);
        }
        return StatusSuccess;
    }

    // A runtime link on either side: the portal is the link's end point on that side.
    const dtPolyLink* found = nullptr;
    // A link stored with the ground polygon is tried first; the dynamic list after it covers both
    // a ground polygon and a runtime link as `from`.
    if (fromPoly != nullptr)
    {
        for (uint32_t i = fromPoly->firstLink; i != NullIndex && found == nullptr;
             i = fromTile->links[i].next)
        {
            if (fromTile->links[i].ref == to)
                found = &fromTile->links[i];
        }
    }
    for (const dtPolyLink* link = firstDynamicLink(m_Mesh, fromTile, from);
         link != nullptr && found == nullptr; link = nextDynamicLink(m_Mesh, fromTile, link))
    {
        if (link->ref == to)
            found = link;
    }
    // For runtime links the edge is 0 for the start and 1 for the end. Another value has no end
    // point to return.
    if (found == nullptr || found->edge > 1)
        return StatusFailure;
    // If both references are runtime links, the end point is taken from the one being left.
    const dtDynamicOffMeshLink* record = fromLink != nullptr ? fromLink : toLink;
    Copy3(left, found->edge == 0 ? record->snappedStart : record->snappedEnd);
    Copy3(right, left);
    return StatusSuccess;
}

// Pulls a polygon path tight with a funnel. The apex is the last fixed corner; the left and right
// sides narrow portal by portal until one crosses the other, and the side that was crossed
// supplies the next corner. The scan then restarts from that corner. Writes at most maxPoints
// points and needs room for at least two; flags, refs and pointCount may be null.
dtResult dtNavMeshQuery::straightenPath(const float* startPos, const float* endPos, const dtPolygonRef* path,
                                        int pathCount, float* points, uint8_t* flags, dtPolygonRef* refs,
                                        int* pointCount, int maxPoints) const
{
    if (pointCount != nullptr)
        *pointCount = 0;
    if (path == nullptr || pathCount < 1 || path[0] == 0 || maxPoints < 2 || !IsFinite3(startPos) ||
        !IsFinite3(endPos))
        return StatusFailure | StatusInvalidParam;
    int count = 0;
    // Does not check for room itself. The start takes the first of at least two places, and the
    // corner code returns as soon as the buffer is full, so a place is left whenever a corner is
    // added.
    auto append = [&](const float* pos, uint8_t flag, dtPolygonRef ref)
    {
        Copy3(&points[count * 3], pos);
        if (flags != nullptr)
            flags[count] = flag;
        if (refs != nullptr)
            refs[count] = ref;
        ++count;
    };
    auto finish = [&](dtResult status)
    {
        // The bit is also set when the final point exactly fills the buffer, so a caller can't
        // take it as proof that points are missing.
        if (count >= maxPoints)
            status |= StatusBufferTooSmall;
        if (pointCount != nullptr)
            *pointCount = count;
        return status;
    };
    append(startPos, StraightStart, path[0]);

    if (pathCount >= 2)
    {
        float apex[3], portalLeft[3], portalRight[3];
        Copy3(apex, startPos);
        Copy3(portalLeft, startPos);
        Copy3(portalRight, startPos);
        // These record at which path step the apex and the two sides were set, which tells the
        // scan where to resume after a corner.
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        uint8_t leftType = 0, rightType = 0;
        dtPolygonRef leftRef = path[0], rightRef = path[0];
        for (int i = 0; i < pathCount; ++i)
        {
            float left[3], right[3];
            uint8_t fromType = 0, toType = 0;
            if (i + 1 < pathCount)
            {
                if (dtStatusFailed(portalBetween(path[i], path[i + 1], left, right, &fromType, &toType)))
                {
                    // The path broke off: end at the border of the last good polygon.
                    float closest[3];
                    if (dtStatusFailed(nearestPointOnPolyBorder(path[i], endPos, closest)))
                        return finish(StatusFailure | StatusInvalidParam);
                    if (count < maxPoints)
                        append(closest, 0, path[i]);
                    return finish(StatusSuccess | StatusPartialResult);
                }
                // A start lying on the first portal, within 0.001, gives a funnel without a usable
                // direction, so that portal is skipped.
                if (i == 0)
                {
                    float t;
                    if (distancePointSegmentSq2D(apex, left, right, t) < 1e-6F)
                        continue;
                }
            }
            else
            {
                // The last step has no portal. The end position serves as one of zero width, which
                // forces out the corners still hidden by the funnel.
                Copy3(left, endPos);
                Copy3(right, endPos);
                fromType = toType = 0;
            }

            // A value of 0 marks the end position; a corner carrying it is flagged StraightEnd
            // below.
            const dtPolygonRef next = i + 1 < pathCount ? path[i + 1] : 0;
            // A corner at the apex itself would restart the funnel where it stands; only
            // non-finite points (damaged data) get there.
            bool restart = false;
            // True when the new right point narrows the funnel or leaves it as it is. A point that
            // would widen it is ignored.
            if (TriArea2D(apex, portalRight, right) <= 0.0F)
            {
                // With the apex at (0, 0), left at (-1, 1) and right at (1, 1), a new right point
                // (0.5, 2) gives 2.5 against the left side and narrows the funnel. The point (-3,
                // 2) gives -1: it has crossed the left side, so the left point becomes a corner. A
                // right side still sitting on the apex takes the new point directly.
                if (SamePoint(apex, portalRight) || TriArea2D(apex, portalLeft, right) > 0.0F)
                {
                    Copy3(portalRight, right);
                    rightRef = next;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    if (leftIndex == apexIndex && SamePoint(apex, portalLeft))
                        return finish(StatusFailure | StatusInvalidParam);
                    Copy3(apex, portalLeft);
                    apexIndex = leftIndex;
                    // The corner is the end position when its reference is 0. Otherwise the type
                    // of the polygon entered there decides whether the path steps onto an off-mesh
                    // link.
                    const uint8_t flag =
                        leftRef == 0 ? StraightEnd : (leftType == OffMeshPolygonType ? StraightOffMesh : 0);
                    // A corner equal to the last point written replaces its flag and reference
                    // instead of adding a duplicate. This is how the start point can become the
                    // start of an off-mesh link.
                    if (SamePoint(apex, &points[(count - 1) * 3]))
                    {
                        if (flags != nullptr)
                            flags[count - 1] = flag;
                        if (refs != nullptr)
                            refs[count - 1] = leftRef;
                    }
                    else
                    {
                        append(apex, flag, leftRef);
                        if (flag == StraightEnd || count >= maxPoints)
                            return finish(StatusSuccess);
                    }
                    restart = true;
                }
            }
            // Mirror image of the right side with the signs reversed. It is skipped after a
            // restart because the apex has moved and the left side no longer belongs to it.
            if (!restart && TriArea2D(apex, portalLeft, left) >= 0.0F)
            {
                if (SamePoint(apex, portalLeft) || TriArea2D(apex, portalRight, left) < 0.0F)
                {
                    Copy3(portalLeft, left);
                    leftRef = next;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    if (rightIndex == apexIndex && SamePoint(apex, portalRight))
                        return finish(StatusFailure | StatusInvalidParam);
                    Copy3(apex, portalRight);
                    apexIndex = rightIndex;
                    const uint8_t flag =
                        rightRef == 0 ? StraightEnd : (rightType == OffMeshPolygonType ? StraightOffMesh : 0);
                    if (SamePoint(apex, &points[(count - 1) * 3]))
                    {
                        if (flags != nullptr)
                            flags[count - 1] = flag;
                        if (refs != nullptr)
                            refs[count - 1] = rightRef;
                    }
                    else
                    {
                        append(apex, flag, rightRef);
                        if (flag == StraightEnd || count >= maxPoints)
                            return finish(StatusSuccess);
                    }
                    restart = true;
                }
            }
            if (restart)
            {
                // With both sides on the apex TriArea2D gives 0, so the next portal is accepted
                // whole, whatever its direction.
                Copy3(portalLeft, apex);
                Copy3(portalRight, apex);
                leftIndex = rightIndex = apexIndex;
                // The loop increment moves on to the step after the corner, so portals already
                // seen are measured again from the new apex.
                i = apexIndex;
            }
        }
    }

    // Removes a last point equal to the end so that it returns with the StraightEnd flag and
    // reference 0. If start and end coincide in a path of one polygon, a single point remains.
    if (count > 0 && SamePoint(&points[(count - 1) * 3], endPos))
        --count;
    if (count < maxPoints)
        append(endPos, StraightEnd, 0);
    return finish(StatusSuccess);
}

// Walks a ray over the surface on x and z, polygon by polygon, until it reaches its end, a wall or
// a polygon the filter bars. t is the fraction travelled, hitMask is 0 at a wall and otherwise the
// flags of the last polygon looked at, and cost is the length weighted by area. If the input is
// refused, t is 0 and the other outputs are untouched; normal, cost and hitHeight may be null.
dtResult dtNavMeshQuery::castRay(dtPolygonRef startRef, const float* startPos, const float* endPos,
                                 const dtQueryFilter* filter, float* t, float* normal, uint32_t* hitMask,
                                 float* cost, float* hitHeight) const
{
    *t = 0.0F;
    if (startRef == 0 || !m_Mesh->isValidPolyRef(startRef) || !IsFinite3(startPos) || !IsFinite3(endPos))
        return StatusFailure | StatusInvalidParam;
    const float dx = endPos[0] - startPos[0];
    const float dz = endPos[2] - startPos[2];
    const float lengthSq = dx * dx + dz * dz;
    const float length = std::sqrt(lengthSq);
    float travelled = 0.0F, total = 0.0F;
    float edge[2] = {0.0F, 0.0F};
    uint32_t mask = 0;
    dtPolygonRef current = startRef, last = 0;
    dtResult status = StatusSuccess;
    for (int step = 0;; ++step)
    {
        // Leaves the loop rather than returning, so the outputs still hold the progress made,
        // together with a failure status.
        if (step == kMaxRayWalkSteps)
        {
            status = StatusFailure | StatusInvalidParam;
            break;
        }
        const dtMeshTile* tile;
        const dtPolygon* poly;
        m_Mesh->getTileAndPolyByRefUnchecked(current, &tile, &poly);
        // The start polygon is tested as well: if barred, the ray ends at t = 0. Further on,
        // `travelled` and `edge` still describe the crossing into this polygon, and `last` stays
        // on the one before, whose height is used.
        if ((poly->flags & filter->includeMask) == 0)
        {
            total = NavFloatMax;
            mask = poly->flags;
            break;
        }
        last = current;
        float verts[MaxPolygonVertices * 3];
        const int n = PolygonVertices(tile, poly, verts);
        for (int k = 0; k < n; ++k)
        {
            // Working relative to the start keeps the products below small when the ray is far
            // from the mesh origin, and lets the side tests leave out the start point.
            verts[k * 3 + 0] -= startPos[0];
            verts[k * 3 + 2] -= startPos[2];
        }
        // 1 is the end of the ray. If no exit comes earlier, the ray ends in this polygon and
        // `segment` is the rest of its length.
        float best = 1.0F;
        dtPolygonRef next = 0;
        float segment = length * (1.0F - travelled);
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            const float sj = dx * vj[2] - dz * vj[0];
            const float si = dx * vi[2] - dz * vi[0];
            // sj and si tell on which side of the ray the vertices lie. Going from positive to
            // non-positive is an exit; edges where the ray enters go the other way. The second
            // half accepts an edge that starts on the ray, within 0.0001. For a ray of zero length
            // both values are 0, so no edge qualifies and the division by lengthSq is not reached.
            const bool leaves =
                (sj > 0.0001F && si <= 0.0F) || (sj >= 0.0F && sj <= 0.0001F && si < -0.0001F);
            if (!leaves)
                continue;
            const float dj = dx * vj[0] + dz * vj[2];
            const float di = dx * vi[0] + dz * vi[2];
            // For a ray of (4, 0) and an edge from (2, 1) to (2, -1), sj = 4, si = -4 and dj = di
            // = 8, so tc = 64 / 8 / 16 = 0.5: the edge is met halfway.
            const float tc = (sj * di - si * dj) / (sj - si) / lengthSq;
            // On a tie, as when the ray leaves through a vertex, a later edge may still take over
            // if the earlier one led nowhere.
            if (tc < best || (tc == best && next == 0))
            {
                best = tc;
                // Cleared because the new nearest exit may be a wall; otherwise the neighbour of a
                // farther edge would survive.
                next = 0;
                // Verts are relative to the start, so the crossing is the ray's offset at tc.
                const float crossing[3] = {dx * tc, 0.0F, dz * tc};
                // A border edge can have several links, one for each neighbour along it, so the
                // crossing decides which one the ray enters.
                for (uint32_t l = poly->firstLink; l != NullIndex; l = tile->links[l].next)
                {
                    const dtPolyLink& link = tile->links[l];
                    if (link.edge == j && CrossesInsidePortal(m_Mesh, link, vj, vi, crossing, startPos))
                    {
                        next = link.ref;
                        break;
                    }
                }
                edge[0] = vi[0] - vj[0];
                edge[1] = vi[2] - vj[2];
                segment = length * (tc - travelled);
            }
        }
        total += segment * AreaCost(filter, poly->GetArea());
        // An exit this close to the end counts as arrival. `travelled` is set to exactly 1 because
        // the normal below is chosen by comparing with that value.
        if (best > 0.9999F)
        {
            travelled = 1.0F;
            mask = poly->flags;
            break;
        }
        // A start slightly beyond an edge can give a negative crossing, which is held at 0.
        travelled = best > 0.0F ? best : 0.0F;
        if (next == 0)
        {
            mask = 0;
            break;
        }
        current = next;
    }
    *t = travelled;
    *hitMask = mask;
    if (normal != nullptr)
    {
        if (travelled == 1.0F)
            normal[0] = normal[1] = normal[2] = 0.0F;
        else
            NormalOfEdge2D(edge[0], edge[1], normal);
    }
    if (cost != nullptr)
        *cost = total;
    // hitHeight keeps the caller's value if no polygon was entered or the height lookup fails.
    if (hitHeight != nullptr && last != 0)
    {
        float at[3];
        Lerp3(at, startPos, endPos, travelled);
        float h;
        if (dtStatusSucceed(polyHeightAt(last, at, &h)))
            *hitHeight = h;
    }
    return status;
}

// Walks like castRay but lists the polygons passed and gives the hit point. t is NavFloatMax when
// the ray ends without hitting anything, otherwise the fraction at the hit. hitPos is written just
// for a hit, and normal stays zero without one. The filter is applied to neighbours, not to the
// start polygon.
dtResult dtNavMeshQuery::castRayCollect(dtPolygonRef startRef, const float* startPos, const float* endPos,
                                        const dtQueryFilter* filter, float* t, float* hitPos, float* normal,
                                        dtPolygonRef* polys, int* polyCount, int maxPolys) const
{
    *t = 0.0F;
    normal[0] = normal[1] = normal[2] = 0.0F;
    if (polyCount != nullptr)
        *polyCount = 0;
    if (startRef == 0 || !m_Mesh->isValidPolyRef(startRef) || !IsFinite3(startPos) || !IsFinite3(endPos))
        return StatusFailure | StatusInvalidParam;
    dtResult status = StatusSuccess;
    int count = 0;
    auto report = [&]()
    {
        if (polyCount != nullptr)
            *polyCount = count;
        return status;
    };
    dtPolygonRef current = startRef;
    for (int step = 0;; ++step)
    {
        if (step == kMaxRayWalkSteps)
        {
            status = StatusFailure | StatusInvalidParam;
            return report();
        }
        const dtMeshTile* tile;
        const dtPolygon* poly;
        m_Mesh->getTileAndPolyByRefUnchecked(current, &tile, &poly);
        float verts[MaxPolygonVertices * 3];
        const int n = PolygonVertices(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        const bool crossed =
            intersectSegmentPolygon2D(startPos, endPos, verts, n, tmin, tmax, segMin, segMax);
        // The ray misses this polygon, so the walk ends with the fraction and the list gathered so
        // far.
        if (!crossed && segMax != -1)
            return report();
        // Keeps t from moving backwards when rounding at a shared edge gives a slightly smaller
        // exit.
        if (tmax > *t)
            *t = tmax;
        // A full list does not stop the walk, so t and the hit stay correct and the list alone is
        // cut short.
        if (count < maxPolys)
            polys[count++] = current;
        else
            status |= StatusBufferTooSmall;
        // No exit edge means that the ray ends inside this polygon.
        if (segMax == -1)
        {
            *t = NavFloatMax;
            return report();
        }

        dtPolygonRef next = 0;
        for (uint32_t l = poly->firstLink; l != NullIndex && next == 0; l = tile->links[l].next)
        {
            const dtPolyLink& link = tile->links[l];
            if (link.edge != segMax)
                continue;
            const dtMeshTile* nextTile;
            const dtPolygon* nextPoly;
            // Off-mesh polygons are not ground, so a ray passes them by. If no other link fits,
            // the edge counts as a wall, as it does for a neighbour that the filter bars.
            if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(link.ref, &nextTile, &nextPoly)) ||
                nextPoly->GetType() == OffMeshPolygonType || (nextPoly->flags & filter->includeMask) == 0)
                continue;
            float crossing[3];
            Lerp3(crossing, startPos, endPos, tmax);
            if (CrossesInsidePortal(m_Mesh, link, &verts[segMax * 3], &verts[((segMax + 1) % n) * 3],
                                    crossing, kNoOffset))
                next = link.ref;
        }
        if (next == 0)
        {
            const float* a = &verts[segMax * 3];
            const float* b = &verts[((segMax + 1) % n) * 3];
            const float ex = b[0] - a[0];
            const float ez = b[2] - a[2];
            NormalOfEdge2D(ex, ez, normal);
            Lerp3(hitPos, startPos, endPos, *t);
            const float length = std::sqrt(ex * ex + ez * ez);
            if (length > 0.0F)
            {
                // Takes the height from the wall edge instead of the ray. For an edge from (0, 1,
                // 0) to (4, 3, 0) hit at x = 1, `along` is 1 and the height is 1 + 1 * 2 / 4 =
                // 1.5. An edge of no length leaves the height interpolated along the ray.
                const float along = (ex * (hitPos[0] - a[0]) + ez * (hitPos[2] - a[2])) / length;
                hitPos[1] = a[1] + along * (b[1] - a[1]) / length;
            }
            return report();
        }
        current = next;
    }
}

// Moves from startPos towards targetPos without leaving the connected surface. Polygons are
// searched breadth first; if one contains the target, that is the result, otherwise it is the
// nearest edge point found. `visited` receives the parent chain of the polygon reached. Clears
// m_SmallPool, so nodes held from an earlier local query are lost.
dtResult dtNavMeshQuery::slideAlongSurface(dtPolygonRef startRef, const float* startPos,
                                           const float* targetPos, const dtQueryFilter* filter,
                                           float* resultPos, dtPolygonRef* visited, int* visitedCount,
                                           int maxVisited)
{
    *visitedCount = 0;
    if (startRef == 0 || !m_Mesh->isValidPolyRef(startRef) || !IsFinite3(startPos) || !IsFinite3(targetPos))
        return StatusFailure | StatusInvalidParam;
    if ((polyFlagsOf(startRef) & filter->includeMask) == 0)
        return StatusFailure;
    m_SmallPool.clear();
    dtSearchNode* start = m_SmallPool.acquire(startRef);
    // Closed at once so that a link leading back does not queue it again.
    start->parentAndFlags = NodeClosed;
    start->cost = start->total = 0.0F;
    NodeQueue queue;
    queue.nodes[queue.size++] = start;

    float bestPos[3];
    Copy3(bestPos, startPos);
    float bestDistance = NavFloatMax;
    dtSearchNode* bestNode = nullptr;
    float centre[3];
    Lerp3(centre, startPos, targetPos, 0.5F);
    // The search circle is centred midway and just reaches both points: 4 apart gives a radius of
    // 2.001. The distance includes height, so a target far above or below widens the circle.
    const float reach = std::sqrt(DistanceSq3(startPos, targetPos)) * 0.5F + 0.001F;
    const float reachSq = reach * reach;

    while (queue.size > 0)
    {
        dtSearchNode* node = queue.takeFirst();
        const dtMeshTile* tile;
        const dtPolygon* poly;
        m_Mesh->getTileAndPolyByRefUnchecked(node->id, &tile, &poly);
        float verts[MaxPolygonVertices * 3];
        const int n = PolygonVertices(tile, poly, verts);
        if (n > 0 && pointInConvexPolygon2D(targetPos, verts, n))
        {
            bestNode = node;
            // The target is taken as it is, with its own height; it is not projected onto the
            // polygon.
            Copy3(bestPos, targetPos);
            break;
        }
        const dtPolygonRef base = m_Mesh->getPolyRefBase(tile);
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            dtPolygonRef neighbours[kMaxSlideNeighbours];
            int neighbourCount = 0;
            const uint16_t code = poly->neis[j];
            if ((code & ExternalEdge) != 0)
            {
                // Border edges keep their neighbours in the link list, possibly several to an
                // edge. A flag value of 0xffff is ruled out separately because it would pass the
                // mask test.
                for (uint32_t l = poly->firstLink; l != NullIndex; l = tile->links[l].next)
                {
                    const dtPolyLink& link = tile->links[l];
                    if (link.edge == j && link.ref != 0 &&
                        (polyFlagsOf(link.ref) & filter->includeMask) != 0 &&
                        polyFlagsOf(link.ref) != 0xffff && neighbourCount < kMaxSlideNeighbours)
                        neighbours[neighbourCount++] = link.ref;
                }
            }
            else if (code > 0 && int(code - 1) < tile->header->polyCount)
            {
                // Edges inside a tile store the neighbour's index plus 1, with 0 for a wall: code
                // 3 is polygon 2 of the same tile.
                const dtPolygonRef ref = base | uint32_t(code - 1);
                if ((tile->polys[code - 1].flags & filter->includeMask) != 0)
                    neighbours[neighbourCount++] = ref;
            }
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float t;
            const float distance = distancePointSegmentSq2D(targetPos, vj, vi, t);
            // Open edges are candidates too, since the search may be unable to continue beyond
            // them. On equal distance the polygon found first keeps its place.
            if (distance < bestDistance)
            {
                bestDistance = distance;
                Lerp3(bestPos, vj, vi, t);
                bestNode = node;
            }
            for (int k = 0; k < neighbourCount; ++k)
            {
                dtSearchNode* neighbour = m_SmallPool.acquire(neighbours[k]);
                if (neighbour == nullptr || (neighbour->parentAndFlags & NodeClosed) != 0)
                    continue;
                // Not marked closed, so the same neighbour can still be reached through another
                // edge that lies within the circle.
                if (distancePointSegmentSq2D(centre, vj, vi, t) > reachSq)
                    continue;
                if (queue.size < kLocalStackSize)
                {
                    // Closed and given its parent as soon as it is queued, which prevents a second
                    // entry and records the way back for the visited list.
                    neighbour->parentAndFlags = NodeClosed | m_SmallPool.indexOf(node);
                    queue.nodes[queue.size++] = neighbour;
                }
            }
        }
    }

    dtResult status = StatusSuccess;
    const int count = WriteParentChain(m_SmallPool, bestNode, visited, maxVisited, status);
    Copy3(resultPos, bestPos);
    *visitedCount = count;
    return status;
}

// Gathers the polygons connected to startRef whose portals lie within the radius, breadth first,
// leaving out those that overlap earlier results seen from above. parents, if given, receives the
// polygon from which each one was reached, 0 for the start. The start is listed without a filter
// test. Clears m_SmallPool.
dtResult dtNavMeshQuery::gatherLocalPolys(dtPolygonRef startRef, const float* center, float radius,
                                          const dtQueryFilter* filter, dtPolygonRef* refs,
                                          dtPolygonRef* parents, int* count, int maxResult)
{
    *count = 0;
    if (startRef == 0 || !m_Mesh->isValidPolyRef(startRef) || !IsFinite3(center) || !std::isfinite(radius))
        return StatusFailure | StatusInvalidParam;
    m_SmallPool.clear();
    dtSearchNode* start = m_SmallPool.acquire(startRef);
    start->parentAndFlags = NodeClosed;
    NodeQueue queue;
    queue.nodes[queue.size++] = start;
    // Holds for a maxResult below 1, where not even the start fits; the search below still runs.
    dtResult status = StatusSuccess | StatusBufferTooSmall;
    int n = 0;
    if (maxResult >= 1)
    {
        refs[0] = startRef;
        if (parents != nullptr)
            parents[0] = 0;
        n = 1;
        status = StatusSuccess;
    }
    const float radiusSq = radius * radius;
    while (queue.size > 0)
    {
        dtSearchNode* node = queue.takeFirst();
        const dtMeshTile* tile;
        const dtPolygon* poly;
        m_Mesh->getTileAndPolyByRefUnchecked(node->id, &tile, &poly);
        for (uint32_t l = poly->firstLink; l != NullIndex; l = tile->links[l].next)
        {
            const dtPolygonRef target = tile->links[l].ref;
            if (target == 0)
                continue;
            dtSearchNode* neighbour = m_SmallPool.acquire(target);
            if (neighbour == nullptr || (neighbour->parentAndFlags & NodeClosed) != 0)
                continue;
            const dtMeshTile* targetTile;
            const dtPolygon* targetPoly;
            if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(target, &targetTile, &targetPoly)) ||
                targetPoly->GetType() == OffMeshPolygonType || (targetPoly->flags & filter->includeMask) == 0)
                continue;
            float left[3], right[3];
            if (dtStatusFailed(portalBetween(node->id, target, left, right, nullptr, nullptr)))
                continue;
            float t;
            if (distancePointSegmentSq2D(center, left, right, t) > radiusSq)
                continue;
            // Closed before the overlap test, so a polygon rejected for overlap is not considered
            // again. One that failed the filter or the radius stays open and may be met from
            // another side.
            neighbour->parentAndFlags = NodeClosed | m_SmallPool.indexOf(node);

            float targetVerts[MaxPolygonVertices * 3];
            const int targetCount = PolygonVertices(targetTile, targetPoly, targetVerts);
            bool overlaps = false;
            // Guards against stacked floors: a ramp that passes over a polygon already gathered
            // would otherwise enter a neighbourhood meant to be flat.
            for (int k = 0; k < n && !overlaps; ++k)
            {
                bool adjacent = false;
                // Results linked directly to the polygon being expanded are not tested against the
                // new one.
                for (uint32_t m = poly->firstLink; m != NullIndex && !adjacent; m = tile->links[m].next)
                    adjacent = tile->links[m].ref == refs[k];
                if (adjacent)
                    continue;
                const dtMeshTile* otherTile;
                const dtPolygon* otherPoly;
                m_Mesh->getTileAndPolyByRefUnchecked(refs[k], &otherTile, &otherPoly);
                float otherVerts[MaxPolygonVertices * 3];
                const int otherCount = PolygonVertices(otherTile, otherPoly, otherVerts);
                overlaps = convexPolygonsOverlap2D(targetVerts, targetCount, otherVerts, otherCount);
            }
            if (overlaps)
                continue;
            if (n < maxResult)
            {
                refs[n] = target;
                if (parents != nullptr)
                    parents[n] = node->id;
                ++n;
            }
            else
                status |= StatusBufferTooSmall;
            // If the queue is full, the polygon stays in the results but its own neighbours are
            // not explored from it.
            if (queue.size < kLocalStackSize)
                queue.nodes[queue.size++] = neighbour;
        }
    }
    *count = n;
    return status;
}

// Lists the edges of one polygon as segments. Without segmentRefs it reports walls alone; with it,
// portals are added along with the reference behind them, and walls get 0.
dtResult dtNavMeshQuery::collectPolyEdges(dtPolygonRef ref, const dtQueryFilter* filter, float* segments,
                                          dtPolygonRef* segmentRefs, int* count, int maxSegments) const
{
    *count = 0;
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return StatusFailure | StatusInvalidParam;
    SegmentWriter out{segments, segmentRefs, maxSegments};
    const dtPolygonRef base = m_Mesh->getPolyRefBase(tile);
    float verts[MaxPolygonVertices * 3];
    const int n = PolygonVertices(tile, poly, verts);
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vj = &verts[j * 3];
        const float* vi = &verts[i * 3];
        const uint16_t code = poly->neis[j];
        if ((code & ExternalEdge) != 0)
        {
            EdgeInterval intervals[kMaxEdgeIntervals];
            int intervalCount = 0;
            for (uint32_t l = poly->firstLink; l != NullIndex; l = tile->links[l].next)
            {
                const dtPolyLink& link = tile->links[l];
                if (link.edge != j || link.ref == 0)
                    continue;
                // A link barred by the filter adds no stretch, so its part of the edge comes out
                // as wall.
                const uint32_t flags = polyFlagsOf(link.ref);
                if (flags == 0xffff || (flags & filter->includeMask) == 0)
                    continue;
                InsertEdgeInterval(intervals, intervalCount, link.ref, int16_t(link.bmin),
                                   int16_t(link.bmax));
            }
            // Markers just outside both ends let the loop find walls at the ends like those in
            // between. With one link at 51..204 it yields wall 0..51, portal 51..204 and wall
            // 204..255; without links, one wall over the whole edge.
            InsertEdgeInterval(intervals, intervalCount, 0, -1, 0);
            InsertEdgeInterval(intervals, intervalCount, 0, 255, 256);
            for (int k = 1; k < intervalCount; ++k)
            {
                // Along the edge: the wall before this interval, then its portal.
                if (intervals[k].start != intervals[k - 1].end)
                {
                    float a[3], b[3];
                    Lerp3(a, vj, vi, float(intervals[k - 1].end) * kByteToUnit);
                    Lerp3(b, vj, vi, float(intervals[k].start) * kByteToUnit);
                    out.add(a, b, 0);
                }
                if (segmentRefs != nullptr && intervals[k].ref != 0)
                {
                    float a[3], b[3];
                    Lerp3(a, vj, vi, float(intervals[k].start) * kByteToUnit);
                    Lerp3(b, vj, vi, float(intervals[k].end) * kByteToUnit);
                    out.add(a, b, intervals[k].ref);
                }
            }
            continue;
        }
        const dtPolygonRef neighbour =
            code != 0 && int(code - 1) < tile->header->polyCount ? base | uint32_t(code - 1) : 0;
        if (segmentRefs != nullptr)
            out.add(vj, vi, neighbour);
        else if (neighbour == 0 || (tile->polys[code - 1].flags & filter->includeMask) == 0)
            out.add(vj, vi, 0);
    }
    *count = out.count;
    return out.status;
}

// Returns 1 with the two end points, or 0 with a and b untouched if the polygon or the edge does
// not exist. The last edge wraps round: edge 3 of four vertices runs from vertex 3 to vertex 0.
int dtNavMeshQuery::polyEdgeVertices(dtPolygonRef ref, int edge, float* a, float* b) const
{
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)) || edge < 0 || edge >= poly->vertCount)
        return 0;
    Copy3(a, &tile->verts[poly->verts[edge] * 3]);
    Copy3(b, &tile->verts[poly->verts[(edge + 1) % poly->vertCount] * 3]);
    return 1;
}

// Finds the nearest wall, or the nearest edge to a barred polygon, by spreading from startRef in
// order of distance to pos. Walls enter the heap as nodes with id 0, so the first wall or barred
// polygon taken out is the answer. hitMask is 0 for a wall, otherwise the flags of the barred
// polygon. Uses and clears the main pool and heap.
dtResult dtNavMeshQuery::findClosestEdge(dtPolygonRef startRef, const float* pos, const dtQueryFilter* filter,
                                         uint32_t* hitMask, float* normal, float* hitPos)
{
    if (!IsFinite3(pos))
        return StatusFailure | StatusInvalidParam;
    if (!m_Mesh->isValidPolyRef(startRef) || !m_HasMainPool)
        return StatusFailure;
    m_MainPool.clear();
    m_Heap.clear();
    // The start has no parent and the edge tag -1, as it was not entered through an edge.
    pushOrLower(m_MainPool, m_Heap, startRef, 0.0F, nullptr, -1);
    const dtSearchNode* found = nullptr;
    uint32_t mask = 0;
    while (!m_Heap.empty())
    {
        dtSearchNode* node = m_Heap.pop();
        node->parentAndFlags = (node->parentAndFlags & ~NodeOpen) | NodeClosed;
        if (node->id == 0)
        {
            mask = 0;
            found = node;
            break;
        }
        const dtMeshTile* tile;
        const dtPolygon* poly;
        if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(node->id, &tile, &poly)))
            continue;
        if ((poly->flags & filter->includeMask) == 0)
        {
            mask = poly->flags;
            found = node;
            break;
        }
        float verts[MaxPolygonVertices * 3];
        const int n = PolygonVertices(tile, poly, verts);
        // Edges without a link keep the value 0 and so count as walls. If an edge has several
        // links, the last one in the list stands for it.
        dtPolygonRef neighbours[MaxPolygonVertices] = {};
        for (uint32_t l = poly->firstLink; l != NullIndex; l = tile->links[l].next)
        {
            if (tile->links[l].edge < n)
                neighbours[tile->links[l].edge] = tile->links[l].ref;
        }
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const dtSearchNode* existing = m_MainPool.find(neighbours[j]);
            if (existing != nullptr && (existing->parentAndFlags & NodeClosed) != 0)
                continue;
            float closest[3];
            ClosestOnEdge2D(pos, &verts[j * 3], &verts[i * 3], closest);
            // The closest point is found on x and z, but the sort key includes the height
            // difference. The edge index is kept with the node because the result is rebuilt from
            // it.
            pushOrLower(m_MainPool, m_Heap, neighbours[j], std::sqrt(DistanceSq3(pos, closest)), node, j);
        }
    }
    // The search ran out without meeting a wall or a barred polygon. This is a success, but
    // hitMask, normal and hitPos are not written, so the caller has to set them beforehand.
    if (found == nullptr)
        return StatusSuccess;
    // The node found is what lies behind the edge; the edge itself belongs to its parent. A start
    // polygon that the filter bars has no such edge, and the call fails.
    const dtSearchNode* parent = m_MainPool.nodeAt(found->parent());
    float a[3], b[3];
    if (parent == nullptr || !polyEdgeVertices(parent->id, found->edgeTag(), a, b))
        return StatusFailure;
    ClosestOnEdge2D(pos, a, b, hitPos);
    NormalOfEdge2D(b[0] - a[0], b[2] - a[2], normal);
    *hitMask = mask;
    return StatusSuccess;
}
