#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "tests/core/math/MathTestSupport.h"

// Layouts are shared with serialized data, the graphics device and the kernels.
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16, "vector sizes");
static_assert(sizeof(Quaternionf) == 16 && sizeof(Rectf) == 16, "quaternion and rect sizes");
static_assert(sizeof(Matrix3x3f) == 36 && sizeof(Matrix4x4f) == 64, "matrix sizes");
static_assert(sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBAByte) == 4, "colour sizes");
static_assert(offsetof(Quaternionf, w) == 12 && offsetof(Rectf, height) == 12, "field order");
static_assert(offsetof(ColorRGBAByte, r) == 0 && offsetof(ColorRGBAByte, a) == 3, "byte colour order");
static_assert(std::is_trivially_copyable<Matrix4x4f>::value && std::is_trivially_copyable<Vector3f>::value &&
                  std::is_standard_layout<Matrix4x4f>::value &&
                  std::is_trivially_copyable<ColorRGBAByte>::value,
              "plain values");

TEST(MathValueTypes, MatrixElementIndexing)
{
    Matrix4x4f m4;
    m4.Get(1, 2) = 5.0F; // row 1, column 2 -> index 1 + 4 * 2
    EXPECT_EQ(5.0F, m4[9]);
    EXPECT_EQ(5.0F, m4.GetPtr()[9]);

    Matrix3x3f m3;
    m3.Get(2, 1) = 7.0F; // index 2 + 3 * 1
    EXPECT_EQ(7.0F, m3[5]);

    // The 3x3 matrix is the 4x4's upper-left block with the same orientation.
    for (int i = 0; i < 16; ++i)
        m4[i] = float(i + 1);
    Matrix3x3f block(m4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m4.Get(r, c), block.Get(r, c));
}

TEST(MathValueTypes, ByteColourIsLittleEndianWord)
{
    ColorRGBAByte c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(0x44332211U, c.GetUInt32());
    EXPECT_EQ(c, ColorRGBAByte(0x44332211U));
    EXPECT_EQ(0xFFFFFFFFU, ColorRGBAByte(255, 255, 255, 255).GetUInt32());

    // In memory the bytes read as that word on this little-endian host.
    uint32_t word;
    std::memcpy(&word, &c, sizeof(word));
    EXPECT_EQ(0x44332211U, word);
}

TEST(MathValueTypes, SharedConstants)
{
    EXPECT_EQ(Vector3f(0, 0, 0), Vector3f::zero);
    EXPECT_EQ(Vector3f(1, 1, 1), Vector3f::one);
    EXPECT_EQ(Vector3f(1, 0, 0), Vector3f::xAxis);
    EXPECT_EQ(Vector3f(0, 1, 0), Vector3f::yAxis);
    EXPECT_EQ(Vector3f(0, 0, 1), Vector3f::zAxis);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isinf(Vector3f::infinityVec[i]) && Vector3f::infinityVec[i] > 0);
    EXPECT_EQ(0.00001F, kEpsilon);
}

TEST(MathValueTypes, VectorArithmetic)
{
    Vector3f a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(Vector3f(5, -3, 9), a + b);
    EXPECT_EQ(Vector3f(-3, 7, -3), a - b);
    EXPECT_EQ(Vector3f(2, 4, 6), a * 2.0F);
    EXPECT_EQ(12.0F, Dot(a, b));
    EXPECT_EQ(Vector3f(27, 6, -13), Cross(a, b));
    // Right-handed axes under the cross product formula.
    EXPECT_EQ(Vector3f::zAxis, Cross(Vector3f::xAxis, Vector3f::yAxis));
    EXPECT_EQ(Vector3f::xAxis, Cross(Vector3f::yAxis, Vector3f::zAxis));
    EXPECT_EQ(5.0F, Magnitude(Vector3f(0, 3, 4)));
    EXPECT_EQ(5.0F, Magnitude(Vector2f(3, 4)));
    EXPECT_EQ(2.0F, Magnitude(Vector4f(1, 1, 1, 1)));
}

TEST(MathVectorHelpers, NormalizeRobust)
{
    struct Case
    {
        Vector3f input;
        Vector3f expected;
        float invLength;
    };
    const float h = std::sqrt(0.5F);
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0F},
        {{0.000001F, 0, 0}, {0, 1, 0}, 0.0F}, // below tolerance counts as zero
        {{0.000009F, -0.000009F, 0.000001F}, {0, 1, 0}, 0.0F},
        {{0, -3, 4}, {0, -0.6F, 0.8F}, 0.2F},
        {{2, 2, 0}, {h, h, 0}, h / 2.0F},
        {{-5, 0, 0}, {-1, 0, 0}, 0.2F},                 // major component keeps its sign
        {{3, 0.000001F, -4}, {0.6F, 0, -0.8F}, 0.2F},   // the tiny component is dropped
        {{1e30F, -1e30F, 0}, {h, -h, 0}, h * 1e-30F},   // squares would overflow
        {{3e-5F, 4e-5F, 0}, {0.6F, 0.8F, 0}, 20000.0F}, // squares would lose precision
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input.x << ", " << c.input.y << ", " << c.input.z);
        float invLength = -1.0F;
        Vector3f n = NormalizeRobust(c.input, invLength);
        ExpectVectorNear(c.expected, n);
        EXPECT_NEAR(c.invLength, invLength, std::fabs(c.invLength) * 1e-5F);
    }
}

TEST(MathVectorHelpers, MoveTowards)
{
    // Within reach the target comes back bit for bit, not as current + delta.
    Vector3f current(0.1F, 0.2F, 0.3F), target(0.7F, 1.1F, -0.4F);
    Vector3f reached = MoveTowards(current, target, 10.0F);
    EXPECT_EQ(0, std::memcmp(&reached, &target, sizeof(Vector3f)));
    EXPECT_EQ(target, MoveTowards(target, target, 0.0F));

    // Exactly at the distance still lands on the target.
    EXPECT_EQ(Vector3f(3, 4, 0), MoveTowards(Vector3f::zero, Vector3f(3, 4, 0), 5.0F));

    // Out of reach: a step of maxDelta along the direction.
    ExpectVectorNear(Vector3f(1, 1 + 0.6F, 1 + 0.8F),
                     MoveTowards(Vector3f(1, 1, 1), Vector3f(1, 4, 5), 1.0F));

    // A distance too short to normalise leaves current where it is.
    Vector3f near(0.000001F, 0, 0);
    EXPECT_EQ(Vector3f::zero, MoveTowards(Vector3f::zero, near, 0.0000001F));
}

TEST(MathVectorHelpers, OrthogonalVector)
{
    struct Case
    {
        Vector3f n;
        Vector3f expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0, -5}, {0, 1, 0}}, // need not be unit length
        {{0, 2, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectVectorNear(c.expected, OrthogonalVector(c.n));

    for (Vector3f n : {Vector3f(0.3F, -2.0F, 0.5F), Vector3f(0.1F, 0.2F, 3.0F), Vector3f(-4, 1, -4)})
    {
        Vector3f o = OrthogonalVector(n);
        EXPECT_NEAR(1.0F, Magnitude(o), 1e-6F);
        EXPECT_NEAR(0.0F, Dot(o, n), 1e-5F);
    }
}
