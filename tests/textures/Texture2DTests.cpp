// Texture2D: sizes on the device, uploads, ids, initialisation limits, pixel access messages and
// the checks on serialized and decoded data.
#include <algorithm>
#include <cstring>
#include <functional>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/textures/TextureTestSupport.h"
#include "tests/textures/images/ETC2TestBlocks.h"

namespace
{
class Texture2DTest : public TextureTest
{
};

TEST_F(Texture2DTest, FirstTextureTakesId11AndItsUnscaledId12AndReadsCD)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    EXPECT_EQ(11u, texture->GetTextureID());
    EXPECT_EQ(12u, texture->GetUnscaledIDForUpload());
    const uint8_t* data = texture->GetRawImageData();
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
        ASSERT_EQ(0xCD, data[i]) << i;
}

TEST_F(Texture2DTest, NonPowerOfTwoWithMipsOnRestrictedDeviceUploadsRescaledThenPadded)
{
    gGraphicsCaps.npotSupport = kNPOTRestricted;
    Texture2D* texture = NewTexture(300, 200, kTexFormatRGBA32, true);
    EXPECT_EQ(512, texture->GetGLWidth());
    EXPECT_EQ(256, texture->GetGLHeight());
    EXPECT_FLOAT_EQ(1.0f / 512, texture->GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 256, texture->GetTexelSizeY());
    texture->UploadTexture(false);
    ASSERT_EQ(2u, m_Device.uploads.size());
    EXPECT_EQ(int(texture->GetTextureID()), m_Device.uploads[0].textureID);
    EXPECT_EQ(int(texture->GetUnscaledIDForUpload()), m_Device.uploads[1].textureID);
    for (const UploadRecord& upload : m_Device.uploads)
    {
        EXPECT_EQ(512, upload.width);
        EXPECT_EQ(256, upload.height);
        EXPECT_EQ(10, upload.mipCount);
        EXPECT_EQ(1u, upload.flags & 1u);
    }
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetUnscaledIDForUpload()));
    EXPECT_EQ(texture->GetUnscaledIDForUpload(), texture->GetUnscaledTextureID());
}

TEST_F(Texture2DTest, UsageModeSixPadsWithOneUpload)
{
    gGraphicsCaps.npotSupport = kNPOTRestricted;
    Texture2D* texture = NewTexture(300, 200, kTexFormatRGBA32, true);
    texture->SetUsageMode(kTextureUsagePadded);
    texture->UploadTexture(false);
    ASSERT_EQ(1u, m_Device.uploads.size());
    EXPECT_EQ(512, m_Device.uploads[0].width);
    EXPECT_EQ(256, m_Device.uploads[0].height);
    EXPECT_FALSE(texture->IsUnscaledUploaded());
    EXPECT_EQ(texture->GetTextureID(), texture->GetUnscaledTextureID());
}

TEST_F(Texture2DTest, SixBySixDXT1GoesUpAsEightByEight)
{
    gGraphicsCaps.npotSupport = kNPOTRestricted;
    Texture2D* texture = NewTexture(6, 6, kTexFormatDXT1, true);
    EXPECT_EQ(8, texture->GetGLWidth());
    texture->UploadTexture(false);
    ASSERT_EQ(2u, m_Device.uploads.size());
    EXPECT_EQ(8, m_Device.uploads[0].width);
    EXPECT_EQ(kTexFormatRGBA32, m_Device.uploads[0].format);
    EXPECT_EQ(8, m_Device.uploads[1].width);
    EXPECT_EQ(8, m_Device.uploads[1].height);
    EXPECT_EQ(kTexFormatDXT1, m_Device.uploads[1].format);
    // Four whole blocks on level 0, then one for each smaller level.
    EXPECT_EQ(32 + 8 + 8 + 8, m_Device.uploads[1].size);
}

TEST_F(Texture2DTest, NonPowerOfTwoWithoutMipsOnRestrictedDeviceClamps)
{
    gGraphicsCaps.npotSupport = kNPOTRestricted;
    Texture2D* texture = NewTexture(30, 20, kTexFormatRGBA32, false);
    EXPECT_EQ(1, texture->GetWrapMode());
    texture->UploadTexture(false);
    ASSERT_EQ(1u, m_Device.uploads.size());
    EXPECT_EQ(30, m_Device.uploads[0].width);
}

TEST_F(Texture2DTest, InitTextureSizeLimits)
{
    Texture2D* texture = NewTexture();
    {
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(10001, 1, kTexFormatAlpha8, 0, 1, 0));
        EXPECT_TRUE(log.Contains("Texture has out of range width / height"));
    }
    EXPECT_TRUE(texture->InitTexture(10000, 10000, kTexFormatAlpha8, 0, 1, 0));
    EXPECT_EQ(10000 * 10000, texture->GetCompleteImageSize());
    {
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(4, 4, 37, 0, 1, 0));
        EXPECT_TRUE(log.Contains("TextureFormat is invalid!"));
    }
    // Two images of 10000 × 10000 × 16 bytes do not fit 32 bits, and no texture has fewer than one
    // image: refused with the reason, the texture keeps what it had.
    texture->SetName("big");
    {
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(10000, 10000, kTexFormatARGBFloat, 0, 2, 0));
        EXPECT_TRUE(log.Contains("Texture 'big' of 10000 x 10000 with 2 images needs 3200000016 bytes, more "
                                 "than a texture can hold"))
            << log.Text();
    }
    for (int count : {0, -3})
    {
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, count, 0));
        EXPECT_TRUE(log.Contains("Texture 'big' needs at least one image (image count " +
                                 std::to_string(count) + ")"))
            << log.Text();
    }
    EXPECT_EQ(10000, texture->GetDataWidth());
}

TEST_F(Texture2DTest, PixelOperationMessages)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, true);
    struct Case
    {
        const char* expected;
        std::function<void()> call;
    };
    ColorRGBAf colors[16];
    const Case cases[] = {
        {"SetPixel called on an undefined image (valid values are 0 - 0",
         [&] { texture->SetPixel(1, 0, 0, colors[0]); }},
        {"Invalid mip level", [&] { texture->GetPixels(0, 0, 1, 1, texture->GetMipmapCount(), colors, 0); }},
        {"Trying to read pixels out of bounds",
         [&] { texture->ReadPixels(0, 0, 0, 1, 1, texture->GetDataWidth(), 0, false, false); }},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        c.call();
        EXPECT_TRUE(log.Contains(c.expected)) << log.Text();
        // The message has no closing parenthesis.
        EXPECT_FALSE(log.Contains(std::string(c.expected) + ")"));
    }
    texture->SetIsReadable(false);
    LogCapture log;
    EXPECT_FALSE(texture->Resize(8, 8, kTexFormatRGBA32, false));
    EXPECT_TRUE(log.Contains("Texture is not readable."));
}

TEST_F(Texture2DTest, PixelsRoundTripAndApplyDropsDataOfUnreadable)
{
    Texture2D* texture = NewTexture(2, 2, kTexFormatARGB32, false);
    texture->SetPixel(0, 1, 0, ColorRGBAf(1, 0, 0, 1));
    const ColorRGBAf red = texture->GetPixel(0, 1, 0);
    EXPECT_FLOAT_EQ(1.0f, red.r);
    EXPECT_FLOAT_EQ(0.0f, red.g);
    ColorRGBAByte out[4];
    ASSERT_TRUE(texture->GetPixels32(0, out));
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 255), out[1]);
    texture->Apply(false, true);
    EXPECT_EQ(1u, m_Device.uploads.size());
    EXPECT_EQ(nullptr, texture->GetRawImageData());
    EXPECT_TRUE(texture->IsUnreloadable());
    // Unreloadable: a reload neither drops nor re-reads it.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(m_Device.deleted.empty());
}

// A DXT level reads through the S3TC decoder and ETC1 through the ETC2 one; a format no decoder
// takes reads as opaque white and reports it instead of handing out scratch memory.
TEST_F(Texture2DTest, GetPixels32OfCompressedLevels)
{
    Texture2D* dxt = NewTexture(4, 4, kTexFormatDXT1, false);
    uint8_t* block = dxt->GetRawImageData();
    // Both end colours pure red (RGB565 0xF800), every index 0.
    const uint8_t redBlock[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::memcpy(block, redBlock, 8);
    ColorRGBAByte pixels[16];
    ASSERT_TRUE(dxt->GetPixels32(0, pixels));
    for (const ColorRGBAByte& p : pixels)
        EXPECT_EQ(ColorRGBAByte(255, 0, 0, 255), p);

    // ETC1 data is ETC2 RGB8 data: the texture reads it as the device's fallback decodes it.
    Texture2D* etc1 = NewTexture(4, 4, kTexFormatETC1_RGB, false);
    PutBigEndian64(etc1->GetRawImageData(), MakeDifferentialBlock(false));
    ColorRGBAByte expected[16];
    ASSERT_TRUE(DecompressCompressedImage(kTexFormatETC2_RGB8, 4, 4, etc1->GetRawImageData(), 4, 4,
                                          reinterpret_cast<uint8_t*>(expected)));
    {
        LogCapture log;
        ASSERT_TRUE(etc1->GetPixels32(0, pixels)) << log.Text();
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], pixels[i]) << i;

    Texture2D* atc = NewTexture(4, 4, kTexFormatATC_RGB, false);
    for (ColorRGBAByte& p : pixels)
        p = ColorRGBAByte(0x5A, 0x5A, 0x5A, 0x5A);
    LogCapture log;
    EXPECT_FALSE(atc->GetPixels32(0, pixels));
    EXPECT_TRUE(log.Contains("Unsupported texture format"));
    for (const ColorRGBAByte& p : pixels)
        EXPECT_EQ(ColorRGBAByte(255, 255, 255, 255), p);
}

// The single-pixel reads of a DXT texture decode its blocks as GetPixels does, in both images of
// a two-image texture; a format without a decoder is reported, not read as silent white.
TEST_F(Texture2DTest, SinglePixelReadsOfCompressedTexturesDecode)
{
    Texture2D* dxt = NewTexture();
    ASSERT_TRUE(dxt->InitTexture(8, 4, kTexFormatDXT1, 0, 2, 0));
    // Image 0: a red block then a blue one; image 1: green. RGB565 ends, every index 0.
    const uint8_t red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    const uint8_t blue[8] = {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    const uint8_t green[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    std::memcpy(dxt->GetRawImageData(0), red, 8);
    std::memcpy(dxt->GetRawImageData(0) + 8, blue, 8);
    std::memcpy(dxt->GetRawImageData(1), green, 8);
    std::memcpy(dxt->GetRawImageData(1) + 8, green, 8);

    LogCapture log;
    ColorRGBAf rect[8 * 4];
    ASSERT_TRUE(dxt->GetPixels(0, 0, 8, 4, 0, rect, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(rect[y * 8 + x], dxt->GetPixel(0, x, y)) << x << ", " << y;
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), dxt->GetPixel(0, 1, 2));
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), dxt->GetPixel(0, 6, 1));
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), dxt->GetPixel(1, 6, 1));
    // Inside one block the bilinear sample is that block's colour; across the edge, the mean.
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), dxt->GetPixelBilinear(0, 1.0f / 8, 0.5f));
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), dxt->GetPixelBilinear(1, 5.0f / 8, 0.25f));
    const ColorRGBAf edge = dxt->GetPixelBilinear(0, 3.5f / 8, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, edge.r);
    EXPECT_FLOAT_EQ(0.5f, edge.b);
    EXPECT_TRUE(log.Text().empty()) << log.Text();

    Texture2D* atc = NewTexture(4, 4, kTexFormatATC_RGB, false);
    for (int mode = 0; mode < 2; ++mode)
    {
        LogCapture refused;
        const ColorRGBAf c = mode == 0 ? atc->GetPixel(0, 1, 1) : atc->GetPixelBilinear(0, 0.5f, 0.5f);
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), c);
        EXPECT_TRUE(refused.Contains("Unsupported texture format")) << mode;
    }
}

TEST_F(Texture2DTest, ReadCheckImageSizeAgainstTheLayout)
{
    Texture2D* source = NewTexture(4, 4, kTexFormatRGBA32, false);
    std::memset(source->GetRawImageData(), 7, 64);
    source->SetName("source");
    DynamicArray<uint8_t> bytes;
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    struct Case
    {
        const char* name;
        size_t offset; // byte of m_CompleteImageSize's low byte after the name
        uint8_t value;
        bool accepted;
    };
    // Name "source": 4-byte length, 6 bytes, 2 bytes of alignment; then width, height, size.
    const size_t sizeOffset = 4 + 8 + 4 + 4;
    // The image count (1) and the dimension (2, 1 in older builds) follow the flags.
    const uint8_t countAndDimension[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    const uint8_t* found = std::search(bytes.Data() + sizeOffset, bytes.Data() + bytes.Size(),
                                       countAndDimension, countAndDimension + 8);
    ASSERT_NE(bytes.Data() + bytes.Size(), found);
    const size_t dimensionOffset = size_t(found - bytes.Data()) + 4;
    const Case cases[] = {{"intact", sizeOffset, 64, true},
                          {"larger", sizeOffset, 128, false},
                          {"smaller", sizeOffset, 16, false},
                          {"wider", 12, 8, false},
                          {"an older build's dimension", dimensionOffset, 1, true},
                          {"no dimension", dimensionOffset, 0, false},
                          {"a cubemap's dimension", dimensionOffset, 4, false}};
    for (const Case& c : cases)
    {
        DynamicArray<uint8_t> changed = bytes;
        changed[c.offset] = c.value;
        Texture2D* copy = NewTexture();
        LogCapture log;
        MemoryCacheReader cacher(changed);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, changed.Size());
        copy->TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
        EXPECT_EQ(c.accepted, copy->GetRawImageData() != nullptr) << c.name;
        EXPECT_EQ(c.accepted, !log.Contains("does not match")) << c.name;
        if (c.accepted)
            EXPECT_EQ(0, std::memcmp(copy->GetRawImageData(), source->GetRawImageData(), 64));
        else
            EXPECT_EQ(0, copy->GetDataWidth());
        // Refused, it is an empty texture of its own kind, which materials take without a word.
        EXPECT_EQ(c.accepted && c.value == 1 ? 1 : kTextureDimension2D, copy->GetDimension()) << c.name;
    }
}

// A texture with no image at all (as a record of only a name writes it) may carry no dimension: it
// reads as an empty 2D texture, without a word.
TEST_F(Texture2DTest, AnImagelessTextureOfNoDimensionReadsAsAnEmpty2DTexture)
{
    Texture2D* source = NewTexture();
    source->SetName("empty");
    DynamicArray<uint8_t> bytes;
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    Texture2D* copy = NewTexture();
    LogCapture log;
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    copy->TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
    EXPECT_EQ("", log.Text());
    EXPECT_EQ(kTextureDimension2D, copy->GetDimension());
    EXPECT_EQ(0, copy->GetDataWidth());
}

TEST_F(Texture2DTest, KeptPreviousDataIsOwnedUntilReleased)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    const uint8_t* old = texture->GetRawImageData();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateKeepPrevious, 1, 0));
    EXPECT_NE(old, texture->GetRawImageData());
    // Freed with the texture or on release; the leak checker of the sanitizer build sees the rest.
    texture->ReleasePreviousImageData();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateKeepPrevious, 1, 0));
}

TEST_F(Texture2DTest, DestroyedTextureLeavesThePendingUploadList)
{
    Texture2D* kept = NewTexture(64, 64, kTexFormatRGBA32, false);
    Texture2D* destroyed = NewTexture(64, 64, kTexFormatRGBA32, false);
    kept->OnLoadedOnLoaderThread();
    destroyed->OnLoadedOnLoaderThread();
    Forget(destroyed);
    DeleteObject(destroyed);
    UploadPendingTextures();
    ASSERT_EQ(1u, m_Device.uploads.size());
    EXPECT_EQ(int(kept->GetTextureID()), m_Device.uploads[0].textureID);
    EXPECT_FALSE(DidLastPendingUploadHoldLock());

    // 600 KiB of textures hold the list while they upload.
    Texture2D* big = NewTexture(400, 384, kTexFormatRGBA32, false);
    big->OnLoadedOnLoaderThread();
    UploadPendingTextures();
    EXPECT_TRUE(DidLastPendingUploadHoldLock());
}
} // namespace

namespace
{
// A start-up without graphics loads scenes with textures: their upload waits for a device.
TEST_F(Texture2DTest, UploadWithoutADeviceDoesNothing)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    SetGfxDevice(nullptr);
    texture->UploadTexture(true);
    // Settings changed before graphics start wait for the upload too.
    const int wrap = 1 - texture->GetWrapMode();
    texture->SetWrapMode(wrap);
    texture->SetColorSpace(1 - texture->GetStoredColorSpace());
    SetGfxDevice(&m_Device);
    EXPECT_EQ(wrap, texture->GetWrapMode());
}
} // namespace
