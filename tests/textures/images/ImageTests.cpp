// Image byte sizes, image references and owned images.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Runtime/textures/images/ImageDecompression.h"
#include "Runtime/textures/images/ImageOperations.h"
#include "tests/textures/images/ImageTestSupport.h"

namespace
{
// Checks the byte counts given for each kind of texture format, then how ImageRef views and owned
// Image storage behave over buffers of those sizes. The size tests compare against literal
// numbers, and the ETC test hands buffers of exactly the computed size to the decoder and the
// block copy. The reference and image tests look at raw pointers and bytes, so they see storage
// reuse, row strides and channel order directly. The operations under test take their destination
// from an ImageRef or Image, and an image without data is a valid argument that leaves everything
// unchanged.
TEST(ImageSizeTest, ByteSizesOfEveryKind)
{
    // Block formats round each edge up to whole blocks: 5×5 DXT1 takes 2×2 blocks of 8 bytes, so
    // 32, and 2×9 signed EAC RG takes 1×3 blocks of 16, so 48. PVRTC has a smallest size instead,
    // so even 1×1 at 2 bits takes 32 bytes. The values 39 and 20 have no size and give 0.
    const struct
    {
        int width, height, format, bytes;
    } cases[] = {
        {1, 1, kTexFormatDXT5, 16},
        {5, 5, kTexFormatDXT1, 32},
        {1, 1, kTexFormatPVRTC_RGB_2BPP, 32},
        {8, 8, kTexFormatPVRTC_RGBA_4BPP, 32},
        {16, 16, kTexFormatETC2_RGBA8, 256},
        {6, 6, kTexFormatASTC_5X5, 64},
        {4, 4, kTexFormatCompressed39, 0},
        {3, 2, kTexFormatRGB24, 18},
        {1, 1, kTexFormatARGBFloat, 16},
        {4, 4, 20, 0},
        // ETC and EAC count whole 4×4 blocks, as their decoders and the GL read them.
        {5, 5, kTexFormatETC1_RGB, 32},
        {6, 6, kTexFormatETC2_RGB8, 32},
        {6, 6, kTexFormatETC2_RGB8_A1, 32},
        {1, 1, kTexFormatEAC_R11, 8},
        {1, 1, kTexFormatEAC_R11_SIGNED, 8},
        {6, 6, kTexFormatEAC_RG11, 64},
        {2, 9, kTexFormatEAC_RG11_SIGNED, 48},
        {6, 6, kTexFormatETC2_RGBA8, 64},
        {6, 6, kTexFormatATC_RGBA, 64},
        {13, 13, kTexFormatASTC2_12X12, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, ComputeImageByteSize(c.width, c.height, c.format))
            << c.width << "x" << c.height << " format " << c.format;

    // The true size is 65536 × 65536 × 16 = 2^36 bytes, which a 32-bit product would wrap to 0. A
    // caller that allocated by such a result would get far too small a buffer.
    EXPECT_EQ(INT_MAX, ComputeImageByteSize(65536, 65536, kTexFormatARGBFloat)) << "saturates, never wraps";
}

TEST(ImageSizeTest, MipChains)
{
    // Three levels of 4×4, 2×2 and 1×1 pixels at 4 bytes each: 64 + 16 + 4 = 84. A zero edge or a
    // level count of zero gives 0 bytes.
    EXPECT_EQ(84, ComputeMipChainByteSize(4, 4, kTexFormatRGBA32, 3));
    EXPECT_EQ(0, ComputeMipChainByteSize(0, 4, kTexFormatRGBA32, 3));
    EXPECT_EQ(0, ComputeMipChainByteSize(4, 4, kTexFormatRGBA32, 0));
    // The largest of the three dimensions decides the count, halving with truncation: 5, 2, 1 is
    // three levels. With 2, 2, 16 the third one rules: 16, 8, 4, 2, 1 is five.
    EXPECT_EQ(3, ComputeMipCount(5, 3, 1));
    EXPECT_EQ(1, ComputeMipCount(1, 1, 1));
    EXPECT_EQ(5, ComputeMipCount(2, 2, 16));
    EXPECT_EQ(64 + 16 + 16 + 16, ComputeFullMipChainByteSize(8, 8, kTexFormatDXT5)) << "8, 4, 2 and 1 pixels";
}

// The size rule is the buffer every reader of the level gets: the decoder, the block copy and the
// GL upload must find their whole blocks inside it.
TEST(ImageSizeTest, ETCLevelsHoldEveryBlockTheirReadersRead)
{
    for (int format : {kTexFormatETC2_RGB8, kTexFormatETC2_RGB8_A1, kTexFormatETC2_RGBA8})
    {
        // None of these edges is a multiple of 4, so each level ends in partly filled blocks,
        // where a size computed from pixels instead of blocks would come out too small.
        for (int size : {1, 2, 5, 6, 7})
        {
            const int blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
            const int blocks = ((size + 3) / 4) * ((size + 3) / 4);
            ASSERT_EQ(blocks * blockBytes, ComputeImageByteSize(size, size, format));
            // An exact-size buffer: the sanitizer build sees any read past it.
            Bytes level(size_t(ComputeImageByteSize(size, size, format)), 0x5A);
            // The decoder writes whole blocks, so its output is sized by the rounded edge: a 5×5
            // level decodes into 8×8 pixels, 256 bytes.
            const int rounded = (size + 3) & ~3;
            Bytes out(size_t(rounded) * rounded * 4);
            EXPECT_TRUE(
                DecompressCompressedImage(format, size, size, level.data(), rounded, rounded, out.data()));
            Bytes copy(size_t(ComputeImageByteSize(8, 8, format)));
            CopyCompressedImageBlocks(format, level.data(), size, size, copy.data(), 8, 8, true);
            // The destination started as zeros, so 0x5A in its first byte shows that the block
            // copy really wrote the source's first block.
            EXPECT_EQ(0x5A, copy[0]);
        }
    }
}

TEST(ImageRefTest, DataIsKeptOnlyForCPUFormatsAndRealSizes)
{
    uint8_t pixels[64] = {};
    // Three reasons for a reference to drop its pointer, one per line: a block format, a zero
    // width, and a format without a CPU pixel layout. Code that takes a reference can therefore
    // test GetImageData() for null alone.
    EXPECT_EQ(nullptr, ImageRef::Create(4, 4, 16, kTexFormatDXT1, pixels).GetImageData());
    EXPECT_EQ(nullptr, ImageRef::Create(0, 4, 16, kTexFormatRGBA32, pixels).GetImageData());
    EXPECT_EQ(nullptr, ImageRef::Create(4, 4, 8, kTexFormatLuminanceAlpha16, pixels).GetImageData());
    const ImageRef bgr = ImageRef::Create(4, 4, 12, kTexFormatBGR24, pixels);
    EXPECT_EQ(pixels, bgr.GetImageData());
    // Rows are reached through the stride given at creation: row 2 at 12 bytes per row begins at
    // byte 24.
    EXPECT_EQ(pixels + 24, bgr.GetRowPtr(2));
}

TEST(ImageRefTest, ClipSubImage)
{
    uint8_t pixels[8 * 8 * 4] = {};
    const ImageRef source(8, 8, 32, kTexFormatRGBA32, pixels);
    // A negative x moves the rectangle to column 0 with its width unchanged.
    ImageRef clipped = ImageRef::ClipSubImage(source, -2, 0, 4, 4);
    EXPECT_EQ(4, clipped.GetWidth());
    EXPECT_EQ(4, clipped.GetHeight());
    EXPECT_EQ(pixels, clipped.GetImageData());
    // The clipped view shares the source's memory and keeps its stride of 32, although its own
    // four pixels fill just 16 bytes. Stepping by width × 4 would land in the wrong row.
    EXPECT_EQ(32, clipped.GetRowBytes());

    // The rectangle is cut at the right and bottom edges: 8 - 6 = 2 columns and 8 - 5 = 3 rows
    // remain, starting at byte 6 × 4 + 5 × 32 = 184.
    clipped = ImageRef::ClipSubImage(source, 6, 5, 4, 4);
    EXPECT_EQ(2, clipped.GetWidth());
    EXPECT_EQ(3, clipped.GetHeight());
    EXPECT_EQ(pixels + 6 * 4 + 5 * 32, clipped.GetImageData());

    clipped = ImageRef::ClipSubImage(source, 9, 0, 4, 4);
    EXPECT_EQ(0, clipped.GetWidth());
    EXPECT_EQ(nullptr, clipped.GetImageData());

    clipped = ImageRef::ClipSubImage(ImageRef(), 0, 0, 4, 4);
    EXPECT_EQ(0, clipped.GetHeight());
    EXPECT_EQ(nullptr, clipped.GetImageData());
}

TEST(ImageTest, ReformatKeepsLargeEnoughStorage)
{
    Image image(4, 4, kTexFormatRGBA32);
    ASSERT_NE(nullptr, image.GetImageData());
    uint8_t* storage = image.GetImageData();
    storage[0] = 0x42;
    // 4×4 and 8×2 both need 64 pixel bytes, so the block is reused and the first byte survives.
    // Reformat changes the description alone; ReformatImage, tested below, converts the pixels.
    image.Reformat(8, 2, kTexFormatRGBA32);
    EXPECT_EQ(storage, image.GetImageData()) << "64 + 4 bytes either way";
    EXPECT_EQ(32, image.GetRowBytes());
    EXPECT_EQ(0x42, image.GetImageData()[0]) << "pixels stay";
    image.Reformat(4, 4, kTexFormatARGB32, true);
    EXPECT_EQ(storage, image.GetImageData()) << "exactly the same size";

    // 4×5 needs 80 pixel bytes, more than the 64 the old block was made for, so the storage has to
    // be replaced. Pointers taken before such a call must not be used afterwards.
    image.Reformat(4, 5, kTexFormatRGBA32);
    ASSERT_NE(nullptr, image.GetImageData());
    std::memset(image.GetImageData(), 0, 4 * 5 * 4 + 16); // the whole new block is usable

    image.Reformat(4, 4, kTexFormatDXT5);
    EXPECT_EQ(nullptr, image.GetImageData()) << "no pixel memory for block formats";
}

TEST(ImageTest, ReformatImageConvertsItself)
{
    Image image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 128};
    std::memcpy(image.GetImageData(), pixels, 8);
    image.ReformatImage(2, 1, kTexFormatARGB32);
    EXPECT_EQ(kTexFormatARGB32, image.GetFormat());
    EXPECT_EQ(8, image.GetRowBytes());
    EXPECT_EQ((Bytes{255, 255, 0, 0, 128, 0, 255, 0}), Bytes(image.GetImageData(), image.GetImageData() + 8));

    // Point sampling from two columns to one reads at the centre of the destination pixel, which
    // falls on column 1, so the second pixel is the one that remains.
    image.ReformatImage(1, 1, kTexFormatARGB32, kBlitScalePoint);
    EXPECT_EQ((Bytes{128, 0, 255, 0}), Bytes(image.GetImageData(), image.GetImageData() + 4));

    Image moved(std::move(image));
    EXPECT_EQ(nullptr, image.GetImageData());
    EXPECT_NE(nullptr, moved.GetImageData());
    EXPECT_EQ(1, moved.GetWidth());
}

TEST(ImageTest, WholeImageWrappers)
{
    Image image(2, 2, kTexFormatRGB565);
    // The colour is cut to 5, 6 and 5 bits: 0xF0 gives 30, 0x9A gives 38 and 0x12 gives 2. Packed,
    // that is 0xF4C2, stored low byte first as C2 F4.
    image.ClearImage(ColorRGBAByte(0xF0, 0x9A, 0x12, 0x81), kClearColor);
    const uint8_t* p = image.GetImageData();
    EXPECT_EQ((Bytes{0xC2, 0xF4, 0xC2, 0xF4, 0xC2, 0xF4, 0xC2, 0xF4}), Bytes(p, p + 8));

    Image rows(1, 2, kTexFormatAlpha8);
    rows.GetImageData()[0] = 1;
    rows.GetImageData()[1] = 2;
    rows.FlipImageY();
    EXPECT_EQ(2, rows.GetImageData()[0]);

    Image target(3, 3, kTexFormatAlpha8);
    std::memset(target.GetImageData(), 0, 9);
    // The flipped column {2, 1} lands at column 1 of rows 1 and 2, which are bytes 4 and 7 of the
    // 3×3 target. The target was zeroed first so that a write outside the column would show.
    ImageRef::BlitImageAt(target, 1, 1, rows);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 2, 0, 0, 1, 0}), Bytes(target.GetImageData(), target.GetImageData() + 9));

    // Images without data make every operation a no-op.
    const ImageRef none;
    none.ClearImage(ColorRGBAByte(1, 2, 3, 4), kClearColor);
    none.FlipImageY();
    none.BlitImage(target);
    ImageRef::BlitImageAt(none, 0, 0, target);
}
} // namespace
