/*
 * Compares vectors, quaternions and matrices one component at a time, and supplies an identity
 * matrix and a simple matrix product as references. The checks are non-fatal, so every component
 * that is off is reported and the test goes on.
 */
#pragma once
// Approximate comparisons for the math tests, reporting the failing component.
#include <gtest/gtest.h>
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

inline void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5F)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline void ExpectQuaternionNear(const Quaternionf& expected, const Quaternionf& actual,
                                 float tolerance = 1e-5F)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual,
                               float tolerance = 1e-5F)
{
    // A negative dot product means the signs are opposed, so expected is negated first: (0, 0, 0,
    // 1) against (0, 0, 0, -1) has the dot product -1 and then matches.
    ExpectQuaternionNear(Dot(expected, actual) < 0.0F ? -expected : expected, actual, tolerance);
}

inline void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance = 1e-5F)
{
    // The element number in a failure is the matrix's own flat index, not a row and column.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

inline void ExpectMatrixNear(const Matrix3x3f& expected, const Matrix3x3f& actual, float tolerance = 1e-5F)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

inline Matrix4x4f IdentityMatrix4x4()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Plain row-by-column product, independent of the kernels.
inline Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Summing in double leaves one rounding to float at the end, so the reference is
            // closer to the exact product than a float sum.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.Get(r, k)) * b.Get(k, c);
            out.Get(r, c) = float(sum);
        }
    return out;
}
