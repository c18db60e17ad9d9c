#pragma once
// Hand-built ETC2 and EAC blocks, one for each mode, for the decoder tests.
#include <cstdint>
#include <vector>

// Puts a 64-bit block word in its big-endian byte order.
inline void PutBigEndian64(uint8_t* out, uint64_t word)
{
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(word >> (56 - 8 * i));
}

inline uint64_t Field(uint64_t value, int low)
{
    return value << low;
}

// Pixel indices: column 0 index 3, column 1 index 2, column 2 index 1, column 3 index 0.
const uint64_t kColumnIndices = Field(0x00FF, 16) | Field(0x0F0F, 0);

// Individual mode: two 4-bit base colours, tables 3 and 6, side by side.
inline uint64_t MakeIndividualBlock(bool flip)
{
    return Field(0xA, 60) | Field(0x3, 56) | Field(0x5, 52) | Field(0xC, 48) | Field(0x1, 44) |
           Field(0xE, 40) | Field(3, 37) | Field(6, 34) | Field(0, 33) | Field(flip ? 1 : 0, 32) |
           Field(0x1B2C, 16) | Field(0xE4D5, 0);
}

// Differential mode: base (20, 9, 3) with deltas (+3, -4, +1), tables 1 and 7.
inline uint64_t MakeDifferentialBlock(bool opaque, uint64_t indices = Field(0x6A3C, 16) | Field(0x5F81, 0))
{
    return Field(20, 59) | Field(3, 56) | Field(9, 51) | Field(4, 48) | Field(3, 43) | Field(1, 40) |
           Field(1, 37) | Field(7, 34) | Field(opaque ? 1 : 0, 33) | Field(1, 32) | indices;
}

// T mode: red 31 + 3 overflows.
inline uint64_t MakeTModeBlock(bool opaque, uint64_t indices = kColumnIndices)
{
    return Field(0x1F, 59) | Field(0x3, 56) | Field(0x6, 52) | Field(0x9, 48) | Field(0x2, 44) |
           Field(0xB, 40) | Field(0x4, 36) | Field(0x2, 34) | Field(opaque ? 1 : 0, 33) | Field(1, 32) |
           indices;
}

// H mode: red fits, green 0 - 4 underflows.
inline uint64_t MakeHModeBlock(bool opaque, uint64_t indices = kColumnIndices)
{
    return Field(0x0C, 59) | Field(0x1, 56) | Field(0x00, 51) | Field(0x4, 48) | Field(0x1D, 43) |
           Field(0x5, 40) | Field(0x5, 36) | Field(1, 34) | Field(opaque ? 1 : 0, 33) | Field(1, 32) |
           indices;
}

// Planar mode: red and green fit, blue 31 + 1 overflows.
inline uint64_t MakePlanarBlock(bool opaque)
{
    return Field(0x2D, 57) | Field(0x0, 56) | Field(0x13, 51) | Field(0x1, 48) | Field(0x1F, 43) |
           Field(0x1, 40) | Field(0x5, 37) | Field(0x2, 34) | Field(opaque ? 1 : 0, 33) | Field(1, 32) |
           Field(0x9ABCDEF1u, 0);
}

// EAC alpha: base, multiplier and table, then sixteen 3-bit indices.
inline uint64_t MakeEACBlock(int base, int multiplier, int table, uint64_t indices = 0x123456789ABCull)
{
    return Field(uint64_t(base), 56) | Field(uint64_t(multiplier), 52) | Field(uint64_t(table), 48) |
           (indices & 0xFFFFFFFFFFFFull);
}
