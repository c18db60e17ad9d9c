// The canvas raycaster over 200 graphics in a grid, at 100 pointer positions, against a plain
// rectangle test of the same 200 rectangles at the same positions, each timed in the same
// iteration; "ratio" is raycaster time over rectangle-test time per pass.
#include <benchmark/benchmark.h>

#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Object.h"
#include "bindings/ScreenBindings.h"
#include "bench/support/SideBySide.h"
#include "bench/support/ScriptBenchHost.h"

namespace
{
const int kGraphics = 200;
const int kPoints = 100;

using script_bench::Invoke;

MonoManager* UIHost()
{
    return script_bench::LoadManager(VELTO_UI_BENCH_DATA_DIR, {"VeltoEngine.UI.dll", "UIBench.dll"});
}

// The grid covers x 0..204, y 0..104 of this screen.
class BenchScreen : public IScreenBindingServices
{
public:
    int GetWidth() override { return 220; }
    int GetHeight() override { return 120; }
    float GetDPI() override { return 0.0f; }
};

// Batching gives the graphics their draw depths, as a rendered frame would.
void BatchAllCanvases()
{
    DynamicArray<int> found;
    Object::FindAllDerivedObjects(kClassIDCanvas, &found, false);
    for (size_t i = 0; i < found.Size(); ++i)
    {
        if (Canvas* canvas = dynamic_cast<Canvas*>(Object::IDToPointer(found[i])))
            canvas->UpdateBatches();
    }
}

void BM_CanvasRaycastAgainstRectangleTests(benchmark::State& state)
{
    MonoMethod* prepare = script_bench::LoopMethod(UIHost(), "UIBench", "RaycastLoops", "Prepare");
    MonoMethod* raycast = script_bench::LoopMethod(UIHost(), "UIBench", "RaycastLoops", "Raycast");
    MonoMethod* plain = script_bench::LoopMethod(UIHost(), "UIBench", "RaycastLoops", "RectanglesOnly");
    MonoMethod* drawn = script_bench::LoopMethod(UIHost(), "UIBench", "RaycastLoops", "Drawn");
    static int s_Made = -1;
    int drawnCount = 0;
    if (prepare == nullptr || raycast == nullptr || plain == nullptr || drawn == nullptr ||
        (s_Made < 0 && !Invoke(prepare, kGraphics, s_Made)))
    {
        state.SkipWithError("the canvas UI benchmark assembly did not load or did not build its graphics");
        return;
    }
    BatchAllCanvases();
    if (!Invoke(drawn, 0, drawnCount) || drawnCount != kGraphics)
    {
        state.SkipWithError("the raycast graphics got no draw depths");
        return;
    }
    state.counters["drawn"] = drawnCount;
    BenchScreen screen;
    SetScreenBindingServices(&screen);
    int result = 0;
    RunSideBySide(
        state, {"raycast_us_per_pass", "rectangles_us_per_pass", SideUnit::kMicroseconds, 1},
        "a script loop raised", [&] { return Invoke(raycast, kPoints, result) && result > 0; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kPoints, result)); });
    SetScreenBindingServices(nullptr);
}
BENCHMARK(BM_CanvasRaycastAgainstRectangleTests)->Unit(benchmark::kMillisecond);
} // namespace
