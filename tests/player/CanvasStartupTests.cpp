// The player's start-up puts the canvas steps into the loop: after the real start-up halves on the
// OpenGL ES device, one player-loop frame draws an overlay canvas's element.
#include <gtest/gtest.h>

#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/gui/canvas/CanvasRenderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/shaders/Material.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gui/canvas/CanvasShaderText.h"
#include "tests/player/startup/StartupTestSupport.h"

namespace
{
// Runs each test once per API level; the parameter is the level of the GL context that SetUp
// creates.
class CanvasStartupTest : public startup_test::StartupTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // The order matters: the device is created on this context, through the platform factory
        // installed just after it.
        m_Context = CreateTestGLContext(GetParam());
        ASSERT_TRUE(m_Context);
        InstallGLESPlatformDeviceFactory();
        LogCapture quiet;
        ASSERT_TRUE(InitializeGfxDevice());
    }
    void TearDown() override
    {
        // Teardown runs against set-up: the base class first, then the device while its GL context
        // still exists, and the context last.
        StartupTest::TearDown();
        delete GetGfxDeviceUnchecked();
        DetachMainDisplayFromGfxDevice();
        // The global pointer still holds the deleted device's address until this clears it.
        SetGfxDevice(nullptr);
        SetPlatformGfxDeviceFactory(nullptr);
        SetGfxDisplayShell(nullptr);
        // The capabilities are global, so without this reset the level 3 run would start with the
        // values left by the level 2 run.
        gGraphicsCaps = GraphicsCaps();
        m_Context.reset();
    }
    std::unique_ptr<GLContext> m_Context;
};

TEST_P(CanvasStartupTest, APlayerLoopFrameDrawsAnOverlayCanvas)
{
    const PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    const CanvasLoopHooks& hooks = GetCanvasLoopHooks();
    // The canvas hooks sit in two spare slots of the loop table, and are expected there before
    // StartPlayer is called.
    EXPECT_EQ(hooks.updateScreenSpaceCanvases, loop.spare20);
    EXPECT_EQ(hooks.renderOverlayCanvases, loop.spare16);
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(nullptr, GetCanvasManagerPtr());
    // The window is made as large as the test back buffer, so the overlay canvas is laid out for
    // the surface it is drawn on.
    GetRenderManager()->SetWindowRect(
        Rectf(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize)));

    Velto::Material* material =
        Velto::Material::CreateMaterialWithShaderText(core::string(CanvasShaderText().c_str()), 0);
    ASSERT_NE(nullptr, material);
    // The null pointer ends the list of component names.
    Velto::GameObject* canvasObject =
        CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
    ASSERT_NE(nullptr, canvasObject);
    static_cast<Canvas*>(canvasObject->FindComponentOfExactClass(kClassIDCanvas))
        ->SetRenderMode(kCanvasScreenSpaceOverlay);
    Velto::GameObject* image =
        CreateGameObjectWithComponents("Image", "RectTransform", "CanvasRenderer", nullptr);
    image->GetTransform()->SetParent(canvasObject->GetTransform(), kSetParentKeepLocalValues);
    CanvasRenderer* renderer =
        static_cast<CanvasRenderer*>(image->FindComponentOfExactClass(kClassIDCanvasRenderer));
    std::vector<UIVertex> quad(4);
    // The corners go round the outline of a 20 by 20 square centred on the element's origin, four
    // vertices for one quad.
    const Vector3f corners[4] = {Vector3f(-10, -10, 0), Vector3f(-10, 10, 0), Vector3f(10, 10, 0),
                                 Vector3f(10, -10, 0)};
    for (int i = 0; i < 4; ++i)
    {
        quad[size_t(i)] = UIVertex();
        quad[size_t(i)].position = corners[i];
        quad[size_t(i)].color = ColorRGBAByte(255, 0, 0, 255);
    }
    renderer->SetVertices(quad.data(), 4);
    // The renderer is given the material's instance ID, not the pointer, so the material has to
    // stay alive until the frame is drawn.
    renderer->SetMaterial(material->GetInstanceID(), 0);

    int draws = 0;
    {
        // The recorder lives only in this block, so the count covers this one frame and none of
        // the set-up or clean-up.
        GLCallRecorder recorder;
        EXPECT_TRUE(PlayerLoop());
        draws = recorder.Count("glDrawElements");
    }
    // The canvas count is exact, while the GL count is only a lower bound because other parts of
    // the frame may also draw indexed elements.
    EXPECT_EQ(1, GetCanvasManager().GetLastOverlayDrawCount());
    EXPECT_GE(draws, 1);
    DestroyObjectChecked(canvasObject);
    DestroyObjectChecked(material);
}

INSTANTIATE_TEST_SUITE_P(Levels, CanvasStartupTest, ::testing::Values(2, 3), APILevelName());
} // namespace
