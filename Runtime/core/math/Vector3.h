#pragma once
#include <cmath>
#include <limits>
#include "Runtime/core/math/MathConstants.h"

// 12 bytes: x, y, z. Arrays are packed with a stride of 12 bytes.
struct Vector3f
{
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;

    constexpr Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector3f"; }
    static const int kTransferMetaFlags = 0x200000;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    // Shared read-only constants.
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    static const Vector3f infinityVec;
};

// constexpr construction keeps these constant-initialised, safe to read from other static initialisers.
inline constexpr Vector3f Vector3f::zero{0.0F, 0.0F, 0.0F};
inline constexpr Vector3f Vector3f::one{1.0F, 1.0F, 1.0F};
inline constexpr Vector3f Vector3f::xAxis{1.0F, 0.0F, 0.0F};
inline constexpr Vector3f Vector3f::yAxis{0.0F, 1.0F, 0.0F};
inline constexpr Vector3f Vector3f::zAxis{0.0F, 0.0F, 1.0F};
inline constexpr Vector3f Vector3f::infinityVec{std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity()};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator-(const Vector3f& v)
{
    return Vector3f(-v.x, -v.y, -v.z);
}
inline Vector3f operator*(const Vector3f& v, float s)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator*(float s, const Vector3f& v)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator/(const Vector3f& v, float s)
{
    return Vector3f(v.x / s, v.y / s, v.z / s);
}

// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(SqrMagnitude(v));
}

// Caller guarantees a non-zero vector.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = kEpsilon)
{
    return SqrMagnitude(a - b) < epsilon * epsilon;
}

// Moves current towards target by at most maxDelta; lands on target exactly when within reach.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta);

// A unit vector perpendicular to n (n need not be unit length, must not be zero).
Vector3f OrthogonalVector(const Vector3f& n);

// Normalises without overflow or underflow by dividing by the largest component first.
// Near-zero vectors give (0, 1, 0) with invLength 0.
Vector3f NormalizeRobust(const Vector3f& v, float& invLength);
