// Polygon searches in tiles and the 2D geometry helpers.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "Runtime/navigation/core/NavGeometry.h"
#include "Runtime/navigation/core/NavMeshQueries.h"
#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
// Collects what a polygon search delivers: the size of each process call and all references in
// order of arrival. Nothing is reset between searches, so each search needs a fresh object.
class Recorder : public dtQueryCallback
{
public:
    void process(const dtMeshTile* tile, const dtPolygonRef* refs, dtPolygon** polys, int count) override
    {
        batches.push_back(count);
        for (int i = 0; i < count; ++i)
        {
            // refs and polys run in parallel, so entry i must name the same polygon in both.
            // Taking the index from the low six bits is valid only for meshes set up with 64
            // polygons per tile, as all meshes in these tests are.
            EXPECT_EQ(&tile->polys[refs[i] & 0x3f], polys[i]); // 64 polygons per tile: 6 bits
            order.push_back(refs[i]);
        }
    }
    std::vector<int> batches;
    std::vector<dtPolygonRef> order;
};

// 33 polygons force a second call for the one left over, while exactly 32 must not be followed by
// an empty batch. Both search methods have to batch alike.
TEST(PolygonQuery, PolygonsArriveInBatchesOf32)
{
    struct Case
    {
        int polys;
        bool boundsTree;
        std::vector<int> batches;
    };
    const Case cases[] = {
        {33, true, {32, 1}}, {33, false, {32, 1}}, {32, true, {32}}, {32, false, {32}}, {1, true, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.polys << (c.boundsTree ? " with bounds tree" : " linear"));
        const dtMeshParams params = Params(1, 64);
        NavTileSource source = GridTile(params, 0, 0, c.polys, 1);
        source.boundsTree = c.boundsTree;
        Mesh mesh(params);
        ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source));
        Recorder recorder;
        // The box runs from -1 to 11 in x and z and covers the whole tile, so every polygon has to
        // arrive.
        const float centre[3] = {5.0F, 0.0F, 5.0F}, extents[3] = {6.0F, 1.0F, 6.0F};
        EXPECT_EQ(StatusSuccess, mesh->queryPolygons(centre, extents, &recorder));
        EXPECT_EQ(c.batches, recorder.batches);
        // The set drops duplicates. Together with the batch sizes this shows that each polygon
        // came exactly once.
        EXPECT_EQ(size_t(c.polys),
                  std::set<dtPolygonRef>(recorder.order.begin(), recorder.order.end()).size());
    }
}

// The comparison runs one way only: the tree may deliver extra polygons, but it must not miss one
// that the linear search finds.
TEST(PolygonQuery, BoundsTreeFindsEveryPolygonTheLinearSearchFinds)
{
    const dtMeshParams params = Params(1, 64);
    NavTileSource tree = GridTile(params, 0, 0, 4, 4);
    NavTileSource linear = tree;
    linear.boundsTree = false;
    Mesh treeMesh(params), linearMesh(params);
    ASSERT_EQ(StatusSuccess, AddTile(treeMesh.mesh, tree));
    ASSERT_EQ(StatusSuccess, AddTile(linearMesh.mesh, linear));
    // Confirms that the two meshes really differ in search method; otherwise the comparison would
    // prove nothing.
    ASSERT_NE(nullptr, treeMesh->getTileAt(0, 0, 0)->bvTree);
    ASSERT_EQ(nullptr, linearMesh->getTileAt(0, 0, 0)->bvTree);
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failure can be repeated from its index i. The
    // unsigned arithmetic wraps on purpose. The upper 24 bits divided by 2^24 give a value from 0
    // up to but not including scale, and 24 bits fit a float exactly.
    auto next = [&seed](float scale)
    {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * scale;
    };
    for (int i = 0; i < 200; ++i)
    {
        // Centres range from -1 to 11 in x and z, so some boxes hang over the tile's edge or miss
        // it altogether.
        const float centre[3] = {next(12.0F) - 1.0F, next(2.0F) - 1.0F, next(12.0F) - 1.0F};
        const float extents[3] = {next(3.0F), next(1.0F), next(3.0F)};
        Recorder fromTree, fromList;
        treeMesh->queryPolygons(centre, extents, &fromTree);
        linearMesh->queryPolygons(centre, extents, &fromList);
        for (dtPolygonRef ref : fromList.order)
            EXPECT_NE(fromTree.order.end(), std::find(fromTree.order.begin(), fromTree.order.end(), ref))
                << i;
    }
    // A box that touches the tile's bounds only along x = 0 still reaches the first column.
    const float centre[3] = {-0.5F, 0.0F, 1.0F}, extents[3] = {0.5F, 0.5F, 0.5F};
    Recorder touching;
    collectPolygonsInTile(treeMesh.mesh, treeMesh->getTileAt(0, 0, 0), centre, extents, &touching);
    // The box spans z from 0.5 to 1.5 and the squares are 2.5 deep, so only the corner square is
    // touched.
    EXPECT_EQ(std::vector<int>{1}, touching.batches);
}

TEST(PolygonQuery, LinearSearchSkipsOffMeshPolygonsAndQueriesSpanTiles)
{
    const dtMeshParams params = Params(4, 64);
    NavTileSource source = GridTile(params, 0, 0, 2, 1);
    // Without a tree the search walks the polygon list, which also holds the link as polygon 2.
    // The reference left | 2 is missing from the expected order.
    source.boundsTree = false;
    NavTileSource::OffMeshLink link;
    link.start[0] = 2.0F, link.start[2] = 5.0F;
    link.end[0] = 8.0F, link.end[2] = 5.0F;
    source.offMeshLinks.push_back(link);
    Mesh mesh(params);
    dtPolygonRef left = 0, right = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &left));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 1, 0, 1, 1), &right));
    Recorder recorder;
    const float centre[3] = {10.0F, 0.0F, 5.0F}, extents[3] = {10.0F, 1.0F, 1.0F};
    mesh->queryPolygons(centre, extents, &recorder);
    // A batch does not run across tiles: two polygons from the first and one from the second
    // arrive as two calls, although all three would fit into one.
    EXPECT_EQ((std::vector<int>{2, 1}), recorder.batches);
    EXPECT_EQ((std::vector<dtPolygonRef>{left | 0, left | 1, right | 0}), recorder.order);
}

TEST(PolygonQuery, NearestPolygonAndPoint)
{
    const dtMeshParams params = Params(1, 64);
    NavTileSource source = GridTile(params, 0, 0, 2, 1, 1.0F);
    source.boundsTree = false;
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
    const dtMeshTile* tile = mesh->getTileByRef(base);
    struct Case
    {
        float centre[3];
        // An index within the tile, with NullIndex standing for a search that finds nothing and
        // returns reference 0.
        dtPolygonRef poly;
        float nearest[3];
    };
    const Case cases[] = {
        {{7.0F, 1.5F, 3.0F}, 1, {7.0F, 1.0F, 3.0F}},         // above the right square
        {{-0.3F, 1.0F, 4.0F}, 0, {0.0F, 1.0F, 4.0F}},        // just off the left edge
        {{5.0F, 1.0F, 5.0F}, 0, {5.0F, 1.0F, 5.0F}},         // on the shared edge: the first delivered wins
        {{5.0F, 5.0F, 5.0F}, NullIndex, {0.0F, 0.0F, 0.0F}}, // far above: nothing in the box
    };
    // A box 2 units wide each way. For the last case it spans heights from 4 to 6, well above the
    // surface at height 1.
    const float extents[3] = {1.0F, 1.0F, 1.0F};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.centre[0] << ", " << c.centre[1] << ", " << c.centre[2]);
        // Starts at -1 so that the last case shows the point being zeroed even when no polygon is
        // found.
        float nearest[3] = {-1.0F, -1.0F, -1.0F};
        const dtPolygonRef ref = mesh->findNearestPolyInTile(tile, c.centre, extents, nearest);
        EXPECT_EQ(c.poly == NullIndex ? 0u : (base | c.poly), ref);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.nearest[i], nearest[i], 1e-5F);
    }
}

// Both sources of triangles describe the same plane, so they must give the same closest point.
TEST(PolygonQuery, SurfacePointFromFanOrDetailTriangles)
{
    const dtMeshParams params = Params(1, 64);
    for (bool fromPolygon : {true, false})
    {
        SCOPED_TRACE(fromPolygon);
        NavTileSource source = GridTile(params, 0, 0, 2, 1);
        source.detailFromPolygon = fromPolygon;
        // A ramp: the far edge of the tile is 2 units higher.
        for (size_t i = 0; i < source.verts.size() / 3; ++i)
            source.verts[i * 3 + 1] = source.verts[i * 3 + 2] * 0.2F;
        // The heights have just changed, so the bounds are worked out again before the tile is
        // built.
        NavTileBounds(params, source);
        Mesh mesh(params);
        dtPolygonRef base = 0;
        ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
        const dtMeshTile* tile = mesh->getTileByRef(base);
        float closest[3];
        const float above[3] = {2.5F, 3.0F, 5.0F};
        closestPointOnPolygonSurface(tile, &tile->polys[0], above, closest);
        // The closest point of the plane y = 0.2 z to (2.5, 3, 5).
        EXPECT_NEAR(2.5F, closest[0], 1e-4F);
        // At z = 5 the plane is at height 1, 2 units below the point. Its normal (0, 1, -0.2) has
        // squared length 1.04, so the foot lies at y = 1.077 and z = 5.385, which satisfies y =
        // 0.2 z. A straight drop would have given y = 1 and z = 5.
        EXPECT_NEAR(3.0F - 2.0F / 1.04F, closest[1], 1e-4F);
        EXPECT_NEAR(5.0F + 0.4F / 1.04F, closest[2], 1e-4F);
    }
}

TEST(PolygonQuery, PolygonWithoutDetailTrianglesIsNeverNearest)
{
    const dtMeshParams params = Params(1, 64);
    std::vector<unsigned char> data = WriteNavTile(GridTile(params, 0, 0, 2, 1));
    // Takes the detail triangles from polygon 0 in the finished data; the polygon itself stays in
    // the tile.
    reinterpret_cast<dtDetailSubMesh*>(Section(data, 3))[0].triCount = 0;
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, data, 0, &base));
    // The centre lies over polygon 0, which would win at distance 0 if it had a surface. Polygon 1
    // is next, with its edge at x = 5.
    const float centre[3] = {4.0F, 0.0F, 5.0F}, extents[3] = {2.0F, 1.0F, 2.0F};
    float nearest[3];
    EXPECT_EQ(base | 1, mesh->findNearestPolyInTile(mesh->getTileByRef(base), centre, extents, nearest));
    EXPECT_FLOAT_EQ(5.0F, nearest[0]);
}

TEST(Geometry, ClassifyPointOutsideBoundsGivesTheDirectionCode)
{
    const float bmin[3] = {0.0F, 0.0F, 0.0F}, bmax[3] = {10.0F, 1.0F, 10.0F};
    struct Case
    {
        float x, z;
        // Codes count round the box in eighths: 0 is +x, 2 is +z, 4 is -x, 6 is -z, and the odd
        // ones are the corners between. The point (-1, 11) sets bits 4 and 2 and gives 3; (12, -3)
        // sets 1 and 8 and gives 7. A point inside gives 0xff. The maximum counts as outside and
        // the minimum as inside, so x = 10 has a code and (0, 0) does not.
        unsigned char code;
    };
    // Bits 1 x >= max, 2 z >= max, 4 x < min, 8 z < min.
    const Case cases[] = {
        {10.0F, 5.0F, 0},  {10.0F, 10.0F, 1}, {5.0F, 10.0F, 2},  {-1.0F, 11.0F, 3},  {-0.1F, 5.0F, 4},
        {-1.0F, -1.0F, 5}, {5.0F, -1.0F, 6},  {12.0F, -3.0F, 7}, {5.0F, 5.0F, 0xff}, {0.0F, 0.0F, 0xff},
    };
    for (const Case& c : cases)
    {
        // The height of 50 is far above the bounds and must not matter: only x and z are
        // classified.
        const float p[3] = {c.x, 50.0F, c.z};
        EXPECT_EQ(c.code, classifyPointOutsideBounds(p, bmin, bmax)) << c.x << ", " << c.z;
    }
}

TEST(Geometry, ConvexPolygonsOverlapOnlyWhenTheyShareArea)
{
    const float a[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    struct Case
    {
        float dx, dz;
        bool overlap;
    };
    // Squares that merely touch do not overlap. Neither do those shifted by 0.99999, because a
    // shared strip of 0.00001 falls within the tolerance.
    const Case cases[] = {{1.0F, 0.0F, false},     {0.0F, 1.0F, false}, {0.5F, 0.5F, true},
                          {0.99999F, 0.0F, false}, {2.0F, 0.0F, false}, {0.0F, 0.0F, true}};
    for (const Case& c : cases)
    {
        float b[12];
        for (int i = 0; i < 4; ++i)
        {
            b[i * 3 + 0] = a[i * 3 + 0] + c.dx;
            b[i * 3 + 1] = 0.0F;
            b[i * 3 + 2] = a[i * 3 + 2] + c.dz;
        }
        EXPECT_EQ(c.overlap, convexPolygonsOverlap2D(a, 4, b, 4)) << c.dx << ", " << c.dz;
    }
}

TEST(Geometry, HeightOnTriangleAcceptsPointsJustOffAnEdge)
{
    // The three corners lie on the plane y = 1 + x + 2z. At (0.25, 0.25) that gives 1.75, and at
    // (0.5, 0.5), on the slanted edge, 2.5. A point 0.00005 beyond the edge x = 0 is still
    // accepted and its height follows the plane to 1.99995; at 0.001 it is rejected.
    const float a[3] = {0, 1, 0}, b[3] = {0, 3, 1}, c[3] = {1, 2, 0};
    struct Case
    {
        float x, z;
        bool inside;
        float height;
    };
    const Case cases[] = {
        {0.25F, 0.25F, true, 1.75F}, {-0.00005F, 0.5F, true, 1.99995F}, {-0.001F, 0.5F, false, 0.0F},
        {0.5F, 0.5F, true, 2.5F},    {0.6F, 0.6F, false, 0.0F},
    };
    for (const Case& t : cases)
    {
        const float p[3] = {t.x, 0.0F, t.z};
        float h = -7.0F;
        EXPECT_EQ(t.inside, heightOnTriangle(p, a, b, c, h)) << t.x << ", " << t.z;
        // For a rejected point the height is not checked, and the 0 in the table is only a filler.
        if (t.inside)
        {
            EXPECT_NEAR(t.height, h, 1e-4F);
        }
    }
}

TEST(Geometry, ClosestPointOnTriangleByRegion)
{
    const float a[3] = {0, 0, 0}, b[3] = {0, 0, 4}, c[3] = {4, 0, 0};
    struct Case
    {
        float p[3];
        float closest[3];
    };
    // In order: the corners a, b and c, the edges ab, ac and bc, and last a point above the face,
    // which drops straight down.
    const Case cases[] = {
        {{-1, 0, -1}, {0, 0, 0}}, {{-1, 0, 6}, {0, 0, 4}}, {{6, 0, -1}, {4, 0, 0}}, {{-2, 0, 2}, {0, 0, 2}},
        {{2, 0, -3}, {2, 0, 0}},  {{3, 0, 3}, {2, 0, 2}},  {{1, 5, 1}, {1, 0, 1}},
    };
    for (const Case& t : cases)
    {
        float out[3];
        closestPointOnTriangle(out, t.p, a, b, c);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(t.closest[i], out[i], 1e-5F) << t.p[0] << ", " << t.p[1] << ", " << t.p[2];
    }
}

TEST(Geometry, SegmentAndPointTestsAgainstASquare)
{
    // The unit square wound as mesh polygons are.
    const float square[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    const float inside[3] = {0.5F, 0, 0.5F}, outside[3] = {1.5F, 0, 0.5F};
    EXPECT_TRUE(pointInConvexPolygon2D(inside, square, 4));
    EXPECT_FALSE(pointInConvexPolygon2D(outside, square, 4));

    float ed[4], et[4];
    EXPECT_TRUE(distancePointPolygonEdgesSq2D(inside, square, 4, ed, et));
    // The result is false, yet both arrays are filled for all edges. They are overwritten here, so
    // the checks below concern the outside point.
    EXPECT_FALSE(distancePointPolygonEdgesSq2D(outside, square, 4, ed, et));
    // The edge that starts at vertex 2 runs along x = 1.
    EXPECT_FLOAT_EQ(0.25F, ed[2]);
    EXPECT_FLOAT_EQ(0.5F, et[2]);
    // Edge 0 runs along x = 0, and the point at x = 1.5 is 1.5 away from it: 2.25 squared.
    EXPECT_FLOAT_EQ(2.25F, ed[0]);

    float tmin, tmax;
    int enter, leave;
    const float from[3] = {-1, 0, 0.5F}, to[3] = {3, 0, 0.5F};
    EXPECT_TRUE(intersectSegmentPolygon2D(from, to, square, 4, tmin, tmax, enter, leave));
    // The segment is 4 units long and starts at x = -1. It enters at x = 0 after a quarter of its
    // length and leaves at x = 1 after half, through edges 0 and 2.
    EXPECT_FLOAT_EQ(0.25F, tmin);
    EXPECT_FLOAT_EQ(0.5F, tmax);
    EXPECT_EQ(0, enter);
    EXPECT_EQ(2, leave);
    const float pastFrom[3] = {-1, 0, 2}, pastTo[3] = {3, 0, 2};
    EXPECT_FALSE(intersectSegmentPolygon2D(pastFrom, pastTo, square, 4, tmin, tmax, enter, leave));

    float t = -1.0F;
    // p and q coincide, so the segment has no length to divide by. The parameter becomes 0 and the
    // distance is taken to p: 3 squared plus 4 squared is 25.
    const float p[3] = {1, 0, 1}, q[3] = {1, 0, 1}, pt[3] = {4, 0, 5};
    EXPECT_FLOAT_EQ(25.0F, distancePointSegmentSq2D(pt, p, q, t));
    EXPECT_EQ(0.0F, t);
    const float r[3] = {3, 0, 1};
    // The projection falls at 1.5 and is clamped to 1, the end r. From there it is 1 squared plus
    // 4 squared, or 17.
    EXPECT_FLOAT_EQ(17.0F, distancePointSegmentSq2D(pt, p, r, t));
    EXPECT_FLOAT_EQ(1.0F, t);
}
} // namespace
