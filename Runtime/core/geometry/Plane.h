#pragma once
#include "Runtime/core/math/Vector3.h"

// Signed distance of p is normal . p + distance; positive is the inside (front) side.
struct Plane
{
    Vector3f m_Normal;
    float m_Distance = 0.0F;

    Plane() = default;
    Plane(const Vector3f& normal, float distance) : m_Normal(normal), m_Distance(distance) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(m_Normal, p) + m_Distance; }
};
