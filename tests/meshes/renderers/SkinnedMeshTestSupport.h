/*
 * Builds a small mesh from a set of options, then a game object whose renderer draws that mesh
 * with two bones below it. The two steps must agree: the bind poses written into the mesh are the
 * inverse of the positions the rig gives its bones, so a fresh rig leaves the vertices where they
 * were. Both builders append what they create to a list of the caller's, which has to destroy it.
 */
#pragma once
// Skinned meshes and renderers for the skinned-mesh tests: a strip of quads with two bones (the
// upper vertices follow bone 1), optional normals and tangents, and blend-shape channels.
#include <string>
#include <vector>

#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "tests/meshes/renderers/RendererTestSupport.h"

namespace renderer_test
{
// With skin off and no channels the mesh has nothing to deform, which the renderer reports as an
// error when drawn.
struct SkinnedMeshOptions
{
    bool skin = true;
    bool normals = false;
    bool tangents = false;
    std::vector<std::string> channels; // one frame each, full weight 100, moving every vertex +x
};

inline Mesh* MakeSkinnedMesh(std::vector<Mesh*>& owned, const SkinnedMeshOptions& options)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    owned.push_back(mesh);
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0),    Vector3f(1, 1, 0),
                                             Vector3f(0, 1, 0), Vector3f(0.5F, 2, 0), Vector3f(1, 2, 0.5F)};
    const uint32_t count = uint32_t(positions.size());
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    for (size_t c = 0; c < options.channels.size(); ++c)
    {
        MeshBlendShapeChannel channel;
        channel.name = options.channels[c];
        channel.frameIndex = int32_t(c);
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        MeshBlendShape shape;
        // Read before this channel's vertices are appended, so it is where they start: 0 for
        // channel 0, 6 for channel 1.
        shape.firstVertex = uint32_t(shapes.vertices.Size());
        shape.vertexCount = count;
        shape.hasNormals = true;
        shapes.shapes.PushBack(shape);
        shapes.fullWeights.PushBack(100.0F);
        for (uint32_t v = 0; v < count; ++v)
        {
            BlendShapeVertex delta;
            // Each channel moves one unit further than the last, channel 0 by 1 and channel 1 by
            // 2, so their effects differ.
            delta.vertex = Vector3f(1.0F + float(c), 0.0F, 0.0F);
            delta.normal = Vector3f(0.0F, 0.5F, 0.0F);
            delta.tangent = Vector3f(0.0F, 0.0F, 0.0F);
            delta.index = v;
            shapes.vertices.PushBack(delta);
        }
    }
    mesh->SetVertices(positions.data(), count);
    if (options.normals)
    {
        std::vector<Vector3f> normals(count, Vector3f(0.0F, 0.0F, 1.0F));
        mesh->SetNormals(normals.data(), count);
    }
    if (options.tangents)
    {
        std::vector<Vector4f> tangents(count, Vector4f(1.0F, 0.0F, 0.0F, -1.0F));
        mesh->SetTangents(tangents.data(), count);
    }
    const std::vector<uint32_t> triangles = {0, 1, 2, 0, 2, 3, 3, 2, 4, 2, 5, 4};
    // EXPECT, since ASSERT can only be used in a function returning void.
    EXPECT_TRUE(mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0));
    if (options.skin)
    {
        std::vector<BoneInfluence> skin(count);
        for (uint32_t v = 0; v < count; ++v)
        {
            // Height sets the share of bone 1: y = 0 gives none, 1 gives half, 2 gives all, and
            // the two weights add up to 1.
            const float up = positions[v].y / 2.0F;
            skin[v] = {{1.0F - up, up, 0.0F, 0.0F}, {0, 1, 0, 0}};
        }
        EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), count));
        Matrix4x4f bindposes[2];
        bindposes[0].SetIdentity();
        bindposes[1].SetIdentity();
        // Element 13 is the y translation. A vertex at y = 2 becomes 1 relative to bone 1, and the
        // bone's own +1 puts it back at 2.
        bindposes[1].m_Data[13] = -1.0F; // bone 1 sits at y = 1
        mesh->SetBindposes(bindposes, 2);
    }
    else
        mesh->ResizeVertices(count, mesh->GetChannelMask());
    return mesh;
}

// A skinned renderer with two bone game objects (bone 1 at y = 1) below its own.
struct SkinnedRig
{
    // Plain pointers to components of game objects in the caller's list, valid only until those
    // are destroyed.
    SkinnedMeshRenderer* renderer = nullptr;
    Transform* bones[2] = {nullptr, nullptr};
};

inline SkinnedRig MakeSkinnedRig(std::vector<Velto::GameObject*>& owned, Mesh* mesh)
{
    SkinnedRig rig;
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Skinned", "SkinnedMeshRenderer", nullptr);
    owned.push_back(gameObject);
    rig.renderer =
        static_cast<SkinnedMeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDSkinnedMeshRenderer));
    Transform* root = static_cast<Transform*>(gameObject->FindComponentOfClass(kClassIDTransform));
    std::vector<PPtr<Transform>> bones;
    for (int b = 0; b < 2; ++b)
    {
        Velto::GameObject* bone =
            CreateGameObjectWithComponents(b == 0 ? "Bone0" : "Bone1", "Transform", nullptr);
        owned.push_back(bone);
        rig.bones[b] = static_cast<Transform*>(bone->FindComponentOfClass(kClassIDTransform));
        rig.bones[b]->SetParent(root);
        // Set after the parent, so that the offset is measured from the root.
        rig.bones[b]->SetLocalPosition(Vector3f(0.0F, float(b), 0.0F));
        bones.push_back(PPtr<Transform>(rig.bones[b]));
    }
    // The order matters: the bone indices and bind poses of the mesh refer to positions in this
    // list.
    rig.renderer->SetBones(bones);
    rig.renderer->SetMesh(mesh);
    rig.renderer->SetMaterialCount(1);
    return rig;
}
} // namespace renderer_test
