// The software block decoders: dispatch, the ETC2 image loop and modes, EAC alpha, PVRTC and ATC.
#include <gtest/gtest.h>

#include "Runtime/textures/images/ImageDecompression.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/textures/images/ETC2TestBlocks.h"
#include "tests/textures/images/ImageTestSupport.h"

namespace
{
Bytes Decode(int format, int width, int height, const Bytes& source, int dstWidth, int dstHeight,
             size_t guardPixels = 0, bool* result = nullptr)
{
    Bytes out((size_t(dstWidth) * dstHeight + guardPixels) * 4, 0xCD);
    const bool ok =
        DecompressCompressedImage(format, width, height, source.data(), dstWidth, dstHeight, out.data());
    if (result)
        *result = ok;
    return out;
}

Bytes OneBlock(uint64_t word)
{
    Bytes block(8);
    PutBigEndian64(block.data(), word);
    return block;
}

int CountWritten(const Bytes& pixels)
{
    int written = 0;
    for (size_t p = 0; p + 3 < pixels.size(); p += 4)
        written += Bytes(pixels.begin() + p, pixels.begin() + p + 4) != Bytes(4, 0xCD);
    return written;
}

TEST(BlockDecoderTest, DispatchAndDestinationSize)
{
    // 6 × 6 ETC2 RGB8 is 2 × 2 blocks; a 6 × 6 destination gets 36 pixels, an 8 × 8 one 64.
    Bytes level(32);
    for (int b = 0; b < 4; ++b)
        PutBigEndian64(&level[size_t(b) * 8], MakeDifferentialBlock(false));
    bool ok = false;
    const Bytes six = Decode(kTexFormatETC2_RGB8, 6, 6, level, 6, 6, 16, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(36, CountWritten(six));
    EXPECT_EQ(Bytes(64, 0xCD), Bytes(six.end() - 64, six.end())) << "nothing past the destination";
    const Bytes eight = Decode(kTexFormatETC2_RGB8, 6, 6, level, 8, 8, 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(64, CountWritten(eight));
    for (size_t p = 0; p < 64; ++p)
        EXPECT_EQ(255, eight[p * 4 + 3]) << "ETC2 RGB8 is opaque";

    const int refusedFormats[] = {kTexFormatETC1_RGB, kTexFormatDXT1,     kTexFormatDXT5,   kTexFormatATC_RGB,
                                  kTexFormatEAC_R11,  kTexFormatASTC_4X4, kTexFormatRGBA32, 0};
    for (int format : refusedFormats)
    {
        const Bytes refused = Decode(format, 4, 4, Bytes(64, 0), 4, 4, 0, &ok);
        EXPECT_FALSE(ok) << format;
        EXPECT_EQ(0, CountWritten(refused)) << format;
    }

    for (int format :
         {kTexFormatETC2_RGB8, kTexFormatETC2_RGBA8, kTexFormatPVRTC_RGB_2BPP, kTexFormatPVRTC_RGBA_4BPP})
    {
        const Bytes none = Decode(format, 4, 0, Bytes(64, 0), 4, 4, 0, &ok);
        EXPECT_TRUE(ok) << format;
        EXPECT_EQ(0, CountWritten(none)) << format;
    }
    uint8_t scratch[64];
    EXPECT_TRUE(DecompressCompressedImageLevel(kTexFormatETC2_RGB8, 4, 4, 3, level.data(), 4, 4, scratch));
}

TEST(BlockDecoderTest, PunchThroughAlpha)
{
    // T mode without the opaque bit: the pixels with index 2 (column 1 here) are transparent black.
    const Bytes t = Decode(kTexFormatETC2_RGB8_A1, 4, 4, OneBlock(MakeTModeBlock(false)), 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const Bytes pixel(t.begin() + (y * 4 + x) * 4, t.begin() + (y * 4 + x) * 4 + 4);
            if (x == 1)
                EXPECT_EQ(Bytes(4, 0), pixel) << x << "," << y;
            else
                EXPECT_EQ(255, pixel[3]) << x << "," << y;
        }

    // With the opaque bit set every alpha is 255, and index 2 has the second base colour.
    const Bytes opaque = Decode(kTexFormatETC2_RGB8_A1, 4, 4, OneBlock(MakeTModeBlock(true)), 4, 4);
    for (size_t p = 0; p < 16; ++p)
        EXPECT_EQ(255, opaque[p * 4 + 3]);
    EXPECT_EQ((Bytes{0x22, 0xBB, 0x44, 0xFF}), Bytes(opaque.begin() + 4, opaque.begin() + 8));

    // Differential without the opaque bit: index 0 carries no modifier, index 2 is transparent.
    const Bytes d =
        Decode(kTexFormatETC2_RGB8_A1, 4, 4, OneBlock(MakeDifferentialBlock(false, kColumnIndices)), 4, 4);
    EXPECT_EQ(Bytes(4, 0), Bytes(d.begin() + 4, d.begin() + 8));
    // Pixel (3, 0) (index 0) is the top sub-block's base colour, (20, 9, 3) expanded from 5 bits;
    // pixel (3, 3) the bottom one's, (23, 5, 4).
    EXPECT_EQ((Bytes{165, 74, 24, 255}), Bytes(d.begin() + 12, d.begin() + 16));
    EXPECT_EQ((Bytes{189, 41, 33, 255}), Bytes(d.begin() + 60, d.begin() + 64));

    // H mode without the opaque bit, and planar blocks, which are always opaque.
    const Bytes h = Decode(kTexFormatETC2_RGB8_A1, 4, 4, OneBlock(MakeHModeBlock(false)), 4, 4);
    EXPECT_EQ(Bytes(4, 0), Bytes(h.begin() + 4, h.begin() + 8));
    EXPECT_EQ(255, h[3]);
    const Bytes planar = Decode(kTexFormatETC2_RGB8_A1, 4, 4, OneBlock(MakePlanarBlock(false)), 4, 4);
    for (size_t p = 0; p < 16; ++p)
        EXPECT_EQ(255, planar[p * 4 + 3]);
}

TEST(BlockDecoderTest, EACAlpha)
{
    Bytes block(16);
    PutBigEndian64(&block[0], MakeEACBlock(0x77, 0, 5));
    PutBigEndian64(&block[8], MakeIndividualBlock(false));
    const Bytes base = Decode(kTexFormatETC2_RGBA8, 4, 4, block, 4, 4);
    for (size_t p = 0; p < 16; ++p)
        EXPECT_EQ(0x77, base[p * 4 + 3]) << "multiplier 0 gives the base alpha";

    // Pixel 0 (column 0, row 0) has the top index; clamped at both ends.
    PutBigEndian64(&block[0], MakeEACBlock(250, 15, 0, uint64_t(7) << 45 | uint64_t(3) << 42));
    const Bytes high = Decode(kTexFormatETC2_RGBA8, 4, 4, block, 4, 4);
    EXPECT_EQ(255, high[3]) << "250 + 15 × 14";
    EXPECT_EQ(25, high[4 * 4 + 3]) << "pixel 1 is (0, 1): 250 - 15 × 15";
}

Bytes PVRTCWords(const std::vector<std::pair<uint32_t, uint32_t>>& words)
{
    Bytes data;
    for (const auto& w : words)
        for (uint32_t v : {w.first, w.second})
            for (int i = 0; i < 4; ++i)
                data.push_back(uint8_t(v >> (8 * i)));
    return data;
}

// Opaque 5-5-5 colour in the low half (colour A) with the mode bit.
uint32_t OpaqueColorA(int r, int g, int b, int mode = 0)
{
    return 0x8000u | uint32_t(r << 10) | uint32_t(g << 5) | uint32_t(b & 0x1E) | uint32_t(mode);
}

TEST(BlockDecoderTest, PVRTCOnePixelReadsAllFourWords)
{
    // Colour A's red differs per word; modulation 0 gives colour A. With u = v = 2 each word
    // weighs 4: t = 4 × (0 + 8 + 16 + 30) = 216, red = t / 2 + t / 64.
    const Bytes data = PVRTCWords({{0, OpaqueColorA(0, 0, 0)},
                                   {0, OpaqueColorA(8, 0, 0)},
                                   {0, OpaqueColorA(16, 0, 0)},
                                   {0, OpaqueColorA(30, 0, 0)}});
    ASSERT_EQ(size_t(ComputeImageByteSize(1, 1, kTexFormatPVRTC_RGB_4BPP)), data.size());
    const Bytes out = Decode(kTexFormatPVRTC_RGB_4BPP, 1, 1, data, 1, 1);
    EXPECT_EQ((Bytes{108 + 3, 0, 0, 255}), out);
}

TEST(BlockDecoderTest, PVRTCTwoBitInterpolatedModulation)
{
    // Four mode-1 words whose stored values are all 3: weight 8 everywhere, so every pixel is
    // colour B (white), the pixels filled in from their neighbours included.
    const uint32_t color = 0xFFFF0000u | OpaqueColorA(0, 0, 0, 1);
    const Bytes data =
        PVRTCWords({{0xFFFFFFFFu, color}, {0xFFFFFFFFu, color}, {0xFFFFFFFFu, color}, {0xFFFFFFFFu, color}});
    const Bytes out = Decode(kTexFormatPVRTC_RGBA_2BPP, 16, 8, data, 16, 8);
    EXPECT_EQ(Bytes(16 * 8 * 4, 255), out);

    // Mode 0 with all bits clear is colour A (black, opaque).
    const uint32_t mode0 = 0xFFFF0000u | OpaqueColorA(0, 0, 0, 0);
    const Bytes black = Decode(kTexFormatPVRTC_RGB_2BPP, 16, 8,
                               PVRTCWords({{0, mode0}, {0, mode0}, {0, mode0}, {0, mode0}}), 16, 8);
    for (size_t p = 0; p < 16 * 8; ++p)
        ASSERT_EQ((Bytes{0, 0, 0, 255}), Bytes(black.begin() + p * 4, black.begin() + p * 4 + 4)) << p;
}

TEST(BlockDecoderTest, PVRTCFourBitPunchThrough)
{
    // Mode 1 at 4 bpp: value 2 is weight 4 with alpha 0.
    const uint32_t color = 0xFFFF0000u | OpaqueColorA(0, 0, 0, 1);
    const uint32_t allTwo = 0xAAAAAAAAu;
    const Bytes out =
        Decode(kTexFormatPVRTC_RGBA_4BPP, 8, 8,
               PVRTCWords({{allTwo, color}, {allTwo, color}, {allTwo, color}, {allTwo, color}}), 8, 8);
    for (size_t p = 0; p < 64; ++p)
        ASSERT_EQ((Bytes{127, 127, 127, 0}), Bytes(out.begin() + p * 4, out.begin() + p * 4 + 4)) << p;
}

TEST(BlockDecoderTest, PVRTCSizesOutsideThePowersOfTwoStayInsideTheData)
{
    // Not valid data, but the words the addressing reaches must lie inside the level.
    Bytes level(size_t(ComputeImageByteSize(12, 12, kTexFormatPVRTC_RGB_4BPP)), 0x3C);
    bool ok = false;
    Decode(kTexFormatPVRTC_RGB_4BPP, 12, 12, level, 12, 12, 0, &ok);
    EXPECT_TRUE(ok);
}
} // namespace

// ATC: mode 0 interpolates at 3/8 and 5/8, mode 1 has black and colour 0 less a quarter of colour
// 1; the interpolated-alpha form puts the DXT5 alpha half first. Indices 0, 1, 2, 3 across row 0.
TEST(BlockDecoderTest, ATCPalettesAndAlpha)
{
    // Colour 0 RGB 5-5-5 (16, 8, 31) under the mode bit, colour 1 RGB 5-6-5 (31, 63, 0).
    const uint16_t c0 = (16 << 10) | (8 << 5) | 31, c1 = (31 << 11) | (63 << 5);
    const auto block = [&](bool mode)
    {
        const uint16_t first = uint16_t(c0 | (mode ? 0x8000 : 0));
        return Bytes{uint8_t(first), uint8_t(first >> 8), uint8_t(c1), uint8_t(c1 >> 8), 0xE4, 0, 0, 0};
    };
    const int a[3] = {132, 66, 255}, b[3] = {255, 255, 0};
    struct Case
    {
        bool mode;
        int palette[4][3];
    } const cases[] = {
        {false,
         {{a[0], a[1], a[2]},
          {(5 * a[0] + 3 * b[0]) / 8, (5 * a[1] + 3 * b[1]) / 8, (5 * a[2] + 3 * b[2]) / 8},
          {(3 * a[0] + 5 * b[0]) / 8, (3 * a[1] + 5 * b[1]) / 8, (3 * a[2] + 5 * b[2]) / 8},
          {b[0], b[1], b[2]}}},
        {true, {{0, 0, 0}, {132 - 63, 66 - 63, 255}, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Bytes out(16 * 4, 0);
        ASSERT_TRUE(
            DecodeDeviceFallbackLevel(kTexFormatATC_RGB, 4, 4, block(c.mode).data(), 4, 4, out.data()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(
                Bytes({uint8_t(c.palette[i][0]), uint8_t(c.palette[i][1]), uint8_t(c.palette[i][2]), 255}),
                Bytes(out.begin() + i * 4, out.begin() + i * 4 + 4))
                << i;
    }
    Bytes withAlpha = {200, 100, 0, 0, 0, 0, 0, 0};
    const Bytes colour = block(false);
    withAlpha.insert(withAlpha.end(), colour.begin(), colour.end());
    Bytes out(16 * 4, 0);
    ASSERT_TRUE(DecodeDeviceFallbackLevel(kTexFormatATC_RGBA, 4, 4, withAlpha.data(), 4, 4, out.data()));
    EXPECT_EQ(200, out[3]);
    EXPECT_EQ(a[0], out[0]);
    EXPECT_EQ(b[1], out[3 * 4 + 1]);
}
