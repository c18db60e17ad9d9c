// Pixel formats, the luminance weights and the blitter's converters.
#include <gtest/gtest.h>

#include "Runtime/textures/images/Blitter.h"
#include "Runtime/textures/images/ImageBlit.h"
#include "tests/textures/images/ImageTestSupport.h"

namespace
{
// Checks the channel layouts of the CPU formats, the luminance weight table and the row converters
// that the blitter chooses from a pair of layouts. Conversions run through ConvertRow and
// BlitBytes, which wrap byte vectors in image references and blit them, while the luminance and
// no-converter tests set up a Blitter directly and look at its row function. Literal cases fix the
// exact bytes of single pixels; a wider test then compares the fast converters with the route
// through RGBA32. A layout equal to a default PixelFormat stands for a format the CPU cannot
// convert, and a null row function for a pair without a converter.
TEST(PixelFormatTest, LayoutsOfTheUncompressedFormats)
{
    const PixelFormat alpha8 = PixelFormatForTextureFormat(kTexFormatAlpha8);
    EXPECT_TRUE(alpha8.IsLuminance());
    EXPECT_TRUE(alpha8.IsInteger());
    EXPECT_EQ(0u, alpha8.blueMask);
    EXPECT_EQ(0xFFu, alpha8.alphaMask);
    EXPECT_EQ(1, alpha8.GetBytesPerPixel());

    const PixelFormat argbFloat = PixelFormatForTextureFormat(kTexFormatARGBFloat);
    EXPECT_TRUE(argbFloat.IsFloat());
    EXPECT_FALSE(argbFloat.IsInteger());
    EXPECT_EQ(16, argbFloat.GetBytesPerPixel());

    // No CPU layout: LuminanceAlpha16, the block formats and the invalid values.
    for (int format : {0, 9, 10, 15, 34, 37, 45, 59, 60, -1})
    {
        const PixelFormat none = PixelFormatForTextureFormat(format);
        EXPECT_TRUE(none.Equals(PixelFormat())) << format;
    }
    // Both formats have 3 bytes per pixel and the same channel sizes, so the comparison has to
    // look at the channel positions. If they counted as equal, a blit between them could copy
    // bytes without swapping red and blue.
    EXPECT_FALSE(
        PixelFormatForTextureFormat(kTexFormatRGB24).Equals(PixelFormatForTextureFormat(kTexFormatBGR24)));
}

TEST(PixelFormatTest, LuminanceWeightsTruncateSinglePrecisionProducts)
{
    const LuminanceWeights* table = GetLuminanceWeightTable();
    // Each product is truncated on its own, so full white sums to 29 + 149 + 76 = 254 and not 255.
    // Rounding, or truncating just the sum, would change the stored luminance.
    EXPECT_EQ(29, table[255].blue);
    EXPECT_EQ(149, table[255].green);
    EXPECT_EQ(76, table[255].red);
    int largest = 0;
    for (int v = 0; v < 256; ++v)
        largest = std::max(largest, table[v].blue + table[v].green + table[v].red);
    EXPECT_EQ(254, largest);
    EXPECT_EQ(table, GetLuminanceWeightTable()) << "built once";
}

// One row in each format, with bytes in memory order. The source must hold whole pixels, because
// ConvertRow derives the width from its length: six RGB24 bytes make two pixels.
struct ConversionCase
{
    const char* name;
    int from;
    Bytes source;
    int to;
    Bytes expected;
};

TEST(PixelFormatTest, ConversionsBetweenFormats)
{
    // Narrow channels widen with zeros in the low bits, so 31 of 5 bits becomes 0xF8 and 63 of 6
    // bits becomes 0xFC. Narrowing keeps the top bits: BGRA 12 34 56 AB gives nibbles A, 5, 3, 1
    // for alpha, red, green and blue, the word 0xA531, stored as 31 A5.
    const ConversionCase cases[] = {
        {"RGB565 white widens with zero fill",
         kTexFormatRGB565,
         {0xFF, 0xFF},
         kTexFormatRGBA32,
         {0xF8, 0xFC, 0xF8, 0xFF}},
        {"RGBA32 to RGB565 keeps the top bits",
         kTexFormatRGBA32,
         {0xF8, 0xFC, 0xF8, 0x00},
         kTexFormatRGB565,
         {0xFF, 0xFF}},
        {"RGBA4444 generic path",
         kTexFormatRGBA4444,
         {0xFF, 0xFF},
         kTexFormatRGBA32,
         {0xF0, 0xF0, 0xF0, 0xF0}},
        {"ARGB4444 to BGRA32 fast path repeats alpha",
         kTexFormatARGB4444,
         {0xFF, 0xFF},
         kTexFormatBGRA32,
         {0xF0, 0xF0, 0xF0, 0xFF}},
        {"ARGB4444 to RGBA32 generic path",
         kTexFormatARGB4444,
         {0xFF, 0xFF},
         kTexFormatRGBA32,
         {0xF0, 0xF0, 0xF0, 0xF0}},
        {"RGB24 to Alpha8 gives opaque",
         kTexFormatRGB24,
         {1, 2, 3, 200, 100, 50},
         kTexFormatAlpha8,
         {0xFF, 0xFF}},
        {"RGBA32 to Alpha8 copies alpha", kTexFormatRGBA32, {1, 2, 3, 0x44}, kTexFormatAlpha8, {0x44}},
        {"Alpha8 to RGBA32 is black", kTexFormatAlpha8, {0x7B}, kTexFormatRGBA32, {0, 0, 0, 0x7B}},
        {"Alpha8 to RGB24 is black", kTexFormatAlpha8, {0x7B}, kTexFormatRGB24, {0, 0, 0}},
        {"RGB24 to RGBA32 sets alpha", kTexFormatRGB24, {1, 2, 3}, kTexFormatRGBA32, {1, 2, 3, 0xFF}},
        {"RGBA32 to ARGB32 reorders", kTexFormatRGBA32, {1, 2, 3, 4}, kTexFormatARGB32, {4, 1, 2, 3}},
        {"ARGB32 to RGBA32 reorders", kTexFormatARGB32, {4, 1, 2, 3}, kTexFormatRGBA32, {1, 2, 3, 4}},
        {"BGRA32 to ARGB4444 keeps alpha's top bits",
         kTexFormatBGRA32,
         {0x12, 0x34, 0x56, 0xAB},
         kTexFormatARGB4444,
         {0x31, 0xA5}},
        {"RGB565 to BGR24 fast path", kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatBGR24, {0xF8, 0xFC, 0xF8}},
        {"BGR24 to ARGB4444 gives opaque",
         kTexFormatBGR24,
         {0x10, 0x20, 0x30},
         kTexFormatARGB4444,
         {0x21, 0xF3}},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(c.expected, ConvertRow(c.to, c.from, c.source)) << c.name;
}

// Every fast converter gives the generic result, which for channels of up to 8 bits is the same as
// going through RGBA32 (zero fill, then truncation), with the one documented alpha exception.
TEST(PixelFormatTest, FastConvertersMatchTheGenericRule)
{
    const int fast[] = {kTexFormatRGB565, kTexFormatBGR24, kTexFormatARGB4444, kTexFormatBGRA32};
    Bytes pixels;
    // A fixed seed gives the same pixels on each run, so a failure can be repeated. The top byte
    // of the state is used because the low bits of such a generator repeat after short periods.
    uint32_t seed = 7;
    for (int i = 0; i < 64 * 4; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        pixels.push_back(uint8_t(seed >> 24));
    }
    for (int from : fast)
    {
        const int bytes = GetBytesPerPixel(from);
        // Each format takes 64 pixels from the front of the same byte pool, which was sized for
        // the widest one at 4 bytes per pixel.
        const Bytes source(pixels.begin(), pixels.begin() + 64 * bytes);
        const Bytes viaRGBA = ConvertRow(kTexFormatRGBA32, from, source);
        for (int to : fast)
        {
            if (to == from)
                continue;
            Bytes expected = ConvertRow(to, kTexFormatRGBA32, viaRGBA);
            // This pair repeats the alpha nibble instead of filling with zeros: 0xA becomes 0xA ×
            // 17 = 0xAA, where the route through RGBA32 gives 0xA0. Alpha is the high nibble of
            // the second byte, and the other channels keep the common expectation.
            if (from == kTexFormatARGB4444 && to == kTexFormatBGRA32)
                for (size_t p = 0; p < 64; ++p)
                    expected[p * 4 + 3] = uint8_t((source[p * 2 + 1] >> 4) * 17);
            EXPECT_EQ(expected, ConvertRow(to, from, source)) << from << " -> " << to;

            // The nearest-sampling variant converts the same way.
            const Bytes sampled = BlitBytes(to, 32, 1, from, 64, 1, source, kBlitScalePoint);
            const int toBytes = GetBytesPerPixel(to);
            for (int p = 0; p < 32; ++p)
            {
                // In 16.16 fixed point, destination pixel 0 reads column 1 and pixel 1 reads
                // column 3, so the odd columns are taken. The expected bytes come from the
                // unscaled row at that column.
                const int column = (p * 2 * 65536 + 65536) >> 16; // step 2.0, start 1.0
                EXPECT_EQ(
                    Bytes(expected.begin() + column * toBytes, expected.begin() + (column + 1) * toBytes),
                    Bytes(sampled.begin() + p * toBytes, sampled.begin() + (p + 1) * toBytes))
                    << from << " -> " << to << " pixel " << p;
            }
        }
    }
}

TEST(PixelFormatTest, LuminanceDestinationSumsTheWeights)
{
    PixelFormat luminance8;
    luminance8.InitFromMasks(8, 0, 0, 0xFF, 0, kPixelFormatInteger | kPixelFormatLuminance);
    Blitter blitter;
    blitter.Setup(luminance8, PixelFormatForTextureFormat(kTexFormatRGB24), kBlitterConvert);
    // Setup reports a missing converter through a null pointer, so the function has to be checked
    // before it is called directly below.
    ASSERT_NE(nullptr, blitter.rowFunction);
    const uint8_t source[6] = {255, 255, 255, 100, 0, 0};
    uint8_t out[2] = {0, 0};
    BlitSpan span = {out, source, nullptr, 2, 0, 0, 0};
    blitter.rowFunction(blitter, span);
    // White gives 254, the highest sum the weight table reaches. The second pixel has red alone,
    // so its result is the red weight of 100 and nothing else.
    EXPECT_EQ(254, out[0]);
    EXPECT_EQ(GetLuminanceWeightTable()[100].red, out[1]);
}

TEST(PixelFormatTest, BlitterWithoutAConverter)
{
    Blitter blitter;
    // The source has 16 bytes per pixel, beyond what the row converters handle. The same Blitter
    // is set up again for each pair below, so Setup must also clear any earlier row function.
    blitter.Setup(PixelFormatForTextureFormat(kTexFormatRGBA32),
                  PixelFormatForTextureFormat(kTexFormatARGBFloat), kBlitterConvert);
    EXPECT_EQ(nullptr, blitter.rowFunction) << "wider than 32 bits";
    blitter.Setup(PixelFormatForTextureFormat(kTexFormatRGBA32), PixelFormatForTextureFormat(kTexFormatRGB24),
                  kBlitterFilter | kBlitterConvert);
    EXPECT_EQ(nullptr, blitter.rowFunction) << "kind 6 is not in use";
    blitter.Setup(PixelFormatForTextureFormat(kTexFormatRGBA32), PixelFormat(), kBlitterConvert);
    EXPECT_EQ(nullptr, blitter.rowFunction) << "no CPU layout";
}

TEST(TextureFormatTest, SizesAndKinds)
{
    EXPECT_EQ(3, GetBytesPerPixel(kTexFormatBGR24));
    EXPECT_EQ(16, GetBytesPerPixel(kTexFormatARGBFloat));
    EXPECT_EQ(0, GetBytesPerPixel(kTexFormatDXT1));
    EXPECT_EQ(0, GetBytesPerPixel(20));
    EXPECT_EQ(12, ComputeRowBytes(4, kTexFormatRGB24));
    // The range goes one step past both ends, and the gaps at 15 to 29 and at 37 must be refused
    // as well. Among the valid values, 10 to 12 and everything from 30 up count as compressed.
    for (int v = -1; v <= 60; ++v)
    {
        const bool valid = (v >= 1 && v <= 14) || (v >= 30 && v <= 36) || (v >= 38 && v <= 59);
        EXPECT_EQ(valid, IsValidTextureFormat(v)) << v;
        const bool compressed = valid && ((v >= 10 && v <= 12) || v >= 30);
        EXPECT_EQ(compressed, IsAnyCompressedTextureFormat(v)) << v;
    }
    EXPECT_EQ(4, GetTextureFormatBlockEdge(kTexFormatETC2_RGBA8));
    // The block edge is 1 for PVRTC and ASTC although both store blocks, so this function cannot
    // be used to work out their byte sizes. ComputeImageByteSize has its own rules for them.
    EXPECT_EQ(1, GetTextureFormatBlockEdge(kTexFormatPVRTC_RGB_4BPP));
    EXPECT_EQ(1, GetTextureFormatBlockEdge(kTexFormatASTC_4X4));
}
} // namespace
