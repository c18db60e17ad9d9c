#pragma once
// The CPU description of the uncompressed pixel layouts: bits per pixel, a kind and four channel
// masks over the pixel read as a little-endian integer of its bytes.
#include <cstdint>

enum
{
    kPixelFormatLuminance = 0x08000000,
    kPixelFormatFloat = 0x20000000,
    kPixelFormatInteger = 0x80000000,
};

// 20 bytes, copied freely. The all-zero value marks a format without a CPU layout.
struct PixelFormat
{
    uint32_t flags = 0; // bits 0-15 bits per pixel, plus the kind and luminance bits
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0; // a luminance format keeps its intensity here
    uint32_t alphaMask = 0;

    void InitFromMasks(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                       uint32_t kind);
    bool Equals(const PixelFormat& other) const;

    int GetBitsPerPixel() const { return int(flags & 0xFFFF); }
    int GetBytesPerPixel() const { return int((flags >> 3) & 0x1FFF); }
    bool IsInteger() const { return (flags & kPixelFormatInteger) != 0; }
    bool IsFloat() const { return (flags & kPixelFormatFloat) != 0; }
    bool IsLuminance() const { return (flags & kPixelFormatLuminance) != 0; }
};

// The layout of an uncompressed texture format; the zero PixelFormat for LuminanceAlpha16, the
// block-compressed and the invalid values.
PixelFormat PixelFormatForTextureFormat(int format);

// Luminance weights of an 8-bit channel value v: trunc(v × 0.114), trunc(v × 0.587) and
// trunc(v × 0.299) for blue, green and red, in single precision. The sum for white is 254.
struct LuminanceWeights
{
    uint8_t blue;
    uint8_t green;
    uint8_t red;
};
// 256 entries, built on the first call; read-only afterwards.
const LuminanceWeights* GetLuminanceWeightTable();

// Number of bits up to and including the highest set bit; 0 for 0.
inline int TopBit(uint32_t mask)
{
    return mask ? 32 - __builtin_clz(mask) : 0;
}
