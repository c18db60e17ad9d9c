// PNG and JPEG into and out of textures. Inputs are made here with libpng and libjpeg; outputs
// are checked by pngcheck and djpeg when they are installed.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

#include "Runtime/core/files/File.h"
#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/textures/TextureTestSupport.h"
#include "tests/support/TempRoot.h"

namespace
{
// Builds small PNG and JPEG pictures in memory, loads them into textures and compares the texels,
// then encodes textures and checks the bytes by decoding them again or with outside tools. libpng
// hands over its output in pieces, and this callback appends each to the vector that was
// registered as its io pointer, so that vector must live until the write ends. Textures keep the
// bottom row first while the picture files start at the top, so loading and encoding both turn the
// rows over. The size tests set the device limit in gGraphicsCaps before they load.
void AppendToVector(png_structp png, png_bytep data, png_size_t size)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// A 2 × 1 palette PNG: entry 0 red and half transparent, entry 1 blue and opaque.
std::vector<uint8_t> MakePalettePNG(uint32_t width = 2, uint32_t height = 1)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
    png_set_PLTE(png, info, palette, 2);
    // Only entry 0 gets an alpha. PNG treats palette entries beyond the list as opaque, which
    // makes the blue one 255.
    png_byte alpha[1] = {128};
    png_set_tRNS(png, info, alpha, 1, nullptr);
    // Palette and transparency must be set by now, as this writes the chunks that come before the
    // pixels.
    png_write_info(png, info);
    // A row holds palette indices: red, then one blue if there is room for it, then red again up
    // to the width. All rows are alike.
    std::vector<png_byte> row(width, 0);
    if (width > 1)
        row[1] = 1;
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A grey 8 × 8 JPEG with a left-to-right ramp.
std::vector<uint8_t> MakeGreyJPEG()
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // libjpeg reports through this handler even while it creates the struct, so it has to be in
    // place first.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer itself and may replace it as the output grows, so pointer and
    // size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the input colour space, which therefore has to be set before.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    uint8_t row[8];
    // The ramp is 0, 32 and so on up to 224, which still fits a byte.
    for (int x = 0; x < 8; ++x)
        row[x] = uint8_t(x * 32);
    for (int y = 0; y < 8; ++y)
    {
        JSAMPROW line = row;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    // jpeg_destroy_compress does not release the memory buffer; it belongs to the caller and is
    // freed once copied.
    std::free(buffer);
    return out;
}

// The process id in the name keeps test runs at the same time from writing to each other's files.
// The caller removes the file.
core::string TempPath(const char* name)
{
    return core::string(test_support::TempPath("velto_textures_").c_str()) +
           std::to_string(getpid()).c_str() + "_" + name;
}

// Asks the shell whether the tool can be found. Without it a test leaves out that check and does
// not fail.
bool HaveTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class ImageCodecTest : public TextureTest
{
};

TEST_F(ImageCodecTest, JunkBytesGiveTheQuestionMarkPicture)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatARGB32, false);
    const uint8_t junk[7] = {1, 2, 3, 4, 5, 6, 7};
    // Bytes that are neither PNG nor JPEG still count as loaded: the texture becomes a fixed 8 × 8
    // picture, whatever its size and format were.
    ASSERT_TRUE(LoadImageIntoTexture(*texture, junk, sizeof(junk), false, false));
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    ASSERT_EQ(8, texture->GetDataWidth());
    ASSERT_EQ(8, texture->GetDataHeight());
    const uint8_t* pixels = texture->GetRawImageData();
    auto isRed = [&](int row, int column)
    {
        const uint8_t* p = pixels + (row * 8 + column) * 3;
        return p[0] == 255 && p[1] == 0 && p[2] == 0;
    };
    // The red columns of each row in memory order, bottom row first. Rows 0 and 1 are the dot, the
    // empty row 2 is the gap, and row 7 is the top of the arch.
    const std::vector<int> expected[8] = {{3, 4}, {3, 4},       {},           {3, 4},
                                          {4, 5}, {1, 2, 5, 6}, {1, 2, 5, 6}, {2, 3, 4, 5}};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
        {
            bool red = false;
            for (int c : expected[row])
                red |= c == column;
            EXPECT_EQ(red, isRed(row, column)) << row << "," << column;
        }
    EXPECT_EQ(1u, m_Device.uploads.size());
}

TEST_F(ImageCodecTest, GreyJPEGLoadsAsRGB24WithEqualChannels)
{
    Texture2D* texture = NewTexture(2, 2, kTexFormatARGB32, false);
    const std::vector<uint8_t> jpeg = MakeGreyJPEG();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_EQ(8, texture->GetDataWidth());
    const uint8_t* p = texture->GetRawImageData();
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(p[i * 3], p[i * 3 + 1]);
        EXPECT_EQ(p[i * 3], p[i * 3 + 2]);
    }
    // JPEG is lossy, so only the direction of the ramp is checked: column 0 is darker than column
    // 7 of the same row.
    EXPECT_LT(p[0], p[7 * 3]);
}

TEST_F(ImageCodecTest, PalettePNGWithTransparencyLoadsAsARGB32)
{
    Texture2D* texture = NewTexture(2, 1, kTexFormatARGB32, false);
    // Kept to show that a picture of the same size and format is decoded into the existing memory.
    uint8_t* before = texture->GetRawImageData();
    const std::vector<uint8_t> png = MakePalettePNG();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    // Same size and format: only the pixels were replaced.
    EXPECT_EQ(before, texture->GetRawImageData());
    const uint8_t* p = texture->GetRawImageData();
    // ARGB32 lies in memory as alpha, red, green, blue: half-transparent red is 128, 255, 0, 0 and
    // opaque blue is 255, 0, 0, 255.
    const uint8_t expected[8] = {128, 255, 0, 0, 255, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(expected, p, 8));
}

// A picture larger than the device takes is refused before the texture is touched.
TEST_F(ImageCodecTest, PictureAboveTheMaximumTextureSizeIsRefused)
{
    gGraphicsCaps.maxTextureSize = 64;
    Texture2D* texture = NewTexture(2, 1, kTexFormatARGB32, false);
    const std::vector<uint8_t> png = MakePalettePNG(65, 1);
    uint8_t* dummy = nullptr;
    LogCapture log;
    // The PNG loader is called directly, since it reports the failure. One column over the limit
    // of 64 is enough, and the texture must still be 2 wide.
    EXPECT_FALSE(LoadPNGIntoTexture(*texture, png.data(), png.size(), false, &dummy));
    EXPECT_TRUE(log.Contains("maximum size 64"));
    EXPECT_EQ(2, texture->GetDataWidth());
}

// When the texture cannot take the picture, nothing is written into its old, smaller image.
TEST_F(ImageCodecTest, FailedInitialisationFailsTheDecode)
{
    Texture2D* texture = NewTexture(2, 1, kTexFormatARGB32, false);
    // A PNG that claims 10001 rows passes no size check even with a large device limit.
    gGraphicsCaps.maxTextureSize = 20000;
    const std::vector<uint8_t> png = MakePalettePNG(2, 10001);
    uint8_t* dummy = nullptr;
    LogCapture log;
    // 10001 rows are within the device limit of 20000, so it is the texture that refuses. The
    // decode has to stop there: the old image has one row of 8 bytes, and the picture would need
    // 10001 of them.
    EXPECT_FALSE(LoadPNGIntoTexture(*texture, png.data(), png.size(), false, &dummy));
    EXPECT_EQ(1, texture->GetDataHeight());
}

TEST_F(ImageCodecTest, EncodedPNGColourTypesAndTheirChecker)
{
    struct Case
    {
        int format;
        int colorType;
    };
    const Case cases[] = {
        {kTexFormatRGB565, 2}, {kTexFormatAlpha8, 6}, {kTexFormatRGB24, 2}, {kTexFormatARGB32, 6}};
    for (const Case& c : cases)
    {
        Texture2D* texture = NewTexture(5, 3, c.format, false);
        DynamicArray<uint8_t> bytes;
        ASSERT_TRUE(texture->EncodeToPNG(bytes));
        ASSERT_GT(bytes.Size(), 26u);
        // Byte 25 is the colour type in the PNG header: 8 bytes of signature, 4 of length, 4 of
        // chunk name, 4 each of width and height and 1 of bit depth come before it. 2 is RGB and 6
        // is RGB with alpha, so Alpha8 is written with colour channels as well.
        EXPECT_EQ(c.colorType, bytes[25]) << c.format;
        if (HaveTool("pngcheck"))
        {
            const core::string path = TempPath("check.png");
            ASSERT_TRUE(WriteBytesToFile(bytes.Data(), bytes.Size(), path));
            // pngcheck ends with 0 only when it finds no error in the file, checksums included.
            EXPECT_EQ(0, std::system((core::string("pngcheck -q ") + path + " >/dev/null").c_str()))
                << c.format;
            std::remove(path.c_str());
        }
    }
}

TEST_F(ImageCodecTest, PNGRoundTripKeepsPixelsAndRowOrder)
{
    Texture2D* texture = NewTexture(3, 2, kTexFormatARGB32, false);
    // The red values 0, 51, 102, 153, 204 and 255 are all different, so swapped rows or columns
    // would show up in the comparison.
    for (int i = 0; i < 6; ++i)
        texture->SetPixel(0, i % 3, i / 3, ColorRGBAf(i / 5.0f, 0.5f, 1.0f - i / 5.0f, 1.0f));
    DynamicArray<uint8_t> bytes;
    ASSERT_TRUE(texture->EncodeToPNG(bytes));
    Texture2D* loaded = NewTexture();
    ASSERT_TRUE(LoadImageIntoTexture(*loaded, bytes.Data(), bytes.Size(), false, false));
    // PNG is lossless, so all 6 × 4 = 24 bytes must match. The 0.5 was already rounded when it was
    // stored and is not rounded again.
    EXPECT_EQ(0, std::memcmp(texture->GetRawImageData(), loaded->GetRawImageData(), 24));
}

TEST_F(ImageCodecTest, JPEGOutputDecodesToTheInput)
{
    // Larger than one 65535-byte staging buffer at full quality, so that it flushes.
    Texture2D* texture = NewTexture(512, 512, kTexFormatRGB24, false);
    uint8_t* p = texture->GetRawImageData();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
        {
            uint8_t* px = p + (y * 512 + x) * 3;
            // Smooth colour ramps under fixed brightness noise: many coefficients, little loss.
            const int noise = int(((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 2246822519u)) >> 26) - 32;
            px[0] = uint8_t(64 + x / 4 + noise);
            px[1] = uint8_t(64 + y / 4 + noise);
            px[2] = uint8_t(96 + noise);
        }
    DynamicArray<uint8_t> bytes;
    ASSERT_TRUE(texture->EncodeToJPG(bytes, 100));
    // Proof that the output did not fit one staging buffer, so the flush path really ran.
    EXPECT_GT(bytes.Size(), 65535u);
    DynamicArray<uint8_t> low;
    // The lowest quality only has to encode; its picture is not compared.
    ASSERT_TRUE(texture->EncodeToJPG(low, 0));

    Texture2D* decoded = NewTexture();
    ASSERT_TRUE(LoadImageIntoTexture(*decoded, bytes.Data(), bytes.Size(), false, false));
    ASSERT_EQ(512, decoded->GetDataWidth());
    const uint8_t* q = decoded->GetRawImageData();
    double error = 0;
    for (int i = 0; i < 512 * 512 * 3; ++i)
        error += std::abs(int(p[i]) - int(q[i]));
    // The mean difference per channel byte, since a lossy format allows no exact match. Both
    // images are in memory row order, so an encoder and a decoder that disagreed about the order
    // would fail here.
    EXPECT_LT(error / (512 * 512 * 3), 6.0);

    if (!HaveTool("djpeg"))
        return;
    // djpeg writes the top row first, so its first row is memory row 511.
    const core::string jpgPath = TempPath("out.jpg"), ppmPath = TempPath("out.ppm");
    ASSERT_TRUE(WriteBytesToFile(bytes.Data(), bytes.Size(), jpgPath));
    ASSERT_EQ(0, std::system((core::string("djpeg -pnm -outfile ") + ppmPath + " " + jpgPath).c_str()));
    core::string ppm;
    ASSERT_TRUE(ReadStringFromFile(ppm, ppmPath));
    ASSERT_GE(ppm.size(), size_t(512 * 512 * 3));
    // The length of the text header is not fixed, so it is found from the end: whatever precedes
    // the 512 × 512 × 3 pixel bytes.
    const size_t header = ppm.size() - 512 * 512 * 3;
    double djpegError = 0;
    // An outside decoder also catches an encoder and loader that share the same mistake, such as
    // both leaving the rows unturned. File row y is compared with memory row 511 - y.
    for (int y = 0; y < 512; ++y)
        for (int i = 0; i < 512 * 3; ++i)
            djpegError +=
                std::abs(int(uint8_t(ppm[header + y * 512 * 3 + i])) - int(p[(511 - y) * 512 * 3 + i]));
    EXPECT_LT(djpegError / (512 * 512 * 3), 6.0);
    std::remove(jpgPath.c_str());
    std::remove(ppmPath.c_str());
}

TEST_F(ImageCodecTest, CompressedTexturesAreNotEncoded)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatDXT1, false);
    DynamicArray<uint8_t> bytes;
    LogCapture log;
    // Block-compressed texels are not unpacked for encoding: the call returns false and logs the
    // formats it takes.
    EXPECT_FALSE(texture->EncodeToPNG(bytes));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
}
} // namespace
