#include <cmath>

#include <gtest/gtest.h>
#include "Runtime/core/math/Rotation.h"
#include "tests/core/math/MathTestSupport.h"

namespace
{
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    float s = std::sin(angle * 0.5F);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5F));
}

Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m;
}

float Degrees(float d)
{
    return d * kPI / 180.0F;
}
} // namespace

TEST(Rotation, EulerToQuaternion)
{
    ExpectQuaternionNear(Quaternionf(-0.05754F, 0.36242F, -0.52917F, 0.76506F),
                         EulerToQuaternion(Vector3f(0.3F, 0.7F, -1.1F)));
    EXPECT_EQ(Quaternionf::identity(), EulerToQuaternion(Vector3f::zero));

    // z first, then x, then y.
    Vector3f euler(0.4F, -1.3F, 2.2F);
    Quaternionf composed = AxisAngle(Vector3f::yAxis, euler.y) * AxisAngle(Vector3f::xAxis, euler.x) *
                           AxisAngle(Vector3f::zAxis, euler.z);
    ExpectQuaternionNear(composed, EulerToQuaternion(euler));
}

TEST(Rotation, QuaternionToEuler)
{
    // Angles come back in [0, 2*pi).
    ExpectVectorNear(Vector3f(0, Degrees(350), 0),
                     QuaternionToEuler(AxisAngle(Vector3f::yAxis, Degrees(-10))), 1e-4F);
    ExpectVectorNear(Vector3f(0.3F, 0.7F, 2.0F),
                     QuaternionToEuler(EulerToQuaternion(Vector3f(0.3F, 0.7F, 2.0F))), 1e-4F);
    ExpectVectorNear(Vector3f(Degrees(300), Degrees(200), Degrees(10)),
                     QuaternionToEuler(EulerToQuaternion(Vector3f(Degrees(-60), Degrees(200), Degrees(10)))),
                     1e-4F);

    // A tiny negative angle stays negative instead of being reported near 2*pi.
    Vector3f tiny = QuaternionToEuler(AxisAngle(Vector3f::zAxis, -0.00005F));
    EXPECT_LT(tiny.z, 0.0F);
    EXPECT_GT(tiny.z, -0.0001F);
}

TEST(Rotation, MatrixToEulerAtThePoles)
{
    struct Case
    {
        Quaternionf q;
        Vector3f expected;
    };
    // Case 2 (m(1,2) = -1) and case 3 (m(1,2) = +1) report z as 0 and fold it into y.
    const Case cases[] = {
        {AxisAngle(Vector3f::xAxis, kHalfPI), {kHalfPI, 0, 0}},
        {AxisAngle(Vector3f::xAxis, -kHalfPI), {4.712389F, 0, 0}},
        {EulerToQuaternion(Vector3f(kHalfPI, 0.5F, 0.25F)), {kHalfPI, 0.25F, 0}}, // y - z at +90 about x
        {EulerToQuaternion(Vector3f(-kHalfPI, 0.5F, 0.25F)), {4.712389F, 0.75F, 0}},
    };
    for (const Case& c : cases)
    {
        Vector3f euler;
        Matrix3x3f m = RotationMatrix(c.q);
        EXPECT_FALSE(MatrixToEuler(m, euler));
        ExpectVectorNear(c.expected, euler, 2e-3F);
        // The reported angles describe the same rotation.
        ExpectMatrixNear(m, RotationMatrix(EulerToQuaternion(euler)), 2e-3F);
    }

    Vector3f euler;
    EXPECT_TRUE(MatrixToEuler(RotationMatrix(AxisAngle(Vector3f::xAxis, 1.0F)), euler));
}

TEST(Rotation, MatrixToQuaternionCoversEveryBranch)
{
    // Positive trace, and half turns whose largest diagonal is x, y or z.
    const Quaternionf cases[] = {
        EulerToQuaternion(Vector3f(0.2F, -0.4F, 0.3F)),
        AxisAngle(Normalize(Vector3f(1, 0.1F, 0.2F)), 3.0F),
        AxisAngle(Normalize(Vector3f(0.2F, 1, -0.1F)), 2.9F),
        AxisAngle(Normalize(Vector3f(-0.1F, 0.3F, 1)), -3.1F),
        AxisAngle(Vector3f::yAxis, kPI),
    };
    for (const Quaternionf& q : cases)
    {
        Quaternionf back = MatrixToQuaternion(RotationMatrix(q));
        ExpectSameRotation(q, back);
        EXPECT_NEAR(1.0F, Magnitude(back), 1e-6F);
    }

    // A slightly scaled rotation matrix still gives a unit quaternion.
    Matrix3x3f m = RotationMatrix(cases[0]);
    for (int i = 0; i < 9; ++i)
        m[i] *= 1.01F;
    EXPECT_NEAR(1.0F, Magnitude(MatrixToQuaternion(m)), 1e-6F);
}

TEST(Rotation, Slerp)
{
    Quaternionf identity = Quaternionf::identity();
    Quaternionf quarter = AxisAngle(Vector3f::yAxis, kHalfPI);
    ExpectQuaternionNear(AxisAngle(Vector3f::yAxis, kHalfPI / 2.0F), Slerp(identity, quarter, 0.5F));
    // The shorter arc is taken whichever sign the second quaternion has.
    ExpectQuaternionNear(AxisAngle(Vector3f::yAxis, kHalfPI / 2.0F), Slerp(identity, -quarter, 0.5F));
    ExpectQuaternionNear(AxisAngle(Vector3f::yAxis, kHalfPI * 0.25F), Slerp(identity, quarter, 0.25F));

    // Close rotations use the normalised linear form, which extrapolates for t outside 0..1.
    Quaternionf small = AxisAngle(Vector3f::xAxis, 0.2F);
    Quaternionf extrapolated = Slerp(identity, small, 2.0F);
    EXPECT_NEAR(1.0F, Magnitude(extrapolated), 1e-6F);
    Quaternionf lerped = identity + (small - identity) * 2.0F;
    ExpectQuaternionNear(lerped / Magnitude(lerped), extrapolated);
    EXPECT_NEAR(0.4F, QuaternionAngle(identity, extrapolated), 5e-3F);
}

TEST(Rotation, QuaternionAngle)
{
    Quaternionf q = EulerToQuaternion(Vector3f(0.3F, -0.2F, 1.0F));
    EXPECT_NEAR(0.0F, QuaternionAngle(q, -q), 1e-3F);
    EXPECT_NEAR(kHalfPI, QuaternionAngle(Quaternionf::identity(), AxisAngle(Vector3f::zAxis, kHalfPI)),
                1e-5F);
    // Rounding that pushes the dot product above 1 must not give NaN.
    Quaternionf big(0, 0, 0, 1.0000001F);
    EXPECT_EQ(0.0F, QuaternionAngle(big, big));
}

TEST(Rotation, LookRotation)
{
    Matrix3x3f identity;
    identity.SetIdentity();

    Matrix3x3f m;
    EXPECT_TRUE(LookRotationToMatrix(Vector3f::zAxis, Vector3f::yAxis, m));
    ExpectMatrixNear(identity, m);

    // Up parallel to view, or a zero view, fails with the identity.
    struct Case
    {
        Vector3f view;
        Vector3f up;
    };
    for (Case c : {Case{Vector3f::zAxis, Vector3f::zAxis}, Case{Vector3f::zero, Vector3f::yAxis},
                   Case{Vector3f::xAxis, Vector3f::zero}})
    {
        m.SetScale(Vector3f(5, 5, 5));
        EXPECT_FALSE(LookRotationToMatrix(c.view, c.up, m));
        ExpectMatrixNear(identity, m);
    }

    // +z is the view, +y the up made perpendicular, and the result is a rotation.
    Vector3f view(1, 2, -2), up(0.2F, 1, 0.5F);
    ASSERT_TRUE(LookRotationToMatrix(view, up, m));
    ExpectVectorNear(Normalize(view), m.MultiplyVector3(Vector3f::zAxis));
    Vector3f y = m.MultiplyVector3(Vector3f::yAxis);
    EXPECT_NEAR(0.0F, Dot(y, view), 1e-5F);
    EXPECT_GT(Dot(y, up), 0.0F);
    ExpectVectorNear(Normalize(Cross(up, view)), m.MultiplyVector3(Vector3f::xAxis));

    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(view, up, q));
    ExpectMatrixNear(m, RotationMatrix(q));

    // Failure leaves the quaternion as the caller preset it.
    Quaternionf preset(0.1F, 0.2F, 0.3F, 0.4F);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::yAxis, Vector3f::yAxis, preset));
    EXPECT_EQ(Quaternionf(0.1F, 0.2F, 0.3F, 0.4F), preset);
}

TEST(Rotation, FromToRotation)
{
    struct Opposite
    {
        Vector3f from;
        Vector3f diagonal;
    };
    // Opposite directions give a half turn about a perpendicular axis.
    for (Opposite c : {Opposite{Vector3f::xAxis, {-1, 1, -1}}, Opposite{Vector3f::yAxis, {1, -1, -1}}})
    {
        Matrix3x3f m, expected;
        m.SetFromToRotation(c.from, -c.from);
        expected.SetScale(c.diagonal);
        ExpectMatrixNear(expected, m);
    }

    const Vector3f pairs[][2] = {
        {Vector3f::xAxis, Vector3f::yAxis},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-2, 0.5F, 1))},
        {Normalize(Vector3f(0.3F, -1, 0.2F)), Normalize(Vector3f(-0.3F, 1, -0.21F))}, // nearly opposite
        {Vector3f::zAxis, Vector3f::zAxis},
        {Normalize(Vector3f(1, 1, 0)), -Normalize(Vector3f(1, 1, 0))},
    };
    for (const auto& pair : pairs)
    {
        Matrix3x3f m;
        m.SetFromToRotation(pair[0], pair[1]);
        ExpectVectorNear(pair[1], m.MultiplyVector3(pair[0]), 1e-4F);
        Quaternionf q = FromToRotationQuaternion(pair[0] * 3.0F, pair[1] * 0.5F); // lengths do not matter
        ExpectVectorNear(pair[1], RotationMatrix(q).MultiplyVector3(pair[0]), 1e-4F);
    }

    EXPECT_EQ(Quaternionf::identity(), FromToRotationQuaternion(Vector3f::zero, Vector3f::xAxis));
    EXPECT_EQ(Quaternionf::identity(), FromToRotationQuaternion(Vector3f::xAxis, Vector3f(0, 0.000001F, 0)));
}

TEST(Rotation, OrthoNormalize)
{
    Vector3f a = Vector3f::zero, b(0, 3, 0);
    OrthoNormalize(a, b);
    EXPECT_EQ(Vector3f::xAxis, a);
    ExpectVectorNear(Vector3f::yAxis, b);

    // b parallel to a falls back to a perpendicular direction.
    a = Vector3f(0, 0, 2);
    b = Vector3f(0, 0, -5);
    OrthoNormalize(a, b);
    ExpectVectorNear(Vector3f::zAxis, a);
    ExpectVectorNear(OrthogonalVector(a), b);

    a = Vector3f(1, 2, 3);
    b = Vector3f(-1, 0.5F, 2);
    Vector3f c(0.3F, 4, -1);
    OrthoNormalize(a, b, c);
    for (const Vector3f* v : {&a, &b, &c})
        EXPECT_NEAR(1.0F, Magnitude(*v), 1e-6F);
    EXPECT_NEAR(0.0F, Dot(a, b), 1e-6F);
    EXPECT_NEAR(0.0F, Dot(a, c), 1e-6F);
    EXPECT_NEAR(0.0F, Dot(b, c), 1e-6F);
    ExpectVectorNear(Normalize(Vector3f(1, 2, 3)), a);

    // c in the plane of a and b becomes their cross product.
    a = Vector3f::xAxis;
    b = Vector3f::yAxis;
    c = Vector3f(2, 3, 0);
    OrthoNormalize(a, b, c);
    EXPECT_EQ(Vector3f::zAxis, c);
}

TEST(Rotation, RotateTowards)
{
    // Enough turn lands on the target direction; the length moves by at most maxMagnitude.
    Vector3f r = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 5, 0), 10.0F, 1.0F);
    ExpectVectorNear(Vector3f(0, 3, 0), r);
    r = RotateTowards(Vector3f(4, 0, 0), Vector3f(0, 1, 0), 10.0F, 100.0F);
    ExpectVectorNear(Vector3f(0, 1, 0), r);

    // Limited turn.
    r = RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 0, 1), 0.5F, 0.0F);
    ExpectVectorNear(Vector3f(std::cos(0.5F), 0, std::sin(0.5F)), r);

    // Opposite directions turn by maxRadians about an axis perpendicular to current.
    Vector3f current(0, 0, 2);
    r = RotateTowards(current, Vector3f(0, 0, -2), 0.3F, 0.0F);
    EXPECT_NEAR(2.0F, Magnitude(r), 1e-5F);
    EXPECT_NEAR(std::cos(0.3F), Dot(r, current) / 4.0F, 1e-5F);

    // Parallel or zero-length inputs move linearly.
    ExpectVectorNear(Vector3f(2, 0, 0), RotateTowards(Vector3f(1, 0, 0), Vector3f(5, 0, 0), 1.0F, 1.0F));
    ExpectVectorNear(Vector3f(0, 0.5F, 0), RotateTowards(Vector3f::zero, Vector3f(0, 3, 0), 1.0F, 0.5F));
}

TEST(Rotation, SlerpVector)
{
    // Direction by angle, length linearly: from x (length 1) to y (length 3).
    float h = std::sqrt(0.5F);
    ExpectVectorNear(Vector3f(2 * h, 2 * h, 0), SlerpVector(Vector3f(1, 0, 0), Vector3f(0, 3, 0), 0.5F));
    ExpectVectorNear(Vector3f(0, 3, 0), SlerpVector(Vector3f(1, 0, 0), Vector3f(0, 3, 0), 1.0F));

    // Opposite: half a turn of t * pi about a perpendicular axis.
    Vector3f half = SlerpVector(Vector3f(0, 0, 1), Vector3f(0, 0, -1), 0.5F);
    EXPECT_NEAR(1.0F, Magnitude(half), 1e-5F);
    EXPECT_NEAR(0.0F, half.z, 1e-5F);

    // Parallel or zero-length: plain linear interpolation.
    ExpectVectorNear(Vector3f(2, 0, 0), SlerpVector(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5F));
    ExpectVectorNear(Vector3f(0, 1, 0), SlerpVector(Vector3f::zero, Vector3f(0, 4, 0), 0.25F));
}
