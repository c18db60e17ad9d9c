// AudioSource.Play and Stop from script through the internal calls against a native loop doing
// the same engine calls, on the kit's null device, each timed in the same iteration; "ratio" is
// script time over native time per play-and-stop.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <chrono>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kPlays = 20000;

MonoMethod* AudioLoopMethod(const char* name, int parameters)
{
    static MonoImage* s_Image = []() -> MonoImage*
    {
        if (LoadBehaviourBenchMonoManager() == nullptr)
            return nullptr;
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), VELTO_SCRIPT_API_BENCH_DLL);
        return assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
    }();
    MonoClass* klass =
        s_Image != nullptr ? mono_class_from_name(s_Image, "ScriptApiBench", "AudioLoops") : nullptr;
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
}

// The audio manager on the null device and one enabled source with a short silent script clip.
AudioSource* GetBenchSource()
{
    static AudioSource* s_Source = []() -> AudioSource*
    {
        if (GetAudioManagerIfExists() == nullptr)
        {
            AudioManager* manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassIDAudioManager));
            SetGameManagerByIndex(kAudioManagerSlot, manager);
            manager->OnLoaded(0);
            manager->Update();
        }
        AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassIDAudioClip));
        if (!clip->InitScriptClip("bench", 4800, 1, 48000, false, false))
            return nullptr;
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponentsEx("Speaker", 1, 0, "Transform", "AudioSource", nullptr);
        AudioSource* source =
            static_cast<AudioSource*>(gameObject->FindComponentOfClass(kClassIDAudioSource));
        source->SetPlayOnAwake(false);
        source->SetEnabled(true);
        source->SetClip(clip);
        return source;
    }();
    return s_Source;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool NativePlayStop(AudioSource& source, int count)
{
    for (int i = 0; i < count; ++i)
    {
        source.Play(0.0);
        source.Stop(true);
    }
    return source.IsPlaying();
}

void BM_AudioSourcePlayStop(benchmark::State& state)
{
    MonoMethod* method = AudioLoopMethod("PlayStop", 2);
    AudioSource* source = method != nullptr ? GetBenchSource() : nullptr;
    if (source == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly or the audio source did not load");
        return;
    }
    MonoObject* wrapper = GetOrCreateScriptingWrapper(source);
    int count = kPlays;
    void* arguments[] = {wrapper, &count};
    double scriptSeconds = 0.0;
    double nativeSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        scriptSeconds += Seconds(start);
        if (exception != nullptr)
        {
            state.SkipWithError("the script loop raised");
            return;
        }
        start = Clock::now();
        benchmark::DoNotOptimize(NativePlayStop(*source, kPlays));
        nativeSeconds += Seconds(start);
    }
    const double calls = double(state.iterations()) * kPlays;
    state.counters["script_ns_per_play_stop"] = scriptSeconds * 1e9 / calls;
    state.counters["native_ns_per_play_stop"] = nativeSeconds * 1e9 / calls;
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
}
BENCHMARK(BM_AudioSourcePlayStop)->Unit(benchmark::kMillisecond);
} // namespace
