// A mouse click through the UI camera's pointer machine (press, a small move, release, with its
// five notifications sent) against the same five messages sent straight to the object from script
// code; "ratio" is the machine's time over the plain sends.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kCycles = 1000;

MonoMethod* PointerMethod(const char* name, int parameterCount)
{
    if (FindBenchMethod(VELTO_UIKIT_BENCH_TOOLKIT_DLL, "", "UICamera", "Dispatch", 3) == nullptr)
        return nullptr;
    return FindBenchMethod(VELTO_UIKIT_BENCH_DLL, "UIKitBench", "Pointers", name, parameterCount);
}

int CallCycles(MonoMethod* method, void** arguments)
{
    MonoObject* result = nullptr;
    if (!InvokeBenchMethod(method, arguments, &result) || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

void BM_UICameraClickCycle(benchmark::State& state)
{
    MonoMethod* setup = PointerMethod("Setup", 0);
    MonoMethod* machine = PointerMethod("MachineCycles", 1);
    MonoMethod* direct = PointerMethod("DirectSends", 1);
    MonoObject* ready = nullptr;
    if (setup == nullptr || machine == nullptr || direct == nullptr ||
        !InvokeBenchMethod(setup, nullptr, &ready) || ready == nullptr ||
        !*static_cast<bool*>(mono_object_unbox(ready)))
    {
        state.SkipWithError("the UI camera benchmark did not set up");
        return;
    }
    int cycles = kCycles;
    void* arguments[] = {&cycles};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(timer.Measured([&] { return CallCycles(machine, arguments); }));
        benchmark::DoNotOptimize(timer.Baseline([&] { return CallCycles(direct, arguments); }));
    }
    timer.Report(state, {"machine_ns_per_click", "sends_ns_per_click", SideUnit::kNanoseconds, kCycles});
}
BENCHMARK(BM_UICameraClickCycle)->Unit(benchmark::kMicrosecond);
} // namespace
