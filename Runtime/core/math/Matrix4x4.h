#pragma once
#include <cstddef>
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

// 64 bytes, column-major: element (row r, column c) at index r + 4c. Columns 0, 1 and 2 are the
// images of the x, y and z axes; elements 12, 13 and 14 hold the translation.
class Matrix4x4f
{
public:
    float m_Data[16] = {};

    Matrix4x4f() = default;
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m) { FromMatrix3x3(m); }

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    // Affine: 3x3 block times v plus translation; the bottom row is ignored (no division by w).
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetScale(const Vector3f& v);
    Matrix4x4f& SetTranslate(const Vector3f& v);
    // M = M * scale(v).
    Matrix4x4f& Scale(const Vector3f& v);
    // M = M * translate(v).
    Matrix4x4f& Translate(const Vector3f& v);
    Matrix4x4f& SetRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2);
    Matrix4x4f& SetPositionAndAxes(const Vector3f& pos, const Vector3f& axisX, const Vector3f& axisY,
                                   const Vector3f& axisZ);
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    // Inverse of SetTR for a unit q.
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);

    // M = M * r; r may be this matrix.
    Matrix4x4f& operator*=(const Matrix4x4f& r);
    Matrix4x4f& Transpose();

    bool IsIdentity(float epsilon = kEpsilon) const;
    double GetDeterminant() const;

    // OpenGL clip space: the camera looks along -z, depth maps to -w..w. fovY in degrees.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Note the vertical pair comes top first.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);

    static const char* GetTypeString() { return "Matrix4x4f"; }

    // Serialized row by row ("eRC" is row R, column C), stored column by column.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
    }
};

// Rotation matrix of a unit quaternion in the 3x3 block, zero translation, bottom row (0, 0, 0, 1).
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);

// Affine product: bottom rows of the inputs are ignored and out's is (0, 0, 0, 1). out may be a, not b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// True when all 16 element differences are below epsilon in magnitude.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = kEpsilon);

// General inverse by Gauss-Jordan elimination; in and out may be the same matrix.
// A singular matrix gives all zeros and false.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out);
// Inverse of an affine matrix; a near-singular block gives all zeros and false.
bool InvertMatrix3x4(const Matrix4x4f& in, Matrix4x4f& out);

enum MatrixScaleClass
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};

// Classifies the scale of the first three columns; uniformScale is set to 1, or the scale when uniform.
int ClassifyMatrixScale(const Matrix4x4f& m, float epsilon, float& uniformScale);

// Packed Vector3f arrays; count <= 0 does nothing; out may equal in.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformDirections3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// As above, with byte strides between consecutive vectors.
void TransformPointsStrided3x4(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                               size_t outStride, int count);
void TransformDirectionsStrided3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                                   size_t outStride, int count);
