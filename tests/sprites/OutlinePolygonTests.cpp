// Outline polygons: how far the reduction goes, clipping back to the bounds, vertices whose removal
// would cross the outline, degenerate points and shared triangle corners.
#include "Runtime/sprites/OutlinePolygon.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace
{
// A polygon in the prepared state, as tracing leaves it.
OutlinePolygon MakePolygon(const std::vector<Vector2f>& positions, int width, int height, char kind = '+')
{
    OutlinePolygon polygon;
    polygon.width = width;
    polygon.height = height;
    polygon.kind = kind;
    polygon.SetPoints(positions);
    for (int i = 0; i < int(polygon.points.size()); ++i)
        ComputeVertexNormal(polygon, i);
    polygon.ComputeBounds();
    polygon.prepared = polygon.points;
    return polygon;
}

std::vector<Vector2f> Positions(const OutlinePolygon& polygon)
{
    std::vector<Vector2f> positions;
    for (const OutlinePoint& point : polygon.points)
        positions.push_back(Vector2f(point.x, point.y));
    return positions;
}

// A staircase along the diagonal of a 20 x 20 box: many removable vertices.
std::vector<Vector2f> Staircase()
{
    std::vector<Vector2f> points = {{0, 0}, {20, 0}};
    for (int i = 20; i > 0; i -= 2)
    {
        points.push_back(Vector2f(float(i), float(22 - i)));
        points.push_back(Vector2f(float(i - 2), float(22 - i)));
    }
    points.push_back(Vector2f(0, 20));
    return points;
}

TEST(OutlinePolygonTest, FullDetailKeepsAllVerticesButOne)
{
    OutlinePolygon polygon = MakePolygon(Staircase(), 20, 20);
    const size_t count = polygon.prepared.size();
    polygon.ReduceVertices(0.0F);
    EXPECT_EQ(count - 1, polygon.points.size());

    // No detail goes down to the minimum of five, and one below it.
    polygon.ReduceVertices(1.0F);
    EXPECT_LE(polygon.points.size(), 5u);
    EXPECT_GE(polygon.points.size(), 3u);
    // Each call starts again from the prepared points.
    polygon.ReduceVertices(0.0F);
    EXPECT_EQ(count - 1, polygon.points.size());
}

TEST(OutlinePolygonTest, SquarePushedOutDiagonallyIsClippedBackToItsBounds)
{
    OutlinePolygon polygon = MakePolygon({{-1, -1}, {33, -1}, {33, 33}, {-1, 33}}, 32, 32);
    EXPECT_EQ(0.0F, polygon.minX);
    EXPECT_EQ(32.0F, polygon.maxY);
    polygon.ReduceVertices(0.5F);
    std::vector<OutlinePoint> points = polygon.points;
    RemoveDegeneratePoints(points);
    OutlinePolygon clipped;
    clipped.points = points;
    std::vector<Vector2f> corners = Positions(clipped);
    auto less = [](const Vector2f& a, const Vector2f& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(corners.begin(), corners.end(), less);
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {0, 32}, {32, 0}, {32, 32}}), corners);

    // A hole is never clipped.
    OutlinePolygon hole = MakePolygon({{-1, -1}, {-1, 33}, {33, 33}, {33, -1}}, 32, 32, '-');
    hole.ReduceVertices(0.5F);
    EXPECT_EQ(4u, hole.points.size());
    EXPECT_EQ(-1.0F, hole.points[0].x);
}

TEST(OutlinePolygonTest, ReflexVertexWhoseChordCrossesAnotherEdgeStays)
{
    // A C-shaped outline: the notch (15, 9) in its lower arm is the cheapest vertex to remove, but
    // a spike of the upper arm reaches down into the notch, across the chord (16, 10)-(14, 10).
    const Vector2f notch(15, 9);
    const std::vector<Vector2f> shape = {
        {0, 0},      {30, 0},       {30, 10},      {16, 10},    notch,    {14, 10}, {10, 10}, {10, 20},
        {14.6F, 20}, {14.6F, 9.7F}, {15.4F, 9.7F}, {15.4F, 20}, {25, 20}, {25, 25}, {-5, 25}, {-5, 0}};
    OutlinePolygon polygon = MakePolygon(shape, 30, 25);
    EXPECT_TRUE(SegmentCrossesPolygon(polygon, Vector2f(16, 10), Vector2f(14, 10)));
    // A shared endpoint does not count as a crossing, nor does a parallel edge.
    EXPECT_FALSE(SegmentCrossesPolygon(polygon, Vector2f(0, 0), Vector2f(5, 5)));
    EXPECT_FALSE(SegmentCrossesPolygon(polygon, Vector2f(1, 0), Vector2f(5, 0)));

    auto hasNotch = [&](const OutlinePolygon& reduced)
    {
        for (const OutlinePoint& point : reduced.points)
            if (point.x == notch.x && point.y == notch.y)
                return true;
        return false;
    };
    // One removal: the notch is refused and the next cheapest vertex goes instead. (Further
    // rounds may take the spike away first, after which the notch can go.)
    polygon.ReduceVertices(0.0F);
    EXPECT_EQ(shape.size() - 1, polygon.points.size());
    EXPECT_TRUE(hasNotch(polygon));

    // Without the spike the notch is the vertex that goes.
    const std::vector<Vector2f> open = {{0, 0}, {30, 0}, {30, 10}, {16, 10}, notch, {14, 10}, {0, 10}};
    OutlinePolygon plain = MakePolygon(open, 30, 10);
    plain.ReduceVertices(0.0F);
    EXPECT_FALSE(hasNotch(plain));
}

TEST(OutlinePolygonTest, DegeneratePointsGoIncludingAroundTheEnds)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> in;
        size_t kept;
    } cases[] = {
        {"collinear middle", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 4},
        {"duplicate", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, 4},
        {"first on the closing edge", {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 4},
        {"last on the closing edge", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, 4},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4},
    };
    for (const Case& c : cases)
    {
        OutlinePolygon polygon;
        polygon.SetPoints(c.in);
        RemoveDegeneratePoints(polygon.points);
        EXPECT_EQ(c.kept, polygon.points.size()) << c.name;
    }
}

TEST(OutlinePolygonTest, TrianglesOfTwoContoursShareCornersThatMeet)
{
    // Two squares side by side meeting along x = 10; a hole in a third square stays open.
    std::vector<OutlinePolygon> polygons = {
        MakePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 40, 40),
        MakePolygon({{10, 0}, {20, 0}, {20, 10}, {10, 10}}, 40, 40),
        MakePolygon({{25, 0}, {40, 0}, {40, 15}, {25, 15}}, 40, 40),
        MakePolygon({{30, 5}, {30, 10}, {35, 10}, {35, 5}}, 40, 40, '-'),
    };
    std::vector<Vector2f> vertices;
    std::vector<int> indices;
    ASSERT_TRUE(TriangulateOutlines(polygons, vertices, indices));
    int atTen = 0;
    for (const Vector2f& vertex : vertices)
        atTen += vertex == Vector2f(10, 0) ? 1 : 0;
    EXPECT_EQ(1, atTen);
    Triangulation triangles{vertices, indices};
    EXPECT_NEAR(100.0 + 100.0 + 225.0 - 25.0, triangles.Area(), 1e-3);
    EXPECT_TRUE(triangles.Covers(5, 5));
    EXPECT_TRUE(triangles.Covers(15, 5));
    EXPECT_FALSE(triangles.Covers(32.5F, 7.5F));
    EXPECT_TRUE(triangles.Covers(27, 7.5F));
    for (const Vector2f& vertex : vertices)
    {
        EXPECT_EQ(std::floor(vertex.x), vertex.x);
        EXPECT_EQ(std::floor(vertex.y), vertex.y);
    }

    Rectf bounds;
    ASSERT_TRUE(OutlineBounds(polygons, bounds));
    EXPECT_EQ(Rectf(0, 0, 40, 15), bounds);
    EXPECT_FALSE(OutlineBounds({}, bounds));
}
} // namespace
