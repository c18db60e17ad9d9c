// Portals and the funnel, the two ray walks, sliding along the surface, neighbourhoods and edges.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/navigation/core/NavMeshQuery.h"
#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { destroyNavMeshQuery(query); }
};

std::vector<float> V(const float* p)
{
    return std::vector<float>(p, p + 3);
}

// One tile of nx x nz squares, with the areas given by polygon index.
struct Grid
{
    Grid(int nx, int nz, std::vector<std::pair<int, uint8_t>> areas = {}) : mesh(Params(16, 64))
    {
        NavTileSource source = GridTile(Params(16, 64), 0, 0, nx, nz);
        for (const auto& area : areas)
            source.polys[size_t(area.first)].area = area.second;
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
        query.reset(createNavMeshQuery(mesh.mesh, 256));
    }
    Mesh mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtPolygonRef base = 0;
};

// Two 10 x 10 tiles along x: the left one square, the right one split at z = 5.
struct SplitBorder
{
    SplitBorder() : mesh(Params(16, 64))
    {
        const dtMeshParams params = Params(16, 64);
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 1, 1), &left));
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 1, 0, 1, 2), &right));
        query.reset(createNavMeshQuery(mesh.mesh, 256));
    }
    Mesh mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtPolygonRef left = 0, right = 0;
};

struct Corners
{
    dtResult status = 0;
    std::vector<std::vector<float>> points;
    std::vector<uint8_t> flags;
    std::vector<dtPolygonRef> refs;
};

Corners Straighten(const dtNavMeshQuery& query, const float* a, const float* b,
                   std::vector<dtPolygonRef> path, int maxPoints = 16)
{
    std::vector<float> points(size_t(maxPoints) * 3);
    std::vector<uint8_t> flags(static_cast<size_t>(maxPoints));
    std::vector<dtPolygonRef> refs(static_cast<size_t>(maxPoints));
    int count = -1;
    Corners out;
    out.status = query.straightenPath(a, b, path.data(), int(path.size()), points.data(), flags.data(),
                                      refs.data(), &count, maxPoints);
    for (int i = 0; i < count; ++i)
    {
        out.points.push_back(V(&points[size_t(i) * 3]));
        out.flags.push_back(flags[size_t(i)]);
        out.refs.push_back(refs[size_t(i)]);
    }
    return out;
}

TEST(StraightPath, OnePolygonGivesStartAndEnd)
{
    Grid grid(1, 1);
    const float a[3] = {2, 0, 2}, b[3] = {8, 0, 7};
    Corners c = Straighten(*grid.query, a, b, {grid.base});
    EXPECT_EQ(StatusSuccess, c.status);
    EXPECT_EQ((std::vector<std::vector<float>>{V(a), V(b)}), c.points);
    EXPECT_EQ((std::vector<uint8_t>{StraightStart, StraightEnd}), c.flags);
    EXPECT_EQ((std::vector<dtPolygonRef>{grid.base, 0}), c.refs);

    // Start and end within 2^-14 of each other are one point.
    const float near[3] = {2.00001F, 0, 2};
    c = Straighten(*grid.query, a, near, {grid.base});
    EXPECT_EQ(1u, c.points.size());

    // Exactly two points fit: the buffer counts as full.
    c = Straighten(*grid.query, a, b, {grid.base}, 2);
    EXPECT_EQ(StatusSuccess | StatusBufferTooSmall, c.status);
    EXPECT_EQ(StatusFailure | StatusInvalidParam, Straighten(*grid.query, a, b, {0}).status);
    EXPECT_EQ(StatusFailure | StatusInvalidParam, Straighten(*grid.query, a, b, {grid.base}, 1).status);
}

TEST(StraightPath, CornersAroundABendAndABrokenPath)
{
    // 2 x 2 squares; the path goes round the corner through the lower right square.
    Grid grid(2, 2);
    const float a[3] = {1, 0, 4}, b[3] = {9, 0, 9};
    const std::vector<dtPolygonRef> path = {grid.base | 0, grid.base | 1, grid.base | 3};
    Corners c = Straighten(*grid.query, a, b, path);
    EXPECT_EQ(StatusSuccess, c.status);
    ASSERT_EQ(3u, c.points.size());
    EXPECT_EQ((std::vector<float>{5, 0, 5}), c.points[1]);
    EXPECT_EQ(0, c.flags[1]);
    EXPECT_EQ((std::vector<uint8_t>{StraightStart, 0, StraightEnd}), c.flags);

    // A cut buffer ends at the corner.
    c = Straighten(*grid.query, a, b, path, 2);
    EXPECT_EQ(StatusSuccess | StatusBufferTooSmall, c.status);
    EXPECT_EQ(2u, c.points.size());

    // The next polygon is not a neighbour: the path stops on the border towards the end.
    c = Straighten(*grid.query, a, b, {grid.base | 0, grid.base | 3});
    EXPECT_EQ(StatusSuccess | StatusPartialResult, c.status);
    ASSERT_EQ(2u, c.points.size());
    EXPECT_EQ((std::vector<float>{5, 0, 5}), c.points[1]);
    EXPECT_EQ(grid.base | 0, c.refs[1]);
}

TEST(StraightPath, APortalRightAtTheStartIsSkipped)
{
    // The left tile's border edge links to the right tile's upper half, whose lower end is at
    // (10, 5.0196). From a start next to that end, an end just below it would make the portal's
    // end the first corner, a hair from the start; within 0.001 the portal is skipped.
    SplitBorder mesh;
    const float b[3] = {15, 0, 5.001F};
    struct Case
    {
        float startX;
        size_t corners;
    };
    const Case cases[] = {{9.9995F, 2}, {10.0004F, 2}, {9.99F, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.startX);
        const float a[3] = {c.startX, 0, 5.0196F};
        Corners corners = Straighten(*mesh.query, a, b, {mesh.left, mesh.right | 1});
        EXPECT_EQ(StatusSuccess, corners.status);
        ASSERT_EQ(c.corners, corners.points.size());
        EXPECT_EQ(V(b), corners.points.back());
        if (c.corners == 3)
        {
            EXPECT_EQ(10.0F, corners.points[1][0]);
            EXPECT_NEAR(5.0196F, corners.points[1][2], 0.0001F);
            EXPECT_EQ(mesh.right | 1, corners.refs[1]);
        }
    }
}

TEST(StraightPath, OffMeshLinkCornerCarriesItsFlagAndReference)
{
    // Two islands in one tile joined by a jump from (3, 5) to (7, 5).
    const dtMeshParams params = Params(16, 64);
    NavTileSource source;
    source.verts = {0, 0, 0, 0, 0, 10, 4, 0, 10, 4, 0, 0, 6, 0, 0, 6, 0, 10, 10, 0, 10, 10, 0, 0};
    source.polys.resize(2);
    source.polys[0].verts = {0, 1, 2, 3};
    source.polys[1].verts = {4, 5, 6, 7};
    NavTileSource::OffMeshLink link;
    link.start[0] = 3, link.start[2] = 5;
    link.end[0] = 7, link.end[2] = 5;
    source.offMeshLinks.push_back(link);
    NavTileBounds(params, source);
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(createNavMeshQuery(mesh.mesh, 64));
    const dtQueryFilter filter;
    const float a[3] = {1, 0, 3}, b[3] = {9, 0, 7};
    ASSERT_EQ(StatusInProgress, query->beginPathSearch(base | 0, base | 1, a, b, &filter));
    ASSERT_EQ(StatusSuccess, query->stepPathSearch(100, nullptr));
    dtPolygonRef path[8];
    int count = 0;
    ASSERT_EQ(StatusSuccess, query->endPathSearch(path, &count, 8));
    ASSERT_EQ((std::vector<dtPolygonRef>{base | 0, base | 2, base | 1}),
              std::vector<dtPolygonRef>(path, path + count));

    Corners c = Straighten(*query, a, b, std::vector<dtPolygonRef>(path, path + count));
    EXPECT_EQ(StatusSuccess, c.status);
    EXPECT_EQ((std::vector<std::vector<float>>{V(a), {3, 0, 5}, {7, 0, 5}, V(b)}), c.points);
    EXPECT_EQ((std::vector<uint8_t>{StraightStart, StraightOffMesh, 0, StraightEnd}), c.flags);
    EXPECT_EQ((std::vector<dtPolygonRef>{base | 0, base | 2, base | 1, 0}), c.refs);
}

TEST(CastRay, OutcomesOfTheWalk)
{
    // Two squares along x; the right one is area 1. Nothing lies beyond x = 10.
    Grid grid(2, 1, {{1, 1}});
    struct Case
    {
        const char* name;
        float from[3], to[3];
        uint32_t includeMask;
        float t;
        std::vector<float> normal;
        uint32_t hitMask;
        float cost;
        bool heightWritten;
    };
    const Case cases[] = {
        {"reaches its end", {2.5F, 0, 5}, {7.5F, 0, 5}, ~0u, 1.0F, {0, 0, 0}, 2u, 2.5F + 2.5F * 3.0F, true},
        {"stops at a wall", {2.5F, 0, 5}, {15, 0, 5}, ~0u, 0.6F, {-1, 0, 0}, 0u, 2.5F + 5.0F * 3.0F, true},
        {"stops at an excluded area",
         {2.5F, 0, 5},
         {7.5F, 0, 5},
         1u,
         0.5F,
         {-1, 0, 0},
         2u,
         NavFloatMax,
         true},
        {"starts in an excluded area",
         {7.5F, 0, 5},
         {2.5F, 0, 5},
         1u,
         0.0F,
         {0, 0, 0},
         2u,
         NavFloatMax,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dtQueryFilter filter;
        filter.includeMask = c.includeMask;
        filter.areaCost[1] = 3.0F;
        const dtPolygonRef start = c.from[0] < 5 ? grid.base | 0 : grid.base | 1;
        float t = -1, normal[3] = {9, 9, 9}, cost = -1, height = -7;
        uint32_t mask = 99;
        EXPECT_EQ(StatusSuccess,
                  grid.query->castRay(start, c.from, c.to, &filter, &t, normal, &mask, &cost, &height));
        EXPECT_FLOAT_EQ(c.t, t);
        EXPECT_EQ(c.normal, V(normal));
        EXPECT_EQ(c.hitMask, mask);
        EXPECT_FLOAT_EQ(c.cost, cost);
        EXPECT_EQ(c.heightWritten ? 0.0F : -7.0F, height);
    }
    float t = 5;
    uint32_t mask;
    const float a[3] = {1, 0, 1};
    const dtQueryFilter filter;
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              grid.query->castRay(0, a, a, &filter, &t, nullptr, &mask, nullptr, nullptr));
    EXPECT_EQ(0.0F, t);
}

TEST(CastRay, CollectingWalkReportsCrossedPolygonsAndTheWall)
{
    Grid grid(3, 1);
    const dtQueryFilter filter;
    dtPolygonRef polys[8];
    int count = 0;
    float t = 0, hit[3] = {-1, -1, -1}, normal[3];

    // Ends inside the third square: t is the largest float and the hit point is left alone.
    const float a[3] = {1, 0, 5}, inside[3] = {9, 0, 5};
    EXPECT_EQ(StatusSuccess, grid.query->castRayCollect(grid.base | 0, a, inside, &filter, &t, hit, normal,
                                                        polys, &count, 8));
    EXPECT_EQ(NavFloatMax, t);
    EXPECT_EQ((std::vector<float>{-1, -1, -1}), V(hit));
    EXPECT_EQ((std::vector<float>{0, 0, 0}), V(normal));
    EXPECT_EQ((std::vector<dtPolygonRef>{grid.base | 0, grid.base | 1, grid.base | 2}),
              std::vector<dtPolygonRef>(polys, polys + count));

    // Leaves the tile at x = 10: the wall's normal and the point on it.
    const float beyond[3] = {11, 0, 5};
    EXPECT_EQ(StatusSuccess, grid.query->castRayCollect(grid.base | 0, a, beyond, &filter, &t, hit, normal,
                                                        polys, &count, 8));
    EXPECT_FLOAT_EQ(0.9F, t);
    EXPECT_FLOAT_EQ(10.0F, hit[0]);
    EXPECT_EQ((std::vector<float>{-1, 0, 0}), V(normal));
    EXPECT_EQ(3, count);
    EXPECT_EQ(
        StatusSuccess | StatusBufferTooSmall,
        grid.query->castRayCollect(grid.base | 0, a, beyond, &filter, &t, hit, normal, polys, &count, 2));
    EXPECT_EQ(2, count);
}

TEST(CastRay, CollectingWalkFollowsOnlyThePortalPartItCrosses)
{
    SplitBorder mesh;
    const dtQueryFilter filter;
    dtPolygonRef polys[8];
    int count = 0;
    float t = 0, hit[3], normal[3];
    const float a[3] = {5, 0, 8}, b[3] = {15, 0, 8};
    EXPECT_EQ(StatusSuccess,
              mesh.query->castRayCollect(mesh.left, a, b, &filter, &t, hit, normal, polys, &count, 8));
    EXPECT_EQ((std::vector<dtPolygonRef>{mesh.left, mesh.right | 1}),
              std::vector<dtPolygonRef>(polys, polys + count));
    const float c[3] = {5, 0, 2}, d[3] = {15, 0, 2};
    EXPECT_EQ(StatusSuccess,
              mesh.query->castRayCollect(mesh.left, c, d, &filter, &t, hit, normal, polys, &count, 8));
    EXPECT_EQ((std::vector<dtPolygonRef>{mesh.left, mesh.right | 0}),
              std::vector<dtPolygonRef>(polys, polys + count));
}

// A room meeting a corridor at a tile border: the corridor covers z 4 to 6 of the room's edge.
TEST(CastRay, BothWalksStopAtTheWallBesideANarrowerNeighbourAtATileBorder)
{
    const dtMeshParams params = Params(16, 64);
    NavTileSource corridor;
    corridor.x = 1;
    corridor.verts = {10, 0, 4, 10, 0, 6, 20, 0, 6, 20, 0, 4};
    NavTileSource::Polygon poly;
    poly.verts = {0, 1, 2, 3};
    corridor.polys.push_back(poly);
    NavTileBounds(params, corridor);
    Mesh mesh(params);
    dtPolygonRef room = 0, hall = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 1, 1), &room));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, corridor, &hall));
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(createNavMeshQuery(mesh.mesh, 256));
    const dtQueryFilter filter;
    struct Case
    {
        float z;
        float t;
    };
    // Beside the corridor the ray meets the room's wall half way; through it, it runs to its end.
    for (const Case& c : {Case{8.0F, 0.5F}, Case{1.0F, 0.5F}, Case{5.0F, 1.0F}})
    {
        SCOPED_TRACE(c.z);
        const float a[3] = {5, 0, c.z}, b[3] = {15, 0, c.z};
        float t = -1, normal[3], hit[3];
        uint32_t mask = 0;
        EXPECT_EQ(StatusSuccess, query->castRay(room, a, b, &filter, &t, normal, &mask, nullptr, nullptr));
        EXPECT_FLOAT_EQ(c.t, t);
        dtPolygonRef polys[4];
        int count = 0;
        EXPECT_EQ(StatusSuccess,
                  query->castRayCollect(room, a, b, &filter, &t, hit, normal, polys, &count, 4));
        EXPECT_EQ(c.t == 1.0F ? 2 : 1, count);
    }
}

// A room whose side at a tile border opens only through slots 0.2, 0.05 and 0.01 wide into a 1 m
// thick wall: rays crossing the border a millimetre or more beside a slot, level or slanted, stop at
// the border; rays just inside a linked slot run on to its far end. The border's link ranges are stored in
// steps of 1/255 of the 10 m edge, coarser than the slots' ends.
TEST(CastRay, BothWalksStopBesideANarrowSlotAtATileBorder)
{
    const dtMeshParams params = Params(16, 64);
    const float slots[3][2] = {{2.0F, 2.2F}, {5.0F, 5.05F}, {8.0F, 8.01F}};
    NavTileSource wall;
    wall.x = 1;
    for (int i = 0; i < 3; ++i)
    {
        const float lo = slots[i][0], hi = slots[i][1];
        const float verts[12] = {10, 0, lo, 10, 0, hi, 11, 0, hi, 11, 0, lo};
        wall.verts.insert(wall.verts.end(), verts, verts + 12);
        NavTileSource::Polygon poly;
        poly.verts = {uint16_t(i * 4), uint16_t(i * 4 + 1), uint16_t(i * 4 + 2), uint16_t(i * 4 + 3)};
        wall.polys.push_back(poly);
    }
    NavTileBounds(params, wall);
    Mesh mesh(params);
    dtPolygonRef room = 0, slot = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 1, 1), &room));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, wall, &slot));
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(createNavMeshQuery(mesh.mesh, 256));
    const dtQueryFilter filter;

    // Each ray runs from x = 7 to x = 12 and crosses the border (x = 10) at z; the border is at
    // t = 0.6, a slot's far end at t = 0.8.
    std::vector<std::string> wrong;
    int rays = 0;
    auto cast = [&](float z, float slope, float expected)
    {
        ++rays;
        const float a[3] = {7, 0, z - 3.0F * slope}, b[3] = {12, 0, z + 2.0F * slope};
        float t = -1, normal[3], hit[3];
        uint32_t mask = 99;
        query->castRay(room, a, b, &filter, &t, normal, &mask, nullptr, nullptr);
        float tc = -1;
        dtPolygonRef polys[4];
        int count = 0;
        query->castRayCollect(room, a, b, &filter, &tc, hit, normal, polys, &count, 4);
        if (std::fabs(t - expected) > 1e-4F || std::fabs(tc - expected) > 1e-4F || mask != 0 ||
            count != (expected < 0.7F ? 1 : 2))
            wrong.push_back("z " + std::to_string(z) + " slope " + std::to_string(slope) + ": t " +
                            std::to_string(t) + " collected t " + std::to_string(tc) + " over " +
                            std::to_string(count) + " polygons, mask " + std::to_string(mask));
    };
    for (const auto& s : slots)
    {
        for (int mm = 1; mm <= 33; ++mm)
        {
            const float off = float(mm) * 0.001F;
            for (float slope : {-0.5F, 0.0F, 0.5F})
            {
                cast(s[0] - off, slope, 0.6F);
                cast(s[1] + off, slope, 0.6F);
            }
        }
        // Tiles link only openings wider than 2 cm: the narrowest slot is a wall.
        for (int mm = 1; s[1] - s[0] > 0.02F && mm <= 5; ++mm)
        {
            cast(s[0] + float(mm) * 0.001F, 0.0F, 0.8F);
            cast(s[1] - float(mm) * 0.001F, 0.0F, 0.8F);
        }
    }
    std::string listed;
    for (size_t i = 0; i < wrong.size() && i < 5; ++i)
        listed += "\n" + wrong[i];
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << rays << " rays:" << listed;
}

TEST(SlideAlongSurface, ReachesATargetOrTheNearestEdge)
{
    Grid grid(2, 1, {{1, 1}});
    dtQueryFilter filter;
    float result[3];
    dtPolygonRef visited[8];
    int count = 0;
    const float a[3] = {2, 0, 5}, next[3] = {7, 0, 6};
    EXPECT_EQ(StatusSuccess,
              grid.query->slideAlongSurface(grid.base, a, next, &filter, result, visited, &count, 8));
    EXPECT_EQ(V(next), V(result));
    EXPECT_EQ((std::vector<dtPolygonRef>{grid.base | 0, grid.base | 1}),
              std::vector<dtPolygonRef>(visited, visited + count));

    // Beyond the wall at x = 10: the closest point of any visited edge.
    const float beyond[3] = {12, 0, 3};
    EXPECT_EQ(StatusSuccess,
              grid.query->slideAlongSurface(grid.base, a, beyond, &filter, result, visited, &count, 8));
    EXPECT_EQ((std::vector<float>{10, 0, 3}), V(result));
    EXPECT_EQ(2, count);

    // An excluded neighbour is a wall too: the slide stops on the shared edge, portal included.
    filter.includeMask = 1;
    EXPECT_EQ(StatusSuccess,
              grid.query->slideAlongSurface(grid.base, a, next, &filter, result, visited, &count, 8));
    EXPECT_EQ((std::vector<float>{5, 0, 6}), V(result));
    EXPECT_EQ(1, count);
    EXPECT_EQ(StatusSuccess | StatusBufferTooSmall,
              grid.query->slideAlongSurface(grid.base, a, next, &filter, result, visited, &count, 1));

    EXPECT_EQ(StatusFailure,
              grid.query->slideAlongSurface(grid.base | 1, a, next, &filter, result, visited, &count, 8));
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              grid.query->slideAlongSurface(0, a, next, &filter, result, visited, &count, 8));
}

TEST(LocalPolys, GatherWithinARadius)
{
    Grid grid(3, 3);
    const dtQueryFilter filter;
    dtPolygonRef refs[16], parents[16];
    int count = -1;
    EXPECT_EQ(StatusSuccess | StatusBufferTooSmall,
              grid.query->gatherLocalPolys(grid.base | 4, std::vector<float>{5, 0, 5}.data(), 1.0F, &filter,
                                           refs, parents, &count, 0));
    EXPECT_EQ(0, count);

    // From the centre square, a radius of 2 reaches its four edge neighbours but no corner.
    const float centre[3] = {5, 0, 5};
    EXPECT_EQ(StatusSuccess,
              grid.query->gatherLocalPolys(grid.base | 4, centre, 2.0F, &filter, refs, parents, &count, 16));
    ASSERT_EQ(5, count);
    EXPECT_EQ(grid.base | 4, refs[0]);
    EXPECT_EQ(0u, parents[0]);
    for (int i = 1; i < count; ++i)
    {
        const uint32_t index = refs[i] & 0x3f;
        EXPECT_TRUE(index == 1 || index == 3 || index == 5 || index == 7) << index;
        EXPECT_EQ(grid.base | 4, parents[i]);
    }
    EXPECT_EQ(StatusSuccess | StatusBufferTooSmall,
              grid.query->gatherLocalPolys(grid.base | 4, centre, 2.0F, &filter, refs, nullptr, &count, 3));
    EXPECT_EQ(3, count);
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              grid.query->gatherLocalPolys(0, centre, 2.0F, &filter, refs, nullptr, &count, 3));
}

TEST(LocalPolys, OfTwoPolygonsOverOneAnotherOnlyTheFirstReachedCounts)
{
    // A floor of two squares and a ramp over the right one, rising from the left square's edge.
    const dtMeshParams params = Params(16, 64);
    NavTileSource source;
    source.verts = {0, 0, 0, 0, 0, 10, 5, 0, 10, 5, 0, 0, 10, 0, 10, 10, 0, 0, 10, 2, 10, 10, 2, 0};
    source.polys.resize(3);
    source.polys[0].verts = {0, 1, 2, 3};
    source.polys[1].verts = {3, 2, 4, 5};
    source.polys[2].verts = {3, 2, 6, 7};
    NavTileBounds(params, source);
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(createNavMeshQuery(mesh.mesh, 0));
    const dtQueryFilter filter;
    dtPolygonRef refs[8];
    int count = 0;
    const float centre[3] = {6, 1, 5};
    ASSERT_EQ(StatusSuccess,
              query->gatherLocalPolys(base | 2, centre, 20.0F, &filter, refs, nullptr, &count, 8));
    EXPECT_EQ((std::vector<dtPolygonRef>{base | 2, base | 0}), std::vector<dtPolygonRef>(refs, refs + count));
}

TEST(PolyEdges, BorderEdgeSplitsIntoWallsAndPortal)
{
    // The right tile has one square touching the left tile's border over z 4..8, which is
    // [0.2, 0.6] of the left square's edge from (10, 10) to (10, 0).
    const dtMeshParams params = Params(16, 64);
    Mesh mesh(params);
    dtPolygonRef left = 0, right = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 1, 1), &left));
    NavTileSource strip;
    strip.x = 1;
    strip.verts = {10, 0, 4, 10, 0, 8, 20, 0, 8, 20, 0, 4};
    strip.polys.resize(1);
    strip.polys[0].verts = {0, 1, 2, 3};
    NavTileBounds(params, strip);
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, strip, &right));
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(createNavMeshQuery(mesh.mesh, 64));
    dtQueryFilter filter;
    float segments[16 * 6];
    dtPolygonRef refs[16];
    int count = 0;
    ASSERT_EQ(StatusSuccess, query->collectPolyEdges(left, &filter, segments, refs, &count, 16));
    ASSERT_EQ(6, count);
    auto segment = [&](int i) { return std::vector<float>(segments + i * 6, segments + i * 6 + 6); };
    EXPECT_EQ((std::vector<float>{10, 0, 10, 10, 0, 8}), segment(3));
    EXPECT_EQ((std::vector<float>{10, 0, 8, 10, 0, 4}), segment(4));
    EXPECT_EQ((std::vector<float>{10, 0, 4, 10, 0, 0}), segment(5));
    EXPECT_EQ((std::vector<dtPolygonRef>{0, 0, 0, 0, right, 0}), std::vector<dtPolygonRef>(refs, refs + 6));

    // Without references only walls come out; an excluded neighbour closes its portal.
    ASSERT_EQ(StatusSuccess, query->collectPolyEdges(left, &filter, segments, nullptr, &count, 16));
    EXPECT_EQ(5, count);
    filter.includeMask = 0;
    ASSERT_EQ(StatusSuccess, query->collectPolyEdges(left, &filter, segments, nullptr, &count, 16));
    EXPECT_EQ(4, count);
    EXPECT_EQ((std::vector<float>{10, 0, 10, 10, 0, 0}), segment(3));
    EXPECT_EQ(StatusSuccess | StatusBufferTooSmall,
              query->collectPolyEdges(left, &filter, segments, nullptr, &count, 2));
    EXPECT_EQ(2, count);
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              query->collectPolyEdges(left | 7, &filter, segments, nullptr, &count, 2));
}

TEST(PolyEdges, InnerEdgesCarryTheirNeighbour)
{
    Grid grid(2, 1, {{1, 1}});
    dtQueryFilter filter;
    float segments[8 * 6];
    dtPolygonRef refs[8];
    int count = 0;
    ASSERT_EQ(StatusSuccess, grid.query->collectPolyEdges(grid.base, &filter, segments, refs, &count, 8));
    ASSERT_EQ(4, count);
    EXPECT_EQ(grid.base | 1, refs[3]); // the edge from (5, 10) to (5, 0)
    ASSERT_EQ(StatusSuccess, grid.query->collectPolyEdges(grid.base, &filter, segments, nullptr, &count, 8));
    EXPECT_EQ(3, count);
    filter.includeMask = 1;
    ASSERT_EQ(StatusSuccess, grid.query->collectPolyEdges(grid.base, &filter, segments, nullptr, &count, 8));
    EXPECT_EQ(4, count);
    float a[3], b[3];
    EXPECT_EQ(1, grid.query->polyEdgeVertices(grid.base, 2, a, b));
    EXPECT_EQ((std::vector<float>{5, 0, 10}), V(a));
    EXPECT_EQ(0, grid.query->polyEdgeVertices(grid.base, 4, a, b));
    EXPECT_EQ(0, grid.query->polyEdgeVertices(grid.base | 9, 0, a, b));
}

TEST(ClosestEdge, NearestWallOrExcludedArea)
{
    // 3 x 3 squares of 10/3; the centre one is area 1.
    Grid grid(3, 3, {{4, 1}});
    dtQueryFilter filter;
    uint32_t mask = 77;
    float normal[3], hit[3];

    // In the open, the nearest wall is the tile's side at z = 0.
    const float open[3] = {5, 0, 2};
    ASSERT_EQ(StatusSuccess, grid.query->findClosestEdge(grid.base | 1, open, &filter, &mask, normal, hit));
    EXPECT_EQ(0u, mask);
    EXPECT_FLOAT_EQ(5.0F, hit[0]);
    EXPECT_FLOAT_EQ(0.0F, hit[2]);
    EXPECT_EQ((std::vector<float>{0, 0, 1}), V(normal));

    // With the centre excluded, its border is nearer than the wall.
    filter.includeMask = 1;
    ASSERT_EQ(StatusSuccess, grid.query->findClosestEdge(grid.base | 1, open, &filter, &mask, normal, hit));
    EXPECT_EQ(2u, mask);
    EXPECT_FLOAT_EQ(10.0F / 3.0F, hit[2]);
    EXPECT_EQ((std::vector<float>{0, 0, -1}), V(normal));

    // Starting inside an excluded polygon has no edge to report.
    EXPECT_EQ(StatusFailure, grid.query->findClosestEdge(grid.base | 4, open, &filter, &mask, normal, hit));
    EXPECT_EQ(StatusFailure, grid.query->findClosestEdge(0, open, &filter, &mask, normal, hit));
}
} // namespace

namespace
{
TEST(CastRay, PolygonsThatSendTheRayBackStopTheWalk)
{
    // Damaged data: two copies of one square whose far edges name each other, so each hands the
    // ray to the other at the same point.
    const dtMeshParams params = Params(16, 64);
    NavTileSource source = GridTile(params, 0, 0, 1, 1);
    source.polys.push_back(source.polys[0]);
    std::vector<unsigned char> data = WriteNavTile(source);
    Polys(data)[0].neis[2] = 2;
    Polys(data)[1].neis[2] = 1;
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, data, 0, &base));
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(createNavMeshQuery(mesh.mesh, 64));
    const dtQueryFilter filter;
    const float a[3] = {5, 0, 5}, b[3] = {15, 0, 5};
    float t = 0, normal[3], hit[3];
    uint32_t mask = 0;
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              query->castRay(base, a, b, &filter, &t, normal, &mask, nullptr, nullptr));
    EXPECT_FLOAT_EQ(0.5F, t);
    dtPolygonRef polys[4];
    int count = 0;
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              query->castRayCollect(base, a, b, &filter, &t, hit, normal, polys, &count, 4));
    EXPECT_EQ(4, count);
}
} // namespace

namespace
{
TEST(StraightPath, APortalWithoutAPositionEndsThePathInsteadOfTurningForever)
{
    // Damaged data: one corner of the second portal is not a number.
    Grid grid(3, 1);
    dtMeshTile* tile = grid.mesh->getTileAt(0, 0, 0);
    tile->verts[tile->polys[1].verts[2] * 3 + 2] = std::nanf("");
    // The start lies on the first portal, which is skipped, so the funnel opens at the second.
    const float a[3] = {10.0F / 3.0F, 0, 2}, b[3] = {9, 0, 8};
    const Corners c = Straighten(*grid.query, a, b, {grid.base | 0, grid.base | 1, grid.base | 2});
    EXPECT_EQ(StatusFailure | StatusInvalidParam, c.status);
    EXPECT_EQ(1u, c.points.size());
}
} // namespace

// Boxes of any finite size visit only the tiles that exist; non-finite positions and boxes are
// refused by every query.
TEST(QueryInputs, WideBoxesFinishAndNonFiniteInputsAreRefused)
{
    Grid grid(2, 1);
    const dtQueryFilter filter;
    const float centre[3] = {2.5F, 0.0F, 5.0F};
    for (float size : {1.0e5F, 1.0e30F, 3.0e38F})
    {
        SCOPED_TRACE(size);
        const float extents[3] = {size, size, size};
        dtPolygonRef ref = 0;
        float nearest[3];
        EXPECT_EQ(StatusSuccess, grid.query->findNearestPoly(centre, extents, &filter, &ref, nearest));
        EXPECT_EQ(grid.base | 0, ref);
    }

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[][3] = {{inf, 0, 5}, {2.5F, nan, 5}, {2.5F, 0, -inf}};
    const float good[3] = {2.5F, 0, 5}, unit[3] = {1, 1, 1};
    const dtPolygonRef start = grid.base | 0;
    const dtResult refused = StatusFailure | StatusInvalidParam;
    for (const float* p : bad)
    {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1] << ", " << p[2]);
        dtPolygonRef ref = 7, refs[8];
        float out[3], t = 0, normal[3];
        uint32_t mask = 0;
        int count = 0;
        EXPECT_EQ(refused, grid.query->findNearestPoly(p, unit, &filter, &ref, out));
        EXPECT_EQ(0u, ref);
        EXPECT_EQ(refused, grid.query->findNearestPoly(good, p, &filter, &ref, out));
        EXPECT_EQ(refused, grid.query->nearestPointOnPoly(start, p, out));
        EXPECT_EQ(refused, grid.query->nearestPointOnPolyBorder(start, p, out));
        EXPECT_EQ(refused, grid.query->polyHeightAt(start, p, out));
        EXPECT_EQ(refused, grid.query->castRay(start, good, p, &filter, &t, normal, &mask, nullptr, nullptr));
        EXPECT_EQ(refused,
                  grid.query->castRayCollect(start, p, good, &filter, &t, out, normal, refs, &count, 8));
        EXPECT_EQ(refused, grid.query->beginPathSearch(start, grid.base | 1, p, good, &filter));
        EXPECT_EQ(refused, grid.query->slideAlongSurface(start, good, p, &filter, out, refs, &count, 8));
        EXPECT_EQ(refused, grid.query->gatherLocalPolys(start, p, 1.0F, &filter, refs, nullptr, &count, 8));
        EXPECT_EQ(refused, grid.query->findClosestEdge(start, p, &filter, &mask, normal, out));
        float points[6];
        EXPECT_EQ(refused, grid.query->straightenPath(good, p, &start, 1, points, nullptr, refs, &count, 2));
    }
    dtPolygonRef refs[8];
    int count = 0;
    EXPECT_EQ(refused, grid.query->gatherLocalPolys(start, good, inf, &filter, refs, nullptr, &count, 8));
}
