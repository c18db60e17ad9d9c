// The shipped game's menu arrows tapped twice in quick turn on every shape of screen: the second tap
// lands on the row as it slides (on the iPad's wider screen, on the moving page rather than the arrow),
// and the row still comes to rest centred on the page the first tap opened (it stopped where the
// press caught it, 7 to 13 % off centre, until the next page change).
#include <gtest/gtest.h>

#include <cmath>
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
} // namespace
#endif
