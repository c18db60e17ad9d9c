// The frame's camera passes on the real OpenGL ES devices: a camera with a target render texture
// renders (clears) before every screen camera, whatever their depths, and each clears its own target.
#include <algorithm>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/camera/FrameRendering.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"

namespace
{
// Renders one screen camera and one render-texture camera on a live GL device and records the
// colour clears as they reach the driver. The cameras differ in clear colour, so a recorded clear
// or a pixel read back tells which camera made it. The test runs the off-screen pass, then the
// screen pass, and compares the order, the bound framebuffers and the final pixels. Teardown
// releases the objects while the device still exists.
class CameraRenderGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureCameraClassesInitialized();
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        // The texture is unbound first, then the cameras that target it go, then the texture
        // itself. The device is shut down last because the texture's GL objects belong to it.
        RenderTexture::SetActive(nullptr);
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        if (m_Texture != nullptr)
            DestroyObjectChecked(m_Texture);
        GLESDeviceTest::TearDown();
    }

    Camera* NewClearingCamera(float depth, const ColorRGBAf& color)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
        m_GameObjects.push_back(gameObject);
        Camera* camera =
            static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
        camera->SetDepth(depth);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(color);
        return camera;
    }

    // The colour of the pixel at (x, y) of the bound framebuffer.
    static std::vector<int> PixelAt(int x, int y)
    {
        // ReadPixels takes whatever framebuffer is bound, so the caller has to activate and commit
        // the wanted target first.
        uint8_t pixel[4] = {};
        GetGLDispatch().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    std::vector<Velto::GameObject*> m_GameObjects;
    RenderTexture* m_Texture = nullptr;
};

struct ClearCall
{
    GLint framebuffer;
    std::vector<int> color; // the clear colour in bytes
};

TEST_P(CameraRenderGLTest, ACameraWithATargetTextureClearsBeforeTheScreenCameras)
{
    // The screen camera has the lower depth, so depth alone would render it first.
    NewClearingCamera(-5.0F, ColorRGBAf(0.0F, 0.0F, 1.0F, 1.0F));
    // Depth 10 against -5: sorted by depth alone, this camera would come second.
    Camera* offscreen = NewClearingCamera(10.0F, ColorRGBAf(1.0F, 0.0F, 0.0F, 1.0F));
    m_Texture = static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::GetClassIDStatic()));
    m_Texture->Reset();
    m_Texture->SetWidth(32);
    m_Texture->SetHeight(32);
    m_Texture->OnLoaded(kLoadModeCreatedFromCode);
    offscreen->SetTargetTexture(m_Texture);
    CommitPendingTargets();

    std::vector<ClearCall> clears;
    {
        GLCallRecorder recorder;
        // Runs at each Clear and asks GL for the binding and clear colour at that moment, as later
        // calls may change both.
        GLCallHook<&GLDispatch::Clear> hook(recorder,
                                            [&](GLbitfield mask)
                                            {
                                                // A clear of depth or stencil alone leaves the
                                                // colour buffer as it was and would add a misleading
                                                // entry.
                                                if ((mask & GL_COLOR_BUFFER_BIT) == 0)
                                                    return;
                                                ClearCall call = {};
                                                GLfloat color[4] = {};
                                                recorder.Forward().GetIntegerv(GL_FRAMEBUFFER_BINDING,
                                                                               &call.framebuffer);
                                                recorder.Forward().GetFloatv(GL_COLOR_CLEAR_VALUE, color);
                                                // Adding 0.5 before the cut to int rounds to the
                                                // nearest byte: 1.0 gives 255.5, so 255, and 0.0
                                                // gives 0.
                                                for (float channel : color)
                                                    call.color.push_back(int(channel * 255.0F + 0.5F));
                                                clears.push_back(call);
                                            });
        // As the player loop's camera slot runs them.
        IFrameRendering& rendering = GetCameraFrameRendering();
        rendering.RenderOffscreenCameras();
        rendering.RenderCameras();
        RenderTexture::SetActive(nullptr);
        CommitPendingTargets();
    }

    const std::vector<int> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    const auto first = [&](const std::vector<int>& color) {
        // Searches by colour rather than by position, so extra clears of other colours don't
        // disturb the comparison.
        return std::find_if(clears.begin(), clears.end(),
                            [&](const ClearCall& c) { return c.color == color; });
    };
    const auto textureClear = first(red), screenClear = first(blue);
    ASSERT_NE(clears.end(), textureClear);
    ASSERT_NE(clears.end(), screenClear);
    // Both iterators point into the same vector, so their distances from the start give the order
    // of the calls.
    EXPECT_LT(textureClear - clears.begin(), screenClear - clears.begin());
    EXPECT_NE(textureClear->framebuffer, screenClear->framebuffer);

    // Each colour landed in its own target.
    GLint screenFramebuffer = 0;
    // Still the screen's framebuffer, since the recording block ended by activating no texture.
    // The blue pixel has to be read before the texture is activated below.
    GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFramebuffer);
    EXPECT_EQ(screenFramebuffer, screenClear->framebuffer);
    EXPECT_EQ(blue, PixelAt(kTestBackBufferSize / 2, kTestBackBufferSize / 2));
    ASSERT_TRUE(RenderTexture::SetActive(m_Texture));
    CommitPendingTargets();
    GLint textureFramebuffer = 0;
    GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &textureFramebuffer);
    EXPECT_EQ(textureFramebuffer, textureClear->framebuffer);
    // The middle of the 32 x 32 texture.
    EXPECT_EQ(red, PixelAt(16, 16));
}

INSTANTIATE_TEST_SUITE_P(Levels, CameraRenderGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
