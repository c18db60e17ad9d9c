// Tracker modules in the kit: a busy song (MOD, S3M, XM, one that loops, breaks, jumps and changes
// tempo) set anywhere as a stream, near or minutes away, sounds as the song decoded whole does
// there; a few bytes whose song lasts half an hour cost no more than the sample budget decoded
// whole, and a stream plays no further than the cut; a compressed file of silence, as small for its
// length, holds no more than the same budget; a hundred streams seeked about keep few modules; a
// seek's render leaves the mix free.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/audio/SndfileImage.h"
#include "tests/audio/TrackerTestModules.h"
#define VELTO_DEFINE_THREAD_START_REFUSER
#include "tests/support/RefusedThreadStarts.h"

namespace
{
double s_TrackerSeconds = 0.0;
double TrackerClock()
{
    return s_TrackerSeconds;
}

// The kit's sample allocations through its memory hooks: the largest block and the bytes held.
size_t s_SampleLargest = 0;
void* CountingAllocate(unsigned int size, uint32_t)
{
    s_SampleLargest = std::max<size_t>(s_SampleLargest, size);
    return malloc(size);
}
void* CountingReallocate(void* pointer, unsigned int size, uint32_t)
{
    s_SampleLargest = std::max<size_t>(s_SampleLargest, size);
    return realloc(pointer, size);
}
void CountingFree(void* pointer, uint32_t)
{
    free(pointer);
}

using audio_test::Image;

const unsigned int kRate = 48000;
const unsigned int kCutFrames = 30 * 60 * kRate;
const unsigned int kBudgetFrames = 64u * 1024 * 1024 / 4;

class AudioKitTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        audiokit::SetClock(&TrackerClock);
        ASSERT_EQ(audiokit::SetMemoryHooks(&CountingAllocate, &CountingReallocate, &CountingFree,
                                           audiokit::kMemorySampleData),
                  audiokit::kOK);
        s_SampleLargest = 0;
        ASSERT_EQ(audiokit::CreateSystem(&system), audiokit::kOK);
        ASSERT_EQ(system->SetOutput(audiokit::kOutputNoSound), audiokit::kOK);
        ASSERT_EQ(system->Init(100, 0, nullptr), audiokit::kOK);
    }
    void TearDown() override
    {
        system->Release();
        audiokit::SetMemoryHooks(nullptr, nullptr, nullptr, 0);
        audiokit::SetClock(nullptr);
    }
    audiokit::Sound* Open(const std::vector<uint8_t>& module, int type, bool stream)
    {
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(module.size());
        info.suggestedSoundType = type;
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->CreateSound(reinterpret_cast<const char*>(module.data()),
                                      audiokit::kModeOpenMemory | (stream ? audiokit::kModeCreateStream : 0u),
                                      &info, &sound),
                  audiokit::kOK);
        return sound;
    }
    // Mixes `frames` of the sound played from `position`.
    std::vector<float> PlayFrom(audiokit::Sound* sound, unsigned int position, unsigned int frames)
    {
        audiokit::Channel channel;
        EXPECT_EQ(system->PlaySound(-1, sound, true, &channel), audiokit::kOK);
        EXPECT_EQ(channel.SetPosition(position, audiokit::kTimeUnitFrames), audiokit::kOK);
        audiokit::FinishTrackerSeeks(system);
        channel.SetPaused(false);
        std::vector<float> out(2 * size_t(frames), 0.0F);
        system->MixFrames(frames, out.data());
        channel.Stop();
        return out;
    }
    // Seeks to `seeks` random places (from `seed`) of a song `length` frames long, each playing a row
    // (5 760 frames) of the stream and of the song decoded whole: the largest difference of each
    // seek's samples, and in *loudest the loudest sample of the whole song heard.
    struct Seek
    {
        unsigned int position;
        double difference;
    };
    std::vector<Seek> CompareSeeks(audiokit::Sound* whole, audiokit::Sound* stream, unsigned int length,
                                   int seeks, unsigned int seed, double* loudest)
    {
        std::mt19937 random(seed);
        std::vector<Seek> out;
        for (int seek = 0; seek < seeks; ++seek)
        {
            const unsigned int position = unsigned(random() % (length - 5760));
            const std::vector<float> expected = PlayFrom(whole, position, 5760);
            const std::vector<float> got = PlayFrom(stream, position, 5760);
            double difference = 0.0;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                difference = std::max(difference, double(std::fabs(expected[i] - got[i])));
                *loudest = std::max(*loudest, double(std::fabs(expected[i])));
            }
            out.push_back({position, difference});
        }
        return out;
    }
    audiokit::System* system = nullptr;
};

struct Module
{
    const char* name;
    std::vector<uint8_t> bytes;
    int type;
};

// 400 seeks, in random order so that the stream is set back as often as on, into each busy song;
// each plays the row it lands in (a row of 6 ticks is 5 760 frames) and compares it with the song
// decoded whole.
TEST_F(AudioKitTrackerTest, ABusyStreamSetAnywherePlaysItsFirstRowAsTheWholeDecodedSong)
{
    const Module modules[] = {{"MOD", audio_test::BusyMod(), audiokit::kSoundTypeMOD},
                              {"S3M", audio_test::BusyS3M(), audiokit::kSoundTypeS3M},
                              {"XM", audio_test::BusyXm(), audiokit::kSoundTypeXM},
                              {"XM that loops, breaks, jumps and changes tempo", audio_test::BusyXm(6, true),
                               audiokit::kSoundTypeXM},
                              {"IT", audio_test::BusyIt(), audiokit::kSoundTypeIT},
                              {"simple MOD", audio_test::SquareModule(), audiokit::kSoundTypeMOD}};
    for (const Module& module : modules)
    {
        SCOPED_TRACE(module.name);
        audiokit::Sound* whole = Open(module.bytes, module.type, false);
        audiokit::Sound* stream = Open(module.bytes, module.type, true);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(stream, nullptr);
        unsigned int length = 0;
        ASSERT_EQ(whole->GetLength(&length, audiokit::kTimeUnitFrames), audiokit::kOK);
        ASSERT_GT(length, 6000u);
        int differing = 0;
        double worst = 0.0;
        double loudest = 0.0;
        for (const Seek& seek : CompareSeeks(whole, stream, length, 400, 207, &loudest))
        {
            differing += seek.difference >= 0.01 ? 1 : 0;
            worst = std::max(worst, seek.difference);
        }
        EXPECT_GT(loudest, 0.05);
        EXPECT_EQ(differing, 0) << "worst difference " << worst;
        whole->Release();
        stream->Release();
    }
}

// Seeks minutes apart into five-minute busy songs, the stream set back and on by more than a minute
// of song from every module it kept: each first row sounds as the song decoded whole does there.
TEST_F(AudioKitTrackerTest, ABusyStreamSetMinutesAwayPlaysItsFirstRowAsTheWholeDecodedSong)
{
    const Module modules[] = {{"MOD", audio_test::BusyMod(40), audiokit::kSoundTypeMOD},
                              {"XM that loops, breaks, jumps and changes tempo",
                               audio_test::BusyXm(100, true), audiokit::kSoundTypeXM},
                              {"IT", audio_test::BusyIt(120), audiokit::kSoundTypeIT}};
    for (const Module& module : modules)
    {
        SCOPED_TRACE(module.name);
        audiokit::Sound* whole = Open(module.bytes, module.type, false);
        audiokit::Sound* stream = Open(module.bytes, module.type, true);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(stream, nullptr);
        unsigned int length = 0;
        ASSERT_EQ(whole->GetLength(&length, audiokit::kTimeUnitFrames), audiokit::kOK);
        ASSERT_GT(length, 4u * 60 * kRate);
        ASSERT_LT(length, kBudgetFrames);
        int differing = 0;
        double worst = 0.0;
        double loudest = 0.0;
        const std::vector<Seek> seeks = CompareSeeks(whole, stream, length, 40, 2071, &loudest);
        for (size_t seek = 0; seek < seeks.size(); ++seek)
        {
            const double difference = seeks[seek].difference;
            if (difference >= 0.01)
                ADD_FAILURE() << "seek " << seek << " to " << seeks[seek].position << " differs by "
                              << difference;
            differing += difference >= 0.01 ? 1 : 0;
            worst = std::max(worst, difference);
        }
        EXPECT_EQ(differing, 0) << "worst difference " << worst;
        whole->Release();
        stream->Release();
    }
}

// A seek renders up to a minute of song, on the kit's seek worker: the setter returns at once, the
// channel answers the new position and the stream waits, silent, while the worker is held (a setter
// that rendered on the caller's thread would have landed it). Released, the song plays from the
// new place as it does decoded whole; meanwhile a device's mix on another thread goes on (the
// seeked stream silent, every other block loud).
TEST_F(AudioKitTrackerTest, AStreamSetFarReturnsAtOnceAndPlaysFromThereOnceTheWorkerLands)
{
    const std::vector<uint8_t> bytes = audio_test::BusyMod(40);
    audiokit::Sound* whole = Open(bytes, audiokit::kSoundTypeMOD, false);
    audiokit::Sound* stream = Open(bytes, audiokit::kSoundTypeMOD, true);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(stream, nullptr);
    // Three minutes in: a minute of song rendered from the row the library finds a minute before.
    const unsigned int position = 3 * 60 * kRate + 1234;
    const std::vector<float> expected = PlayFrom(whole, position, 5760);
    audiokit::Channel channel;
    ASSERT_EQ(system->PlaySound(-1, stream, false, &channel), audiokit::kOK);
    audiokit::HoldTrackerSeeks(true);
    EXPECT_EQ(channel.SetPosition(position, audiokit::kTimeUnitFrames), audiokit::kOK);
    unsigned int answered = 0;
    EXPECT_EQ(channel.GetPosition(&answered, audiokit::kTimeUnitFrames), audiokit::kOK);
    EXPECT_EQ(answered, position);
    std::vector<float> waiting(2 * 4800, 1.0F);
    system->MixFrames(4800, waiting.data());
    EXPECT_TRUE(std::all_of(waiting.begin(), waiting.end(), [](float v) { return v == 0.0F; }))
        << "the stream landed while the worker was held";
    EXPECT_EQ(channel.GetPosition(&answered, audiokit::kTimeUnitFrames), audiokit::kOK);
    EXPECT_EQ(answered, position) << "the stream moved on while it waited";
    audiokit::HoldTrackerSeeks(false);
    audiokit::FinishTrackerSeeks(system);
    std::vector<float> got(2 * 5760, 0.0F);
    system->MixFrames(5760, got.data());
    double difference = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
        difference = std::max(difference, double(std::fabs(expected[i] - got[i])));
    EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.05F);
    EXPECT_LT(difference, 0.01);

    // Eight seeks back through a half-hour song, each a minute's render, while a second thread
    // mixes 64 frames at a time: it mixes silence while one renders, and the seeks end playing.
    channel.Stop();
    const std::vector<uint8_t> half = audio_test::BusyMod(128, 31, 32);
    audiokit::Sound* far = Open(half, audiokit::kSoundTypeMOD, true);
    ASSERT_NE(far, nullptr);
    ASSERT_EQ(system->PlaySound(-1, far, false, &channel), audiokit::kOK);
    std::atomic<bool> done(false);
    std::atomic<int> silent(0);
    std::atomic<int> mixes(0);
    std::thread device(
        [&]
        {
            std::vector<float> out(2 * 64);
            while (!done)
            {
                system->MixFrames(64, out.data());
                ++mixes;
                if (std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0F; }))
                    ++silent;
            }
        });
    for (unsigned int minutes = 28; minutes > 4; minutes -= 3)
        EXPECT_EQ(channel.SetPosition(minutes * 60 * kRate, audiokit::kTimeUnitFrames), audiokit::kOK);
    audiokit::FinishTrackerSeeks(system);
    done = true;
    device.join();
    EXPECT_GT(silent.load(), 0) << mixes.load() << " blocks mixed";
    bool playing = false;
    channel.IsPlaying(&playing);
    EXPECT_TRUE(playing);
    EXPECT_EQ(channel.GetPosition(&answered, audiokit::kTimeUnitFrames), audiokit::kOK);
    EXPECT_GE(answered, 7u * 60 * kRate);
    whole->Release();
    stream->Release();
    far->Release();
}

// Speed and tempo bytes that make a song of a few kilobytes last beyond the half-hour cut: decoded
// whole it holds the budget's frames, in no block larger than the budget, and states more than it
// holds, so its clip is warned about; streamed it plays to the cut and ends there.
TEST_F(AudioKitTrackerTest, AHalfHourSongOfAFewBytesIsBoundByTheBudgetWholeAndByTheCutStreamed)
{
    const Module modules[] = {{"MOD", audio_test::BusyMod(128, 31, 32), audiokit::kSoundTypeMOD},
                              {"S3M", audio_test::BusyS3M(40, 255, 32), audiokit::kSoundTypeS3M}};
    for (const Module& module : modules)
    {
        SCOPED_TRACE(module.name);
        ASSERT_LT(module.bytes.size(), 10000u);
        s_SampleLargest = 0;
        audiokit::Sound* whole = Open(module.bytes, module.type, false);
        ASSERT_NE(whole, nullptr);
        unsigned int frames = 0;
        unsigned int stated = 0;
        ASSERT_EQ(whole->GetLength(&frames, audiokit::kTimeUnitFrames), audiokit::kOK);
        ASSERT_EQ(whole->GetStatedLength(&stated), audiokit::kOK);
        EXPECT_EQ(frames, kBudgetFrames);
        EXPECT_EQ(stated, kCutFrames);
        bool cut = false;
        ASSERT_EQ(whole->GetCutAtBudget(&cut), audiokit::kOK);
        EXPECT_TRUE(cut);
        EXPECT_LE(s_SampleLargest, size_t(kBudgetFrames) * 4);
        // The kept frames are the song's: its start sounds.
        const std::vector<float> start = [&]
        {
            audiokit::Channel channel;
            std::vector<float> out(2 * 4800, 0.0F);
            EXPECT_EQ(system->PlaySound(-1, whole, false, &channel), audiokit::kOK);
            system->MixFrames(4800, out.data());
            channel.Stop();
            return out;
        }();
        EXPECT_GT(*std::max_element(start.begin(), start.end()), 0.05F);
        whole->Release();

        audiokit::Sound* stream = Open(module.bytes, module.type, true);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->GetLength(&frames, audiokit::kTimeUnitFrames), audiokit::kOK);
        EXPECT_EQ(frames, kCutFrames);
        audiokit::Channel channel;
        ASSERT_EQ(system->PlaySound(-1, stream, true, &channel), audiokit::kOK);
        ASSERT_EQ(channel.SetPosition(kCutFrames - 2400, audiokit::kTimeUnitFrames), audiokit::kOK);
        audiokit::FinishTrackerSeeks(system);
        channel.SetPaused(false);
        std::vector<float> out(2 * 4800, 0.0F);
        system->MixFrames(4800, out.data());
        bool playing = true;
        channel.IsPlaying(&playing);
        EXPECT_FALSE(playing);
        channel.Stop();
        stream->Release();
    }
}
// 15 000 mutants of the busy songs (one to eight bytes changed), streamed: each is refused or opens
// with a length within the cut (or, a few, with an unknown length), and set to a point, set back
// and played, gives finite samples; released with its seeks still rendering, it harms nothing.
TEST_F(AudioKitTrackerTest, MutantsOfBusySongsOpenWithinTheCutAndPlayFiniteSamples)
{
    const Module modules[] = {{"MOD", audio_test::BusyMod(), audiokit::kSoundTypeMOD},
                              {"S3M", audio_test::BusyS3M(), audiokit::kSoundTypeS3M},
                              {"XM", audio_test::BusyXm(6, true), audiokit::kSoundTypeXM},
                              {"IT", audio_test::BusyIt(), audiokit::kSoundTypeIT}};
    const int mutants[] = {5000, 5000, 2500, 2500};
    std::mt19937 random(2070);
    int opened = 0;
    int untimed = 0;
    for (size_t m = 0; m < 4; ++m)
        for (int mutant = 0; mutant < mutants[m]; ++mutant)
        {
            const Module& module = modules[m];
            std::vector<uint8_t> bytes = module.bytes;
            const int changes = 1 + int(random() % 8);
            for (int c = 0; c < changes; ++c)
                bytes[random() % bytes.size()] = uint8_t(random());
            SCOPED_TRACE(testing::Message() << module.name << " mutant " << mutant);
            audiokit::CreateSoundInfo info = {};
            info.size = sizeof(info);
            info.length = unsigned(bytes.size());
            info.suggestedSoundType = module.type;
            audiokit::Sound* stream = nullptr;
            if (system->CreateSound(reinterpret_cast<const char*>(bytes.data()),
                                    audiokit::kModeOpenMemory | audiokit::kModeCreateStream, &info,
                                    &stream) != audiokit::kOK)
                continue;
            ++opened;
            unsigned int length = 0;
            ASSERT_EQ(stream->GetLength(&length, audiokit::kTimeUnitFrames), audiokit::kOK);
            // A song the library cannot time has no length yet.
            if (length == audiokit::kLengthUnknown)
                ++untimed;
            else
            {
                ASSERT_LE(length, kCutFrames);
            }
            audiokit::Channel channel;
            ASSERT_EQ(system->PlaySound(-1, stream, true, &channel), audiokit::kOK);
            std::vector<float> out(2 * 1024, 0.0F);
            for (unsigned int position : {unsigned(random() % (kRate / 2)), unsigned(random() % (kRate / 4))})
            {
                channel.SetPosition(position, audiokit::kTimeUnitFrames);
                // Every other mutant plays where it landed; the others are released, and the next
                // ones opened, with their seeks still rendering on the worker.
                if (mutant % 2 == 0)
                    audiokit::FinishTrackerSeeks(system);
                channel.SetPaused(false);
                system->MixFrames(1024, out.data());
                for (float v : out)
                    ASSERT_TRUE(std::isfinite(v));
            }
            channel.Stop();
            stream->Release();
        }
    EXPECT_GT(opened, 1000);
    EXPECT_LT(untimed, opened / 10);
}
// 12 000 000 frames of 24-bit stereo silence (72 MB decoded) in a FLAC file of a few hundred
// kilobytes, its length stated or not: decoded whole it keeps the budget's frames, states what its
// file does, and is marked as cut at the budget, not as damaged.
TEST_F(AudioKitTrackerTest, ACompressedFileOfSilenceDecodedWholeIsBoundByTheSameBudget)
{
    Image image;
    SNDFILE* file = audio_test::OpenImageForWriting(image, int(kRate), 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const unsigned int frames = 12000000;
    std::vector<int> silence(2 * 65536, 0);
    for (unsigned int done = 0; done < frames; done += 65536)
        sf_writef_int(file, silence.data(), std::min<sf_count_t>(65536, frames - done));
    sf_close(file);
    ASSERT_LT(image.bytes.size(), size_t(4) * 1024 * 1024);
    ASSERT_EQ(std::string(image.bytes.begin(), image.bytes.begin() + 4), "fLaC");
    // The stream info's 36-bit count of frames (bytes 21 to 25 after the marker and block header)
    // cleared: a file that does not say how long it is.
    std::vector<uint8_t> unstated = image.bytes;
    unstated[21] &= 0xF0;
    std::fill(unstated.begin() + 22, unstated.begin() + 26, uint8_t(0));
    const struct
    {
        const char* name;
        const std::vector<uint8_t>& bytes;
        unsigned int stated;
    } cases[] = {{"length stated", image.bytes, frames}, {"length unstated", unstated, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_SampleLargest = 0;
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(c.bytes.size());
        audiokit::Sound* sound = nullptr;
        ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(c.bytes.data()),
                                      audiokit::kModeOpenMemory, &info, &sound),
                  audiokit::kOK);
        unsigned int kept = 0;
        unsigned int stated = 0;
        bool cut = false;
        ASSERT_EQ(sound->GetLength(&kept, audiokit::kTimeUnitFrames), audiokit::kOK);
        ASSERT_EQ(sound->GetStatedLength(&stated), audiokit::kOK);
        ASSERT_EQ(sound->GetCutAtBudget(&cut), audiokit::kOK);
        EXPECT_EQ(kept, 64u * 1024 * 1024 / 6);
        EXPECT_EQ(stated, c.stated);
        EXPECT_TRUE(cut);
        EXPECT_LE(s_SampleLargest, size_t(64) * 1024 * 1024);
        sound->Release();
    }
}

// A stream whose length its source does not tell reports kLengthUnknown (frames, milliseconds and
// bytes) until it has played to its end, and its length from then on; decoded whole, the same
// source has the length it decoded to. Two sources: a FLAC file of a 441 Hz tone whose header leaves
// its length out, and a module the tracker library cannot time (its tag damaged, it is read as an
// old 15-sample module).
// A FLAC file of a second of a 441 Hz tone (stereo, 48 kHz) whose header leaves its length out.
std::vector<uint8_t> UnstatedFlacTone()
{
    Image image;
    SNDFILE* file = audio_test::OpenImageForWriting(image, int(kRate), 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    if (file == nullptr)
        return {};
    std::vector<float> tone(2 * kRate);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5F * float(std::sin(2.0 * M_PI * 441.0 * double(i / 2) / kRate));
    sf_writef_float(file, tone.data(), kRate);
    sf_close(file);
    std::vector<uint8_t> unstated = image.bytes;
    unstated[21] &= 0xF0;
    std::fill(unstated.begin() + 22, unstated.begin() + 26, uint8_t(0));
    return unstated;
}

TEST_F(AudioKitTrackerTest, AStreamOfUnknownLengthSaysSoUntilItHasPlayedToItsEnd)
{
    const std::vector<uint8_t> unstated = UnstatedFlacTone();
    ASSERT_GT(unstated.size(), 1000u);
    std::vector<uint8_t> untimed = audio_test::BusyMod();
    untimed[1083] = '+';
    const struct
    {
        const char* name;
        const std::vector<uint8_t>& bytes;
        int type;
        unsigned int frames; // decoded whole
        bool sound;
    } cases[] = {{"FLAC", unstated, audiokit::kSoundTypeUnknown, kRate, true},
                 {"untimed MOD", untimed, audiokit::kSoundTypeMOD, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(c.bytes.size());
        info.suggestedSoundType = c.type;
        audiokit::Sound* whole = nullptr;
        ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(c.bytes.data()),
                                      audiokit::kModeOpenMemory, &info, &whole),
                  audiokit::kOK);
        unsigned int wholeFrames = 0;
        ASSERT_EQ(whole->GetLength(&wholeFrames, audiokit::kTimeUnitFrames), audiokit::kOK);
        EXPECT_NE(wholeFrames, audiokit::kLengthUnknown);
        if (c.frames != 0)
        {
            EXPECT_EQ(wholeFrames, c.frames);
        }
        whole->Release();

        audiokit::Sound* stream = nullptr;
        ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(c.bytes.data()),
                                      audiokit::kModeOpenMemory | audiokit::kModeCreateStream, &info,
                                      &stream),
                  audiokit::kOK);
        for (int unit :
             {audiokit::kTimeUnitFrames, audiokit::kTimeUnitMilliseconds, audiokit::kTimeUnitRawBytes})
        {
            unsigned int length = 0;
            ASSERT_EQ(stream->GetLength(&length, unit), audiokit::kOK);
            EXPECT_EQ(length, audiokit::kLengthUnknown) << unit;
        }
        audiokit::Channel channel;
        ASSERT_EQ(system->PlaySound(-1, stream, false, &channel), audiokit::kOK);
        std::vector<float> out(2 * 4800, 0.0F);
        system->MixFrames(4800, out.data());
        float peak = 0.0F;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        if (c.sound)
        {
            EXPECT_GT(peak, 0.2F);
        }
        // Played on past its end (a second and a quarter): its length is known now.
        for (int block = 0; block < 12; ++block)
            system->MixFrames(4800, out.data());
        unsigned int length = 0;
        ASSERT_EQ(stream->GetLength(&length, audiokit::kTimeUnitFrames), audiokit::kOK);
        EXPECT_EQ(length, wholeFrames);
        ASSERT_EQ(stream->GetLength(&length, audiokit::kTimeUnitMilliseconds), audiokit::kOK);
        EXPECT_EQ(length, unsigned(uint64_t(wholeFrames) * 1000 / kRate));
        channel.Stop();
        stream->Release();
    }
}

// A stream of a file that does not state its length, set past its end (just past it, ten times its
// length, the farthest frame), looped or not: the set is refused as one past a known end is, and
// the stream plays on from where it was, then loops or is set back as any stream (the decoder is
// not left unable to seek).
TEST_F(AudioKitTrackerTest, AStreamOfUnknownLengthSetPastItsEndPlaysOnFromWhereItWas)
{
    const std::vector<uint8_t> unstated = UnstatedFlacTone();
    ASSERT_GT(unstated.size(), 1000u);
    audiokit::CreateSoundInfo info = {};
    info.size = sizeof(info);
    info.length = unsigned(unstated.size());
    const auto peakOf = [](const std::vector<float>& out)
    {
        float peak = 0.0F;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        return peak;
    };
    for (bool loop : {false, true})
        for (unsigned int past : {kRate + 4800, 10 * kRate, 0xFFFFFFF0u})
        {
            SCOPED_TRACE(testing::Message() << "loop " << loop << " set to " << past);
            audiokit::Sound* stream = nullptr;
            ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(unstated.data()),
                                          audiokit::kModeOpenMemory | audiokit::kModeCreateStream |
                                              (loop ? audiokit::kModeLoopNormal : 0u),
                                          &info, &stream),
                      audiokit::kOK);
            audiokit::Channel channel;
            ASSERT_EQ(system->PlaySound(-1, stream, false, &channel), audiokit::kOK);
            std::vector<float> out(2 * 4800, 0.0F);
            system->MixFrames(4800, out.data());
            EXPECT_EQ(channel.SetPosition(past, audiokit::kTimeUnitFrames), audiokit::kErrInvalidPosition);
            unsigned int position = 0;
            ASSERT_EQ(channel.GetPosition(&position, audiokit::kTimeUnitFrames), audiokit::kOK);
            EXPECT_EQ(position, 4800u);
            system->MixFrames(4800, out.data());
            EXPECT_GT(peakOf(out), 0.4F);
            // Set back within it: it plays from there.
            ASSERT_EQ(channel.SetPosition(kRate / 2, audiokit::kTimeUnitFrames), audiokit::kOK);
            system->MixFrames(4800, out.data());
            EXPECT_GT(peakOf(out), 0.4F);
            ASSERT_EQ(channel.GetPosition(&position, audiokit::kTimeUnitFrames), audiokit::kOK);
            EXPECT_EQ(position, kRate / 2 + 4800);
            // On past its end (a second and a half more): looped it plays on, else it has ended.
            for (int block = 0; block < 15; ++block)
                system->MixFrames(4800, out.data());
            bool playing = false;
            channel.IsPlaying(&playing);
            EXPECT_EQ(playing, loop);
            if (loop)
            {
                EXPECT_GT(peakOf(out), 0.4F);
                unsigned int length = 0;
                ASSERT_EQ(stream->GetLength(&length, audiokit::kTimeUnitFrames), audiokit::kOK);
                EXPECT_EQ(length, kRate);
            }
            channel.Stop();
            stream->Release();
        }
}

// A hundred small streamed songs, each played and set back and on four times: the modules the
// streams keep where they left them are bound in all, not each, so the heap holds about what the
// hundred playing modules do, not four modules a stream. (The heap is glibc's: not under the
// address sanitizer, whose allocator it does not count.)
TEST_F(AudioKitTrackerTest, AHundredStreamsSeekedAboutKeepFewModulesBetweenThem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator is not glibc's heap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator is not glibc's heap";
#endif
#endif
    const std::vector<uint8_t> bytes = audio_test::BusyXm(100, true);
    const double mib = 1024.0 * 1024.0;
    const auto heap = [] { return double(mallinfo2().uordblks + mallinfo2().hblkhd); };
    const double before = heap();
    std::vector<audiokit::Sound*> sounds;
    for (int i = 0; i < 100; ++i)
        sounds.push_back(Open(bytes, audiokit::kSoundTypeXM, true));
    const double opened = heap() - before;
    std::vector<float> out(2 * 256);
    for (audiokit::Sound* sound : sounds)
    {
        audiokit::Channel channel;
        ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), audiokit::kOK);
        for (unsigned int position : {200000u, 50000u, 400000u, 10000u})
        {
            ASSERT_EQ(channel.SetPosition(position, audiokit::kTimeUnitFrames), audiokit::kOK);
            system->MixFrames(256, out.data());
        }
        channel.Stop();
    }
    const double seeked = heap() - before;
    EXPECT_GT(opened, 50.0 * mib);
    EXPECT_LT(seeked, opened + 32.0 * mib) << "opened " << opened / mib << " MiB";
    for (audiokit::Sound* sound : sounds)
        sound->Release();
}
} // namespace

// A seek whose worker the machine refuses (its thread limit) renders on the caller's thread: it lands
// as the worker's would, where the refusal used to end the process; the next seek asks for the worker
// again and has it.
TEST_F(AudioKitTrackerTest, ASeekWhoseWorkerIsRefusedRendersOnTheCallersThread)
{
    const std::vector<uint8_t> bytes = audio_test::BusyMod(40);
    audiokit::Sound* whole = Open(bytes, audiokit::kSoundTypeMOD, false);
    audiokit::Sound* stream = Open(bytes, audiokit::kSoundTypeMOD, true);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(stream, nullptr);
    for (const unsigned int position : {3 * 60 * kRate + 1234, 60 * kRate + 77})
    {
        const bool refused = position > 2 * 60 * kRate;
        SCOPED_TRACE(refused ? "refused" : "started");
        const std::vector<float> expected = PlayFrom(whole, position, 5760);
        audiokit::Channel channel;
        ASSERT_EQ(system->PlaySound(-1, stream, true, &channel), audiokit::kOK);
        {
            thread_refusal::RefusedThreadStarts refusal(refused ? 1 : 0);
            EXPECT_EQ(channel.SetPosition(position, audiokit::kTimeUnitFrames), audiokit::kOK);
            EXPECT_EQ(0, thread_refusal::StartsLeft().load());
        }
        audiokit::FinishTrackerSeeks(system);
        channel.SetPaused(false);
        std::vector<float> got(2 * 5760, 0.0F);
        system->MixFrames(5760, got.data());
        channel.Stop();
        double difference = 0.0;
        for (size_t i = 0; i < expected.size(); ++i)
            difference = std::max(difference, double(std::fabs(expected[i] - got[i])));
        EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.05F);
        EXPECT_LT(difference, 0.01);
    }
}
