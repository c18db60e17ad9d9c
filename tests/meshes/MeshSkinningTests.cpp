// CPU deformation: blend-shape frames and their interpolation, the threshold, the layout without
// normals, the generic kernels against the vector kernels, and the channel lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/core/kernels/SkinningKernels.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/SkinMeshInfo.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshSkinning.h"

namespace
{
// One channel over frames with the given full weights; frame f moves vertex 0 by (f + 1) on x.
BlendShapeData FramesChannel(const std::vector<float>& fullWeights)
{
    BlendShapeData data;
    MeshBlendShapeChannel channel;
    channel.name = "smile";
    // The channel names a run of frames, starting at frameIndex, that indexes shapes and
    // fullWeights alike. Both arrays must therefore get one entry per frame, in the same order.
    channel.frameIndex = 0;
    channel.frameCount = int32_t(fullWeights.size());
    data.channels.push_back(channel);
    for (size_t f = 0; f < fullWeights.size(); ++f)
    {
        BlendShapeVertex delta;
        delta.vertex = Vector3f(float(f + 1), 0.0F, 0.0F);
        delta.normal = Vector3f(0.0F, 0.0F, 0.0F);
        delta.tangent = Vector3f(0.0F, 0.0F, 0.0F);
        delta.index = 0;
        data.vertices.PushBack(delta);
        MeshBlendShape shape;
        // Each frame owns one delta, so its range starts at its own number. With full weights {50,
        // 100}, frame 0 covers delta 0 (x = 1) and frame 1 covers delta 1 (x = 2).
        shape.firstVertex = uint32_t(f);
        shape.vertexCount = 1;
        data.shapes.PushBack(shape);
        data.fullWeights.PushBack(fullWeights[f]);
    }
    return data;
}

SkinMeshInfo ShapeInfo(const float* in, float* out, int stride, const BlendShapeData& data,
                       const float* weight)
{
    // Zeroed first, so that bones, normals and tangents are off and only the blend shapes act. The
    // struct keeps bare pointers: buffers, shape data and weight must outlive it.
    SkinMeshInfo info = {};
    info.inVertices = in;
    info.outVertices = out;
    // Strides are in bytes; a vertex of three floats takes 12.
    info.inStride = info.outStride = stride;
    info.vertexCount = 1;
    info.blendWeights = weight;
    info.blendShapeCount = 1;
    info.blendShapes = &data;
    return info;
}

// Between two frames the weight is placed linearly between their full weights: 75 between 50 and
// 100 is (75 - 50) / 50 = 0.5, giving 0.5 * 1 + 0.5 * 2 = 1.5. Below the first frame only that
// frame counts, scaled by weight / full weight: 25 / 50 = 0.5.
TEST(MeshSkinning, BlendFramesInterpolateBetweenTheirFullWeights)
{
    const struct
    {
        std::vector<float> fullWeights;
        float weight;
        float x; // frame 0 moves by 1, frame 1 by 2
    } cases[] = {
        {{100.0F}, 50.0F, 0.5F},          // one frame at half
        {{100.0F}, 150.0F, 1.0F},         // clamped to the full frame
        {{50.0F, 100.0F}, 75.0F, 1.5F},   // 0.5 of each
        {{50.0F, 100.0F}, 25.0F, 0.5F},   // below the first: the first at 0.5
        {{50.0F, 100.0F}, 100.0F, 2.0F},  // the second fully
        {{50.0F, 100.0F}, 0.0001F, 0.0F}, // at the threshold: nothing
        {{50.0F, 100.0F}, 300.0F, 2.0F},  // past the last frame: the last fully
    };
    for (const auto& c : cases)
    {
        const BlendShapeData data = FramesChannel(c.fullWeights);
        const float in[3] = {0.0F, 0.0F, 0.0F};
        // Starting from -9 shows that the position is written even when no shape applies; the
        // threshold case expects 0, not the old content.
        float out[3] = {-9.0F, -9.0F, -9.0F};
        SkinMeshInfo info = ShapeInfo(in, out, 12, data, &c.weight);
        EXPECT_EQ(1, DeformSkinnedMesh(info));
        EXPECT_FLOAT_EQ(c.x, out[0]) << c.weight << " over " << c.fullWeights.size() << " frames";
        EXPECT_EQ(0.0F, out[1]);
    }
}

TEST(MeshSkinning, ShapeVerticesOutsideTheMeshAreNotWritten)
{
    BlendShapeData data = FramesChannel({100.0F});
    data.vertices[0].index = 5; // the mesh has one vertex
    const float weight = 100.0F;
    const float in[3] = {1.0F, 2.0F, 3.0F};
    // The output has room for a second vertex that the mesh does not have. Its 7s must survive.
    float out[6] = {0, 0, 0, 7.0F, 7.0F, 7.0F};
    SkinMeshInfo info = ShapeInfo(in, out, 12, data, &weight);
    DeformSkinnedMesh(info);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 7, 7, 7}), std::vector<float>(out, out + 6));
    // A channel whose frames run past the shapes is skipped.
    BlendShapeData frames = FramesChannel({100.0F});
    // Three frames are claimed but only one shape and one full weight exist. The whole channel is
    // dropped, including its valid first frame, so x stays 1 instead of becoming 2.
    frames.channels[0].frameCount = 3;
    SkinMeshInfo info2 = ShapeInfo(in, out, 12, frames, &weight);
    DeformSkinnedMesh(info2);
    EXPECT_EQ(1.0F, out[0]);
}

TEST(MeshSkinning, TangentsWithoutNormalsWritePositionsOnly)
{
    // Vertex: position (3), tangent (4); one bone moving up by 1.
    const float in[7] = {1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 1.0F};
    // The 5s mark the tangent in the output. They must stay, which also shows that the source
    // tangent (0, 1, 0, 1) is not copied across.
    float out[7] = {0, 0, 0, 5.0F, 5.0F, 5.0F, 5.0F};
    Matrix4x4f pose;
    pose.SetIdentity();
    // The matrix is stored by columns: element 13 is the y translation and element 0 the x scale.
    // Position (1, 0, 0) becomes (2, 1, 0).
    pose.m_Data[13] = 1.0F;
    pose.m_Data[0] = 2.0F; // x doubled: a tangent written would change
    const int32_t bones[1] = {0};
    SkinMeshInfo info = {};
    info.inVertices = in;
    info.outVertices = out;
    info.inStride = info.outStride = 28;
    info.vertexCount = 1;
    info.bonesPerVertex = 1;
    info.compactSkin = bones;
    info.cachedPose = &pose;
    info.boneCount = 1;
    // skinNormals stays false from the zeroed struct. Tangents asked for without normals is the
    // combination under test.
    info.skinTangents = true;
    info.tangentOffset = 12;
    EXPECT_EQ(1, DeformSkinnedMesh(info));
    EXPECT_EQ((std::vector<float>{2, 1, 0, 5, 5, 5, 5}), std::vector<float>(out, out + 7));
}

// The order shows in the result: adding the shape after the bone would give 1 * 3 + 1 = 4 instead
// of 6.
TEST(MeshSkinning, BlendShapesAreAddedBeforeTheBones)
{
    BlendShapeData data = FramesChannel({100.0F});
    const float weight = 100.0F;
    const float in[3] = {1.0F, 0.0F, 0.0F};
    float out[3] = {};
    Matrix4x4f pose;
    pose.SetIdentity();
    pose.m_Data[0] = 3.0F;
    const int32_t bones[1] = {0};
    SkinMeshInfo info = ShapeInfo(in, out, 12, data, &weight);
    info.bonesPerVertex = 1;
    info.compactSkin = bones;
    info.cachedPose = &pose;
    info.boneCount = 1;
    DeformSkinnedMesh(info);
    EXPECT_FLOAT_EQ(6.0F, out[0]) << "(1 + 1) * 3";
}

// The generic kernels on the packed layouts give what the vector kernels give.
TEST(MeshSkinning, GenericKernelsMatchTheVectorKernels)
{
    const int vertices = 5;
    // Ten floats per vertex suit the largest layout. The smaller ones read the start of the same
    // array with a tighter stride, 15 or 30 of the 50 floats.
    std::vector<float> in(size_t(vertices) * 10);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(int(i * 7 % 11) - 5) * 0.25F;
    // Bone 0 is the identity; the others add an x scale, a shear of y into x and a move along x
    // and z. Bone 2 scales x by 2, shears by 0.5 and moves by (2, 0, -2), so a mixed-up bone or
    // matrix element changes the result.
    Matrix4x4f poses[3];
    for (int b = 0; b < 3; ++b)
    {
        poses[b].SetIdentity();
        poses[b].m_Data[0] = 1.0F + 0.5F * b;
        poses[b].m_Data[4] = 0.25F * b;
        poses[b].m_Data[12] = float(b);
        poses[b].m_Data[14] = -float(b);
    }
    std::vector<BoneInfluence> four(vertices);
    std::vector<BoneInfluence2> two(vertices);
    std::vector<int32_t> one(vertices);
    for (int v = 0; v < vertices; ++v)
    {
        // Weights add up to 1 and the bones rotate with the vertex: vertex 1 uses 1, 2, 0 and
        // again 0. The repeated bone must simply add its share.
        four[size_t(v)] = {{0.5F, 0.25F, 0.125F, 0.125F}, {v % 3, (v + 1) % 3, (v + 2) % 3, 0}};
        two[size_t(v)] = {{0.75F, 0.25F}, {v % 3, (v + 2) % 3}};
        one[size_t(v)] = v % 3;
    }
    // compactSkin is untyped and bonesPerVertex decides how it is read: plain bone indices for 1,
    // BoneInfluence2 for 2, BoneInfluence for 4. The two arrays must keep the same order.
    const void* influences[3] = {one.data(), two.data(), four.data()};
    const int bonesPerVertex[3] = {1, 2, 4};
    for (int b = 0; b < 3; ++b)
    {
        for (int layout = 0; layout < 3; ++layout)
        {
            // Position takes 3 floats, the normal 3 more and the tangent 4 more, which gives
            // strides of 12, 24 and 40 bytes.
            const int floats = layout == 0 ? 3 : layout == 1 ? 6 : 10;
            SkinMeshInfo info = {};
            info.inVertices = in.data();
            info.inStride = info.outStride = floats * 4;
            info.vertexCount = vertices;
            info.bonesPerVertex = bonesPerVertex[b];
            info.compactSkin = influences[b];
            info.cachedPose = poses;
            info.boneCount = 3;
            info.skinNormals = layout >= 1;
            info.skinTangents = layout == 2;
            // The offsets are set for every layout, but the flags above decide whether they are
            // used.
            info.normalOffset = 12;
            info.tangentOffset = 24;
            std::vector<float> vectorOut(size_t(vertices) * floats, 0.0F);
            std::vector<float> genericOut(size_t(vertices) * floats, 0.0F);
            info.outVertices = vectorOut.data();
            DeformSkinnedMesh(info);
            typedef void (*Generic)(const SkinMeshInfo&, const uint8_t*, uint8_t*);
            // Rows follow the bone count and columns the layout, matching the indices of the two
            // loops.
            const Generic generic[3][3] = {
                {&SkinVertices1Position, &SkinVertices1PositionNormal, &SkinVertices1PositionNormalTangent},
                {&SkinVertices2Position, &SkinVertices2PositionNormal, &SkinVertices2PositionNormalTangent},
                {&SkinVertices4Position, &SkinVertices4PositionNormal, &SkinVertices4PositionNormalTangent},
            };
            // The generic kernels take input and output as arguments, so info may still point at
            // vectorOut without the first result being overwritten.
            generic[b][layout](info, reinterpret_cast<const uint8_t*>(in.data()),
                               reinterpret_cast<uint8_t*>(genericOut.data()));
            for (size_t i = 0; i < vectorOut.size(); ++i)
                EXPECT_NEAR(vectorOut[i], genericOut[i], 1e-5F)
                    << bonesPerVertex[b] << " bones, layout " << layout;
        }
    }
}

TEST(MeshSkinning, ChannelLookups)
{
    BlendShapeData data;
    for (const char* name : {"blink", "smile", "blink"})
    {
        MeshBlendShapeChannel channel;
        channel.name = name;
        // The hash only has to tell the two names apart: "blink" gives 5 * 10 + 98 = 148 and
        // "smile" 50 + 115 = 165. FindChannelByHash compares the stored number, and 12345 matches
        // none.
        channel.nameHash = uint32_t(std::strlen(name)) * 10u + uint32_t(name[0]);
        data.channels.push_back(channel);
    }
    EXPECT_EQ(0, data.FindChannel("blink")) << "the first of two";
    EXPECT_EQ(1, data.FindChannel("smile"));
    // Names are matched with case, and a miss is reported as -1.
    EXPECT_EQ(-1, data.FindChannel("Smile"));
    EXPECT_EQ(1, data.FindChannelByHash(data.channels[1].nameHash));
    EXPECT_EQ(-1, data.FindChannelByHash(12345u));
    EXPECT_EQ("smile", data.GetChannelName(1));
    // Index 3 is one past the last channel. An index outside the list, negative ones included,
    // yields an empty name.
    EXPECT_EQ("", data.GetChannelName(3));
    EXPECT_EQ("", data.GetChannelName(-1));
}
} // namespace
