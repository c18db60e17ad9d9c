// A 10 000-vertex grid mesh built from script (vertices, triangles, uv, RecalculateNormals)
// against the same native editing calls on the same arrays, each timed in the same iteration;
// "ratio" is script time over native time.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
// Script prepares the grid arrays once, and they are copied into native vectors before any timing,
// so both sides build from equal data. Each iteration builds one mesh in script and one natively,
// and destroys each before the next build. Prepare has to run before the arrays are fetched.
const int kGridSide = 100;

MonoObject* Call(const char* name, void** arguments, int count)
{
    return CallScriptApiLoop("MeshLoops", name, arguments, count);
}

// A null array gives an empty vector. T has to match the layout of the managed elements, since it
// alone decides how they are read.
template <class T> std::vector<T> CopyArray(MonoObject* array)
{
    MonoArray* source = reinterpret_cast<MonoArray*>(array);
    const int count = source != nullptr ? ScriptingArrayLength(source) : 0;
    std::vector<T> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = GetScriptingArrayElement<T>(source, i);
    return out;
}

void BM_BuildMeshFromScriptAgainstNative(benchmark::State& state)
{
    int side = kGridSide;
    void* sideArgument[] = {&side};
    if (Call("Prepare", sideArgument, 1) == nullptr)
    {
        state.SkipWithError("no benchmark assembly");
        return;
    }
    const std::vector<Vector3f> vertices = CopyArray<Vector3f>(Call("Vertices", nullptr, 0));
    const std::vector<Vector2f> uv = CopyArray<Vector2f>(Call("UV", nullptr, 0));
    const std::vector<uint32_t> triangles = CopyArray<uint32_t>(Call("Triangles", nullptr, 0));
    SideBySideTimer timer;
    for (auto _ : state)
    {
        // Unwrapping the result to the native mesh is inside the timed part, so the script time
        // includes it.
        Mesh* built =
            timer.Measured([] { return ScriptingObjectToObjectOf<Mesh>(Call("Build", nullptr, 0)); });
        // The null test comes first because the count is read from the mesh; the count then
        // catches a build that stopped short.
        if (built == nullptr || built->GetVertexCount() != vertices.size())
        {
            state.SkipWithError("the script mesh was not built");
            return;
        }
        // Destroyed outside both timed parts, so neither side pays for it and meshes do not pile
        // up over the iterations.
        DestroyObjectByInstanceID(built->GetInstanceID());
        Mesh* mesh = timer.Baseline(
            [&]
            {
                // Creation, Reset and OnLoaded are timed as well, so the native figure covers
                // making the object and not just filling it.
                Mesh* made = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
                made->Reset();
                made->OnLoaded(kLoadModeCreatedFromCode);
                // Positions go in before the indices that refer to them, and the normals are
                // computed last because they depend on both.
                made->SetVertices(vertices.data(), uint32_t(vertices.size()));
                made->SetSubMeshCount(1, true);
                made->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles,
                                 kIndicesUpdateCollision);
                made->SetUV(0, uv.data(), uint32_t(uv.size()));
                made->RecalculateNormals();
                return made;
            });
        DestroyObjectByInstanceID(mesh->GetInstanceID());
    }
    // The divisor is 1, so each figure is the time of one whole mesh build.
    timer.Report(state, {"script_us", "native_us", SideUnit::kMicroseconds, 1});
}
BENCHMARK(BM_BuildMeshFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
