// Atlas packing: placement, growth, downscaling and the atlas format.
#include "Runtime/textures/TextureAtlas.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// Packs small textures into an atlas and checks where each one lands, how far the atlas grows and
// which pixel format it takes. The tests create inputs and atlas through the TextureTest fixture,
// hand both to PackTextures and read back the rectangles it fills in, one per input and in input
// order. Rectangles are fractions of the atlas size, so they depend on its final width and height:
// multiplied by those they give texels. The later tests cover a pack that fails, an atlas that
// gives up its pixels and an atlas that is also an input.
class AtlasTest : public TextureTest
{
protected:
    void ExpectRect(const Rectf& expected, const Rectf& actual)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x);
        EXPECT_FLOAT_EQ(expected.y, actual.y);
        EXPECT_FLOAT_EQ(expected.width, actual.width);
        EXPECT_FLOAT_EQ(expected.height, actual.height);
    }
};

TEST_F(AtlasTest, TwoSquaresSideBySideAndWithPadding)
{
    Texture2D* inputs[2] = {NewTexture(64, 64, kTexFormatARGB32, false),
                            NewTexture(64, 64, kTexFormatARGB32, false)};
    Texture2D* atlas = NewTexture();
    Rectf rects[2];
    // Two 64-texel squares fill a 128 × 64 atlas exactly, so each rectangle is half the width and
    // the full height.
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, false, false));
    EXPECT_EQ(128, atlas->GetDataWidth());
    EXPECT_EQ(64, atlas->GetDataHeight());
    ExpectRect(Rectf(0, 0, 0.5f, 1), rects[0]);
    ExpectRect(Rectf(0.5f, 0, 0.5f, 1), rects[1]);

    // With padding 2 a square needs 66 texels. Two side by side would take 132, more than 128, so
    // they are stacked; 132 rows then round up to the next power of two, 256. The second starts at
    // row 66, and both rectangles still measure 64 texels: padding is not part of them.
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 2, false, false));
    EXPECT_EQ(128, atlas->GetDataWidth());
    EXPECT_EQ(256, atlas->GetDataHeight());
    ExpectRect(Rectf(0, 0, 0.5f, 0.25f), rects[0]);
    ExpectRect(Rectf(0, 66.0f / 256, 0.5f, 0.25f), rects[1]);
}

TEST_F(AtlasTest, RepeatsShareAPlaceAndNullsTakeNone)
{
    Texture2D* a = NewTexture(16, 16, kTexFormatARGB32, false);
    Texture2D* inputs[4] = {a, nullptr, a, a};
    Texture2D* atlas = NewTexture();
    Rectf rects[4];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 4, inputs, rects, 0, false, false));
    // A null input keeps its index in the output and gets an all-zero rectangle, so the results
    // after it do not shift.
    ExpectRect(Rectf(0, 0, 0, 0), rects[1]);
    ExpectRect(rects[0], rects[2]);
    ExpectRect(rects[0], rects[3]);
    EXPECT_EQ(16, atlas->GetDataWidth());
}

TEST_F(AtlasTest, OversizedInputIsHalvedAndMakesTheAtlasUncompressed)
{
    Texture2D* inputs[1] = {NewTexture(300, 100, kTexFormatDXT1, false)};
    Texture2D* atlas = NewTexture();
    Rectf rects[1];
    ASSERT_TRUE(PackTextures(*atlas, 128, 1, inputs, rects, 0, false, false));
    EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
    // The sides are halved separately until they fit 128: 300 goes to 150 and then 75, while 100
    // already fits and stays. The expected values divide by the real atlas size, so the test does
    // not fix that size.
    EXPECT_FLOAT_EQ(75.0f / atlas->GetDataWidth(), rects[0].width);
    EXPECT_FLOAT_EQ(100.0f / atlas->GetDataHeight(), rects[0].height);
}

TEST_F(AtlasTest, AtlasFormatFollowsTheInputs)
{
    struct Case
    {
        std::vector<int> formats;
        int expected;
    };
    // DXT1 alone stays DXT1, and a single DXT5 input lifts the atlas to DXT5. DXT3 or an
    // uncompressed input among them makes it ARGB32.
    const Case cases[] = {
        {{kTexFormatDXT1, kTexFormatDXT1, kTexFormatDXT1, kTexFormatDXT1}, kTexFormatDXT1},
        {{kTexFormatDXT1, kTexFormatDXT1, kTexFormatDXT1, kTexFormatDXT1, kTexFormatDXT5}, kTexFormatDXT5},
        {{kTexFormatDXT1, kTexFormatDXT3}, kTexFormatARGB32},
        {{kTexFormatDXT1, kTexFormatRGBA32}, kTexFormatARGB32},
    };
    for (const Case& c : cases)
    {
        std::vector<Texture2D*> inputs;
        for (int format : c.formats)
            inputs.push_back(NewTexture(16, 16, format, false));
        Texture2D* atlas = NewTexture();
        std::vector<Rectf> rects(inputs.size());
        ASSERT_TRUE(
            PackTextures(*atlas, 2048, int(inputs.size()), inputs.data(), rects.data(), 0, false, false));
        EXPECT_EQ(c.expected, atlas->GetTextureFormat()) << c.formats.size();
    }
}

TEST_F(AtlasTest, DXT1BlocksExpandIntoADXT5Atlas)
{
    Texture2D* dxt1 = NewTexture(4, 4, kTexFormatDXT1, false);
    // Both end colours are 0xF800, stored low byte first, which is pure red in 5:6:5; the zero
    // index bytes select the first one for all 16 texels.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::memcpy(dxt1->GetRawImageData(), block, 8);
    Texture2D* dxt5 = NewTexture(4, 4, kTexFormatDXT5, false);
    Texture2D* inputs[2] = {dxt1, dxt5};
    Texture2D* atlas = NewTexture();
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, false, false));
    ASSERT_EQ(kTexFormatDXT5, atlas->GetTextureFormat());
    // A DXT5 block covers 4 texels and takes 16 bytes, so the texel column divided by 4 and
    // multiplied by 16 is the byte offset within the first block row.
    const int column = int(rects[0].x * atlas->GetDataWidth()) / 4;
    const uint8_t* placed = atlas->GetRawImageData() + column * 16;
    // The first 8 bytes of a DXT5 block hold alpha. All 0xFF means both ends are 255 and every
    // index is 7, which reads as opaque. The colour half behind it must be the DXT1 block
    // unchanged.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0xFF, placed[i]);
    EXPECT_EQ(0, std::memcmp(block, placed + 8, 8));
}

TEST_F(AtlasTest, TooManySmallInputsFailAfterTheDownscales)
{
    std::vector<Texture2D*> inputs;
    for (int i = 0; i < 5; ++i)
        inputs.push_back(NewTexture(4, 4, kTexFormatARGB32, false));
    Texture2D* atlas = NewTexture(2, 2, kTexFormatARGB32, false);
    std::vector<Rectf> rects(inputs.size());
    // An 8 × 8 atlas has room for four 4 × 4 squares, not five. The failed call must leave the
    // atlas at its own width of 2.
    EXPECT_FALSE(PackTextures(*atlas, 8, int(inputs.size()), inputs.data(), rects.data(), 0, false, false));
    EXPECT_EQ(2, atlas->GetDataWidth());
}

// Made unreadable, the atlas keeps its device copy through reloads instead of looking for a file.
TEST_F(AtlasTest, UnreadableAtlasIsUnreloadable)
{
    Texture2D* inputs[1] = {NewTexture(8, 8, kTexFormatARGB32, false)};
    Texture2D* atlas = NewTexture();
    Rectf rects[1];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 1, inputs, rects, 0, true, true));
    EXPECT_EQ(1u, m_Device.uploads.size());
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_TRUE(atlas->IsUnreloadable());
    EXPECT_EQ(nullptr, atlas->GetRawImageData());
    // The reload must neither send the atlas again nor delete its texture: with the pixels gone
    // there is nothing left to rebuild it from.
    Texture::ReloadAll(true, true, false);
    int atlasUploads = 0;
    for (const UploadRecord& upload : m_Device.uploads)
        atlasUploads += upload.textureID == int(atlas->GetTextureID());
    EXPECT_EQ(1, atlasUploads);
    for (int id : m_Device.deleted)
        EXPECT_NE(int(atlas->GetTextureID()), id);
}

// An atlas may be one of its own inputs: without upload its old pixels stay until the copy is done.
TEST_F(AtlasTest, AtlasAmongItsInputsWithoutUpload)
{
    Texture2D* atlas = NewTexture(8, 8, kTexFormatARGB32, false);
    atlas->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    Texture2D* other = NewTexture(8, 8, kTexFormatARGB32, false);
    Texture2D* inputs[2] = {atlas, other};
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, inputs, rects, 0, false, false));
    // The old 8-texel atlas and the other input sit side by side, 8 + 8 = 16.
    EXPECT_EQ(16, atlas->GetDataWidth());
}
} // namespace
