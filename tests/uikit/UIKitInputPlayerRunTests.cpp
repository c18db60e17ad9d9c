// The UI camera in the built Player: an input script taps, holds and drags over two buttons whose
// trigger colliders the camera's 3D ray casts find; each button's delegate listener prints the
// notifications with their frame.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_UIKIT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

class UIKitInputPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("uikit-input"); }

    void Build(const std::string& scene)
    {
        BuildBundle(scene, VELTO_UIKIT_ENGINE_DLL, {VELTO_UIKIT_DLL, VELTO_UIKIT_DEMO_DLL});
    }

    // The scene with the demo behaviour that processes one touch at a time, written into the sandbox.
    std::string SingleTouchScene()
    {
        const std::string folder = m_Folder + "/single";
        std::string records =
            test_support::ReadAll(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitInputScene/mainData.records");
        const std::string name = "m_ClassName = \"InputDemo\"";
        const size_t at = records.find(name);
        EXPECT_NE(std::string::npos, at);
        if (at != std::string::npos)
            records.replace(at, name.size(), "m_ClassName = \"SingleTouchInputDemo\"");
        EXPECT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        std::ofstream(folder + "/mainData.records") << records;
        return folder;
    }
};
} // namespace

// On a 320 x 480 screen button A spans view points x 10..150 and B 170..310, both y 210..270;
// Front (depth 7) lies over Back (depth 3) around view point (160, 90).
// An input line of frame N reaches the scripts in frame N + 1.
TEST_F(UIKitInputPlayerRun, TapHoldAndDragOverTwoButtons)
{
    Build(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitInputScene");
    const std::string input = WriteInput("10 tap 80 240\n"
                                         "20 down 0 240 240\n30 up 0 240 240\n"
                                         "40 down 0 80 240\n42 move 0 100 240\n44 move 0 135 240\n"
                                         "46 move 0 240 240\n48 up 0 240 240\n60 tap 160 90\n");
    const ChildRun run = RunPlayer(
        {"-batchmode", "--frames", "66", "--fixed-dt", "0.05", "--screen", "320x480@1", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_NE(
        std::string::npos,
        run.output.find("uikit input demo: event handler True, panel body True, touch True, mouse False"))
        << run.output;

    const std::vector<std::string> expected = {
        // The tap: the touch begins in one frame and ends in the next, which selects and clicks.
        "11 A press True", "11 A select True", "12 A press False", "12 A tap",
        // Holding B: the press selects B at the end of its frame; the release clicks, and 0.95 s
        // after the tap that is no double tap.
        "21 B press True", "21 A select False", "21 B select True", "31 B press False", "31 B tap",
        // Dragging A onto B: 20 points stay below the touch drag distance, 55 start the drag.
        "41 A press True", "41 B select False", "41 A select True", "45 A drag begin", "45 A drag enter",
        "45 A drag 55,0", "47 A drag leave", "47 B drag enter", "47 A drag 105,0", "49 B drag leave",
        "49 A drag finish", "49 A press False", "49 B drop A",
        // Over the two overlapping buttons the one of higher depth takes the tap.
        "61 Front press True", "61 A select False", "61 Front select True", "62 Front press False",
        "62 Front tap"};
    EXPECT_EQ(expected, LinesWith(run.output, "note ")) << run.output;
}

// With multi-touch off a second finger on B is not seen, and the first one is pointer 1.
TEST_F(UIKitInputPlayerRun, OneTouchAtATimeIgnoresASecondFinger)
{
    Build(SingleTouchScene());
    const std::string input =
        WriteInput("10 down 3 80 240\n12 down 4 240 240\n14 up 4 240 240\n16 up 3 80 240\n");
    const ChildRun run = RunPlayer(
        {"-batchmode", "--frames", "20", "--fixed-dt", "0.05", "--screen", "320x480@1", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> expected = {"11 A press True (pointer 1)", "11 A select True (pointer 1)",
                                               "17 A press False (pointer 1)", "17 A tap (pointer 1)"};
    EXPECT_EQ(expected, LinesWith(run.output, "note ")) << run.output;
}
#endif
