// Draw paths of the OpenGL ES devices: 1000 draws of a 24-vertex mesh through VBO::DrawVBO against
// the same GL calls issued directly (ratio in one run), dynamic batching of 500 small meshes, and
// CPU skinning of 10 000 vertices with 4 bones through the vector kernels against the scalar ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/core/kernels/SkinningKernels.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "bench/gfx/BenchGLESDevice.h"

namespace
{
// The layout is 16 bytes, with color at offset 12. MeshData and the direct GL attribute pointers
// both spell out that 12, so a change here must be carried to both.
struct MeshVertex
{
    float position[3];
    uint32_t color;
};

// A cube of 24 vertices (four per face) and 36 indices.
void MakeCube(std::vector<MeshVertex>& vertices, std::vector<uint16_t>& indices)
{
    vertices.clear();
    indices.clear();
    // The faces are six parallel 0.1 x 0.1 squares stacked 0.01 apart in z, from 0 to 0.05. Faces
    // share no vertices, so each keeps its own color.
    for (int face = 0; face < 6; ++face)
    {
        for (int corner = 0; corner < 4; ++corner)
        {
            // The low bit of corner picks x and the high bit y: corner 2 is (0, 0.1). The face
            // number goes into the lowest color byte, at most 5 * 40 = 200, so it cannot spill
            // into the next one.
            MeshVertex v = {{float(corner & 1) * 0.1f, float(corner >> 1) * 0.1f, float(face) * 0.01f},
                            0xFF000000u | uint32_t(face * 40)};
            vertices.push_back(v);
        }
        // For face 2, b is 8 and the triangles are 8, 9, 11 and 8, 11, 10.
        const uint16_t b = uint16_t(face * 4);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 3), b, uint16_t(b + 3), uint16_t(b + 2)};
        indices.insert(indices.end(), quad, quad + 6);
    }
}

// The result points into the caller's vector and owns nothing, so the vector must stay alive and
// unresized while the description is in use.
VertexBufferData MeshData(std::vector<MeshVertex>& vertices)
{
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    data.streams[0] = {
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 0, sizeof(MeshVertex), 0};
    data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
    data.vertexCount = int(vertices.size());
    return data;
}

// The argument is the API level. Engine and direct loops run one after the other in each
// iteration, so both see the same machine conditions and their ratio is steadier than either time.
void BM_DrawVBOAgainstDirectGL(benchmark::State& state)
{
    BenchGLESDevice holder(state, int(state.range(0)), 64, 64);
    GfxDevice* device = holder.Get();
    if (device == nullptr)
        return;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    MakeCube(vertices, indices);
    VBO* vbo = device->CreateVBO();
    vbo->UpdateVertexData(MeshData(vertices));
    vbo->UpdateIndexData({indices.data(), int(indices.size())});
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    Matrix4x4f identity;
    identity.SetIdentity();
    // Projection, view and world are all identity, so the direct loop can upload the plain
    // identity as its combined matrix.
    device->SetProjectionMatrix(identity.m_Data);
    device->SetViewMatrix(identity.m_Data);
    // One draw makes the program current; the direct loop then only feeds the same buffers.
    vbo->DrawVBO(channels, 0, uint32_t(indices.size()), kPrimitiveTriangles, 0, 24);
    GLDispatch& gl = GetGLDispatch();
    // The direct loop's own copies, holding the same vertices and indices as the VBO.
    GLuint buffers[2];
    gl.GenBuffers(2, buffers);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                  GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    // Reads back the program the draw above left current, so both sides use the same shader. If
    // there is none, the location stays -1 and the matrix upload is skipped.
    GLint program = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint mvp = program ? gl.GetUniformLocation(GLuint(program), "glstate_matrix_mvp") : -1;

    const int kDraws = 1000;
    double engineSeconds = 0.0, directSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
        {
            // Set before every draw, as it would be for separate objects; the direct loop answers
            // with a matrix upload per draw.
            device->SetWorldMatrix(identity.m_Data);
            vbo->DrawVBO(channels, 0, uint32_t(indices.size()), kPrimitiveTriangles, 0, 24);
        }
        // Waiting here keeps the engine's GPU work out of the direct loop's time.
        gl.Finish();
        const auto middle = std::chrono::steady_clock::now();
        // Element buffer and attribute bindings belong to the bound vertex array, so the default
        // one is selected to keep the direct loop from altering another.
        gl.BindVertexArray(0);
        for (int i = 0; i < kDraws; ++i)
        {
            // Program, buffers and pointers are set again on every pass although they do not
            // change, so each direct draw pays for its full setup.
            gl.UseProgram(GLuint(program));
            if (mvp >= 0)
                gl.UniformMatrix4fv(mvp, 1, GL_FALSE, identity.m_Data);
            gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            gl.EnableVertexAttribArray(0);
            gl.EnableVertexAttribArray(1);
            gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
            // Normalized bytes reach the shader as 0 to 1, so 200 becomes about 0.78.
            gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                                   reinterpret_cast<void*>(12));
            gl.DrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        }
        gl.Finish();
        const auto end = std::chrono::steady_clock::now();
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        directSeconds += std::chrono::duration<double>(end - middle).count();
        device->ResetFrameStats();
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.DeleteBuffers(2, buffers);
    // The direct calls changed GL state without the device knowing, so its record is invalidated
    // before it is used again. The VBO is then deleted while the device still exists, as the
    // holder deletes that on return.
    device->InvalidateState();
    device->DeleteVBO(vbo);
    const double iterations = double(state.iterations());
    // A frame is 1000 draws, so the milliseconds per frame also read as microseconds per draw.
    state.counters["engine_ms_per_frame"] = engineSeconds * 1000.0 / iterations;
    state.counters["direct_ms_per_frame"] = directSeconds * 1000.0 / iterations;
    state.counters["engine_to_direct"] = directSeconds > 0.0 ? engineSeconds / directSeconds : 0.0;
}

// Submits the same small mesh 500 times with different placements, all within one batch per
// iteration. The argument is the API level.
void BM_DynamicBatching500Meshes(benchmark::State& state)
{
    BenchGLESDevice holder(state, int(state.range(0)), 64, 64);
    GfxDevice* device = holder.Get();
    if (device == nullptr)
        return;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    MakeCube(vertices, indices);
    const VertexBufferData data = MeshData(vertices);
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const int kMeshes = 500;
    std::vector<Matrix4x4f> placements(kMeshes);
    for (int i = 0; i < kMeshes; ++i)
    {
        placements[i].SetIdentity();
        // Elements 12 and 13 hold the x and y translation. The meshes form a grid of 20 columns
        // and 25 rows: mesh 45 is column 5, row 2, at (-0.5, -0.84).
        placements[i].m_Data[12] = float(i % 20) * 0.1f - 1.0f;
        placements[i].m_Data[13] = float(i / 20) * 0.08f - 1.0f;
    }
    for (auto _ : state)
    {
        // 500 x 24 vertices stay below the 16-bit index range.
        device->BeginDynamicBatching(channels, mask, kMeshes * 24, kMeshes * 36, kPrimitiveTriangles);
        // The meshes fill exactly what the batch was opened for: 12000 vertices and 18000 indices.
        // A higher mesh count must be raised in both places, which sharing kMeshes does.
        for (int i = 0; i < kMeshes; ++i)
            device->DynamicBatchMesh(placements[i].m_Data, data, 0, 24, {indices.data(), int(indices.size())},
                                     0, uint32_t(indices.size()));
        device->EndDynamicBatching(0);
        device->ResetFrameStats();
    }
    // This wait comes after the timed loop, so no iteration includes it.
    GetGLDispatch().Finish();
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(state.iterations()) * kMeshes * 24, benchmark::Counter::kIsRate);
}

// Runs purely on the CPU and needs no device. Both kernels get the same input and overwrite the
// same output, the vector one first.
void BM_CPUSkinning4BonesVectorAgainstScalar(benchmark::State& state)
{
    const int kVertices = 10000;
    const int kBones = 32;
    // Six floats per vertex, a position and a normal, make 60000 in all.
    std::vector<float> in(size_t(kVertices) * 6);
    std::vector<float> out(in.size());
    std::vector<BoneInfluence> influences(kVertices);
    std::vector<Matrix4x4f> bones(kBones);
    for (int b = 0; b < kBones; ++b)
    {
        bones[b].SetIdentity();
        // Bone b moves points by b along x, so the bones differ and the blend is real work.
        bones[b].m_Data[12] = float(b);
    }
    for (int v = 0; v < kVertices; ++v)
    {
        for (int c = 0; c < 6; ++c)
            in[size_t(v) * 6 + c] = float((v + c) % 7) * 0.25f;
        for (int w = 0; w < 4; ++w)
        {
            // The four weights sum to 1, and steps of 7 modulo 32 give four different bones.
            // Vertex 30 uses bones 30, 5, 12 and 19.
            influences[v].weight[w] = 0.25f;
            influences[v].boneIndex[w] = (v + w * 7) % kBones;
        }
    }
    const float* begin = in.data();
    // One past the last float; the input is passed as a range, so its length must match the
    // influences, one per six floats.
    const float* end = in.data() + in.size();
    double vectorSeconds = 0.0, scalarSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        SkinPositionsNormals4BonesNEON(bones.data(), begin, end, influences.data(), out.data());
        // Keeps the compiler from dropping the writes, since nothing reads the output.
        benchmark::DoNotOptimize(out.data());
        const auto middle = std::chrono::steady_clock::now();
        SkinPositionsNormals4BonesVFP(bones.data(), begin, end, influences.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        const auto stop = std::chrono::steady_clock::now();
        vectorSeconds += std::chrono::duration<double>(middle - start).count();
        scalarSeconds += std::chrono::duration<double>(stop - middle).count();
    }
    const double iterations = double(state.iterations());
    state.counters["vector_us"] = vectorSeconds * 1e6 / iterations;
    state.counters["scalar_us"] = scalarSeconds * 1e6 / iterations;
    // Below 1 means the vector kernel was faster.
    state.counters["vector_to_scalar"] = scalarSeconds > 0.0 ? vectorSeconds / scalarSeconds : 0.0;
}
} // namespace

// Each device benchmark runs twice, at API levels 2 and 3.
BENCHMARK(BM_DrawVBOAgainstDirectGL)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicBatching500Meshes)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CPUSkinning4BonesVectorAgainstScalar)->Unit(benchmark::kMicrosecond);
