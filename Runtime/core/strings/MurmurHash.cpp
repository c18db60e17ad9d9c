/*
 * Computes 32-bit and 64-bit non-cryptographic hashes over a byte range, repeatable for the same
 * bytes, length and seed. Both functions consume whole words first, fold in the leftover bytes,
 * then finish with shifts and a multiply so that the last input spreads through the result. Words
 * are assembled byte by byte, so the host's byte order does not change a hash.
 */
#include "Runtime/core/strings/String.h"

#include <cstring>

namespace
{
// Words are read little-endian whatever the alignment of the data.
inline uint32_t Read32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t Read64(const unsigned char* p)
{
    return uint64_t(Read32(p)) | (uint64_t(Read32(p + 4)) << 32);
}

const uint32_t kM32 = 0x5bd1e995u;
const int kR32 = 24;

inline void Mix(uint32_t& h, uint32_t k)
{
    k *= kM32;
    k ^= k >> kR32;
    k *= kM32;
    h *= kM32;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // The length takes part as a 32-bit word.
    const uint32_t lengthWord = uint32_t(length);
    uint32_t h = seed;

    size_t remaining = length;
    while (remaining >= 4)
    {
        Mix(h, Read32(p));
        p += 4;
        remaining -= 4;
    }

    // The tail is mixed even when no bytes remain, because Mix with a zero word still multiplies
    // h. For 7 bytes, the loop takes one word and p[0] to p[2] form t.
    uint32_t t = 0;
    switch (remaining)
    {
    case 3:
        t ^= uint32_t(p[2]) << 16;
        [[fallthrough]];
    case 2:
        t ^= uint32_t(p[1]) << 8;
        [[fallthrough]];
    case 1:
        t ^= uint32_t(p[0]);
    }
    Mix(h, t);
    Mix(h, lengthWord);

    h ^= h >> 13;
    h *= kM32;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (uint64_t(length) * m);

    size_t remaining = length;
    while (remaining >= 8)
    {
        uint64_t k = Read64(p);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
        p += 8;
        remaining -= 8;
    }

    // A length that is a multiple of 8 matches no case, so the extra multiply is skipped. For 11
    // bytes, case 3 folds in p[2], p[1] and p[0], then multiplies once.
    switch (remaining)
    {
    case 7:
        h ^= uint64_t(p[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= uint64_t(p[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= uint64_t(p[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= uint64_t(p[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= uint64_t(p[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= uint64_t(p[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= uint64_t(p[0]);
        h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
