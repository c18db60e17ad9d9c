// The screens' texts fit their boxes in every language the game ships: one Player child a language
// goes through the menu's pages, the shop, the split menu, a run, the run over screen, the results and
// the share's wait box (tests/game/input/screen-texts.txt), and at each stop the development build's
// label probe prints every label drawn with its printed text's rectangle, its box, its panel's clip
// area and the sprite it sits on. Each printed text lies inside the screen, its box, its clip area and
// its sprite, and reaches into no other sprite; the first-run hint is gone once the carousel moved on,
// no label shows a localisation key in place of its text, and the split menu's side panel shows the
// current missions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/ScreenPoints.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_DEV_GAME_DLL)
using test_support::ChildRun;

namespace
{
struct Box
{
    bool set = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // Whether `inner` lies inside, give or take `slack` pixels across and `rise` pixels up and down.
    bool Holds(const Box& inner, float slack, float rise) const
    {
        return inner.x0 >= x0 - slack && inner.y0 >= y0 - rise && inner.x1 <= x1 + slack &&
               inner.y1 <= y1 + rise;
    }
    bool Meets(const Box& other) const
    {
        return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
};

struct Label
{
    std::string path, text, touches;
    Box printed, box, clip, frame;
};

struct Report
{
    std::string state;
    std::vector<Label> labels;
};

std::string Field(const std::string& line, const std::string& name)
{
    const std::string key = " | " + name + "=";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size(), to = line.find(" | ", from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

Box ReadBox(const std::string& text)
{
    Box box;
    box.set = std::sscanf(text.c_str(), "%f,%f,%f,%f", &box.x0, &box.y0, &box.x1, &box.y1) == 4;
    return box;
}

std::vector<Report> Reports(const std::string& output)
{
    std::vector<Report> reports;
    for (const std::string& line : test_support::Lines(output))
    {
        if (line.rfind("Label report ", 0) == 0)
        {
            reports.emplace_back();
            const size_t state = line.find(" state ");
            reports.back().state = state == std::string::npos ? "" : line.substr(state + 7);
            continue;
        }
        if (line.rfind("Label: ", 0) != 0 || reports.empty())
            continue;
        Label label;
        label.path = line.substr(7, line.find(" | ") - 7);
        label.text = Field(line, "text");
        label.touches = Field(line, "touches");
        label.printed = ReadBox(Field(line, "printed"));
        label.box = ReadBox(Field(line, "box"));
        label.clip = ReadBox(Field(line, "clip"));
        label.frame = ReadBox(Field(line, "frame"));
        reports.back().labels.push_back(label);
    }
    return reports;
}

// A text of the localisation table's key form ("HINT_PIT"): capitals and digits in words joined by "_".
bool IsLocalisationKey(const std::string& text)
{
    bool joined = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '_' && i > 0 && i + 1 < text.size() && text[i - 1] != '_')
            joined = true;
        else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return joined;
}

// Each printed text of a report lies inside the screen, its box, its clip area and its sprite, reaches
// into no other sprite and shows no localisation key; with `pastHint`, none is the first-run hint. The
// count of texts shown on the screen.
size_t ExpectLabelsFit(const Report& report, size_t r, bool pastHint,
                       const Box& screen = {true, 0, 0, 750, 1334})
{
    size_t shown = 0;
    for (const Label& label : report.labels)
    {
        if (!label.printed.set || !label.printed.Meets(screen))
            continue;
        ++shown;
        const std::string where = "stop " + std::to_string(r + 1) + " (" + report.state + "): " + label.path +
                                  " \"" + label.text + "\"";
        // The first-run hint pops up at the first stop's page; it goes once the row moves on.
        if (pastHint)
        {
            EXPECT_NE(0u, label.path.rfind("Popups/", 0)) << where << " is still up";
        }
        EXPECT_TRUE(screen.Holds(label.printed, 1, 1)) << where << " passes the screen's edge";
        // Accents and descenders may stand a little above and below a line's box.
        EXPECT_TRUE(label.box.Holds(label.printed, 5, 8)) << where << " is wider or taller than its box";
        if (label.clip.set)
        {
            EXPECT_TRUE(label.clip.Holds(label.printed, 1, 1)) << where << " is cut at its panel's edge";
        }
        if (label.frame.set)
        {
            EXPECT_TRUE(label.frame.Holds(label.printed, 3, 3)) << where << " runs past the sprite it is on";
        }
        EXPECT_EQ("", label.touches) << where << " runs into these sprites";
        EXPECT_FALSE(IsLocalisationKey(label.text)) << where << " shows its key, not its text";
    }
    return shown;
}

// The lines of `file` before frame `before`, comments left out.
std::string InputBefore(const std::string& file, int before)
{
    std::ifstream in(file);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && std::atoi(line.c_str()) < before)
            kept += line + "\n";
    return kept;
}

// One tour: its language, its screen and that screen's box in pixels.
struct Tour
{
    const char* language;
    const char* screen;
    Box size;
};

class ScreenTextsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    // The shipped bundle with the development build of the game's assembly in place of its own.
    void SetUp() override
    {
        MakeSandbox("screen-texts");
        const std::string bundle = m_Folder + "/bundle";
        ASSERT_EQ(0, system(("cp -r '" VELTO_GAME_APP_DIR "' '" + bundle +
                             "' && cp '" VELTO_DEV_GAME_DLL "' '" + bundle + "/Data/Managed/VeltoGame.dll'")
                                .c_str()));
        m_Player = bundle + "/Player";
    }

    void PlayTours(const std::vector<Tour>& tours);
};
} // namespace

// The tour through the screens in each of `tours`, its labels read at each stop.
void ScreenTextsPlayerRun::PlayTours(const std::vector<Tour>& tours)
{
    // The tour shares a result, whose screenshot the game takes: every frame is drawn.
    const test_support::DrawEveryFrame drawn;
    const std::vector<std::string> states = {"Menu",    "Menu",    "Menu",    "Menu",    "Menu",   "Menu",
                                             "Screen6", "Playing", "RunOver", "Results", "Results"};
    for (const Tour& tour : tours)
    {
        const char* language = tour.language;
        SCOPED_TRACE(std::string(language) + " at " + tour.screen);
        const std::string home = m_Folder + "/home-" + language + "-" + tour.screen;
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, "Currency: 300\n", error))
            << error;
        std::string input = VELTO_GAME_PROTO_DIR "/input/screen-texts.txt";
        if (tour.size.x1 * 1334 != tour.size.y1 * 750)
        {
            const std::string moved = game_test::MovedInput(input, game_test::ShapeOf(tour.screen));
            input = m_Folder + "/screen-texts-" + tour.screen + ".txt";
            std::ofstream(input) << moved;
        }
        const ChildRun run = test_support::RunChild(
            {"/usr/bin/env", "VELTO_LABEL_PROBE=1", m_Player, "--frames", "1065", "--fixed-dt", "0.0166667",
             "--screen", tour.screen, "--home", home, "--device-id", game_test::kSeededDevice, "--language",
             language, "--input", input});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        const std::vector<Report> reports = Reports(run.output);
        std::vector<std::string> seen;
        for (const Report& report : reports)
            seen.push_back(report.state);
        ASSERT_EQ(states, seen) << run.output;
        for (size_t r = 0; r < reports.size(); ++r)
        {
            const size_t shown = ExpectLabelsFit(reports[r], r, r >= 3, tour.size);
            EXPECT_LT(1u, shown) << "stop " << r + 1 << " shows labels";
            // The split menu's side panel shows what it is for, the current missions (it was empty).
            if (reports[r].state == "Screen6")
            {
                auto filled = [&](const std::string& name)
                {
                    return std::count_if(reports[r].labels.begin(), reports[r].labels.end(),
                                         [&](const Label& label)
                                         {
                                             return label.printed.set && !label.text.empty() &&
                                                    label.path.size() >= name.size() &&
                                                    label.path.compare(label.path.size() - name.size(),
                                                                       name.size(), name) == 0;
                                         });
                };
                EXPECT_EQ(1, filled("Side Panel/Side Missions Title")) << "the side panel's missions title";
                EXPECT_EQ(3, filled("Side Panel/Side Mission")) << "the side panel's missions";
            }
        }
    }
}

TEST_F(ScreenTextsPlayerRun, EveryScreensLabelsFitTheirBoxesInEachShippedLanguage)
{
    const Box full{true, 0, 0, 750, 1334};
    PlayTours({{"en", "750x1334@2", full},
               {"en", "375x667@1", {true, 0, 0, 375, 667}},
               {"fr", "750x1334@2", full},
               {"de", "750x1334@2", full},
               {"it", "750x1334@2", full},
               {"es", "750x1334@2", full}});
}

// The tablet's 3:4 and a tall phone's 9:19.5, the tour's taps moved to their screens.
TEST_F(ScreenTextsPlayerRun, EveryScreensLabelsFitTheirBoxesOnTheTabletAndTallScreens)
{
    PlayTours({{"en", "768x1024@2", {true, 0, 0, 768, 1024}}, {"en", "828x1792@2", {true, 0, 0, 828, 1792}}});
}

// The mission review's rows fit its panel in every shipped language, and on the half-size screen too:
// the review of a profile whose last mission of the fourth set is done but not yet seen, read while the
// panel ticks it off ("Land a flip with the pursuer close" once ran past the panel's right edge).
TEST_F(ScreenTextsPlayerRun, TheMissionReviewsRowsFitItsPanel)
{
    const std::string input = m_Folder + "/review-input.txt";
    ASSERT_EQ(0,
              system(("grep -v '^\\(660\\|800\\) ' '" VELTO_GAME_PROTO_DIR "/input/mission-review.txt' > '" +
                      input + "' && printf '640 key f9 down\\n641 key f9 up\\n' >> '" + input + "'")
                         .c_str()));
    struct Case
    {
        const char* language;
        const char* screen;
        Box size;
    };
    const Box full{true, 0, 0, 750, 1334}, half{true, 0, 0, 375, 667};
    const Case cases[] = {{"en", "750x1334@2", full}, {"en", "375x667@1", half},  {"fr", "750x1334@2", full},
                          {"de", "750x1334@2", full}, {"it", "750x1334@2", full}, {"es", "750x1334@2", full}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.language) + " at " + c.screen);
        const std::string home = m_Folder + "/home-review-" + c.language + "-" + c.screen;
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice,
                                           "Stat49: 1\nProgress: 3\nProgressSlot1: -2\nProgressSlot2: -2\n"
                                           "ProgressSlot3: -1\n",
                                           error))
            << error;
        const ChildRun run = test_support::RunChild(
            {"/usr/bin/env", "VELTO_LABEL_PROBE=1", m_Player, "--frames", "645", "--fixed-dt", "0.0166667",
             "--screen", c.screen, "--home", home, "--device-id", game_test::kSeededDevice, "--language",
             c.language, "--input", input});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        const std::vector<Report> reports = Reports(run.output);
        ASSERT_EQ(1u, reports.size()) << run.output;
        EXPECT_EQ("MissionReview", reports[0].state);
        size_t rows = 0;
        for (const Label& label : reports[0].labels)
            rows += label.path.size() >= 14 &&
                    label.path.compare(label.path.size() - 14, 14, "Review Mission") == 0;
        EXPECT_EQ(3u, rows) << run.output;
        EXPECT_LT(3u, ExpectLabelsFit(reports[0], 0, true, c.size));
    }
}

// A run that ends on a crate (the long-run replay's, at frame 1004) names on the run over screen what
// ends a run there, in the player's language, where the hint label's placeholder would show.
TEST_F(ScreenTextsPlayerRun, TheRunOverScreenAfterACrateShowsItsHintInWords)
{
    const std::string home = m_Folder + "/home-crate", input = m_Folder + "/crate-input.txt";
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                       game_test::kSeededDevice, "Stat44: 1\n", error))
        << error;
    // The replay's input up to the run over screen, whose labels are read before its button is tapped.
    ASSERT_EQ(0, system(("grep -v '^1015 ' '" VELTO_GAME_PROTO_DIR "/replays/long-run.txt' > '" + input +
                         "' && printf '1010 key f9 down\\n1011 key f9 up\\n' >> '" + input + "'")
                            .c_str()));
    for (const auto& language : {std::make_pair("en", "Jump over what lies in the way"),
                                 std::make_pair("de", "Spring über Hindernisse")})
    {
        SCOPED_TRACE(language.first);
        const ChildRun run = test_support::RunChild(
            {"/usr/bin/env", "VELTO_LABEL_PROBE=1", m_Player, "--frames", "1014", "--fixed-dt", "0.0166667",
             "--screen", "375x667@1", "--home", home, "--device-id", game_test::kSeededDevice, "--language",
             language.first, "--input", input});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        const std::vector<Report> reports = Reports(run.output);
        ASSERT_EQ(1u, reports.size()) << run.output;
        EXPECT_EQ("RunOver", reports[0].state);
        std::vector<std::string> hints;
        for (const Label& label : reports[0].labels)
            if (label.path.size() >= 13 &&
                label.path.compare(label.path.size() - 13, 13, "Run Over Hint") == 0)
                hints.push_back(label.text);
        EXPECT_EQ(std::vector<std::string>{language.second}, hints) << run.output;
    }
}

// After a run the split menu's side panel shows each mission's progress as the results did: the
// first-run replay's 76 m, 7 s and 3 coins are "7%", "11%" and "1%" of its goals, on the side panel as on
// the menu's own missions box (the side panel showed the names alone, the run's progress reset with the
// level that ran it).
TEST_F(ScreenTextsPlayerRun, TheSplitMenuAfterARunShowsEachMissionsProgress)
{
    const std::string home = m_Folder + "/home-side", input = m_Folder + "/side-input.txt";
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                       game_test::kSeededDevice, "Stat49: 1\n", error))
        << error;
    // The replay's run to its results, the menu button, then the missions box and the label probe.
    ASSERT_EQ(
        0,
        system(("cp '" VELTO_GAME_PROTO_DIR "/replays/first-run.txt' '" + input +
                "' && printf '620 tap 187 643\\n760 tap 187 375\\n800 key f9 down\\n801 key f9 up\\n' >> '" +
                input + "'")
                   .c_str()));
    const ChildRun run = test_support::RunChild(
        {"/usr/bin/env", "VELTO_LABEL_PROBE=1", m_Player, "--frames", "805", "--fixed-dt", "0.0166667",
         "--screen", "375x667@1", "--home", home, "--device-id", game_test::kSeededDevice, "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
    const std::vector<Report> reports = Reports(run.output);
    ASSERT_EQ(1u, reports.size()) << run.output;
    EXPECT_EQ("Screen6", reports[0].state);
    std::vector<std::string> side, box;
    for (const Label& label : reports[0].labels)
    {
        const size_t at = label.path.rfind('/');
        const std::string name = label.path.substr(at + 1);
        if (name == "Side Mission")
            side.push_back(label.text);
        else if (name == "Name" && label.path.find("/Missions/Mission ") != std::string::npos)
            box.insert(box.begin(), label.text);
    }
    const std::vector<std::string> expected = {"Ride 1000 m in one run 7%", "Ride for 60 s 11%",
                                               "Collect 200 coins 1%"};
    EXPECT_EQ(expected, side) << run.output;
    EXPECT_EQ(expected, box) << run.output;
}

// The pursuer's warning (the pursuit replay's, a little after its start) wraps between words in every
// shipped language: no line holds a piece of a word, so the text stands no taller than the English
// one's two lines. The heights are compared with the English one's, so the run plays on the scale-1
// screen: a word broken there stands a line taller too.
TEST_F(ScreenTextsPlayerRun, ThePursuersWarningWrapsBetweenWordsInEachShippedLanguage)
{
    const int warned =
        game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, "pit-and-pursuit", "Sound pursuit_start ") + 73;
    ASSERT_GT(warned, 73);
    const std::string input = m_Folder + "/warning-input.txt";
    {
        std::ifstream in(VELTO_GAME_PROTO_DIR "/replays/pit-and-pursuit.txt");
        std::ofstream out(input);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#' && std::atoi(line.c_str()) < warned)
                out << line << "\n";
        out << warned << " key f9 down\n" << warned + 1 << " key f9 up\n";
    }
    float english = 0;
    for (const char* language : {"en", "fr", "de", "it", "es"})
    {
        SCOPED_TRACE(language);
        const std::string home = m_Folder + "/home-warning-" + language;
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, "Stat10: 1\n", error))
            << error;
        const ChildRun run = test_support::RunChild(
            {"/usr/bin/env", "VELTO_LABEL_PROBE=1", m_Player, "--frames", std::to_string(warned + 3),
             "--fixed-dt", "0.0166667", "--screen", "375x667@1", "--home", home, "--device-id",
             game_test::kSeededDevice, "--language", language, "--input", input});
        ASSERT_EQ(0, run.status) << run.output;
        const std::vector<Report> reports = Reports(run.output);
        ASSERT_EQ(1u, reports.size()) << run.output;
        std::vector<float> heights;
        for (const Label& label : reports[0].labels)
            if (label.path.rfind("Popups/", 0) == 0 && label.printed.set &&
                label.printed.y1 > label.printed.y0)
                heights.push_back(label.printed.y1 - label.printed.y0);
        ASSERT_EQ(1u, heights.size()) << run.output;
        if (english == 0)
            english = heights[0];
        // Accents and descenders add a few pixels, a line of its own about half the English height.
        EXPECT_LT(heights[0], english * 1.25F)
            << "the warning takes more lines than the English one: " << heights[0] << " against " << english
            << " pixels";
    }
}
// Every dialog of the game stands in a box of its own over nothing else, at both screen sizes: the
// results' Game Center question, the information page's about note, the shop's question and its note
// after a buy. While one is up, each sprite the interface draws and each text lies inside the dialog's
// box (the results' stars and medal stood over the question, and the panel it showed on was the
// results' own); its own button closes it. Read from the traced draws and the label probe at once.
namespace
{
// The dialogs the game reaches: the input up to each (its button is tapped at `closeTap`), the profile's
// fields, the frames it is up and closed at, and its button's point.
struct DialogCase
{
    const char* name;
    std::string input;
    const char* fields;
    int open, closeTap, closed;
    int tapX, tapY;
};

std::vector<DialogCase> DialogCases()
{
    const std::string proto = VELTO_GAME_PROTO_DIR;
    return {
        {"consent", InputBefore(proto + "/replays/first-run.txt", 620) + "620 tap 187 643\n", "", 660, 680,
         700, 187, 333},
        {"about", InputBefore(proto + "/input/menu-friends-info.txt", 300), "", 330, 340, 380, 187, 332},
        {"shop question", InputBefore(proto + "/input/shop-answers.txt", 160), "Currency: 40\n", 160, 165,
         185, 187, 423},
        {"shop note", InputBefore(proto + "/input/shop-answers.txt", 230), "Currency: 40\n", 240, 245, 265,
         187, 333},
    };
}
} // namespace

TEST_F(ScreenTextsPlayerRun, EveryDialogStandsInABoxOfItsOwnOverNothingElse)
{
    const std::vector<DialogCase> cases = DialogCases();
    struct Screen
    {
        const char* size;
        int width, height, scale;
    };
    for (const Screen& screen : {Screen{"750x1334@2", 750, 1334, 2}, Screen{"375x667@1", 375, 667, 1}})
        for (const DialogCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + screen.size);
            const std::string tag = std::string(c.name) + "-" + screen.size;
            const std::string home = m_Folder + "/home-dialog-" + tag,
                              input = m_Folder + "/dialog-" + tag + ".txt";
            std::string error;
            ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                               game_test::kSeededDevice, c.fields, error))
                << error;
            {
                std::ofstream out(input);
                out << c.input << c.open << " key f9 down\n"
                    << c.open + 1 << " key f9 up\n"
                    << c.closeTap << " tap " << c.tapX << " " << c.tapY << "\n"
                    << c.closed << " key f9 down\n"
                    << c.closed + 1 << " key f9 up\n";
            }
            const ChildRun run = test_support::RunChild(
                {"/usr/bin/env", "VELTO_LABEL_PROBE=1", m_Player, "--frames", std::to_string(c.closed + 3),
                 "--fixed-dt", "0.0166667", "--screen", screen.size, "--home", home, "--device-id",
                 game_test::kSeededDevice, "--input", input, "--trace", "draws", "--capture-frames",
                 std::to_string(c.open + 1) + "," + std::to_string(c.closed + 1)});
            ASSERT_EQ(0, run.status) << run.output;
            EXPECT_EQ(std::vector<std::string>(),
                      game_test::FaultLines(game_test::WithoutDrawTrace(run.output)));
            const std::vector<Report> reports = Reports(run.output);
            std::map<int, std::vector<game_test::TracedDraw>> frames =
                game_test::DrawsByFrame(run.output, screen.height);
            ASSERT_EQ(2u, reports.size()) << run.output;
            ASSERT_EQ(2u, frames.size()) << run.output;
            const std::vector<game_test::TracedDraw>& open = frames.begin()->second;
            const std::vector<game_test::TracedDraw>& closed = frames.rbegin()->second;

            // Up: the box, and every other sprite of the interface inside it, drawn after it.
            const auto isBox = [](const game_test::TracedDraw& draw)
            { return draw.camera == "UI Camera" && draw.object == "Dialog Box" && draw.Visible(); };
            const auto found = std::find_if(open.begin(), open.end(), isBox);
            ASSERT_NE(open.end(), found) << "the dialog's box is drawn\n" << run.output;
            const Box box{true, found->x, found->y, found->x + found->width, found->y + found->height};
            for (auto draw = open.begin(); draw != open.end(); ++draw)
            {
                if (draw->camera != "UI Camera" || draw->cell.empty() || !draw->Visible() || draw == found)
                    continue;
                const Box drawn{true, draw->x, draw->y, draw->x + draw->width, draw->y + draw->height};
                EXPECT_TRUE(draw > found && box.Holds(drawn, 1, 1))
                    << draw->object << " (" << draw->cell << ") at " << drawn.x0 << "," << drawn.y0 << " "
                    << draw->width << "x" << draw->height << " is drawn outside the dialog's box or under it";
            }
            const Box whole{true, 0, 0, float(screen.width), float(screen.height)};
            size_t own = 0;
            for (const Label& label : reports[0].labels)
            {
                if (!label.printed.set || !label.printed.Meets(whole))
                    continue;
                own +=
                    label.path.rfind("Accept Button/", 0) == 0 || label.path.rfind("Cancel Button/", 0) == 0;
                EXPECT_TRUE(box.Holds(label.printed, 1, 1))
                    << label.path << " \"" << label.text << "\" is shown outside the dialog's box";
            }
            EXPECT_LE(3u, own) << "the title, the text and a button's text";
            ExpectLabelsFit(reports[0], 0, false, whole);

            // Its button closes it, and the screen under it comes back.
            EXPECT_EQ(closed.end(), std::find_if(closed.begin(), closed.end(), isBox))
                << "the dialog is closed";
            for (const Label& label : reports[1].labels)
                EXPECT_FALSE(label.path.rfind("Accept Button/", 0) == 0 ||
                             label.path.rfind("Cancel Button/", 0) == 0)
                    << label.path << " \"" << label.text << "\" is still up";
            EXPECT_LT(1u, reports[1].labels.size()) << "the screen under the dialog is back";
        }
}
#endif

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_DEV_GAME_DLL) &&           \
    defined(VELTO_REFUSE_IO_SHIM)
// The notice of a profile the start could not read (its read fails, EIO) fits its box in every
// shipped language and at both screen sizes: its title, its text and its button.
TEST_F(ScreenTextsPlayerRun, TheUnreadProfilesNoticeFitsItsBoxInEachShippedLanguage)
{
    const std::string input = m_Folder + "/unread-input.txt";
    std::ofstream(input) << "400 key f9 down\n401 key f9 up\n";
    const Box full{true, 0, 0, 750, 1334}, half{true, 0, 0, 375, 667};
    const struct
    {
        const char* language;
        const char* screen;
        Box size;
    } cases[] = {{"en", "750x1334@2", full}, {"en", "375x667@1", half}, {"fr", "375x667@1", half},
                 {"de", "375x667@1", half},  {"it", "375x667@1", half}, {"es", "375x667@1", half}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.language) + " at " + c.screen);
        const std::string home = m_Folder + "/home-unread-" + c.language + "-" + c.screen;
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, "Currency: 300\n", error))
            << error;
        const std::string profile =
            home + "/Documents/" +
            game_test::ProfileFileName(game_test::kSeededModel, game_test::kSeededDevice);
        const ChildRun run = test_support::RunChild({"/usr/bin/env",
                                                     "VELTO_LABEL_PROBE=1",
                                                     "LD_PRELOAD=" VELTO_REFUSE_IO_SHIM,
                                                     "VELTO_REFUSE_IO_PATHS=" + profile,
                                                     "VELTO_REFUSE_IO_CALL=read",
                                                     "VELTO_REFUSE_IO_ERRNO=EIO",
                                                     m_Player,
                                                     "--frames",
                                                     "420",
                                                     "--fixed-dt",
                                                     "0.0166667",
                                                     "--screen",
                                                     c.screen,
                                                     "--home",
                                                     home,
                                                     "--device-id",
                                                     game_test::kSeededDevice,
                                                     "--language",
                                                     c.language,
                                                     "--input",
                                                     input});
        ASSERT_EQ(0, run.status) << run.output;
        const std::vector<Report> reports = Reports(run.output);
        ASSERT_EQ(1u, reports.size()) << run.output;
        size_t own = 0;
        for (const Label& label : reports[0].labels)
            own += label.printed.set && label.path.rfind("Accept Button/Dialog Texts/", 0) == 0;
        EXPECT_EQ(3u, own) << "the notice's title, text and button\n" << run.output;
        ExpectLabelsFit(reports[0], 0, false, c.size);
    }
}
#endif

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_DEV_GAME_DLL)
// A dialog finds what it dims once, as it comes up: each of the game's dialogs left up for 600 frames
// (ten seconds) searches the scene in the frame it comes up and in no frame after, where it searched for
// every element and every sprite twice a frame. What comes up under it meanwhile still dims (the check
// above: nothing drawn outside its box).
TEST_F(ScreenTextsPlayerRun, ADialogLeftUpSearchesTheSceneOnlyAsItComesUp)
{
    for (const DialogCase& c : DialogCases())
    {
        SCOPED_TRACE(c.name);
        const std::string home = m_Folder + "/home-searches-" + c.name, input = m_Folder + "/searches.txt";
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, c.fields, error))
            << error;
        std::ofstream(input) << c.input;
        const int last = c.open + 600;
        const ChildRun run = test_support::RunChild(
            {m_Player, "--frames", std::to_string(last), "--fixed-dt", "0.0166667", "--screen", "375x667@1",
             "--home", home, "--device-id", game_test::kSeededDevice, "--input", input, "--trace", "finds"});
        ASSERT_EQ(0, run.status) << run.output;
        std::vector<int> searches;
        for (const std::string& line : test_support::LinesWith(run.output, "find all "))
        {
            // The searches a dialog makes, of the scene's objects or of its elements and sprites.
            const size_t at = line.rfind(" frame ");
            const std::string type = line.substr(0, line.find(' '));
            if (at != std::string::npos &&
                (type == "Transform" || type == "UIElementBase" || type == "SpriteRenderer"))
                searches.push_back(std::atoi(line.c_str() + at + 7));
        }
        // Each dialog shown on the way searches once as it comes up (the shop's question and note come
        // up three times); none searches while it stays up.
        ASSERT_FALSE(searches.empty()) << run.output;
        EXPECT_LE(searches.size(), 3u);
        EXPECT_LE(searches.back(), c.open) << "a search in a frame the dialog was already up";
    }
}
#endif

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_DEV_GAME_DLL)
// The new rider hint, read 2.4 s after the menu came up, on every shape of screen: its text inside its
// box, its arrow out of the box's top pointing up at the characters arrow, and the box clear of the
// missions box, the play and shop buttons and both arrows. Screen-anchored popups once ignored their
// offset and took the half-size screen for one of half the units, so the hint stood on the missions box
// with its arrow pointing into it; then it covered the play button's right half.
TEST_F(ScreenTextsPlayerRun, TheNewRiderHintPointsAtTheCharactersArrowOverNothingTheMenuNeeds)
{
    struct Screen
    {
        const char* size;
        int width, height;
    };
    for (const Screen& screen :
         {Screen{"750x1334@2", 750, 1334}, Screen{"375x667@1", 375, 667}, Screen{"1242x2208@3", 1242, 2208},
          Screen{"768x1024@2", 768, 1024}, Screen{"640x960@2", 640, 960}, Screen{"1125x2436@3", 1125, 2436}})
    {
        SCOPED_TRACE(screen.size);
        const std::string home = m_Folder + "/home-hint-" + screen.size, input = m_Folder + "/hint-input.txt";
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, "Currency: 300\n", error))
            << error;
        ASSERT_EQ(0, system(("printf '240 key f9 down\\n241 key f9 up\\n' > '" + input + "'").c_str()));
        const ChildRun run = test_support::RunChild(
            {"/usr/bin/env", "VELTO_LABEL_PROBE=1", m_Player, "--frames", "243", "--fixed-dt", "0.0166667",
             "--screen", screen.size, "--home", home, "--device-id", game_test::kSeededDevice, "--input",
             input, "--trace", "draws", "--capture-frames", "241"});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(game_test::WithoutDrawTrace(run.output)));
        const std::vector<Report> reports = Reports(run.output);
        const std::vector<game_test::TracedDraw> draws = game_test::LastFrameDraws(run.output, screen.height);
        ASSERT_EQ(1u, reports.size()) << run.output;
        Box box, arrow, characters, missions, text;
        std::vector<std::pair<std::string, Box>> needed;
        const auto add = [](Box& to, const game_test::TracedDraw& draw)
        {
            const Box drawn{true, draw.x, draw.y, draw.x + draw.width, draw.y + draw.height};
            if (!to.set)
                to = drawn;
            to = {true, std::min(to.x0, drawn.x0), std::min(to.y0, drawn.y0), std::max(to.x1, drawn.x1),
                  std::max(to.y1, drawn.y1)};
        };
        for (const game_test::TracedDraw& draw : draws)
        {
            if (!draw.Visible() || draw.camera != "UI Camera")
                continue;
            if (draw.object == "_UIDrawBatch" && draw.cell == "UIAtlas/PopupBox")
                add(box, draw);
            else if (draw.object == "_UIDrawBatch" && draw.cell == "UIAtlas/Arrow")
                add(arrow, draw);
            else if (draw.object == "Characters Arrow")
                add(characters, draw);
            if (draw.object == "Characters Arrow" || draw.object == "Settings Arrow" ||
                draw.cell == "UIAtlas/ButtonGreen" ||
                (draw.object == "Face" && draw.cell == "UIAtlas/Button"))
                needed.push_back({draw.object + " " + draw.cell,
                                  {true, draw.x, draw.y, draw.x + draw.width, draw.y + draw.height}});
        }
        for (const Label& label : reports[0].labels)
        {
            if (label.path == "Popups/Popup 0/Title")
                text = label.printed;
            else if (label.path.size() > 15 &&
                     label.path.compare(label.path.size() - 15, 15, "/Missions Title") == 0)
                missions = label.frame;
        }
        ASSERT_TRUE(box.set && arrow.set && characters.set && missions.set && text.set) << run.output;
        EXPECT_TRUE(box.Holds(text, 1, 1)) << "the hint's text inside its box";
        EXPECT_FALSE(box.Meets(missions)) << "the hint's box clear of the missions box";
        EXPECT_EQ(4u, needed.size()) << "the play and shop buttons and both arrows";
        for (const auto& [what, place] : needed)
            EXPECT_FALSE(box.Meets(place))
                << "the hint's box (" << box.x0 << "," << box.y0 << " to " << box.x1 << "," << box.y1
                << ") over " << what << " at " << place.x0 << "," << place.y0 << " to " << place.x1 << ","
                << place.y1;
        const float middle = (arrow.x0 + arrow.x1) / 2;
        EXPECT_TRUE(middle > characters.x0 && middle < characters.x1 && arrow.y0 < box.y0 &&
                    arrow.y0 >= characters.y1 - 1)
            << "the hint's arrow at " << arrow.x0 << "," << arrow.y0 << " out of its box (top " << box.y0
            << ") and the characters arrow at " << characters.x0 << "," << characters.y1;
    }
}
#endif

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_DEV_GAME_DLL)
// The first results after a tutorial that ended with the rider going down: the pursuit replay's input
// played from a fresh sandbox meets the tutorial, which ends just before a fall, so the run's distance
// starts again and ends at 0. Every row of the results agrees with the run's log line: the distance and
// the best, the one-run distance goal's share of its 1000 m, the time goal's of its 60 s (the run's
// time counts the tutorial's ride) and the coins goal's of its 200. The distance goal once kept the
// tutorial's 400 m ("Ride 1000 m in one run 40%" beside "Distance 0 m"). At 1/60 and at 0.1 s frames.
TEST_F(ScreenTextsPlayerRun, TheFirstResultsRowsAgreeWithTheRunAfterAStruggledTutorial)
{
    struct Case
    {
        const char* dt;
        int frames; // the play's length, its input's frames scaled to it
    };
    for (const Case& c : {Case{"0.0166667", 3665}, Case{"0.1", 610}})
    {
        SCOPED_TRACE(std::string("frames of ") + c.dt + " s");
        const double scale = 0.0166667 / std::atof(c.dt);
        const std::string home = m_Folder + "/home-struggle-" + c.dt, input = m_Folder + "/struggle.txt";
        {
            std::ifstream in(VELTO_GAME_PROTO_DIR "/replays/pit-and-pursuit.txt");
            std::ofstream out(input);
            int last = 0;
            for (std::string line; std::getline(in, line);)
            {
                if (line.empty() || line[0] == '#')
                    continue;
                const int frame = int(std::atoi(line.c_str()) * scale);
                if (frame >= c.frames - 12)
                    continue;
                last = std::max(last, frame);
                out << std::max(frame, last) << line.substr(line.find(' ')) << "\n";
            }
            out << c.frames - 5 << " key f9 down\n" << c.frames - 4 << " key f9 up\n";
        }
        const ChildRun run = test_support::RunChild({"/usr/bin/env", "VELTO_LABEL_PROBE=1", m_Player,
                                                     "--frames", std::to_string(c.frames), "--fixed-dt", c.dt,
                                                     "--screen", "375x667@1", "--home", home, "--device-id",
                                                     game_test::kSeededDevice, "--input", input});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        ASSERT_EQ(1u, test_support::CountOf(run.output, "Tutorial done")) << run.output;
        const std::vector<std::string> ends = test_support::LinesWith(run.output, "Run distance ");
        ASSERT_EQ(1u, ends.size()) << run.output;
        int distance = -1, score = 0, pickups = -1, time = -1;
        ASSERT_EQ(4, std::sscanf(ends[0].c_str(), "%d score %d pickups %d time %d", &distance, &score,
                                 &pickups, &time))
            << ends[0];
        const std::vector<Report> reports = Reports(run.output);
        ASSERT_EQ(1u, reports.size()) << run.output;
        ASSERT_EQ("Results", reports[0].state);
        std::map<std::string, std::string> shown;
        std::vector<std::string> goals;
        for (const Label& label : reports[0].labels)
        {
            const std::string name = label.path.substr(label.path.rfind('/') + 1);
            if (label.path.find("Results Texts/") == std::string::npos)
                continue;
            if (name == "Mission")
                goals.push_back(label.text);
            else
                shown[name] = label.text;
        }
        EXPECT_EQ(std::to_string(distance) + " m", shown["Distance Value"]);
        int best = -1;
        EXPECT_EQ(1, std::sscanf(shown["Best Value"].c_str(), "%d", &best)) << shown["Best Value"];
        EXPECT_GE(best, distance) << "the best is at least the run's distance";
        // A goal's row shows its share while it is under way: none at 0, none once done.
        const auto row = [](const std::string& goal, int part, int whole)
        {
            const int percent = int(double(part) / double(whole) * 100.0);
            return percent > 0 && percent < 100 ? goal + " " + std::to_string(percent) + "%" : goal;
        };
        const std::vector<std::string> expected = {row("Ride 1000 m in one run", distance, 1000),
                                                   row("Ride for 60 s", time, 60),
                                                   row("Collect 200 coins", pickups, 200)};
        EXPECT_EQ(expected, goals) << ends[0];
    }
}
#endif
