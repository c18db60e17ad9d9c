// 200 GUI.Label calls from script against the native label draw they end in (IMGUI::DoLabel with
// the same style record and an empty content), each run for a layout and a repaint event and timed
// in the same iteration on a headless OpenGL ES 3 context; "ratio" is script time over native time.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/gfx/GfxDevice.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchGUIStyle.h"
#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"

namespace
{
// The count passed to the script loop and drawn by the native one, so that both halves do equal
// work.
const int kLabels = 200;

MonoMethod* LabelMethod(const char* name, int parameters)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "GUILabelLoops", name, parameters);
}

void NativeLabels(const GUIStyle& style, const GUIContent& content)
{
    // Twenty columns of 30 by ten rows of 20. Label 199 lies at x 570, y 180, which keeps the grid
    // inside the 640 × 480 surface.
    for (int i = 0; i < kLabels; ++i)
        IMGUI::DoLabel(Rectf(float(i % 20) * 30.0F, float(i / 20) * 20.0F, 28.0F, 18.0F), content, style);
}

void BM_GUILabelFromScriptAgainstNative(benchmark::State& state)
{
    // Declared before the style, so it is destroyed after it and the style's background texture
    // goes while the device is still there.
    BenchGLDevice device(640, 480);
    MonoMethod* labels = LabelMethod("Labels", 2);
    if (!device.Ready() || labels == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or no benchmark assembly");
        return;
    }
    const BenchGUIStyle benchStyle;
    MonoObject* style = benchStyle.GetScriptStyle();
    const GUIStyle* nativeStyle = benchStyle.GetNativeStyle();
    // The native pointer is set together with the script object, so this one check covers both.
    if (style == nullptr)
    {
        state.SkipWithError("the benchmark style was not made");
        return;
    }
    GUIState& gui = GetGUIState();
    gui.SetOwnEventCurrent();
    const GUIContent empty;
    int count = kLabels;
    void* arguments[] = {style, &count};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        bool drawn = true;
        for (uint32_t type : {uint32_t(kInputEventLayout), uint32_t(kInputEventRepaint)})
        {
            // The type is set before the clip stack opens on the event, and both halves then run
            // under the same event and clip state.
            gui.GetEvent().type = type;
            gui.clipStack.Begin(gui.GetEvent());
            // The measured call stands left of the && so that it runs even after a failure in the
            // layout event, and a false result is kept.
            drawn = timer.Measured(
                        [&]
                        {
                            const bool ran = InvokeBenchMethod(labels, arguments);
                            // Each half ends its own rendering inside its timed span, so neither
                            // pays for draws the other one queued.
                            GetGfxDevice().FinishRendering();
                            return ran;
                        }) &&
                    drawn;
            timer.Baseline(
                [&]
                {
                    NativeLabels(*nativeStyle, empty);
                    GetGfxDevice().FinishRendering();
                });
            gui.clipStack.End(gui.GetEvent());
        }
        // Checked after both events, so the clip stack has been closed again before the loop is
        // left.
        if (!drawn)
        {
            state.SkipWithError("the script labels threw");
            break;
        }
    }
    // An iteration draws the 200 labels for two events, so the times are divided by 400 labels.
    timer.Report(state,
                 {"script_ns_per_label", "native_ns_per_label", SideUnit::kNanoseconds, 2.0 * kLabels});
}
BENCHMARK(BM_GUILabelFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
