/*
 * Answers point queries on navigation polygons and runs a path search that can be spread over
 * several calls. For a path, beginPathSearch seeds the node pool and heap, stepPathSearch expands
 * nodes through expandNeighbour, and endPathSearch or endPathSearchPartial writes the polygon
 * chain and clears the state. That state lives in m_Search, whose status gates each stage, so one
 * query object holds one path search at a time. The point queries are const and share
 * nearestPointInTilePoly and polyHeightAt, which the search also reaches through
 * nearestPointOnPoly for its distance estimates.
 */
#include "Runtime/navigation/core/NavMeshQuery.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/navigation/core/NavGeometry.h"
#include "Runtime/navigation/core/NavMeshQueryInternal.h"
#include "Runtime/navigation/core/OffMeshLinks.h"

namespace
{
const int kSmallPoolNodes = 64;
const int kSmallPoolBuckets = 32;
// Shortens the straight-line estimate slightly, 100 becoming 99.9, so that it stays below the true
// distance despite rounding.
const float kHeuristicScale = 0.999F;
// Selects the low 24 bits of a status, the detail flags. Finishing code keeps these and replaces
// the state held in the upper bits.
const dtResult kDetailMask = 0x00ffffffu;

// Smears the highest set bit of v - 1 downwards and adds one: 25 becomes 24, then 31, then 32,
// while 32 stays 32. Zero wraps round to 0, so init handles that case itself.
uint32_t NextPow2(uint32_t v)
{
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

// Picks the closest polygon that shares a flag with the filter's include mask. The query, filter
// and this object need to live only for the duration of one findNearestPoly call.
class NearestQuery : public dtQueryCallback
{
public:
    NearestQuery(const dtNavMeshQuery* query, const dtQueryFilter* filter, const float* center)
        : m_Query(query), m_Filter(filter), m_BestRef(0), m_BestDistanceSq(NavFloatMax)
    {
        navq::Copy3(m_Center, center);
        m_BestPoint[0] = m_BestPoint[1] = m_BestPoint[2] = 0.0F;
    }
    void process(const dtMeshTile* tile, const dtPolygonRef* refs, dtPolygon** polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if ((polys[i]->flags & m_Filter->includeMask) == 0)
                continue;
            // Needs no initial value, because nearestPointInTilePoly writes closest on all its
            // paths.
            float closest[3];
            m_Query->nearestPointInTilePoly(tile, polys[i], refs[i], m_Center, closest);
            const float d = navq::DistanceSq3(m_Center, closest);
            if (d < m_BestDistanceSq)
            {
                m_BestDistanceSq = d;
                m_BestRef = refs[i];
                navq::Copy3(m_BestPoint, closest);
            }
        }
    }

    const dtNavMeshQuery* m_Query;
    const dtQueryFilter* m_Filter;
    dtPolygonRef m_BestRef;
    float m_BestDistanceSq;
    float m_Center[3];
    float m_BestPoint[3];
};
} // namespace

namespace navq
{
float AreaCost(const dtQueryFilter* filter, unsigned area)
{
    // Areas are six bits in stored data; the filter has 32 costs.
    return area < 32 ? filter->areaCost[area] : NavFloatMax;
}

// Copies the corners into a flat array for the 2D edge tests. The count is capped at
// MaxPolygonVertices, the size of the callers' stack buffers.
int PolygonVertices(const dtMeshTile* tile, const dtPolygon* poly, float* verts)
{
    const int count = poly->vertCount <= MaxPolygonVertices ? poly->vertCount : MaxPolygonVertices;
    for (int i = 0; i < count; ++i)
        Copy3(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return count;
}

// A tile slot can exist without data; a null header marks that, so both checks are needed before
// the tile is read.
const dtMeshTile* LiveTile(const dtNavMesh* mesh, dtPolygonRef ref)
{
    const dtMeshTile* tile = mesh->getTileByRef(ref);
    return tile != nullptr && tile->header != nullptr ? tile : nullptr;
}
} // namespace navq

using namespace navq;

dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* mesh, int maxNodes)
{
    // The object is built by placement new in dtAlloc memory, so it must be released through
    // destroyNavMeshQuery and not with delete.
    void* storage = dtAlloc(sizeof(dtNavMeshQuery));
    if (storage == nullptr)
        return nullptr;
    dtNavMeshQuery* query = new (storage) dtNavMeshQuery();
    if (dtStatusFailed(initNavMeshQuery(query, mesh, maxNodes)))
    {
        // A failed init still leaves a constructed object, so it goes through the normal destroy
        // path.
        destroyNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

dtResult initNavMeshQuery(dtNavMeshQuery* query, const dtNavMesh* mesh, int maxNodes)
{
    if (query == nullptr)
        return StatusFailure | StatusInvalidParam;
    return query->init(mesh, maxNodes);
}

void destroyNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    // The destructor must run before the memory goes back to the allocator.
    query->~dtNavMeshQuery();
    dtFree(query);
}

dtResult dtNavMeshQuery::init(const dtNavMesh* mesh, int maxNodes)
{
    // Releasing first lets init be called again on a query that is already in use; any search in
    // progress is dropped.
    release();
    m_Mesh = mesh;
    if (mesh == nullptr || maxNodes < 0 || maxNodes >= 0xffff)
        return StatusFailure | StatusInvalidParam;
    if (!m_SmallPool.create(kSmallPoolNodes, kSmallPoolBuckets))
        return StatusFailure | StatusOutOfMemory;
    // Zero nodes is a valid choice. Point queries work, while beginPathSearch reports out of
    // memory unless start and end are the same polygon.
    if (maxNodes == 0)
        return StatusSuccess;
    // Aims at about four nodes per hash bucket, rounded up to a power of two: 100 nodes give 25,
    // then 32 buckets. Fewer than four nodes give one bucket.
    const int buckets = maxNodes / 4 > 0 ? int(NextPow2(uint32_t(maxNodes / 4))) : 1;
    if (!m_MainPool.create(maxNodes, buckets) || !m_Heap.create(maxNodes))
    {
        release();
        return StatusFailure | StatusOutOfMemory;
    }
    // Set last, so that the flag implies both the pool and the heap were created.
    m_HasMainPool = true;
    return StatusSuccess;
}

void dtNavMeshQuery::release()
{
    m_SmallPool.destroy();
    m_MainPool.destroy();
    m_Heap.destroy();
    m_HasMainPool = false;
    // A status of zero means that no search has begun, which the end functions test for.
    std::memset(&m_Search, 0, sizeof(m_Search));
}

// An unresolvable reference reports all 16 flags, so it matches any include mask that has a bit
// among them. Callers that must reject such references check validity first.
uint32_t dtNavMeshQuery::polyFlagsOf(dtPolygonRef ref) const
{
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0xffff;
    return poly->flags;
}

bool dtNavMeshQuery::passesFilter(dtPolygonRef ref, const dtQueryFilter* filter) const
{
    // Dynamic links have no polygon flags, so their area number is used as a bit position in the
    // same mask: area 3 tests bit 8. Areas from 32 up get no bit and fail, which also avoids an
    // invalid shift. A link with no connections is refused too.
    if (const dtDynamicOffMeshLink* link = getDynamicOffMeshLink(m_Mesh, ref))
    {
        const uint32_t areaBit = link->area < 32 ? 1u << link->area : 0u;
        return (filter->includeMask & areaBit) != 0 && link->firstLink != NullIndex;
    }
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return (poly->flags & filter->includeMask) != 0;
}

// Gives the factor by which distance across a polygon or link is multiplied. An override of -1
// means none is set, and the area's cost from the filter applies. A reference that resolves to
// neither costs NavFloatMax.
float traversalCostScale(const dtNavMesh* mesh, const dtQueryFilter* filter, dtPolygonRef ref)
{
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (dtStatusSucceed(mesh->getTileAndPolyByRef(ref, &tile, &poly)))
    {
        const dtTileOffMeshLink* link;
        if (poly->GetType() == OffMeshPolygonType && getStoredOffMeshLink(mesh, ref, &link, nullptr) &&
            link->costOverride != -1.0F)
            return link->costOverride;
        return AreaCost(filter, poly->GetArea());
    }
    if (const dtDynamicOffMeshLink* link = getDynamicOffMeshLink(mesh, ref))
        return link->costOverride != -1.0F ? link->costOverride : AreaCost(filter, link->area);
    return NavFloatMax;
}

dtResult dtNavMeshQuery::findNearestPoly(const float* center, const float* extents,
                                         const dtQueryFilter* filter, dtPolygonRef* nearestRef,
                                         float* nearestPoint) const
{
    if (!IsFinite3(center) || !IsFinite3(extents))
    {
        if (nearestRef != nullptr)
            *nearestRef = 0;
        return StatusFailure | StatusInvalidParam;
    }
    NearestQuery query(this, filter, center);
    const dtResult status = m_Mesh->queryPolygons(center, extents, &query);
    // Finding nothing is not an error: the status can be success with a reference of 0, so callers
    // must check the reference as well.
    if (nearestRef != nullptr)
        *nearestRef = query.m_BestRef;
    if (nearestPoint != nullptr)
        Copy3(nearestPoint, query.m_BestPoint);
    return status;
}

dtResult dtNavMeshQuery::nearestPointOnPoly(dtPolygonRef ref, const float* point, float* closest) const
{
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (!IsFinite3(point) || dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return StatusFailure | StatusInvalidParam;
    // A connection is a pair of end points, not a surface, so the answer is the nearer end. Equal
    // distances choose the second.
    if (poly->GetType() == OffMeshPolygonType)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        Copy3(closest, DistanceSq3(point, v0) < DistanceSq3(point, v1) ? v0 : v1);
        return StatusSuccess;
    }
    nearestPointInTilePoly(tile, poly, ref, point, closest);
    return StatusSuccess;
}

// Finds the position in the horizontal plane first and corrects the height afterwards. If no
// height is found, the y from the first stage remains: the point's own when it lies inside, the
// edge's when outside.
void dtNavMeshQuery::nearestPointInTilePoly(const dtMeshTile* tile, const dtPolygon* poly, dtPolygonRef ref,
                                            const float* point, float* closest) const
{
    float verts[MaxPolygonVertices * 3];
    float edgeDistance[MaxPolygonVertices];
    float edgeT[MaxPolygonVertices];
    const int count = PolygonVertices(tile, poly, verts);
    if (count == 0)
    {
        Copy3(closest, point);
        return;
    }
    if (distancePointPolygonEdgesSq2D(point, verts, count, edgeDistance, edgeT))
        Copy3(closest, point);
    else
    {
        int nearest = 0;
        for (int i = 1; i < count; ++i)
        {
            if (edgeDistance[i] < edgeDistance[nearest])
                nearest = i;
        }
        // Edge i runs from vertex i to the next one, and the modulo joins the last vertex to the
        // first. In a polygon of five, edge 4 ends at vertex 0.
        Lerp3(closest, &verts[nearest * 3], &verts[((nearest + 1) % count) * 3], edgeT[nearest]);
    }
    float height;
    // Must match plain success, since a failed lookup may not have produced a usable height.
    if (polyHeightAt(ref, closest, &height) == StatusSuccess)
    {
        closest[1] = height;
        return;
    }
    // Tiles with this flag take their surface from the polygon itself, so the corner fan is tried
    // here when polyHeightAt gave no height. For other tiles the detail mesh was the last source.
    if ((tile->header->flags & TileFlagDetailFromPolygon) == 0)
        return;
    for (int i = 2; i < count; ++i)
    {
        if (heightOnTriangle(closest, &verts[0], &verts[(i - 1) * 3], &verts[i * 3], height))
        {
            closest[1] = height;
            return;
        }
    }
}

// Tries the sources in a fixed order: off-mesh ends, the installed height query, then detail
// triangles. The height pointer may be null when just the status is wanted.
dtResult dtNavMeshQuery::polyHeightAt(dtPolygonRef ref, const float* point, float* height) const
{
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (!IsFinite3(point) || dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return StatusFailure | StatusInvalidParam;
    if (poly->GetType() == OffMeshPolygonType)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        if (height != nullptr)
        {
            // Height is blended by the distances to both ends. With ends at heights 0 and 4 and
            // distances 1 and 3, the result is 4 * 1 / 4 = 1.
            const float d0 = std::sqrt(DistanceSq3(point, v0));
            const float d1 = std::sqrt(DistanceSq3(point, v1));
            // Both ends in one place: the link has one height.
            *height = d0 + d1 > 0.0F ? v0[1] + (v1[1] - v0[1]) * d0 / (d0 + d1) : v0[1];
        }
        return StatusSuccess;
    }
    if (m_HeightQuery != nullptr)
    {
        // Starting from the point's own y gives the output a defined value even if the height
        // query fails without writing one. Its status is passed on unchanged.
        float h = point[1];
        const dtResult status = m_HeightQuery->getHeight(tile, poly, point, &h);
        if (height != nullptr)
            *height = h;
        return status;
    }
    if ((tile->header->flags & TileFlagDetailFromPolygon) != 0)
        return StatusFailure;
    const int index = int(poly - tile->polys);
    if (index >= tile->header->detailMeshCount || tile->detailMeshes[index].triCount == 0)
        return StatusFailure | StatusInvalidParam;
    const dtDetailSubMesh& sub = tile->detailMeshes[index];
    // The first triangle that yields a height ends the search, so the order of the detail
    // triangles decides on shared edges.
    for (int j = 0; j < sub.triCount; ++j)
    {
        const float* v[3];
        DetailTriangle(tile, poly, sub, j, v);
        float h;
        if (heightOnTriangle(point, v[0], v[1], v[2], h))
        {
            if (height != nullptr)
                *height = h;
            return StatusSuccess;
        }
    }
    return StatusFailure | StatusInvalidParam;
}

dtResult dtNavMeshQuery::nearestPointOnPolyBorder(dtPolygonRef ref, const float* point, float* closest) const
{
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (!IsFinite3(point) || dtStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return StatusFailure | StatusInvalidParam;
    float verts[MaxPolygonVertices * 3];
    float edgeDistance[MaxPolygonVertices];
    float edgeT[MaxPolygonVertices];
    const int count = PolygonVertices(tile, poly, verts);
    // A point inside the outline comes back unchanged, and so is not moved to the border. Outside,
    // the result lies on the nearest edge, with height interpolated along that edge and not taken
    // from the detail mesh.
    if (count == 0 || distancePointPolygonEdgesSq2D(point, verts, count, edgeDistance, edgeT))
    {
        Copy3(closest, point);
        return StatusSuccess;
    }
    int nearest = 0;
    for (int i = 1; i < count; ++i)
    {
        if (edgeDistance[i] < edgeDistance[nearest])
            nearest = i;
    }
    Lerp3(closest, &verts[nearest * 3], &verts[((nearest + 1) % count) * 3], edgeT[nearest]);
    return StatusSuccess;
}

void dtNavMeshQuery::clearSearch()
{
    std::memset(&m_Search, 0, sizeof(m_Search));
}

dtResult dtNavMeshQuery::beginPathSearch(dtPolygonRef startRef, dtPolygonRef endRef, const float* startPos,
                                         const float* endPos, const dtQueryFilter* filter)
{
    clearSearch();
    // Marked as failed up front, so the early returns below leave a state that stepPathSearch and
    // endPathSearch both refuse.
    m_Search.status = StatusFailure;
    m_Search.startRef = startRef;
    m_Search.endRef = endRef;
    Copy3(m_Search.startPos, startPos);
    Copy3(m_Search.endPos, endPos);
    // Just the pointer is kept, and expandNeighbour reads through it, so the filter must outlive
    // the search.
    m_Search.filter = filter;
    if (startRef == 0 || endRef == 0 || !m_Mesh->isValidPolyRef(startRef) ||
        !m_Mesh->isValidPolyRef(endRef) || !IsFinite3(startPos) || !IsFinite3(endPos))
        return StatusFailure | StatusInvalidParam;
    // The start is tested here; the end is tested when it is reached as a neighbour. An end
    // excluded by the filter therefore leads to a partial path, not an error.
    if ((polyFlagsOf(startRef) & filter->includeMask) == 0)
        return StatusFailure;
    // Needs no nodes, which is why it comes before the pool check. writeSearchPath handles this
    // case without a node chain.
    if (startRef == endRef)
    {
        m_Search.status = StatusSuccess;
        return StatusSuccess;
    }
    if (!m_HasMainPool)
        return StatusFailure | StatusOutOfMemory;
    m_MainPool.clear();
    m_Heap.clear();
    float closest[3];
    nearestPointOnPoly(startRef, endPos, closest);
    const float h = std::sqrt(DistanceSq3(endPos, closest)) * kHeuristicScale;
    dtSearchNode* start = m_MainPool.acquire(startRef);
    Copy3(start->pos, startPos);
    start->cost = 0.0F;
    start->total = h;
    // Assigning the whole field also leaves the parent index at zero, which marks the root of the
    // chain.
    start->parentAndFlags = NodeOpen;
    m_Heap.push(start);
    // The start is the best node until something nearer to the goal turns up, so a search stopped
    // early still has a path to report.
    m_Search.bestNode = start;
    m_Search.bestHeuristic = h;
    m_Search.status = StatusInProgress;
    return m_Search.status;
}

// Runs at most maxIterations expansions and leaves the search in progress if work remains, so it
// can be called repeatedly. When the heap runs empty the search ends in success even if the goal
// was not reached; endPathSearch tells the two apart.
dtResult dtNavMeshQuery::stepPathSearch(int maxIterations, int* iterationsDone)
{
    if ((m_Search.status & StatusInProgress) == 0)
        return m_Search.status;
    // Checked on each call because the mesh may have changed since the previous one.
    if (!m_Mesh->isValidPolyRef(m_Search.startRef) || !m_Mesh->isValidPolyRef(m_Search.endRef))
    {
        m_Search.status = StatusFailure;
        return StatusFailure;
    }
    int iterations = 0;
    while (iterations < maxIterations && !m_Heap.empty())
    {
        dtSearchNode* best = m_Heap.pop();
        // The node leaves the open set before its neighbours are expanded, so a later, cheaper
        // route sees it as closed and pushes it again.
        best->parentAndFlags = (best->parentAndFlags & ~NodeOpen) | NodeClosed;
        ++iterations;
        const dtPolygonRef bestRef = best->id;
        // The goal counts as reached when it is popped, not when first seen, since a cheaper way
        // in may still be found while it waits in the heap.
        if (bestRef == m_Search.endRef)
        {
            m_Search.bestNode = best;
            m_Search.status = StatusSuccess | (m_Search.status & kDetailMask);
            if (iterationsDone != nullptr)
                *iterationsDone = iterations;
            return m_Search.status;
        }
        const dtMeshTile* tile;
        const dtPolygon* poly = nullptr;
        if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(bestRef, &tile, &poly)))
        {
            poly = nullptr;
            // A dynamic link has no polygon but still needs its tile to walk the links. If the
            // link is gone too, the null tile makes the search fail below.
            tile = getDynamicOffMeshLink(m_Mesh, bestRef) != nullptr ? LiveTile(m_Mesh, bestRef) : nullptr;
        }
        const dtSearchNode* parentNode = m_MainPool.nodeAt(best->parent());
        const dtPolygonRef parentRef = parentNode != nullptr ? parentNode->id : 0;
        bool failed = tile == nullptr;
        // The parent can have been removed between calls as well. Its tile must be live, and it
        // must be either a dynamic link or a valid polygon.
        if (!failed && parentRef != 0)
        {
            if (LiveTile(m_Mesh, parentRef) == nullptr)
                failed = true;
            else if (getDynamicOffMeshLink(m_Mesh, parentRef) == nullptr &&
                     !m_Mesh->isValidPolyRef(parentRef))
            {
                m_Search.status = StatusFailure;
                return StatusFailure;
            }
        }
        if (failed)
        {
            m_Search.status = StatusFailure;
            if (iterationsDone != nullptr)
                *iterationsDone = iterations;
            return StatusFailure;
        }
        // Dynamic links are walked for polygons and links alike; the stored list that follows
        // exists for polygons alone.
        for (const dtPolyLink* link = firstDynamicLink(m_Mesh, tile, bestRef); link != nullptr;
             link = nextDynamicLink(m_Mesh, tile, link))
            expandNeighbour(link->ref, parentRef, bestRef, best);
        if (poly != nullptr)
        {
            for (uint32_t i = poly->firstLink; i != NullIndex; i = tile->links[i].next)
                expandNeighbour(tile->links[i].ref, parentRef, bestRef, best);
        }
    }
    // In-progress status is dropped here, while details such as StatusOutOfNodes survive for the
    // caller.
    if (m_Heap.empty())
        m_Search.status = StatusSuccess | (m_Search.status & kDetailMask);
    if (iterationsDone != nullptr)
        *iterationsDone = iterations;
    return m_Search.status;
}

// Relaxes one edge from current to neighbour: places the node, computes its cost and estimate, and
// queues it if this route is cheaper. Going straight back to the parent is skipped.
void dtNavMeshQuery::expandNeighbour(dtPolygonRef neighbour, dtPolygonRef parentRef, dtPolygonRef currentRef,
                                     dtSearchNode* current)
{
    const dtQueryFilter* filter = m_Search.filter;
    if (neighbour == 0 || neighbour == parentRef || !passesFilter(neighbour, filter))
        return;
    dtSearchNode* node = m_MainPool.acquire(neighbour);
    if (node == nullptr)
    {
        // The search carries on with the nodes it has, so running out lowers the quality of the
        // result without stopping it.
        m_Search.status |= StatusOutOfNodes;
        return;
    }
    const uint32_t state = node->parentAndFlags & (NodeOpen | NodeClosed);
    // Neither open nor closed means the node is new. Its position is set just this once, so later
    // routes are compared at the same point.
    if (state == 0)
    {
        float left[3], right[3];
        uint8_t fromType, toType;
        if (dtStatusFailed(portalBetween(currentRef, neighbour, left, right, &fromType, &toType)))
            return;
        float span[3];
        Sub3(span, right, left);
        const float spanSq = Dot3(span, span);
        // A portal no longer than 0.01 is treated as a point, which also keeps the division from a
        // near-zero divisor.
        if (spanSq > 0.0001F)
        {
            float offset[3];
            Sub3(offset, current->pos, left);
            float t = Dot3(offset, span) / spanSq;
            // The current position is projected onto the portal and kept away from its ends. On a
            // portal from x = 0 to x = 10, a position at x = 12 gives 1.2, clamped to 0.95, so the
            // node sits at x = 9.5.
            t = t < 0.05F ? 0.05F : (t > 0.95F ? 0.95F : t);
            Lerp3(node->pos, left, right, t);
        }
        else
            Copy3(node->pos, left);
    }
    // The stretch up to the portal lies in the current polygon and uses its factor: 4 units at a
    // factor of 2 add 8.
    float cost = current->cost + std::sqrt(DistanceSq3(node->pos, current->pos)) *
                                     traversalCostScale(m_Mesh, filter, currentRef);
    float h;
    if (neighbour == m_Search.endRef)
    {
        // Inside the goal polygon the last stretch to the end position is known, so it is added as
        // real cost and the estimate becomes zero.
        cost += std::sqrt(DistanceSq3(node->pos, m_Search.endPos)) *
                traversalCostScale(m_Mesh, filter, neighbour);
        h = 0.0F;
    }
    else
    {
        float closest[3];
        // This fails for dynamic links, which have no polygon; the nearer of their two snapped
        // ends serves as the estimate instead.
        if (dtStatusSucceed(nearestPointOnPoly(neighbour, m_Search.endPos, closest)))
            h = std::sqrt(DistanceSq3(closest, m_Search.endPos)) * kHeuristicScale;
        else if (const dtDynamicOffMeshLink* link = getDynamicOffMeshLink(m_Mesh, neighbour))
        {
            const float d0 = std::sqrt(DistanceSq3(m_Search.endPos, link->snappedStart));
            const float d1 = std::sqrt(DistanceSq3(m_Search.endPos, link->snappedEnd));
            h = d0 < d1 ? d0 : d1;
        }
        else
            h = 0.0F;
    }
    // Tracks the node closest to the goal by estimate alone, whatever it cost to reach.
    // endPathSearch falls back on it when the goal is not reached.
    if (h < m_Search.bestHeuristic)
    {
        m_Search.bestHeuristic = h;
        m_Search.bestNode = node;
    }
    const float total = cost + h;
    // A node seen before changes only for a strictly lower total, which stops equal routes from
    // being queued again.
    if (state != 0 && total >= node->total)
        return;
    node->setParent(m_MainPool.indexOf(current));
    node->id = neighbour;
    node->parentAndFlags &= ~NodeClosed;
    node->cost = cost;
    node->total = total;
    // Uses the state read before the update. An open node is already in the heap and just needs
    // its place corrected; a new or reopened one has to be pushed.
    if ((state & NodeOpen) != 0)
        m_Heap.modify(node);
    else
    {
        node->parentAndFlags |= NodeOpen;
        m_Heap.push(node);
    }
}

dtResult dtNavMeshQuery::writeSearchPath(dtSearchNode* last, dtPolygonRef* path, int* pathCount, int maxPath)
{
    // Copied first because clearSearch wipes the status that the return value is built from.
    dtResult status = m_Search.status;
    int count = 0;
    if (m_Search.startRef == m_Search.endRef)
    {
        if (maxPath >= 1)
            path[count++] = m_Search.startRef;
        else
            status |= StatusBufferTooSmall;
    }
    else
    {
        count = WriteParentChain(m_MainPool, last, path, maxPath, status);
    }
    clearSearch();
    if (pathCount != nullptr)
        *pathCount = count;
    return StatusSuccess | (status & kDetailMask);
}

dtResult dtNavMeshQuery::endPathSearch(dtPolygonRef* path, int* pathCount, int maxPath)
{
    if (pathCount != nullptr)
        *pathCount = 0;
    // Refuses both a failed search and one that never began. A search still in progress is
    // accepted and yields the path to the best node so far.
    if (dtStatusFailed(m_Search.status) || m_Search.status == 0)
    {
        clearSearch();
        return StatusFailure;
    }
    // Flags the result when the chain stops short of the goal, so the caller can tell success from
    // a complete path.
    if (m_Search.startRef != m_Search.endRef &&
        (m_Search.bestNode == nullptr || m_Search.bestNode->id != m_Search.endRef))
        m_Search.status |= StatusPartialResult;
    return writeSearchPath(m_Search.bestNode, path, pathCount, maxPath);
}

dtResult dtNavMeshQuery::endPathSearchPartial(const dtPolygonRef* existing, int existingCount,
                                              dtPolygonRef* path, int* pathCount, int maxPath)
{
    if (pathCount != nullptr)
        *pathCount = 0;
    if (existingCount <= 0)
        return StatusFailure;
    if (dtStatusFailed(m_Search.status) || m_Search.status == 0)
    {
        clearSearch();
        return StatusFailure;
    }
    dtSearchNode* last = nullptr;
    if (m_Search.startRef != m_Search.endRef)
    {
        // Walks the old path backwards to find its furthest polygon that this search has a node
        // for. With A, B, C, D and nodes for A, B and C, the new path ends at C.
        for (int i = existingCount - 1; i >= 0 && last == nullptr; --i)
            last = m_MainPool.find(existing[i]);
        if (last == nullptr)
            return StatusFailure;
    }
    return writeSearchPath(last, path, pathCount, maxPath);
}

namespace navq
{
// Parent links lead from last back to the start, while the output must run forwards. The chain is
// reversed by rewriting the links, which needs no extra memory but leaves the nodes unfit for
// further searching; writeSearchPath clears the search straight after.
int WriteParentChain(dtSearchNodePool& pool, dtSearchNode* last, dtPolygonRef* out, int maxCount,
                     dtResult& status)
{
    if (last == nullptr)
        return 0;
    // Reverse the chain in place so that it runs from the first node.
    dtSearchNode* previous = nullptr;
    dtSearchNode* node = last;
    do
    {
        // The next parent must be read before the link is overwritten. The first node handled gets
        // the index of null, which becomes the new end of the chain.
        dtSearchNode* next = pool.nodeAt(node->parent());
        node->setParent(pool.indexOf(previous));
        previous = node;
        node = next;
    } while (node != nullptr);
    int count = 0;
    for (node = previous; node != nullptr; node = pool.nodeAt(node->parent()))
    {
        // Tested before writing so that a capacity of zero stores nothing. For the chain A, B, C
        // and a maxCount of 2, A and B are written and StatusBufferTooSmall is set, so the part
        // kept is the one nearest the start.
        if (count >= maxCount)
        {
            status |= StatusBufferTooSmall;
            break;
        }
        out[count++] = node->id;
        if (count >= maxCount)
        {
            status |= StatusBufferTooSmall;
            break;
        }
    }
    return count;
}
} // namespace navq
