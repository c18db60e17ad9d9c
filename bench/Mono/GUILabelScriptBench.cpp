// 200 GUI.Label calls from script against the native label draw they end in (IMGUI::DoLabel with
// the same style record and an empty content), each run for a layout and a repaint event and timed
// in the same iteration on a headless OpenGL ES 3 context; "ratio" is script time over native time.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/Object.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kLabels = 200;

MonoMethod* LabelMethod(const char* name, int parameters)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "GUILabelLoops", name, parameters);
}

void NativeLabels(const GUIStyle& style, const GUIContent& content)
{
    for (int i = 0; i < kLabels; ++i)
        IMGUI::DoLabel(Rectf(float(i % 20) * 30.0F, float(i / 20) * 20.0F, 28.0F, 18.0F), content, style);
}

void BM_GUILabelFromScriptAgainstNative(benchmark::State& state)
{
    BenchGLDevice device(640, 480);
    MonoMethod* make = LabelMethod("MakeStyle", 0);
    MonoMethod* labels = LabelMethod("Labels", 2);
    if (!device.Ready() || make == nullptr || labels == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or no benchmark assembly");
        return;
    }
    MonoObject* style = nullptr;
    InvokeBenchMethod(make, nullptr, &style);
    const GUIStyle* nativeStyle =
        style != nullptr ? static_cast<const GUIStyle*>(GetScriptValueNativePointer(style)) : nullptr;
    if (nativeStyle == nullptr)
    {
        state.SkipWithError("the benchmark style was not made");
        return;
    }
    const uint32_t handle = mono_gchandle_new(style, 0);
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
            gui.GetEvent().type = type;
            gui.clipStack.Begin(gui.GetEvent());
            drawn = timer.Measured(
                        [&]
                        {
                            const bool ran = InvokeBenchMethod(labels, arguments);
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
        if (!drawn)
        {
            state.SkipWithError("the script labels threw");
            break;
        }
    }
    timer.Report(state,
                 {"script_ns_per_label", "native_ns_per_label", SideUnit::kNanoseconds, 2.0 * kLabels});
    mono_gchandle_free(handle);
    // The style's background: nothing else uses it once the style goes.
    DestroyObjectByInstanceID(nativeStyle->states[0].background.instanceID);
}
BENCHMARK(BM_GUILabelFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
