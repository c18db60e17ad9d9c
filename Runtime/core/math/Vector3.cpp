/*
 * Vector helpers that need branches to stay accurate: stepping towards a point, finding a
 * perpendicular, and normalising extreme lengths. They share no state.
 */
#include "Runtime/core/math/Vector3.h"

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
    Vector3f delta = target - current;
    float sqrDistance = SqrMagnitude(delta);
    if (sqrDistance > maxDelta * maxDelta)
    {
        float distance = std::sqrt(sqrDistance);
        if (distance > kEpsilon)
            return current + (delta / distance) * maxDelta;
        return current;
    }
    // Within reach: land on the target exactly rather than on a rounded sum.
    return target;
}

Vector3f OrthogonalVector(const Vector3f& n)
{
    // For a unit n, whichever pair of components is used has a squared length of at least about
    // 0.5, so the divisor stays well away from zero.
    if (std::fabs(n.z) > 0.70710677F)
        return Vector3f(0.0F, -n.z, n.y) / std::sqrt(n.y * n.y + n.z * n.z);
    return Vector3f(-n.y, n.x, 0.0F) / std::sqrt(n.x * n.x + n.y * n.y);
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength)
{
    float value[3];
    float magnitude[3];
    for (int i = 0; i < 3; ++i)
    {
        float a = std::fabs(v[i]);
        bool tiny = a < kEpsilon;
        value[i] = tiny ? 0.0F : v[i];
        magnitude[i] = tiny ? 0.0F : a;
    }

    // Ties go to the earlier component.
    int major = 0;
    if (magnitude[1] > magnitude[major])
        major = 1;
    if (magnitude[2] > magnitude[major])
        major = 2;

    if (magnitude[major] == 0.0F)
    {
        invLength = 0.0F;
        return Vector3f(0.0F, 1.0F, 0.0F);
    }

    int first = (major + 1) % 3;
    int second = (major + 2) % 3;
    // Both ratios lie in [-1, 1], so their squares cannot overflow. For (3, 4, 0), major is 1, p =
    // 0, q = 0.75 and s = 0.8, giving (0.6, 0.8, 0) and invLength 0.2.
    float p = value[first] / magnitude[major];
    float q = value[second] / magnitude[major];
    float s = 1.0F / std::sqrt(p * p + q * q + 1.0F);

    Vector3f result;
    // Dividing by the magnitude dropped the sign of the major component; it is restored here.
    result[major] = value[major] < 0.0F ? -s : s;
    result[first] = p * s;
    result[second] = q * s;
    invLength = s / magnitude[major];
    return result;
}
