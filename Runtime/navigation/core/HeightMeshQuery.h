#pragma once
// Heights of points on ground polygons: the nearer of the polygon's detail triangles and the
// terrains baked into the navigation mesh asset, measured from a probe a little above the point
// (ties go to the terrain). Terrain lives in a higher layer, so it answers through a height
// source that the terrain runtime installs; without one only the detail triangles count.
#include "Runtime/navigation/core/NavMeshQuery.h"

// One terrain baked into the mesh: its position and its terrain data object.
struct NavMeshHeightmapEntry
{
    float position[3];
    int terrainData; // instance id
};

class NavTerrainHeightSource
{
public:
    virtual ~NavTerrainHeightSource() {}
    // The terrain height under worldPosition for the terrain data placed at terrainPosition:
    // false when the object is not terrain data or the point lies outside its extent.
    virtual bool SampleHeight(int terrainData, const float* terrainPosition, const float* worldPosition,
                              float& height) = 0;
};

// Installed by the terrain runtime at start-up, cleared (null) at shut-down; not owned.
void SetNavTerrainHeightSource(NavTerrainHeightSource* source);
NavTerrainHeightSource* GetNavTerrainHeightSource();

class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery() = default;
    ~HeightMeshQuery() override {}

    // The asset's terrain list (not owned; null or empty for none) and the probe's height above
    // the point.
    void setHeightData(const NavMeshHeightmapEntry* heightmaps, int heightmapCount, float probeOffset)
    {
        m_Heightmaps = heightmaps;
        m_HeightmapCount = heightmaps != nullptr ? heightmapCount : 0;
        m_ProbeOffset = probeOffset;
    }
    float probeOffset() const { return m_ProbeOffset; }

    dtResult getHeight(const dtMeshTile* tile, const dtPolygon* poly, const float* point,
                       float* height) override;

private:
    const NavMeshHeightmapEntry* m_Heightmaps = nullptr;
    int m_HeightmapCount = 0;
    float m_ProbeOffset = 0.0F;
};
