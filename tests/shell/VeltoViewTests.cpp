// The engine view: drawable sizes reported on layout, rotation notifications, and rebuilding the
// main display's surface when it no longer matches the engine's settings.
#include "Classes/AppEvents.h"
#include "Classes/RenderPlugin.h"
#include "Host/app/Application.h"
#include "Classes/ScreenManager.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"
#include "tests/shell/RenderingSurfaceFixture.h"

namespace
{
class VeltoViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSystemVersionFlags("8.1");
        ReleaseScreenManager();
        InitScreenManager();
        ResetShellFlagsForTests();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        ResetShellFlagsForTests();
        NotificationCenter::Default().RemoveAllObservers();
    }
};

TEST_F(VeltoViewTest, LayoutReportsTheDrawableAndMarksAResize)
{
    VeltoView view(MakeRect(0, 0, 40, 60), 2.0f);
    EXPECT_TRUE(view.IsMultipleTouchEnabled());
    EXPECT_TRUE(view.IsExclusiveTouch());
    EXPECT_TRUE(view.IsAccessibilityElement());
    int width = 0, height = 0;
    GetSystemRenderingSize(&width, &height);
    EXPECT_EQ(80, width);
    EXPECT_EQ(120, height);

    view.LayoutIfNeeded();
    EXPECT_FALSE(view.NeedsRecreate());
    // One point more in height.
    view.SetBounds(MakeRect(0, 0, 40, 61));
    view.LayoutIfNeeded();
    EXPECT_TRUE(view.NeedsRecreate());
    GetSystemRenderingSize(&width, &height);
    EXPECT_EQ(122, height);

    // Before graphics are ready a rebuild only clears the mark.
    view.RecreateGLESSurface();
    EXPECT_FALSE(view.NeedsRecreate());
}

TEST_F(VeltoViewTest, RotationPostsAroundTheTurn)
{
    VeltoView view(MakeRect(0, 0, 40, 60));
    std::vector<std::string> posted;
    for (const char* name : {kVeltoViewWillRotate, kVeltoViewDidRotate})
        NotificationCenter::Default().AddObserver(
            name, &view, [&posted](const Notification& n) { posted.push_back(n.name); });
    view.WillRotateTo(LandscapeRight);
    EXPECT_EQ(LandscapeRight, view.ContentOrientation());
    view.DidRotate();
    EXPECT_EQ((std::vector<std::string>{"kVeltoViewWillRotate", "kVeltoViewDidRotate"}), posted);
}

TEST_F(VeltoViewTest, MainScreenViewTakesTheScreensBoundsAndScale)
{
    UseTestScreen(64, 128, 2.0f);
    std::unique_ptr<VeltoView> view(VeltoView::InitFromMainScreen());
    EXPECT_FLOAT_EQ(32.0f, view->GetBounds().width);
    EXPECT_FLOAT_EQ(64.0f, view->GetBounds().height);
    EXPECT_FLOAT_EQ(2.0f, view->GetContentScaleFactor());
    EXPECT_EQ(64, view->GetLayer()->GetDrawableWidth());
    ResetDeviceSettings();
    ResetScreensForTests();
}

// With graphics ready: the main display's surface follows the engine view's checks.
class VeltoViewSurfaceTest : public MainDisplayTest
{
protected:
    void SetUp() override
    {
        ReleaseScreenManager();
        InitScreenManager();
        ResetShellFlagsForTests();
        MainDisplayTest::SetUp();
        gfxInited = true;
    }
    void TearDown() override
    {
        MainDisplayTest::TearDown();
        ResetShellFlagsForTests();
        ReleaseScreenManager();
    }
    VeltoView* View() { return static_cast<VeltoView*>(m_Main->view()); }
};

TEST_P(VeltoViewSurfaceTest, RebuildsOnlyWhenTheSurfaceNoLongerMatches)
{
    ASSERT_NE(nullptr, View());
    View()->RecreateGLESSurfaceIfNeeded();
    VeltoRenderingSurface& s = Surface();
    ASSERT_NE(0u, s.systemFB);
    EXPECT_EQ(64u, s.targetW);
    EXPECT_EQ(64, GetScreenManager().GetWidth());
    const GLuint systemFB = s.systemFB;
    const GLuint depthRB = s.depthRB;

    View()->RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(systemFB, s.systemFB);
    EXPECT_EQ(depthRB, s.depthRB);

    // A script's resolution request reaches the surface at the next check.
    GetScreenManager().RequestResolution(32, 32, true, -1);
    View()->RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(32u, s.targetW);
    EXPECT_NE(0u, s.targetFB);
    EXPECT_EQ(32, GetScreenManager().GetWidth());
    EXPECT_EQ(systemFB, s.systemFB);
}

// Records what the application delegate's render delegate hears.
class RecordingRenderDelegate : public RenderPluginDelegate
{
public:
    void Perform(PluginMessage message, const void* argument) override
    {
        received.push_back(message);
        if (message == kPluginOnBeforeMainDisplaySurfaceRecreate)
            renderW = static_cast<const RenderingSurfaceParams*>(argument)->renderW;
        if (message == kPluginOnOrientationChange)
            orientation = *static_cast<const int*>(argument);
    }
    std::vector<PluginMessage> received;
    int renderW = 0;
    int orientation = 0;
};

TEST_P(VeltoViewSurfaceTest, RenderDelegateHearsRebuildsRotationsAndFrames)
{
    VeltoAppController controller;
    RecordingRenderDelegate delegate;
    controller.setRenderDelegate(&delegate);
    Application::Shared().SetDelegate(&controller);

    GetScreenManager().RequestResolution(48, 48, true, -1);
    View()->RecreateGLESSurface();
    View()->WillRotateTo(LandscapeLeft);
    m_Main->Present();
    Application::Shared().SetDelegate(nullptr);

    EXPECT_EQ((std::vector<PluginMessage>{kPluginOnBeforeMainDisplaySurfaceRecreate,
                                          kPluginOnAfterMainDisplaySurfaceRecreate,
                                          kPluginOnOrientationChange, kPluginOnFrameResolved}),
              delegate.received);
    EXPECT_EQ(48, delegate.renderW);
    EXPECT_EQ(LandscapeLeft, delegate.orientation);
}

INSTANTIATE_TEST_SUITE_P(Levels, VeltoViewSurfaceTest, ::testing::Values(2, 3), GLESLevelName());
} // namespace
