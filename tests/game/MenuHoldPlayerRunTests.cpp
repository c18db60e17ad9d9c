// The shipped game's menu buttons pressed together or in quick turn (a two-finger tap): the first press
// that starts a page change or a run holds the menu's other buttons until its transition ends, so the
// shop never stands over a run, and the menu takes its buttons again after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameFlow.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
size_t Drawn(const std::vector<game_test::TracedDraw>& draws, const std::string& object)
{
    return size_t(std::count_if(draws.begin(), draws.end(),
                                [&](const game_test::TracedDraw& draw) { return draw.object == object; }));
}

class MenuHoldPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("menu-hold"); }

    ChildRun Play(const std::string& tag, const std::string& script, int frames, int traced)
    {
        const std::string input = m_Folder + "/" + tag + ".txt";
        std::ofstream(input) << script;
        std::string error;
        std::vector<std::string> args = game_test::TutorialDoneArgs(m_Folder + "/home-" + tag, error);
        EXPECT_FALSE(args.empty()) << error;
        args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames),
                                   "--fixed-dt", "0.0166667", "--input", input, "--screen", "375x667@1",
                                   "--trace", "draws", "--capture-frames", std::to_string(traced)});
        return test_support::RunChild(args);
    }
};

// The shop button (187, 583) and the play button (187, 483) of the menu at rest (frame 105 on), in
// either order from the same frame to five frames apart, as taps and as two fingers down together:
// the first one's page or run is what comes, whole, and the shop's back button (322, 68) and the play
// button then go on from it once its fade is over.
TEST_F(MenuHoldPlayerRun, TheFirstPressHoldsTheMenusOtherButtonsUntilItsTransitionEnds)
{
    struct Case
    {
        std::string name;
        std::string script;
        bool shopFirst;
    };
    std::vector<Case> cases;
    for (int gap : {1, 2, 3, 5})
    {
        const std::string second = std::to_string(105 + gap);
        cases.push_back({"shop, then play " + std::to_string(gap) + " frames later",
                         "105 tap 187 583\n" + second + " tap 187 483\n", true});
        cases.push_back({"play, then shop " + std::to_string(gap) + " frames later",
                         "105 tap 187 483\n" + second + " tap 187 583\n", false});
    }
    cases.push_back({"two fingers, shop lifted first",
                     "105 down 0 187 583\n105 down 1 187 483\n107 up 0 187 583\n108 up 1 187 483\n", true});
    cases.push_back({"two fingers, lifted together",
                     "105 down 1 187 583\n105 down 0 187 483\n107 up 1 187 583\n107 up 0 187 483\n", true});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The shop's back button, then the play button, once the fades have ended.
        const std::string script = c.script + (c.shopFirst ? "150 tap 322 68\n190 tap 187 483\n" : "");
        const ChildRun run = Play(c.name.substr(0, 4) + std::to_string(&c - cases.data()), script, 240, 140);
        const std::string log = game_test::WithoutDrawTrace(run.output);
        ASSERT_EQ(0, run.status) << log;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(log));
        const std::vector<game_test::TracedDraw> draws = game_test::LastFrameDraws(run.output, 667);
        // Frame 140: the shop alone, or the run alone.
        EXPECT_EQ(c.shopFirst ? 1u : 0u, Drawn(draws, "Shop Panel"));
        EXPECT_EQ(c.shopFirst ? 0u : 1u, game_test::CellsShown(draws, "UIAtlas/Pause"))
            << "the run's pause button";
        // The run comes once: at once, or from the play button after the shop's back button.
        const std::vector<std::string> flow = game_test::StatesAndSounds(log);
        EXPECT_EQ(1, std::count(flow.begin(), flow.end(), "GameState Playing")) << log;
    }
}
} // namespace
#endif
