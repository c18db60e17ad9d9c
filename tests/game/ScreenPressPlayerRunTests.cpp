// The shipped game's buttons and the presses that reach them: a press held across a change of screens
// is no press of the next screen's buttons, whatever it was begun on, and the results screen's buttons
// pressed in quick turn hold each other while the first one's fade or the share's wait is under way.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/GameFlow.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
class ScreenPressPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("screen-press"); }

    ChildRun Play(const std::string& tag, const std::string& script, int frames,
                  const std::string& fields = std::string(), const std::vector<std::string>& more = {})
    {
        const std::string input = m_Folder + "/" + tag + ".txt";
        std::ofstream(input) << script;
        std::string error;
        std::vector<std::string> args = game_test::TutorialDoneArgs(m_Folder + "/home-" + tag, error, fields);
        EXPECT_FALSE(args.empty()) << error;
        args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames),
                                   "--fixed-dt", "0.0166667", "--input", input});
        args.insert(args.end(), more.begin(), more.end());
        return test_support::RunChild(args);
    }

    // The states the run went through, each once as it came.
    static std::vector<std::string> StatesSeen(const std::string& output)
    {
        std::vector<std::string> states;
        for (const std::string& step : game_test::StatesAndSounds(output))
            if (step.rfind("GameState ", 0) == 0)
                states.push_back(step);
        return states;
    }

    static int Count(const std::string& output, const std::string& text)
    {
        int count = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++count;
        return count;
    }
};

// A press begun on one screen and let go on another, where a button of the new screen stands, is
// lost: 30 frames after the release the run over screen still waits for its continue button
// (187, 583), the menu for its play button (187, 483); a tap of their own then goes on from them.
TEST_F(ScreenPressPlayerRun, APressHeldAcrossAScreenChangeIsNoPressOfTheNextScreensButtons)
{
    struct Case
    {
        const char* name;
        std::string script;
        int release;
        const char* tap;
        std::vector<std::string> states;
        const char* next;
    };
    const std::vector<std::string> toRunOver = {"GameState Intro", "GameState Menu", "GameState Playing",
                                                "GameState RunOver"};
    const std::vector<std::string> toMenu = {"GameState Intro", "GameState Menu"};
    const Case cases[] = {
        // share-twice.txt's jump, held on into its crash near frame 261 on the place of the run over
        // screen's continue button, and let go there.
        {"a flip held into a crash", "105 tap 187 483\n200 down 0 187 583\n320 up 0 187 583\n", 320,
         "187 583", toRunOver, "GameState Results"},
        {"a flip held into a crash, let go after a move on the button",
         "105 tap 187 483\n200 down 0 187 583\n300 move 0 188 584\n320 up 0 188 584\n", 320, "187 583",
         toRunOver, "GameState Results"},
        // The fly-in ends in the menu near frame 97.
        {"begun in the intro on the play button's place", "40 down 0 187 483\n130 up 0 187 483\n", 130,
         "187 483", toMenu, "GameState Playing"},
        {"begun in the intro elsewhere, let go on the play button",
         "40 down 0 187 200\n120 move 0 187 483\n130 up 0 187 483\n", 130, "187 483", toMenu,
         "GameState Playing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string tag = "held" + std::to_string(&c - cases);
        const ChildRun held = Play(tag, c.script, c.release + 30);
        ASSERT_EQ(0, held.status) << held.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(held.output));
        EXPECT_EQ(c.states, StatesSeen(held.output)) << held.output;
        const ChildRun tapped = Play(
            tag + "-tap", c.script + std::to_string(c.release + 30) + " tap " + c.tap + "\n", c.release + 60);
        ASSERT_EQ(0, tapped.status) << tapped.output;
        std::vector<std::string> states = c.states;
        states.push_back(c.next);
        EXPECT_EQ(states, StatesSeen(tapped.output)) << tapped.output;
    }
}

// The results' menu button (187, 643) and share button (317, 643) of replays/first-run.txt's results
// (up from frame 585, the Game Center question already asked), one to ten frames apart either way: the
// first one's reload or share is all that comes (by frame 690 the share has posted and the menu's
// reload has ended; the share waits at least 0.2 s), and the menu button works again once the share
// has posted.
TEST_F(ScreenPressPlayerRun, TheResultsButtonsHoldEachOtherWhileOnesReloadOrTheSharesWaitIsUnderWay)
{
    // The share sheet gets a screenshot the game takes: every frame is drawn, and each frame sleeps so
    // that the file's writer has the time it has on a device.
    const test_support::DrawEveryFrame drawn;
    std::ifstream replay(VELTO_GAME_PROTO_DIR "/replays/first-run.txt");
    const std::string firstRun((std::istreambuf_iterator<char>(replay)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(firstRun.empty());
    struct Case
    {
        std::string name;
        std::string taps;
        int frames;
        int shares;
        const char* last;
    };
    std::vector<Case> cases;
    for (int gap : {1, 10})
    {
        const std::string second = std::to_string(620 + gap);
        cases.push_back({"menu, then share " + std::to_string(gap) + " frames later",
                         "620 tap 187 643\n" + second + " tap 317 643\n", 690, 0, "GameState Menu"});
        cases.push_back({"share, then menu " + std::to_string(gap) + " frames later",
                         "620 tap 317 643\n" + second + " tap 187 643\n", 690, 1, "GameState Results"});
    }
    cases.push_back({"share, then menu once it has posted", "620 tap 317 643\n700 tap 187 643\n", 780, 1,
                     "GameState Menu"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ChildRun run = Play("results" + std::to_string(&c - cases.data()), firstRun + c.taps, c.frames,
                                  "Stat49: 1\n", {"--frame-sleep", "10"});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        EXPECT_EQ(c.shares, Count(run.output, "Share sheet: ")) << run.output;
        const std::vector<std::string> states = StatesSeen(run.output);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(c.last, states.back());
    }
}
} // namespace
#endif
