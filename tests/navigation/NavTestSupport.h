#pragma once
// Small navigation meshes built in code: square grids inside tiles, written by the navmesh tool's
// writer and loaded into a mesh that owns copies of the data.
#include <cstring>
#include <vector>

#include "Runtime/navigation/core/NavMesh.h"
#include "Runtime/navigation/core/NavMeshTileData.h"
#include "Runtime/navigation/core/OffMeshLinks.h"
#include "Tools/navmesh/NavMeshWriter.h"

namespace navtest
{
inline dtMeshParams Params(int maxTiles = 16, int maxPolys = 256, float tileSize = 10.0F)
{
    dtMeshParams params = {{0.0F, 0.0F, 0.0F}, tileSize, tileSize, maxTiles, maxPolys};
    return params;
}

// nx x nz squares covering the tile at (tx, ty), wound as the mesh expects; y is the height.
inline NavTileSource GridTile(const dtMeshParams& params, int tx, int ty, int nx, int nz, float y = 0.0F)
{
    NavTileSource tile;
    tile.x = tx;
    tile.y = ty;
    const float x0 = params.origin[0] + float(tx) * params.tileWidth;
    const float z0 = params.origin[2] + float(ty) * params.tileHeight;
    for (int j = 0; j <= nz; ++j)
    {
        for (int i = 0; i <= nx; ++i)
        {
            tile.verts.push_back(x0 + params.tileWidth * float(i) / float(nx));
            tile.verts.push_back(y);
            tile.verts.push_back(z0 + params.tileHeight * float(j) / float(nz));
        }
    }
    auto at = [nx](int i, int j) { return uint16_t(j * (nx + 1) + i); };
    for (int j = 0; j < nz; ++j)
    {
        for (int i = 0; i < nx; ++i)
        {
            NavTileSource::Polygon poly;
            poly.verts = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
            tile.polys.push_back(poly);
        }
    }
    NavTileBounds(params, tile);
    return tile;
}

// Adds a copy of the data that the mesh owns; the copy is freed when adding fails.
inline dtResult AddTile(dtNavMesh* mesh, const std::vector<unsigned char>& data, dtPolygonRef wanted = 0,
                        dtPolygonRef* ref = nullptr)
{
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(data.size() + 1));
    std::memcpy(copy, data.data(), data.size());
    const dtResult status = mesh->addTile(copy, int(data.size()), TileOwnsData, wanted, ref);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

inline dtResult AddTile(dtNavMesh* mesh, const NavTileSource& tile, dtPolygonRef* ref = nullptr)
{
    return AddTile(mesh, WriteNavTile(tile), 0, ref);
}

// A mesh initialised with the parameters, destroyed with the holder.
struct Mesh
{
    explicit Mesh(const dtMeshParams& params, int slots = -1) : mesh(createNavMesh())
    {
        status = mesh->initTiles(params, slots < 0 ? params.maxTiles : slots);
    }
    Mesh() : mesh(createNavMesh()) {}
    ~Mesh() { destroyNavMesh(mesh); }
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    dtNavMesh* operator->() const { return mesh; }
    dtNavMesh* mesh;
    dtResult status = 0;
};

inline dtTileHeader* Header(std::vector<unsigned char>& data)
{
    return reinterpret_cast<dtTileHeader*>(data.data());
}

inline float* Verts(std::vector<unsigned char>& data)
{
    return reinterpret_cast<float*>(data.data() + sizeof(dtTileHeader));
}

inline dtPolygon* Polys(std::vector<unsigned char>& data)
{
    return reinterpret_cast<dtPolygon*>(data.data() + sizeof(dtTileHeader) +
                                        12 * size_t(Header(data)->vertCount));
}

// Start of a section of a written tile: 0 vertices ... 7 off-mesh links.
inline unsigned char* Section(std::vector<unsigned char>& data, int section)
{
    const dtTileHeader* h = Header(data);
    const int counts[8] = {h->vertCount,       h->polyCount,      h->maxLinkCount, h->detailMeshCount,
                           h->detailVertCount, h->detailTriCount, h->bvNodeCount,  h->offMeshConCount};
    const size_t sizes[8] = {12, 36, 12, 12, 12, 8, 16, 40};
    size_t offset = sizeof(dtTileHeader);
    for (int i = 0; i < section; ++i)
        offset += sizes[i] * size_t(counts[i]);
    return data.data() + offset;
}

// The links of a stored polygon, in list order.
inline std::vector<dtPolyLink> Links(const dtMeshTile* tile, int poly)
{
    std::vector<dtPolyLink> links;
    for (uint32_t i = tile->polys[poly].firstLink; i != NullIndex; i = tile->links[i].next)
        links.push_back(tile->links[i]);
    return links;
}

inline std::vector<dtPolyLink> ExtraLinks(const dtNavMesh* mesh, const dtMeshTile* tile, dtPolygonRef ref)
{
    std::vector<dtPolyLink> links;
    for (const dtPolyLink* l = firstDynamicLink(mesh, tile, ref); l != nullptr;
         l = nextDynamicLink(mesh, tile, l))
        links.push_back(*l);
    return links;
}
} // namespace navtest
