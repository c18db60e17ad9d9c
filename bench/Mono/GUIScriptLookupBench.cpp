// GUI look-ups from script per call against a plain Dictionary look-up of the same names, both in
// script and timed in the same iteration; "ratio" is GUI time over Dictionary time.
// - `GUISkin.StyleNamed` of custom styles (the skin's case-ignoring name table).
// - Three field reads of an `Event` (raw type, key code, modifiers), each an internal call.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kCalls = 100000;

MonoMethod* GUIMethod(const char* name)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "GUILoops", name, 1);
}

// A loop of kCalls look-ups; it returns what it found, none when it threw.
bool Run(MonoMethod* method)
{
    int count = kCalls;
    void* arguments[] = {&count};
    MonoObject* result = nullptr;
    return InvokeBenchMethod(method, arguments, &result) && result != nullptr;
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
    SideBySideTimer timer;
    for (auto _ : state)
    {
        if (!timer.Measured([&] { return Run(gui); }) || !timer.Baseline([&] { return Run(plain); }))
        {
            state.SkipWithError("a script loop threw");
            return;
        }
    }
    timer.Report(state, {"gui_ns_per_call", "dictionary_ns_per_call", SideUnit::kNanoseconds, kCalls});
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
