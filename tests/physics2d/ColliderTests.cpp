// The collider base and the four shape kinds: what each builds from its geometry and transform,
// the error states, bounds, and the degenerate inputs that this host's Box2D would abort on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/CircleCollider2D.h"
#include "Runtime/physics2d/EdgeCollider2D.h"
#include "Runtime/physics2d/Polygon2D.h"
#include "Runtime/physics2d/PolygonCollider2D.h"
#include "Runtime/physics2d/PolygonShapes2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics2d/Physics2DTestSupport.h"

using namespace physics2d_test;

namespace
{
// Measures colliders through the Box2D fixtures they built, so the tests check what the physics
// engine holds and not only what the component reports.
class ColliderTest : public Physics2DTest
{
protected:
    // The area the collider's fixtures cover, from Box2D's own mass data (density 1).
    static float CoveredArea(const Collider2D& collider)
    {
        // With density 1 the mass of a fixture equals its area. Overlapping fixtures are counted
        // twice and gaps not at all, so a sum that matches the outline's area speaks against both.
        float area = 0.0F;
        for (b2Fixture* fixture : collider.GetFixtures())
        {
            b2MassData data;
            fixture->GetShape()->ComputeMass(&data, 1.0F);
            area += data.mass;
        }
        return area;
    }
    // TestPoint applies the body's transform, so x and y are world coordinates. They match the
    // path's own coordinates only while the object sits unrotated and unscaled at the origin.
    static bool AnyFixtureContains(const Collider2D& collider, float x, float y)
    {
        for (b2Fixture* fixture : collider.GetFixtures())
            if (fixture->TestPoint(b2Vec2(x, y)))
                return true;
        return false;
    }
};

// Counter-clockwise outline with one reflex corner at (1, 1). Its area is 3: a 2 by 1 foot plus a
// 1 by 1 upright.
std::vector<Vector2f> LShape()
{
    return {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 2)};
}
} // namespace

TEST_F(ColliderTest, BoxFollowsScaleAndFailsOnACollapsedAxis)
{
    // A negative scale flips the corner order, yet the box must still build and cover 2.0 * 1.0 =
    // 2.
    Velto::GameObject* mirrored =
        MakeObject("Mirrored", Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1.0F, -1.0F, 1.0F));
    BoxCollider2D* box = Add<BoxCollider2D>(mirrored);
    box->SetSize(Vector2f(2.0F, 1.0F));
    EXPECT_EQ(1, box->GetShapeCount());
    EXPECT_EQ(0, box->GetErrorState());
    EXPECT_NEAR(2.0F, CoveredArea(*box), 1e-5F);

    // A zero x scale squeezes the box to no width, which leaves no polygon to build: no shape and
    // error state 1.
    Velto::GameObject* flat =
        MakeObject("Flat", Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(0.0F, 1.0F, 1.0F));
    BoxCollider2D* collapsed = Add<BoxCollider2D>(flat);
    EXPECT_EQ(0, collapsed->GetShapeCount());
    EXPECT_EQ(1, collapsed->GetErrorState());
    // Fixing the geometry rebuilds and clears the error.
    flat->GetTransform()->SetLocalScale(Vector3f(1.0F, 1.0F, 1.0F));
    EXPECT_EQ(1, collapsed->GetShapeCount());
    EXPECT_EQ(0, collapsed->GetErrorState());

    // A size too small to weld is refused, never handed to Box2D.
    collapsed->SetSize(Vector2f(0.0001F, 0.0001F));
    EXPECT_EQ(0, collapsed->GetShapeCount());
    EXPECT_EQ(1, collapsed->GetErrorState());
    // NaN makes every ordered comparison false, so a plain "smaller than the minimum" test would
    // let it through. It has to end in the error state too.
    collapsed->SetSize(Vector2f(NAN, 1.0F));
    EXPECT_EQ(1, collapsed->GetErrorState());
}

TEST_F(ColliderTest, BoundsLeaveTheSkinOut)
{
    // The z of 2 must reappear in the bounds' centre, although the shape is flat and has a z
    // extent of exactly 0.
    Velto::GameObject* object = MakeObject("Box", Vector3f(0.0F, 0.0F, 2.0F));
    BoxCollider2D* box = Add<BoxCollider2D>(object);
    const AABB bounds = box->GetBounds();
    // Box2D polygons carry a thin skin around their edges. The tolerance of 1e-6 is tight enough
    // to fail if that skin were added to the half size of 0.5.
    EXPECT_NEAR(0.5F, bounds.m_Extent.x, 1e-6F);
    EXPECT_NEAR(0.5F, bounds.m_Extent.y, 1e-6F);
    EXPECT_EQ(0.0F, bounds.m_Extent.z);
    EXPECT_EQ(2.0F, bounds.m_Center.z);
    EXPECT_TRUE(box->OverlapPoint(Vector2f(0.4F, -0.4F)));
    EXPECT_FALSE(box->OverlapPoint(Vector2f(0.6F, 0.0F)));
    // Disabling removes the shape: the bounds shrink to zero extent, and even the box's own centre
    // no longer counts as a hit.
    box->SetEnabled(false);
    EXPECT_EQ(0.0F, box->GetBounds().m_Extent.x);
    EXPECT_FALSE(box->OverlapPoint(Vector2f(0.0F, 0.0F)));
}

TEST_F(ColliderTest, CircleTakesTheLargerScaleAxis)
{
    // The factor is the larger magnitude with its sign dropped: of 3 and -4 it is 4, so the
    // starting radius of 0.5 becomes 2.0. Using x would give 1.5.
    Velto::GameObject* object =
        MakeObject("Circle", Vector3f(1, 1, 0), Quaternionf::identity(), Vector3f(3.0F, -4.0F, 1.0F));
    CircleCollider2D* circle = Add<CircleCollider2D>(object);
    ASSERT_EQ(1, circle->GetShapeCount());
    EXPECT_FLOAT_EQ(2.0F, circle->GetFixtures()[0]->GetShape()->m_radius);

    // A disabled circle stores its radius and builds nothing.
    circle->SetEnabled(false);
    circle->SetRadius(0.0F);
    // A radius of zero is raised to 0.0001 as it is stored, so the getter returns the raised value
    // and not the 0 passed in.
    EXPECT_FLOAT_EQ(0.0001F, circle->GetRadius());
    EXPECT_EQ(0, circle->GetShapeCount());
}

TEST_F(ColliderTest, EdgeDropsClosePointsAndRefusesDegenerateOnes)
{
    Velto::GameObject* object = MakeObject("Edge");
    EdgeCollider2D* edge = Add<EdgeCollider2D>(object);
    // A freshly added edge collider already has a usable line, so it builds one shape before any
    // points are set.
    EXPECT_EQ(1, edge->GetShapeCount());

    // The second point lies only 0.001 from the first and is dropped, which leaves a single
    // segment from x = 0 to x = 1.
    const Vector2f points[] = {Vector2f(0, 0), Vector2f(0.001F, 0), Vector2f(1, 0)};
    ASSERT_TRUE(edge->SetPoints(points, 3));
    EXPECT_EQ(0, edge->GetErrorState());
    EXPECT_EQ(1, edge->GetShapeCount());
    EXPECT_EQ(1u, edge->GetFixtures().Size());
    const b2EdgeShape* segment = static_cast<const b2EdgeShape*>(edge->GetFixtures()[0]->GetShape());
    EXPECT_EQ(0.0F, segment->m_vertex1.x);
    EXPECT_EQ(1.0F, segment->m_vertex2.x);
    // A one-sided Box2D edge collides only on the side its normal faces. The flag must stay false
    // for bodies to be stopped from both directions.
    EXPECT_FALSE(segment->m_oneSided);

    const Vector2f same[] = {Vector2f(2, 2), Vector2f(2, 2)};
    // The return value and the error state answer different questions. SetPoints returns true
    // because two points were accepted, while error state 1 reports that the coinciding points
    // leave no segment to build.
    ASSERT_TRUE(edge->SetPoints(same, 2));
    EXPECT_EQ(1, edge->GetErrorState());
    EXPECT_EQ(0, edge->GetShapeCount());

    const Vector2f one[] = {Vector2f(0, 0)};
    // Fewer than two points are refused outright, and the two points set before stay in place.
    EXPECT_FALSE(edge->SetPoints(one, 1));
    EXPECT_EQ(2, edge->GetPointCount());

    const Vector2f far[] = {Vector2f(0, 0), Vector2f(NAN, 1)};
    ASSERT_TRUE(edge->SetPoints(far, 2));
    EXPECT_EQ(1, edge->GetErrorState());

    // A line of several segments is one shape with the bounds of the whole line.
    const Vector2f line[] = {Vector2f(-2, 0), Vector2f(0, 1), Vector2f(2, 0)};
    ASSERT_TRUE(edge->SetPoints(line, 3));
    EXPECT_EQ(1, edge->GetShapeCount());
    // The shape count and the fixture count differ here: three points give two segments, each with
    // its own fixture, inside one collider shape.
    EXPECT_EQ(2u, edge->GetFixtures().Size());
    const AABB bounds = edge->GetBounds();
    EXPECT_NEAR(2.0F, bounds.m_Extent.x, 1e-5F);
    // The line's y runs from 0 to 1, so the half height is 0.5. Bounds of a single segment would
    // have the right height but only half the width.
    EXPECT_NEAR(0.5F, bounds.m_Extent.y, 1e-5F);
}

// A body falling onto an edge is stopped from either side.
TEST_F(ColliderTest, EdgesAreTwoSided)
{
    Velto::GameObject* ground = MakeObject("Ground");
    EdgeCollider2D* edge = Add<EdgeCollider2D>(ground);
    const Vector2f points[] = {Vector2f(-5, 0), Vector2f(5, 0)};
    edge->SetPoints(points, 2);
    for (float sign : {1.0F, -1.0F})
    {
        // The ball starts 2 units above the line in the first pass and 2 below in the second. The
        // first ball is not removed, but it rests on the other side of the line.
        Velto::GameObject* ball = MakeObject("Ball", Vector3f(0.0F, 2.0F * sign, 0.0F));
        Rigidbody2D* body = Add<Rigidbody2D>(ball);
        Add<CircleCollider2D>(ball);
        // A scale of -1 reverses gravity for this body, so the lower ball is pulled up against the
        // line's underside.
        body->SetGravityScale(sign);
        Step(150);
        // At rest the ball's centre is one radius, 0.5, from the line. The tolerance leaves room
        // for the solver's contact slop.
        EXPECT_NEAR(0.5F * sign, body->GetPosition().y, 0.05F) << sign;
    }
}

TEST_F(ColliderTest, PrimitivePathAndItsRefusals)
{
    DynamicArray<Vector2f> path(kMemTempAlloc);
    PolygonCollider2D::MakePrimitivePath(3, Vector2f(1, 1), Vector2f(0, 0), path);
    ASSERT_EQ(3u, path.Size());
    // The path starts at the top and goes clockwise in steps of 360 / 3 = 120 degrees, which puts
    // the second point at (sin 120, cos 120) = (0.866, -0.5).
    const Vector2f expected[] = {Vector2f(0, 1), Vector2f(0.866F, -0.5F), Vector2f(-0.866F, -0.5F)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(expected[i].x, path[i].x, 1e-3F) << i;
        EXPECT_NEAR(expected[i].y, path[i].y, 1e-3F) << i;
    }

    Velto::GameObject* object = MakeObject("Polygon");
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(object);
    // The default path is a five-sided one, and being convex it fits in a single shape.
    EXPECT_EQ(5, polygon->GetPolygon().GetPath(0).Size());
    EXPECT_EQ(1, polygon->GetShapeCount());
    // The capture has to exist before the refused calls, since it is searched for the messages
    // they log.
    LogCapture log;
    EXPECT_FALSE(polygon->CreatePrimitive(2, Vector2f(1, 1), Vector2f(0, 0)));
    EXPECT_FALSE(polygon->CreatePrimitive(4, Vector2f(1, 0), Vector2f(0, 0)));
    EXPECT_TRUE(log.Contains("Cannot create a 2D polygon primitive collider with less than two sides."));
    EXPECT_TRUE(log.Contains(
        "Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero."));
    EXPECT_TRUE(polygon->CreatePrimitive(3, Vector2f(1, 1), Vector2f(0, 0)));
    // A regular triangle inscribed in a circle of radius 1 has the area 3 * sqrt(3) / 4, about
    // 1.299.
    EXPECT_NEAR(0.75F * std::sqrt(3.0F), CoveredArea(*polygon), 1e-4F);
}

TEST_F(ColliderTest, ConcaveAndHoledPathsDecomposeIntoConvexPieces)
{
    Velto::GameObject* object = MakeObject("L");
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(object);
    const std::vector<Vector2f> l = LShape();
    polygon->GetPolygonForEditing().SetPath(0, l.data(), int(l.size()));
    polygon->RefreshShapes();
    // Box2D polygons are convex, so an outline with a reflex corner needs at least two of them.
    EXPECT_GE(polygon->GetShapeCount(), 2);
    EXPECT_EQ(0, polygon->GetErrorState());
    EXPECT_NEAR(3.0F, CoveredArea(*polygon), 1e-4F);
    EXPECT_TRUE(AnyFixtureContains(*polygon, 0.5F, 1.5F));
    // This point lies in the notch of the L. A convex hull around the whole outline would cover
    // it, so the check tells a real decomposition from a hull.
    EXPECT_FALSE(AnyFixtureContains(*polygon, 1.5F, 1.5F));
    for (b2Fixture* fixture : polygon->GetFixtures())
        EXPECT_LE(static_cast<const b2PolygonShape*>(fixture->GetShape())->m_count, 8);

    // A square with a square hole: odd winding leaves the hole out.
    const Vector2f outer[] = {Vector2f(-2, -2), Vector2f(2, -2), Vector2f(2, 2), Vector2f(-2, 2)};
    // The hole runs counter-clockwise like the outer square. A nonzero winding rule would
    // therefore fill it; under the odd rule its inside has winding 2 and stays empty, leaving 16 -
    // 4 = 12.
    const Vector2f hole[] = {Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)};
    // The count is raised first so that path index 1 exists when the hole is set.
    polygon->GetPolygonForEditing().SetPathCount(2);
    polygon->GetPolygonForEditing().SetPath(0, outer, 4);
    polygon->GetPolygonForEditing().SetPath(1, hole, 4);
    polygon->RefreshShapes();
    EXPECT_NEAR(12.0F, CoveredArea(*polygon), 1e-4F);
    EXPECT_FALSE(AnyFixtureContains(*polygon, 0.0F, 0.0F));
    EXPECT_TRUE(AnyFixtureContains(*polygon, 1.5F, 0.0F));
}

TEST_F(ColliderTest, FarAwayOrEmptyPaths)
{
    Velto::GameObject* object = MakeObject("Far");
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(object);
    // The third point is finite but two million units out, so a check for NaN and infinity alone
    // would not catch it.
    const Vector2f far[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2000000.0F, 1)};
    polygon->GetPolygonForEditing().SetPath(0, far, 3);
    polygon->RefreshShapes();
    EXPECT_EQ(1, polygon->GetErrorState());
    EXPECT_EQ(0, polygon->GetShapeCount());

    // Fewer than three points in the first path: nothing, and no error.
    polygon->GetPolygonForEditing().SetPath(0, far, 2);
    polygon->RefreshShapes();
    // The error left by the previous path must be cleared, not merely left unset.
    EXPECT_EQ(0, polygon->GetErrorState());
    EXPECT_EQ(0, polygon->GetShapeCount());

    // Collinear and needle-thin outlines are refused piece by piece, never passed to Box2D.
    const Vector2f line[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(3, 0)};
    polygon->GetPolygonForEditing().SetPath(0, line, 4);
    polygon->RefreshShapes();
    // Four distinct points pass the minimum count, so unlike the two-point path this is an error:
    // the outline encloses no area.
    EXPECT_EQ(1, polygon->GetErrorState());
    const Vector2f sliver[] = {Vector2f(0, 0), Vector2f(10, 0), Vector2f(5, 0.00000001F)};
    polygon->GetPolygonForEditing().SetPath(0, sliver, 3);
    polygon->RefreshShapes();
    EXPECT_EQ(1, polygon->GetErrorState());
}

// The checks that stand between collider geometry and Box2D's aborting polygon set-up.
TEST(PolygonValidation, RefusesWhatBox2DWouldAbortOn)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        bool valid;
    };
    // The last case is valid although concave: (1, 0.5) lies inside the triangle of the other
    // three points, so the hull handed on has three vertices. The "no area" triangle covers only
    // about 5e-8.
    const Case cases[] = {
        {"triangle", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)}, true},
        {"two points", {Vector2f(0, 0), Vector2f(1, 0)}, false},
        {"nine points", std::vector<Vector2f>(9, Vector2f(0, 0)), false},
        {"welded", {Vector2f(0, 0), Vector2f(0.01F, 0), Vector2f(0, 0.01F)}, false},
        {"collinear", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0)}, false},
        {"no area", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0.5F, 0.0000001F)}, false},
        {"not finite", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(NAN, 1)}, false},
        {"infinite", {Vector2f(0, 0), Vector2f(INFINITY, 0), Vector2f(0, 1)}, false},
        {"concave quad", {Vector2f(0, 0), Vector2f(2, 0), Vector2f(1, 0.5F), Vector2f(1, 2)}, true},
    };
    for (const Case& c : cases)
    {
        // Eight entries are enough, as a polygon of more points is refused.
        Vector2f hull[8];
        int count = 0;
        EXPECT_EQ(c.valid, IsValidPolygon2D(c.points.data(), int(c.points.size()), hull, &count)) << c.name;
        if (c.valid)
        {
            b2PolygonShape shape;
            // Set is reached only for accepted input, because bad input could abort the whole test
            // run. The cast relies on Vector2f and b2Vec2 both being two consecutive floats.
            shape.Set(reinterpret_cast<const b2Vec2*>(hull), count);
            // An equal count shows that Box2D found nothing further to weld or drop from the hull.
            EXPECT_EQ(count, shape.m_count) << c.name;
        }
    }
}

namespace
{
// Even-odd inside test against the original path.
bool InsideOddWinding(const std::vector<Vector2f>& path, float x, float y)
{
    bool inside = false;
    // Starting j at the last point closes the path. Each edge crossed by a ray towards +x flips
    // the result, so the centre of a pentagram, with two crossings, counts as outside.
    for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++)
    {
        const Vector2f& a = path[i];
        const Vector2f& b = path[j];
        // Comparing both ends with the same strict test counts a shared vertex once and skips
        // horizontal edges, so the division by b.y - a.y cannot be by zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool InsideConvex(const std::vector<Vector2f>& piece, float x, float y)
{
    for (size_t i = 0; i < piece.size(); ++i)
    {
        const Vector2f& a = piece[i];
        const Vector2f& b = piece[(i + 1) % piece.size()];
        // A negative cross product puts the point to the right of an edge, which is outside for a
        // counter-clockwise piece. Points exactly on an edge count as inside, so one on a seam
        // would belong to both neighbours.
        if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0.0F)
            return false;
    }
    return true;
}

// Shoelace sum, positive for counter-clockwise order and negative for clockwise. Doubles keep
// rounding small over thousands of points.
double Area(const std::vector<Vector2f>& polygon)
{
    double area = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2f& a = polygon[i];
        const Vector2f& b = polygon[(i + 1) % polygon.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return area * 0.5;
}
} // namespace

// Long and self-crossing paths: the pieces are convex, of at most eight vertices, cover exactly
// what the odd winding rule fills (each sample point inside the path lies in one piece, each
// outside in none), and add up to the outline's area.
TEST(PolygonDecomposition, PiecesCoverLongAndSelfCrossingPathsExactlyOnce)
{
    struct Case
    {
        const char* name;
        int points;
        int stride; // 1: a star of alternating radii; else every vertex joined to the stride-th next
    };
    // 97 shares no factor with 200, nor 2 with 5, so stepping by the stride visits each vertex
    // once before closing. The pentagram's order is 0, 2, 4, 1, 3.
    for (const Case& c : {Case{"star 2000", 2000, 1}, Case{"crossing 200", 200, 97}, Case{"pentagram", 5, 2}})
    {
        SCOPED_TRACE(c.name);
        std::vector<Vector2f> path;
        for (int i = 0; i < c.points; ++i)
        {
            const int k = c.stride == 1 ? i : (i * c.stride) % c.points;
            const double angle = 2.0 * M_PI * double(k) / double(c.points);
            const double radius = c.stride == 1 && i % 2 == 1 ? 7.0 : 10.0;
            path.push_back(Vector2f(float(radius * std::cos(angle)), float(radius * std::sin(angle))));
        }
        std::vector<std::vector<Vector2f>> pieces;
        ASSERT_TRUE(DecomposeContours2D({path}, pieces));
        ASSERT_FALSE(pieces.empty());
        double area = 0.0;
        std::vector<std::pair<Vector2f, Vector2f>> bounds;
        for (const std::vector<Vector2f>& piece : pieces)
        {
            Vector2f lo = piece[0], hi = piece[0];
            for (const Vector2f& p : piece)
            {
                lo = Vector2f(std::min(lo.x, p.x), std::min(lo.y, p.y));
                hi = Vector2f(std::max(hi.x, p.x), std::max(hi.y, p.y));
            }
            bounds.emplace_back(lo, hi);
            EXPECT_GE(piece.size(), 3u);
            EXPECT_LE(piece.size(), size_t(kMaxPolygonVertices2D));
            // Besides ruling out negative areas, this checks the counter-clockwise order that
            // InsideConvex depends on.
            EXPECT_GE(Area(piece), 0.0);
            area += Area(piece);
        }
        // Only the star is compared by area. On a self-crossing path the shoelace sum counts
        // regions by winding, the pentagram's centre twice, whereas the odd rule leaves that
        // centre empty.
        if (c.stride == 1)
        {
            EXPECT_NEAR(area, Area(path), 1e-3 * Area(path));
        }
        int wrong = 0, inside = 0;
        for (int sx = 0; sx < 120; ++sx)
        {
            for (int sy = 0; sy < 120; ++sy)
            {
                // The grid spans -10.5 to 10.5, just beyond the radius of 10, in steps of 0.175.
                // The uneven offsets 0.37 and 0.61 keep samples off the axes and symmetry lines,
                // where seams would be counted twice.
                const float x = -10.5F + 21.0F * (float(sx) + 0.37F) / 120.0F;
                const float y = -10.5F + 21.0F * (float(sy) + 0.61F) / 120.0F;
                int covering = 0;
                // The bounding box test only saves time: a point outside a piece's box cannot be
                // inside the piece.
                for (size_t k = 0; k < pieces.size(); ++k)
                    if (x >= bounds[k].first.x && x <= bounds[k].second.x && y >= bounds[k].first.y &&
                        y <= bounds[k].second.y)
                        covering += InsideConvex(pieces[k], x, y) ? 1 : 0;
                const bool expected = InsideOddWinding(path, x, y);
                inside += expected ? 1 : 0;
                // A gap gives 0 where 1 is expected, an overlap gives 2, and a piece spilling
                // outside gives 1 where 0 is expected, so one comparison catches all three.
                if (covering != (expected ? 1 : 0))
                    ++wrong;
            }
        }
        // Guards against an empty success: if the path enclosed nothing, no sample would ever be
        // wrong.
        EXPECT_GT(inside, 1000);
        EXPECT_EQ(wrong, 0);
    }
}

// Counts beyond what a polygon holds are refused with an error and change nothing.
TEST(PolygonLimits, PathAndPointCountsBeyondTheLimitsAreRefused)
{
    Polygon2D polygon;
    LogCapture log;
    polygon.SetPathCount(2147483647);
    EXPECT_TRUE(log.Contains("A polygon holds at most 65536 paths.")) << log.Text();
    // A new polygon starts with one path, and the refused call leaves it alone.
    EXPECT_EQ(polygon.GetPathCount(), 1);
    // The limit is inclusive, so exactly the maximum is accepted.
    polygon.SetPathCount(Polygon2D::kMaxPathCount);
    EXPECT_EQ(polygon.GetPathCount(), Polygon2D::kMaxPathCount);
    polygon.SetPathCount(2);
    // 1048576 - 3 points plus the square's 4 make 1048577, one over the limit. Dropping one point,
    // as the last call does, lands exactly on it.
    const std::vector<Vector2f> many(size_t(Polygon2D::kMaxTotalPointCount) - 3, Vector2f(0, 0));
    // The square's four points and these would be one too many.
    polygon.SetPath(1, many.data(), int(many.size()));
    EXPECT_TRUE(log.Contains("A polygon holds at most 1048576 points.")) << log.Text();
    EXPECT_EQ(polygon.GetTotalPointCount(), 4);
    polygon.SetPath(1, many.data(), int(many.size()) - 1);
    EXPECT_EQ(polygon.GetTotalPointCount(), Polygon2D::kMaxTotalPointCount);
}
