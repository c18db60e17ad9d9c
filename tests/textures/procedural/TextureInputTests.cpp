// Image inputs of procedural materials: the formats the kit may ask for, the 16-bit copies, the
// fills for a missing or unreadable texture, and an image input carried through a generation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "tests/core/log/LogCapture.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// Sends image requests through ApplyTextureInput and checks what lands in the record of input 0:
// the image, its 16-bit copy and the answer written back into the description. The package text
// declares one image input, numbered 1, and one output that refers to it by that number. The
// fixture opens this package before each test. Two tests call Request directly, while the last
// goes through a rebuild and reads the output's bytes. A texture is chosen by storing its instance
// ID in the input's value, which has to happen before the request or rebuild that should see it.
const char kImagePackage[] = "VPKG 1\n"
                             "graph Decal\n"
                             "input 1 picture 5 0 0\n"
                             "output 2 copy 0 0 2 2 image 1\n"
                             "end\n";

class ProceduralTextureInputTest : public ProceduralPackageTest
{
protected:
    void SetUp() override
    {
        ProceduralPackageTest::SetUp();
        // The length leaves out the literal's terminating null, so only the package text is
        // counted.
        OpenPackage("decal", kImagePackage, sizeof(kImagePackage) - 1, "Decal", "decal");
    }
    // Returns the description after the call, because ApplyTextureInput writes its answer into the
    // struct that carried the request. The struct starts zeroed, so a non-zero width or height in
    // the answer was put there by the call.
    SubstanceTextureInputDesc Request(int width, int height, int format)
    {
        SubstanceTextureInputDesc description = {};
        description.requestedWidth = uint32_t(width);
        description.requestedHeight = uint32_t(height);
        description.requestedFormat = uint8_t(format);
        description.requestedExtra = 7;
        m_Material->ApplyTextureInput(0, description);
        return description;
    }
    // One flat opaque colour makes all four pixels equal, so a check can look at the first pixel
    // alone, whatever the row order.
    Texture2D* Gray(uint8_t value)
    {
        Texture2D* texture = NewTexture(2, 2, kTexFormatRGBA32, false);
        ColorRGBAByte colors[4];
        for (ColorRGBAByte& c : colors)
        {
            c.r = c.g = c.b = value;
            c.a = 255;
        }
        texture->SetPixels32(0, colors, 4);
        return texture;
    }
};

TEST_F(ProceduralTextureInputTest, RequestedFormatsGetTheirImageAndSixteenBitCopy)
{
    struct Case
    {
        int format;
        size_t buffer16Values; // 16-bit values, for a 4×2 request
        bool imageStorage;
    };
    // At 4×2, format 16 needs four values a pixel, 4 * 2 * 4 = 32, and format 24 needs three, 4 *
    // 2 * 3 = 24; the other rows expect an empty 16-bit buffer. The last three rows expect a
    // record whose image is not valid, yet the same echoed size and format.
    const Case cases[] = {{0, 0, true},          {8, 0, true},  {12, 0, true}, {16, 4 * 2 * 4, true},
                          {24, 4 * 2 * 3, true}, {1, 0, false}, {9, 0, false}, {17, 0, false}};
    for (const Case& c : cases)
    {
        SubstanceTextureInputDesc answer = Request(4, 2, c.format);
        TextureInputRecord* record = m_Material->GetTextureInputRecord(0);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.buffer16Values, record->buffer16.size()) << c.format;
        EXPECT_EQ(c.imageStorage, record->image->IsValid()) << c.format;
        EXPECT_EQ(4, answer.width);
        EXPECT_EQ(2, answer.height);
        EXPECT_EQ(c.format, answer.format);
        // The 7 that Request puts in requestedExtra comes back in byte10, also in the rows without
        // image storage.
        EXPECT_EQ(7, answer.byte10);
    }
    LogCapture log;
    Request(4, 2, 5);
    EXPECT_TRUE(log.Contains("Failed to push Substance texture input : unsupported format"));
    Request(1 << 20, 2, 0);
    EXPECT_TRUE(log.Contains("Failed to push Substance texture input"));
}

TEST_F(ProceduralTextureInputTest, FillsForMissingUnreadableAndRealTextures)
{
    // Without a texture: transparent black.
    Request(2, 2, 0);
    const uint8_t* pixels = m_Material->GetTextureInputRecord(0)->image->GetImageData();
    // 2×2 pixels of four bytes each make the 16 bytes read here.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0, pixels[i]);

    // A texture that cannot be read gives opaque red and says why and what to do: without pixels
    // in memory a reimport, with pixels in a format nothing here decodes a switch to raw.
    const struct
    {
        Texture2D* texture;
        const char* why;
        // Text belonging to the other cause; its absence shows that the two causes are told apart.
        const char* notSaid;
    } unreadable[] = {
        {NewTexture(), "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
         "undecompressable"},
        {NewTexture(4, 4, kTexFormatASTC_4X4, false),
         "ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it "
         "to "
         "RAW, then reimport the material",
         "not in RAM"},
        {NewTexture(4, 4, kTexFormatATC_RGBA, false),
         "ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it "
         "to "
         "RAW, then reimport the material",
         "not in RAM"},
    };
    for (const auto& c : unreadable)
    {
        SCOPED_TRACE(c.why);
        m_Material->GetInputs()[0].value.texture = c.texture->GetInstanceID();
        {
            // A fresh capture for each row: the first row logs "not in RAM", which the later rows
            // forbid, so a shared capture would fail them.
            LogCapture log;
            Request(2, 2, 0);
            EXPECT_TRUE(log.Contains("Incorrect ProceduralMaterial input"));
            EXPECT_TRUE(log.Contains(c.why)) << log.Text();
            EXPECT_FALSE(log.Contains(c.notSaid));
        }
        // Looked up again after the request, so the check does not depend on the earlier pointer
        // having survived it.
        pixels = m_Material->GetTextureInputRecord(0)->image->GetImageData();
        EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(pixels, pixels + 4));
    }

    // Byte 200 becomes 51400 in the 16-bit copy.
    m_Material->GetInputs()[0].value.texture = Gray(200)->GetInstanceID();
    Request(2, 2, 24);
    const std::vector<uint16_t>& wide = m_Material->GetTextureInputRecord(0)->buffer16;
    ASSERT_EQ(12u, wide.size());
    // 51400 is 200 * 257, the same byte in both halves of the 16-bit value.
    EXPECT_EQ(51400, wide[0]);
}

TEST_F(ProceduralTextureInputTest, ImageInputReachesTheGeneratedOutput)
{
    m_Material->GetInputs()[0].value.texture = Gray(90)->GetInstanceID();
    m_Material->SetReadable(true);
    m_Material->RebuildTexturesImmediately();
    GetSubstanceSystem()->Update(0);
    ProceduralTexture* copy = m_Material->GetTextures()[0];
    ASSERT_EQ(kProceduralTextureGenerated, copy->GetState());
    // Four bytes must exist before begin() + 4 is formed below; a shorter buffer ends the test
    // here.
    ASSERT_LE(4u, copy->GetBakedData().size());
    EXPECT_EQ((std::vector<uint8_t>{90, 90, 90, 255}),
              std::vector<uint8_t>(copy->GetBakedData().begin(), copy->GetBakedData().begin() + 4));
}
} // namespace
