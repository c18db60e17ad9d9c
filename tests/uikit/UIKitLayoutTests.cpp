// The toolkit's layouts, dragging and choosing from script code (UIKitScripts check groups): the
// measured grid, the fixed-cell table, drag behaviours, drag and drop, the option picker, saved choices
// and the typewriter.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/uikit/UIKitGLTestSupport.h"

namespace
{
class UIKitLayoutGLTest : public uikit_test::UIKitGLTest
{
protected:
    UIKitLayoutGLTest()
    {
        m_Screen.width = 1000;
        m_Screen.height = 1000;
        m_NeedsRenderManager = true;
    }

    static std::vector<std::string> Run(const char* group)
    {
        return mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", group);
    }
};

TEST_P(UIKitLayoutGLTest, LayoutsGiveTheExpectedTables)
{
    for (const char* group : {"GridLayout", "TableLayout"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
        EXPECT_EQ(0, log.CountLog(kLogTypeWarning, "")) << log.console();
        NextFrame();
    }
}

TEST_P(UIKitLayoutGLTest, DragAndDropBetweenGrids)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("DragAndDrop"));
    EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    EXPECT_EQ(0, log.CountLog(kLogTypeException, "")) << log.console();
}

TEST_P(UIKitLayoutGLTest, DragMoverAndResizer)
{
    GetRenderManager()->SetWindowRect(Rectf(0.0f, 0.0f, 1000.0f, 1000.0f));
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("MoverAndResizer"));
    EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
}

// A camera dragger without its bounds root says so, naming the object, and switches itself off.
TEST_P(UIKitLayoutGLTest, CameraDraggerRules)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("CameraDragger"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "map camera: UICameraDragger needs a boundsRoot"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "")) << log.console();
}

// A failing older handler is logged and leaves the picker able to notify again; the older message
// name from data is held to the registered ones.
TEST_P(UIKitLayoutGLTest, OptionPickerValuesAndNotifications)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("PickerValues"));
    EXPECT_EQ(1, log.CountLog(kLogTypeException, "handler broke on x")) << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "Refused to send the message 'Reset' from pickers/older"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "")) << log.console();
}

// An atlas without the marker sprite closes the popup with a warning naming the picker and the sprite.
TEST_P(UIKitLayoutGLTest, OptionPickerPopup)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("PickerPopup"));
    EXPECT_EQ(1, log.CountLog(kLogTypeWarning,
                              "no marker: the option popup closes; its atlas has no marker sprite 'missing'"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeWarning, "")) << log.console();
    EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
}

TEST_P(UIKitLayoutGLTest, SavedChoices)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("Persisters"));
    EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    EXPECT_EQ(
        1, log.CountLog(kLogTypeWarning, "the saved choice under 'checks.picker' is not an option: 'medium'"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeWarning, "the saved state under 'checks.switch.never' is not a number"))
        << log.console();
}

// One frame of 1/60 s before each step.
TEST_P(UIKitLayoutGLTest, TypewriterOverFrames)
{
    mono_test::MonoLogCapture log;
    size_t checked = 0;
    for (int step = 0; step <= 65; ++step)
    {
        SCOPED_TRACE(step);
        // Most steps only advance the effects; the rest check them.
        const std::vector<std::string> rows = Run(("Typewriter:" + std::to_string(step)).c_str());
        for (const std::string& row : rows)
            EXPECT_EQ(0u, row.rfind("ok", 0)) << row;
        checked += rows.size();
        NextFrame();
    }
    EXPECT_EQ(19u, checked);
    EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    EXPECT_EQ(0, log.CountLog(kLogTypeException, "")) << log.console();
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitLayoutGLTest, ::testing::Values(2, 3));
} // namespace
