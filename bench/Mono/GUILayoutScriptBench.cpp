// A GUI page of 100 labels in two nested groups (ten rows in a column) drawn from script through the
// automatic layout, a layout and a repaint event per iteration, against the same 100 labels at fixed
// rectangles in the same iteration, on a headless OpenGL ES 3 context; "ratio" is layout time over
// fixed time.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <chrono>
#include <memory>

#include "Host/gl/GLContext.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
typedef std::chrono::steady_clock Clock;

MonoMethod* PageMethod(const char* klass, const char* name, int parameters)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", klass, name, parameters);
}

void BM_GUILayoutPageFromScript(benchmark::State& state)
{
    GLContextSettings settings;
    settings.apiLevel = 3;
    settings.width = 640;
    settings.height = 480;
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    MonoMethod* make = PageMethod("GUILabelLoops", "MakeStyle", 0);
    MonoMethod* laidOut = PageMethod("GUILayoutLoops", "LayoutPage", 2);
    MonoMethod* fixedPage = PageMethod("GUILayoutLoops", "FixedPage", 2);
    if (context == nullptr || make == nullptr || laidOut == nullptr || fixedPage == nullptr)
    {
        state.SkipWithError("no OpenGL ES context or no benchmark assembly");
        return;
    }
    InstallGLESPlatformDeviceFactory();
    if (!InitializeGfxDevice())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    MonoObject* exception = nullptr;
    MonoObject* style = mono_runtime_invoke(make, nullptr, nullptr, &exception);
    if (exception != nullptr || style == nullptr)
    {
        state.SkipWithError("the benchmark style was not made");
        return;
    }
    const uint32_t handle = mono_gchandle_new(style, 0);
    GUIState& gui = GetGUIState();
    gui.SetOwnEventCurrent();
    // The layout reservations ask for a running GUI call.
    ++gui.onGUIDepth;
    double layoutSeconds = 0.0;
    double fixedSeconds = 0.0;
    for (auto _ : state)
    {
        for (int type : {int(kInputEventLayout), int(kInputEventRepaint)})
        {
            void* arguments[] = {style, &type};
            gui.clipStack.Begin(gui.GetEvent());
            Clock::time_point start = Clock::now();
            mono_runtime_invoke(laidOut, nullptr, arguments, &exception);
            GetGfxDevice().FinishRendering();
            layoutSeconds += SecondsSince(start);
            if (exception != nullptr)
                break;
            start = Clock::now();
            mono_runtime_invoke(fixedPage, nullptr, arguments, &exception);
            GetGfxDevice().FinishRendering();
            fixedSeconds += SecondsSince(start);
            gui.clipStack.End(gui.GetEvent());
        }
        if (exception != nullptr)
        {
            state.SkipWithError("the script page threw");
            break;
        }
    }
    --gui.onGUIDepth;
    state.counters["layout_and_repaint_per_s"] =
        layoutSeconds > 0.0 ? double(state.iterations()) / layoutSeconds : 0.0;
    state.counters["ratio"] = fixedSeconds > 0.0 ? layoutSeconds / fixedSeconds : 0.0;
    mono_gchandle_free(handle);
    delete GetGfxDeviceUnchecked();
    SetGfxDevice(nullptr);
    SetPlatformGfxDeviceFactory(nullptr);
}
BENCHMARK(BM_GUILayoutPageFromScript)->Unit(benchmark::kMillisecond);
} // namespace
