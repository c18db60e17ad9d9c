// The built Player on a scene whose Animation loops a clip that moves a cube and fires events: the
// real start-up installs the animation manager in the player loop, the component plays its default
// clip when the scene loads, and the events reach the script with their string argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_ANIMATION_SCRIPTS_DLL)
using test_support::ChildRun;
using test_support::CountOf;
using test_support::ReadPng;

namespace
{
const char* const kSixtieth = "0.01666667";

// A bundle with the animation test scripts and one scene's data built.
class AnimationBundle : protected test_support::PlayerBundle
{
protected:
    void Prepare(const std::string& scene)
    {
        MakeSandbox("animation-run");
        BuildBundle(VELTO_ANIMATION_TEST_CONTENT_DIR "/" + scene, VELTO_ENGINE_DLL,
                    {VELTO_ANIMATION_SCRIPTS_DLL});
    }
};

class PlayerAnimationRun : public ::testing::TestWithParam<int>, protected AnimationBundle
{
protected:
    void SetUp() override { Prepare("AnimatedScene"); }
};

class ScriptedClipsRun : public ::testing::Test, protected AnimationBundle
{
protected:
    void SetUp() override { Prepare("ScriptedClipsScene"); }
};
} // namespace

// The script builds a sine clip and three animation clips at start: the sound plays on the null
// device while the component plays, cross-fades and blends, and the event reaches the script.
TEST_F(ScriptedClipsRun, GeneratedClipsPlayCrossFadeAndFireTheirEventWhileTheToneSounds)
{
    // Frames of 1/60 s, as the script's capture rate makes them, and the null device's clock stepped
    // with them: the tone has played before the event at any speed.
    const ChildRun run = RunPlayer({"--frames", "96", "--fixed-dt", kSixtieth});
    ASSERT_EQ(0, run.status) << run.output;
    const char* const expected[] = {
        "clips: audio tone 8000 playing True",
        // A curve on the scene's own behaviour's field, sampled halfway along 0..4.
        "clips: own field speed 2",
        "clips: curves 0.25 0.5 0.15625",
        "clips: clips 3 walk length 1",
        // The states list sorted by layer, then by name from the greatest.
        "clips: frame 12 | wave False w 0.00 t 0.00 | walk False w 0.00 t 0.00 | idle True w 1.00 t 0.17",
        // Into the cross-fade of 0.25 s: walk started from 0 in the frame after the call, since a
        // state that is enabled takes no backlog up to the current time, while idle, already
        // playing, fades through the whole frame of the call.
        "clips: frame 24 | wave False w 0.00 t 0.00 | walk True w 0.73 t 0.18 | idle True w 0.20 t 0.37",
        "clips: event OnStep left at 0.5 from walk frame 42 audio True True",
        "clips: frame 48 | wave False w 0.00 t 0.00 | walk True w 1.00 t 0.58 | idle False w 0.00 t 0.00",
        // walk fades out over its last 0.25 s and stops; wave's position curve then holds x at 0.
        "clips: frame 90 | wave True w 1.00 t 0.68 | walk False w 0.00 t 0.00 | idle False w 0.00 t 0.00",
        "clips: end 0.00 0.76 playing walk False audio True",
    };
    size_t at = 0;
    for (const char* line : expected)
    {
        const size_t found = run.output.find(line, at);
        EXPECT_NE(std::string::npos, found) << line << "\n" << run.output;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(1u, CountOf(run.output, "clips: event")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("The script class couldn't be found")) << run.output;
}

TEST_P(PlayerAnimationRun, TheAnimationMovesTheCubeAndItsEventsReachTheScript)
{
    // 120 frames of 1/60 s: the loop of 1 s runs twice. The fixed step also holds the first frame,
    // which runs before the script's Start sets the capture rate.
    const ChildRun run =
        RunPlayer({"--frames", "120", "--fixed-dt", kSixtieth, "--gles", std::to_string(GetParam())});
    ASSERT_EQ(0, run.status) << run.output;
    // The script's own fields follow the clip's float and bool curves.
    EXPECT_NE(std::string::npos, run.output.find("anim: frame 30 x 1.0 speed 1.0 moving True")) << run.output;
    EXPECT_EQ(2u, CountOf(run.output, "anim: event half x 1.0")) << run.output;
    EXPECT_GE(CountOf(run.output, "anim: event end x 2.0"), 1u) << run.output;
    const size_t half = run.output.find("anim: event half");
    const size_t end = run.output.find("anim: event end");
    EXPECT_LT(half, end) << run.output;
}

TEST_P(PlayerAnimationRun, TheScreenshotShowsTheCubeWhereTheClipLeftIt)
{
    // 100 frames: 1.67 s, 0.67 s into the second loop, so x is about 1.33, far from either wrap.
    const std::string shot = m_Folder + "/end.png";
    const ChildRun run = RunPlayer({"--frames", "100", "--fixed-dt", kSixtieth, "--gles",
                                    std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPng(shot, width, height, pixels)) << run.output;
    ASSERT_EQ(64u, width);
    ASSERT_EQ(64u, height);
    // The camera shows x and y from -2 to 2 over 64 pixels: the unit cube covers 16 x 16 of them,
    // red on black.
    double sumX = 0, sumY = 0;
    int red = 0, other = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * 64 + x) * 4];
            if (p[0] > 200 && p[1] < 40 && p[2] < 40)
            {
                ++red;
                sumX += x;
                sumY += y;
            }
            else if (p[0] > 40 || p[1] > 40 || p[2] > 40)
                ++other;
        }
    ASSERT_GT(red, 0) << run.output;
    EXPECT_NEAR(256, red, 40);
    EXPECT_EQ(0, other);
    // Centre column (x + 2) * 16 - 0.5 for x about 1.33; the centre row is the middle.
    EXPECT_NEAR(52.9, sumX / red, 1.2);
    EXPECT_NEAR(31.5, sumY / red, 1.0);
}

INSTANTIATE_TEST_SUITE_P(GlesLevels, PlayerAnimationRun, ::testing::Values(2, 3));
#endif
