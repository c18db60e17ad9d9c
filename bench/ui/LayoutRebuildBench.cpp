// A full canvas layout rebuild of 200 nested elements (a column of 20 rows of 9 children), against
// writing the sizes and positions it gives straight into the same 200 rectangles, each timed in
// the same iteration; "ratio" is rebuild time over direct time per pass.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/SideBySide.h"
#include "bench/support/ScriptBenchHost.h"

namespace
{
const int kRows = 20;
const int kElements = 200;
const int kPasses = 10;

using script_bench::Invoke;

MonoManager* UIHost()
{
    return script_bench::LoadManager(VELTO_UI_BENCH_DATA_DIR, {"VeltoEngine.UI.dll", "UIBench.dll"});
}

MonoMethod* LoopMethod(const char* name)
{
    return script_bench::LoopMethod(UIHost(), "UIBench", "LayoutLoops", name);
}

void BM_LayoutRebuildAgainstDirectRects(benchmark::State& state)
{
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* rebuild = LoopMethod("Rebuild");
    MonoMethod* direct = LoopMethod("SetDirectly");
    int made = 0;
    if (prepare == nullptr || rebuild == nullptr || direct == nullptr || !Invoke(prepare, kRows, made) ||
        made != kElements)
    {
        state.SkipWithError(
            "the canvas UI benchmark assembly did not load or did not build its 200 elements");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"rebuild_us_per_pass", "direct_us_per_pass", SideUnit::kMicroseconds, kPasses},
        "a script loop raised", [&] { return Invoke(rebuild, kPasses, result) && result == kElements; },
        [&] { benchmark::DoNotOptimize(Invoke(direct, kPasses, result)); });
}
BENCHMARK(BM_LayoutRebuildAgainstDirectRects)->Unit(benchmark::kMillisecond);
} // namespace
