// Recorded play of the shipped game: each input script in tests/game/replays/ plays a whole run from a
// fresh sandbox at a fixed frame time. The run goes through the intro, the menu, the run, its end and
// the results with no fault logged; a replay is frame-exact (two runs print the same lines and leave
// byte-identical screenshots and saved files) and prints the same log on both API levels; the
// lines that matter match the expected log kept beside the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/game/GameReplay.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
namespace game_replay
{
namespace
{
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
int PitWallFrame();
void ExpectAPerchPostsFenceFollowsTheGroundAndItsSignStandsOnIt(const Replayed& run);
constexpr int kFenceClimbFrame = 1660, kFenceSignFrame = 1680;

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
    {"pit-and-pursuit", "3", true, [](const std::string&) { return Captured({PitWallFrame()}); },
     ExpectAPitShowsItsWallInEarthUnderTheGrass},
    {"tutorial", "3", true,
     [](const std::string&) {
         return Captured({kFenceClimbFrame, kFenceSignFrame});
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

} // namespace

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
        // Each version of a saved profile takes a random part, so that two copies of one install
        // that make the same change still tell apart: the runs save the same profile but for those.
        if (file.first.size() > 4 && file.first.compare(file.first.size() - 4, 4, ".dat") == 0)
            EXPECT_EQ(ProfileWithoutVersions(first.homePath + "/Documents" + file.first),
                      ProfileWithoutVersions(second.homePath + "/Documents" + file.first))
                << file.first << " differs between the two runs";
        else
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

INSTANTIATE_TEST_SUITE_P(GameReplays, EachReplay, ::testing::ValuesIn(ReplayNames()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

namespace
{
// The pursuer drawn from its sheet: not there before its starting ground is reached (its start
// sound), then standing on that ground ahead of the rider (the right of the screen, above the middle)
// as the rider comes up to it, and in its run cycle as it catches the rider up from behind before its
// bite (the left of the screen).
// Pictured on both levels in the frame-exact check's runs.
std::vector<int> PursuerFrames()
{
    const int start = Logged("pit-and-pursuit", "Sound pursuit_start ");
    return {start - 10, start + 20, Logged("pit-and-pursuit", "Sound pursuer_bite ", start) - 44};
}

void ExpectThePursuerShowsItsSheetsFramesStandingAheadThenRunning(const Replayed& run)
{
    const std::vector<int> frames = PursuerFrames();
    const Picture before = PictureAt(run, frames[0]), standing = PictureAt(run, frames[1]),
                  running = PictureAt(run, frames[2]);
    EXPECT_EQ(0u, before.Shows("Pursuer/")) << "before it is placed";
    EXPECT_GE(standing.Shows("Pursuer/Stand", 450, 450, 750, 1000), 1u)
        << "standing ahead: " << game_test::Describe(standing.draws, "Pursuer/");
    EXPECT_GE(running.Shows("Pursuer/Run_", 0, 600, 375, 1000), 1u) << "running up from behind";
    EXPECT_EQ(0u, running.Shows("Pursuer/Stand")) << "no standing frame while it runs";
}

// The pursuer's indicator, the pool's popup: none before the pursuit starts (its start sound); then
// its light box at the screen's left, where the pursuer comes from, with the warning; once the
// pursuer chases from behind (its first step), the gap in whole units, counted again every half
// second (a second and a half later); faded out while the pursuer is in view, just before its bite.
// Pictured on OpenGL ES 3 in the frame-exact check's second run.
std::vector<int> IndicatorFrames()
{
    const int start = Logged("pit-and-pursuit", "Sound pursuit_start ");
    const int step = Logged("pit-and-pursuit", "Sound pursuer_step ", start);
    const int bite = Logged("pit-and-pursuit", "Sound pursuer_bite ", start);
    return {start - 10, start + 40, step + 21, bite - 33, step + 91};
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
// critter lying on the flat just past x 317 wakes as it comes into view and looks round as the rider
// passes; once the pursuit has started, a percher on the ground near x 454 sits on the right of the
// view, then flies up and off as the rider nears it (the second flee sound after the pursuit's start:
// the first is a percher ahead, out of view). The critter's notice sound comes before the first
// percher's flee sound. Pictured on both levels in the frame-exact check's runs.
std::vector<int> CreatureFrames()
{
    const int pursuit = Logged("creatures", "Sound pursuit_start ");
    const int flee =
        Logged("creatures", "Sound percher_flee ", Logged("creatures", "Sound percher_flee ", pursuit) + 1);
    return {Logged("creatures", "Sound critter_notice ") + 23, flee - 5, flee + 10};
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

// The chased run's rider drops into the pit at x 605.5 to 625.5 (51 frames after it hits the far wall): the
// ground beyond it ends in a wall that shows earth from under its grass down out of view. Folded onto one
// plane, that edge showed the strip's texture over and over, a band of grass across the earth.
int PitWallFrame()
{
    return Logged("pit-and-pursuit", "Sound impact ") + 51;
}

void ExpectAPitShowsItsWallInEarthUnderTheGrass(const Replayed& run)
{
    const Picture shot = PictureAt(run, PitWallFrame());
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

// The tutorial's run passes a perch post at x 334 in a dip of the ground (frame 1660): the fence sections
// right of it climb with the ground, and at frame 1680 the sign at its right end stands on the ground
// under it, higher than the post's foot.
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
    const std::vector<const TracedDraw*> climbing = named(frames[kFenceClimbFrame], "Fence Sections");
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

    const std::vector<const TracedDraw*> sign = named(frames[kFenceSignFrame], "Fence Sign");
    const std::vector<const TracedDraw*> sections = named(frames[kFenceSignFrame], "Fence Sections");
    ASSERT_EQ(1u, sign.size());
    ASSERT_EQ(6u, sections.size());
    EXPECT_EQ("Props/Sign", sign[0]->cell);
    // The last section's right foot (its rectangle's bottom less its lean) and the post's foot (the
    // first right-hand section's left foot), rows from the top; a section's foot is 0.4 units under
    // the sign's, about 44 pixels here. The sign stands past the fence's end, where the ground goes on
    // climbing as under the last section.
    const TracedDraw& last = *sections[5];
    const float lean = last.height - last.width;
    const float endFoot = last.y + last.height - lean;
    const float groundUnderSign = endFoot - lean / last.width * (sign[0]->CentreX() - (last.x + last.width));
    const float postFoot = sections[3]->y + sections[3]->height;
    const float signFoot = sign[0]->y + sign[0]->height;
    EXPECT_GT(sign[0]->x, last.x + last.width - 1) << "the sign at the fence's right end";
    EXPECT_NEAR(groundUnderSign - 44, signFoot, 40) << "the sign stands on the ground under it";
    EXPECT_LT(signFoot, postFoot - 150) << "not at the post's height";
}
} // namespace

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
} // namespace game_replay
#endif
