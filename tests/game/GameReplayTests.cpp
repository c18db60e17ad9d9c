// Recorded play of the shipped game: each input script in tests/game/replays/ plays a whole run from a
// fresh sandbox at a fixed frame time. The run goes through the intro, the menu, the run, its end and
// the results with no fault logged; a replay is frame-exact (two runs print the same lines and leave
// byte-identical screenshots and saved files) and prints the same log on both API levels; the
// lines that matter match the expected log kept beside the replay.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <thread>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/ReplayInput.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::Lines;
using test_support::ReadAll;

namespace
{
const char kReplays[] = VELTO_GAME_PROTO_DIR "/replays";

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// The lines of a run that its expected log holds: the states entered, the sounds started with their
// frames and the run's results.
std::vector<std::string> GameLog(const std::string& output)
{
    std::vector<std::string> log;
    for (const std::string& line : Lines(output))
        if (StartsWith(line, "GameState ") || StartsWith(line, "Run ") || StartsWith(line, "Sound "))
            log.push_back(line);
    return log;
}

// Everything the game printed once its scripts were loaded, but for the lines that time a load.
std::vector<std::string> ScriptOutput(const std::string& output)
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
std::vector<std::string> FaultLines(const std::string& output)
{
    std::vector<std::string> faults = game_test::FaultLines(output);
    for (const std::string& line : Lines(output))
        if (line.find("not permitted") != std::string::npos)
            faults.push_back(line);
    return faults;
}

// Every file below a folder, by its path from there, with its bytes.
void ReadTree(const std::string& root, const std::string& below, std::map<std::string, std::string>& files)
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

// The replays kept in the folder: "NAME.txt" with its expected log "NAME.log".
std::vector<std::string> ReplayNames()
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
std::string FramesOf(const std::string& name)
{
    std::ifstream in(std::string(kReplays) + "/" + name + ".txt");
    for (std::string line; std::getline(in, line);)
        if (StartsWith(line, "# Frames: "))
            return line.substr(10);
    return "600";
}

// How a replay is played: every frame advancing the clocks by `fixedDt` seconds, or, with it empty,
// frames following the clock and each sleeping `sleepMs` milliseconds. `seconds` is the frame time the
// input is laid out for: at another than the recorded 1/60 s, each event moves to the frame that keeps
// its game time, and the replay plays the frames that keep its length in game time. Frames following
// the clock take the input by time instead, as no frame count keeps it.
struct FrameTiming
{
    std::string fixedDt = "0.0166667";
    double seconds = 1 / 60.0;
    std::string sleepMs;

    bool Recorded() const { return fixedDt == "0.0166667" && sleepMs.empty(); }
    bool FollowsTheClock() const { return fixedDt.empty(); }
    int FrameOf(int recorded) const { return std::max(1, int(std::lround(recorded / 60.0 / seconds))); }
};

// The first frame drawn is the start's longest: free-running, its length goes into game time (up to
// the 1/3 s a frame is capped at) where the recorded play took 1/60 s, and the intro's fly-in and the
// menu come that much later. Input laid out by time comes as much later, its events
// keeping their spacing.
const double kFirstFrameSlack = 1 / 3.0;

// The replay's input laid out for `timing` in `path`: each "FRAME COMMAND" line at its frame, or, on
// frames following the clock, at the time its frame reads in the recorded play ("SECONDSs COMMAND",
// FRAME / 60 s, and the first frame's slack), which the Player plays at the first frame that
// reaches it in the game's time.
bool WriteInputFor(const std::string& name, const FrameTiming& timing, const std::string& path)
{
    const std::string text =
        game_test::RelaidInput(std::string(kReplays) + "/" + name + ".txt",
                               [&timing](int recorded)
                               {
                                   return timing.FollowsTheClock()
                                              ? game_test::AtRecordedTime(recorded, kFirstFrameSlack)
                                              : std::to_string(timing.FrameOf(recorded));
                               });
    std::ofstream out(path);
    out << text;
    return !text.empty() && bool(out);
}

// A replay's expected log as one text. EachReplay holds every run of the replay to it line by line, with
// no fault logged, so the checks of what a plain run prints read it instead of playing the replay again.
ChildRun Recorded(const std::string& name)
{
    ChildRun run;
    run.output = ReadAll(std::string(kReplays) + "/" + name + ".log");
    run.status = run.output.empty() ? -1 : 0;
    return run;
}

// The saved profile a replay starts from: its "# Profile: FIELD: VALUE" lines in protoc's text form,
// one field a line; empty for a fresh start.
std::string ProfileOf(const std::string& name)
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

    // One run of a replay in a sandbox home of its own, made fresh unless keepHome.
    Replayed Replay(const std::string& name, const char* gles, const std::string& tag, bool keepHome = false,
                    const std::vector<std::string>& extra = {}, const FrameTiming& timing = {})
    {
        Replayed result;
        const std::string home = m_Folder + "/" + tag;
        const std::string shot = m_Folder + "/" + tag + "-" + std::to_string(++m_Runs) + ".png";
        if (!keepHome)
        {
            EXPECT_EQ(0, system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str()));
            const std::string fields = ProfileOf(name);
            std::string error;
            if (!fields.empty())
            {
                EXPECT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device",
                                                   fields, error))
                    << error;
            }
        }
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
std::map<std::string, std::string> DecodeProfile(const std::string& path)
{
    std::map<std::string, std::string> fields;
    const ChildRun decoded = test_support::RunChild(
        {"/bin/sh", "-c",
         "/usr/bin/protoc --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" + path +
             "'"});
    EXPECT_EQ(0, decoded.status) << decoded.output;
    for (const std::string& line : Lines(decoded.output))
    {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return fields;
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
        size_t count = 0;
        for (uint32_t y = y0; y < std::min(y1, height); ++y)
            for (uint32_t x = x0; x < std::min(x1, width); ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
                count += std::abs(int(p[0]) - int(rgb >> 16 & 0xFF)) <= 4 &&
                         std::abs(int(p[1]) - int(rgb >> 8 & 0xFF)) <= 4 &&
                         std::abs(int(p[2]) - int(rgb & 0xFF)) <= 4;
            }
        return count;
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

// One Player run (`args`: the Player and its options) to the last of `frames`, with the draw trace
// and a screenshot at each of them (`shot`-K.png): the pictures by frame; returns the run with its
// output without the trace. Every check of several frames of one play shares a run this way. A home
// that does not exist yet starts from a profile that has finished the tutorial.
ChildRun CaptureRun(std::vector<std::string> args, const std::string& shot, std::vector<int> frames,
                    std::map<int, Picture>& shots)
{
    const auto home = std::find(args.begin(), args.end(), "--home");
    const auto device = std::find(args.begin(), args.end(), "--device-id");
    struct stat info;
    if (home + 1 < args.end() && device + 1 < args.end() && stat(home[1].c_str(), &info) != 0)
    {
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(home[1], VELTO_GAME_PROTO_DIR, game_test::kSeededModel, device[1],
                                           game_test::kTutorialDone, error))
            << error;
    }
    std::sort(frames.begin(), frames.end());
    std::string list;
    for (int frame : frames)
        list += (list.empty() ? "" : ",") + std::to_string(frame);
    args.insert(args.end(), {"--frames", std::to_string(frames.back()), "--capture-frames", list,
                             "--screenshot", shot + ".png", "--trace", "draws"});
    ChildRun run = test_support::RunChild(args);
    const std::map<int, std::vector<game_test::TracedDraw>> traced = game_test::DrawsByFrame(run.output);
    run.output = game_test::WithoutDrawTrace(run.output);
    if (run.status != 0)
        return run;
    EXPECT_EQ(frames.size(), traced.size()) << "a traced frame for each captured one";
    auto draws = traced.begin();
    for (int frame : frames)
    {
        Picture& picture = shots[frame];
        const std::string file = shot + "-" + std::to_string(frame) + ".png";
        EXPECT_TRUE(test_support::ReadPng(file, picture.width, picture.height, picture.pixels)) << file;
        if (draws != traced.end())
            picture.draws = (draws++)->second;
    }
    return run;
}

// One input script's run from a fresh sandbox, pictured at each of `frames`: the pictures by frame
// and the run's output in `log`; the run ends well and logs no fault.
void ShotsAt(const std::string& player, const std::string& folder, const std::string& input,
             const std::string& tag, std::initializer_list<int> frames, std::map<int, Picture>& shots,
             std::string& log, const std::string& gles = "3")
{
    const ChildRun run = CaptureRun({player, "--fixed-dt", "0.0166667", "--gles", gles, "--input", input,
                                     "--home", folder + "/" + tag, "--device-id", "replay-device"},
                                    folder + "/" + tag, frames, shots);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output));
    log = run.output;
}

// Past the pursuit's pit the generated ground holds a boost strip, the shield's pickup and the coin
// rush's. Boosted on the strip, the rider flashes and breaks the crate at its end, which completes the
// flash break mission; the shield's pickup lets it hover in the shield's glow for its 12 seconds (the
// shield's level bought in the shop), after which it lands plainly; the coin rush lays the coins out
// in runs, which the ordinary ground never has. Read from the frame-exact check's traced run.
// Half a second before the boost strip's crate breaks: the rider rides the strip.
int BoostStripRidingFrame()
{
    return game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, "boost-strip", "Sound Break ") - 33;
}

void ExpectABoostStripBreaksACrateAndThePickupsSwitchOnTheShieldAndTheCoinRush(const Replayed& replayed)
{
    const ChildRun& traced = replayed.run;
    const std::string output = game_test::WithoutDrawTrace(traced.output);
    EXPECT_EQ(std::vector<std::string>(), FaultLines(output)) << output;
    // The strip is drawn under the rider riding it.
    const int riding = BoostStripRidingFrame();
    const std::vector<TracedDraw> landed = game_test::DrawsByFrame(traced.output)[riding];
    EXPECT_TRUE(std::any_of(landed.begin(), landed.end(),
                            [](const TracedDraw& draw) {
                                return draw.material == "Boost Strip" &&
                                       StartsWith(draw.object, "Boost Strip");
                            }))
        << "no boost strip drawn in frame " << riding;
    const std::vector<std::string> lines = Lines(output);
    const auto frameOf = [](const std::string& line)
    {
        const size_t at = line.rfind(" frame ");
        return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 7);
    };
    int shield = -1, rush = -1, lastHover = -1, plainLanding = -1, breakLine = -1, completed = -1;
    std::vector<int> pickupsBefore, pickupsAfter;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const int frame = frameOf(line);
        if (StartsWith(line, "Sound Break ") && breakLine < 0)
            breakLine = int(i);
        if (line == "Mission completed: FlashBreak")
            completed = int(i);
        if (StartsWith(line, "Sound shield_loop "))
            shield = frame;
        if (StartsWith(line, "Sound Go clip Go ") && shield >= 0 && frame > shield)
            rush = rush < 0 ? frame : rush;
        if (StartsWith(line, "Sound variant_landing "))
            lastHover = frame;
        if (StartsWith(line, "Sound ride_landing ") && shield >= 0 && plainLanding < 0 && frame > shield)
            plainLanding = frame;
        if (StartsWith(line, "Sound Pickup clip Pickup "))
            (rush < 0 ? pickupsBefore : pickupsAfter).push_back(frame);
    }
    ASSERT_GE(breakLine, 0) << output;
    EXPECT_GT(completed, breakLine) << "the flashing rider's break completes the mission";
    ASSERT_GT(shield, 0) << output;
    EXPECT_GT(lastHover, shield) << "the rider hovers while the shield is on";
    EXPECT_LE(lastHover, shield + 12 * 60 + 2);
    EXPECT_GT(plainLanding, shield + 12 * 60) << "a plain landing once the shield is off";
    ASSERT_GT(rush, shield) << output;
    // The longest run of pickups at most 8 frames apart.
    const auto longestRun = [](const std::vector<int>& frames)
    {
        size_t longest = frames.empty() ? 0 : 1, current = 1;
        for (size_t i = 1; i < frames.size(); ++i)
        {
            current = frames[i] - frames[i - 1] <= 8 ? current + 1 : 1;
            longest = std::max(longest, current);
        }
        return longest;
    };
    EXPECT_LT(longestRun(pickupsBefore), 3u);
    EXPECT_GE(longestRun(pickupsAfter), 6u) << output;
}

void ExpectTheResultsMenuButtonLiesInsideTheScreen(const Replayed& replayed);
void ExpectTheMixHoldsTheMusicAndEachLoggedSoundAtItsFrameWithoutClipping(const Replayed& replayed);
std::vector<int> PursuerFrames();
void ExpectThePursuerShowsItsSheetsFramesStandingAheadThenRunning(const Replayed& run);
std::vector<int> IndicatorFrames();
void ExpectThePursuersIndicatorWarnsThenShowsTheGap(const Replayed& run);
std::vector<int> CreatureFrames();
void ExpectTheCreaturesReplayShowsAWokenCritterAndAPercherThatFliesOff(const Replayed& run);
void ExpectAPitShowsItsWallInEarthUnderTheGrass(const Replayed& run);
void ExpectAPerchPostsFenceFollowsTheGroundAndItsSignStandsOnIt(const Replayed& run);

// The picture a run kept of one of its "--capture-frames": the screenshot and the draws of the frame.
Picture PictureAt(const Replayed& run, int frame)
{
    Picture picture;
    const std::string file =
        run.screenshotPath.substr(0, run.screenshotPath.size() - 4) + "-" + std::to_string(frame) + ".png";
    EXPECT_TRUE(test_support::ReadPng(file, picture.width, picture.height, picture.pixels)) << file;
    picture.draws = game_test::DrawsByFrame(run.run.output)[frame];
    return picture;
}

std::vector<std::string> Captured(const std::vector<int>& frames)
{
    std::string list;
    for (int frame : frames)
        list += (list.empty() ? "" : ",") + std::to_string(frame);
    return {"--capture-frames", list};
}

// A check that reads one of the frame-exact check's runs of a replay (the second on OpenGL ES 3 or
// the one on 2), with the options it adds to that run (given the run's sandbox home), so that it plays
// no run of the replay of its own. The frames it pictures are traced and kept ("--capture-frames").
struct ReadsTheReplaysRun
{
    const char* replay;
    const char* gles;
    // Reads its frames' rectangles or pixels, which need the default screen; a check of the log and
    // of the drawn objects' names reads a run on the half-size screen as well.
    bool pictured;
    std::vector<std::string> (*options)(const std::string& home);
    void (*check)(const Replayed& run);
};

const ReadsTheReplaysRun kChecksOnReplayRuns[] = {
    {"boost-strip", "3", false, [](const std::string&) { return Captured({BoostStripRidingFrame()}); },
     ExpectABoostStripBreaksACrateAndThePickupsSwitchOnTheShieldAndTheCoinRush},
    {"first-run", "2", true,
     [](const std::string&) { return Captured({std::atoi(FramesOf("first-run").c_str())}); },
     ExpectTheResultsMenuButtonLiesInsideTheScreen},
    {"first-run", "2", false,
     [](const std::string& home) {
         return std::vector<std::string>{"--audio-out", home + "/mix.wav"};
     },
     ExpectTheMixHoldsTheMusicAndEachLoggedSoundAtItsFrameWithoutClipping},
    {"pit-and-pursuit", "2", true, [](const std::string&) { return Captured(PursuerFrames()); },
     ExpectThePursuerShowsItsSheetsFramesStandingAheadThenRunning},
    {"pit-and-pursuit", "3", true, [](const std::string&) { return Captured(PursuerFrames()); },
     ExpectThePursuerShowsItsSheetsFramesStandingAheadThenRunning},
    {"pit-and-pursuit", "3", true, [](const std::string&) { return Captured(IndicatorFrames()); },
     ExpectThePursuersIndicatorWarnsThenShowsTheGap},
    {"pit-and-pursuit", "3", true, [](const std::string&) { return Captured({2699}); },
     ExpectAPitShowsItsWallInEarthUnderTheGrass},
    {"pit-and-pursuit", "3", true,
     [](const std::string&) {
         return Captured({1530, 1560});
     },
     ExpectAPerchPostsFenceFollowsTheGroundAndItsSignStandsOnIt},
    {"creatures", "2", true, [](const std::string&) { return Captured(CreatureFrames()); },
     ExpectTheCreaturesReplayShowsAWokenCritterAndAPercherThatFliesOff},
    {"creatures", "3", true, [](const std::string&) { return Captured(CreatureFrames()); },
     ExpectTheCreaturesReplayShowsAWokenCritterAndAPercherThatFliesOff},
};

// Whether a check pictures the replay's run on the level.
bool Pictured(const std::string& name, const std::string& gles)
{
    for (const ReadsTheReplaysRun& reads : kChecksOnReplayRuns)
        if (name == reads.replay && gles == reads.gles && reads.pictured)
            return true;
    return false;
}

// The options of the checks that read a replay's run on one level: their captured frames in one
// list, traced.
std::vector<std::string> OptionsOfChecks(const std::string& name, const std::string& gles,
                                         const std::string& home)
{
    std::vector<std::string> options;
    std::vector<int> frames;
    for (const ReadsTheReplaysRun& reads : kChecksOnReplayRuns)
    {
        if (name != reads.replay || gles != reads.gles)
            continue;
        const std::vector<std::string> own = reads.options(home);
        for (size_t i = 0; i < own.size(); ++i)
        {
            if (own[i] != "--capture-frames" || i + 1 == own.size())
            {
                options.push_back(own[i]);
                continue;
            }
            std::istringstream list(own[++i]);
            for (std::string frame; std::getline(list, frame, ',');)
                frames.push_back(std::atoi(frame.c_str()));
        }
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (!frames.empty())
    {
        const std::vector<std::string> captured = Captured(frames);
        options.insert(options.end(), {"--trace", "draws"});
        options.insert(options.end(), captured.begin(), captured.end());
    }
    return options;
}

// The numbers of the "Run distance D score S pickups P time T" line.
bool RunResults(const std::string& output, int& distance, int& score, int& pickups, int& time)
{
    for (const std::string& line : GameLog(output))
        if (std::sscanf(line.c_str(), "Run distance %d score %d pickups %d time %d", &distance, &score,
                        &pickups, &time) == 4)
            return true;
    return false;
}
} // namespace

// The first run goes from the intro through the menu and the run to its end and the results, and
// nothing goes wrong on the way (EachReplay sees no fault in the replay's runs).
TEST_F(GameReplay, TheFirstRunGoesThroughTheIntroMenuRunAndResultsWithoutFaults)
{
    const ChildRun played = Recorded("first-run");
    ASSERT_EQ(0, played.status) << "no expected log";
    std::vector<std::string> states;
    for (const std::string& line : GameLog(played.output))
        if (StartsWith(line, "GameState "))
            states.push_back(line);
    const std::vector<std::string> expected = {"GameState Intro", "GameState Menu", "GameState Playing",
                                               "GameState RunOver", "GameState Results"};
    EXPECT_EQ(expected, states) << played.output;
}

// The screenshot the documentation shows, docs/run.png, is the first run at frame 480 on OpenGL ES 3:
// the shipped game still draws it, all but a few pixels within a small step. After a change of the
// game's looks, write it again with
//   build/app/Player --frames 480 --fixed-dt 0.0166667 --gles 3 --input tests/game/replays/first-run.txt
//       --screenshot docs/run.png --home HOME --device-id replay-device
// from a fresh HOME.
TEST_F(GameReplay, TheDocumentationScreenshotStillMatchesTheShippedGame)
{
    Picture shipped, drawn;
    ASSERT_TRUE(test_support::ReadPng(VELTO_GAME_PROTO_DIR "/../../docs/run.png", shipped.width,
                                      shipped.height, shipped.pixels));
    const std::string shot = m_Folder + "/docs-run.png";
    const ChildRun run =
        test_support::RunChild({m_Player, "--frames", "480", "--fixed-dt", "0.0166667", "--gles", "3",
                                "--input", std::string(kReplays) + "/first-run.txt", "--screenshot", shot,
                                "--home", m_Folder + "/docs", "--device-id", "replay-device"});
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_TRUE(test_support::ReadPng(shot, drawn.width, drawn.height, drawn.pixels)) << shot;
    ASSERT_EQ(shipped.width, drawn.width);
    ASSERT_EQ(shipped.height, drawn.height);
    size_t apart = 0;
    for (size_t i = 0; i + 3 < drawn.pixels.size(); i += 4)
    {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(drawn.pixels[i + c]) - int(shipped.pixels[i + c])));
        apart += worst > 24;
    }
    EXPECT_LE(apart, drawn.pixels.size() / 4 / 100) << "more than 1% of the pixels differ from docs/run.png";
    EXPECT_GE(drawn.Colours(), 100u) << "a drawn scene, not a blank frame";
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

TEST_P(EachReplay, IsFrameExactOnBothApiLevelsAndPrintsItsExpectedLog)
{
    const std::string name = GetParam();
    const std::string logPath = std::string(kReplays) + "/" + name + ".log";
    const std::vector<std::string> es3Screen =
        Pictured(name, "3") ? std::vector<std::string>() : std::vector<std::string>{"--screen", "375x667@1"};
    const Replayed first = Replay(name, "3", name + "-es3-a", false, es3Screen);
    const std::vector<std::string> log = GameLog(first.run.output);
    // VELTO_RECORD_REPLAYS=1 keeps this run's log as the expected one (after a change that re-times
    // the game); the other checks still hold.
    if (getenv("VELTO_RECORD_REPLAYS") != nullptr && first.run.status == 0)
    {
        std::ofstream out(logPath);
        for (const std::string& line : log)
            out << line << "\n";
    }
    const std::vector<std::string> expected = Lines(ReadAll(logPath));
    ASSERT_FALSE(expected.empty()) << "the replay " << name << " has no expected log " << name << ".log";
    std::vector<std::string> secondOptions = OptionsOfChecks(name, "3", m_Folder + "/" + name + "-es3-b");
    secondOptions.insert(secondOptions.end(), es3Screen.begin(), es3Screen.end());
    const Replayed second = Replay(name, "3", name + "-es3-b", false, secondOptions);
    std::vector<std::string> es2Options = OptionsOfChecks(name, "2", m_Folder + "/" + name + "-es2");
    if (!Pictured(name, "2"))
        es2Options.insert(es2Options.end(), {"--screen", "375x667@1"});
    const Replayed es2 = Replay(name, "2", name + "-es2", false, es2Options);
    for (const Replayed* run : {&first, &second, &es2})
        ASSERT_EQ(0, run->run.status) << game_test::WithoutDrawTrace(run->run.output);
    EXPECT_EQ(std::vector<std::string>(), FaultLines(first.run.output)) << name << " logs a fault\n"
                                                                        << first.run.output;

    for (size_t i = 0; i < std::max(log.size(), expected.size()); ++i)
    {
        const std::string want = i < expected.size() ? expected[i] : "(end of the log)";
        const std::string got = i < log.size() ? log[i] : "(end of the log)";
        if (want != got)
        {
            ADD_FAILURE() << name << ".log line " << i + 1 << ": expected \"" << want << "\", printed \""
                          << got << "\"\n"
                          << first.run.output;
            break;
        }
    }
    EXPECT_EQ(ScriptOutput(first.run.output), ScriptOutput(game_test::WithoutDrawTrace(second.run.output)));
    EXPECT_FALSE(first.screenshot.empty());
    EXPECT_TRUE(first.screenshot == second.screenshot) << "the final screenshots differ";
    EXPECT_EQ(first.home.size(), second.home.size());
    for (const auto& file : first.home)
    {
        auto other = second.home.find(file.first);
        ASSERT_NE(second.home.end(), other) << file.first;
        EXPECT_TRUE(file.second == other->second) << file.first << " differs between the two runs";
    }
    EXPECT_EQ(log, GameLog(es2.run.output)) << game_test::WithoutDrawTrace(es2.run.output);
    for (const ReadsTheReplaysRun& reads : kChecksOnReplayRuns)
        if (name == reads.replay)
        {
            SCOPED_TRACE(name + "'s run on OpenGL ES " + reads.gles);
            reads.check(std::string(reads.gles) == "2" ? es2 : second);
        }
}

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
        timing.seconds = std::atof(dt);
        const Replayed played =
            Replay(name, "3", name + "-dt" + dt, false, {"--screen", "375x667@1"}, timing);
        const std::string output = played.run.output;
        ASSERT_EQ(0, played.run.status) << output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(output)) << output;
        EXPECT_TRUE(EntersFirst(output, wanted)) << ::testing::PrintToString(StatesOf(output)) << "\n"
                                                 << output;
        EXPECT_EQ(std::vector<std::string>(), MessagesAfterTheTutorial(output)) << output;
    }
}

// A replay's input at frame times shorter than the recorded 1/60 s, or unpaced: `fixedDt` empty plays
// `--frames` alone, frames following the clock as fast as the machine draws them.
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
// vary, and the run may end at the crate before the recorded one: there the distance is held within
// half. The tutorial is not played unpaced here: on a loaded machine a step it sends the rider back to
// can outlast the recorded input; the run following the clock below plays it to its end. (The rider moved
// only in frames with a physics step: at 1/144 a run took 2.5 times as long, and the tutorial's never reached
// its end.) Each stops once its results are printed.
TEST_P(ReplayOnShortFrames, EndsAsTheRecordedRunDoes)
{
    const ShortFrames row = GetParam();
    const std::string name = row.replay;
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(Recorded(name).output, distance, score, pickups, time)) << name << ".log";
    FrameTiming timing;
    timing.fixedDt = row.fixedDt;
    // Unpaced frames are a few milliseconds here: the bound leaves room for a machine twice as fast.
    timing.seconds = timing.fixedDt.empty() ? 1 / 480.0 : std::atof(row.fixedDt);
    const std::string tag =
        name + "-short" + (timing.fixedDt.empty() ? std::string("-unpaced") : timing.fixedDt);
    const std::string home = m_Folder + "/" + tag;
    ASSERT_EQ(0, system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str()));
    std::string error;
    if (!ProfileOf(name).empty())
    {
        ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device",
                                           ProfileOf(name), error))
            << error;
    }
    const std::string input = home + "-input.txt";
    ASSERT_TRUE(WriteInputFor(name, timing, input)) << input;
    const int frames = timing.FrameOf(std::atoi(FramesOf(name).c_str()) + 60);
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
    EXPECT_NEAR(distance, playedDistance, (timing.fixedDt.empty() ? 0.5 : 0.10) * distance) << output;
    EXPECT_NEAR(score, playedScore, 0.15 * score) << output;
    EXPECT_NEAR(time, playedTime, 1) << output;
}

INSTANTIATE_TEST_SUITE_P(GameReplays, ReplayOnShortFrames,
                         ::testing::Values(ShortFrames{"first-run", "0.0041667"},
                                           ShortFrames{"first-run", "0.0069444"},
                                           ShortFrames{"first-run", "0.0083333"},
                                           ShortFrames{"first-run", ""}, ShortFrames{"tutorial", "0.0041667"},
                                           ShortFrames{"tutorial", "0.0069444"},
                                           ShortFrames{"tutorial", "0.0083333"}),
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
            EXPECT_EQ(0, system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str()));
            std::string error;
            if (!ProfileOf(name).empty())
            {
                EXPECT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device",
                                                   ProfileOf(name), error))
                    << error;
            }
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

INSTANTIATE_TEST_SUITE_P(GameReplays, EachReplay, ::testing::ValuesIn(ReplayNames()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The long run clears the start pit and rides on over ground generated past the start ground (162
// units from the origin, the rider starting at 25) until it runs into a crate the spawner placed there:
// the crate's hit sound comes before the run's end, and the distance reaches past the start ground.
TEST_F(GameReplay, TheLongRunRidesOverGeneratedGroundIntoACrate)
{
    const ChildRun played = Recorded("long-run");
    ASSERT_EQ(0, played.status) << "no expected log";
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(played.output, distance, score, pickups, time)) << played.output;
    EXPECT_GT(distance, 162 - 25) << "the run ends beyond the start ground";
    const std::vector<std::string> log = GameLog(played.output);
    const auto hit =
        std::find_if(log.begin(), log.end(),
                     [](const std::string& line) { return StartsWith(line, "Sound Hit clip Hit frame "); });
    const auto over = std::find(log.begin(), log.end(), std::string("GameState RunOver"));
    ASSERT_NE(log.end(), hit) << played.output;
    EXPECT_TRUE(over != log.end() && hit < over) << "the crate is hit while the run goes on";
    EXPECT_EQ(pickups,
              std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return StartsWith(line, "Sound Pickup "); }))
        << "the coins on the generated ground count";
}

// The first sound of the log whose line starts with `prefix` at or after frame `from`: its index in the
// log and its frame; -1 for both when there is none.
std::pair<int, int> SoundAt(const std::vector<std::string>& log, const std::string& prefix, int from = 0)
{
    for (size_t i = 0; i < log.size(); ++i)
    {
        const size_t at = log[i].rfind(" frame ");
        if (!StartsWith(log[i], prefix.c_str()) || at == std::string::npos)
            continue;
        const int frame = std::atoi(log[i].c_str() + at + 7);
        if (frame >= from)
            return {int(i), frame};
    }
    return {-1, -1};
}

// The frame of an event in a replay's expected log (the first line starting with `prefix` at or
// after frame `from`): the frames a check pictures are counted from it.
int Logged(const std::string& replay, const std::string& prefix, int from = 0)
{
    const int frame = game_test::ReplayLogFrame(VELTO_GAME_PROTO_DIR, replay, prefix, from);
    EXPECT_GT(frame, 0) << "no \"" << prefix << "\" in " << replay << ".log";
    return frame;
}

// With a seeded shield the rider crosses the generated ground, chased: the pursuer waits on its
// starting ground with the start sound, runs after the rider with its footsteps and bites. Past the
// pursuit's length the director forces a pit ahead; the pursuer stops short of it with the end sound,
// and the rider hits the pit's far wall, whose floor trigger hands it to the shield, which carries it
// on. All of it while the run goes on.
TEST_F(GameReplay, AShieldCarriesTheRiderOverAGeneratedPitAndThePursuerChasesIt)
{
    const ChildRun played = Recorded("pit-and-pursuit");
    ASSERT_EQ(0, played.status) << "no expected log";
    const std::vector<std::string> log = GameLog(played.output);
    const int over = int(std::find(log.begin(), log.end(), std::string("GameState RunOver")) - log.begin());
    ASSERT_LT(over, int(log.size())) << played.output;
    const std::pair<int, int> start = SoundAt(log, "Sound pursuit_start ");
    const std::pair<int, int> step = SoundAt(log, "Sound pursuer_step ", start.second);
    const std::pair<int, int> bite = SoundAt(log, "Sound pursuer_bite ", start.second);
    const std::pair<int, int> end = SoundAt(log, "Sound pursuit_end ", bite.second);
    // The start pit is cleared: the only wall hit is the forced pit's.
    const std::pair<int, int> wall = SoundAt(log, "Sound impact ", end.second);
    const std::pair<int, int> saved = SoundAt(log, "Sound player_respawn clip ", wall.second);
    ASSERT_NE(-1, start.first) << played.output;
    EXPECT_TRUE(start.first < step.first && step.first < bite.first && bite.first < end.first &&
                end.first < over)
        << "the pursuit begins, runs, bites and ends during the run";
    EXPECT_EQ(wall.first, SoundAt(log, "Sound impact ").first) << "no pit met before";
    EXPECT_TRUE(end.first < wall.first && wall.first < saved.first && saved.first < over)
        << "the pit's trigger, the shield's respawn";
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(played.output, distance, score, pickups, time)) << played.output;
    EXPECT_GT(distance, 618 - 25) << "the run goes on past the pit";
}

// A flip landed just before a crate: the boost lights the rider's flash, and the flashing rider runs
// through the crate, which breaks with its sound while the run goes on (the crash comes at the next one).
TEST_F(GameReplay, AFlashingRiderBreaksTheCrateItRunsInto)
{
    const ChildRun played = Recorded("crate-break");
    ASSERT_EQ(0, played.status) << "no expected log";
    const std::vector<std::string> log = GameLog(played.output);
    const int over = int(std::find(log.begin(), log.end(), std::string("GameState RunOver")) - log.begin());
    // The boosts of the start's flips come before frame 700; this one is the flip before the crate.
    const std::pair<int, int> boost = SoundAt(log, "Sound boost_a ", 700);
    const std::pair<int, int> broken = SoundAt(log, "Sound Break clip Break ", boost.second);
    ASSERT_NE(-1, boost.first) << played.output;
    ASSERT_NE(-1, broken.first) << played.output;
    EXPECT_LT(broken.first, over) << "the crate breaks during the run";
    EXPECT_LE(broken.second - boost.second, 48) << "within the shortest flash, 0.8 s";
    const std::pair<int, int> hit = SoundAt(log, "Sound Hit ", boost.second);
    EXPECT_TRUE(hit.first == -1 || hit.first > broken.first) << "no crash into it first";
}

namespace
{
// The pursuer drawn from its sheet: not there before its starting ground is reached (its start
// sound), then standing on that ground ahead of the rider (the right of the screen) when it shows
// itself, and in its run cycle as it catches the rider up from behind after its first bite (the
// left of the screen).
// Pictured on both levels in the frame-exact check's runs.
std::vector<int> PursuerFrames()
{
    const int start = Logged("pit-and-pursuit", "Sound pursuit_start ");
    return {start - 10, start + 83, Logged("pit-and-pursuit", "Sound pursuer_bite ", start) + 177};
}

void ExpectThePursuerShowsItsSheetsFramesStandingAheadThenRunning(const Replayed& run)
{
    const std::vector<int> frames = PursuerFrames();
    const Picture before = PictureAt(run, frames[0]), standing = PictureAt(run, frames[1]),
                  running = PictureAt(run, frames[2]);
    EXPECT_EQ(0u, before.Shows("Pursuer/")) << "before it is placed";
    EXPECT_GE(standing.Shows("Pursuer/Stand", 450, 650, 750, 1000), 1u)
        << "standing ahead: " << game_test::Describe(standing.draws, "Pursuer/");
    EXPECT_GE(running.Shows("Pursuer/Run_", 0, 600, 375, 1000), 1u) << "running up from behind";
    EXPECT_EQ(0u, running.Shows("Pursuer/Stand")) << "no standing frame while it runs";
}

// The pursuer's indicator, the pool's popup: none before the pursuit starts (its start sound); then
// its light box at the screen's left, where the pursuer comes from, with the warning; once the
// pursuer chases from behind (its first step), the gap in whole units, counted again every half
// second; faded out while the pursuer is in view, just before its first bite.
// Pictured on OpenGL ES 3 in the frame-exact check's second run.
std::vector<int> IndicatorFrames()
{
    const int start = Logged("pit-and-pursuit", "Sound pursuit_start ");
    const int step = Logged("pit-and-pursuit", "Sound pursuer_step ", start);
    const int bite = Logged("pit-and-pursuit", "Sound pursuer_bite ", start);
    return {start - 10, start + 73, step + 21, bite - 33, bite + 107};
}

void ExpectThePursuersIndicatorWarnsThenShowsTheGap(const Replayed& run)
{
    const std::vector<int> frames = IndicatorFrames();
    const int before = frames[0], warned = frames[1], gapped = frames[2], inView = frames[3],
              counted = frames[4];
    const std::string box = "UIAtlas/PopupBox";
    const uint32_t ink = 0x1A2959;
    // The box and its text at the screen's left, about its middle.
    const uint32_t x0 = 0, y0 = 540, x1 = 450, y1 = 780;
    std::map<int, Picture> shots;
    for (int frame : frames)
        shots[frame] = PictureAt(run, frame);
    const std::string output = game_test::WithoutDrawTrace(run.run.output);
    EXPECT_EQ(std::vector<std::string>(), FaultLines(output)) << output;
    EXPECT_EQ(0u, shots[before].Shows(box)) << "no indicator before the pursuit";
    EXPECT_EQ(0u, shots[inView].Shows(box)) << "faded while the pursuer is in view";
    for (int frames : {warned, gapped, counted})
    {
        EXPECT_GE(shots[frames].Shows(box, x0, y0, x1, y1), 1u) << "the box at frame " << frames;
        EXPECT_EQ(shots[frames].Shows(box), shots[frames].Shows(box, x0, y0, x1, y1)) << frames;
    }
    const size_t warning = shots[warned].Near(ink, x0, y0, x1, y1);
    const size_t gapA = shots[gapped].Near(ink, x0, y0, x1, y1),
                 gapB = shots[counted].Near(ink, x0, y0, x1, y1);
    EXPECT_GE(warning, 1000u) << "the warning's words";
    EXPECT_GE(gapA, 150u);
    EXPECT_GE(gapB, 150u);
    EXPECT_LT(2 * gapA, warning) << "a short number in place of the warning";
    EXPECT_LT(2 * gapB, warning);
    // The text sits in its box once the box has shrunk round the shorter text: no ink above the box's
    // top row.
    for (int frames : {gapped, counted})
    {
        float top = float(y1);
        for (const TracedDraw& draw : shots[frames].draws)
            if (game_test::IsCell(draw, box) && draw.Visible() && draw.CentreX() < x1)
                top = std::min(top, draw.y);
        ASSERT_LT(top, float(y1)) << frames;
        EXPECT_EQ(0u, shots[frames].Near(ink, x0, y0, x1, uint32_t(std::max(float(y0), top))))
            << "the text above its box at frame " << frames;
    }
    // The two gaps are different numbers: their ink lies apart.
    size_t apart = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            apart +=
                shots[gapped].Near(ink, x, y, x + 1, y + 1) != shots[counted].Near(ink, x, y, x + 1, y + 1);
    EXPECT_GE(apart, 60u) << "the gap's text is counted again";
}

// The creatures' replay rides onto the ground where the spawner places critters and perchers: a
// critter lying on the flat just past x 316 wakes as it comes into view and looks round as the rider passes,
// and a percher on the ground near x 332 sits on the right of the view (flapping now and then), then
// flies up and off as the rider nears it. The critter's notice sound comes before the percher's flee
// sound. Pictured on both levels in the frame-exact check's runs.
std::vector<int> CreatureFrames()
{
    return {Logged("creatures", "Sound critter_notice ") + 23, Logged("creatures", "Sound percher_flee ") - 5,
            Logged("creatures", "Sound percher_flee ") + 15};
}

void ExpectTheCreaturesReplayShowsAWokenCritterAndAPercherThatFliesOff(const Replayed& run)
{
    // Where the percher shows: the mean centre (rows from the top) of its sheet's quads on screen.
    struct Seen
    {
        size_t quads = 0;
        double row = 0, column = 0;
    };
    auto percherIn = [&](const Picture& picture)
    {
        Seen seen;
        for (const TracedDraw& draw : picture.draws)
            if (game_test::IsCell(draw, "Percher/") && draw.Visible() && draw.CentreX() >= 0 &&
                draw.CentreX() < 750 && draw.CentreY() >= 0 && draw.CentreY() < 1334)
            {
                ++seen.quads;
                seen.row += draw.CentreY();
                seen.column += draw.CentreX();
            }
        if (seen.quads > 0)
        {
            seen.row /= double(seen.quads);
            seen.column /= double(seen.quads);
        }
        return seen;
    };
    // The frames counted from the critter's notice and the percher's flee sounds.
    const std::vector<int> frames = CreatureFrames();
    const int woken = frames[0], perched = frames[1], flown = frames[2];
    {
        std::map<int, Picture> shots;
        for (int frame : frames)
            shots[frame] = PictureAt(run, frame);
        const std::string lastOutput = game_test::WithoutDrawTrace(run.run.output);
        EXPECT_EQ(std::vector<std::string>(), FaultLines(lastOutput));
        // Past the notice the critter, woken by the sight of the rider, looks round beside it before it
        // walks off; no other frame of its sheet shows.
        EXPECT_GE(shots[woken].Shows("Critter/LookAround"), 1u) << "the critter's looking round frame";
        EXPECT_EQ(shots[woken].Shows("Critter/"), shots[woken].Shows("Critter/LookAround"));
        // Just before the flee the percher sits on the right of the view; after it, it has flown well up.
        const Seen sitting = percherIn(shots[perched]), flying = percherIn(shots[flown]);
        EXPECT_GE(sitting.quads, 1u) << "the percher sitting";
        EXPECT_GT(sitting.column, 375.0);
        EXPECT_GE(flying.quads, 1u) << "the percher flying";
        EXPECT_LT(flying.row, sitting.row - 100) << "the percher has flown up";

        const std::vector<std::string> log = GameLog(lastOutput);
        const auto notice =
            std::find_if(log.begin(), log.end(),
                         [](const std::string& line) { return StartsWith(line, "Sound critter_notice "); });
        const auto flee =
            std::find_if(log.begin(), log.end(),
                         [](const std::string& line) { return StartsWith(line, "Sound percher_flee "); });
        ASSERT_NE(log.end(), notice) << lastOutput;
        ASSERT_NE(log.end(), flee) << lastOutput;
        EXPECT_LT(notice, flee);
    }
}

// The chased run's rider drops into the pit at x 605.9 to 617.9 (frame 2699): the ground beyond it
// ends in a wall that shows earth from under its grass down out of view. Folded onto one plane, that
// edge showed the strip's texture over and over, a band of grass across the earth.
void ExpectAPitShowsItsWallInEarthUnderTheGrass(const Replayed& run)
{
    const Picture shot = PictureAt(run, 2699);
    bool ground = false;
    for (const TracedDraw& draw : shot.draws)
        ground |= draw.object.rfind("Ground top ", 0) == 0 && draw.texture == "Ground";
    EXPECT_TRUE(ground) << "the ground's chunks are drawn from the ground sheet";
    ASSERT_EQ(750u, shot.width);
    const auto at = [&](int x, int y) { return &shot.pixels[(size_t(y) * shot.width + size_t(x)) * 4]; };
    const auto isGrass = [&](int x, int y)
    { return at(x, y)[1] > at(x, y)[0] + 40 && at(x, y)[1] > at(x, y)[2] + 20; };
    const auto isEarth = [&](int x, int y)
    { return at(x, y)[0] > at(x, y)[2] + 30 && at(x, y)[0] >= at(x, y)[1]; };
    // Down the middle of the wall, below the grass along its top.
    int top = 300;
    while (top < 1334 && !isGrass(450, top))
        ++top;
    ASSERT_LT(top, 700) << "the grass along the wall's top";
    while (top < 1334 && isGrass(450, top))
        ++top;
    int grass = 0, earth = 0;
    for (int y = top; y < 1334; ++y)
    {
        grass += isGrass(450, y);
        earth += isEarth(450, y);
    }
    EXPECT_EQ(0, grass) << "grass under the wall's top (rows " << top << " down)";
    EXPECT_GE(earth * 10, (1334 - top) * 7) << "earth down the wall";
}

// The chased run passes a perch post at about x 330 on rising ground (frame 1530): the fence
// sections either side of it climb with the ground, and at frame 1560 the sign at its right end
// stands on the ground there, higher than the post's foot.
void ExpectAPerchPostsFenceFollowsTheGroundAndItsSignStandsOnIt(const Replayed& run)
{
    // The object's draws with a screen rectangle, in drawing order.
    const auto named = [](const std::vector<TracedDraw>& draws, const std::string& object)
    {
        std::vector<const TracedDraw*> found;
        for (const TracedDraw& draw : draws)
            if (draw.object == object && draw.width > 0)
                found.push_back(&draw);
        return found;
    };
    std::map<int, std::vector<TracedDraw>> frames = game_test::DrawsByFrame(run.run.output);
    const std::vector<const TracedDraw*> climbing = named(frames[1530], "Fence Sections");
    ASSERT_EQ(6u, climbing.size()) << "three sections either side of the post";
    for (const TracedDraw* section : climbing)
        EXPECT_EQ("Props/Fence", section->cell);
    // Rows from the top: the right-hand sections' feet rise one after the other, sheared to the slope.
    for (size_t i = 4; i < 6; ++i)
    {
        EXPECT_LT(climbing[i]->y + climbing[i]->height, climbing[i - 1]->y + climbing[i - 1]->height - 30)
            << "section " << i << " stands higher than section " << i - 1;
        EXPECT_GT(climbing[i]->height, climbing[i]->width + 20)
            << "section " << i << " leans with the ground";
    }

    const std::vector<const TracedDraw*> sign = named(frames[1560], "Fence Sign");
    const std::vector<const TracedDraw*> sections = named(frames[1560], "Fence Sections");
    ASSERT_EQ(1u, sign.size());
    ASSERT_EQ(6u, sections.size());
    EXPECT_EQ("Props/Sign", sign[0]->cell);
    // The last section's right foot (its rectangle's bottom less its lean) and the post's foot (the
    // first right-hand section's left foot), rows from the top; a section's foot is 0.4 units under
    // the sign's, about 44 pixels here.
    const TracedDraw& last = *sections[5];
    const float endFoot = last.y + last.height - (last.height - last.width);
    const float postFoot = sections[3]->y + sections[3]->height;
    const float signFoot = sign[0]->y + sign[0]->height;
    EXPECT_NEAR(endFoot - 44, signFoot, 40) << "the sign stands on the ground at the fence's end";
    EXPECT_LT(signFoot, postFoot - 150) << "not at the post's height";
}
} // namespace

// The run's results are saved: the profile file decodes with protoc and holds the distance, score,
// time and the coins the pickups paid, as the log printed them. A second start in the same sandbox
// goes on from the saved profile: it prints the balance, the bests and the unlock level it loaded,
// and its own save keeps them and adds its coins. Between the two starts the sandbox's profile is given more
// currency and a later unlock level, as a player who had bought and unlocked would have.
TEST_F(GameReplay, TheSavedProfileHoldsTheRunAndASecondStartContinuesFromIt)
{
    // Only the log and the saved files are read: the half-size screen of the same points.
    const Replayed first = Replay("first-run", "3", "profile", false, {"--screen", "375x667@1"});
    ASSERT_EQ(0, first.run.status) << first.run.output;
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(first.run.output, distance, score, pickups, time)) << first.run.output;
    EXPECT_GT(distance, 0);
    EXPECT_GT(pickups, 0) << "the run collects pickups";
    const std::vector<std::string> log = GameLog(first.run.output);
    EXPECT_EQ(pickups,
              std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return StartsWith(line, "Sound Pickup "); }))
        << "one pickup sound for each pickup counted";
    ASSERT_EQ(1u, first.home.size()) << "one profile file in Documents";
    const std::string name = first.home.begin()->first;
    const std::string file = m_Folder + "/profile/Documents" + name;
    std::map<std::string, std::string> saved = DecodeProfile(file);
    EXPECT_EQ("\"replay-device\"", saved["DeviceId"]);
    EXPECT_EQ(std::to_string(distance), saved["Stat15"]) << "best distance";
    EXPECT_EQ(std::to_string(distance), saved["Stat16"]) << "total distance";
    EXPECT_EQ(std::to_string(score), saved["BestScore"]);
    EXPECT_EQ(std::to_string(time), saved["Stat35"]) << "run time";
    EXPECT_EQ("1", saved["Stat17"]) << "one good landing with a flip";
    EXPECT_EQ(std::to_string(pickups), saved["Currency"]) << "each coin and gem pays one";
    // A fresh start made its profile at once.
    EXPECT_EQ(1u, test_support::CountOf(first.run.output,
                                        "Profile currency 0 best distance 0 best score 0 unlock level 1"))
        << first.run.output;

    // The saved record again, with a balance and the unlock level raised.
    const int currency = std::atoi(saved["Currency"].c_str()) + 1234;
    std::string fields;
    for (const auto& field : saved)
        if (field.first != "DeviceId" && field.first != "DeviceModel" && field.first != "Currency" &&
            field.first != "Progress" && !field.first.empty() &&
            !std::isdigit(static_cast<unsigned char>(field.first[0])))
            fields += field.first + ": " + field.second + "\n";
    fields += "Currency: " + std::to_string(currency) + "\nProgress: 3\n";
    const std::string model = name.substr(1, name.rfind('_') - 1);
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(m_Folder + "/profile", VELTO_GAME_PROTO_DIR, model, "replay-device",
                                       fields, error))
        << error;
    ASSERT_EQ(currency, std::atoi(DecodeProfile(file)["Currency"].c_str()));

    // The same run again starts from it, adds to the totals and keeps the bests, the balance and the
    // unlock level.
    const Replayed second = Replay("first-run", "3", "profile", true, {"--screen", "375x667@1"});
    ASSERT_EQ(0, second.run.status) << second.run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(second.run.output)) << second.run.output;
    const std::string loaded = "Profile currency " + std::to_string(currency) + " best distance " +
                               std::to_string(distance) + " best score " + std::to_string(score) +
                               " unlock level 4";
    EXPECT_EQ(1u, test_support::CountOf(second.run.output, loaded)) << second.run.output;
    ASSERT_EQ(1u, second.home.size());
    saved = DecodeProfile(file);
    EXPECT_EQ(std::to_string(currency + pickups), saved["Currency"]) << "the second run's coins added";
    EXPECT_EQ("3", saved["Progress"]);
    EXPECT_EQ(std::to_string(distance), saved["Stat15"]);
    EXPECT_EQ(std::to_string(2 * distance), saved["Stat16"]);
    EXPECT_EQ(std::to_string(score), saved["BestScore"]);
    EXPECT_EQ(std::to_string(2 * time), saved["Stat35"]);
    EXPECT_EQ("2", saved["Stat17"]);
}

namespace
{
// The frame of the first sound of `id` after the line `after` in the run's log; 0 when there is none.
int SoundFrameAfter(const std::string& output, const std::string& after, const std::string& id)
{
    bool seen = false;
    for (const std::string& line : GameLog(output))
    {
        seen = seen || line == after;
        int frame = 0;
        char got[64] = {0};
        if (seen && std::sscanf(line.c_str(), "Sound %63s clip %*s frame %d", got, &frame) == 2 && id == got)
            return frame;
    }
    return 0;
}
} // namespace

namespace
{
// The lines of a run's log before the first line starting with `until`.
std::vector<std::string> LogBefore(const std::string& output, const char* until)
{
    std::vector<std::string> before;
    for (const std::string& line : GameLog(output))
    {
        if (StartsWith(line, until))
            break;
        before.push_back(line);
    }
    return before;
}

// Whether the run was over only after its crash landing, not at the pit's impact.
bool SavedAtThePit(const std::string& output)
{
    const std::vector<std::string> log = GameLog(output);
    auto impact = std::find_if(log.begin(), log.end(),
                               [](const std::string& line) { return StartsWith(line, "Sound impact "); });
    auto over = std::find(log.begin(), log.end(), "GameState RunOver");
    auto landing =
        std::find_if(log.begin(), log.end(),
                     [](const std::string& line) { return StartsWith(line, "Sound crash_landing "); });
    return impact != log.end() && over != log.end() && landing != log.end() && impact < over &&
           over < landing;
}
} // namespace

// The shield bought in the shop is paid and saved at once, and the run's pit does not end the run. A
// second start in the same sandbox finds it owned: its price no longer buys, and the next run is
// saved at the pit again.
TEST_F(GameReplay, AShieldBoughtInTheShopIsSavedAtOnceAndKeptForTheNextStart)
{
    // Only the log and the saved files are read: the half-size screen of the same points.
    const Replayed bought = Replay("shield-respawn", "3", "shield", false, {"--screen", "375x667@1"});
    ASSERT_EQ(0, bought.run.status) << bought.run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(bought.run.output)) << bought.run.output;
    std::vector<std::string> menu = LogBefore(bought.run.output, "GameState Playing");
    EXPECT_EQ(1, std::count_if(menu.begin(), menu.end(),
                               [](const std::string& line) { return StartsWith(line, "Sound Buy "); }))
        << "one purchase in the shop\n"
        << bought.run.output;
    EXPECT_TRUE(SavedAtThePit(bought.run.output)) << bought.run.output;
    ASSERT_EQ(1u, bought.home.size());
    const std::string file = m_Folder + "/shield/Documents" + bought.home.begin()->first;
    std::map<std::string, std::string> saved = DecodeProfile(file);
    EXPECT_EQ("1", saved["Stat10"]) << "the shield is owned";
    EXPECT_EQ("1", saved["Stat67"]) << "one fall into a pit";
    const std::string currency = saved["Currency"];
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(bought.run.output, distance, score, pickups, time)) << bought.run.output;
    EXPECT_EQ(std::to_string(940 + pickups), currency) << "1000 coins less the shield's 60, and the run's";

    const Replayed again = Replay("shield-respawn", "3", "shield", true, {"--screen", "375x667@1"});
    ASSERT_EQ(0, again.run.status) << again.run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(again.run.output)) << again.run.output;
    EXPECT_EQ(1u, test_support::CountOf(again.run.output, "Profile currency " + currency + " "))
        << again.run.output;
    menu = LogBefore(again.run.output, "GameState Playing");
    EXPECT_EQ(0, std::count_if(menu.begin(), menu.end(),
                               [](const std::string& line) { return StartsWith(line, "Sound Buy "); }))
        << "an owned shield is not bought again\n"
        << again.run.output;
    EXPECT_TRUE(SavedAtThePit(again.run.output)) << again.run.output;
    saved = DecodeProfile(file);
    EXPECT_EQ("1", saved["Stat10"]);
    ASSERT_TRUE(RunResults(again.run.output, distance, score, pickups, time)) << again.run.output;
    EXPECT_EQ(std::to_string(std::atoi(currency.c_str()) + pickups), saved["Currency"]);
    EXPECT_EQ("2", saved["Stat67"]);
}

// The magnet bought in the shop comes on with the run and pulls the coins in: the first run's
// input, played with the magnet owned, collects more pickups than without it, and sooner.
TEST_F(GameReplay, AnOwnedMagnetDrawsTheCoinsIn)
{
    const auto play = [&](const std::string& fields, const std::string& tag)
    {
        const std::string home = m_Folder + "/" + tag;
        EXPECT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
        std::string error;
        EXPECT_TRUE(
            game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device", fields, error))
            << error;
        return test_support::RunChild({m_Player, "--frames", "600", "--fixed-dt", "0.0166667", "--input",
                                       std::string(kReplays) + "/first-run.txt", "--home", home,
                                       "--device-id", "replay-device", "--screen", "375x667@1"});
    };
    const auto firstPickup = [](const std::string& output)
    {
        for (const std::string& line : GameLog(output))
            if (StartsWith(line, "Sound Pickup clip Pickup frame "))
                return std::atoi(line.c_str() + 31);
        return 0;
    };
    const ChildRun plain = play("Stat49: 1", "no-magnet");
    const ChildRun pulled = play("Stat49: 1\nStat09: 1", "magnet");
    ASSERT_EQ(0, plain.status) << plain.output;
    ASSERT_EQ(0, pulled.status) << pulled.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(pulled.output)) << pulled.output;
    int distance = 0, score = 0, without = 0, with = 0, time = 0;
    ASSERT_TRUE(RunResults(plain.output, distance, score, without, time)) << plain.output;
    ASSERT_TRUE(RunResults(pulled.output, distance, score, with, time)) << pulled.output;
    EXPECT_GT(with, without) << pulled.output;
    EXPECT_GT(firstPickup(plain.output), 0) << plain.output;
    EXPECT_LT(firstPickup(pulled.output), firstPickup(plain.output)) << pulled.output;
}

namespace
{
// The results screen's menu button lies inside the 750 x 1334 screen: the draw trace places the
// interface sheet's pressed button (its face) wholly on screen, clear of the bottom edge (where it
// once stood, two pixels above it, its lower rim was cut off), with its label on it. Read from the
// first-run replay's traced run in the frame-exact check.
void ExpectTheResultsMenuButtonLiesInsideTheScreen(const Replayed& replayed)
{
    const std::string output = game_test::WithoutDrawTrace(replayed.run.output);
    ASSERT_NE(std::string::npos, output.find("GameState Results")) << output;
    const std::vector<TracedDraw> draws = game_test::LastFrameDraws(replayed.run.output);
    const TracedDraw* face = game_test::FindCell(draws, "UIAtlas/ButtonPressed");
    ASSERT_NE(nullptr, face) << game_test::Describe(draws, "UIAtlas/ButtonPressed");
    EXPECT_GE(face->height, 80.0f) << game_test::Describe(draws, "UIAtlas/ButtonPressed");
    EXPECT_GE(face->y, 0.0f);
    EXPECT_LE(face->y + face->height, 1334.0f - 24) << game_test::Describe(draws, "UIAtlas/ButtonPressed");
    // Its white label stands on the face, none of it above or below.
    Picture results;
    ASSERT_TRUE(
        test_support::ReadPng(replayed.screenshotPath, results.width, results.height, results.pixels));
    const uint32_t left = uint32_t(face->x), right = uint32_t(face->x + face->width);
    const uint32_t top = uint32_t(face->y), bottom = uint32_t(face->y + face->height);
    EXPECT_GE(results.Near(0xFFFFFF, left, top, right, bottom), 80u) << "the label on the face";
    EXPECT_EQ(0u, results.Near(0xFFFFFF, left, bottom, right, results.height)) << "the label below the face";
}
} // namespace

// The shop's prompt in the Player: an offer dearer than the coins does not ask, no buys nothing, yes
// buys the magnet and saves it at once (the run never starts).
TEST_F(GameReplay, TheShopsPromptBuysOnYesOnlyAndNeverBeyondTheCoins)
{
    const std::string home = m_Folder + "/shop-answers";
    ASSERT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, "iPhone7,2", "replay-device",
                                       "Currency: 40", error))
        << error;
    const ChildRun run =
        test_support::RunChild({m_Player, "--frames", "260", "--fixed-dt", "0.0166667", "--input",
                                VELTO_GAME_PROTO_DIR "/input/shop-answers.txt", "--home", home, "--device-id",
                                "replay-device", "--screen", "375x667@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    const std::vector<std::string> log = GameLog(run.output);
    std::vector<std::string> buys;
    for (const std::string& line : log)
        if (StartsWith(line, "Sound Buy "))
            buys.push_back(line);
    // The yes at frame 225 pays at once; a question still open at frame 185 would have bought then.
    EXPECT_EQ(std::vector<std::string>{"Sound Buy clip Buy frame 227"}, buys) << run.output;
    std::map<std::string, std::string> files;
    ReadTree(home + "/Documents", "", files);
    ASSERT_EQ(1u, files.size());
    std::map<std::string, std::string> saved = DecodeProfile(home + "/Documents" + files.begin()->first);
    EXPECT_EQ("25", saved["Currency"]);
    EXPECT_EQ("1", saved["Stat09"]) << "the magnet at its first level";
    EXPECT_EQ(0u, saved.count("Stat10")) << "the shield is not";
}

// The results screen's menu button reloads the level back into the menu, not into the fly-in. The
// first time it asks for Game Center, and the accept tap is saved in the profile (Stat49 = 1); a
// sandbox seeded with that answer reloads at the button's tap, without the question.
TEST_F(GameReplay, TheMenuButtonReloadsIntoTheMenuAskingForGameCenterOnlyWithoutAnAnswer)
{
    const std::vector<std::string> states = {"GameState Intro",   "GameState Menu",    "GameState Playing",
                                             "GameState RunOver", "GameState Results", "GameState Menu",
                                             "GameState Playing"};
    // Only the log and the saved files are read: the half-size screen of the same points.
    const Replayed asked = Replay("two-runs", "3", "consent-asked", false, {"--screen", "375x667@1"});
    ASSERT_EQ(0, asked.run.status) << asked.run.output;
    std::vector<std::string> entered;
    for (const std::string& line : GameLog(asked.run.output))
        if (StartsWith(line, "GameState "))
            entered.push_back(line);
    EXPECT_EQ(states, entered) << asked.run.output;
    ASSERT_EQ(1u, asked.home.size());
    const std::string name = asked.home.begin()->first;
    EXPECT_EQ("1", DecodeProfile(m_Folder + "/consent-asked/Documents" + name)["Stat49"]);
    const int askedMenu = SoundFrameAfter(asked.run.output, "GameState Results", "MenuMusic");
    // The accept tap comes at frame 640.
    EXPECT_GT(askedMenu, 640) << asked.run.output;

    const std::string home = m_Folder + "/consent-seeded";
    ASSERT_EQ(0, system(("rm -rf '" + home + "'").c_str()));
    std::string error;
    ASSERT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, name.substr(1, name.rfind('_') - 1),
                                       "replay-device", "Stat49: 1", error))
        << error;
    const Replayed seeded = Replay("two-runs", "3", "consent-seeded", true, {"--screen", "375x667@1"});
    ASSERT_EQ(0, seeded.run.status) << seeded.run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(seeded.run.output)) << seeded.run.output;
    const int seededMenu = SoundFrameAfter(seeded.run.output, "GameState Results", "MenuMusic");
    // The menu button's tap at frame 610 reloads at once: the menu comes back as many frames sooner
    // as the accept tap came after it.
    EXPECT_EQ(askedMenu - 30, seededMenu) << seeded.run.output;
    EXPECT_EQ("1", DecodeProfile(home + "/Documents" + name)["Stat49"]);
}

// While the run over screen waits after a fall into the start pit, the camera stays above the ground:
// it watches the rider fall from the pit's rims and then holds on the rim nearest the fall, the near
// hills' skyline staying out of the view's top quarter (sunk into the pit it would climb to the top),
// the hills' feet reaching below the view, with no band of sky under them, and the ground's line in
// view 10 s on (centred on the pit, the hole filled the view with the hills' flat foot).
TEST_F(GameReplay, WhileTheRunOverScreenWaitsTheCameraStaysAboveTheGround)
{
    const std::string input = m_Folder + "/pit-wait.txt";
    {
        // The first run without its tap on the run over screen's button.
        std::ifstream in(std::string(kReplays) + "/first-run.txt");
        std::ofstream out(input);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("585 ", 0) != 0)
                out << line << "\n";
    }
    const int over = Logged("first-run", "Sound run_over ");
    ASSERT_GT(over, 0);
    const std::vector<int> frames = {over + 30, over + 60, over + 90, over + 150, over + 300, over + 600};
    std::map<int, Picture> shots;
    const ChildRun run = CaptureRun({m_Player, "--fixed-dt", "0.0166667", "--input", input, "--home",
                                     m_Folder + "/pit-wait", "--device-id", "replay-device"},
                                    m_Folder + "/pit-wait", frames, shots);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "GameState RunOver")) << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "GameState Results")) << "the screen waits";
    // The main camera's clear colour, the sky.
    const uint32_t sky = 0x73B2F2;
    for (const auto& [frame, picture] : shots)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(0u, picture.Near(sky, 0, 1294, 750, 1334)) << "sky along the bottom of the view";
        float skyline = 1334;
        for (const TracedDraw& draw : picture.draws)
            if (draw.cell == "Background/NearHills" && draw.Visible())
                skyline = std::min(skyline, draw.y);
        EXPECT_GE(skyline, 1334 * 0.25) << "the near hills' skyline climbs the view";
        const uint32_t hillsFoot = 0x3A7A3A;
        EXPECT_LT(picture.Near(hillsFoot, 0, 667, 750, 1334), 750u * 667 * 2 / 3)
            << "the hills' foot fills the view";
    }
}

// The results' menu button reloads the scenes into the menu without the fly-in; the camera frames the
// start as the first menu did (left where the reloaded scene puts it, it looked into the start pit's
// wall from below the ground).
TEST_F(GameReplay, TheMenuAfterAReloadFramesTheStartAsTheFirstMenuDid)
{
    // The first menu comes as the 1.5 s fly-in ends, the tap on play after 8 frames of it.
    const int first = Logged("two-runs", "Sound IntroMusic ") + 95;
    const int reloaded = Logged("two-runs", "Sound MenuMusic ") + 90;
    ASSERT_TRUE(first > 95 && reloaded > first);
    std::map<int, Picture> shots;
    const ChildRun run =
        CaptureRun({m_Player, "--fixed-dt", "0.0166667", "--input", std::string(kReplays) + "/two-runs.txt",
                    "--home", m_Folder + "/reload-menu", "--device-id", "replay-device"},
                   m_Folder + "/reload-menu", {first, reloaded}, shots);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    ASSERT_EQ(2u, test_support::CountOf(run.output, "GameState Menu\n")) << run.output;
    const Picture& before = shots[first];
    const Picture& after = shots[reloaded];
    ASSERT_TRUE(before.width == after.width && before.height == after.height && before.width == 750);
    auto skyline = [](const Picture& picture)
    {
        float top = 1334;
        for (const TracedDraw& draw : picture.draws)
            if (draw.cell == "Background/NearHills" && draw.Visible())
                top = std::min(top, draw.y);
        return top;
    };
    EXPECT_LT(skyline(before), 1334.0f);
    EXPECT_NEAR(skyline(before), skyline(after), 10.0f) << "the near hills' skyline";
    // The right margin beside the menu's panels shows the same scene.
    size_t apart = 0, pixels = 0;
    for (uint32_t y = 400; y < 1050; ++y)
        for (uint32_t x = 680; x < 750; ++x, ++pixels)
        {
            const uint8_t* a = &before.pixels[(size_t(y) * 750 + x) * 4];
            const uint8_t* b = &after.pixels[(size_t(y) * 750 + x) * 4];
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
            apart += worst > 24;
        }
    EXPECT_LE(apart, pixels / 10) << "of " << pixels << " pixels beside the panels";
}

// While the tutorial respawns the rider from its pit, the screen tint turns the whole view white; the
// play screen's counters stay readable over it, each with a thick dark outline round its white digits.
TEST_F(GameReplay, ThePlayScreensCountersStayReadableOverTheRespawnsWhiteTint)
{
    const int white = Logged("tutorial", "Sound player_respawn ") + 45;
    ASSERT_GT(white, 45);
    // A fresh profile, which meets the tutorial.
    ASSERT_EQ(0, system(("mkdir -p '" + m_Folder + "/respawn-tint'").c_str()));
    std::map<int, Picture> shots;
    const ChildRun run =
        CaptureRun({m_Player, "--fixed-dt", "0.0166667", "--input", std::string(kReplays) + "/tutorial.txt",
                    "--home", m_Folder + "/respawn-tint", "--device-id", "replay-device"},
                   m_Folder + "/respawn-tint", {white}, shots);
    ASSERT_EQ(0, run.status) << run.output;
    const Picture& picture = shots[white];
    EXPECT_GE(picture.Near(0xFFFFFF, 0, 400, 750, 1100), 750u * 700 * 9 / 10) << "the view is white";
    // The score about (375, 60), the distance about (665, 60), the coins about (190, 60).
    const struct
    {
        const char* counter;
        uint32_t x0, x1;
    } counters[] = {{"the score", 300, 450}, {"the distance", 590, 740}, {"the coins", 165, 215}};
    for (const auto& c : counters)
        EXPECT_GE(picture.Dark(c.x0, 20, c.x1, 100), (c.x1 - c.x0) * 6) << c.counter << "'s outline";
}

// The pickup feed's counter hangs under the newest line of its streak at the screen's right: its
// yellow glyphs never cover the lines' translucent white ones, as the flip's line slides in and while
// it stands (the coins score at once, outside the streak).
TEST_F(GameReplay, ThePickupCounterHangsUnderTheNewestFeedLine)
{
    const int flip = Logged("first-run", "Sound Coin ");
    std::map<int, Picture> shots;
    const ChildRun run =
        CaptureRun({m_Player, "--fixed-dt", "0.0166667", "--input", std::string(kReplays) + "/first-run.txt",
                    "--home", m_Folder + "/feed", "--device-id", "replay-device"},
                   m_Folder + "/feed", {flip + 12, flip + 60}, shots);
    ASSERT_EQ(0, run.status) << run.output;
    for (const auto& [frame, picture] : shots)
    {
        std::vector<TracedDraw> counter, lines;
        for (const TracedDraw& draw : picture.draws)
        {
            if (draw.camera != "UI Camera" || !draw.cell.empty() || draw.width <= 0 || draw.x < 375)
                continue;
            if (draw.tint == 0xFFE566CC)
                counter.push_back(draw);
            else if ((draw.tint >> 8) == 0xFFFFFF && draw.Visible() && (draw.tint & 0xFF) < 0xFF)
                lines.push_back(draw);
        }
        ASSERT_FALSE(counter.empty()) << "the counter at frame " << frame;
        ASSERT_FALSE(lines.empty()) << "a feed line at frame " << frame;
        float lowestLine = 0;
        for (const TracedDraw& line : lines)
            lowestLine = std::max(lowestLine, line.y + line.height);
        for (const TracedDraw& glyph : counter)
        {
            for (const TracedDraw& line : lines)
                EXPECT_FALSE(glyph.Overlaps(line.x, line.y, line.x + line.width, line.y + line.height))
                    << "frame " << frame << ": counter glyph at (" << glyph.x << ", " << glyph.y
                    << ") over a line glyph at (" << line.x << ", " << line.y << ")";
            EXPECT_GE(glyph.y, lowestLine - 2) << "frame " << frame << ": the counter hangs under the lines";
            EXPECT_LE(glyph.y, lowestLine + 60) << "frame " << frame << ": the counter stays by the lines";
        }
    }
}

// The screens of the first run on both API levels: the menu over the play scene, the run, and the
// results. The draw trace shows where the layout puts the interface sheet's cells
// (the interface draws 100 pixels a unit, about the screen's centre), and the texts show in their
// colours at their places: the menu's title and statistics, the buttons' labels and the results'
// rows. Each screen shows only in its state.
TEST_F(GameReplay, TheMenuTheRunAndTheResultsShowTheirScreensOnBothApiLevels)
{
    const std::string farHills = "Background/FarHills", nearHills = "Background/NearHills";
    const std::string playButton = "UIAtlas/ButtonGreen", plainButton = "UIAtlas/Button";
    const std::string menuButton = "UIAtlas/ButtonPressed", panel = "UIAtlas/Panel";
    const std::string box = "UIAtlas/PopupBox", badge = "UIAtlas/BadgeGold";
    const std::string rowB = "UIAtlas/RowB", star = "UIAtlas/StarEmpty";
    // The screens' dark text and the buttons' white labels.
    const uint32_t ink = 0x1A2959, white = 0xFFFFFF;
    // In the air after the first jump, and just after the run's end before the continue tap.
    const int riding = Logged("first-run", "Sound ride_jump ") + 76;
    const int ended = Logged("first-run", "Sound run_over ") + 6;
    for (const char* gles : {"2", "3"})
    {
        SCOPED_TRACE(std::string("OpenGL ES ") + gles);
        std::map<int, Picture> shots;
        const ChildRun run = CaptureRun({m_Player, "--fixed-dt", "0.0166667", "--gles", gles, "--input",
                                         std::string(kReplays) + "/first-run.txt", "--home",
                                         m_Folder + "/screens-" + gles, "--device-id", "replay-device"},
                                        m_Folder + "/screen-" + gles, {102, 130, riding, ended, 600}, shots);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        for (const auto& [frames, picture] : shots)
        {
            ASSERT_EQ(750u, picture.width);
            ASSERT_EQ(1334u, picture.height);
            EXPECT_GE(picture.Colours(), 20u) << "not a blank frame at " << frames;
        }
        // The menu (frame 102, before the play button's tap): both hill pieces behind it; the statistics
        // panel about (375, 477), the missions panel about (375, 752), the play button 400 x 140 pixels
        // about (375, 967) and the shop button 300 x 100 about (375, 1167); the title above the panels,
        // the best distance and coins rows, the mission set's title and its three missions, and the
        // buttons' labels.
        const Picture& menu = shots[102];
        EXPECT_GE(menu.Shows(farHills), 1u);
        EXPECT_GE(menu.Shows(nearHills), 1u);
        EXPECT_GE(menu.Shows(panel, 85, 347, 665, 607), 1u);
        EXPECT_GE(menu.Shows(playButton, 175, 897, 575, 1037), 1u);
        EXPECT_EQ(0u, menu.Shows(playButton, 0, 0, 750, 880));
        EXPECT_GE(menu.Shows(plainButton, 225, 1117, 525, 1217), 1u);
        EXPECT_GE(menu.Near(ink, 40, 130, 710, 260), 300u) << "the title";
        EXPECT_GE(menu.Near(ink, 120, 420, 375, 495), 100u) << "the best distance's name";
        EXPECT_GE(menu.Near(ink, 375, 420, 630, 495), 50u) << "the best distance";
        EXPECT_GE(menu.Near(ink, 120, 510, 375, 590), 100u) << "the coins' name";
        EXPECT_GE(menu.Near(ink, 375, 510, 630, 590), 30u) << "the coins";
        EXPECT_GE(menu.Shows(rowB, 85, 627, 665, 877), 1u);
        EXPECT_GE(menu.Near(ink, 120, 665, 380, 710), 150u) << "the mission set's title";
        for (int y : {731, 771, 811})
            EXPECT_GE(menu.Near(ink, 120, uint32_t(y - 18), 400, uint32_t(y + 18)), 100u)
                << "the mission at " << y;
        EXPECT_GE(menu.Near(white, 190, 920, 560, 1015), 200u) << "the play button's label";
        EXPECT_GE(menu.Near(white, 240, 1130, 510, 1205), 100u) << "the shop button's label";
        EXPECT_EQ(0u, menu.Shows(box) + menu.Shows(menuButton))
            << "the run over and results screens are hidden";
        // Below the menu's buttons the start ground fills the screen's width: no sky beside its edge.
        size_t sky = 0;
        for (uint32_t y = 1250; y < menu.height; ++y)
            for (uint32_t x = 0; x < menu.width; ++x)
            {
                const uint8_t* p = &menu.pixels[(size_t(y) * menu.width + x) * 4];
                sky += p[2] > p[0] + 60 && p[2] > p[1] + 20;
            }
        EXPECT_EQ(0u, sky) << "sky below the menu";
        // The run's start (frame 130): the menu has gone with the tap on its play button.
        const Picture& start = shots[130];
        EXPECT_EQ(0u, start.Shows(panel) + start.Shows(playButton) + start.Shows(plainButton));
        EXPECT_EQ(0u, start.Near(ink, 40, 130, 710, 260)) << "the title has gone with the menu";
        EXPECT_GE(std::count_if(start.draws.begin(), start.draws.end(),
                                [](const TracedDraw& draw) {
                                    return draw.object.rfind("Ground top ", 0) == 0 &&
                                           draw.texture == "Ground";
                                }),
                  1)
            << "the ground's chunks draw the generated ground surface";
        // The run: the camera has gone on with the rider over the hills; no screen shows.
        const Picture& ride = shots[riding];
        EXPECT_GE(ride.Shows(farHills), 1u);
        EXPECT_GE(ride.Shows(nearHills) + ride.Shows(farHills), 1u);
        EXPECT_EQ(0u, ride.Shows(panel) + ride.Shows(playButton) + ride.Shows(plainButton) + ride.Shows(box));
        // The run over (before the continue tap): its message on the light box about (375, 567) and the
        // continue button 400 x 140 about (375, 1167) with its label.
        const Picture& over = shots[ended];
        EXPECT_GE(over.Shows(box, 95, 447, 655, 687), 1u);
        EXPECT_GE(over.Near(ink, 120, 510, 630, 620), 300u) << "the run over message";
        EXPECT_GE(over.Shows(plainButton, 175, 1097, 575, 1237), 1u);
        EXPECT_GE(over.Near(white, 190, 1120, 560, 1215), 200u) << "the continue button's label";
        // The results (frame 600): the panel about (375, 632) with the title, the distance, score and best
        // rows (captions left, values right), the new-record badge and text, the mission set's title with
        // a star per mission and the missions below, and the menu button 300 x 90 about (375, 1247) with
        // its label; the run over screen has gone.
        const Picture& results = shots[600];
        EXPECT_GE(results.Shows(panel, 65, 202, 685, 1062), 1u);
        EXPECT_GE(results.Shows(badge, 555, 167, 735, 347), 1u) << "the first run sets a new record";
        EXPECT_GE(results.Near(0xD94D1A, 250, 310, 500, 365), 150u) << "and says so below the title";
        EXPECT_GE(results.Near(ink, 100, 210, 650, 320), 300u) << "the title";
        for (int y : {437, 557, 677})
        {
            EXPECT_GE(results.Near(ink, 110, uint32_t(y - 40), 375, uint32_t(y + 40)), 100u)
                << "the caption at " << y;
            EXPECT_GE(results.Near(ink, 375, uint32_t(y - 40), 640, uint32_t(y + 40)), 50u)
                << "the value at " << y;
        }
        EXPECT_GE(results.Near(ink, 120, 785, 380, 835), 150u) << "the mission set's title";
        EXPECT_GE(results.Shows(star, 510, 780, 670, 840), 1u) << "a star per mission";
        for (int y : {871, 921, 971})
            EXPECT_GE(results.Dark(120, uint32_t(y - 20), 300, uint32_t(y + 20)), 100u)
                << "the mission at " << y;
        EXPECT_GE(results.Shows(menuButton, 225, 1200, 525, 1295), 1u);
        EXPECT_GE(results.Near(white, 250, 1215, 500, 1280), 80u) << "the menu button's label";
        EXPECT_EQ(0u, results.Shows(box) + results.Shows(plainButton)) << "the run over screen is hidden";
    }
}

// The rider drawn from its character sheet where the game camera holds it (a fifth of the screen's
// width from the left, a little below the middle): its frame follows the ride's mode and its badge
// the pose. Held in the air into its first flip it shows the spin frame with the spin pose; crashed
// in the pit after the run's end the camera has gone down with it, and it shows the crashed frame
// with the crashed pose and no spin frame any more.
TEST_F(GameReplay, TheRiderShowsItsSheetsFramesWhereTheCameraHoldsItDownIntoThePit)
{
    struct Expected
    {
        int frames;
        const char* main;
        const char* badge;
        const char* gone;
    };
    // In the flip after the first jump, and a frame after the crash.
    const int flipping = Logged("first-run", "Sound ride_jump ") + 76;
    const int crashed = Logged("first-run", "Sound run_over ") + 1;
    const Expected shots[] = {{flipping, "Ride_6", "Stand_2", "Fall_0"},
                              {crashed, "Fall_0", "Stand_4", "Ride_6"}};
    const std::string sheet = "CharacterHigh/";
    for (const char* gles : {"2", "3"})
    {
        SCOPED_TRACE(std::string("OpenGL ES ") + gles);
        std::map<int, Picture> pictures;
        const ChildRun run = CaptureRun({m_Player, "--fixed-dt", "0.0166667", "--gles", gles, "--input",
                                         std::string(kReplays) + "/first-run.txt", "--home",
                                         m_Folder + "/rider-" + gles, "--device-id", "replay-device"},
                                        m_Folder + "/rider-" + gles, {flipping, crashed}, pictures);
        ASSERT_EQ(0, run.status) << run.output;
        for (const Expected& at : shots)
        {
            SCOPED_TRACE("frame " + std::to_string(at.frames));
            const Picture& picture = pictures[at.frames];
            // The hold point is near (150, 850) on the 750 x 1334 screen.
            EXPECT_GE(picture.Shows(sheet + at.main, 50, 700, 260, 1000), 1u) << "the rider's frame";
            EXPECT_GE(picture.Shows(sheet + at.badge, 50, 700, 260, 1000), 1u) << "the rider's badge";
            EXPECT_EQ(0u, picture.Shows(sheet + at.gone)) << "a frame the rider does not show now";
        }
    }
}

// The game camera keeps the rider on screen from the menu through the whole run, the launch at the
// run's start included, where the view blends from the menu's framing into following the rider; on
// the default screen and on a narrow one, which draws the rider from the low-resolution sheet.
TEST_F(GameReplay, TheCameraKeepsTheRiderInViewFromTheMenuToTheRunsEnd)
{
    struct Screen
    {
        const char* setting;
        int width, height;
        const char* sheet;
    };
    const Screen screens[] = {{"750x1334@2", 750, 1334, "CharacterHigh/"},
                              {"375x667@1", 375, 667, "CharacterLow/"}};
    const int over = Logged("first-run", "Sound run_over ");
    for (const Screen& screen : screens)
        for (const char* gles : {"2", "3"})
        {
            SCOPED_TRACE(std::string(screen.setting) + ", OpenGL ES " + gles);
            const std::string home = m_Folder + "/in-view-" + screen.setting + "-" + gles;
            const ChildRun run = test_support::RunChild(
                {m_Player, "--frames", std::to_string(over), "--fixed-dt", "0.0166667", "--gles", gles,
                 "--screen", screen.setting, "--input", std::string(kReplays) + "/first-run.txt", "--home",
                 home, "--device-id", "replay-device", "--trace", "draws"});
            ASSERT_EQ(0, run.status) << game_test::WithoutDrawTrace(run.output);
            const std::map<int, std::vector<TracedDraw>> frames =
                game_test::DrawsByFrame(run.output, screen.height);
            int outside = 0, first = 0;
            for (int frame = 100; frame <= over; ++frame)
            {
                const auto drawn = frames.find(frame);
                ASSERT_NE(frames.end(), drawn) << "no draws traced at frame " << frame;
                bool seen = false;
                for (const TracedDraw& draw : drawn->second)
                    seen = seen || (game_test::IsCell(draw, screen.sheet) && draw.Visible() &&
                                    draw.CentreX() >= 0 && draw.CentreX() < screen.width &&
                                    draw.CentreY() >= 0 && draw.CentreY() < screen.height);
                if (!seen && outside++ == 0)
                    first = frame;
            }
            EXPECT_EQ(0, outside) << "the rider out of view from frame " << first;
        }
}

// The characters page picks the scout (tests/game/input/character-pick.txt): the run after it draws the
// scout's sheet and none of the rider's, the results save the choice, and a second start in the same
// sandbox loads it and rides the scout again.
TEST_F(GameReplay, APickedCharacterRidesTheRunIsSavedAndComesBackWithTheNextStart)
{
    const std::string scout = "CharacterHigh2/", rider = "CharacterHigh/";
    const std::string input = std::string(VELTO_GAME_PROTO_DIR) + "/input/character-pick.txt";
    const auto play = [&](const std::string& script, int frames, const std::string& home, Picture& picture)
    {
        const std::string shot = home + "-" + std::to_string(frames) + ".png";
        struct stat info;
        std::string error;
        if (stat(home.c_str(), &info) != 0)
        {
            EXPECT_TRUE(game_test::SeedProfile(home, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                               "replay-device", "", error))
                << error;
        }
        ChildRun run = test_support::RunChild({m_Player, "--frames", std::to_string(frames), "--fixed-dt",
                                               "0.0166667", "--input", script, "--screenshot", shot, "--home",
                                               home, "--device-id", "replay-device", "--trace", "draws"});
        EXPECT_TRUE(test_support::ReadPng(shot, picture.width, picture.height, picture.pixels)) << shot;
        picture.draws = game_test::LastFrameDraws(run.output);
        run.output = game_test::WithoutDrawTrace(run.output);
        return run;
    };

    Picture riding;
    const ChildRun during = play(input, 480, m_Folder + "/pick-during", riding);
    ASSERT_EQ(0, during.status) << during.output;
    EXPECT_GE(riding.Shows(scout), 1u) << "the scout's frames";
    EXPECT_EQ(0u, riding.Shows(rider)) << "none of the rider's";

    const std::string home = m_Folder + "/pick";
    Picture results;
    const ChildRun first = play(input, 640, home, results);
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(first.output)) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("GameState Results")) << first.output;
    std::map<std::string, std::string> documents;
    ReadTree(home, "/Documents", documents);
    std::string file;
    for (const auto& entry : documents)
        if (entry.first.size() > 4 && entry.first.rfind(".dat") == entry.first.size() - 4)
            file = home + entry.first;
    ASSERT_FALSE(file.empty());
    EXPECT_EQ("1", DecodeProfile(file)["Stat71"]) << "the selected character";

    Picture next;
    const ChildRun second = play(std::string(kReplays) + "/first-run.txt", 400, home, next);
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ(1u, test_support::CountOf(second.output, " character 1\n")) << second.output;
    EXPECT_GE(next.Shows(scout), 1u) << "the scout again";
    EXPECT_EQ(0u, next.Shows(rider));
}

// The shop from the menu and back, by taps: the menu's shop button shows the shop screen with its
// offers (a row each, with their texts) and hides the menu; the shop's back button (top right) brings
// the menu back, whose play button then starts a run.
TEST_F(GameReplay, TheShopOpensFromTheMenuListsItsOffersAndGoesBack)
{
    const std::string playButton = "UIAtlas/ButtonGreen", panel = "UIAtlas/Panel";
    const std::string row = "UIAtlas/RowA", back = "UIAtlas/Close";
    const uint32_t ink = 0x1A2959;
    const std::string input = std::string(VELTO_GAME_PROTO_DIR) + "/input/shop-visit.txt";
    std::map<int, Picture> shots;
    const ChildRun run = CaptureRun({m_Player, "--fixed-dt", "0.0166667", "--input", input, "--home",
                                     m_Folder + "/shop", "--device-id", "replay-device"},
                                    m_Folder + "/shop", {130, 170, 230}, shots);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("GameState Playing")) << run.output;
    // The shop (frame 130): its panel, two offer rows 600 x 150 about (375, 382) and (375, 592), each with
    // its title, description and price, the back button about (645, 137), the coins under the title;
    // the menu is hidden.
    const Picture& shop = shots[130];
    EXPECT_GE(shop.Shows(panel), 1u);
    EXPECT_GE(shop.Shows(row, 75, 300, 675, 465), 1u) << "the first offer";
    EXPECT_GE(shop.Shows(row, 75, 510, 675, 675), 1u) << "the second offer";
    EXPECT_GE(shop.Shows(back, 595, 87, 695, 187), 1u);
    EXPECT_GE(shop.Near(ink, 100, 90, 650, 190), 200u) << "the shop's title";
    EXPECT_GE(shop.Near(ink, 75, 300, 675, 465), 300u) << "the first offer's title, description and price";
    EXPECT_GE(shop.Near(ink, 75, 510, 675, 675), 300u) << "the second offer's title, description and price";
    // A fresh profile has no coins: the price buttons are switched off, their prices grey.
    EXPECT_GE(shop.Near(0x7F7F7F, 500, 360, 640, 440), 50u) << "the first offer's price, switched off";
    EXPECT_EQ(0u, shop.Shows(playButton)) << "the menu is hidden";
    // Back in the menu (frame 170): the play button again, no offer rows and no back button.
    const Picture& menu = shots[170];
    EXPECT_GE(menu.Shows(playButton, 175, 897, 575, 1037), 1u);
    EXPECT_EQ(0u, menu.Shows(row) + menu.Shows(back));
}

// The menu's pages by taps: the arrow left of the shop button shows the settings with the sound and
// music switches, which a tap turns off (their faces change); back on the menu, the right arrow shows
// the characters' page (the catalogue's characters). A run after that plays no sound effect
// and no music, and a second start with the same sandbox keeps both off.
TEST_F(GameReplay, TheMenuPagesShowTheSettingsAndCharactersAndTheSwitchesMute)
{
    const std::string playButton = "UIAtlas/ButtonGreen", arrow = "UIAtlas/Arrow";
    const std::string on = "UIAtlas/ToggleOn", off = "UIAtlas/ToggleOff";
    const std::string lock = "UIAtlas/Lock", chosen = "UIAtlas/BadgeGold";
    const std::string first = "Portraits/Portrait_0", second = "Portraits/Portrait_1";
    const std::string third = "Portraits/Portrait_2";
    const uint32_t ink = 0x1A2959;
    const std::string input = std::string(VELTO_GAME_PROTO_DIR) + "/input/menu-pages.txt";
    std::map<int, Picture> shots;
    std::string log;
    ShotsAt(m_Player, m_Folder, input, "pages", {125, 170, 220, 250, 420}, shots, log);
    if (HasFatalFailure())
        return;
    // The menu screen's two arrows either side of the shop button, about (95, 1167) and (655, 1167).
    // The settings (frame 125): both switches on, 160 x 80 about (525, 517) and (525, 667), the title,
    // the arrow back on the right; the menu is hidden.
    const Picture& settings = shots[125];
    EXPECT_GE(settings.Shows(on, 445, 477, 605, 557), 1u) << "the sound switch, on";
    EXPECT_GE(settings.Shows(on, 445, 627, 605, 707), 1u) << "the music switch, on";
    EXPECT_EQ(0u, settings.Shows(off, 445, 477, 605, 707));
    EXPECT_GE(settings.Shows(arrow, 605, 1117, 705, 1217), 1u) << "the arrow back to the menu";
    EXPECT_EQ(0u, settings.Shows(arrow, 45, 1117, 145, 1217));
    EXPECT_GE(settings.Near(ink, 100, 280, 650, 390), 200u) << "the title";
    EXPECT_GE(settings.Near(ink, 100, 470, 420, 560), 100u) << "the sound switch's caption";
    EXPECT_EQ(0u, settings.Shows(playButton)) << "the menu is hidden";
    // Both switches tapped off (frame 170).
    const Picture& muted = shots[170];
    EXPECT_GE(muted.Shows(off, 445, 477, 605, 557), 1u) << "the sound switch, off";
    EXPECT_GE(muted.Shows(off, 445, 627, 605, 707), 1u) << "the music switch, off";
    EXPECT_EQ(0u, muted.Shows(on, 445, 477, 605, 707));
    // The characters (frame 220): a button for each character of the catalogue in two columns, the
    // portraits 180 x 180: the rider about (255, 482) with the chosen badge at its lower right, the
    // scout about (495, 482), the ace below the rider dimmed and captioned with the level it opens at;
    // the arrow back on the left.
    const Picture& characters = shots[220];
    EXPECT_GE(characters.Shows(first, 150, 380, 360, 590), 1u) << "the first character";
    EXPECT_GE(characters.Shows(chosen, 280, 505, 370, 590), 1u) << "is the chosen one";
    EXPECT_GE(characters.Shows(second, 390, 380, 600, 590), 1u) << "the second character";
    EXPECT_EQ(0u, characters.Shows(chosen, 390, 380, 600, 590)) << "is not chosen";
    const TracedDraw* ace = game_test::FindCell(characters.draws, third);
    ASSERT_NE(nullptr, ace) << "the third character";
    EXPECT_TRUE((ace->tint >> 24) < 0x80 && (ace->tint >> 16 & 0xFF) < 0x80 && (ace->tint >> 8 & 0xFF) < 0x80)
        << "the locked one is dimmed, tint " << std::hex << ace->tint;
    EXPECT_GE(characters.Near(ink, 150, 840, 360, 900), 50u) << "with the level it opens at";
    EXPECT_EQ(0u, characters.Shows(lock));
    EXPECT_GE(characters.Shows(arrow, 45, 1117, 145, 1217), 1u) << "the arrow back to the menu";
    EXPECT_EQ(0u, characters.Shows(playButton)) << "the menu is hidden";
    // Back on the menu (frame 250): the play button and both arrows, no other page.
    const Picture& menu = shots[250];
    EXPECT_GE(menu.Shows(playButton, 175, 897, 575, 1037), 1u);
    EXPECT_GE(menu.Shows(arrow, 45, 1117, 145, 1217), 1u);
    EXPECT_GE(menu.Shows(arrow, 605, 1117, 705, 1217), 1u);
    EXPECT_EQ(0u, menu.Shows(on, 445, 477, 605, 707) + menu.Shows(off, 445, 477, 605, 707));
    EXPECT_EQ(0u, menu.Shows(lock, 280, 540, 610, 890));
    // The switches' log, and the run: it starts, but plays no sound after the switches went off.
    const size_t soundOff = log.find("Settings: sound off"), musicOff = log.find("Settings: music off");
    ASSERT_NE(std::string::npos, soundOff) << log;
    ASSERT_NE(std::string::npos, musicOff) << log;
    EXPECT_LT(soundOff, musicOff);
    EXPECT_NE(std::string::npos, log.find("GameState Playing")) << log;
    EXPECT_EQ(std::string::npos, log.find("\nSound ", musicOff)) << log;
    EXPECT_NE(std::string::npos, log.find("\nSound ")) << "the intro's sounds before the switches: " << log;
    // A second start keeps the saved switches: a whole first run from the same sandbox plays nothing.
    const ChildRun again =
        test_support::RunChild({m_Player, "--frames", "420", "--fixed-dt", "0.0166667", "--input",
                                std::string(kReplays) + "/first-run.txt", "--home", m_Folder + "/pages",
                                "--device-id", "replay-device", "--screen", "375x667@1"});
    ASSERT_EQ(0, again.status) << again.output;
    EXPECT_NE(std::string::npos, again.output.find("GameState Playing")) << again.output;
    EXPECT_EQ(std::string::npos, again.output.find("Sound ")) << again.output;
}

// The menu's pages by swipes: a flick on a page's backdrop springs the carousel to the next page and
// the title strip along the top slides with it, a short drag settles back on the same page, and the
// arrows and a tap on a title in the strip still move between the pages.
TEST_F(GameReplay, ASwipeMovesTheMenuCarouselBetweenItsPagesAndTheTitleStripFollows)
{
    const std::string playButton = "UIAtlas/ButtonGreen", on = "UIAtlas/ToggleOn";
    const std::string first = "Portraits/Portrait_0";
    const uint32_t ink = 0x1A2959;
    const std::string input = std::string(VELTO_GAME_PROTO_DIR) + "/input/menu-swipe.txt";
    std::map<int, Picture> shots;
    std::string log;
    ShotsAt(m_Player, m_Folder, input, "swipe", {104, 170, 245, 320, 380, 450, 520}, shots, log);
    if (HasFatalFailure())
        return;
    // The strip's titles, 120 pixels high along the top: the current page's in the middle, its
    // neighbours' either side; the first page has none on its left.
    const auto menuShown = [&](const Picture& p)
    {
        EXPECT_GE(p.Shows(playButton, 175, 897, 575, 1037), 1u) << "the menu's play button";
        EXPECT_GE(p.Near(ink, 560, 20, 750, 100), 50u) << "the next page's title on the right";
        EXPECT_GE(p.Near(ink, 0, 20, 190, 100), 50u) << "the previous page's title on the left";
    };
    const auto charactersShown = [&](const Picture& p)
    {
        EXPECT_GE(p.Shows(first, 150, 380, 360, 590), 1u) << "the first character";
        EXPECT_EQ(0u, p.Shows(playButton)) << "the menu is out of view";
        EXPECT_GE(p.Near(ink, 250, 20, 500, 100), 50u) << "the page's title in the middle";
        EXPECT_GE(p.Near(ink, 560, 20, 750, 100), 50u) << "the friends' scores page's title on the right";
    };
    const auto settingsShown = [&](const Picture& p)
    {
        EXPECT_GE(p.Shows(on, 445, 477, 605, 557), 1u) << "the sound switch";
        EXPECT_EQ(0u, p.Shows(playButton)) << "the menu is out of view";
        EXPECT_GE(p.Near(ink, 250, 20, 500, 100), 50u) << "the page's title in the middle";
        EXPECT_EQ(0u, p.Near(ink, 0, 20, 150, 100)) << "no page on the left";
    };
    const struct
    {
        int frame;
        const char* step;
        std::function<void(const Picture&)> shown;
    } steps[] = {{104, "before the first swipe", menuShown},
                 {170, "a flick to the left", charactersShown},
                 {245, "a flick to the right", menuShown},
                 {320, "a second flick to the right", settingsShown},
                 {380, "a short drag", settingsShown},
                 {450, "the settings' arrow", menuShown},
                 {520, "a tap on a title in the strip", charactersShown}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.step);
        step.shown(shots[step.frame]);
    }
    // The settings' arrow and the strip's title click; the swipes are silent.
    EXPECT_EQ(2u, test_support::CountOf(log, "Sound menu_click")) << log;
}

namespace
{
// A 16-bit PCM WAV's samples, its channels mixed down.
struct Mix
{
    int rate = 0;
    std::vector<float> samples;
    // Samples of any channel at full scale: the mix clipped there.
    long clipped = 0;

    // The size of `frequency`'s component in `count` samples from `first` (Goertzel), 0 outside.
    double Tone(long first, long count, double frequency) const
    {
        if (first < 0 || first + count > long(samples.size()))
            return 0;
        const double c = 2 * std::cos(2 * M_PI * frequency / rate);
        double s1 = 0, s2 = 0;
        for (long i = first; i < first + count; ++i)
        {
            const double s = samples[size_t(i)] + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / double(count);
    }
    // The loudest `frequency` gets in a window of `count` samples sliding over [first, last).
    double PeakTone(long first, long last, long count, double frequency) const
    {
        double peak = 0;
        for (long at = first; at + count <= last; at += count / 4)
            peak = std::max(peak, Tone(at, count, frequency));
        return peak;
    }
    double Rms(long first, long count) const
    {
        if (first < 0 || first + count > long(samples.size()))
            return 0;
        double sum = 0;
        for (long i = first; i < first + count; ++i)
            sum += double(samples[size_t(i)]) * samples[size_t(i)];
        return std::sqrt(sum / double(count));
    }
};

bool ReadWav(const std::string& bytes, Mix& mix)
{
    auto u16 = [&](size_t at)
    { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const size_t size = u32(at + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size())
            return false;
        if (id == "fmt " && size >= 16)
        {
            channels = int(u16(body + 2));
            mix.rate = int(u32(body + 4));
            bits = int(u16(body + 14));
        }
        else if (id == "data" && channels > 0 && bits == 16)
        {
            for (size_t i = body; i + 2 * size_t(channels) <= body + size; i += 2 * size_t(channels))
            {
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                {
                    const int16_t sample = int16_t(u16(i + 2 * size_t(c)));
                    sum += float(sample);
                    mix.clipped += sample == 32767 || sample == -32768;
                }
                mix.samples.push_back(sum / float(channels));
            }
            return mix.rate > 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

struct LoggedSound
{
    std::string id;
    std::string clip;
    int frame = 0;
};

// The run's mix, written by the null device: silent before the first sound, then each sound the log
// names at its frame (the pickups and the double jump among them), its clip's tone rising there above
// what the mix held just before, and the level music going on as a loop past its clip's length; no
// sample reaches full scale. Read from the first-run replay's run in the frame-exact check, with its mix.
void ExpectTheMixHoldsTheMusicAndEachLoggedSoundAtItsFrameWithoutClipping(const Replayed& run)
{
    const std::string output = game_test::WithoutDrawTrace(run.run.output);
    // "sound NAME LOCALID SAMPLES LOOP FREQUENCY" for each generated clip.
    std::map<std::string, double> frequencies;
    std::map<std::string, long> lengths;
    {
        std::ifstream in(VELTO_GENERATED_DIR "/sounds/sounds.txt");
        std::string word, name;
        long id = 0, samples = 0;
        int loop = 0;
        double frequency = 0;
        while (in >> word >> name >> id >> samples >> loop >> frequency)
        {
            frequencies[name] = frequency;
            lengths[name] = samples;
        }
    }
    ASSERT_GT(frequencies.count("MusicLoop"), 0u);

    const std::string wav = run.homePath + "/mix.wav";
    std::vector<LoggedSound> sounds;
    for (const std::string& line : GameLog(run.run.output))
    {
        LoggedSound sound;
        char id[64] = {0}, clip[64] = {0};
        if (std::sscanf(line.c_str(), "Sound %63s clip %63s frame %d", id, clip, &sound.frame) == 3)
        {
            sound.id = id;
            sound.clip = clip;
            sounds.push_back(sound);
        }
    }
    Mix mix;
    ASSERT_TRUE(ReadWav(ReadAll(wav), mix)) << wav;
    const long perFrame = mix.rate / 60;
    // Frame N (counted from 1) is mixed into the samples from (N - 1) frames on.
    auto start = [&](int frame) { return long(frame - 1) * perFrame; };
    ASSERT_GE(long(mix.samples.size()), 590 * perFrame);

    auto find = [&](const char* id)
    { return std::find_if(sounds.begin(), sounds.end(), [&](const LoggedSound& s) { return s.id == id; }); };
    const auto music = find("LevelMusic");
    ASSERT_NE(sounds.end(), music) << output;
    ASSERT_NE(sounds.end(), find("run_start"));
    ASSERT_NE(sounds.end(), find("run_over"));
    // The pickups collected and the double jump made on the way; each is checked at its frame below.
    ASSERT_NE(sounds.end(), find("Pickup")) << output;
    ASSERT_NE(sounds.end(), find("double_jump")) << output;

    ASSERT_FALSE(sounds.empty());
    EXPECT_LT(mix.Rms(0, start(sounds.front().frame)), 1.0) << "the mix sounds before the first sound starts";
    // The music still plays half a second past its clip's length (the generator writes 22050 Hz); the
    // tune has quiet bars and the music bus keeps headroom, so "playing" is well above silence, not loud.
    const double musicSeconds = double(lengths["MusicLoop"]) / 22050.0;
    for (long at = start(music->frame); at < start(music->frame + int(musicSeconds * 60 + 30));
         at += mix.rate / 4)
        EXPECT_GT(mix.Rms(at, mix.rate / 4), 250.0)
            << "the music is silent " << at / perFrame << " frames in";

    for (const LoggedSound& sound : sounds)
    {
        const double frequency = frequencies[sound.clip];
        if (frequency <= 0 || sound.clip == "MusicLoop")
            continue;
        SCOPED_TRACE(sound.id + " (" + sound.clip + ") at frame " + std::to_string(sound.frame));
        // The clip's tone in the half second from its frame, against the same span just before.
        const long at = start(sound.frame);
        const long window = mix.rate / 25;
        const double during = mix.PeakTone(at, at + mix.rate / 2, window, frequency);
        const double before = mix.PeakTone(at - mix.rate / 2, at, window, frequency);
        EXPECT_GT(during, 20.0);
        EXPECT_GT(during, 4 * before);
    }

    // The struck clips start in the block of the frame the log names, not a frame before or after.
    for (const LoggedSound& sound : sounds)
    {
        if (sound.clip != "Touch" && sound.clip != "Coin2" && sound.clip != "Hit")
            continue;
        SCOPED_TRACE(sound.id + " (" + sound.clip + ") at frame " + std::to_string(sound.frame));
        const double frequency = frequencies[sound.clip];
        const double own = mix.Tone(start(sound.frame), perFrame, frequency);
        EXPECT_GT(own, 10 * mix.Tone(start(sound.frame - 1), perFrame, frequency));
        EXPECT_GT(own, 0.5 * mix.Tone(start(sound.frame + 1), perFrame, frequency));
    }
    // Effects landing on the music leave headroom.
    EXPECT_EQ(0, mix.clipped) << "samples at full scale";
}
} // namespace

#endif
