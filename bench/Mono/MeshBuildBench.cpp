// A 10 000-vertex grid mesh built from script (vertices, triangles, uv, RecalculateNormals)
// against the same native editing calls on the same arrays, each timed in the same iteration;
// "ratio" is script time over native time.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <vector>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kGridSide = 100;

MonoClass* LoopClass()
{
    static MonoClass* s_Class = []() -> MonoClass*
    {
        if (LoadBehaviourBenchMonoManager() == nullptr)
            return nullptr;
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), VELTO_SCRIPT_API_BENCH_DLL);
        MonoImage* image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
        return image != nullptr ? mono_class_from_name(image, "ScriptApiBench", "MeshLoops") : nullptr;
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

template <class T> std::vector<T> CopyArray(MonoObject* array)
{
    MonoArray* source = reinterpret_cast<MonoArray*>(array);
    const int count = source != nullptr ? ScriptingArrayLength(source) : 0;
    std::vector<T> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = GetScriptingArrayElement<T>(source, i);
    return out;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_BuildMeshFromScriptAgainstNative(benchmark::State& state)
{
    int side = kGridSide;
    void* sideArgument[] = {&side};
    if (LoopClass() == nullptr || Call("Prepare", sideArgument, 1) == nullptr)
    {
        state.SkipWithError("no benchmark assembly");
        return;
    }
    const std::vector<Vector3f> vertices = CopyArray<Vector3f>(Call("Vertices", nullptr, 0));
    const std::vector<Vector2f> uv = CopyArray<Vector2f>(Call("UV", nullptr, 0));
    const std::vector<uint32_t> triangles = CopyArray<uint32_t>(Call("Triangles", nullptr, 0));
    double scriptSeconds = 0.0;
    double nativeSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        Mesh* built = ScriptingObjectToObjectOf<Mesh>(Call("Build", nullptr, 0));
        scriptSeconds += Seconds(start);
        if (built == nullptr || built->GetVertexCount() != vertices.size())
        {
            state.SkipWithError("the script mesh was not built");
            return;
        }
        DestroyObjectByInstanceID(built->GetInstanceID());

        start = Clock::now();
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        mesh->Reset();
        mesh->OnLoaded(kLoadModeCreatedFromCode);
        mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
        mesh->SetSubMeshCount(1, true);
        mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles,
                         kIndicesUpdateCollision);
        mesh->SetUV(0, uv.data(), uint32_t(uv.size()));
        mesh->RecalculateNormals();
        nativeSeconds += Seconds(start);
        DestroyObjectByInstanceID(mesh->GetInstanceID());
    }
    state.counters["script_us"] = scriptSeconds * 1e6 / double(state.iterations());
    state.counters["native_us"] = nativeSeconds * 1e6 / double(state.iterations());
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
}
BENCHMARK(BM_BuildMeshFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
