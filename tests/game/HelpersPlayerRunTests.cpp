// The built Player runs a scene of the game's helpers: a seeded table of easing values, clock texts
// and range draws that is the same on every run, a second persistent singleton that reports itself
// and is gone at the end of its frame, and time-scale slots that combine and free themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class GamePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void Build(const char* scene)
    {
        MakeSandbox("game-run");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(std::string(VELTO_GAME_CONTENT_DIR "/") + scene, VELTO_ENGINE_DLL, assemblies);
    }
};

class HelpersPlayerRun : public GamePlayerRun
{
protected:
    void SetUp() override { Build("HelpersScene"); }
};

class RunTrackerPlayerRun : public GamePlayerRun
{
protected:
    void SetUp() override { Build("RunScene"); }
};

class LinkPlayerRun : public GamePlayerRun
{
protected:
    void SetUp() override { Build("LinkScene"); }
};

class PopupPlayerRun : public GamePlayerRun
{
protected:
    void SetUp() override { Build("PopupScene"); }
};

class MenuPlayerRun : public GamePlayerRun
{
protected:
    void SetUp() override { Build("MenuScene"); }
};
} // namespace

TEST_F(HelpersPlayerRun, TheSeededTableRepeatsAndALateSingletonCopyGoesAtTheEndOfItsFrame)
{
    const ChildRun first = RunPlayer({"-batchmode", "--frames", "5"});
    ASSERT_EQ(0, first.status) << first.output;
    const std::vector<std::string> lines = LinesWith(first.output, "game: ");
    ASSERT_EQ(21u, lines.size()) << first.output;
    EXPECT_EQ("ease 1: 0 2.5 5 10", lines[0]);
    EXPECT_EQ("curve 2: 7.071068", lines[7]);
    EXPECT_EQ("clock 0: 12:00 PM", lines[8]);
    EXPECT_EQ("clock 180: 00:00 AM", lines[10]);
    EXPECT_EQ("clock 270: 06:00 AM", lines[11]);
    EXPECT_EQ("clock 300: 08:00 AM", lines[12]);
    EXPECT_EQ("scene keeper is the instance True", lines[16]);
    EXPECT_EQ("late copy alive in its frame True", lines[17]);
    EXPECT_EQ("keepers 1, late copy gone True, first kept True", lines[18]);
    EXPECT_EQ("time scale 0.2", lines[19]);
    EXPECT_EQ("time scale after the pauser went 0.5", lines[20]);
    EXPECT_EQ(1u, test_support::CountOf(first.output, "Destroying a duplicate singleton: late keeper"))
        << first.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(first.output)) << first.output;

    const ChildRun second = RunPlayer({"-batchmode", "--frames", "5"});
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ(lines, LinesWith(second.output, "game: "));
}

// Ten frames of 0.1 s after the start, the first sample 0.2 s in: four samples (eight when the
// second start scheduled the sample again).
TEST_F(RunTrackerPlayerRun, StartingTheSamplingTwiceSamplesOnce)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "14", "--fixed-dt", "0.1"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> expected = {"sampling True", "samples 4"};
    EXPECT_EQ(expected, LinesWith(run.output, "run: ")) << run.output;
}

// Headless, the opener logs each address instead of opening it; an app-link id is escaped into all
// three links, and a scheme outside the allowed ones is refused.
TEST_F(LinkPlayerRun, RowAndButtonLinksGoThroughTheShellOpener)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "4"});
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_EQ(1u, LinesWith(run.output, "link: tapped").size()) << run.output;
    for (const char* url : {"https://velto.example/board", "velto://item/7%20%26%20x%2F..%2Fy",
                            "https://apps.velto.example/item/7%20%26%20x%2F..%2Fy",
                            "https://velto.example/item?id=7%20%26%20x%2F..%2Fy"})
        EXPECT_EQ(1u, test_support::CountOf(run.output, std::string("OpenURL: '") + url + "'"))
            << url << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "OpenURL: 'file:///etc/passwd' not opened"))
        << run.output;
}
// A popup over an object 2 units up, seen from 10 units away with a 60 degree view on a 1334 unit
// high screen: 231 units above the centre, the box 40 units higher, the arrow pointing down. At 0.05 s
// a frame the 0.2 s scale tweens take four frames (the back eases overshoot); the animated hide
// continues the owner's step as it starts and frees the panel when its tween ends. The automatic hide
// counts 0.02 s fixed steps, so it starts 15 frames after the show, whatever their length.
TEST_F(PopupPlayerRun, APopupPointsAtAWorldObjectScalesInAndOutAndHidesItself)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "70", "--fixed-dt", "0.05"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> expected = {
        "5 scaling in scale 0.817 shown True active True at 0 271 arrow 270",
        "12 up scale 1 shown True active True at 0 271 arrow 270",
        "continued with 4",
        "14 scaling out scale 1.064 shown True active True at 0 271 arrow 270",
        "22 hidden scale 0 shown False active False at 0 271 arrow 270",
        "reused True, pool 1",
        // 0.3 s at 0.05 s a frame: six frames up, then its scale-out.
        "33 hid itself scale 0 shown False active False at 0 0 arrow 180",
        // Freed by the pool while up and shown again at once: the hide's tween must not end the new show.
        "freed and shown again True True",
        "120 still up scale 1 shown True active True at 0 0 arrow 180",
    };
    EXPECT_EQ(expected, LinesWith(run.output, "popup: ")) << run.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output)) << run.output;
}
// On a 375 x 667 screen the Shop button is at view point (187, 583); an input line of frame N
// reaches the scripts in frame N + 1. The page slides in over 0.5 s (ten frames) and its blur request
// follows its progress (the blur effect itself is not drawn yet); the question box dims the rest to
// 0.2; the popup box sits above the cube. Screenshots before the tap and at the end.
TEST_F(MenuPlayerRun, APageSlidesInUnderBlurADialogDimsTheRestAndAPopupPointsAtTheCube)
{
    const std::string before = m_Folder + "/before.png";
    const ChildRun first = RunPlayer({"-batchmode", "--frames", "8", "--fixed-dt", "0.05", "--screen",
                                      "375x667@1", "--screenshot", before});
    ASSERT_EQ(0, first.status) << first.output;
    const std::string after = m_Folder + "/after.png";
    const std::string input = WriteInput("10 tap 187 583\n");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "45", "--fixed-dt", "0.05", "--screen",
                                    "375x667@1", "--input", input, "--screenshot", after});
    ASSERT_EQ(0, run.status) << run.output;
    // The scene's blur has no shader: it reports itself off at each request and the page still slides.
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output, {"(BackgroundBlur) is disabled"}))
        << run.output;
    const std::vector<std::string> expected = {
        "12 shop tapped, page shown True",
        "14 page at x 399.6, progress 0.001, blur 0.001",
        "17 page at x 159.84, progress 0.6, blur 0.6",
        "24 page at x 0, progress 1, blur 1",
        "28 dialog up: page alpha 0.2, button 0.2, question 1",
        "40 popup at 0 160, box 200x70, arrow 270",
    };
    EXPECT_EQ(expected, LinesWith(run.output, "menu: ")) << run.output;

    // Colours over the game view's (26, 26, 76): at 0.2 a white button gives 72, the green page 21, 72, 61.
    const auto near = [](const std::vector<int>& pixel, std::vector<int> rgb)
    {
        if (pixel.size() < 3)
            return false;
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(pixel[i] - rgb[i]) > 6)
                return false;
        return true;
    };
    using test_support::PixelAt;
    EXPECT_TRUE(near(PixelAt(before, 187, 583), {255, 255, 255})) << "the Shop button";
    EXPECT_TRUE(near(PixelAt(before, 187, 333), {26, 26, 76})) << "no page yet";
    EXPECT_TRUE(near(PixelAt(after, 187, 583), {72, 72, 112})) << "the button dimmed";
    EXPECT_TRUE(near(PixelAt(after, 187, 333), {21, 72, 61})) << "the page in, dimmed";
    EXPECT_TRUE(near(PixelAt(after, 187, 473), {255, 0, 0})) << "the question box at full alpha";
    const std::vector<int> popup = PixelAt(after, 187, 133);
    ASSERT_EQ(4u, popup.size());
    EXPECT_TRUE(popup[0] > 200 && popup[1] > 180 && popup[2] < 60) << "the popup box above the cube";
}
#endif
