/*
 * Holds a sphere as center and radius; the default radius is 0.
 */
#pragma once
#include "Runtime/core/math/Vector3.h"

struct Sphere
{
    Vector3f m_Center;
    float m_Radius = 0.0F;

    Sphere() = default;
    Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}
};
