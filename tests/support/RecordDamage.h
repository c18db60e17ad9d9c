#pragma once
// Seeded damage for sweeps over stored records: a few flipped bits, or one aligned word
// overwritten with a large value, the way a count goes wrong.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

namespace test_support
{
// Damages size bytes from data (size at least 4); the same generator state gives the same damage.
inline void DamageBytes(uint8_t* data, size_t size, std::mt19937& random)
{
    if (random() % 3 == 0)
    {
        const size_t word = (random() % (size / 4)) * 4;
        const uint32_t value = random() | 0x01000000u;
        std::memcpy(data + word, &value, 4);
        return;
    }
    for (int flips = 1 + int(random() % 6); flips > 0; --flips)
    {
        const size_t bit = random() % (size * 8);
        data[bit / 8] ^= uint8_t(1u << (bit % 8));
    }
}
} // namespace test_support
