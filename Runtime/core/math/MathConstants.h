#pragma once
// Numeric conventions shared by all math code: radians, single precision, +x right, +y up,
// +z forward, column-major matrices applied to column vectors, Euler order z, x, y.
#include <cmath>

constexpr float kPI = 3.14159265358979323846F;
constexpr float kTwoPI = 6.28318530717958647692F;
constexpr float kHalfPI = 1.57079632679489661923F;

// General tolerance of vector-length tests and approximate comparisons unless a caller names another.
constexpr float kEpsilon = 0.00001F;

inline bool CompareApproximately(float a, float b, float epsilon = kEpsilon)
{
    return std::fabs(a - b) < epsilon;
}
