#pragma once
// Shared helpers of the kernel tests: guarded output buffers and last-place float comparison.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// An output region with guard bytes on both sides; a kernel that writes past either end
// changes a guard. The region itself starts filled with a marker so untouched bytes show.
class GuardedBuffer
{
public:
    static constexpr size_t kGuard = 64;
    static constexpr unsigned char kMarker = 0xCD;

    explicit GuardedBuffer(size_t bytes) : m_Size(bytes), m_Storage(bytes + 2 * kGuard, kMarker) {}

    void* data() { return m_Storage.data() + kGuard; }
    const unsigned char* bytes() const { return m_Storage.data() + kGuard; }
    const float* floats() const { return reinterpret_cast<const float*>(bytes()); }
    size_t size() const { return m_Size; }

    bool GuardsIntact() const
    {
        for (size_t i = 0; i < kGuard; ++i)
            if (m_Storage[i] != kMarker || m_Storage[kGuard + m_Size + i] != kMarker)
                return false;
        return true;
    }
    bool Untouched() const
    {
        for (unsigned char b : m_Storage)
            if (b != kMarker)
                return false;
        return true;
    }

private:
    size_t m_Size;
    std::vector<unsigned char> m_Storage;
};

// Distance in representable floats; +0 and -0 are 0 apart.
inline int64_t UlpDistance(float a, float b)
{
    int32_t ia, ib;
    memcpy(&ia, &a, 4);
    memcpy(&ib, &b, 4);
    int64_t la = ia < 0 ? int64_t(INT32_MIN) - ia : ia;
    int64_t lb = ib < 0 ? int64_t(INT32_MIN) - ib : ib;
    return la > lb ? la - lb : lb - la;
}

inline std::vector<float> RandomFloats(size_t count, uint32_t seed, float lo = -2.0f, float hi = 2.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(count);
    for (float& f : v)
        f = dist(rng);
    return v;
}
