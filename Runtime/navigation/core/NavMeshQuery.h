#pragma once
// The query object over a navigation mesh: nearest polygons and points, surface heights, the
// incremental A* path search, and the local queries along a path or the surface next to a
// polygon (portals, the funnel, ray walks, sliding, neighbourhoods and edges). Searches never
// allocate; results go to caller buffers and a cut result carries StatusBufferTooSmall.
#include "Runtime/navigation/core/NavMesh.h"
#include "Runtime/navigation/core/NavNodePool.h"

// Which polygons may be entered (their flags share a bit with includeMask) and what crossing
// them costs per unit of length, by area.
struct dtQueryFilter
{
    float areaCost[32];
    uint32_t includeMask;

    dtQueryFilter() : includeMask(0xffffffffu)
    {
        for (float& cost : areaCost)
            cost = 1.0F;
    }
};

// The height of a point on a ground polygon, when the mesh carries better heights than its
// detail triangles alone.
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    // StatusSuccess with the height, or StatusFailure with height = point y.
    virtual dtResult getHeight(const dtMeshTile* tile, const dtPolygon* poly, const float* point,
                               float* height) = 0;
};

// Corner flags of a straightened path.
enum : uint8_t
{
    StraightStart = 1,
    StraightEnd = 2,
    StraightOffMesh = 4,
};

class dtNavMeshQuery
{
public:
    dtResult init(const dtNavMesh* mesh, int maxNodes);
    void release();

    const dtNavMesh* mesh() const { return m_Mesh; }
    void setHeightQuery(dtHeightQuery* query) { m_HeightQuery = query; }
    dtHeightQuery* heightQuery() const { return m_HeightQuery; }

    dtResult findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                             dtPolygonRef* nearestRef, float* nearestPoint) const;
    dtResult nearestPointOnPoly(dtPolygonRef ref, const float* point, float* closest) const;
    void nearestPointInTilePoly(const dtMeshTile* tile, const dtPolygon* poly, dtPolygonRef ref,
                                const float* point, float* closest) const;
    dtResult polyHeightAt(dtPolygonRef ref, const float* point, float* height) const;
    dtResult nearestPointOnPolyBorder(dtPolygonRef ref, const float* point, float* closest) const;
    uint32_t polyFlagsOf(dtPolygonRef ref) const;
    bool passesFilter(dtPolygonRef ref, const dtQueryFilter* filter) const;

    dtResult beginPathSearch(dtPolygonRef startRef, dtPolygonRef endRef, const float* startPos,
                             const float* endPos, const dtQueryFilter* filter);
    dtResult stepPathSearch(int maxIterations, int* iterationsDone);
    dtResult endPathSearch(dtPolygonRef* path, int* pathCount, int maxPath);
    dtResult endPathSearchPartial(const dtPolygonRef* existing, int existingCount, dtPolygonRef* path,
                                  int* pathCount, int maxPath);
    dtResult searchStatus() const { return m_Search.status; }

    dtResult portalBetween(dtPolygonRef from, dtPolygonRef to, float* left, float* right, uint8_t* fromType,
                           uint8_t* toType) const;
    dtResult straightenPath(const float* startPos, const float* endPos, const dtPolygonRef* path,
                            int pathCount, float* points, uint8_t* flags, dtPolygonRef* refs, int* pointCount,
                            int maxPoints) const;
    dtResult castRay(dtPolygonRef startRef, const float* startPos, const float* endPos,
                     const dtQueryFilter* filter, float* t, float* normal, uint32_t* hitMask, float* cost,
                     float* hitHeight) const;
    dtResult castRayCollect(dtPolygonRef startRef, const float* startPos, const float* endPos,
                            const dtQueryFilter* filter, float* t, float* hitPos, float* normal,
                            dtPolygonRef* polys, int* polyCount, int maxPolys) const;
    dtResult slideAlongSurface(dtPolygonRef startRef, const float* startPos, const float* targetPos,
                               const dtQueryFilter* filter, float* resultPos, dtPolygonRef* visited,
                               int* visitedCount, int maxVisited);

    dtResult gatherLocalPolys(dtPolygonRef startRef, const float* center, float radius,
                              const dtQueryFilter* filter, dtPolygonRef* refs, dtPolygonRef* parents,
                              int* count, int maxResult);
    dtResult collectPolyEdges(dtPolygonRef ref, const dtQueryFilter* filter, float* segments,
                              dtPolygonRef* segmentRefs, int* count, int maxSegments) const;
    dtResult findClosestEdge(dtPolygonRef startRef, const float* pos, const dtQueryFilter* filter,
                             uint32_t* hitMask, float* normal, float* hitPos);
    int polyEdgeVertices(dtPolygonRef ref, int edge, float* a, float* b) const;

    // The pools, for inspection.
    const dtSearchNodePool& smallPool() const { return m_SmallPool; }
    const dtSearchNodePool* mainPool() const { return m_HasMainPool ? &m_MainPool : nullptr; }

private:
    struct SearchState
    {
        dtResult status;
        dtSearchNode* bestNode;
        float bestHeuristic;
        dtPolygonRef startRef;
        dtPolygonRef endRef;
        float startPos[3];
        float endPos[3];
        const dtQueryFilter* filter;
    };

    void clearSearch();
    void expandNeighbour(dtPolygonRef neighbour, dtPolygonRef parentRef, dtPolygonRef currentRef,
                         dtSearchNode* current);
    dtResult writeSearchPath(dtSearchNode* last, dtPolygonRef* path, int* pathCount, int maxPath);

    const dtNavMesh* m_Mesh = nullptr;
    dtHeightQuery* m_HeightQuery = nullptr;
    SearchState m_Search = {};
    dtSearchNodePool m_SmallPool;
    dtSearchNodePool m_MainPool;
    dtOpenHeap m_Heap;
    bool m_HasMainPool = false;
};

// Null when allocation fails or initialisation reports failure.
dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* mesh, int maxNodes);
dtResult initNavMeshQuery(dtNavMeshQuery* query, const dtNavMesh* mesh, int maxNodes);
void destroyNavMeshQuery(dtNavMeshQuery* query);

// Per-unit cost of crossing the polygon or link: its cost override, else its area's cost; the
// largest finite float for a reference that names nothing.
float traversalCostScale(const dtNavMesh* mesh, const dtQueryFilter* filter, dtPolygonRef ref);
