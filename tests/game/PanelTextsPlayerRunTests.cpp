// The shipped game's menu at 750x1334@2 and 828x1792@2, read from its pictures: the missions panel's
// title and rows stand centred in the panel with room at both sides in English, French and Spanish
// (the French and Spanish rows once ran to its right edge from a left edge fixed for English), the
// French "Nouveau pilote !" over the characters arrow keeps its "!" beside the word, and the
// information page's rows stand centred in their panel, clear of its link arrows and at a readable
// size, in every language the game ships (the French and Spanish descriptions once ran to within a few
// pixels of the panel's right frame, 50 from its left).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/ScreenPoints.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
struct Picture
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

// The panel's dark blue text.
bool PanelInk(const uint8_t* p)
{
    return p[0] < 60 && p[1] < 70 && p[2] > 60 && p[2] < 130;
}

// The badge's yellow.
bool BadgeInk(const uint8_t* p)
{
    return std::abs(p[0] - 255) < 40 && std::abs(p[1] - 217) < 40 && std::abs(p[2] - 51) < 40;
}

// The information rows' dark blue, not the grey outline of their link arrows.
bool RowInk(const uint8_t* p)
{
    return p[0] < 60 && p[2] > 70 && p[2] - p[0] > 40;
}

// One line of ink: the picture's rows and columns it spans.
struct InkLine
{
    uint32_t top = 0, bottom = 0, left = 0, right = 0;
};

// The lines of ink between rows `from` and `to` and columns `x0` and `x1`, top to bottom.
std::vector<InkLine> InkLines(const Picture& shot, uint32_t from, uint32_t to, uint32_t x0, uint32_t x1)
{
    std::vector<InkLine> lines;
    bool open = false;
    for (uint32_t y = from; y < to; ++y)
    {
        InkLine row{y, y, x1, x0};
        for (uint32_t x = x0; x < x1; ++x)
            if (RowInk(shot.At(x, y)))
            {
                row.left = std::min(row.left, x);
                row.right = std::max(row.right, x);
            }
        if (row.left > row.right)
        {
            open = false;
            continue;
        }
        if (!open)
            lines.push_back(row);
        InkLine& line = lines.back();
        line.bottom = y;
        line.left = std::min(line.left, row.left);
        line.right = std::max(line.right, row.right);
        open = true;
    }
    return lines;
}

class PanelTextsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("panel-texts"); }

    // The menu at `screen` in `language` after `frames` frames of `input` (taps in the 9:16 screen's
    // points, moved to the screen's shape), read from its last picture.
    bool Shoot(const char* screen, const char* language, int frames, const std::string& input, Picture& shot)
    {
        const std::string tag = std::string(language) + "-" + screen;
        const std::string png = m_Folder + "/" + tag + ".png", script = m_Folder + "/" + tag + ".txt";
        std::ofstream(m_Folder + "/input.txt") << input;
        std::ofstream(script) << game_test::MovedInput(m_Folder + "/input.txt", game_test::ShapeOf(screen));
        std::string error;
        // The hint shown before: nothing over the pages.
        std::vector<std::string> args =
            game_test::TutorialDoneArgs(m_Folder + "/home-" + tag, error, "Stat72: 1\n");
        EXPECT_FALSE(args.empty()) << error;
        if (args.empty())
            return false;
        args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames),
                                   "--fixed-dt", "0.0166667", "--screen", screen, "--language", language,
                                   "--input", script, "--screenshot", png});
        const ChildRun run = test_support::RunChild(args);
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        const bool read = test_support::ReadPng(png, shot.width, shot.height, shot.pixels);
        EXPECT_TRUE(read) << png;
        return run.status == 0 && read;
    }
};

TEST_F(PanelTextsPlayerRun, TheMissionsPanelsTextsStandCentredWithRoomAndFrenchKeepsItsExclamationMark)
{
    for (const char* screen : {"750x1334@2", "828x1792@2"})
        for (const char* language : {"en", "fr", "es"})
        {
            SCOPED_TRACE(std::string(language) + " at " + screen);
            const std::string tag = std::string(language) + "-" + screen;
            const std::string png = m_Folder + "/" + tag + ".png";
            std::string error;
            // The hint shown before: nothing over the bottom row.
            std::vector<std::string> args =
                game_test::TutorialDoneArgs(m_Folder + "/home-" + tag, error, "Stat72: 1\n");
            ASSERT_FALSE(args.empty()) << error;
            args.insert(args.begin(),
                        {VELTO_GAME_APP_DIR "/Player", "--frames", "200", "--fixed-dt", "0.0166667",
                         "--screen", screen, "--language", language, "--screenshot", png});
            const ChildRun run = test_support::RunChild(args);
            ASSERT_EQ(0, run.status) << run.output;
            EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
            Picture shot;
            ASSERT_TRUE(test_support::ReadPng(png, shot.width, shot.height, shot.pixels)) << png;
            // The interface is 750 units across on both shapes, centred; a row of the 9:16 screen's
            // 1334 is this far from the middle.
            const double k = shot.width / 750.0;
            auto row = [&](int y) { return uint32_t(shot.height / 2.0 + (y - 667) * k); };
            // The missions panel: 580 units wide in the middle, its title and rows between rows 670
            // and 835.
            uint32_t left = shot.width, right = 0;
            for (uint32_t y = row(670); y < row(835); ++y)
                for (uint32_t x = 0; x < shot.width; ++x)
                    if (PanelInk(shot.At(x, y)))
                    {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_LT(left, right) << "no text in the missions panel";
            const double panelLeft = shot.width / 2.0 - 290 * k, panelRight = shot.width / 2.0 + 290 * k;
            EXPECT_GE(left - panelLeft, 30 * k) << "room at the panel's left: " << left;
            EXPECT_GE(panelRight - right, 30 * k) << "room at the panel's right: " << right;
            EXPECT_LE(std::abs((left - panelLeft) - (panelRight - right)), 12 * k)
                << "centred: " << left << ".." << right;

            // The badge over the characters arrow (units 540..750 across, rows 1050..1125): its last
            // line of ink is more than a lone "!".
            std::vector<uint32_t> inkRows;
            for (uint32_t y = row(1040); y < row(1125); ++y)
                for (uint32_t x = uint32_t(540 * k); x < shot.width; ++x)
                    if (BadgeInk(shot.At(x, y)))
                    {
                        inkRows.push_back(y);
                        break;
                    }
            ASSERT_FALSE(inkRows.empty()) << "the new rider badge";
            uint32_t lastLineTop = inkRows.back();
            for (size_t i = inkRows.size() - 1; i > 0 && inkRows[i - 1] + 1 == inkRows[i]; --i)
                lastLineTop = inkRows[i - 1];
            uint32_t lineLeft = shot.width, lineRight = 0;
            for (uint32_t y = lastLineTop; y <= inkRows.back(); ++y)
                for (uint32_t x = uint32_t(540 * k); x < shot.width; ++x)
                    if (BadgeInk(shot.At(x, y)))
                    {
                        lineLeft = std::min(lineLeft, x);
                        lineRight = std::max(lineRight, x);
                    }
            EXPECT_GT(lineRight - lineLeft, 30 * k) << "the badge's last line is a word, not a lone mark";
        }
}

// The information page, three titles and their descriptions in a panel 660 units wide inside its frame
// (its rows between rows 460 and 870), its link arrows in the panel's right 65 units: the rows stand
// as one block centred in the panel with room for the arrows at both sides, and the about row's
// description (a line with letters above and below the line in every language) is no smaller than
// four fifths of its size in English.
TEST_F(PanelTextsPlayerRun, TheInformationRowsStandCentredInTheirPanelInEveryShippedLanguage)
{
    // The strip's next title three times: the characters, the friends' scores, the information.
    const std::string input = "105 tap 310 30\n140 tap 310 30\n200 tap 310 30\n";
    for (const char* screen : {"750x1334@2", "828x1792@2"})
    {
        double englishHeight = 0;
        for (const char* language : {"en", "fr", "de", "it", "es"})
        {
            SCOPED_TRACE(std::string(language) + " at " + screen);
            Picture shot;
            ASSERT_TRUE(Shoot(screen, language, 270, input, shot));
            const double k = shot.width / 750.0;
            auto row = [&](int y) { return uint32_t(shot.height / 2.0 + (y - 667) * k); };
            const double frameLeft = shot.width / 2.0 - 330 * k, frameRight = shot.width / 2.0 + 330 * k;
            const std::vector<InkLine> lines = InkLines(
                shot, row(460), row(870), uint32_t(frameLeft - 10 * k), uint32_t(frameRight + 10 * k));
            ASSERT_EQ(6u, lines.size()) << "three titles and three descriptions";
            uint32_t left = shot.width, right = 0;
            for (const InkLine& line : lines)
            {
                left = std::min(left, line.left);
                right = std::max(right, line.right);
            }
            EXPECT_GE(left - frameLeft, 65 * k) << "room at the panel's left: " << left;
            EXPECT_GE(frameRight - right, 65 * k) << "room at the panel's right, for the arrows: " << right;
            EXPECT_LE(std::abs((left - frameLeft) - (frameRight - right)), 8 * k)
                << "centred: " << left << ".." << right;
            const double height = lines[1].bottom - lines[1].top + 1.0;
            if (englishHeight == 0)
                englishHeight = height;
            EXPECT_GE(height, 0.8 * englishHeight) << "the about row's description stays readable";
        }
    }
}
} // namespace
#endif
