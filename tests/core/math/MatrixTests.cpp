/*
 * Tests the 4x4 and 3x3 matrix types: builders, products, inverses, determinant, scale
 * classification, projections and array transforms. Many 4x4 tests start from one of two fixtures,
 * a translate-rotate-scale matrix or a general non-affine one, and compare with ReferenceProduct
 * within a tolerance; where the result must match exactly they use memcmp or EXPECT_EQ. Elements
 * lie in memory column by column, so m[i] is row i % 4, column i / 4, whereas Get takes the row
 * first. Several tests pass one object as both input and output, which holds those functions to
 * reading their operands before overwriting them.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rotation.h"
#include "tests/core/math/MathTestSupport.h"

namespace
{
// The result scales first, then rotates, then translates. Angles are in radians and turn about z,
// then x, then y.
Matrix4x4f MakeTRS(const Vector3f& pos, const Vector3f& euler, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(pos, EulerToQuaternion(euler), scale);
    return m;
}

// A general (non-affine) matrix whose first column has a zero on the diagonal, so pivoting is needed.
Matrix4x4f MakeGeneral()
{
    // Listed by rows for reading, so it has to be stored through Get; copying the array straight
    // into memory would produce the transpose. The last row, 0.25, 1, -3, 2, is what makes the
    // matrix non-affine.
    const float rowMajor[16] = {0, 2, -1, 3, 1, 0.5F, 4, -2, 3, -1, 2, 1, 0.25F, 1, -3, 2};
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rowMajor[r * 4 + c];
    return m;
}

// Exact comparison: negative zero counts as zero, while NaN makes the result false.
bool AllZero(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != 0.0F)
            return false;
    return true;
}
} // namespace

TEST(Matrix4x4, BuildersPlaceColumnsAndTranslation)
{
    Matrix4x4f m;
    m.SetPositionAndAxes(Vector3f(10, 11, 12), Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    // Memory order: each axis fills one column, and the translation lands at indices 12 to 14.
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(0, std::memcmp(expected, m.GetPtr(), sizeof(expected)));
    EXPECT_EQ(0, std::memcmp(expected, Matrix4x4f(expected).GetPtr(), sizeof(expected)));

    m.SetRows(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    // m still held the translation 10, 11, 12, so the zeros at indices 12 to 14 show that SetRows
    // also resets the fourth column. The values run 1, 4, 7 because memory walks down the first
    // column.
    const float rows[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(rows, m.GetPtr(), sizeof(rows)));

    m.SetTranslate(Vector3f(5, 6, 7));
    EXPECT_EQ(Vector3f(6, 7, 8), m.MultiplyPoint3(Vector3f(1, 1, 1)));
    // A vector takes no translation, so it comes back unchanged where the point above moved by (5,
    // 6, 7).
    EXPECT_EQ(Vector3f(1, 1, 1), m.MultiplyVector3(Vector3f(1, 1, 1)));

    // A 3x3 block widened gets a zero translation and (0, 0, 0, 1) bottom row.
    Matrix3x3f block;
    block.SetRows(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    Matrix4x4f wide(block);
    EXPECT_EQ(0, std::memcmp(rows, wide.GetPtr(), sizeof(rows)));
}

TEST(Matrix4x4, ScaleAndTranslateMultiplyOnTheRight)
{
    // The non-zero bottom row matters here: a shortcut that updated only the upper three rows
    // would pass with an affine base but fail with this one.
    Matrix4x4f base = MakeGeneral();
    Vector3f v(2, -3, 0.5F);

    Matrix4x4f scale;
    scale.SetScale(v);
    Matrix4x4f scaled = base;
    scaled.Scale(v);
    ExpectMatrixNear(ReferenceProduct(base, scale), scaled);

    Matrix4x4f translate;
    translate.SetTranslate(v);
    Matrix4x4f translated = base;
    // Only the last column changes, gaining 2 * column 0 - 3 * column 1 + 0.5 * column 2. Element
    // (0, 3) becomes 3 + 0 - 6 - 0.5 = -3.5.
    translated.Translate(v);
    ExpectMatrixNear(ReferenceProduct(base, translate), translated);
}

TEST(Matrix4x4, ProductAndAliasing)
{
    Matrix4x4f a = MakeGeneral();
    Matrix4x4f b = MakeTRS(Vector3f(1, 2, 3), Vector3f(0.3F, 0.2F, 0.1F), Vector3f(1, 2, 3));
    Matrix4x4f product = a;
    product *= b;
    ExpectMatrixNear(ReferenceProduct(a, b), product, 1e-4F);

    Matrix4x4f squared = a;
    // Both operands are the object being written, so a product that stored elements while still
    // reading them would give a wrong result.
    squared *= squared;
    ExpectMatrixNear(ReferenceProduct(a, a), squared, 1e-4F);
}

TEST(Matrix4x4, AffineProductIgnoresBottomRows)
{
    Matrix4x4f a = MakeTRS(Vector3f(1, -2, 3), Vector3f(0.4F, -0.1F, 0.7F), Vector3f(2, 1, 0.5F));
    Matrix4x4f b = MakeTRS(Vector3f(-4, 5, 0.5F), Vector3f(-0.2F, 0.9F, 0.3F), Vector3f(1, 3, 1));
    // Computed from the untouched matrices, before the copies below get altered bottom rows.
    Matrix4x4f expected = ReferenceProduct(a, b);

    Matrix4x4f dirtyA = a, dirtyB = b;
    // The 3x4 product has to treat the bottom row of both inputs as (0, 0, 0, 1) whatever is
    // stored there, and write that row to the output.
    dirtyA.Get(3, 0) = 9.0F;
    dirtyA.Get(3, 3) = 4.0F;
    dirtyB.Get(3, 1) = -7.0F;
    dirtyB.Get(3, 3) = 0.0F;

    Matrix4x4f out;
    MultiplyMatrices3x4(dirtyA, dirtyB, out);
    ExpectMatrixNear(expected, out, 1e-4F);

    // out may be a.
    MultiplyMatrices3x4(dirtyA, dirtyB, dirtyA);
    // The altered bottom row of dirtyA has to be replaced as well, since expected ends in (0, 0,
    // 0, 1).
    ExpectMatrixNear(expected, dirtyA, 1e-4F);
}

TEST(Matrix4x4, TRSAndTRInverse)
{
    Quaternionf q = EulerToQuaternion(Vector3f(0.5F, -1.2F, 2.0F));
    Vector3f pos(3, -4, 5);

    Matrix4x4f tr, trInverse;
    tr.SetTR(pos, q);
    // The inverse translation is -(transposed rotation * pos) and not just -pos, because the
    // rotation is undone after the move in one order and before it in the other.
    trInverse.SetTRInverse(pos, q);
    ExpectMatrixNear(IdentityMatrix4x4(), ReferenceProduct(tr, trInverse));
    ExpectMatrixNear(IdentityMatrix4x4(), ReferenceProduct(trInverse, tr));

    // TRS scales the rotation's columns, not its rows.
    Matrix4x4f trs;
    trs.SetTRS(pos, q, Vector3f(2, 3, 4));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 4));
    // Multiplying by the scale on the right multiplies column 0 by 2, column 1 by 3 and column 2
    // by 4.
    ExpectMatrixNear(ReferenceProduct(tr, scale), trs);
}

TEST(Matrix4x4, Transpose)
{
    Matrix4x4f m = MakeGeneral();
    Matrix4x4f t = m;
    t.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.Get(r, c), t.Get(c, r));
}

TEST(Matrix4x4, IdentityAndApproximateComparisonAreStrict)
{
    Matrix4x4f m = IdentityMatrix4x4();
    EXPECT_TRUE(m.IsIdentity());
    // A difference equal to the tolerance already fails; it has to be strictly smaller, as
    // 0.000009 is below.
    m.Get(0, 3) = 0.00001F;
    EXPECT_FALSE(m.IsIdentity(0.00001F));
    m.Get(0, 3) = 0.000009F;
    EXPECT_TRUE(m.IsIdentity(0.00001F));
    // The off-diagonal element still passes, so this failure comes from the diagonal being
    // compared with 1.
    m.Get(2, 2) = 1.5F;
    EXPECT_FALSE(m.IsIdentity(0.00001F));

    Matrix4x4f a = MakeGeneral(), b = a;
    EXPECT_TRUE(CompareApproximately(a, b, 0.001F));
    // Element 15 goes from 2 to 2.5. Both are exact in float, so the difference is exactly 0.5 and
    // the strict comparison rejects a tolerance of 0.5.
    b[15] += 0.5F;
    EXPECT_FALSE(CompareApproximately(a, b, 0.5F));
    EXPECT_TRUE(CompareApproximately(a, b, 0.51F));
}

TEST(Matrix4x4, Determinant)
{
    Matrix4x4f diagonal;
    diagonal.SetScale(Vector3f(2, 3, 4));
    // Index 15 is element (3, 3), which makes the determinant 2 * 3 * 4 * 5 = 120.
    diagonal[15] = 5.0F;
    EXPECT_DOUBLE_EQ(120.0, diagonal.GetDeterminant());

    // Swapping two rows flips the sign.
    Matrix4x4f swapped = diagonal;
    for (int c = 0; c < 4; ++c)
        std::swap(swapped.Get(0, c), swapped.Get(1, c));
    EXPECT_DOUBLE_EQ(-120.0, swapped.GetDeterminant());

    // Exact value of the general fixture, worked out in rationals.
    EXPECT_NEAR(-49.875, MakeGeneral().GetDeterminant(), 1e-9);

    Matrix4x4f singular = MakeGeneral();
    // Column 2 becomes twice column 0, that is 0, 2, 6, 0.5, so the columns are linearly dependent
    // and the determinant vanishes.
    for (int r = 0; r < 4; ++r)
        singular.Get(r, 2) = 2.0F * singular.Get(r, 0);
    EXPECT_NEAR(0.0, singular.GetDeterminant(), 1e-9);
}

TEST(Matrix4x4, InvertFull)
{
    Matrix4x4f identity = IdentityMatrix4x4(), out;
    EXPECT_TRUE(InvertMatrix4x4Full(identity, out));
    // Compared as bytes, so even a negative zero in the inverse would fail.
    EXPECT_EQ(0, std::memcmp(&identity, &out, sizeof(out)));

    const Matrix4x4f cases[] = {
        MakeGeneral(),
        MakeTRS(Vector3f(3, 4, 5), Vector3f(0.3F, 1.1F, -0.7F), Vector3f(2, 0.5F, 3)),
    };
    for (const Matrix4x4f& m : cases)
    {
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4Full(m, inverse));
        ExpectMatrixNear(IdentityMatrix4x4(), ReferenceProduct(m, inverse), 1e-5F);
        ExpectMatrixNear(IdentityMatrix4x4(), ReferenceProduct(inverse, m), 1e-5F);

        // In place gives the same bits as into another matrix.
        Matrix4x4f inPlace = m;
        ASSERT_TRUE(InvertMatrix4x4Full(inPlace, inPlace));
        EXPECT_EQ(0, std::memcmp(&inverse, &inPlace, sizeof(inverse)));
    }

    // A column of zeros offers no usable pivot, whichever rows are swapped.
    Matrix4x4f zeroColumn = MakeGeneral();
    for (int r = 0; r < 4; ++r)
        zeroColumn.Get(r, 1) = 0.0F;
    // Preset to something non-zero, so that AllZero proves the failing call cleared the output and
    // did not merely leave it alone.
    out = IdentityMatrix4x4();
    EXPECT_FALSE(InvertMatrix4x4Full(zeroColumn, out));
    EXPECT_TRUE(AllZero(out));
}

TEST(Matrix4x4, InvertAffine)
{
    Matrix4x4f m = MakeTRS(Vector3f(3, -4, 5), Vector3f(0.3F, 1.1F, -0.7F), Vector3f(2, 0.5F, 3));
    Matrix4x4f inverse, full;
    ASSERT_TRUE(InvertMatrix3x4(m, inverse));
    ASSERT_TRUE(InvertMatrix4x4Full(m, full));
    ExpectMatrixNear(full, inverse, 1e-5F);
    // The bottom row is checked exactly, as an affine inverse has (0, 0, 0, 1) there with no
    // rounding.
    EXPECT_EQ(0.0F, inverse.Get(3, 0));
    EXPECT_EQ(1.0F, inverse.Get(3, 3));

    // in may be out.
    ASSERT_TRUE(InvertMatrix3x4(m, m));
    EXPECT_EQ(0, std::memcmp(&inverse, &m, sizeof(m)));

    // det^2 = 1e-24 is still invertible; 1e-30 is not.
    struct Case
    {
        float scale;
        bool invertible;
    };
    // The determinant is the scale cubed: 0.0001 gives 1e-12 and 0.00001 gives 1e-15, whose
    // squares lie on either side of the cutoff.
    for (Case c : {Case{0.0001F, true}, Case{0.00001F, false}})
    {
        Matrix4x4f s;
        s.SetScale(Vector3f(c.scale, c.scale, c.scale));
        s.Get(0, 3) = 1.0F;
        Matrix4x4f result = IdentityMatrix4x4();
        EXPECT_EQ(c.invertible, InvertMatrix3x4(s, result)) << c.scale;
        if (c.invertible)
        {
            // The expected value is about 10000, so a tolerance of 1 is one part in ten thousand.
            EXPECT_NEAR(1.0F / c.scale, result.Get(0, 0), 1.0F);
        }
        else
        {
            EXPECT_TRUE(AllZero(result));
        }
    }
}

TEST(Matrix4x4, ClassifyScale)
{
    struct Case
    {
        Vector3f lengths;
        float epsilon;
        int expected;
        // A measured length is reported just for the uniform class. The other two report 1, even
        // when the lengths are 1.00001.
        float uniformScale;
    };
    const Case cases[] = {
        {{1.00001F, 1.00001F, 1.00001F}, 0.0001F, kNoScaleTransform, 1.0F},
        {{1, 1, 1}, 0.00001F, kNoScaleTransform, 1.0F},
        {{2, 2, 2}, 0.00001F, kUniformScaleTransform, 2.0F},
        {{0.5F, 0.50001F, 0.5F}, 0.0001F, kUniformScaleTransform, 0.5F}, // the minimum is reported
        {{1, 2, 1}, 0.00001F, kNonUniformScaleTransform, 1.0F},
        {{0, 0, 0}, 0.00001F, kNonUniformScaleTransform, 1.0F}, // zero-length axes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lengths.x << ", " << c.lengths.y << ", " << c.lengths.z);
        // A rotation keeps the column lengths.
        Matrix4x4f m = MakeTRS(Vector3f(7, 8, 9), Vector3f(0.2F, 0.4F, 0.6F), c.lengths);
        // Starts at a value no case expects, so a call that failed to set it would be noticed.
        float uniform = -1.0F;
        EXPECT_EQ(c.expected, ClassifyMatrixScale(m, c.epsilon, uniform));
        EXPECT_NEAR(c.uniformScale, uniform, 1e-6F);
    }
}

TEST(Matrix4x4, Projections)
{
    Matrix4x4f p;
    // The cotangent of half of 90 degrees is 1. With near 1 and far 3, element (2, 2) is -(3 + 1)
    // / (3 - 1) = -2 and element (2, 3) is -2 * 3 * 1 / (3 - 1) = -3.
    p.SetPerspective(90.0F, 1.0F, 1.0F, 3.0F);
    EXPECT_NEAR(1.0F, p.Get(0, 0), 1e-6F);
    EXPECT_NEAR(1.0F, p.Get(1, 1), 1e-6F);
    EXPECT_EQ(-2.0F, p.Get(2, 2));
    EXPECT_EQ(-3.0F, p.Get(2, 3));
    EXPECT_EQ(-1.0F, p.Get(3, 2));
    EXPECT_EQ(0.0F, p.Get(3, 3));

    // The aspect divides only the horizontal scale; a 60 degree field has cotangent sqrt(3).
    p.SetPerspective(60.0F, 2.0F, 0.3F, 1000.0F);
    EXPECT_NEAR(std::sqrt(3.0F) / 2.0F, p.Get(0, 0), 1e-5F);
    EXPECT_NEAR(std::sqrt(3.0F), p.Get(1, 1), 1e-5F);

    // Near and far planes map to -w and +w.
    for (float z : {-0.3F, -1000.0F})
    {
        float clipZ = p.Get(2, 2) * z + p.Get(2, 3);
        // Element (3, 3) is 0, so w is just -z. Visible points have negative z, which makes w
        // positive.
        float clipW = p.Get(3, 2) * z;
        EXPECT_NEAR(z == -0.3F ? -1.0F : 1.0F, clipZ / clipW, 1e-4F);
    }

    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, -1, 1);
    Matrix4x4f expected = IdentityMatrix4x4();
    expected.Get(2, 2) = -1.0F;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], ortho[i]) << "element " << i; // the offsets are -0, equal in value

    // The arguments are left, right, bottom, top, near, far. The planes lie at z = -1 and z = -11:
    // the far one gives -0.2 * -11 - 1.2 = 1.
    ortho.SetOrtho(0, 4, 0, 2, 1, 11);
    ExpectVectorNear(Vector3f(-1, -1, -1), ortho.MultiplyPoint3(Vector3f(0, 0, -1)));
    ExpectVectorNear(Vector3f(1, 1, 1), ortho.MultiplyPoint3(Vector3f(4, 2, -11)));

    // Frustum takes top before bottom.
    Matrix4x4f f;
    // Width and height are both 4 and near is 1, so the scales are 2 * 1 / 4 = 0.5. The horizontal
    // offset is (3 - 1) / 4 = 0.5, and depth uses -(5 + 1) / 4 and -2 * 5 * 1 / 4.
    f.SetFrustum(-1, 3, 2, -2, 1, 5);
    EXPECT_FLOAT_EQ(0.5F, f.Get(0, 0));
    EXPECT_FLOAT_EQ(0.5F, f.Get(0, 2));
    EXPECT_FLOAT_EQ(0.5F, f.Get(1, 1));
    EXPECT_FLOAT_EQ(0.0F, f.Get(1, 2));
    EXPECT_FLOAT_EQ(-1.5F, f.Get(2, 2));
    EXPECT_FLOAT_EQ(-2.5F, f.Get(2, 3));
    EXPECT_EQ(-1.0F, f.Get(3, 2));
    EXPECT_EQ(0.0F, f.Get(3, 3));
    f.SetFrustum(-1, 1, 3, 1, 1, 5);
    // An off-centre window shows the argument order: (3 + 1) / (3 - 1) = 2, while reading bottom
    // first would give -2.
    EXPECT_FLOAT_EQ(2.0F, f.Get(1, 2)); // (top + bottom) / (top - bottom)
}

TEST(Matrix4x4, ArrayTransforms)
{
    Matrix4x4f m = MakeTRS(Vector3f(1, 2, 3), Vector3f(0.3F, -0.6F, 0.9F), Vector3f(2, 1, 0.5F));
    const Vector3f input[3] = {{1, 0, 0}, {0.5F, -2, 4}, {-3, 1, 0.25F}};

    Vector3f points[3], directions[3];
    TransformPoints3x4(m, input, points, 3);
    TransformDirections3x3(m, input, directions, 3);
    for (int i = 0; i < 3; ++i)
    {
        ExpectVectorNear(m.MultiplyPoint3(input[i]), points[i]);
        ExpectVectorNear(m.MultiplyVector3(input[i]), directions[i]);
    }

    // out may equal in.
    Vector3f inPlace[3] = {input[0], input[1], input[2]};
    TransformPoints3x4(m, inPlace, inPlace, 3);
    EXPECT_EQ(0, std::memcmp(points, inPlace, sizeof(points)));

    // Strided: vectors 20 bytes apart in, 16 bytes apart out; bytes between them untouched.
    std::vector<unsigned char> in(3 * 20, 0xAB), out(3 * 16, 0xCD);
    // The vectors start at bytes 1, 21 and 41, so the last ends at byte 53, inside the 60-byte
    // buffer.
    for (int i = 0; i < 3; ++i)
        std::memcpy(&in[i * 20 + 1], &input[i], sizeof(Vector3f)); // unaligned on purpose
    TransformPointsStrided3x4(m, &in[1], 20, out.data(), 16, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0, std::memcmp(&out[i * 16], &points[i], sizeof(Vector3f)));
        // Bytes 12 to 15 of each 16-byte slot are the gap and must keep their fill value.
        for (int b = 12; b < 16; ++b)
            EXPECT_EQ(0xCD, out[i * 16 + b]);
    }
    TransformDirectionsStrided3x3(m, &in[1], 20, out.data(), 16, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, std::memcmp(&out[i * 16], &directions[i], sizeof(Vector3f)));

    // A count of zero or below writes nothing.
    std::vector<unsigned char> untouched(out.size(), 0xCD);
    // The buffer still holds transformed vectors, so it is refilled before testing that nothing
    // gets written.
    out.assign(out.size(), 0xCD);
    for (int count : {0, -1})
    {
        TransformPoints3x4(m, input, reinterpret_cast<Vector3f*>(out.data()), count);
        TransformDirectionsStrided3x3(m, in.data(), 20, out.data(), 16, count);
    }
    EXPECT_EQ(untouched, out);
}

TEST(Matrix3x3, BuildersAndProduct)
{
    Matrix3x3f s;
    s.SetScale(Vector3f(2, 3, 4));
    EXPECT_EQ(Vector3f(2, 3, 4), s.MultiplyVector3(Vector3f(1, 1, 1)));

    Matrix3x3f a, b;
    a.SetRows(Vector3f(1, 2, 3), Vector3f(0, 1, 4), Vector3f(5, 6, 0));
    b.SetRows(Vector3f(-1, 0, 2), Vector3f(3, 1, 0), Vector3f(0, 2, 1));
    a *= b;
    Matrix3x3f expected;
    // Element (0, 0) is 1 * -1 + 2 * 3 + 3 * 0 = 5. Small whole numbers are exact in float, which
    // allows the byte comparison.
    expected.SetRows(Vector3f(5, 8, 5), Vector3f(3, 9, 4), Vector3f(13, 6, 10));
    EXPECT_EQ(0, std::memcmp(&expected, &a, sizeof(a)));

    Matrix4x4f m4 = MakeGeneral();
    Matrix3x3f block;
    block.FromMatrix4x4(m4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m4.Get(r, c), block.Get(r, c));
}

TEST(Matrix3x3, AxisAngleMatchesQuaternion)
{
    struct Case
    {
        Vector3f axis;
        float angle;
    };
    // Each axis has unit length, which the quaternion built below relies on: 0.48, 0.6 and 0.64
    // have squares 0.2304 + 0.36 + 0.4096 = 1.
    const Case cases[] = {
        {{1, 0, 0}, 0.7F}, {{0, 1, 0}, -2.1F}, {{0, 0, 1}, kPI}, {{0.48F, 0.6F, 0.64F}, 1.3F}};
    for (const Case& c : cases)
    {
        Matrix3x3f fromAxis, fromQuaternion;
        fromAxis.SetAxisAngle(c.axis, c.angle);
        float s = std::sin(c.angle * 0.5F);
        QuaternionToMatrix3x3(Quaternionf(c.axis.x * s, c.axis.y * s, c.axis.z * s, std::cos(c.angle * 0.5F)),
                              fromQuaternion);
        ExpectMatrixNear(fromQuaternion, fromAxis, 1e-6F);
    }

    // Positive angles turn counter-clockwise seen from the axis tip: x goes to y about z.
    Matrix3x3f quarter;
    quarter.SetAxisAngle(Vector3f::zAxis, kHalfPI);
    ExpectVectorNear(Vector3f::yAxis, quarter.MultiplyVector3(Vector3f::xAxis), 1e-6F);
}

TEST(Matrix3x3, Invert)
{
    Matrix3x3f m;
    // The determinant is 2 * 12 + 1 * 1 = 25, well away from singular.
    m.SetRows(Vector3f(2, 0, 1), Vector3f(1, 3, 0), Vector3f(0, 1, 4));
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    Matrix3x3f identity;
    identity.SetIdentity();
    ExpectMatrixNear(identity, product, 1e-6F);

    Matrix3x3f inverseTranspose = m;
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(inverse.Get(r, c), inverseTranspose.Get(c, r));

    Matrix3x3f singular;
    // The second row is twice the first, so no inverse exists. The matrix is inverted in place and
    // a failure must overwrite it with zeros.
    singular.SetRows(Vector3f(1, 2, 3), Vector3f(2, 4, 6), Vector3f(0, 1, 1));
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0.0F, singular[i]);

    // The failed Invert cleared the matrix, so the rows have to be set again.
    singular.SetRows(Vector3f(1, 2, 3), Vector3f(2, 4, 6), Vector3f(0, 1, 1));
    EXPECT_FALSE(singular.InvertTranspose());
}
