// The replays at other frame times than the recorded 1/60 s: longer and shorter fixed steps, unpaced
// frames and frames following the clock; each plays its run to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "tests/game/GameReplay.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
namespace game_replay
{
namespace
{
// The states a run entered, in order.
std::vector<std::string> StatesOf(const std::string& output)
{
    std::vector<std::string> states;
    for (const std::string& line : GameLog(output))
        if (StartsWith(line, "GameState "))
            states.push_back(line);
    return states;
}

// The states of a replay's expected log up to its first run's end, the run over state.
std::vector<std::string> StatesToTheRunsEnd(const std::string& name)
{
    std::vector<std::string> states = StatesOf(Recorded(name).output);
    const auto over = std::find(states.begin(), states.end(), std::string("GameState RunOver"));
    states.erase(over == states.end() ? over : over + 1, states.end());
    return states;
}

// The tutorial's messages shown once it was done: none belongs on the screens after it.
std::vector<std::string> MessagesAfterTheTutorial(const std::string& output)
{
    std::vector<std::string> late;
    bool done = false;
    for (const std::string& line : GameLog(output))
    {
        done = done || line == "Tutorial done";
        if (done && StartsWith(line, "Tutorial message "))
            late.push_back(line);
    }
    return late;
}

// The run entered `wanted` first, in its order.
bool EntersFirst(const std::string& output, const std::vector<std::string>& wanted)
{
    const std::vector<std::string> states = StatesOf(output);
    return states.size() >= wanted.size() && std::equal(wanted.begin(), wanted.end(), states.begin());
}
} // namespace

// The ride holds at longer frame times: each replay's input, laid out to keep its game time, plays from
// the start through its run to the run's end at 1/30, 0.05 and 0.1 s a frame as well (1/60 is the
// recorded play above), on the half-size screen, with no fault logged; the rider in particular never
// loses the ground under it, and no tutorial message comes once the tutorial is done (one still up
// then would chain its next over the results). The play differs from the recorded one, so only the
// states are held.
TEST_P(EachReplay, PlaysItsRunToItsEndAtLongerFrameTimes)
{
    const std::string name = GetParam();
    const std::vector<std::string> wanted = StatesToTheRunsEnd(name);
    ASSERT_FALSE(wanted.empty()) << "the replay " << name << " has no expected log";
    ASSERT_EQ("GameState RunOver", wanted.back()) << "the recorded run of " << name << " does not end";
    for (const char* dt : {"0.0333333", "0.05", "0.1"})
    {
        SCOPED_TRACE(name + " at --fixed-dt " + dt);
        FrameTiming timing;
        timing.fixedDt = dt;
        timing.seconds = FrameTiming::GameStep(dt);
        const Replayed played =
            Replay(name, "3", name + "-dt" + dt, false, {"--screen", "375x667@1"}, timing);
        const std::string output = played.run.output;
        ASSERT_EQ(0, played.run.status) << output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(output))
            << game_test::FaultEntries(output) << output;
        EXPECT_TRUE(EntersFirst(output, wanted)) << ::testing::PrintToString(StatesOf(output)) << "\n"
                                                 << output;
        EXPECT_EQ(std::vector<std::string>(), MessagesAfterTheTutorial(output)) << output;
        // The run after the tutorial starts at the last step's end at any frame time, so it is the
        // recorded run: its start was taken where the rider was in the frame the end was seen, which a
        // longer frame put farther on (32 m at 1/30 s against 43 m at 1/60).
        if (name == "tutorial")
        {
            int distance = 0, score = 0, pickups = 0, time = 0, played = 0;
            ASSERT_TRUE(RunResults(Recorded(name).output, distance, score, pickups, time));
            ASSERT_TRUE(RunResults(output, played, score, pickups, time)) << output;
            EXPECT_NEAR(distance, played, std::max(1.0, 0.1 * distance)) << output;
        }
    }
}

// A replay's input at frame times shorter than the recorded 1/60 s, or past the longest frame. (Unpaced
// frames follow the clock, whose rides are the machine's: GameReplayFollowingTheClock plays them.)
struct ShortFrames
{
    const char* replay;
    const char* fixedDt;
};

void PrintTo(const ShortFrames& row, std::ostream* out)
{
    *out << row.replay << " at " << row.fixedDt;
}

class ReplayOnShortFrames : public GameReplay, public ::testing::WithParamInterface<ShortFrames>
{
};

// The ride keeps its pace on short frames: first-run and the tutorial, their input laid out to keep its
// game time, play to their results at 1/240, 1/144 and 1/120 s a frame, through the recorded states to
// the run's end with no fault logged, and end with the recorded run's distance within 10 %, its score
// within 15 % and its time within 1 s; so do crate-break, long-run, two-runs and the shield's respawn at
// 1/120 (the respawn at 1/240 too), the ride on its own cadence of 1/60 s steps. (The rider moved only in
// frames with a physics step: at 1/144 a run took 2.5 times as long, and the tutorial's never reached its
// end.) At half a second a frame the game takes a third of a second of each, as a free-running frame that
// long gives it: first-run plays to its results too (a ride at half a second a frame once jumped at a ground
// edge every second frame and never ended), its distance and its time within half; its score is not held, as
// the double jump's two taps fall into one frame and the flip's hold is cut to whole frames. Each stops once
// its results are printed.
TEST_P(ReplayOnShortFrames, EndsAsTheRecordedRunDoes)
{
    const ShortFrames row = GetParam();
    const std::string name = row.replay;
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(Recorded(name).output, distance, score, pickups, time)) << name << ".log";
    FrameTiming timing;
    timing.fixedDt = row.fixedDt;
    timing.seconds = FrameTiming::GameStep(row.fixedDt);
    const std::string tag = name + "-short" + timing.fixedDt;
    const std::string home = m_Folder + "/" + tag;
    ASSERT_TRUE(FreshHome(name, home));
    const std::string input = home + "-input.txt";
    ASSERT_TRUE(WriteInputFor(name, timing, input)) << input;
    const bool longest = timing.seconds >= kLongestFrame;
    const int frames = timing.FrameOf(std::atoi(FramesOf(name).c_str()) + 60) +
                       (longest ? int(std::lround(timing.Slack() / timing.seconds)) : 0);
    const std::vector<std::string> args = {m_Player,        "--frames",   std::to_string(frames),
                                           "--gles",        "3",          "--input",
                                           input,           "--screen",   "375x667@1",
                                           "--home",        home,         "--device-id",
                                           "replay-device", "--fixed-dt", timing.fixedDt};
    const ChildRun run = test_support::RunChildUntil(args, [](const std::string& line)
                                                     { return StartsWith(line, "Run distance "); });
    const std::string& output = run.output;
    EXPECT_EQ(0, run.status) << output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(output)) << game_test::FaultEntries(output) << output;
    EXPECT_TRUE(EntersFirst(output, StatesToTheRunsEnd(name)))
        << ::testing::PrintToString(StatesOf(output)) << "\n"
        << output;
    int playedDistance = 0, playedScore = 0, playedPickups = 0, playedTime = 0;
    ASSERT_TRUE(RunResults(output, playedDistance, playedScore, playedPickups, playedTime)) << output;
    EXPECT_NEAR(distance, playedDistance, (longest ? 0.5 : 0.10) * distance) << output;
    if (!longest)
    {
        EXPECT_NEAR(score, playedScore, 0.15 * score) << output;
    }
    // At half a second a frame the ride is shorter (50 m against 76), and its time with it: the time
    // once held within 1 s only as it counted the wait behind the run over screen.
    EXPECT_NEAR(time, playedTime, longest ? 0.5 * time : 1) << output;
}

INSTANTIATE_TEST_SUITE_P(
    GameReplays, ReplayOnShortFrames,
    ::testing::Values(ShortFrames{"first-run", "0.0041667"}, ShortFrames{"first-run", "0.0069444"},
                      ShortFrames{"first-run", "0.0083333"}, ShortFrames{"tutorial", "0.0041667"},
                      ShortFrames{"tutorial", "0.0069444"}, ShortFrames{"tutorial", "0.0083333"},
                      ShortFrames{"first-run", "0.5"}, ShortFrames{"crate-break", "0.0083333"},
                      ShortFrames{"long-run", "0.0083333"}, ShortFrames{"two-runs", "0.0083333"},
                      ShortFrames{"shield-respawn", "0.0083333"}, ShortFrames{"shield-respawn", "0.0041667"}),
    [](const ::testing::TestParamInfo<ShortFrames>& info)
    {
        std::string name = std::string(info.param.replay) + "_at_" + info.param.fixedDt;
        std::replace(name.begin(), name.end(), '-', '_');
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// Frames that follow the clock: each sleeps `sleepMs` and takes as long again as the machine makes it,
// so how much game time a frame takes, and with it where a tap lands in the ride, is the machine's.
// The tests hold what is the same at any frame length: no fault logged, the game's time following the
// clock (every frame takes at least its sleep, and never more than the longest frame, of game time), the
// states the game goes through and the tutorial's steps in their order; where a run's end is the check,
// the run is one that ends at any frame length, a ride into the first pit. Children play a few at once,
// each started once the one before it has come through its start (its heaviest frames); each is asked
// to quit (SIGTERM, as the system ends an app) once its run is over, its frames only the bound for one
// that goes on.
class GameReplayFollowingTheClock : public GameReplay
{
protected:
    static const int kAtOnce = 4;

    struct Child
    {
        std::vector<std::string> args;
        int frames = 0;
    };

    // A Player on frames following the clock, each sleeping `sleepMs` (0: unpaced, as fast as the
    // machine draws them), from `home` over `input`.
    Child ClockChild(const std::string& home, const std::string& input, int sleepMs, int frames) const
    {
        Child child;
        child.frames = frames;
        child.args = {m_Player,       "--frames", std::to_string(frames),
                      "--gles",       "3",        "--input",
                      input,          "--screen", "375x667@1",
                      "--home",       home,       "--device-id",
                      "replay-device"};
        if (sleepMs > 0)
            child.args.insert(child.args.end(), {"--frame-sleep", std::to_string(sleepMs)});
        return child;
    }

    // The least game time a frame takes: its sleep, up to the longest frame; unpaced, a frame here takes
    // a millisecond and more (its scripts and draws), so half of one.
    static double ShortestFrame(int sleepMs)
    {
        return sleepMs > 0 ? std::min(sleepMs / 1000.0, kLongestFrame) : 0.0005;
    }

    // Plays the children, kAtOnce at a time, the longest first; each after the one before has shown its
    // intro. Each stops once its run is over.
    static std::vector<ChildRun> PlayAtOnce(const std::vector<Child>& children)
    {
        std::vector<size_t> order(children.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return children[a].frames > children[b].frames; });
        std::vector<ChildRun> runs(children.size());
        std::mutex lock;
        std::condition_variable changed;
        size_t started = 0, throughTheirStart = 0;
        std::vector<std::thread> workers;
        for (int worker = 0; worker < kAtOnce; ++worker)
            workers.emplace_back(
                [&]
                {
                    for (;;)
                    {
                        size_t next = 0;
                        {
                            std::unique_lock<std::mutex> held(lock);
                            changed.wait(held, [&] { return started == throughTheirStart; });
                            if (started == order.size())
                                return;
                            next = order[started++];
                        }
                        bool through = false;
                        auto startedUp = [&]
                        {
                            if (through)
                                return;
                            through = true;
                            std::lock_guard<std::mutex> held(lock);
                            ++throughTheirStart;
                            changed.notify_all();
                        };
                        runs[next] = test_support::RunChildUntil(children[next].args,
                                                                 [&](const std::string& line)
                                                                 {
                                                                     if (line == "GameState Intro")
                                                                         startedUp();
                                                                     return line == "GameState RunOver";
                                                                 });
                        startedUp();
                    }
                });
        for (std::thread& worker : workers)
            worker.join();
        return runs;
    }

    // The frame a game line of the form "PREFIX... frame N" was first printed in; -1 without one.
    static int FrameOfFirst(const std::string& output, const char* prefix)
    {
        for (const std::string& line : GameLog(output))
            if (StartsWith(line, prefix))
            {
                const size_t at = line.rfind(" frame ");
                return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 7);
            }
        return -1;
    }

    // The game's time follows the clock: the menu's first tap, laid out for `seconds` into the game,
    // plays at the first frame whose clock has reached it, its click sounding `after` frames later (as in
    // the recorded play). Every frame takes at least its sleep of game time and at most the longest
    // frame, so that frame lies between seconds / longest and seconds / min(sleep, longest), and a few
    // more for the start's frames that load a level (their game time is less than their length).
    // Counting 1/60 s a frame, the tap would play near frame 60 * seconds.
    static void ExpectTheClockFollowed(const std::string& output, double seconds, int after, int sleepMs)
    {
        const double shortest = ShortestFrame(sleepMs);
        const int clicked = FrameOfFirst(output, "Sound menu_click ");
        const int earliest = int(std::floor(seconds / kLongestFrame)) + after - 2;
        const int latest = int(std::ceil(seconds / shortest)) + after + 6;
        EXPECT_GE(clicked, earliest) << "the menu's tap at " << seconds << " s played in frame " << clicked
                                     << ", before the game could have reached its time\n"
                                     << output;
        // Unpaced, no frame takes a known least time.
        if (sleepMs > 0)
        {
            EXPECT_LE(clicked, latest) << "the menu's tap at " << seconds << " s played in frame " << clicked
                                       << ": the game's time fell behind the clock\n"
                                       << output;
        }
    }

    // The tutorial's lines keep their order: its steps from the first, each followed by the next or begun
    // again, each message in its own step, the end once, after the last step began, with no message
    // after it, and the run's end (if it came) after the tutorial's. Empty when they do.
    static std::string TutorialOutOfOrder(const std::string& output)
    {
        const std::map<std::string, int> stepOf = {{"Tutorial message TUTORIAL_JUMP", 1},
                                                   {"Tutorial message TUTORIAL_FLIP", 2},
                                                   {"Tutorial message TUTORIAL_LET_GO", 2}};
        const int lastStep = 2;
        int step = 0;
        bool done = false;
        for (const std::string& line : Lines(output))
        {
            if (StartsWith(line, "Tutorial step "))
            {
                const int next = std::atoi(line.c_str() + 14);
                if (done || (next != step && next != step + 1))
                    return "\"" + line + "\" after step " + std::to_string(step) +
                           (done ? ", once done" : "");
                step = next;
            }
            else if (StartsWith(line, "Tutorial message "))
            {
                const auto known = stepOf.find(line);
                if (done || known == stepOf.end() || known->second != step)
                    return "\"" + line + "\" in step " + std::to_string(step) + (done ? ", once done" : "");
            }
            else if (line == "Tutorial done")
            {
                if (done || step != lastStep)
                    return "the tutorial done in step " + std::to_string(step) + (done ? " again" : "");
                done = true;
            }
            else if (line == "GameState RunOver" && !done)
            {
                return "the run over in the tutorial's step " + std::to_string(step);
            }
        }
        return step > 0 ? std::string() : std::string("the tutorial never began");
    }
};

// On a slow machine (frames following the clock, each sleeping 40 ms and as long again as the
// machine's load makes it) every replay's input, laid out by time, plays with no fault logged, the
// game's time following the clock; the game goes through the recorded states into the run and on, to
// the run's end or the last of the replay's time, and the tutorial through its steps in their order.
// Where the taps land in the ride is the frames' (a tap a frame later is another jump), so whether and
// where a run ends is not held here: the next test holds a run's end.
TEST_F(GameReplayFollowingTheClock, EveryReplayPlaysOnAtAnyFrameLength)
{
    const int sleepMs = 40;
    const std::vector<std::string> names = ReplayNames();
    ASSERT_FALSE(names.empty());
    FrameTiming timing;
    timing.fixedDt.clear();
    timing.seconds = sleepMs / 1000.0;
    std::vector<Child> children;
    for (const std::string& name : names)
    {
        const std::string home = m_Folder + "/" + name + "-clock";
        ASSERT_TRUE(FreshHome(name, home));
        const std::string input = home + "-input.txt";
        ASSERT_TRUE(WriteInputFor(name, timing, input)) << input;
        // Every frame takes at least its sleep of game time, so these frames hold the recorded play's
        // game time and the first frame's slack, whatever the machine: all the input plays.
        const int frames = timing.FrameOf(std::atoi(FramesOf(name).c_str())) +
                           int(std::lround((1.0 + kFirstFrameSlack) / timing.seconds));
        children.push_back(ClockChild(home, input, sleepMs, frames));
    }
    const std::vector<ChildRun> runs = PlayAtOnce(children);
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i] + " with --frame-sleep 40");
        const std::string& output = runs[i].output;
        EXPECT_EQ(0, runs[i].status) << output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(output))
            << game_test::FaultEntries(output) << output;
        // The replay's first line is the menu's tap: its time, and its click's frames after it.
        int tapped = 0;
        {
            std::ifstream in(std::string(kReplays) + "/" + names[i] + ".txt");
            for (std::string line; tapped == 0 && std::getline(in, line);)
                tapped = std::isdigit(static_cast<unsigned char>(line[0])) ? std::atoi(line.c_str()) : 0;
        }
        const int recordedClick = FrameOfFirst(Recorded(names[i]).output, "Sound menu_click ");
        ASSERT_GT(tapped, 0);
        ASSERT_GE(recordedClick, tapped) << names[i] << ".log";
        ExpectTheClockFollowed(output, tapped / 60.0 + kFirstFrameSlack, recordedClick - tapped, sleepMs);
        // The states, up to the run's end if it came, are the recorded ones, into the run at least.
        // (A child asked to quit may play a frame or two past the run's end.)
        std::vector<std::string> states = StatesOf(output);
        const auto over = std::find(states.begin(), states.end(), std::string("GameState RunOver"));
        states.erase(over == states.end() ? over : over + 1, states.end());
        const std::vector<std::string> recorded = StatesToTheRunsEnd(names[i]);
        EXPECT_TRUE(states.size() >= 3 && states.size() <= recorded.size() &&
                    std::equal(states.begin(), states.end(), recorded.begin()))
            << ::testing::PrintToString(states) << "\n"
            << output;
        if (names[i] == "tutorial")
        {
            EXPECT_EQ("", TutorialOutOfOrder(output)) << output;
        }
    }
}

// A run's end at any frame length: the menu's play button tapped at 3 s, once the menu is up however
// long the frames are, and no other input; the rider rides into the first pit and the run is over, with
// no fault logged and the game's time following the clock, on unpaced frames (as short as the machine
// draws them), at 40 ms a frame, at 150 and at 400 (past the longest frame, so the game takes a third of
// a second of each). The profile has the tutorial done, whose pit would send the rider back.
TEST_F(GameReplayFollowingTheClock, ARideIntoTheFirstPitEndsTheRunAtAnyFrameLength)
{
    const double tapSeconds = 3.0;
    const std::vector<int> sleeps = {0, 40, 150, 400};
    std::vector<Child> children;
    for (int sleepMs : sleeps)
    {
        const std::string home = m_Folder + "/pit-" + std::to_string(sleepMs);
        ASSERT_TRUE(FreshHome("first-run", home));
        const std::string input = home + "-input.txt";
        std::ofstream(input) << game_test::AtRecordedTime(0, tapSeconds) << " tap 187 483\n";
        // The recorded first run is over near 10 s, after its jumps; a ride with none reaches the pit
        // sooner. The bound gives it 30 s of game time more at the shortest a frame can take.
        const double shortest = ShortestFrame(sleepMs);
        children.push_back(ClockChild(home, input, sleepMs, int(std::ceil((tapSeconds + 30.0) / shortest))));
    }
    const std::vector<ChildRun> runs = PlayAtOnce(children);
    const int after = FrameOfFirst(Recorded("first-run").output, "Sound menu_click ") - 105;
    for (size_t i = 0; i < sleeps.size(); ++i)
    {
        SCOPED_TRACE("a ride into the pit " + (sleeps[i] > 0
                                                   ? "with --frame-sleep " + std::to_string(sleeps[i])
                                                   : std::string("unpaced")));
        const std::string& output = runs[i].output;
        EXPECT_EQ(0, runs[i].status) << output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(output))
            << game_test::FaultEntries(output) << output;
        EXPECT_TRUE(EntersFirst(
            output, {"GameState Intro", "GameState Menu", "GameState Playing", "GameState RunOver"}))
            << ::testing::PrintToString(StatesOf(output)) << "\n"
            << output;
        EXPECT_NE(-1, FrameOfFirst(output, "Sound run_over ")) << output;
        ExpectTheClockFollowed(output, tapSeconds, after, sleeps[i]);
    }
}

// The slack of input laid out by time at --fixed-dt `dt` (FrameTiming::Slack).
double SlackAt(const char* dt)
{
    FrameTiming timing;
    timing.fixedDt = dt;
    timing.seconds = FrameTiming::GameStep(dt);
    return timing.Slack();
}

// The tutorial's replay from a fresh sandbox at --fixed-dt `dt` for 42 s: each recorded frame's event at
// its time, FRAME / 60 s, plus `slack` seconds (by default the frame time's slack, the recorded play's
// 0.05 s at every frame time up to 1/10 s).
ChildRun PlayTheTutorialByTime(const std::string& player, const std::string& folder, const char* dt,
                               bool (*freshHome)(const std::string&, const std::string&), double slack = -1.0,
                               const std::string& extraInput = "",
                               const std::vector<std::string>& before = {})
{
    const double step = std::atof(dt);
    if (slack < 0.0)
        slack = SlackAt(dt);
    const std::string home = folder + "/tutorial-by-time-" + dt;
    EXPECT_TRUE(freshHome("tutorial", home));
    const std::string input = home + "-input.txt";
    {
        std::ifstream in(std::string(kReplays) + "/tutorial.txt");
        std::ofstream out(input);
        std::string line;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            const size_t space = line.find(' ');
            char at[32];
            snprintf(at, sizeof(at), "%.6fs", std::atoi(line.substr(0, space).c_str()) / 60.0 + slack);
            out << at << line.substr(space) << "\n";
        }
        out << extraInput;
        EXPECT_TRUE(out.good()) << input;
    }
    std::vector<std::string> args = before;
    for (const std::string& arg : FixedStepArgs(player, 42 / step, input, home, dt))
        args.push_back(arg);
    return test_support::RunChildUntil(args, [](const std::string& line)
                                       { return StartsWith(line, "Run distance "); });
}

// The tutorial played by time at each frame time ends its run at the recorded run's distance and score,
// with its double jump and no fault logged.
void ExpectTheTutorialsRideAsRecorded(const std::string& player, const std::string& folder,
                                      const std::string& recorded, std::initializer_list<const char*> dts,
                                      bool (*freshHome)(const std::string&, const std::string&))
{
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(recorded, distance, score, pickups, time));
    for (const char* dt : dts)
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        const ChildRun run = PlayTheTutorialByTime(player, folder, dt, freshHome);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("\nSound double_jump ")) << run.output;
        int playedDistance = 0, playedScore = 0;
        ASSERT_TRUE(RunResults(run.output, playedDistance, playedScore, pickups, time)) << run.output;
        EXPECT_EQ(distance, playedDistance) << run.output;
        EXPECT_EQ(score, playedScore) << run.output;
    }
}

// The tutorial's ride ends where the recorded one does at 1/240, 1/144, 1/120 and 1/30 s a frame as well,
// its input at one game time (FrameTiming::Slack): its run's distance and score are the recorded run's. At
// 1/144 the run after the tutorial once met other ground (16 m and 416 points): the critters and perchers
// woken a frame apart drew from the random numbers its ground was laid from. Each
// frame time is a hair over its nominal time, as 0.0166667 is over 1/60 s. With the input three of its
// frames late, a tap fell on another ride step and another share of a 0.02 s physics step at each frame
// time, and the run ended at 14 m and 394 points at 1/240, 15 and 415 at 1/120 and 16 and 396 at 1/30.
// The run's launch came after two waits of the intro, the second counted from the frame that ended the
// first, so a longer frame launched it up to two frames late, and at 1/30 the ride ended with 20 points
// less.
TEST_F(GameReplay, TheTutorialsRideEndsAsRecordedAtOtherFrameTimes)
{
    ExpectTheTutorialsRideAsRecorded(m_Player, m_Folder, Recorded("tutorial").output,
                                     {"0.0041667", "0.0069445", "0.0083334", "0.0333334"}, &FreshHome);
}

// At 1/20, 1/15, 1/10 and 1/8 s a frame, with the same input at the same game times, the tutorial's ride
// ends as the recorded one: every frame rides 1/60 s ride steps through its physics steps, the respawn's
// path starts at the ride step that ends its wait and ends 2 s later at a ride step, and the launch
// counts from the play tap's own time. Frames longer than 1/60 s rode frame by frame under rules of
// their own, and the run ended at 0 m and 400 points at 1/15 (a crate in the tutorial) and at 16 m and
// 396 points at 1/10; ridden as steps with the respawn's path in frames, its turn upright eased by a
// step a frame and the rider crashed on coming down at 1/8; with a tap's end read a frame late, the
// launch came after the first tap at 1/8 and the double jump was lost.
TEST_F(GameReplay, TheTutorialsRideEndsAsRecordedAtLongFrameTimes)
{
    ExpectTheTutorialsRideAsRecorded(m_Player, m_Folder, Recorded("tutorial").output,
                                     {"0.05", "0.0666667", "0.1", "0.125"}, &FreshHome);
}

#if defined(VELTO_DEV_GAME_DLL)
// A frame of a run as the development build's ride probe prints it ("Ride drawn frame ..."): the
// rider's state, the x it rides at, the x the camera frames and the x its sprite is drawn at.
struct DrawnFrame
{
    int frame = 0, state = 0;
    double x = 0, drawn = 0, look = 0;
};

// The shipped game at `bundle` with the development build's scripts, whose probe the drawing tests read.
bool MakeDevBundle(const std::string& bundle)
{
    return system(("rm -rf '" + bundle + "' && cp -r '" VELTO_GAME_APP_DIR "' '" + bundle + "' && cp '" +
                   VELTO_DEV_GAME_DLL "' '" + bundle + "/Data/Managed/VeltoGame.dll'")
                      .c_str()) == 0;
}

std::map<int, DrawnFrame> DrawnFrames(const std::string& output)
{
    std::map<int, DrawnFrame> frames;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        DrawnFrame f;
        if (std::sscanf(line.c_str(), "Ride drawn frame %d state %d x %lf drawn %lf look %lf", &f.frame,
                        &f.state, &f.x, &f.drawn, &f.look) == 5)
            frames[f.frame] = f;
    }
    return frames;
}

// What a run's drawing did: of the pairs of frames riding (state 1) in a ride step that moved the rider
// (over `framesPerStep` frames, by more than a thousandth of a unit), how many drew the rider at the
// frame before's x or behind it, and how many of them the ride itself left at one x; the farthest the
// rider was drawn from where it rides, and the frames its sprite or the camera drew it elsewhere than
// the drawn x, or a respawn (state 8) drew it off its path.
struct DrawingSeen
{
    int pairs = 0, heldOrBack = 0, rideHeld = 0, lookOff = 0, respawnOff = 0, respawnFrames = 0;
    double farthest = 0;
};

DrawingSeen SeeTheDrawing(const std::map<int, DrawnFrame>& frames, int framesPerStep)
{
    DrawingSeen seen;
    for (const auto& entry : frames)
    {
        const DrawnFrame& f = entry.second;
        seen.farthest = std::max(seen.farthest, std::fabs(f.look - f.x));
        if (std::fabs(f.look - f.drawn) > 1e-4)
            seen.lookOff++;
        if (f.state == 8)
        {
            seen.respawnFrames++;
            if (std::fabs(f.look - f.x) > 1e-4)
                seen.respawnOff++;
        }
        const auto next = frames.find(f.frame + 1), stepBack = frames.find(f.frame + 1 - framesPerStep);
        if (next == frames.end() || stepBack == frames.end() || f.state != 1 || next->second.state != 1 ||
            stepBack->second.state != 1 || std::fabs(next->second.x - stepBack->second.x) <= 1e-3)
            continue;
        seen.pairs++;
        if (next->second.look <= f.look)
            seen.heldOrBack++;
        if (next->second.x == f.x)
            seen.rideHeld++;
    }
    return seen;
}

// At 120, 144 and 240 frames a second the rider is drawn where it is between its ride steps: riding,
// its sprite moves on at every frame of a ride step that moves it (the ride moves it once a 1/60 s
// step, so that on most of those pairs of frames the x it rides at is the same), the camera frames it
// where it is drawn, a respawn draws its path as it is, and it is never drawn farther than a ride
// step's move from where it rides (through the tutorial's crash and respawn, no slide from where it
// was). At 1/60 s a frame every frame is a ride step: it is drawn where it rides. The ride's end is
// the recorded one. (The ride at 60 a second leaves the rider where it was one step in six, over the
// 50 physics steps a second: at the shorter frames so does the drawing, for that step.) Before, the
// rider stood still between its ride steps, on three frames of four at 1/240.
TEST_F(GameReplay, TheRiderIsDrawnBetweenItsRideStepsAtShortFrameTimes)
{
    const std::string bundle = m_Folder + "/dev-bundle";
    ASSERT_TRUE(MakeDevBundle(bundle));
    const std::vector<std::string> probe = {"/usr/bin/env", "VELTO_RIDE_PROBE=1"};
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(Recorded("tutorial").output, distance, score, pickups, time));
    const struct
    {
        const char* dt;
        int framesPerStep;
        bool endsAsRecorded;
    } cases[] = {
        {"0.0166667", 1, false}, {"0.0083334", 2, true}, {"0.0069445", 3, false}, {"0.0041667", 4, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + c.dt);
        const ChildRun run =
            PlayTheTutorialByTime(bundle + "/Player", m_Folder, c.dt, &FreshHome, -1.0, "", probe);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        if (c.endsAsRecorded)
        {
            int playedDistance = 0, playedScore = 0;
            ASSERT_TRUE(RunResults(run.output, playedDistance, playedScore, pickups, time)) << run.output;
            EXPECT_EQ(distance, playedDistance);
            EXPECT_EQ(score, playedScore);
        }
        const std::map<int, DrawnFrame> frames = DrawnFrames(run.output);
        ASSERT_GT(frames.size(), 1000u) << run.output;
        const DrawingSeen seen = SeeTheDrawing(frames, c.framesPerStep);
        EXPECT_EQ(0, seen.lookOff);
        EXPECT_GT(seen.respawnFrames, 0);
        EXPECT_EQ(0, seen.respawnOff);
        if (c.framesPerStep == 1)
        {
            EXPECT_EQ(0.0, seen.farthest);
            continue;
        }
        EXPECT_GT(seen.pairs, 400);
        EXPECT_GT(seen.rideHeld, seen.pairs / 3);
        EXPECT_EQ(0, seen.heldOrBack);
        EXPECT_GT(seen.farthest, 0.1);
        EXPECT_LT(seen.farthest, 1.0);
    }
}

// What the development build's ground probe printed ("Ground laid WHAT at X Y value V"): each piece of
// track, item placed and critter's first numbers, sorted, of those laid before `reach` (x).
std::vector<std::string> GroundLaid(const std::string& output, double reach, double* farthest)
{
    std::vector<std::string> laid;
    std::istringstream lines(output);
    std::string line;
    *farthest = -1e30;
    while (std::getline(lines, line))
    {
        char what[128] = {};
        double x = 0, y = 0, value = 0;
        if (std::sscanf(line.c_str(), "Ground laid %127s at %lf %lf value %lf", what, &x, &y, &value) != 4)
            continue;
        *farthest = std::max(*farthest, x);
        if (x < reach)
            laid.push_back(line);
    }
    std::sort(laid.begin(), laid.end());
    return laid;
}

// The ground laid as the tutorial's ride goes on (the pieces of track, their lengths, the items and where
// they stand, the critters' numbers) is the same at any frame time: it draws from numbers of its own,
// which the critters, perchers, sounds and sky that draw as the frames come leave alone. Before, at
// 1/120 and 1/30 the ground past the tutorial's own differed from the first piece the run laid.
TEST_F(GameReplay, TheGroundIsLaidTheSameAtAnyFrameTime)
{
    const std::string bundle = m_Folder + "/dev-bundle";
    ASSERT_TRUE(MakeDevBundle(bundle));
    const std::vector<std::string> probe = {"/usr/bin/env", "VELTO_GROUND_PROBE=1"};
    std::vector<std::string> outputs;
    double reach = 1e30;
    for (const char* dt : {"0.0166667", "0.0041667", "0.0083334", "0.0333334", "0.1"})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        const ChildRun run =
            PlayTheTutorialByTime(bundle + "/Player", m_Folder, dt, &FreshHome, -1.0, "", probe);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        double farthest = 0;
        GroundLaid(run.output, 0, &farthest);
        reach = std::min(reach, farthest);
        outputs.push_back(run.output);
    }
    double farthest = 0;
    const std::vector<std::string> first = GroundLaid(outputs[0], reach, &farthest);
    // The tutorial's ground, the run's first pieces of track drawn from its style, its items and critters.
    const auto count = [&first](const char* what)
    {
        return std::count_if(first.begin(), first.end(),
                             [what](const std::string& l)
                             { return l.rfind(std::string("Ground laid ") + what + " ", 0) == 0; });
    };
    EXPECT_GT(count("piece"), 2) << outputs[0];
    EXPECT_GT(count("critter"), 0) << outputs[0];
    EXPECT_GT(count("Coin"), 10) << outputs[0];
    for (size_t i = 1; i < outputs.size(); i++)
        EXPECT_EQ(first, GroundLaid(outputs[i], reach, &farthest)) << "play " << i;
}

// The input of `file` (frames of 1/60 s) up to frame `until`, and `extra`, laid out by time for frames
// of `framesPerStep` to a 1/60 s frame; a focus line, which takes a frame, at the frame of that time.
std::string InputByTime(const std::string& file, int until, const std::string& extra, int framesPerStep)
{
    std::ifstream in(std::string(VELTO_GAME_PROTO_DIR "/") + file);
    std::string kept;
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
            std::atoi(line.c_str()) > until)
            continue;
        kept += line + "\n";
    }
    kept += extra;
    const int slackFrames = int(std::lround(kRecordedSlack * 60));
    std::string laid;
    std::istringstream lines(kept);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t space = line.find(' ');
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) || space == std::string::npos)
            laid += line + "\n";
        else if (line.find(" focus ") != std::string::npos)
            laid += std::to_string((std::atoi(line.c_str()) + slackFrames) * framesPerStep) +
                    line.substr(space) + "\n";
        else
            laid += game_test::AtRecordedTime(std::atoi(line.c_str()), kRecordedSlack) + line.substr(space) +
                    "\n";
    }
    return laid;
}

// After the ride was away the rider is drawn between its ride steps again, at 120 and 240 frames a
// second: after a flight, after the pause button and its resume, after the focus lost and gained while
// riding (the game comes back nearly stopped and speeds up), the rider is never drawn where it was
// before, nor more than a ride step's move from where it rides, and from the second ride step after its
// return its sprite moves on at every frame of a ride step that moves it. (The drawing took up the ride
// steps from before a flight: the first frames drew the rider where it took off, and the lag behind the
// ride stayed the flight's length, so the rider stood still between its ride steps for the rest of the
// run.) The input is laid out by time.
TEST_F(GameReplay, TheRiderIsDrawnBetweenItsRideStepsAfterTheRideWasAway)
{
    const std::string bundle = m_Folder + "/dev-bundle";
    ASSERT_TRUE(MakeDevBundle(bundle));
    const struct
    {
        const char* name;
        const char* file;
        int until;
        const char* extra;
        int frames;
    } plays[] = {
        {"flight", "input/flight-pickup.txt", 600, "", 560},
        {"pause", "input/run-screen.txt", 380, "", 560},
        {"focus", "input/run-screen.txt", 300, "340 focus lost\n360 focus gained\n380 tap 187 393\n", 560},
    };
    const struct
    {
        const char* dt;
        int framesPerStep;
    } cases[] = {{"0.0083334", 2}, {"0.0041667", 4}};
    for (const auto& play : plays)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(play.name) + " at --fixed-dt " + c.dt);
            const std::string home = m_Folder + "/" + play.name + "-" + c.dt;
            std::string error;
            std::vector<std::string> seeded = game_test::TutorialDoneArgs(home, error);
            ASSERT_FALSE(seeded.empty()) << error;
            const std::string input = home + "-input.txt";
            std::ofstream(input) << InputByTime(play.file, play.until, play.extra, c.framesPerStep);
            std::vector<std::string> args = {"/usr/bin/env",
                                             "VELTO_RIDE_PROBE=1",
                                             bundle + "/Player",
                                             "--frames",
                                             std::to_string(play.frames * c.framesPerStep),
                                             "--gles",
                                             "3",
                                             "--input",
                                             input,
                                             "--screen",
                                             "375x667@1",
                                             "--fixed-dt",
                                             c.dt};
            args.insert(args.end(), seeded.begin(), seeded.end());
            const ChildRun run = test_support::RunChildUntil(args, [](const std::string& line)
                                                             { return StartsWith(line, "Run distance "); });
            ASSERT_EQ(0, run.status) << run.output;
            EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
            // The frames after the ride was away (a flight, state 7, or frames not riding), and those
            // from its second ride step on: the blend starts again at the first.
            const std::map<int, DrawnFrame> frames = DrawnFrames(run.output);
            std::map<int, DrawnFrame> after, blended;
            bool away = false;
            int last = -1;
            for (const auto& entry : frames)
            {
                away = away || entry.second.state == 7 || (last >= 0 && entry.first != last + 1);
                last = entry.first;
                if (!away || entry.second.state == 7)
                    continue;
                if (after.size() >= size_t(2 * c.framesPerStep))
                    blended.insert(entry);
                after.insert(entry);
            }
            ASSERT_GT(after.size(), size_t(40 * c.framesPerStep)) << run.output;
            const DrawingSeen seen = SeeTheDrawing(after, c.framesPerStep);
            EXPECT_EQ(0, seen.lookOff);
            EXPECT_LT(seen.farthest, 1.0);
            const DrawingSeen later = SeeTheDrawing(blended, c.framesPerStep);
            EXPECT_GT(later.pairs, 20);
            EXPECT_EQ(0, later.heldOrBack);
        }
    }
}
#endif

// The ride's events up to the tutorial's end, each at the ride step (of 1/60 s) that holds the frame it
// was heard in, a frame being `framesPerStep` of a step: the jumps, double jumps, landings, impacts and
// the respawn.
std::vector<std::string> RideStepsOfEvents(const std::string& output, int framesPerStep)
{
    static const char* const kEvents[] = {"ride_jump", "double_jump",    "ride_landing",
                                          "impact",    "player_respawn", "player_respawn_done"};
    std::vector<std::string> events;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line) && line != "Tutorial done")
    {
        char name[64];
        int frame = 0;
        if (std::sscanf(line.c_str(), "Sound %63s clip %*s frame %d", name, &frame) != 2)
            continue;
        for (const char* event : kEvents)
        {
            if (std::string(name) == event)
                events.push_back(std::string(name) + "@" +
                                 std::to_string((frame + framesPerStep - 1) / framesPerStep));
        }
    }
    return events;
}

// The frame of the first "Sound NAME" line, or -1.
int FrameOfSound(const std::string& output, const std::string& name)
{
    const std::string prefix = "\nSound " + name + " clip ";
    const size_t at = output.find(prefix);
    if (at == std::string::npos)
        return -1;
    const size_t frame = output.find(" frame ", at + prefix.size());
    return frame == std::string::npos ? -1 : std::atoi(output.c_str() + frame + 7);
}

// At 120 and 240 frames a second the tutorial's ride is the ride of 60 frames a second: with the same
// input in game time (each recorded frame's event at FRAME / 60 s plus three 1/60 s frames for the
// menu), the run's launch comes at the 1/60 s ride's time, 1.5 s after the ride step that hears the
// play tap, and every jump, double jump, landing, impact and the respawn comes at the same 1/60 s ride
// step, up to the tutorial's end. (Counted from the frame that saw the tap, the launch came a 1/120
// and a 1/240 s frame's share of a ride step earlier.) The ride runs its steps once per 1/60 s of game time,
// not once a frame, and they meet the 0.02 s physics steps where 1/60 s frames do. Where a short frame rode a
// physics step's share of its time and eased, turned and timed by its own length, the pit's impact came one
// step late at 1/120 and three at 1/240, and the landings drifted by up to three steps. Each frame time is a
// hair over its nominal time, as 0.0166667 is over 1/60 s, so that its frames meet the 1/60 s frames' times.
TEST_F(GameReplay, TheTutorialsRideKeepsItsStepsAtShortFrameTimes)
{
    const ChildRun at60 = PlayTheTutorialByTime(m_Player, m_Folder, "0.0166667", &FreshHome);
    ASSERT_EQ(0, at60.status) << at60.output;
    ASSERT_NE(std::string::npos, at60.output.find("\nTutorial done\n")) << at60.output;
    const std::vector<std::string> recorded = RideStepsOfEvents(at60.output, 1);
    ASSERT_GE(recorded.size(), 15u) << at60.output;
    const int launch = FrameOfSound(at60.output, "run_start");
    ASSERT_GT(launch, 0) << at60.output;
    const struct
    {
        const char* dt;
        int framesPerStep;
    } cases[] = {{"0.0083334", 2}, {"0.0041667", 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + c.dt);
        const ChildRun run = PlayTheTutorialByTime(m_Player, m_Folder, c.dt, &FreshHome);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        EXPECT_EQ(launch * c.framesPerStep, FrameOfSound(run.output, "run_start")) << run.output;
        EXPECT_EQ(recorded, RideStepsOfEvents(run.output, c.framesPerStep)) << run.output;
    }
}

// A tap is seen by the frame whose span holds it, as a device delivers it: at 1/15 and 1/10 s a frame
// the tutorial's rider takes each of its taps a frame sooner than when the input was a frame behind, so
// its jumps clear the tutorial's crates, the tutorial ends, and the run ends after it. A frame behind, a
// crate ended the run in the tutorial at 1/15, and at 1/10 the run did not end in 42 s. The input comes
// three of the frames late, as the frames that see each tap are what this holds (at the recorded play's
// game time the rider at 1/15 once met the last crate as the tutorial ended, a run of 0 m, when frames
// this long rode frame by frame).
TEST_F(GameReplay, TheTutorialsRideClearsTheTutorialAtLongFrames)
{
    for (const char* dt : {"0.0666667", "0.1"})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        const ChildRun run = PlayTheTutorialByTime(m_Player, m_Folder, dt, &FreshHome, 3 * std::atof(dt));
        ASSERT_EQ(0, run.status) << run.output;
        const size_t done = run.output.find("\nTutorial done\n");
        const size_t runOver = run.output.find("\nGameState RunOver\n");
        ASSERT_NE(std::string::npos, done) << run.output;
        ASSERT_NE(std::string::npos, runOver) << run.output;
        EXPECT_LT(done, runOver) << run.output;
        int playedDistance = 0, playedScore = 0, pickups = 0, time = 0;
        ASSERT_TRUE(RunResults(run.output, playedDistance, playedScore, pickups, time)) << run.output;
        EXPECT_GT(playedDistance, 0) << run.output;
    }
}

// The run's launch comes 1.5 s after the ride step that hears the play tap, one 1/60 s step after the
// tap's own time, at the first frame that reaches it, whatever the frame time: the play button tapped
// at 3 s launches the rider at the first frame at or after 4.517 s, at 1/240, 1/60, 1/15 and 1/8 s a
// frame and at half a second (a third of a second of game time each). Counted from the frame that saw
// the tap, the launch came up to a frame later; at half a second the tap's own time, read on the
// frame clock that runs half a second a frame where the game time runs a third, put it 1.3 s early,
// the frame after the tap.
TEST_F(GameReplay, TheLaunchComesASecondAndAHalfAfterThePlayTapsRideStep)
{
    for (const char* dt : {"0.0041667", "0.0166667", "0.0666667", "0.125", "0.5"})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        const double step = FrameTiming::GameStep(dt);
        const std::string home = m_Folder + "/launch-" + dt;
        ASSERT_TRUE(FreshHome("tutorial", home));
        const std::string input = home + "-input.txt";
        {
            std::ofstream out(input);
            out << "3.0s tap 187 483\n";
            ASSERT_TRUE(out.good()) << input;
        }
        const ChildRun run = test_support::RunChildUntil(FixedStepArgs(m_Player, 6.0 / step, input, home, dt),
                                                         [](const std::string& line)
                                                         { return StartsWith(line, "Sound run_start "); });
        EXPECT_EQ(0, run.status) << run.output;
        const int launch = FrameOfSound(run.output, "run_start");
        ASSERT_GT(launch, 0) << run.output;
        // Frame N ends at N steps of game time.
        const int expected = int(std::ceil((3.0 + 1 / 60.0 + 1.5 - 1e-4) / step));
        EXPECT_EQ(expected, launch) << run.output;
    }
}

// Two taps in one frame's span are two taps: at 1/15 and 1/8 s a frame, the tutorial's rider, launched
// by the play button's tap, is tapped twice 0.1 s apart in the air, so that the first tap's end comes in
// the frame the second begins in (the mouse holds that as one press); its release arms the double
// jump and the second's makes it, as at 1/60 s, where the taps fall frames apart. The taps come by
// time, at one game time (at 1/8, where the start's longer frames bring the menu later,
// a tenth of a second later: FrameTiming::Slack).
TEST_F(GameReplay, TwoTapsInOneFramesSpanMakeTheDoubleJumpAtLongFrames)
{
    for (const char* dt : {"0.0166667", "0.0666667", "0.125"})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        const double step = std::atof(dt);
        const double slack = SlackAt(dt);
        const std::string home = m_Folder + "/two-taps-" + dt;
        ASSERT_TRUE(FreshHome("tutorial", home));
        const std::string input = home + "-input.txt";
        {
            std::ofstream out(input);
            char lines[160];
            snprintf(lines, sizeof(lines), "%.4fs tap 187 483\n%.4fs tap 187 200\n%.4fs tap 187 200\n",
                     1.75 + slack, 3.95 + slack, 4.05 + slack);
            out << lines;
            ASSERT_TRUE(out.good()) << input;
        }
        const ChildRun run = test_support::RunChildUntil(FixedStepArgs(m_Player, 5.5 / step, input, home, dt),
                                                         [](const std::string& line)
                                                         { return StartsWith(line, "Sound double_jump "); });
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("\nSound double_jump ")) << run.output;
    }
}
} // namespace game_replay
#endif
