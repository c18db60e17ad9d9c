// Pixel reads and writes with their checks and messages, bilinear sampling, mip chains, edge
// extension and block copies.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "Runtime/textures/images/ImageDecompression.h"
#include "Runtime/textures/images/ImageOperations.h"
#include "tests/core/log/LogCapture.h"
#include "tests/textures/images/ImageTestSupport.h"

namespace
{
// Runs the image operations on byte arrays small enough to work out by hand and compares the bytes
// or colours that come back. The pixel tests read through a small wrapper, and the DXT ones first
// pack their blocks with a helper, so an expected colour can be traced to the end points and index
// bits that produced it. Refusals are checked twice, by the result and by the logged text. The log
// capture therefore has to exist before the call that logs, and it sits inside the loops so that a
// message from one case can't satisfy the next.
const char kReadFormatMessage[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
// This list is shorter than the one for reads: BGRA32 and DXT can be read but not written, and the
// write tests below depend on that difference.
const char kWriteFormatMessage[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// A DXT1 colour block: two RGB565 end points and sixteen 2-bit indices, pixel (x, y) at bits
// 2 × (4y + x).
void PutDXT1Block(uint8_t* block, uint16_t c0, uint16_t c1, uint32_t indices)
{
    // End points are stored low byte first, so 0xF800 becomes 00 F8.
    block[0] = uint8_t(c0);
    block[1] = uint8_t(c0 >> 8);
    block[2] = uint8_t(c1);
    block[3] = uint8_t(c1 >> 8);
    // The low index byte goes first as well, which gives one byte per pixel row: byte 4 holds row
    // 0, with pixel (0, 0) in its lowest two bits.
    for (int i = 0; i < 4; ++i)
        block[4 + i] = uint8_t(indices >> (8 * i));
}

// Returns just the colour. A refused format shows up here as opaque white, so callers that expect
// a refusal check the log too.
ColorRGBAByte Pixel(const uint8_t* data, int width, int height, int format, bool clamp, int x, int y)
{
    ColorRGBAByte c;
    GetImagePixel(c, data, width, height, format, clamp, x, y);
    return c;
}

TEST(ImagePixelTest, ReadsByFormat)
{
    // An all-ones 4444 word pins how four bits widen: two channels give 15 × 17 = 255 and the
    // other two 15 × 16 = 240, and which two depends on the format. The second RGB565 row is the
    // word 0x001F, low byte first, so blue alone is full. Alpha8 has no colour and reads as white.
    const struct
    {
        int format;
        Bytes bytes;
        ColorRGBAByte expected;
    } cases[] = {
        {kTexFormatARGB4444, {0xFF, 0xFF}, {255, 240, 255, 240}},
        {kTexFormatRGBA4444, {0xFF, 0xFF}, {240, 255, 240, 255}},
        {kTexFormatRGB565, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {kTexFormatRGB565, {0x1F, 0x00}, {0, 0, 255, 255}},
        {kTexFormatAlpha8, {0x40}, {255, 255, 255, 0x40}},
        {kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}},
        {kTexFormatARGB32, {4, 1, 2, 3}, {1, 2, 3, 4}},
        {kTexFormatBGRA32, {3, 2, 1, 4}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        const ColorRGBAByte got = Pixel(c.bytes.data(), 1, 1, c.format, true, 0, 0);
        // The channels are cast to int because a stream would print a byte as a character.
        EXPECT_EQ(c.expected, got) << c.format << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b)
                                   << " " << int(got.a);
    }

    // Refused formats give opaque white and a message. The data is zero, so white can't be raw
    // bytes passed through.
    for (int format : {int(kTexFormatETC2_RGB8), int(kTexFormatPVRTC_RGB_4BPP), int(kTexFormatBGR24),
                       int(kTexFormatARGBFloat), 9})
    {
        Bytes data(64, 0);
        LogCapture log;
        EXPECT_EQ(ColorRGBAByte(255, 255, 255, 255), Pixel(data.data(), 4, 4, format, true, 0, 0)) << format;
        EXPECT_TRUE(log.Contains(kReadFormatMessage)) << format;
    }
}

TEST(ImagePixelTest, RepeatAndClampAddressing)
{
    // Red holds the column and green the row, so the colour read back names the pixel that was
    // addressed.
    Bytes rgb;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rgb.insert(rgb.end(), {uint8_t(x), uint8_t(y), 0});
    // Repeat has to handle negatives, where C++ % keeps the sign: -5 % 4 is -1 and must become
    // column 3, while -4 must give 0 and not 4. Row -7 wraps to -7 + 8 = 1. Clamp sends 9 to
    // column 3 and row 6 to row 3.
    const struct
    {
        int x, y;
        bool clamp;
        int column, row;
    } cases[] = {
        {-1, 0, true, 0, 0},  {-1, 0, false, 3, 0}, {-5, 0, false, 3, 0}, {4, 0, false, 0, 0},
        {-4, 0, false, 0, 0}, {9, 2, true, 3, 2},   {1, -7, false, 1, 1}, {2, 6, true, 2, 3},
    };
    for (const auto& c : cases)
    {
        const ColorRGBAByte got = Pixel(rgb.data(), 4, 4, kTexFormatRGB24, c.clamp, c.x, c.y);
        EXPECT_EQ(c.column, got.r) << c.x << "," << c.y << (c.clamp ? " clamp" : " repeat");
        EXPECT_EQ(c.row, got.g) << c.x << "," << c.y << (c.clamp ? " clamp" : " repeat");
    }
}

TEST(ImagePixelTest, WritesQuantise)
{
    // Red and green lie outside 0..1 to show the clamping; 0.5 shows the rounding, since 0.5 × 255
    // = 127.5 is stored as 128.
    const ColorRGBAf color(1.5F, -0.2F, 0.5F, 0.25F);
    Bytes rgb(3, 0);
    SetImagePixel(ImageRef(1, 1, 3, kTexFormatRGB24, rgb.data()), 0, 0, true, color);
    EXPECT_EQ((Bytes{255, 0, 128}), rgb);

    Bytes word(2, 0);
    SetImagePixel(ImageRef(1, 1, 2, kTexFormatRGB565, word.data()), 0, 0, true, color);
    // 0xF810 is red 31, green 0 and blue 16.
    EXPECT_EQ(0xF810, word[0] | (word[1] << 8));

    Bytes argb(8, 0);
    const ImageRef image(2, 1, 8, kTexFormatARGB32, argb.data());
    SetImagePixel(image, -1, 0, false, ColorRGBAf(std::nanf(""), 1.0F, 0.0F, 0.25F)); // repeats to column 1
    // The first pixel stays zero because x = -1 repeats to column 1. There alpha comes first, 0.25
    // × 255 = 63.75 stored as 64, and the NaN red becomes 0.
    EXPECT_EQ((Bytes{0, 0, 0, 0, 64, 0, 255, 0}), argb);

    // A refused write must leave the destination as it was, hence the recognisable fill.
    Bytes other(4, 0x77);
    LogCapture log;
    SetImagePixel(ImageRef(1, 1, 4, kTexFormatBGRA32, other.data()), 0, 0, true, color);
    EXPECT_TRUE(log.Contains(kWriteFormatMessage)) << log.Text();
    EXPECT_EQ(Bytes(4, 0x77), other);
}

TEST(ImagePixelTest, BilinearSampling)
{
    const Bytes pixels = {0, 0, 0, 0, 100, 0, 0, 0, 0, 200, 0, 40, 250, 250, 250, 250};
    for (bool clamp : {true, false})
    {
        ColorRGBAf c;
        // Coordinates scale without a half-pixel offset: 0.5 × 2 = 1.0 lands exactly on column 1
        // and row 1, so the neighbours get no weight and both address modes agree.
        GetImagePixelBilinear(c, pixels.data(), 2, 2, kTexFormatRGBA32, clamp, 0.5F, 0.5F);
        EXPECT_EQ(ColorRGBAf(250 / 255.0F, 250 / 255.0F, 250 / 255.0F, 250 / 255.0F), c)
            << "exactly pixel (1, 1)";
    }
    ColorRGBAf mean;
    // 0.25 × 2 = 0.5 is halfway between columns 0 and 1, while v stays on row 1. Red is the mean
    // of 0 and 250, green that of 200 and 250.
    GetImagePixelBilinear(mean, pixels.data(), 2, 2, kTexFormatRGBA32, true, 0.25F, 0.5F);
    EXPECT_FLOAT_EQ((0 + 250) / 2 / 255.0F, mean.r);
    EXPECT_FLOAT_EQ((200 + 250) / 2.0F / 255.0F, mean.g);

    Bytes packed(8, 0);
    LogCapture log;
    ColorRGBAf refused;
    // RGB565 is accepted by the single-pixel read above but refused by bilinear sampling, with
    // white as the result.
    GetImagePixelBilinear(refused, packed.data(), 2, 2, kTexFormatRGB565, true, 0.1F, 0.1F);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), refused);
    EXPECT_TRUE(log.Contains(kReadFormatMessage));

    // Out-of-range coordinates address like single pixels and never leave the image; past the int
    // range (u × width above 2^31) the weights stay in 0..1, so the colour does too.
    const float farCoordinates[] = {1e30F, -1e30F, 3e9F, -3e9F, 1.5e9F, std::nanf(""), INFINITY, -INFINITY};
    // 1.5e9 itself fits an int, but 1.5e9 × 2 doesn't, so the scaled value has to be guarded and
    // not just the coordinate. The second v keeps one axis ordinary while the other is far out.
    for (bool clamp : {true, false})
        for (float u : farCoordinates)
            for (float v : {u, 0.75F})
            {
                ColorRGBAf far;
                GetImagePixelBilinear(far, pixels.data(), 2, 2, kTexFormatRGBA32, clamp, u, v);
                // Comparisons with NaN are false, so a NaN channel fails this check as well.
                for (int c = 0; c < 4; ++c)
                    EXPECT_TRUE(far[c] >= 0.0F && far[c] <= 1.0F)
                        << "u " << u << " v " << v << " clamp " << clamp << " channel " << c << ": "
                        << far[c];
            }
}

TEST(ImagePixelsTest, ArgumentChecksAndMessages)
{
    Bytes data(4 * 4 * 4, 0);
    ColorRGBAf out[4];
    // The first row is wrong in both axes and expects the message about y's upper end, so the
    // order of the bounds checks matters to the text.
    const struct
    {
        int x, y, width, height;
        const char* message;
    } reads[] = {
        {-1, 5, 1, 1, "Texture rectangle is out of bounds (5 + 1 > 4)"},
        {-1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, 0, 0, 1, "Width and height must be positive"},
        // 2 + INT_MAX wraps in 32 bits and would pass.
        {2, 0, INT_MAX, 1, "Texture rectangle is out of bounds (2 + 2147483647 > 4)"},
    };
    for (const auto& r : reads)
    {
        LogCapture log;
        EXPECT_FALSE(GetImagePixels(data.data(), 4, 4, kTexFormatRGBA32, r.x, r.y, r.width, r.height, out));
        EXPECT_TRUE(log.Contains(r.message)) << r.message << " / " << log.Text();
    }
    {
        LogCapture log;
        // The rectangle read takes fewer formats than the single-pixel read, which accepts
        // ARGB4444.
        EXPECT_FALSE(GetImagePixels(data.data(), 4, 4, kTexFormatARGB4444, 0, 0, 1, 1, out));
        EXPECT_TRUE(log.Contains(kReadFormatMessage));
    }

    // Some rows break two rules and so fix the order of the checks: format comes before size, and
    // array size before bounds, as 65536 × 65536 at (0, 0) is also too big for the image. The
    // INT_MAX row claims an equally large array to get past the array check and reach the bounds
    // check.
    const struct
    {
        int format, x, y, width, height, arraySize;
        const char* message;
    } writes[] = {
        {kTexFormatDXT5, 0, 0, 0, 1, 16, kWriteFormatMessage}, // the format before the width
        {kTexFormatRGBA32, 0, 0, 0, 1, 16, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height"},
        // 65536 × 65536 is 0 in 32 bits and would pass the array check.
        {kTexFormatRGBA32, 0, 0, 65536, 65536, 16, "Array size must be at least width*height"},
        // 1 + INT_MAX wraps in 32 bits and would pass the bounds check.
        {kTexFormatRGBA32, 1, 0, INT_MAX, 1, INT_MAX, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, 3, 3, 2, 1, 16, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 1, 1, 16, kWriteFormatMessage},
    };
    // Sixteen colours are enough although one row claims INT_MAX of them, because a refusal must
    // come before any colour is read.
    const ColorRGBAf colors[16];
    for (const auto& w : writes)
    {
        Bytes target = data;
        LogCapture log;
        EXPECT_FALSE(
            SetImagePixels(target.data(), 4, 4, w.format, w.x, w.y, w.width, w.height, w.arraySize, colors));
        EXPECT_TRUE(log.Contains(w.message)) << w.message << " / " << log.Text();
        // A rectangle that sticks out is refused whole, not clipped: (3, 3) with width 2 leaves
        // even the pixel inside untouched.
        EXPECT_EQ(data, target);
    }
}

TEST(ImagePixelsTest, RectangleReadsAndWrites)
{
    Bytes data(4 * 3 * 3, 0);
    ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5F, 0.5F, 0.5F, 1}};
    ASSERT_TRUE(SetImagePixels(data.data(), 4, 3, kTexFormatRGB24, 2, 1, 2, 2, 4, colors));
    // Row 1, column 2 of a four-pixel row: the rectangle's origin takes the first colour. The next
    // check is row 2, column 3, its last one.
    EXPECT_EQ((Bytes{255, 0, 0}), Bytes(data.begin() + (4 + 2) * 3, data.begin() + (4 + 2) * 3 + 3));
    EXPECT_EQ((Bytes{128, 128, 128}), Bytes(data.begin() + (8 + 3) * 3, data.begin() + (8 + 3) * 3 + 3));

    ColorRGBAf out[4];
    ASSERT_TRUE(GetImagePixels(data.data(), 4, 3, kTexFormatRGB24, 2, 1, 2, 2, out));
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), out[0]);
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), out[1]);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), out[2]);
    // 0.5 doesn't survive the round trip; it was stored as 128 and comes back as 128 / 255.
    EXPECT_EQ(ColorRGBAf(128 / 255.0F, 128 / 255.0F, 128 / 255.0F, 1), out[3]);

    // RGB565 does work for rectangles, unlike ARGB4444.
    const Bytes word = {0x1F, 0x00};
    ASSERT_TRUE(GetImagePixels(word.data(), 1, 1, kTexFormatRGB565, 0, 0, 1, 1, out));
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), out[0]);
}

// DXT reads decode the blocks: the colour comes from the data, never from undecoded scratch.
TEST(ImagePixelsTest, DXTReadsDecodeTheBlocks)
{
    // 8 × 4 DXT1: a red block and a block with green and blue ends, index 3 in its top-left pixel.
    Bytes dxt1(16);
    PutDXT1Block(&dxt1[0], 0xF800, 0xF800, 0);
    // Index value 3 sets just the lowest two bits, so pixel (4, 0) is the blend and the rest of
    // the block has index 0, green.
    PutDXT1Block(&dxt1[8], 0x07E0, 0x001F, 3);
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 255), Pixel(dxt1.data(), 8, 4, kTexFormatDXT1, true, 2, 3));
    // c0 > c1 gives four colours: index 3 is (c0 + 2 × c1) / 3.
    EXPECT_EQ(ColorRGBAByte(0, 85, 170, 255), Pixel(dxt1.data(), 8, 4, kTexFormatDXT1, true, 4, 0));
    EXPECT_EQ(ColorRGBAByte(0, 255, 0, 255), Pixel(dxt1.data(), 8, 4, kTexFormatDXT1, true, 5, 0));

    ColorRGBAf rect[4];
    // Columns 3 and 4 straddle the two blocks, so each output row joins pixels from both: red from
    // the first, then the blend in row 0 and green in row 1.
    ASSERT_TRUE(GetImagePixels(dxt1.data(), 8, 4, kTexFormatDXT1, 3, 0, 2, 2, rect));
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), rect[0]);
    EXPECT_EQ(ColorRGBAf(0, 85 / 255.0F, 170 / 255.0F, 1), rect[1]);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), rect[2]);
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), rect[3]);

    // c0 <= c1: three colours and opaque black.
    Bytes three(8);
    // The low two bits give pixel 0 index 2, the mean of the end points (255 / 2 cut to 127). The
    // other pixels have index 3, black with alpha 255 rather than transparent.
    PutDXT1Block(&three[0], 0x001F, 0xF800, 0xFFFFFFFE);
    EXPECT_EQ(ColorRGBAByte(127, 0, 127, 255), Pixel(three.data(), 4, 4, kTexFormatDXT1, true, 0, 0));
    EXPECT_EQ(ColorRGBAByte(0, 0, 0, 255), Pixel(three.data(), 4, 4, kTexFormatDXT1, true, 1, 0));

    // DXT3: explicit 4-bit alpha, and the colour block always has four colours.
    Bytes dxt3(16, 0);
    dxt3[0] = 0xF5; // pixel 0 alpha 5, pixel 1 alpha 15
    // The shift by 4 gives index 3 to pixel 2. The end points are in the order that means three
    // colours in DXT1, yet the result must be the blend (c0 + 2 × c1) / 3 = (170, 0, 85). Alpha 5
    // widens to 5 × 17 = 85.
    PutDXT1Block(&dxt3[8], 0x001F, 0xF800, 3u << 4);
    EXPECT_EQ(ColorRGBAByte(0, 0, 255, 85), Pixel(dxt3.data(), 4, 4, kTexFormatDXT3, true, 0, 0));
    EXPECT_EQ(255, Pixel(dxt3.data(), 4, 4, kTexFormatDXT3, true, 1, 0).a);
    EXPECT_EQ(ColorRGBAByte(170, 0, 85, 0), Pixel(dxt3.data(), 4, 4, kTexFormatDXT3, true, 2, 0));

    // DXT5: interpolated alpha.
    Bytes dxt5(16, 0);
    // The first end point is larger, which selects the form with six blended values. 0x0A is 001
    // 010 in three-bit codes, lowest first; pixel 2 has code 0, the first end point. Code 2 works
    // out to 1260 / 7 = 180.
    dxt5[0] = 200;
    dxt5[1] = 60;
    dxt5[2] = 0x0A; // pixel 0 code 2, pixel 1 code 1
    PutDXT1Block(&dxt5[8], 0xF800, 0xF800, 0);
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, (6 * 200 + 1 * 60) / 7),
              Pixel(dxt5.data(), 4, 4, kTexFormatDXT5, true, 0, 0));
    EXPECT_EQ(60, Pixel(dxt5.data(), 4, 4, kTexFormatDXT5, true, 1, 0).a);
    EXPECT_EQ(200, Pixel(dxt5.data(), 4, 4, kTexFormatDXT5, true, 2, 0).a);

    // A large rectangle takes its scratch from the heap.
    Bytes big(size_t(ComputeImageByteSize(64, 64, kTexFormatDXT1)));
    for (size_t b = 0; b < big.size(); b += 8)
        PutDXT1Block(&big[b], 0x07E0, 0x07E0, 0);
    std::vector<ColorRGBAf> many(61 * 60);
    // The origin (3, 2) is not on a block boundary and 3 + 61 reaches the right edge exactly, so
    // partly covered blocks are included.
    ASSERT_TRUE(GetImagePixels(big.data(), 64, 64, kTexFormatDXT1, 3, 2, 61, 60, many.data()));
    for (const ColorRGBAf& c : many)
        ASSERT_EQ(ColorRGBAf(0, 1, 0, 1), c);

    // Bilinear on DXT reads through the block decoder too.
    ColorRGBAf sampled;
    // 8 / 16 = 0.5 falls between columns 0 and 1, both in the red block, so blending can't change
    // the colour.
    GetImagePixelBilinear(sampled, dxt1.data(), 8, 4, kTexFormatDXT1, true, 1.0F / 16.0F, 0.5F);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), sampled);
    // Here x is 7.5, past the last column, and clamping has to keep the second sample inside the
    // image.
    GetImagePixelBilinear(sampled, dxt1.data(), 8, 4, kTexFormatDXT1, true, 15.0F / 16.0F, 0.99F);
    EXPECT_EQ(1.0F, sampled.a);
}

TEST(ImageMipTest, BuildMipChain)
{
    // 2D: 2 × 2 to 1 × 1 averages the four pixels.
    Bytes chain = {0, 0, 0, 0, 100, 0, 0, 0, 0, 100, 0, 0, 100, 100, 200, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    // Levels lie back to back in one buffer: 16 bytes for level 0, then the result at byte 16.
    // Blue is 200 / 4 = 50.
    BuildMipChain(chain.data(), 2, 2, 1, kTexFormatRGBA32);
    EXPECT_EQ((Bytes{50, 50, 50, 0}), Bytes(chain.begin() + 16, chain.end()));

    // A 4 × 4 × 3 volume: level 1 (2 × 2 × 1) averages slices 0 and 1, slice 2 takes no part.
    Bytes volume(4 * 4 * 3 + 2 * 2 + 1, 0xEE);
    std::memset(&volume[0], 10, 16);
    std::memset(&volume[16], 30, 16);
    std::memset(&volume[32], 250, 16);
    BuildMipChain(volume.data(), 4, 4, 3, kTexFormatAlpha8);
    EXPECT_EQ(Bytes(4, 20), Bytes(volume.begin() + 48, volume.begin() + 52));
    EXPECT_EQ(20, volume[52]);
}

TEST(ImageMipTest, ExtendImageEdges)
{
    Bytes pixels = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0};
    // The valid part is 2 × 2. Its last column is repeated to the right and its last row
    // downwards, so the corner area takes pixel (1, 1), value 4.
    ExtendImageEdges(ImageRef(4, 3, 4, kTexFormatAlpha8, pixels.data()), 2, 2);
    EXPECT_EQ((Bytes{1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}), pixels);
}

TEST(CompressedBlocksTest, CopyAndExpand)
{
    // A 4 × 8 DXT1 image (two block rows) into an 8 × 12 one, the rest cleared.
    Bytes source(16);
    // Distinct non-zero bytes keep copied data apart from cleared zeros and from the 0xEE fill.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    Bytes destination(size_t(ComputeImageByteSize(8, 12, kTexFormatDXT1)), 0xEE);
    // The destination is 2 × 3 blocks, 16 bytes a block row, so the second source block moves from
    // byte 8 to byte 16. The last argument asks for the remaining blocks to be zeroed.
    CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 4, 8, destination.data(), 8, 12, true);
    EXPECT_EQ(Bytes(source.begin(), source.begin() + 8), Bytes(destination.begin(), destination.begin() + 8));
    EXPECT_EQ(Bytes(8, 0), Bytes(destination.begin() + 8, destination.begin() + 16));
    EXPECT_EQ(Bytes(source.begin() + 8, source.end()),
              Bytes(destination.begin() + 16, destination.begin() + 24));
    EXPECT_EQ(Bytes(24, 0), Bytes(destination.begin() + 24, destination.end()));

    // A destination smaller than the source takes what fits.
    Bytes small(8, 0xEE);
    // The buffer holds exactly one block, so copying the second source row would write past its
    // end.
    CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 4, 8, small.data(), 4, 4, true);
    EXPECT_EQ(Bytes(source.begin(), source.begin() + 8), small);

    Bytes dxt5(32, 0);
    ExpandDXT1ToDXT5(source.data(), 4, 8, dxt5.data(), 4);
    // Eight 0xFF bytes mean both end points 255 and code 7 in each pixel; with equal end points
    // that code stands for 255.
    EXPECT_EQ(Bytes(8, 0xFF), Bytes(dxt5.begin(), dxt5.begin() + 8));
    EXPECT_EQ(Bytes(source.begin(), source.begin() + 8), Bytes(dxt5.begin() + 8, dxt5.begin() + 16));
    // Bytes 16 to 23, the second block's alpha, are not compared here; the read of pixel (3, 7)
    // below covers them.
    EXPECT_EQ(Bytes(source.begin() + 8, source.end()), Bytes(dxt5.begin() + 24, dxt5.end()));
    // The opaque alpha block decodes to 255 everywhere.
    EXPECT_EQ(255, Pixel(dxt5.data(), 4, 8, kTexFormatDXT5, true, 3, 7).a);
}
} // namespace
