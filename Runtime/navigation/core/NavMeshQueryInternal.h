#pragma once
// Helpers shared by the query object's source files.
#include "Runtime/navigation/core/NavGeometry.h"
#include "Runtime/navigation/core/NavMeshQuery.h"

namespace navq
{
using ::Copy3;
using ::Dot3;
using ::Sub3;

inline void Lerp3(float* out, const float* a, const float* b, float t)
{
    out[0] = a[0] + (b[0] - a[0]) * t;
    out[1] = a[1] + (b[1] - a[1]) * t;
    out[2] = a[2] + (b[2] - a[2]) * t;
}

inline float DistanceSq3(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    const float dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}

// Points closer than 1/16384 count as one.
inline bool SamePoint(const float* a, const float* b)
{
    return DistanceSq3(a, b) < 3.7252903e-09F;
}

// The three corners of detail triangle j of a polygon: indexes below the polygon's vertex count
// name polygon vertices, the others detail vertices.
inline void DetailTriangle(const dtMeshTile* tile, const dtPolygon* poly, const dtDetailSubMesh& sub, int j,
                           const float** v)
{
    const dtDetailTriangle& tri = tile->detailTris[sub.triBase + uint32_t(j)];
    for (int k = 0; k < 3; ++k)
    {
        if (tri.verts[k] < poly->vertCount)
            v[k] = &tile->verts[poly->verts[tri.verts[k]] * 3];
        else
            v[k] = &tile->detailVerts[(sub.vertBase + uint32_t(tri.verts[k] - poly->vertCount)) * 3];
    }
}

float AreaCost(const dtQueryFilter* filter, unsigned area);
int PolygonVertices(const dtMeshTile* tile, const dtPolygon* poly, float* verts);
const dtMeshTile* LiveTile(const dtNavMesh* mesh, dtPolygonRef ref);
// Writes the references from the first node of last's parent chain (reversing the chain in
// place); StatusBufferTooSmall joins status when the count reaches maxCount.
int WriteParentChain(dtSearchNodePool& pool, dtSearchNode* last, dtPolygonRef* out, int maxCount,
                     dtResult& status);
} // namespace navq
