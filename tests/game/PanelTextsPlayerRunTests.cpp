// The shipped game's menu in English, French and Spanish at 750x1334@2 and 828x1792@2, read from its
// pictures: the missions panel's title and rows stand centred in the panel with room at both sides in
// every language (the French and Spanish rows once ran to its right edge from a left edge fixed for
// English), and the French "Nouveau pilote !" over the characters arrow keeps its "!" beside the word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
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

class PanelTextsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("panel-texts"); }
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
} // namespace
#endif
