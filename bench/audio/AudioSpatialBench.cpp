// The per-frame 3D update of 100 playing sources and one listener through the audio manager (the
// sources' channels, pan levels and spreads, and the kit's rolloff callback for each channel), and
// the kit's low-pass unit over 10 s of 48 kHz stereo. Each reports "ratio_to_plain_loop" against a
// loop doing the same arithmetic on plain arrays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioListener.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioModule.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "bench/support/BenchClassTable.h"
#include "bench/support/BenchClock.h"

namespace
{
// Times two parts of the audio path, the per-frame 3D update of a small scene and a low-pass
// filter on the master mix, each against a hand-written loop. The first benchmark goes through the
// engine's objects and its audio manager; the second talks to the kit alone. Both do their setup
// before the timed loop and take it down afterwards, because the kit system, the clock and the
// manager slot are shared by the whole process. Within an iteration the engine or kit side runs
// first and the plain loop second, and their seconds are summed apart.
const int kSources = 100;
const int kRate = 48000;

// The kit's clock stands still, so an update mixes nothing: what is measured is the 3D work.
double StillClock()
{
    return 1.0;
}

// Safe to call from every run of a benchmark: the static's initializer runs once in the process.
// The audio module is registered before the class table starts, so its classes are there to be
// created by ID.
void EnsureEngine()
{
    static const bool s_Ready = []
    {
        const AudioHost host = {nullptr, nullptr, AudioEngineHooks()};
        RegisterAudioModule(host);
        StartBenchClassTable(BenchManagerTable::kInitialize);
        return true;
    }();
    (void)s_Ready;
}

// A mono 16-bit WAV of one second of a tone.
std::vector<uint8_t> ToneWav()
{
    std::vector<uint8_t> out;
    // Writes the low byte first, as WAV wants, whatever the machine's own order: 48000 in four
    // bytes becomes 80 BB 00 00.
    auto put = [&out](uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    // The RIFF size leaves out its own eight bytes: 36 bytes of remaining header and 96000 of
    // samples make 96036.
    put(36 + kRate * 2, 4);
    const char* wave = "WAVEfmt ";
    out.insert(out.end(), wave, wave + 8);
    // The format chunk: 16 bytes long, plain PCM, one channel, the sample rate, 96000 bytes per
    // second, 2 bytes per frame, 16 bits per sample.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    put(kRate * 2, 4);
    // A cycle is 100 samples, so 480 whole cycles fill the second and the loop has no jump at its
    // seam. The casts keep a negative sample's two's complement bits: -1 is written as FF FF.
    for (int i = 0; i < kRate; ++i)
        put(uint32_t(uint16_t(int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * i / 100.0))))), 2);
    return out;
}

void BM_Update3DOf100SourcesAndAListener(benchmark::State& state)
{
    EnsureEngine();
    audiokit::SetDeviceConfig(audiokit::DeviceConfig());
    // Set before the manager is created, so the manager never runs on a moving clock.
    audiokit::SetClock(&StillClock);
    AudioManager* manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassIDAudioManager));
    // The manager takes its slot before it is loaded and before any source or listener exists.
    SetGameManagerByIndex(kAudioManagerSlot, manager);
    manager->OnLoaded(0);
    std::vector<Velto::GameObject*> objects;
    Velto::GameObject* ears = CreateGameObjectWithComponents("Ears", "Transform", nullptr);
    objects.push_back(ears);
    core::string error;
    static_cast<Behaviour*>(AddComponent(*ears, kClassIDAudioListener, nullptr, &error))->SetEnabled(true);
    const std::vector<uint8_t> wav = ToneWav();
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
    clip->InitFromMemory(wav.data(), wav.size(), true, false, 0, false, audiokit::kSoundTypeWAV, 0);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < kSources; ++i)
    {
        Velto::GameObject* speaker = CreateGameObjectWithComponents("Speaker", "Transform", nullptr);
        objects.push_back(speaker);
        // A grid of ten columns, 3 units apart, with rows starting at z = 1, so no source sits on
        // the origin. Source 37 stands at x = 21, z = 10.
        speaker->GetTransform()->SetPosition(
            Vector3f(float(i % 10) * 3.0F, 0.0F, float(i / 10) * 3.0F + 1.0F));
        AudioSource* source =
            static_cast<AudioSource*>(AddComponent(*speaker, kClassIDAudioSource, nullptr, &error));
        // Turned off before the source is enabled, so that Play below is what starts it, with the
        // clip and the loop already set.
        source->SetPlayOnAwake(false);
        source->SetEnabled(true);
        source->SetClip(clip);
        source->SetLoop(true);
        source->Play(0.0);
        sources.push_back(source);
    }
    // An untimed first update, so work done only once for newly started sources stays out of the
    // figures.
    manager->Update();

    // The baseline: per source, velocity from the last position, the distance to the listener,
    // the curve lookups as x, and per channel the rolloff and the pan the kit works out.
    std::vector<float> positions(size_t(kSources) * 3), last(size_t(kSources) * 3), out(size_t(kSources) * 4);
    // Must give the same grid as the speakers above; y keeps the vector's zero.
    for (int i = 0; i < kSources; ++i)
    {
        positions[size_t(i) * 3] = float(i % 10) * 3.0F;
        positions[size_t(i) * 3 + 2] = float(i / 10) * 3.0F + 1.0F;
    }
    double engineSeconds = 0.0;
    double loopSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        manager->Update();
        engineSeconds += SecondsSince(start);

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSources; ++i)
        {
            const float* p = &positions[size_t(i) * 3];
            float* l = &last[size_t(i) * 3];
            float* o = &out[size_t(i) * 4];
            // Positions per frame times 60 make units per second. The last positions start at
            // zero, so only the first pass sees movement; the sources stand still after that.
            const float vx = (p[0] - l[0]) * 60.0F, vy = (p[1] - l[1]) * 60.0F, vz = (p[2] - l[2]) * 60.0F;
            // The distance from the origin, where the baseline takes the listener to be.
            const float distance = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            const float x = distance / 500.0F;
            // Rolls off as one over the distance, held at 1 inside one unit; the small floor
            // avoids a division by zero. Source 37 is about 23.26 away and gets about 0.043.
            const float gain = std::min(1.0F, 1.0F / std::max(distance, 0.000001F));
            // The share of the direction that lies along x: 21 / 23.26, about 0.90, for source 37.
            // At the listener itself there is no direction and the pan is centred.
            const float pan = distance > 0.0001F ? p[0] / distance : 0.0F;
            o[0] = gain;
            o[1] = pan * (1.0F - x);
            o[2] = vx + vy + vz;
            // The sum has no meaning of its own; it keeps the velocity in use so the compiler
            // cannot drop it.
            o[3] = x;
            l[0] = p[0];
            l[1] = p[1];
            l[2] = p[2];
        }
        benchmark::DoNotOptimize(out.data());
        loopSeconds += SecondsSince(start);
    }
    state.counters["ratio_to_plain_loop"] = engineSeconds / loopSeconds;

    // Taken down in reverse: the objects with their sources, then the clip they played, then the
    // manager, which leaves its slot before it is deleted. A later call of this benchmark builds
    // everything again.
    for (Velto::GameObject* gameObject : objects)
        DestroyGameObjectHierarchy(*gameObject);
    DeleteObject(clip);
    SetGameManagerByIndex(kAudioManagerSlot, nullptr);
    DeleteObject(manager);
    // Removes the still clock, so it does not carry over to benchmarks that run later in the
    // process.
    audiokit::SetClock(nullptr);
}
BENCHMARK(BM_Update3DOf100SourcesAndAListener)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LowPassOver10SecondsOfStereo(benchmark::State& state)
{
    audiokit::SetDeviceConfig(audiokit::DeviceConfig());
    audiokit::System* system = nullptr;
    // Creation fails while another system is alive, so it is checked before the pointer is used.
    if (audiokit::CreateSystem(&system) != audiokit::kOK)
    {
        state.SkipWithError("a kit system exists already");
        return;
    }
    system->SetOutput(audiokit::kOutputNoSound);
    system->Init(100, 0, nullptr);
    audiokit::DSP* lowPass = nullptr;
    system->CreateDSPByType(audiokit::kDSPLowPass, &lowPass);
    // The same cutoff as the plain loop's 5000; the resonance of 1 below matches its alpha, sin(w)
    // / 2.
    lowPass->SetParameter(0, 5000.0F);
    lowPass->SetParameter(1, 1.0F);
    audiokit::ChannelGroup* master = nullptr;
    system->GetMasterChannelGroup(&master);
    // On the master group the unit filters the finished mix, so it runs once per block however
    // many channels there are.
    master->AddDSP(lowPass);
    const unsigned block = 1024;
    const unsigned frames = 10 * kRate;
    std::vector<float> out(size_t(block) * 2);
    // The baseline: the same biquad, coefficients worked out once per block as the kit does.
    std::vector<float> signal(size_t(block) * 2, 0.25F);
    // Per channel: the last two inputs, then the last two outputs, newest first in each pair. It
    // lives outside the loops, so the filter runs on across blocks and iterations.
    float history[2][4] = {};
    double kitSeconds = 0.0;
    double loopSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (unsigned done = 0; done < frames; done += block)
            system->MixFrames(block, out.data());
        kitSeconds += SecondsSince(start);
        benchmark::DoNotOptimize(out.data());

        start = std::chrono::steady_clock::now();
        for (unsigned done = 0; done < frames; done += block)
        {
            // The cutoff as an angle per sample, about 0.6545. That gives alpha about 0.304 and c
            // about 0.793.
            const float w = 2.0F * 3.14159265F * 5000.0F / float(kRate);
            const float alpha = std::sin(w) / 2.0F;
            const float c = std::cos(w);
            // The third feed-forward coefficient equals b0, so b0 is used twice below. The gain
            // for a constant input is 1, so the 0.25 signal settles at 0.25.
            const float b0 = (1 - c) / 2, b1 = 1 - c, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            for (int ch = 0; ch < 2; ++ch)
            {
                float* h = history[ch];
                for (unsigned i = 0; i < block; ++i)
                {
                    const float x = signal[i * 2 + unsigned(ch)];
                    const float y = (b0 * x + b1 * h[0] + b0 * h[1] - a1 * h[2] - a2 * h[3]) / a0;
                    // The older value moves before the newer one is overwritten; the other way
                    // round both would hold x.
                    h[1] = h[0];
                    h[0] = x;
                    h[3] = h[2];
                    h[2] = y;
                    out[i * 2 + unsigned(ch)] = y;
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
        loopSeconds += SecondsSince(start);
    }
    state.counters["ratio_to_plain_loop"] = kitSeconds / loopSeconds;
    // The unit goes before the system that made it, and releasing the system lets the next
    // benchmark create one.
    lowPass->Release();
    system->Release();
}
BENCHMARK(BM_LowPassOver10SecondsOfStereo)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
