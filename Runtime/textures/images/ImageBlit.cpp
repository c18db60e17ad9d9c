/*
 * Blits, clears and vertical flips on views of uncompressed pixels. A blit first works out whether
 * it needs conversion, scaling or filtering: with none of them it copies rows, otherwise a Blitter
 * set up for the two formats supplies a row function that is fed one span per destination row.
 * Source positions run in 16.16 fixed point. A blit at an offset becomes an unscaled blit between
 * two views of equal size. A clear packs its colour into one pixel value and a mask of the bits to
 * replace.
 */
#include "Runtime/textures/images/ImageBlit.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/textures/images/Blitter.h"
#include "Runtime/textures/images/PixelWords.h"

namespace
{
inline bool HasPixels(const PixelSurface& s)
{
    return s.width > 0 && s.height > 0 && s.pixels != nullptr;
}

inline uint8_t* RowAt(const PixelSurface& s, int row)
{
    return s.pixels + int64_t(row) * s.pitch;
}

// Positions in 16.16; the products are taken in 64 bits so that wide sources cannot overflow,
// which gives the 32-bit results wherever those are defined.
inline uint32_t Step(int64_t numerator, int64_t denominator)
{
    return uint32_t(numerator / denominator);
}

// Shrinking samples at pixel centres: 8 to 4 gives a step of 2.0 and a start of 0.5, so the first
// result blends source pixels 0 and 1. Otherwise the end pixels are pinned to each other: 4 to 7
// gives a step of 0.5 and ends exactly on source pixel 3. A destination of one pixel divides by 1
// instead of 0.
void ComputeBilinearAxis(int sourceSize, int destinationSize, uint32_t& start, uint32_t& step)
{
    if (destinationSize < sourceSize)
    {
        step = Step(int64_t(sourceSize) * 65536, destinationSize);
        start = step / 2 - 32768;
    }
    else
    {
        step = Step(int64_t(sourceSize - 1) * 65536, destinationSize == 1 ? 1 : destinationSize - 1);
        start = 0;
    }
}

// Bits outside replace keep what the pixel held, so clearing colour alone leaves alpha as it was.
// Row padding is not touched.
template <int Bytes> void FillPixels(const PixelSurface& s, uint32_t value, uint32_t replace)
{
    value &= replace;
    for (int y = 0; y < s.height; ++y)
    {
        uint8_t* p = RowAt(s, y);
        for (int x = 0; x < s.width; ++x, p += Bytes)
            StorePixel<Bytes>(p, value | (LoadPixel<Bytes>(p) & ~replace));
    }
}

// The count is in units, not bytes. Going through memcpy lets the rows start at addresses that are
// not aligned for Unit.
template <class Unit> void SwapRows(uint8_t* top, uint8_t* bottom, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Unit a, b;
        std::memcpy(&a, top + i * sizeof(Unit), sizeof(Unit));
        std::memcpy(&b, bottom + i * sizeof(Unit), sizeof(Unit));
        std::memcpy(top + i * sizeof(Unit), &b, sizeof(Unit));
        std::memcpy(bottom + i * sizeof(Unit), &a, sizeof(Unit));
    }
}

// Three bytes without padding, so that sizeof matches the 3-byte pixel stride in SwapRows.
struct Bytes3
{
    uint8_t b[3];
};

// The colour's alpha byte placed in an alpha mask by its top bit.
uint32_t PlaceAlpha(uint32_t color, uint32_t alphaMask)
{
    if (!alphaMask)
        return 0;
    // With a mask of 0xF000, whose top bit counts as 16, the shift is 16 and alpha 0xAB arrives as
    // 0xA000: the high bits survive and the low ones are cut.
    const int shift = 32 - TopBit(alphaMask);
    return alphaMask & (0xFF000000u >> shift) & (color >> shift);
}
} // namespace

void BlitPixelSurface(const PixelSurface& destination, const PixelSurface& source, int scaleMode)
{
    if (!HasPixels(destination) || !HasPixels(source))
        return;
    GetLuminanceWeightTable();

    const bool sizesDiffer = destination.width != source.width || destination.height != source.height;
    const bool formatsEqual = destination.format.Equals(source.format);
    // The kind stays 0 when the formats match and the sizes are equal or the mode asks for no
    // scaling; sizes that differ then just limit the copy to the common region.
    uint32_t kind = formatsEqual ? 0 : kBlitterConvert;
    if (sizesDiffer && scaleMode == kBlitScaleBilinear)
        kind |= kBlitterScale | kBlitterFilter;
    else if (sizesDiffer && scaleMode == kBlitScalePoint)
        kind |= kBlitterScale;

    // This path comes before the integer check because it moves bytes without reading them, so
    // float surfaces of one format can still be copied. memmove allows source and destination to
    // overlap within a row.
    if (kind == 0)
    {
        const int rows = std::min(destination.height, source.height);
        const size_t bytes =
            size_t(std::min(destination.width, source.width)) * source.format.GetBytesPerPixel();
        for (int y = 0; y < rows; ++y)
            std::memmove(RowAt(destination, y), RowAt(source, y), bytes);
        return;
    }
    if (!destination.format.IsInteger() || !source.format.IsInteger())
    {
        VELTO_LOG_ERROR("Float blitting is not supported in the standalone player");
        return;
    }
    // Bilinear filtering works within one format; a conversion resamples by nearest sample.
    if ((kind & kBlitterConvert) && (kind & kBlitterFilter))
        kind &= ~uint32_t(kBlitterFilter);

    Blitter blitter;
    blitter.Setup(destination.format, source.format, kind);
    // Without a row function for this pair of formats the destination stays unchanged.
    if (!blitter.rowFunction)
        return;

    BlitSpan span;
    span.nextSource = nullptr;
    span.fractionY = 0;
    if (!(kind & kBlitterScale))
    {
        span.count = std::min(destination.width, source.width);
        span.startX = 0;
        span.stepX = 0;
        const int rows = std::min(destination.height, source.height);
        for (int y = 0; y < rows; ++y)
        {
            span.destination = RowAt(destination, y);
            span.source = RowAt(source, y);
            blitter.rowFunction(blitter, span);
        }
        return;
    }

    uint32_t startY, stepY;
    span.count = destination.width;
    if (kind & kBlitterFilter)
    {
        ComputeBilinearAxis(source.width, destination.width, span.startX, span.stepX);
        ComputeBilinearAxis(source.height, destination.height, startY, stepY);
    }
    else
    {
        // Half a step of offset samples the middle of each destination pixel: 2 to 4 gives
        // positions 0.25, 0.75, 1.25 and 1.75, hence source pixels 0, 0, 1, 1. Since the step is
        // rounded down, the last position stays inside the source.
        span.stepX = Step(int64_t(source.width) * 65536, destination.width);
        span.startX = span.stepX / 2;
        stepY = Step(int64_t(source.height) * 65536, destination.height);
        startY = stepY / 2;
    }
    uint32_t y = startY;
    for (int row = 0; row < destination.height; ++row, y += stepY)
    {
        const int sourceRow = int(y >> 16);
        span.destination = RowAt(destination, row);
        span.source = RowAt(source, sourceRow);
        // The last source row has no row below it, so it is paired with itself rather than with
        // memory past the image.
        span.nextSource = RowAt(source, std::min(sourceRow + 1, source.height - 1));
        span.fractionY = y & 0xFFFF;
        blitter.rowFunction(blitter, span);
    }
}

void BlitPixelSurfaceAt(const PixelSurface& destination, int x, int y, const PixelSurface& source)
{
    RectInt bounds, placed, overlap;
    bounds.width = destination.width;
    bounds.height = destination.height;
    placed.x = x;
    placed.y = y;
    placed.width = source.width;
    placed.height = source.height;
    if (!RectInt::Intersect(bounds, placed, overlap))
        return;

    // Both views cover just the overlap, each with its own pitch. With x = -2 the overlap starts
    // at destination column 0 and source column 0 - (-2) = 2. A null pixel pointer stays null, so
    // that the blit's own check still catches it.
    PixelSurface to, from;
    to.Init(overlap.width, overlap.height, destination.pitch, destination.format,
            destination.pixels
                ? destination.pixels + int64_t(overlap.x) * destination.format.GetBytesPerPixel() +
                      int64_t(overlap.y) * destination.pitch
                : nullptr);
    from.Init(overlap.width, overlap.height, source.pitch, source.format,
              source.pixels ? source.pixels + (int64_t(overlap.x) - x) * source.format.GetBytesPerPixel() +
                                  (int64_t(overlap.y) - y) * source.pitch
                            : nullptr);
    BlitPixelSurface(to, from, kBlitScaleNone);
}

void ClearPixelSurface(const PixelSurface& surface, uint32_t color, int flags)
{
    const PixelFormat& f = surface.format;
    if (!f.IsInteger())
    {
        VELTO_LOG_ERROR("Clearing float images not supported in player");
        return;
    }
    uint32_t replace = 0;
    uint32_t value = 0;
    if (f.IsLuminance())
    {
        // A luminance format keeps its grey value under the blue mask, so that mask alone stands
        // for colour here.
        if (flags & kClearColor)
            replace |= f.blueMask;
        if (f.blueMask)
        {
            const LuminanceWeights* w = GetLuminanceWeightTable();
            const uint32_t l =
                w[(color >> 16) & 0xFF].red + w[(color >> 8) & 0xFF].green + w[color & 0xFF].blue;
            // The shift lines the top bit of an 8-bit value up with the top bit of the mask: a
            // 5-bit mask 0x1F gives d = -3, and 0xFF becomes 0x1F.
            const int d = TopBit(f.blueMask) - 8;
            const uint32_t left = d >= 1 ? uint32_t(d) : 0, right = d >= 1 ? 0 : uint32_t(-d);
            value |= f.blueMask & ((0xFFu >> right) << left) & ((l >> right) << left);
        }
    }
    else
    {
        if (flags & kClearColor)
            replace |= f.redMask | f.greenMask | f.blueMask;
        // The generic conversion from BGRA32 for the colour channels.
        const uint32_t sourceMasks[3] = {0xFF0000, 0xFF00, 0xFF};
        const uint32_t targetMasks[3] = {f.redMask, f.greenMask, f.blueMask};
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t s = sourceMasks[c], t = targetMasks[c];
            if (!t)
                continue;
            // For a red mask of 0xF800 the top bits are 24 and 16, so d = -8 and red 0x80 moves
            // from 0x800000 to 0x8000. Masking with the shifted source mask keeps neighbouring
            // channels out.
            const int d = TopBit(t) - TopBit(s);
            const uint32_t left = d >= 1 ? uint32_t(d) : 0, right = d >= 1 ? 0 : uint32_t(-d);
            value |= t & ((s >> right) << left) & ((color >> right) << left);
        }
    }
    if (flags & kClearAlpha)
        replace |= f.alphaMask;
    // Alpha is merged in whatever the flags say; FillPixels drops the value bits that replace does
    // not cover.
    value |= PlaceAlpha(color, f.alphaMask);

    if (surface.width <= 0 || surface.height <= 0 || !surface.pixels)
        return;
    switch (f.GetBytesPerPixel())
    {
    case 1:
        FillPixels<1>(surface, value, replace);
        break;
    case 2:
        FillPixels<2>(surface, value, replace);
        break;
    case 3:
        FillPixels<3>(surface, value, replace);
        break;
    case 4:
        FillPixels<4>(surface, value, replace);
        break;
    default:
        break;
    }
}

void FlipPixelSurfaceVertically(const PixelSurface& surface)
{
    if (!HasPixels(surface))
        return;
    const PixelFormat& f = surface.format;
    const int bytes = f.GetBytesPerPixel();
    uint8_t* top = surface.pixels;
    uint8_t* bottom = RowAt(surface, surface.height - 1);
    // The pointers close in from both ends and stop when they meet, so a middle row stays put:
    // with 5 rows, 0 swaps with 4 and 1 with 3. This relies on a positive pitch.
    for (; top < bottom; top += surface.pitch, bottom -= surface.pitch)
    {
        // Float pixels are swapped as 32-bit words, so a 16-byte pixel counts as four units.
        if (f.IsFloat())
            SwapRows<uint32_t>(top, bottom, surface.width * bytes / 4);
        else if (!f.IsInteger())
            return;
        else if (bytes == 1)
            SwapRows<uint8_t>(top, bottom, surface.width);
        else if (bytes == 2)
            SwapRows<uint16_t>(top, bottom, surface.width);
        else if (bytes == 3)
            SwapRows<Bytes3>(top, bottom, surface.width);
        else if (bytes == 4)
            SwapRows<uint32_t>(top, bottom, surface.width);
        else
            return;
    }
}
