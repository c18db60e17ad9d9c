// The local wall cache: sorted insertion with its eight places, and rebuilding around a point.
#include <cfloat>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/navigation/crowd/LocalWalls.h"
#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { destroyNavMeshQuery(query); }
};

// Wall i is told apart by its start x.
std::vector<float> Order(const dtLocalWalls& walls)
{
    std::vector<float> order;
    for (int i = 0; i < walls.count(); ++i)
        order.push_back(walls.segment(i)[0]);
    return order;
}

void Insert(dtLocalWalls& walls, float d, float id)
{
    const float segment[6] = {id, 0, 0, id, 0, 1};
    walls.insertWall(d, segment);
}
} // namespace

TEST(LocalWalls, SortedInsertKeepsTheEightNearest)
{
    dtLocalWalls walls;
    EXPECT_EQ(0, walls.count());
    EXPECT_EQ(FLT_MAX, walls.centre()[0]);
    for (int i = 8; i >= 1; --i)
        Insert(walls, float(i), float(i));
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}), Order(walls));

    // Nearer than all: in front, and the farthest goes.
    Insert(walls, 0.5F, 100);
    EXPECT_EQ((std::vector<float>{100, 1, 2, 3, 4, 5, 6, 7}), Order(walls));
    // Tied with an inner entry: before it. Tied with the last of a full cache: dropped.
    Insert(walls, 3, 103);
    EXPECT_EQ((std::vector<float>{100, 1, 2, 103, 3, 4, 5, 6}), Order(walls));
    Insert(walls, 6, 106);
    EXPECT_EQ((std::vector<float>{100, 1, 2, 103, 3, 4, 5, 6}), Order(walls));

    // Not full: a tie with the last is appended after it.
    dtLocalWalls few;
    Insert(few, 2, 1);
    Insert(few, 2, 2);
    Insert(few, 1, 3);
    EXPECT_EQ((std::vector<float>{3, 1, 2}), Order(few));
    EXPECT_EQ(1.0F, few.distanceSq(0));
}

TEST(LocalWalls, RebuildKeepsWallsWithinRange)
{
    const dtMeshParams params = Params(16, 64);
    Mesh mesh(params);
    dtPolygonRef base = 0;
    // Two 5 x 10 squares; the right one of area 1.
    NavTileSource source = GridTile(params, 0, 0, 2, 1);
    source.polys[1].area = 1;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(createNavMeshQuery(mesh.mesh, 256));
    dtQueryFilter filter;
    dtLocalWalls walls;

    // Only the wall at x = 0 is within 2; the portal at x = 5 is open.
    const float p[3] = {1, 0, 5};
    walls.rebuildWalls(base, p, 2, query.get(), &filter);
    ASSERT_EQ(1, walls.count());
    EXPECT_EQ(0.0F, walls.segment(0)[0]);
    EXPECT_EQ(0.0F, walls.segment(0)[3]);
    EXPECT_EQ(1.0F, walls.distanceSq(0));
    EXPECT_EQ(1.0F, walls.centre()[0]);

    // Range 4.5 reaches the portal: closed to a filter without area 1, it is a wall.
    walls.rebuildWalls(base, p, 4.5F, query.get(), &filter);
    EXPECT_EQ(1, walls.count());
    filter.includeMask = 1;
    walls.rebuildWalls(base, p, 4.5F, query.get(), &filter);
    ASSERT_EQ(2, walls.count());
    EXPECT_EQ(5.0F, walls.segment(1)[0]);
    EXPECT_EQ(16.0F, walls.distanceSq(1));

    walls.rebuildWalls(0, p, 4.5F, query.get(), &filter);
    EXPECT_EQ(0, walls.count());
    EXPECT_EQ(FLT_MAX, walls.centre()[2]);
}
