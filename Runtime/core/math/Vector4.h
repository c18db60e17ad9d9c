/*
 * A four-float vector with component-wise arithmetic, in which w is treated exactly like x, y and
 * z. The compound operators change the vector in place and return it for chaining, while the free
 * operators build new values. The length functions rest on Dot.
 */
#pragma once
#include <cmath>
#include "Runtime/core/math/Vector3.h"

// 16 bytes: x, y, z, w.
struct Vector4f
{
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
    // Defaults to 0, unlike the scalar part of Quaternionf, which defaults to 1.
    float w = 0.0F;

    constexpr Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // The caller states w explicitly, so a Vector3f does not turn into a Vector4f by itself.
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // Index 0 is x and 3 is w, following declaration order; i is not range checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector4f& operator+=(const Vector4f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    Vector4f& operator-=(const Vector4f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    Vector4f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }

    // Exact, with no tolerance: a NaN component makes a vector unequal even to itself.
    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector4f"; }
    static const int kTransferMetaFlags = 0x200000;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

inline Vector4f operator+(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4f operator-(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4f operator-(const Vector4f& v)
{
    return Vector4f(-v.x, -v.y, -v.z, -v.w);
}
inline Vector4f operator*(const Vector4f& v, float s)
{
    return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s);
}
inline Vector4f operator*(float s, const Vector4f& v)
{
    return v * s;
}
// A zero s is not trapped: components become infinite, or NaN where they were 0.
inline Vector4f operator/(const Vector4f& v, float s)
{
    return Vector4f(v.x / s, v.y / s, v.z / s, v.w / s);
}

inline float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Vector4f& v)
{
    return Dot(v, v);
}
// Includes w, so (3, 0, 0, 4) has length 5. A component above about 1.8e19 squares past the float
// range and gives infinity.
inline float Magnitude(const Vector4f& v)
{
    return std::sqrt(SqrMagnitude(v));
}
