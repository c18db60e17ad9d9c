// An empty frame on each OpenGL ES device, in frames per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "Host/gl/GLContext.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

// Arguments: API level, back-buffer width, back-buffer height.
void BM_EmptyFrame(benchmark::State& state)
{
    GLContextSettings settings;
    settings.apiLevel = static_cast<int>(state.range(0));
    settings.width = static_cast<int>(state.range(1));
    settings.height = static_cast<int>(state.range(2));
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    if (!context)
    {
        state.SkipWithError(GetLastGLContextError().c_str());
        return;
    }
    SetConsolePrintCallback(&Quiet);
    InstallGLESPlatformDeviceFactory();
    const bool created = InitializeGfxDevice();
    SetConsolePrintCallback(nullptr);
    if (!created)
    {
        state.SkipWithError("no device");
        return;
    }
    GfxDevice& device = GetGfxDevice();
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
    delete &device;
    SetGfxDevice(nullptr);
    SetPlatformGfxDeviceFactory(nullptr);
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
