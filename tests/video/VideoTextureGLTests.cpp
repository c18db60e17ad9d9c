// The video textures through the real OpenGL ES devices: video memory with and without
// non-power-of-two support, the border that repeats the picture's edge, and the camera texture's
// life with no camera and with a synthetic one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/video/CameraDevices.h"
#include "Runtime/video/CaptureController.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/video/VideoTestSupport.h"

namespace
{
class VideoTextureGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        EnsureVideoClassesRegistered();
    }
    void TearDown() override
    {
        // Textures are deleted before the base TearDown, while what the base SetUp prepared still
        // stands.
        for (WebCamTexture* texture : m_Textures)
            DeleteObject(texture);
        SetVideoScreenOrientationQuery(nullptr);
        GLESDeviceTest::TearDown();
    }
    // The device name is resolved here, against the cameras installed at that moment, so a test
    // that needs particular cameras must create its ScopedCameras first. The fixture owns the
    // returned texture, and tests must not delete it.
    WebCamTexture* NewCamera(const std::string& deviceName = "")
    {
        WebCamTexture* texture =
            static_cast<WebCamTexture*>(Object::CreateByClassID(WebCamTexture::GetClassIDStatic()));
        texture->Reset();
        texture->SetDeviceName(DefaultCameraDeviceName(deviceName));
        m_Textures.push_back(texture);
        return texture;
    }
    // The device texture's pixel at (x, y) as RGBA.
    static std::vector<uint8_t> ReadTexel(const Texture& texture, int x, int y)
    {
        return ReadTextureTexels(int(texture.GetTextureID()), x, y, 1, 1);
    }
    static std::vector<uint8_t> RGBAOf(uint32_t bgraWord)
    {
        // Reads the word's bytes as they lie in little-endian memory, B, G, R, A, and swaps the
        // first and third. 0xFF0000FF is stored as FF 00 00 FF and becomes {0, 0, 255, 255},
        // opaque blue.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&bgraWord);
        return {p[2], p[1], p[0], p[3]};
    }
    // Waits (bounded) for the capture queue's next frame.
    static bool WaitForFrame(WebCamTexture& texture)
    {
        // Gives up after 2000 sleeps of 1 ms, or at once when the texture has no controller. A
        // true result only says that a frame is waiting; the caller still has to run
        // UpdateVideoTextures to get it into the texture.
        for (int i = 0; i < 2000 && texture.GetController() != nullptr; ++i)
        {
            if (texture.GetController()->IsUpdated())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::vector<WebCamTexture*> m_Textures;
};

TEST_P(VideoTextureGLTest, VideoMemoryWithAndWithoutNonPowerOfTwoSupport)
{
    struct Case
    {
        int npot;
        int textureWidth, textureHeight, rowWidth, rows;
        float uvX, uvY;
    };
    // Without support, 640x480 rises to the powers of two 1024x512, and the buffer gains one
    // border column and row, 641x481. The UV scales cover just the picture: 640/1024 = 0.625 and
    // 480/512 = 0.9375. With restricted support the sizes match exactly and there is no border.
    const Case cases[] = {{kNPOTNone, 1024, 512, 641, 481, 0.625F, 0.9375F},
                          {kNPOTRestricted, 640, 480, 640, 480, 1.0F, 1.0F}};
    for (const Case& c : cases)
    {
        gGraphicsCaps.npotSupport = c.npot;
        WebCamTexture* texture = NewCamera();
        texture->InitVideoMemory(640, 480);
        EXPECT_EQ(c.textureWidth, texture->GetTextureWidth()) << c.npot;
        EXPECT_EQ(c.textureHeight, texture->GetTextureHeight()) << c.npot;
        EXPECT_EQ(c.rowWidth, texture->GetBufferRowWidth()) << c.npot;
        EXPECT_EQ(c.rows, texture->GetBufferRows()) << c.npot;
        EXPECT_FLOAT_EQ(c.uvX, texture->GetUVScaleX()) << c.npot;
        EXPECT_FLOAT_EQ(c.uvY, texture->GetUVScaleY()) << c.npot;
        EXPECT_EQ(640, texture->GetDataWidth());
        // The size counts the whole texture at 4 bytes a texel, so the first case gives 1024 * 512
        // * 4 = 2097152, not the picture's 1228800.
        EXPECT_EQ(c.textureWidth * c.textureHeight * 4, texture->GetRuntimeMemorySize());
        ASSERT_NE(nullptr, texture->GetImageBuffer());
        EXPECT_EQ(255u, texture->GetImageBuffer()[0]);

        // A picture whose last column and row differ from the rest: the border repeats them.
        uint32_t* buffer = texture->GetImageBuffer();
        // Rows must be stepped by the buffer's row width: with the border it is 641 words, and
        // stepping by 640 would shift each row by one more pixel.
        const int rowWidth = texture->GetBufferRowWidth();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                buffer[y * rowWidth + x] = (x == 639 || y == 479) ? 0xFF0000FFu : 0xFF00FF00u;
        texture->UploadVideoFrame();
        EXPECT_TRUE(texture->DidUpdateThisFrame());
        if (c.npot == kNPOTNone)
        {
            // The upload writes the border into the CPU buffer too: column 640 copies column 639,
            // row 480 copies row 479, and the corner follows. Bilinear sampling at the picture's
            // edge then blends with the same colour instead of unused texels.
            EXPECT_EQ(0xFF0000FFu, buffer[10 * rowWidth + 640]);
            EXPECT_EQ(0xFF0000FFu, buffer[480 * rowWidth + 10]);
            EXPECT_EQ(0xFF0000FFu, buffer[480 * rowWidth + 640]);
            EXPECT_EQ(ReadTexel(*texture, 640, 10), RGBAOf(0xFF0000FFu)) << GetParam();
        }
        EXPECT_EQ(ReadTexel(*texture, 10, 10), RGBAOf(0xFF00FF00u)) << GetParam();
        EXPECT_EQ(ReadTexel(*texture, 639, 10), RGBAOf(0xFF0000FFu)) << GetParam();
    }
}

TEST_P(VideoTextureGLTest, WithoutACameraPlayReportsPlayingAndReadableStateRules)
{
    ScopedCameras none({});
    LogCapture log;
    WebCamTexture* texture = NewCamera();
    EXPECT_EQ("no camera available.", texture->GetDeviceName());
    texture->Play();
    // The placeholder name ends in a full stop and the message adds its own, hence the two dots.
    EXPECT_TRUE(log.Contains("Cannot find webcam device no camera available..")) << log.Text();
    // Playing records the request, while running needs an actual capture, so the two differ here;
    // Pause later gives the opposite pair.
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsRunning());
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());

    // While playing the readable state is fixed; stopped, only the cache road could take it.
    EXPECT_FALSE(texture->SetReadable(false));
    EXPECT_TRUE(log.Contains("Can't change readable state while already playing.")) << log.Text();
    texture->Stop();
    EXPECT_FALSE(texture->SetReadable(false));
    EXPECT_TRUE(log.Contains("Can't change readable state because CVOpenGLESTextureCache is not supported."))
        << log.Text();
    EXPECT_TRUE(texture->IsReadable());
    EXPECT_TRUE(texture->SetReadable(true));
}

TEST_P(VideoTextureGLTest, ASyntheticCameraFillsTheTextureUntilStopped)
{
    gGraphicsCaps.npotSupport = kNPOTNone;
    // The camera delivers 64x48 although 640 is requested below; the texture takes its size from
    // the delivered picture.
    ScopedCameras cameras({Camera("Front", media::kCapturePositionFront, 64, 48)});
    WebCamTexture* texture = NewCamera();
    EXPECT_EQ("Front", texture->GetDeviceName());
    texture->SetRequestedWidth(640);
    texture->SetRequestedFPS(60.0F);
    texture->Play();
    ASSERT_TRUE(texture->IsRunning());
    EXPECT_TRUE(texture->IsCaptureSetUp());
    ASSERT_TRUE(WaitForFrame(*texture));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_EQ(64, texture->GetTextureWidth());
    // The height 48 rises to the power of two 64, while the buffer holds 48 picture rows plus one
    // border row.
    EXPECT_EQ(64, texture->GetTextureHeight());
    EXPECT_EQ(48, texture->GetBufferRows() - 1);
    ASSERT_NE(nullptr, texture->GetImageBuffer());
    // The bars are the same in every frame: buffer row 47 is the picture's top row.
    const std::vector<uint32_t> picture = Pattern(64, 48, 0);
    const int rowWidth = texture->GetBufferRowWidth();
    // A step of 8 samples each of the eight bars once. Pattern puts the top row first and the
    // buffer puts it last, so picture row 0 is compared with buffer row 48 - 1 = 47.
    for (int x = 0; x < 64; x += 8)
        EXPECT_EQ(picture[size_t(x)], texture->GetImageBuffer()[47 * rowWidth + x]) << x;
    EXPECT_EQ(ReadTexel(*texture, 36, 47), RGBAOf(picture[36])) << GetParam();

    // A front camera in landscape left turns by 180; portrait 90, upside down 270.
    const int orientations[] = {1, 2, 3, 4, 0};
    const int angles[] = {90, 270, 180, 0, 0};
    // Static storage lets the lambda read the value without a capture while the loop changes it
    // between queries.
    static int s_Orientation = 0;
    SetVideoScreenOrientationQuery([] { return s_Orientation; });
    for (int i = 0; i < 5; ++i)
    {
        s_Orientation = orientations[i];
        EXPECT_EQ(angles[i], texture->GetVideoRotationAngle()) << orientations[i];
    }
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());

    // Pause keeps the controller; Stop drops it and the buffer, and the next frame has no update.
    texture->Pause();
    EXPECT_TRUE(texture->IsRunning());
    EXPECT_FALSE(texture->IsPlaying());
    texture->Stop();
    EXPECT_FALSE(texture->IsRunning());
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    // Play sets everything up again.
    texture->Play();
    ASSERT_TRUE(WaitForFrame(*texture));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_NE(nullptr, texture->GetImageBuffer());
    BaseVideoTexture::StopVideoTextures();
    EXPECT_FALSE(texture->IsRunning());
}

TEST_P(VideoTextureGLTest, AnOverflowingSizeLeavesTheTextureWithoutBuffer)
{
    gGraphicsCaps.npotSupport = kNPOTFull;
    WebCamTexture* texture = NewCamera();
    LogCapture log;
    // 70000 * 70000 is 4900000000, beyond the 32-bit limit of 4294967295, even before the 4 bytes
    // per pixel.
    texture->InitVideoMemory(70000, 70000);
    EXPECT_TRUE(log.Contains("integer overflow in multiplication")) << log.Text();
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
    // An upload with no buffer must be harmless and must not count as an update.
    texture->UploadVideoFrame();
    EXPECT_FALSE(texture->DidUpdateThisFrame());
}

INSTANTIATE_TEST_SUITE_P(Levels, VideoTextureGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
