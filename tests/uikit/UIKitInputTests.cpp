// The UI camera, its delegate listener, the tooltip, the viewport camera and the screen anchor and
// stretch from script code (UIKitScripts check groups) on a host screen the test sets, with engine
// frames advanced from here where a rule spans frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/uikit/UIKitGLTestSupport.h"

namespace
{
class UIKitInputGLTest : public uikit_test::UIKitGLTest
{
protected:
    UIKitInputGLTest()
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

TEST_P(UIKitInputGLTest, PointerKeysAndListenerTables)
{
    // Half a second on, so a first click is no double click of the records' zero time.
    for (int i = 0; i < 30; ++i)
        NextFrame();
    for (const char* group : {"InputPointers", "InputKeys", "DelegateListener", "CameraList", "InputRelease",
                              "InputTooltipAndScroll"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
        NextFrame();
    }
}

TEST_P(UIKitInputGLTest, TooltipViewportAndPlacementTables)
{
    const struct
    {
        const char* group;
        int width, height;
    } cases[] = {{"Tooltip", 1000, 1000},          {"ViewportCamera", 1000, 1000},
                 {"ScreenAnchor", 1000, 1000},     {"ScreenStretch", 1024, 768},
                 {"PlacementWithRoot", 1280, 960}, {"PlacementWhileAnimating", 1000, 1000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.group);
        m_Screen.width = c.width;
        m_Screen.height = c.height;
        // Cameras measure the window, the scripts the screen: both the same size here.
        GetRenderManager()->SetWindowRect(Rectf(0.0f, 0.0f, float(c.width), float(c.height)));
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(c.group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    }
}

// Step 0 clicks in one frame; the frame ends and the screen grows before step 1.
TEST_P(UIKitInputGLTest, SelectionAndScreenChangeAcrossFrames)
{
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step);
        mono_test::ExpectAllChecksPass(Run("InputFrames:" + std::to_string(step)));
        NextFrame();
        m_Screen.width = 1200;
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitInputGLTest, ::testing::Values(2, 3));
} // namespace
