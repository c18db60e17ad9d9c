#include "Runtime/core/geometry/Frustum.h"

#include <cmath>
#include <gtest/gtest.h>

#include "Runtime/core/geometry/PolygonClipping.h"
#include "Runtime/core/math/Matrix4x4.h"

namespace
{
void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

const Vector3f kCubeCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}
} // namespace

TEST(Frustum, CornersOfTheIdentityAreTheDeviceCube)
{
    Vector3f c[8];
    ComputeFrustumCorners(Identity(), c);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], kCubeCorners[i]) << "corner " << i;
}

TEST(Frustum, CornersOfAPerspectiveAreItsNearAndFarFaces)
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    Vector3f c[8];
    ComputeFrustumCorners(inverse, c);
    // The camera looks along -z; at 90 degrees the half size equals the distance.
    for (int i = 0; i < 4; ++i)
    {
        ExpectVectorNear(c[i], Vector3f(kCubeCorners[i].x, kCubeCorners[i].y, -1), 1e-4f);
        ExpectVectorNear(c[i + 4], Vector3f(10 * kCubeCorners[i].x, 10 * kCubeCorners[i].y, -10), 1e-3f);
    }
}

TEST(Frustum, CornerWithZeroWBecomesOrigin)
{
    Matrix4x4f m = Identity();
    m.Get(3, 3) = 0.0f;
    m.Get(3, 0) = 1.0f; // w = x, which is -1 or 1 on the cube
    Vector3f c[8];
    ComputeFrustumCorners(m, c);
    EXPECT_EQ(c[0], Vector3f(1, 1, 1)); // (-1,-1,-1) / -1
    m.Get(3, 0) = 0.0f;                 // w = 0 everywhere
    ComputeFrustumCorners(m, c);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], Vector3f(0, 0, 0));
}

TEST(Frustum, SliceAndSpotPyramid)
{
    Vector3f slice[8];
    SliceFrustumCorners(kCubeCorners, 0.25f, 0.5f, slice);
    for (int i = 0; i < 4; ++i)
    {
        ExpectVectorNear(slice[i], Vector3f(kCubeCorners[i].x, kCubeCorners[i].y, -0.5f));
        ExpectVectorNear(slice[i + 4], Vector3f(kCubeCorners[i].x, kCubeCorners[i].y, 0.0f));
    }
    Vector3f inPlace[8];
    std::copy(kCubeCorners, kCubeCorners + 8, inPlace);
    SliceFrustumCorners(inPlace, 0.0f, 1.0f, inPlace);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(inPlace[i], kCubeCorners[i]);

    Matrix4x4f m = Identity();
    m.Get(0, 3) = 1.0f; // apex at (1, 0, 0)
    Vector3f pyramid[5];
    ComputeSpotPyramid(4.0f, 2.0f, m, pyramid);
    const Vector3f expected[5] = {{1, 0, 0}, {-1, -2, 4}, {3, -2, 4}, {3, 2, 4}, {-1, 2, 4}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pyramid[i], expected[i]) << "point " << i;
}

TEST(PolygonClipping, ClipPolygonByPlane)
{
    const Vector3f triangle[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const struct
    {
        const char* what;
        Plane plane;
        int emitted, cuts;
    } cases[] = {
        {"all inside", Plane(Vector3f(0, 0, 1), 1.0f), 3, 0},
        {"all outside", Plane(Vector3f(0, 0, 1), -1.0f), 0, 0},
        {"one vertex cut off", Plane(Vector3f(-1, 0, 0), 1.0f), 4, 2}, // keeps x <= 1
        {"two vertices cut off", Plane(Vector3f(1, 0, 0), -1.0f), 3, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector3f out[6], cuts[6];
        uint8_t count = 99;
        int cutCount = 0;
        EXPECT_EQ(ClipPolygonByPlane(3, triangle, c.plane, out, count, cutCount, cuts), c.emitted > 0);
        EXPECT_EQ(count, c.emitted);
        EXPECT_EQ(cutCount, c.cuts);
        for (int i = 0; i < count; ++i)
            EXPECT_GE(c.plane.GetDistanceToPoint(out[i]), -1e-6f);
        for (int i = 0; i < cutCount; ++i)
            EXPECT_NEAR(c.plane.GetDistanceToPoint(cuts[i]), 0.0f, 1e-6f);
    }

    // The quadrilateral in edge order, and cut points appended after earlier ones.
    Vector3f out[6], cuts[6];
    uint8_t count = 0;
    int cutCount = 1;
    ClipPolygonByPlane(3, triangle, Plane(Vector3f(-1, 0, 0), 1.0f), out, count, cutCount, cuts);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(cutCount, 3);
    const Vector3f quad[4] = {{1, 0, 0}, {1, 1, 0}, {0, 2, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        ExpectVectorNear(out[i], quad[i]);
    ExpectVectorNear(cuts[1], Vector3f(1, 0, 0));
    ExpectVectorNear(cuts[2], Vector3f(1, 1, 0));

    count = 99;
    EXPECT_FALSE(ClipPolygonByPlane(2, triangle, Plane(Vector3f(0, 0, 1), 1.0f), out, count, cutCount, cuts));
    EXPECT_EQ(count, 0);
}

TEST(PolygonClipping, LiangBarskyStep)
{
    const struct
    {
        float tNear, tFar, denominator, numerator;
        bool accepted;
        float newNear, newFar;
    } cases[] = {
        {0, 10, 2, 8, true, 0, 4},         // upper bound lowered
        {5, 10, 2, 8, false, 5, 10},       // upper bound below tNear
        {0, 10, -2, -8, true, 4, 10},      // lower bound raised
        {0, 3, -2, -8, false, 0, 3},       // lower bound above tFar
        {0, 10, 0, 1, true, 0, 10},        // parallel, inside
        {0, 10, 0, 0, true, 0, 10},        // parallel, on the slab face
        {0, 10, 1e-11f, -1, false, 0, 10}, // parallel, outside
    };
    for (const auto& c : cases)
    {
        float tNear = c.tNear, tFar = c.tFar;
        EXPECT_EQ(LiangBarskyStep(tNear, tFar, c.denominator, c.numerator), c.accepted)
            << c.denominator << " " << c.numerator;
        if (c.accepted)
        {
            EXPECT_EQ(tNear, c.newNear);
            EXPECT_EQ(tFar, c.newFar);
        }
    }
}

TEST(PolygonClipping, ProjectedBoundsStayInsideTheScreen)
{
    // A large quad in front of the plane z >= 0 and a triangle behind it.
    const Vector3f vertices[7] = {{-5, -5, 1}, {5, -5, 1}, {5, 5, 2}, {-5, 5, 2},
                                  {0, 0, -1},  {1, 0, -1}, {0, 1, -1}};
    const uint8_t counts[2] = {4, 3};
    MinMaxAABB bounds;
    ProjectClippedPolygonsBounds(vertices, counts, 2, Plane(Vector3f(0, 0, 1), 0.0f), Identity(), bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(-1, -1, 1));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 1, 2)); // z is not limited

    // Bounds are grown, not reset; the triangle behind the plane adds nothing.
    MinMaxAABB seeded(Vector3f(0.5f, 0.5f, -3), Vector3f(0.5f, 0.5f, -3));
    ProjectClippedPolygonsBounds(vertices + 4, counts + 1, 1, Plane(Vector3f(0, 0, 1), 0.0f), Identity(),
                                 seeded);
    EXPECT_EQ(seeded.m_Min, Vector3f(0.5f, 0.5f, -3));
    EXPECT_EQ(seeded.m_Max, Vector3f(0.5f, 0.5f, -3));

    // Division by w: a point at w = 2 lands at half its coordinates.
    Matrix4x4f halve = Identity();
    halve.Get(3, 3) = 2.0f;
    const Vector3f small[3] = {{0.2f, 0.4f, 1}, {1.2f, 0.4f, 1}, {0.2f, 1.0f, 1}};
    const uint8_t three = 3;
    MinMaxAABB projected;
    ProjectClippedPolygonsBounds(small, &three, 1, Plane(Vector3f(0, 0, 1), 0.0f), halve, projected);
    ExpectVectorNear(projected.m_Min, Vector3f(0.1f, 0.2f, 0.5f));
    ExpectVectorNear(projected.m_Max, Vector3f(0.6f, 0.5f, 0.5f));
}

TEST(Frustum, ClipFrustumByBoxBoundsTheShadowVolume)
{
    // The cube frustum from -1 to 1 against the box from 0 to 2, light shining down (-y).
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    std::vector<Vector3f> points(3, Vector3f(9, 9, 9));
    ClipFrustumByBox(kCubeCorners, Vector3f(0, -1, 0), box, points);
    ASSERT_FALSE(points.empty());
    MinMaxAABB bounds;
    for (const Vector3f& p : points)
        bounds.Encapsulate(p);
    // The clipped volume is the cube from 0 to 1; its shadow rays run up to the box top at y = 2.
    ExpectVectorNear(bounds.m_Min, Vector3f(0, 0, 0));
    ExpectVectorNear(bounds.m_Max, Vector3f(1, 2, 1));

    const MinMaxAABB faraway(Vector3f(5, 5, 5), Vector3f(6, 6, 6));
    ClipFrustumByBox(kCubeCorners, Vector3f(0, -1, 0), faraway, points);
    EXPECT_TRUE(points.empty());
}

TEST(Frustum, BoundingSpheres)
{
    Vector3f center;
    float radius = 0;

    // A cube: neither diameter holds the other two points, so the circumscribed sphere is used.
    FrustumSliceBoundingSphere(kCubeCorners, center, radius);
    ExpectVectorNear(center, Vector3f(0, 0, 0));
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-5f);

    // A long slice with a tiny near face: the far diagonal is the diameter.
    Vector3f slice[8];
    for (int i = 0; i < 4; ++i)
    {
        slice[i] = Vector3f(0.1f * kCubeCorners[i].x, 0.1f * kCubeCorners[i].y, 0);
        slice[i + 4] = Vector3f(10 * kCubeCorners[i].x, 10 * kCubeCorners[i].y, 10);
    }
    FrustumSliceBoundingSphere(slice, center, radius);
    ExpectVectorNear(center, Vector3f(0, 0, 10));
    EXPECT_NEAR(radius, std::sqrt(200.0f), 1e-4f);

    const Vector3f onSphere[4] = {{3, 2, 3}, {1, 4, 3}, {1, 2, 5}, {-1, 2, 3}};
    CircumscribedSphere(onSphere, center, radius);
    ExpectVectorNear(center, Vector3f(1, 2, 3), 1e-4f);
    EXPECT_NEAR(radius, 2.0f, 1e-4f);
}
