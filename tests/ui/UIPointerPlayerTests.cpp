// Pointer input over canvas graphics in the built Player: the input script presses, drags and
// scrolls over two buttons in a panel, and the handlers print each event with its frame. Once
// through the mouse-and-axes source (the shell's mouse follows finger 0) and once through the touch
// source.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH) && defined(VELTO_UI_POINTER_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

class UIPointerPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    // The scene with the builder's mode set as given.
    void Build(int mode)
    {
        if (!m_Folder.empty())
        {
            ASSERT_EQ(0, system(("rm -rf '" + m_Folder + "'").c_str()));
        }
        MakeSandbox("ui-pointer");
        std::ifstream in(VELTO_UI_TEST_CONTENT_DIR "/UIPointerScene/mainData.records");
        std::stringstream text;
        text << in.rdbuf();
        std::string records = text.str();
        const std::string flag = "mode = 0";
        const size_t at = records.find(flag);
        ASSERT_NE(std::string::npos, at);
        records.replace(at, flag.size(), "mode = " + std::to_string(mode));
        const std::string scene = m_Folder + "/scene";
        ASSERT_EQ(0, system(("mkdir -p '" + scene + "'").c_str()));
        std::ofstream(scene + "/mainData.records") << records;
        BuildBundle(scene, VELTO_UI_ENGINE_DLL, {VELTO_UI_MODULE_DLL, VELTO_UI_POINTER_DEMO_DLL});
    }

    // Screen 100 x 100 at scale 1: view y = 100 - canvas y. A's centre is (25, 75), B's (75, 75),
    // the gap between them on the panel (50, 75), and (50, 20) is above the panel. The handlers
    // print the engine's frame count, one more than the script's frame.
    std::vector<std::string> Run()
    {
        const std::string input =
            WriteInput("3 down 0 50 20\n4 up 0 50 20\n"
                       "6 down 0 25 75\n8 up 0 25 75\n"
                       "12 down 0 25 75\n14 move 0 50 75\n16 move 0 75 75\n18 up 0 75 75\n"
                       "20 wheel 0 2\n"
                       "24 down 0 50 20\n26 up 0 50 20\n");
        const ChildRun run = RunPlayer({"-batchmode", "--frames", "30", "--fixed-dt", "0.02", "--screen",
                                        "100x100@1", "--input", input});
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
        return LinesWith(run.output, "ui-ptr: ");
    }
};

TEST_F(UIPointerPlayerRun, MouseClicksDragsAndScrollsOverCanvasButtons)
{
    Build(0);
    const std::vector<std::string> expected = {
        "7 A down",  "7 A enter",       "7 Panel enter", "9 A up",     "9 A click 1",  "13 A down",
        "15 A exit", "15 A begin-drag", "15 A drag",     "17 B enter", "17 A drag",    "19 A up",
        "19 B drop", "19 A end-drag",   "21 B scroll 2", "25 B exit",  "25 Panel exit"};
    EXPECT_EQ(expected, Run());
}

TEST_F(UIPointerPlayerRun, TouchesPressDragAndLeaveCanvasButtons)
{
    Build(1);
    const std::vector<std::string> expected = {
        "7 A enter",  "7 Panel enter",  "7 A down",  "9 A up",    "9 A click 1",     "9 A exit",
        "13 A enter", "13 Panel enter", "13 A down", "15 A exit", "15 A begin-drag", "15 A drag",
        "17 B enter", "17 A drag",      "19 A up",   "19 B drop", "19 A end-drag",   "19 B exit"};
    EXPECT_EQ(expected, Run());
}
// At 0.05 s a frame: presses on A 0.25 s apart count as a double click for the mouse, 0.35 s apart
// start again; every touch starts from a new record, so taps always count 1.
TEST_F(UIPointerPlayerRun, PressesWithinThreeTenthsOfASecondCountAsMultiClicksForTheMouseOnly)
{
    const std::string script = "3 down 0 50 20\n4 up 0 50 20\n"
                               "6 down 0 25 75\n7 up 0 25 75\n11 down 0 25 75\n12 up 0 25 75\n"
                               "18 down 0 25 75\n19 up 0 25 75\n";
    const std::vector<std::string> counts[] = {{"A click 1", "A click 2", "A click 1"},
                                               {"A click 1", "A click 1", "A click 1"}};
    for (int mode = 0; mode < 2; ++mode)
    {
        SCOPED_TRACE(mode == 0 ? "mouse" : "touch");
        Build(mode);
        const ChildRun run = RunPlayer({"-batchmode", "--frames", "24", "--fixed-dt", "0.05", "--screen",
                                        "100x100@1", "--input", WriteInput(script)});
        ASSERT_EQ(0, run.status) << run.output;
        std::vector<std::string> clicks;
        for (const std::string& line : LinesWith(run.output, "ui-ptr: "))
        {
            if (line.find(" click ") != std::string::npos)
                clicks.push_back(line.substr(line.find(' ') + 1));
        }
        EXPECT_EQ(counts[mode], clicks) << run.output;
    }
}

// Each case prints the hits one raycaster appends: name, order index and distance.
TEST_F(UIPointerPlayerRun, CanvasRaycasterTestsViewportFacingDepthAndBlockers)
{
    Build(2);
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "14", "--screen", "100x100@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ui-ray: ");
    const std::vector<std::string> expected = {
        "overlapping, after two entries: Top@2 d=0 Wide@3 d=0", "overlay x 1.0: Wide@0 d=0",
        "overlay x 1.0001:", "not drawn yet: Wide@0 d=0", "turned 180: Wide@0 d=0",
        "turned 180, back faces kept: Turned@0 d=0 Wide@1 d=0", "world, nothing in front: Sheet@0 d=10",
        "world x 1.0: Sheet@0 d=10",
        "world x 1.0001:", "blocker at 5:", "overlay with the blocker: Top@0 d=0 Wide@1 d=0",
        "blocker at 15: Sheet@0 d=10",
        // The nearer of two blockers hides the canvas, whatever order the physics query lists them in.
        "blockers at 15 and 5:",
        // From the near plane at 0.3 to the faces of the 0.1 thick boxes, nearest first.
        "colliders: NearBlocker@0 d=4.65 FarBlocker@1 d=14.65",
        "colliders, the near one culled: FarBlocker@0 d=14.65"};
    EXPECT_EQ(expected, lines) << run.output;
}
} // namespace
#endif
