// The shipped game on slow machines: the intro ends in the menu whatever the frame time, at fixed
// frame times and free running with long frames, and a whole run from the menu to the results
// plays at long fixed frames too; the fly-in shows the scene in every frame at every pace. The tests
// read the states entered and the pictures, never a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class SlowFramePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-slow");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }

    ChildRun Run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"--device-id", "slow-device"});
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "'").c_str()));
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           "slow-device", "", error))
            << error;
        return RunPlayer(arguments);
    }

    // The states entered, in order, without repeats of the state before.
    static std::vector<std::string> States(const std::string& output)
    {
        std::vector<std::string> states;
        for (const std::string& state : LinesWith(output, "GameState "))
            if (states.empty() || states.back() != state)
                states.push_back(state);
        return states;
    }

    // Whether `wanted` appears in `states` in that order (others may come between).
    static bool Passes(const std::vector<std::string>& states, const std::vector<std::string>& wanted)
    {
        auto at = states.begin();
        for (const std::string& state : wanted)
        {
            at = std::find(at, states.end(), state);
            if (at == states.end())
                return false;
            ++at;
        }
        return true;
    }
};
} // namespace

// The fly-in takes the same game time at every frame time; 5 s of frames leave it in the menu.
TEST_F(SlowFramePlayerRun, TheIntroEndsInTheMenuAtEveryFixedFrameTime)
{
    const struct
    {
        const char* dt;
        const char* frames;
    } cases[] = {{"0.0166667", "300"}, {"0.05", "100"}, {"0.1", "50"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + c.dt);
        // Only the log is read: the half-size screen of the same points.
        const ChildRun run = Run({"--frames", c.frames, "--fixed-dt", c.dt, "--screen", "375x667@1"});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ((std::vector<std::string>{"Intro", "Menu"}), States(run.output)) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    }
}

// A whole run at long fixed frames, from a script timed for them: the play button once the menu is
// up, then, once the run has ended in the start pit, taps on the run over screen's button.
TEST_F(SlowFramePlayerRun, AScriptPlaysFromTheMenuThroughARunToTheResultsAtLongFrames)
{
    const struct
    {
        const char* dt;
        int frames, menu, over, step;
    } cases[] = {{"0.05", 320, 60, 190, 15}, {"0.1", 260, 30, 180, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + c.dt);
        std::string script = std::to_string(c.menu) + " tap 187 483\n";
        for (int frame = c.over; frame < c.frames; frame += c.step)
            script += std::to_string(frame) + " tap 187 583\n";
        // Only the log is read: the half-size screen of the same points, where the taps land alike.
        const ChildRun run = Run({"--frames", std::to_string(c.frames), "--fixed-dt", c.dt, "--input",
                                  WriteInput(script), "--screen", "375x667@1"});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_TRUE(Passes(States(run.output), {"Intro", "Menu", "Playing", "RunOver", "Results"}))
            << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    }
}

// At half a second a frame a run ends in a pit near frame 160, and the rider's fall there widens the
// view past what the ring of ground chunks spans. The ground it fell from stays for the run over
// screen: a build ahead took its chunk over, and the rider, with no ground below, was put back on the
// surface it left, again every frame.
TEST_F(SlowFramePlayerRun, AtHalfASecondAFrameTheGroundUnderARiderFallenAtTheRunsEndStays)
{
    const ChildRun run =
        Run({"--frames", "225", "--fixed-dt", "0.5", "--input",
             VELTO_GAME_PROTO_DIR "/input/run-over-pit-half-second.txt", "--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    EXPECT_TRUE(Passes(States(run.output), {"Intro", "Menu", "Playing", "RunOver"})) << run.output;
}

// At half a second a frame (a third of a second of game time each), a rider landing just before the
// first pit rides on to its edge in the next frame and leaves it as the ride moved: the launch took
// the body's velocity, still the landing's, so it dropped onto the edge, landed there and left it again
// with none, every other frame, and the run never ended. Now it falls into the pit and the run ends.
TEST_F(SlowFramePlayerRun, AtHalfASecondAFrameARiderAtAPitsEdgeRightAfterALandingLeavesItMoving)
{
    const std::string script = "3.0s tap 187 483\n5.518s tap 187 200\n7.386s tap 187 200\n"
                               "8.258s tap 187 200\n9.052s tap 187 200\n";
    const ChildRun run =
        Run({"--frames", "80", "--fixed-dt", "0.5", "--input", WriteInput(script), "--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    EXPECT_TRUE(Passes(States(run.output), {"Intro", "Menu", "Playing", "RunOver"})) << run.output;
    EXPECT_LT(LinesWith(run.output, "Sound ride_landing ").size(), 6u) << run.output;
}

namespace
{
// The share of a picture's pixels that its most common colour covers: 1 for one flat colour.
double LargestColourShare(const std::string& png)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!test_support::ReadPng(png, width, height, pixels) || pixels.empty())
        return 1.0;
    std::map<uint32_t, size_t> counts;
    size_t largest = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        largest = std::max(
            largest, ++counts[uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]]);
    return double(largest) / double(pixels.size() / 4);
}
} // namespace

// The player's first seconds show the scene, never a screen of one flat colour that looks like a hang:
// from the first frame drawn (the second; the first comes before the scene's objects) the fly-in
// tips down onto the start and into the menu with the ground and the rider in view, at 1/60 s a
// frame and free running with long frames.
TEST_F(SlowFramePlayerRun, TheFlyInShowsTheSceneInEveryFrameFromTheFirst)
{
    const struct
    {
        std::vector<std::string> pace;
        int frames;
    } cases[] = {{{"--fixed-dt", "0.0166667"}, 120}, {{"--frame-sleep", "40"}, 120}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pace[0] + " " + c.pace[1]);
        std::string list;
        for (int frame = 2; frame <= c.frames; ++frame)
            list += (list.empty() ? "" : ",") + std::to_string(frame);
        const std::string shot = m_Folder + "/fly-in.png";
        std::vector<std::string> arguments = {
            "--frames", std::to_string(c.frames), "--screen", "375x667@1", "--capture-frames",
            list,       "--screenshot",           shot};
        arguments.insert(arguments.end(), c.pace.begin(), c.pace.end());
        const ChildRun run = Run(arguments);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_TRUE(Passes(States(run.output), {"Intro", "Menu"})) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
        for (int frame = 2; frame <= c.frames; ++frame)
            EXPECT_LT(LargestColourShare(m_Folder + "/fly-in-" + std::to_string(frame) + ".png"), 0.8)
                << "frame " << frame << " is one colour over most of the screen";
    }
}

// Free running, each frame 60 ms longer than it needs: the levels come in over more frames than
// the intro's start waits in real time, and the menu still comes.
TEST_F(SlowFramePlayerRun, AFreeRunningPlayerWithSlowFramesReachesTheMenu)
{
    const ChildRun run = Run({"--frames", "100", "--frame-sleep", "60"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(Passes(States(run.output), {"Intro", "Menu"})) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
}
#endif

#if defined(VELTO_GAME_APP_DIR)
// The run over view after a ride into the first pit at long frames (0.1 s, and 0.5 s of which the game
// takes a third of a second each), pictured 2 frames and 1 s after the run over and 10 s on: it holds
// at the rims' height, the ground's grass line across the view, no sky along its bottom, and the hills'
// flat foot filling no more than half of its lower half (sunk into the pit, it filled the view).
TEST_F(SlowFramePlayerRun, AtLongFramesTheRunOverViewHoldsAtThePitsRims)
{
    const struct
    {
        const char* dt;
        int second; // frames of a second of game time
    } cases[] = {{"0.1", 10}, {"0.5", 3}};
    const std::string input = WriteInput("3.0s tap 187 483\n");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + c.dt);
        const int tenSeconds = 10 * c.second;
        const ChildRun first = Run({"--frames", std::to_string(30 * c.second), "--fixed-dt", c.dt, "--input",
                                    input, "--screen", "375x667@1"});
        ASSERT_EQ(0, first.status) << first.output;
        const std::vector<std::string> over = LinesWith(first.output, "Sound run_over clip Hit frame ");
        ASSERT_EQ(1u, over.size()) << first.output;
        const int at = std::atoi(over[0].c_str());
        const std::vector<int> frames = {at + 2, at + c.second, at + tenSeconds};
        const std::string shot = m_Folder + "/rims.png";
        const ChildRun run = Run(
            {"--frames", std::to_string(frames.back()), "--fixed-dt", c.dt, "--input", input,
             "--capture-frames",
             std::to_string(frames[0]) + "," + std::to_string(frames[1]) + "," + std::to_string(frames[2]),
             "--screenshot", shot});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
        for (int frame : frames)
        {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const std::string file = m_Folder + "/rims-" + std::to_string(frame) + ".png";
            uint32_t w = 0, h = 0;
            std::vector<uint8_t> pixels;
            ASSERT_TRUE(test_support::ReadPng(file, w, h, pixels)) << file;
            const uint32_t grass = 0x71C452, sky = 0x73B2F2, hillsFoot = 0x3A7A3A;
            EXPECT_GT(test_support::CountPixelsNear(pixels, w, h, grass, 24, 0, 0, w, h), size_t(w) * 8)
                << "the ground's grass line in view";
            EXPECT_EQ(0u, test_support::CountPixelsNear(pixels, w, h, sky, 4, 0, h - 40, w, h))
                << "sky along the bottom of the view";
            EXPECT_LE(test_support::CountPixelsNear(pixels, w, h, hillsFoot, 4, 0, h / 2, w, h),
                      size_t(w) * h / 4)
                << "the hills' foot fills the view";
        }
    }
}
#endif

#if defined(VELTO_GAME_APP_DIR)
// The results shown over that fall, Continue tapped from a second after the run over at 1/60, 0.1 s
// and 0.5 s frames: 10 s on, the view behind them still holds on the pit's rim, the rim's earth
// across the band below the panel, where the hills' flat foot filled it once the results came (the
// fall, watched every frame it is in the pit, took the view to the pit's middle).
TEST_F(SlowFramePlayerRun, BehindTheResultsTheViewStillHoldsAtThePitsRim)
{
    const struct
    {
        const char* dt;
        int second; // frames of a second of game time
    } cases[] = {{"0.0166667", 60}, {"0.1", 10}, {"0.5", 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + c.dt);
        const std::string ride = "3.0s tap 187 483\n";
        const ChildRun first = Run({"--frames", std::to_string(30 * c.second), "--fixed-dt", c.dt, "--input",
                                    WriteInput(ride), "--screen", "375x667@1"});
        ASSERT_EQ(0, first.status) << first.output;
        const std::vector<std::string> over = LinesWith(first.output, "Sound run_over clip Hit frame ");
        ASSERT_EQ(1u, over.size()) << first.output;
        const int at = std::atoi(over[0].c_str()), last = at + 10 * c.second;
        std::string script = ride;
        for (int frame = at + c.second; frame < at + 3 * c.second; frame += std::max(1, c.second / 4))
            script += std::to_string(frame) + " tap 187 583\n";
        const std::string shot = m_Folder + "/behind.png";
        const ChildRun run =
            Run({"--frames", std::to_string(last), "--fixed-dt", c.dt, "--input", WriteInput(script),
                 "--screen", "375x667@1", "--capture-frames", std::to_string(last), "--screenshot", shot});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_TRUE(Passes(States(run.output), {"Playing", "RunOver", "Results"})) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
        const std::string file = m_Folder + "/behind-" + std::to_string(last) + ".png";
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(test_support::ReadPng(file, w, h, pixels)) << file;
        const uint32_t earth = 0x805A38, band = h * 4 / 5;
        EXPECT_GT(test_support::CountPixelsNear(pixels, w, h, earth, 20, 0, band, w, h),
                  size_t(w) * (h - band) / 8)
            << "no earth of the rim below the results: the hills' foot fills the view";
    }
}
#endif
