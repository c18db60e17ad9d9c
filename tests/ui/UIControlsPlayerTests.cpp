// Canvas controls in the built Player: the input script clicks a button, submits it with the return
// key, taps two toggles of a set, drags a slider and steps it with the left key, and drags and wheels
// a scroll pane with its bar. The scene prints each event and one status line a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH) && defined(VELTO_UI_CONTROLS_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

class UIControlsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("ui-controls");
        BuildBundle(VELTO_UI_TEST_CONTENT_DIR "/UIControlsScene", VELTO_UI_ENGINE_DLL,
                    {VELTO_UI_MODULE_DLL, VELTO_UI_CONTROLS_DEMO_DLL});
    }

    // The status line of one frame, without its frame number and prefix.
    static std::string StatusAt(const std::vector<std::string>& lines, int frame)
    {
        const std::string head = std::to_string(frame) + " status ";
        for (const std::string& line : lines)
        {
            if (line.compare(0, head.size(), head) == 0)
                return line.substr(head.size());
        }
        return "no status line for frame " + std::to_string(frame);
    }

    static std::vector<std::string> Events(const std::vector<std::string>& lines)
    {
        std::vector<std::string> events;
        for (const std::string& line : lines)
        {
            if (line.find(" status ") == std::string::npos)
                events.push_back(line);
        }
        return events;
    }
};

// Screen 200 x 200 at scale 1: input y = 200 - canvas y. Go is at canvas (10..70, 150..180), the
// toggles at x 90..120 and 130..160 of the same row, the slider at (10..190, 100..120), the view at
// (10..110, 10..90) with the bar beside it.
TEST_F(UIControlsPlayerRun, ClicksTogglesSlidesAndScrollsPrintEventsAndStates)
{
    const std::string input =
        WriteInput("3 down 0 40 35\n5 up 0 40 35\n"
                   "8 key return down\n9 key return up\n"
                   "20 down 0 105 35\n21 up 0 105 35\n"
                   "24 down 0 145 35\n25 up 0 145 35\n"
                   "28 down 0 145 35\n29 up 0 145 35\n"
                   "32 down 0 100 90\n34 move 0 145 90\n36 up 0 145 90\n"
                   "38 key left down\n39 key left up\n"
                   "42 down 0 50 140\n44 move 0 50 130\n46 move 0 50 110\n47 up 0 50 110\n"
                   "66 wheel 0 -500\n");
    const ChildRun run = RunPlayer(
        {"-batchmode", "--frames", "90", "--fixed-dt", "0.02", "--screen", "200x200@1", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ui-ctl: ");
    std::vector<std::string> events;
    std::vector<std::string> views;
    for (const std::string& line : Events(lines))
        (line.find(" View ") != std::string::npos ? views : events).push_back(line);
    const std::vector<std::string> expected = {"6 Go clicked",  "9 Go clicked",  "22 T1 on",
                                               "26 T1 off",     "26 T2 on",      "30 T2 on",
                                               "33 Level 0.50", "35 Level 0.75", "39 Level 0.65"};
    EXPECT_EQ(expected, events) << run.output;

    // Pressed: held and selected. Submitted while hovered: the held tint (200/255) for 0.1 s, then
    // back to the hover tint (245/255).
    EXPECT_EQ(0u, StatusAt(lines, 4).find("go=Held/")) << StatusAt(lines, 4);
    EXPECT_NE(std::string::npos, StatusAt(lines, 4).find("selected=Go"));
    EXPECT_EQ(0u, StatusAt(lines, 13).find("go=Hovered/0.78 ")) << StatusAt(lines, 13);
    EXPECT_EQ(0u, StatusAt(lines, 19).find("go=Hovered/0.96 ")) << StatusAt(lines, 19);
    EXPECT_NE(std::string::npos, StatusAt(lines, 40).find("toggles=01 level=0.65")) << StatusAt(lines, 40);

    // Dragged 20 up, then inertia: every frame a smaller step and one event with the relative position.
    ASSERT_EQ(44u, views.size()) << run.output;
    EXPECT_EQ("47 View 0.88", views.front());
    EXPECT_NE(std::string::npos, StatusAt(lines, 48).find("content=20.00 bar=0.88/0.33"))
        << StatusAt(lines, 48);
    EXPECT_EQ("66 View 0.55", views[19]);
    // The wheel throws it 400 past the end: the relative position reads below 0 and the bar shrinks
    // to nothing, then the spring brings the content back and the bar regains its size.
    EXPECT_EQ("67 View -2.43", views[20]);
    EXPECT_EQ("90 View 0.00", views.back());
    EXPECT_NE(std::string::npos, StatusAt(lines, 69).find("bar=0.00/0.00")) << StatusAt(lines, 69);
    EXPECT_NE(std::string::npos, StatusAt(lines, 90).find("content=160.4")) << StatusAt(lines, 90);
    EXPECT_NE(std::string::npos, StatusAt(lines, 90).find("bar=0.00/0.33")) << StatusAt(lines, 90);
}
} // namespace
#endif

#if defined(VELTO_PLAYER_PATH) && defined(VELTO_UI_ANIMATOR_DEMO_DLL)
namespace
{
class UIAnimatorLookPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("ui-animator-look");
        BuildBundle(VELTO_UI_ANIMATOR_SCENE_DIR, VELTO_UI_ENGINE_DLL,
                    {VELTO_UI_MODULE_DLL, VELTO_UI_ANIMATOR_DEMO_DLL});
    }
};
} // namespace

// The button's states drive its animator: a press fires the held trigger, the release under the
// pointer the hover one, and a button that stops taking input the inactive one (its stored state
// stays); each state's clip scales the button.
TEST_F(UIAnimatorLookPlayerRun, ControlStatesFireTheirTriggersOnTheAnimator)
{
    const test_support::ChildRun run =
        RunPlayer({"-batchmode", "--frames", "36", "--fixed-dt", "0.02", "--screen", "200x200@1", "--input",
                   WriteInput("10 down 0 100 100\n20 up 0 100 100\n")});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = test_support::LinesWith(run.output, "ui-anim: ");
    auto at = [&](int frame)
    {
        const std::string head = std::to_string(frame) + " ";
        for (const std::string& line : lines)
            if (line.compare(0, head.size(), head) == 0)
                return line.substr(head.size());
        return "no line for frame " + std::to_string(frame);
    };
    EXPECT_EQ("Idle animator Normal scale 1.00", at(5)) << run.output;
    EXPECT_EQ("Held animator Pressed scale 0.75", at(15)) << run.output;
    EXPECT_EQ("Hovered animator Highlighted scale 1.25", at(25)) << run.output;
    EXPECT_EQ("Hovered animator Disabled scale 0.50", at(35)) << run.output;
}
#endif
