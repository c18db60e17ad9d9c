// The generated built-in textures: their texels, the device slots they fill, the default ids by
// dimension and what changes without volume textures.
#include <cstring>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/Texture3D.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// Creates the built-in textures on a recording device and checks their bytes, their ids and the
// shader parameter slots that point at them. The textures are global state: CreateBuiltinTextures
// makes them once and keeps them until DestroyBuiltinTextures. It looks at gGraphicsCaps while
// creating, so a test has to set the capabilities first, and destroy the old set before it creates
// another under different ones. Pointers and ids taken before a destroy must be fetched again
// afterwards.
class BuiltinTextureTest : public TextureTest
{
protected:
    // The capabilities are written after the base set-up, so nothing it does can overwrite them.
    void SetUp() override
    {
        TextureTest::SetUp();
        gGraphicsCaps.supportsTextureFormat[kTexFormatLuminanceAlpha16] = true;
        gGraphicsCaps.has3DTexture = true;
    }
    // The textures would outlive the test and the next CreateBuiltinTextures would keep them,
    // whatever its capabilities. They go before the base class takes down its own part.
    void TearDown() override
    {
        DestroyBuiltinTextures();
        TextureTest::TearDown();
    }
    // The level-0 bytes the device got for a texture.
    const UploadRecord* UploadOf(const Texture* texture) const
    {
        for (const UploadRecord& upload : m_Device.uploads)
            if (texture && upload.textureID == int(texture->GetTextureID()))
                return &upload;
        return nullptr;
    }
    // FNV-1a over the bytes in order: xor, then multiply, wrapping at 32 bits. Swapped bytes
    // change the result too, and an empty vector gives the start value.
    static uint32_t Checksum(const std::vector<uint8_t>& bytes)
    {
        uint32_t hash = 2166136261u;
        for (uint8_t byte : bytes)
            hash = (hash ^ byte) * 16777619u;
        return hash;
    }
};

TEST_F(BuiltinTextureTest, LightFalloffInBothFormats)
{
    CreateBuiltinTextures();
    Texture2D* falloff = Texture2D::GetLightFalloffTexture();
    ASSERT_NE(nullptr, falloff);
    EXPECT_EQ(kTexFormatLuminanceAlpha16, falloff->GetTextureFormat());
    const uint8_t* bytes = falloff->GetRawImageData();
    // A 16-bit texel is stored low byte first, so the bytes 7, 0 read as 7.
    auto texel16 = [&](int x) { return int(bytes[2 * x]) | (int(bytes[2 * x + 1]) << 8); };
    EXPECT_EQ(65535, texel16(0));
    EXPECT_EQ(7, texel16(1023));
    EXPECT_EQ(1, falloff->GetWrapMode());
    // The fade starts after texel 655.
    const float before = LightAttenuation(655.0f / 1024.0f);
    // 655/1024 is about 0.6396, where the plain curve gives 1 / 16.99, about 0.0589. One texel on,
    // at about 0.6406, the result must already lie below that curve, so the fade begins between
    // the two.
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * (655.0f / 1024.0f)), before);
    EXPECT_LT(LightAttenuation(656.0f / 1024.0f), 1.0f / (1.0f + 25.0f * (656.0f / 1024.0f)));
    DestroyBuiltinTextures();

    // The format is chosen at creation, so the switch sits between the destroy and the new create.
    gGraphicsCaps.supportsTextureFormat[kTexFormatLuminanceAlpha16] = false;
    CreateBuiltinTextures();
    falloff = Texture2D::GetLightFalloffTexture();
    ASSERT_NE(nullptr, falloff);
    EXPECT_EQ(kTexFormatAlpha8, falloff->GetTextureFormat());
    EXPECT_EQ(255, falloff->GetRawImageData()[0]);
    // The last 16-bit texel was 7 of 65535, far less than half a step in 8 bits, so here it is 0.
    EXPECT_EQ(0, falloff->GetRawImageData()[1023]);
}

TEST_F(BuiltinTextureTest, HaloRampAndRedTexels)
{
    CreateBuiltinTextures();
    Texture2D* halo = Texture2D::GetHaloFalloffTexture();
    ASSERT_NE(nullptr, halo);
    const uint8_t* texels = halo->GetRawImageData();
    // One byte per texel in rows of 64: the centre is full, the left edge and the corner are 0,
    // and x = 48, halfway to the right edge, is still lit.
    EXPECT_EQ(255, texels[32 * 64 + 32]);
    EXPECT_EQ(0, texels[32 * 64 + 0]);
    EXPECT_EQ(0, texels[0]);
    EXPECT_GT(texels[32 * 64 + 48], 0);

    Texture2D* ramp = GetBuiltinGrayscaleRampTexture();
    ASSERT_NE(nullptr, ramp);
    // Row 1, column 200, last of the four bytes: the value equals the column.
    EXPECT_EQ(200, ramp->GetRawImageData()[(256 + 200) * 4 + 3]);

    // Only the red texture has mips: three levels, all red with alpha 0.
    Texture2D* red = GetBuiltinRedTexture();
    ASSERT_NE(nullptr, red);
    EXPECT_EQ(3, red->GetMipmapCount());
    // The last of the three levels is a single texel, so one colour is enough room.
    ColorRGBAByte level2[1];
    ASSERT_TRUE(red->GetPixels32(2, level2));
    EXPECT_EQ(ColorRGBAByte(255, 0, 0, 0), level2[0]);
    EXPECT_EQ(1, Texture2D::GetWhiteTexture()->GetMipmapCount());
    EXPECT_EQ(13, red->GetHideFlags());
}

TEST_F(BuiltinTextureTest, RandomRotationHasTheSameBytesEveryTime)
{
    CreateBuiltinTextures();
    const Texture2D* rotation = static_cast<Texture2D*>(GetBuiltinRandomRotationTexture());
    ASSERT_NE(nullptr, rotation);
    // The 16 × 16 texels of 4 bytes are copied out, because the destroy below frees the memory
    // they came from.
    const std::vector<uint8_t> first(rotation->GetRawImageData(), rotation->GetRawImageData() + 16 * 16 * 4);
    DestroyBuiltinTextures();
    CreateBuiltinTextures();
    rotation = static_cast<Texture2D*>(GetBuiltinRandomRotationTexture());
    const std::vector<uint8_t> second(rotation->GetRawImageData(), rotation->GetRawImageData() + 16 * 16 * 4);
    EXPECT_EQ(first, second);
    // Two equal runs only show that the generator repeats itself. The checksum also fixes the
    // values, so a changed seed or formula fails here.
    EXPECT_EQ(2482612401u, Checksum(first));
    // R and A hold the same cosine term.
    for (size_t i = 0; i < first.size(); i += 4)
        ASSERT_EQ(first[i], first[i + 3]) << i;
}

TEST_F(BuiltinTextureTest, DefaultIdsAndTheDeviceSlots)
{
    CreateBuiltinTextures();
    // The argument is a texture dimension. 2 and 5 share one texture, 3 and 4 have their own, and
    // 0 and 1 have none and give id 0.
    EXPECT_NE(0u, GetDefaultTextureId(2));
    EXPECT_EQ(GetDefaultTextureId(2), GetDefaultTextureId(5));
    EXPECT_EQ(0u, GetDefaultTextureId(0));
    EXPECT_EQ(0u, GetDefaultTextureId(1));
    EXPECT_NE(0u, GetDefaultTextureId(3));
    EXPECT_NE(0u, GetDefaultTextureId(4));
    EXPECT_EQ(kTextureDimensionCube, Texture::FindTextureByID(GetDefaultTextureId(4))->GetDimension());

    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    EXPECT_EQ(int(Texture2D::GetWhiteTexture()->GetTextureID()), values.GetTexEnvParam(0).textureID);
    EXPECT_EQ(int(Texture2D::GetBlackTextureId()), values.GetTexEnvParam(1).textureID);
    // Slots 3 and 4 hold the same texture, and 8 to 11 all fall back to black.
    EXPECT_EQ(values.GetTexEnvParam(3).textureID, values.GetTexEnvParam(4).textureID);
    for (int slot = 8; slot <= 11; ++slot)
        EXPECT_EQ(int(Texture2D::GetBlackTextureId()), values.GetTexEnvParam(slot).textureID) << slot;
    EXPECT_EQ(int(GetBuiltinDitherMaskTexture()->GetTextureID()), values.GetTexEnvParam(12).textureID);
    EXPECT_EQ(kTextureDimension3D, values.GetTexEnvParam(12).dimension);
    // "bump_TexelSize": the texel size, then the size.
    const Vector4f& bump = values.GetVectorParam(92);
    // x is one over the width and z the width itself: 1 / 4 = 0.25 and 4. In the same layout w is
    // the height.
    EXPECT_FLOAT_EQ(0.25f, bump.x);
    EXPECT_FLOAT_EQ(4.0f, bump.z);
    EXPECT_FLOAT_EQ(16.0f, values.GetVectorParam(100).w);

    // The dither mask lights 0 … 7 cells in the first slices and 9 … 16 in the last.
    const uint8_t* dither = GetBuiltinDitherMaskTexture()->GetImageData();
    // A slice is 16 one-byte cells, lit when 255. Slice n has n lit cells up to 7 and n + 1 from 8
    // on, so no slice has exactly 8 and slice 15 is full.
    auto lit = [&](int slice)
    {
        int count = 0;
        for (int j = 0; j < 16; ++j)
            count += dither[slice * 16 + j] == 255;
        return count;
    };
    EXPECT_EQ(0, lit(0));
    EXPECT_EQ(7, lit(7));
    EXPECT_EQ(9, lit(8));
    EXPECT_EQ(16, lit(15));

    // Made once.
    const TextureID white = Texture2D::GetWhiteTexture()->GetTextureID();
    // A second create must keep the existing textures, since ids already handed out still refer to
    // them.
    CreateBuiltinTextures();
    EXPECT_EQ(white, Texture2D::GetWhiteTexture()->GetTextureID());
}

TEST_F(BuiltinTextureTest, WithoutVolumeTexturesThereIsNoDefault3DAndNoDitherMask)
{
    gGraphicsCaps.has3DTexture = false;
    CreateBuiltinTextures();
    EXPECT_EQ(0u, GetDefaultTextureId(3));
    EXPECT_EQ(nullptr, GetBuiltinDitherMaskTexture());
    const ShaderLab::TexEnv& slot = m_Device.GetBuiltinParamValues().GetTexEnvParam(12);
    EXPECT_EQ(0, slot.textureID);
    EXPECT_EQ(nullptr, slot.texture);
    // Slot 12 stays empty but keeps its number, and slot 13 behind it is filled as usual.
    EXPECT_NE(0, m_Device.GetBuiltinParamValues().GetTexEnvParam(13).textureID);
}

TEST(GeneratedTextureRoundingTest, HalfUpAndNegativeTowardMinusInfinity)
{
    struct Case
    {
        float value, scale;
        int expected;
    };
    // 0.5 × 255 = 127.5 goes up to 128. -0.01 × 255 = -2.55 must give -3, where adding a half and
    // cutting the fraction off would give -2. The exact -255 stays as it is.
    const Case cases[] = {{1.0f, 255.0f, 255},
                          {0.5f, 255.0f, 128},
                          {0.0f, 255.0f, 0},
                          {-0.01f, 255.0f, -3},
                          {-1.0f, 255.0f, -255}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RoundGeneratedValue(c.value, c.scale)) << c.value;
}
} // namespace
