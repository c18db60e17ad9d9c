// The kit's mix where it meets bad values and restarts: the null device's WAV file across a close
// and an output-rate change, non-finite samples in decoded files and in DSP units, loops of a clip
// at another rate, and the gain and pan of a moving 3D channel.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Host/app/AtomicFile.h"
#include "Host/audiokit/AudioKit.h"
#include "tests/support/TempRoot.h"

namespace
{
double s_Seconds = 0.0;
double TestClock()
{
    return s_Seconds;
}

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> WavHeader(int rate, int format, int bits, uint32_t dataBytes)
{
    std::vector<uint8_t> out;
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    Put(out, 36 + dataBytes, 4);
    const char* wave = "WAVEfmt ";
    out.insert(out.end(), wave, wave + 8);
    Put(out, 16, 4);
    Put(out, uint32_t(format), 2);
    Put(out, 1, 2);
    Put(out, uint32_t(rate), 4);
    Put(out, uint32_t(rate * bits / 8), 4);
    Put(out, uint32_t(bits / 8), 2);
    Put(out, uint32_t(bits), 2);
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    Put(out, dataBytes, 4);
    return out;
}

// A mono 16-bit WAV at a rate, every frame from a function of the frame index.
template <class F> std::vector<uint8_t> Wav16(int rate, int frames, F sample)
{
    std::vector<uint8_t> out = WavHeader(rate, 1, 16, uint32_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        Put(out, uint32_t(uint16_t(int16_t(std::lround(sample(i) * 32767.0)))), 2);
    return out;
}

std::vector<uint8_t> FloatWav(const std::vector<float>& samples)
{
    std::vector<uint8_t> out = WavHeader(48000, 3, 32, uint32_t(samples.size()) * 4);
    for (float v : samples)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        Put(out, bits, 4);
    }
    return out;
}

// The 16-bit stereo frames and rate of a WAV file the kit wrote.
struct WrittenWav
{
    int rate = 0;
    std::vector<int16_t> samples;
};

WrittenWav ReadWav(const std::string& path)
{
    WrittenWav wav;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return wav;
    uint8_t header[44];
    if (fread(header, 1, 44, file) == 44)
    {
        wav.rate = int(header[24] | header[25] << 8 | header[26] << 16 | uint32_t(header[27]) << 24);
        const uint32_t bytes = header[40] | header[41] << 8 | header[42] << 16 | uint32_t(header[43]) << 24;
        wav.samples.resize(bytes / 2);
        wav.samples.resize(fread(wav.samples.data(), 2, wav.samples.size(), file));
    }
    fclose(file);
    return wav;
}

class AudioKitMixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Seconds = 0.0;
        audiokit::SetClock(&TestClock);
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->Release();
        audiokit::SetClock(nullptr);
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        if (!wavPath.empty())
            unlink(wavPath.c_str());
    }
    void Start(bool writeWav = false)
    {
        audiokit::DeviceConfig config;
        if (writeWav)
        {
            test_support::TempName name("velto_audio_mix_XXXXXX");
            const int fd = mkstemp(name);
            ASSERT_GE(fd, 0);
            close(fd);
            wavPath = name;
            config.outputFile = wavPath;
        }
        audiokit::SetDeviceConfig(config);
        ASSERT_EQ(audiokit::CreateSystem(&system), audiokit::kOK);
        ASSERT_EQ(system->SetOutput(audiokit::kOutputNoSound), audiokit::kOK);
        ASSERT_EQ(system->Init(100, 0, nullptr), audiokit::kOK);
    }
    audiokit::Sound* Sound(const std::vector<uint8_t>& bytes, uint32_t mode = 0)
    {
        images.push_back(bytes);
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(bytes.size());
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->CreateSound(reinterpret_cast<const char*>(images.back().data()),
                                      audiokit::kModeOpenMemory | mode, &info, &sound),
                  audiokit::kOK);
        return sound;
    }
    audiokit::Channel Play(audiokit::Sound* sound)
    {
        audiokit::Channel channel;
        EXPECT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
        return channel;
    }
    std::vector<float> Mix(unsigned int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        system->MixFrames(frames, out.data());
        return out;
    }

    audiokit::System* system = nullptr;
    std::string wavPath;
    std::vector<std::vector<uint8_t>> images;
};

// 480 Hz at 48 kHz: 100 frames a period, 48 whole periods.
double Tone(int i)
{
    return 0.5 * std::sin(2.0 * M_PI * double(i) / 100.0);
}

TEST_F(AudioKitMixTest, TheWavFileKeepsWhatCameBeforeARestartAndItsOwnRate)
{
    Start(true);
    audiokit::Sound* sound = Sound(Wav16(48000, 4800, Tone), audiokit::kModeLoopNormal);
    Play(sound);
    system->Update();
    s_Seconds = 0.25;
    system->Update();
    // A restart at another output rate.
    ASSERT_EQ(system->Close(), audiokit::kOK);
    ASSERT_EQ(system->SetSoftwareFormat(44100, audiokit::kFormatPCM16, 0, 8, 1), audiokit::kOK);
    ASSERT_EQ(system->Init(100, 0, nullptr), audiokit::kOK);
    Play(sound);
    system->Update();
    s_Seconds = 0.5;
    system->Update();
    system->Release();
    system = nullptr;

    const WrittenWav wav = ReadWav(wavPath);
    EXPECT_EQ(wav.rate, 48000);
    // 0.25 s at 48 kHz, then 0.25 s at 44.1 kHz written at 48 kHz.
    ASSERT_NEAR(double(wav.samples.size() / 2), 12000.0 + 12000.0, 2.0);
    // Both parts carry the tone at its pitch: left samples against the sine, the second part
    // resampled twice (into the mix, into the file).
    double worst[2] = {0.0, 0.0};
    for (size_t frame = 0; frame < wav.samples.size() / 2; ++frame)
    {
        const int part = frame < 12000 ? 0 : 1;
        const int at = int(part == 0 ? frame : frame - 12000);
        const double error = std::fabs(wav.samples[frame * 2] / 32767.0 - Tone(at));
        worst[part] = std::max(worst[part], error);
    }
    EXPECT_LT(worst[0], 0.001);
    EXPECT_LT(worst[1], 0.01);
}

// While the mix is written it sits under a writer's own temporary name (which the leftover sweep
// knows and a second writer of the same path never shares); closed, only the file is left.
TEST_F(AudioKitMixTest, TheWavFileIsWrittenAtomically)
{
    Start(true);
    const std::string folder = wavPath.substr(0, wavPath.rfind('/'));
    const std::string base = wavPath.substr(wavPath.rfind('/') + 1);
    auto entries = [&]()
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str()))
        {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name).compare(0, base.size(), base) == 0 && entry->d_name != base)
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        return names;
    };
    s_Seconds = 0.01;
    system->Update();
    std::vector<std::string> writing = entries();
    ASSERT_EQ(1u, writing.size());
    EXPECT_TRUE(IsAtomicWriteTemporaryName(writing[0])) << writing[0];
    system->Release();
    system = nullptr;
    EXPECT_TRUE(entries().empty());
    FILE* file = fopen(wavPath.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    char riff[4] = {};
    EXPECT_EQ(4u, fread(riff, 1, 4, file));
    fclose(file);
    EXPECT_EQ(0, std::memcmp(riff, "RIFF", 4));
}

TEST_F(AudioKitMixTest, DecodedFloatSamplesAreFiniteAndClamped)
{
    Start();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> written = {0.25F, nan, 2.7e14F, -inf, -0.5F, inf};
    const std::vector<float> expected = {0.25F, 0.0F, 1.0F, -1.0F, -0.5F, 1.0F};
    for (uint32_t mode : {0u, uint32_t(audiokit::kModeCreateStream)})
    {
        audiokit::Sound* sound = Sound(FloatWav(written), mode);
        ASSERT_NE(sound, nullptr);
        // A stream is read by playing it: at the output rate every frame lands on one frame.
        audiokit::Channel channel = Play(sound);
        channel.SetMode(audiokit::kModeLoopOff);
        const std::vector<float> out = Mix(16);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(out[i * 2], expected[i]) << "mode " << mode << " frame " << i;
            EXPECT_EQ(out[i * 2 + 1], expected[i]) << "mode " << mode << " frame " << i;
        }
        sound->Release();
    }
}

// A unit of the master chain that puts one NaN into its first block.
audiokit::Result InjectNaN(audiokit::DSP* dsp, float* in, float* out, unsigned int length, int channels, int)
{
    memcpy(out, in, size_t(length) * size_t(channels) * sizeof(float));
    void* injected = nullptr;
    dsp->GetUserData(&injected);
    if (injected == nullptr)
    {
        out[10] = std::numeric_limits<float>::quiet_NaN();
        dsp->SetUserData(dsp);
    }
    return audiokit::kOK;
}

TEST_F(AudioKitMixTest, AUnitWhoseHistoryTurnsNonFiniteStartsAfresh)
{
    Start();
    audiokit::Sound* sound = Sound(Wav16(48000, 4800, Tone), audiokit::kModeLoopNormal);
    struct Case
    {
        int type;
        std::vector<std::pair<int, float>> parameters;
    } cases[] = {
        {audiokit::kDSPLowPass, {{0, 5000.0F}}},
        {audiokit::kDSPHighPass, {{0, 100.0F}}},
        {audiokit::kDSPEcho, {{0, 10.0F}, {1, 0.5F}, {3, 1.0F}, {4, 0.5F}}},
        {audiokit::kDSPChorus, {{0, 0.5F}, {1, 0.5F}, {4, 10.0F}, {5, 1.0F}, {6, 0.1F}}},
        {audiokit::kDSPSFXReverb, {{0, 0.0F}, {1, -1000.0F}, {3, 0.2F}}},
    };
    audiokit::ChannelGroup* master = nullptr;
    system->GetMasterChannelGroup(&master);
    for (const Case& c : cases)
    {
        audiokit::DSPDescription description = {};
        description.read = &InjectNaN;
        audiokit::DSP* inject = nullptr;
        audiokit::DSP* unit = nullptr;
        ASSERT_EQ(system->CreateDSP(description, &inject), audiokit::kOK);
        ASSERT_EQ(system->CreateDSPByType(c.type, &unit), audiokit::kOK);
        for (const auto& parameter : c.parameters)
            unit->SetParameter(parameter.first, parameter.second);
        master->AddDSP(inject);
        master->AddDSP(unit);
        audiokit::Channel channel = Play(sound);
        // The NaN goes in with the first block; half a second later the unit plays the tone.
        Mix(24000);
        const std::vector<float> out = Mix(1024);
        float peak = 0.0F;
        bool finite = true;
        for (float v : out)
        {
            finite = finite && std::isfinite(v);
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_TRUE(finite) << "type " << c.type;
        EXPECT_GT(peak, 0.05F) << "type " << c.type;
        channel.Stop();
        inject->Release();
        unit->Release();
    }
}

TEST_F(AudioKitMixTest, ALoopAtAnotherRateKeepsItsPitchAndRunsSmoothlyAcrossTheLoopPoint)
{
    Start();
    // 420 Hz at 44.1 kHz: 105 frames a period, 10 whole periods in the clip.
    const auto sine = [](double seconds) { return 0.5 * std::sin(2.0 * M_PI * 420.0 * seconds); };
    audiokit::Sound* sound = Sound(Wav16(44100, 1050, [&](int i) { return sine(double(i) / 44100.0); }),
                                   audiokit::kModeLoopNormal);
    Play(sound);
    // Two seconds at 48 kHz: 84 loops.
    const std::vector<float> out = Mix(96000);
    double worst = 0.0;
    for (int i = 0; i < 96000; ++i)
        worst = std::max(worst, std::fabs(double(out[size_t(i) * 2]) - sine(double(i) / 48000.0)));
    // Linear interpolation of 105 frames a period stays within 2e-4 of the sine.
    EXPECT_LT(worst, 1e-3);
}

TEST_F(AudioKitMixTest, AMoving3DChannelRampsItsGainAndPanAcrossTheBlock)
{
    Start();
    // A constant signal shows the gains directly.
    audiokit::Sound* sound = Sound(Wav16(48000, 48000, [](int) { return 0.5; }));
    sound->SetMode(audiokit::kMode3D);
    audiokit::Channel channel = Play(sound);
    channel.SetMode(audiokit::kMode3D);
    channel.Set3DMinMaxDistance(1.0F, 1000.0F);
    struct Step
    {
        audiokit::Vector3 position;
        float left, right; // the gains the block ends on
    } steps[] = {
        {{0, 0, 1}, 1.0F, 1.0F},   // in front, within the minimum distance
        {{0, 0, 4}, 0.25F, 0.25F}, // farther away: the inverse rolloff
        {{4, 0, 0}, 0.0F, 0.25F},  // to the right
    };
    float left = 0.0F, right = 0.0F;
    for (size_t s = 0; s < sizeof(steps) / sizeof(steps[0]); ++s)
    {
        const Step& step = steps[s];
        channel.Set3DAttributes(&step.position, nullptr);
        const std::vector<float> out = Mix(1024);
        float jump = 0.0F;
        for (size_t i = 1; i < 1024; ++i)
            jump = std::max(jump, std::max(std::fabs(out[i * 2] - out[i * 2 - 2]),
                                           std::fabs(out[i * 2 + 1] - out[i * 2 - 1])));
        if (s > 0)
        {
            // From where the last block ended, in equal steps over the block.
            EXPECT_NEAR(out[0], 0.5F * (left + (step.left - left) / 1024.0F), 1e-4F) << s;
            EXPECT_NEAR(out[1], 0.5F * (right + (step.right - right) / 1024.0F), 1e-4F) << s;
            EXPECT_LT(jump, 0.5F * 1.01F / 1024.0F) << s;
        }
        EXPECT_NEAR(out[2046], 0.5F * step.left, 1e-4F) << s;
        EXPECT_NEAR(out[2047], 0.5F * step.right, 1e-4F) << s;
        left = step.left;
        right = step.right;
    }
}
} // namespace
