#pragma once
// The integer names of the engine's pixel layouts, shared by the textures, the image code and the
// graphics device.

enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatLuminanceAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,

    kTexFormatPVRTC_RGB_2BPP = 30,
    kTexFormatPVRTC_RGBA_2BPP = 31,
    kTexFormatPVRTC_RGB_4BPP = 32,
    kTexFormatPVRTC_RGBA_4BPP = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB = 35,
    kTexFormatATC_RGBA = 36,
    kTexFormatCompressed38 = 38,
    kTexFormatCompressed39 = 39,
    kTexFormatCompressed40 = 40,
    kTexFormatEAC_R11 = 41,
    kTexFormatEAC_R11_SIGNED = 42,
    kTexFormatEAC_RG11 = 43,
    kTexFormatEAC_RG11_SIGNED = 44,
    kTexFormatETC2_RGB8 = 45,
    kTexFormatETC2_RGB8_A1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_4X4 = 48,
    kTexFormatASTC_5X5 = 49,
    kTexFormatASTC_6X6 = 50,
    kTexFormatASTC_8X8 = 51,
    kTexFormatASTC_10X10 = 52,
    kTexFormatASTC_12X12 = 53,
    kTexFormatASTC2_4X4 = 54,
    kTexFormatASTC2_5X5 = 55,
    kTexFormatASTC2_6X6 = 56,
    kTexFormatASTC2_8X8 = 57,
    kTexFormatASTC2_10X10 = 58,
    kTexFormatASTC2_12X12 = 59,

    kTexFormatCount = 60, // one past the highest value
};

// Values 1-14, 30-36 and 38-59; 0, 15-29 and 37 name nothing.
bool IsValidTextureFormat(int format);
// The block-compressed values (10-12, 30-36, 38-59).
bool IsAnyCompressedTextureFormat(int format);
// Bytes per pixel, the row-size rule everywhere; 0 for block-compressed and invalid values.
int GetBytesPerPixel(int format);
// width × bytes per pixel.
int ComputeRowBytes(int width, int format);
// 4 for the codecs with 4×4 blocks (DXT, ETC, ATC, EAC), 1 for every other value; texture code
// checks and rounds dimensions against it.
int GetTextureFormatBlockEdge(int format);
