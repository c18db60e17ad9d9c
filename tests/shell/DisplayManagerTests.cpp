// Screens and their display connections: registration, external screens that connect and
// disconnect, lazily readied displays, rendering-resolution requests and the plain functions.
#include "tests/shell/RenderingSurfaceFixture.h"

namespace
{
// Follows display connections from registration to removal, on the main screen the fixture
// provides and on external screens a test connects. A connection starts without view or context,
// is readied by the first query for its extent, and takes a new rendering size only when it
// presents. The manager is one shared instance, so tests that connect a screen also disconnect it.
class DisplayManagerTest : public MainDisplayTest
{
};

TEST_P(DisplayManagerTest, OneScreenHasOneConnection)
{
    DisplayManager* manager = DisplayManager::Instance();
    EXPECT_EQ(1, manager->displayCount());
    EXPECT_EQ(1, DisplayCount());
    EXPECT_EQ(m_Main, manager->display(Screen::Main()));
    EXPECT_TRUE(DisplayAvailable(Screen::Main()));
    EXPECT_EQ(64.0f, m_Main->screenSize().width);
    // A requested size of -1 means that no rendering size was asked for.
    EXPECT_EQ(-1.0f, m_Main->requestedRenderingSize().width);

    LogCapture log;
    // A second Initialize only logs: the instance compared below is still the one fetched at the
    // start.
    DisplayManager::Initialize();
    EXPECT_TRUE(log.Contains("[DisplayManager Initialize] called after creating handler"));
    EXPECT_EQ(manager, DisplayManager::Instance());
}

TEST_P(DisplayManagerTest, ExternalResolutionRequestWaitsForThePresent)
{
    Screen* external = ConnectScreen(96, 64, 1.0f);
    ASSERT_EQ(2, DisplayCount());
    DisplayConnection* connection = DisplayManager::Instance()->display(external);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(2, external->GetOverscanCompensation());

    // The first query readies the display: a view, a context shared with the main one, a surface.
    int width = 0, height = 0;
    DisplaySystemExtent(external, &width, &height);
    EXPECT_EQ(96, width);
    EXPECT_EQ(64, height);
    VeltoRenderingSurface& s = connection->surface();
    ASSERT_NE(nullptr, s.context);
    EXPECT_EQ(Surface().context->GetShareGroup(), s.context->GetShareGroup());
    // Readying the external display must leave the main context current, or the GL calls that
    // follow would go to the wrong one.
    EXPECT_EQ(Surface().context, GLESContext::GetCurrent());
    RenderSurfaceBase* color = nullptr;
    // Either buffer can be asked for alone; the null output is skipped.
    DisplayRenderingBuffers(external, &color, nullptr);
    EXPECT_EQ(s.veltoColorBuffer, color);

    SetDisplayRenderingResolution(external, 1280, 720);
    EXPECT_TRUE(connection->needRecreateSurface());
    // The request is only noted so far: the surface keeps its 96 pixels until Present rebuilds it
    // at 1280 by 720.
    EXPECT_EQ(96u, s.targetW);
    connection->Present();
    EXPECT_EQ(1280u, s.targetW);
    EXPECT_EQ(720u, s.targetH);
    EXPECT_EQ(1280.0f, connection->requestedRenderingSize().width);
    EXPECT_EQ(720.0f, connection->requestedRenderingSize().height);
    EXPECT_FALSE(connection->needRecreateSurface());
    // The extent is the drawable's, not the rendering size.
    DisplaySystemExtent(external, &width, &height);
    EXPECT_EQ(96, width);

    // -1 by -1 withdraws the request, so the next Present goes back to the screen's own 96 by 64
    // and needs no separate target framebuffer.
    SetDisplayRenderingResolution(external, -1, -1);
    connection->Present();
    EXPECT_EQ(96u, s.targetW);
    EXPECT_EQ(64u, s.targetH);
    EXPECT_EQ(0u, s.targetFB);

    DisconnectScreen(external);
    EXPECT_EQ(1, DisplayCount());
    EXPECT_FALSE(DisplayAvailable(external));
}

TEST_P(DisplayManagerTest, DisconnectingAScreenThatNeverRenderedIsQuiet)
{
    Screen* external = ConnectScreen(32, 32, 2.0f);
    DisplayConnection* connection = DisplayManager::Instance()->display(external);
    ASSERT_NE(nullptr, connection);
    // Connecting and looking up a screen readies nothing, so the disconnect below has to cope with
    // a null view and a null context.
    EXPECT_EQ(nullptr, connection->view());
    EXPECT_EQ(nullptr, connection->surface().context);
    DisconnectScreen(external);
    EXPECT_EQ(1, DisplayCount());
    // The main display is untouched.
    m_Main->RecreateSurface(MakeSurfaceParams(0, -1, -1));
    EXPECT_NE(0u, Surface().systemFB);
}

TEST_P(DisplayManagerTest, PlainFunctionsForAnUnknownScreenLeaveTheirOutputs)
{
    // Built on the stack and never connected, so the manager has no connection for it.
    Screen stranger(10, 10, 1.0f);
    int width = -7, height = -7;
    DisplaySystemExtent(&stranger, &width, &height);
    // A made-up address that is only compared, never dereferenced; it shows whether the output was
    // written.
    RenderSurfaceBase* color = reinterpret_cast<RenderSurfaceBase*>(0x10);
    DisplayRenderingBuffers(&stranger, &color, nullptr);
    SetDisplayRenderingResolution(&stranger, 5, 5);
    EXPECT_EQ(-7, width);
    EXPECT_EQ(-7, height);
    EXPECT_EQ(reinterpret_cast<RenderSurfaceBase*>(0x10), color);
}

TEST_P(DisplayManagerTest, KeyboardAreaInRenderingPixels)
{
    // A 32 pixel target on the 64 point view gives a factor of 0.5.
    m_Main->RecreateSurface(MakeSurfaceParams(0, 32, 32));
    SetKeyboardAreaQuery(
        [](float* x, float* y, float* w, float* h)
        {
            *x = 10.0f;
            *y = 20.0f;
            *w = 30.0f;
            *h = 40.0f;
        });
    int x = -1, y = -1, width = -1, height = -1;
    KeyboardAreaInRenderingPixels(&x, &y, &width, &height);
    // The query outlives the test unless it is cleared, and the second call below needs it gone.
    SetKeyboardAreaQuery(nullptr);
    // The view is 64 points across, the target 32 pixels.
    EXPECT_EQ(0, x);
    // Halved from the query's values: 20 to 10, 30 to 15 and 40 to 20. The x is the exception, its
    // 10 coming back as 0.
    EXPECT_EQ(10, y);
    EXPECT_EQ(15, width);
    EXPECT_EQ(20, height);

    // Without a query the outputs are still written: the height goes from 20 to 0.
    KeyboardAreaInRenderingPixels(&x, &y, &width, &height);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, height);
}

// Runs each test above once with level 2 and once with level 3; without it the suite would have no
// instances.
INSTANTIATE_TEST_SUITE_P(Levels, DisplayManagerTest, ::testing::Values(2, 3), GLESLevelName());
} // namespace
