// The built Player on a bundle of its own, frame-exact at 60 frames a second: the option-table
// tween scene prints a value tween's values, the tween count and a cube material's tint each
// frame, mixes a fading tone and a repeated clip into the null device's WAV, and ends on the
// black fade overlay.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#if defined(VELTO_TWEEN_SCENE_DLL)
namespace
{
using test_support::ChildRun;
using test_support::CountOf;
using test_support::LinesWith;

// Root mean square of the 16-bit samples between two times (seconds), all channels.
double Loudness(const std::string& wav, double from, double to)
{
    size_t at = 12;
    uint16_t channels = 0;
    uint32_t rate = 0;
    while (at + 8 <= wav.size())
    {
        uint32_t size = 0;
        std::memcpy(&size, &wav[at + 4], 4);
        if (wav.compare(at, 4, "fmt ") == 0)
        {
            std::memcpy(&channels, &wav[at + 10], 2);
            std::memcpy(&rate, &wav[at + 12], 4);
        }
        if (wav.compare(at, 4, "data") == 0)
            break;
        at += 8 + size + (size & 1);
    }
    if (channels == 0 || rate == 0)
        return -1.0;
    const size_t data = at + 8;
    const size_t first = size_t(from * rate) * channels;
    const size_t last = size_t(to * rate) * channels;
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = first; i < last && data + i * 2 + 2 <= wav.size(); ++i, ++count)
    {
        int16_t sample = 0;
        std::memcpy(&sample, &wav[data + i * 2], 2);
        sum += double(sample) * double(sample);
    }
    return count == 0 ? -1.0 : std::sqrt(sum / double(count));
}

class HashTweenPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("hash-tween-run");
        BuildBundle(VELTO_TWEEN_TEST_CONTENT_DIR "/HashTweenScene", VELTO_ENGINE_DLL,
                    {VELTO_TWEEN_DLL, VELTO_TWEEN_SCENE_DLL});
    }
};

TEST_F(HashTweenPlayerRun, TweensRunOutFrameByFrameAndTheOverlayEndsBlack)
{
    const std::string wavPath = Home() + "/../run.wav";
    const std::string shotPath = Home() + "/../run.png";
    const ChildRun run = RunPlayer({"--frames", "150", "--fixed-dt", "0.016666668", "--screen", "1024x768@1",
                                    "--audio", "null", "--audio-out", wavPath, "--screenshot", shotPath});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "Exception")) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "HashTweenComponent:")) << run.output;

    // Six tweens: value, colour (the cube has no children), audio, clip, fade, and the doomed one.
    EXPECT_EQ(std::vector<std::string>{"6"}, LinesWith(run.output, "launched: "));
    EXPECT_EQ(
        std::vector<std::string>{"1024x768 colour rgba(0.500, 0.500, 0.500, 0.000) at (0.5, 0.5, 999999)"},
        LinesWith(run.output, "overlay: "));
    EXPECT_EQ(std::vector<std::string>{"none"}, LinesWith(run.output, "second overlay: "));

    // The value rises linearly from 0 on the first frame and ends on exactly 10.
    const std::vector<std::string> values = LinesWith(run.output, "value: ");
    ASSERT_GE(values.size(), 60u) << run.output;
    ASSERT_LE(values.size(), 63u) << run.output;
    double previous = -1.0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const double value = std::stod(values[i].substr(values[i].find(' ') + 1));
        EXPECT_GE(value, previous) << values[i];
        if (i + 1 < values.size())
        {
            EXPECT_NEAR(10.0 * double(i) / 60.0, value, 1e-3) << values[i];
        }
        previous = value;
    }
    EXPECT_EQ("10", values.back().substr(values.back().find(' ') + 1));
    const std::vector<std::string> done = LinesWith(run.output, "value done: ");
    ASSERT_EQ(1u, done.size()) << run.output;

    // A 2 s clip at pitch 2 runs 1 s: after its 0.5 s delay at frame 31, again 1.5 s later.
    const std::vector<std::string> clipRuns = LinesWith(run.output, "clip run ");
    ASSERT_EQ(2u, clipRuns.size()) << run.output;
    const int firstRun = std::stoi(clipRuns[0].substr(clipRuns[0].find(':') + 2));
    const int secondRun = std::stoi(clipRuns[1].substr(clipRuns[1].find(':') + 2));
    EXPECT_NEAR(31, firstRun, 1);
    EXPECT_NEAR(90, secondRun - firstRun, 2);

    // The count falls as tweens end (the doomed object goes at frame 10) and reaches 0 once the
    // clip tween is retired at frame 125; the tint reaches red.
    const std::vector<std::string> frames = LinesWith(run.output, "frame: ");
    ASSERT_EQ(150u, frames.size());
    int lastCount = 100;
    for (const std::string& line : frames)
    {
        const size_t at = line.find(" count ") + 7;
        const int count = std::stoi(line.substr(at, line.find(' ', at) - at));
        EXPECT_LE(count, lastCount) << line;
        lastCount = count;
    }
    EXPECT_EQ("count 5", frames[11].substr(frames[11].find("count"), 7)) << frames[11];
    EXPECT_EQ("126 count 0 tint 1", frames[125]);
    EXPECT_EQ("124 count 1 tint 1", frames[123]);

    // The tone fades out in 0.5 s; the clip sounds from 0.5 s to 1.5 s and again from 2 s.
    const std::string wav = test_support::ReadAll(wavPath);
    const double start = Loudness(wav, 0.0, 0.05);
    const double fading = Loudness(wav, 0.35, 0.45);
    EXPECT_GT(start, 1000.0);
    EXPECT_GT(fading, 10.0);
    EXPECT_LT(fading, start * 0.5);
    EXPECT_GT(Loudness(wav, 0.6, 1.4), 1000.0);
    EXPECT_LT(Loudness(wav, 1.55, 1.95), 10.0);
    EXPECT_GT(Loudness(wav, 2.05, 2.08), 1000.0);

    // The overlay covers the blue background and the red cube in black.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), test_support::PixelAt(shotPath, 512, 384));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), test_support::PixelAt(shotPath, 10, 10));
}
} // namespace
#endif
