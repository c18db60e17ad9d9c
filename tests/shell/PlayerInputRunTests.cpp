// The built Player on a bundle of its own: a copy of the executable, the input scene's Data
// folder (built by the content builder) and the InputScripts assembly, run headless with an
// input script. The scene's behaviour prints what it reads of Input each frame.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <string>
#include <vector>

#if defined(VELTO_INPUT_SCRIPTS_DLL)
namespace
{
using test_support::ChildRun;

class PlayerInputRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("input-run");
        BuildBundle(VELTO_SHELL_TEST_CONTENT_DIR "/InputScene", VELTO_ENGINE_DLL, {VELTO_INPUT_SCRIPTS_DLL});
    }

    // Every frame 10 ms long: what a held key does to an axis is the same at any speed.
    ChildRun Play(const std::string& script, int frames)
    {
        return RunPlayer(
            {"--frames", std::to_string(frames), "--fixed-dt", "0.01", "--input", WriteInput(script)});
    }

    // The behaviour's lines, by its update number.
    static std::vector<std::string> ProbeLines(const std::string& output)
    {
        return test_support::LinesWith(output, "input: ");
    }
};
} // namespace

TEST_F(PlayerInputRun, ScriptedTapAndKeysReachTheSceneScript)
{
    // A tap in frame 10; "d" held from frame 20, then "left" from frame 50.
    const ChildRun run = Play("10 tap 100 200\n20 key d down\n50 key d up\n50 key left down\n", 60);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Stale touch")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception: ")) << run.output;
    const std::vector<std::string> lines = ProbeLines(run.output);
    ASSERT_GE(lines.size(), 55u) << run.output;

    // "<update> touches <n> [phase x y] axis <a> keydown <k> events <e> past <message>"
    int began = -1;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].find("touches 1 0 ") != std::string::npos)
        {
            EXPECT_EQ(-1, began) << lines[i];
            began = int(i);
        }
    }
    ASSERT_GE(began, 0) << run.output;
    // The script's first update runs in the start-up pass, before the first input step: input frame
    // 10 is its update 11.
    const std::string& tapFrame = lines[size_t(began)];
    EXPECT_EQ(0u, tapFrame.find("11 ")) << tapFrame;
    // View point (100, 200) of 375 x 667 points on 750 x 1334 pixels, origin bottom left.
    EXPECT_NE(std::string::npos, tapFrame.find("touches 1 0 200 93")) << tapFrame;
    // The mouse-down of the tap is queued in that frame.
    EXPECT_EQ(std::string::npos, tapFrame.find("events 0 ")) << tapFrame;
    EXPECT_NE(std::string::npos, tapFrame.find("past Index out of bounds.")) << tapFrame;
    EXPECT_NE(std::string::npos, lines[size_t(began) + 1].find("touches 1 3 ")) << lines[size_t(began) + 1];
    EXPECT_NE(std::string::npos, lines[size_t(began) + 2].find("touches 0 ")) << lines[size_t(began) + 2];

    // GetKeyDown("d") once, in the frame the key went down; the axis then rises and, on "left",
    // snaps to 0 before falling.
    int keyDowns = 0;
    for (const std::string& line : lines)
        keyDowns += line.find("keydown 1") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, keyDowns);
    // Up while "d" is held, 0 in the frame "left" goes down (update 51), then below 0.
    auto axis = [&](size_t update)
    { return std::stof(lines[update - 1].substr(lines[update - 1].find("axis ") + 5)); };
    EXPECT_EQ(0.0f, axis(20));
    EXPECT_GT(axis(21), 0.0f);
    EXPECT_GT(axis(50), axis(21));
    EXPECT_EQ(0.0f, axis(51));
    EXPECT_LT(axis(52), 0.0f);
    EXPECT_EQ(0u, lines[20].find("21 ")) << lines[20];
    EXPECT_NE(std::string::npos, lines[20].find("keydown 1")) << lines[20];
}

TEST_F(PlayerInputRun, ABadInputScriptFailsWithItsFileAndLine)
{
    const std::string path = m_Folder + "/input.txt";
    const ChildRun run = Play("10 tapp 1 2\n", 5);
    EXPECT_NE(0, run.status);
    EXPECT_NE(std::string::npos, run.output.find("'" + path + "', line 1: unknown command 'tapp'"))
        << run.output;
    // Key names are the engine's.
    const ChildRun key = Play("1 key \"left ctrl\" down\n2 key leftctrl down\n", 5);
    EXPECT_NE(0, key.status);
    EXPECT_NE(std::string::npos, key.output.find("'" + path + "', line 2: unknown key name 'leftctrl'"))
        << key.output;
    const ChildRun folder = RunPlayer({"--frames", "5", "--input", m_Folder});
    EXPECT_NE(0, folder.status);
    EXPECT_NE(std::string::npos, folder.output.find("'" + m_Folder + "' is a folder")) << folder.output;
}

TEST_F(PlayerInputRun, TouchDeltaTimeIsTheTimeSinceTheTouchLastChanged)
{
    // Frame-exact: input frame k is stamped k / 32 s. The touch begins in frame 3, moves in 4,
    // rests in 5 and 6, moves in 7 and ends in 9.
    const ChildRun run =
        RunPlayer({"--frames", "12", "--fixed-dt", "0.03125", "--input",
                   WriteInput("3 down 0 10 10\n4 move 0 20 10\n7 move 0 30 10\n9 up 0 30 10\n")});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = ProbeLines(run.output);
    ASSERT_EQ(12u, lines.size()) << run.output;
    // Update k + 1 reads input frame k: the began frame has 0, the others the time since the
    // touch's previous event.
    auto touchDeltaTime = [&](size_t update)
    {
        const std::string& line = lines[update - 1];
        const size_t at = line.find(" touchdt ");
        return at == std::string::npos ? std::string("(none)") : line.substr(at + 9);
    };
    EXPECT_EQ("(none)", touchDeltaTime(3));
    EXPECT_EQ("0", touchDeltaTime(4));
    EXPECT_EQ("0.03125", touchDeltaTime(5));
    EXPECT_EQ("0.09375", touchDeltaTime(8));
    EXPECT_EQ("0.0625", touchDeltaTime(10));
    EXPECT_EQ("(none)", touchDeltaTime(11));
}

TEST_F(PlayerInputRun, AccelerometerLinesReachTheScriptAsAPresentAccelerometer)
{
    const ChildRun run = Play("5 accel 0.5 -0.25 -1\n", 10);
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = ProbeLines(run.output);
    ASSERT_GE(lines.size(), 8u) << run.output;
    // Input frame 5 is the script's update 6.
    EXPECT_NE(std::string::npos, lines[4].find(" accel 0 0 0")) << lines[4];
    const std::string& fed = lines[5];
    EXPECT_EQ(0u, fed.find("6 ")) << fed;
    EXPECT_EQ(std::string::npos, fed.find(" accel 0 0 0")) << fed;
    EXPECT_NE(std::string::npos, fed.find("-0.25")) << fed;
}
// A wheel line reaches the script's scroll delta in its frame only, and queues one event.
TEST_F(PlayerInputRun, WheelLinesReachTheScriptsScrollDeltaForTheirFrame)
{
    const ChildRun run = Play("5 wheel 0 -2.5\n", 10);
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = ProbeLines(run.output);
    ASSERT_GE(lines.size(), 8u) << run.output;
    // Input frame 5 is the script's update 6.
    EXPECT_NE(std::string::npos, lines[4].find(" scroll 0 0")) << lines[4];
    EXPECT_EQ(0u, lines[5].find("6 ")) << lines[5];
    EXPECT_NE(std::string::npos, lines[5].find(" scroll 0 -2.5")) << lines[5];
    EXPECT_EQ(std::string::npos, lines[5].find("events 0 ")) << lines[5];
    EXPECT_NE(std::string::npos, lines[6].find(" scroll 0 0")) << lines[6];
}

// A timed line plays at the first input frame whose clock, the game's frame time at the end of the
// update it is read for, has reached its time: at 1/32 s a frame, input frame 5 comes after five
// updates (the start-up's first is one) and is read for the sixth, to 0.1875 s, and plays the line
// with frame 5's own, as a device delivers at a frame's start what happened up to it.
TEST_F(PlayerInputRun, TimedLinesPlayAtTheFrameTheGamesClockReachesThem)
{
    const ChildRun run = RunPlayer({"--frames", "10", "--fixed-dt", "0.03125", "--input",
                                    WriteInput("0.1875s wheel 0 -2.5\n5 wheel 0 -1\n0.21875s wheel 1 0\n")});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = ProbeLines(run.output);
    ASSERT_GE(lines.size(), 8u) << run.output;
    EXPECT_NE(std::string::npos, lines[4].find(" scroll 0 0")) << lines[4];
    EXPECT_EQ(0u, lines[5].find("6 ")) << lines[5];
    EXPECT_NE(std::string::npos, lines[5].find(" scroll 0 -3.5")) << lines[5];
    EXPECT_NE(std::string::npos, lines[6].find(" scroll 1 0")) << lines[6];
}
#endif
