// Crowd updates of 100 and 1 000 agents walking across a 100 m square (4 x 4 tiles of 5 x 5
// squares) to the opposite side, on every job the scheduler allows, side by side with the same
// crowd stepped on the calling thread alone. The ratio is the parallel time over the serial one;
// the per-agent counters show how the cost of one agent grows with the crowd.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/navigation/core/NavMeshQuery.h"
#include "Runtime/navigation/crowd/CrowdSimulation.h"
#include "Tools/navmesh/NavMeshWriter.h"
#include "bench/support/SideBySide.h"

namespace
{
// Steps two identical crowds in each iteration, one with worker threads and one with a scheduler
// that has none, and reports both times per agent. Scene builds the flat navigation mesh from
// generated tiles, and CrowdRun places the agents, gives them targets and warms the crowd up. Both
// crowds share the scene's mesh but have their own simulation and scheduler. Setup failures are
// gathered in the ok flags and checked before the timing starts.
const int kTiles = 4;
const int kCells = 5;
const float kTileSize = 25.0F;
const float kSide = kTiles * kTileSize;
const int kWarmUpdates = 20;

NavTileSource Tile(const dtMeshParams& params, int tx, int ty)
{
    NavTileSource tile;
    tile.x = tx;
    tile.y = ty;
    const float x0 = float(tx) * kTileSize;
    const float z0 = float(ty) * kTileSize;
    // Neighbouring squares share corners, so a tile has 6 * 6 = 36 vertices, stored row by row in
    // the order that the index function below expects.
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
            // Corners run around the square, not row by row: the first square is 0, 6, 7, 1.
            poly.verts = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
            tile.polys.push_back(poly);
        }
    }
    NavTileBounds(params, tile);
    return tile;
}

struct CrowdRun
{
    // Once a step fails, ok stays false and the remaining agents and warm-up updates are skipped.
    CrowdRun(dtNavMesh* mesh, int agents, JobScheduler* scheduler)
    {
        crowd.setJobScheduler(scheduler);
        ok = crowd.crowdInit(4, 100) && crowd.crowdBindMesh(mesh, 0.5F);
        const int perRow = 40;
        // Agents stand 90 / 40 = 2.25 m apart in rows of 40. Agent 41 starts at (7.25, 7.25); with
        // 1000 agents the last of the 25 rows is at z = 59, still inside the square.
        const float spacing = (kSide - 10.0F) / float(perRow);
        dtSimAgentParams params;
        params.radius = 0.4F;
        params.obstacleAvoidanceType = 2;
        dtQueryFilter filter;
        for (int i = 0; i < agents && ok; ++i)
        {
            const float p[3] = {5.0F + spacing * float(i % perRow), 0.0F, 5.0F + spacing * float(i / perRow)};
            int index = -1;
            ok = crowd.addCrowdAgent(&index, p, params);
            // Both coordinates are mirrored through the centre, so an agent from (7.25, 7.25)
            // heads for (92.75, 92.75) and the paths cross.
            const float target[3] = {kSide - p[0], 0.0F, kSide - p[2]};
            dtPolygonRef ref = 0;
            float nearest[3];
            crowd.query()->findNearestPoly(target, crowd.queryExtents(), &filter, &ref, nearest);
            // Testing ok first keeps a rejected agent, whose index may still be -1, out of
            // requestMoveTarget.
            ok = ok && crowd.requestMoveTarget(index, ref, nearest);
        }
        // Past the first searches, so that most agents walk.
        for (int i = 0; i < kWarmUpdates && ok; ++i)
            crowd.crowdUpdate(0.033F, nullptr);
    }
    // Uses the same time step as the warm-up.
    void Step() { crowd.crowdUpdate(0.033F, nullptr); }

    dtCrowdSimulation crowd;
    bool ok = false;
};

struct Scene
{
    Scene()
    {
        // The last value is the polygon limit per tile; the 25 squares of a tile fit within 64.
        const dtMeshParams params = {{0.0F, 0.0F, 0.0F}, kTileSize, kTileSize, kTiles * kTiles, 64};
        mesh = createNavMesh();
        ok = mesh != nullptr && dtStatusSucceed(mesh->initTiles(params, kTiles * kTiles));
        for (int ty = 0; ty < kTiles && ok; ++ty)
        {
            for (int tx = 0; tx < kTiles && ok; ++tx)
            {
                const std::vector<unsigned char> data = WriteNavTile(Tile(params, tx, ty));
                // TileOwnsData hands the buffer to the mesh, which later frees it, so the bytes
                // are copied out of the vector into dtAlloc memory. Only when addTile fails does
                // the buffer still belong to this code.
                unsigned char* copy = static_cast<unsigned char*>(dtAlloc(data.size()));
                std::copy(data.begin(), data.end(), copy);
                ok = dtStatusSucceed(mesh->addTile(copy, int(data.size()), TileOwnsData, 0, nullptr));
                if (!ok)
                    dtFree(copy);
            }
        }
    }
    ~Scene() { destroyNavMesh(mesh); }
    dtNavMesh* mesh = nullptr;
    bool ok = false;
};

void BM_CrowdUpdate(benchmark::State& state)
{
    const int agents = int(state.range(0));
    Scene scene;
    // One hardware thread is left for the caller, so 8 threads give 7 workers. The count may be
    // reported as 0, and the maximum then still yields one worker.
    const int workers = std::max(1, int(std::thread::hardware_concurrency()) - 1);
    JobScheduler parallelJobs(workers, 16);
    JobScheduler serialJobs(0, 16);
    // The runs are declared after the scene and the schedulers, so they are destroyed before the
    // mesh and schedulers they were given.
    CrowdRun parallel(scene.mesh, agents, &parallelJobs);
    CrowdRun serial(scene.mesh, agents, &serialJobs);
    if (!scene.ok || !parallel.ok || !serial.ok)
    {
        state.SkipWithError("the crowd could not be set up");
        return;
    }
    SideBySideTimer timer;
    for (auto _ : state)
    {
        // Each crowd takes one step per iteration, so both have always had the same number of
        // updates when they are compared.
        timer.Measured([&] { parallel.Step(); });
        timer.Baseline([&] { serial.Step(); });
    }
    timer.Report(state,
                 {"jobs_us_per_agent", "serial_us_per_agent", SideUnit::kMicroseconds, double(agents)});
    state.counters["jobs"] = parallel.crowd.lastJobCount();
}
BENCHMARK(BM_CrowdUpdate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
