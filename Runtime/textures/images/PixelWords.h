/*
 * Moves one pixel between memory and the low bytes of a 32-bit word, its size fixed at compile
 * time.
 */
#pragma once
// Pixels of 1 to 4 bytes read and written as little-endian words.
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as little-endian words");

template <int Bytes> inline uint32_t LoadPixel(const uint8_t* p)
{
    // Built bytewise so no fourth byte is touched: 01 02 03 becomes 0x030201.
    if (Bytes == 3)
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    uint32_t v = 0;
    std::memcpy(&v, p, Bytes);
    return v;
}

template <int Bytes> inline void StorePixel(uint8_t* p, uint32_t v)
{
    if (Bytes == 3)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        return;
    }
    std::memcpy(p, &v, Bytes);
}
