// Bodies of the math internal calls of VeltoEngine.Vector3, Quaternion, Matrix4x4, Bounds and Mathf.
// Value types arrive by reference in the engine's native layouts (checked at start-up) and come
// back by value. No body touches engine objects, raises or allocates.

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/PerlinNoise.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/strings/String.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Below 0 gives 0; above 1, and NaN, give 1.
float ClampInterpolant(float t)
{
    if (t < 0.0F)
        return 0.0F;
    if (!(t <= 1.0F))
        return 1.0F;
    return t;
}

// The identity for a quaternion shorter than the float epsilon.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < kEpsilon)
        return Quaternionf::identity();
    return q / length;
}

Quaternionf AxisHalfAngleToQuaternion(const Vector3f& axis, float halfAngle)
{
    const float length = Magnitude(axis);
    if (!(length > 0.000001F))
        return Quaternionf::identity();
    const float s = std::sin(halfAngle) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

uint32_t SmearToPowerOfTwo(uint32_t v)
{
    uint32_t w = v - 1U;
    w |= w >> 16;
    w |= w >> 8;
    w |= w >> 4;
    w |= w >> 2;
    w |= w >> 1;
    return w + 1U;
}

Vector3f Vector3_INTERNAL_CALL_Slerp(const Vector3f& from, const Vector3f& to, float t)
{
    return SlerpVector(from, to, ClampInterpolant(t));
}

void Vector3_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f& normal, Vector3f& tangent)
{
    OrthoNormalize(normal, tangent);
}

void Vector3_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f& normal, Vector3f& tangent, Vector3f& binormal)
{
    OrthoNormalize(normal, tangent, binormal);
}

Vector3f Vector3_INTERNAL_CALL_RotateTowards(const Vector3f& current, const Vector3f& target,
                                             float maxRadiansDelta, float maxMagnitudeDelta)
{
    return RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

// Degrees.
Quaternionf Quaternion_INTERNAL_CALL_AngleAxis(float angle, const Vector3f& axis)
{
    return AxisHalfAngleToQuaternion(axis, angle / 360.0F * 2.0F * kPI * 0.5F);
}

// Radians.
Quaternionf Quaternion_INTERNAL_CALL_AxisAngle(const Vector3f& axis, float angle)
{
    return AxisHalfAngleToQuaternion(axis, angle * 0.5F);
}

Quaternionf Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f& fromDirection,
                                                    const Vector3f& toDirection)
{
    return FromToRotationQuaternion(fromDirection, toDirection);
}

// A forward parallel to upwards turns +z onto forward; a zero forward keeps the identity.
Quaternionf Quaternion_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& upwards)
{
    Quaternionf q = Quaternionf::identity();
    if (LookRotationToQuaternion(forward, upwards, q))
        return q;
    const float length = Magnitude(forward);
    if (length > kEpsilon)
    {
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f::zAxis, forward / length);
        return MatrixToQuaternion(m);
    }
    LogMessage("Look rotation viewing vector is zero", 0, "", __LINE__, 4);
    return q;
}

Quaternionf Quaternion_INTERNAL_CALL_Slerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    return Slerp(from, to, ClampInterpolant(t));
}

Quaternionf Quaternion_INTERNAL_CALL_UnclampedSlerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    return Slerp(from, to, t);
}

// Along the shorter way, divided by its length.
Quaternionf Quaternion_INTERNAL_CALL_Lerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    t = ClampInterpolant(t);
    const Quaternionf end = Dot(from, to) < 0.0F ? -to : to;
    return Normalize(from + (end - from) * t);
}

// The conjugate, not divided by the squared length.
Quaternionf Quaternion_INTERNAL_CALL_Inverse(const Quaternionf& rotation)
{
    return Conjugate(rotation);
}

Vector3f Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& rotation)
{
    return QuaternionToEuler(NormalizeOrIdentity(rotation));
}

Quaternionf Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler)
{
    return EulerToQuaternion(euler);
}

void Quaternion_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& q, Vector3f& axis, float& angle)
{
    const Quaternionf unit = NormalizeOrIdentity(q);
    angle = 2.0F * std::acos(unit.w);
    if (std::fabs(angle) < 0.000001F)
        axis = Vector3f::xAxis;
    else
        axis = Vector3f(unit.x, unit.y, unit.z) * (1.0F / std::sqrt(1.0F - unit.w * unit.w));
}

// All zeros for a singular matrix.
Matrix4x4f Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f& m)
{
    Matrix4x4f result;
    InvertMatrix4x4Full(m, result);
    return result;
}

MonoBoolean Matrix4x4_INTERNAL_CALL_Invert(const Matrix4x4f& inMatrix, Matrix4x4f& dest)
{
    return InvertMatrix4x4Full(inMatrix, dest) ? 1 : 0;
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_Transpose(const Matrix4x4f& m)
{
    Matrix4x4f result = m;
    result.Transpose();
    return result;
}

// An instance property of a value type: the runtime passes the address of the matrix.
MonoBoolean Matrix4x4_get_isIdentity(const Matrix4x4f* self)
{
    return self->IsIdentity(kEpsilon) ? 1 : 0;
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_TRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f result;
    result.SetTRS(pos, q, s);
    return result;
}

Matrix4x4f Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

Matrix4x4f Matrix4x4_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}

MonoBoolean Bounds_INTERNAL_CALL_Internal_Contains(const AABB& bounds, const Vector3f& point)
{
    return AABBContainsPoint(bounds, point) ? 1 : 0;
}

float Bounds_INTERNAL_CALL_Internal_SqrDistance(const AABB& bounds, const Vector3f& point)
{
    return SqrDistancePointAABB(point, bounds);
}

// The distance is written only on a hit.
MonoBoolean Bounds_INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& bounds, float& distance)
{
    return IntersectRayAABBNear(ray, bounds, distance) ? 1 : 0;
}

// Unsigned arithmetic throughout: a tie goes to the larger power. 2^31 is no int32: values from
// 3 * 2^29 up saturate at 2^30.
int32_t Mathf_ClosestPowerOfTwo(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t next = SmearToPowerOfTwo(v);
    const uint32_t half = next >> 1;
    const uint32_t closest = (v - half) < (next - v) ? half : next;
    return value > 0 && closest == 0x80000000U ? 0x40000000 : static_cast<int32_t>(closest);
}

// 0 for 0 and for negative values; above 2^30 the result is the int32 of 2^31.
int32_t Mathf_NextPowerOfTwo(int32_t value)
{
    return static_cast<int32_t>(SmearToPowerOfTwo(static_cast<uint32_t>(value)));
}

// 0 counts as a power of two, and so does the most negative int32.
MonoBoolean Mathf_IsPowerOfTwo(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    return (v & (v - 1U)) == 0U ? 1 : 0;
}

float Mathf_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float Mathf_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

// Mostly within 0 to 1, not clamped.
float Mathf_PerlinNoise(float x, float y)
{
    return (PerlinNoise2D(x, y) + 0.69F) / 1.483F;
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(Math)
