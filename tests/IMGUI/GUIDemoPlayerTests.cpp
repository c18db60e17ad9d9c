// The demo scene in the built Player: a script's OnGUI draws a label, a styled label, a button and
// a draggable window with the built-in game skin and logs what Event.current and the skin show; an injected
// tap on the button logs "clicked" and a drag on the window's title bar moves it. Screenshots before and
// after show the window in both places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::PixelAt;

class GUIDemoPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { Build("GUIDemoScene"); }
    void Build(const std::string& scene)
    {
        MakeSandbox("gui-demo");
        BuildBundle(VELTO_IMGUI_TEST_CONTENT_DIR "/" + scene, VELTO_IMGUI_ENGINE_DLL, {VELTO_IMGUI_DEMO_DLL});
    }
    ChildRun Play(const std::string& input, const std::string& screenshot)
    {
        std::vector<std::string> arguments = {
            "-batchmode",   "--frames", "30", "--screen", "320x480@1", "--gles", std::to_string(GetParam()),
            "--screenshot", screenshot};
        if (!input.empty())
        {
            arguments.push_back("--input");
            arguments.push_back(WriteInput(input));
        }
        return RunPlayer(arguments);
    }
};
} // namespace

TEST_P(GUIDemoPlayerRun, TapLogsClickedAndDragMovesTheWindow)
{
    const std::string before = m_Folder + "/before.png";
    const ChildRun still = Play("", before);
    ASSERT_EQ(0, still.status) << still.output;
    EXPECT_EQ(std::string::npos, still.output.find("Exception")) << still.output;
    EXPECT_EQ(std::string::npos, still.output.find("clicked")) << still.output;
    // The script's first repaint: Event.current is the GUI's event, the skin's styles are found by
    // name and a copied style keeps its own size.
    EXPECT_NE(std::string::npos, still.output.find("repaint 7 label style 'label' button found True big 20"))
        << still.output;

    // A tap in the button's middle, then a drag of the title bar by (60, 60).
    const std::string after = m_Folder + "/after.png";
    const ChildRun run = Play("5 down 0 100 80\n7 up 0 100 80\n12 down 0 60 210\n14 move 0 90 240\n"
                              "16 move 0 120 270\n18 up 0 120 270\n",
                              after);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("clicked")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("mouse down at 100 80 button 0")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("window at 80 260")) << run.output;

    // The window's frame: at its first place before, at its new place after; grey elsewhere.
    const std::vector<int> grey = PixelAt(before, 300, 470);
    ASSERT_EQ(grey.size(), 4u);
    EXPECT_NE(PixelAt(before, 30, 300), grey) << "the window before the drag";
    EXPECT_EQ(PixelAt(after, 30, 300), grey) << "gone from there after";
    EXPECT_NE(PixelAt(after, 270, 370), grey) << "the window after the drag";
    EXPECT_EQ(PixelAt(before, 270, 370), grey);
    EXPECT_NE(PixelAt(before, 100, 80), grey) << "the button";
}

// The same demo drawn with automatic layout: the layout event hands out placeholders, the repaint the
// arranged rectangles, a tap on the laid-out button clicks it, a tap on a strip cell selects it and a
// drag moves the laid-out window; a button strip, a scroll bar and a scroll area with its vertical
// bar are drawn under the button's row.
class GUILayoutDemoPlayerRun : public GUIDemoPlayerRun
{
protected:
    void SetUp() override { Build("GUILayoutDemoScene"); }
};

TEST_P(GUILayoutDemoPlayerRun, LaidOutButtonClicksAndWindowMoves)
{
    const std::string before = m_Folder + "/before.png";
    const ChildRun still = Play("", before);
    ASSERT_EQ(0, still.status) << still.output;
    EXPECT_EQ(std::string::npos, still.output.find("Exception")) << still.output;
    EXPECT_EQ(std::string::npos, still.output.find("clicked")) << still.output;
    EXPECT_NE(std::string::npos,
              still.output.find(GetParam() == 2 ? "Creating OpenGLES2.0 graphics device"
                                                : "Creating OpenGL ES 3.0 graphics device"))
        << still.output;
    EXPECT_NE(std::string::npos, still.output.find("button in Layout at 0 0 1 1")) << still.output;
    // The top group's outer margins reach the screen edge; the skin's button is 40x24 for "Tap".
    EXPECT_NE(std::string::npos, still.output.find("button in Repaint at 0 24 40 24")) << still.output;
    // Under the row, each in the top group: the strip, the 14 high bar and the 70 high area.
    EXPECT_NE(std::string::npos, still.output.find("strip at 0 48 300 24")) << still.output;
    EXPECT_NE(std::string::npos, still.output.find("scroll bar at 0 72 180 14")) << still.output;
    EXPECT_NE(std::string::npos, still.output.find("scroll area at 0 86 180 70")) << still.output;
    EXPECT_EQ(std::string::npos, still.output.find("strip selected")) << still.output;

    const std::string after = m_Folder + "/after.png";
    const ChildRun run = Play("5 down 0 20 36\n7 up 0 20 36\n12 down 0 60 230\n14 move 0 90 260\n"
                              "16 move 0 120 290\n18 up 0 120 290\n22 down 0 150 60\n24 up 0 150 60\n",
                              after);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("clicked")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("window at 80 260 size 200 120")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("strip selected 1")) << run.output;

    const std::vector<int> grey = PixelAt(before, 300, 470);
    ASSERT_EQ(grey.size(), 4u);
    EXPECT_NE(PixelAt(before, 30, 300), grey) << "the window before the drag";
    EXPECT_EQ(PixelAt(after, 30, 300), grey) << "gone from there after";
    EXPECT_NE(PixelAt(after, 270, 370), grey) << "the window after the drag";
    EXPECT_EQ(PixelAt(before, 270, 370), grey);
    EXPECT_NE(PixelAt(before, 20, 36), grey) << "the laid-out button";
    EXPECT_NE(PixelAt(before, 250, 110), grey) << "the panel of the column in the fixed area";
    EXPECT_NE(PixelAt(before, 150, 52), PixelAt(after, 150, 52)) << "the strip's second cell once selected";
    EXPECT_EQ(PixelAt(before, 250, 52), PixelAt(after, 250, 52)) << "the third cell stays as it was";
    for (const std::pair<int, int>& at :
         {std::make_pair(100, 79), std::make_pair(60, 120), std::make_pair(173, 140)})
        EXPECT_NE(PixelAt(before, at.first, at.second), grey)
            << "bar, area or its vertical bar at " << at.first;
    EXPECT_EQ(PixelAt(before, 190, 120), grey) << "right of the scroll area";
}

INSTANTIATE_TEST_SUITE_P(Levels, GUILayoutDemoPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "ES" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Levels, GUIDemoPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "ES" + std::to_string(info.param); });
#endif
