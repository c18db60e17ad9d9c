// The toolkit's value controls and scrolling from script code (UIKitScripts check groups): progress
// indicators, sliders, scroll bars, widget geometry, the drag-scrolled panel, centring and the
// recycled list, on a 1000 x 1000 host screen with a render manager for their cameras.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/uikit/UIKitGLTestSupport.h"

namespace
{
class UIKitValueGLTest : public uikit_test::UIKitGLTest
{
protected:
    UIKitValueGLTest()
    {
        m_Screen.width = 1000;
        m_Screen.height = 1000;
        m_NeedsRenderManager = true;
    }

    static std::vector<std::string> Run(const std::string& group)
    {
        return mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", group.c_str());
    }
};

TEST_P(UIKitValueGLTest, ValueControlsAndScrollingGiveTheExpectedTables)
{
    GetRenderManager()->SetWindowRect(Rectf(0.0f, 0.0f, 1000.0f, 1000.0f));
    for (const char* group :
         {"Progress", "Sliders", "ScrollTrack", "DragScroller", "Centring", "RecycledList"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
        EXPECT_EQ(0, log.CountLog(kLogTypeWarning, "")) << log.console();
        NextFrame();
    }
}

// Geometry helpers; the one warning is ScreenToLocal's for a layer no camera draws.
TEST_P(UIKitValueGLTest, WidgetGeometryHelpers)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("WidgetGeometry"));
    EXPECT_EQ(1, log.CountLog(kLogTypeWarning, "no UI camera draws the layer 30")) << log.console();
    EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
}

TEST_P(UIKitValueGLTest, SizesFollowTheScreenDensity)
{
    for (int dpi : {96, 160, 132})
    {
        SCOPED_TRACE(dpi);
        m_Screen.dpi = float(dpi);
        mono_test::ExpectAllChecksPass(Run("Density:" + std::to_string(dpi)));
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitValueGLTest, ::testing::Values(2, 3));
} // namespace
