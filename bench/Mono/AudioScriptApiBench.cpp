// AudioSource.Play and Stop from script through the internal calls against a native loop doing
// the same engine calls, on the kit's null device, each timed in the same iteration; "ratio" is
// script time over native time per play-and-stop.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/audio/AudioSource.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
// Used as the script loop's count, the native loop's count and the divisor of the report. All
// three must agree for the times per play-and-stop to be comparable.
const int kPlays = 20000;

// Opens the benchmark assembly once and remembers the image, or null after a failure, while the
// method is looked up on each call. The manager is loaded first because mono_domain_get needs a
// started runtime.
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
        // An audio manager that is already there is kept. A new one goes into its slot before it
        // is told that it was loaded.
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
        // Turned off before the source is enabled and given its clip, so that playback starts only
        // when the loops ask for it.
        source->SetPlayOnAwake(false);
        source->SetEnabled(true);
        source->SetClip(clip);
        return source;
    }();
    return s_Source;
}

// Stops after each play, so each pass starts from a stopped source. The returned state gives the
// caller a value to hand to DoNotOptimize.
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
    // The order matters: looking up the method loads the scripting manager, which registers the
    // engine classes that GetBenchSource creates objects from. The null check below then covers a
    // failure of either.
    AudioSource* source = method != nullptr ? GetBenchSource() : nullptr;
    if (source == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly or the audio source did not load");
        return;
    }
    MonoObject* wrapper = GetOrCreateScriptingWrapper(source);
    int count = kPlays;
    // mono_runtime_invoke takes an object argument as the reference itself and a value type as a
    // pointer to it, hence the wrapper as it is but the address of count.
    void* arguments[] = {wrapper, &count};
    RunSideBySide(
        state, {"script_ns_per_play_stop", "native_ns_per_play_stop", SideUnit::kNanoseconds, kPlays},
        "the script loop raised", [&] { return InvokeBenchMethod(method, arguments); },
        [&] { benchmark::DoNotOptimize(NativePlayStop(*source, kPlays)); });
}
BENCHMARK(BM_AudioSourcePlayStop)->Unit(benchmark::kMillisecond);
} // namespace
