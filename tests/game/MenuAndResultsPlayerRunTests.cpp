// The menu's settings and split state and the results' run badge in the shipped game, each a Player
// child on the built Data: the boost warning switch on the settings page (or a tap on its label) keeps
// its setting in the profile, which completes the fourth set's mission in the next run; the split menu
// shows its page alone beside the side panel, whose back label is drawn over its button; and a run that
// sets a new best pops the rider's badge in under the results, a tap on it popping it in again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
const char kReplays[] = VELTO_GAME_PROTO_DIR "/replays";

class MenuAndResultsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("menu-results"); }

    // The shipped game for `frames` frames at 60 frames a second over `input`, as the seeded device
    // of a profile past the tutorial with `fields` added.
    ChildRun Play(const std::string& name, const std::string& fields, const std::string& input, int frames,
                  std::vector<std::string> extra = {})
    {
        std::string error;
        std::vector<std::string> args = game_test::TutorialDoneArgs(Home(name), error, fields);
        EXPECT_FALSE(args.empty()) << error;
        args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames),
                                   "--fixed-dt", "0.0166667", "--input", input});
        args.insert(args.end(), extra.begin(), extra.end());
        return test_support::RunChild(game_test::WithLogScreen(args));
    }

    std::string Home(const std::string& name) const { return m_Folder + "/" + name; }

    std::map<std::string, std::string> Saved(const std::string& name) const
    {
        return game_test::DecodeProfile(
            Home(name) + "/Documents/" +
                game_test::ProfileFileName(game_test::kSeededModel, game_test::kSeededDevice),
            VELTO_GAME_PROTO_DIR);
    }
};

std::vector<std::string> LinesStarting(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : test_support::Lines(output))
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

// The index of the first visible draw of `object`, or -1.
int IndexOf(const std::vector<game_test::TracedDraw>& draws, const std::string& object)
{
    for (size_t i = 0; i < draws.size(); ++i)
        if (draws[i].object == object && draws[i].Visible())
            return int(i);
    return -1;
}

// The text glyphs of tint `tint` drawn after draw `after` inside `box`.
size_t GlyphsOver(const std::vector<game_test::TracedDraw>& draws, int after,
                  const game_test::TracedDraw& box, uint32_t tint)
{
    size_t count = 0;
    for (size_t i = size_t(after + 1); i < draws.size(); ++i)
    {
        const game_test::TracedDraw& d = draws[i];
        count += d.shader == "GUI/Text Shader" && d.cell.empty() && d.width > 0 && d.tint == tint &&
                 d.CentreX() > box.x && d.CentreX() < box.x + box.width && d.CentreY() > box.y &&
                 d.CentreY() < box.y + box.height;
    }
    return count;
}

// The draws reaching into rows [y0, y1), a line each, for failure messages.
std::string InRow(const std::vector<game_test::TracedDraw>& draws, float y0, float y1)
{
    std::string text;
    for (const game_test::TracedDraw& d : draws)
        if (d.Overlaps(0, y0, 750, y1))
            text += d.object + " " + d.cell + " " + d.shader + " " + std::to_string(int(d.x)) + "," +
                    std::to_string(int(d.y)) + " " + std::to_string(int(d.width)) + "x" +
                    std::to_string(int(d.height)) + "\n";
    return text;
}
} // namespace

// Split, the row shows the menu page alone: its neighbours, which stand closer than their width, are
// not drawn beside it. The side panel's back label is drawn over its button.
TEST_F(MenuAndResultsPlayerRun, TheSplitMenuShowsItsPageAloneAndTheBackLabelOnItsButton)
{
    const ChildRun run =
        Play("split", "", WriteInput("105 tap 187 375\n", "split.txt"), 150, {"--trace", "draws"});
    const std::string output = game_test::WithoutDrawTrace(run.output);
    ASSERT_EQ(0, run.status) << output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
    ASSERT_EQ(1u, test_support::CountOf(output, "GameState Screen6")) << output;
    const std::vector<game_test::TracedDraw> draws = game_test::LastFrameDraws(run.output);
    EXPECT_NE(-1, IndexOf(draws, "Stats Panel")) << "the menu page is not drawn";
    for (const char* neighbour : {"Settings Panel", "Characters Panel"})
        EXPECT_EQ(-1, IndexOf(draws, neighbour)) << neighbour << " is drawn beside the split row";
    const int button = IndexOf(draws, "Side Back Button");
    ASSERT_NE(-1, button) << "no back button in the split menu";
    EXPECT_EQ(4u, GlyphsOver(draws, button, draws[size_t(button)], 0xFFFFFFFF)) << "the four letters of Back";
}

// The settings page's third switch turns the boost warning on: the profile keeps it, and the run
// started next completes the fourth set's mission for it. Switched on and off again, it is kept off
// and the mission stays open.
TEST_F(MenuAndResultsPlayerRun, TheBoostWarningSwitchKeepsItsSettingAndCompletesItsMission)
{
    struct Case
    {
        const char* name;
        const char* taps; // on the switch
        std::vector<std::string> settings;
        const char* saved;
        std::vector<std::string> completed;
    };
    const Case cases[] = {
        {"on", "130 tap 262 408\n", {"Settings: boost warning on"}, "1", {"Mission completed: BoostWarning"}},
        // A tap on its label works the switch too.
        {"label",
         "130 tap 120 408\n",
         {"Settings: boost warning on"},
         "1",
         {"Mission completed: BoostWarning"}},
        {"on-off",
         "130 tap 262 408\n150 tap 262 408\n",
         {"Settings: boost warning on", "Settings: boost warning off"},
         "",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The settings page, the switch, the arrow back to the menu and the play button.
        const std::string input =
            WriteInput(std::string("105 tap 47 583\n") + c.taps + "175 tap 327 583\n205 tap 187 483\n",
                       std::string(c.name) + ".txt");
        const ChildRun run = Play(c.name, "Progress: 3\n", input, 420);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
        EXPECT_EQ(c.settings, LinesStarting(run.output, "Settings: ")) << run.output;
        EXPECT_EQ(1u, test_support::CountOf(run.output, "GameState Playing")) << run.output;
        EXPECT_EQ(c.completed, LinesStarting(run.output, "Mission completed: ")) << run.output;
        const std::map<std::string, std::string> saved = Saved(c.name);
        EXPECT_EQ(c.saved, saved.count("Stat05") ? saved.at("Stat05") : std::string()) << "the saved setting";
    }
}

// The first run of a profile sets a new best: under the results' panel the badge pops in with the rider's
// portrait and its statistic. A tap on it pops it in again: 3 frames after, it is a fraction of its
// size. A run short of the best shows no badge.
TEST_F(MenuAndResultsPlayerRun, ANewBestPopsTheRunBadgeInUnderTheResults)
{
    struct Case
    {
        const char* name;
        const char* fields;
        bool badge;
    };
    const Case cases[] = {{"new-best", "", true}, {"short-of-best", "BestScore: 99999\n", false}};
    std::ifstream in(std::string(kReplays) + "/first-run.txt");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string input = WriteInput(script + "630 tap 187 566\n", "badge.txt");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string png = Home(c.name) + "/results.png";
        const ChildRun run =
            Play(c.name, c.fields, input, 660,
                 {"--trace", "draws", "--capture-frames", "625,633,660", "--screenshot", png});
        const std::string output = game_test::WithoutDrawTrace(run.output);
        ASSERT_EQ(0, run.status) << output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
        ASSERT_EQ(1u, test_support::CountOf(output, "GameState Results")) << output;
        const std::map<int, std::vector<game_test::TracedDraw>> frames = game_test::DrawsByFrame(run.output);
        ASSERT_EQ(3u, frames.size());
        std::vector<float> widths;
        for (const auto& frame : frames)
        {
            const game_test::TracedDraw* portrait = game_test::FindCell(frame.second, "Portraits/Portrait_0");
            widths.push_back(portrait != nullptr ? portrait->width : 0.0f);
        }
        if (!c.badge)
        {
            EXPECT_EQ(std::vector<float>({0, 0, 0}), widths);
            continue;
        }
        EXPECT_NEAR(96, widths[0], 2) << "popped in by frame 625\n"
                                      << InRow(frames.begin()->second, 1080, 1190);
        EXPECT_GT(widths[1], 4);
        EXPECT_LT(widths[1], 48) << "the tap starts the pop again";
        EXPECT_NEAR(96, widths[2], 2);
        // Its caption and number, in the badge's yellow, beside the portrait.
        game_test::TracedDraw row;
        row.x = 0, row.y = 1080, row.width = 750, row.height = 110;
        EXPECT_EQ(7u, GlyphsOver(frames.rbegin()->second, -1, row, 0xFFD833FF)) << "Chases 0";
    }
}
#endif
