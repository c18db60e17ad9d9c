// The kit's output device going away and coming back, or missing at the start and appearing later:
// a device the test takes away and gives back, and SDL2's disk driver writing into a full device
// and then into a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Host/audiokit/AudioKit.h"

namespace device_loss_test
{
double s_DeviceSeconds = 0.0;
double DeviceClock()
{
    return s_DeviceSeconds;
}

// The test's device: present or not; the test pulls the mix as the device's thread would.
bool s_Present = true;
int s_Opens = 0;
int s_FailedOpens = 0;
int s_Closes = 0;
bool Open(audiokit::System*)
{
    ++(s_Present ? s_Opens : s_FailedOpens);
    return s_Present;
}
void Close(audiokit::System*)
{
    ++s_Closes;
}
bool Playing(audiokit::System*)
{
    return s_Present;
}
const audiokit::OutputDevice kDevice = {&Open, &Close, &Playing, nullptr};
// The same device, telling whether it plays what it took.
bool s_Started = true;
bool Started(audiokit::System*)
{
    return s_Started;
}
const audiokit::OutputDevice kStartingDevice = {&Open, &Close, &Playing, &Started};

int s_Changes = 0;
audiokit::Result Changed(audiokit::System*, int kind, void*, void*)
{
    if (kind == 0)
        ++s_Changes;
    return audiokit::kOK;
}

void PutDeviceWord(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A mono 16-bit WAV of a 1 kHz sine, a whole number of periods long.
std::vector<uint8_t> DeviceToneWav()
{
    const int frames = 4800;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutDeviceWord(out, 36 + frames * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutDeviceWord(out, 16);
    PutDeviceWord(out, 1 | (1u << 16));
    PutDeviceWord(out, 48000);
    PutDeviceWord(out, 48000 * 2);
    PutDeviceWord(out, 2 | (16u << 16));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutDeviceWord(out, frames * 2);
    for (int i = 0; i < frames; ++i)
    {
        const int16_t s = int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0)));
        out.push_back(uint8_t(s));
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

float DeviceRms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0F : float(std::sqrt(sum / double(samples.size())));
}

class AudioDeviceLoss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        audiokit::DeviceConfig config;
        config.driverCount = 1;
        config.useSDL = true;
        audiokit::SetDeviceConfig(config);
        s_Present = true;
        s_Started = true;
        s_Opens = s_FailedOpens = s_Closes = s_Changes = 0;
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->Release();
        audiokit::SetOutputDevice(nullptr);
        audiokit::SetClock(nullptr);
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
    }
    // The fake device, on the fake clock from 0 s.
    static void UseTheFakeDevice()
    {
        audiokit::SetOutputDevice(&kDevice);
        audiokit::SetClock(&DeviceClock);
        s_DeviceSeconds = 0.0;
    }
    // A system on the device playing the looping tone.
    void Start()
    {
        ASSERT_EQ(audiokit::CreateSystem(&system), audiokit::kOK);
        ASSERT_EQ(system->Init(100, 0, nullptr), audiokit::kOK);
        ASSERT_EQ(system->SetCallback(&Changed), audiokit::kOK);
        wav = DeviceToneWav();
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(wav.size());
        ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(wav.data()),
                                      audiokit::kModeOpenMemory | audiokit::kModeLoopNormal, &info, &sound),
                  audiokit::kOK);
        ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
    }
    // The device plays 5 s, then goes away; the log is captured from the update that finds it gone.
    void PlayAWhileThenLoseTheDevice()
    {
        s_DeviceSeconds += 5.0;
        system->Update();
        s_Present = false;
        ::testing::internal::CaptureStderr();
        system->Update();
    }
    float Pull()
    {
        std::vector<float> out(2 * 4800);
        system->MixFrames(4800, out.data());
        return DeviceRms(out);
    }
    audiokit::System* system = nullptr;
    audiokit::Sound* sound = nullptr;
    audiokit::Channel channel;
    std::vector<uint8_t> wav;
};

TEST_F(AudioDeviceLoss, DeviceTakenAwayTwiceIsOpenedAgainAndTheLoopPlaysOn)
{
    UseTheFakeDevice();
    Start();
    ASSERT_EQ(s_Opens, 1);
    EXPECT_GT(Pull(), 0.1F);
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        PlayAWhileThenLoseTheDevice();
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("audio: the output device went away"),
                  std::string::npos);
        EXPECT_EQ(s_Closes, round);
        // Missing: tried again after half a second, then after a second (the wait doubling up to four
        // seconds), the mix going on by elapsed time meanwhile.
        uint64_t before = 0;
        system->GetDSPClock(&before);
        const int failedBefore = s_FailedOpens;
        for (int step = 0; step < 8; ++step)
        {
            s_DeviceSeconds += 0.125;
            system->Update();
        }
        uint64_t after = 0;
        system->GetDSPClock(&after);
        EXPECT_NEAR(double(after - before), 48000.0, 1.0);
        EXPECT_EQ(s_FailedOpens - failedBefore, 1);
        EXPECT_EQ(s_Opens, round);
        EXPECT_EQ(s_Changes, round - 1);

        s_Present = true;
        s_DeviceSeconds += 0.5;
        ::testing::internal::CaptureStderr();
        system->Update();
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("audio: the output device is back"),
                  std::string::npos);
        EXPECT_EQ(s_Opens, round + 1);
        EXPECT_EQ(s_Changes, round);
        // Open again, the mix is the device's: updates no longer advance it by time.
        system->GetDSPClock(&before);
        s_DeviceSeconds += 1.0;
        system->Update();
        system->GetDSPClock(&after);
        EXPECT_EQ(after, before);
        bool playing = false;
        EXPECT_EQ(channel.IsPlaying(&playing), audiokit::kOK);
        EXPECT_TRUE(playing);
        EXPECT_GT(Pull(), 0.1F);
    }
}

// A device back that took its first block but plays nothing for a while (a sink just made waits out
// its first period): the clip's time goes on from that block with the elapsed time, not standing
// till the device plays; once it plays, the mix is the device's again.
TEST_F(AudioDeviceLoss, ADeviceBackThatPlaysNothingYetLeavesNoClipStanding)
{
    audiokit::SetOutputDevice(&kStartingDevice);
    audiokit::SetClock(&DeviceClock);
    s_DeviceSeconds = 0.0;
    Start();
    PlayAWhileThenLoseTheDevice();
    s_Present = true;
    s_Started = false;
    s_DeviceSeconds += 0.5;
    system->Update();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(s_Opens, 2);
    uint64_t before = 0, after = 0;
    unsigned int positionBefore = 0, positionAfter = 0;
    system->GetDSPClock(&before);
    ASSERT_EQ(channel.GetPosition(&positionBefore, audiokit::kTimeUnitFrames), audiokit::kOK);
    // The device's first block, then 0.91 s of updates with nothing more pulled.
    EXPECT_GT(Pull(), 0.1F);
    for (int step = 0; step < 7; ++step)
    {
        s_DeviceSeconds += 0.13;
        system->Update();
    }
    system->GetDSPClock(&after);
    ASSERT_EQ(channel.GetPosition(&positionAfter, audiokit::kTimeUnitFrames), audiokit::kOK);
    EXPECT_NEAR(double(after - before), 0.91 * 48000.0, 1.0);
    // The tone loops every 4800 frames.
    EXPECT_EQ(positionAfter, unsigned((positionBefore + (after - before)) % 4800));
    // It plays: updates no longer move the mix.
    s_Started = true;
    system->GetDSPClock(&before);
    s_DeviceSeconds += 1.0;
    system->Update();
    system->GetDSPClock(&after);
    EXPECT_EQ(after, before);
    EXPECT_GT(Pull(), 0.1F);
}

// No device at the start: the system is set up all the same and plays silently by elapsed time,
// saying so once (and not again at a restart); its sounds load and play. The device is tried again
// after 0.5, 1, 2 and then every 4 s, and taken as soon as it is there.
TEST_F(AudioDeviceLoss, NoDeviceAtTheStartPlaysSilentlyAndTakesTheDeviceThatAppears)
{
    UseTheFakeDevice();
    s_Present = false;
    ::testing::internal::CaptureStderr();
    Start();
    const std::string started = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s_FailedOpens, 1);
    EXPECT_NE(
        started.find("audio: no output device could be opened; playing silently, and opening one as soon "
                     "as it is there\n"),
        std::string::npos)
        << started;
    bool playing = false;
    EXPECT_EQ(channel.IsPlaying(&playing), audiokit::kOK);
    EXPECT_TRUE(playing);

    // 20 s without a device: tries at 0.5, 1.5, 3.5, 7.5, 11.5, 15.5 and 19.5 s; the clock runs.
    uint64_t before = 0, after = 0;
    system->GetDSPClock(&before);
    ::testing::internal::CaptureStderr();
    for (int step = 0; step < 160; ++step)
    {
        s_DeviceSeconds += 0.125;
        system->Update();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    system->GetDSPClock(&after);
    EXPECT_NEAR(double(after - before), 20.0 * 48000.0, 1.0);
    EXPECT_EQ(s_FailedOpens, 1 + 7);
    EXPECT_EQ(s_Opens, 0);

    // A restart without a device says nothing more.
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(system->Close(), audiokit::kOK);
    ASSERT_EQ(system->Init(100, 0, nullptr), audiokit::kOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(system->SetCallback(&Changed), audiokit::kOK);
    ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);

    // The device appears: taken at the next try, told as opened (not as back), the mix its own.
    s_Present = true;
    ::testing::internal::CaptureStderr();
    for (int step = 0; step < 4 && s_Opens == 0; ++step)
    {
        s_DeviceSeconds += 0.25;
        system->Update();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "audio: the output device is open\n");
    EXPECT_EQ(s_Opens, 1);
    EXPECT_EQ(s_Changes, 1);
    system->GetDSPClock(&before);
    s_DeviceSeconds += 1.0;
    system->Update();
    system->GetDSPClock(&after);
    EXPECT_EQ(after, before);
    EXPECT_GT(Pull(), 0.1F);
}

// A device that goes away again as soon as it opens (ten times, and then for a minute) is not
// taken as back: its second loss in a row says once that it keeps going away, and nothing more is
// said until it stays; the waits go on doubling up to 4 s. One that plays a while between losses
// (ten times) is told gone and back each time, and tried again after half a second each time.
TEST_F(AudioDeviceLoss, ADeviceThatKeepsGoingAwayIsToldOnceAndTriedAtGrowingWaits)
{
    UseTheFakeDevice();
    Start();
    ASSERT_EQ(s_Opens, 1);
    // Gone at once after each open, for 70 s: 10 cycles and then a minute more.
    ::testing::internal::CaptureStderr();
    std::vector<double> opened;
    for (int step = 0; step < 700; ++step)
    {
        s_Present = false;
        system->Update(); // the open device is found gone
        s_Present = true;
        s_DeviceSeconds += 0.1;
        const int before = s_Opens;
        system->Update(); // tried again once the wait is over
        if (s_Opens != before)
            opened.push_back(s_DeviceSeconds);
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "audio: the output device went away; opening it again until it is back\n"
                   "audio: the output device is back\n"
                   "audio: the output device keeps going away as soon as it opens; opening it again at "
                   "waits of up to 4 s, and saying so once it stays\n");
    // Opened again after 0.5, 1, 2 and then every 4 s: 20 or 21 opens in 70 s, not one each 0.5 s.
    ASSERT_GE(opened.size(), 10u);
    EXPECT_LE(opened.size(), 21u);
    for (size_t i = 4; i < opened.size(); ++i)
        EXPECT_NEAR(opened[i] - opened[i - 1], 4.0, 0.15) << i;
    // It stays: said once it has played a while (4 s), and the mix is the device's.
    ::testing::internal::CaptureStderr();
    for (int step = 0; step < 100; ++step)
    {
        s_DeviceSeconds += 0.1;
        system->Update();
    }
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "audio: the output device is back\n");
    EXPECT_GT(Pull(), 0.1F);
    const int changes = s_Changes;

    // Ten losses of a device that plays 5 s each time: each told, each opened again after 0.5 s.
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        PlayAWhileThenLoseTheDevice();
        s_Present = true;
        s_DeviceSeconds += 0.5;
        system->Update();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "audio: the output device went away; opening it again until it is back\n"
                  "audio: the output device is back\n");
        EXPECT_EQ(s_Changes, changes + round + 1);
        EXPECT_GT(Pull(), 0.1F);
    }
}

// SDL2's own device: the disk driver into /dev/full loses the device at its first write; once the
// file it writes to is a real one, the device is back and the tone goes into it.
TEST_F(AudioDeviceLoss, SDLDeviceLostAndBackThroughTheDiskDriver)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    if (audiokit::CountSDLPlaybackDevices() == 0)
        GTEST_SKIP() << "no SDL2 audio in this build";
    // Per process: the test's twin under the engine's allocator may run beside it.
    const std::string path = ::testing::TempDir() + "device-loss-disk-" + std::to_string(getpid()) + ".raw";
    std::remove(path.c_str());
    Start();
    // Up to 20 s each, for a loaded machine: each wait ends as soon as its line comes.
    const auto waitFor = [&](const char* line)
    {
        std::string log;
        for (int i = 0; i < 2000 && log.find(line) == std::string::npos; ++i)
        {
            ::testing::internal::CaptureStderr();
            system->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            log += ::testing::internal::GetCapturedStderr();
        }
        return log.find(line) != std::string::npos;
    };
    ASSERT_TRUE(waitFor("audio: the output device went away"));
    EXPECT_EQ(s_Changes, 0);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_TRUE(waitFor("audio: the output device is back"));
    EXPECT_EQ(s_Changes, 1);
    std::vector<float> written;
    for (int i = 0; i < 2000 && written.size() < 2 * 4800; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system->Update();
        if (FILE* file = std::fopen(path.c_str(), "rb"))
        {
            written.assign(2 * 4800, 0.0F);
            written.resize(std::fread(written.data(), sizeof(float), written.size(), file));
            std::fclose(file);
        }
    }
    ASSERT_EQ(written.size(), 2u * 4800u);
    EXPECT_GT(DeviceRms(written), 0.1F);
    system->Release();
    system = nullptr;
    std::remove(path.c_str());
}
} // namespace device_loss_test
