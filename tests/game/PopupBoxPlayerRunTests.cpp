// The shipped game's popup box is nine-sliced: the pursuer's indicator (frame 1800 of the pursuit
// replay, its warning up) draws the interface sheet's box cell in nine parts, whose four corners keep
// the cell's rounded corner at its size while the edges and the middle stretch round the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
class PopupBoxPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("popup-box"); }
};
} // namespace

TEST_F(PopupBoxPlayerRun, ThePopupsBoxIsNineSlicedAroundItsText)
{
    const std::string home = m_Folder + "/home";
    std::string error;
    // The pursuit replay's shield.
    ASSERT_TRUE(
        game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device", "Stat10: 1", error))
        << error;
    // The pursuer's warning, a little after the pursuit's start.
    const int warned =
        game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, "pit-and-pursuit", "Sound pursuit_start ") + 73;
    ASSERT_GT(warned, 73);
    const ChildRun run = test_support::RunChild(
        {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(warned), "--fixed-dt", "0.0166667",
         "--input", VELTO_GAME_PROTO_DIR "/replays/pit-and-pursuit.txt", "--home", home, "--device-id",
         "replay-device", "--trace", "draws"});
    const std::string output = game_test::WithoutDrawTrace(run.output);
    ASSERT_EQ(0, run.status) << output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
    std::vector<game_test::TracedDraw> parts;
    for (const game_test::TracedDraw& draw : game_test::LastFrameDraws(run.output))
        if (game_test::IsCell(draw, "UIAtlas/PopupBox") && draw.Visible())
            parts.push_back(draw);
    ASSERT_EQ(9u, parts.size()) << game_test::Describe(game_test::LastFrameDraws(run.output),
                                                       "UIAtlas/PopupBox");
    float left = parts[0].x, top = parts[0].y, right = 0, bottom = 0;
    size_t corners = 0;
    for (const game_test::TracedDraw& part : parts)
    {
        left = std::min(left, part.x);
        top = std::min(top, part.y);
        right = std::max(right, part.x + part.width);
        bottom = std::max(bottom, part.y + part.height);
        corners += part.width == 12 && part.height == 12;
    }
    EXPECT_EQ(4u, corners) << "four corners at the cell's corner size";
    EXPECT_GT(right - left, 100) << "a box stretched round its text";
    EXPECT_GT(bottom - top, 60);
}

// The creatures replay's run ends on a crate while its pursuer's warning is up: the warning goes with
// the run, and the results show no popup box over their panel.
TEST_F(PopupBoxPlayerRun, APursuersWarningGoesWhenTheRunIsOver)
{
    const std::string home = m_Folder + "/home-creatures";
    std::string error;
    ASSERT_TRUE(
        game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device", "Stat44: 1", error))
        << error;
    const ChildRun run = test_support::RunChild(
        {VELTO_GAME_APP_DIR "/Player", "--frames", "2262", "--fixed-dt", "0.0166667", "--screen", "375x667@1",
         "--input", VELTO_GAME_PROTO_DIR "/replays/creatures.txt", "--home", home, "--device-id",
         "replay-device", "--trace", "draws"});
    const std::string output = game_test::WithoutDrawTrace(run.output);
    ASSERT_EQ(0, run.status) << output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
    const std::vector<std::string> lines = test_support::Lines(output);
    ASSERT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::string("GameState Results"))) << output;
    ASSERT_NE(lines.end(), std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line)
                                        { return line.rfind("Sound pursuit_start ", 0) == 0; }))
        << "the run has a pursuit\n"
        << output;
    size_t shown = 0;
    for (const game_test::TracedDraw& draw : game_test::LastFrameDraws(run.output))
        shown += game_test::IsCell(draw, "UIAtlas/PopupBox") && draw.Visible();
    EXPECT_EQ(0u, shown) << game_test::Describe(game_test::LastFrameDraws(run.output), "UIAtlas/PopupBox");
}
#endif
