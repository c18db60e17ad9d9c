// The toolkit's motion scene in the built Player at a fixed frame time of 20 ms: a screen fading in
// through UIAlphaTween.Begin, a button pulsing with a ping-pong UIScaleTween, a panel springing to a
// target and value links read from the scene that copy a counter into a label. stdout carries each
// frame's values; the screenshots show the fade reaching the drawn quad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_UIKIT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::PixelAt;

struct MotionFrame
{
    int frame = 0;
    float alpha = 0.0f;
    float scale = 0.0f;
    float spring = 0.0f;
    float clip = 0.0f;
    std::string label;
    int secret = -1;
};

std::vector<MotionFrame> ReadFrames(const std::string& out)
{
    std::vector<MotionFrame> frames;
    size_t at = 0;
    while ((at = out.find("motion frame ", at)) != std::string::npos)
    {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        MotionFrame f;
        char label[64] = {};
        if (std::sscanf(line.c_str(),
                        "motion frame %d alpha=%f scale=%f spring=%f clip=%f label=%63s secret=%d", &f.frame,
                        &f.alpha, &f.scale, &f.spring, &f.clip, label, &f.secret) == 7)
        {
            f.label = label;
            frames.push_back(f);
        }
        at = end;
    }
    return frames;
}

class UIKitMotionPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("uikit-motion");
        BuildBundle(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitMotionScene", VELTO_UIKIT_ENGINE_DLL,
                    {VELTO_UIKIT_DLL, VELTO_UIKIT_DEMO_DLL});
    }

    ChildRun Run(int frames, const std::string& shot)
    {
        return RunPlayer({"-batchmode", "--frames", std::to_string(frames), "--fixed-dt", "0.02", "--screen",
                          "320x480@1", "--gles", std::to_string(GetParam()), "--screenshot", shot});
    }
};
} // namespace

TEST_P(UIKitMotionPlayerRun, TweensSpringsAndLinksMoveFrameByFrame)
{
    const std::string shot = m_Folder + "/motion.png";
    const ChildRun run = Run(45, shot);
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(std::string::npos, out.find("Exception")) << out;
    EXPECT_EQ(std::string::npos, out.find("Refused")) << out;
    const std::vector<MotionFrame> frames = ReadFrames(out);
    ASSERT_EQ(45u, frames.size()) << out;

    // The fade: 0.1 s at 20 ms frames is a fifth per frame; it ends once and holds at 1.
    const float fade[] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(fade[i], frames[i].alpha, 1e-5f) << out;
    for (size_t i = 6; i < frames.size(); ++i)
        EXPECT_EQ(1.0f, frames[i].alpha) << "frame " << frames[i].frame;
    EXPECT_EQ(1u, test_support::CountOf(out, "motion fade finished at frame ")) << out;

    // The pulse rises to 1.2, turns, falls back to 1 and turns again; it never finishes.
    float highest = 0.0f;
    float lowestAfterTop = 2.0f;
    bool turnedDown = false;
    bool turnedUp = false;
    for (size_t i = 1; i < frames.size(); ++i)
    {
        EXPECT_GE(frames[i].scale, 1.0f - 1e-5f);
        EXPECT_LE(frames[i].scale, 1.2f + 1e-5f);
        highest = std::max(highest, frames[i].scale);
        if (frames[i].scale < frames[i - 1].scale)
            turnedDown = true;
        if (turnedDown)
            lowestAfterTop = std::min(lowestAfterTop, frames[i].scale);
        if (turnedDown && frames[i].scale > frames[i - 1].scale)
            turnedUp = true;
    }
    EXPECT_NEAR(1.2f, highest, 0.01f) << out;
    EXPECT_NEAR(1.0f, lowestAfterTop, 0.01f) << out;
    EXPECT_TRUE(turnedDown && turnedUp) << out;

    // The spring: each 20 ms frame covers 1 - 0.99^20 of what is left, the clip offset moves back by
    // as much, and it lands exactly on the target once.
    for (size_t i = 1; i < frames.size(); ++i)
    {
        EXPECT_NEAR(-frames[i].spring, frames[i].clip, 1e-3f) << "frame " << frames[i].frame;
        if (frames[i - 1].spring < 99.0f && frames[i].spring < 100.0f)
        {
            const float covered = (frames[i].spring - frames[i - 1].spring) / (100.0f - frames[i - 1].spring);
            EXPECT_NEAR(0.182093f, covered, 1e-3f) << "frame " << frames[i].frame;
        }
    }
    EXPECT_EQ(100.0f, frames.back().spring) << out;
    EXPECT_EQ(1u, test_support::CountOf(out, "motion spring arrived at frame ")) << out;

    // The scene's link copies the counter into the label after each update; the link naming a
    // private field never writes it.
    for (size_t i = 1; i < frames.size(); ++i)
    {
        EXPECT_EQ(std::to_string(frames[i - 1].frame * 10), frames[i].label) << "frame " << frames[i].frame;
        EXPECT_EQ(0, frames[i].secret);
    }

    const std::vector<int> red = {255, 0, 0, 255};
    EXPECT_EQ(PixelAt(shot, 160, 240), red) << "the faded-in screen";
}

// Two frames in, the screen is still part way: drawn blended over the grey background.
TEST_P(UIKitMotionPlayerRun, TheFadeShowsOnScreenPartWay)
{
    const std::string shot = m_Folder + "/early.png";
    const ChildRun run = Run(2, shot);
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<int> pixel = PixelAt(shot, 160, 240);
    ASSERT_EQ(4u, pixel.size());
    EXPECT_GT(pixel[0], 128) << run.output;
    EXPECT_LT(pixel[0], 255) << run.output;
    EXPECT_LT(pixel[1], 128) << run.output;
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitMotionPlayerRun, ::testing::Values(2, 3));
#endif
