/*
 * Checks how boxes are built, grown, transformed and measured against points, on small boxes whose
 * results can be worked out by hand. Two forms take part: AABB holds a center and half sizes,
 * MinMaxAABB holds two opposite corners and uses infinities to mark an empty box. Results that
 * floats can hold exactly are compared exactly, and the near helpers serve where rounding may
 * enter. Several output arguments start with misleading values, so a function that adds to old
 * contents instead of replacing them fails.
 */
#include "Runtime/core/geometry/AABB.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"

namespace
{
void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectBoxNear(const AABB& a, const AABB& b, float tolerance = 1e-5f)
{
    ExpectVectorNear(a.m_Center, b.m_Center, tolerance);
    ExpectVectorNear(a.m_Extent, b.m_Extent, tolerance);
}

// Takes the place of a serializer in the templated AABB::Transfer. It keeps the field names in
// call order and leaves the values alone, so a renamed, added or reordered field shows up in the
// comparison.
struct RecordingTransfer
{
    std::vector<std::string> names;
    template <class T> void Transfer(T&, const char* name) { names.push_back(name); }
};

const float kInf = INFINITY;

// 90 degrees about z: x goes to y, y to -x.
Quaternionf QuarterTurnZ()
{
    // Components are x, y, z, w. A turn by 90 degrees uses the half angle, and sin 45 = cos 45 =
    // sqrt(0.5).
    return Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
}
} // namespace

TEST(AABB, SerializesCenterThenExtent)
{
    AABB box;
    RecordingTransfer transfer;
    box.Transfer(transfer);
    EXPECT_STREQ(AABB::GetTypeString(), "AABB");
    EXPECT_EQ(transfer.names, (std::vector<std::string>{"m_Center", "m_Extent"}));
    EXPECT_EQ(AABB::zero.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f(0, 0, 0));
}

TEST(AABB, CornerOrders)
{
    Vector3f c[8];
    GetAABBCorners(AABB(Vector3f(10, 20, 30), Vector3f(1, 2, 3)), c);
    // Bits 0, 1 and 2 of the index pick the upper side in x, y and z. Corner 5 is binary 101, so
    // it is (10 + 1, 20 - 2, 30 + 3) = (11, 18, 33).
    const Vector3f expected[8] = {{9, 18, 27}, {11, 18, 27}, {9, 22, 27}, {11, 22, 27},
                                  {9, 18, 33}, {11, 18, 33}, {9, 22, 33}, {11, 22, 33}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << "corner " << i;

    GetMinMaxAABBCorners(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), c);
    // This order differs from the one above: it walks round the lower z face so that neighbours
    // share an edge, then repeats the walk at the upper z. Corners 2 and 3 are therefore swapped
    // compared with the bit order.
    const Vector3f faceOrder[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                   {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], faceOrder[i]) << "corner " << i;
}

TEST(AABB, ContainsPointCountsTheFaces)
{
    // Spans (0, -1, -2) to (2, 3, 4); the second and third cases are exactly these two corners.
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
    const struct
    {
        Vector3f p;
        bool inside;
    } cases[] = {
        {{1, 1, 1}, true},        {{0, -1, -2}, true},       {{2, 3, 4}, true},
        {{2.0001f, 1, 1}, false}, {{1, -1.0001f, 1}, false}, {{1, 1, 4.0001f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AABBContainsPoint(box, c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(AABB, EncapsulatePointGrowsOnlyTowardsThePoint)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // In x the range -1..1 becomes -1..3, hence center 1 and extent 2. The z of -0.5 already lies
    // in range, so that axis stays as it was.
    EncapsulatePoint(box, Vector3f(3, 0, -0.5f));
    ExpectBoxNear(box, AABB(Vector3f(1, 0, 0), Vector3f(2, 1, 1)));
    EncapsulatePoint(box, Vector3f(0, 0, 0)); // already inside
    ExpectBoxNear(box, AABB(Vector3f(1, 0, 0), Vector3f(2, 1, 1)));
}

TEST(AABB, CombineMinMaxAABBSkipsEmptyBoxes)
{
    const MinMaxAABB empty;
    // Equal corners make a box of zero size, which is not empty and must still count in a union.
    const MinMaxAABB point(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB b(Vector3f(-1, 0.5f, 0.5f), Vector3f(0.5f, 3, 0.5f));
    // Only one half of the empty marker is enough to skip a box.
    const MinMaxAABB halfEmpty(Vector3f(kInf, kInf, kInf), Vector3f(5, 5, 5));
    // Min above max does not make a box empty while the values are finite. Both corners are taken
    // into the union: pairing only min with min and max with max would give 0..1 instead of the
    // expected -2..2.
    const MinMaxAABB inverted(Vector3f(2, 2, 2), Vector3f(-2, -2, -2));
    const struct
    {
        const char* what;
        MinMaxAABB a, b;
        Vector3f min, max;
    } cases[] = {
        {"empty + empty", empty, empty, {kInf, kInf, kInf}, {-kInf, -kInf, -kInf}},
        {"empty + point", empty, point, {1, 2, 3}, {1, 2, 3}},
        {"point + empty", point, empty, {1, 2, 3}, {1, 2, 3}},
        {"a + b", a, b, {-1, 0, 0}, {1, 3, 1}},
        {"half empty + a", halfEmpty, a, {0, 0, 0}, {1, 1, 1}},
        {"a + inverted", a, inverted, {-2, -2, -2}, {2, 2, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MinMaxAABB out(Vector3f(-9, -9, -9), Vector3f(9, 9, 9));
        CombineMinMaxAABB(c.a, c.b, out);
        EXPECT_EQ(out.m_Min, c.min);
        EXPECT_EQ(out.m_Max, c.max);
    }
    MinMaxAABB inPlace = a;
    // The output is also the first input, so the result must not depend on values already
    // overwritten.
    CombineMinMaxAABB(inPlace, b, inPlace);
    EXPECT_EQ(inPlace.m_Min, Vector3f(-1, 0, 0));
    EXPECT_EQ(inPlace.m_Max, Vector3f(1, 3, 1));
}

TEST(AABB, TransformsAgreeOnAffineMatrices)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    const Vector3f position(5, 6, 7);
    Matrix4x4f m;
    m.SetTR(position, QuarterTurnZ());
    // Rotated: center (0, 1, 0), extents swap x and y.
    const AABB expected(Vector3f(5, 7, 7), Vector3f(2, 1, 3));

    AABB byMatrix, byCorners, byRotation;
    TransformAABB(box, m, byMatrix);
    TransformAABBCorners(box, m, byCorners);
    TransformAABBByPositionRotation(box, position, QuarterTurnZ(), byRotation);
    ExpectBoxNear(byMatrix, expected);
    ExpectBoxNear(byCorners, expected);
    ExpectBoxNear(byRotation, expected);

    AABB back;
    // The round trip gives back the same box only because a quarter turn maps axes onto axes. At
    // other angles, bounding a turned box makes it larger.
    InverseTransformAABB(expected, position, QuarterTurnZ(), back);
    ExpectBoxNear(back, box);

    // A skewing affine matrix: the extents formula and the corner bounds still agree.
    Matrix4x4f skew;
    skew.SetIdentity();
    // Get takes row, then column, so x' = x + 0.5y, y' = y + 3 and z' = z - 2x. The center goes to
    // (1, 3, -2), and the extents become 1 + 0.5 * 2 = 2, 2 and 2 * 1 + 3 = 5.
    skew.Get(0, 1) = 0.5f;
    skew.Get(2, 0) = -2.0f;
    skew.Get(1, 3) = 3.0f;
    TransformAABB(box, skew, byMatrix);
    TransformAABBCorners(box, skew, byCorners);
    ExpectBoxNear(byMatrix, byCorners);
}

TEST(AABB, DistanceAndClosestPoint)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    const struct
    {
        Vector3f p, closest;
        float sqrDistance;
    } cases[] = {
        {{0.5f, -1, 2}, {0.5f, -1, 2}, 0},  // inside
        {{1, 2, 3}, {1, 2, 3}, 0},          // on a corner
        {{4, 0, 0}, {1, 0, 0}, 9},          // beyond one face
        {{-3, 5, -3}, {-1, 2, -3}, 4 + 9},  // beyond an edge
        {{2, -4, 5}, {1, -2, 3}, 1 + 4 + 4} // beyond a corner
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
        EXPECT_FLOAT_EQ(SqrDistancePointAABB(c.p, box), c.sqrDistance);
        Vector3f closest;
        // No squared distance is negative, so the cases that expect 0 also show that sqr is
        // written.
        float sqr = -1;
        ClosestPointOnAABB(c.p, box, closest, sqr);
        EXPECT_EQ(closest, c.closest);
        EXPECT_FLOAT_EQ(sqr, c.sqrDistance);
    }
}

TEST(AABB, MinMaxAABBOfSegmentsStartsEmpty)
{
    const RaycastSegment segments[2] = {{7, {0, 0, 0}, {1, -2, 3}}, {8, {-1, 5, 0}, {0, 0, 0}}};
    // Starts far larger than the segments: bounds that were only grown would stay at -100..100.
    MinMaxAABB out(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
    MinMaxAABBOfSegments(segments, 2, out);
    EXPECT_EQ(out.m_Min, Vector3f(-1, -2, 0));
    EXPECT_EQ(out.m_Max, Vector3f(1, 5, 3));
    // With no segments the earlier result must be replaced by the empty box, not kept.
    MinMaxAABBOfSegments(segments, 0, out);
    EXPECT_TRUE(out.IsEmpty());
}
