/*
 * Stores a colour gradient as quantised keys and samples it with integer interpolation. Slot i of
 * the key array holds two unrelated things: its r, g, b belong to ctime[i] and its alpha to
 * atime[i], each track having its own count and order. The setters quantise, sort and then repair
 * a track so that it ends with at least two keys. Evaluate looks up both tracks separately, and
 * BakeKeys merges their times into one list with a full colour at each.
 */
#include "Runtime/core/math/Gradient.h"

#include <algorithm>

namespace
{
const uint32_t kTimeScale = 65535;

// max(v, 0), above 1 the top value, else v * top + 0.5 truncated. The comparison form also sends
// NaN to 0 instead of into an undefined float-to-integer conversion.
inline uint32_t Quantise(float v, uint32_t top)
{
    // With top 255, 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes 255.5, which truncates to 255.
    float clamped = v > 0.0F ? v : 0.0F;
    if (clamped > 1.0F)
        return top;
    return uint32_t(clamped * float(top) + 0.5F);
}

inline uint8_t QuantiseByte(float v)
{
    return uint8_t(Quantise(v, 255));
}
inline uint16_t QuantiseTime(float t)
{
    return uint16_t(Quantise(t, kTimeScale));
}

// a + floor((b - a) * f8 / 256); 64-bit because f8 is only bounded on sorted keys.
inline uint8_t LerpByte(uint8_t a, uint8_t b, uint32_t f8)
{
    // From 10 to 20 at f8 128: 1280 / 256 = 5, giving 15. From 20 to 10 at f8 127: -1270 needs the
    // rounded-up form, (1270 + 255) / 256 = 5, giving 15, because plain division would round
    // toward zero.
    int64_t scaled = (int64_t(b) - int64_t(a)) * int64_t(f8);
    int64_t step = scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);
    return uint8_t(int64_t(a) + step);
}

// Finds the segment holding t16 among the first count times: returns its right index and the
// 8-bit fraction into it, or 0 when there is no segment (fewer than two keys).
int FindSegment(const uint16_t* times, int count, uint32_t t16, uint32_t& f8)
{
    if (count < 2)
        return 0;
    // Clamping to the end keys makes the gradient hold its first and last values outside them.
    uint32_t t = t16;
    if (t < times[0])
        t = times[0];
    if (t > times[count - 1])
        t = times[count - 1];
    // Picks the first key at or after t, so a time equal to an inner key falls in the segment
    // ending there. With times 0, 100, 100, 200, t = 100 yields the second key and t = 101 starts
    // from the third, which makes a hard step.
    int i = 1;
    while (i < count && t > times[i])
        ++i;
    if (i >= count)
        return 0;
    uint32_t d = uint32_t(times[i]) - uint32_t(times[i - 1]);
    // On sorted keys this happens only when the first two times are equal and t sits on them; the
    // fraction is then 0 and the left key wins.
    if (d == 0)
        d = 1;
    // The largest product, 65535 * 65536, still fits in 32 bits. At the right key f is 65536, so
    // f8 is 256 and the interpolation lands exactly on that key's value.
    uint32_t f = ((t - uint32_t(times[i - 1])) * 65536U) / d;
    f8 = f >> 8;
    return i;
}

// Gnome sort: stable, and the key counts are tiny. swapKeys exchanges whatever travels with a time.
template <class Time, class Swap> void SortByTime(Time* times, int count, Swap swapKeys)
{
    int i = 0;
    while (i + 1 < count)
    {
        // Strictly greater, so keys with equal times keep their given order and are never swapped
        // back and forth.
        if (times[i] > times[i + 1])
        {
            std::swap(times[i], times[i + 1]);
            swapKeys(i, i + 1);
            // Steps back because the smaller time just moved left may also precede its new
            // neighbour.
            if (i > 0)
                --i;
        }
        else
        {
            ++i;
        }
    }
}

int ClampedCount(uint8_t count)
{
    return std::min<int>(count, GradientNEW::kMaxKeys);
}
} // namespace

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        key[i] = ColorRGBAByte(0U);
        ctime[i] = 0;
        atime[i] = 0;
    }
    key[0] = key[1] = ColorRGBAByte(0xFFFFFFFFU);
    ctime[1] = atime[1] = uint16_t(kTimeScale);
    numColorKeys = 2;
    numAlphaKeys = 2;
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, size_t colorCount, const AlphaKey* alphaKeys,
                          size_t alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void GradientNEW::SetColorKeys(const ColorKey* keys, size_t count)
{
    // Surplus keys are dropped before sorting, so the ones kept are the first in the caller's
    // order, not the earliest in time.
    int n = int(std::min<size_t>(count, kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        key[i].r = QuantiseByte(keys[i].color.r);
        key[i].g = QuantiseByte(keys[i].color.g);
        key[i].b = QuantiseByte(keys[i].color.b);
        ctime[i] = QuantiseTime(keys[i].time);
    }
    numColorKeys = uint8_t(n);
    // Only r, g and b travel with a colour time; moving the whole slot would reorder the alpha
    // track as well.
    SortByTime(ctime, n,
               [this](int a, int b)
               {
                   std::swap(key[a].r, key[b].r);
                   std::swap(key[a].g, key[b].g);
                   std::swap(key[a].b, key[b].b);
               });
    RepairColorKeyCount();
}

void GradientNEW::SetAlphaKeys(const AlphaKey* keys, size_t count)
{
    int n = int(std::min<size_t>(count, kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        key[i].a = QuantiseByte(keys[i].alpha);
        atime[i] = QuantiseTime(keys[i].time);
    }
    numAlphaKeys = uint8_t(n);
    SortByTime(atime, n, [this](int a, int b) { std::swap(key[a].a, key[b].a); });
    RepairAlphaKeyCount();
}

void GradientNEW::RepairKeyCounts()
{
    RepairColorKeyCount();
    RepairAlphaKeyCount();
}

void GradientNEW::RepairColorKeyCount()
{
    if (numColorKeys > kMaxKeys)
        numColorKeys = kMaxKeys;
    // A single key becomes a constant colour over the full range, and its own time is discarded.
    // With a count of 0 the colour already in slot 0 is used.
    if (numColorKeys <= 1)
    {
        numColorKeys = 2;
        key[1].r = key[0].r;
        key[1].g = key[0].g;
        key[1].b = key[0].b;
        ctime[0] = 0;
        ctime[1] = uint16_t(kTimeScale);
    }
}

void GradientNEW::RepairAlphaKeyCount()
{
    if (numAlphaKeys > kMaxKeys)
        numAlphaKeys = kMaxKeys;
    if (numAlphaKeys <= 1)
    {
        numAlphaKeys = 2;
        key[1].a = key[0].a;
        atime[0] = 0;
        atime[1] = uint16_t(kTimeScale);
    }
}

ColorRGBAByte GradientNEW::Evaluate(float t) const
{
    ColorRGBAByte result(0xFFFFFFFFU);
    uint32_t t16 = Quantise(t, kTimeScale);

    // The counts are public and may hold anything: never look past the eight slots.
    uint32_t f8 = 0;
    int i = FindSegment(ctime, ClampedCount(numColorKeys), t16, f8);
    if (i > 0)
    {
        const ColorRGBAByte& a = key[i - 1];
        const ColorRGBAByte& b = key[i];
        // The alpha blended here uses the colour track's fraction and stands only if the alpha
        // track has fewer than two keys; otherwise it is replaced below.
        result = ColorRGBAByte(LerpByte(a.r, b.r, f8), LerpByte(a.g, b.g, f8), LerpByte(a.b, b.b, f8),
                               LerpByte(a.a, b.a, f8));
    }

    int j = FindSegment(atime, ClampedCount(numAlphaKeys), t16, f8);
    if (j > 0)
        result.a = LerpByte(key[j - 1].a, key[j].a, f8);
    return result;
}

void GradientNEW::BakeKeys(BakedKeys& out) const
{
    int colorCount = ClampedCount(numColorKeys);
    int alphaCount = ClampedCount(numAlphaKeys);
    uint32_t times[kMaxBakedKeys];
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        times[count++] = ctime[i];
    for (int i = 0; i < alphaCount; ++i)
        times[count++] = atime[i];

    // The last entry fills the hole, so the slot is compared again.
    for (int i = 0; i < count; ++i)
    {
        // Colour times 0, 65535 and alpha times 0, 30000, 65535 reduce to 0, 65535, 30000, which
        // is why the sort has to follow.
        for (int j = i + 1; j < count;)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }
    SortByTime(times, count, [](int, int) {});

    for (int k = 0; k < count; ++k)
    {
        out.times[k] = times[k];
        // Dividing by 65535 undoes the time quantisation: Evaluate rounds the value back to the
        // same 16-bit time, so the sample falls exactly on the key.
        out.colours[k] = Evaluate(float(double(times[k]) / 65535.0));
    }
    out.count = count;
    for (int k = 1; k < count; ++k)
    {
        uint32_t step = times[k] - times[k - 1];
        // Reciprocal of the step in 1/2^24 units, for the segment ending at k; entry 0 is not
        // written. The added 1 makes up for the truncated division: for a step of 3, 5592405 * 3
        // falls one short of 2^24, while 5592406 * 3 reaches it.
        out.inverseSteps[k] = (1U << 24) / (step == 0 ? 1U : step) + 1U;
    }
}
