/*
 * Turns two pixel formats and a kind into a plan: a row function plus the shifts and masks it
 * reads. Setup clears the plan, looks both formats up among four common layouts and picks a
 * specialised row template when they qualify; otherwise it fills the channel windows and picks a
 * generic template by pixel size. The row function then runs on one BlitSpan at a time, reads the
 * plan without changing it and does no bounds checks, so positions and counts must already fit the
 * rows. Requests without a row function leave rowFunction null.
 */
#include "Runtime/textures/images/Blitter.h"

#include <cstring>

#include "Runtime/textures/images/PixelWords.h"

namespace
{
// A channel with a zero mask yields 0 whatever the pixel holds, which is how channels missing on
// either side drop out of the conversion without a branch.
inline uint32_t Move(uint32_t v, const BlitterChannel& c)
{
    return ((v >> c.rightShift) << c.leftShift) & c.mask;
}

// Shift pair from a top-bit difference d.
inline void SetShifts(BlitterChannel& c, int d)
{
    // At most one of the two shifts is non-zero. A d of 8 gives left 8, right 0; a d of -3 gives
    // left 0, right 3.
    c.leftShift = d >= 1 ? uint32_t(d) : 0;
    c.rightShift = d >= 1 ? 0 : uint32_t(-d);
}

// Moves a whole mask the way Move moves a value, but without the final cut. The result shows which
// target bits the source can reach, and the setup code intersects it with the target mask.
inline uint32_t MoveMask(uint32_t mask, const BlitterChannel& c)
{
    return (mask >> c.rightShift) << c.leftShift;
}

// ---- Nearest copy of one format

template <int Bytes> void NearestCopyRow(const Blitter&, const BlitSpan& span)
{
    // The integer column is the upper half of x. Starting at 0x8000 with a step of 0x18000, x runs
    // through 0x8000, 0x20000 and 0x38000, so columns 0, 2 and 3 are copied.
    uint32_t x = span.startX;
    for (int i = 0; i < span.count; ++i, x += span.stepX)
        std::memcpy(span.destination + i * Bytes, span.source + size_t(x >> 16) * Bytes, Bytes);
}

// ---- Generic conversion

template <int SrcBytes, int DstBytes, bool DstLuminance, bool Sample>
void GenericConvertRow(const Blitter& b, const BlitSpan& span)
{
    // Parameters in locals: the byte stores below may alias anything, so fields would be reloaded.
    const BlitterChannel red = b.channels[0], green = b.channels[1], blue = b.channels[2],
                         alpha = b.channels[3];
    const BlitterChannel luminance = b.luminance;
    const uint32_t fill = b.alphaFill;
    // The table is fetched only for luminance destinations; in the other instantiations the
    // pointer stays null and the branch that reads it is never taken.
    const LuminanceWeights* weights = DstLuminance ? GetLuminanceWeightTable() : nullptr;
    // Source and destination rows never overlap.
    const uint8_t* __restrict source = span.source;
    uint8_t* __restrict dst = span.destination;
    const int count = span.count;
    const uint32_t step = span.stepX;
    uint32_t x = span.startX;
    for (int i = 0; i < count; ++i, dst += DstBytes)
    {
        // Without Sample the column is simply i, and startX and stepX have no influence on the
        // result.
        const uint8_t* p = Sample ? source + size_t(x >> 16) * SrcBytes : source + size_t(i) * SrcBytes;
        x += step;
        const uint32_t v = LoadPixel<SrcBytes>(p);
        // alphaFill is non-zero only if the source has no alpha, and then the alpha channel's mask
        // is 0, so the two terms never compete for the same bits.
        uint32_t out = fill | Move(v, alpha);
        if (DstLuminance)
        {
            // The table is indexed with 8-bit values. SetupGenericConversion limits these three
            // masks to 0xFF for a luminance destination, which keeps each index in 0..255; a
            // colour missing in the source looks up entry 0.
            const uint32_t l =
                weights[Move(v, red)].red + weights[Move(v, green)].green + weights[Move(v, blue)].blue;
            out |= Move(l, luminance);
        }
        else
        {
            out |= Move(v, red) | Move(v, green) | Move(v, blue);
        }
        StorePixel<DstBytes>(dst, out);
    }
}

// The three overloads of PickGenericConvert turn run-time values into template arguments one at a
// time: source bytes, destination bytes, then luminance. The row loop is thus compiled with
// constant pixel sizes.
template <int SrcBytes, int DstBytes, bool Sample> BlitRowFunction PickGenericConvert(bool dstLuminance)
{
    return dstLuminance ? &GenericConvertRow<SrcBytes, DstBytes, true, Sample>
                        : &GenericConvertRow<SrcBytes, DstBytes, false, Sample>;
}

template <int SrcBytes, bool Sample> BlitRowFunction PickGenericConvert(int dstBytes, bool dstLuminance)
{
    switch (dstBytes)
    {
    case 1:
        return PickGenericConvert<SrcBytes, 1, Sample>(dstLuminance);
    case 2:
        return PickGenericConvert<SrcBytes, 2, Sample>(dstLuminance);
    case 3:
        return PickGenericConvert<SrcBytes, 3, Sample>(dstLuminance);
    case 4:
        return PickGenericConvert<SrcBytes, 4, Sample>(dstLuminance);
    // Pixel sizes outside 1..4 bytes have no converter; the null ends up in Blitter::rowFunction.
    default:
        return nullptr;
    }
}

template <bool Sample> BlitRowFunction PickGenericConvert(int srcBytes, int dstBytes, bool dstLuminance)
{
    switch (srcBytes)
    {
    case 1:
        return PickGenericConvert<1, Sample>(dstBytes, dstLuminance);
    case 2:
        return PickGenericConvert<2, Sample>(dstBytes, dstLuminance);
    case 3:
        return PickGenericConvert<3, Sample>(dstBytes, dstLuminance);
    case 4:
        return PickGenericConvert<4, Sample>(dstBytes, dstLuminance);
    default:
        return nullptr;
    }
}

// ---- Generic bilinear filter of one format

template <int Bytes> void GenericBilinearRow(const Blitter& b, const BlitSpan& span)
{
    // Parameters in locals (see GenericConvertRow); channels without a window are skipped.
    BlitterChannel windows[4];
    int windowCount = 0;
    // Packing the used windows to the front lets the pixel loop run over windowCount entries
    // instead of testing four masks per pixel.
    for (int c = 0; c < 4; ++c)
        if (b.channels[c].mask)
            windows[windowCount++] = b.channels[c];
    const uint32_t fy = span.fractionY & 0xFFFF;
    const uint8_t* row = span.source;
    const uint8_t* next = span.nextSource;
    const int count = span.count;
    const uint32_t step = span.stepX;
    uint8_t* dst = span.destination;
    uint32_t x = span.startX;
    for (int i = 0; i < count; ++i, dst += Bytes, x += step)
    {
        const size_t column = x >> 16;
        const uint32_t fx = x & 0xFFFF;
        const uint32_t p00 = LoadPixel<Bytes>(row + column * Bytes);
        // The lower row is read even when fy is 0, so nextSource must point to a readable row in
        // that case too.
        const uint32_t p10 = LoadPixel<Bytes>(next + column * Bytes);
        // With no horizontal fraction the right-hand taps carry no weight and may lie past the row.
        const uint32_t p01 = fx ? LoadPixel<Bytes>(row + (column + 1) * Bytes) : 0;
        const uint32_t p11 = fx ? LoadPixel<Bytes>(next + (column + 1) * Bytes) : 0;
        uint32_t out = 0;
        for (int c = 0; c < windowCount; ++c)
        {
            const BlitterChannel& ch = windows[c];
            // Each tap is moved so that the channel's top bit lands on bit 7, and 0xFF cuts off
            // whatever lies above. The blend can then use the same 8-bit arithmetic for every
            // channel width.
            const uint32_t n00 = ((p00 >> ch.rightShift) << ch.leftShift) & 0xFF;
            const uint32_t n01 = ((p01 >> ch.rightShift) << ch.leftShift) & 0xFF;
            const uint32_t n10 = ((p10 >> ch.rightShift) << ch.leftShift) & 0xFF;
            const uint32_t n11 = ((p11 >> ch.rightShift) << ch.leftShift) & 0xFF;
            // The weights add up to 65536, so equal taps come out unchanged and the largest sum,
            // 255 * 65536, fits 32 bits. Taps 100 and 200 with fx 0x4000 give (100 * 49152 + 200 *
            // 16384) >> 16 = 125.
            const uint32_t top = (n00 * (65536 - fx) + n01 * fx) >> 16;
            const uint32_t bottom = (n10 * (65536 - fx) + n11 * fx) >> 16;
            const uint32_t value = (top * (65536 - fy) + bottom * fy) >> 16;
            // The shifts are applied the other way round to bring the value back to its place in
            // the pixel; the mask keeps it from spilling into other channels.
            out |= ch.mask & ((value >> ch.leftShift) << ch.rightShift);
        }
        StorePixel<Bytes>(dst, out);
    }
}

// ---- Fast-path layouts

// Each layout reads into 8-bit channels with zero fill (a missing alpha reads as 0xFF) and
// writes by keeping each channel's top bits, which is the generic rule for these widths.
struct RGBA8
{
    uint32_t r, g, b, a;
};

struct LayoutRGB565
{
    enum
    {
        kBytes = 2,
        kAlphaBits = 0,
    };
    static RGBA8 Read(const uint8_t* p)
    {
        // The widened low bits stay 0: 0xFFFF reads as 248, 252, 248. Write drops exactly those
        // bits, so reading and writing back gives the same pixel.
        const uint32_t v = LoadPixel<2>(p);
        return {(v >> 8) & 0xF8, (v >> 3) & 0xFC, (v << 3) & 0xF8, 0xFF};
    }
    static void Write(uint8_t* p, const RGBA8& c)
    {
        StorePixel<2>(p, ((c.r & 0xF8) << 8) | ((c.g & 0xFC) << 3) | (c.b >> 3));
    }
};

struct LayoutARGB4444
{
    enum
    {
        kBytes = 2,
        kAlphaBits = 4,
    };
    static RGBA8 Read(const uint8_t* p)
    {
        // Each nibble becomes the upper half of a byte, so full alpha arrives as 0xF0. Widening it
        // to 0xFF is left to FastConvertRow.
        const uint32_t v = LoadPixel<2>(p);
        return {(v >> 4) & 0xF0, v & 0xF0, (v << 4) & 0xF0, (v >> 8) & 0xF0};
    }
    static void Write(uint8_t* p, const RGBA8& c)
    {
        StorePixel<2>(p, ((c.a & 0xF0) << 8) | ((c.r & 0xF0) << 4) | (c.g & 0xF0) | (c.b >> 4));
    }
};

struct LayoutBGR24
{
    enum
    {
        kBytes = 3,
        kAlphaBits = 0,
    };
    // Blue is the first byte in memory. Byte access needs no word load here, and the constant 0xFF
    // makes the pixel opaque in destinations that store alpha.
    static RGBA8 Read(const uint8_t* p) { return {p[2], p[1], p[0], 0xFF}; }
    static void Write(uint8_t* p, const RGBA8& c)
    {
        p[0] = uint8_t(c.b);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.r);
    }
};

struct LayoutBGRA32
{
    enum
    {
        kBytes = 4,
        kAlphaBits = 8,
    };
    static RGBA8 Read(const uint8_t* p) { return {p[2], p[1], p[0], p[3]}; }
    // The channels are stored without masking, which relies on each Read, and on the alpha
    // repetition, staying within 0..255.
    static void Write(uint8_t* p, const RGBA8& c)
    {
        p[0] = uint8_t(c.b);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.r);
        p[3] = uint8_t(c.a);
    }
};

// Converts through RGBA8 and needs nothing from the plan; the unnamed Blitter parameter is there
// to match BlitRowFunction. Setup uses it only for two different fast layouts.
template <class Src, class Dst, bool Sample> void FastConvertRow(const Blitter&, const BlitSpan& span)
{
    // A 4-bit alpha going into BGRA32 widens by repetition, so opaque stays opaque.
    constexpr bool kRepeatAlpha = Src::kAlphaBits == 4 && Dst::kAlphaBits == 8;
    uint8_t* dst = span.destination;
    uint32_t x = span.startX;
    for (int i = 0; i < span.count; ++i, dst += Dst::kBytes)
    {
        const uint8_t* p =
            Sample ? span.source + size_t(x >> 16) * Src::kBytes : span.source + i * Src::kBytes;
        x += span.stepX;
        // An alpha nibble of 0xA reads as 0xA0 and is repeated to 0xAA. Colours are not repeated:
        // ARGB4444 white reaches BGRA32 with colours of 0xF0 and an alpha of 0xFF.
        RGBA8 c = Src::Read(p);
        if (kRepeatAlpha)
            c.a |= c.a >> 4;
        Dst::Write(dst, c);
    }
}

// Channels of a fast layout at their own width: shift and bit count.
struct FastChannel
{
    uint32_t shift;
    uint32_t bits;
};

// Blends each channel at its own width instead of widening it to 8 bits as GenericBilinearRow
// does. F is the number of fraction bits kept for the weights, so a weight counts in steps of 1 /
// (1 << F).
template <int Bytes, int F, int Count>
void FastBilinearRow(const FastChannel (&channels)[Count], const BlitSpan& span)
{
    const uint32_t one = 1u << F;
    // Only the top F bits of the fraction survive. With F = 5, a fraction of 0x6000 becomes 12, a
    // weight of 12/32.
    const uint32_t fy = (span.fractionY & 0xFFFF) >> (16 - F);
    uint8_t* dst = span.destination;
    uint32_t x = span.startX;
    for (int i = 0; i < span.count; ++i, dst += Bytes, x += span.stepX)
    {
        const size_t column = x >> 16;
        // The full fraction, not the shortened one, decides whether the right-hand pixels are
        // loaded. With F = 5 a fraction of 0x0400 gives fx 0 and still reads column + 1, so on the
        // last column of a row the fraction must be exactly 0.
        const uint32_t fullFx = x & 0xFFFF;
        const uint32_t fx = fullFx >> (16 - F);
        const uint32_t p00 = LoadPixel<Bytes>(span.source + column * Bytes);
        const uint32_t p10 = LoadPixel<Bytes>(span.nextSource + column * Bytes);
        const uint32_t p01 = fullFx ? LoadPixel<Bytes>(span.source + (column + 1) * Bytes) : 0;
        const uint32_t p11 = fullFx ? LoadPixel<Bytes>(span.nextSource + (column + 1) * Bytes) : 0;
        uint32_t out = 0;
        for (const FastChannel& ch : channels)
        {
            const uint32_t m = (1u << ch.bits) - 1;
            // Results are truncated: with F = 4, values 3 and 12 at fx 8 give (3 * 8 + 12 * 8) >>
            // 4 = 7.
            const uint32_t top = (((p00 >> ch.shift) & m) * (one - fx) + ((p01 >> ch.shift) & m) * fx) >> F;
            const uint32_t bottom =
                (((p10 >> ch.shift) & m) * (one - fx) + ((p11 >> ch.shift) & m) * fx) >> F;
            const uint32_t value = (top * (one - fy) + bottom * fy) >> F;
            // A weighted mean cannot exceed its largest input, so value still fits the channel's
            // bits and can be OR-ed in without a mask.
            out |= value << ch.shift;
        }
        StorePixel<Bytes>(dst, out);
    }
}

// These {shift, bits} pairs describe the same fields as the masks in FastLayoutTable: 0xF800 is
// shift 11 with 5 bits. A change to one has to be made in the other.
const FastChannel kChannelsRGB565[] = {{11, 5}, {5, 6}, {0, 5}};
const FastChannel kChannelsARGB4444[] = {{12, 4}, {8, 4}, {4, 4}, {0, 4}};
const FastChannel kChannelsBGR24[] = {{16, 8}, {8, 8}, {0, 8}};
const FastChannel kChannelsBGRA32[] = {{24, 8}, {16, 8}, {8, 8}, {0, 8}};

// The four wrappers bind a channel table and a fraction width to a plain BlitRowFunction, because
// the template takes the table as an extra argument.
void BilinearRowRGB565(const Blitter&, const BlitSpan& span)
{
    FastBilinearRow<2, 5>(kChannelsRGB565, span);
}
void BilinearRowARGB4444(const Blitter&, const BlitSpan& span)
{
    FastBilinearRow<2, 4>(kChannelsARGB4444, span);
}
void BilinearRowBGR24(const Blitter&, const BlitSpan& span)
{
    FastBilinearRow<3, 8>(kChannelsBGR24, span);
}
void BilinearRowBGRA32(const Blitter&, const BlitSpan& span)
{
    FastBilinearRow<4, 8>(kChannelsBGRA32, span);
}

// The values index FastLayoutTable::formats, so kFastLayoutCount has to follow the last layout. A
// new layout also needs its masks in the table and a case in the switches that pick the row
// functions.
enum FastLayout
{
    kFastRGB565,
    kFastBGR24,
    kFastARGB4444,
    kFastBGRA32,
    kFastLayoutCount,
    kNotFast = -1,
};

struct FastLayoutTable
{
    PixelFormat formats[kFastLayoutCount];
    FastLayoutTable()
    {
        formats[kFastRGB565].InitFromMasks(16, 0xF800, 0x07E0, 0x001F, 0, kPixelFormatInteger);
        formats[kFastBGR24].InitFromMasks(24, 0xFF0000, 0xFF00, 0xFF, 0, kPixelFormatInteger);
        formats[kFastARGB4444].InitFromMasks(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kPixelFormatInteger);
        formats[kFastBGRA32].InitFromMasks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kPixelFormatInteger);
    }
};

// Returns the FastLayout whose format equals the given one, or kNotFast, which sends the request
// to the generic rows.
int FindFastLayout(const PixelFormat& format)
{
    static const FastLayoutTable s_Table; // built once, under the compiler's thread-safe guard
    for (int i = 0; i < kFastLayoutCount; ++i)
        if (s_Table.formats[i].Equals(format))
            return i;
    return kNotFast;
}

template <class Src, bool Sample> BlitRowFunction PickFastConvert(int dst)
{
    switch (dst)
    {
    case kFastRGB565:
        return &FastConvertRow<Src, LayoutRGB565, Sample>;
    case kFastBGR24:
        return &FastConvertRow<Src, LayoutBGR24, Sample>;
    case kFastARGB4444:
        return &FastConvertRow<Src, LayoutARGB4444, Sample>;
    case kFastBGRA32:
        return &FastConvertRow<Src, LayoutBGRA32, Sample>;
    default:
        return nullptr;
    }
}

// Resolves the source layout first and the destination layout in the overload above, yielding one
// instantiation per pair.
template <bool Sample> BlitRowFunction PickFastConvert(int src, int dst)
{
    switch (src)
    {
    case kFastRGB565:
        return PickFastConvert<LayoutRGB565, Sample>(dst);
    case kFastBGR24:
        return PickFastConvert<LayoutBGR24, Sample>(dst);
    case kFastARGB4444:
        return PickFastConvert<LayoutARGB4444, Sample>(dst);
    case kFastBGRA32:
        return PickFastConvert<LayoutBGRA32, Sample>(dst);
    default:
        return nullptr;
    }
}

// Fills the channel windows for GenericConvertRow. It writes only the channels it can map and
// counts on Setup having zeroed the rest.
void SetupGenericConversion(Blitter& b)
{
    const PixelFormat& src = b.sourceFormat;
    const PixelFormat& dst = b.destinationFormat;
    const bool srcLuminance = src.IsLuminance();
    // A luminance source uses its blue mask for red, green and blue alike, so grey expands to
    // three equal colours.
    const uint32_t srcMasks[4] = {srcLuminance ? src.blueMask : src.redMask,
                                  srcLuminance ? src.blueMask : src.greenMask, src.blueMask, src.alphaMask};
    const uint32_t dstMasks[4] = {dst.redMask, dst.greenMask, dst.blueMask, dst.alphaMask};
    const bool dstLuminance = dst.IsLuminance();
    for (int c = 0; c < 4; ++c)
    {
        BlitterChannel& ch = b.channels[c];
        const uint32_t s = srcMasks[c];
        if (dstLuminance && c < 3)
        {
            // Colour is brought to 8 bits for the weight table.
            if (s)
            {
                // RGB565 green, mask 0x07E0, is shifted right by 3 and gets the mask 0xFC, so a
                // full 63 enters the weight table as 252.
                SetShifts(ch, 8 - TopBit(s));
                ch.mask = MoveMask(s, ch) & 0xFF;
            }
            continue;
        }
        const uint32_t t = dstMasks[c];
        if (s && t)
        {
            // Aligning the top bits keeps the most significant part of the value. From 0xF800 to
            // 0xFF0000 the shift is 8 left and the mask 0xF80000, leaving the low three bits 0;
            // the other way it is 8 right with the mask 0xF800.
            SetShifts(ch, TopBit(t) - TopBit(s));
            ch.mask = t & MoveMask(s, ch);
        }
    }
    if (dstLuminance && dst.blueMask)
    {
        // The weighted sum counts as an 8-bit value whose top bit is aligned with that of the
        // destination's mask.
        SetShifts(b.luminance, TopBit(dst.blueMask) - 8);
        b.luminance.mask = dst.blueMask & MoveMask(0xFF, b.luminance);
    }
    // A source without alpha gets all destination alpha bits set and so becomes opaque: 0xF000 for
    // ARGB4444. If the destination has no alpha either, the fill is 0.
    b.alphaFill = src.alphaMask == 0 ? dst.alphaMask : 0;
}

void SetupBilinearWindows(Blitter& b)
{
    const PixelFormat& src = b.sourceFormat;
    const bool luminance = src.IsLuminance();
    // Luminance is filtered once, through the blue mask; red and green get no window.
    const uint32_t masks[4] = {luminance ? 0 : src.redMask, luminance ? 0 : src.greenMask, src.blueMask,
                               src.alphaMask};
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t m = masks[c];
        if (!m)
            continue;
        BlitterChannel& ch = b.channels[c];
        SetShifts(ch, 8 - TopBit(m));
        // Here the mask lies at the channel's place in the pixel, since source and result share
        // one format. A channel wider than 8 bits keeps its top 8: 0x3FF gives a right shift of 2
        // and the mask 0x3FC.
        ch.mask = m & ((0xFFu >> ch.leftShift) << ch.rightShift);
    }
}
} // namespace

void Blitter::Setup(const PixelFormat& destination, const PixelFormat& source, uint32_t blitKind)
{
    // A blitter can be set up again. Without this clearing, channels skipped by the setup helpers
    // would keep the windows of the previous formats.
    std::memset(channels, 0, sizeof(channels));
    std::memset(&luminance, 0, sizeof(luminance));
    alphaFill = 0;
    rowFunction = nullptr;
    destinationFormat = destination;
    sourceFormat = source;
    kind = blitKind;

    // The row functions carry a pixel in one uint32_t, so wider formats leave with rowFunction
    // still null.
    if (destination.GetBitsPerPixel() > 32 || source.GetBitsPerPixel() > 32)
        return;
    const int srcBytes = source.GetBytesPerPixel();
    const int dstBytes = destination.GetBytesPerPixel();
    const int srcFast = FindFastLayout(source);
    const int dstFast = FindFastLayout(destination);

    switch (kind)
    {
    // A plain resample copies whole pixels, so only the source's size matters; the destination
    // format is not compared with it.
    case kBlitterScale:
        switch (srcBytes)
        {
        case 1:
            rowFunction = &NearestCopyRow<1>;
            break;
        case 2:
            rowFunction = &NearestCopyRow<2>;
            break;
        case 3:
            rowFunction = &NearestCopyRow<3>;
            break;
        case 4:
            rowFunction = &NearestCopyRow<4>;
            break;
        default:
            break;
        }
        return;
    case kBlitterConvert:
    case kBlitterConvert | kBlitterScale:
    {
        const bool sample = (kind & kBlitterScale) != 0;
        // Two equal fast layouts are not handled here and continue to the generic conversion. The
        // fast rows ignore the channel windows, so those stay zero.
        if (srcFast != kNotFast && dstFast != kNotFast && srcFast != dstFast)
        {
            rowFunction =
                sample ? PickFastConvert<true>(srcFast, dstFast) : PickFastConvert<false>(srcFast, dstFast);
            return;
        }
        SetupGenericConversion(*this);
        const bool dstLuminance = destination.IsLuminance();
        rowFunction = sample ? PickGenericConvert<true>(srcBytes, dstBytes, dstLuminance)
                             : PickGenericConvert<false>(srcBytes, dstBytes, dstLuminance);
        return;
    }
    // Filtering also goes by the source format alone and writes pixels of that same format.
    case kBlitterScale | kBlitterFilter:
        switch (srcFast)
        {
        case kFastRGB565:
            rowFunction = &BilinearRowRGB565;
            return;
        case kFastARGB4444:
            rowFunction = &BilinearRowARGB4444;
            return;
        case kFastBGR24:
            rowFunction = &BilinearRowBGR24;
            return;
        case kFastBGRA32:
            rowFunction = &BilinearRowBGRA32;
            return;
        default:
            break;
        }
        SetupBilinearWindows(*this);
        // The luminance flag changes only which windows are filled above.
        switch (srcBytes)
        {
        case 1:
            rowFunction = &GenericBilinearRow<1>;
            break;
        case 2:
            rowFunction = &GenericBilinearRow<2>;
            break;
        case 3:
            rowFunction = &GenericBilinearRow<3>;
            break;
        case 4:
            rowFunction = &GenericBilinearRow<4>;
            break;
        default:
            break;
        }
        return;
    // Other combinations, such as filter together with convert, have no row function.
    default:
        return;
    }
}
