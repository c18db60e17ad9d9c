// Runs of the shipped game pictured: screenshots and traced draws of its screens, the camera, the
// rider's sheet and the menu's pages, on both API levels where they may differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "tests/game/GameReplay.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
namespace game_replay
{
namespace
{
using game_test::TracedDraw;

// One Player run of `input` at 60 frames a second as the seeded device, in the sandbox home `path`,
// on OpenGL ES `gles` (the Player's own when empty), to the last of `frames`, with the draw trace and a
// screenshot at each of them (`path`-K.png): the pictures by frame; returns the run with its output
// without the trace. Every check of several frames of one play shares a run this way. A home that
// does not exist yet starts from a profile that has finished the tutorial.
ChildRun CaptureRun(const std::string& player, const std::string& input, const std::string& path,
                    std::vector<int> frames, std::map<int, Picture>& shots, const std::string& gles = "")
{
    std::vector<std::string> args = {player,   "--fixed-dt", "0.0166667",   "--input",      input,
                                     "--home", path,         "--device-id", "replay-device"};
    if (!gles.empty())
        args.insert(args.end(), {"--gles", gles});
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        std::string error;
        EXPECT_TRUE(game_test::SeedProfile(path, VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           "replay-device", game_test::kTutorialDone, error))
            << error;
    }
    std::sort(frames.begin(), frames.end());
    std::string list;
    for (int frame : frames)
        list += (list.empty() ? "" : ",") + std::to_string(frame);
    args.insert(args.end(), {"--frames", std::to_string(frames.back()), "--capture-frames", list,
                             "--screenshot", path + ".png", "--trace", "draws"});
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
        const std::string file = path + "-" + std::to_string(frame) + ".png";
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
    const ChildRun run = CaptureRun(player, input, folder + "/" + tag, frames, shots, gles);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output));
    log = run.output;
}
} // namespace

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
    const ChildRun run = CaptureRun(m_Player, input, m_Folder + "/pit-wait", frames, shots);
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
    const ChildRun run = CaptureRun(m_Player, std::string(kReplays) + "/two-runs.txt",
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
    const ChildRun run = CaptureRun(m_Player, std::string(kReplays) + "/tutorial.txt",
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
    const ChildRun run = CaptureRun(m_Player, std::string(kReplays) + "/first-run.txt", m_Folder + "/feed",
                                    {flip + 12, flip + 60}, shots);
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
        const ChildRun run =
            CaptureRun(m_Player, std::string(kReplays) + "/first-run.txt", m_Folder + "/screens-" + gles,
                       {102, 130, riding, ended, 600}, shots, gles);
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
        const ChildRun run = CaptureRun(m_Player, std::string(kReplays) + "/first-run.txt",
                                        m_Folder + "/rider-" + gles, {flipping, crashed}, pictures, gles);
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
    const ChildRun run = CaptureRun(m_Player, input, m_Folder + "/shop", {130, 170, 230}, shots);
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
} // namespace game_replay
#endif
