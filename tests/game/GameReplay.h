#pragma once
// The replays of the shipped game (tests/game/replays/): how a replay is read, laid out for other frame
// times and played from a fresh sandbox, and what the replay tests read of a run.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/ReplayInput.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
namespace game_replay
{
using test_support::ChildRun;
using test_support::Lines;
using test_support::ReadAll;

inline constexpr char kReplays[] = VELTO_GAME_PROTO_DIR "/replays";

inline bool StartsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// The lines of a run that its expected log holds: the states entered, the sounds started with their
// frames and the run's results.
inline std::vector<std::string> GameLog(const std::string& output)
{
    std::vector<std::string> log;
    for (const std::string& line : Lines(output))
        if (StartsWith(line, "GameState ") || StartsWith(line, "Run ") || StartsWith(line, "Sound "))
            log.push_back(line);
    return log;
}

// Everything the game printed once its scripts were loaded, but for the lines that time a load.
inline std::vector<std::string> ScriptOutput(const std::string& output)
{
    std::vector<std::string> lines = Lines(output);
    auto start = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& line) { return StartsWith(line, "- Completed reload"); });
    if (start != lines.end())
        ++start;
    // A level reload times its unload too, and the shader warm-up at start times itself.
    std::vector<std::string> kept;
    for (auto line = start; line != lines.end(); ++line)
        if (!StartsWith(*line, "UnloadTime: ") && !StartsWith(*line, "Shader warmup: ") &&
            !(StartsWith(*line, "Total: ") && line->find(" ms (") != std::string::npos))
            kept.push_back(*line);
    return kept;
}

// Every logged fault, and the file access the sandbox refuses.
inline std::vector<std::string> FaultLines(const std::string& output)
{
    std::vector<std::string> faults = game_test::FaultLines(output);
    for (const std::string& line : Lines(output))
        if (line.find("not permitted") != std::string::npos)
            faults.push_back(line);
    return faults;
}

// Every file below a folder, by its path from there, with its bytes.
inline void ReadTree(const std::string& root, const std::string& below,
                     std::map<std::string, std::string>& files)
{
    DIR* folder = opendir((root + below).c_str());
    if (folder == nullptr)
        return;
    while (dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = below + "/" + name;
        struct stat info;
        if (stat((root + path).c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            ReadTree(root, path, files);
        else
            files[path] = ReadAll(root + path);
    }
    closedir(folder);
}

// The Player's arguments for `frames` of `dt` from a replay's sandbox and input, at the phone's shape.
inline std::vector<std::string> FixedStepArgs(const std::string& player, double frames,
                                              const std::string& input, const std::string& home,
                                              const char* dt)
{
    return {player,
            "--frames",
            std::to_string(int(std::lround(frames))),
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

// The replays kept in the folder: "NAME.txt" with its expected log "NAME.log".
inline std::vector<std::string> ReplayNames()
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(kReplays))
    {
        while (dirent* entry = readdir(folder))
        {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
                names.push_back(name.substr(0, name.size() - 4));
        }
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The frames a replay plays: its "# Frames: N" line, else 600.
inline std::string FramesOf(const std::string& name)
{
    std::ifstream in(std::string(kReplays) + "/" + name + ".txt");
    for (std::string line; std::getline(in, line);)
        if (StartsWith(line, "# Frames: "))
            return line.substr(10);
    return "600";
}

// The most game time a frame takes, the time manager's maximum delta time: a longer frame, free-running
// or at a fixed step, advances the game by this much.
constexpr double kLongestFrame = 1 / 3.0;

// How a replay is played: every frame advancing the clocks by `fixedDt` seconds, or, with it empty,
// frames following the clock and each sleeping `sleepMs` milliseconds. `seconds` is the frame time the
// input is laid out for: at another than the recorded 1/60 s, each event moves to the frame that keeps
// its game time, and the replay plays the frames that keep its length in game time. Frames following
// the clock take the input by time instead, as no frame count keeps it, and so do frames as long as
// the longest one, whose start comes later in game time than the recorded one (Slack).
struct FrameTiming
{
    std::string fixedDt = "0.0166667";
    double seconds = 1 / 60.0;
    std::string sleepMs;

    bool Recorded() const { return fixedDt == "0.0166667" && sleepMs.empty(); }
    bool FollowsTheClock() const { return fixedDt.empty(); }
    bool ByTime() const { return FollowsTheClock() || seconds >= kLongestFrame; }
    int FrameOf(int recorded) const { return std::max(1, int(std::lround(recorded / 60.0 / seconds))); }
    // The game time a frame of a fixed step of `fixedDt` seconds takes.
    // A step given as a third to the command line's digits (0.3333333) is the longest frame.
    static double GameStep(const char* fixedDt)
    {
        const double step = std::atof(fixedDt);
        return std::fabs(step - kLongestFrame) < 1e-6 ? kLongestFrame : std::min(step, kLongestFrame);
    }
    // How much later in game time than the recorded frames' times (FRAME / 60 s) input laid out by time
    // comes: free-running, the first frame's slack; at the longest frames, the three frames before the
    // intro starts, where the recorded play took 1/60 s each; at any other fixed step the recorded
    // play's own three frames, so that every play's input comes at one game time and the frame time
    // alone differs, and where the start's three longer frames bring the menu after the play tap (1/8
    // s a frame), a tenth of a second more for each tenth they bring it later, which keeps the input on
    // the 1/60 s ride steps' and the 0.02 s physics steps' times.
    double Slack() const;
};

// The first frame drawn is the start's longest: free-running, its length goes into game time (up to
// the longest frame) where the recorded play took 1/60 s, and the intro's fly-in and the menu come
// that much later. Input laid out by time comes as much later, its events keeping their spacing.
constexpr double kFirstFrameSlack = kLongestFrame;

// The recorded play's slack: its three frames of 1/60 s before the intro starts.
constexpr double kRecordedSlack = 3 / 60.0;

inline double FrameTiming::Slack() const
{
    if (FollowsTheClock())
        return kFirstFrameSlack;
    if (seconds >= kLongestFrame)
        return 3 * seconds;
    // The menu comes 3 * seconds - kRecordedSlack later than recorded; up to 0.3 s later it is up before
    // the play tap.
    const double later = 3 * seconds - kRecordedSlack - 0.3;
    return kRecordedSlack + (later > 0.0 ? 0.1 * std::ceil(later / 0.1 - 1e-9) : 0.0);
}

// The replay's input laid out for `timing` in `path`: each "FRAME COMMAND" line at its frame, or, laid
// out by time, at the time its frame reads in the recorded play ("SECONDSs COMMAND",
// FRAME / 60 s, and the timing's slack), which the Player plays at the first frame that
// reaches it in the game's time.
inline bool WriteInputFor(const std::string& name, const FrameTiming& timing, const std::string& path)
{
    const std::string text =
        game_test::RelaidInput(std::string(kReplays) + "/" + name + ".txt",
                               [&timing](int recorded)
                               {
                                   return timing.ByTime()
                                              ? game_test::AtRecordedTime(recorded, timing.Slack())
                                              : std::to_string(timing.FrameOf(recorded));
                               });
    std::ofstream out(path);
    out << text;
    return !text.empty() && bool(out);
}

// A replay's expected log as one text. EachReplay holds every run of the replay to it line by line, with
// no fault logged, so the checks of what a plain run prints read it instead of playing the replay again.
inline ChildRun Recorded(const std::string& name)
{
    ChildRun run;
    run.output = ReadAll(std::string(kReplays) + "/" + name + ".log");
    run.status = run.output.empty() ? -1 : 0;
    return run;
}

// The saved profile a replay starts from: its "# Profile: FIELD: VALUE" lines in protoc's text form,
// one field a line; empty for a fresh start.
inline std::string ProfileOf(const std::string& name)
{
    std::string fields;
    std::ifstream in(std::string(kReplays) + "/" + name + ".txt");
    for (std::string line; std::getline(in, line);)
        if (StartsWith(line, "# Profile: "))
            fields += line.substr(11) + "\n";
    return fields;
}

struct Replayed
{
    ChildRun run;
    std::string screenshot, screenshotPath, homePath;
    // The files the game saved in the sandbox's Documents.
    std::map<std::string, std::string> home;
};

class GameReplay : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-replay");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }

    // A sandbox home made afresh at `home` for the replay `name`, with the saved profile its play starts
    // from seeded; false (the failure reported) when it cannot be made.
    static bool FreshHome(const std::string& name, const std::string& home)
    {
        if (system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str()) != 0)
        {
            ADD_FAILURE() << "cannot make " << home;
            return false;
        }
        const std::string fields = ProfileOf(name);
        std::string error;
        if (!fields.empty() &&
            !game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device", fields, error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        // The install's id names its versions of the profile and is drawn at random: every replay's
        // sandbox is one install, so the runs of a replay write the same profile.
        const std::string caches = home + "/Library/Caches";
        if (system(("mkdir -p '" + caches + "'").c_str()) != 0 ||
            !game_test::SeedInstallId(
                caches + "/" + game_test::ProfileFileName("iPhone7,2", "replay-device") + ".install",
                "7e91a7e5 0"))
        {
            ADD_FAILURE() << "cannot seed the install id in " << caches;
            return false;
        }
        return true;
    }

    // One run of a replay in a sandbox home of its own, made fresh unless keepHome.
    Replayed Replay(const std::string& name, const char* gles, const std::string& tag, bool keepHome = false,
                    const std::vector<std::string>& extra = {}, const FrameTiming& timing = {})
    {
        Replayed result;
        const std::string home = m_Folder + "/" + tag;
        const std::string shot = m_Folder + "/" + tag + "-" + std::to_string(++m_Runs) + ".png";
        if (!keepHome)
            FreshHome(name, home);
        // The device identifier names the saved profile's file; the sandbox would draw a random one.
        std::string input = std::string(kReplays) + "/" + name + ".txt", frames = FramesOf(name);
        if (!timing.Recorded())
        {
            input = m_Folder + "/" + tag + "-input.txt";
            EXPECT_TRUE(WriteInputFor(name, timing, input)) << input;
            int count = timing.FrameOf(std::atoi(frames.c_str()));
            // A tap's press and release are seen a frame apart and a launch leaves the ground at the
            // next physics step: at longer frames each answer comes that much later in game time, so
            // the run gets a second more to reach its end.
            count += int(std::lround(1.0 / timing.seconds));
            frames = std::to_string(count);
        }
        std::vector<std::string> args = {m_Player,  "--frames",    frames,         "--gles", gles,
                                         "--input", input,         "--screenshot", shot,     "--home",
                                         home,      "--device-id", "replay-device"};
        if (!timing.fixedDt.empty())
            args.insert(args.end(), {"--fixed-dt", timing.fixedDt});
        if (!timing.sleepMs.empty())
            args.insert(args.end(), {"--frame-sleep", timing.sleepMs});
        args.insert(args.end(), extra.begin(), extra.end());
        result.run = test_support::RunChild(args);
        result.screenshot = ReadAll(shot);
        result.screenshotPath = shot;
        result.homePath = home;
        ReadTree(home + "/Documents", "", result.home);
        return result;
    }

    int m_Runs = 0;
};

// The saved profile as protoc decodes it against the test's own description, "FIELD: VALUE" lines.
inline std::map<std::string, std::string> DecodeProfile(const std::string& path)
{
    return game_test::DecodeProfile(path, VELTO_GAME_PROTO_DIR);
}

// A saved profile's fields in order, the eight-digit versions of its descent masked, and so the
// checksum that covers them. Each version takes a random part, so that two copies of one install that
// make the same change still tell apart: two runs that play alike save alike but for those.
inline std::vector<std::string> ProfileWithoutVersions(const std::string& path)
{
    std::vector<std::string> lines = game_test::DecodeProfileLines(path, VELTO_GAME_PROTO_DIR);
    static const std::regex kVersion("\\b[0-9a-f]{8}\\b");
    for (std::string& line : lines)
        if (line.compare(0, 9, "Descent: ") == 0)
            line = std::regex_replace(line, kVersion, "v");
        else if (line.compare(0, 10, "Checksum: ") == 0)
            line = "Checksum";
    return lines;
}

using game_test::CellsShown;
using game_test::TracedDraw;

// A screenshot with the draws of its frame.
struct Picture
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<TracedDraw> draws;

    // The visible draws of a cell (or of a sheet, "SHEET/", or of cells by prefix, "SHEET/Run_")
    // reaching into [x0, x1) x [y0, y1), rows from the top.
    size_t Shows(const std::string& cell, float x0 = 0, float y0 = 0, float x1 = 750, float y1 = 1334) const
    {
        return CellsShown(draws, cell, x0, y0, x1, y1);
    }

    // Pixels within a few steps of an RGB colour inside [x0, x1) x [y0, y1), rows from the top.
    size_t Near(uint32_t rgb, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
    {
        return test_support::CountPixelsNear(pixels, width, height, rgb, 4, x0, y0, x1, y1);
    }
    size_t Near(uint32_t rgb) const { return Near(rgb, 0, 0, width, height); }

    // Pixels inside [x0, x1) x [y0, y1) whose channels are all at most `limit`.
    size_t Dark(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, int limit = 90) const
    {
        size_t count = 0;
        for (uint32_t y = y0; y < std::min(y1, height); ++y)
            for (uint32_t x = x0; x < std::min(x1, width); ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
                count += p[0] <= limit && p[1] <= limit && p[2] <= limit;
            }
        return count;
    }

    size_t Colours() const
    {
        std::vector<uint32_t> seen;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            seen.push_back(uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
        std::sort(seen.begin(), seen.end());
        return size_t(std::unique(seen.begin(), seen.end()) - seen.begin());
    }
};

// The numbers of the "Run distance D score S pickups P time T" line.
inline bool RunResults(const std::string& output, int& distance, int& score, int& pickups, int& time)
{
    for (const std::string& line : GameLog(output))
        if (std::sscanf(line.c_str(), "Run distance %d score %d pickups %d time %d", &distance, &score,
                        &pickups, &time) == 4)
            return true;
    return false;
}

// The frame of an event in a replay's expected log (the first line starting with `prefix` at or
// after frame `from`): the frames a check pictures are counted from it.
inline int Logged(const std::string& replay, const std::string& prefix, int from = 0)
{
    const int frame = game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, replay, prefix, from);
    EXPECT_GT(frame, 0) << "no \"" << prefix << "\" in " << replay << ".log";
    return frame;
}

// Every replay twice on OpenGL ES 3 and once on 2: the same output, screenshot and saved files,
// the same log on both levels, and the expected log. One test a replay, so a parallel run spreads them.
// The second run on OpenGL ES 3 and the run on 2 also serve the checks that read a replay's run
// (kChecksOnReplayRuns). Touches are in points, so the log holds on the half-size screen of the same
// points, at a quarter of the pixels: a level's runs play there unless a check pictures them (the
// replays pictured on each level, pit-and-pursuit and creatures, and first-run on 2, hold their logs
// on the default screen too).
class EachReplay : public GameReplay, public ::testing::WithParamInterface<std::string>
{
};
#if defined(VELTO_DEV_GAME_DLL)
// The shipped game at `bundle` with the development build's scripts, whose probes some tests read.
bool MakeDevBundle(const std::string& bundle);
#endif
} // namespace game_replay
#endif
