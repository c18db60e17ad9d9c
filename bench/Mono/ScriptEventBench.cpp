// Raising a ScriptEvent<int> with ten listeners from script (100 000 raises) against calling the
// same ten delegates directly in script. The "ratio" counter is raise time over direct-call time.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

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
    SideBySideTimer timer;
    for (auto _ : state)
    {
        const bool raised = timer.Measured([&] { return InvokeBenchMethod(raise, arguments); });
        if (!timer.Baseline([&] { return InvokeBenchMethod(direct, arguments); }) || !raised)
        {
            state.SkipWithError("a loop raised a managed exception");
            return;
        }
    }
    timer.Report(state, {"raise_ns_per_call", "direct_ns_per_call", SideUnit::kNanoseconds, kRaises});
}
BENCHMARK(BM_ScriptEventRaiseTenListeners)->Unit(benchmark::kMillisecond);
} // namespace
