// The widget spine on the OpenGL ES device of each API level: element anchors, widget sizes and
// order, mesh data, draw batches and panels from script code (UIKitScripts check groups), with
// engine frames advanced from here where a rule spans frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/uikit/UIKitGLTestSupport.h"

namespace
{
class UIKitWidgetGLTest : public uikit_test::UIKitGLTest
{
protected:
    static std::vector<std::string> Run(const std::string& group)
    {
        return mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", group.c_str());
    }

    static std::string Report(const char* method, const char* argument)
    {
        MonoClass* klass =
            mono_test::GetLoadedMonoManager().FindClassInImages("UIKitScripts", "ScreenReports");
        void* arguments[] = {mono_string_new(mono_domain_get(), argument)};
        return bindings_test::Invoke(klass, nullptr, method, arguments, 1);
    }
};

TEST_P(UIKitWidgetGLTest, ScriptCodeGivesTheExpectedTables)
{
    for (const char* group :
         {"WidgetSizes", "WidgetAnchors", "WidgetOrder", "WidgetMeshData", "WidgetTree", "BatchIndexCache",
          "BatchShaderNames", "PanelRenderQueues", "PanelClipping", "PanelEmptyBatch", "PanelMembers"})
    {
        SCOPED_TRACE(group);
        mono_test::MonoLogCapture log;
        mono_test::ExpectAllChecksPass(Run(group));
        EXPECT_EQ(0, log.CountLog(kLogTypeError, "")) << log.console();
    }
}

TEST_P(UIKitWidgetGLTest, BatchMeshesRefuseOversizedAndBrokenFills)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("BatchMeshes"));
    EXPECT_EQ(1, log.CountLog(kLogTypeError, "too many vertices for one batch (65000 or more): 65000"))
        << log.console();
    EXPECT_EQ(1, log.CountLog(kLogTypeError,
                              "not a whole number of quads with one uv and colour each, vertex count 6"))
        << log.console();
}

// The test look has no soft-clip variant: each material the clipped panel's batch makes says so.
TEST_P(UIKitWidgetGLTest, ClippedPanelsCullAndConstrain)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(Run("PanelVisibility"));
    EXPECT_EQ(2,
              log.CountLog(kLogTypeError, "no shader variant for this many clip levels: Test/UIKit Quad (1)"))
        << log.console();
    EXPECT_EQ(2, log.CountLog(kLogTypeError, "")) << log.console();
}

TEST_P(UIKitWidgetGLTest, RulesThatSpanFrames)
{
    for (int step = 0; step < 4; ++step)
    {
        SCOPED_TRACE(step);
        const std::vector<std::string> rows = Run("Frames:" + std::to_string(step));
        for (const std::string& row : rows)
            EXPECT_EQ(0u, row.rfind("ok", 0)) << row;
        NextFrame();
    }
}

struct ScreenCase
{
    int width;
    int height;
    const char* root;
    const char* expected;
};

// activeHeight, the pixel-size adjustment for the screen height and the applied scale.
TEST_P(UIKitWidgetGLTest, ScaleRootHeightsFollowTheScreen)
{
    const ScreenCase cases[] = {
        {2048, 1536, "PixelExact", "1536 1 0.001302083"},
        {2732, 2048, "PixelExact", "1536 0.75 0.001302083"},
        {320, 240, "PixelExact", "320 1.333333 0.00625"},
        {480, 320, "PixelExact", "320 1 0.00625"},
        {1024, 768, "FixedSize", "720 0.9375 0.002777778"},
        {1024, 768, "FixedSizeOnMobile", "720 0.9375 0.002777778"},
        {1024, 768, "MatchWidth", "960 1.25 0.002083333"},
        {1024, 768, "FitInside", "960 1.25 0.002083333"},
        {2436, 1125, "FitInside", "720 0.64 0.002777778"},
        {2436, 1125, "FillScreen", "591 0.5253333 0.003384095"},
    };
    for (const ScreenCase& c : cases)
    {
        m_Screen.width = c.width;
        m_Screen.height = c.height;
        EXPECT_EQ(c.expected, Report("ScaleRoot", c.root)) << c.root << " on " << c.width << "x" << c.height;
    }
}

// Heights through the density: an unknown density (0, or the -1 some devices report) counts as the
// 160 dpi of the player's mobile platform; 132 dpi gives 72.7, rounded to 73 and made even.
TEST_P(UIKitWidgetGLTest, DensityAdjustedHeightsTreatNoDpiAsUnknown)
{
    const std::pair<float, const char*> cases[] = {
        {96.0f, "100 720"}, {160.0f, "60 432"}, {132.0f, "74 524"}, {0.0f, "60 432"}, {-1.0f, "60 432"}};
    m_Screen.width = 1280;
    m_Screen.height = 720;
    for (const auto& c : cases)
    {
        m_Screen.dpi = c.first;
        EXPECT_EQ(c.second, Report("Density", "100")) << "dpi " << c.first;
    }
}

// The orthographic size follows the viewport's pixel height and the lossy y scale.
TEST_P(UIKitWidgetGLTest, PixelCameraSizeFollowsTheViewport)
{
    m_Screen.width = 1024;
    m_Screen.height = 768;
    EXPECT_EQ("384 192 192", Report("PixelCamera", ""));
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitWidgetGLTest, ::testing::Values(2, 3));
} // namespace
