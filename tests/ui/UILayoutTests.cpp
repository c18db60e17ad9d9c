// Canvas layout as script code: size queries, the rebuild pass, row, column and cell grid groups,
// the size fitters and the resolution scaler, each group a table of computed against expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/ScreenBindings.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/ScriptMessageTestSupport.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
class WideScreen : public IScreenBindingServices
{
public:
    int GetWidth() override { return 1600; }
    int GetHeight() override { return 600; }
    float GetDPI() override { return 0.0f; }
};

// With the engine messages that the groups listen to (a rectangle resized, a child added)
// delivered to scripts as the player's start-up installs them.
std::vector<std::string> RunLayoutGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    message_test::EnsureEngineClassesInitialized();
    return mono_test::RunManagedCheckGroup("UIScripts", "UIChecks", group);
}

class UILayoutTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(UILayoutTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunLayoutGroup(GetParam()));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, UILayoutTest,
                         ::testing::Values("LayoutSizeQueries", "LayoutRebuild", "LinearLayout", "CellGrid",
                                           "SizeFitters"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// On a 1600 x 600 screen without a density; unusable scaler input is named once, not per frame.
TEST(UILayoutScalerTest, ScaleFollowsTheRuleAndKeepsTheLastOnUnusableInput)
{
    WideScreen screen;
    SetScreenBindingServices(&screen);
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunLayoutGroup("ResolutionScaler"));
    SetScreenBindingServices(nullptr);
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeException, "")) << capture.console();
    EXPECT_EQ(
        1, capture.CountLog(kLogTypeWarning, "Canvas scaler on 'scaled' keeps scale 2: unknown match rule 7"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}
} // namespace
