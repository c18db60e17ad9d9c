// The ground past the tutorial, laid from random numbers of its own, held the same at other frame times
// than the recorded 1/60 s over every replay's run: its pieces of track, its items and its critters, read
// from the development build's ground probe. To look closer: GROUND_LAID_ONLY=REPLAY plays one replay,
// GROUND_LAID_DTS=DT,DT,... other frame times (the first the one held to), GROUND_LAID_DUMP=FOLDER keeps
// each play's output there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/game/GameReplay.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_DEV_GAME_DLL)
namespace game_replay
{
namespace
{
// One run's ground as the probe printed it ("Ground laid WHAT at X Y value V"), and how far it reached.
struct RunGround
{
    std::vector<std::string> lines;
    // The farthest piece of track, and the farthest item or critter: items are placed a frame after
    // the track that carries them is laid.
    double farthestTrack = -1e30, farthestItem = -1e30;
};

bool IsTrack(const char* what)
{
    return std::string(what) == "piece" || std::string(what) == "keypoint" || std::string(what) == "pit";
}

// The ground each run of a play laid, a run's up to the unload of its level.
std::vector<RunGround> GroundOfRuns(const std::string& output)
{
    std::vector<RunGround> runs(1);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        if (StartsWith(line, "UnloadTime: "))
        {
            runs.emplace_back();
            continue;
        }
        char what[128] = {};
        double x = 0, y = 0, value = 0;
        if (std::sscanf(line.c_str(), "Ground laid %127s at %lf %lf value %lf", what, &x, &y, &value) != 4 ||
            StartsWith(line, "Ground laid XX"))
            continue;
        runs.back().lines.push_back(line);
        double& farthest = IsTrack(what) ? runs.back().farthestTrack : runs.back().farthestItem;
        farthest = std::max(farthest, x);
    }
    while (!runs.empty() && runs.back().lines.empty())
        runs.pop_back();
    return runs;
}

// Of a run's ground, the track laid before `track` (x) and the items and critters before `items`, sorted.
std::vector<std::string> Before(const RunGround& run, double track, double items)
{
    std::vector<std::string> kept;
    for (const std::string& line : run.lines)
    {
        char what[128] = {};
        double x = 0, y = 0, value = 0;
        if (std::sscanf(line.c_str(), "Ground laid %127s at %lf %lf value %lf", what, &x, &y, &value) == 4 &&
            x < (IsTrack(what) ? track : items))
            kept.push_back(line);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// The first line two sorted grounds differ at, for the failure's message.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> onlyA, onlyB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    return std::to_string(onlyA.size()) + " only at 1/60 (first: " + (onlyA.empty() ? "" : onlyA[0]) + "), " +
           std::to_string(onlyB.size()) + " only here (first: " + (onlyB.empty() ? "" : onlyB[0]) + ")";
}

class GroundLaid : public GameReplay
{
protected:
    void SetUp() override
    {
        GameReplay::SetUp();
        m_Bundle = m_Folder + "/dev-bundle";
        ASSERT_EQ(0, system(("rm -rf '" + m_Bundle + "' && cp -r '" VELTO_GAME_APP_DIR "' '" + m_Bundle +
                             "' && cp '" VELTO_DEV_GAME_DLL "' '" + m_Bundle + "/Data/Managed/VeltoGame.dll'")
                                .c_str()));
    }

    // The replay `name` from a fresh sandbox at --fixed-dt `dt`, its input at one game time whatever the
    // frame time (each recorded frame at FRAME / 60 s and the frame time's slack), for its recorded
    // length and `more` seconds, with `extra` input after its own; the probe on.
    std::vector<std::string> Args(const std::string& name, const char* dt, double more,
                                  const std::string& extra) const
    {
        FrameTiming timing;
        timing.fixedDt = dt;
        timing.seconds = FrameTiming::GameStep(dt);
        const std::string tag = name + "-" + dt;
        const std::string home = m_Folder + "/" + tag;
        EXPECT_TRUE(FreshHome(name, home));
        const std::string input = home + "-input.txt";
        {
            std::ofstream out(input);
            out << game_test::RelaidInput(std::string(kReplays) + "/" + name + ".txt", [&timing](int recorded)
                                          { return game_test::AtRecordedTime(recorded, timing.Slack()); });
            std::istringstream lines(extra);
            for (std::string line; std::getline(lines, line);)
            {
                const size_t space = line.find(' ');
                if (space != std::string::npos)
                    out << game_test::AtRecordedTime(std::atoi(line.c_str()), timing.Slack())
                        << line.substr(space) << "\n";
            }
        }
        const double seconds = std::atof(FramesOf(name).c_str()) / 60.0 + timing.Slack() + more;
        return {"/usr/bin/env",
                "VELTO_GROUND_PROBE=1",
                m_Bundle + "/Player",
                "--frames",
                std::to_string(int(seconds / timing.seconds)),
                "--gles",
                "3",
                "--input",
                input,
                "--screen",
                "375x667@1",
                "--no-screen-pixels",
                "--home",
                home,
                "--device-id",
                "replay-device",
                "--fixed-dt",
                dt};
    }

    // The plays, four at a time.
    static std::vector<ChildRun> PlayAll(const std::vector<std::vector<std::string>>& plays)
    {
        std::vector<ChildRun> runs(plays.size());
        std::mutex lock;
        size_t next = 0;
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back(
                [&]
                {
                    for (;;)
                    {
                        size_t mine = 0;
                        {
                            std::lock_guard<std::mutex> held(lock);
                            if (next == plays.size())
                                return;
                            mine = next++;
                        }
                        runs[mine] = test_support::RunChild(plays[mine]);
                        if (const char* dump = std::getenv("GROUND_LAID_DUMP"))
                        {
                            const std::string& input = plays[mine][8];
                            std::ofstream out(std::string(dump) + "/" + input.substr(input.rfind('/') + 1));
                            out << runs[mine].output;
                        }
                    }
                });
        for (std::thread& t : workers)
            t.join();
        return runs;
    }

    // Holds each run's ground of every play to the first play's, up to where the shorter reached.
    static void ExpectTheSameGround(const std::vector<std::string>& labels,
                                    const std::vector<ChildRun>& plays)
    {
        const std::vector<RunGround> first = GroundOfRuns(plays[0].output);
        ASSERT_FALSE(first.empty()) << plays[0].output;
        for (size_t i = 0; i < plays.size(); ++i)
        {
            SCOPED_TRACE(labels[i]);
            EXPECT_EQ(0, plays[i].status);
            EXPECT_EQ(std::vector<std::string>(), FaultLines(plays[i].output));
            const std::vector<RunGround> runs = GroundOfRuns(plays[i].output);
            for (size_t r = 0; r < std::min(runs.size(), first.size()); ++r)
            {
                const double track = std::min(runs[r].farthestTrack, first[r].farthestTrack),
                             items = std::min(runs[r].farthestItem, first[r].farthestItem);
                const double reach = std::min(track, items);
                const std::vector<std::string> a = Before(first[r], track, items),
                                               b = Before(runs[r], track, items);
                EXPECT_TRUE(a == b) << "run " << r + 1 << " to x " << reach << ": " << FirstDifference(a, b);
            }
        }
    }

    std::string m_Bundle;
};

// The frame times every replay's runs lay the 1/60 s ground at. Not held: at 1/50 and 1/40 the ride itself
// drifts from the recorded one (its steps fall between the 1/60 s ones, and the rider is up to a metre off
// the recorded ride's place at one time), and at 1/7 and 1/5 the input comes 0.1 and 0.3 s later in game time than recorded, after the
// menu the start's long frames bring later, while the marker and pursuit checks keep the recorded times:
// the longer replays (pit-and-pursuit, creatures, boost-strip, earn-and-buy) lay a pattern where the
// recorded run has two pieces at x 345 and 355, and the items on it at other heights.
const char* const kFrameTimes[] = {"0.0166667", "0.0041667", "0.0033334", "0.0125", "0.0333334",
                                   "0.05",      "0.0666667", "0.0833333", "0.1",    "0.1111111"};

// The frame times a session's second run is held at.
const char* const kSecondRunFrameTimes[] = {"0.0166667", "0.0041667", "0.0033334", "0.02",
                                            "0.0333334", "0.1",       "0.1428572", "0.2"};

} // namespace

// Every replay's runs lay the same ground at 1/60, 1/240, 1/300, 1/80, 1/30, 1/20, 1/15, 1/12, 1/10 and 1/9
// s a frame, their input at one game time: the track's pieces, the items and where they stand and the
// critters' first numbers, each run's up to where the shorter play's reached.
TEST_F(GroundLaid, EveryReplaysRunsLayTheSameGroundAtAnyFrameTime)
{
    const char* const names[] = {"long-run", "pit-and-pursuit", "creatures",   "shield-respawn",
                                 "two-runs", "boost-strip",     "crate-break", "earn-and-buy"};
    for (const char* name : names)
    {
        if (std::getenv("GROUND_LAID_ONLY") && std::string(std::getenv("GROUND_LAID_ONLY")) != name)
            continue;
        SCOPED_TRACE(name);
        std::vector<std::vector<std::string>> plays;
        std::vector<std::string> labels;
        std::vector<const char*> dts(std::begin(kFrameTimes), std::end(kFrameTimes));
        if (const char* only = std::getenv("GROUND_LAID_DTS"))
        {
            static std::vector<std::string> own;
            std::istringstream list(only);
            own.clear();
            for (std::string dt; std::getline(list, dt, ',');)
                own.push_back(dt);
            dts.clear();
            for (const std::string& dt : own)
                dts.push_back(dt.c_str());
        }
        for (const char* dt : dts)
        {
            plays.push_back(Args(name, dt, 1.0, ""));
            labels.push_back(std::string(name) + " at --fixed-dt " + dt);
        }
        ExpectTheSameGround(labels, PlayAll(plays));
    }
}
// The second run of a session lays the same ground at any frame time too: two-runs' second run, with the
// long run's jumps over the start pit after its play tap, rides on over the generated ground.
TEST_F(GroundLaid, ASessionsSecondRunLaysTheSameGroundAtAnyFrameTime)
{
    // long-run's taps after its play tap (frame 105), after two-runs' second play tap (frame 830).
    std::string extra;
    for (const char* tap :
         {"200 tap 187 200", "206 tap 187 200", "322 down 0 187 200", "412 up 0 187 200",
          "432 down 0 187 200", "482 up 0 187 200", "500 down 0 187 200", "506 up 0 187 200"})
        extra += std::to_string(std::atoi(tap) + 830 - 105) +
                 std::string(tap).substr(std::string(tap).find(' ')) + "\n";
    std::vector<std::vector<std::string>> plays;
    std::vector<std::string> labels;
    for (const char* dt : kSecondRunFrameTimes)
    {
        plays.push_back(Args("two-runs", dt, 40.0, extra));
        labels.push_back(std::string("two-runs at --fixed-dt ") + dt);
    }
    const std::vector<ChildRun> runs = PlayAll(plays);
    ASSERT_EQ(2u, GroundOfRuns(runs[0].output).size()) << runs[0].output;
    EXPECT_GT(GroundOfRuns(runs[0].output)[1].farthestTrack, 200.0) << runs[0].output;
    ExpectTheSameGround(labels, runs);
}
} // namespace game_replay
#endif
