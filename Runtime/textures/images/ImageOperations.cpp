/*
 * Reads, writes and reshapes image pixels held in memory. Coordinates are first wrapped or clamped
 * into the image. Uncompressed pixels then go through one byte mapping per format for reads and
 * another for writes, while DXT reads decode whole 4×4 blocks and pick pixels out of them.
 * Bilinear sampling builds on the single-pixel and rectangle reads. The remaining functions work
 * on whole images: they build a mip chain in place, repeat edge pixels into padding, and copy or
 * repack compressed blocks without decoding them. Nothing is kept between calls, and unsupported
 * formats are mostly reported through the error log.
 */
#include "Runtime/textures/images/ImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/textures/images/ImageDecompression.h"

namespace
{
const char kUnsupportedReadFormat[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char kUnsupportedWriteFormat[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// Scratch below this many bytes stays on the stack.
const int kStackScratchBytes = 2000;

bool IsDXTFormat(int format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

// Maps any coordinate into 0..size-1, or to 0 when size is 0 or less. Clamping sends 9 in a size
// of 4 to 3 and negatives to 0; otherwise the coordinate repeats, so 9 becomes 1 and -1 becomes 3.
int AddressPixel(int c, int size, bool clamp)
{
    if (c >= 0 && c < size)
        return c;
    if (clamp)
        return (size >= 1 && c >= 0) ? std::min(c, size - 1) : 0;
    if (size <= 0)
        return 0;
    // 64 bits, because the shift below can pass the int range for coordinates near its ends.
    int64_t value = c;
    // C++ division truncates toward zero, so a negative value is first lifted to 0 or above by
    // whole multiples of size. With size 4, -5 gains 8 and becomes 3; -4 also gains 8 and becomes
    // 4, which is why the remainder below is still needed.
    if (value < 0)
        value += (1 - value / size) * int64_t(size);
    return int(value % size);
}

// floor(f) as an int, saturating; NaN gives 0.
int FloorToInt(float f)
{
    const float floored = std::floor(f);
    // Only NaN differs from itself.
    if (!(floored == floored))
        return 0;
    // 2147483520 is the largest float below 2^31; converting a larger one to int would be
    // undefined. The cap also leaves room for callers to add 1 without overflow.
    if (floored >= 2147483520.0F)
        return 2147483520;
    if (floored <= -2147483648.0F)
        return -2147483647 - 1;
    return int(floored);
}

// f − floor(f), in 0..1 also where floor(f) leaves the int range; 0 for NaN and the infinities.
float FractionOf(float f)
{
    const float fraction = f - std::floor(f);
    // An infinity minus itself is NaN, which fails both comparisons and gives 0. Exactly 1 is
    // accepted because a tiny negative f, such as -1e-10, rounds to 1 once its floor of -1 is
    // subtracted.
    return fraction >= 0.0F && fraction <= 1.0F ? fraction : 0.0F;
}

// Finds the block at a block column and row, not at a pixel. A partly filled last column still
// takes a full block: width 10 gives 3 blocks per row, so column 1 of row 2 is block 7, at byte 56
// for DXT1 and 112 for the 16-byte formats.
const uint8_t* DXTBlockAt(const uint8_t* data, int width, int format, int blockColumn, int blockRow)
{
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const int blocksPerRow = (width + 3) / 4;
    return data + (int64_t(blockColumn) + int64_t(blocksPerRow) * blockRow) * blockBytes;
}

// Puts the low byte first whatever the host's byte order, and needs no alignment: bytes 0x34, 0x12
// give 0x1234.
uint16_t Load16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// The byte mapping of the single-pixel reads; false for a format without one.
bool ReadPixelBytes(int format, const uint8_t* p, ColorRGBAByte& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        c = ColorRGBAByte(255, 255, 255, p[0]);
        return true;
    case kTexFormatARGB4444:
        c = ColorRGBAByte(uint8_t((p[1] & 0x0F) * 17), uint8_t(p[0] & 0xF0), uint8_t((p[0] & 0x0F) * 17),
                          uint8_t(p[1] & 0xF0));
        return true;
    case kTexFormatRGB24:
        c = ColorRGBAByte(p[0], p[1], p[2], 255);
        return true;
    case kTexFormatRGBA32:
        c = ColorRGBAByte(p[0], p[1], p[2], p[3]);
        return true;
    case kTexFormatARGB32:
        c = ColorRGBAByte(p[1], p[2], p[3], p[0]);
        return true;
    case kTexFormatRGB565:
    {
        const int v = Load16(p);
        const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // The top bits are repeated in the freed low bits so that the full range is reached: 31
        // becomes 248 | 7 = 255 and 0 stays 0, where a plain shift would stop at 248.
        c = ColorRGBAByte(uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)),
                          uint8_t((b << 3) | (b >> 2)), 255);
        return true;
    }
    case kTexFormatRGBA4444:
        c = ColorRGBAByte(uint8_t(p[1] & 0xF0), uint8_t((p[1] & 0x0F) * 17), uint8_t(p[0] & 0xF0),
                          uint8_t((p[0] & 0x0F) * 17));
        return true;
    case kTexFormatBGRA32:
        c = ColorRGBAByte(p[2], p[1], p[0], p[3]);
        return true;
    default:
        return false;
    }
}

ColorRGBAf ToFloat(const ColorRGBAByte& c)
{
    return ColorRGBAf(float(c.r) / 255.0F, float(c.g) / 255.0F, float(c.b) / 255.0F, float(c.a) / 255.0F);
}

// Turns a 0..1 channel into an integer in 0..levels, rounding to nearest: 0.5 gives 128 for 255
// levels and 16 for 31. The rounding also brings a byte that went through ToFloat back to its own
// value.
uint32_t Quantize(float c, int levels)
{
    // Written as a negated comparison so that NaN lands here with the negatives; converting NaN to
    // an integer would be undefined.
    if (!(c >= 0.0F))
        return 0;
    if (c > 1.0F)
        return uint32_t(levels);
    return uint32_t(c * float(levels) + 0.5F);
}

// False for a format the writes do not take.
bool WritePixelBytes(int format, uint8_t* p, const ColorRGBAf& color)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = uint8_t(Quantize(color.a, 255));
        return true;
    case kTexFormatRGB24:
        p[0] = uint8_t(Quantize(color.r, 255));
        p[1] = uint8_t(Quantize(color.g, 255));
        p[2] = uint8_t(Quantize(color.b, 255));
        return true;
    case kTexFormatRGBA32:
        p[0] = uint8_t(Quantize(color.r, 255));
        p[1] = uint8_t(Quantize(color.g, 255));
        p[2] = uint8_t(Quantize(color.b, 255));
        p[3] = uint8_t(Quantize(color.a, 255));
        return true;
    case kTexFormatARGB32:
        p[0] = uint8_t(Quantize(color.a, 255));
        p[1] = uint8_t(Quantize(color.r, 255));
        p[2] = uint8_t(Quantize(color.g, 255));
        p[3] = uint8_t(Quantize(color.b, 255));
        return true;
    case kTexFormatRGB565:
    {
        // Red takes the top five bits, green the middle six and blue the low five, stored low byte
        // first to match Load16. Pure red is 0xF800, written as 0x00, 0xF8.
        const uint32_t v =
            (Quantize(color.r, 31) << 11) | (Quantize(color.g, 63) << 5) | Quantize(color.b, 31);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        return true;
    }
    default:
        return false;
    }
}

// Narrower than ReadPixelBytes, which also maps RGB565 and the two 4444 formats; bilinear reads
// refuse those three.
bool IsBilinearReadFormat(int format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32 || format == kTexFormatBGRA32;
}

// Assumes tightly packed rows with no padding, so it suits raw pixel data but not an ImageRef with
// its own row pitch. The cast comes before the multiplication so that large images do not overflow
// int.
int64_t PixelOffset(int width, int format, int x, int y)
{
    return (int64_t(y) * width + x) * GetBytesPerPixel(format);
}

// Scratch memory for one call: the stack buffer when it is large enough, else the heap.
class ScratchBuffer
{
public:
    ScratchBuffer(size_t bytes)
    {
        // Requests of up to 1984 bytes use the stack buffer; 1985 and above go to the heap. The
        // memory is not initialised either way, and callers must test Get() for null in case the
        // heap allocation fails.
        if (bytes + 15 < size_t(kStackScratchBytes))
            m_Data = m_Stack;
        else
            m_Data = m_Heap =
                static_cast<uint8_t*>(MallocWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    }
    ~ScratchBuffer()
    {
        // m_Heap is set only for a heap allocation, so the stack buffer is never passed to the
        // allocator.
        if (m_Heap)
            FreeWithLabel(m_Heap, kMemTempAlloc);
    }
    // A copy would free the same heap block twice, or keep m_Data pointing into another object's
    // stack buffer.
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    uint8_t* Get() const { return m_Data; }

private:
    alignas(16) uint8_t m_Stack[kStackScratchBytes];
    uint8_t* m_Heap = nullptr;
    uint8_t* m_Data = nullptr;
};
} // namespace

void GetImagePixel(ColorRGBAByte& out, const uint8_t* data, int width, int height, int format, bool clamp,
                   int x, int y)
{
    // Opaque white is the answer for null data, an empty image or an unsupported format.
    out = ColorRGBAByte(255, 255, 255, 255);
    if (!data || width <= 0 || height <= 0)
        return;
    x = AddressPixel(x, width, clamp);
    y = AddressPixel(y, height, clamp);
    if (IsDXTFormat(format))
    {
        uint8_t block[16 * 4];
        // Decodes the whole 4×4 block for this one pixel, so reading an area through here repeats
        // the work; GetImagePixels decodes each block once. Pixel (5, 6) lies in block (1, 1) at
        // column 1, row 2, which is entry 9 of the 16.
        DecodeDXTBlock(format, DXTBlockAt(data, width, format, x / 4, y / 4), block);
        const uint8_t* p = block + ((y % 4) * 4 + (x % 4)) * 4;
        out = ColorRGBAByte(p[0], p[1], p[2], p[3]);
        return;
    }
    // The compressed test comes first, so a block format other than DXT never reaches the
    // bytes-per-pixel offset arithmetic.
    if (IsAnyCompressedTextureFormat(format) ||
        !ReadPixelBytes(format, data + PixelOffset(width, format, x, y), out))
    {
        VELTO_LOG_ERROR(kUnsupportedReadFormat);
        out = ColorRGBAByte(255, 255, 255, 255);
    }
}

void SetImagePixel(const ImageRef& image, int x, int y, bool clamp, const ColorRGBAf& color)
{
    if (!image.GetImageData())
        return;
    x = AddressPixel(x, image.GetWidth(), clamp);
    y = AddressPixel(y, image.GetHeight(), clamp);
    // Goes through GetRowPtr instead of PixelOffset, so the image's own row layout is respected.
    // For a format WritePixelBytes refuses, nothing is written and only the error is logged.
    uint8_t* p = image.GetRowPtr(y) + int64_t(x) * GetBytesPerPixel(image.GetFormat());
    if (!WritePixelBytes(image.GetFormat(), p, color))
        VELTO_LOG_ERROR(kUnsupportedWriteFormat);
}

// Blends the four pixels around (u × width, v × height). No half-pixel shift is applied, so whole
// positions fall exactly on a pixel: at width 4, u = 0.5 gives pixel 2 alone, and u = 0.4 gives
// position 1.6, which is 40% of pixel 1 and 60% of pixel 2. The result stays opaque white on null
// data, an empty image or an unsupported format.
void GetImagePixelBilinear(ColorRGBAf& out, const uint8_t* data, int width, int height, int format,
                           bool clamp, float u, float v)
{
    out = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    if (!data || width <= 0 || height <= 0)
        return;
    const float fx = u * float(width);
    const float fy = v * float(height);
    const int ix = FloorToInt(fx), iy = FloorToInt(fy);
    const float tx = FractionOf(fx);
    const float ty = FractionOf(fy);

    // Each neighbour is addressed separately, so at the last column the right-hand one wraps to
    // column 0, or repeats the last column when clamping.
    const int x0 = AddressPixel(ix, width, clamp), y0 = AddressPixel(iy, height, clamp);
    const int x1 = AddressPixel(ix == INT32_MAX ? ix : ix + 1, width, clamp);
    const int y1 = AddressPixel(iy == INT32_MAX ? iy : iy + 1, height, clamp);
    ColorRGBAf c00, c10, c01, c11;
    if (IsDXTFormat(format))
    {
        // When all four pixels lie inside the image, one 2×2 rectangle read decodes each block it
        // touches once. At the borders the neighbours may wrap to the far side, which is no longer
        // a rectangle, so they are read one at a time.
        if (ix >= 0 && iy >= 0 && ix + 1 < width && iy + 1 < height)
        {
            ColorRGBAf block[4];
            GetImagePixels(data, width, height, format, ix, iy, 2, 2, block);
            c00 = block[0];
            c10 = block[1];
            c01 = block[2];
            c11 = block[3];
        }
        else
        {
            ColorRGBAByte b;
            GetImagePixel(b, data, width, height, format, clamp, x0, y0);
            c00 = ToFloat(b);
            GetImagePixel(b, data, width, height, format, clamp, x1, y0);
            c10 = ToFloat(b);
            GetImagePixel(b, data, width, height, format, clamp, x0, y1);
            c01 = ToFloat(b);
            GetImagePixel(b, data, width, height, format, clamp, x1, y1);
            c11 = ToFloat(b);
        }
    }
    else if (IsBilinearReadFormat(format))
    {
        ColorRGBAByte b;
        ReadPixelBytes(format, data + PixelOffset(width, format, x0, y0), b);
        c00 = ToFloat(b);
        ReadPixelBytes(format, data + PixelOffset(width, format, x1, y0), b);
        c10 = ToFloat(b);
        ReadPixelBytes(format, data + PixelOffset(width, format, x0, y1), b);
        c01 = ToFloat(b);
        ReadPixelBytes(format, data + PixelOffset(width, format, x1, y1), b);
        c11 = ToFloat(b);
    }
    else
    {
        VELTO_LOG_ERROR(kUnsupportedReadFormat);
        return;
    }
    for (int c = 0; c < 4; ++c)
    {
        const float top = (1.0F - tx) * c00[c] + tx * c10[c];
        const float bottom = (1.0F - tx) * c01[c] + tx * c11[c];
        out[c] = (1.0F - ty) * top + ty * bottom;
    }
}

// Reads a rectangle into out, row by row with blockWidth entries per row; out must hold blockWidth
// × blockHeight colours. Coordinates are neither wrapped nor clamped: a rectangle that leaves the
// image is logged and refused, with out untouched.
bool GetImagePixels(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out)
{
    if (blockWidth < 1 || blockHeight < 1)
    {
        VELTO_LOG_ERROR("Width and height must be positive");
        return false;
    }
    // 64-bit sums: script values near the int limits must not wrap past the checks. The message
    // names the last test that fails.
    std::string message;
    if (x < 0)
        message = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        message = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    if (int64_t(x) + blockWidth > width)
        message = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        message = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!message.empty())
    {
        VELTO_LOG_ERROR(message.c_str());
        return false;
    }
    // Fails without a log entry, unlike the size and bounds checks above.
    if (!data)
        return false;

    if (IsDXTFormat(format))
    {
        // Widens the rectangle to whole blocks. With x = 3 and blockWidth = 2, x0 is 0 and columns
        // is 8, because the two pixels straddle two blocks; with x = 5, x0 is 4 and columns is 4.
        const int x0 = x & ~3, y0 = y & ~3;
        const int columns = (x + blockWidth - x0 + 3) & ~3;
        const int rows = (y + blockHeight - y0 + 3) & ~3;
        ScratchBuffer scratch(size_t(columns) * size_t(rows) * 4);
        uint8_t* pixels = scratch.Get();
        if (!pixels)
            return false;
        const size_t pitch = size_t(columns) * 4;
        for (int r = 0; r < rows; r += 4)
        {
            for (int c = 0; c < columns; c += 4)
            {
                uint8_t block[16 * 4];
                DecodeDXTBlock(format, DXTBlockAt(data, width, format, (x0 + c) / 4, (y + r) / 4), block);
                // Block rows are 16 bytes, four RGBA pixels, and are spread out at the scratch
                // pitch. Whole blocks are copied even where they reach past the image edge, which
                // is why scratch is sized in whole blocks.
                for (int row = 0; row < 4; ++row)
                    std::memcpy(pixels + size_t(r + row) * pitch + size_t(c) * 4, block + row * 16, 16);
            }
        }
        for (int j = 0; j < blockHeight; ++j)
        {
            // Skips the pixels that widening added to the left and above; those to the right and
            // below are simply not visited.
            const uint8_t* p = pixels + size_t(y - y0 + j) * pitch + size_t(x - x0) * 4;
            for (int i = 0; i < blockWidth; ++i, p += 4)
                out[size_t(j) * blockWidth + i] = ToFloat(ColorRGBAByte(p[0], p[1], p[2], p[3]));
        }
        return true;
    }

    // Settles the format before the loop, which ignores the result of ReadPixelBytes. The 4444
    // formats are refused here although GetImagePixel reads them.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
        break;
    default:
        VELTO_LOG_ERROR(kUnsupportedReadFormat);
        return false;
    }
    for (int j = 0; j < blockHeight; ++j)
    {
        for (int i = 0; i < blockWidth; ++i)
        {
            ColorRGBAByte c;
            ReadPixelBytes(format, data + PixelOffset(width, format, x + i, y + j), c);
            out[size_t(j) * blockWidth + i] = ToFloat(c);
        }
    }
    return true;
}

// Writes a rectangle of colours, row by row, into tightly packed pixels. arraySize counts colours,
// not bytes, and may exceed what is needed. All checks come before the first write, so a false
// result leaves the data unchanged.
bool SetImagePixels(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, int arraySize, const ColorRGBAf* colors)
{
    if (IsAnyCompressedTextureFormat(format))
    {
        VELTO_LOG_ERROR(kUnsupportedWriteFormat);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        VELTO_LOG_ERROR("Width and height must be positive");
        return false;
    }
    // 64-bit products and sums: large script values must not wrap past the checks.
    if (int64_t(blockWidth) * blockHeight > arraySize)
    {
        VELTO_LOG_ERROR("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        VELTO_LOG_ERROR("Texture rectangle is out of bounds");
        return false;
    }
    // BGRA32 can be read but not written, so it fails here. The list must stay within what
    // WritePixelBytes accepts, since its result is ignored below.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
        break;
    default:
        VELTO_LOG_ERROR(kUnsupportedWriteFormat);
        return false;
    }
    if (!data || !colors)
        return false;
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            WritePixelBytes(format, data + PixelOffset(width, format, x + i, y + j),
                            colors[size_t(j) * blockWidth + i]);
    return true;
}

// Fills the smaller levels behind level 0 in the same buffer, each made from the one before, so
// data must have room for the whole chain. For 8×4 RGBA32 with depth 1, level 1 starts at byte 128
// and level 2 at byte 160. Sizes come from bytes per pixel, so the format must be uncompressed.
void BuildMipChain(uint8_t* data, int width, int height, int depth, int format)
{
    if (!data || width < 1 || height < 1 || depth < 1)
        return;
    const int bytes = GetBytesPerPixel(format);
    const int levels = ComputeMipCount(width, height, depth);
    uint8_t* scratch = nullptr;
    if (depth >= 2)
    {
        // Sized for a slice of level 1, the largest that is ever written to it, so one allocation
        // serves all levels.
        const size_t sliceBytes =
            size_t(std::max(1, width / 2)) * size_t(std::max(1, height / 2)) * bytes + bytes;
        scratch =
            static_cast<uint8_t*>(MallocWithLabel(sliceBytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
        // Without scratch memory the function stops before writing anything; the levels after 0
        // keep their old contents.
        if (!scratch)
            return;
    }
    uint8_t* level = data;
    int w = width, h = height, d = depth;
    for (int l = 0; l + 1 < levels; ++l)
    {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        const size_t sourceSlice = size_t(w) * h * bytes;
        const size_t destinationSlice = size_t(nw) * nh * bytes;
        // The next level starts right after all d slices of this one.
        uint8_t* next = level + sourceSlice * d;
        // A volume reaches a single slice while its width or height may still be shrinking; from
        // then on it is reduced like a flat image.
        if (d < 2)
        {
            ImageRef(nw, nh, nw * bytes, format, next)
                .BlitImage(ImageRef(w, h, w * bytes, format, level), kBlitScaleBilinear);
        }
        else
        {
            for (int s = 0; s < nd; ++s)
            {
                // Two neighbouring source slices are each scaled to the new size, one into the
                // output and one into scratch, then averaged. With an odd depth the last slice is
                // left out: depth 3 gives one slice, made from slices 0 and 1.
                uint8_t* out = next + destinationSlice * s;
                ImageRef(nw, nh, nw * bytes, format, out)
                    .BlitImage(ImageRef(w, h, w * bytes, format, level + sourceSlice * (2 * s)),
                               kBlitScaleBilinear);
                ImageRef(nw, nh, nw * bytes, format, scratch)
                    .BlitImage(ImageRef(w, h, w * bytes, format, level + sourceSlice * (2 * s + 1)),
                               kBlitScaleBilinear);
                // Averages byte by byte and rounds down: 10 and 13 give 11. The sum is computed as
                // int, so it cannot overflow a byte.
                for (size_t i = 0; i < destinationSlice; ++i)
                    out[i] = uint8_t((out[i] + scratch[i]) >> 1);
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch)
        FreeWithLabel(scratch, kMemTempAlloc);
}

// Fills the area outside the top-left validWidth × validHeight pixels by repeating the nearest
// valid pixel. With 3 valid columns in an image 4 wide, column 3 copies column 2. A valid size
// larger than the image is cut to it, and one below 1 changes nothing.
void ExtendImageEdges(const ImageRef& image, int validWidth, int validHeight)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    if (!image.GetImageData() || validWidth < 1 || validHeight < 1)
        return;
    validWidth = std::min(validWidth, width);
    validHeight = std::min(validHeight, height);
    const int bytes = GetBytesPerPixel(image.GetFormat());
    for (int y = 0; y < validHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* edge = row + size_t(validWidth - 1) * bytes;
        for (int x = validWidth; x < width; ++x)
            std::memcpy(row + size_t(x) * bytes, edge, bytes);
    }
    // Rows below the valid area repeat the last valid row, and their right-hand part repeats its
    // last valid pixel.
    const uint8_t* last = image.GetRowPtr(validHeight - 1);
    const uint8_t* corner = last + size_t(validWidth - 1) * bytes;
    for (int y = validHeight; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        std::memcpy(row, last, size_t(validWidth) * bytes);
        for (int x = validWidth; x < width; ++x)
            std::memcpy(row + size_t(x) * bytes, corner, bytes);
    }
}

// Copies the top-left blocks between two images of the same format whose widths may differ, row of
// blocks by row of blocks. Sizes are in pixels and round up to 4×4 blocks. With clearRest,
// destination blocks outside the copied area are zeroed; otherwise they keep their contents.
void CopyCompressedImageBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight,
                               bool clearRest)
{
    if (!source || !destination)
        return;
    // Formats not listed below are taken to use 16 bytes per block, so a new 8-byte format has to
    // be added to the list.
    int blockBytes = 16;
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC1_RGB:
    case kTexFormatATC_RGB:
    case kTexFormatEAC_R11:
    case kTexFormatEAC_R11_SIGNED:
    case kTexFormatETC2_RGB8:
    case kTexFormatETC2_RGB8_A1:
        blockBytes = 8;
        break;
    default:
        break;
    }
    // A 6-pixel-wide DXT1 source has 2 blocks, 16 bytes, per row. In a 16-pixel-wide destination
    // with 32-byte rows, the other 16 bytes are what clearRest zeroes.
    const size_t sourceRow = size_t(std::max(0, (sourceWidth + 3) / 4)) * blockBytes;
    const size_t destinationRow = size_t(std::max(0, (destinationWidth + 3) / 4)) * blockBytes;
    const int destinationRows = std::max(0, (destinationHeight + 3) / 4);
    // A destination smaller than the source takes what fits instead of being overrun.
    const int rows = std::min(std::max(0, (sourceHeight + 3) / 4), destinationRows);
    const size_t copied = std::min(sourceRow, destinationRow);
    for (int r = 0; r < rows; ++r)
    {
        uint8_t* out = destination + size_t(r) * destinationRow;
        std::memcpy(out, source + size_t(r) * sourceRow, copied);
        if (clearRest)
            std::memset(out + copied, 0, destinationRow - copied);
    }
    if (clearRest)
        for (int r = rows; r < destinationRows; ++r)
            std::memset(destination + size_t(r) * destinationRow, 0, destinationRow);
}

// Repacks DXT1 blocks as DXT5 without decoding: each 8-byte block becomes 16 bytes, an opaque
// alpha half followed by the original colour half. Nothing is clipped, so the destination must be
// at least as many blocks wide as the source and hold all its block rows. Extra destination
// columns are left untouched.
void ExpandDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* destination,
                      int destinationWidth)
{
    if (!source || !destination)
        return;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t sourceRow = size_t(std::max(0, blocksX)) * 8;
    const size_t destinationRow = size_t(std::max(0, (destinationWidth + 3) / 4)) * 16;
    for (int r = 0; r < blocksY; ++r)
    {
        for (int b = 0; b < blocksX; ++b)
        {
            uint8_t* out = destination + size_t(r) * destinationRow + size_t(b) * 16;
            // Sets both alpha endpoints to 255 and all sixteen 3-bit indices to 7. With equal
            // endpoints DXT5 reads index 7 as 255, so each pixel is opaque.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source + size_t(r) * sourceRow + size_t(b) * 8, 8);
        }
    }
}
