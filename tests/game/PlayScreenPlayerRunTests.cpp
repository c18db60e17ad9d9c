// The built Player runs a paused play screen: the HUD's real-time resume countdown shows 3, 2, 1 and the
// go text and lets the game go on with the go text; then a tap on the top-right corner opens the
// developer menu on its first page, and each of its pages draws.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class PlayScreenPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("play-screen");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/PlayScreenScene", VELTO_ENGINE_DLL, assemblies);
    }
};
} // namespace

TEST_P(PlayScreenPlayerRun, TheCountdownRunsOnRealTimeAndTheCornerOpensTheDeveloperMenu)
{
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "72", "--fixed-dt", "0.1", "--screen", "900x1350@1", "--gles",
                   std::to_string(GetParam()), "--input", WriteInput("50 down 0 850 30\n52 up 0 850 30\n")});
    ASSERT_EQ(0, run.status) << run.output;
    // The play screen's scene has a pursuit director but no pursuer to send.
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output, {"no pursuer variant is set"}))
        << run.output;
    const std::vector<std::string> hud = LinesWith(run.output, "hud: ");
    // Started by the HUD's start-up at 0.1 s: 3, 2 and 1 for half a second each, the go text with the
    // unpause at 0.1 + 1.9995 - 0.4995 s, gone 0.7 s later.
    const std::vector<std::string> expected = {"0.1 sound countdown_tick",
                                               "0.1 label \"3\"",
                                               "0.6 sound countdown_tick",
                                               "0.6 label \"2\"",
                                               "1.1 sound countdown_tick",
                                               "1.1 label \"1\"",
                                               "1.6 sound countdown_go",
                                               "1.6 label \"hud_go\"",
                                               "1.6 unpaused",
                                               "2.3 label \"\""};
    EXPECT_EQ(expected, hud) << run.output;
    const std::vector<std::string> menu = LinesWith(run.output, "menu: ");
    const std::vector<std::string> opened = {"state Paused page 1 / 14 scale 1"};
    EXPECT_EQ(opened, menu) << run.output;
    // Every page draws, with or without its object in the scene.
    const std::vector<std::string> pages = {
        "1 Game Center", "2 Saved records", "3 Cloud log",  "4 Cloud files", "5 Switches",
        "6 Difficulty",  "7 Goals",         "8 Language",   "9 Sky",         "10 Carousel",
        "11 Blur",       "12 Quality",      "13 Character", "14 Pursuits"};
    EXPECT_EQ(pages, LinesWith(run.output, "page: ")) << run.output;
    // The carousel page assigns the clipping it shows (a kind numbered past a gap) and keeps the switches.
    EXPECT_EQ(std::vector<std::string>{"ConstrainOnly ConstrainOnly True False"},
              LinesWith(run.output, "carousel: "))
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(ApiLevels, PlayScreenPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Gles" + std::to_string(info.param); });
#endif
