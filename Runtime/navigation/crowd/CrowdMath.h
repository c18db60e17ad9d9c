#pragma once
// Vector helpers of the crowd; "2D" is the x-z plane.
#include <cmath>

inline void vcopy(float* dst, const float* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

inline void vzero(float* v)
{
    v[0] = v[1] = v[2] = 0.0F;
}

inline void vset(float* v, float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

inline float vlenSq(const float* v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

inline float vdist(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    const float dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline float vdist2DSq(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    return dx * dx + dz * dz;
}

inline float vdist2D(const float* a, const float* b)
{
    return std::sqrt(vdist2DSq(a, b));
}

// Twice the signed area of the triangle a, b, c on x and z.
inline float triArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}
