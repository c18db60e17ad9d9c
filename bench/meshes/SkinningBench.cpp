// Skinning 10 000 vertices (position, normal, tangent) with 4 bones per vertex and 2 active blend
// shapes through the skinned mesh renderer (matrices from the bones, the weights, the blend shapes
// and the vector kernel, as one frame's job runs it) against the bare vector kernel over the same
// vertices and matrices, both timed in the same iteration ("ratio" = engine / bare).
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/core/kernels/SkinningKernels.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshSkinning.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/support/BenchClassTable.h"

namespace
{
// Compares two ways of skinning one generated mesh within each iteration: the renderer's prepare,
// deform and release sequence, then a direct call of the vector kernel. MakeMesh builds the mesh
// with its blend shapes and bone weights, and the benchmark function hangs eight bones under the
// renderer's object. The bare side reads the mesh's own vertex stream and influences, with
// matrices taken from the same bones before the loop. Bones and mesh therefore have to stay
// unchanged while the loop runs, or the two sides would no longer work on the same input.
typedef std::chrono::steady_clock Clock;
const uint32_t kVertices = 10000;
const int kBones = 8;

void InitializeClasses()
{
    // Registration happens once per process, on the first call, even if the benchmark function is
    // entered again; the bench class table is started after the three groups of classes are
    // registered.
    static const bool s_Done = []
    {
        RegisterMeshClasses();
        RegisterTextureClasses();
        RegisterShaderClasses();
        StartBenchClassTable();
        return true;
    }();
    (void)s_Done;
}

// Returns a mesh the caller has to delete. The two blend shapes are written straight into the
// mesh's blend shape data, while the vertex channels, triangles, weights and bind poses go through
// setters.
Mesh* MakeMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    for (int c = 0; c < 2; ++c)
    {
        MeshBlendShapeChannel channel;
        channel.name = c == 0 ? "a" : "b";
        // Each channel has a single frame, so the channel number is also the index of its shape
        // and of its full weight.
        channel.frameIndex = c;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        MeshBlendShape shape;
        // Read before this shape's deltas are appended, so it points at the first of them: 0 for
        // the first shape and 5000 for the second.
        shape.firstVertex = uint32_t(shapes.vertices.Size());
        shape.vertexCount = kVertices / 2;
        shape.hasNormals = shape.hasTangents = true;
        shapes.shapes.PushBack(shape);
        // The weights set on the renderer later, 50 and 75, both lie between zero and this full
        // weight, so neither shape is idle or at its end.
        shapes.fullWeights.PushBack(100.0F);
        for (uint32_t v = 0; v < kVertices / 2; ++v)
        {
            BlendShapeVertex delta;
            delta.vertex = Vector3f(0.01F, 0.02F, 0.0F);
            delta.normal = Vector3f(0.0F, 0.01F, 0.0F);
            delta.tangent = Vector3f(0.01F, 0.0F, 0.0F);
            // The first shape moves the even vertices and the second the odd ones, so each vertex
            // gets exactly one delta. The highest index is 4999 * 2 + 1 = 9999, the last vertex.
            delta.index = v * 2 + uint32_t(c);
            shapes.vertices.PushBack(delta);
        }
    }
    std::vector<Vector3f> positions(kVertices), normals(kVertices);
    std::vector<Vector4f> tangents(kVertices);
    std::vector<BoneInfluence> skin(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i)
    {
        const float a = float(i) * 0.01F;
        positions[i] = Vector3f(std::cos(a), float(i) * 0.001F, std::sin(a));
        normals[i] = Vector3f(std::cos(a), 0.0F, std::sin(a));
        // The tangent is the circle's direction at the same angle, so it is perpendicular to the
        // normal and has unit length.
        tangents[i] = Vector4f(-std::sin(a), 0.0F, std::cos(a), 1.0F);
        // The weights add up to 1 and the offsets 0, 1, 3 and 5 stay distinct modulo 8, so a
        // vertex has four different bones: vertex 7 uses 7, 0, 2 and 4.
        skin[i] = {{0.4F, 0.3F, 0.2F, 0.1F},
                   {int(i % kBones), int((i + 1) % kBones), int((i + 3) % kBones), int((i + 5) % kBones)}};
    }
    mesh->SetVertices(positions.data(), kVertices);
    mesh->SetNormals(normals.data(), kVertices);
    mesh->SetTangents(tangents.data(), kVertices);
    std::vector<uint32_t> triangles;
    // The bound stops before an incomplete triple: 10000 vertices give 3333 triangles, and vertex
    // 9999 belongs to none.
    for (uint32_t i = 0; i + 2 < kVertices; i += 3)
        triangles.insert(triangles.end(), {i, i + 1, i + 2});
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    mesh->SetBoneWeights(skin.data(), kVertices);
    std::vector<Matrix4x4f> bindposes(kBones);
    // With identity bind poses a bone's local-to-world matrix needs no further factor, which lets
    // the bare side use those matrices directly.
    for (Matrix4x4f& pose : bindposes)
        pose.SetIdentity();
    mesh->SetBindposes(bindposes.data(), kBones);
    return mesh;
}

void BM_SkinTenThousandVertices(benchmark::State& state)
{
    InitializeClasses();
    Mesh* mesh = MakeMesh();
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Skinned", "SkinnedMeshRenderer", nullptr);
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDSkinnedMeshRenderer));
    Transform* root = static_cast<Transform*>(gameObject->FindComponentOfClass(kClassIDTransform));
    std::vector<PPtr<Transform>> bones;
    std::vector<Velto::GameObject*> boneObjects;
    for (int b = 0; b < kBones; ++b)
    {
        Velto::GameObject* bone = CreateGameObjectWithComponents("Bone", "Transform", nullptr);
        boneObjects.push_back(bone);
        Transform* transform = static_cast<Transform*>(bone->FindComponentOfClass(kClassIDTransform));
        transform->SetParent(root);
        transform->SetLocalPosition(Vector3f(0.1F * float(b), 0.0F, 0.0F));
        // The order matters: the influences name bones by their position in this list.
        bones.push_back(PPtr<Transform>(transform));
    }
    renderer->SetBones(bones);
    renderer->SetMesh(mesh);
    renderer->SetQuality(4);
    renderer->SetBlendShapeWeight(0, 50.0F);
    renderer->SetBlendShapeWeight(1, 75.0F);

    // The bare kernel's data: the same vertices and the same skin matrices.
    const VertexData& vertexData = mesh->GetVertexData();
    // The kernel reads stream 0 as interleaved position, normal and tangent, 3 + 3 + 4 floats or
    // 40 bytes per vertex. That is the stride behind the end pointer passed below and the 10
    // floats per vertex in the output.
    const uint8_t* source = vertexData.GetDataPtr() + vertexData.GetStream(0).offset;
    std::vector<Matrix4x4f> matrices(kBones);
    for (int b = 0; b < kBones; ++b)
        matrices[size_t(b)] = static_cast<Transform*>(bones[size_t(b)])->GetLocalToWorldMatrix();
    std::vector<float> bareOut(size_t(kVertices) * 10);
    const BoneInfluence* influences = mesh->GetSkin().Data();

    Clock::duration engine{}, bare{};
    for (auto _ : state)
    {
        // Three clock readings split the iteration. The middle one ends the engine's span and
        // starts the bare one, so preparing and releasing the skin count towards the engine.
        const Clock::time_point start = Clock::now();
        PreparedSkin skin;
        if (!renderer->PrepareSkin(mesh->GetChannelMask(), kSkinNoVertexBuffer | kSkinIntoCPUBuffer, skin))
        {
            // SkipWithError does not leave the loop by itself, hence the break; the objects are
            // still destroyed below.
            state.SkipWithError("the skin could not be prepared");
            break;
        }
        DeformSkinnedMeshJob(&skin.info);
        // The release comes after the job that uses the info; the skinned vertices are then read
        // from the renderer's own buffer.
        ReleaseSkinMeshInfo(skin.info);
        benchmark::DoNotOptimize(renderer->GetCPUSkinBuffer().Data());
        const Clock::time_point middle = Clock::now();
        SkinPositionsNormalsTangents4BonesNEON(matrices.data(), source, source + size_t(kVertices) * 40,
                                               influences, bareOut.data());
        benchmark::DoNotOptimize(bareOut.data());
        engine += middle - start;
        bare += Clock::now() - middle;
    }
    const double engineSeconds = std::chrono::duration<double>(engine).count();
    const double bareSeconds = std::chrono::duration<double>(bare).count();
    // At least 1, so that a run without a finished iteration does not divide by zero.
    const double n = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["engine_us"] = engineSeconds * 1e6 / n;
    state.counters["bare_us"] = bareSeconds * 1e6 / n;
    state.counters["ratio"] = bareSeconds > 0.0 ? engineSeconds / bareSeconds : 0.0;
    // The renderer's object goes first, while the mesh it was given still exists.
    DestroyObjectChecked(gameObject);
    DeleteObject(mesh);
}
BENCHMARK(BM_SkinTenThousandVertices)->Unit(benchmark::kMicrosecond);
} // namespace
