/*
 * Describes images in memory and copies one into another with clipping and format conversion. The
 * blit works out the visible rectangle in destination coordinates and then goes row by row. Rows
 * of equal format are copied as bytes; otherwise each pixel is read into an 8-bit RGBA value and
 * written out in the destination format, so a new format needs a size, a reader and a writer, not
 * a converter for each pair.
 */
#include "Runtime/gfx/ImageReference.h"

#include <algorithm>
#include <cstring>

namespace
{
// The common form between reading and writing a pixel, with each channel in the range 0 to 255.
struct RGBA8
{
    uint8_t r, g, b, a;
};

bool IsConvertible(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
        return true;
    default:
        return false;
    }
}

uint16_t Load16(const uint8_t* p)
{
    // Copied bytewise because a pixel address need not be aligned for a 16-bit load.
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// Repeats the four bits so that the full range is reached: 15 gives 240 | 15 = 255 and 8 gives 128
// | 8 = 136. A plain shift would stop at 240.
uint8_t Expand4(unsigned v)
{
    return uint8_t((v << 4) | v);
}

// The top three bits fill the low end: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
uint8_t Expand5(unsigned v)
{
    return uint8_t((v << 3) | (v >> 2));
}

// As for five bits, with two bits to fill: 63 gives 252 | 3 = 255.
uint8_t Expand6(unsigned v)
{
    return uint8_t((v << 2) | (v >> 4));
}

// Packed 16-bit formats are stored as native 16-bit words, the highest field in the top bits.
RGBA8 ReadPixel(int format, const uint8_t* p)
{
    // Channels a format lacks keep these values, so an Alpha8 pixel reads as white with its own
    // alpha.
    RGBA8 c = {255, 255, 255, 255};
    switch (format)
    {
    case kTexFormatAlpha8:
        c.a = p[0];
        break;
    case kTexFormatARGB4444:
    {
        const unsigned v = Load16(p);
        // The word 0xF840 gives alpha 255, red 136, green 68 and blue 0.
        c = {Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15), Expand4(v >> 12)};
        break;
    }
    case kTexFormatRGB24:
        c = {p[0], p[1], p[2], 255};
        break;
    case kTexFormatRGBA32:
        c = {p[0], p[1], p[2], p[3]};
        break;
    case kTexFormatARGB32:
        c = {p[1], p[2], p[3], p[0]};
        break;
    case kTexFormatRGB565:
    {
        const unsigned v = Load16(p);
        c = {Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31), 255};
        break;
    }
    case kTexFormatRGBA4444:
    {
        const unsigned v = Load16(p);
        c = {Expand4(v >> 12), Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15)};
        break;
    }
    case kTexFormatBGRA32:
        c = {p[2], p[1], p[0], p[3]};
        break;
    default:
        break;
    }
    return c;
}

// Narrow channels keep their top bits without rounding, and channels the format lacks are dropped.
// Red 200 becomes 25 in RGB565 and reads back as 206.
void WritePixel(int format, uint8_t* p, const RGBA8& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        break;
    case kTexFormatARGB4444:
        Store16(p, uint16_t(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)));
        break;
    case kTexFormatRGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        break;
    case kTexFormatRGBA32:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        break;
    case kTexFormatARGB32:
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
        break;
    case kTexFormatRGB565:
        Store16(p, uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)));
        break;
    case kTexFormatRGBA4444:
        Store16(p, uint16_t(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4)));
        break;
    case kTexFormatBGRA32:
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = c.a;
        break;
    default:
        break;
    }
}
} // namespace

int GetBytesPerPixel(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatRGBA4444:
        return 2;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    default:
        return 0;
    }
}

ImageReference::ImageReference(int width, int height, int rowBytes, int format, uint8_t* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Pixels(nullptr)
{
    // The code range also admits 6 and 8, which have no pixel size here; such a view holds its
    // pixels, but the blit refuses it. Format and sizes are stored even when the pixel pointer is
    // refused.
    const bool keptInMemory = (format >= 1 && format <= 8) || format == 13 || format == 14;
    if (width > 0 && height > 0 && keptInMemory)
        m_Pixels = pixels;
}

bool BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (!destination.GetImageData() || !source.GetImageData())
        return false;
    const int srcFormat = source.GetFormat();
    const int dstFormat = destination.GetFormat();
    if (!IsConvertible(srcFormat) || !IsConvertible(dstFormat))
        return false;

    const int srcBpp = GetBytesPerPixel(srcFormat);
    const int dstBpp = GetBytesPerPixel(dstFormat);
    // Clipping in destination coordinates: a source 5 wide at x = -2 covers columns 0 to 2 of a
    // destination 10 wide, and reading starts at source column x0 - x = 2.
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + source.GetWidth(), destination.GetWidth());
    const int y1 = std::min(y + source.GetHeight(), destination.GetHeight());
    // An image wholly outside counts as success with nothing to write.
    if (x0 >= x1 || y0 >= y1)
        return true;
    for (int row = y0; row < y1; ++row)
    {
        const uint8_t* in = source.GetRowPtr(row - y) + (x0 - x) * srcBpp;
        uint8_t* out = destination.GetRowPtr(row) + x0 * dstBpp;
        if (srcFormat == dstFormat)
        {
            // Only the visible pixels are copied, never the row padding. The two images must not
            // share memory in these rows, since memcpy does not allow overlap.
            std::memcpy(out, in, size_t(x1 - x0) * size_t(srcBpp));
            continue;
        }
        for (int col = x0; col < x1; ++col, in += srcBpp, out += dstBpp)
            WritePixel(dstFormat, out, ReadPixel(srcFormat, in));
    }
    return true;
}
