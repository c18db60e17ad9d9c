// The replays at other frame times than the recorded 1/60 s: longer and shorter fixed steps, unpaced
// frames and frames following the clock; each plays its run to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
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
        EXPECT_EQ(std::vector<std::string>(), FaultLines(output)) << output;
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

// A replay's input at frame times shorter than the recorded 1/60 s, or unpaced, or past the longest
// frame: `fixedDt` empty plays `--frames` alone, frames following the clock as fast as the machine
// draws them.
struct ShortFrames
{
    const char* replay;
    const char* fixedDt;
};

void PrintTo(const ShortFrames& row, std::ostream* out)
{
    *out << row.replay << " at " << (row.fixedDt[0] ? row.fixedDt : "unpaced");
}

class ReplayOnShortFrames : public GameReplay, public ::testing::WithParamInterface<ShortFrames>
{
};

// The ride keeps its pace on short frames: first-run and the tutorial, their input laid out to keep its
// game time, play to their results at 1/240, 1/144 and 1/120 s a frame and unpaced, through the
// recorded states to the run's end with no fault logged, and end with the recorded run's distance
// within 10 %, its score within 15 % and its time within 1 s. Unpaced on a loaded machine the frames
// vary, and the run may end at the crate before the recorded one:
// there the distance is held within 60 %. (The rider moved only in frames with a physics step: at 1/144
// a run took 2.5 times as long, and the tutorial's never reached its end.) At half a second a frame the game
// takes a third of a second of each, as a free-running frame that long gives it: first-run plays to its
// results too (a ride at half a second a frame once jumped at a ground edge every second frame and never
// ended), its distance and its time within half; its score is not held, as the double jump's two
// taps fall into one frame and the flip's hold is cut to whole frames. Each stops once its results are
// printed.
TEST_P(ReplayOnShortFrames, EndsAsTheRecordedRunDoes)
{
    const ShortFrames row = GetParam();
    const std::string name = row.replay;
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(Recorded(name).output, distance, score, pickups, time)) << name << ".log";
    FrameTiming timing;
    timing.fixedDt = row.fixedDt;
    // Unpaced frames take one to a few milliseconds here, the screen left unrasterised: the bound leaves
    // room for a machine twice as fast (a run that ends stops at its results).
    timing.seconds = timing.fixedDt.empty() ? 1 / 2000.0 : FrameTiming::GameStep(row.fixedDt);
    const std::string tag =
        name + "-short" + (timing.fixedDt.empty() ? std::string("-unpaced") : timing.fixedDt);
    const std::string home = m_Folder + "/" + tag;
    ASSERT_TRUE(FreshHome(name, home));
    const std::string input = home + "-input.txt";
    ASSERT_TRUE(WriteInputFor(name, timing, input)) << input;
    const bool longest = timing.seconds >= kLongestFrame;
    const int frames = timing.FrameOf(std::atoi(FramesOf(name).c_str()) + 60) +
                       (longest ? int(std::lround(timing.Slack() / timing.seconds)) : 0);
    std::vector<std::string> args = {m_Player,       "--frames", std::to_string(frames),
                                     "--gles",       "3",        "--input",
                                     input,          "--screen", "375x667@1",
                                     "--home",       home,       "--device-id",
                                     "replay-device"};
    if (!timing.fixedDt.empty())
        args.insert(args.end(), {"--fixed-dt", timing.fixedDt});
    const ChildRun run = test_support::RunChildUntil(args, [](const std::string& line)
                                                     { return StartsWith(line, "Run distance "); });
    const std::string& output = run.output;
    EXPECT_EQ(0, run.status) << output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(output)) << output;
    EXPECT_TRUE(EntersFirst(output, StatesToTheRunsEnd(name)))
        << ::testing::PrintToString(StatesOf(output)) << "\n"
        << output;
    int playedDistance = 0, playedScore = 0, playedPickups = 0, playedTime = 0;
    ASSERT_TRUE(RunResults(output, playedDistance, playedScore, playedPickups, playedTime)) << output;
    EXPECT_NEAR(distance, playedDistance,
                (timing.fixedDt.empty() ? 0.6
                 : longest              ? 0.5
                                        : 0.10) *
                    distance)
        << output;
    if (!longest)
    {
        EXPECT_NEAR(score, playedScore, 0.15 * score) << output;
    }
    // At half a second a frame the ride is shorter (50 m against 76), and its time with it: the time
    // once held within 1 s only as it counted the wait behind the run over screen.
    EXPECT_NEAR(time, playedTime, longest ? 0.5 * time : 1) << output;
}

INSTANTIATE_TEST_SUITE_P(GameReplays, ReplayOnShortFrames,
                         ::testing::Values(ShortFrames{"first-run", "0.0041667"},
                                           ShortFrames{"first-run", "0.0069444"},
                                           ShortFrames{"first-run", "0.0083333"},
                                           ShortFrames{"first-run", ""}, ShortFrames{"tutorial", "0.0041667"},
                                           ShortFrames{"tutorial", "0.0069444"},
                                           ShortFrames{"tutorial", "0.0083333"}, ShortFrames{"tutorial", ""},
                                           ShortFrames{"first-run", "0.5"}),
                         [](const ::testing::TestParamInfo<ShortFrames>& info)
                         {
                             std::string name = std::string(info.param.replay) + "_at_" +
                                                (info.param.fixedDt[0] ? info.param.fixedDt : "unpaced");
                             std::replace(name.begin(), name.end(), '-', '_');
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Replays on frames that follow the clock, each frame sleeping 40 ms. The children mostly sleep, so a
// few play at once, their starts (the heaviest frames) apart; more at once would stretch their frames
// on two cores, and with them the game time between a tap and the moment it answers. Each child's
// input is laid out by time, and it is asked to quit (SIGTERM, as the system ends an app) once it
// has entered the run over state, so that none plays past what its test holds; its frames are only
// the bound for a run that never ends.
class GameReplayFollowingTheClock : public GameReplay
{
protected:
    static constexpr const char* kSleepMs = "40";
    static const int kAtOnce = 4;

    std::vector<ChildRun> PlayAtOnce(const std::vector<std::string>& names)
    {
        FrameTiming timing;
        timing.fixedDt.clear();
        timing.seconds = 0.04;
        timing.sleepMs = kSleepMs;
        std::vector<std::vector<std::string>> children;
        std::vector<int> bounds;
        for (const std::string& name : names)
        {
            const std::string home = m_Folder + "/" + name + "-clock";
            FreshHome(name, home);
            const std::string input = home + "-input.txt";
            EXPECT_TRUE(WriteInputFor(name, timing, input)) << input;
            // Every frame takes at least its sleep, so these frames hold the recorded play's game time,
            // the first frame's slack and the second more of the longer frame times above; twice that,
            // since a loaded machine's frames land the taps elsewhere and the ride may go on longer
            // (a run that ends is asked to quit at once, so the bound costs only a run that never does).
            const int frames = 2 * (timing.FrameOf(std::atoi(FramesOf(name).c_str())) +
                                    int(std::lround((1.0 + kFirstFrameSlack) / timing.seconds)));
            bounds.push_back(frames);
            children.push_back({m_Player, "--frames", std::to_string(frames), "--gles", "3", "--input", input,
                                "--screen", "375x667@1", "--frame-sleep", kSleepMs, "--home", home,
                                "--device-id", "replay-device"});
        }
        // The longest first, so that the last to start are the short ones.
        std::vector<size_t> order(children.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return bounds[a] > bounds[b]; });
        std::vector<ChildRun> runs(children.size());
        std::atomic<size_t> next(0);
        std::vector<std::thread> workers;
        for (int worker = 0; worker < kAtOnce; ++worker)
            workers.emplace_back(
                [&, worker]
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500 * worker));
                    for (size_t i = next++; i < order.size(); i = next++)
                        runs[order[i]] = UntilTheRunIsOver(children[order[i]]);
                });
        for (std::thread& worker : workers)
            worker.join();
        return runs;
    }

    static ChildRun UntilTheRunIsOver(const std::vector<std::string>& args)
    {
        return test_support::RunChildUntil(args, [](const std::string& line)
                                           { return line == "GameState RunOver"; });
    }
};

// On a slow machine (frames following the clock, each sleeping 40 ms and as long again as the
// machine's load makes it) every replay's input plays from the start through its run to the run's
// end with no fault logged, the tutorial through its steps to its end: the input, laid out by time,
// lands at the moments of the game it was recorded for however long the frames are.
TEST_F(GameReplayFollowingTheClock, EveryReplayReachesItsRunsEnd)
{
    const std::vector<std::string> names = ReplayNames();
    ASSERT_FALSE(names.empty());
    const std::vector<ChildRun> runs = PlayAtOnce(names);
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i] + " with --frame-sleep 40");
        const std::string& output = runs[i].output;
        EXPECT_EQ(0, runs[i].status) << output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(output)) << output;
        EXPECT_TRUE(EntersFirst(output, StatesToTheRunsEnd(names[i])))
            << ::testing::PrintToString(StatesOf(output)) << "\n"
            << output;
        if (names[i] == "tutorial")
        {
            const std::vector<std::string> lines = Lines(output);
            const auto done = std::find(lines.begin(), lines.end(), std::string("Tutorial done"));
            EXPECT_TRUE(done < std::find(lines.begin(), lines.end(), std::string("GameState RunOver")))
                << "the tutorial's end comes before the run's\n"
                << output;
            EXPECT_EQ(std::vector<std::string>(), MessagesAfterTheTutorial(output)) << output;
        }
    }
}
} // namespace game_replay
#endif
