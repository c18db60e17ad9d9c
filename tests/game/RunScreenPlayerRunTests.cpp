// The shipped game's run screen, played by tests/game/input/run-screen.txt: the HUD along the top
// (pause button, coins, score, distance, the sky's clock) and the flight button while a run is played,
// the pickup feed's line for a coin, the paused screen after the pause button, the 3-2-1-go countdown
// on real time after its resume button, and the flight after the flight button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameFlow.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::Lines;

namespace
{
const char kInput[] = VELTO_GAME_PROTO_DIR "/input/run-screen.txt";
const char kSlowInput[] = VELTO_GAME_PROTO_DIR "/input/run-screen-slow.txt";

bool StartsWith(const std::string& line, const std::string& prefix)
{
    return line.rfind(prefix, 0) == 0;
}

size_t ObjectsDrawn(const std::vector<game_test::TracedDraw>& draws, const std::string& object)
{
    return size_t(std::count_if(draws.begin(), draws.end(),
                                [&](const game_test::TracedDraw& draw) { return draw.object == object; }));
}

struct Shot
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 4]; }

    // Pixels inside [x0, x1) x [y0, y1), rows from the top, that differ from the colour at (refX, refY)
    // by more than 40 in a channel: something is drawn there over the plain sky.
    size_t DrawnOver(uint32_t refX, uint32_t refY, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
    {
        const uint8_t* ref = At(refX, refY);
        size_t count = 0;
        for (uint32_t y = y0; y < std::min(y1, height); ++y)
            for (uint32_t x = x0; x < std::min(x1, width); ++x)
            {
                const uint8_t* p = At(x, y);
                count += std::abs(p[0] - ref[0]) > 40 || std::abs(p[1] - ref[1]) > 40 ||
                         std::abs(p[2] - ref[2]) > 40;
            }
        return count;
    }
};

class RunScreenPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("run-screen"); }

    // The shipped game over the input script for `frames` frames from a fresh home, with its draws and
    // its last frame.
    ChildRun Play(int frames, const std::string& gles = "3", Shot* shot = nullptr)
    {
        const std::string tag = std::to_string(frames) + "-" + gles;
        const std::string home = m_Folder + "/home-" + tag, png = m_Folder + "/" + tag + ".png";
        std::string error;
        std::vector<std::string> args = game_test::TutorialDoneArgs(home, error);
        EXPECT_FALSE(args.empty()) << error;
        args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames),
                                   "--fixed-dt", "0.0166667", "--gles", gles, "--input", kInput, "--trace",
                                   "draws", "--screenshot", png});
        ChildRun run = test_support::RunChild(args);
        if (shot != nullptr)
        {
            EXPECT_TRUE(test_support::ReadPng(png, shot->width, shot->height, shot->pixels)) << png;
        }
        return run;
    }
};

// The run's HUD while it is played, with the feed's rising line of the coin just landed on; the paused
// screen in place of it while paused, on both API levels.
TEST_F(RunScreenPlayerRun, TheHudShowsDuringTheRunAndThePausedScreenWhilePaused)
{
    for (const char* gles : {"2", "3"})
    {
        SCOPED_TRACE(std::string("OpenGL ES ") + gles);
        Shot before, after;
        // Before the start coin (frame 224), the run's first pickup.
        ASSERT_EQ(0, Play(220, gles, &before).status);
        const ChildRun running = Play(329, gles, &after);
        ASSERT_EQ(0, running.status) << game_test::WithoutDrawTrace(running.output);
        EXPECT_EQ(std::vector<std::string>(),
                  game_test::FaultLines(game_test::WithoutDrawTrace(running.output)));
        const std::vector<game_test::TracedDraw> run = game_test::LastFrameDraws(running.output);
        // The pause button at the top left, the coin icon beside it, the clock at the top right and the
        // flight button at the bottom right, in 750 x 1334 pixels.
        EXPECT_EQ(1u, game_test::CellsShown(run, "UIAtlas/Pause", 0, 0, 150, 150))
            << game_test::Describe(run, "UIAtlas/Pause");
        EXPECT_EQ(1u, game_test::CellsShown(run, "UIAtlas/Coin", 100, 0, 300, 150))
            << game_test::Describe(run, "UIAtlas/Coin");
        EXPECT_EQ(1u, game_test::CellsShown(run, "UIAtlas/ClockFace", 550, 80, 750, 260))
            << game_test::Describe(run, "UIAtlas/ClockFace");
        EXPECT_EQ(2u, game_test::CellsShown(run, "UIAtlas/ClockHand", 550, 80, 750, 260))
            << game_test::Describe(run, "UIAtlas/ClockHand");
        EXPECT_EQ(1u, game_test::CellsShown(run, "UIAtlas/ButtonFly", 550, 1150, 750, 1334))
            << game_test::Describe(run, "UIAtlas/ButtonFly");
        EXPECT_EQ(0u, ObjectsDrawn(run, "Paused Box"));
        // The coin count, the score and the distance along the top, the clock's time under the clock.
        for (const uint32_t x0 : {170u, 300u, 580u})
            EXPECT_GE(after.DrawnOver(375, 160, x0, 20, x0 + 150, 100), 100u) << "text at x " << x0;
        EXPECT_GE(after.DrawnOver(375, 160, 590, 195, 740, 230), 100u) << "the clock's time";
        // Nothing where the countdown's empty label stands, in the screen's middle.
        EXPECT_EQ(0u, after.DrawnOver(375, 160, 320, 485, 420, 535)) << "the empty countdown draws nothing";
        // The coin landed on near frame 310 scores at once: its line rises at the right, below the
        // streak's place, which stays empty (the start coin's line has faded by then).
        EXPECT_EQ(0u, before.DrawnOver(500, 330, 550, 380, 750, 445)) << "no feed line before the coin";
        EXPECT_GE(after.DrawnOver(500, 330, 550, 380, 750, 445), 200u)
            << "the coin's rising line in the feed";
        EXPECT_EQ(0u, after.DrawnOver(500, 330, 560, 290, 750, 370)) << "no streak line for a coin";

        const ChildRun pausing = Play(360, gles);
        ASSERT_EQ(0, pausing.status) << game_test::WithoutDrawTrace(pausing.output);
        const std::vector<game_test::TracedDraw> paused = game_test::LastFrameDraws(pausing.output);
        EXPECT_EQ(1u, ObjectsDrawn(paused, "Paused Box"));
        EXPECT_EQ(1u, game_test::CellsShown(paused, "UIAtlas/ButtonGreen"))
            << game_test::Describe(paused, "UIAtlas/ButtonGreen");
        EXPECT_EQ(0u, game_test::CellsShown(paused, "UIAtlas/Pause")) << "the HUD hides while paused";
    }
}

// Pausing enters the paused state; resuming goes back to the run, counts 3, 2, 1 and go on real time
// and only then lets the run go on, at 60 frames a second and at 10; the flight button then switches
// the rider to flying.
TEST_F(RunScreenPlayerRun, ResumingCountsInAndTheFlightButtonFlies)
{
    struct Case
    {
        const char* input;
        const char* frameTime;
        int frames;
        bool flies;
    };
    for (const Case& c : {Case{kInput, "0.0166667", 600, true}, Case{kSlowInput, "0.1", 90, false}})
    {
        SCOPED_TRACE(std::string("frame time ") + c.frameTime);
        std::string error;
        std::vector<std::string> args = game_test::TutorialDoneArgs(m_Folder + "/flow-" + c.frameTime, error);
        EXPECT_FALSE(args.empty()) << error;
        args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(c.frames),
                                   "--fixed-dt", c.frameTime, "--gles", "3", "--input", c.input});
        const ChildRun played = test_support::RunChild(game_test::WithLogScreen(args));
        const std::string& output = played.output;
        ASSERT_EQ(0, played.status) << output;
        // The flight's look sets the game mode and keeps the selected character.
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output));
        const std::vector<std::string> flow = game_test::StatesAndSounds(output);
        const auto paused = std::find(flow.begin(), flow.end(), "GameState Paused");
        ASSERT_NE(flow.end(), paused) << output;
        const auto before =
            std::find_if(std::make_reverse_iterator(paused), flow.rend(),
                         [](const std::string& line) { return StartsWith(line, "GameState "); });
        ASSERT_NE(flow.rend(), before);
        EXPECT_EQ("GameState Playing", *before) << "paused from the run";
        const auto resumed = std::find(paused, flow.end(), "GameState Playing");
        ASSERT_NE(flow.end(), resumed) << output;
        const std::vector<std::string> countdown(resumed + 1, std::min(resumed + 5, flow.end()));
        EXPECT_EQ(std::vector<std::string>({"Sound countdown_tick", "Sound countdown_tick",
                                            "Sound countdown_tick", "Sound countdown_go"}),
                  countdown)
            << output;
        EXPECT_EQ(std::vector<std::string>(), std::vector<std::string>(paused + 1, resumed))
            << "nothing plays while paused";
        if (c.flies)
        {
            EXPECT_NE(flow.end(), std::find(resumed, flow.end(), "Sound player_flight_start")) << output;
        }
    }
}

// One panel goes before the next draws: five frames after the resume tap the countdown draws with no
// part of the paused screen (its box and resume button once stood under the "3"), and five frames after
// the run over screen's button the results draw with no part of the run over screen (its box and
// Continue button once stood over the results' figures).
TEST_F(RunScreenPlayerRun, TheScreenLeftGoesBeforeTheNextDraws)
{
    const ChildRun resumed = Play(385);
    ASSERT_EQ(0, resumed.status) << resumed.output;
    const std::vector<game_test::TracedDraw> countdown = game_test::LastFrameDraws(resumed.output);
    EXPECT_EQ(0u, ObjectsDrawn(countdown, "Paused Box"));
    EXPECT_EQ(0u, game_test::CellsShown(countdown, "UIAtlas/ButtonGreen")) << "the resume button";
    EXPECT_EQ(1u, game_test::CellsShown(countdown, "UIAtlas/Pause")) << "the run's pause button";

    std::string error;
    std::vector<std::string> args = game_test::TutorialDoneArgs(m_Folder + "/results", error);
    ASSERT_FALSE(args.empty()) << error;
    args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", "590", "--fixed-dt", "0.0166667",
                               "--input", VELTO_GAME_PROTO_DIR "/replays/first-run.txt", "--trace", "draws"});
    const ChildRun results = test_support::RunChild(args);
    ASSERT_EQ(0, results.status) << results.output;
    ASSERT_NE(std::string::npos, results.output.find("GameState Results")) << results.output;
    const std::vector<game_test::TracedDraw> shown = game_test::LastFrameDraws(results.output);
    EXPECT_EQ(0u, ObjectsDrawn(shown, "Message Box")) << "the run over screen's box";
    EXPECT_EQ(0u, game_test::CellsShown(shown, "UIAtlas/Button")) << "the run over screen's Continue button";
    EXPECT_EQ(1u, game_test::CellsShown(shown, "UIAtlas/Panel")) << "the results' panel";
}
} // namespace
#endif
