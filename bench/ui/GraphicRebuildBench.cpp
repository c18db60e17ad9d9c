// 200 nine-sliced sprite graphics with drop shadows marked stale and rebuilt through the canvas
// rebuild queue each frame (geometry, shadow edit, upload), against a plain script loop appending
// the same number of vertices to one list, each timed in the same iteration; "ratio" is rebuild
// time over plain time per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"
#include "bench/support/ScriptBenchHost.h"

namespace
{
const int kGraphics = 200;
const int kFrames = 5;

using script_bench::Invoke;

MonoManager* UIHost()
{
    return script_bench::LoadManager(VELTO_UI_BENCH_DATA_DIR, {"VeltoEngine.UI.dll", "UIBench.dll"});
}

MonoMethod* LoopMethod(const char* name)
{
    return script_bench::LoopMethod(UIHost(), "UIBench", "GraphicLoops", name);
}

void BM_GraphicRebuildAgainstPlainFill(benchmark::State& state)
{
    // The sprites' textures need a device; it stays for the process, as the graphics do.
    static BenchGLDevice* s_Device = new BenchGLDevice(64, 64);
    if (!s_Device->Ready())
    {
        state.SkipWithError("no headless OpenGL ES device");
        return;
    }
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* rebuild = LoopMethod("RebuildGraphics");
    MonoMethod* plain = LoopMethod("FillPlain");
    static int s_Prepared = 0;
    if (prepare == nullptr || rebuild == nullptr || plain == nullptr ||
        (s_Prepared == 0 && !Invoke(prepare, kGraphics, s_Prepared)) || s_Prepared != kGraphics)
    {
        state.SkipWithError("the canvas UI benchmark assembly did not load or did not make its graphics");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"rebuild_us_per_frame", "plain_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(rebuild, kFrames, result) && result > 0; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kFrames, result)); });
}
BENCHMARK(BM_GraphicRebuildAgainstPlainFill)->Unit(benchmark::kMillisecond);
} // namespace
