// 1 000 meshes a frame drawn from script (Graphics.DrawMeshNow after one Material.SetPass) against
// the same draws issued natively on the same device, each timed in the same iteration on a headless
// OpenGL ES 3 context; "ratio" is script time over native time.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <memory>

#include "Host/gl/GLContext.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kMeshesPerFrame = 1000;
const char kShader[] = "Shader \"Bench/Flat\" { Properties { _Color (\"Color\", Color) = (1, 0, 0, 1) }\n"
                       "SubShader { Pass { Color [_Color] } } }";

MonoClass* LoopClass()
{
    static MonoClass* s_Class = []() -> MonoClass*
    {
        if (LoadBehaviourBenchMonoManager() == nullptr)
            return nullptr;
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), VELTO_SCRIPT_API_BENCH_DLL);
        MonoImage* image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
        return image != nullptr ? mono_class_from_name(image, "ScriptApiBench", "GraphicsLoops") : nullptr;
    }();
    return s_Class;
}

MonoObject* Call(const char* name, void** arguments, int count)
{
    MonoMethod* method =
        LoopClass() != nullptr ? mono_class_get_method_from_name(LoopClass(), name, count) : nullptr;
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr ? result : nullptr;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void NativeDraws(Velto::Material& material, Mesh& mesh, int count)
{
    const VertexChannelBindings* channels = material.SetPass(0, 0);
    if (channels == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < count; ++i)
    {
        device.SetWorldMatrixAndType(identity.m_Data, 0);
        DrawMeshSubset(*channels, mesh, 0);
    }
}

void BM_DrawMeshesFromScriptAgainstNative(benchmark::State& state)
{
    GLContextSettings settings;
    settings.apiLevel = 3;
    settings.width = 64;
    settings.height = 64;
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    if (context == nullptr || LoopClass() == nullptr)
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
    void* textArgument[] = {mono_string_new(mono_domain_get(), kShader)};
    MonoObject* material = Call("MakeMaterial", textArgument, 1);
    MonoObject* mesh = Call("MakeQuad", nullptr, 0);
    Velto::Material* nativeMaterial = ScriptingObjectToObjectOf<Velto::Material>(material);
    Mesh* nativeMesh = ScriptingObjectToObjectOf<Mesh>(mesh);
    if (nativeMaterial == nullptr || nativeMesh == nullptr)
    {
        state.SkipWithError("the benchmark material or mesh was not made");
        return;
    }
    int count = kMeshesPerFrame;
    void* arguments[] = {material, mesh, &count};
    double scriptSeconds = 0.0;
    double nativeSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(Call("DrawMeshes", arguments, 3));
        GetGfxDevice().FinishRendering();
        scriptSeconds += Seconds(start);
        start = Clock::now();
        NativeDraws(*nativeMaterial, *nativeMesh, kMeshesPerFrame);
        GetGfxDevice().FinishRendering();
        nativeSeconds += Seconds(start);
    }
    state.counters["script_us_per_frame"] = scriptSeconds * 1e6 / double(state.iterations());
    state.counters["native_us_per_frame"] = nativeSeconds * 1e6 / double(state.iterations());
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
    DestroyObjectByInstanceID(nativeMaterial->GetInstanceID());
    DestroyObjectByInstanceID(nativeMesh->GetInstanceID());
    delete GetGfxDeviceUnchecked();
    SetGfxDevice(nullptr);
    SetPlatformGfxDeviceFactory(nullptr);
}
BENCHMARK(BM_DrawMeshesFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
