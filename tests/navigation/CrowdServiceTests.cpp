// The crowd's services: the proximity grid and the incremental path request queue.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/navigation/crowd/PathRequestQueue.h"
#include "Runtime/navigation/crowd/ProximityGrid.h"
#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
// Runs a box query into a buffer of the given capacity and cuts it to the count returned, so the
// tests compare just the ids found, in the order found.
std::vector<uint16_t> Query(const dtSpatialHashGrid& grid, float minx, float minz, float maxx, float maxz,
                            int flags = 0, int capacity = 16)
{
    std::vector<uint16_t> ids(size_t(capacity), 0);
    ids.resize(size_t(grid.queryGridItems(minx, minz, maxx, maxz, ids.data(), capacity, flags)));
    return ids;
}
} // namespace

TEST(ProximityGrid, ItemsOverSeveralCellsAreReportedOnce)
{
    dtSpatialHashGrid grid;
    ASSERT_TRUE(grid.init(100));
    // 100 is not taken as it is: the bucket count comes out as 128, the next power of two.
    EXPECT_EQ(128, grid.bucketCount());
    grid.resetGrid(2.0F, 2.0F);

    // 2 x 3 cells: x in [0, 4), z in [-2, 4).
    grid.addGridItem(7, 0.5F, -1.5F, 3.5F, 3.9F);
    // One pool entry is used per covered cell. With cells of 2, x from 0.5 to 3.5 gives columns 0
    // and 1, and z from -1.5 to 3.9 gives rows -1 to 1, so 2 x 3 = 6. Negative coordinates round
    // down, not towards zero.
    EXPECT_EQ(6, grid.poolUsed());
    // The bounds are in cells, in the order min x, min z, max x, max z. They are checked before
    // item 9 is added, because its row 2 would widen them.
    EXPECT_EQ((std::vector<int>{0, -1, 1, 1}), std::vector<int>(grid.bounds(), grid.bounds() + 4));
    grid.addGridItem(9, 2.5F, 4.5F, 2.5F, 4.5F);

    // This box reaches two of item 7's cells, (0, -1) and (0, 0), and the id must still come back
    // once.
    EXPECT_EQ((std::vector<uint16_t>{7}), Query(grid, -10, -10, 1, 1));
    // The box ends at x = 0.2 and the item begins at 0.5, so they don't touch. Matches are made by
    // cell, and a caller that needs exact overlap has to test it itself.
    EXPECT_EQ((std::vector<uint16_t>{7}), Query(grid, 0.1F, 0.1F, 0.2F, 0.2F));
    EXPECT_EQ((std::vector<uint16_t>{7, 9}), Query(grid, -10, -10, 10, 10));
    // Scanning from the high end of both axes meets the later item first.
    EXPECT_EQ((std::vector<uint16_t>{9, 7}), Query(grid, -10, -10, 10, 10, 3));
    // With room for one id the query stops there and keeps whichever item the scan meets first.
    EXPECT_EQ((std::vector<uint16_t>{7}), Query(grid, -10, -10, 10, 10, 0, 1));
    // Entirely outside the filled bounds.
    EXPECT_TRUE(Query(grid, 20, 20, 30, 30).empty());
    EXPECT_TRUE(Query(grid, -30, -30, -20, -20).empty());

    // A reset empties the pool and changes the cell size without a new init, so the wide query
    // that found both items now finds none.
    grid.resetGrid(1.0F, 1.0F);
    EXPECT_EQ(0, grid.poolUsed());
    EXPECT_TRUE(Query(grid, -10, -10, 10, 10).empty());
}

TEST(ProximityGrid, FullPoolDropsFurtherCells)
{
    dtSpatialHashGrid grid;
    ASSERT_TRUE(grid.init(4));
    // Fills columns 0 to 2 of row 0 and leaves one of the four pool entries free.
    grid.addGridItem(1, 0, 0, 2.5F, 0.5F); // 3 cells
    grid.addGridItem(2, 0, 1, 2.5F, 1.5F); // one fits
    EXPECT_EQ(4, grid.poolUsed());
    // Item 2 got its first cell, (0, 1), before the pool ran out. Its box also covers (1, 1), but
    // the query there finds nothing, so an item can be in the grid for part of its area.
    EXPECT_EQ((std::vector<uint16_t>{2}), Query(grid, 0, 1, 0.5F, 1.5F));
    EXPECT_TRUE(Query(grid, 1, 1, 1.5F, 1.5F).empty());
    // A pool of no entries is refused.
    EXPECT_FALSE(grid.init(0));
}

namespace
{
// A strip of n squares along x; searching end to end expands each once.
struct Strip
{
    // The tile is n wide and has n squares along x, so the squares are 1 wide and the end lies in
    // the middle of the last one: x = 3.5 for n = 4.
    explicit Strip(int n) : mesh(Params(4, 256, float(n)))
    {
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(Params(4, 256, float(n)), 0, 0, n, 1), &base));
        EXPECT_TRUE(queue.init(256, 4096, mesh.mesh));
        last = base | dtPolygonRef(n - 1);
        end[0] = float(n) - 0.5F;
    }
    // Queues the same end-to-end search on each call and returns its handle, or 0 when there is no
    // slot.
    uint32_t Request() { return queue.queuePathRequest(base, last, start, end, &filter); }
    Mesh mesh;
    dtPolygonRef base = 0;
    dtPolygonRef last = 0;
    float start[3] = {0.5F, 0, 0.5F};
    float end[3] = {0, 0, 0.5F};
    dtQueryFilter filter;
    dtPathRequestQueue queue;
};
} // namespace

TEST(PathRequestQueue, EightSlotsAndHandles)
{
    Strip strip(4);
    std::vector<uint32_t> handles;
    for (int i = 0; i < 9; ++i)
        handles.push_back(strip.Request());
    // Handles count up from 1. The ninth request finds the eight slots taken and gets 0, which is
    // never a valid handle.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0}), handles);
    // A status of 0 means queued but not yet started, which differs from the failure reported for
    // handle 0 and for the unknown 99.
    EXPECT_EQ(0u, strip.queue.pathRequestStatus(1));
    EXPECT_EQ(StatusFailure, strip.queue.pathRequestStatus(0));
    EXPECT_EQ(StatusFailure, strip.queue.pathRequestStatus(99));

    // All eight finish in one update with budget to spare.
    strip.queue.updatePathRequests(1000);
    for (uint32_t h = 1; h <= 8; ++h)
        EXPECT_EQ(StatusSuccess, strip.queue.pathRequestStatus(h)) << h;
    dtPolygonRef path[8];
    int count = 0;
    uint32_t stamp = 0;
    EXPECT_EQ(StatusSuccess, strip.queue.takePathResult(3, path, &count, &stamp, 8));
    EXPECT_EQ(4, count);
    EXPECT_EQ(strip.last, path[3]);
    // The result carries the mesh's change stamp, by which a caller can tell whether the mesh has
    // changed since the search.
    EXPECT_EQ(strip.mesh->m_ChangeStamp, stamp);
    // Taking a result frees its slot, so the same handle fails the second time.
    EXPECT_EQ(StatusFailure, strip.queue.takePathResult(3, path, &count, &stamp, 8));
    // The freed slot takes the next handle.
    EXPECT_EQ(9u, strip.Request());
}

TEST(PathRequestQueue, UntakenResultsAreDroppedAfterTwoUpdates)
{
    Strip strip(4);
    const uint32_t handle = strip.Request();
    strip.queue.updatePathRequests(100);
    EXPECT_EQ(StatusSuccess, strip.queue.pathRequestStatus(handle));
    // The first update finished the search. The result outlives this update and the next, and the
    // one after them drops it, after which the handle is unknown.
    strip.queue.updatePathRequests(100);
    strip.queue.updatePathRequests(100);
    EXPECT_EQ(StatusSuccess, strip.queue.pathRequestStatus(handle));
    strip.queue.updatePathRequests(100);
    EXPECT_EQ(StatusFailure, strip.queue.pathRequestStatus(handle));
}

TEST(PathRequestQueue, BudgetSpreadsASearchOverUpdates)
{
    Strip strip(250);
    const uint32_t handle = strip.Request();
    // The search needs 250 expansions. Updates of 100 leave 150, then 50, and the third one
    // finishes it.
    strip.queue.updatePathRequests(100);
    EXPECT_NE(0u, strip.queue.pathRequestStatus(handle) & StatusInProgress);
    // Invalidating does not stop the search: it runs on and still delivers its path.
    strip.queue.invalidateRequestStamp(handle);
    strip.queue.updatePathRequests(100);
    EXPECT_NE(0u, strip.queue.pathRequestStatus(handle) & StatusInProgress);
    strip.queue.updatePathRequests(100);
    EXPECT_EQ(StatusSuccess, strip.queue.pathRequestStatus(handle));
    dtPolygonRef path[256];
    int count = 0;
    // A start value other than 0 makes sure that the 0 below was written by the call.
    uint32_t stamp = 1;
    EXPECT_EQ(StatusSuccess, strip.queue.takePathResult(handle, path, &count, &stamp, 256));
    EXPECT_EQ(250, count);
    // Invalidated while it searched: the path is stale.
    EXPECT_EQ(0u, stamp);
}

// Both requests offer somewhere to put a tree, and the one queued with the debug argument gets it.
TEST(PathRequestQueue, DebugRequestsHandOverTheSearchedTree)
{
    Strip strip(4);
    const uint32_t plain = strip.Request();
    const uint32_t debug =
        strip.queue.queuePathRequest(strip.base, strip.last, strip.start, strip.end, &strip.filter, true);
    strip.queue.updatePathRequests(100);
    dtPolygonRef path[8];
    int count = 0;
    SearchTreeSnapshot* none = nullptr;
    ASSERT_EQ(StatusSuccess, strip.queue.takePathResult(plain, path, &count, nullptr, 8, &none));
    EXPECT_EQ(nullptr, none);

    SearchTreeSnapshot* tree = nullptr;
    ASSERT_EQ(StatusSuccess, strip.queue.takePathResult(debug, path, &count, nullptr, 8, &tree));
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(strip.base, tree->startRef);
    EXPECT_EQ(strip.last, tree->endRef);
    EXPECT_EQ(strip.end[0], tree->endPos[0]);
    // One node per square in one chain; writing the path turned it round, so it runs from the
    // start square's node.
    ASSERT_EQ(4, tree->nodeCount());
    std::vector<int> depth;
    int startDepth = -1;
    for (int i = 0; i < tree->nodeCount(); ++i)
    {
        int d = 0;
        // Counts the steps from a node up to the root, where the parent is negative. The bound on
        // d ends the walk even if the links formed a loop.
        for (int n = i; tree->nodeParent(n) >= 0 && d <= 4; n = tree->nodeParent(n))
            ++d;
        depth.push_back(d);
        // The start node is recognised by its x of 0.5, which no other square's node shares.
        if (tree->nodePosition(i)[0] == strip.start[0])
            startDepth = d;
    }
    // Three nodes lie above the start square's node, so the root is at the other end of the strip.
    EXPECT_EQ(3, startDepth);
    // The order of nodes in the snapshot is not part of the test. Sorted depths of 0, 1, 2 and 3
    // show one node per level, hence a single chain without branches.
    std::sort(depth.begin(), depth.end());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), depth);
    // Taking the result passed the snapshot to the caller, who has to destroy it.
    destroySearchTreeSnapshot(tree);
}
