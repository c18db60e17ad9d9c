// Texture3D and SparseTexture: volume sizes and their limits, the whole-level pixel access, the
// upload on devices without volumes, the serialized size checks and the sparse refusals.
#include <cstring>
#include <string>

#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/textures/Texture3D.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLTestContext.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
class Texture3DTest : public TextureTest
{
};

// The levels take 16384, 2048, 256, 32 and 4 bytes, 18724 together. GetDataSize leaves out the
// spare pixel, so offset 18724 + 3 is the last byte of that pixel.
TEST_F(Texture3DTest, MipChainOfSixteenCubedHoldsEveryLevelAndASparePixel)
{
    Texture3D* texture = NewObject<Texture3D>();
    ASSERT_TRUE(texture->InitTexture(16, 16, 16, kTexFormatRGBA32, true));
    EXPECT_EQ(16 * 16 * 16 * 4 + 8 * 8 * 8 * 4 + 4 * 4 * 4 * 4 + 2 * 2 * 2 * 4 + 4, texture->GetDataSize());
    EXPECT_EQ(18724, texture->GetDataSize());
    EXPECT_EQ(5, texture->CountMipmaps());
    // The spare pixel after the chain is allocated and filled like the rest.
    EXPECT_EQ(0xCD, texture->GetImageData()[18724 + 3]);
    EXPECT_FLOAT_EQ(1.0f / 16, texture->GetTexelSizeX());
}

TEST_F(Texture3DTest, InitTextureRefusals)
{
    struct Case
    {
        int width, height, depth, format;
        const char* message;
    };
    // The rows fail for different reasons: a depth of 3, a block-compressed format, a side above
    // 1024, and two volumes whose sides pass on their own but whose total does not. 1024 x 1024 x
    // 512 at 4 bytes is 2^31, one more than a signed 32-bit size can hold.
    const Case cases[] = {
        {16, 16, 3, kTexFormatRGBA32, "Texture3D has non-power of two size"},
        {16, 16, 16, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {2048, 16, 16, kTexFormatRGBA32, "Texture3D has out of range width / height / depth"},
        // 2^31 and 2^32 bytes: accepted by the per-axis limit, they wrapped in 32 bits and the
        // level writes ran past a small block.
        {1024, 1024, 512, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        {1024, 1024, 1024, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.depth);
        Texture3D* texture = NewObject<Texture3D>();
        // A valid 4 x 4 x 4 Alpha8 volume comes first, 64 bytes at one byte a pixel, so the checks
        // after the refusal can see whether the old state survived.
        ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatAlpha8, false));
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // The texture keeps what it had.
        EXPECT_EQ(4, texture->GetDepth());
        EXPECT_EQ(64, texture->GetDataSize());
    }
    // The size is computed in 64 bits and comes back whole. In 32 bits 2^32 would wrap to 0 and
    // look like a tiny volume.
    EXPECT_EQ(int64_t(1) << 32, Texture3D::ComputeChainByteSize(1024, 1024, 1024, kTexFormatARGB32, false));
}

TEST_F(Texture3DTest, WholeLevelPixelsAndTheirChecks)
{
    Texture3D* texture = NewObject<Texture3D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, 8, kTexFormatRGBA32, true));
    // Level 1 of an 8 x 8 x 8 volume is 4 x 4 x 4, hence 64 colors; level 0 has 512. SetPixels
    // takes the count, while GetPixels takes just a pointer, so the caller must provide room for
    // the whole level.
    std::vector<ColorRGBAf> level1(64, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    texture->SetPixels(int(level1.size()), level1.data(), 1);
    std::vector<ColorRGBAf> read(64);
    ASSERT_TRUE(texture->GetPixels(read.data(), 1));
    for (const ColorRGBAf& color : read)
        ASSERT_FLOAT_EQ(1.0f, color.g);
    // Level 0 is untouched by the level-1 write.
    std::vector<ColorRGBAf> level0(512);
    ASSERT_TRUE(texture->GetPixels(level0.data(), 0));
    // New image data is filled with 0xCD, which reads as about 0.80, so a green of exactly 1 here
    // could only come from the level-1 write.
    EXPECT_NE(1.0f, level0.back().g);

    LogCapture log;
    // Sides of 8, 4, 2 and 1 give levels 0 to 3, so 4 is the first invalid one.
    EXPECT_FALSE(texture->GetPixels(read.data(), 4));
    EXPECT_TRUE(log.Contains("Invalid mip level"));
    Texture3D* empty = NewObject<Texture3D>();
    EXPECT_FALSE(empty->GetPixels(read.data(), 0));
    EXPECT_TRUE(log.Contains("Texture has no data"));
}

TEST_F(Texture3DTest, WithoutVolumeSupportTheUploadFailsAndTheDataStays)
{
    // Creating the volume does not depend on this flag; only the upload does. Because the failed
    // upload keeps the pixels, the same object can go up once the flag is on, with 4 * 4 * 4 * 4 =
    // 256 bytes.
    gGraphicsCaps.has3DTexture = false;
    Texture3D* texture = NewObject<Texture3D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    EXPECT_FALSE(texture->UploadTexture(true));
    EXPECT_NE(nullptr, texture->GetImageData());
    EXPECT_TRUE(m_Device.volumeUploads.empty());

    gGraphicsCaps.has3DTexture = true;
    EXPECT_TRUE(texture->UploadTexture(false));
    ASSERT_EQ(1u, m_Device.volumeUploads.size());
    EXPECT_EQ(256, m_Device.volumeUploads[0].second);
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
}

TEST_F(Texture3DTest, ReadingRefusesSizesThatDoNotMatchTheVolume)
{
    Texture3D* source = NewObject<Texture3D>();
    ASSERT_TRUE(source->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    DynamicArray<uint8_t> bytes;
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    // Each refusal says what is wrong: a size or a format of its own words, else the bytes.
    struct Case
    {
        const char* name;
        size_t offset; // after the empty name (4 bytes): width 4, height 8, depth 12, format 16
        int32_t value;
        const char* reason; // null: accepted
    };
    // The first row writes the depth of 4 over itself, which proves that the patching alone causes
    // no refusal. A depth of 8 is a legal size, but it calls for 512 bytes where 256 are stored,
    // so the data check has to catch it. 2048 is the first power of two above the limit.
    const Case cases[] = {
        {"intact", 12, 4, nullptr},
        {"deeper", 12, 8, "has image data that does not match its size and format"},
        {"not a power of two", 4, 3, "is 3 x 4 x 4, where this player reads powers of two up to 1024 a side"},
        {"a hair past the largest side", 4, 2048,
         "is 2048 x 4 x 4, where this player reads powers of two up to 1024 a side"},
        {"compressed format", 16, 10, "has a format a volume cannot hold (10)"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case patches a fresh copy, so one changed field never carries over into the next
        // case.
        DynamicArray<uint8_t> changed = bytes;
        // memcpy puts the four bytes at any offset of the byte array, with no demands on
        // alignment.
        std::memcpy(&changed[c.offset], &c.value, sizeof(c.value));
        Texture3D* copy = NewObject<Texture3D>();
        LogCapture log;
        MemoryCacheReader cacher(changed);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, changed.Size());
        copy->TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
        const bool accepted = c.reason == nullptr;
        EXPECT_EQ(accepted, copy->GetImageData() != nullptr);
        // Counting the lines makes sure that one fault is reported once. A width of 3 also
        // disagrees with the stored bytes, 192 against 256, yet only the size message may appear.
        size_t refusals = 0;
        for (const ConsoleLine& line : log.Lines())
            refusals += line.text.find("the data is dropped") != std::string::npos ? 1 : 0;
        EXPECT_EQ(accepted ? 0U : 1U, refusals) << log.Text();
        if (!accepted)
        {
            EXPECT_TRUE(log.Contains(std::string("Texture3D '' in the file 'MemoryStream' ") + c.reason +
                                     "; the data is dropped"))
                << log.Text();
        }
        // A refused volume reports no bytes at all, so its size never describes data that was
        // dropped.
        EXPECT_EQ(accepted ? 256 : 0, copy->GetDataSize());
    }
}

TEST_F(Texture3DTest, SparseTexturesAreRefusedHereAndTileCallsStaySilent)
{
    SparseTexture* texture = NewObject<SparseTexture>();
    LogCapture log;
    EXPECT_FALSE(texture->Create(256, 256, kTexFormatRGBA32, -1, false));
    EXPECT_TRUE(log.Contains("Sparse textures are not supported"));
    EXPECT_FALSE(texture->IsCreated());
    // Format 99 draws its own message although this device has just refused a valid format as
    // well.
    EXPECT_FALSE(texture->Create(256, 256, 99, -1, false));
    EXPECT_TRUE(log.Contains("Invalid texture format for SparseTexture"));
    // The log already holds the two refusals, so silence is measured by its length staying the
    // same. The tile call gets a null pointer on a texture that was never created.
    const size_t before = log.Text().size();
    texture->UpdateTileRaw(0, 0, 0, nullptr, 0);
    EXPECT_EQ(before, log.Text().size());
}

TEST_F(Texture3DTest, SparseTextureOnADeviceThatHasThem)
{
    // Sparse textures need both a size limit above zero and a supported format; this test turns on
    // the two before calling Create.
    gGraphicsCaps.maxSparseTextureSize = 16384;
    gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA32] = true;
    SparseTexture* full = NewObject<SparseTexture>();
    ASSERT_TRUE(full->Create(256, 64, kTexFormatRGBA32, -1, false));
    // A mip count of -1 asks for the full chain, which follows the longer side: 256 down to 1 is
    // nine levels, where 64 alone would give seven. The 0 passed below gives a single level.
    EXPECT_EQ(9, full->CountMipmaps());
    SparseTexture* one = NewObject<SparseTexture>();
    ASSERT_TRUE(one->Create(256, 64, kTexFormatRGBA32, 0, true));
    EXPECT_EQ(1, one->CountMipmaps());
    // The device tiles are 1 × 1, so 256 tiles across.
    LogCapture log;
    // Valid X indices run from 0 to 255, so 256 is the first one outside. The index is reported
    // even though the data is null too.
    one->UpdateTileRaw(256, 0, 0, nullptr, 0);
    EXPECT_TRUE(log.Contains("Invalid tile X index for sparse texture tile upload"));
    const uint8_t texel[4] = {1, 2, 3, 4};
    // One RGBA32 texel takes 4 bytes and the call offers 2, so the size passed is what counts, not
    // the array behind the pointer.
    one->UpdateTileRaw(0, 0, 0, texel, 2);
    EXPECT_TRUE(log.Contains("Not enough data passed for sparse texture tile upload"));
}

// The ES 2.0 device takes no volume textures; the ES 3.0 device reports them in its capabilities.
class Texture3DGLTest : public GLESDeviceTest
{
};

TEST_P(Texture3DGLTest, UploadFollowsTheDevicesVolumeSupport)
{
    // Registration has to come before CreateByClassID, which makes the object from its class id.
    EnsureTextureClassesRegistered();
    EXPECT_EQ(IsES3(), gGraphicsCaps.has3DTexture);
    Texture3D* texture = static_cast<Texture3D*>(Object::CreateByClassID(Texture3D::GetClassIDStatic()));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    // On ES 2.0 the upload returns false and the texture stays marked as not uploaded; on ES 3.0
    // both are true. The pixels remain in memory either way.
    EXPECT_EQ(IsES3(), texture->UploadTexture(true));
    EXPECT_EQ(IsES3(), texture->IsUploaded());
    EXPECT_NE(nullptr, texture->GetImageData());
    DeleteObject(texture);
}

INSTANTIATE_TEST_SUITE_P(Levels, Texture3DGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
