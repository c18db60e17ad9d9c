// An empty frame on each OpenGL ES device, in frames per second.
#include <benchmark/benchmark.h>

#include "bench/gfx/BenchGLESDevice.h"

namespace
{
// Arguments: API level, back-buffer width, back-buffer height.
void BM_EmptyFrame(benchmark::State& state)
{
    BenchGLESDevice bench(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                          static_cast<int>(state.range(2)));
    if (!bench.Get())
        return;
    GfxDevice& device = *bench.Get();
    const float color[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    for (auto _ : state)
    {
        device.BeginFrame();
        device.Clear(kGfxClearAll, color, 1.0f, 0);
        device.EndFrame();
        device.PresentFrame();
        // Wait for the GPU, so that the frame's work is in the time and not only its submission.
        device.FinishRendering();
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_EmptyFrame)
    ->ArgNames({"level", "width", "height"})
    ->Args({2, 64, 64})
    ->Args({3, 64, 64})
    ->Args({2, 750, 1334})
    ->Args({3, 750, 1334})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
