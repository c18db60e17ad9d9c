/*
 * Sets, multiplies, inverts and transposes 3x3 matrices held column by column, and turns
 * quaternions into rotations. The setters overwrite all nine elements, so earlier contents do not
 * matter to them. Inversion widens to a Matrix4x4f, uses its general elimination and copies the
 * block back.
 */
#include "Runtime/core/math/Matrix3x3.h"

#include <cmath>
#include <utility>
#include "Runtime/core/math/Matrix4x4.h"

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0F;
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0F;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& v)
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0F;
    m_Data[0] = v.x;
    m_Data[4] = v.y;
    m_Data[8] = v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2)
{
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = row0[column];
        Get(1, column) = row1[column];
        Get(2, column) = row2[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& r)
{
    // A separate result keeps both operands intact until all nine sums are done, so r may be this
    // matrix.
    Matrix3x3f result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) = Get(row, 0) * r.Get(0, column) + Get(row, 1) * r.Get(1, column) +
                                      Get(row, 2) * r.Get(2, column);
    *this = result;
    return *this;
}

// The columns are the rotated x, y and z axes. About (0, 0, 1) by 90 degrees, c = 0, s = 1 and t =
// 1, so column 0 becomes (0, 1, 0): x turns into y.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0F - c;
    float x = axis.x, y = axis.y, z = axis.z;

    Get(0, 0) = c + t * x * x;
    Get(1, 0) = t * x * y + z * s;
    Get(2, 0) = t * x * z - y * s;

    Get(0, 1) = t * x * y - z * s;
    Get(1, 1) = c + t * y * y;
    Get(2, 1) = t * y * z + x * s;

    Get(0, 2) = t * x * z + y * s;
    Get(1, 2) = t * y * z - x * s;
    Get(2, 2) = c + t * z * z;
    return *this;
}

bool Matrix3x3f::Invert()
{
    // Widening adds only an identity row and column, so the inverse's upper-left block is the 3x3
    // inverse. On failure wide is all zeros, and so is this matrix.
    Matrix4x4f wide(*this);
    bool ok = InvertMatrix4x4Full(wide, wide);
    FromMatrix4x4(wide);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    // With q = (0, 0, 0.7071, 0.7071), zz and wz are 1 and column 0 is (0, 1, 0), a quarter turn
    // about z.
    float x2 = q.x * 2.0F, y2 = q.y * 2.0F, z2 = q.z * 2.0F;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    out.Get(0, 0) = 1.0F - (yy + zz);
    out.Get(1, 0) = xy + wz;
    out.Get(2, 0) = xz - wy;

    out.Get(0, 1) = xy - wz;
    out.Get(1, 1) = 1.0F - (xx + zz);
    out.Get(2, 1) = yz + wx;

    out.Get(0, 2) = xz + wy;
    out.Get(1, 2) = yz - wx;
    out.Get(2, 2) = 1.0F - (xx + yy);
}
