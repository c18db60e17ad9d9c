// 1 000 path searches across a mesh of 64 x 64 tiles (2 x 2 squares each, a fifth of them in a
// dearer area), side by side with a plain A* over the same polygon graph written here: dense
// polygon numbers, centroid-to-centroid costs and a binary heap from the standard library. The
// ratio is the query object's time (begin, step, end) over the plain search's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <queue>
#include <vector>

#include "Runtime/navigation/core/NavMeshQuery.h"
#include "Tools/navmesh/NavMeshWriter.h"
#include "bench/support/SideBySide.h"

namespace
{
// Answers the same random path requests with the navigation query object and with a hand-written
// A*, and reports both times per path. Scene builds the tiled mesh, draws requests whose ends both
// lie on polygons, and copies the finished mesh into PlainGraph. RunQueries and RunPlain then go
// through the same request list. One random seed runs through the tiles and then the requests, so
// changing the order or number of draws changes both the areas and the paths.
const int kTiles = 64;
const int kCells = 2;
const float kTileSize = 10.0F;
const int kQueries = 1000;
const int kMaxPath = 1024;

// A linear congruential generator: the unsigned arithmetic wraps modulo 2^32, which is well
// defined. The low 8 bits are dropped because they repeat with short periods, and callers take
// remainders of the result.
uint32_t NextRandom(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// The seed is advanced by one draw per square, so a tile's areas depend on the tiles built before
// it.
NavTileSource Tile(const dtMeshParams& params, int tx, int ty, uint32_t& seed)
{
    NavTileSource tile;
    tile.x = tx;
    tile.y = ty;
    const float x0 = params.origin[0] + float(tx) * kTileSize;
    const float z0 = params.origin[2] + float(ty) * kTileSize;
    for (int j = 0; j <= kCells; ++j)
    {
        for (int i = 0; i <= kCells; ++i)
        {
            tile.verts.push_back(x0 + kTileSize * float(i) / float(kCells));
            tile.verts.push_back(0.0F);
            tile.verts.push_back(z0 + kTileSize * float(j) / float(kCells));
        }
    }
    auto at = [](int i, int j) { return uint16_t(j * (kCells + 1) + i); };
    for (int j = 0; j < kCells; ++j)
    {
        for (int i = 0; i < kCells; ++i)
        {
            NavTileSource::Polygon poly;
            // With 3 vertices per row, the first square is 0, 3, 4, 1, going around its corners.
            poly.verts = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
            poly.area = NextRandom(seed) % 5 == 0 ? 1 : 0;
            tile.polys.push_back(poly);
        }
    }
    NavTileBounds(params, tile);
    return tile;
}

struct Request
{
    // The points are kept as drawn; the snapped positions found with the polygons are thrown away.
    dtPolygonRef startRef, endRef;
    float start[3], end[3];
};

// The same polygons as a plain graph: dense numbers, centroids, area costs and neighbour lists.
struct PlainGraph
{
    std::vector<float> centroids; // x, z per polygon
    // Cost multiplier of each polygon's area, copied from the filter when the graph is built.
    std::vector<float> costs;
    // The neighbours of polygon i are edges[firstEdge[i]] up to, but not including,
    // edges[firstEdge[i + 1]]. One extra entry at the end closes the last polygon's range.
    std::vector<int> firstEdge;
    std::vector<int> edges;

    // Numbers polygons by tile slot, four to a slot: polygon 2 of slot 5 becomes 5 * 4 + 2 = 22.
    // This holds only while no tile has more than kCells * kCells polygons.
    int Index(const dtNavMesh* mesh, dtPolygonRef ref) const
    {
        return int(mesh->decodePolyIdTile(ref)) * kCells * kCells + int(mesh->decodePolyIdPoly(ref));
    }

    // Has to run after all tiles are added, since it copies the links as they are at that moment;
    // a tile added later would not appear in the graph.
    void Build(const dtNavMesh* mesh, const dtQueryFilter& filter)
    {
        const int count = mesh->m_MaxTiles * kCells * kCells;
        centroids.assign(size_t(count) * 2, 0.0F);
        costs.assign(size_t(count), 0.0F);
        firstEdge.assign(size_t(count) + 1, 0);
        edges.clear();
        for (int slot = 0; slot < mesh->m_MaxTiles; ++slot)
        {
            const dtMeshTile* tile = mesh->getTileByIndex(slot);
            for (int p = 0; p < kCells * kCells; ++p)
            {
                const int index = slot * kCells * kCells + p;
                // Written before the empty slot is skipped, so polygons of a slot without a tile
                // get an empty edge range and the ranges stay in ascending order.
                firstEdge[size_t(index)] = int(edges.size());
                if (tile->header == nullptr)
                    continue;
                const dtPolygon& poly = tile->polys[p];
                float cx = 0.0F, cz = 0.0F;
                for (int k = 0; k < poly.vertCount; ++k)
                {
                    cx += tile->verts[poly.verts[k] * 3 + 0];
                    cz += tile->verts[poly.verts[k] * 3 + 2];
                }
                // The centroid is the mean of the corners, which for these squares is the centre.
                centroids[size_t(index) * 2] = cx / float(poly.vertCount);
                centroids[size_t(index) * 2 + 1] = cz / float(poly.vertCount);
                costs[size_t(index)] = filter.areaCost[poly.GetArea()];
                // Follows the polygon's linked list of neighbours until NullIndex. The references
                // can lead into other tiles, which Index turns into the same dense numbering.
                for (uint32_t l = poly.firstLink; l != NullIndex; l = tile->links[l].next)
                    edges.push_back(Index(mesh, tile->links[l].ref));
            }
        }
        firstEdge[size_t(count)] = int(edges.size());
    }

    float Distance(int a, int b) const
    {
        const float dx = centroids[size_t(a) * 2] - centroids[size_t(b) * 2];
        const float dz = centroids[size_t(a) * 2 + 1] - centroids[size_t(b) * 2 + 1];
        return std::sqrt(dx * dx + dz * dz);
    }

    // Number of polygons on the path found, 0 when none.
    int Search(int start, int end, std::vector<float>& cost, std::vector<int>& parent,
               std::vector<unsigned char>& closed) const
    {
        // Costs and closed marks are reset for the whole graph on each search. Parents need no
        // reset, because a parent is read only for polygons this search has reached. The vectors
        // must already have one entry per polygon, as nothing here resizes them.
        std::fill(cost.begin(), cost.end(), NavFloatMax);
        std::fill(closed.begin(), closed.end(), 0);
        typedef std::pair<float, int> Entry;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        cost[size_t(start)] = 0.0F;
        parent[size_t(start)] = -1;
        // The priority is the cost so far plus the straight distance to the end. The factor 0.999
        // holds the estimate a little below that distance, so it does not exceed the real
        // remaining cost as long as no area costs less than 1.
        open.push(Entry(Distance(start, end) * 0.999F, start));
        while (!open.empty())
        {
            const int current = open.top().second;
            open.pop();
            // A polygon is pushed again whenever a cheaper way to it is found, and the older entry
            // stays in the heap. The cheapest entry comes out first and closes the polygon; the
            // others end here.
            if (closed[size_t(current)] != 0)
                continue;
            closed[size_t(current)] = 1;
            // The search stops when the end is taken from the heap, not when it is first seen,
            // because a cheaper way could still turn up in between.
            if (current == end)
                break;
            for (int e = firstEdge[size_t(current)]; e < firstEdge[size_t(current) + 1]; ++e)
            {
                const int next = edges[size_t(e)];
                // A step is charged at the area cost of the polygon being left. Centroids of
                // neighbouring squares are 5 m apart, so leaving a square of cost 3 adds 15, while
                // entering it from one of cost 1 adds 5.
                const float g = cost[size_t(current)] + Distance(current, next) * costs[size_t(current)];
                if (g < cost[size_t(next)])
                {
                    cost[size_t(next)] = g;
                    parent[size_t(next)] = current;
                    open.push(Entry(g + Distance(next, end) * 0.999F, next));
                }
            }
        }
        if (closed[size_t(end)] == 0)
            return 0;
        int length = 0;
        // Walks back to the start, whose parent is -1, and counts both ends; a search from a
        // polygon to itself gives 1.
        for (int at = end; at != -1; at = parent[size_t(at)])
            ++length;
        return length;
    }
};

struct Scene
{
    Scene()
    {
        const dtMeshParams params = {
            {0.0F, 0.0F, 0.0F}, kTileSize, kTileSize, kTiles * kTiles, kCells * kCells};
        mesh = createNavMesh();
        ok = mesh != nullptr && dtStatusSucceed(mesh->initTiles(params, params.maxTiles));
        uint32_t seed = 2027;
        for (int ty = 0; ty < kTiles && ok; ++ty)
        {
            for (int tx = 0; tx < kTiles && ok; ++tx)
            {
                const std::vector<unsigned char> data = WriteNavTile(Tile(params, tx, ty, seed));
                unsigned char* copy = static_cast<unsigned char*>(dtAlloc(data.size()));
                std::memcpy(copy, data.data(), data.size());
                // On success the mesh owns the copy and frees it; after a failure it is freed
                // here.
                ok = dtStatusSucceed(mesh->addTile(copy, int(data.size()), TileOwnsData, 0, nullptr));
                if (!ok)
                    dtFree(copy);
            }
        }
        // Set before the requests are drawn and the graph is built. The graph copies the area
        // costs, so a later change would reach the query object but not the plain search.
        filter.areaCost[1] = 3.0F;
        // The node limit is 64 * 64 * 2 * 2 = 16384, one node for each polygon of the mesh.
        query = ok ? createNavMeshQuery(mesh, kTiles * kTiles * kCells * kCells) : nullptr;
        ok = query != nullptr;
        const float world = kTiles * kTileSize;
        const float extents[3] = {1.0F, 1.0F, 1.0F};
        // A pair with an end that finds no polygon is dropped and drawn again, so the list ends up
        // with exactly kQueries requests.
        while (ok && int(requests.size()) < kQueries)
        {
            Request r;
            // Coordinates fall on a grid of 100000 steps across the 640 m world: a remainder of
            // 25000 gives 160 m.
            r.start[0] = float(NextRandom(seed) % 100000) / 100000.0F * world, r.start[1] = 0.0F;
            r.start[2] = float(NextRandom(seed) % 100000) / 100000.0F * world;
            r.end[0] = float(NextRandom(seed) % 100000) / 100000.0F * world, r.end[1] = 0.0F;
            r.end[2] = float(NextRandom(seed) % 100000) / 100000.0F * world;
            float snapped[3];
            query->findNearestPoly(r.start, extents, &filter, &r.startRef, snapped);
            query->findNearestPoly(r.end, extents, &filter, &r.endRef, snapped);
            if (r.startRef != 0 && r.endRef != 0)
                requests.push_back(r);
        }
        graph.Build(mesh, filter);
        // Working memory for Search, sized once to the polygon count so that the timed searches do
        // not allocate it.
        cost.resize(graph.costs.size());
        parent.resize(graph.costs.size());
        closed.resize(graph.costs.size());
    }
    ~Scene()
    {
        // The query goes first, as it works on the mesh.
        destroyNavMeshQuery(query);
        destroyNavMesh(mesh);
    }

    // Runs each request through begin, step and end, in that order, and returns false at the first
    // one that does not reach its end polygon.
    bool RunQueries()
    {
        dtPolygonRef path[kMaxPath];
        for (const Request& r : requests)
        {
            dtResult status = query->beginPathSearch(r.startRef, r.endRef, r.start, r.end, &filter);
            // A search may need several slices of up to 4096 iterations, so it is stepped until it
            // is no longer in progress.
            while ((status & StatusInProgress) != 0)
                status = query->stepPathSearch(4096, nullptr);
            int count = 0;
            status = query->endPathSearch(path, &count, kMaxPath);
            // A partial path can carry the success status too, so that flag is tested separately.
            // The last polygon is looked at only after both status tests have passed.
            if (!dtStatusSucceed(status) || (status & StatusPartialResult) != 0 ||
                path[count - 1] != r.endRef)
                return false;
        }
        return true;
    }

    // Adds up the path lengths in polygons, giving the caller a result to keep alive so that the
    // searches are not optimised away. A search without a path adds 0.
    int RunPlain()
    {
        int total = 0;
        for (const Request& r : requests)
            total += graph.Search(graph.Index(mesh, r.startRef), graph.Index(mesh, r.endRef), cost, parent,
                                  closed);
        return total;
    }

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<Request> requests;
    PlainGraph graph;
    std::vector<float> cost;
    std::vector<int> parent;
    std::vector<unsigned char> closed;
    bool ok = false;
};

void BM_PathQueries(benchmark::State& state)
{
    Scene scene;
    if (!scene.ok)
    {
        state.SkipWithError("the 64 x 64 tile mesh could not be built");
        return;
    }
    // Both sides run all requests per measurement, so kQueries is passed along for the per-path
    // figures.
    RunSideBySide(
        state, {"query_us_per_path", "plain_us_per_path", SideUnit::kMicroseconds, double(kQueries)},
        "a path search failed to reach its end", [&] { return scene.RunQueries(); },
        [&] { benchmark::DoNotOptimize(scene.RunPlain()); });
}
BENCHMARK(BM_PathQueries)->Unit(benchmark::kMillisecond);
} // namespace
