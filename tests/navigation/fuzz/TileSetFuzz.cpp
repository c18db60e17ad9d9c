// Tile-set bytes as assets and downloaded bundles hand them over, loaded into a navigation mesh
// (or, for a lone tile block, added to one), then used the way queries, off-mesh links and
// carving use it: every link followed, polygons searched, runtime links added, tiles reloaded.
#include <cstdarg>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/navigation/core/NavMesh.h"
#include "Runtime/navigation/core/NavMeshQuery.h"
#include "Runtime/navigation/core/NavMeshQueries.h"
#include "Runtime/navigation/core/NavMeshTileData.h"
#include "Runtime/navigation/core/OffMeshLinks.h"

namespace
{
// Loads the input as a tile set and then uses whatever the mesh holds, whether or not loading
// succeeded. Exercise does the main work: it follows links, toggles and adds off-mesh links, runs
// Query over the tiles and finally reloads them from the same bytes. Input that starts like a
// single tile block takes a second pass through a new mesh with fixed parameters. Results are
// added into sums that may wrap and have no meaning beyond making use of the values.
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// Receives polygons in batches, with refs[i] and polys[i] describing the same polygon. The closest
// point itself is dropped; the call is there to walk the polygon's surface data.
class Counter : public dtQueryCallback
{
public:
    void process(const dtMeshTile* tile, const dtPolygonRef* refs, dtPolygon** polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float closest[3] = {0.0F, 0.0F, 0.0F};
            const float at[3] = {tile->header->bmin[0], tile->header->bmax[1], tile->header->bmax[2]};
            closestPointOnPolygonSurface(tile, polys[i], at, closest);
            sum += refs[i] + polys[i]->vertCount;
        }
    }
    uint32_t sum = 0;
};

// Every query of the query object from each tile's first polygon, towards the last tile.
uint32_t Query(dtNavMesh* mesh)
{
    dtNavMeshQuery* query = createNavMeshQuery(mesh, 64);
    if (query == nullptr)
        return 0;
    uint32_t sum = 0;
    const dtQueryFilter filter;
    dtPolygonRef goal = 0;
    float goalPos[3] = {0.0F, 0.0F, 0.0F};
    // Scans from the highest slot down and stops at the first tile with polygons. Or-ing the
    // polygon index into the tile's base reference names its last polygon, which can be an
    // off-mesh one. If no tile has polygons the goal stays 0, and the loop below then skips each
    // slot as well.
    for (int slot = mesh->m_MaxTiles - 1; slot >= 0 && goal == 0; --slot)
    {
        const dtMeshTile* tile = mesh->getTileByIndex(slot);
        if (tile->header != nullptr && tile->header->polyCount > 0)
        {
            goal = mesh->getPolyRefBase(tile) | uint32_t(tile->header->polyCount - 1);
            for (int k = 0; k < 3; ++k)
                goalPos[k] = (tile->header->bmin[k] + tile->header->bmax[k]) * 0.5F;
        }
    }
    for (int slot = 0; slot < mesh->m_MaxTiles; ++slot)
    {
        const dtMeshTile* tile = mesh->getTileByIndex(slot);
        if (tile->header == nullptr || tile->header->polyCount == 0)
            continue;
        // The base reference has zero polygon bits, so it names polygon 0 as it stands.
        const dtPolygonRef start = mesh->getPolyRefBase(tile);
        float startPos[3];
        query->nearestPointOnPoly(start, tile->header->bmin, startPos);
        dtResult status = query->beginPathSearch(start, goal, startPos, goalPos, &filter);
        // At most 8 rounds of 16 steps, 128 in all, so a large mesh cannot hold up the run. The
        // search may still be unfinished when it is ended.
        for (int round = 0; round < 8 && (status & StatusInProgress) != 0; ++round)
            status = query->stepPathSearch(16, nullptr);
        dtPolygonRef path[32];
        int count = 0;
        query->endPathSearch(path, &count, 32);
        float points[8 * 3];
        uint8_t flags[8];
        dtPolygonRef refs[8];
        int corners = 0;
        // This has to come before the ray casts, because later calls reuse path and count as their
        // own output buffers.
        query->straightenPath(startPos, goalPos, path, count, points, flags, refs, &corners, 8);
        float t = 0.0F, normal[3], hit[3] = {0.0F, 0.0F, 0.0F}, cost = 0.0F, height = 0.0F;
        uint32_t mask = 0;
        query->castRay(start, startPos, goalPos, &filter, &t, normal, &mask, &cost, &height);
        query->castRayCollect(start, startPos, goalPos, &filter, &t, hit, normal, path, &count, 32);
        query->slideAlongSurface(start, startPos, goalPos, &filter, hit, path, &count, 32);
        dtPolygonRef parents[32];
        query->gatherLocalPolys(start, startPos, 5.0F, &filter, path, parents, &count, 32);
        // An edge takes two points of three floats, so the limit of 8 edges passed below fills at
        // most 48 of these 96.
        float segments[16 * 6];
        query->collectPolyEdges(start, &filter, segments, refs, &corners, 8);
        query->findClosestEdge(start, startPos, &filter, &mask, normal, hit);
        sum += uint32_t(count + corners) + mask;
    }
    destroyNavMeshQuery(query);
    return sum;
}

uint32_t Exercise(dtNavMesh* mesh, const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (int slot = 0; slot < mesh->m_MaxTiles; ++slot)
    {
        const dtMeshTile* tile = mesh->getTileByIndex(slot);
        if (tile->header == nullptr)
            continue;
        const dtTileHeader* h = tile->header;
        for (int i = 0; i < h->polyCount; ++i)
        {
            // Links form a chain through next that ends at NullIndex. Each stored reference is
            // resolved through the mesh, so one that no longer matches a tile is passed over.
            for (uint32_t link = tile->polys[i].firstLink; link != NullIndex; link = tile->links[link].next)
            {
                const dtMeshTile* target;
                const dtPolygon* poly;
                if (dtStatusSucceed(mesh->getTileAndPolyByRef(tile->links[link].ref, &target, &poly)))
                    sum += poly->vertCount;
            }
            float a[3], b[3];
            const dtPolygonRef ref = mesh->getPolyRefBase(tile) | uint32_t(i);
            // Asked of ground polygons too, so the end points are read only when the call
            // succeeds.
            if (dtStatusSucceed(mesh->getOffMeshLinkEndPoints(ref, ref, a, b)))
                sum += uint32_t(a[0] != b[0]);
            uint32_t user;
            uint16_t type;
            int active;
            sum += uint32_t(getOffMeshLinkInfo(mesh, ref, &user, &type, &active));
            // Leaves links on odd polygon indices active and those on even ones inactive, so the
            // later searches can meet both states.
            setOffMeshLinkActive(mesh, ref, i & 1);
        }
        const float centre[3] = {(h->bmin[0] + h->bmax[0]) * 0.5F, (h->bmin[1] + h->bmax[1]) * 0.5F,
                                 (h->bmin[2] + h->bmax[2]) * 0.5F};
        // The extra 1.0 gives a flat tile a search box with some height and carries the box past
        // the tile's border on each side.
        const float extents[3] = {(h->bmax[0] - h->bmin[0]) * 0.5F + 1.0F,
                                  (h->bmax[1] - h->bmin[1]) * 0.5F + 1.0F,
                                  (h->bmax[2] - h->bmin[2]) * 0.5F + 1.0F};
        Counter counter;
        collectPolygonsInTile(mesh, tile, centre, extents, &counter);
        sum += counter.sum;
        float nearest[3];
        sum += mesh->findNearestPolyInTile(tile, centre, extents, nearest);
        const float corner[3] = {h->bmin[0] + 0.25F, h->bmin[1], h->bmin[2] + 0.25F};
        const dtPolygonRef link = addDynamicOffMeshLink(mesh, centre, corner, 1, slot & 1, slot);
        sum += uint32_t(isConnectedToDynamicLink(mesh, mesh->getPolyRefBase(tile), link));
        // Slots 2, 3, 6, 7 and so on lose their new link at once. In the others it stays, so the
        // queries and the reloads run with runtime links attached.
        if ((slot & 2) != 0)
            removeDynamicOffMeshLink(mesh, link);
    }
    sum += Query(mesh);
    // Carving's round trip: each tile back from the set, twice for the first.
    for (int slot = 0; slot < mesh->m_MaxTiles; ++slot)
        reloadTileFromSet(mesh, data, size, slot);
    reloadTileFromSet(mesh, data, size, 0);
    // Comes after the reloads, so that tiles are swapped while runtime links still exist.
    resetDynamicData(mesh);
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static local is initialised once, so the callback is set on the first input only, although
    // the fuzzer calls this function many times in one process.
    static const bool s_Ready = []
    {
        SetConsolePrintCallback(&QuietConsole);
        return true;
    }();
    (void)s_Ready;
    uint32_t sum = 0;
    dtNavMesh* mesh = createNavMesh();
    // The status is ignored on purpose: a load that fails part way keeps the tiles already added,
    // and those are exercised too.
    initFromTileSet(mesh, data, size);
    sum += Exercise(mesh, data, size);
    destroyNavMesh(mesh);

    // A lone tile block, as carving writes them.
    if (size >= 4 && std::memcmp(data, "VAND", 4) == 0 && size <= (1u << 24))
    {
        mesh = createNavMesh();
        const dtMeshParams params = {{0.0F, 0.0F, 0.0F}, 10.0F, 10.0F, 4, 1024};
        if (dtStatusSucceed(mesh->initTiles(params, 4)))
        {
            // The mesh writes into a tile's block and, with TileOwnsData, frees it later, so it
            // needs its own dtAlloc copy and not the fuzzer's const buffer.
            unsigned char* copy = static_cast<unsigned char*>(dtAlloc(size));
            std::memcpy(copy, data, size);
            // Ownership passes to the mesh only on success. After a refusal the block still
            // belongs to this function and would leak without the free.
            if (dtStatusFailed(mesh->addTile(copy, int(size), TileOwnsData, 0, nullptr)))
                dtFree(copy);
            sum += Exercise(mesh, data, size);
        }
        destroyNavMesh(mesh);
    }
    // Evaluates to 0 for any sum, the value libFuzzer expects for a normal run, while still using
    // the variable.
    return int(sum & 0);
}
