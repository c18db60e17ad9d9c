// The built Player runs the game state controller over real frames: 0.1 s after the start the intro
// flies the rig down into the menu (or a tap after 2 s skips it), then a run starts its intro
// sequence by name, pauses and resumes through the time-scale slot, ends, a mission review without
// news goes on to the results, and a restart reloads the level into the menu and a requested state.
// Each state entered prints one "GameState" line.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class FlowPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-flow");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(std::string(VELTO_GAME_CONTENT_DIR "/FlowScene"), VELTO_ENGINE_DLL, assemblies);
    }
};

std::vector<std::string> States(const std::string& output)
{
    std::vector<std::string> states;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("GameState ", 0) == 0)
            states.push_back(line);
    }
    return states;
}

const std::vector<std::string> kRunStates = {"GameState Intro",   "GameState Menu",    "GameState Playing",
                                             "GameState Paused",  "GameState Playing", "GameState RunOver",
                                             "GameState Results", "GameState Menu",    "GameState Screen3"};
} // namespace

// At 0.05 s a frame: the intro at 0.1 s, the 14 s fly-in ends near frame 283; the run's intro sequence
// plays its sound 1.5 s of game time after the start.
TEST_F(FlowPlayerRun, TheFlyInEndsInTheMenuAndARunGoesThroughItsStates)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "400", "--fixed-dt", "0.05"});
    ASSERT_EQ(0, run.status) << run.output;
    // The scene has no audio kit for the flow's music, and no profile store to make the cloud
    // bridge's receiver.
    EXPECT_EQ(std::vector<std::string>(),
              game_test::FaultLines(run.output, {"No singleton instance of AudioKitController is loaded",
                                                 "object iCloudManager not found"}))
        << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Error")) << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Warning")) << run.output;
    EXPECT_EQ(kRunStates, States(run.output)) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "flow: ");
    ASSERT_EQ(10u, lines.size()) << run.output;
    int menuFrame = 0;
    ASSERT_EQ(1, std::sscanf(lines[0].c_str(), "menu, rig at 25 6, backdrop False at frame %d", &menuFrame))
        << lines[0];
    EXPECT_GE(menuFrame, 280);
    EXPECT_LE(menuFrame, 290);
    // The default 750 x 1334 screen under a 667 unit high layout: half scale, and the menu row follows.
    EXPECT_EQ("hud scale 0.5, size 375 667, carousel 375 667 at frame " + std::to_string(menuFrame),
              lines[1]);
    EXPECT_EQ("gameplay True, critters woken 1 at frame " + std::to_string(menuFrame), lines[2]);
    EXPECT_EQ("sound run_start at frame " + std::to_string(menuFrame + 30), lines[3]) << run.output;
    EXPECT_EQ(0u, lines[4].rfind("paused, time scale 0, return state Playing", 0)) << lines[4];
    EXPECT_EQ(0u, lines[5].rfind("resumed, time scale 1", 0)) << lines[5];
    EXPECT_EQ(0u, lines[6].rfind("sound run_over", 0)) << lines[6];
    // The restart blocks touches, reloads the scene (a second restart meanwhile ends at once), looks up
    // the new scene's objects, enters the menu with the rig where the fly-in ends (not where the new
    // scene puts it) and then the requested state.
    EXPECT_EQ(0u, lines[7].rfind("restarting, touches blocked True", 0)) << lines[7];
    EXPECT_EQ(0u, lines[8].rfind("menu, rig at 25 6, backdrop False", 0)) << lines[8];
    EXPECT_EQ(0u, lines[9].rfind("reloaded into Screen3, touches blocked False, reloading False", 0))
        << lines[9];
}

// A tap 3 s in skips the fly-in: the rig reaches the menu half a second later.
TEST_F(FlowPlayerRun, ATapAfterTwoSecondsSkipsTheFlyIn)
{
    const std::string input = WriteInput("60 tap 375 667\n");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "200", "--fixed-dt", "0.05", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(kRunStates, States(run.output)) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "flow: ");
    ASSERT_FALSE(lines.empty()) << run.output;
    int menuFrame = 0;
    ASSERT_EQ(1, std::sscanf(lines[0].c_str(), "menu, rig at 25 6, backdrop False at frame %d", &menuFrame))
        << lines[0];
    EXPECT_GE(menuFrame, 70);
    EXPECT_LE(menuFrame, 75);
}
#endif
