// The kit alone on the null device: result texts, handles with generations, decoding a WAV the
// test writes, mixing by elapsed test-clock time, start delays, and the download callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/audio/AudioClip.h"

namespace
{
double s_Seconds = 0.0;
double TestClock()
{
    return s_Seconds;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A mono 16-bit WAV of a sine.
std::vector<uint8_t> SineWav(int rate, float frequency, int frames, float amplitude)
{
    std::vector<uint8_t> out;
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    Put32(out, 36 + uint32_t(frames) * 2);
    const char* wave = "WAVEfmt ";
    out.insert(out.end(), wave, wave + 8);
    Put32(out, 16);
    Put32(out, 1 | (1u << 16));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate) * 2);
    Put32(out, 2 | (16u << 16));
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    Put32(out, uint32_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        const int16_t s =
            int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
        out.push_back(uint8_t(s));
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

class AudioKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        audiokit::SetClock(&TestClock);
        s_Seconds = 0.0;
        ASSERT_EQ(audiokit::CreateSystem(&system), audiokit::kOK);
        ASSERT_EQ(system->SetOutput(audiokit::kOutputNoSound), audiokit::kOK);
        ASSERT_EQ(system->Init(100, 0, nullptr), audiokit::kOK);
    }
    void TearDown() override
    {
        system->Release();
        audiokit::SetClock(nullptr);
    }
    audiokit::Sound* MakeSine(float frequency, int frames)
    {
        wav = SineWav(48000, frequency, frames, 0.5F);
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(wav.size());
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->CreateSound(reinterpret_cast<const char*>(wav.data()), audiokit::kModeOpenMemory,
                                      &info, &sound),
                  audiokit::kOK);
        return sound;
    }
    audiokit::System* system = nullptr;
    std::vector<uint8_t> wav;
};

TEST_F(AudioKitTest, ErrorTextsAboveTheTableAreUnknown)
{
    EXPECT_STREQ(audiokit::ErrorText(96), "Unknown error.");
    EXPECT_STREQ(audiokit::ErrorText(-1), "Unknown error.");
    EXPECT_STRNE(audiokit::ErrorText(95), "Unknown error.");
}

TEST_F(AudioKitTest, FinishedOrReusedChannelAnswersInvalidHandle)
{
    audiokit::Sound* sound = MakeSine(440.0F, 480);
    ASSERT_NE(sound, nullptr);
    audiokit::Channel channel;
    ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
    std::vector<float> out(2 * 1024);
    system->MixFrames(1024, out.data());
    bool playing = true;
    EXPECT_EQ(channel.IsPlaying(&playing), audiokit::kErrInvalidHandle);
    EXPECT_FALSE(playing);
    // The slot is reused with a new generation: the old handle stays invalid.
    audiokit::Channel next;
    ASSERT_EQ(system->PlaySound(-1, sound, true, &next), audiokit::kOK);
    EXPECT_NE(next.GetId(), channel.GetId());
    EXPECT_EQ(channel.SetVolume(0.5F), audiokit::kErrInvalidHandle);
    EXPECT_EQ(next.SetVolume(0.5F), audiokit::kOK);
}

TEST_F(AudioKitTest, NullDeviceMixesByElapsedClockAndHonoursStartDelay)
{
    audiokit::Sound* sound = MakeSine(1000.0F, 48000);
    audiokit::Channel channel;
    ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
    system->Update();
    uint64_t clock = 0;
    system->GetDSPClock(&clock);
    EXPECT_EQ(clock, 0u);
    s_Seconds = 0.25;
    system->Update();
    system->GetDSPClock(&clock);
    EXPECT_EQ(clock, 12000u);
    unsigned int position = 0;
    channel.GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 12000u);

    // A start delay in output frames: silent until then.
    audiokit::Channel later;
    ASSERT_EQ(system->PlaySound(-1, sound, false, &later), audiokit::kOK);
    later.SetDelay(audiokit::kDelayStart, clock + 1000);
    std::vector<float> out(2 * 512);
    system->MixFrames(512, out.data());
    later.GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 0u);
    system->MixFrames(512, out.data());
    later.GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 24u);
}

TEST_F(AudioKitTest, TrackerTypesAreUnsupported)
{
    const int types[] = {audiokit::kSoundTypeIT, audiokit::kSoundTypeMOD, audiokit::kSoundTypeS3M,
                         audiokit::kSoundTypeXM, audiokit::kSoundTypeXMA};
    std::vector<uint8_t> bytes(64, 0);
    for (int type : types)
    {
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(bytes.size());
        info.suggestedSoundType = type;
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->CreateSound(reinterpret_cast<const char*>(bytes.data()), audiokit::kModeOpenMemory,
                                      &info, &sound),
                  audiokit::kErrFormat)
            << type;
    }
}

TEST(AudioDownloadCallbacks, OpenReadSeek)
{
    AudioDownload download;
    unsigned int size = 0;
    void* handle = nullptr;
    void* user = nullptr;
    const char* name = reinterpret_cast<const char*>(&download);
    EXPECT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), audiokit::kErrNotReady);

    download.bytes.ResizeFill(50000, 7);
    download.progress = 0.25F;
    ASSERT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), audiokit::kOK);
    EXPECT_EQ(size, 200000u);

    ASSERT_EQ(AudioClip::DownloadSeek(handle, 50000 - 100, user), audiokit::kOK);
    std::vector<uint8_t> buffer(4096);
    unsigned int read = 0;
    EXPECT_EQ(AudioClip::DownloadRead(handle, buffer.data(), 4096, &read, user), audiokit::kErrFileEOF);
    EXPECT_EQ(read, 100u);
    download.bytes.ResizeFill(300000, 7);
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 250000, user), audiokit::kErrFileCouldNotSeek);
    EXPECT_EQ(AudioClip::DownloadClose(handle, user), audiokit::kOK);

    // No progress yet: the downloaded size, not an infinite estimate.
    download.progress = 0.0F;
    ASSERT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), audiokit::kOK);
    EXPECT_EQ(size, 300000u);
    AudioClip::DownloadClose(handle, user);
}

TEST(AudioTypeFromURL, Extensions)
{
    struct Case
    {
        const char* url;
        int type;
    } cases[] = {{"http://x/song.MP3", 13},
                 {"http://x/a.b/file", 0},
                 {"http://x/song.mp3?x=1", 0},
                 {"http://x/a.ogg", 14},
                 {"a.wav", 20},
                 {"b.xm", 21}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioTypeFromExtension(c.url), c.type) << c.url;
}
} // namespace
