// Every replay's ride at other frame rates than the recorded 60 a second, its touches at their
// recorded game times: the same touches make the same ride at any frame rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/GameReplay.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
namespace game_replay
{
namespace
{
// Where in the span a recorded frame saw it (after FRAME / 60 s up to (FRAME + 1) / 60 s, the ride
// step of that span ending there) a touch is laid.
enum class Placement
{
    Middle,     // half a frame in
    Start,      // the first stamp a microsecond in
    AfterStep,  // 10 microseconds after the ride step before the span
    BeforeStep, // 10 microseconds before the span's ride step
    End,        // the last stamp at or before the span's ride step
    Quarter,    // a quarter of a frame in
    ThreeQuarters,
    After1us, // a microsecond after the ride step before the span, and a tenth of one
    After100ns,
    Before1us, // a microsecond before the span's ride step, and a tenth of one
    Before100ns,
};

const Placement kPlacements[] = {Placement::Middle,        Placement::Start,      Placement::AfterStep,
                                 Placement::BeforeStep,    Placement::End,        Placement::Quarter,
                                 Placement::ThreeQuarters, Placement::After1us,   Placement::After100ns,
                                 Placement::Before1us,     Placement::Before100ns};

const char* PlacementName(Placement place)
{
    switch (place)
    {
    case Placement::Middle:
        return "middle";
    case Placement::Start:
        return "start";
    case Placement::AfterStep:
        return "after_step";
    case Placement::BeforeStep:
        return "before_step";
    case Placement::End:
        return "end";
    case Placement::Quarter:
        return "quarter";
    case Placement::ThreeQuarters:
        return "three_quarters";
    case Placement::After1us:
        return "after_1us";
    case Placement::After100ns:
        return "after_100ns";
    case Placement::Before1us:
        return "before_1us";
    case Placement::Before100ns:
        return "before_100ns";
    }
    return "?";
}

struct RideRate
{
    std::string replay;
    std::string fixedDt;
    Placement placement = Placement::Middle;
};

void PrintTo(const RideRate& row, std::ostream* out)
{
    *out << row.replay << " at " << row.fixedDt << ", touches at the " << PlacementName(row.placement);
}

// "SECONDSs" for recorded frame `frame`'s event laid at `place` of its span, `later` seconds later.
// A touch is stamped as a float: the end is the last float at or before the span's ride step, so
// that no rounding carries it past the step.
std::string AtPlacement(int frame, double later, Placement place)
{
    const double from = frame / 60.0 + later, to = (frame + 1) / 60.0 + later;
    double at = from + 0.5 / 60.0;
    switch (place)
    {
    case Placement::Middle:
        break;
    case Placement::Start:
    {
        // The first stamp past the span's start and the input's microsecond of slack.
        float stamp = float(from + 2e-6);
        while (double(stamp) <= from + 1e-6)
            stamp = std::nextafter(stamp, 2.0F * stamp + 1.0F);
        at = double(stamp);
        break;
    }
    case Placement::AfterStep:
        at = from + 1e-5;
        break;
    case Placement::BeforeStep:
        at = to - 1e-5;
        break;
    case Placement::Quarter:
        at = from + 0.25 / 60.0;
        break;
    case Placement::ThreeQuarters:
        at = from + 0.75 / 60.0;
        break;
    case Placement::After1us:
        at = from + 1e-6;
        break;
    case Placement::After100ns:
        at = from + 1e-7;
        break;
    case Placement::Before1us:
        at = to - 1e-6;
        break;
    case Placement::Before100ns:
        at = to - 1e-7;
        break;
    case Placement::End:
    {
        float stamp = float(to);
        if (double(stamp) > to)
            stamp = std::nextafter(stamp, 0.0F);
        at = double(stamp);
        break;
    }
    }
    char text[40];
    snprintf(text, sizeof(text), "%.9fs", at);
    return text;
}

// The run's result lines ("Run distance ...").
std::vector<std::string> RunLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (const std::string& line : GameLog(output))
        if (StartsWith(line, "Run distance "))
            lines.push_back(line);
    return lines;
}

// How much later than FRAME / 60 s a recorded frame's event is laid: half a frame, the middle of the
// span the recorded frame saw it in (frame N of --fixed-dt 0.0166667 sees what comes after N / 60 s
// up to its end at (N + 1) / 60 s), so that at 1/60 s the replay plays as recorded.
constexpr double kHalfARecordedFrame = 0.5 / 60.0;

// How much later than recorded the play's input comes: as much later as the start's frames, longer than
// the recorded play's, bring the menu (none up to 1/8 s a frame).
double LaterStart(const FrameTiming& timing)
{
    return timing.Slack() - kRecordedSlack;
}
} // namespace

// A replay played with its touches laid by time at a rate.
class RideAtRate : public GameReplay
{
public:
    // The play of `row` by `player` (the shipped game's without one), up to its recorded run's ends,
    // with `env` before the Player's command ("/usr/bin/env", "NAME=VALUE").
    ChildRun PlayAtRate(const RideRate& row, const std::string& player = "",
                        const std::vector<std::string>& env = {})
    {
        const std::vector<std::string> recorded = RunLines(Recorded(row.replay).output);
        FrameTiming timing;
        timing.fixedDt = row.fixedDt.c_str();
        timing.seconds = FrameTiming::GameStep(row.fixedDt.c_str());
        const double later = LaterStart(timing);
        const double slack = later + kHalfARecordedFrame;
        const std::string home = m_Folder + "/" + row.replay + "-rate";
        if (!FreshHome(row.replay, home))
            return ChildRun();
        const std::string input = home + "-input.txt";
        const Placement place = row.placement;
        const std::string text = game_test::RelaidInput(std::string(kReplays) + "/" + row.replay + ".txt",
                                                        [later, place](int recorded)
                                                        { return AtPlacement(recorded, later, place); });
        EXPECT_FALSE(text.empty()) << input;
        std::ofstream(input) << text;
        const double seconds = std::atoi(FramesOf(row.replay).c_str()) / 60.0 + slack + 1.0;
        std::vector<std::string> args = env;
        for (const std::string& arg :
             FixedStepArgs(player.empty() ? m_Player : player, double(int(seconds / timing.seconds)), input,
                           home, row.fixedDt.c_str()))
            args.push_back(arg);
        size_t ends = 0;
        ChildRun run = test_support::RunChildUntil(
            args, [&](const std::string& line)
            { return StartsWith(line, "Run distance ") && ++ends == recorded.size(); });
        if (std::getenv("VELTO_RIDE_PRINT") != nullptr)
            std::cout << run.output;
        return run;
    }
};

class ReplayAtAnyRate : public RideAtRate, public ::testing::WithParamInterface<RideRate>
{
};

// Every replay ends as recorded at 1/30, 1/120 and 1/240 s a frame with its touches laid by time (and
// at 1/60 s so laid, as the recorded play): the same run results, with no fault logged. What the game
// did once a frame, where a 1/60 s frame does it at its ride step, made another ride. The end of a tap
// was heard by the ride step of its begin at 1/120 (one ride step's span held both frames), and at
// 1/30 by the step after the next (a frame sees a touch's end a frame after a begin in its span, and
// the step between held the touch down and spun the rider); the critters and the pursuer moved once a
// frame, so a physics step met them where another frame had left them, and a critter laid as the
// ground was built moved from the frame it came in. Creatures and earn-and-buy ended at 392 m at 1/120
// and 1/240 (from their double jump), pit-and-pursuit at 491 m against 734 (a critter met in the air),
// and at 1/30 all three and boost-strip at 491 m.
// The tutorial so at 0.2 and 1/3 s (as the command line gives a third both ways). There its taps begin
// and end within one frame: the ride heard the end only in the next frame, and (at 1/3) took in more
// pickups (435 points for 395). The tutorial's step check ran and the ground was built once a frame:
// its second step's ground came after the rider had run off the first step's end, and the crate that
// ends the run was laid after the rider had passed it, so the run never ended (at 0.2 s: 375 points).
// The run's clock started at the frame that saw the play tap's end, not at the tap (32 s for 33). At
// 0.4 and 0.5 s, of which the game takes 1/3 s a frame, the touches were stamped on the game's clock
// while their ages were read against the unscaled one, which runs on by the whole step: every touch
// read as the oldest a frame can hold (375 points, 8 pickups).
TEST_P(ReplayAtAnyRate, EndsAsRecorded)
{
    const RideRate row = GetParam();
    const ChildRun run = PlayAtRate(row);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_replay::FaultLines(run.output)) << run.output;
    EXPECT_EQ(RunLines(Recorded(row.replay).output), RunLines(run.output)) << run.output;
}

// first-run's press on the run over screen's continue button (187, 583) made a press held from 4 or 14
// recorded frames before the run's crash near frame 574 and let go there at frame 590: at any frame
// length the run over screen still waits, and a tap of its own at frame 640 goes on to the results.
// A press was taken as begun on a screen laid out by the frame after it, counted in frames: at 1/10 s
// and longer the crash came in the press's frame or the next, so the release worked the button.
TEST_F(GameReplay, APressHeldIntoTheCrashIsNoPressOfTheRunOverScreenAtAnyFrameLength)
{
    std::string replay;
    {
        std::ifstream in(std::string(kReplays) + "/first-run.txt");
        for (std::string line; std::getline(in, line);)
            if (!StartsWith(line, "585 "))
                replay += line + "\n";
    }
    ASSERT_NE(std::string::npos, replay.find("482 up")) << replay;
    for (const char* dt : {"0.0166667", "0.0333334", "0.1", "0.2", "0.3333334"})
        for (const int before : {4, 14})
            for (const bool tapped : {false, true})
            {
                SCOPED_TRACE(std::string(dt) + " s a frame, held from " + std::to_string(before) +
                             " frames before the crash" + (tapped ? ", then tapped" : ""));
                FrameTiming timing;
                timing.fixedDt = dt;
                timing.seconds = FrameTiming::GameStep(dt);
                const double slack = LaterStart(timing) + kHalfARecordedFrame;
                const std::string home = m_Folder + "/held-into-crash";
                ASSERT_TRUE(FreshHome("first-run", home));
                const std::string script = home + "-script.txt", input = home + "-input.txt";
                std::ofstream(script) << replay << (574 - before) << " down 0 187 583\n590 up 0 187 583\n"
                                      << (tapped ? "640 tap 187 583\n" : "");
                std::ofstream(input) << game_test::RelaidInput(
                    script, [slack](int recorded) { return game_test::AtRecordedTime(recorded, slack); });
                const double seconds = 700 / 60.0 + slack;
                const ChildRun run = test_support::RunChild(
                    FixedStepArgs(m_Player, double(int(seconds / timing.seconds)), input, home, dt));
                ASSERT_EQ(0, run.status) << run.output;
                EXPECT_EQ(std::vector<std::string>(), game_replay::FaultLines(run.output)) << run.output;
                std::vector<std::string> states;
                for (const std::string& line : GameLog(run.output))
                    if (StartsWith(line, "GameState "))
                        states.push_back(line);
                std::vector<std::string> expected = {"GameState Intro", "GameState Menu", "GameState Playing",
                                                     "GameState RunOver"};
                if (tapped)
                    expected.push_back("GameState Results");
                EXPECT_EQ(expected, states) << run.output;
            }
}

// creatures' jump over the pit (its tap at recorded frame 1767) with the focus lost one to three frames
// after the frame that saw the tap, the focus back 30 display frames later and the ride resumed a second
// after that; nothing is touched from there to the crash. Where a frame ends short of the tap's ride
// step (1/90 and 1/144 s), its press and release still wait for their steps as the focus goes, and the
// ride after the return keeps its step count: it ends as recorded at every rate.
TEST_F(RideAtRate, ARideAcrossAFocusLossEndsAsRecordedAtAnyFrameLength)
{
    const std::vector<std::string> recorded = RunLines(Recorded("creatures").output);
    // How much later than recorded the run over screen's tap comes: the pause and the countdown.
    constexpr double kPaused = 8.0;
    const double tapAt = (1767 + 0.5) / 60.0;
    for (const char* dt :
         {"0.0166667", "0.016666666666666666", "0.0333333", "0.011111111111111112", "0.006944444444444444"})
        for (const int after : {1, 2, 3})
            for (const char* away : {"focus lost", "focus background"})
            {
                if (after > 1 && away[6] == 'b')
                    continue;
                SCOPED_TRACE(std::string(dt) + " s a frame, " + away + " " + std::to_string(after) +
                             " frames after the tap was seen");
                const double step = std::atof(dt);
                // Frame F's feed clock reads (F + 1) steps; the first to reach the tap sees it.
                const int seen = int(std::ceil((tapAt - 1e-6) / step)) - 1;
                const int lost = seen + after;
                const double resumeAt = (lost + 1) * step + 1.0;
                const std::string home = m_Folder + "/paused-ride";
                ASSERT_TRUE(FreshHome("creatures", home));
                std::string text = game_test::RelaidInput(
                    std::string(kReplays) + "/creatures.txt", [&](int frame)
                    { return AtPlacement(frame, frame > 1767 ? kPaused : 0.0, Placement::Middle); });
                ASSERT_FALSE(text.empty());
                char resume[64];
                snprintf(resume, sizeof(resume), "%.9fs tap 187 393\n", resumeAt);
                text += std::to_string(lost) + " " + away + "\n" + std::to_string(lost + 30) +
                        " focus gained\n" + resume;
                const std::string input = home + "-input.txt";
                std::ofstream(input) << text;
                const double seconds = 2262 / 60.0 + kPaused + 1.0;
                size_t ends = 0;
                const ChildRun run = test_support::RunChildUntil(
                    FixedStepArgs(m_Player, double(int(seconds / step)) + 30, input, home, dt),
                    [&](const std::string& line)
                    { return StartsWith(line, "Run distance ") && ++ends == recorded.size(); });
                ASSERT_EQ(0, run.status) << run.output;
                EXPECT_EQ(std::vector<std::string>(), game_replay::FaultLines(run.output)) << run.output;
                std::vector<std::string> states;
                for (const std::string& line : GameLog(run.output))
                    if (StartsWith(line, "GameState "))
                        states.push_back(line);
                EXPECT_EQ(
                    std::vector<std::string>({"GameState Intro", "GameState Menu", "GameState Playing",
                                              "GameState Paused", "GameState Playing", "GameState RunOver"}),
                    std::vector<std::string>(states.begin(),
                                             states.begin() + std::min<size_t>(6, states.size())))
                    << text;
                EXPECT_EQ(recorded, RunLines(run.output)) << text << run.output;
            }
}

// A touch stamped a tenth of a microsecond from its ride step may read, on the feed's float clock, on
// the step's other side: every rate should then ride the stamp's side. Where a frame ends on the step
// (exactly 1/120 and 1/75, and 0.006060606, which ends within a microsecond of every fourth step) the
// frame before the step's saw it and it waited, and the step ran it by the step's float time, onto
// which such a stamp rounds: pit-and-pursuit and earn-and-buy rode on past 491 m there (and earn-and-buy
// fell through the ground at 1/120), where 1/144, 0.0166667 and jittered frames end at 491 m.
static void ExpectOneRide(RideAtRate& test, const std::vector<const char*>& replays, Placement place,
                          const std::vector<const char*>& rates)
{
    for (const char* replay : replays)
    {
        const std::vector<std::string> first = RunLines(test.PlayAtRate({replay, "0.0166667", place}).output);
        for (const char* dt : rates)
        {
            SCOPED_TRACE(std::string(replay) + " at " + dt + ", touches at the " + PlacementName(place));
            const ChildRun run = test.PlayAtRate({replay, dt, place});
            EXPECT_EQ(std::vector<std::string>(), game_replay::FaultLines(run.output));
            EXPECT_EQ(first, RunLines(run.output));
        }
    }
}

TEST_F(RideAtRate, TouchesAHairBeforeTheirStepsRideOneRideWhereFramesEndOnTheSteps)
{
    ExpectOneRide(*this, {"pit-and-pursuit", "earn-and-buy"}, Placement::Before100ns,
                  {"0.008333333333333333", "0.013333333333333334", "0.006060606"});
}

// Still off: at exactly 1/60 the same touches make pit-and-pursuit and earn-and-buy end at 3 311 points
// and 14 pickups for 3 291 and 13, and boost-strip crash at 577 m; with its touches a microsecond after
// their steps, earn-and-buy rides on and boost-strip crashes at 577 m at exactly 1/60 alone; crate-break
// with its touches a tenth of a microsecond after their steps ends at 182 m at 1/120 alone, its presses
// and releases at the same ride steps as at 1/144.
TEST_F(RideAtRate, DISABLED_TouchesAHairFromTheirStepsRideOneRideAtExactly60And120)
{
    ExpectOneRide(*this, {"pit-and-pursuit", "earn-and-buy", "boost-strip"}, Placement::Before100ns,
                  {"0.016666666666666666"});
    ExpectOneRide(*this, {"earn-and-buy", "boost-strip"}, Placement::After1us, {"0.016666666666666666"});
    ExpectOneRide(*this, {"crate-break"}, Placement::After100ns, {"0.008333333333333333"});
}

#if defined(VELTO_DEV_GAME_DLL)
// What the development build's step probe printed ("Ride timed WHAT at T value V"), in order, up to
// game time `until`: the throttled spawns' (`spawns`) or the rest. The spawns are held by themselves,
// within the runs: a ride step run from a physics step runs its calls before its ground, where a 1/60 s
// frame runs them after it, so a spawn and a call of one step come in either order; the scene's start
// places the first ground's items in its own frames, which the rate moves, and after a crash the
// ground is built from a view that goes its own way (creatures at 1/120 places an item three steps
// earlier there).
std::vector<std::string> RideTimed(const std::string& output, double until, bool spawns = false)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    bool riding = false;
    for (std::string line; std::getline(in, line);)
    {
        if (line == "GameState Playing" || line == "GameState RunOver")
            riding = line == "GameState Playing";
        const size_t at = line.find(" at ");
        if (!StartsWith(line, "Ride timed ") || at == std::string::npos ||
            !(std::atof(line.c_str() + at + 4) < until))
            continue;
        if (StartsWith(line, "Ride timed spawn ") ? spawns && riding : !spawns)
            lines.push_back(line);
    }
    return lines;
}

// What the ride times comes at the ride step its time reaches, and reads there what it reads at 1/60 s
// a frame, at 1/30 and 1/120: the run's samples (its clock and place), the mission checks, the off-screen
// switch-offs, a percher's landing, flight and return, a critter's notice of the rider and the jumps its
// walk decides, and the rope's items. These ran from invokes timed by the frame clock, once a frame or
// as coroutines waiting frame by frame: a frame holding two ride steps ran them at its last step and
// read what that step left (a sample at an odd step read the place a step on, and a critter woke, and
// so jumped, a step late), a frame between two steps ran them half a step early (a percher hung from a
// rope landed a step early, its spawn let through a frame after the one before), the rope hung its
// items one a frame, and the mission checks counted from the scene's start at the rate's frame.
TEST_F(RideAtRate, WhatTheRideTimesComesAtItsRideStepAtAnyFrameLength)
{
    const std::string bundle = m_Folder + "/dev-bundle";
    ASSERT_TRUE(MakeDevBundle(bundle));
    const std::vector<std::string> probe = {"/usr/bin/env", "VELTO_STEP_PROBE=1"};
    std::map<std::string, int> kinds;
    // Boost-strip lands 2 cm off where a rope meets the ground from 45.7 s at 1/30 s a frame, and
    // pit-and-pursuit rides a few centimetres off from 49 s at 1/30, 1/120 and 1/20 (both still end as
    // recorded): the rides themselves part there, so the calls are held up to then. At 1/20 a rope's
    // post placed at a ride step run from a physics step was built at its Start, after that physics
    // step's next ride step: its items hung a step late from the second (boost-strip and
    // pit-and-pursuit at 44.7 s and 44.9 s). Creatures is not played at 1/20 (`until20` 0).
    struct Play
    {
        const char* replay;
        double until30, until120, until20;
    };
    const Play plays[] = {{"boost-strip", 45.5, 1e9, 50.0},
                          {"pit-and-pursuit", 49.0, 49.0, 49.0},
                          {"creatures", 1e9, 1e9, 0.0}};
    for (const Play& play : plays)
    {
        std::string recorded;
        for (const char* dt : {"0.0166667", "0.0333334", "0.0083334", "0.05"})
        {
            if (std::string(dt) == "0.05" && !(play.until20 > 0.0))
                continue;
            SCOPED_TRACE(std::string(play.replay) + " at --fixed-dt " + dt);
            const ChildRun run = PlayAtRate({play.replay, dt}, bundle + "/Player", probe);
            ASSERT_EQ(0, run.status) << run.output;
            EXPECT_EQ(RunLines(Recorded(play.replay).output), RunLines(run.output)) << run.output;
            if (recorded.empty())
            {
                recorded = run.output;
                for (const bool spawns : {false, true})
                    for (const std::string& line : RideTimed(recorded, 1e9, spawns))
                        kinds[line.substr(11, line.find(" at ") - 11)]++;
                continue;
            }
            const double until = std::string(dt) == "0.0333334" ? play.until30
                                 : std::string(dt) == "0.05"    ? play.until20
                                                                : play.until120;
            for (const bool spawns : {false, true})
            {
                const std::vector<std::string> first = RideTimed(recorded, until, spawns),
                                               timed = RideTimed(run.output, until, spawns);
                size_t i = 0;
                while (i < first.size() && i < timed.size() && first[i] == timed[i])
                    i++;
                EXPECT_EQ(first.size(), i)
                    << "at 1/60 s: " << (i < first.size() ? first[i] : "(the end)") << "\nat " << dt << ": "
                    << (i < timed.size() ? timed[i] : "(the end)");
                EXPECT_EQ(first.size(), timed.size());
            }
        }
    }
    for (const char* kind : {"sample", "missions", "offscreen", "perch", "flight", "return", "notice",
                             "critter jump", "rope item", "spawn"})
        EXPECT_LT(0, kinds[kind]) << kind;
}
#endif

// And at 1/20 and 1/15 s a frame, where a frame holds three and four ride steps: the ground ahead and
// its items were built once a frame from the view the last frame left, so a critter laid along it
// began to walk a step or two later than at 1/60 and a rider met it elsewhere (boost-strip,
// earn-and-buy and pit-and-pursuit at 1/20, the last two at 1/15). Boost-strip at 1/15 leaves its ride
// at 45.7 s, 2 cm off on landing where a rope meets the ground; that row waits.
// VELTO_RIDE_RATES=DT,DT,... (with VELTO_RIDE_REPLAYS=NAME,... and VELTO_RIDE_PLACES=PLACE,..., all
// replays and every placement without them) plays those rows instead: the full matrix, run by hand.
std::vector<std::string> ListOf(const char* variable)
{
    std::vector<std::string> items;
    const char* value = std::getenv(variable);
    std::string item;
    for (const char* c = value != nullptr ? value : "";; ++c)
    {
        if (*c == ',' || *c == '\0')
        {
            if (!item.empty())
                items.push_back(item);
            item.clear();
            if (*c == '\0')
                break;
        }
        else
            item += *c;
    }
    return items;
}

std::vector<RideRate> MatrixRows()
{
    std::vector<RideRate> rows;
    std::vector<std::string> replays = ListOf("VELTO_RIDE_REPLAYS");
    if (replays.empty())
        replays = ReplayNames();
    std::vector<Placement> places;
    for (const std::string& name : ListOf("VELTO_RIDE_PLACES"))
        for (Placement place : kPlacements)
            if (name == PlacementName(place))
                places.push_back(place);
    if (places.empty())
        places.assign(std::begin(kPlacements), std::end(kPlacements));
    for (const std::string& dt : ListOf("VELTO_RIDE_RATES"))
        for (const std::string& name : replays)
            for (Placement place : places)
                rows.push_back({name, dt, place});
    return rows;
}

std::vector<RideRate> RideRates()
{
    if (std::getenv("VELTO_RIDE_RATES") != nullptr)
        return MatrixRows();
    std::vector<RideRate> rows;
    for (const std::string& name : ReplayNames())
    {
        for (const char* dt : {"0.0166667", "0.0333334", "0.0083334", "0.0041667", "0.05", "0.0666667"})
            rows.push_back({name, dt});
    }
    // Boost-strip landed 2 cm off where a rope meets the ground from 45.7 s at 1/15, 1/12 and 1/10 s a
    // frame: a rope's item hung at a ride step run from a physics step was touched there before its
    // Start.
    for (const char* dt : {"0.0833333", "0.1"})
        rows.push_back({"boost-strip", dt});
    // The terrain markers' check every 5 s (the next pattern or style once the view passes its place)
    // ran two frames' time into the game clock, where the scene's start came (its third frame): later
    // than at 1/60, it made other ground at 1/10 and 1/24 s a frame and at frames of 0.05 to 0.15 s
    // once a long frame's ground and camera kept to its ride steps (before, these rides ended as
    // recorded by a chance the other differences made).
    rows.push_back({"creatures", "0.1"});
    rows.push_back({"creatures", "0.05-0.15"});
    rows.push_back({"boost-strip", "0.0416667"});
    for (const char* dt : {"0.2", "0.3333333", "0.3333334", "0.5", "0.4"})
        rows.push_back({"tutorial", dt});
    // The ride's time was a sum of frame lengths compared against the physics steps' with slacks of
    // 1e-5 s and 1e-3 of a step: which frame a step fell in, and what the frame then did once (the
    // launch a step late from the intro's wait, a critter's notice in its late update and its waits on
    // the frame clock, the ground built once a frame), turned on a rounding of 10^-8 s. The rows above
    // all sat a hair over a divisor of 1/60 s; these sit under one, on one, and between. Without the
    // step clock creatures, earn-and-buy and pit-and-pursuit fell at 392 m at 1/30, 1/120, 1/165 and
    // 1/240 a hair under, creatures rode 467 m at exactly 1/60, boost-strip 451 m a hair under 1/60 and
    // shield-respawn 122 m for 123 on frames of 1/120 to 1/60 and of 1/60 +- 30 %.
    for (const std::string& name : ReplayNames())
        for (const char* dt : {"0.0333333", "0.011111111111111112", "0.0060606", "0.006060606060606061",
                               "0.006944444444444444"})
            rows.push_back({name, dt});
    // A press or release seen a frame before the frame of its ride step waited for a later step without
    // its time, and the frame's own step ran it a step early, wherever a frame's span ended short of the
    // step a touch's time reached: boost-strip, earn-and-buy and pit-and-pursuit left their rides at
    // exactly 1/60 and at 1/72, three replays at 0.016666, and boost-strip at 0.0416667 (a 1/24 s frame
    // ends half a step short of every second step).
    for (const std::string& name : ReplayNames())
        for (const char* dt : {"0.016666666666666666", "0.016666", "0.013888888888888888"})
            rows.push_back({name, dt});
    // The camera followed once a frame, by the frame's length, and the ride's steps read its views
    // (the ground built ahead, a critter's wake, the slow zones' time) as the last frame left them: a
    // frame between two steps moved them on, and a frame of several steps or shorter than one laid
    // them elsewhere. On jittered frames a critter the rider lands on stood a step behind and
    // earn-and-buy, pit-and-pursuit and boost-strip rode otherwise; pit-and-pursuit a hair under 1/120
    // and 1/240 took a pickup more after its respawn (21 for 20). The camera now follows each ride step; the
    // markers' and the pursuit's checks, which read it, come at the ride step of their time.
    for (const char* name : {"earn-and-buy", "pit-and-pursuit", "boost-strip"})
        rows.push_back({name, "0.0116666667-0.0216666667"});
    for (const char* dt : {"0.00833333", "0.00416666"})
        rows.push_back({"pit-and-pursuit", dt});
    for (const char* name : {"earn-and-buy", "boost-strip"})
        rows.push_back({name, "0.00416666"});
    for (const char* dt : {"0.00833333", "0.00416666"})
        rows.push_back({"creatures", dt});
    for (const char* dt : {"0.0083333333-0.0166666667", "0.0116666667-0.0216666667"})
        rows.push_back({"shield-respawn", dt});
    // Each touch elsewhere in its recorded frame's span: where it was seen a frame before its ride
    // step (its span's start at 1/60 s and shorter frames), the frame's steps lost their hold and
    // crate-break ended at 182 m for 221; a touch 10 us after a step's time launched the run a step
    // early (the launch was the tap's time and 1/60 s and 1.5 s, less a slack of 1e-4 s). So seen, its
    // press or release ran at the frame's own step, a step early: creatures, earn-and-buy and
    // pit-and-pursuit fell at 392 m with their touches at the start of their span or 10 us into it at
    // every rate but 1/30 s.
    for (const std::string& name : ReplayNames())
    {
        rows.push_back({name, "0.0333333", Placement::Start});
        rows.push_back({name, "0.0083334", Placement::Start});
        rows.push_back({name, "0.0333333", Placement::AfterStep});
        rows.push_back({name, "0.0083334", Placement::AfterStep});
        rows.push_back({name, "0.016666", Placement::AfterStep});
        rows.push_back({name, "0.0083334", Placement::BeforeStep});
        rows.push_back({name, "0.016666", Placement::End});
        rows.push_back({name, "0.0041667", Placement::Quarter});
        rows.push_back({name, "0.0333333", Placement::ThreeQuarters});
    }
    rows.push_back({"crate-break", "0.0166667", Placement::Start});
    // A touch a microsecond after a ride step's time, where a frame's end falls on that step (every
    // frame at exactly 1/60 and 1/120, every fifth step at 1/144), was let into that frame by the
    // input's microsecond of slack and stamped with the frame's end, and the game took a touch stamped
    // past its frame's time as of that time: it rode a step early there alone, and creatures and
    // earn-and-buy fell at 392 m at those rates where 0.0166667 rode as recorded.
    rows.push_back({"creatures", "0.016666666666666666", Placement::After1us});
    rows.push_back({"creatures", "0.008333333333333333", Placement::After1us});
    rows.push_back({"earn-and-buy", "0.006944444444444444", Placement::After1us});
    return rows;
}

namespace
{
std::string RowName(const ::testing::TestParamInfo<RideRate>& info)
{
    std::string name = info.param.replay + "_at_" + info.param.fixedDt;
    if (info.param.placement != Placement::Middle)
        name += std::string("_") + PlacementName(info.param.placement);
    std::replace(name.begin(), name.end(), '-', '_');
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(GameReplays, ReplayAtAnyRate, ::testing::ValuesIn(RideRates()), RowName);

// Frames of one to five ride steps drawn at random, as a phone that stalls now and then gives them:
// pit-and-pursuit takes a pickup in the frame of its crash at 59.1 s (recorded frame 3548), heard just
// before the hit, and ends at 4284 points and 21 pickups for 4264 and 20, at every touch placement.
// Its throttled spawns come at the 1/60 s play's steps up to the crash; what the step probe shows off
// before it is a critter's jump, at 29.8 s for 29.6 s (as at 1/12 s a frame, where earn-and-buy and
// boost-strip show it too and end as recorded), and the ride a few centimetres off from 49.4 s on the
// rope there (as at 1/20, 1/15 and 1/10, where it ends as recorded).
INSTANTIATE_TEST_SUITE_P(DISABLED_StallingFrames, ReplayAtAnyRate,
                         ::testing::Values(RideRate{"pit-and-pursuit",
                                                    "0.016666666666666666-0.08333333333333333"}),
                         RowName);
} // namespace game_replay
#endif
