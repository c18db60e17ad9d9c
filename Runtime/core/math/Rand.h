#pragma once
#include <cstdint>
#include <cstring>

// The engine's 128-bit xorshift generator. Seeding spreads one 32-bit seed over the four words
// with the multiplier 1812433253, so that nearby seeds still give unrelated sequences. The script
// API's Random, the particle modules and the legacy emitters all draw from this one definition, so
// a seeded sequence is the same wherever it is taken.
class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    // One step; yields the new w.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // A value in [0, 1]: the low 23 bits times the float just above 2^-23, so the largest input
    // rounds to exactly 1.0.
    float GetFloat() { return GetFloatFromBits(Get()); }

    // A value in [-1, 1].
    float GetSignedFloat() { return GetFloat() * 2.0f - 1.0f; }

    // A value in [min, max].
    float Range(float min, float max) { return min + (max - min) * GetFloat(); }

    static float GetFloatFromBits(uint32_t value)
    {
        const uint32_t scaleBits = 0x34000001u;
        float scale;
        std::memcpy(&scale, &scaleBits, sizeof scale);
        return float(value & 0x007FFFFFu) * scale;
    }

    uint32_t x, y, z, w;
};

// The first value of a generator seeded with seed + offset, without building the generator: only
// x and w take part in the first step.
inline float RandomFromSeed(uint32_t seed, uint32_t offset = 0)
{
    const uint32_t s = seed + offset;
    const uint32_t x = s;
    const uint32_t w = s * 1790253981u + 1900727103u;
    const uint32_t t = x ^ (x << 11);
    return Rand::GetFloatFromBits(w ^ (w >> 19) ^ t ^ (t >> 8));
}
