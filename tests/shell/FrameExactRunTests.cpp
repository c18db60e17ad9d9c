// The built Player with --frames and --fixed-dt on a bundle of its own: the time scene's camera
// prints its clocks each frame and clears to a colour made of the game time, and a looping tone
// plays into the null device's --audio-out WAV.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(VELTO_TIME_SCRIPTS_DLL)
namespace
{
using test_support::ChildRun;

const double kStep = 1.0 / 32.0; // exact in binary, so the expected times are exact
const int kToneRate = 48000;
const int kToneFrames = 4800;

// 0.1 s of 440 Hz as a 16-bit mono WAV file's bytes.
std::string ToneWav()
{
    std::string data;
    for (int i = 0; i < kToneFrames; ++i)
    {
        const int16_t sample =
            int16_t(std::lround(0.8 * 32767.0 * std::sin(2.0 * M_PI * 440.0 * i / kToneRate)));
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
           u32(kToneRate) + u32(kToneRate * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) +
           data;
}

// A game object with an audio source looping the tone from awake.
std::string ToneRecords()
{
    const std::string wav = ToneWav();
    std::string bytes;
    for (size_t i = 0; i < wav.size(); ++i)
        bytes += (i == 0 ? "" : (i % 32 == 0 ? ",\n        " : ", ")) + std::to_string(uint8_t(wav[i]));
    return "\nGameObject 900 {\n    m_Component = [{ first = 4, second = @901 }, { first = 82, second = @902 "
           "}]\n"
           "    m_Name = \"Tone\"\n    m_IsActive = true\n}\n\n"
           "Transform 901 {\n    m_GameObject = @900\n    m_Father = null\n}\n\n"
           "AudioSource 902 {\n    m_GameObject = @900\n    m_Enabled = 1\n    m_audioClip = @903\n"
           "    m_PlayOnAwake = true\n    m_Volume = 0.5\n    Loop = true\n}\n\n"
           "AudioClip 903 {\n    m_Name = \"tone\"\n    m_Type = 20\n    m_3D = false\n    m_Stream = 0\n"
           "    m_AudioData = [" +
           bytes + "]\n}\n";
}

struct WavInfo
{
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t dataBytes = 0;
};

// The fmt and data chunks of a WAV file's bytes; false when it is not one.
bool ReadWavInfo(const std::string& file, WavInfo& info)
{
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
        return false;
    for (size_t at = 12; at + 8 <= file.size();)
    {
        uint32_t size = 0;
        memcpy(&size, &file[at + 4], 4);
        if (file.compare(at, 4, "fmt ") == 0 && at + 24 <= file.size())
        {
            memcpy(&info.channels, &file[at + 10], 2);
            memcpy(&info.rate, &file[at + 12], 4);
            memcpy(&info.bits, &file[at + 22], 2);
        }
        if (file.compare(at, 4, "data") == 0)
        {
            info.dataBytes = size;
            return info.rate != 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

class FrameExactRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("frame-exact");
        const std::string scene = m_Folder + "/scene";
        ASSERT_EQ(0, system(("mkdir -p '" + scene + "'").c_str()));
        std::ofstream(scene + "/mainData.records")
            << test_support::ReadAll(VELTO_SHELL_TEST_CONTENT_DIR "/TimeScene/mainData.records")
            << ToneRecords();
        BuildBundle(scene, VELTO_ENGINE_DLL, {VELTO_TIME_SCRIPTS_DLL});
    }

    // A run that leaves <name>.wav and <name>.png in the sandbox folder.
    ChildRun Play(const std::string& name, int frames, const std::string& step = "0.03125")
    {
        return RunPlayer({"--frames", std::to_string(frames), "--fixed-dt", step, "--screen", "64x64@1",
                          "--audio-out", m_Folder + "/" + name + ".wav", "--screenshot",
                          m_Folder + "/" + name + ".png"});
    }

    // The numbers of each "time: " line.
    static std::vector<std::vector<double>> TimeLines(const std::string& output)
    {
        std::vector<std::vector<double>> lines;
        for (const std::string& line : test_support::LinesWith(output, "time: "))
        {
            std::istringstream in(line);
            std::vector<double> values;
            double value = 0.0;
            while (in >> value)
                values.push_back(value);
            lines.push_back(values);
        }
        return lines;
    }
};
} // namespace

TEST_F(FrameExactRun, EveryClockAdvancesByTheStepAndNFramesRun)
{
    const int kFrames = 40;
    const ChildRun run = Play("clocks", kFrames);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::vector<double>> lines = TimeLines(run.output);
    ASSERT_EQ(size_t(kFrames), lines.size()) << run.output;

    // The time scale is 0.5 from frame 11 on; fixed steps of 0.02 s run from fixed time 0 while
    // they do not pass the frame's game time.
    double gameTime = 0.0;
    double fixedTime = 0.0;
    int fixedSteps = 0;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        SCOPED_TRACE(frame);
        const double scale = frame <= 10 ? 1.0 : 0.5;
        gameTime += kStep * scale;
        if (fixedSteps == 0)
            fixedSteps = 1;
        while (fixedTime + double(0.02f) <= gameTime)
        {
            fixedTime += double(0.02f);
            ++fixedSteps;
        }
        const std::vector<double>& line = lines[size_t(frame - 1)];
        ASSERT_EQ(7u, line.size());
        EXPECT_EQ(frame, int(line[0]));                  // frameCount
        EXPECT_EQ(float(gameTime), float(line[1]));      // time
        EXPECT_EQ(float(kStep * scale), float(line[2])); // deltaTime
        EXPECT_EQ(float(kStep * frame), float(line[3])); // unscaledTime
        EXPECT_EQ(float(kStep), float(line[4]));         // unscaledDeltaTime
        EXPECT_EQ(float(kStep * frame), float(line[5])); // realtimeSinceStartup
        EXPECT_EQ(fixedSteps, int(line[6]));
    }
    const std::vector<std::string> fixed = test_support::LinesWith(run.output, "fixed: ");
    ASSERT_EQ(size_t(fixedSteps), fixed.size());
    EXPECT_EQ(float(fixedTime), std::stof(fixed.back()));

    // The null device mixed exactly the frames' time.
    WavInfo wav;
    ASSERT_TRUE(ReadWavInfo(test_support::ReadAll(m_Folder + "/clocks.wav"), wav));
    ASSERT_EQ(16, wav.bits);
    const uint32_t frameBytes = uint32_t(wav.channels) * 2u;
    EXPECT_EQ(uint32_t(std::floor(kFrames * kStep * wav.rate)), wav.dataBytes / frameBytes);

    // The screenshot is the last frame's: its clear colour is made of the last game time.
    const std::vector<int> pixel = test_support::PixelAt(m_Folder + "/clocks.png", 32, 32);
    ASSERT_EQ(4u, pixel.size());
    const double red = std::fmod(gameTime, 1.0) * 255.0;
    const double green = std::fmod(float(gameTime) * 0.37f, 1.0f) * 255.0;
    EXPECT_NEAR(red, pixel[0], 1.0);
    EXPECT_NEAR(green, pixel[1], 1.0);
}

TEST_F(FrameExactRun, TwoRunsGiveByteIdenticalSoundAndPictures)
{
    const ChildRun first = Play("first", 90, "0.0166667");
    ASSERT_EQ(0, first.status) << first.output;
    const ChildRun second = Play("second", 90, "0.0166667");
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ(TimeLines(first.output), TimeLines(second.output));

    const std::string wav = test_support::ReadAll(m_Folder + "/first.wav");
    WavInfo info;
    ASSERT_TRUE(ReadWavInfo(wav, info));
    EXPECT_GT(info.dataBytes, 0u);
    // Not silence: the tone plays.
    EXPECT_NE(std::string(info.dataBytes, '\0'), wav.substr(wav.size() - info.dataBytes));
    EXPECT_TRUE(wav == test_support::ReadAll(m_Folder + "/second.wav"));
    const std::string png = test_support::ReadAll(m_Folder + "/first.png");
    EXPECT_FALSE(png.empty());
    EXPECT_TRUE(png == test_support::ReadAll(m_Folder + "/second.png"));
}

// A run with --capture-frames keeps, at each listed frame, the picture a run ending there shows, and
// traces only those frames.
TEST_F(FrameExactRun, CapturedFramesAreThePicturesOfRunsEndingThere)
{
    const ChildRun captured =
        RunPlayer({"--frames", "30", "--fixed-dt", "0.03125", "--screen", "64x64@1", "--screenshot",
                   m_Folder + "/long.png", "--capture-frames", "20,7", "--trace", "cameras"});
    ASSERT_EQ(0, captured.status) << captured.output;
    EXPECT_EQ(2u, test_support::LinesWith(captured.output, "cameras ").size()) << captured.output;
    for (int frames : {7, 20})
    {
        ASSERT_EQ(0, Play("to-" + std::to_string(frames), frames).status);
        const std::string shot = test_support::ReadAll(m_Folder + "/long-" + std::to_string(frames) + ".png");
        EXPECT_FALSE(shot.empty()) << frames;
        EXPECT_TRUE(shot == test_support::ReadAll(m_Folder + "/to-" + std::to_string(frames) + ".png"))
            << frames;
    }
    EXPECT_FALSE(test_support::ReadAll(m_Folder + "/long.png") ==
                 test_support::ReadAll(m_Folder + "/long-20.png"));
}

// Without screen pixels only the frames a screenshot keeps are rasterised: their pictures and every
// clock are those of a run that draws all of them. A run that ends before its last frame has no
// picture to keep and says so.
TEST_F(FrameExactRun, WithoutScreenPixelsTheKeptFramesArePicturedAsInAFullRun)
{
    auto play = [this](const std::string& name, std::vector<std::string> more)
    {
        std::vector<std::string> args = {"--frames",         "30",
                                         "--fixed-dt",       "0.03125",
                                         "--screen",         "64x64@1",
                                         "--capture-frames", "7,20",
                                         "--screenshot",     m_Folder + "/" + name + ".png"};
        args.insert(args.end(), more.begin(), more.end());
        return RunPlayer(args);
    };
    const ChildRun drawn = play("drawn", {});
    const ChildRun kept = play("kept", {"--no-screen-pixels"});
    ASSERT_EQ(0, drawn.status) << drawn.output;
    ASSERT_EQ(0, kept.status) << kept.output;
    EXPECT_EQ(TimeLines(drawn.output), TimeLines(kept.output));
    for (const char* suffix : {"", "-7", "-20"})
    {
        const std::string shot = test_support::ReadAll(m_Folder + "/drawn" + suffix + ".png");
        EXPECT_FALSE(shot.empty()) << suffix;
        EXPECT_TRUE(shot == test_support::ReadAll(m_Folder + "/kept" + suffix + ".png")) << suffix;
    }

    const std::string early = m_Folder + "/early.png";
    const ChildRun ended = test_support::RunChildUntil(
        {m_Player, "--frames", "100000", "--fixed-dt", "0.03125", "--screen", "64x64@1", "--screenshot",
         early, "--no-screen-pixels", "--home", Home()},
        [](const std::string& line) { return line.rfind("time: 10 ", 0) == 0; });
    EXPECT_NE(std::string::npos, ended.output.find("The last presented frame was not drawn")) << ended.output;
    EXPECT_TRUE(test_support::ReadAll(early).empty());
}

TEST_F(FrameExactRun, OneFrameRunsOneUpdateAndKeepsItsPicture)
{
    const ChildRun run = Play("one", 1);
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::vector<double>> lines = TimeLines(run.output);
    ASSERT_EQ(1u, lines.size()) << run.output;
    EXPECT_EQ(float(kStep), float(lines[0][1]));
    const std::vector<int> pixel = test_support::PixelAt(m_Folder + "/one.png", 1, 1);
    ASSERT_EQ(4u, pixel.size());
    EXPECT_NEAR(kStep * 255.0, pixel[0], 1.0);
}
#endif
