// Bodies of VeltoEngine.Random: the engine's xorshift-128 generator (Rand), one state for the
// whole process, seeded with the calendar time at start-up (or by the shell). Main thread only.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rand.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "bindings/BindingRegistration.h"
#include "bindings/RandomBindings.h"

namespace
{
// Every script draw advances this one state, so the numbers a script sees depend on all the draws
// made before, whichever function made them. Floats, points and rotations are built from
// UnitValue, integers from Draw. Bodies that need several numbers store them in locals first,
// which fixes the order of the draws; inside one argument list C++ would leave that order open and
// a seeded run could differ between compilers. Changing how many draws a body makes shifts
// everything that follows it.
Rand s_State(uint32_t(std::time(nullptr)));

uint32_t Draw()
{
    return s_State.Get();
}

// In [0, 1], both ends included.
float UnitValue()
{
    return s_State.GetFloat();
}

const float kTwoPi = 6.2831855F;

int Random_get_seed()
{
    // Reads one word of the live state; no separate copy of the last seed is kept.
    return int(s_State.x);
}

void Random_set_seed(int seed)
{
    s_State.SetSeed(uint32_t(seed));
}

float Random_Range(float min, float max)
{
    const float u = UnitValue();
    // The draw weights min, so 0 gives max and 1 gives min. For 10 to 20 a draw of 0.25 gives 2.5
    // + 15 = 17.5.
    return min * u + max * (1.0F - u);
}

// The upper bound is never reached; equal bounds make no draw.
int Random_RandomRangeInt(int min, int max)
{
    // Unsigned arithmetic keeps the span right even where max - min would overflow an int. For -3
    // to 4 the span is 7, and a draw of 9 leaves 2, giving -1.
    if (min < max)
        return int(uint32_t(min) + Draw() % (uint32_t(max) - uint32_t(min)));
    // Reversed bounds count down from min: 5 and 2 give 5, 4 or 3.
    if (min > max)
        return int(uint32_t(min) - Draw() % (uint32_t(min) - uint32_t(max)));
    return min;
}

float Random_get_value()
{
    return UnitValue();
}

Vector3f Random_get_insideUnitSphere()
{
    const float u1 = UnitValue();
    const float u2 = UnitValue();
    const float u3 = UnitValue();
    const float z = 1.0F - 2.0F * u1;
    const float angle = kTwoPi * (1.0F - u2);
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: 0.125
    // gives radius 0.5.
    const float radius = std::pow(u3, 0.33333334F);
    const float r = std::sqrt(1.0F - z * z);
    return Vector3f(radius * r * std::cos(angle), radius * r * std::sin(angle), radius * z);
}

void Random_GetRandomUnitCircle(Vector2f* result)
{
    const float u1 = UnitValue();
    const float u2 = UnitValue();
    const float angle = kTwoPi * (1.0F - u1);
    // Area grows with the square of the radius: a draw of 0.75 gives 0.5, so a quarter of the
    // points fall within half the radius.
    const float radius = std::sqrt(1.0F - u2);
    *result = Vector2f(radius * std::cos(angle), radius * std::sin(angle));
}

Vector3f Random_get_onUnitSphere()
{
    const float u1 = UnitValue();
    const float u2 = UnitValue();
    // An even z gives an even spread over the surface. It stays within -1 to 1, so the root below
    // never gets a negative number.
    const float z = 1.0F - 2.0F * u1;
    const float angle = kTwoPi * (1.0F - u2);
    const float r = std::sqrt(1.0F - z * z);
    return Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}

// Never with a negative w: q and -q are the same rotation.
Quaternionf PositiveW(const Quaternionf& q)
{
    // A w of 0 passes unchanged, so there either sign can come back.
    return q.w < 0.0F ? Quaternionf(-q.x, -q.y, -q.z, -q.w) : q;
}

Quaternionf Random_get_rotation()
{
    const float u1 = UnitValue();
    const float u2 = UnitValue();
    const float u3 = UnitValue();
    const float u4 = UnitValue();
    const Quaternionf q(1.0F - 2.0F * u1, 1.0F - 2.0F * u2, 1.0F - 2.0F * u3, 1.0F - 2.0F * u4);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Four draws close to 0.5 give almost no length to divide by, so the identity is returned.
    if (length < 0.00001F)
        return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    return PositiveW(Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length));
}

Quaternionf Random_get_rotationUniform()
{
    const float u1 = UnitValue();
    const float u2 = UnitValue();
    const float u3 = UnitValue();
    const float a = kTwoPi * (1.0F - u2);
    const float b = kTwoPi * (1.0F - u3);
    // The squares of s1 and s2 add up to 1, so the result has unit length without being
    // normalized.
    const float s1 = std::sqrt(u1);
    const float s2 = std::sqrt(1.0F - u1);
    return PositiveW(Quaternionf(s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b)));
}
} // namespace

void SeedScriptRandom(uint32_t seed)
{
    s_State.SetSeed(seed);
}

VELTO_DEFINE_ICALL_GROUP(Random)
