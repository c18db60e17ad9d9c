// Loading a 65 000-vertex mesh from its serialized file (read plus upload through the mesh's
// vertex buffer) against fread of the same bytes plus one glBufferData of the vertex block, both
// timed in the same iteration ("ratio" = engine / bare); and decompressing a compressed mesh of
// the same size, in vertices per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "bench/gfx/BenchGLESDevice.h"

namespace
{
// Generates one large mesh and uses it for two measurements. The loading benchmark serializes it
// to a temporary file, then in each iteration times the engine's path (read, deserialize,
// OnLoaded) and a bare path that reads the same file and uploads with one call. The decompression
// benchmark encodes the mesh once and decodes it repeatedly into one target, without creating a
// graphics device. Both register the classes first, since the meshes are created by class ID.
typedef std::chrono::steady_clock Clock;
// The highest index, 64999, still fits in 16 bits.
const uint32_t kVertices = 65000;

void RegisterClasses()
{
    // The static makes the registration run once, although both benchmarks call this for each of
    // their arguments.
    static const bool s_Done = []
    {
        RegisterMeshClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Done;
}

// The caller owns the mesh and frees it with DeleteObject. The vertices run round a cylinder of
// radius 3, with normals pointing outwards and tangents at right angles to them.
Mesh* MakeBigMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    std::vector<Vector3f> positions(kVertices), normals(kVertices);
    std::vector<Vector2f> uvs(kVertices);
    std::vector<Vector4f> tangents(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        const float a = float(i) * 0.001F;
        positions[i] = Vector3f(std::cos(a) * 3.0F, float(i % 250) * 0.01F, std::sin(a) * 3.0F);
        normals[i] = Vector3f(std::cos(a), 0.0F, std::sin(a));
        // The grid has 250 columns and 260 rows, so both coordinates stay below 1: vertex 600 is
        // column 100 of row 2, which gives (0.4, 2 / 260).
        uvs[i] = Vector2f(float(i % 250) / 250.0F, float(i / 250) / 260.0F);
        tangents[i] = Vector4f(-std::sin(a), 0.0F, std::cos(a), 1.0F);
    }
    std::vector<uint32_t> triangles;
    // Only whole triples are taken: 21666 triangles use vertices 0 to 64997, and the last two
    // vertices belong to none.
    for (uint32_t i = 0; i + 2 < kVertices; i += 3)
        triangles.insert(triangles.end(), {i, i + 1, i + 2});
    mesh->SetVertices(positions.data(), kVertices);
    mesh->SetNormals(normals.data(), kVertices);
    mesh->SetUV(0, uvs.data(), kVertices);
    mesh->SetTangents(tangents.data(), kVertices);
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    return mesh;
}

DynamicArray<uint8_t> WriteMesh(Mesh& mesh)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    mesh.TransferEntry(transfer);
    // The writer is completed before the bytes are returned, so that the result holds the whole
    // mesh.
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Goes through the same TransferEntry as WriteMesh, so reading follows the layout that the mesh
// itself defines for writing.
void ReadMesh(Mesh& mesh, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    mesh.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}

// Succeeds only when exactly size bytes arrive. The array is sized and zeroed first, and that cost
// falls equally on both timed paths.
bool ReadFile(const std::string& path, DynamicArray<uint8_t>& bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes.ResizeFill(uint32_t(size), 0);
    const bool ok = std::fread(bytes.Data(), 1, size, file) == size;
    std::fclose(file);
    return ok;
}

void BM_LoadMeshFromFile(benchmark::State& state)
{
    RegisterClasses();
    BenchGLESDevice device(state, int(state.range(0)), 64, 64);
    if (device.Get() == nullptr)
        return;
    Mesh* source = MakeBigMesh();
    const DynamicArray<uint8_t> serialized = WriteMesh(*source);
    // Taken before the source is deleted, because the bare upload needs the size of the vertex
    // block later.
    const uint32_t vertexBytes = source->GetVertexData().GetDataSize();
    DeleteObject(source);
    // The API level is part of the name, so the runs for 2 and 3 use different files.
    const std::string path = "/tmp/velto_bench_mesh_" + std::to_string(state.range(0)) + ".bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
    {
        state.SkipWithError("cannot write the mesh file");
        return;
    }
    std::fwrite(serialized.Data(), 1, serialized.Size(), out);
    std::fclose(out);

    GLDispatch& gl = GetGLDispatch();
    GLuint buffer = 0;
    gl.GenBuffers(1, &buffer);
    Clock::duration engine{}, bare{};
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        DynamicArray<uint8_t> bytes;
        ReadFile(path, bytes, serialized.Size());
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        ReadMesh(*mesh, bytes);
        mesh->OnLoaded(0);
        // Waits until GL has carried out the upload, so that its work is in the time; the bare
        // path ends in the same way.
        gl.Finish();
        const Clock::time_point middle = Clock::now();
        DeleteObject(mesh);

        // The clock is read afresh, which keeps the deletion of the mesh out of both times.
        const Clock::time_point bareStart = Clock::now();
        DynamicArray<uint8_t> raw;
        ReadFile(path, raw, serialized.Size());
        gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
        // Sends the first vertexBytes bytes of the file, whatever they hold: the amount of data
        // matters here, not its meaning.
        gl.BufferData(GL_ARRAY_BUFFER, vertexBytes, raw.Data(), GL_STATIC_DRAW);
        gl.Finish();
        const Clock::time_point end = Clock::now();
        engine += middle - start;
        bare += end - bareStart;
    }
    gl.DeleteBuffers(1, &buffer);
    std::remove(path.c_str());
    const double engineSeconds = std::chrono::duration<double>(engine).count();
    const double bareSeconds = std::chrono::duration<double>(bare).count();
    const double n = double(state.iterations());
    // Total seconds become milliseconds per iteration: 0.6 s over 100 iterations is 6 ms.
    state.counters["engine_ms"] = engineSeconds * 1e3 / n;
    state.counters["bare_ms"] = bareSeconds * 1e3 / n;
    state.counters["ratio"] = bareSeconds > 0.0 ? engineSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_LoadMeshFromFile)->Arg(2)->Arg(3)->ArgName("gles")->Unit(benchmark::kMillisecond);

void BM_DecompressMesh(benchmark::State& state)
{
    RegisterClasses();
    Mesh* source = MakeBigMesh();
    CompressedMesh compressed;
    EncodeCompressedMesh(compressed, *source, int(state.range(0)));
    DeleteObject(source);
    Mesh* target = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    for (auto _ : state)
    {
        // The target is reused, so its indices are cleared to let each decode start from an empty
        // index buffer.
        target->GetIndexBufferForWrite().Clear();
        benchmark::DoNotOptimize(DecodeCompressedMesh(compressed, *target));
    }
    DeleteObject(target);
    // The rate divides the total by the measured time: 200 iterations in one second are 13 million
    // vertices per second.
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(kVertices) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecompressMesh)->Arg(1)->Arg(3)->ArgName("level")->Unit(benchmark::kMillisecond);
} // namespace
