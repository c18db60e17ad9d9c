// The largest tracker clip the kit accepts: a module of about 3 KB whose speed and tempo make its
// song last past the 30-minute cut. Decoded whole it is opened up to the sample budget; streamed it
// is opened and then set to its last second (a seek renders from the nearest module it played, at
// most a minute of song). Each reports the time against the same opening of a 15 s busy song
// ("ratio_to_short_song"), the sample bytes the kit holds ("sample_mib", through its memory hooks)
// and the process's resident growth while the clip is open ("resident_mib"). Then how long a device
// thread's mix waits while the stream is set far.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "bench/support/BenchClock.h"
#include "tests/audio/TrackerTestModules.h"

namespace
{
size_t s_SampleBytes = 0;
size_t s_SamplePeak = 0;
void* CountAllocate(unsigned int size, uint32_t)
{
    void* block = malloc(size_t(size) + 16);
    if (block == nullptr)
        return nullptr;
    *static_cast<size_t*>(block) = size;
    s_SampleBytes += size;
    s_SamplePeak = std::max(s_SamplePeak, s_SampleBytes);
    return static_cast<char*>(block) + 16;
}
void CountFree(void* pointer, uint32_t)
{
    if (pointer == nullptr)
        return;
    char* block = static_cast<char*>(pointer) - 16;
    s_SampleBytes -= *reinterpret_cast<size_t*>(block);
    free(block);
}
void* CountReallocate(void* pointer, unsigned int size, uint32_t type)
{
    void* moved = CountAllocate(size, type);
    if (moved != nullptr && pointer != nullptr)
    {
        const size_t old = *reinterpret_cast<size_t*>(static_cast<char*>(pointer) - 16);
        memcpy(moved, pointer, std::min<size_t>(old, size));
        CountFree(pointer, type);
    }
    return moved;
}

double ResidentMiB()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm != nullptr)
    {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct TrackerKit
{
    TrackerKit()
    {
        audiokit::SetDeviceConfig(audiokit::DeviceConfig());
        audiokit::SetMemoryHooks(&CountAllocate, &CountReallocate, &CountFree, audiokit::kMemorySampleData);
        audiokit::CreateSystem(&system);
        system->SetOutput(audiokit::kOutputNoSound);
        system->Init(100, 0, nullptr);
    }
    ~TrackerKit()
    {
        system->Release();
        audiokit::SetMemoryHooks(nullptr, nullptr, nullptr, 0);
    }
    // Opens the module and, for a stream, plays a block from its last second; the sound stays open.
    audiokit::Sound* Open(const std::vector<uint8_t>& module, bool stream)
    {
        audiokit::CreateSoundInfo info = {};
        info.size = sizeof(info);
        info.length = unsigned(module.size());
        info.suggestedSoundType = audiokit::kSoundTypeMOD;
        audiokit::Sound* sound = nullptr;
        if (system->CreateSound(reinterpret_cast<const char*>(module.data()),
                                audiokit::kModeOpenMemory | (stream ? audiokit::kModeCreateStream : 0u),
                                &info, &sound) != audiokit::kOK)
            return nullptr;
        if (stream)
        {
            unsigned int length = 0;
            sound->GetLength(&length, audiokit::kTimeUnitFrames);
            audiokit::Channel channel;
            system->PlaySound(-1, sound, true, &channel);
            channel.SetPosition(length > 48000 ? length - 48000 : 0, audiokit::kTimeUnitFrames);
            channel.SetPaused(false);
            std::vector<float> out(2 * 1024);
            system->MixFrames(1024, out.data());
            channel.Stop();
        }
        return sound;
    }
    audiokit::System* system = nullptr;
};

void BM_OpenTheLongestTrackerClip(benchmark::State& state)
{
    const bool stream = state.range(0) != 0;
    TrackerKit kit;
    const std::vector<uint8_t> longest = audio_test::BusyMod(128, 31, 32);
    const std::vector<uint8_t> shortSong = audio_test::BusyMod();
    double longSeconds = 0.0;
    double shortSeconds = 0.0;
    double sampleMiB = 0.0;
    double residentMiB = 0.0;
    for (auto _ : state)
    {
        s_SamplePeak = s_SampleBytes;
        const double before = ResidentMiB();
        auto start = std::chrono::steady_clock::now();
        audiokit::Sound* sound = kit.Open(longest, stream);
        longSeconds += SecondsSince(start);
        if (sound == nullptr)
        {
            state.SkipWithError("the kit refused the module");
            return;
        }
        residentMiB = std::max(residentMiB, ResidentMiB() - before);
        sampleMiB = std::max(sampleMiB, double(s_SamplePeak) / (1024.0 * 1024.0));
        sound->Release();

        start = std::chrono::steady_clock::now();
        audiokit::Sound* baseline = kit.Open(shortSong, stream);
        shortSeconds += SecondsSince(start);
        if (baseline != nullptr)
            baseline->Release();
    }
    state.counters["open_ms"] = 1000.0 * longSeconds / double(state.iterations());
    state.counters["ratio_to_short_song"] = longSeconds / shortSeconds;
    state.counters["sample_mib"] = sampleMiB;
    state.counters["resident_mib"] = residentMiB;
}
// A device thread mixes blocks of 1 024 frames (21 ms) without pause while the main thread sets the
// half-hour song's stream eight times back by three minutes, each a minute's render: the longest a
// block of the device took ("longest_block_ms"; a block must take well under 21 ms not to drop out)
// and each setter's time on the main thread ("seek_ms"; the render is the kit's seek worker's).
void BM_DeviceMixDuringFarSeeks(benchmark::State& state)
{
    TrackerKit kit;
    const std::vector<uint8_t> longest = audio_test::BusyMod(128, 31, 32);
    double longest_block = 0.0;
    double seeks = 0.0;
    int seekCount = 0;
    for (auto _ : state)
    {
        audiokit::Sound* sound = kit.Open(longest, true);
        if (sound == nullptr)
        {
            state.SkipWithError("the kit refused the module");
            return;
        }
        audiokit::Channel channel;
        kit.system->PlaySound(-1, sound, false, &channel);
        std::atomic<bool> done(false);
        std::thread device(
            [&]
            {
                std::vector<float> out(2 * 1024);
                while (!done)
                {
                    const auto start = std::chrono::steady_clock::now();
                    kit.system->MixFrames(1024, out.data());
                    longest_block = std::max(longest_block, SecondsSince(start));
                }
            });
        for (unsigned int minutes = 28; minutes > 4; minutes -= 3)
        {
            const auto start = std::chrono::steady_clock::now();
            channel.SetPosition(minutes * 60 * 48000, audiokit::kTimeUnitFrames);
            seeks += SecondsSince(start);
            ++seekCount;
            // The device plays a block of the song where it landed before the next seek.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        done = true;
        device.join();
        channel.Stop();
        sound->Release();
    }
    state.counters["longest_block_ms"] = 1000.0 * longest_block;
    state.counters["seek_ms"] = 1000.0 * seeks / std::max(1, seekCount);
}
BENCHMARK(BM_DeviceMixDuringFarSeeks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK(BM_OpenTheLongestTrackerClip)
    ->ArgName("streamed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
} // namespace
