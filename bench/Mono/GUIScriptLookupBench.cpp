// GUI look-ups from script per call against a plain Dictionary look-up of the same names, both in
// script and timed in the same iteration; "ratio" is GUI time over Dictionary time.
// - `GUISkin.StyleNamed` of custom styles (the skin's case-ignoring name table).
// - Three field reads of an `Event` (raw type, key code, modifiers), each an internal call.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <chrono>

#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kCalls = 100000;

MonoMethod* GUIMethod(const char* name)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "GUILoops", name, 1);
}

bool Run(MonoMethod* method, int count, double& seconds)
{
    void* arguments[] = {&count};
    const Clock::time_point start = Clock::now();
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    seconds += SecondsSince(start);
    return exception == nullptr && result != nullptr;
}

void CompareWithDictionary(benchmark::State& state, const char* loop)
{
    MonoMethod* gui = GUIMethod(loop);
    MonoMethod* plain = GUIMethod("DictionaryLookup");
    if (gui == nullptr || plain == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    double guiSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state)
    {
        if (!Run(gui, kCalls, guiSeconds) || !Run(plain, kCalls, plainSeconds))
        {
            state.SkipWithError("a script loop threw");
            return;
        }
    }
    const double calls = double(state.iterations()) * double(kCalls);
    state.counters["gui_ns_per_call"] = guiSeconds * 1e9 / calls;
    state.counters["dictionary_ns_per_call"] = plainSeconds * 1e9 / calls;
    state.counters["ratio"] = plainSeconds > 0.0 ? guiSeconds / plainSeconds : 0.0;
}

void BM_SkinStyleNamedAgainstDictionary(benchmark::State& state)
{
    CompareWithDictionary(state, "SkinStyleNamed");
}
BENCHMARK(BM_SkinStyleNamedAgainstDictionary)->Unit(benchmark::kMillisecond);

void BM_EventReadsAgainstDictionary(benchmark::State& state)
{
    CompareWithDictionary(state, "EventReads");
}
BENCHMARK(BM_EventReadsAgainstDictionary)->Unit(benchmark::kMillisecond);
} // namespace
