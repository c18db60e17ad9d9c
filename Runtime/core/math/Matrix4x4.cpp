/*
 * Builds, combines, inverts and applies 4x4 transforms stored column by column. The quaternion
 * setters first overwrite all 16 elements with a rotation, so scale and translation have to go in
 * afterwards. The projection setters clear the array and fill in only the elements they need.
 * Products and inverses work in local storage and write the destination last, which lets it be an
 * operand too. The 3x4 routines take the bottom row as (0, 0, 0, 1), while the full inverse and
 * the determinant read it.
 */
#include "Runtime/core/math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include "Runtime/core/kernels/MatrixKernels.h"

// data must hold 16 readable floats in column-major order; a row-major array would load as the
// transpose.
Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0F;
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
        Get(3, column) = 0.0F;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0F;
    m_Data[15] = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& v)
{
    SetIdentity();
    m_Data[0] = v.x;
    m_Data[5] = v.y;
    m_Data[10] = v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v)
{
    SetIdentity();
    Get(0, 3) = v.x;
    Get(1, 3) = v.y;
    Get(2, 3) = v.z;
    return *this;
}

// Multiplying by a scale on the right scales columns, so v acts along the matrix's own axes before
// its rotation. Row 3 is scaled too, which keeps the product exact for projections; the
// translation column stays as it is.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= v.x;
        Get(row, 1) *= v.y;
        Get(row, 2) *= v.z;
    }
    return *this;
}

// The offset is taken through the 3x3 block first, so it is measured along the matrix's own axes:
// with a scale of 2, translating by (1, 0, 0) moves the position by 2. Only column 3 changes, and
// no row's sum depends on another row.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    for (int row = 0; row < 4; ++row)
        Get(row, 3) += Get(row, 0) * v.x + Get(row, 1) * v.y + Get(row, 2) * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetRows(const Vector3f& row0, const Vector3f& row1, const Vector3f& row2)
{
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = row0[column];
        Get(1, column) = row1[column];
        Get(2, column) = row2[column];
        Get(3, column) = 0.0F;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0F;
    m_Data[15] = 1.0F;
    return *this;
}

// Columns are stored as given, with no normalising or orthogonality check, so scaled or skewed
// axes carry over into the transform.
Matrix4x4f& Matrix4x4f::SetPositionAndAxes(const Vector3f& pos, const Vector3f& axisX, const Vector3f& axisY,
                                           const Vector3f& axisZ)
{
    const Vector3f* columns[4] = {&axisX, &axisY, &axisZ, &pos};
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = (*columns[column])[row];
        Get(3, column) = 0.0F;
    }
    m_Data[15] = 1.0F;
    return *this;
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(q, rotation);
    out.FromMatrix3x3(rotation);
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix4x4(q, *this);
    // The translation goes in after the rotation, because FromMatrix3x3 zeroes these elements.
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

// Scaling the rotation's columns gives translate * rotate * scale: a point is scaled, then
// rotated, then moved. The position is written last and is not scaled.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix4x4(q, *this);
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= s.x;
        Get(row, 1) *= s.y;
        Get(row, 2) *= s.z;
    }
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

// The conjugate undoes a unit rotation, and the right-hand translation by -pos acts on points
// first. A point at pos therefore becomes zero and stays there through the rotation.
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix4x4(Conjugate(q), *this);
    Translate(-pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& r)
{
    // The kernel gets a separate destination, so neither operand is overwritten while it is being
    // read.
    Matrix4x4f result;
    MultiplyMatrices4x4NEON(this, &r, &result);
    *this = result;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting at row + 1 visits each off-diagonal pair once; a full loop would swap every pair
    // back.
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
    return *this;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float expected = row == column ? 1.0F : 0.0F;
            // Written as a negated less-than so that a NaN element counts as a mismatch; a plain
            // >= test would let it through.
            if (!(std::fabs(Get(row, column) - expected) < epsilon))
                return false;
        }
    return true;
}

// Reads the bottom row as well, so it is valid for projections. The elements are widened to double
// before any product, which limits the rounding when large terms cancel.
double Matrix4x4f::GetDeterminant() const
{
    double m[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = Get(row, column);

    // Expansion along the first row through the 2x2 minors of the two lower rows.
    double s01 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    double s02 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    double s03 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    double s12 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    double s13 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    double s23 = m[2][2] * m[3][3] - m[2][3] * m[3][2];

    // Each c is the 3x3 minor left after removing row 0 and one column; the alternating signs are
    // applied in the return expression.
    double c0 = m[1][1] * s23 - m[1][2] * s13 + m[1][3] * s12;
    double c1 = m[1][0] * s23 - m[1][2] * s03 + m[1][3] * s02;
    double c2 = m[1][0] * s13 - m[1][1] * s03 + m[1][3] * s01;
    double c3 = m[1][0] * s12 - m[1][1] * s02 + m[1][2] * s01;

    return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // Half the vertical angle, from degrees to radians: fovY = 60 gives 30 / 360 * 2 * pi =
    // 0.5236, whose cotangent is 1.732.
    float halfAngle = ((fovY * 0.5F) / 360.0F) * 2.0F * kPI;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Has to follow SetPerspectiveCotan, which clears the matrix and uses the same cotangent for
    // both axes. aspect is width over height, so a wider view shrinks x.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0F;
    // Negative when zFar > zNear. With zNear = 1 and zFar = 3 the depth terms are -2 and -3: z =
    // -1 gives -1 with w = 1, and z = -3 gives 3 with w = 3, so the planes land on -1 and 1 after
    // the division.
    float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = (2.0F * zNear * zFar) / depth;
    Get(3, 2) = -1.0F;
    return *this;
}

// Maps the box to -1..1 on each axis and leaves w at 1, so there is no foreshortening. left = 0
// and right = 4 give x * 0.5 - 1, taking 0 to -1 and 4 to 1. Opposite planes must differ, as their
// distances are divisors.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0F;
    float width = right - left;
    float height = top - bottom;
    float depth = zFar - zNear;
    Get(0, 0) = 2.0F / width;
    Get(1, 1) = 2.0F / height;
    Get(2, 2) = -2.0F / depth;
    Get(0, 3) = -(left + right) / width;
    Get(1, 3) = -(bottom + top) / height;
    Get(2, 3) = -(zNear + zFar) / depth;
    Get(3, 3) = 1.0F;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    for (int i = 0; i < 16; ++i)
        m_Data[i] = 0.0F;
    float width = right - left;
    float height = top - bottom;
    float depth = zFar - zNear;
    Get(0, 0) = 2.0F * zNear / width;
    // The off-centre shift sits in column 2, not in the translation, because it must grow with
    // depth to survive the division by w = -z. For a symmetric view both shifts are zero.
    Get(0, 2) = (left + right) / width;
    Get(1, 1) = 2.0F * zNear / height;
    Get(1, 2) = (top + bottom) / height;
    Get(2, 2) = -(zNear + zFar) / depth;
    Get(2, 3) = -(2.0F * zFar * zNear) / depth;
    Get(3, 2) = -1.0F;
    return *this;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // out may be a: every element of a is read before out is written.
    Matrix4x4f result;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                      a.Get(row, 2) * b.Get(2, column);
        // b's missing bottom row counts as (0, 0, 0, 1), so a's translation is added in this
        // column only.
        result.Get(row, 3) = a.Get(row, 0) * b.Get(0, 3) + a.Get(row, 1) * b.Get(1, 3) +
                             a.Get(row, 2) * b.Get(2, 3) + a.Get(row, 3);
    }
    result.Get(3, 0) = result.Get(3, 1) = result.Get(3, 2) = 0.0F;
    result.Get(3, 3) = 1.0F;
    out = result;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) < epsilon))
            return false;
    return true;
}

static void SetZero(Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0F;
}

// Forward elimination makes the left half upper triangular, back substitution then solves for the
// right half. The input is copied into rows before out is touched.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    // [in | identity], one row per entry; row exchanges swap the pointers.
    float rows[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            rows[row][column] = in.Get(row, column);
            rows[row][column + 4] = row == column ? 1.0F : 0.0F;
        }
    float* r[4] = {rows[0], rows[1], rows[2], rows[3]};

    for (int pivot = 0; pivot < 4; ++pivot)
    {
        // Taking the largest remaining entry as pivot keeps the factors at most 1 in magnitude for
        // finite input, which limits error growth, and finds a usable row when the diagonal entry
        // is zero.
        int best = pivot;
        for (int candidate = pivot + 1; candidate < 4; ++candidate)
            if (std::fabs(r[candidate][pivot]) > std::fabs(r[best][pivot]))
                best = candidate;
        std::swap(r[pivot], r[best]);
        // The test is for exactly zero, so a nearly singular matrix still gets an inverse,
        // possibly with huge elements.
        if (r[pivot][pivot] == 0.0F)
        {
            SetZero(out);
            return false;
        }

        for (int below = pivot + 1; below < 4; ++below)
        {
            float factor = r[below][pivot] / r[pivot][pivot];
            // Entries in the pivot column below the diagonal are not cleared, since nothing reads
            // them again.
            for (int column = pivot + 1; column < 4; ++column)
                r[below][column] -= factor * r[pivot][column];
            for (int column = 4; column < 8; ++column)
                if (r[pivot][column] != 0.0F)
                    r[below][column] -= factor * r[pivot][column];
        }
    }

    // Runs upwards because a row must be final before it is subtracted from those above. Only the
    // right half is updated; the left half merely supplies the factors.
    for (int pivot = 3; pivot >= 0; --pivot)
    {
        float scale = 1.0F / r[pivot][pivot];
        for (int column = 4; column < 8; ++column)
            r[pivot][column] *= scale;
        for (int above = 0; above < pivot; ++above)
        {
            float factor = r[above][pivot];
            for (int column = 4; column < 8; ++column)
                r[above][column] -= r[pivot][column] * factor;
        }
    }

    // Reading through r picks up the row exchanges; indexing rows directly would return them in
    // the wrong order.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.Get(row, column) = r[row][column + 4];
    return true;
}

// Inverts the 3x3 block as adjugate over determinant, then derives the translation. The input's
// bottom row is not read.
bool InvertMatrix3x4(const Matrix4x4f& in, Matrix4x4f& out)
{
    float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);
    Vector3f translation = in.GetPosition();

    // Positive and negative terms apart, so a small determinant is not lost in partial sums.
    float positive = m00 * m11 * m22;
    positive += m10 * m21 * m02;
    positive += m20 * m01 * m12;
    float negative = -m20 * m11 * m02;
    negative += -m10 * m01 * m22;
    negative += -m00 * m21 * m12;
    float det = positive + negative;

    // Rejects determinants below about 3.2e-13 in magnitude. The determinant grows with the cube
    // of the scale: a uniform scale of 0.0001 gives 1e-12 and passes, while 0.00005 gives 1.25e-13
    // and fails.
    if (double(det) * double(det) < 1e-25)
    {
        SetZero(out);
        return false;
    }

    Matrix4x4f result;
    result.Get(0, 0) = (m11 * m22 - m21 * m12) / det;
    result.Get(0, 1) = -(m01 * m22 - m21 * m02) / det;
    result.Get(0, 2) = (m01 * m12 - m11 * m02) / det;
    result.Get(1, 0) = -(m10 * m22 - m20 * m12) / det;
    result.Get(1, 1) = (m00 * m22 - m20 * m02) / det;
    result.Get(1, 2) = -(m00 * m12 - m10 * m02) / det;
    result.Get(2, 0) = (m10 * m21 - m20 * m11) / det;
    result.Get(2, 1) = -(m00 * m21 - m20 * m01) / det;
    result.Get(2, 2) = (m00 * m11 - m10 * m01) / det;

    // From y = A * x + t follows x = inverse(A) * y - inverse(A) * t, so the old translation goes
    // through the new block and is negated.
    Vector3f inverseTranslation = result.MultiplyVector3(translation);
    result.Get(0, 3) = -inverseTranslation.x;
    result.Get(1, 3) = -inverseTranslation.y;
    result.Get(2, 3) = -inverseTranslation.z;
    result.Get(3, 3) = 1.0F;
    out = result;
    return true;
}

// Only column lengths count, so a mirror such as scale (-1, 1, 1) is classed as no scale. Lengths
// (2, 2, 2) give uniform with scale 2; (1, 1, 2) give non-uniform and leave uniformScale at 1.
int ClassifyMatrixScale(const Matrix4x4f& m, float epsilon, float& uniformScale)
{
    float lx = Magnitude(m.GetAxisX());
    float ly = Magnitude(m.GetAxisY());
    float lz = Magnitude(m.GetAxisZ());
    float minL = std::min(lx, std::min(ly, lz));
    float maxL = std::max(lx, std::max(ly, lz));
    uniformScale = 1.0F;

    double eps = epsilon;
    if (double(minL) >= 1.0 - eps && double(maxL) <= 1.0 + eps)
        return kNoScaleTransform;

    // A zero-length axis cannot be a divisor; such a matrix falls through to non-uniform.
    if (minL != 0.0F)
    {
        float ratio = maxL / minL;
        if (double(ratio) < 1.0 + eps)
        {
            uniformScale = minL;
            return kUniformScaleTransform;
        }
    }
    return kNonUniformScaleTransform;
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    // Each result is computed in full before it is stored, so transforming an array in place
    // works.
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyPoint3(in[i]);
}

// Leaves out the translation and does not renormalise, so the results carry the matrix's scale.
void TransformDirections3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = m.MultiplyVector3(in[i]);
}

// Strided vectors need not be 4-byte aligned, so they are copied through memcpy.
void TransformPointsStrided3x4(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                               size_t outStride, int count)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = m.MultiplyPoint3(v);
        // Writes only the vector's own bytes, so other data between strided elements is left
        // alone.
        std::memcpy(dst, &v, sizeof(v));
    }
}

void TransformDirectionsStrided3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                                   size_t outStride, int count)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}
