#pragma once
#include "Runtime/core/math/Vector3.h"

// The direction need not be unit length; distances along the ray are in units of it.
struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() = default;
    Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};
