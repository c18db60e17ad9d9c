// Mouse messages to game objects, through the real Player: the input script presses and releases
// finger 0 (the shell's mouse) over the scene's colliders, and the probes print each message with
// its frame. The camera's probe traces the canvases' pre-render pass against the camera's own
// pre-render and prints rect transform values computed by script code.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

// The lines of one object without its hover repeats ("OnMouseOver" only when it follows enter).
std::vector<std::string> MessagesOf(const std::vector<std::string>& lines, const std::string& object)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        std::string frame, name, message;
        fields >> frame >> name >> message;
        if (name != object)
            continue;
        if (message == "OnMouseOver" && !kept.empty() &&
            kept.back().find("OnMouseEnter") == std::string::npos)
            continue;
        kept.push_back(frame + " " + message);
    }
    return kept;
}

class MouseEventPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("mouse-run");
        BuildBundle(VELTO_MONO_TEST_CONTENT_DIR "/MouseScene", VELTO_MONO_TEST_MANAGED_DIR "/VeltoEngine.dll",
                    {VELTO_MONO_TEST_MANAGED_DIR "/MouseProbes.dll"});
    }
};

// Screen centre (view points 187.5, 333.5) is world (0, 0) on A; x = 321 points is on B at
// world x = 2; x = 54 points is on the cube at world x = -2.
TEST_F(MouseEventPlayerRun, PressAndReleaseOverCollidersDeliverTheMouseMessages)
{
    const std::string input = WriteInput("5 down 0 187.5 333.5\n8 up 0 187.5 333.5\n"
                                         "12 down 0 187.5 333.5\n14 move 0 321 333.5\n16 up 0 321 333.5\n"
                                         "20 down 0 54 333.5\n22 up 0 54 333.5\n");
    const ChildRun run = RunPlayer({"--frames", "26", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;

    const std::vector<std::string> lines = LinesWith(run.output, "mouse: ");
    // An input-script frame N is played before the scripts' frame N + 1. The first press: down in
    // its frame, drag while held, up-as-button then up in the release frame; the hover starts
    // with the press (the pointer arrives there) and lasts until the pointer leaves for B.
    const std::vector<std::string> a = MessagesOf(lines, "A");
    const std::vector<std::string> expectedA = {
        "6 OnMouseDown",       "6 OnMouseEnter", "6 OnMouseOver",  "7 OnMouseDrag",  "8 OnMouseDrag",
        "9 OnMouseUpAsButton", "9 OnMouseUp",    "13 OnMouseDown", "14 OnMouseDrag", "15 OnMouseDrag",
        "15 OnMouseExit",      "16 OnMouseDrag", "17 OnMouseUp"};
    EXPECT_EQ(expectedA, a) << run.output;
    // Pressed over A, released over B: A hears up but not up-as-button, and B hears hover only.
    const std::vector<std::string> b = MessagesOf(lines, "B");
    const std::vector<std::string> expectedB = {"15 OnMouseEnter", "15 OnMouseOver", "21 OnMouseExit"};
    EXPECT_EQ(expectedB, b) << run.output;
    // The 3D channel: the BoxCollider cube through the physics module's ray cast.
    const std::vector<std::string> cube = MessagesOf(lines, "Cube");
    const std::vector<std::string> expectedCube = {"21 OnMouseDown", "21 OnMouseEnter",      "21 OnMouseOver",
                                                   "22 OnMouseDrag", "23 OnMouseUpAsButton", "23 OnMouseUp"};
    EXPECT_EQ(expectedCube, cube) << run.output;

    // Once a frame, before the camera renders.
    const std::vector<std::string> trace = LinesWith(run.output, "trace: ");
    int canvasPasses = 0;
    for (size_t i = 0; i < trace.size(); ++i)
    {
        if (trace[i].find(" canvases") == std::string::npos)
            continue;
        ++canvasPasses;
        ASSERT_LT(i + 1, trace.size());
        const std::string frame = trace[i].substr(0, trace[i].find(' '));
        EXPECT_EQ(frame + " prerender", trace[i + 1]) << run.output;
        if (i > 0)
        {
            EXPECT_NE(trace[i - 1], trace[i]);
        }
    }
    EXPECT_GE(canvasPasses, 20) << run.output;

    const std::vector<std::string> rect = LinesWith(run.output, "rect: ");
    ASSERT_EQ(2u, rect.size()) << run.output;
    EXPECT_EQ("sizeDelta 110,100 anchoredPosition -5,0", rect[0]);
    EXPECT_EQ("edge 1 40 -30", rect[1]);
}
} // namespace
#endif
