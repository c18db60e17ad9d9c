// A GUI page of 100 labels in two nested groups (ten rows in a column) drawn from script through the
// automatic layout, a layout and a repaint event per iteration, against the same 100 labels at fixed
// rectangles in the same iteration, on a headless OpenGL ES 3 context; "ratio" is layout time over
// fixed time.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/gfx/GfxDevice.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchGUIStyle.h"
#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"

namespace
{

MonoMethod* PageMethod(const char* klass, const char* name, int parameters)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", klass, name, parameters);
}

void BM_GUILayoutPageFromScript(benchmark::State& state)
{
    BenchGLDevice device(640, 480);
    MonoMethod* laidOut = PageMethod("GUILayoutLoops", "LayoutPage", 2);
    MonoMethod* fixedPage = PageMethod("GUILayoutLoops", "FixedPage", 2);
    if (!device.Ready() || laidOut == nullptr || fixedPage == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or no benchmark assembly");
        return;
    }
    const BenchGUIStyle benchStyle;
    MonoObject* style = benchStyle.GetScriptStyle();
    if (style == nullptr)
    {
        state.SkipWithError("the benchmark style was not made");
        return;
    }
    GUIState& gui = GetGUIState();
    gui.SetOwnEventCurrent();
    // The layout reservations ask for a running GUI call.
    ++gui.onGUIDepth;
    // Each page once laid out and once at fixed rectangles, ending the frame's draws.
    auto page = [](MonoMethod* method, void** arguments)
    {
        const bool ran = InvokeBenchMethod(method, arguments);
        GetGfxDevice().FinishRendering();
        return ran;
    };
    SideBySideTimer timer;
    for (auto _ : state)
    {
        bool drawn = true;
        for (int type : {int(kInputEventLayout), int(kInputEventRepaint)})
        {
            void* arguments[] = {style, &type};
            gui.clipStack.Begin(gui.GetEvent());
            drawn = timer.Measured([&] { return page(laidOut, arguments); }) &&
                    timer.Baseline([&] { return page(fixedPage, arguments); });
            gui.clipStack.End(gui.GetEvent());
            if (!drawn)
                break;
        }
        if (!drawn)
        {
            state.SkipWithError("the script page threw");
            break;
        }
    }
    --gui.onGUIDepth;
    timer.Report(state, {"layout_and_repaint_per_s", nullptr, SideUnit::kPerSecond, 1});
}
BENCHMARK(BM_GUILayoutPageFromScript)->Unit(benchmark::kMillisecond);
} // namespace
