/*
 * Describes uncompressed texture formats as channel masks and supplies a table of luminance
 * weights. PixelFormatForTextureFormat starts from an all-zero layout and fills it through
 * InitFromMasks when its switch knows the format. Equals compares two such layouts field by field.
 * The weight table is independent of the layouts and shares no state with them.
 */
#include "Runtime/textures/images/PixelFormat.h"

#include "Runtime/textures/images/TextureFormat.h"

void PixelFormat::InitFromMasks(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                uint32_t kind)
{
    // The size takes the low 16 bits and the kind bits start at bit 27, so the OR loses neither:
    // 24 | kind still yields 24 bits, and 24 >> 3 gives 3 bytes.
    flags = uint32_t(bitsPerPixel) | kind;
    redMask = red;
    greenMask = green;
    blueMask = blue;
    alphaMask = alpha;
}

bool PixelFormat::Equals(const PixelFormat& other) const
{
    return flags == other.flags && redMask == other.redMask && greenMask == other.greenMask &&
           blueMask == other.blueMask && alphaMask == other.alphaMask;
}

PixelFormat PixelFormatForTextureFormat(int format)
{
    PixelFormat pf;
    switch (format)
    {
    case kTexFormatAlpha8:
        pf.InitFromMasks(8, 0, 0, 0, 0xFF, kPixelFormatInteger | kPixelFormatLuminance);
        break;
    case kTexFormatARGB4444:
        pf.InitFromMasks(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kPixelFormatInteger);
        break;
    case kTexFormatRGB24:
        pf.InitFromMasks(24, 0xFF, 0xFF00, 0xFF0000, 0, kPixelFormatInteger);
        break;
    case kTexFormatRGBA32:
        pf.InitFromMasks(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kPixelFormatInteger);
        break;
    case kTexFormatARGB32:
        // Masks follow memory order, lowest byte first: alpha is byte 0 here, hence 0xFF, and blue
        // is byte 3.
        pf.InitFromMasks(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kPixelFormatInteger);
        break;
    case kTexFormatARGBFloat:
        // Channel tags, never used for conversion.
        pf.InitFromMasks(128, 2, 4, 8, 1, kPixelFormatFloat);
        break;
    case kTexFormatRGB565:
        pf.InitFromMasks(16, 0xF800, 0x07E0, 0x001F, 0, kPixelFormatInteger);
        break;
    case kTexFormatBGR24:
        pf.InitFromMasks(24, 0xFF0000, 0xFF00, 0xFF, 0, kPixelFormatInteger);
        break;
    case kTexFormatRGBA4444:
        pf.InitFromMasks(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kPixelFormatInteger);
        break;
    case kTexFormatBGRA32:
        pf.InitFromMasks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kPixelFormatInteger);
        break;
    default:
        break;
    }
    return pf;
}

namespace
{
struct LuminanceWeightTableStorage
{
    LuminanceWeights entries[256];
    LuminanceWeightTableStorage()
    {
        // Each product is cut, not rounded: v = 100 gives blue 11, green 58 and red 29, which sum
        // to 98.
        for (int v = 0; v < 256; ++v)
        {
            const float value = float(v);
            entries[v].blue = uint8_t(int(value * 0.114F));
            entries[v].green = uint8_t(int(value * 0.587F));
            entries[v].red = uint8_t(int(value * 0.299F));
        }
    }
};
} // namespace

const LuminanceWeights* GetLuminanceWeightTable()
{
    // A function-local static: built once, under the compiler's thread-safe guard.
    static const LuminanceWeightTableStorage s_Table;
    return s_Table.entries;
}
