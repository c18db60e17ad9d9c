// Search nodes and the open heap, the query object's point queries and the path search.
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Runtime/navigation/core/NavMeshQuery.h"
#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
// The query comes from createNavMeshQuery, so it has to go back through destroyNavMeshQuery; with
// the default deleter, unique_ptr would call plain delete on it instead.
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { destroyNavMeshQuery(query); }
};
typedef std::unique_ptr<dtNavMeshQuery, QueryDeleter> QueryPtr;

// A row of square polygons along x in one tile; polygon i is ref base | i.
struct Row
{
    // The squares divide a tile 10 units wide, so more polygons means narrower ones. An area
    // listed in areas replaces the one GridTile gave that polygon, and polygons past the end of
    // the list keep theirs. The list must not be longer than count, because it indexes
    // source.polys directly.
    explicit Row(int count, std::vector<uint8_t> areas = {}, int maxNodes = 2048) : mesh(Params(4, 64))
    {
        NavTileSource source = GridTile(Params(4, 64), 0, 0, count, 1);
        for (size_t i = 0; i < areas.size(); ++i)
        {
            source.polys[i].area = areas[i];
        }
        // Fatal gtest assertions return from the function and cannot be used in a constructor,
        // hence EXPECT here and below. A failure is recorded, but construction carries on.
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
        query.reset(createNavMeshQuery(mesh.mesh, maxNodes));
        EXPECT_NE(nullptr, query);
        // Four polygons give a width of 2.5, so centre(1) is (3.75, 0, 5).
        width = 10.0F / float(count);
    }
    // A point in the middle of polygon i.
    std::vector<float> centre(int i) const { return {width * (float(i) + 0.5F), 0.0F, 5.0F}; }

    // Declared before query because members are destroyed in reverse order: the query goes first,
    // while the mesh it was created on still exists.
    Mesh mesh;
    QueryPtr query;
    dtPolygonRef base = 0;
    float width = 0.0F;
};

// Runs a whole search: begin, step until the in-progress bit clears, then end. The end call is
// made even after a failed begin; it then reports no polygons and path comes back empty.
dtResult FindPath(dtNavMeshQuery* query, dtPolygonRef start, dtPolygonRef end, const float* startPos,
                  const float* endPos, const dtQueryFilter& filter, std::vector<dtPolygonRef>& path,
                  int maxPath)
{
    // At least one element is kept so that path.data() points at real storage even for a maxPath
    // of 0.
    path.assign(size_t(std::max(maxPath, 1)), 0);
    const dtResult begun = query->beginPathSearch(start, end, startPos, endPos, &filter);
    dtResult status = begun;
    // When start and end are the same polygon, begin already reports success and the loop body
    // does not run.
    while ((status & StatusInProgress) != 0)
        status = query->stepPathSearch(1000, nullptr);
    int count = 0;
    // This replaces the status of the last step, so the caller sees the flags of the end call,
    // such as StatusPartialResult or StatusBufferTooSmall.
    status = query->endPathSearch(path.data(), &count, maxPath);
    path.resize(size_t(count));
    // Ending an idle query gives a bare StatusFailure. Returning the begin status instead keeps
    // its detail bits, such as StatusInvalidParam for a bad reference.
    return dtStatusFailed(begun) ? begun : status;
}

// Gives a test a node with a chosen sort key. The pool must still have room or already hold ref:
// acquire returns null when a new node does not fit, and the result is used at once.
dtSearchNode* Node(dtSearchNodePool& pool, dtPolygonRef ref, float total)
{
    dtSearchNode* node = pool.acquire(ref);
    node->total = total;
    return node;
}

TEST(SearchNodePool, FullPoolStillFindsItsNodesAndClearRestartsAtIndexOne)
{
    dtSearchNodePool pool;
    // Four nodes in two buckets: at least two nodes have to share a bucket, so the lookups below
    // also depend on the chains.
    ASSERT_TRUE(pool.create(4, 2));
    dtSearchNode* first = pool.acquire(100);
    EXPECT_EQ(1u, pool.indexOf(first));
    // References 101 to 103 take the last three nodes.
    for (dtPolygonRef ref = 101; ref < 104; ++ref)
        ASSERT_NE(nullptr, pool.acquire(ref));
    // A full pool turns away only references it does not know. 555 would need a fifth node, while
    // 100 is found and its existing node is handed back.
    EXPECT_EQ(nullptr, pool.acquire(555));
    EXPECT_EQ(first, pool.acquire(100));
    EXPECT_EQ(first, pool.find(100));
    EXPECT_EQ(first, pool.nodeAt(1));
    // Indices are one-based, so index 0 has no node.
    EXPECT_EQ(nullptr, pool.nodeAt(0));

    pool.clear();
    for (dtPolygonRef ref = 100; ref < 104; ++ref)
        EXPECT_EQ(nullptr, pool.find(ref));
    // After clear, numbering starts over, so any node index or pointer kept from before it would
    // now refer to another reference's node.
    EXPECT_EQ(1u, pool.indexOf(pool.acquire(777)));
    // Two separate refusals. 32 buckets are accepted elsewhere, so here it is the node count
    // 0xffff that is too large. 64 nodes are fine too, so in the second call it is the bucket
    // count: 24 is not a power of two.
    EXPECT_FALSE(pool.create(0xffff, 32));
    EXPECT_FALSE(pool.create(64, 24));
}

TEST(SearchNodePool, SixtyFourNodesInThirtyTwoBucketsKeepEveryReference)
{
    dtSearchNodePool pool;
    ASSERT_TRUE(pool.create(64, 32));
    // References spread over the whole word, many sharing buckets.
    std::vector<dtPolygonRef> refs;
    // The top six bits hold i, which keeps all 64 references distinct, while the low bits repeat:
    // i = 2 and i = 4 both end in 4. The first reference is 0, so the pool has to treat that as an
    // ordinary key.
    for (uint32_t i = 0; i < 64; ++i)
        refs.push_back(i * 0x04000001u + (i & 3));
    for (dtPolygonRef ref : refs)
        ASSERT_NE(nullptr, pool.acquire(ref));
    for (size_t i = 0; i < refs.size(); ++i)
    {
        const dtSearchNode* node = pool.find(refs[i]);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(refs[i], node->id);
        // Nodes are handed out in order of acquisition, so the reference at position i sits at
        // index i + 1.
        EXPECT_EQ(i + 1, pool.indexOf(node));
    }
}

TEST(OpenHeap, PopsInOrderOfTotalsAndModifyMovesALoweredNodeUp)
{
    dtSearchNodePool pool;
    dtOpenHeap heap;
    ASSERT_TRUE(pool.create(32, 8));
    ASSERT_TRUE(heap.create(32));
    const float totals[] = {5, 3, 8, 1, 9, 3, 7, 2, 6, 4};
    // References are the position plus one, so reference 5 carries the total 9.
    for (int i = 0; i < 10; ++i)
        heap.push(Node(pool, dtPolygonRef(i + 1), totals[i]));
    dtSearchNode* nine = pool.find(5);
    // The key is changed first and modify is called right after. The heap is ordered by total and
    // has no other way to notice the change, so a pop between the two lines would work on a broken
    // order.
    nine->total = 0.5F;
    heap.modify(nine);
    std::vector<float> popped;
    while (!heap.empty())
        popped.push_back(heap.pop()->total);
    // The 9 is gone and 0.5 has moved from last place to first. Both nodes with total 3 come out,
    // so equal keys are not merged.
    EXPECT_EQ((std::vector<float>{0.5F, 1, 2, 3, 3, 4, 5, 6, 7, 8}), popped);
    EXPECT_EQ(nullptr, heap.pop());

    // Equal totals do not move past each other: the first pushed stays on top.
    dtSearchNode* a = Node(pool, 50, 1.0F);
    dtSearchNode* b = Node(pool, 51, 1.0F);
    heap.push(a);
    heap.push(b);
    EXPECT_EQ(a, heap.at(0));
    EXPECT_EQ(a, heap.pop());
    EXPECT_EQ(b, heap.pop());
}

// Follows reference 10 through the outcomes of pushOrLower: inserted as new, left alone on an
// equal key, moved on a lower key and left alone once closed. Reference 11 serves as the rival for
// the top of the heap.
TEST(OpenHeap, PushOrLowerKeepsEqualKeysAndReparentsOnStrictlyLowerOnes)
{
    dtSearchNodePool pool;
    dtOpenHeap heap;
    ASSERT_TRUE(pool.create(16, 4));
    ASSERT_TRUE(heap.create(16));
    // The parents are only acquired, not pushed. They supply pool indices to link to and do not
    // count towards the heap size checked at the end.
    dtSearchNode* parentA = pool.acquire(1);
    dtSearchNode* parentB = pool.acquire(2);
    pushOrLower(pool, heap, 10, 4.0F, parentA, 3);
    pushOrLower(pool, heap, 11, 2.0F, parentA, 1);
    dtSearchNode* node = pool.find(10);
    ASSERT_NE(nullptr, node);
    // The parent's pool index and the state bits share one word. Comparing the whole word shows
    // that no other bit is set.
    EXPECT_EQ(NodeOpen | pool.indexOf(parentA), node->parentAndFlags);
    EXPECT_EQ(3, node->edgeTag());
    // Only total is set from the key; the cost of a new node stays 0 and is left for the caller to
    // fill in.
    EXPECT_EQ(0.0F, node->cost);

    pushOrLower(pool, heap, 10, 4.0F, parentB, 5); // equal: unchanged
    EXPECT_EQ(pool.indexOf(parentA), node->parent());
    EXPECT_EQ(3, node->edgeTag());
    // Reference 11 with 2 stays ahead of reference 10 with 4.
    EXPECT_EQ(pool.find(11), heap.at(0));

    pushOrLower(pool, heap, 10, 1.0F, parentB, 5); // lower: re-parented and on top
    EXPECT_EQ(pool.indexOf(parentB), node->parent());
    // Masking with both state bits shows that the node is still open and was not closed on the
    // way.
    EXPECT_EQ(NodeOpen, node->parentAndFlags & (NodeOpen | NodeClosed));
    EXPECT_EQ(5, node->edgeTag());
    EXPECT_EQ(1.0F, node->total);
    EXPECT_EQ(node, heap.at(0));

    // The state is switched by hand and the node is not popped, so it stays in the heap. The key
    // 0.1 is below its total of 1, which leaves the closed bit as the only reason for the call to
    // change nothing.
    node->parentAndFlags = (node->parentAndFlags & ~NodeOpen) | NodeClosed;
    pushOrLower(pool, heap, 10, 0.1F, parentA, 7); // closed: unchanged
    EXPECT_EQ(1.0F, node->total);
    // References 10 and 11, once each: lowering a key moved the existing entry instead of adding a
    // second one.
    EXPECT_EQ(2, heap.size());
}

TEST(NavMeshQuery, CreationSizesItsPools)
{
    Mesh mesh(Params(4, 64));
    ASSERT_EQ(StatusSuccess, mesh.status);
    // A main pool size of 0 is allowed. Such a query has only its small pool, which does not
    // depend on the requested size.
    QueryPtr small(createNavMeshQuery(mesh.mesh, 0));
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(64, small->smallPool().capacity());
    EXPECT_EQ(32, small->smallPool().hashSize());
    EXPECT_EQ(nullptr, small->mainPool());
    QueryPtr main(createNavMeshQuery(mesh.mesh, 2048));
    ASSERT_NE(nullptr, main->mainPool());
    EXPECT_EQ(2048, main->mainPool()->capacity());
    // The bucket count fits a quarter of the nodes rounded up to a power of two: 2048 / 4 is 512,
    // and 100 / 4 is 25, which becomes 32 below.
    EXPECT_EQ(512, main->mainPool()->hashSize());
    QueryPtr odd(createNavMeshQuery(mesh.mesh, 100));
    EXPECT_EQ(32, odd->mainPool()->hashSize());
    // Creation reports a negative node count or a missing mesh by returning null, and the destroy
    // call below accepts null, so a caller can pass a failed creation straight to it.
    EXPECT_EQ(nullptr, createNavMeshQuery(mesh.mesh, -1));
    EXPECT_EQ(nullptr, createNavMeshQuery(nullptr, 16));
    destroyNavMeshQuery(nullptr);

    // A query without a main pool refuses searches instead of using a pool it does not have.
    const dtQueryFilter filter;
    dtPolygonRef base = 0;
    // The tile gives the search two valid references, so the failure below comes from the absent
    // pool and not from a bad parameter.
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(Params(4, 64), 0, 0, 2, 1), &base));
    const float a[3] = {2, 0, 5}, b[3] = {7, 0, 5};
    EXPECT_EQ(StatusFailure | StatusOutOfMemory, small->beginPathSearch(base | 0, base | 1, a, b, &filter));
}

TEST(PathSearch, StatusWordsAndPaths)
{
    // One row setup with the search to run on it. start, end and path hold polygon indices, which
    // are combined with the tile's base reference further down.
    struct Case
    {
        const char* name;
        int polys;
        std::vector<uint8_t> areas;
        // Tested against the polygon's flags, which follow from its area: with mask 1, area 0
        // passes and area 1 does not.
        uint32_t includeMask;
        int maxNodes;
        int start, end, maxPath;
        dtResult begin;
        // What FindPath returns. That is the status of the end call, or the begin status when
        // begin already failed.
        dtResult end_;
        std::vector<int> path;
    };
    // StatusBufferTooSmall means the buffer was filled, not that something was lost: four polygons
    // in a buffer of four set it too. A cut path keeps the polygons nearest the start. With
    // polygon 2 excluded, the search gets no further than polygon 1 and returns the way there as a
    // partial result. With a pool of two nodes, polygons 0 and 1 use it up, so StatusOutOfNodes
    // joins the partial flag.
    const Case cases[] = {
        {"one polygon", 4, {}, ~0u, 2048, 1, 1, 8, StatusSuccess, StatusSuccess, {1}},
        {"across the row", 4, {}, ~0u, 2048, 0, 3, 8, StatusInProgress, StatusSuccess, {0, 1, 2, 3}},
        {"excluded start", 4, {1}, 1u, 2048, 0, 3, 8, StatusFailure, StatusFailure, {}},
        {"unreachable end",
         4,
         {0, 0, 1, 0},
         1u,
         2048,
         0,
         3,
         8,
         StatusInProgress,
         StatusSuccess | StatusPartialResult,
         {0, 1}},
        {"exactly maxPath",
         4,
         {},
         ~0u,
         2048,
         0,
         3,
         4,
         StatusInProgress,
         StatusSuccess | StatusBufferTooSmall,
         {0, 1, 2, 3}},
        {"cut at maxPath",
         4,
         {},
         ~0u,
         2048,
         0,
         3,
         2,
         StatusInProgress,
         StatusSuccess | StatusBufferTooSmall,
         {0, 1}},
        {"too few nodes",
         4,
         {},
         ~0u,
         2,
         0,
         3,
         8,
         StatusInProgress,
         StatusSuccess | StatusOutOfNodes | StatusPartialResult,
         {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs its own row, since areas are fixed when the tile is added and the pool
        // size when the query is created.
        Row row(c.polys, c.areas, c.maxNodes);
        dtQueryFilter filter;
        filter.includeMask = c.includeMask;
        const std::vector<float> a = row.centre(c.start), b = row.centre(c.end);
        // This search is not ended. FindPath begins again on the same query, so the cases also
        // show that a new begin replaces a search still in progress.
        EXPECT_EQ(c.begin,
                  row.query->beginPathSearch(row.base | uint32_t(c.start), row.base | uint32_t(c.end),
                                             a.data(), b.data(), &filter));
        std::vector<dtPolygonRef> path;
        EXPECT_EQ(c.end_, FindPath(row.query.get(), row.base | uint32_t(c.start), row.base | uint32_t(c.end),
                                   a.data(), b.data(), filter, path, c.maxPath));
        std::vector<dtPolygonRef> expected;
        for (int p : c.path)
            expected.push_back(row.base | uint32_t(p));
        EXPECT_EQ(expected, path);
        // The end operation left the query idle.
        EXPECT_EQ(0u, row.query->searchStatus());
    }
}

TEST(PathSearch, BadReferencesAndIdleEnds)
{
    Row row(2);
    const dtQueryFilter filter;
    const std::vector<float> a = row.centre(0), b = row.centre(1);
    // Reference 0 names no polygon. In the second call the tile is right but polygon 9 does not
    // exist, as the row has only two.
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              row.query->beginPathSearch(0, row.base, a.data(), b.data(), &filter));
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              row.query->beginPathSearch(row.base, row.base | 9, a.data(), b.data(), &filter));
    dtPolygonRef path[4];
    // Starts at 7 so that the check for 0 proves endPathSearch writes the count even when it
    // fails.
    int count = 7;
    EXPECT_EQ(StatusFailure, row.query->endPathSearch(path, &count, 4));
    EXPECT_EQ(0, count);

    // A tile that leaves mid-search turns the search to failure.
    ASSERT_EQ(StatusInProgress,
              row.query->beginPathSearch(row.base, row.base | 1, a.data(), b.data(), &filter));
    // The search holds references into this tile. The next step has to notice that they have gone
    // stale, and ending the search afterwards reports the failure again.
    ASSERT_EQ(StatusSuccess, row.mesh->removeTile(row.base, nullptr, nullptr));
    EXPECT_EQ(StatusFailure, row.query->stepPathSearch(10, nullptr));
    EXPECT_EQ(StatusFailure, row.query->endPathSearch(path, &count, 4));
}

TEST(PathSearch, StepsSpreadTheSearchAndCostsSteerIt)
{
    // 3 x 3 squares; the centre is expensive, so a path across goes around it.
    const dtMeshParams params = Params(4, 64);
    NavTileSource source = GridTile(params, 0, 0, 3, 3);
    // Squares are numbered along x first, so 3, 4 and 5 form the middle row and 4 is the centre.
    source.polys[4].area = 1;
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
    QueryPtr query(createNavMeshQuery(mesh.mesh, 64));
    const float a[3] = {1.5F, 0, 5}, b[3] = {8.5F, 0, 5};
    dtQueryFilter filter;
    std::vector<dtPolygonRef> path;
    // Before its cost is raised, area 1 costs no more than the others and the straight way through
    // the centre wins.
    ASSERT_EQ(StatusSuccess, FindPath(query.get(), base | 3, base | 5, a, b, filter, path, 16));
    EXPECT_EQ((std::vector<dtPolygonRef>{base | 3, base | 4, base | 5}), path);

    // Crossing the centre, about 3.3 units wide, now counts as roughly 33 units, while the way
    // around it is only about 11 units long.
    filter.areaCost[1] = 10.0F;
    ASSERT_EQ(StatusInProgress, query->beginPathSearch(base | 3, base | 5, a, b, &filter));
    int steps = 0, done = 0;
    dtResult status = StatusInProgress;
    // The limit of 100 keeps a search that does not finish from hanging the test run.
    while ((status & StatusInProgress) != 0 && steps < 100)
    {
        status = query->stepPathSearch(1, &done);
        // With a budget of one, every step has to report exactly one iteration, including the step
        // that finishes the search.
        EXPECT_EQ(1, done);
        ++steps;
    }
    EXPECT_EQ(StatusSuccess, status);
    // The path has five polygons, and the four before the goal must be expanded first, so at least
    // four steps are needed.
    EXPECT_GT(steps, 3);
    dtPolygonRef out[16];
    int count = 0;
    EXPECT_EQ(StatusSuccess, query->endPathSearch(out, &count, 16));
    // The ways past squares 0, 1, 2 and past 6, 7, 8 are equally long by symmetry. The test
    // therefore fixes the length, both ends and the absence of the centre, but not the side.
    ASSERT_EQ(5, count);
    EXPECT_EQ(base | 3, out[0]);
    EXPECT_EQ(base | 5, out[4]);
    EXPECT_EQ(out + count, std::find(out, out + count, base | 4));

    // Continuing an existing corridor: the search is cut at the last corridor polygon it reached.
    ASSERT_EQ(StatusInProgress, query->beginPathSearch(base | 3, base | 5, a, b, &filter));
    while ((query->stepPathSearch(100, nullptr) & StatusInProgress) != 0)
    {
    }
    // The last entry is a reference the search did not visit, so the path has to end at polygon 0.
    // That is a direct neighbour of the start and was reached whichever side the search preferred.
    const dtPolygonRef corridor[] = {base | 3, base | 0, 0x0badf00d};
    EXPECT_EQ(StatusSuccess, query->endPathSearchPartial(corridor, 3, out, &count, 16));
    EXPECT_EQ((std::vector<dtPolygonRef>{base | 3, base | 0}), std::vector<dtPolygonRef>(out, out + count));
    // An empty corridor leaves no polygon to cut at, and the call fails.
    EXPECT_EQ(StatusFailure, query->endPathSearchPartial(corridor, 0, out, &count, 16));
}

TEST(PathSearch, CrossesTilesAndRuntimeLinks)
{
    const dtMeshParams params = Params(16, 64);
    Mesh mesh(params);
    dtPolygonRef left = 0, right = 0, far = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 2, 2), &left));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 1, 0, 2, 2), &right));
    // The third tile's square keeps clear of the border it shares with the second.
    NavTileSource island;
    island.x = 2;
    // The tile covers x from 20 to 30, but the square starts at 22. The gap of 2 units leaves no
    // common edge with the second tile, so no link is made across that border.
    island.verts = {22, 0, 0, 22, 0, 10, 30, 0, 10, 30, 0, 0};
    island.polys.resize(1);
    island.polys[0].verts = {0, 1, 2, 3};
    // Called once the vertices are final, since the bounds have to enclose them.
    NavTileBounds(params, island);
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, island, &far));
    QueryPtr query(createNavMeshQuery(mesh.mesh, 256));
    const dtQueryFilter filter;
    const float a[3] = {2.5F, 0, 2.5F}, b[3] = {17.5F, 0, 7.5F};
    std::vector<dtPolygonRef> path;
    ASSERT_EQ(StatusSuccess, FindPath(query.get(), left | 0, right | 3, a, b, filter, path, 16));
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(left | 0, path.front());
    EXPECT_EQ(right | 3, path.back());
    // Two routes of equal length lead to the far corner, so the polygons in between are not
    // spelled out. Each neighbouring pair must have a portal, and that includes the pair on either
    // side of the tile border.
    for (size_t i = 0; i + 1 < path.size(); ++i)
    {
        float l[3], r[3];
        EXPECT_EQ(StatusSuccess, query->portalBetween(path[i], path[i + 1], l, r, nullptr, nullptr)) << i;
    }

    // The island is reachable only over a runtime link.
    const float c[3] = {26.0F, 0, 5.0F};
    EXPECT_EQ(StatusSuccess | StatusPartialResult,
              FindPath(query.get(), left | 0, far | 0, a, c, filter, path, 16));
    // Starts in the second tile, ends on the island and so bridges the gap between x = 20 and x =
    // 22.
    const float from[3] = {18.0F, 0, 5.0F}, to[3] = {25.0F, 0, 5.0F};
    const dtPolygonRef link = addDynamicOffMeshLink(mesh.mesh, from, to, 0, 1, 0);
    ASSERT_NE(0u, link);
    EXPECT_EQ(StatusSuccess, FindPath(query.get(), left | 0, far | 0, a, c, filter, path, 16));
    ASSERT_GE(path.size(), 3u);
    // The link is a polygon of its own in the path and stands directly before the island.
    EXPECT_EQ(link, path[path.size() - 2]);
    EXPECT_EQ(far | 0, path.back());
    float l[3], r[3];
    // Neither type has the value 9, so the checks below show that both were written.
    uint8_t fromType = 9, toType = 9;
    ASSERT_EQ(StatusSuccess, query->portalBetween(link, far | 0, l, r, &fromType, &toType));
    EXPECT_EQ(OffMeshPolygonType, fromType);
    EXPECT_EQ(0, toType);
    // The portal from a link to the ground is a single point, the link's end at x = 25, so left
    // and right coincide.
    EXPECT_EQ(25.0F, l[0]);
    EXPECT_EQ((std::vector<float>(l, l + 3)), (std::vector<float>(r, r + 3)));
}

TEST(NavMeshQuery, PointQueries)
{
    const dtMeshParams params = Params(4, 64);
    NavTileSource source = GridTile(params, 0, 0, 2, 1, 1.0F);
    NavTileSource::OffMeshLink link;
    link.start[0] = 2.0F, link.start[1] = 1.0F, link.start[2] = 5.0F;
    link.end[0] = 8.0F, link.end[1] = 3.0F, link.end[2] = 5.0F;
    source.offMeshLinks.push_back(link);
    source.polys[1].area = 2;
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
    QueryPtr query(createNavMeshQuery(mesh.mesh, 16));
    // Off-mesh polygons are numbered after the ground polygons: the squares are 0 and 1, the link
    // is 2.
    const dtPolygonRef offMesh = base | 2;

    // An off-mesh polygon's closest point is always one of its ends.
    dtMeshTile* tile = mesh->getTileAt(0, 0, 0);
    float* v0 = &tile->verts[tile->polys[2].verts[0] * 3];
    float* v1 = &tile->verts[tile->polys[2].verts[1] * 3];
    // Written straight into the tile so that the two ends differ in height, whatever height the
    // link's end was given when the tile was added.
    v1[1] = 3.0F;
    // The first probe is equally far from both ends: 3 units along x and 1 in height, so 10
    // squared either way. The last two move it 0.1 to each side of that middle.
    const float probes[][3] = {{5.0F, 2.0F, 5.0F}, {-3, 0, 0}, {30, 9, 30}, {4.9F, 2, 5}, {5.1F, 2, 5}};
    const bool nearStart[] = {false, true, false, true, false}; // a tie goes to the far end
    for (size_t i = 0; i < 5; ++i)
    {
        float closest[3];
        ASSERT_EQ(StatusSuccess, query->nearestPointOnPoly(offMesh, probes[i], closest));
        EXPECT_EQ(std::vector<float>(nearStart[i] ? v0 : v1, (nearStart[i] ? v0 : v1) + 3),
                  std::vector<float>(closest, closest + 3))
            << i;
    }
    float h = 0;
    const float middle[3] = {5.0F, 2.0F, 5.0F};
    // The height is interpolated along the link: halfway between 1 and 3 is 2.
    ASSERT_EQ(StatusSuccess, query->polyHeightAt(offMesh, middle, &h));
    EXPECT_FLOAT_EQ(2.0F, h);

    // Ground polygons: inside keeps x and z and takes the surface height; outside snaps to the edge.
    float closest[3];
    const float inside[3] = {2.0F, 7.0F, 3.0F}, outside[3] = {-2.0F, 0.0F, 3.0F};
    ASSERT_EQ(StatusSuccess, query->nearestPointOnPoly(base | 0, inside, closest));
    EXPECT_EQ((std::vector<float>{2.0F, 1.0F, 3.0F}), std::vector<float>(closest, closest + 3));
    ASSERT_EQ(StatusSuccess, query->nearestPointOnPoly(base | 0, outside, closest));
    EXPECT_EQ((std::vector<float>{0.0F, 1.0F, 3.0F}), std::vector<float>(closest, closest + 3));
    ASSERT_EQ(StatusSuccess, query->nearestPointOnPolyBorder(base | 0, outside, closest));
    EXPECT_EQ(0.0F, closest[0]);
    EXPECT_EQ(StatusFailure | StatusInvalidParam, query->nearestPointOnPoly(base | 9, inside, closest));

    dtQueryFilter filter;
    dtPolygonRef found = 0;
    // The box spans x from 3 to 11 and so reaches both squares, which makes the result depend on
    // distance and the filter rather than on the box.
    const float centre[3] = {7.0F, 1.0F, 5.0F}, extents[3] = {4.0F, 2.0F, 4.0F};
    EXPECT_EQ(StatusSuccess, query->findNearestPoly(centre, extents, &filter, &found, closest));
    EXPECT_EQ(base | 1, found);
    filter.includeMask = 1; // area 2 excluded: the nearest that passes
    EXPECT_EQ(StatusSuccess, query->findNearestPoly(centre, extents, &filter, &found, closest));
    EXPECT_EQ(base | 0, found);
    EXPECT_EQ(5.0F, closest[0]);
    // No polygon can pass a mask of 0. The query still reports success, with reference 0 and a
    // zeroed point, so a caller has to test the reference and not the status.
    filter.includeMask = 0;
    EXPECT_EQ(StatusSuccess, query->findNearestPoly(centre, extents, &filter, &found, closest));
    EXPECT_EQ(0u, found);
    EXPECT_EQ((std::vector<float>{0, 0, 0}), std::vector<float>(closest, closest + 3));

    // Flags, the filter and costs; a stale reference has flags 0xFFFF.
    filter.includeMask = ~0u;
    filter.areaCost[2] = 4.0F;
    // Area 2 shows up as flag bit 2, hence the value 4.
    EXPECT_EQ(4u, query->polyFlagsOf(base | 1));
    EXPECT_EQ(4.0F, traversalCostScale(mesh.mesh, &filter, base | 1));
    EXPECT_EQ(1.0F, traversalCostScale(mesh.mesh, &filter, offMesh));
    // The override belongs to this one link and takes the place of the filter's cost for it.
    ASSERT_EQ(StatusSuccess, setOffMeshLinkCostOverride(mesh.mesh, offMesh, 6.0F));
    EXPECT_EQ(6.0F, traversalCostScale(mesh.mesh, &filter, offMesh));
    EXPECT_EQ(NavFloatMax, traversalCostScale(mesh.mesh, &filter, 0));
    EXPECT_TRUE(query->passesFilter(base | 1, &filter));
    // The same tile data goes back in, yet the old reference must not match it. A reference kept
    // across a reload is thus recognised as stale instead of naming a polygon of the new tile.
    ASSERT_EQ(StatusSuccess, mesh->removeTile(base, nullptr, nullptr));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source));
    EXPECT_EQ(0xffffu, query->polyFlagsOf(base | 1));
    // The stale flags 0xFFFF would pass any mask other than 0, so the filter test has to reject
    // the reference itself and cannot rely on the flags alone.
    EXPECT_FALSE(query->passesFilter(base | 1, &filter));
}

TEST(NavMeshQuery, AreasBeyondTheFilterTableCostTheMaximum)
{
    // Stored areas have six bits; the filter has 32 costs.
    const dtMeshParams params = Params(4, 64);
    NavTileSource source = GridTile(params, 0, 0, 1, 1);
    source.polys[0].area = 40;
    std::vector<unsigned char> data = WriteNavTile(source);
    // The flags are set by hand in the finished data, so they do not depend on what the writer
    // makes of an area as high as 40. This has to happen before the data is added to the mesh.
    Polys(data)[0].flags = 1;
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, data, 0, &base));
    const dtQueryFilter filter;
    // Area 40 would index past the 32 costs, so it gets the same maximum as an invalid reference.
    EXPECT_EQ(NavFloatMax, traversalCostScale(mesh.mesh, &filter, base));
}
} // namespace
