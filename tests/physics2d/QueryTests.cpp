// Ray, line, 3D-ray and overlap queries and the circle and box casts against small scenes.
#include <cmath>

#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/CircleCollider2D.h"
#include "Runtime/physics2d/Physics2DQueries.h"
#include "Runtime/physics2d/PolygonCollider2D.h"
#include "tests/physics2d/Physics2DTestSupport.h"

namespace physics2d_test
{
namespace
{
// Puts a few box or polygon colliders into a scene, runs the physics manager's queries over them
// and compares the colliders, points, distances and normals that come back. The colliders come
// first, then a query fills a result array, then the test reads it. Tests reuse one array for
// several calls, and the sizes they expect show that a query replaces the old content instead of
// adding to it. The layer mask below is -1, which has all its bits set, so layers do not filter a
// query unless a test passes another mask.
const int kAllLayers = -1;

class QueryTest : public Physics2DTest
{
protected:
    // The size is the full width and height, not half of it: a unit box at x 5 spans 4.5 to 5.5,
    // which is where the expected distances come from.
    BoxCollider2D* MakeBox(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1, 1))
    {
        BoxCollider2D* box = Add<BoxCollider2D>(MakeObject(name, position));
        box->SetSize(size);
        return box;
    }
    // Dereferenced without a null check, so the base fixture must have the manager up before a
    // test body runs.
    Physics2DManager& Manager() { return *GetPhysics2DManager(); }
};
} // namespace

TEST_F(QueryTest, ARayStartingInsideABoxReportsItFirstOnlyWhileRaysStartInColliders)
{
    // Two units wide around the origin, so it spans -1 to 1 and holds the ray's start at (0.5,
    // 0.25).
    BoxCollider2D* inside = MakeBox("inside", Vector3f(0, 0, 0), Vector2f(2, 2));
    BoxCollider2D* ahead = MakeBox("ahead", Vector3f(5, 0, 0));
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    Manager().RaycastAll(Vector2f(0.5F, 0.25F), Vector2f(1, 0), 10.0F, kAllLayers, -INFINITY, INFINITY, hits);
    ASSERT_EQ(2u, hits.Size());
    EXPECT_EQ(inside, hits[0].collider);
    // These are exact comparisons: a hit at the start has to give back the ray's own origin, not a
    // rounded point on an edge.
    EXPECT_EQ(0.0F, hits[0].fraction);
    EXPECT_EQ(0.0F, hits[0].distance);
    EXPECT_EQ(0.5F, hits[0].point.x);
    EXPECT_EQ(0.25F, hits[0].point.y);
    // No face is crossed at the start, so the normal expected is the ray's direction reversed: (1,
    // 0) gives -1.
    EXPECT_FLOAT_EQ(-1.0F, hits[0].normal.x);
    EXPECT_EQ(ahead, hits[1].collider);
    // The near face is at 5 - 0.5 = 4.5 and the ray starts at 0.5, which leaves 4.
    EXPECT_NEAR(4.0F, hits[1].distance, 1e-4F);
    EXPECT_NEAR(-1.0F, hits[1].normal.x, 1e-5F);

    // With the setting off the box around the start is passed over and the ray goes on to the next
    // one, so the count drops from two to one.
    Settings().SetRaycastsStartInColliders(false);
    Manager().RaycastAll(Vector2f(0.5F, 0.25F), Vector2f(1, 0), 10.0F, kAllLayers, -INFINITY, INFINITY, hits);
    ASSERT_EQ(1u, hits.Size());
    EXPECT_EQ(ahead, hits[0].collider);
}

TEST_F(QueryTest, APolygonOfSeveralPiecesGivesOneHitTheNearest)
{
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(MakeObject("ell"));
    // An L whose inner corner at (1, 1) makes it concave. Box2D polygons are convex, so the
    // collider has to split it.
    const Vector2f l[] = {Vector2f(0, 0), Vector2f(3, 0), Vector2f(3, 1),
                          Vector2f(1, 1), Vector2f(1, 3), Vector2f(0, 3)};
    polygon->GetPolygonForEditing().SetPath(0, l, 6);
    polygon->RefreshShapes();
    // With a single shape, one hit would prove nothing about merging the pieces.
    ASSERT_GE(polygon->GetShapeCount(), 2);
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    // The line runs along y 0.5 through the foot of the L, from x 0 to 3, and may cross more than
    // one piece. The hit kept must be the one on the outer edge at x 0.
    Manager().LinecastAll(Vector2f(-1, 0.5F), Vector2f(5, 0.5F), kAllLayers, -INFINITY, INFINITY, hits);
    ASSERT_EQ(1u, hits.Size());
    EXPECT_NEAR(0.0F, hits[0].point.x, 1e-4F);
}

TEST_F(QueryTest, TheDepthRangeFiltersOnTransformZAndIsSwappedWhenReversed)
{
    // Both boxes cover the origin in x and y, so z alone tells them apart.
    MakeBox("far", Vector3f(0, 0, 5));
    BoxCollider2D* near = MakeBox("near", Vector3f(0, 0, 2));
    DynamicArray<Collider2D*> found(kMemTempAlloc);
    Manager().OverlapPointAll(Vector2f(0, 0), kAllLayers, -1.0F, 1.0F, found);
    EXPECT_EQ(0u, found.Size());
    Manager().OverlapPointAll(Vector2f(0, 0), kAllLayers, -INFINITY, INFINITY, found);
    EXPECT_EQ(2u, found.Size());
    // Read as -3 to 3, the range takes z 2 and leaves out z 5. Without the swap no z could be both
    // above 3 and below -3.
    Manager().OverlapPointAll(Vector2f(0, 0), kAllLayers, 3.0F, -3.0F, found);
    ASSERT_EQ(1u, found.Size());
    EXPECT_EQ(near, found[0]);
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    // The ray passes through both boxes in the plane, so the empty result comes from the depth
    // range.
    Manager().RaycastAll(Vector2f(-5, 0), Vector2f(1, 0), 10.0F, kAllLayers, -1.0F, 1.0F, hits);
    EXPECT_EQ(0u, hits.Size());
    // A layer mask of 0 finds nothing.
    EXPECT_EQ(nullptr, Manager().OverlapPoint(Vector2f(0, 0), 0, -INFINITY, INFINITY));
}

TEST_F(QueryTest, OverlapsComeBackInAscendingZ)
{
    // Made in the order 2, -1, 0, so creation order cannot pass for sorted order. The offsets of
    // 0.2 still leave (0.1, 0.1) inside all three.
    BoxCollider2D* z2 = MakeBox("z2", Vector3f(0, 0, 2));
    BoxCollider2D* zm1 = MakeBox("z-1", Vector3f(0.2F, 0, -1));
    BoxCollider2D* z0 = MakeBox("z0", Vector3f(0, 0.2F, 0));
    DynamicArray<Collider2D*> found(kMemTempAlloc);
    for (int form = 0; form < 3; ++form)
    {
        SCOPED_TRACE(form);
        if (form == 0)
            Manager().OverlapPointAll(Vector2f(0.1F, 0.1F), kAllLayers, -INFINITY, INFINITY, found);
        else if (form == 1)
            Manager().OverlapCircleAll(Vector2f(0.1F, 0.1F), 0.2F, kAllLayers, -INFINITY, INFINITY, found);
        else
            Manager().OverlapAreaAll(Vector2f(0, 0), Vector2f(0.2F, 0.2F), kAllLayers, -INFINITY, INFINITY,
                                     found);
        ASSERT_EQ(3u, found.Size());
        EXPECT_EQ(zm1, found[0]);
        EXPECT_EQ(z0, found[1]);
        EXPECT_EQ(z2, found[2]);
    }
    // The single-result form gives the lowest z, and a circle of radius 0 still finds what
    // contains its centre.
    EXPECT_EQ(zm1, Manager().OverlapCircle(Vector2f(0.1F, 0.1F), 0.0F, kAllLayers, -INFINITY, INFINITY));
    // Degenerate and non-finite areas answer instead of reaching Box2D.
    Manager().OverlapAreaAll(Vector2f(0.1F, 0.1F), Vector2f(0.1F, 0.1F), kAllLayers, -INFINITY, INFINITY,
                             found);
    // Two equal corners act as the point (0.1, 0.1), which all three boxes contain.
    EXPECT_EQ(3u, found.Size());
    Manager().OverlapAreaAll(Vector2f(0, 0), Vector2f(NAN, 1), kAllLayers, -INFINITY, INFINITY, found);
    EXPECT_EQ(0u, found.Size());
}

TEST_F(QueryTest, AnInfiniteRaycastReportsFractionsEqualToDistances)
{
    MakeBox("a", Vector3f(4, 0, 0));
    MakeBox("b", Vector3f(10, 0, 0));
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    // The direction has length 2, yet the distance expected is 3.5, the near face at 4 - 0.5, so
    // the length must not scale the result.
    Manager().RaycastAll(Vector2f(0, 0), Vector2f(2, 0), INFINITY, kAllLayers, -INFINITY, INFINITY, hits);
    ASSERT_EQ(2u, hits.Size());
    for (const RaycastHit2D& hit : hits)
        EXPECT_NEAR(hit.distance, hit.fraction, 1e-2F);
    EXPECT_NEAR(3.5F, hits[0].distance, 1e-3F);
    RaycastHit2D first;
    // Two boxes lie on this ray, but the buffer holds one hit, so the count returned is limited by
    // the capacity.
    EXPECT_EQ(1, Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), INFINITY, kAllLayers, -INFINITY, INFINITY,
                                   &first, 1));
    EXPECT_EQ(0, Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), INFINITY, kAllLayers, -INFINITY, INFINITY,
                                   &first, 0));
}

TEST_F(QueryTest, TriggersCountOnlyWhileRaysHitTriggers)
{
    BoxCollider2D* trigger = MakeBox("trigger", Vector3f(0, 0, 0));
    trigger->SetIsTrigger(true);
    EXPECT_EQ(trigger, Manager().OverlapPoint(Vector2f(0, 0), kAllLayers, -INFINITY, INFINITY));
    // Despite its name this setting also governs overlap queries, as the next call shows.
    Settings().SetRaycastsHitTriggers(false);
    EXPECT_EQ(nullptr, Manager().OverlapPoint(Vector2f(0, 0), kAllLayers, -INFINITY, INFINITY));
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    Manager().LinecastAll(Vector2f(-3, 0), Vector2f(3, 0), kAllLayers, -INFINITY, INFINITY, hits);
    EXPECT_EQ(0u, hits.Size());
}

TEST_F(QueryTest, ThreeDimensionalRaysCrossTheColliderPlanes)
{
    BoxCollider2D* box = MakeBox("box", Vector3f(1, 0, 5));
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    // Parallel to the XY plane: nothing.
    Manager().GetRayIntersectionAll(Vector3f(-5, 0, 5), Vector3f(1, 0, 0), INFINITY, kAllLayers, hits);
    // The ray lies in the box's own plane at z 5 and runs through the box, but it never crosses
    // that plane.
    EXPECT_EQ(0u, hits.Size());
    // Down the z axis through the box at z 5.
    Manager().GetRayIntersectionAll(Vector3f(1, 0, -5), Vector3f(0, 0, 1), INFINITY, kAllLayers, hits);
    ASSERT_EQ(1u, hits.Size());
    EXPECT_EQ(box, hits[0].collider);
    // Measured along the 3D ray, from z -5 to z 5; x and y do not change on the way.
    EXPECT_NEAR(10.0F, hits[0].distance, 1e-4F);
    EXPECT_NEAR(1.0F, hits[0].point.x, 1e-5F);
}

TEST_F(QueryTest, NonFiniteInputsGiveNoHits)
{
    MakeBox("box", Vector3f(0, 0, 0));
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    Manager().LinecastAll(Vector2f(NAN, 0), Vector2f(3, 0), kAllLayers, -INFINITY, INFINITY, hits);
    EXPECT_EQ(0u, hits.Size());
    Manager().RaycastAll(Vector2f(-3, 0), Vector2f(NAN, 0), 5.0F, kAllLayers, -INFINITY, INFINITY, hits);
    EXPECT_EQ(0u, hits.Size());
    // An infinite distance is accepted elsewhere, but NaN must end in an empty result.
    Manager().CircleCastAll(Vector2f(-3, 0), 0.5F, Vector2f(1, 0), NAN, kAllLayers, -INFINITY, INFINITY,
                            hits);
    EXPECT_EQ(0u, hits.Size());
    // A zero-length line still reports what contains its start.
    Manager().LinecastAll(Vector2f(0, 0), Vector2f(0, 0), kAllLayers, -INFINITY, INFINITY, hits);
    ASSERT_EQ(1u, hits.Size());
    // A line without length has no direction to reverse, so the normal stays 0 where a ray
    // starting inside gives -1.
    EXPECT_EQ(0.0F, hits[0].normal.x);
}

TEST_F(QueryTest, ACircleCastTouchesTheBoxFaceAtAQuarterOfTheWay)
{
    // The near face is at 3.5 - 0.5 = 3. A circle of radius 0.5 touches it with its centre at 2.5,
    // a quarter of the cast of 10.
    BoxCollider2D* box = MakeBox("wall", Vector3f(3.5F, 0, 0));
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    Manager().CircleCastAll(Vector2f(0, 0), 0.5F, Vector2f(1, 0), 10.0F, kAllLayers, -INFINITY, INFINITY,
                            hits);
    ASSERT_EQ(1u, hits.Size());
    EXPECT_EQ(box, hits[0].collider);
    EXPECT_NEAR(0.25F, hits[0].fraction, 0.002F);
    // The centroid is the circle's centre at the touch and the point lies on the wall, so the two
    // differ by the radius.
    EXPECT_NEAR(2.5F, hits[0].centroid.x, 0.02F);
    EXPECT_NEAR(0.0F, hits[0].centroid.y, 1e-4F);
    EXPECT_NEAR(3.0F, hits[0].point.x, 0.02F);
    EXPECT_NEAR(-1.0F, hits[0].normal.x, 1e-4F);
    EXPECT_NEAR(0.0F, hits[0].normal.y, 1e-4F);

    // An infinite cast reads its fraction as the distance travelled by the centre.
    Manager().CircleCastAll(Vector2f(0, 0), 0.5F, Vector2f(1, 0), INFINITY, kAllLayers, -INFINITY, INFINITY,
                            hits);
    ASSERT_EQ(1u, hits.Size());
    EXPECT_NEAR(2.5F, hits[0].fraction, 0.02F);
}

TEST_F(QueryTest, ACastStartingInsideABoxDoesNotReportItAndTinyShapesReportNothing)
{
    MakeBox("around", Vector3f(0, 0, 0), Vector2f(2, 2));
    BoxCollider2D* wall = MakeBox("wall", Vector3f(5, 0, 0));
    DynamicArray<RaycastHit2D> hits(kMemTempAlloc);
    Manager().CircleCastAll(Vector2f(0, 0), 0.25F, Vector2f(1, 0), 10.0F, kAllLayers, -INFINITY, INFINITY,
                            hits);
    ASSERT_EQ(1u, hits.Size());
    // The start-inside setting is left alone here, so unlike a ray, a cast leaves out the box it
    // starts in.
    EXPECT_EQ(wall, hits[0].collider);

    Manager().BoxCastAll(Vector2f(2, 3), Vector2f(0.00005F, 1), 0.0F, Vector2f(1, 0), 10.0F, kAllLayers,
                         -INFINITY, INFINITY, hits);
    EXPECT_EQ(0u, hits.Size());
    // The wall's face is straight ahead at 4.5, well within reach, so it is the tiny radius that
    // empties the result.
    Manager().CircleCastAll(Vector2f(2, 0), 0.0001F, Vector2f(1, 0), 10.0F, kAllLayers, -INFINITY, INFINITY,
                            hits);
    EXPECT_EQ(0u, hits.Size());

    // A box cast from above the wall, turned 45 degrees, lands on its top face.
    Manager().BoxCastAll(Vector2f(5, 5), Vector2f(1, 1), 45.0F, Vector2f(0, -1), 10.0F, kAllLayers, -INFINITY,
                         INFINITY, hits);
    ASSERT_EQ(1u, hits.Size());
    EXPECT_EQ(wall, hits[0].collider);
    EXPECT_NEAR(1.0F, hits[0].normal.y, 1e-3F);
    // The wall's top is at 0.5, and a unit box turned 45 degrees reaches half its diagonal,
    // 0.7071, below its centre.
    EXPECT_NEAR(0.5F + 0.7071F, hits[0].centroid.y, 0.03F);
}
} // namespace physics2d_test
