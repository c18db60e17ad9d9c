// navmesh build DESCRIPTION.txt OUT.mset
// navmesh dump FILE.mset [--link SX SY SZ EX EY EZ [--oneway]]...
// navmesh query FILE.mset path X0 Z0 X1 Z1 | ray X0 Z0 X1 Z1 | edge X Z
// navmesh crowd FILE.mset [--agents N] [--steps S] [--jobs J]
// "build" writes the tile set of a text description (NavMeshDescription.h). "dump" loads a tile set into
// a navigation mesh and prints its tiles, polygon references in hex and every link with its
// target, edge, side and portal bytes; each --link adds a runtime off-mesh link first and prints
// its reference and the mesh's changeStamp. "query" finds the polygons under the points and
// prints a path search (status word, polygon path, straight-path corners with their flags), a ray
// walk or the closest edge (t, normal, hit mask, position), with the default filter. "crowd"
// places N agents (60) on a grid over the mesh, sends each to the point opposite it across the
// mesh's centre and steps the crowd S times (300) at 30 updates a second on a scheduler of J
// worker threads (0), printing every agent's position, velocity and state every 50 steps; the
// output does not depend on J.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Host/app/AtomicFile.h"
#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/navigation/core/NavMesh.h"
#include "Runtime/navigation/core/NavMeshQuery.h"
#include "Runtime/navigation/core/NavMeshTileData.h"
#include "Runtime/navigation/core/OffMeshLinks.h"
#include "Runtime/navigation/crowd/CrowdSimulation.h"
#include "Tools/navmesh/NavMeshDescription.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

namespace
{
const char kUsage[] = "usage: navmesh build DESCRIPTION.txt OUT.mset\n"
                      "       navmesh dump FILE.mset [--link SX SY SZ EX EY EZ [--oneway]]...\n"
                      "       navmesh query FILE.mset path X0 Z0 X1 Z1 | ray X0 Z0 X1 Z1 | edge X Z\n"
                      "       navmesh crowd FILE.mset [--agents N] [--steps S] [--jobs J]\n";

int Wrong(const std::string& why)
{
    return tool_usage::Wrong(kUsage, why);
}

// False with the reason (the path and the cause) printed.
bool ReadFile(const char* path, std::string& bytes)
{
    std::string reason;
    if (ReadWholeFile(path, &bytes, &reason))
        return true;
    std::fprintf(stderr, "navmesh: cannot read %s (%s)\n", path, reason.c_str());
    return false;
}

// Goes from text to file in stages, and a failure in any of them ends the command with 1. The
// output path itself is touched only by the final rename, so a description that does not parse or
// load leaves an earlier output file as it was.
int Build(const char* descriptionPath, const char* outPath)
{
    std::string text;
    if (!ReadFile(descriptionPath, text))
        return 1;
    NavMeshDescription description;
    std::string error;
    if (!ParseNavMeshDescription(text, descriptionPath, description, error))
    {
        std::fprintf(stderr, "navmesh: %s\n", error.c_str());
        return 1;
    }
    const std::vector<unsigned char> set = BuildTileSetFromDescription(description);
    // Check what we wrote with the runtime's own loader before it reaches the file.
    dtNavMesh* mesh = createNavMesh();
    // This mesh serves the check alone. Its status is kept in a variable so that the mesh can be
    // destroyed before the test, on success and failure alike.
    const dtResult status = initFromTileSet(mesh, set.data(), set.size());
    destroyNavMesh(mesh);
    if (dtStatusFailed(status))
    {
        std::fprintf(stderr, "navmesh: %s: the built tile set does not load (status 0x%08x)\n",
                     descriptionPath, status);
        return 1;
    }
    // The temporary file lies beside the output, so the rename stays in one directory and puts the
    // finished file in place in one step, instead of leaving a half-written one under the final
    // name.
    const std::string temporary = std::string(outPath) + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr)
    {
        std::fprintf(stderr, "navmesh: cannot write %s\n", temporary.c_str());
        return 1;
    }
    // The result is only noted here, so that the file is closed even after a short write.
    const bool written = std::fwrite(set.data(), 1, set.size(), out) == set.size();
    // The order matters: fclose flushes what is still buffered, so a full disk may show up only
    // there, and the rename is reached only when both the close and the write went well.
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), outPath) != 0)
    {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "navmesh: cannot write %s\n", outPath);
        return 1;
    }
    std::printf("%s: %zu tiles, %zu bytes\n", outPath, description.tiles.size(), set.size());
    return 0;
}

void PrintLink(const dtPolyLink& link, const char* kind = "link")
{
    std::printf("    %s -> 0x%08x edge %u side %u portal %u %u\n", kind, link.ref, link.edge, link.side,
                link.bmin, link.bmax);
}

// Prints slot by slot: first a tile's polygons with their links, then the runtime links that the
// tile holds. References are put together here from the tile's base and an index, in the same way
// for both.
void DumpMesh(const dtNavMesh* mesh)
{
    std::printf("references: %u tile bits, %u polygon bits, %u salt bits\n", mesh->m_TileBits,
                mesh->m_PolyBits, mesh->m_SaltBits);
    for (int slot = 0; slot < mesh->m_MaxTiles; ++slot)
    {
        const dtMeshTile* tile = mesh->getTileByIndex(slot);
        // A slot without a header holds no tile.
        if (tile->header == nullptr)
            continue;
        const dtTileHeader* h = tile->header;
        std::printf(
            "tile 0x%08x slot %d at (%d, %d) layer %d: %d polygons, %d vertices, %d links, %d bounds nodes, "
            "%d off-mesh links\n",
            mesh->getTileRef(tile), slot, h->x, h->y, h->layer, h->polyCount, h->vertCount, h->maxLinkCount,
            h->bvNodeCount, h->offMeshConCount);
        // The base leaves the low bits free for the polygon index, so OR-ing the index in gives
        // the full reference: with a base of 0x8000, polygon 3 is 0x8003.
        const dtPolygonRef base = mesh->getPolyRefBase(tile);
        for (int i = 0; i < h->polyCount; ++i)
        {
            const dtPolygon& poly = tile->polys[i];
            const bool offMesh = poly.GetType() == OffMeshPolygonType;
            std::printf("  polygon 0x%08x %s area %u flags 0x%x vertices", base | uint32_t(i),
                        offMesh ? "off-mesh" : "ground", poly.GetArea(), poly.flags);
            for (int k = 0; k < poly.vertCount; ++k)
            {
                // Vertices lie in one flat array of three floats each, so vertex 4 starts at float
                // 12.
                const float* v = &tile->verts[poly.verts[k] * 3];
                std::printf(" (%g, %g, %g)", v[0], v[1], v[2]);
            }
            std::printf("\n");
            // A polygon's links come from two places. This loop follows the chain of indices
            // through the tile's own link array up to NullIndex; the next one asks for the links
            // kept in the mesh's dynamic data and labels them as extra.
            for (uint32_t index = poly.firstLink; index != NullIndex; index = tile->links[index].next)
                PrintLink(tile->links[index]);
            for (const dtPolyLink* link = firstDynamicLink(mesh, tile, base | uint32_t(i)); link != nullptr;
                 link = nextDynamicLink(mesh, tile, link))
                PrintLink(*link, "extra link");
        }
        const dtTileDynamicData& dynamic = mesh->m_DynamicData[slot];
        // Follows the list of active records rather than the storage from end to end, so the lines
        // come in list order, not by record number.
        for (uint32_t record = dynamic.activeList; record != NullIndex;
             record = dynamic.offMeshLinks.storage[record].next)
        {
            const dtDynamicOffMeshLink& link = dynamic.offMeshLinks.storage[record];
            // Runtime links are numbered after the tile's polygons: in a tile of 10 polygons,
            // record 2 has index 12.
            const dtPolygonRef ref = base | uint32_t(h->polyCount + int(record));
            std::printf("  runtime link 0x%08x side %u %s from (%g, %g, %g) to (%g, %g, %g)\n", ref,
                        link.side, link.bidirectional ? "both ways" : "one way", link.snappedStart[0],
                        link.snappedStart[1], link.snappedStart[2], link.snappedEnd[0], link.snappedEnd[1],
                        link.snappedEnd[2]);
            for (const dtPolyLink* l = firstDynamicLink(mesh, tile, ref); l != nullptr;
                 l = nextDynamicLink(mesh, tile, l))
                PrintLink(*l);
        }
    }
}

// The mesh of a tile set file; null (with the reason printed) when it cannot be read or loaded.
dtNavMesh* LoadMesh(const char* path)
{
    std::string bytes;
    if (!ReadFile(path, bytes))
        return nullptr;
    // The mesh belongs to this function until it is returned: a failed load destroys it here, and
    // after a successful one the caller must destroy it.
    dtNavMesh* mesh = createNavMesh();
    const dtResult status =
        initFromTileSet(mesh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (dtStatusFailed(status))
    {
        std::fprintf(stderr, "navmesh: %s: not a loadable tile set (status 0x%08x)\n", path, status);
        destroyNavMesh(mesh);
        return nullptr;
    }
    return mesh;
}

// Coordinates: any finite number.
const float kMostCoordinate = std::numeric_limits<float>::max();

// The options are checked in full before the file is opened, so a usage error prints nothing about
// the mesh. The links are then added in command-line order, ahead of the dump, so that it shows
// them.
int Dump(int argc, char** argv)
{
    // The runtime links, read whole before the mesh; --oneway goes right after a link's numbers.
    struct Link
    {
        float points[6];
        int bidirectional;
    };
    std::vector<Link> links;
    tool_usage::Arguments args(kUsage, argc, argv, 3);
    // True only when the option just before this one was a link. It keeps --oneway from standing
    // first or twice in a row, and so also guarantees that links.back() exists.
    bool linkRead = false;
    while (args.Next())
    {
        // A link goes both ways unless --oneway follows it.
        Link link = {{}, 1};
        if (args.Is("--link") &&
            args.Floats("SX SY SZ EX EY EZ", -kMostCoordinate, kMostCoordinate, link.points))
            links.push_back(link);
        else if (args.Is("--oneway") && linkRead)
            links.back().bidirectional = 0;
        else
            return args.Wrong();
        linkRead = args.Is("--link");
    }
    const char* path = argv[2];
    dtNavMesh* mesh = LoadMesh(path);
    if (mesh == nullptr)
        return 1;
    std::printf("%s: %d tiles, origin (%g, %g, %g), tile size %g x %g\n", path, mesh->m_TileCount,
                mesh->m_Origin[0], mesh->m_Origin[1], mesh->m_Origin[2], mesh->m_TileWidth,
                mesh->m_TileHeight);
    int result = 0;
    for (Link& link : links)
    {
        float* points = link.points;
        // The six numbers are two points in a row, so the end point starts at the fourth.
        const dtPolygonRef ref = addDynamicOffMeshLink(mesh, points, points + 3, 0, link.bidirectional, 0);
        if (ref == 0)
        {
            std::printf("runtime link from (%g, %g, %g) to (%g, %g, %g) not added: no polygon within reach\n",
                        points[0], points[1], points[2], points[3], points[4], points[5]);
            // A link that cannot be added does not stop the others or the dump; it only turns the
            // exit status into 1.
            result = 1;
        }
        else
            std::printf("runtime link 0x%08x added, changeStamp %u\n", ref, mesh->m_ChangeStamp);
    }
    DumpMesh(mesh);
    destroyNavMesh(mesh);
    return result;
}
// The polygon nearest to (x, z) within 2 units across and 100 in height.
dtPolygonRef PolygonUnder(const dtNavMeshQuery& query, const dtQueryFilter& filter, float x, float z,
                          float* point)
{
    // The box is centred on height 0, so it reaches from -100 to 100 whatever the height of the
    // mesh. Callers go on from the point found, which gives them the height that the command line
    // does not.
    const float centre[3] = {x, 0.0F, z}, extents[3] = {2.0F, 100.0F, 2.0F};
    // Starts as 0, the reference of no polygon, and is tested in place of the call's status.
    dtPolygonRef ref = 0;
    query.findNearestPoly(centre, extents, &filter, &ref, point);
    if (ref == 0)
        std::fprintf(stderr, "navmesh: no polygon near (%g, %g)\n", x, z);
    return ref;
}

int RunPath(dtNavMeshQuery& query, const dtQueryFilter& filter, const float* args)
{
    float start[3], end[3];
    // Both ends are looked up before either is tested, so one run reports both if both are off the
    // mesh.
    const dtPolygonRef startRef = PolygonUnder(query, filter, args[0], args[1], start);
    const dtPolygonRef endRef = PolygonUnder(query, filter, args[2], args[3], end);
    if (startRef == 0 || endRef == 0)
        return 1;
    // The search runs in slices: begin it, step it while its status says it is in progress, then
    // collect the path. The loop ends on the status alone, so the number given to each step does
    // not limit the whole search.
    dtResult status = query.beginPathSearch(startRef, endRef, start, end, &filter);
    while ((status & StatusInProgress) != 0)
        status = query.stepPathSearch(256, nullptr);
    const int kMaxPath = 256;
    dtPolygonRef path[kMaxPath];
    int count = 0;
    status = query.endPathSearch(path, &count, kMaxPath);
    std::printf("status 0x%08x\npath %d:", status, count);
    for (int i = 0; i < count; ++i)
        std::printf(" 0x%08x", path[i]);
    std::printf("\n");
    // Without polygons there is nothing to straighten. The exit status then tells a failed search
    // from one that merely ended with an empty path.
    if (count == 0)
        return dtStatusFailed(status) ? 1 : 0;
    const int kMaxCorners = 64;
    // Three floats a corner: 64 corners take 192 floats, and corner 2 starts at float 6.
    float corners[kMaxCorners * 3];
    uint8_t flags[kMaxCorners];
    dtPolygonRef refs[kMaxCorners];
    int cornerCount = 0;
    // This status is printed for the reader and does not change the exit status.
    const dtResult straight =
        query.straightenPath(start, end, path, count, corners, flags, refs, &cornerCount, kMaxCorners);
    std::printf("corners %d (status 0x%08x):\n", cornerCount, straight);
    for (int i = 0; i < cornerCount; ++i)
        std::printf("  (%g, %g, %g) flags %u ref 0x%08x\n", corners[i * 3], corners[i * 3 + 1],
                    corners[i * 3 + 2], flags[i], refs[i]);
    return 0;
}

int RunRay(dtNavMeshQuery& query, const dtQueryFilter& filter, const float* args)
{
    float start[3];
    const dtPolygonRef startRef = PolygonUnder(query, filter, args[0], args[1], start);
    if (startRef == 0)
        return 1;
    // The query gives only X and Z, so the end takes the height of the start and the ray is cast
    // level.
    const float end[3] = {args[2], start[1], args[3]};
    float t = 0.0F, normal[3] = {0.0F, 0.0F, 0.0F}, cost = 0.0F, height = start[1];
    uint32_t mask = 0;
    const dtResult status = query.castRay(startRef, start, end, &filter, &t, normal, &mask, &cost, &height);
    // Adding 0.0F turns a negative zero into a plain one, so the output shows "0" and not "-0".
    std::printf("status 0x%08x\nray from 0x%08x t %g normal (%g, %g, %g) hit mask 0x%x cost %g", status,
                startRef, t, normal[0] + 0.0F, normal[1] + 0.0F, normal[2] + 0.0F, mask, cost);
    // X and Z are worked out from t as a fraction of the way: from x = 2 to x = 10, a t of 0.25
    // gives 4. The height is the one castRay was given to fill in, not a point on the level line.
    std::printf(" position (%g, %g, %g)\n", start[0] + (end[0] - start[0]) * t, height,
                start[2] + (end[2] - start[2]) * t);
    return 0;
}

int RunEdge(dtNavMeshQuery& query, const dtQueryFilter& filter, const float* args)
{
    float point[3];
    const dtPolygonRef ref = PolygonUnder(query, filter, args[0], args[1], point);
    if (ref == 0)
        return 1;
    uint32_t mask = 0;
    // Position starts as the point itself, so the line below has defined numbers to print even if
    // the call writes none.
    float normal[3] = {0.0F, 0.0F, 0.0F}, position[3] = {point[0], point[1], point[2]};
    const dtResult status = query.findClosestEdge(ref, point, &filter, &mask, normal, position);
    std::printf("status 0x%08x\nedge from 0x%08x hit mask 0x%x normal (%g, %g, %g) position (%g, %g, %g)\n",
                status, ref, mask, normal[0] + 0.0F, normal[1] + 0.0F, normal[2] + 0.0F, position[0],
                position[1], position[2]);
    return dtStatusFailed(status) ? 1 : 0;
}

int Query(int argc, char** argv)
{
    const char* kind = argv[3];
    const bool twoPoints = std::strcmp(kind, "path") == 0 || std::strcmp(kind, "ray") == 0;
    // The count of numbers the query takes: 4 for two points, 2 for one, and -1 to mark an unknown
    // kind, which is refused before any number is read.
    const int wanted = twoPoints ? 4 : (std::strcmp(kind, "edge") == 0 ? 2 : -1);
    float args[4];
    if (wanted < 0)
        return Wrong("bad value for the query: " + tool_usage::Quoted(kind) + " (path, ray or edge)");
    const std::string why = tool_usage::ReadFloats(
        kind, argv + 4, argc - 4, twoPoints ? "X0 Z0 X1 Z1" : "X Z", -kMostCoordinate, kMostCoordinate, args);
    if (!why.empty())
        return Wrong(why);
    // The numbers start at argv[4], so the first one too many is at 4 + wanted: in "edge 1 2 9"
    // the 9 is argv[6].
    if (argc > 4 + wanted)
        return Wrong(tool_usage::Unexpected(argv[4 + wanted]));
    dtNavMesh* mesh = LoadMesh(argv[2]);
    if (mesh == nullptr)
        return 1;
    dtNavMeshQuery* query = createNavMeshQuery(mesh, 2048);
    // Stays 1 if no query object could be made, so that case ends as a failure.
    int result = 1;
    if (query != nullptr)
    {
        const dtQueryFilter filter;
        if (std::strcmp(kind, "path") == 0)
            result = RunPath(*query, filter, args);
        else if (std::strcmp(kind, "ray") == 0)
            result = RunRay(*query, filter, args);
        else
            result = RunEdge(*query, filter, args);
    }
    // The query was made on this mesh, so it is destroyed first.
    destroyNavMeshQuery(query);
    destroyNavMesh(mesh);
    return result;
}

// Fills the mesh with agents on a grid, gives each a target mirrored through the centre of the
// mesh's bounds and steps the crowd by a fixed time, printing as it goes. Nothing here reads a
// clock.
int Crowd(int argc, char** argv)
{
    int agents = 60;
    int steps = 300;
    int jobs = 0;
    tool_usage::Arguments options(kUsage, argc, argv, 3);
    // An option passes only if its name fits and its number is in range. When the number is bad,
    // none of the other names fits either, so the whole test fails and the usage error is given.
    while (options.Next())
        if (!((options.Is("--agents") && options.Int(0, 65535, agents)) ||
              (options.Is("--steps") && options.Int(0, 65535, steps)) ||
              (options.Is("--jobs") && options.Int(0, JobScheduler::kMaxWorkerCount, jobs))))
            return options.Wrong();
    dtNavMesh* mesh = LoadMesh(argv[2]);
    if (mesh == nullptr)
        return 1;
    // The bounds start inside out, so the first tile found replaces every value. On a mesh without
    // tiles they stay that way, and the tile count test below ends the command before they are
    // used.
    float bmin[3] = {NavFloatMax, NavFloatMax, NavFloatMax};
    float bmax[3] = {-NavFloatMax, -NavFloatMax, -NavFloatMax};
    for (int slot = 0; slot < mesh->m_MaxTiles; ++slot)
    {
        const dtTileHeader* h = mesh->getTileByIndex(slot)->header;
        // The null test sits in the loop condition, so an empty slot adds nothing to the bounds.
        for (int k = 0; h != nullptr && k < 3; ++k)
        {
            bmin[k] = std::min(bmin[k], h->bmin[k]);
            bmax[k] = std::max(bmax[k], h->bmax[k]);
        }
    }
    // Declared outside the block so that it outlives the crowd, which is handed its address.
    JobScheduler scheduler(jobs, JobScheduler::kDefaultGroupCount);
    int result = 0;
    {
        dtCrowdSimulation crowd;
        crowd.setJobScheduler(&scheduler);
        if (mesh->m_TileCount == 0 || !crowd.crowdInit(4, 100) || !crowd.crowdBindMesh(mesh, 0.5F))
        {
            std::fprintf(stderr, "navmesh: %s: the crowd cannot be set up on this mesh\n", argv[2]);
            destroyNavMesh(mesh);
            return 1;
        }
        // Candidate places on a grid one agent apart in both directions, row by row; those off the
        // mesh are passed over.
        dtSimAgentParams params;
        params.radius = 0.4F;
        params.obstacleAvoidanceType = 2;
        const dtQueryFilter filter;
        // The search for a target reaches as far as the whole mesh, so an opposite point that
        // falls into a hole still finds the nearest polygon. The extra 1.0F keeps the height reach
        // above zero on a flat mesh.
        const float far[3] = {bmax[0] - bmin[0], bmax[1] - bmin[1] + 1.0F, bmax[2] - bmin[2]};
        const float spacing = 1.0F;
        int placed = 0;
        // The grid starts one spacing inside the lower edge and stops short of the upper one:
        // bounds of 0 to 10 give places 1 to 9, or 81 in all. Both loops test placed, so a full
        // crowd ends the row as well as the grid.
        for (float z = bmin[2] + spacing; z < bmax[2] && placed < agents; z += spacing)
        {
            for (float x = bmin[0] + spacing; x < bmax[0] && placed < agents; x += spacing)
            {
                const float p[3] = {x, bmin[1], z};
                int index = -1;
                if (!crowd.addCrowdAgent(&index, p, params))
                    continue;
                ++placed;
                // The target is mirrored from the position the crowd holds for the agent, not from
                // p, whose height is just the bottom of the bounds.
                const float* at = crowd.agentAt(index)->position;
                // Mirrors X and Z through the centre and keeps the height: with bounds of 0 to 10,
                // an agent at x = 1 is sent to x = 9.
                const float opposite[3] = {bmin[0] + bmax[0] - at[0], at[1], bmin[2] + bmax[2] - at[2]};
                dtPolygonRef ref = 0;
                float nearest[3];
                crowd.query()->findNearestPoly(opposite, far, &filter, &ref, nearest);
                // An agent for which no target is found still counts as placed and stays in the
                // crowd.
                if (ref != 0)
                    crowd.requestMoveTarget(index, ref, nearest);
            }
        }
        if (placed < agents)
        {
            std::fprintf(stderr, "navmesh: %s: room for %d agents only\n", argv[2], placed);
            // Too few places is an error in the exit status only; the agents that did fit are
            // still stepped and printed.
            result = 1;
        }
        // Counts from 1, so the first report comes after 50 updates: 300 steps print six reports
        // and fewer than 50 print none.
        for (int step = 1; step <= steps; ++step)
        {
            crowd.crowdUpdate(1.0F / 30.0F, nullptr);
            if (step % 50 != 0)
                continue;
            // Goes over all the crowd's slots, not the number placed, and passes over the inactive
            // ones; the number printed is the slot.
            for (int i = 0; i < crowd.capacity(); ++i)
            {
                const dtSimAgent* a = crowd.agentAt(i);
                if (!a->active)
                    continue;
                std::printf(
                    "step %d agent %d position (%.6f, %.6f, %.6f) velocity (%.6f, %.6f, %.6f) state %u\n",
                    step, i, a->position[0], a->position[1], a->position[2], a->velocity[0], a->velocity[1],
                    a->velocity[2], a->state);
            }
        }
    }
    destroyNavMesh(mesh);
    return result;
}
} // namespace

// Checks the command name first, then the file paths, and only then hands over. Each command gets
// the whole argument list and counts on argv[2] having been checked here.
int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    if (argc < 2)
        return Wrong(tool_usage::Missing("the command (build, dump, query or crowd)"));
    const std::string command = argv[1];
    if (command != "build" && command != "dump" && command != "query" && command != "crowd")
        return Wrong("unknown command " + tool_usage::Quoted(argv[1]) + " (build, dump, query or crowd)");
    // The files: build's two, the mesh of the others.
    const std::string why =
        command == "build" ? tool_usage::CheckPaths(argc, argv, 2, {"the description", "the output file"}, 2)
                           : tool_usage::CheckPaths(std::min(argc, 3), argv, 2, {"the mesh file"}, 1);
    // An empty text means the paths are in order. Build takes nothing but its two files, so its
    // whole command line is checked; for the others the count is cut to 3, which leaves the later
    // arguments to the command itself.
    if (!why.empty())
        return Wrong(why);
    if (command == "build")
        return Build(argv[2], argv[3]);
    if (command == "dump")
        return Dump(argc, argv);
    // Query reads argv[3] at once, so its presence is tested before the call.
    if (command == "query")
        return argc >= 4 ? Query(argc, argv) : Wrong(tool_usage::Missing("the query (path, ray or edge)"));
    return Crowd(argc, argv);
}
