// The kit alone on the null device: result texts, handles with generations, decoding a WAV the
// test writes, mixing by elapsed test-clock time, start delays, and the download callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/audio/AudioClip.h"
#include "tests/audio/AudioTestSupport.h"

namespace
{
// Runs the audio kit against a null output device, with time that moves only when a test moves it.
// A fixture installs TestClock, creates a system and plays sounds built in memory. The tests then
// either set s_Seconds and call Update, which mixes or records the elapsed time, or call
// MixFrames, which mixes an exact number of frames with no time passing. What comes back is
// checked through positions, handles, result codes and the mixed samples, stereo and interleaved.
// The fixtures share s_Seconds, so each SetUp sets it back to zero.
double s_Seconds = 0.0;
double TestClock()
{
    return s_Seconds;
}

// Writes the low byte first, the order WAV fields use. Two neighbouring 16-bit fields can go out
// in one call with the first in the low half: 1 | (1u << 16) becomes the bytes 01 00 01 00.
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
    // The RIFF size leaves out its own 8 leading bytes: 36 for the rest of the 44-byte header,
    // plus two bytes a frame.
    Put32(out, 36 + uint32_t(frames) * 2);
    const char* wave = "WAVEfmt ";
    out.insert(out.end(), wave, wave + 8);
    Put32(out, 16);
    // Two fields in one: format tag 1 (PCM) in the low half, one channel in the high half.
    Put32(out, 1 | (1u << 16));
    Put32(out, uint32_t(rate));
    // Bytes a second: one channel of two bytes, so twice the rate.
    Put32(out, uint32_t(rate) * 2);
    // Block size of 2 bytes in the low half, 16 bits a sample in the high half. Both must agree
    // with the sample loop below.
    Put32(out, 2 | (16u << 16));
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    Put32(out, uint32_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        // The amplitude is a fraction of full scale and must not exceed 1, or the rounded value no
        // longer fits 16 bits. At 0.5 the peaks come to about 16384.
        const int16_t s =
            int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
        out.push_back(uint8_t(s));
        // The cast to unsigned comes before the shift, so the high byte of a negative sample is
        // taken from its plain bit pattern: -2 is 0xFFFE and goes out as FE FF.
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

// A fresh system with 100 channels for each test, mixing at 48 kHz in stereo. A test drives it by
// the clock or by MixFrames and may use both, since both advance the same DSP clock.
class AudioKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Back to the default device configuration, so nothing set by an earlier test reaches this
        // system. The configuration and the clock are in place before the system is created.
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        audiokit::SetClock(&TestClock);
        s_Seconds = 0.0;
        ASSERT_EQ(audiokit::CreateSystem(&system), audiokit::kOK);
        ASSERT_EQ(system->SetOutput(audiokit::kOutputNoSound), audiokit::kOK);
        ASSERT_EQ(system->Init(100, 0, nullptr), audiokit::kOK);
    }
    void TearDown() override
    {
        // The system goes first, while the test clock is still installed; only then is the clock
        // taken away.
        system->Release();
        audiokit::SetClock(nullptr);
    }
    // The sine is made at 48 kHz, the mix rate, so at normal pitch one source frame gives one
    // output frame and the tests can count frames directly. The amplitude is 0.5.
    audiokit::Sound* MakeSine(float frequency, int frames)
    {
        // The fixture holds the bytes of the latest sine only; a second call in the same test
        // replaces them.
        wav = SineWav(48000, frequency, frames, 0.5F);
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        // A memory sound carries no file size, so the length of the image in bytes is passed here.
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
    // 96 is the first code past the table and 95 the last one with a text of its own; a negative
    // code gets the same answer as one that is too large.
    EXPECT_STREQ(audiokit::ErrorText(96), "Unknown error.");
    EXPECT_STREQ(audiokit::ErrorText(-1), "Unknown error.");
    EXPECT_STRNE(audiokit::ErrorText(95), "Unknown error.");
}

TEST_F(AudioKitTest, FinishedOrReusedChannelAnswersInvalidHandle)
{
    // 480 frames are fewer than the 1024 mixed below, so the one-shot ends inside that mix and its
    // channel is given up.
    audiokit::Sound* sound = MakeSine(440.0F, 480);
    ASSERT_NE(sound, nullptr);
    audiokit::Channel channel;
    ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
    std::vector<float> out(2 * 1024);
    system->MixFrames(1024, out.data());
    // Starts as true so that the check below proves IsPlaying writes false even when it returns an
    // error.
    bool playing = true;
    EXPECT_EQ(channel.IsPlaying(&playing), audiokit::kErrInvalidHandle);
    EXPECT_FALSE(playing);
    // The slot is reused with a new generation: the old handle stays invalid.
    audiokit::Channel next;
    // Started paused: the channel is held and its handle is valid although nothing of it is mixed.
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
    // The first update comes with no time elapsed and must mix nothing, so the clock still reads
    // 0.
    system->Update();
    uint64_t clock = 0;
    system->GetDSPClock(&clock);
    EXPECT_EQ(clock, 0u);
    // A quarter of a second at 48 kHz is 12000 frames. The DSP clock and the channel's position
    // both move by that much, as the sound plays at its own rate.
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
    // The delay is an absolute DSP clock value, not a distance from now: 12000 + 1000 = 13000.
    later.SetDelay(audiokit::kDelayStart, clock + 1000);
    std::vector<float> out(2 * 512);
    // This mix runs from 12000 to 12512, short of the start at 13000, so the position stays at 0.
    system->MixFrames(512, out.data());
    later.GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 0u);
    // This one runs to 13024 and crosses the start inside the buffer. Only the 24 frames after
    // 13000 are played, which shows that the delay is kept to the frame and not to the block.
    system->MixFrames(512, out.data());
    later.GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 24u);
}

// While suspended the null device's clock stands: the time until the suspension is mixed, the time
// away is not, on the update while away or on the first one back; then it goes on from the return.
TEST_F(AudioKitTest, TheNullDeviceMixesNothingOfTheTimeItWasSuspended)
{
    audiokit::Sound* sound = MakeSine(1000.0F, 48000);
    audiokit::Channel channel;
    ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
    system->Update();
    uint64_t clock = 0;
    s_Seconds = 0.25;
    // There is no update between moving the clock and this call, so the suspension itself has to
    // mix the 0.25 s still owed.
    ASSERT_EQ(system->SetSuspended(true), audiokit::kOK);
    system->GetDSPClock(&clock);
    EXPECT_EQ(clock, 12000u) << "the time before the suspension";
    s_Seconds = 5.0;
    // An update while suspended, 4.75 s in. The sound lasts one second and does not loop, so
    // mixing this time would run it past its end.
    system->Update();
    s_Seconds = 11.25;
    ASSERT_EQ(system->SetSuspended(false), audiokit::kOK);
    // The first update after the return, with the clock unmoved since. If the 11 s away were still
    // owed, they would be mixed here.
    system->Update();
    system->GetDSPClock(&clock);
    EXPECT_EQ(clock, 12000u);
    // A quarter of a second after the return adds 12000 frames to the 12000 from before the
    // suspension.
    s_Seconds = 11.5;
    system->Update();
    system->GetDSPClock(&clock);
    EXPECT_EQ(clock, 24000u);
    unsigned int position = 0;
    channel.GetPosition(&position, audiokit::kTimeUnitFrames);
    EXPECT_EQ(position, 24000u);
}

// The largest absolute sample over both channels, and 0 for an empty buffer. The tests use it to
// tell sound from silence.
double PeakOf(const std::vector<float>& samples)
{
    double peak = 0.0;
    for (float v : samples)
        peak = std::max(peak, double(std::fabs(v)));
    return peak;
}

// Tracker modules decode, as a whole sample or as a stream, to stereo at the kit's tracker rate;
// bytes that are no module of the named type, and the XMA type, are refused.
TEST_F(AudioKitTest, TrackerModulesDecodeAsSamplesAndStreamsAndDamagedOnesAreRefused)
{
    const std::vector<uint8_t> module = audio_test::SquareModule();
    // Mode 0 decodes the whole module and the other streams it; both must report the same length,
    // format and rate.
    for (uint32_t streamMode : {0u, uint32_t(audiokit::kModeCreateStream)})
    {
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(module.size());
        // The type is named by the caller here, and the second half of the test relies on this:
        // the same bytes are tried under several types.
        info.suggestedSoundType = audiokit::kSoundTypeMOD;
        audiokit::Sound* sound = nullptr;
        ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(module.data()),
                                      audiokit::kModeOpenMemory | streamMode, &info, &sound),
                  audiokit::kOK)
            << streamMode;
        unsigned int frames = 0;
        ASSERT_EQ(sound->GetLength(&frames, audiokit::kTimeUnitFrames), audiokit::kOK);
        // 7.68 s at 48 kHz is 368640 frames, and the length may be off by 0.02 s, or 960 frames.
        EXPECT_NEAR(frames, 7.68 * 48000, 0.02 * 48000) << streamMode;
        audiokit::SoundFormatInfo format = {};
        float frequency = 0.0F;
        ASSERT_EQ(sound->GetFormat(&format), audiokit::kOK);
        ASSERT_EQ(sound->GetDefaults(&frequency, nullptr), audiokit::kOK);
        EXPECT_EQ(format.type, audiokit::kSoundTypeMOD);
        EXPECT_EQ(format.channels, 2);
        EXPECT_EQ(frequency, 48000.0F);
        audiokit::Channel channel;
        ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
        std::vector<float> out(2 * 4800);
        system->MixFrames(4800, out.data());
        EXPECT_GT(PeakOf(out), 0.05) << streamMode;
        // The channel is stopped before its sound is released, so the next round starts with
        // nothing playing.
        channel.Stop();
        sound->Release();
    }
    // 64 zero bytes hold no module header, so each named type has to answer with a format error
    // instead of a sound.
    std::vector<uint8_t> bytes(64, 0);
    for (int type : {audiokit::kSoundTypeIT, audiokit::kSoundTypeMOD, audiokit::kSoundTypeS3M,
                     audiokit::kSoundTypeXM, audiokit::kSoundTypeXMA})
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

// A streamed tracker module plays from wherever it is set, and from its start when it loops at
// another pitch, as the same module decoded whole does: the notes held from earlier rows sound and
// no row is skipped.
TEST_F(AudioKitTest, AStreamedTrackerModuleSetOrLoopedPlaysAsTheWholeDecodedOne)
{
    const std::vector<uint8_t> module = audio_test::SquareModule();
    // Index 0 is the module decoded whole, which serves as the reference, and index 1 is the
    // stream compared with it.
    audiokit::Sound* sounds[2] = {nullptr, nullptr};
    for (int stream = 0; stream < 2; ++stream)
    {
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(module.size());
        info.suggestedSoundType = audiokit::kSoundTypeMOD;
        ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(module.data()),
                                      audiokit::kModeOpenMemory | (stream ? audiokit::kModeCreateStream : 0u),
                                      &info, &sounds[stream]),
                  audiokit::kOK);
    }
    unsigned int length = 0;
    ASSERT_EQ(sounds[1]->GetLength(&length, audiokit::kTimeUnitFrames), audiokit::kOK);
    // The first three cases start near the beginning, further in and at an odd frame deep in the
    // module. The last two cross the loop point almost at once: from length - 1 at pitch 2 the
    // next frame read is length + 1, which wraps to 1, while from length - 3 at pitch 1.5 the
    // second step lands on the end exactly and wraps to 0.
    struct Case
    {
        unsigned int position;
        float pitch;
        bool loop;
    } cases[] = {{1, 1.0F, false},
                 {24000, 1.0F, false},
                 {200001, 1.0F, false},
                 {length - 1, 2.0F, true},
                 {length - 3, 1.5F, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", pitch " << c.pitch);
        std::vector<float> out[2];
        for (int stream = 0; stream < 2; ++stream)
        {
            audiokit::Channel channel;
            // Started paused, so that loop mode, frequency and position are all set before a frame
            // is mixed. Otherwise the two runs could begin at different places.
            ASSERT_EQ(system->PlaySound(-1, sounds[stream], true, &channel), audiokit::kOK);
            channel.SetMode(c.loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
            channel.SetFrequency(48000.0F * c.pitch);
            ASSERT_EQ(channel.SetPosition(c.position, audiokit::kTimeUnitFrames), audiokit::kOK);
            // Finishes the pending tracker seeks before the channel is let go, so that the stream
            // is compared from the requested position on.
            audiokit::FinishTrackerSeeks(system);
            channel.SetPaused(false);
            out[stream].assign(2 * 4800, 0.0F);
            system->MixFrames(4800, out[stream].data());
            // Stopped before the other sound has its turn, so each buffer holds one channel alone.
            channel.Stop();
        }
        // Two silent buffers would also agree, so the reference must be audible before the
        // difference means anything.
        EXPECT_GT(PeakOf(out[0]), 0.05);
        double difference = 0.0;
        for (size_t i = 0; i < out[0].size(); ++i)
            difference = std::max(difference, double(std::fabs(out[0][i] - out[1][i])));
        EXPECT_LT(difference, 0.01);
    }
    for (audiokit::Sound* sound : sounds)
        sound->Release();
}

// The callbacks are called directly here, without a system. The name argument is not text: it
// carries the address of the AudioDownload.
TEST(AudioDownloadCallbacks, OpenReadSeek)
{
    AudioDownload download;
    unsigned int size = 0;
    void* handle = nullptr;
    void* user = nullptr;
    const char* name = reinterpret_cast<const char*>(&download);
    // With no bytes downloaded yet the open answers that it is not ready, so a caller can try
    // again later.
    EXPECT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), audiokit::kErrNotReady);

    download.bytes.ResizeFill(50000, 7);
    download.progress = 0.25F;
    ASSERT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), audiokit::kOK);
    // The full size is estimated from what has arrived: 50000 bytes at a progress of 0.25 give
    // 200000.
    EXPECT_EQ(size, 200000u);

    // 100 bytes before the end of what has been downloaded, so the read of 4096 below comes up
    // short.
    ASSERT_EQ(AudioClip::DownloadSeek(handle, 50000 - 100, user), audiokit::kOK);
    std::vector<uint8_t> buffer(4096);
    unsigned int read = 0;
    // A short read returns the end-of-file result and still hands over the bytes there are. The
    // caller has to look at the count as well as the result.
    EXPECT_EQ(AudioClip::DownloadRead(handle, buffer.data(), 4096, &read, user), audiokit::kErrFileEOF);
    EXPECT_EQ(read, 100u);
    download.bytes.ResizeFill(300000, 7);
    // 250000 lies within the 300000 bytes now held but beyond the 200000 reported when the handle
    // was opened, and the seek is refused.
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 250000, user), audiokit::kErrFileCouldNotSeek);
    EXPECT_EQ(AudioClip::DownloadClose(handle, user), audiokit::kOK);

    // No progress yet: the downloaded size, not an infinite estimate.
    download.progress = 0.0F;
    ASSERT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), audiokit::kOK);
    EXPECT_EQ(size, 300000u);
    AudioClip::DownloadClose(handle, user);
}

// The cases fix three rules: upper case counts as lower case, a dot in a folder name is no
// extension, and a query after the extension is not cut off, so that address gives 0.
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

// ComputeSpectrum reads twice as many samples as it fills bins: 1024 bins from 2048 samples.
TEST_F(AudioKitTest, SpectrumWindowsReadASineOnItsBinAtItsAmplitude)
{
    // 2 x 1024 samples of a 0.5 sine exactly on bin 64.
    const int count = 1024;
    std::vector<float> wave(size_t(count) * 2);
    // The wave makes 64 whole periods over the 2048 samples, so its energy sits on bin 64 and does
    // not fall between two bins.
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.5F * float(std::sin(2.0 * M_PI * 64.0 * double(i) / double(wave.size())));
    const int windows[] = {audiokit::kWindowRectangular, audiokit::kWindowTriangle,
                           audiokit::kWindowHamming,     audiokit::kWindowHanning,
                           audiokit::kWindowBlackman,    audiokit::kWindowBlackmanHarris};
    for (int window : windows)
    {
        std::vector<float> bins(static_cast<size_t>(count));
        ASSERT_EQ(audiokit::ComputeSpectrum(wave.data(), count, window, bins.data()), audiokit::kOK);
        // The same 0.5 is expected for each window, so a window's own loss of level must be made
        // good in the result. Bin 200 is far enough away to show only leakage.
        EXPECT_NEAR(bins[64], 0.5F, 0.03F) << "window " << window;
        EXPECT_LT(bins[200], 0.01F) << "window " << window;
    }
    std::vector<float> bins(100);
    // A count of 100 bins is refused, although the buffers are large enough for it.
    EXPECT_EQ(audiokit::ComputeSpectrum(wave.data(), 100, 0, bins.data()), audiokit::kErrInvalidParam);
    // The whole mix's spectrum reads the same history as the channels'.
    EXPECT_EQ(system->GetSpectrum(bins.data(), 64, 0, audiokit::kWindowHanning), audiokit::kOK);
}

TEST_F(AudioKitTest, CustomUnitsSeeBlocksOfTheDSPBufferLength)
{
    // The callback captures nothing and reports through these two. Starting from 0, they would
    // also show a unit that was never called.
    static unsigned int s_Length = 0;
    static int s_Channels = 0;
    audiokit::DSPDescription description = {};
    description.read = [](audiokit::DSP*, float* in, float* out, unsigned int length, int inChannels, int)
    {
        s_Length = length;
        s_Channels = inChannels;
        // The input is passed on unchanged, so the unit only observes the mix.
        memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
        return audiokit::Result(audiokit::kOK);
    };
    audiokit::DSP* dsp = nullptr;
    ASSERT_EQ(system->CreateDSP(description, &dsp), audiokit::kOK);
    audiokit::ChannelGroup* master = nullptr;
    system->GetMasterChannelGroup(&master);
    ASSERT_EQ(master->AddDSP(dsp), audiokit::kOK);
    std::vector<float> out(2 * 4096);
    // Four times the block length in one request: the unit must be called with blocks of 1024, not
    // once with 4096. The static keeps the length of the last call.
    system->MixFrames(4096, out.data());
    EXPECT_EQ(s_Length, 1024u);
    EXPECT_EQ(s_Channels, 2);
    dsp->Release();
}

TEST_F(AudioKitTest, DopplerRaisesThePitchOfAnApproachingSource)
{
    audiokit::Sound* sound = MakeSine(440.0F, 48000);
    sound->SetMode(audiokit::kMode3D);
    audiokit::Channel channel;
    ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
    // The 3D mode is set on the channel as well as on the sound it plays.
    channel.SetMode(audiokit::kMode3D);
    const audiokit::Vector3 at = {0, 0, 10};
    // From 10 units ahead, a velocity of -34 along the same axis points back towards the origin,
    // where the listener is.
    const audiokit::Vector3 towards = {0, 0, -34};
    channel.Set3DAttributes(&at, &towards);
    std::vector<float> out(2 * 512);
    // A block is mixed after each change and before the factor is read, so the value checked
    // belongs to the new settings.
    system->MixFrames(512, out.data());
    float factor = 0.0F;
    ASSERT_EQ(channel.Get3DDopplerFactor(&factor), audiokit::kOK);
    // 340 / (340 - 34).
    EXPECT_NEAR(factor, 340.0F / 306.0F, 1e-4F);
    // Level 0 switches the effect off while the source keeps its velocity, so the factor must
    // return to 1.
    channel.Set3DDopplerLevel(0.0F);
    system->MixFrames(512, out.data());
    channel.Get3DDopplerFactor(&factor);
    EXPECT_FLOAT_EQ(factor, 1.0F);
}

TEST_F(AudioKitTest, ReverbZoneAroundTheListenerLeavesATail)
{
    audiokit::Sound* sound = MakeSine(440.0F, 2400);
    audiokit::Channel channel;
    ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
    audiokit::Reverb3D* zone = nullptr;
    ASSERT_EQ(system->CreateReverb(&zone), audiokit::kOK);
    audiokit::ReverbProperties generic = {0,     0,       1.0F,   -1000,  -100,   0,      1.49F,
                                          0.83F, 1.0F,    -2602,  0.007F, 200,    0.011F, 0.25F,
                                          0.0F,  5000.0F, 250.0F, 100.0F, 100.0F, 0x3F};
    zone->SetProperties(generic);
    const audiokit::Vector3 origin = {0, 0, 0};
    // The listener at the origin is inside the inner radius of 10, where the zone acts in full.
    zone->Set3DAttributes(&origin, 10.0F, 15.0F);
    // The sound lasts 50 ms; what follows it is the zone's tail.
    std::vector<float> out(2 * 9600);
    system->MixFrames(9600, out.data());
    float tail = 0.0F;
    // Counting starts at frame 4800, or 100 ms: 50 ms after the sound has ended, so none of the
    // direct sound is measured. The index is doubled for the two channels.
    for (size_t i = 2 * 4800; i < out.size(); ++i)
        tail = std::max(tail, std::fabs(out[i]));
    EXPECT_GT(tail, 0.001F);
    // Out of the zone's reach: no tail.
    const audiokit::Vector3 far = {0, 0, 100};
    // 100 units away is well past the outer radius of 15.
    zone->Set3DAttributes(&far, 10.0F, 15.0F);
    std::vector<float> quiet(2 * 48000);
    // One second is mixed and thrown away so that the tail of the first play dies out. Without it
    // the old tail would be measured as part of the second one.
    system->MixFrames(48000, quiet.data());
    ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
    system->MixFrames(9600, out.data());
    tail = 0.0F;
    for (size_t i = 2 * 4800; i < out.size(); ++i)
        tail = std::max(tail, std::fabs(out[i]));
    EXPECT_LT(tail, 1e-6F);
    zone->Release();
}

// A system on the test clock with one synthetic microphone and a user sound of 8 kHz mono
// 16-bit samples to record into.
class AudioKitRecording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The microphone has to be in the device configuration before the system is created, since
        // that is where the system's record drivers come from.
        audiokit::DeviceConfig config;
        audiokit::RecordDriverConfig microphone;
        microphone.name = "Mic";
        config.recordDrivers.push_back(microphone);
        audiokit::SetDeviceConfig(config);
        audiokit::SetClock(&TestClock);
        s_Seconds = 0.0;
        ASSERT_EQ(audiokit::CreateSystem(&system), audiokit::kOK);
        system->SetOutput(audiokit::kOutputNoSound);
        ASSERT_EQ(system->Init(100, 0, nullptr), audiokit::kOK);
    }
    void TearDown() override
    {
        // TearDown runs even after a failed assertion in SetUp, when there may be no system to
        // release.
        if (system != nullptr)
            system->Release();
        audiokit::SetClock(nullptr);
        // Takes the microphone out again, so later tests do not find a record driver they never
        // asked for.
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
    }

    audiokit::Sound* MakeSound(unsigned int seconds)
    {
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.channelCount = 1;
        info.format = audiokit::kFormatPCM16;
        info.defaultFrequency = 8000;
        // The length is in bytes: 8000 frames a second, one channel, two bytes a sample. One
        // second is 16000.
        info.length = 8000 * 2 * seconds;
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->CreateSound(nullptr,
                                      audiokit::kModeOpenUser | audiokit::kModeSoftware | audiokit::kMode2D,
                                      &info, &sound),
                  audiokit::kOK);
        return sound;
    }

    audiokit::System* system = nullptr;
};

TEST_F(AudioKitRecording, SyntheticDriverWritesTheToneAsTimePasses)
{
    int drivers = 0;
    system->GetRecordNumDrivers(&drivers);
    EXPECT_EQ(drivers, 1);
    audiokit::Sound* sound = MakeSound(1);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(system->RecordStart(0, sound, false), audiokit::kOK);
    // As with the output, the first update finds no time elapsed, and recording is measured from
    // here.
    system->Update();
    s_Seconds = 0.5;
    system->Update();
    unsigned int position = 0;
    system->GetRecordPosition(0, &position);
    // Half a second at the sound's own 8 kHz is 4000 frames; the position counts in the sound's
    // rate, not the output's 48 kHz.
    EXPECT_EQ(position, 4000u);
    bool recording = false;
    system->IsRecording(0, &recording);
    EXPECT_TRUE(recording);
    // Without looping it stops at the sound's end.
    s_Seconds = 2.0;
    // Two seconds have passed but the sound holds one, so recording must end at frame 8000 and not
    // write past it.
    system->Update();
    system->IsRecording(0, &recording);
    EXPECT_FALSE(recording);
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    // 16000 bytes from offset 0 cover the whole one-second sound.
    ASSERT_EQ(sound->Lock(0, 16000, &first, &second, &firstLength, &secondLength), audiokit::kOK);
    int16_t peak = 0;
    for (unsigned int i = 0; i < firstLength / 2; ++i)
        peak = std::max<int16_t>(peak, static_cast<int16_t*>(first)[i]);
    // The recorded tone peaks at about half of full scale, 0.5 * 32767, with some room because the
    // samples need not fall on the crest.
    EXPECT_NEAR(peak, 16383, 200);
    // The one driver has index 0, so index 1 is out of range.
    EXPECT_EQ(system->RecordStart(1, sound, false), audiokit::kErrInvalidParam);
}

// While the system is suspended (the application inactive) the synthetic driver records nothing:
// the time up to the suspension is written, the time away is not, on an update while away or on the
// first one back; then it goes on from the return.
TEST_F(AudioKitRecording, SyntheticDriverRecordsNothingOfTheTimeAway)
{
    // 20 s is longer than the whole test, so the looping recording never wraps. If the time away
    // were recorded, the position would show it: 9.5 s would give 76000 of the 160000 frames.
    audiokit::Sound* sound = MakeSound(20);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(system->RecordStart(0, sound, true), audiokit::kOK);
    system->Update();
    unsigned int position = 0;
    s_Seconds = 0.5;
    // The half second still owed is recorded by the suspension itself, as no update has run since
    // the clock moved.
    ASSERT_EQ(system->SetSuspended(true), audiokit::kOK);
    system->GetRecordPosition(0, &position);
    EXPECT_EQ(position, 4000u) << "the time before the suspension";
    s_Seconds = 4.0;
    system->Update();
    s_Seconds = 9.5;
    ASSERT_EQ(system->SetSuspended(false), audiokit::kOK);
    system->Update();
    system->GetRecordPosition(0, &position);
    EXPECT_EQ(position, 4000u);
    // Half a second after the return adds 4000 frames to the 4000 from before.
    s_Seconds = 10.0;
    system->Update();
    system->GetRecordPosition(0, &position);
    EXPECT_EQ(position, 8000u);
}
} // namespace

// With every channel busy a new play takes, among the least important, a one-shot before a loop
// and the oldest one-shot first: 200 one-shots over 100 channels leave the looping music playing.
TEST_F(AudioKitTest, OneShotsTakeTheOldestOneShotBeforeALoop)
{
    // No test here mixes or moves the clock after this point, so a one-shot can lose its channel
    // only by having it taken, never by reaching its end.
    audiokit::Sound* shot = MakeSine(440.0F, 48000);
    audiokit::Sound* loop = MakeSine(220.0F, 4800);
    ASSERT_EQ(loop->SetMode(audiokit::kModeLoopNormal), audiokit::kOK);
    audiokit::Channel music;
    ASSERT_EQ(system->PlaySound(-1, loop, false, &music), audiokit::kOK);
    std::vector<audiokit::Channel> shots;
    // The music holds one of the 100 channels, so the first 99 one-shots find a free one. The
    // other 101 each take the channel of the oldest one-shot still playing, which removes shots 0
    // to 100.
    for (int i = 0; i < 200; ++i)
    {
        shots.emplace_back();
        ASSERT_EQ(system->PlaySound(-1, shot, false, &shots.back()), audiokit::kOK) << i;
    }
    bool playing = false;
    EXPECT_EQ(music.IsPlaying(&playing), audiokit::kOK);
    EXPECT_TRUE(playing);
    // The first 101 one-shots gave their channels up in the order they started; the last 99 play.
    EXPECT_EQ(shots[100].IsPlaying(&playing), audiokit::kErrInvalidHandle);
    // The pair 100 and 101 marks the exact border: one more or one fewer channel taken would fail
    // one of the two checks.
    EXPECT_EQ(shots[101].IsPlaying(&playing), audiokit::kOK);
    // A loop that is the least important still goes first.
    ASSERT_EQ(music.SetPriority(200), audiokit::kOK);
    audiokit::Channel next;
    ASSERT_EQ(system->PlaySound(-1, shot, false, &next), audiokit::kOK);
    EXPECT_EQ(music.IsPlaying(&playing), audiokit::kErrInvalidHandle);
    // The oldest one-shot left keeps its channel, so the new play took the music's and nothing
    // else.
    EXPECT_EQ(shots[101].IsPlaying(&playing), audiokit::kOK);
}
