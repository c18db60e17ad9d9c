// CombineMeshes of 500 small meshes (24 vertices with normals, UVs and colours, each at its own
// transform) into one, in combined vertices per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshCombiner.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace
{
// Times CombineMeshes alone: the class registration, the source meshes and their transforms are
// made before the timed loop and deleted after it. RegisterClasses has to run before
// MakeSmallMesh, which creates its mesh by class ID. Each iteration writes into the same target
// mesh, so later iterations start from a target that already holds the previous result. The
// benchmark's argument becomes the merge flag.
const int kMeshes = 500;
const uint32_t kVerticesPerMesh = 24;

void RegisterClasses()
{
    // The library may call a benchmark function several times, and a static initializer runs once
    // per process, so the classes are not registered again.
    static const bool s_Done = []
    {
        RegisterMeshClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Done;
}

Mesh* MakeSmallMesh(int seed)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    std::vector<Vector3f> positions(kVerticesPerMesh), normals(kVerticesPerMesh);
    std::vector<Vector2f> uvs(kVerticesPerMesh);
    std::vector<ColorRGBAByte> colors(kVerticesPerMesh, ColorRGBAByte(200, 100, uint8_t(seed), 255));
    for (uint32_t i = 0; i < kVerticesPerMesh; ++i)
    {
        // The vertices form a grid 4 wide and 6 high: vertex 23 lies at x = 3, y = 5 and gets the
        // UV (1, 1).
        positions[i] = Vector3f(float(i % 4), float(i / 4), float(seed % 7));
        normals[i] = Vector3f(0.0F, 0.0F, 1.0F);
        uvs[i] = Vector2f(float(i % 4) / 3.0F, float(i / 4) / 5.0F);
    }
    std::vector<uint32_t> triangles;
    for (uint32_t i = 0; i + 2 < kVerticesPerMesh; i += 3)
        triangles.insert(triangles.end(), {i, i + 1, i + 2});
    mesh->SetVertices(positions.data(), kVerticesPerMesh);
    mesh->SetNormals(normals.data(), kVerticesPerMesh);
    mesh->SetUV(0, uvs.data(), kVerticesPerMesh);
    mesh->SetColors32(colors.data(), kVerticesPerMesh);
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    return mesh;
}

void BM_CombineMeshes(benchmark::State& state)
{
    RegisterClasses();
    std::vector<Mesh*> meshes;
    std::vector<CombineInstance> instances(kMeshes);
    for (int i = 0; i < kMeshes; ++i)
    {
        meshes.push_back(MakeSmallMesh(i));
        instances[size_t(i)].mesh = meshes.back();
        // The Y scale cycles through 1, 2 and 3, so two meshes in three carry a non-uniform scale.
        instances[size_t(i)].transform.SetTRS(Vector3f(float(i), 0.0F, 0.0F),
                                              Quaternionf(0.0F, 0.0F, 0.0F, 1.0F),
                                              Vector3f(1.0F, 1.0F + float(i % 3), 1.0F));
    }
    Mesh* target = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    const bool merge = state.range(0) != 0;
    for (auto _ : state)
    {
        CombineMeshes(instances.data(), kMeshes, *target, merge, true);
        benchmark::DoNotOptimize(target->GetVertexCount());
    }
    // One iteration counts 500 * 24 = 12000 vertices; kIsRate divides the total by the elapsed
    // time.
    state.counters["vertices_per_second"] = benchmark::Counter(
        double(kMeshes) * double(kVerticesPerMesh) * double(state.iterations()), benchmark::Counter::kIsRate);
    DeleteObject(target);
    for (Mesh* mesh : meshes)
        DeleteObject(mesh);
}
BENCHMARK(BM_CombineMeshes)->Arg(1)->Arg(0)->ArgName("merge")->Unit(benchmark::kMillisecond);
} // namespace
