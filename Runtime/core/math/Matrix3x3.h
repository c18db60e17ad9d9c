#pragma once
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

class Matrix4x4f;

// 36 bytes, column-major: element (row r, column c) at index r + 3c. It is the upper-left
// block of a Matrix4x4f with the same orientation.
class Matrix3x3f
{
public:
    float m_Data[9] = {};

    Matrix3x3f() = default;
    explicit Matrix3x3f(const Matrix4x4f& m) { FromMatrix4x4(m); }

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    Matrix3x3f& SetScale(const Vector3f& v);
    Matrix3x3f& SetRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2);
    // Rotation about a unit axis by angle radians.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // The rotation that turns unit direction from into unit direction to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // M = M * r.
    Matrix3x3f& operator*=(const Matrix3x3f& r);

    // A singular matrix becomes all zeros and false is returned.
    bool Invert();
    // Inverts, then transposes whatever the result; returns the inversion's result.
    bool InvertTranspose();
    Matrix3x3f& Transpose();
};

// Rotation matrix of a unit quaternion; q is not renormalised.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
