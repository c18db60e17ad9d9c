// The kit on the null device: 32 looping sources mixed for 10 s of 48 kHz stereo, as
// "realtime_factor" (seconds of audio per second of CPU) and "ratio_to_plain_loop" (against a loop
// that sums the same 32 buffers with a volume); and a 5 s Ogg Vorbis clip decoded through the kit
// against bare libsndfile on the same bytes ("ratio_to_libsndfile").
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "bench/support/BenchClock.h"
#include "tests/audio/SndfileImage.h"

namespace
{
// Measures the kit's mixing and its decoding, each beside a bare equivalent timed in the same
// iteration. Test clips are encoded in memory, so no disk access enters the figures. Each
// benchmark owns a kit system for the length of its call and hands the clip's bytes to it through
// the same helper. The two sides add up their own seconds, and the counters are worked out from
// those sums, while the time the library reports covers both sides together.
const int kRate = 48000;
const int kSources = 32;
const unsigned kBlock = 1024;
const unsigned kMixFrames = 10 * kRate;

using audio_test::Image;

// Returns the bytes of a whole encoded stereo file, or an empty vector when libsndfile cannot open
// the format for writing. The same second is written over and over; 440 whole cycles fit in it, so
// the joins make no jump.
std::vector<uint8_t> EncodeTone(int format, int seconds)
{
    Image image;
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open_virtual(audio_test::ImageIO(), SFM_WRITE, &info, &image);
    if (file == nullptr)
        return {};
    std::vector<float> frames(size_t(kRate) * 2);
    for (int s = 0; s < seconds; ++s)
    {
        for (int i = 0; i < kRate; ++i)
            frames[2 * i] = frames[2 * i + 1] =
                0.5F * std::sin(2.0F * float(M_PI) * 440.0F * float(i) / kRate);
        sf_writef_float(file, frames.data(), kRate);
    }
    // Closing writes out what the encoder still holds, so the bytes are complete only after this.
    sf_close(file);
    return image.bytes;
}

// Owns the kit system for one benchmark; the destructor gives it back, so a sound must not be used
// after its Kit is gone.
struct Kit
{
    Kit()
    {
        // The device settings go in before the system is created, and the output is chosen before
        // Init.
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        audiokit::CreateSystem(&system);
        system->SetOutput(audiokit::kOutputNoSound);
        system->Init(100, 0, nullptr);
    }
    ~Kit() { system->Release(); }
    // A memory address carries no size, so the length travels in the info record. Returns null
    // when the kit makes no sound from the bytes.
    audiokit::Sound* Create(const std::vector<uint8_t>& bytes, uint32_t mode)
    {
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(bytes.size());
        audiokit::Sound* sound = nullptr;
        system->CreateSound(reinterpret_cast<const char*>(bytes.data()), audiokit::kModeOpenMemory | mode,
                            &info, &sound);
        return sound;
    }
    audiokit::System* system = nullptr;
};

void BM_Mix32SourcesFor10Seconds(benchmark::State& state)
{
    Kit kit;
    const std::vector<uint8_t> wav = EncodeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
    audiokit::Sound* sound = kit.Create(wav, audiokit::kModeCreateSample | audiokit::kModeLoopNormal);
    if (sound == nullptr)
    {
        state.SkipWithError("the kit refused the clip");
        return;
    }
    for (int i = 0; i < kSources; ++i)
    {
        audiokit::Channel channel;
        kit.system->PlaySound(-1, sound, false, &channel);
        channel.SetMode(audiokit::kModeLoopNormal);
        // Peaks of 0.5 from 32 sources at a volume of 1/32 add up to at most 0.5, so the mix stays
        // within range.
        channel.SetVolume(1.0F / kSources);
    }
    std::vector<float> out(size_t(kBlock) * 2);
    // The baseline: the same 32 stereo buffers summed with a volume.
    std::vector<float> source(size_t(kRate) * 2, 0.25F);
    double kitSeconds = 0.0;
    double loopSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // Whole blocks only: 480000 frames take 469 blocks of 1024, which is 256 frames more than
        // ten seconds. The plain loop runs the same number.
        for (unsigned done = 0; done < kMixFrames; done += kBlock)
            kit.system->MixFrames(kBlock, out.data());
        kitSeconds += SecondsSince(start);
        benchmark::DoNotOptimize(out.data());

        start = std::chrono::steady_clock::now();
        for (unsigned done = 0; done < kMixFrames; done += kBlock)
        {
            std::fill(out.begin(), out.end(), 0.0F);
            for (int s = 0; s < kSources; ++s)
            {
                // Each source reads from its own offset, and the modulus keeps a full block inside
                // the buffer: the last start is 46975, which ends at frame 47999 of 48000. With
                // done at 46080 and s at 31, 49087 wraps to frame 2111.
                const float* in = source.data() + size_t((done + unsigned(s) * 97u) % (kRate - kBlock)) * 2;
                for (unsigned i = 0; i < kBlock * 2; ++i)
                    out[i] += in[i] * (1.0F / kSources);
            }
            // Inside the loop, since the next block clears the buffer and the compiler could
            // otherwise drop the earlier sums.
            benchmark::DoNotOptimize(out.data());
        }
        loopSeconds += SecondsSince(start);
    }
    const double iterations = double(state.iterations());
    // The sum covers all iterations: 5 of them in 0.5 s of kit time give a factor of 100.
    state.counters["realtime_factor"] = 10.0 * iterations / kitSeconds;
    state.counters["ratio_to_plain_loop"] = kitSeconds / loopSeconds;
}
BENCHMARK(BM_Mix32SourcesFor10Seconds)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOggThroughTheKit(benchmark::State& state)
{
    Kit kit;
    const std::vector<uint8_t> ogg = EncodeTone(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 5);
    if (ogg.empty())
    {
        state.SkipWithError("libsndfile cannot write Ogg Vorbis");
        return;
    }
    double kitSeconds = 0.0;
    double bareSeconds = 0.0;
    std::vector<float> frames(4096 * 2);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // Creating the sound as a sample is the decode being timed; its release comes after the
        // clock is read.
        audiokit::Sound* sound = kit.Create(ogg, audiokit::kModeCreateSample);
        kitSeconds += SecondsSince(start);
        if (sound == nullptr)
        {
            state.SkipWithError("the kit refused the Ogg clip");
            return;
        }
        sound->Release();

        start = std::chrono::steady_clock::now();
        // A fresh image for each pass; the copy of the encoded bytes counts in the bare time.
        Image image;
        image.bytes = ogg;
        // libsndfile wants the format cleared before it opens a file for reading.
        SF_INFO info = {};
        SNDFILE* file = sf_open_virtual(audio_test::ImageIO(), SFM_READ, &info, &image);
        // Counts in frames, so 4096 stereo frames fill the 8192 floats. The clip's 240000 frames
        // take 59 reads and one more that returns 0.
        while (file != nullptr && sf_readf_float(file, frames.data(), 4096) > 0)
            benchmark::DoNotOptimize(frames.data());
        if (file != nullptr)
            sf_close(file);
        bareSeconds += SecondsSince(start);
    }
    state.counters["ratio_to_libsndfile"] = kitSeconds / bareSeconds;
}
BENCHMARK(BM_DecodeOggThroughTheKit)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
