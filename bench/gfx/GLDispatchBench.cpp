// What the dispatch table costs per GL call, against calling the driver's entry point directly.
// The GL header comes in first with its prototypes, so that this file alone may call GL directly.
#include <GLES2/gl2.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Host/gl/GLContext.h"
#include "Host/gl/GLDispatch.h"

namespace
{
std::unique_ptr<GLContext> CreateBenchContext()
{
    GLContextSettings settings;
    settings.apiLevel = 3;
    settings.width = settings.height = 16;
    return std::unique_ptr<GLContext>(GLContext::Create(settings));
}

// glGetError touches no GPU state: the time is the call itself.
void BM_GLCallDirect(benchmark::State& state)
{
    std::unique_ptr<GLContext> context = CreateBenchContext();
    if (!context)
    {
        state.SkipWithError(GetLastGLContextError().c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(glGetError());
    state.SetItemsProcessed(state.iterations());
}

void BM_GLCallThroughDispatch(benchmark::State& state)
{
    std::unique_ptr<GLContext> context = CreateBenchContext();
    if (!context)
    {
        state.SkipWithError(GetLastGLContextError().c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(GetGLDispatch().GetError());
    state.SetItemsProcessed(state.iterations());
}

// Both loops in one run, alternating, and their ratio (dispatch time / direct time).
void BM_GLDispatchToDirectRatio(benchmark::State& state)
{
    std::unique_ptr<GLContext> context = CreateBenchContext();
    if (!context)
    {
        state.SkipWithError(GetLastGLContextError().c_str());
        return;
    }
    const int kCalls = 100000;
    double directSeconds = 0.0, dispatchSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(glGetError());
        auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(GetGLDispatch().GetError());
        auto end = std::chrono::steady_clock::now();
        directSeconds += std::chrono::duration<double>(middle - start).count();
        dispatchSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double calls = static_cast<double>(state.iterations()) * kCalls;
    state.counters["direct_ns_per_call"] = directSeconds / calls * 1e9;
    state.counters["dispatch_ns_per_call"] = dispatchSeconds / calls * 1e9;
    state.counters["dispatch_to_direct"] = directSeconds > 0.0 ? dispatchSeconds / directSeconds : 0.0;
}
} // namespace

BENCHMARK(BM_GLCallDirect);
BENCHMARK(BM_GLCallThroughDispatch);
BENCHMARK(BM_GLDispatchToDirectRatio)->Unit(benchmark::kMillisecond);
