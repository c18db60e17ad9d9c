/*
 * Checks overlap, ray, segment and plane queries, mostly against one box from -1 to 1, with many
 * cases placed exactly on a boundary. Whether touching counts differs between functions, and
 * callers depend on it: the strict box and sphere tests reject contact, while the inclusive box,
 * plane, ray and segment tests accept it. Ray distances are multiples of the direction vector,
 * which need not have unit length. Some cases also fix what happens to an output argument when the
 * query fails.
 */
#include "Runtime/core/geometry/Intersection.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
}

TEST(Intersection, BoxAgainstBoxStrictAndInclusive)
{
    // Both boxes have half size 1, so they touch when the centers are exactly 2 apart on an axis
    // and no axis is further apart. Only that contact separates the two functions.
    const struct
    {
        const char* what;
        Vector3f otherCenter;
        bool strict, inclusive;
    } cases[] = {
        {"overlapping", {1.5f, 0, 0}, true, true},
        {"touching on x", {2, 0, 0}, false, true},
        {"touching on a corner", {2, 2, 2}, false, true},
        {"apart on z", {0, 0, 2.001f}, false, false},
    };
    for (const auto& c : cases)
    {
        const AABB other(c.otherCenter, Vector3f(1, 1, 1));
        EXPECT_EQ(IntersectAABBAABB(kUnitBox, other), c.strict) << c.what;
        EXPECT_EQ(IntersectAABBAABBInclusive(kUnitBox, other), c.inclusive) << c.what;
    }
}

TEST(Intersection, BoxAgainstSphereIsStrict)
{
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(0, 0, 0), 0.1f)));
    // The nearest face is at x = 1, a distance of 1.5, just under the radius of 1.6.
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(2.5f, 0, 0), 1.6f)));
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.0f))); // touches the face
    // The nearest point is (1, 1, 0) on an edge, sqrt(2) = 1.414 away. Testing each axis alone
    // would wrongly report a hit, as each gap is only 1.
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(2, 2, 0), 1.4f)));
}

TEST(Intersection, BoxAgainstPlanes)
{
    // Keeps x <= -1: the box touches it with its face x = -1 from the positive side.
    const Plane touching(Vector3f(-1, 0, 0), -1.0f);
    const Plane behind(Vector3f(0, 1, 0), -1.5f); // keeps y >= 1.5
    // Cuts the box through its middle, so it never rejects it and can fill the slots between the
    // two planes that matter.
    const Plane through(Vector3f(0, 0, 1), 0.0f);
    const Plane planes[6] = {touching, through, through, through, through, behind};

    // A box is rejected only when its furthest point along the normal is behind the plane. Here
    // that point has distance 1 - 1 = 0 and is kept; for justBeyond it is -0.001.
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, &touching, 1));
    const Plane justBeyond(Vector3f(-1, 0, 0), -1.001f);
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, &justBeyond, 1));
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, &behind, 1));
    // Without planes nothing can reject the box, and a null array is accepted when the count is 0.
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, nullptr, 0));
    EXPECT_FALSE(IntersectAABBFrustumFull(kUnitBox, planes));
    EXPECT_TRUE(IntersectAABBPlaneMask(kUnitBox, planes, 0x1F)); // plane 5 left out
    // Bits 0 and 5 select touching and behind; the second one rejects the box.
    EXPECT_FALSE(IntersectAABBPlaneMask(kUnitBox, planes, 0x21));
    EXPECT_FALSE(IntersectAABBPlaneArray(planes, 6, kUnitBox));
    // The count of 5 stops just before the only plane that rejects the box.
    EXPECT_TRUE(IntersectAABBPlaneArray(planes, 5, kUnitBox));
    EXPECT_TRUE(IntersectAABBPlaneArray(planes, 0, kUnitBox));
}

TEST(Intersection, DistanceOutsidePlanes)
{
    const Plane planes[3] = {Plane(Vector3f(1, 0, 0), 0.0f), Plane(Vector3f(0, 1, 0), 0.0f),
                             Plane(Vector3f(0, 0, 1), 0.0f)};
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(1, 2, 3), planes, 3), 0.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-2, 2, 3), planes, 3), 2.0f);
    // Behind two planes, by 1 and by 3: the largest of the two signed distances (-1), negated.
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-1, 2, -3), planes, 3), 1.0f);
    // A count of zero or less gives 0, even though the point is behind all three planes.
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-1, -1, -1), planes, 0), 0.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-1, -1, -1), planes, -2), 0.0f);
}

TEST(Intersection, RayAndSegmentAgainstPlane)
{
    const Plane floor(Vector3f(0, 1, 0), 1.0f); // y = -1
    float t = 0;
    // The ray falls 4 units from y = 3 to y = -1 at 2 units per step of t, so t is 2 and not the
    // distance 4.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 3, 0), Vector3f(0, -2, 0)), floor, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 3, 0), Vector3f(0, 2, 0)), floor, t));
    EXPECT_FLOAT_EQ(t, -2.0f); // written even though the plane is behind
    // A marker value: a parallel ray must leave t untouched, unlike the plane behind the ray
    // above.
    t = 123;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 3, 0), Vector3f(1, 0, 0)), floor, t));
    EXPECT_EQ(t, 123.0f);

    Vector3f p;
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 1, 0), Vector3f(1, -3, 0), floor, p));
    EXPECT_EQ(p, Vector3f(1, -1, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(1, 1, 0), Vector3f(1, 0, 0), floor, p));   // t > 1
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(1, -2, 0), Vector3f(1, -3, 0), floor, p)); // t < 0
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(5, 0, 0), floor, p));   // parallel
}

TEST(Intersection, RayAgainstBox)
{
    // tNear and tFar are where the ray's line enters and leaves the box. From inside, tNear is
    // negative and is not clamped to 0: starting at x = 0.5, the face x = -1 lies at t = -1.5. A
    // ray running within a face still hits.
    const struct
    {
        const char* what;
        Ray ray;
        bool hit;
        float tNear, tFar;
    } cases[] = {
        {"from outside", Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), true, 4, 6},
        {"half-length direction", Ray(Vector3f(-5, 0, 0), Vector3f(2, 0, 0)), true, 2, 3},
        {"from inside", Ray(Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)), true, -1.5f, 0.5f},
        {"pointing away", Ray(Vector3f(-5, 0, 0), Vector3f(-1, 0, 0)), false, 0, 0},
        {"passing beside", Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), false, 0, 0},
        {"diagonal", Ray(Vector3f(-2, -2, 0), Vector3f(1, 1, 0)), true, 1, 3},
        {"along a face", Ray(Vector3f(-5, 1, 0), Vector3f(1, 0, 0)), true, 4, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        float tNear = 99, tFar = 99;
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox, tNear, tFar), c.hit);
        // The table holds no meaningful distances for a miss, so the outputs are not compared
        // then.
        if (!c.hit)
            continue;
        EXPECT_FLOAT_EQ(tNear, c.tNear);
        EXPECT_FLOAT_EQ(tFar, c.tFar);
        float nearOnly = 99;
        EXPECT_TRUE(IntersectRayAABBNear(c.ray, kUnitBox, nearOnly));
        EXPECT_EQ(nearOnly, tNear);
    }
}

TEST(Intersection, RayAgainstTriangleIsTwoSided)
{
    // A right triangle in the plane z = 0 whose long side is x + y = 2. The point (1.5, 1.5) has
    // the sum 3 and lies outside, though both coordinates are within 0..2.
    const Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    const struct
    {
        const char* what;
        Ray ray;
        bool hit;
        float t;
    } cases[] = {
        {"front", Ray(Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, -1)), true, 3},
        {"back", Ray(Vector3f(0.5f, 0.5f, -3), Vector3f(0, 0, 2)), true, 1.5f},
        {"in the plane", Ray(Vector3f(-1, 0.5f, 0), Vector3f(1, 0, 0)), false, 0},
        {"beside the hypotenuse", Ray(Vector3f(1.5f, 1.5f, 3), Vector3f(0, 0, -1)), false, 0},
        {"behind the origin", Ray(Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, 1)), false, 0},
    };
    for (const auto& k : cases)
    {
        float t = -7;
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c, t), k.hit) << k.what;
        EXPECT_EQ(IntersectRayTriangleAny(k.ray, a, b, c), k.hit) << k.what;
        if (k.hit)
        {
            EXPECT_FLOAT_EQ(t, k.t) << k.what;
        }
    }
    // The legs are 3 and 4 long and meet at a right angle: 3 * 4 / 2 = 6.
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(1, 1, 1), Vector3f(4, 1, 1), Vector3f(1, 5, 1)), 6.0f);
}

TEST(Intersection, SegmentBoxOverlapsAnyTouchingCounts)
{
    const AABB boxes[2] = {AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)),
                           AABB(Vector3f(0, 5, 0), Vector3f(1, 1, 1))};
    // Ends at y = 4, exactly on the lower face of the second box, which spans 4..6. With a count
    // of 1 only the first box is looked at, and the answer turns false.
    const RaycastSegment touching = {0, {0, 3, 0}, {0, 4, 0}};
    const RaycastSegment missing = {0, {3, 0, 0}, {5, 2, 0}};
    // Runs towards negative x, so it meets the upper x face of the first box before the lower one.
    const RaycastSegment reversed = {0, {12, 0, 0}, {8, 0, 0}};
    EXPECT_TRUE(SegmentBoxOverlapsAny(touching, boxes, 2));
    EXPECT_FALSE(SegmentBoxOverlapsAny(touching, boxes, 1));
    EXPECT_FALSE(SegmentBoxOverlapsAny(missing, boxes, 2));
    EXPECT_TRUE(SegmentBoxOverlapsAny(reversed, boxes, 2));
}
