// The built Player runs a scene whose script builds an audio kit and schedules three pitch variants of
// one item; the null device's mix, written with --audio-out, shows each variant's pitch and where the
// first one starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
struct Mix
{
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> left;
};

// The first channel of a 16-bit WAV file; false when it is not one.
bool ReadMix(const std::string& file, Mix& mix)
{
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
        return false;
    uint16_t bits = 0;
    for (size_t at = 12; at + 8 <= file.size();)
    {
        uint32_t size = 0;
        memcpy(&size, &file[at + 4], 4);
        if (file.compare(at, 4, "fmt ") == 0 && at + 24 <= file.size())
        {
            memcpy(&mix.channels, &file[at + 10], 2);
            memcpy(&mix.rate, &file[at + 12], 4);
            memcpy(&bits, &file[at + 22], 2);
        }
        if (file.compare(at, 4, "data") == 0)
        {
            if (bits != 16 || mix.channels == 0 || at + 8 + size > file.size())
                return false;
            const size_t frames = size / (2u * mix.channels);
            mix.left.resize(frames);
            for (size_t i = 0; i < frames; ++i)
                memcpy(&mix.left[i], &file[at + 8 + i * 2u * mix.channels], 2);
            return mix.rate != 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// Rising zero crossings per second over [from, to) seconds.
double Frequency(const Mix& mix, double from, double to)
{
    const size_t begin = size_t(from * mix.rate);
    const size_t end = std::min(mix.left.size(), size_t(to * mix.rate));
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
        crossings += mix.left[i - 1] < 0 && mix.left[i] >= 0;
    return crossings / (to - from);
}

class AudioKitPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("audio-kit-run");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/AudioScene", VELTO_ENGINE_DLL, assemblies);
    }
};
} // namespace

TEST_F(AudioKitPlayerRun, ThreeScheduledVariantsPlayAtTheirPitchesFromTheirStartSample)
{
    const std::string wav = m_Folder + "/mix.wav";
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "120", "--fixed-dt", "0.02", "--audio-out", wav});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "audio: ");
    ASSERT_EQ(4u, lines.size()) << run.output;
    EXPECT_EQ("variant 0 pitch 1", lines[0]);
    EXPECT_EQ("variant 1 pitch 2", lines[1]);
    EXPECT_EQ("variant 2 pitch 0.5", lines[2]);
    const double start = std::stod(lines[3].substr(std::string("start ").size()));

    Mix mix;
    ASSERT_TRUE(ReadMix(test_support::ReadAll(wav), mix));
    ASSERT_GT(mix.left.size(), size_t((start + 1.6) * mix.rate)) << mix.left.size();
    size_t first = 0;
    while (first < mix.left.size() && std::abs(int(mix.left[first])) < 64)
        ++first;
    // Within one DSP buffer of the scheduled sample.
    EXPECT_NEAR(double(first), start * mix.rate, 1024.0);
    EXPECT_NEAR(1000.0, Frequency(mix, start + 0.02, start + 0.25), 30.0);
    EXPECT_NEAR(2000.0, Frequency(mix, start + 0.52, start + 0.62), 60.0);
    EXPECT_NEAR(500.0, Frequency(mix, start + 1.02, start + 1.5), 20.0);
    // Silence between the first two: the first ends after its 0.3 s.
    EXPECT_LT(std::abs(Frequency(mix, start + 0.35, start + 0.45)), 1.0);
}
#endif
