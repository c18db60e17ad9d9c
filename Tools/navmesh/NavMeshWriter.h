#pragma once
// Writes stored navigation data from a plain description of a tile: ground polygons as vertex
// index lists, and off-mesh links as point pairs. Neighbour codes (shared edges inside the tile,
// portals on its border), detail triangles, the bounds tree and the off-mesh polygons are derived.
#include <cstdint>
#include <vector>

#include "Runtime/navigation/core/NavMeshTypes.h"

struct NavTileSource
{
    struct Polygon
    {
        std::vector<uint16_t> verts;
        uint8_t area = 0;
    };
    struct OffMeshLink
    {
        float start[3] = {0.0F, 0.0F, 0.0F};
        float end[3] = {0.0F, 0.0F, 0.0F};
        float radius = 0.5F;
        bool bidirectional = true;
        uint8_t area = 0;
        uint16_t linkType = 0;
        uint32_t userId = 0;
    };

    int x = 0, y = 0, layer = 0;
    uint32_t userId = 0;
    float walkableHeight = 2.0F;
    float walkableRadius = 0.5F;
    float walkableClimb = 0.4F;
    // Tile bounds; x and z usually come from the tile's place in the grid (NavTileBounds).
    float bmin[3] = {0.0F, 0.0F, 0.0F};
    float bmax[3] = {0.0F, 0.0F, 0.0F};
    std::vector<float> verts; // x, y, z per vertex
    std::vector<Polygon> polys;
    std::vector<OffMeshLink> offMeshLinks;
    bool detailFromPolygon = false;
    bool boundsTree = true;
    float quantFactor = 0.0F; // 0 picks the finest that fits the tile
    int linkCapacity = -1;    // -1 counts what linking can use
};

// The tile's x-z bounds from the grid, and y from its vertices.
void NavTileBounds(const dtMeshParams& params, NavTileSource& tile);
std::vector<unsigned char> WriteNavTile(const NavTileSource& tile);

// Reference of polygon 0 of slot with salt 1, as a freshly built mesh hands it out.
dtPolygonRef NavTileSetRef(const dtMeshParams& params, int slot);

struct NavTileSetEntry
{
    dtPolygonRef ref = 0;
    std::vector<unsigned char> data;
};
std::vector<unsigned char> WriteNavTileSet(const dtMeshParams& params,
                                           const std::vector<NavTileSetEntry>& entries);
