/*
 * Classifies texture format numbers and gives their pixel and block sizes. The functions keep no
 * state and accept any integer, answering unknown values with false, 0 or 1.
 */
#include "Runtime/textures/images/TextureFormat.h"

bool IsValidTextureFormat(int format)
{
    return (format >= 1 && format <= 14) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

bool IsAnyCompressedTextureFormat(int format)
{
    // These ranges depend on the numeric order of the enum; a format inserted between the end
    // points would count as compressed.
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatPVRTC_RGB_2BPP && format <= kTexFormatATC_RGBA) ||
           (format >= kTexFormatCompressed38 && format <= kTexFormatASTC2_12X12);
}

int GetBytesPerPixel(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatLuminanceAlpha16:
    case kTexFormatRGBA4444:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatARGBFloat:
        return 16;
    default:
        return 0;
    }
}

int ComputeRowBytes(int width, int format)
{
    // Rows carry no padding: 5 pixels of RGB24 take 15 bytes. A block-compressed format yields 0.
    return width * GetBytesPerPixel(format);
}

int GetTextureFormatBlockEdge(int format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatETC1_RGB:
    case kTexFormatATC_RGB:
    case kTexFormatATC_RGBA:
    case kTexFormatEAC_R11:
    case kTexFormatEAC_R11_SIGNED:
    case kTexFormatEAC_RG11:
    case kTexFormatEAC_RG11_SIGNED:
    case kTexFormatETC2_RGB8:
    case kTexFormatETC2_RGB8_A1:
    case kTexFormatETC2_RGBA8:
        return 4;
    // PVRTC and ASTC values also end here, so 1 does not imply an uncompressed format.
    default:
        return 1;
    }
}
