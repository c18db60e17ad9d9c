/*
 * Converts rotations between Euler angles, matrices and quaternions, and turns or blends
 * directions. The matrix is the common stage: quaternions pass through it to become Euler angles,
 * and the look and from-to rotations are built as matrices before MatrixToQuaternion converts
 * them. The vector functions at the end turn a unit direction through RotateAbout and handle
 * length separately. Parallel, opposite and near-zero inputs take their own branches, because a
 * cross product gives no usable axis there.
 */
#include "Runtime/core/math/Rotation.h"

#include <algorithm>
#include <cmath>

// The product qY * qX * qZ written out from half-angle sines and cosines. For (0, pi, 0), cy is 0
// and sy is 1, which gives (0, 1, 0, 0), a half turn about y.
Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    float cx = std::cos(euler.x * 0.5F), sx = std::sin(euler.x * 0.5F);
    float cy = std::cos(euler.y * 0.5F), sy = std::sin(euler.y * 0.5F);
    float cz = std::cos(euler.z * 0.5F), sz = std::sin(euler.z * 0.5F);
    return Quaternionf(cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                       cy * cx * cz + sy * sx * sz);
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

// Brings an asin/atan2 result into [0, 2*pi); values within 0.0001 below 0 stay negative and
// values within 0.0001 below 2*pi wrap to near 0.
static float MakeEulerAnglePositive(float angle)
{
    // The margins absorb rounding noise: -pi/2 becomes 3*pi/2, but -0.00005 stays as it is instead
    // of jumping to almost a full turn.
    const float kNegativeFlip = -0.0001F;
    const float kPositiveFlip = kTwoPI - 0.0001F;
    if (angle < kNegativeFlip)
        angle += kTwoPI;
    if (angle > kPositiveFlip)
        angle -= kTwoPI;
    return angle;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // In this rotation order the entry equals -sin(x). The other entries read below carry a common
    // factor cos(x), which cancels inside atan2 but vanishes at the poles, hence the cut-off about
    // 2.6 degrees before them.
    float m12 = m.Get(1, 2);
    if (m12 < 0.999F && m12 > -0.999F)
    {
        euler.x = MakeEulerAnglePositive(std::asin(-m12));
        euler.y = MakeEulerAnglePositive(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        euler.z = MakeEulerAnglePositive(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    // At x = 90 degrees, y and z turn about the same line and only y - z can be recovered, so all
    // of it goes into y. At the other pole it is y + z.
    if (m12 <= -0.999F)
    {
        euler.x = kHalfPI;
        euler.y = MakeEulerAnglePositive(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        euler.z = 0.0F;
        return false;
    }
    euler.x = kPI * 1.5F;
    euler.y = MakeEulerAnglePositive(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    euler.z = 0.0F;
    return false;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    // For a rotation matrix the trace is 4w^2 - 1, so the root below is 2|w|. The identity has
    // trace 3, root 2 and w = 1.
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0F)
    {
        float s = std::sqrt(trace + 1.0F);
        q.w = s * 0.5F;
        s = 0.5F / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // With w small, start from the largest diagonal entry, so that the root is at least 1 for
        // a rotation matrix and the division stays accurate. A half turn about y has diagonal (-1,
        // 1, -1): i is 1, the root is 2 and q.y is 1. The cyclic order of i, j, k keeps the sign
        // of w right.
        static const int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];

        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0F);
        q[i] = s * 0.5F;
        s = 0.5F / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    return Normalize(q);
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    Quaternionf end = q2;
    float d = Dot(q1, q2);
    // q2 and -q2 are the same rotation; the sign with a non-negative dot product lies on the
    // shorter arc. At t = 1 the result can therefore be -q2.
    if (d < 0.0F)
    {
        d = -d;
        end = -end;
    }

    if (d < 0.95F)
    {
        // Below 0.95 the sine is at least about 0.31, so the division is well conditioned.
        float angle = std::acos(d);
        float sinAngle = std::sin(angle);
        return (q1 * std::sin((1.0F - t) * angle) + end * std::sin(t * angle)) / sinAngle;
    }
    // Nearly parallel: the sine ratio loses precision, so interpolate linearly and renormalise.
    return Normalize(q1 + (end - q1) * t);
}

float QuaternionAngle(const Quaternionf& q1, const Quaternionf& q2)
{
    // The absolute value treats q and -q as one rotation, and the cap at 1 keeps rounding from
    // pushing acos into NaN. The result lies in [0, pi].
    return 2.0F * std::acos(std::min(std::fabs(Dot(q1, q2)), 1.0F));
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& m)
{
    float viewLength = Magnitude(view);
    if (viewLength < kEpsilon)
    {
        m.SetIdentity();
        return false;
    }
    Vector3f z = view / viewLength;
    // The length is |up| times the sine of the angle to view, so an up that is zero or parallel to
    // view ends in the failure branch below.
    Vector3f x = Cross(up, z);
    float xLength = Magnitude(x);
    if (xLength < kEpsilon)
    {
        m.SetIdentity();
        return false;
    }
    x /= xLength;
    Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0F) < 0.000001F)
    {
        // The axes become columns, so the matrix takes (0, 0, 1) to the view direction.
        for (int row = 0; row < 3; ++row)
        {
            m.Get(row, 0) = x[row];
            m.Get(row, 1) = y[row];
            m.Get(row, 2) = z[row];
        }
        return true;
    }
    return false;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    q = MatrixToQuaternion(m);
    return true;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    const double kParallel = 0.999999;
    // The cosine of the angle, provided both vectors have unit length; the thresholds depend on
    // that.
    float e = Dot(from, to);
    if (double(e) > kParallel)
        return SetIdentity();

    if (double(e) < -kParallel)
    {
        // Opposite directions: a half turn about any axis perpendicular to from.
        double yz = double(from.y) * from.y + double(from.z) * from.z;
        Vector3f u = yz >= 0.000001 ? Vector3f(0.0F, from.z, -from.y) : Vector3f(-from.z, 0.0F, from.x);
        u = Normalize(u);
        Vector3f a = Cross(u, from);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                Get(row, column) = 2.0F * a[row] * a[column] - (row == column ? 1.0F : 0.0F);
        return *this;
    }

    Vector3f v = Cross(from, to);
    // Equals 1 / (1 + e), as |v|^2 is 1 - e^2, so no trigonometry is needed. Turning x into y
    // gives e = 0, v = (0, 0, 1), h = 1: a quarter turn about z.
    float h = (1.0F - e) / Dot(v, v);
    float hvx = h * v.x, hvz = h * v.z;
    float hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = h * v.y * v.z;

    Get(0, 0) = e + hvx * v.x;
    Get(1, 1) = e + h * v.y * v.y;
    Get(2, 2) = e + hvz * v.z;
    Get(1, 0) = hvxy + v.z;
    Get(0, 1) = hvxy - v.z;
    Get(2, 0) = hvxz - v.y;
    Get(0, 2) = hvxz + v.y;
    Get(2, 1) = hvyz + v.x;
    Get(1, 2) = hvyz - v.x;
    return *this;
}

Quaternionf FromToRotationQuaternion(const Vector3f& from, const Vector3f& to)
{
    float fromLength = Magnitude(from);
    float toLength = Magnitude(to);
    if (fromLength < kEpsilon || toLength < kEpsilon)
        return Quaternionf::identity();
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    return MatrixToQuaternion(m);
}

void OrthoNormalize(Vector3f& a, Vector3f& b)
{
    float aLength = Magnitude(a);
    a = aLength > kEpsilon ? a / aLength : Vector3f(1.0F, 0.0F, 0.0F);

    // Needs a at unit length already. With a = (2, 0, 0) and b = (3, 4, 0), a becomes (1, 0, 0)
    // and b becomes (0, 1, 0).
    b -= a * Dot(a, b);
    float bLength = Magnitude(b);
    b = bLength < kEpsilon ? OrthogonalVector(a) : b / bLength;
}

void OrthoNormalize(Vector3f& a, Vector3f& b, Vector3f& c)
{
    OrthoNormalize(a, b);
    c -= a * Dot(a, c);
    c -= b * Dot(b, c);
    float cLength = Magnitude(c);
    // A usable c keeps its own side of the a, b plane, so the triple may be left-handed; only the
    // fallback is right-handed by construction.
    c = cLength <= kEpsilon ? Cross(a, b) : c / cLength;
}

// The callers below pass a unit axis.
static Vector3f RotateAbout(const Vector3f& axis, float angle, const Vector3f& v)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m.MultiplyVector3(v);
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude)
{
    float la = Magnitude(current);
    float lb = Magnitude(target);
    if (la <= kEpsilon || lb <= kEpsilon)
        return MoveTowards(current, target, maxMagnitude);

    Vector3f a = current / la;
    Vector3f b = target / lb;
    float d = Dot(a, b);
    if (d > 0.99999F)
        return MoveTowards(current, target, maxMagnitude);

    Vector3f rotated;
    if (d < -0.99999F)
    {
        rotated = RotateAbout(OrthogonalVector(a), maxRadians, a);
    }
    else
    {
        float angle = std::acos(d);
        Vector3f axis = Normalize(Cross(a, b));
        // Capping at the angle between the two stops the turn on the target direction.
        rotated = RotateAbout(axis, std::min(maxRadians, angle), a);
    }

    float diff = lb - la;
    // Length moves independently of direction: from 2 towards 5 with maxMagnitude 1 gives 3, and
    // from 5 towards 2 gives 4.
    float length = diff > 0.0F ? la + std::min(diff, maxMagnitude) : la - std::min(-diff, maxMagnitude);
    return rotated * length;
}

Vector3f SlerpVector(const Vector3f& a, const Vector3f& b, float t)
{
    float la = Magnitude(a);
    float lb = Magnitude(b);
    if (la < kEpsilon || lb < kEpsilon)
        return a * (1.0F - t) + b * t;

    float cosine = Dot(a, b) / (la * lb);
    float length = la * (1.0F - t) + lb * t;
    if (cosine > 0.99999F)
        return a * (1.0F - t) + b * t;

    Vector3f direction = a / la;
    // Opposite vectors have no unique arc, so the half turn goes about an arbitrary perpendicular
    // axis.
    if (cosine < -0.99999F)
        return RotateAbout(OrthogonalVector(direction), t * kPI, direction) * length;

    Vector3f axis = Normalize(Cross(a, b));
    // From (1, 0, 0) to (0, 3, 0) at t = 0.5: a 45 degree turn with length 2, about (1.41, 1.41,
    // 0).
    return RotateAbout(axis, std::acos(cosine) * t, direction) * length;
}
