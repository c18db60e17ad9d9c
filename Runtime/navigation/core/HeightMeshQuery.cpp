/*
 * Finds a height by scanning two kinds of surface, the detail triangles of one polygon and the
 * listed terrains, and keeping the closest hit of each kind before choosing between the two. The
 * terrain source is one pointer shared by all queries and read anew on each call.
 */
#include "Runtime/navigation/core/HeightMeshQuery.h"

#include <cmath>

#include "Runtime/navigation/core/NavGeometry.h"
#include "Runtime/navigation/core/NavMeshQueryInternal.h"

namespace
{
NavTerrainHeightSource* s_TerrainHeightSource = nullptr;
} // namespace

void SetNavTerrainHeightSource(NavTerrainHeightSource* source)
{
    s_TerrainHeightSource = source;
}

NavTerrainHeightSource* GetNavTerrainHeightSource()
{
    return s_TerrainHeightSource;
}

dtResult HeightMeshQuery::getHeight(const dtMeshTile* tile, const dtPolygon* poly, const float* point,
                                    float* height)
{
    const float probe[3] = {point[0], point[1] + m_ProbeOffset, point[2]};

    bool detailFound = false;
    float detailHeight = 0.0F;
    float detailDistance = INFINITY;
    // The polygon's position in the tile's array also selects its detail mesh. A polygon beyond
    // detailMeshCount has none and relies on the terrains.
    const int index = int(poly - tile->polys);
    if (index >= 0 && index < tile->header->detailMeshCount)
    {
        const dtDetailSubMesh& sub = tile->detailMeshes[index];
        for (int j = 0; j < sub.triCount; ++j)
        {
            const float* v[3];
            navq::DetailTriangle(tile, poly, sub, j, v);
            float h;
            if (!heightOnTriangle(probe, v[0], v[1], v[2], h))
                continue;
            const float distance = std::fabs(probe[1] - h);
            // Closest wins, above or below the probe: for a probe at 2.5 and surfaces at 0 and 3,
            // the distances are 2.5 and 0.5, so 3 is kept.
            if (distance < detailDistance)
            {
                detailDistance = distance;
                detailHeight = h;
                detailFound = true;
            }
        }
    }

    bool terrainFound = false;
    float terrainHeight = 0.0F;
    float terrainDistance = INFINITY;
    NavTerrainHeightSource* terrain = GetNavTerrainHeightSource();
    if (m_HeightmapCount > 0 && terrain != nullptr)
    {
        for (int i = 0; i < m_HeightmapCount; ++i)
        {
            float h;
            if (!terrain->SampleHeight(m_Heightmaps[i].terrainData, m_Heightmaps[i].position, probe, h))
                continue;
            const float distance = std::fabs(probe[1] - h);
            if (distance < terrainDistance)
            {
                terrainDistance = distance;
                terrainHeight = h;
                terrainFound = true;
            }
        }
    }

    if (!detailFound && !terrainFound)
    {
        // Even on failure the caller's height is written, with the point's own y and not the
        // raised probe's.
        if (height != nullptr)
            *height = point[1];
        return StatusFailure;
    }
    if (height != nullptr)
    {
        if (detailFound && terrainFound)
            *height = detailDistance < terrainDistance ? detailHeight : terrainHeight;
        else
            *height = detailFound ? detailHeight : terrainHeight;
    }
    return StatusSuccess;
}
