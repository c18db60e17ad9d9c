// The agent path corridor: splices, moves of either end, corners and shortcuts.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/navigation/crowd/PathCorridor.h"
#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
// Lets the unique_ptr in Row hand its query to destroyNavMeshQuery, the counterpart of the
// createNavMeshQuery call that made it, instead of using delete.
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { destroyNavMeshQuery(query); }
};

// Copies three floats into a vector so that EXPECT_EQ compares the values. Two float pointers
// would be compared by address.
std::vector<float> V(const float* p)
{
    return std::vector<float>(p, p + 3);
}

// A row of four 2.5 x 10 squares along x, at height 1.
struct Row
{
    Row() : mesh(Params(16, 64))
    {
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(Params(16, 64), 0, 0, 4, 1, 1.0F), &base));
        // The query can be made only once the mesh exists, so it is created in the body and not in
        // the initializer list.
        query.reset(createNavMeshQuery(mesh.mesh, 256));
        EXPECT_TRUE(corridor.corridorInit(mesh.mesh));
    }
    // The tile's base reference is that of its polygon 0, so the index goes into the low bits.
    // Square i covers x from 2.5 * i to 2.5 * (i + 1); x = 6 is therefore on P(2).
    dtPolygonRef P(int i) const { return base | dtPolygonRef(i); }
    // Puts the corridor on the first polygon at from, then replaces that one-polygon path with the
    // full list and sets the target. The order matters, because resetTo also sets path and target.
    // polys must not be empty, as path[0] is read.
    void Follow(std::vector<int> polys, const float* from, const float* to)
    {
        std::vector<dtPolygonRef> path;
        for (int i : polys)
            path.push_back(P(i));
        corridor.resetTo(path[0], from);
        corridor.assignPath(to, path.data(), int(path.size()), false, query.get());
    }
    std::vector<dtPolygonRef> Path() const
    {
        return std::vector<dtPolygonRef>(corridor.path(), corridor.path() + corridor.pathCount());
    }
    // Members are destroyed in reverse order, so the corridor and the query go before the mesh
    // they work on.
    Mesh mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtPolygonRef base = 0;
    dtQueryFilter filter;
    dtAgentCorridor corridor;
};
} // namespace

TEST(CorridorSplice, StartEndAndShortcutSplices)
{
    struct Case
    {
        const char* name;
        // The three splices share one signature: path buffer, its count, its capacity, visited
        // polygons and their count. They edit the buffer in place and return the new count, so one
        // loop can run them all.
        int (*splice)(dtPolygonRef*, int, int, const dtPolygonRef*, int);
        std::vector<dtPolygonRef> path;
        int capacity;
        std::vector<dtPolygonRef> visited;
        std::vector<dtPolygonRef> expected;
    };
    // The splices look for a polygon that path and visited share; without one the path stays as it
    // was. In "start capacity", 9 and 1 go before the shared 2, and a capacity of 4 leaves room
    // for 3 but not for 4, so the tail is lost. "end capacity" likewise keeps 5 and drops 6 and 7.
    // In "shortcut" the shared polygon is 4, so 2 and 3 give way to 9.
    const Case cases[] = {
        // Moving on: the path start becomes the last visited polygon.
        {"start forward", spliceStartMoved, {1, 2, 3, 4}, 8, {1, 2, 3}, {3, 4}},
        // Moving back off the path: visited polygons go in front, newest first.
        {"start backward", spliceStartMoved, {2, 3, 4}, 8, {2, 1, 9}, {9, 1, 2, 3, 4}},
        {"start capacity", spliceStartMoved, {2, 3, 4}, 4, {2, 1, 9}, {9, 1, 2, 3}},
        {"start unrelated", spliceStartMoved, {2, 3}, 8, {7, 8}, {2, 3}},
        // Retarget onto a path polygon cuts after it and appends the rest of the walk.
        {"end onto path", spliceEndMoved, {1, 2, 3, 4}, 8, {4, 3, 2}, {1, 2}},
        {"end back", spliceEndMoved, {1, 2, 3, 4}, 8, {2, 5, 6}, {1, 2, 5, 6}},
        {"end capacity", spliceEndMoved, {1, 2, 3}, 4, {3, 5, 6, 7}, {1, 2, 3, 5}},
        {"end unrelated", spliceEndMoved, {1, 2}, 8, {7}, {1, 2}},
        {"shortcut", spliceStartShortcut, {1, 2, 3, 4, 5}, 8, {1, 9, 4}, {1, 9, 4, 5}},
        {"shortcut at start only", spliceStartShortcut, {1, 2, 3}, 8, {1}, {1, 2, 3}},
        {"shortcut unrelated", spliceStartShortcut, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        std::vector<dtPolygonRef> path = c.path;
        // The buffer gets its full capacity first, since a splice may lengthen the path: "start
        // backward" grows it from 3 to 5.
        path.resize(size_t(c.capacity), 0);
        const int n =
            c.splice(path.data(), int(c.path.size()), c.capacity, c.visited.data(), int(c.visited.size()));
        // Entries past the returned count are leftovers or padding and must not take part in the
        // comparison.
        path.resize(size_t(n));
        EXPECT_EQ(c.expected, path) << c.name;
    }
}

TEST(Corridor, InitResetAndStamp)
{
    Row row;
    dtAgentCorridor& c = row.corridor;
    EXPECT_EQ(256, c.capacity());
    EXPECT_EQ(0, c.pathCount());
    // The valid bit is set from the start, even while the path is still empty.
    EXPECT_EQ(CorridorValid, c.flags());
    EXPECT_FALSE(c.isStale());

    const float p[3] = {1, 1, 5};
    // A reset leaves a path of one polygon and makes the position the target as well, so a
    // corridor that has been reset has nowhere to go.
    c.resetTo(row.P(0), p);
    EXPECT_EQ(std::vector<dtPolygonRef>{row.P(0)}, row.Path());
    EXPECT_EQ(V(p), V(c.target()));

    c.markStale(true);
    EXPECT_TRUE(c.isStale());
    c.markStale(false);
    EXPECT_FALSE(c.isStale());
    // Nothing is called on the corridor here. It turns stale because the mesh's change stamp moves
    // on from the one it holds.
    row.mesh->bumpChangeStamp();
    EXPECT_TRUE(c.isStale());

    // The target takes the surface height of its polygon.
    const float to[3] = {9, 7, 5};
    const dtPolygonRef path[] = {row.P(0), row.P(1), row.P(2), row.P(3)};
    // The true argument marks the path as partial, which shows up as an extra flag beside the
    // valid one.
    c.assignPath(to, path, 4, true, row.query.get());
    EXPECT_EQ(CorridorValid | CorridorPartial, c.flags());
    EXPECT_EQ((std::vector<float>{9, 1, 5}), V(c.target()));
    // Snapping keeps the last polygon of the path and moves the position to the target, with the
    // target's corrected height of 1 and not the 7 that was asked for.
    c.snapToTarget();
    EXPECT_EQ(std::vector<dtPolygonRef>{row.P(3)}, row.Path());
    EXPECT_EQ((std::vector<float>{9, 1, 5}), V(c.position()));

    c.release();
    EXPECT_EQ(nullptr, c.path());
    EXPECT_EQ(0, c.capacity());
}

// The steps build on each other: each starts from the position and path that the one before left
// behind.
TEST(Corridor, AdvancePosition)
{
    Row row;
    const float from[3] = {3, 1, 5};
    const float to[3] = {9, 1, 5};
    row.Follow({1, 2, 3}, from, to);

    // Only the height differs: nothing moves, not even the height.
    const float up[3] = {3, 5, 5};
    row.corridor.advancePosition(up, row.query.get(), &row.filter);
    EXPECT_EQ(V(from), V(row.corridor.position()));

    // Back across two polygons: the visited ones lead the path, newest first.
    const float back[3] = {0.5F, 4, 5};
    // The agent goes from x = 3 on square 1 to x = 0.5 on square 0. The path had begun at square
    // 1, so square 0 is put in front. The height of 4 is ignored in favour of the surface.
    row.corridor.advancePosition(back, row.query.get(), &row.filter);
    EXPECT_EQ((std::vector<dtPolygonRef>{row.P(0), row.P(1), row.P(2), row.P(3)}), row.Path());
    EXPECT_EQ((std::vector<float>{0.5F, 1, 5}), V(row.corridor.position()));

    // Forward into the third: the passed polygons go.
    const float on[3] = {6, 1, 5};
    row.corridor.advancePosition(on, row.query.get(), &row.filter);
    EXPECT_EQ((std::vector<dtPolygonRef>{row.P(2), row.P(3)}), row.Path());

    // A slide that cannot start leaves everything and clears the valid bit.
    dtQueryFilter none;
    // With an empty include mask no polygon passes the filter, not even the one the agent stands
    // on.
    none.includeMask = 0;
    row.corridor.advancePosition(to, row.query.get(), &none);
    // Masking tests the valid bit alone and leaves the other flags open.
    EXPECT_EQ(0, row.corridor.flags() & CorridorValid);
    EXPECT_EQ((std::vector<float>{6, 1, 5}), V(row.corridor.position()));
    EXPECT_EQ((std::vector<dtPolygonRef>{row.P(2), row.P(3)}), row.Path());
}

TEST(Corridor, RetargetOntoThePathCutsAfterIt)
{
    Row row;
    const float from[3] = {1, 1, 5};
    const float to[3] = {9, 1, 5};
    row.Follow({0, 1, 2, 3}, from, to);
    const float nearer[3] = {4, 1, 5};
    // The new target at x = 4 lies on square 1, so walking there from the old end visits 3, 2, 1.
    // The path is cut after square 1, as in the "end onto path" row of the splice table.
    row.corridor.retarget(nearer, row.query.get(), &row.filter);
    EXPECT_EQ((std::vector<dtPolygonRef>{row.P(0), row.P(1)}), row.Path());
    EXPECT_EQ(V(nearer), V(row.corridor.target()));
}

TEST(Corridor, CornersSkipThoseUnderTheAgent)
{
    Row row;
    const float from[3] = {1, 1, 5};
    const float to[3] = {9, 1, 5};
    row.Follow({0, 1, 2, 3}, from, to);
    float points[4 * 3];
    uint8_t flags[4];
    dtPolygonRef refs[4];
    // Starting at -1 shows that the call writes the count itself.
    int count = -1;
    EXPECT_EQ(StatusSuccess, row.corridor.collectCorners(points, flags, refs, &count, 4, row.query.get()));
    // The start corner is where the agent stands.
    ASSERT_EQ(1, count);
    EXPECT_EQ(V(to), V(points));
    EXPECT_EQ(StraightEnd, flags[0]);

    // A target 0.005 away is under the agent too.
    const float close[3] = {1.005F, 1, 5};
    // With the single corner dropped as well, the call still succeeds and reports zero corners.
    // Callers must check the count before they read the first corner.
    row.Follow({0}, from, close);
    EXPECT_EQ(StatusSuccess, row.corridor.collectCorners(points, flags, refs, &count, 4, row.query.get()));
    EXPECT_EQ(0, count);
}

TEST(Corridor, TopologyShortcutNeedsThreePolygons)
{
    Row row;
    const float from[3] = {1, 1, 5};
    const float to[3] = {4, 1, 5};
    row.Follow({0, 1}, from, to);
    EXPECT_FALSE(row.corridor.shortcutTopology(row.query.get(), &row.filter));
    EXPECT_EQ((std::vector<dtPolygonRef>{row.P(0), row.P(1)}), row.Path());

    // Longer paths: a search that ends within 8 expansions is spliced in.
    const float far[3] = {9, 1, 5};
    row.Follow({0, 1, 2, 3}, from, far);
    // The search finds the same four squares, so the path looks unchanged and the return value is
    // what shows that the shortcut ran.
    EXPECT_TRUE(row.corridor.shortcutTopology(row.query.get(), &row.filter));
    EXPECT_EQ((std::vector<dtPolygonRef>{row.P(0), row.P(1), row.P(2), row.P(3)}), row.Path());
}

TEST(Corridor, VisibleShortcutSplicesTheRayWalk)
{
    Row row;
    const float from[3] = {1, 1, 5};
    const float to[3] = {9, 1, 5};
    // A path that goes back and forth before reaching the end.
    row.Follow({0, 1, 0, 1, 2, 3}, from, to);
    const float next[3] = {6, 1, 5};
    // The ray from x = 1 to x = 6 crosses squares 0, 1 and 2. Square 2 is at index 4 of the old
    // path, so all before it is replaced by the ray's walk and square 3 stays behind it.
    row.corridor.shortcutVisible(next, row.query.get(), &row.filter);
    EXPECT_EQ((std::vector<dtPolygonRef>{row.P(0), row.P(1), row.P(2), row.P(3)}), row.Path());
}

TEST(Corridor, OffMeshEntryRefusesMissingOrFinalLinks)
{
    Row row;
    const float from[3] = {1, 1, 5};
    const float to[3] = {9, 1, 5};
    row.Follow({0, 1, 2}, from, to);
    float start[3];
    float end[3];
    // This reference is not on the path, so there is nothing to prune up to.
    EXPECT_FALSE(row.corridor.enterOffMeshLink(row.base | 40, start, end, row.query.get()));
    // Square 2 is on the path but ends it, which leaves no polygon to land on. Both refusals keep
    // all three polygons.
    EXPECT_FALSE(row.corridor.enterOffMeshLink(row.P(2), start, end, row.query.get()));
    EXPECT_EQ(3, row.corridor.pathCount());
    // Not a link: the path is pruned up to it, the position stays.
    EXPECT_FALSE(row.corridor.enterOffMeshLink(row.P(1), start, end, row.query.get()));
    EXPECT_EQ(std::vector<dtPolygonRef>{row.P(2)}, row.Path());
    EXPECT_EQ(V(from), V(row.corridor.position()));
}

// Covers a link from both sides: corner collection stops at its entry, and entering it carries the
// corridor to the far end.
TEST(Corridor, OffMeshLinkEndsTheCornersAndIsEntered)
{
    // Two islands in one tile joined by a link from (3, 5) to (7, 5).
    const dtMeshParams params = Params(16, 64);
    NavTileSource source;
    // Eight vertices as x, y, z triples: the first four bound x from 0 to 4, the others x from 6
    // to 10. The gap of 2 between them can be crossed by the link alone.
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
    dtAgentCorridor corridor;
    ASSERT_TRUE(corridor.corridorInit(mesh.mesh));
    const float a[3] = {1, 0, 3}, b[3] = {9, 0, 7};
    // The link takes the index after the two ground polygons, so the path reads island 0, link 2,
    // island 1.
    const dtPolygonRef path[] = {base | 0, base | 2, base | 1};
    corridor.resetTo(base | 0, a);
    corridor.assignPath(b, path, 3, false, query.get());

    float points[8 * 3];
    uint8_t flags[8];
    dtPolygonRef refs[8];
    int count = 0;
    // One corner comes back although there is room for eight and the target lies further on. The
    // corners past a link are collected after it has been crossed.
    EXPECT_EQ(StatusSuccess, corridor.collectCorners(points, flags, refs, &count, 8, query.get()));
    ASSERT_EQ(1, count);
    EXPECT_EQ((std::vector<float>{3, 0, 5}), V(points));
    EXPECT_EQ(StraightOffMesh, flags[0]);
    // The corner carries the link's reference, which is what enterOffMeshLink takes below.
    EXPECT_EQ(base | 2, refs[0]);

    float start[3];
    float end[3];
    // Entering prunes the path through the link itself and moves the position to the far end at
    // once. The two ends are handed out in the direction of travel.
    ASSERT_TRUE(corridor.enterOffMeshLink(base | 2, start, end, query.get()));
    EXPECT_EQ((std::vector<float>{3, 0, 5}), V(start));
    EXPECT_EQ((std::vector<float>{7, 0, 5}), V(end));
    EXPECT_EQ(V(end), V(corridor.position()));
    EXPECT_EQ(std::vector<dtPolygonRef>{base | 1},
              std::vector<dtPolygonRef>(corridor.path(), corridor.path() + 1));
    EXPECT_EQ(1, corridor.pathCount());
}
