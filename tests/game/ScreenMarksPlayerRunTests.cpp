// The screens' small marks in the shipped game, each a Player child on the built Data: the menu's badge
// over the characters arrow and its once-per-profile hint for a player past the tutorial, and the
// marker of the best distance that stands in the world during a run and goes under the results.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
// The badge's yellow text.
const int kBadgeInk[3] = {255, 217, 51};

class ScreenMarksPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("screen-marks"); }

    // The shipped game for `frames` frames at 60 frames a second as the seeded device, its draws traced
    // and its last frame in `png`; `fields` seed the profile unless `fresh`.
    ChildRun Play(const std::string& name, bool fresh, const std::string& fields, int frames,
                  const std::string& input, const std::string& png,
                  const std::vector<std::string>& extra = {})
    {
        const std::string home = m_Folder + "/" + name;
        std::string error;
        if (!fresh)
        {
            EXPECT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                               game_test::kSeededDevice, fields, error))
                << error;
        }
        std::vector<std::string> args = {VELTO_GAME_APP_DIR "/Player",
                                         "--frames",
                                         std::to_string(frames),
                                         "--fixed-dt",
                                         "0.0166667",
                                         "--home",
                                         home,
                                         "--device-id",
                                         game_test::kSeededDevice,
                                         "--trace",
                                         "draws",
                                         "--screenshot",
                                         png};
        if (!input.empty())
            args.insert(args.end(), {"--input", input});
        args.insert(args.end(), extra.begin(), extra.end());
        return test_support::RunChild(args);
    }
};

bool PopupShown(const std::vector<game_test::TracedDraw>& draws)
{
    return std::any_of(draws.begin(), draws.end(),
                       [](const game_test::TracedDraw& d)
                       { return game_test::IsCell(d, "UIAtlas/PopupBox") && d.Visible(); });
}

bool Drawn(const std::vector<game_test::TracedDraw>& draws, const std::string& prefix)
{
    return std::any_of(draws.begin(), draws.end(),
                       [&](const game_test::TracedDraw& d) { return d.object.rfind(prefix, 0) == 0; });
}
} // namespace

// Frame 300, 3 s after the menu came up with no tap: a player past the tutorial sees the badge over the
// characters arrow (the second rider is open from the start), and the hint has popped up 1.5 s after
// the menu unless the profile has shown it before. Before the tutorial neither shows.
TEST_F(ScreenMarksPlayerRun, TheMenuShowsTheNewRiderBadgeAndItsHintOncePastTheTutorial)
{
    struct Case
    {
        const char* name;
        bool fresh;
        const char* fields;
        bool badge, hint;
    };
    const Case cases[] = {{"fresh", true, "", false, false},
                          {"tutorial-done", false, "", true, true},
                          {"hint-shown", false, "Stat72: 1", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string png = m_Folder + "/" + c.name + ".png";
        const ChildRun run = Play(c.name, c.fresh, c.fields, 300, "", png);
        const std::string output = game_test::WithoutDrawTrace(run.output);
        ASSERT_EQ(0, run.status) << output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
        EXPECT_NE(std::string::npos, output.find("GameState Menu")) << output;
        const size_t badge = test_support::InkedPixels(png, 540, 1070, 750, 1120, kBadgeInk);
        if (c.badge)
            EXPECT_GT(badge, 150u) << "the badge over the characters arrow";
        else
            EXPECT_LT(badge, 20u) << "no badge";
        EXPECT_EQ(c.hint, PopupShown(game_test::LastFrameDraws(run.output)))
            << game_test::Describe(game_test::LastFrameDraws(run.output), "UIAtlas/PopupBox");
    }
}

// The hint points into the menu page: with the characters page opened before its 1.5 s it does not
// come up over that page (it once popped up there), and the split menu, which pauses the game, takes
// down a hint already up (it stayed over the side panel).
TEST_F(ScreenMarksPlayerRun, TheNewRiderHintComesUpOnlyOverTheMenuPage)
{
    struct Case
    {
        const char* name;
        const char* input;
        int frames;
        const char* state;
    };
    const Case cases[] = {{"characters-page", "105 tap 327 583\n", 300, "GameState Menu"},
                          {"split-menu", "230 tap 187 375\n", 260, "GameState Screen6"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string input = m_Folder + "/" + c.name + ".txt", png = m_Folder + "/" + c.name + ".png";
        std::ofstream(input) << c.input;
        const ChildRun run = Play(c.name, false, "", c.frames, input, png, {"--screen", "375x667@1"});
        const std::string output = game_test::WithoutDrawTrace(run.output);
        ASSERT_EQ(0, run.status) << output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
        EXPECT_NE(std::string::npos, output.find(c.state)) << output;
        EXPECT_FALSE(PopupShown(game_test::LastFrameDraws(run.output)))
            << game_test::Describe(game_test::LastFrameDraws(run.output), "UIAtlas/PopupBox");
    }
}

// 40 m into a run whose profile's best is 40 m, the best distance's post stands in view under its
// popup; without a best distance, or before the tutorial is done, no marker is put up.
TEST_F(ScreenMarksPlayerRun, ARunShowsTheBestDistanceMarkerOncePastTheTutorial)
{
    struct Case
    {
        const char* name;
        const char* fields;
        bool marker;
        bool otherPopups; // the tutorial shows its messages in popups of its own
    };
    const Case cases[] = {{"best-40", "Stat15: 40", true, false},
                          {"no-best", "", false, false},
                          {"tutorial-first", "Stat44: 0\nStat15: 40", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string png = m_Folder + "/" + c.name + ".png";
        // Only the drawn objects' names and tints are read: the scale-1 screen of the same points does.
        const ChildRun run = Play(c.name, false, c.fields, 340, VELTO_GAME_PROTO_DIR "/input/best-marker.txt",
                                  png, {"--screen", "375x667@1"});
        const std::string output = game_test::WithoutDrawTrace(run.output);
        ASSERT_EQ(0, run.status) << output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
        EXPECT_NE(std::string::npos, output.find("GameState Playing")) << output;
        const std::vector<game_test::TracedDraw> draws = game_test::LastFrameDraws(run.output);
        EXPECT_EQ(c.marker, Drawn(draws, "Distance Marker")) << "the best distance's post";
        if (!c.otherPopups)
        {
            EXPECT_EQ(c.marker, PopupShown(draws)) << game_test::Describe(draws, "UIAtlas/PopupBox");
        }
    }
}
// A run that ends at 76 m, 4 m short of the profile's best: as its results come up the best distance's
// post stays in the world under them and its popup goes (it stood over the results' Best row).
TEST_F(ScreenMarksPlayerRun, TheBestDistanceMarkerGoesUnderTheResults)
{
    const std::string png = m_Folder + "/near-best.png";
    const ChildRun run = Play("near-best", false, "Stat15: 80", 640,
                              VELTO_GAME_PROTO_DIR "/replays/first-run.txt", png, {"--screen", "375x667@1"});
    const std::string output = game_test::WithoutDrawTrace(run.output);
    ASSERT_EQ(0, run.status) << output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
    ASSERT_NE(std::string::npos, output.find("GameState Results")) << output;
    ASSERT_NE(std::string::npos, output.find("Run distance 76 ")) << output;
    const std::vector<game_test::TracedDraw> draws = game_test::LastFrameDraws(run.output);
    EXPECT_FALSE(PopupShown(draws)) << game_test::Describe(draws, "UIAtlas/PopupBox");
}
#endif
