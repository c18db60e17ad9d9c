// Mesh combining: the checks that leave the target untouched, invalid submeshes, offsets of
// repeated instances, mirrored instances, second UVs from a lightmap scale-offset, the defaults
// of missing channels, zero normals under non-uniform scale and the vertex limit.
#include <cmath>

#include "Runtime/meshes/MeshCombiner.h"
#include "tests/meshes/MeshTestSupport.h"

namespace
{
// The helpers build small quads with known index lists, so that the combined lists can be worked
// out by hand from the order of the instances.
class MeshCombinerTest : public MeshTest
{
protected:
    // A quad of two triangles; the second submesh, when asked for, holds the second triangle.
    Mesh* NewQuad(const char* name, int submeshes = 1)
    {
        Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2, 0, 2, 3});
        mesh->SetName(name);
        if (submeshes == 2)
        {
            // The count is raised first so that submesh 1 exists when it is filled. Submesh 0 is
            // then rewritten, because it held all six indices.
            mesh->SetSubMeshCount(2);
            const uint32_t first[3] = {0, 1, 2}, second[3] = {0, 2, 3};
            mesh->SetTriangles(first, 3, 0);
            mesh->SetTriangles(second, 3, 1);
        }
        return mesh;
    }
    static CombineInstance Instance(Mesh* mesh, int submesh = 0)
    {
        // The transform and lightmap values keep their defaults, and a default transform does not
        // mirror: the index lists of such instances come out in source order.
        CombineInstance instance;
        instance.mesh = mesh;
        instance.subMeshIndex = submesh;
        return instance;
    }
    static std::vector<uint32_t> Triangles(const Mesh& mesh, uint32_t submesh)
    {
        DynamicArray<uint32_t> triangles;
        mesh.GetTriangles(triangles, submesh);
        return std::vector<uint32_t>(triangles.begin(), triangles.end());
    }
};
} // namespace

TEST_F(MeshCombinerTest, RefusalsLeaveTheTargetAsItWas)
{
    Mesh* source = NewQuad("Source");
    Mesh* target = NewQuad("Target");
    // Each row gives the message, whether the source is readable and whether the target is also
    // the second input. Otherwise the source is passed twice.
    struct Case
    {
        const char* expected;
        bool sourceReadable;
        bool targetIsInput;
    };
    const Case cases[] = {
        {"Cannot combine into a mesh that is also in the CombineInstances input: Target", true, true},
        {"Cannot combine mesh that does not allow access: Source", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Set on every pass, so no row inherits the state left by the one before.
        source->SetIsReadable(c.sourceReadable);
        const CombineInstance instances[2] = {Instance(source), Instance(c.targetIsInput ? target : source)};
        LogCapture log;
        EXPECT_FALSE(CombineMeshes(instances, 2, *target, true, true));
        EXPECT_TRUE(log.Contains(c.expected)) << log.Text();
        // A refusal must come before the target is cleared: the quad still has its four vertices
        // and its own index list.
        EXPECT_EQ(4u, target->GetVertexCount());
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3}), Triangles(*target, 0));
    }
    // The last row left the source unreadable. It is restored here so that the target is the only
    // mesh that can cause the refusal.
    source->SetIsReadable(true);
    target->SetIsReadable(false);
    const CombineInstance one = Instance(source);
    LogCapture log;
    EXPECT_FALSE(CombineMeshes(&one, 1, *target, true, true));
    EXPECT_TRUE(log.Contains("Cannot combine into mesh that does not allow access: Target")) << log.Text();
}

TEST_F(MeshCombinerTest, AnInvalidSubmeshWarnsAndContributesNothing)
{
    Mesh* twoSubmeshes = NewQuad("Pair", 2);
    Mesh* quad = NewQuad("Quad");
    Mesh* target = NewMesh();
    // One good instance, one asking for submesh 5 of a mesh that has two, and one without a mesh.
    const CombineInstance instances[3] = {Instance(quad), Instance(twoSubmeshes, 5), Instance(nullptr)};
    {
        LogCapture log;
        // Bad instances are warned about but do not fail the call. With the fourth argument false,
        // each instance gets an output submesh of its own.
        ASSERT_TRUE(CombineMeshes(instances, 3, *target, false, true));
        EXPECT_TRUE(log.Contains("Submesh index 5 is invalid for mesh Pair.")) << log.Text();
        EXPECT_TRUE(log.Contains("Combine mesh instance 2 is null.")) << log.Text();
    }
    EXPECT_EQ(4u, target->GetVertexCount());
    // The skipped instances still take a slot, with no indices, so output submesh i keeps matching
    // instance i. The check is fatal because the slots are indexed below.
    ASSERT_EQ(3u, target->GetSubMeshCount());
    EXPECT_EQ(6u, target->GetSubMeshFast(0).indexCount);
    EXPECT_EQ(0u, target->GetSubMeshFast(1).indexCount);
    EXPECT_EQ(0u, target->GetSubMeshFast(2).indexCount);
}

TEST_F(MeshCombinerTest, RepeatedInstancesShiftAndMirroredOnesReverse)
{
    Mesh* quad = NewQuad("Quad");
    Mesh* target = NewMesh();
    CombineInstance instances[2] = {Instance(quad), Instance(quad)};
    ASSERT_TRUE(CombineMeshes(instances, 2, *target, true, true));
    EXPECT_EQ(8u, target->GetVertexCount());
    // The second copy starts at vertex 4, so its indices are the source ones plus 4: 0, 1, 2, 0,
    // 2, 3 becomes 4, 5, 6, 4, 6, 7.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), Triangles(*target, 0));

    // A negative determinant reverses the list, with or without transformed vertices.
    instances[1].transform.SetScale(Vector3f(-1.0F, 1.0F, 1.0F));
    for (bool useMatrices : {true, false})
    {
        SCOPED_TRACE(useMatrices);
        ASSERT_TRUE(CombineMeshes(instances, 2, *target, true, useMatrices));
        // The mirrored half is its whole list read backwards: 4, 5, 6, 4, 6, 7 gives 7, 6, 4, 6,
        // 5, 4. That flips the winding of both triangles and also swaps their order. The first
        // instance is unaffected.
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 7, 6, 4, 6, 5, 4}), Triangles(*target, 0));
    }
    Vector3f positions[8];
    target->GetVertices(positions);
    // The loop ended with matrices off, so vertex 5 (4 + 1) keeps its source x of 1. With the
    // mirror applied it would be -1, so the order of the two passes matters here.
    EXPECT_EQ(1.0F, positions[5].x);
}

TEST_F(MeshCombinerTest, LightmapScaleOffsetMakesSecondUVsFromTheFirst)
{
    Mesh* quad = NewQuad("Quad");
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0.25F, 0.5F)};
    quad->SetUV(0, uv, 4);
    Mesh* target = NewMesh();
    CombineInstance instance = Instance(quad);
    // The first two values multiply and the last two are added. For the last vertex, (0.25, 0.5)
    // becomes (2 * 0.25 + 0.5, 2 * 0.5 + 0.5) = (1, 1.5).
    const float scaleOffset[4] = {2.0F, 2.0F, 0.5F, 0.5F};
    std::copy(scaleOffset, scaleOffset + 4, instance.lightmapTilingOffset);
    ASSERT_TRUE(CombineMeshes(&instance, 1, *target, true, true));
    // The source has no second UV set, so this channel can only have been made from the first. The
    // check is fatal because the values are read next.
    ASSERT_TRUE(target->GetVertexData().HasChannel(kShaderChannelTexCoord1));
    Vector2f second[4];
    target->GetUV(1, second);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(2.0F * uv[i].x + 0.5F, second[i].x);
        EXPECT_EQ(2.0F * uv[i].y + 0.5F, second[i].y);
    }
}

TEST_F(MeshCombinerTest, MissingChannelsTakeDefaultsAndZeroNormalsStayZero)
{
    Mesh* withNormals = NewQuad("Lit");
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    withNormals->SetNormals(normals, 4);
    const ColorRGBAByte red[4] = {ColorRGBAByte(255, 0, 0), ColorRGBAByte(255, 0, 0),
                                  ColorRGBAByte(255, 0, 0), ColorRGBAByte(255, 0, 0)};
    withNormals->SetColors32(red, 4);
    Mesh* bare = NewQuad("Bare");
    Mesh* target = NewMesh();
    CombineInstance instances[2] = {Instance(withNormals), Instance(bare)};
    // Non-uniform scale renormalises the normals; a zero normal has no direction to keep.
    instances[0].transform.SetScale(Vector3f(1.0F, 3.0F, 2.0F));
    ASSERT_TRUE(CombineMeshes(instances, 2, *target, true, true));
    Vector3f out[8];
    target->GetNormals(out);
    // The z scale of 2 changes the length of this normal, and renormalising brings it back to 1,
    // up to rounding.
    EXPECT_FLOAT_EQ(1.0F, out[0].z);
    // Dividing by a length of zero would give NaN here instead of a zero vector.
    EXPECT_EQ(Vector3f(0, 0, 0), out[1]);
    EXPECT_FALSE(std::isnan(out[1].x));
    // Vertices 4 to 7 come from the bare quad. One source with normals is enough to give the
    // result that channel, and the vertices that have none get (0, 1, 0).
    EXPECT_EQ(Vector3f(0, 1, 0), out[5]);
    ColorRGBAByte colors[8];
    target->GetColors32(colors);
    EXPECT_EQ(ColorRGBAByte(255, 0, 0), colors[0]);
    // Vertex 6 is the bare quad's third; without a colour of its own it becomes opaque white.
    EXPECT_EQ(ColorRGBAByte(255, 255, 255, 255), colors[6]);
}

TEST_F(MeshCombinerTest, AResultPastTheIndexRangeIsRefused)
{
    // Each input fits by itself, but two copies make 80000 vertices. With just three indices per
    // mesh, it is the vertex total that is refused.
    std::vector<Vector3f> positions(40000, Vector3f(0, 0, 0));
    Mesh* big = NewMesh(positions, {0, 1, 2});
    Mesh* target = NewQuad("Target");
    const CombineInstance instances[2] = {Instance(big), Instance(big)};
    LogCapture log;
    EXPECT_FALSE(CombineMeshes(instances, 2, *target, true, true));
    EXPECT_TRUE(log.Contains("more than 65535")) << log.Text();
    EXPECT_EQ(4u, target->GetVertexCount());
}

TEST_F(MeshCombinerTest, SkinnedSourcesKeepValidTwoBoneWeights)
{
    Mesh* skinned = NewQuad("Skinned");
    BoneInfluence influences[4] = {};
    // Every vertex hangs fully on bone 0, the one bone that has a bind pose.
    for (BoneInfluence& influence : influences)
    {
        influence.weight[0] = 1.0F;
        influence.boneIndex[0] = 0;
    }
    skinned->SetBoneWeights(influences, 4);
    const Matrix4x4f bindPose = Matrix4x4f().SetIdentity();
    skinned->SetBindposes(&bindPose, 1);
    Mesh* plain = NewQuad("Plain");
    Mesh* target = NewMesh();
    // The result holds the skinned copies at vertices 0 to 3 and 8 to 11, with the plain quad
    // between them at 4 to 7.
    const CombineInstance instances[3] = {Instance(skinned), Instance(plain), Instance(skinned)};
    ASSERT_TRUE(CombineMeshes(instances, 3, *target, true, true));
    // The plain quad gets influences too, so the skin stays as long as the vertex list.
    ASSERT_EQ(12u, target->GetSkin().Size());
    // One bind pose per skinned instance, even though both share a mesh; the plain quad adds none.
    EXPECT_EQ(2u, target->GetBindposes().Size());
    // Vertex 8 opens the third instance. Its bone 0 moves up by the one bind pose added before it.
    EXPECT_EQ(1, target->GetSkin()[8].boneIndex[0]);
    // The plain mesh's all-zero influences must not turn into 0/0 weights.
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(target->GetBoneWeights(2));
    ASSERT_NE(nullptr, two);
    // Vertex 5 is on the plain quad, where the weights sum to 0; it ends up with full weight on
    // the first bone.
    EXPECT_EQ(1.0F, two[5].weight[0]);
    EXPECT_EQ(0.0F, two[5].weight[1]);
}
