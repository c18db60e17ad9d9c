/*
 * Computes two-dimensional gradient noise from a fixed permutation table. PerlinNoise2D splits
 * each coordinate into a lattice cell and a fraction, hashes the cell's four corners through the
 * table, and blends their gradient values with smoothed weights. There is no mutable state, so
 * equal inputs give equal results.
 */
#include "Runtime/core/math/PerlinNoise.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// The reference permutation of improved noise (2002).
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Repeated once so that p[i + 1] and p[p[i] + j] never need a wrap. Built at compile time,
// so it is ready for callers in other static initialisers.
struct PermutationTable
{
    // Values are 0..255, and entry i + 256 equals entry i.
    int p[512];

    constexpr PermutationTable() : p()
    {
        for (int i = 0; i < 256; ++i)
            p[i] = p[i + 256] = kPermutation[i];
    }
};

constexpr PermutationTable kTable;

// 6t^5 - 15t^4 + 10t^3 has zero first and second derivatives at 0 and 1, so neighbouring cells
// join without visible creases.
float Fade(float t)
{
    return t * t * t * (t * (t * 6.0F - 15.0F) + 10.0F);
}

float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The low four bits choose a gradient direction, and the result is its dot product with (a, b):
// hash 1 gives b - a, hash 5 gives -a.
float Grad(int hash, float a, float b)
{
    int k = hash & 15;
    float first = k < 8 ? a : b;
    float second = k < 4 ? b : (k == 12 || k == 14 ? a : 0.0F);
    return ((k & 1) ? -first : first) + ((k & 2) ? -second : second);
}

// Truncation that saturates (and maps NaN to 0) instead of being undefined out of range.
int TruncateSaturated(float v)
{
    // NaN is the only value that differs from itself.
    if (!(v == v))
        return 0;
    // 2^31 is the first float too large for int. Only the upper end is checked, so v must not lie
    // below the int range; the caller passes absolute values.
    if (v >= 2147483648.0F)
        return INT_MAX;
    return int(v);
}
} // namespace

float PerlinNoise2D(float x, float y)
{
    // Makes the noise mirror-symmetric about both axes.
    x = std::fabs(x);
    y = std::fabs(y);
    int X = TruncateSaturated(x);
    int Y = TruncateSaturated(y);
    float fx = x - float(X);
    float fy = y - float(Y);
    // A saturated cell number can leave a fraction far above 1; the clamp then holds the blend
    // weight at 1.
    float u = Fade(std::min(fx, 1.0F));
    float v = Fade(std::min(fy, 1.0F));

    const int* p = kTable.p;
    // The pattern repeats every 256 units.
    int xi = X & 255;
    int yi = Y & 255;
    // At most 255 + 255 = 510, so A + 1 and B + 1 still fit the 512 entries.
    int A = p[xi] + yi;
    int B = p[xi + 1] + yi;

    float g00 = Grad(p[p[A]], fx, fy);
    float g10 = Grad(p[p[B]], fx - 1.0F, fy);
    float g01 = Grad(p[p[A + 1]], fx, fy - 1.0F);
    float g11 = Grad(p[p[B + 1]], fx - 1.0F, fy - 1.0F);

    // Blends along x on both cell edges, then along y. At whole coordinates the result is 0, as
    // only g00 has weight and its offsets are zero.
    float a = Lerp(u, g00, g10);
    float b = Lerp(u, g01, g11);
    return Lerp(v, a, b);
}
