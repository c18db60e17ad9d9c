// Clears, rescaling blits, blits at an offset and flips.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/textures/images/ImageBlit.h"
#include "tests/core/log/LogCapture.h"
#include "tests/textures/images/ImageTestSupport.h"

namespace
{
// The surface only points at the vector's bytes: the vector must outlive it and must not be
// resized meanwhile. Rows take the width ComputeRowBytes gives.
PixelSurface Surface(int format, int width, int height, Bytes& pixels)
{
    PixelSurface s;
    s.Init(width, height, ComputeRowBytes(width, format), PixelFormatForTextureFormat(format), pixels.data());
    return s;
}

// The RGB565 case by hand: red 0xF0 becomes 30, green 0x9A becomes 38 and blue 0x12 becomes 2,
// packed as 0xF4C2 and stored low byte first as C2 F4. In ARGB4444 the top four bits of each
// channel give 0x8F91.
TEST(ImageClearTest, ClearsTheChannelsTheFlagsPick)
{
    const uint32_t color = 0x81F09A12; // alpha 0x81, red 0xF0, green 0x9A, blue 0x12
    const struct
    {
        const char* name;
        int format;
        int flags;
        Bytes expected;
    } cases[] = {
        {"RGB565 colour", kTexFormatRGB565, kClearColor, {0xC2, 0xF4}},
        {"ARGB4444 both", kTexFormatARGB4444, kClearColor | kClearAlpha, {0x91, 0x8F}},
        {"RGBA32 both", kTexFormatRGBA32, kClearColor | kClearAlpha, {0xF0, 0x9A, 0x12, 0x81}},
        {"RGBA32 alpha only", kTexFormatRGBA32, kClearAlpha, {0x11, 0x22, 0x33, 0x81}},
        {"RGB24 alpha only is unchanged", kTexFormatRGB24, kClearAlpha, {0x11, 0x22, 0x33}},
        {"ARGB32 colour only", kTexFormatARGB32, kClearColor, {0x11, 0xF0, 0x9A, 0x12}},
        {"Alpha8 alpha", kTexFormatAlpha8, kClearAlpha, {0x81}},
        {"Alpha8 colour has no luminance bits", kTexFormatAlpha8, kClearColor, {0x11}},
        {"no flags", kTexFormatRGBA32, 0, {0x11, 0x22, 0x33, 0x44}},
    };
    for (const auto& c : cases)
    {
        const int bytes = GetBytesPerPixel(c.format);
        Bytes pixels;
        // Fills two pixels with 0x11, 0x22 and so on, so a channel the flags leave out can be
        // recognised by its old value.
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < bytes; ++i)
                pixels.push_back(uint8_t(0x11 * (i + 1)));
        ClearPixelSurface(Surface(c.format, 2, 1, pixels), color, c.flags);
        EXPECT_EQ(c.expected, Bytes(pixels.begin(), pixels.begin() + bytes)) << c.name;
        // The second pixel is checked as well, which catches a clear that stops after the first.
        EXPECT_EQ(c.expected, Bytes(pixels.begin() + bytes, pixels.end())) << c.name;
    }
}

TEST(ImageClearTest, LuminanceAndFloatSurfaces)
{
    PixelFormat luminance8;
    luminance8.InitFromMasks(8, 0, 0, 0xFF, 0, kPixelFormatInteger | kPixelFormatLuminance);
    Bytes pixels = {7};
    PixelSurface s;
    s.Init(1, 1, 1, luminance8, pixels.data());
    ClearPixelSurface(s, 0xFFFFFFFF, kClearColor);
    // Full white is expected as 254 here, not 255.
    EXPECT_EQ(254, pixels[0]);

    Bytes floats(16, 0xAB);
    // Has to exist before the call whose message it is to catch.
    LogCapture log;
    ClearPixelSurface(Surface(kTexFormatARGBFloat, 1, 1, floats), 0xFFFFFFFF, kClearColor | kClearAlpha);
    EXPECT_TRUE(log.Contains("Clearing float images not supported in player")) << log.Text();
    // A refused clear must leave all 16 bytes of the pixel as they were.
    EXPECT_EQ(Bytes(16, 0xAB), floats);
}

TEST(ImageBlitTest, NearestSamplesPixelCentres)
{
    const Bytes source = {0, 10, 20, 30, 40, 50, 60, 70};
    // The centres fall at 0.5, 1.5 and 2.5 times 8/3, which is 1.33, 4.0 and 6.67. The middle one
    // lies on the border of columns 3 and 4 and is expected to take column 3, hence 30 and not 40.
    EXPECT_EQ((Bytes{10, 30, 60}),
              BlitBytes(kTexFormatAlpha8, 3, 1, kTexFormatAlpha8, 8, 1, source, kBlitScalePoint));
    // Converting while resampling samples the same columns.
    const Bytes rgba = BlitBytes(kTexFormatRGBA32, 3, 1, kTexFormatAlpha8, 8, 1, source, kBlitScalePoint);
    EXPECT_EQ((Bytes{0, 0, 0, 10, 0, 0, 0, 30, 0, 0, 0, 60}), rgba);
}

TEST(ImageBlitTest, BilinearPositions)
{
    // 8 -> 3 samples at 0.83, 3.5 and 6.17 source pixels of a ramp of 30 per pixel.
    Bytes ramp;
    for (int i = 0; i < 8; ++i)
        ramp.insert(ramp.end(), {uint8_t(30 * i), 0, 0, 255});
    const Bytes down = BlitBytes(kTexFormatRGBA32, 3, 1, kTexFormatRGBA32, 8, 1, ramp, kBlitScaleBilinear);
    // Exact arithmetic would give 25, 105 and 185; the filter is expected to end one below each.
    EXPECT_EQ(24, down[0]);
    EXPECT_EQ(104, down[4]);
    EXPECT_EQ(184, down[8]);

    // 2 -> 4 of 0 and 64 gives 0, 21, 42, 63 in the generic (16-bit) and the fast (8-bit) filter.
    for (int format : {kTexFormatRGBA32, kTexFormatBGRA32})
    {
        // Enlarging puts the first and last output pixels on the first and last source pixels,
        // with steps of 1/3 between them. Exact values would be 0, 21.3, 42.7 and 64; the results
        // are cut down, and the last stays just under 64.
        const Bytes two = {0, 0, 0, 0, 64, 64, 64, 64};
        const Bytes up = BlitBytes(format, 4, 1, format, 2, 1, two, kBlitScaleBilinear);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(0, up[0 + c]) << format;
            EXPECT_EQ(21, up[4 + c]) << format;
            EXPECT_EQ(42, up[8 + c]) << format;
            EXPECT_EQ(63, up[12 + c]) << format;
        }
    }

    // Vertical: rows 0 and 64 to four rows through the fast RGB565 filter (5-bit fractions).
    const Bytes columnPair = {0x00, 0x00, 0x1F, 0x00};
    // The source is one column of two pixels, black and then full blue (31).
    const Bytes tall =
        BlitBytes(kTexFormatRGB565, 1, 4, kTexFormatRGB565, 1, 2, columnPair, kBlitScaleBilinear);
    EXPECT_EQ((Bytes{0, 0, 9, 0, 20, 0, 30, 0}), tall); // blue 31 × 10/32, 21/32 and 31/32, truncated
}

TEST(ImageBlitTest, UpscaledRowEndingOnTheLastColumnStaysInsideTheRow)
{
    // 3 -> 5: the last position is exactly column 2, so the tap to its right is never read
    // (the sanitizer build sees a read past this exact-size buffer).
    for (int format : {kTexFormatRGBA32, kTexFormatBGRA32, kTexFormatAlpha8})
    {
        const int bytes = GetBytesPerPixel(format);
        Bytes source(size_t(3 * bytes), 0);
        source[size_t(2 * bytes)] = 200;
        const Bytes up = BlitBytes(format, 5, 1, format, 3, 1, source, kBlitScaleBilinear);
        EXPECT_EQ(200, up[size_t(4 * bytes)]) << format;
        // The positions are 0, 0.5, 1, 1.5 and 2, so output pixel 3 lies halfway between 0 and
        // 200, and pixel 4 is column 2 itself.
        EXPECT_EQ(100, up[size_t(3 * bytes)]) << format;
    }
}

TEST(ImageBlitTest, ModesAndFormats)
{
    // Different formats with bilinear asked: nearest sampling and conversion.
    const Bytes source = {0, 0, 0, 100, 0, 0, 0, 200};
    // The centres fall at 0.25, 0.75, 1.25 and 1.75, so each source pixel appears twice. A
    // bilinear result would show values between 100 and 200.
    EXPECT_EQ((Bytes{100, 100, 200, 200}),
              BlitBytes(kTexFormatAlpha8, 4, 1, kTexFormatRGBA32, 2, 1, source, kBlitScaleBilinear));

    // No scaling with different sizes: the overlapping top-left region only.
    const Bytes small = {1, 2, 3, 4};
    // No mode is passed, so nothing is scaled. The 0xEE bytes in the result are destination pixels
    // the blit did not write.
    const Bytes big = BlitBytes(kTexFormatAlpha8, 3, 3, kTexFormatAlpha8, 2, 2, small);
    EXPECT_EQ((Bytes{1, 2, 0xEE, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}), big);

    // Same size and format is a plain copy; float formats too.
    Bytes floats(32);
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = uint8_t(i);
    // The bilinear mode does not matter when size and format agree, so floats pass here although
    // scaling them is refused.
    EXPECT_EQ(floats,
              BlitBytes(kTexFormatARGBFloat, 2, 1, kTexFormatARGBFloat, 2, 1, floats, kBlitScaleBilinear));
}

TEST(ImageBlitTest, FloatSourceWithScalingIsRefused)
{
    Bytes floats(16 * 4, 0x3F);
    LogCapture log;
    // 2 × 2 and 4 × 1 pixels both take 64 bytes, so it is the differing shape that leads to the
    // refusal, not the amount of data.
    const Bytes out =
        BlitBytes(kTexFormatARGBFloat, 4, 1, kTexFormatARGBFloat, 2, 2, floats, kBlitScalePoint);
    EXPECT_TRUE(log.Contains("Float blitting is not supported in the standalone player")) << log.Text();
    EXPECT_EQ(Bytes(64, 0xEE), out);

    LogCapture conversion;
    // The sizes agree this time: converting from float is refused even without scaling.
    EXPECT_EQ(Bytes(16, 0xEE), BlitBytes(kTexFormatRGBA32, 2, 2, kTexFormatARGBFloat, 2, 2, floats));
    EXPECT_TRUE(conversion.Contains("Float blitting is not supported in the standalone player"));
}

TEST(ImageBlitTest, BlitAtAnOffsetIsClipped)
{
    Bytes destination(16, 0);
    Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const PixelSurface to = Surface(kTexFormatAlpha8, 4, 4, destination);
    const PixelSurface from = Surface(kTexFormatAlpha8, 3, 3, source);
    // Source column 0 falls off the left edge and source row 2 below the bottom. Columns 1 and 2
    // of rows 0 and 1 remain and land in destination rows 2 and 3, columns 0 and 1.
    BlitPixelSurfaceAt(to, -1, 2, from);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0, 0, 5, 6, 0, 0}), destination);

    Bytes untouched(16, 0);
    // The nearest offsets that miss entirely: x = 4 begins just past the right edge, and -3 ends a
    // 3-pixel source exactly at 0.
    BlitPixelSurfaceAt(Surface(kTexFormatAlpha8, 4, 4, untouched), 4, 0, from);
    BlitPixelSurfaceAt(Surface(kTexFormatAlpha8, 4, 4, untouched), -3, -3, from);
    EXPECT_EQ(Bytes(16, 0), untouched);

    RectInt overlap;
    // The second rectangle covers 3 to 8 and the first ends at 4, which leaves a width of 1.
    // Rectangles that merely touch, as in the last check, do not intersect.
    EXPECT_TRUE(RectInt::Intersect({0, 0, 4, 4}, {3, 3, 5, 5}, overlap));
    EXPECT_EQ(3, overlap.x);
    EXPECT_EQ(1, overlap.width);
    EXPECT_FALSE(RectInt::Intersect({0, 0, 4, 4}, {4, 0, 1, 1}, overlap));
}

TEST(ImageBlitTest, FlipSwapsRows)
{
    // With an odd number of rows the middle one stays where it is.
    Bytes rgb = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    FlipPixelSurfaceVertically(Surface(kTexFormatRGB24, 1, 3, rgb));
    EXPECT_EQ((Bytes{3, 3, 3, 2, 2, 2, 1, 1, 1}), rgb);

    Bytes one = {1, 2, 3, 4};
    FlipPixelSurfaceVertically(Surface(kTexFormatRGBA32, 1, 1, one));
    EXPECT_EQ((Bytes{1, 2, 3, 4}), one);

    Bytes floats(32);
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = uint8_t(i);
    FlipPixelSurfaceVertically(Surface(kTexFormatARGBFloat, 1, 2, floats));
    // Each row is one 16-byte float pixel, so after the flip the byte with value 16 comes first.
    EXPECT_EQ(16, floats[0]);
    EXPECT_EQ(0, floats[16]);
}
} // namespace
