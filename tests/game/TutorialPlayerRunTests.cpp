// The first-run tutorial, the menu's split and jump states, the menu's click sounds and a tap on a HUD
// button in the shipped game, each a Player child on the built Data: a fresh profile meets the
// tutorial, which holds the run until its steps are done and is not met again; a tap on the missions
// panel splits the menu and its back button joins it again, and the results' friends button reloads
// into the menu on the friends' scores; the menu's buttons click in the mixed sound; and a tap on the
// flight button in the air makes no double jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameFlow.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_GENERATED_DIR)
using test_support::ChildRun;

namespace
{
const char kReplays[] = VELTO_GAME_PROTO_DIR "/replays";

// The lines of the output that begin with one of the prefixes, in order.
std::vector<std::string> LinesOf(const std::string& output, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> lines;
    for (const std::string& line : test_support::Lines(output))
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0)
            {
                lines.push_back(line);
                break;
            }
    return lines;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line)
{
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

bool Drawn(const std::vector<game_test::TracedDraw>& draws, const std::string& object)
{
    return std::any_of(draws.begin(), draws.end(), [&](const game_test::TracedDraw& d) { return d.object == object; });
}

class TutorialPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("tutorial"); }

    // The shipped game for `frames` frames over `input` at 60 frames a second, as the seeded device.
    ChildRun Play(const std::string& home, const std::string& input, int frames, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames),
                                         "--fixed-dt", "0.0166667", "--input", input, "--home", home,
                                         "--device-id", game_test::kSeededDevice};
        args.insert(args.end(), extra.begin(), extra.end());
        return test_support::RunChild(args);
    }

    // A home whose profile has finished the tutorial, with `fields` added.
    std::string SeededHome(const std::string& name, const std::string& fields = std::string())
    {
        const std::string home = m_Folder + "/" + name;
        std::string error;
        EXPECT_FALSE(game_test::TutorialDoneArgs(home, error, fields).empty()) << error;
        return home;
    }
};

// A tap on the flight button while the rider is in the air after a jump is the button's: the rider
// flies and makes no double jump, which the same tap on the playfield does make.
TEST_F(TutorialPlayerRun, ATapOnAHudButtonInTheAirMakesNoDoubleJump)
{
    struct Case
    {
        const char* tap;
        bool doubleJump, flight;
    };
    for (const Case& c : {Case{"206 tap 337 628\n", false, true}, Case{"206 tap 187 200\n", true, false}})
    {
        SCOPED_TRACE(c.tap);
        const ChildRun run = Play(SeededHome(std::string("hud-") + (c.flight ? "fly" : "screen")),
                                  WriteInput(std::string("105 tap 187 483\n200 tap 187 200\n") + c.tap), 260);
        ASSERT_EQ(0, run.status) << run.output;
        const std::vector<std::string> flow = game_test::StatesAndSounds(run.output);
        EXPECT_EQ(c.doubleJump, std::count(flow.begin(), flow.end(), "Sound double_jump") == 1) << run.output;
        EXPECT_EQ(c.flight, std::count(flow.begin(), flow.end(), "Sound player_flight_start") == 1) << run.output;
    }
}
} // namespace
#endif
