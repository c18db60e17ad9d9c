// The built Player on the animator demo scene: the real start-up installs the animator passes in
// the player loop, the loaded Animator builds its runtime set from the packed controller and clip,
// and the cube the clip moves shows in the screenshot where the controller's time puts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_ANIMATOR_DEMO_DIR)
using test_support::ChildRun;
using test_support::ReadPng;

namespace
{
class PlayerAnimatorRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("animator-run");
        BuildBundle(VELTO_ANIMATOR_DEMO_DIR, VELTO_ENGINE_DLL, {});
    }

    // Mean column of the red pixels of a 64 x 64 screenshot after `frames` frames of 1/60 s.
    double RedColumn(int frames, int& red)
    {
        const std::string shot = m_Folder + "/shot" + std::to_string(frames) + ".png";
        const ChildRun run =
            RunPlayer({"--frames", std::to_string(frames), "--fixed-dt", "0.01666667", "--gles",
                       std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
        EXPECT_EQ(0, run.status) << run.output;
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        red = 0;
        if (!ReadPng(shot, width, height, pixels) || width != 64 || height != 64)
        {
            ADD_FAILURE() << "no screenshot\n" << run.output;
            return 0.0;
        }
        double sum = 0.0;
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * 64 + x) * 4];
                if (p[0] > 200 && p[1] < 40 && p[2] < 40)
                {
                    ++red;
                    sum += x;
                }
            }
        return red != 0 ? sum / red : 0.0;
    }
};
} // namespace

TEST_P(PlayerAnimatorRun, TheControllerSlidesTheCube)
{
    // The camera shows x from -2 to 2 over 64 columns, 16 to a unit; pixel centres sit at +0.5.
    // 15 frames: 0.25 s into the slide, x = -0.5. 45 frames: 0.75 s, x = 0.5.
    const struct
    {
        int frames;
        double x;
    } cases[] = {{15, -0.5}, {45, 0.5}, {75, -0.5}};
    for (const auto& c : cases)
    {
        int red = 0;
        const double column = RedColumn(c.frames, red);
        EXPECT_GT(red, 150) << c.frames; // the 16 x 16 unit cube
        EXPECT_NEAR(column, (c.x + 2.0) * 16.0 - 0.5, 1.0) << c.frames;
    }
}

INSTANTIATE_TEST_SUITE_P(BothApiLevels, PlayerAnimatorRun, ::testing::Values(2, 3));

#if defined(VELTO_ANIMATOR_OVERRIDE_DEMO_DIR)
// The cube's Animator plays an override controller loaded with the scene: its clip bindings are
// built at first use from the Slide controller's constant and the clip that replaces Slide.
class PlayerOverrideRun : public PlayerAnimatorRun
{
protected:
    void SetUp() override
    {
        MakeSandbox("animator-override-run");
        BuildBundle(VELTO_ANIMATOR_OVERRIDE_DEMO_DIR, VELTO_ENGINE_DLL, {});
    }
};

TEST_P(PlayerOverrideRun, TheOverrideSlidesTheCubeBackwards)
{
    const struct
    {
        int frames;
        double x;
    } cases[] = {{15, 0.5}, {45, -0.5}};
    for (const auto& c : cases)
    {
        int red = 0;
        const double column = RedColumn(c.frames, red);
        EXPECT_GT(red, 150) << c.frames;
        EXPECT_NEAR(column, (c.x + 2.0) * 16.0 - 0.5, 1.0) << c.frames;
    }
}

INSTANTIATE_TEST_SUITE_P(BothApiLevels, PlayerOverrideRun, ::testing::Values(2, 3));
#endif

#if defined(VELTO_ANIMATOR_SKINNED_DEMO_DIR)
// The character's hierarchy is optimized away: its skinned quad has no bone transforms and takes
// its one bone, which the clip slides from x = -1 to 1 while the character stays at 0, from the
// animator's pose through the animation module. Unskinned, the quad would stay at 0.
class PlayerSkinnedRun : public PlayerAnimatorRun
{
protected:
    void SetUp() override
    {
        MakeSandbox("animator-skinned-run");
        BuildBundle(VELTO_ANIMATOR_SKINNED_DEMO_DIR, VELTO_ENGINE_DLL, {});
    }
};

TEST_P(PlayerSkinnedRun, TheQuadFollowsTheBoneOfThePose)
{
    const struct
    {
        int frames;
        double x;
    } cases[] = {{15, -0.5}, {45, 0.5}};
    for (const auto& c : cases)
    {
        int red = 0;
        const double column = RedColumn(c.frames, red);
        EXPECT_GT(red, 150) << c.frames; // the 16 x 16 unit quad
        EXPECT_NEAR(column, (c.x + 2.0) * 16.0 - 0.5, 1.0) << c.frames;
    }
}

INSTANTIATE_TEST_SUITE_P(BothApiLevels, PlayerSkinnedRun, ::testing::Values(2, 3));
#endif

#if defined(VELTO_ANIMATOR_SAMPLE_DEMO_DIR) && defined(VELTO_ANIMATOR_SCRIPTS_DLL)
// A script poses the cube, whose Animator plays nothing, with the Slide clip through
// GameObject.SampleAnimation: the clip holds only compiled curves, so only the Animator's own
// sampling moves it. The plain object beside it has no Animator and stays where it is.
class PlayerSampleRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("animator-sample-run");
        BuildBundle(VELTO_ANIMATOR_SAMPLE_DEMO_DIR, VELTO_ENGINE_DLL, {VELTO_ANIMATOR_SCRIPTS_DLL});
    }
};

TEST_F(PlayerSampleRun, SampleAnimationPosesTheCubeThroughItsAnimator)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "5"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "Exception")) << run.output;
    // No clip is refused before anything moves; then x = -1 + 2 t, and a time past the clip's end
    // holds its last key.
    const char* const expected[] = {"poser: no clip, NullReferenceException at 0.00",
                                    "poser: 0.25 -0.50 0.00", "poser: 0.75 0.50 0.00",
                                    "poser: 1.50 1.00 0.00"};
    size_t at = 0;
    for (const char* line : expected)
    {
        const size_t found = run.output.find(line, at);
        EXPECT_NE(std::string::npos, found) << line << "\n" << run.output;
        if (found != std::string::npos)
            at = found;
    }
}

#if defined(VELTO_ANIMATOR_WALK_DEMO_DIR)
// The mannequin plays its looping Walk (1.5 forward a second, by the human scale) and applies the
// root motion: through each loop's wrap it keeps walking forward, so every quarter second covers
// the same distance and three loops go three times as far as one. A wrap that lost the loop's
// displacement would send it back each second.
class PlayerWalkRun : public PlayerSampleRun
{
protected:
    void SetUp() override
    {
        MakeSandbox("animator-walk-run");
        BuildBundle(VELTO_ANIMATOR_WALK_DEMO_DIR, VELTO_ENGINE_DLL, {VELTO_ANIMATOR_SCRIPTS_DLL});
    }
};

TEST_F(PlayerWalkRun, RootMotionKeepsEachLoopsDistanceThroughTheWraps)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "200", "--fixed-dt", "0.01666667"});
    ASSERT_EQ(0, run.status) << run.output;
    double scale = 0.0;
    const size_t scaleAt = run.output.find("human scale: ");
    ASSERT_NE(std::string::npos, scaleAt) << run.output;
    ASSERT_EQ(1, std::sscanf(run.output.c_str() + scaleAt, "human scale: %lf", &scale));
    ASSERT_GT(scale, 0.5);
    // "position: FRAME x y z" every 15 frames.
    std::vector<double> z;
    for (size_t at = run.output.find("position: "); at != std::string::npos;
         at = run.output.find("position: ", at + 1))
    {
        int frame = 0;
        double x = 0.0, y = 0.0, depth = 0.0;
        ASSERT_EQ(4, std::sscanf(run.output.c_str() + at, "position: %d %lf %lf %lf", &frame, &x, &y, &depth))
            << run.output;
        EXPECT_EQ(int(z.size() + 1) * 15, frame);
        EXPECT_NEAR(0.0, x, 1e-3) << frame;
        z.push_back(depth);
    }
    ASSERT_GE(z.size(), 13u) << run.output;
    const double step = z[1] - z[0];
    EXPECT_NEAR(0.375 * scale, step, 1e-3) << run.output;
    for (size_t i = 1; i < z.size(); ++i)
        EXPECT_NEAR(step, z[i] - z[i - 1], 1e-2) << "frame " << (i + 1) * 15 << ": z " << z[i];
    // Frames 15 to 75 span one loop, frames 15 to 195 three of them, each with its wrap.
    EXPECT_NEAR(4.5 * scale, z[12] - z[0], 3e-2) << run.output;
}
#endif

#if defined(VELTO_ANIMATOR_EXIT_DEMO_DIR) && defined(VELTO_ANIMTOOL_PATH)
// The tool's evaluation runs the Player's timeline: A hands over to B at its exit time in frame 5,
// B starting at the time the transition's excess gives it, and B back to A in frame 9. Each
// frame's position is the same in the Player and in `animtool evaluate`.
class PlayerExitTimeRun : public PlayerSampleRun
{
protected:
    void SetUp() override
    {
        MakeSandbox("animator-exit-run");
        BuildBundle(VELTO_ANIMATOR_EXIT_DEMO_DIR, VELTO_ENGINE_DLL, {VELTO_ANIMATOR_SCRIPTS_DLL});
    }
};

TEST_F(PlayerExitTimeRun, EvaluateSamplesEachFrameWhereThePlayerDoes)
{
    const int frames = 12;
    const ChildRun player =
        RunPlayer({"-batchmode", "--frames", std::to_string(frames), "--fixed-dt", "0.1"});
    ASSERT_EQ(0, player.status) << player.output;
    const std::string source = VELTO_ANIMATOR_EXIT_SOURCE_DIR;
    const std::string asset = m_Folder + "/Exit.asset";
    const ChildRun compiled =
        test_support::RunChild({VELTO_ANIMTOOL_PATH, "compile", source + "/Exit.controller", asset});
    ASSERT_EQ(0, compiled.status) << compiled.output;
    const ChildRun evaluated =
        test_support::RunChild({VELTO_ANIMTOOL_PATH, "evaluate", asset, "--clips", source + "/Exit.clips",
                                "--frames", std::to_string(frames), "--dt", "0.1"});
    ASSERT_EQ(0, evaluated.status) << evaluated.output;

    const std::vector<std::string> played = test_support::LinesWith(player.output, "position: ");
    const std::vector<std::string> sampled =
        test_support::LinesWith(evaluated.output, "  position (root) = ");
    ASSERT_EQ(size_t(frames), played.size()) << player.output;
    ASSERT_EQ(size_t(frames), sampled.size()) << evaluated.output;
    for (int i = 0; i < frames; ++i)
    {
        int frame = 0;
        double px = 0.0, py = 0.0, pz = 0.0, ex = 0.0, ey = 0.0, ez = 0.0;
        ASSERT_EQ(4, std::sscanf(played[i].c_str(), "%d %lf %lf %lf", &frame, &px, &py, &pz)) << played[i];
        ASSERT_EQ(3, std::sscanf(sampled[i].c_str(), "(%lf, %lf, %lf)", &ex, &ey, &ez)) << sampled[i];
        EXPECT_EQ(i + 1, frame);
        EXPECT_NEAR(px, ex, 1e-3) << "frame " << frame << "\n" << evaluated.output;
        EXPECT_NEAR(py, ey, 1e-3) << "frame " << frame << "\n" << player.output;
        EXPECT_NEAR(pz, ez, 1e-3) << "frame " << frame;
        // A up to frame 4, B from 0.05 s in frame 5, A again from 0.03 s in frame 9.
        const double y = i < 4 ? 0.0 : (i < 8 ? 10.05 + 0.1 * (i - 4) : 0.0);
        EXPECT_NEAR(y, py, 1e-3) << "frame " << frame << "\n" << player.output;
    }
}
#endif
#endif
#endif
