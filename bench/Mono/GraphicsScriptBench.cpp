// 1 000 meshes a frame drawn from script (Graphics.DrawMeshNow after one Material.SetPass) against
// the same draws issued natively on the same device, each timed in the same iteration on a headless
// OpenGL ES 3 context; "ratio" is script time over native time.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"

namespace
{
// The material and the quad are made once through script and then unwrapped to their native
// objects, so both sides draw the same pair on the same device. Each iteration times a script
// frame and then a native frame. Objects made here are destroyed by hand at the end, while the
// local device still exists.
const int kMeshesPerFrame = 1000;
const char kShader[] = "Shader \"Bench/Flat\" { Properties { _Color (\"Color\", Color) = (1, 0, 0, 1) }\n"
                       "SubShader { Pass { Color [_Color] } } }";

MonoObject* Call(const char* name, void** arguments, int count)
{
    return CallScriptApiLoop("GraphicsLoops", name, arguments, count);
}

// One SetPass supplies the channel bindings for all the draws that follow; when it returns null,
// nothing is drawn.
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
        // Set inside the loop, so the cost of the matrix call is counted once for each mesh, 1 000
        // times a frame.
        device.SetWorldMatrixAndType(identity.m_Data, 0);
        DrawMeshSubset(*channels, mesh, 0);
    }
}

void BM_DrawMeshesFromScriptAgainstNative(benchmark::State& state)
{
    BenchGLDevice device(64, 64);
    if (!device.Ready() || LoadBehaviourBenchMonoManager() == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or no benchmark assembly");
        return;
    }
    // The string needs a current Mono domain, so it is made only after the manager has loaded.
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
    SideBySideTimer timer;
    for (auto _ : state)
    {
        timer.Measured(
            [&]
            {
                benchmark::DoNotOptimize(Call("DrawMeshes", arguments, 3));
                // Finishing inside the timed lambda charges the queued work to the side that
                // issued it; otherwise the script draws could spill into the native time.
                GetGfxDevice().FinishRendering();
            });
        timer.Baseline(
            [&]
            {
                NativeDraws(*nativeMaterial, *nativeMesh, kMeshesPerFrame);
                GetGfxDevice().FinishRendering();
            });
    }
    // The divisor is 1, so the figures are for a whole frame: 2 000 us reported means 2 us a mesh.
    timer.Report(state, {"script_us_per_frame", "native_us_per_frame", SideUnit::kMicroseconds, 1});
    // The material's shader too: nothing else uses it.
    const int shaderID =
        nativeMaterial->GetShader() != nullptr ? nativeMaterial->GetShader()->GetInstanceID() : 0;
    // The shader's ID had to be read before this, since the shader is reached through the
    // material.
    DestroyObjectByInstanceID(nativeMaterial->GetInstanceID());
    DestroyObjectByInstanceID(nativeMesh->GetInstanceID());
    if (shaderID != 0)
        DestroyObjectByInstanceID(shaderID);
}
BENCHMARK(BM_DrawMeshesFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
