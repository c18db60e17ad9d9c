// 200 GUI.Label calls from script against the native label draw they end in (IMGUI::DoLabel with
// the same style record and an empty content), each run for a layout and a repaint event and timed
// in the same iteration on a headless OpenGL ES 3 context; "ratio" is script time over native time.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <chrono>
#include <memory>

#include "Host/gl/GLContext.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
typedef std::chrono::steady_clock Clock;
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
    GLContextSettings settings;
    settings.apiLevel = 3;
    settings.width = 640;
    settings.height = 480;
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    MonoMethod* make = LabelMethod("MakeStyle", 0);
    MonoMethod* labels = LabelMethod("Labels", 2);
    if (context == nullptr || make == nullptr || labels == nullptr)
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
    const GUIStyle* nativeStyle =
        style != nullptr ? static_cast<const GUIStyle*>(GetScriptValueNativePointer(style)) : nullptr;
    if (exception != nullptr || nativeStyle == nullptr)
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
    double scriptSeconds = 0.0;
    double nativeSeconds = 0.0;
    for (auto _ : state)
    {
        for (uint32_t type : {uint32_t(kInputEventLayout), uint32_t(kInputEventRepaint)})
        {
            gui.GetEvent().type = type;
            gui.clipStack.Begin(gui.GetEvent());
            Clock::time_point start = Clock::now();
            mono_runtime_invoke(labels, nullptr, arguments, &exception);
            GetGfxDevice().FinishRendering();
            scriptSeconds += SecondsSince(start);
            start = Clock::now();
            NativeLabels(*nativeStyle, empty);
            GetGfxDevice().FinishRendering();
            nativeSeconds += SecondsSince(start);
            gui.clipStack.End(gui.GetEvent());
        }
        if (exception != nullptr)
        {
            state.SkipWithError("the script labels threw");
            break;
        }
    }
    const double calls = double(state.iterations()) * 2.0 * double(kLabels);
    state.counters["script_ns_per_label"] = scriptSeconds * 1e9 / calls;
    state.counters["native_ns_per_label"] = nativeSeconds * 1e9 / calls;
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
    mono_gchandle_free(handle);
    delete GetGfxDeviceUnchecked();
    SetGfxDevice(nullptr);
    SetPlatformGfxDeviceFactory(nullptr);
}
BENCHMARK(BM_GUILabelFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
