// Raising a ScriptEvent<int> with ten listeners from script (100 000 raises) against calling the
// same ten delegates directly in script. The "ratio" counter is raise time over direct-call time.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <chrono>

#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
const int kRaises = 100000;

void BM_ScriptEventRaiseTenListeners(benchmark::State& state)
{
    MonoMethod* raise =
        FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "EventLoops", "RaiseEvent", 1);
    MonoMethod* direct =
        FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "EventLoops", "CallDelegates", 1);
    if (raise == nullptr || direct == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    int count = kRaises;
    void* arguments[] = {&count};
    double raiseSeconds = 0.0;
    double directSeconds = 0.0;
    for (auto _ : state)
    {
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(raise, nullptr, arguments, &exception));
        raiseSeconds += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(mono_runtime_invoke(direct, nullptr, arguments, &exception));
        directSeconds += SecondsSince(start);
        if (exception != nullptr)
        {
            state.SkipWithError("a loop raised a managed exception");
            return;
        }
    }
    const double raises = double(state.iterations()) * kRaises;
    state.counters["raise_ns_per_call"] = raiseSeconds * 1e9 / raises;
    state.counters["direct_ns_per_call"] = directSeconds * 1e9 / raises;
    state.counters["ratio"] = directSeconds > 0.0 ? raiseSeconds / directSeconds : 0.0;
}
BENCHMARK(BM_ScriptEventRaiseTenListeners)->Unit(benchmark::kMillisecond);
} // namespace
