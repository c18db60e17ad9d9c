// The shipped game's menu arrows tapped twice in quick turn on every shape of screen: the second tap
// lands on the row as it slides (on the iPad's wider screen, on the moving page rather than the arrow),
// and the row still comes to rest centred on the page the first tap opened (it stopped where the
// press caught it, 7 to 13 % off centre, until the next page change).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/ScreenPoints.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
class MenuArrowsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("menu-arrows"); }
};

TEST_F(MenuArrowsPlayerRun, ASecondArrowTapAsTheRowSlidesLeavesItCentredOnTheFirstTapsPage)
{
    struct Shape
    {
        const char* screen;
        const char* model;
    };
    struct Arrow
    {
        float x, y;
        const char* panel;
    };
    // A model only where the shape is the device's own (the retina tablet).
    const Shape shapes[] = {
        {"1536x2048@2", "iPad3,4"}, {"768x1024@2", ""}, {"750x1334@2", ""}, {"828x1792@2", ""}};
    // The arrows beside the shop button: right to the characters, left to the settings.
    const Arrow arrows[] = {{327, 583, "Characters Panel"}, {47, 583, "Settings Panel"}};
    int n = 0;
    for (const Shape& shape : shapes)
        for (const Arrow& arrow : arrows)
            for (int gap : {0, 4, 8, 9, 10, 20})
            {
                SCOPED_TRACE(std::string(shape.screen) + ", " + arrow.panel + ", second tap " +
                             std::to_string(gap) + " frames later");
                const game_test::ScreenShape screen = game_test::ShapeOf(shape.screen);
                const auto [x, y] = game_test::PointOn(screen, arrow.x, arrow.y);
                const std::string tap = " tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
                std::string script = "105" + tap;
                if (gap > 0)
                    script += std::to_string(105 + gap) + tap;
                const std::string tag = std::to_string(n++);
                const std::string input = m_Folder + "/" + tag + ".txt";
                std::ofstream(input) << script;
                std::string error;
                std::vector<std::string> args =
                    game_test::TutorialDoneArgs(m_Folder + "/home-" + tag, error, "Stat72: 1\n");
                ASSERT_FALSE(args.empty()) << error;
                // 12 s after the taps: long past any glide.
                args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", "840", "--fixed-dt",
                                           "0.0166667", "--screen", shape.screen, "--input", input, "--trace",
                                           "draws", "--capture-frames", "840"});
                if (*shape.model != '\0')
                    args.insert(args.end(), {"--device-model", shape.model});
                const ChildRun run = test_support::RunChild(args);
                const std::string log = game_test::WithoutDrawTrace(run.output);
                ASSERT_EQ(0, run.status) << log;
                EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(log));
                int found = 0;
                for (const game_test::TracedDraw& draw : game_test::LastFrameDraws(run.output, screen.height))
                {
                    if (draw.object != arrow.panel)
                        continue;
                    ++found;
                    EXPECT_NEAR(screen.width / 2.0, draw.CentreX(), 2.0) << "the page's panel off centre";
                }
                EXPECT_EQ(1, found) << "the page the first tap opened";
            }
}
// The menu's pages as their backdrops show them, by carousel index.
const char* const kPagePanels[] = {"Settings Panel", "Stats Panel", "Characters Panel", "Scores Panel",
                                   "Info Panel"};
constexpr int kSettings = 0, kMenu = 1, kCharacters = 2, kScores = 3;

// Where the row rests after the input: the one page drawn and how far its backdrop's middle stands
// from the screen's, in pixels.
struct Rest
{
    int page = -1;
    float offCentre = 0;
    std::string pages;
    std::string log;
};

// A Player run from the menu on `screen` with the input `script` (9:16 points, moved to the shape),
// read `frames` frames in.
Rest RunOnMenu(const std::string& folder, const std::string& tag, const std::string& screen,
               const std::string& script, int frames)
{
    Rest rest;
    const game_test::ScreenShape shape = game_test::ShapeOf(screen);
    const std::string written = folder + "/" + tag + "-written.txt", input = folder + "/" + tag + ".txt";
    std::ofstream(written) << script;
    std::ofstream(input) << game_test::MovedInput(written, shape);
    std::string error;
    std::vector<std::string> args =
        game_test::TutorialDoneArgs(folder + "/home-" + tag, error, "Stat72: 1\n");
    EXPECT_FALSE(args.empty()) << error;
    if (args.empty())
        return rest;
    const std::string last = std::to_string(frames);
    args.insert(args.begin(),
                {VELTO_GAME_APP_DIR "/Player", "--frames", last, "--fixed-dt", "0.0166667", "--screen",
                 screen, "--input", input, "--trace", "draws", "--capture-frames", last});
    const ChildRun run = test_support::RunChild(args);
    rest.log = game_test::WithoutDrawTrace(run.output);
    EXPECT_EQ(0, run.status) << rest.log;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(rest.log));
    for (const game_test::TracedDraw& draw : game_test::LastFrameDraws(run.output, shape.height))
        for (int page = 0; page < int(std::size(kPagePanels)); ++page)
        {
            if (draw.object != kPagePanels[page])
                continue;
            rest.pages += std::string(rest.pages.empty() ? "" : ", ") + kPagePanels[page];
            if (rest.page < 0)
            {
                rest.page = page;
                rest.offCentre = draw.CentreX() - float(shape.width) / 2;
            }
            else
                rest.page = -2;
        }
    return rest;
}

// The screen shapes the menu is played on: phones of 9:16 at one and two pixels a point, a tall
// phone and both tablets.
class MenuPageTapsPlayerRun : public MenuArrowsPlayerRun, public ::testing::WithParamInterface<const char*>
{
protected:
    // The arrows either side of the shop button, and the strip's title right of the menu's. The
    // characters page's arrow back to the menu stands where the menu's left arrow does; the settings
    // page's where the menu's right arrow does.
    const std::string right = " tap 327 583\n", left = " tap 47 583\n", title = " tap 310 30\n";

    struct Pair
    {
        const char* name;
        std::string first, second;
        int page;      // where the row rests when the second tap is refused
        int takenPage; // and where once it is taken, the row at rest
    };

    // Each pair of taps 1 to 15 frames apart (refused) and 45 apart (taken, the row at rest).
    void TapInTurn(const std::vector<Pair>& pairs)
    {
        const std::string screen = GetParam();
        int n = 0;
        std::vector<int> gaps;
        for (int gap = 1; gap <= 15; ++gap)
            gaps.push_back(gap);
        gaps.push_back(45);
        for (const Pair& pair : pairs)
            for (int gap : gaps)
            {
                const bool taken = gap == 45;
                SCOPED_TRACE(screen + ", " + pair.name + ", " + std::to_string(gap) + " frames apart");
                const std::string script = "105" + pair.first + std::to_string(105 + gap) + pair.second;
                const Rest rest = RunOnMenu(m_Folder, std::to_string(n++), screen, script, 300);
                EXPECT_EQ(taken ? pair.takenPage : pair.page, rest.page) << rest.pages;
                EXPECT_LE(std::fabs(rest.offCentre), 1.0F) << "the page off centre";
            }
    }
};

// A tap on one of the menu's page controls while the page change another started is under way is
// refused: the row goes on to the first tap's page and comes to rest centred on it, at any gap, never
// turned back to the menu by the arrow the moving row brought under the finger. Once the row rests,
// the next tap is taken.
TEST_P(MenuPageTapsPlayerRun, TheSameArrowTappedAgainDuringItsPageChangeEndsCentredOnItsPage)
{
    TapInTurn({{"right arrow twice", right, right, kCharacters, kCharacters},
               {"left arrow twice", left, left, kSettings, kSettings}});
}

TEST_P(MenuPageTapsPlayerRun, TheOtherArrowTappedDuringAPageChangeEndsCentredOnTheFirstsPage)
{
    TapInTurn({{"right arrow, then left", right, left, kCharacters, kMenu},
               {"left arrow, then right", left, right, kSettings, kMenu}});
}

// The strip's titles slide with the row: a title tapped during an arrow's page change, or an arrow
// during a title's, waits as the arrows do.
TEST_P(MenuPageTapsPlayerRun, AnArrowAndATitleTappedInTurnEndCentredOnTheFirstsPage)
{
    TapInTurn({{"right arrow, then the next title", right, title, kCharacters, kScores},
               {"the next title, then the right arrow", title, right, kCharacters, kCharacters}});
}

// A flick across the titles (as the menu's swipes are made) a few frames into an arrow's page change:
// along its way the row goes on to the arrow's page or past it, never short of it; back against it
// the row goes where the flick takes it from where it caught it. Either way it rests centred on a
// page.
TEST_P(MenuPageTapsPlayerRun, AFlickDuringAnArrowsPageChangeTakesTheRowAlongAndItEndsCentred)
{
    const std::string screen = GetParam();
    struct Flick
    {
        const char* name;
        std::string arrow;
        float from, to;
        std::vector<int> pages;
    };
    const Flick flicks[] = {
        {"right arrow, then a flick to the left", right, 300, 100, {kCharacters, kScores}},
        {"right arrow, then a flick to the right", right, 80, 280, {kCharacters, kMenu, kSettings}},
        {"left arrow, then a flick to the right", left, 80, 280, {kSettings}},
        {"left arrow, then a flick to the left", left, 300, 100, {kSettings, kMenu, kCharacters}}};
    int n = 0;
    for (const Flick& flick : flicks)
        for (int gap : {1, 3, 5, 8, 12, 15})
        {
            SCOPED_TRACE(screen + ", " + flick.name + " " + std::to_string(gap) + " frames later");
            std::string script = "105" + flick.arrow;
            const int at = 105 + gap;
            script += std::to_string(at) + " down 0 " + std::to_string(flick.from) + " 120\n";
            for (int step = 1; step <= 5; ++step)
                script += std::to_string(at + step) + " move 0 " +
                          std::to_string(flick.from + (flick.to - flick.from) * float(step) / 5) + " 120\n";
            script += std::to_string(at + 6) + " up 0 " + std::to_string(flick.to) + " 120\n";
            const Rest rest = RunOnMenu(m_Folder, std::to_string(n++), screen, script, 300);
            EXPECT_NE(flick.pages.end(), std::find(flick.pages.begin(), flick.pages.end(), rest.page))
                << rest.pages;
            EXPECT_LE(std::fabs(rest.offCentre), 1.0F) << "the page off centre";
        }
}

// The controls on the pages slide with the row too: the settings page's sound switch (262, 258 at
// rest) and the boost warning's label (a release on it works its switch, 160, 408 at rest) are
// brought under a finger left of them as the page comes in. Tapped there 2 to 14 frames after the
// arrow, neither is switched, and the row rests centred on the settings; once the row rests, a tap
// on either switches it.
TEST_P(MenuPageTapsPlayerRun, ASwitchTheSlidingRowBringsUnderAFingerIsNotSwitched)
{
    const std::string screen = GetParam();
    struct Control
    {
        const char* switched;
        int y;
        std::vector<int> xs; // where the sliding page brings it
        int x;               // where it stands at rest
    };
    const Control controls[] = {{"Settings: sound off", 258, {120, 160, 200, 240}, 262},
                                {"Settings: boost warning on", 408, {40, 80, 120, 160}, 160}};
    int n = 0;
    for (const Control& control : controls)
        for (int gap : {2, 4, 6, 8, 10, 12, 14, 45})
        {
            const bool taken = gap == 45;
            for (int x : taken ? std::vector<int>{control.x} : control.xs)
            {
                SCOPED_TRACE(screen + ", the left arrow, then (" + std::to_string(x) + ", " +
                             std::to_string(control.y) + ") " + std::to_string(gap) + " frames later");
                const std::string script = "105" + left + std::to_string(105 + gap) + " tap " +
                                           std::to_string(x) + " " + std::to_string(control.y) + "\n";
                const Rest rest = RunOnMenu(m_Folder, std::to_string(n++), screen, script, 300);
                EXPECT_EQ(kSettings, rest.page) << rest.pages;
                EXPECT_LE(std::fabs(rest.offCentre), 1.0F) << "the page off centre";
                EXPECT_EQ(taken, rest.log.find(control.switched) != std::string::npos) << rest.log;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuPageTapsPlayerRun,
                         ::testing::Values("375x667@1", "750x1334@2", "828x1792@2", "1536x2048@2",
                                           "2048x2732@2"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '@')
                                     c = 'x';
                             return "Screen" + name;
                         });
} // namespace
#endif
