// SetPixels32 and Apply of a 256 × 256 texture from script against the same native calls on the
// same pixels, each timed in the same iteration on a headless OpenGL ES 3 context; "ratio" is
// script time over native time per fill.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <memory>

#include "Host/gl/GLContext.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
typedef std::chrono::steady_clock Clock;

MonoClass* TextureLoopClass()
{
    static MonoClass* s_Class = []() -> MonoClass*
    {
        if (LoadBehaviourBenchMonoManager() == nullptr)
            return nullptr;
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), VELTO_SCRIPT_API_BENCH_DLL);
        MonoImage* image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
        return image != nullptr ? mono_class_from_name(image, "ScriptApiBench", "TextureLoops") : nullptr;
    }();
    return s_Class;
}

MonoObject* CallLoop(const char* name, void** arguments, int count)
{
    MonoMethod* method = TextureLoopClass() != nullptr
                             ? mono_class_get_method_from_name(TextureLoopClass(), name, count)
                             : nullptr;
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr ? result : nullptr;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SetPixels32AndApplyFromScriptAgainstNative(benchmark::State& state)
{
    GLContextSettings settings;
    settings.apiLevel = 3;
    settings.width = 64;
    settings.height = 64;
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    if (context == nullptr || TextureLoopClass() == nullptr)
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
    MonoObject* texture = CallLoop("MakeTexture", nullptr, 0);
    MonoObject* pixels = CallLoop("MakePixels", nullptr, 0);
    Texture2D* native = ScriptingObjectToObjectOf<Texture2D>(texture);
    if (native == nullptr || pixels == nullptr)
    {
        state.SkipWithError("the benchmark texture was not made");
        return;
    }
    MonoArray* array = reinterpret_cast<MonoArray*>(pixels);
    const ColorRGBAByte* data =
        static_cast<const ColorRGBAByte*>(ScriptingArrayElementAddress(array, 0, sizeof(ColorRGBAByte)));
    const int count = ScriptingArrayLength(array);
    void* arguments[] = {texture, pixels};
    double scriptSeconds = 0.0;
    double nativeSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(CallLoop("Fill", arguments, 2));
        GetGfxDevice().FinishRendering();
        scriptSeconds += SecondsSince(start);
        start = Clock::now();
        native->SetPixels32(0, data, count);
        native->Apply(false, false);
        GetGfxDevice().FinishRendering();
        nativeSeconds += SecondsSince(start);
    }
    state.counters["script_us_per_fill"] = scriptSeconds * 1e6 / double(state.iterations());
    state.counters["native_us_per_fill"] = nativeSeconds * 1e6 / double(state.iterations());
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
    DestroyObjectByInstanceID(native->GetInstanceID());
    delete GetGfxDeviceUnchecked();
    SetGfxDevice(nullptr);
    SetPlatformGfxDeviceFactory(nullptr);
}
BENCHMARK(BM_SetPixels32AndApplyFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
