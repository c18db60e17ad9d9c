// Texture2D uploads through the real OpenGL ES devices, traced at the GL: the rescaled and padded
// images of a non-power-of-two texture, the padded usage mode, and block-rounded sizes.
#include <gtest/gtest.h>

#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// One record per level-0 image. boundName is read back from GL during the call, so a test can tell
// which of the texture's two ids an image went to.
struct LevelZeroUpload
{
    GLuint boundName;
    GLsizei width, height;
    bool compressed;
};

class Texture2DUploadGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        EnsureTextureClassesRegistered();
        // With restricted support, the sizes expected below hold whatever the device itself
        // reported for non-power-of-two textures.
        gGraphicsCaps.npotSupport = kNPOTRestricted;
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DeleteObject(texture);
        GLESDeviceTest::TearDown();
    }
    // The texture joins m_Textures before InitTexture runs, so TearDown deletes it even when the
    // initialization fails. The check is an EXPECT because a gtest ASSERT cannot be used in a
    // function that returns a value.
    Texture2D* NewTexture(int width, int height, int format, bool mipMaps)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
        texture->Reset();
        m_Textures.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, format, mipMaps ? kTextureCreateMipMap : 0, 1, 0));
        return texture;
    }
    static GLuint BoundTexture2D()
    {
        GLint name = 0;
        GetGLDispatch().GetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return GLuint(name);
    }
    // The level-0 images the upload hands to GL, with the texture bound at the time.
    std::vector<LevelZeroUpload> Trace(Texture2D& texture)
    {
        std::vector<LevelZeroUpload> uploads;
        GLCallRecorder recorder;
        // The recorder is declared before the two hooks and so outlives them. Both lambdas write
        // to the local vector by reference, so the hooks have to end with this call.
        GLCallHook<&GLDispatch::TexImage2D> plain(
            recorder,
            [&](GLenum, GLint level, GLint, GLsizei w, GLsizei h, GLint, GLenum, GLenum, const void*)
            {
                // Dropping the smaller levels makes the vector's size count images rather than mip
                // levels: a 512 x 256 chain has ten levels but adds one record.
                if (level == 0)
                    uploads.push_back({BoundTexture2D(), w, h, false});
            });
        GLCallHook<&GLDispatch::CompressedTexImage2D> compressed(
            recorder,
            [&](GLenum, GLint level, GLenum, GLsizei w, GLsizei h, GLint, GLsizei, const void*)
            {
                if (level == 0)
                    uploads.push_back({BoundTexture2D(), w, h, true});
            });
        texture.UploadTexture(false);
        return uploads;
    }

    std::vector<Texture2D*> m_Textures;
};

TEST_P(Texture2DUploadGLTest, NonPowerOfTwoWithMipsGoesUpRescaledThenPaddedUnderTheSecondId)
{
    Texture2D* texture = NewTexture(300, 200, kTexFormatRGBA32, true);
    const std::vector<LevelZeroUpload> uploads = Trace(*texture);
    ASSERT_EQ(2u, uploads.size());
    TextureIdMap& map = TextureIdMap::GetGlobal();
    // The texture holds engine ids while the trace holds GL names, and the map leads from one to
    // the other. It is queried after the upload, and 0 means that no GL texture stands behind the
    // id.
    const GLuint mainName = map.QueryNativeTexture(int(texture->GetTextureID()));
    const GLuint unscaledName = map.QueryNativeTexture(int(texture->GetUnscaledIDForUpload()));
    ASSERT_NE(0u, mainName);
    ASSERT_NE(0u, unscaledName);
    EXPECT_NE(mainName, unscaledName);
    EXPECT_EQ(mainName, uploads[0].boundName);
    EXPECT_EQ(unscaledName, uploads[1].boundName);
    for (const LevelZeroUpload& upload : uploads)
    {
        // 300 rounds up to 512 and 200 to 256. Both images have this size, so the bound name is
        // what tells them apart.
        EXPECT_EQ(512, upload.width);
        EXPECT_EQ(256, upload.height);
    }
}

TEST_P(Texture2DUploadGLTest, PaddedUsageModeGoesUpOnce)
{
    Texture2D* texture = NewTexture(300, 200, kTexFormatRGBA32, true);
    // The mode has to be set before the trace, since it decides at upload whether a rescaled image
    // is made next to the padded one.
    texture->SetUsageMode(kTextureUsagePadded);
    const std::vector<LevelZeroUpload> uploads = Trace(*texture);
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ(512, uploads[0].width);
    EXPECT_EQ(256, uploads[0].height);
}

TEST_P(Texture2DUploadGLTest, SixBySixDXT1GoesUpAsEightByEight)
{
    // DXT1 stores blocks of 4 x 4 pixels, so a side of 6 needs two blocks, which makes 8.
    Texture2D* texture = NewTexture(6, 6, kTexFormatDXT1, true);
    const std::vector<LevelZeroUpload> uploads = Trace(*texture);
    ASSERT_EQ(2u, uploads.size());
    for (const LevelZeroUpload& upload : uploads)
    {
        EXPECT_EQ(8, upload.width);
        EXPECT_EQ(8, upload.height);
    }
    // The block data goes up compressed where the GPU samples DXT1, decoded otherwise.
    EXPECT_EQ(gGraphicsCaps.supportsTextureFormat[kTexFormatDXT1], uploads[1].compressed);
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Levels, Texture2DUploadGLTest, ::testing::Values(2, 3), APILevelName());
