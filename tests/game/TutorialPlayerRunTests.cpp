// The first-run tutorial, the menu's split and jump states, the menu's click sounds and a tap on a HUD
// button in the shipped game, each a Player child on the built Data: a fresh profile meets the
// tutorial, which holds the run until its steps are done and is not met again, a rider it sends back
// to a step's start again and again finds that ground each time, its messages stay as long at ten
// frames a second, it plays through at two, and its messages show one at a time and go when the run is over;
// a tap on the missions panel splits the menu and its back button joins it again, and the results' friends
// button reloads into the menu on the friends' scores; the menu's buttons click in the mixed sound; and a tap
// on the flight button in the air makes no double jump.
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
#include "tests/game/LogScreen.h"
#include "tests/game/ReplayInput.h"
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

bool Drawn(const std::vector<game_test::TracedDraw>& draws, const std::string& object)
{
    return std::any_of(draws.begin(), draws.end(),
                       [&](const game_test::TracedDraw& d) { return d.object == object; });
}

using test_support::InkedPixels;

// The screens' dark blue text.
const int kInk[3] = {25, 41, 89};

class TutorialPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("tutorial"); }

    // The shipped game for `frames` frames over `input` at 60 frames a second, as the seeded device.
    ChildRun Play(const std::string& home, const std::string& input, int frames,
                  std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {VELTO_GAME_APP_DIR "/Player",
                                         "--frames",
                                         std::to_string(frames),
                                         "--fixed-dt",
                                         "0.0166667",
                                         "--input",
                                         input,
                                         "--home",
                                         home,
                                         "--device-id",
                                         game_test::kSeededDevice};
        args.insert(args.end(), extra.begin(), extra.end());
        return test_support::RunChild(game_test::WithLogScreen(args));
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

// The tutorial replay from a fresh profile: each step begins with its message, the pit the rider
// falls into puts it back instead of ending the run, and only once the tutorial is done does a crash
// end the run. The saved profile has it done, and the next run starts without it.
TEST_F(TutorialPlayerRun, AFreshProfileMeetsTheTutorialWhichHoldsTheRunUntilItsStepsAreDone)
{
    const std::string home = m_Folder + "/fresh";
    const ChildRun first = Play(home, std::string(kReplays) + "/tutorial.txt", 2300);
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(first.output));
    const std::vector<std::string> lines =
        LinesOf(first.output, {"Tutorial ", "GameState ", "Sound impact", "Sound player_respawn "});
    const std::vector<std::string> expected = {"GameState Intro",
                                               "GameState Menu",
                                               "GameState Playing",
                                               "Tutorial step 1",
                                               "Tutorial message TUTORIAL_JUMP",
                                               "Sound impact clip Hit frame 574",
                                               "Sound player_respawn clip Go frame 634",
                                               "Tutorial step 2",
                                               "Tutorial message TUTORIAL_FLIP",
                                               "Tutorial message TUTORIAL_LET_GO",
                                               "Tutorial done",
                                               "GameState RunOver",
                                               "GameState Results"};
    EXPECT_EQ(expected, lines) << first.output;

    const std::map<std::string, std::string> saved = game_test::DecodeProfile(
        home + "/Documents/" + game_test::ProfileFileName(game_test::kSeededModel, game_test::kSeededDevice),
        VELTO_GAME_PROTO_DIR);
    ASSERT_EQ(1u, saved.count("Stat44")) << "the tutorial is not marked done";
    EXPECT_EQ("1", saved.at("Stat44"));

    // The next start plays the ordinary run.
    const ChildRun second = Play(home, WriteInput("105 tap 187 483\n", "second.txt"), 200);
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ(std::vector<std::string>({"GameState Intro", "GameState Menu", "GameState Playing"}),
              LinesOf(second.output, {"Tutorial ", "GameState "}))
        << second.output;
}

// A player who keeps failing the tutorial's second step is sent back to its start, far behind the
// ground the ride has reached by then (the ground's chunks there built over with the ground ahead),
// again and again: each time the rider lands on that ground and rides it to the step's end once more,
// and never loses it, nor in a long frame's jump past the built ground's end as the next step is laid,
// nor past the track's end before the step is laid (the view on the narrow screen reaches the step's
// end only a few units ahead of the rider: at 0.18 s and longer a frame's flight passes it).
// The tutorial replay at 0.1 s a frame and longer is such a player: its taps, counted in frames, land
// at other moments of the ride (at 0.16 s it passes the step after being sent back three
// times, at 0.1 s after twice, since the step's checks keep to the ride's steps; at the others it is
// sent back again and again; before the first time the rider crash-lands or
// meets a crate in that step, and the tutorial holds it there until a later tap sends it on: at 0.32 s
// its flip lands badly near frame 327 and it is first sent back near frame 1441, after the replay's
// press at frame 1435; so at 0.5 s, of which the game takes a third of a second). The tutorial holds the
// run, which goes on.
TEST_F(TutorialPlayerRun, ARiderSentBackToAStepsStartRidesItsGroundAgainEachTime)
{
    struct Case
    {
        const char* dt;
        const char* frames;
        int sentBack;
    };
    for (const Case& c :
         {Case{"0.1", "2400", 2}, Case{"0.15", "2400", 3}, Case{"0.16", "2400", 3}, Case{"0.18", "2400", 3},
          Case{"0.2", "2000", 3}, Case{"0.25", "2300", 3}, Case{"0.32", "2400", 3}, Case{"0.5", "2400", 3}})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + c.dt);
        // After each respawn: its end, then a landing on the ground, before the next one. The child is
        // asked to quit once it has landed after as many respawns as the case holds; each bound leaves
        // it 300 frames and more past that, as a signal that comes once the child quits at its bound
        // ends it at once.
        bool stepped = false;
        int sentBack = 0;
        std::string awaited, twice;
        const ChildRun run = test_support::RunChildUntil(
            {VELTO_GAME_APP_DIR "/Player", "--frames", c.frames, "--fixed-dt", c.dt, "--input",
             std::string(kReplays) + "/tutorial.txt", "--home", m_Folder + "/sent-back-" + c.dt,
             "--device-id", game_test::kSeededDevice, "--screen", "375x667@1"},
            [&](const std::string& line)
            {
                stepped = stepped || line == "Tutorial step 2";
                if (!stepped)
                    return false;
                if (line.rfind("Sound player_respawn clip ", 0) == 0)
                {
                    if (!awaited.empty() && twice.empty())
                        twice = line;
                    ++sentBack;
                    awaited = "Sound player_respawn_done ";
                }
                else if (!awaited.empty() && line.rfind(awaited, 0) == 0)
                {
                    awaited = awaited == "Sound player_respawn_done " ? "Sound ride_landing " : "";
                    return awaited.empty() && c.sentBack > 0 && sentBack >= c.sentBack;
                }
                return false;
            });
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
        ASSERT_TRUE(stepped) << run.output;
        EXPECT_EQ("", twice) << "respawned again before landing\n" << run.output;
        EXPECT_GE(sentBack, c.sentBack) << run.output;
        EXPECT_EQ(std::vector<std::string>({"GameState Intro", "GameState Menu", "GameState Playing"}),
                  LinesOf(run.output, {"GameState "}))
            << run.output;
    }
}

// The tutorial replay at 0.29 s a frame, laid out by time 0.6 s later (the menu comes later at that
// rate): a long frame near frame 122 carries the rider from its landing near frame 121 past the last
// step's end, which ends the tutorial, and on: the frame the tutorial ends builds the run's ground on
// at once, where it waited a frame, and the rider rode past the track's end onto no ground ("no ground
// below"). The run goes on to its end with no fault logged. Laid out by frame, the replay's taps no
// longer meet this ride's second step (the rider crash-lands there and the tutorial holds it).
TEST_F(TutorialPlayerRun, ALongFrameThatEndsTheTutorialBuildsTheRunsGroundOnAtOnce)
{
    const std::string timed = game_test::RelaidInput(std::string(kReplays) + "/tutorial.txt", [](int frame)
                                                     { return game_test::AtRecordedTime(frame, 0.6); });
    ASSERT_FALSE(timed.empty());
    const ChildRun run = test_support::RunChildUntil(
        {VELTO_GAME_APP_DIR "/Player", "--frames", "700", "--fixed-dt", "0.29", "--input",
         WriteInput(timed, "tutorial-end.txt"), "--home", m_Folder + "/tutorial-end", "--device-id",
         game_test::kSeededDevice, "--screen", "375x667@1"},
        [](const std::string& line) { return line == "GameState RunOver"; });
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    EXPECT_EQ(std::vector<std::string>({"Tutorial done", "GameState RunOver"}),
              LinesOf(run.output, {"Tutorial done", "GameState RunOver"}))
        << run.output;
}

// The tutorial replay laid out by time at 0.1 s a frame: each message stays up for as long in real time
// as at 60 frames a second, so the flip's goes within its step and its follow-up comes (counting one
// fixed step a frame, the flip's stayed 12.6 s, past the tutorial's end). None comes once it is done.
// The run after the tutorial ends at a later crate than the recorded one (near 40.5 s): the run over
// button is tapped again every 2 s from 42 s.
TEST_F(TutorialPlayerRun, ItsMessagesStayAsLongInRealTimeAtTenFramesASecond)
{
    std::string timed = game_test::RelaidInput(std::string(kReplays) + "/tutorial.txt",
                                               [](int frame) { return game_test::AtRecordedTime(frame); });
    ASSERT_FALSE(timed.empty());
    for (int second = 42; second <= 50; second += 2)
        timed += std::to_string(second) + "s tap 187 583\n";
    const ChildRun run =
        test_support::RunChild({VELTO_GAME_APP_DIR "/Player", "--frames", "560", "--fixed-dt", "0.1",
                                "--input", WriteInput(timed, "timed.txt"), "--home", m_Folder + "/timed",
                                "--device-id", game_test::kSeededDevice, "--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    EXPECT_EQ(
        std::vector<std::string>({"Tutorial message TUTORIAL_JUMP", "Tutorial message TUTORIAL_FLIP",
                                  "Tutorial message TUTORIAL_LET_GO", "Tutorial done", "GameState RunOver",
                                  "GameState Results"}),
        LinesOf(run.output, {"Tutorial message ", "Tutorial done", "GameState RunOver", "GameState Results"}))
        << run.output;
}

// The tutorial at half a second a frame, played by input of its own: the recorded play's presses at
// the frames of that rate that hold their times three frames later, and the run over button once the
// run after the tutorial has ended at a crate. It plays its steps once each to its end, then the run's
// end and the results, with every message in its place and none once it is done, and no fault logged.
// At that rate a flip was not counted, the ride took off before a rise's top and ran past the ground
// built ahead of the view; with presses laid for a ride that went frame by frame, the run's end came
// after the button's tap and the results never came.
TEST_F(TutorialPlayerRun, AtHalfASecondAFrameItPlaysThroughToTheResults)
{
    const ChildRun run = test_support::RunChildUntil(
        {VELTO_GAME_APP_DIR "/Player", "--frames", "200", "--fixed-dt", "0.5", "--input",
         VELTO_GAME_PROTO_DIR "/input/tutorial-half-second.txt", "--home", m_Folder + "/half-second",
         "--device-id", game_test::kSeededDevice, "--screen", "375x667@1"},
        [](const std::string& line) { return line.rfind("Run distance ", 0) == 0; });
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
    EXPECT_EQ(
        std::vector<std::string>({"Tutorial step 1", "Tutorial message TUTORIAL_JUMP", "Tutorial step 2",
                                  "Tutorial message TUTORIAL_FLIP", "Tutorial message TUTORIAL_LET_GO",
                                  "Tutorial done", "GameState RunOver", "GameState Results"}),
        LinesOf(run.output, {"Tutorial ", "GameState RunOver", "GameState Results"}))
        << run.output;
}

// The tutorial's message boxes in one traced frame: its popups draw nine quads of the popup box cell each.
size_t MessageBoxes(const std::vector<game_test::TracedDraw>& draws)
{
    const size_t quads = size_t(std::count_if(draws.begin(), draws.end(),
                                              [](const game_test::TracedDraw& d) {
                                                  return d.object == "_UIDrawBatch" &&
                                                         d.cell == "UIAtlas/PopupBox" && d.Visible();
                                              }));
    return quads / 9;
}

// The tutorial replay laid out by time at 20 frames a second, every frame's draws traced: its messages
// show one at a time (the flip's, hiding as its follow-up came, drew with it), and none is left over
// the run over panel (the last one stood there for more than a second) or the results.
TEST_F(TutorialPlayerRun, ItsMessagesShowOneAtATimeAndGoWhenTheRunIsOver)
{
    const std::string timed = game_test::RelaidInput(std::string(kReplays) + "/tutorial.txt", [](int frame)
                                                     { return game_test::AtRecordedTime(frame); });
    ASSERT_FALSE(timed.empty());
    const ChildRun run = test_support::RunChild(
        {VELTO_GAME_APP_DIR "/Player", "--frames", "760", "--fixed-dt", "0.05", "--input",
         WriteInput(timed, "timed.txt"), "--home", m_Folder + "/timed", "--device-id",
         game_test::kSeededDevice, "--screen", "375x667@1", "--trace", "draws"});
    const std::string output = game_test::WithoutDrawTrace(run.output);
    ASSERT_EQ(0, run.status) << output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
    int over = 0;
    for (const std::string& line : test_support::Lines(output))
        if (std::sscanf(line.c_str(), "Sound run_over clip Hit frame %d", &over) == 1)
            break;
    ASSERT_GT(over, 0) << "the run ends\n" << output;
    EXPECT_NE(std::string::npos, output.find("GameState Results")) << output;
    size_t shown = 0, overlapping = 0, afterTheRun = 0;
    for (const auto& [frame, draws] : game_test::DrawsByFrame(run.output, 667))
    {
        const size_t boxes = MessageBoxes(draws);
        shown += boxes > 0;
        overlapping += boxes > 1;
        afterTheRun += frame >= over && boxes > 0;
    }
    EXPECT_GT(shown, 100u) << "the messages show";
    EXPECT_EQ(0u, overlapping) << "frames with two messages at once";
    EXPECT_EQ(0u, afterTheRun) << "frames with a message from the run over frame " << over << " on";
}

// The tutorial's first message (up from near frame 110, the run's start) as the run comes back paused
// from a focus loss, or is paused from its button: the paused screen stands alone, no message box over
// its panel's corner, and the message is back over the run once it goes on from the resume button.
TEST_F(TutorialPlayerRun, ItsMessageWaitsUnseenUnderThePausedScreen)
{
    const struct
    {
        const char* name;
        const char* script;
    } cases[] = {
        {"focus lost", "105 tap 187 483\n150 focus lost\n170 focus gained\n200 tap 187 393\n"},
        {"pause button", "105 tap 187 483\n150 tap 32 33\n200 tap 187 393\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string("paused-") + (c.name[0] == 'f' ? "focus" : "button");
        const ChildRun run = Play(m_Folder + "/" + tag, WriteInput(c.script, tag + ".txt"), 330,
                                  {"--screen", "375x667@1", "--trace", "draws"});
        const std::string output = game_test::WithoutDrawTrace(run.output);
        ASSERT_EQ(0, run.status) << output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output)) << output;
        ASSERT_NE(std::string::npos, output.find("GameState Paused")) << output;
        size_t before = 0, paused = 0, overPaused = 0, after = 0;
        for (const auto& [frame, draws] : game_test::DrawsByFrame(run.output, 667))
        {
            const bool pausedBox = Drawn(draws, "Paused Box");
            const size_t boxes = MessageBoxes(draws);
            paused += pausedBox;
            overPaused += pausedBox && boxes > 0;
            (paused == 0 ? before : after) += !pausedBox && boxes > 0;
        }
        EXPECT_GT(before, 0u) << "the message shows before the pause";
        EXPECT_GT(paused, 20u) << "frames of the paused screen";
        EXPECT_EQ(0u, overPaused) << "frames with the message over the paused screen";
        EXPECT_GT(after, 0u) << "the message shows again after the pause";
    }
}

// The missions panel splits the menu (the game pauses in it), its side panel's back button joins it
// again and the play button then starts a run; the results' friends button reloads into the menu's jump
// state, the carousel on the friends' scores, from which the play button starts a run too.
TEST_F(TutorialPlayerRun, TheSplitMenuAndTheJumpToThePageAreReachedAndLeft)
{
    const std::string split = SeededHome("split");
    // The split menu's runs read only the drawn objects' names: the scale-1 screen does.
    const ChildRun opened = Play(split, WriteInput("105 tap 187 375\n", "split.txt"), 150,
                                 {"--trace", "draws", "--screen", "375x667@1"});
    ASSERT_EQ(0, opened.status) << game_test::WithoutDrawTrace(opened.output);
    const std::vector<game_test::TracedDraw> inSplit = game_test::LastFrameDraws(opened.output);
    EXPECT_TRUE(Drawn(inSplit, "Side Back Button")) << "no side panel in the split menu";

    const ChildRun played =
        Play(split, WriteInput("105 tap 187 375\n150 tap 342 53\n190 tap 187 483\n", "split-back.txt"), 300,
             {"--trace", "draws", "--screen", "375x667@1"});
    ASSERT_EQ(0, played.status) << game_test::WithoutDrawTrace(played.output);
    const std::string output = game_test::WithoutDrawTrace(played.output);
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(output));
    EXPECT_EQ(
        std::vector<std::string>({"GameState Intro", "GameState Menu", "GameState Screen6", "GameState Menu",
                                  "GameState Playing", "Sound run_start clip Go frame 282"}),
        LinesOf(output, {"GameState ", "Sound run_start"}))
        << "the run starts and is launched, so the split menu's pause is over";
    EXPECT_FALSE(Drawn(game_test::LastFrameDraws(played.output), "Side Back Button"));

    // The first run's replay to the results, with Game Center answered; then the friends button.
    const std::string jump = SeededHome("jump", "Stat49: 1\n");
    std::ifstream in(std::string(kReplays) + "/first-run.txt");
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    script += "640 tap 57 643\n";
    const ChildRun jumped = Play(jump, WriteInput(script, "jump.txt"), 760, {"--trace", "draws"});
    ASSERT_EQ(0, jumped.status) << game_test::WithoutDrawTrace(jumped.output);
    const std::string jumpOutput = game_test::WithoutDrawTrace(jumped.output);
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(jumpOutput));
    const std::vector<std::string> states = LinesOf(jumpOutput, {"GameState "});
    ASSERT_GE(states.size(), 3u) << jumpOutput;
    EXPECT_EQ(std::vector<std::string>({"GameState Results", "GameState Menu", "GameState Screen12"}),
              std::vector<std::string>(states.end() - 3, states.end()))
        << jumpOutput;
    // The friends' scores page fills the screen; the menu page's play button is off it.
    const std::vector<game_test::TracedDraw> inJump = game_test::LastFrameDraws(jumped.output);
    EXPECT_TRUE(std::any_of(inJump.begin(), inJump.end(),
                            [](const game_test::TracedDraw& d) {
                                return d.object == "Scores Panel" && d.Visible() && d.CentreX() > 0 &&
                                       d.CentreX() < 750;
                            }))
        << "the friends' scores are not on the screen";
}

// The menu's buttons play the click: the log names it at the tap's frame and the mix holds its tone
// there, well above the span just before.
TEST_F(TutorialPlayerRun, TheMenusButtonsClickInTheMix)
{
    double frequency = 0;
    {
        std::ifstream in(VELTO_GENERATED_DIR "/sounds/sounds.txt");
        std::string word, name;
        long id = 0, samples = 0;
        int loop = 0;
        double f = 0;
        while (in >> word >> name >> id >> samples >> loop >> f)
            if (name == "UIClick")
                frequency = f;
    }
    ASSERT_GT(frequency, 0);
    const std::string wav = m_Folder + "/menu.wav";
    const ChildRun run =
        Play(SeededHome("sounds"), WriteInput("105 tap 187 583\n150 tap 322 68\n", "shop.txt"), 200,
             {"--audio-out", wav});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> clicks = LinesOf(run.output, {"Sound menu_click"});
    ASSERT_EQ(std::vector<std::string>(
                  {"Sound menu_click clip UIClick frame 107", "Sound menu_click clip UIClick frame 152"}),
              clicks)
        << "the shop button and the shop's back button";

    // The mono mix of the 16-bit file, and the clip's tone (Goertzel) in a window of it.
    const std::string bytes = test_support::ReadAll(wav);
    ASSERT_GT(bytes.size(), 44u);
    std::vector<float> mix;
    int rate = 0, channels = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        auto u16 = [&](size_t i)
        { return unsigned(uint8_t(bytes[i])) | unsigned(uint8_t(bytes[i + 1])) << 8; };
        const size_t size = u16(at + 4) | u16(at + 6) << 16;
        if (bytes.compare(at, 4, "fmt ") == 0)
        {
            channels = int(u16(at + 10));
            rate = int(u16(at + 12) | u16(at + 14) << 16);
        }
        else if (bytes.compare(at, 4, "data") == 0 && channels > 0)
        {
            for (size_t i = at + 8; i + 2 * size_t(channels) <= std::min(bytes.size(), at + 8 + size);
                 i += 2 * size_t(channels))
                mix.push_back(float(int16_t(u16(i))));
            break;
        }
        at += 8 + size + (size & 1);
    }
    ASSERT_GT(rate, 0);
    auto tone = [&](long first, long count)
    {
        if (first < 0 || first + count > long(mix.size()))
            return 0.0;
        const double c = 2 * std::cos(2 * M_PI * frequency / rate);
        double s1 = 0, s2 = 0;
        for (long i = first; i < first + count; ++i)
        {
            const double s = mix[size_t(i)] + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / double(count);
    };
    const long perFrame = rate / 60, window = rate / 25;
    for (const int frame : {107, 152})
    {
        SCOPED_TRACE("the click at frame " + std::to_string(frame));
        const long at = long(frame - 1) * perFrame;
        EXPECT_GT(tone(at, window), 4 * tone(at - window, window));
        EXPECT_GT(tone(at, window), 5.0);
    }
}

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
        EXPECT_EQ(c.flight, std::count(flow.begin(), flow.end(), "Sound player_flight_start") == 1)
            << run.output;
    }
}
// The missions panel shows the mission rows while missions remain and its note once every set is
// done: the third row's line is inked for a fresh profile and blank past the last set, where the note
// stands on the first row's line instead.
TEST_F(TutorialPlayerRun, TheMissionsPanelShowsItsNoteOnceEverySetIsDone)
{
    struct Case
    {
        const char* name;
        const char* fields;
        bool rows;
    };
    for (const Case& c : {Case{"missions", "", true}, Case{"all-done", "Progress: 99\n", false}})
    {
        SCOPED_TRACE(c.name);
        const std::string png = m_Folder + "/" + c.name + ".png";
        const ChildRun run = Play(SeededHome(c.name, c.fields), WriteInput("# nothing\n", "menu.txt"), 130,
                                  {"--screenshot", png});
        ASSERT_EQ(0, run.status) << run.output;
        const size_t thirdRow = InkedPixels(png, 120, 795, 420, 828, kInk),
                     firstRow = InkedPixels(png, 120, 745, 420, 790, kInk);
        EXPECT_EQ(c.rows, thirdRow > 100) << thirdRow;
        EXPECT_GT(firstRow, 100u) << "nothing on the first line";
    }
}
// The run over screen tells under its message what ended the run: the first run's pit shows its hint
// once the run is over, and nothing stands there while it goes on.
TEST_F(TutorialPlayerRun, TheRunOverScreenShowsTheHintOfWhatEndedTheRun)
{
    const std::string input =
        WriteInput("105 tap 187 483\n200 tap 187 200\n206 tap 187 200\n322 down 0 187 200\n"
                   "412 up 0 187 200\n432 down 0 187 200\n482 up 0 187 200\n",
                   "pit.txt");
    for (const int frames : {560, 620})
    {
        SCOPED_TRACE(frames);
        const std::string png = m_Folder + "/pit-" + std::to_string(frames) + ".png";
        const ChildRun run =
            Play(SeededHome("pit-" + std::to_string(frames)), input, frames, {"--screenshot", png});
        ASSERT_EQ(0, run.status) << run.output;
        const bool over = run.output.find("GameState RunOver") != std::string::npos;
        EXPECT_EQ(frames == 620, over) << run.output;
        if (over)
            EXPECT_GT(InkedPixels(png, 120, 700, 630, 740, kInk), 300u)
                << "no hint under the run over message";
        else
            EXPECT_LT(InkedPixels(png, 120, 700, 630, 740, kInk), 50u) << "a hint during the run";
    }
}
} // namespace
#endif
