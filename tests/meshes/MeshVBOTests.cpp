// Mesh vertex buffers on the real OpenGL ES devices of both levels.
#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/VBO.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/meshes/MeshTestSupport.h"

namespace
{
// The fixture needs the device that DrawTest sets up, so it derives from that and keeps its own
// list of meshes to delete.
class MeshVBOTest : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        EnsureMeshClassesRegistered();
    }
    void TearDown() override
    {
        // Meshes go before the base tears down, while the device their buffers were made on is
        // still set up.
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        m_Meshes.clear();
        DrawTest::TearDown();
    }
    Mesh* NewMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        m_Meshes.push_back(mesh);
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        if (!triangles.empty())
        {
            EXPECT_TRUE(mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0));
        }
        return mesh;
    }
    // Spans -1 to 1 in x and y, so that drawn with PositionBindings it covers the whole target and
    // any pixel can be sampled.
    static std::vector<Vector3f> FullQuad()
    {
        return {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    }

    std::vector<Mesh*> m_Meshes;
};

// Vertex uploads: glBufferData, or glBufferSubData when the device keeps a buffer of that size.
struct VertexUploadCounter
{
    // Declared first because both hooks are constructed with it and members are initialized in
    // this order; they are also destroyed before it.
    GLCallRecorder recorder;
    int uploads = 0;
    // Index buffers are uploaded through the same GL calls, so only the GL_ARRAY_BUFFER target
    // counts. The lambda captures this, so a counter has to stay where it was created.
    GLCallHook<&GLDispatch::BufferData> data{recorder, [this](GLenum target, GLsizeiptr, const void*, GLenum)
                                             { uploads += target == GL_ARRAY_BUFFER ? 1 : 0; }};
    GLCallHook<&GLDispatch::BufferSubData> subData{recorder,
                                                   [this](GLenum target, GLintptr, GLsizeiptr, const void*)
                                                   { uploads += target == GL_ARRAY_BUFFER ? 1 : 0; }};
};
} // namespace

// Each of the three ways to a buffer is tried: GetSharedVBO, GetVBO and UploadMeshData.
TEST_P(MeshVBOTest, AMeshWithoutIndicesNeverGetsABuffer)
{
    Mesh* mesh = NewMesh(FullQuad(), {});
    EXPECT_EQ(mesh->GetSharedVBO(kVertexChannelPositionMask), nullptr);
    EXPECT_EQ(mesh->GetVBO(), nullptr);
    mesh->UploadMeshData(false);
    EXPECT_EQ(mesh->GetVBO(), nullptr);
    // Emptying the indices of a mesh that had a buffer deletes it.
    const uint32_t triangles[3] = {0, 1, 2};
    mesh->SetTriangles(triangles, 3, 0);
    // Even an empty channel mask yields a buffer once there are indices, so the null further down
    // is due to the missing indices, not to the mask.
    ASSERT_NE(mesh->GetSharedVBO(0), nullptr);
    mesh->SetSubMeshCount(0);
    // Marks the mesh as changed, so that the next GetSharedVBO looks at the emptied indices
    // instead of returning the buffer it has.
    mesh->MarkChannelsChanged(0, true);
    EXPECT_EQ(mesh->GetSharedVBO(0), nullptr);
}

TEST_P(MeshVBOTest, UploadsOnlyWhenChannelsAreAddedOrDataChanged)
{
    Mesh* mesh = NewMesh(FullQuad(), {0, 1, 2, 0, 2, 3});
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    mesh->SetNormals(normals, 4);
    VertexUploadCounter counter;
    VBO* first = mesh->GetSharedVBO(kVertexChannelPositionMask);
    ASSERT_NE(first, nullptr);
    VBO* second = mesh->GetSharedVBO(kVertexChannelPositionMask | kVertexChannelNormalMask);
    EXPECT_EQ(second, first);
    // The first request uploads positions, the second adds normals to the same buffer and uploads
    // again.
    EXPECT_EQ(counter.uploads, 2);
    mesh->GetSharedVBO(kVertexChannelPositionMask);
    // Positions alone are a subset of what is already uploaded, so the count stays at 2.
    EXPECT_EQ(counter.uploads, 2);
    EXPECT_EQ(mesh->GetUploadedChannels(), kVertexChannelPositionMask | kVertexChannelNormalMask);
    // The positions are the same as before, but setting them marks the data as changed; contents
    // are not compared. That makes the third upload.
    mesh->SetVertices(FullQuad().data(), 4);
    mesh->GetSharedVBO(kVertexChannelPositionMask);
    EXPECT_EQ(counter.uploads, 3);
}

TEST_P(MeshVBOTest, ShadersGetTheFirstUVForTheSecondAndWhiteColours)
{
    Mesh* mesh = NewMesh(FullQuad(), {0, 1, 2});
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    mesh->SetUV(0, uv, 4);
    VertexBufferData data;
    mesh->GetVertexBufferData(data, kVertexChannelTexCoord1Mask | kVertexChannelColorMask);
    // The missing second UV is only an alias: its channel points at the offset of the first one
    // and the stream mask lists it, while the mesh itself gains no such channel.
    EXPECT_EQ(data.channels[kShaderChannelTexCoord1].offset, data.channels[kShaderChannelTexCoord0].offset);
    EXPECT_NE(data.streams[0].channelMask & kVertexChannelTexCoord1Mask, 0u);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord1));
    // Colours are handled differently from the UV: there is nothing to point at, so a white
    // channel is really added to the mesh.
    ASSERT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelColor));
    ColorRGBAByte colors[4];
    mesh->GetColors32(colors);
    EXPECT_EQ(colors[2], ColorRGBAByte(255, 255, 255, 255));
}

TEST_P(MeshVBOTest, UploadingWithoutReadabilityDropsTheCPUCopy)
{
    Mesh* mesh = NewMesh(FullQuad(), {0, 1, 2, 0, 2, 3});
    mesh->UploadMeshData(true);
    EXPECT_FALSE(mesh->IsReadable());
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
    // The vertex count outlives the data it described.
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    VBO* buffer = mesh->GetVBO();
    ASSERT_NE(buffer, nullptr);
    // Created after the upload, so it counts only what the following request causes.
    VertexUploadCounter counter;
    // Normals were never uploaded and there is no CPU data left to build them from, so the
    // existing buffer comes back unchanged.
    EXPECT_EQ(mesh->GetSharedVBO(kVertexChannelPositionMask | kVertexChannelNormalMask), buffer);
    EXPECT_EQ(counter.uploads, 0);

    // The buffer still draws the mesh.
    const float red[4] = {1, 0, 0, 1};
    m_Device->SetColor(red);
    DrawMeshSubset(PositionBindings(), *mesh, 0);
    uint8_t pixel[4];
    Pixel(32, 32, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);

    // A skinned mesh keeps its CPU data: its renderer fills its own buffer.
    Mesh* skinned = NewMesh(FullQuad(), {0, 1, 2});
    // All weights are zero; having bone weights at all is what makes the mesh skinned.
    const BoneInfluence skin[4] = {};
    skinned->SetBoneWeights(skin, 4);
    skinned->UploadMeshData(true);
    EXPECT_NE(skinned->GetVertexData().GetDataPtr(), nullptr);
}

TEST_P(MeshVBOTest, ExtraMaterialsDrawTheLastSubmesh)
{
    // Submesh 0 covers the left half, submesh 1 the whole target.
    std::vector<Vector3f> positions = FullQuad();
    // Vertices 4 and 5 are the middle of the bottom and top edges, so 0, 4, 5 and 0, 5, 3 fill the
    // left half.
    positions.push_back(Vector3f(0, -1, 0));
    positions.push_back(Vector3f(0, 1, 0));
    Mesh* mesh = NewMesh(positions, {0, 4, 5, 0, 5, 3});
    mesh->SetSubMeshCount(2);
    const uint32_t whole[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(whole, 6, 1));
    // Submesh numbers beyond the last one are brought down to it: 2 becomes 1 for two submeshes.
    EXPECT_EQ(ChooseMeshSubset(*mesh, 2), 1u);
    GLCallRecorder recorder;
    std::vector<GLsizei> counts;
    std::vector<uintptr_t> offsets;
    GLCallHook<&GLDispatch::DrawElements> hook(recorder,
                                               [&](GLenum, GLsizei count, GLenum, const void* offset)
                                               {
                                                   counts.push_back(count);
                                                   offsets.push_back(reinterpret_cast<uintptr_t>(offset));
                                               });
    const float green[4] = {0, 1, 0, 1};
    m_Device->SetColor(green);
    for (int material = 0; material < 3; ++material)
        DrawMeshSubset(PositionBindings(), *mesh, material);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[2], 6);
    // Both submeshes have six indices, so the count alone could not tell them apart. The byte
    // offset shows that the third draw repeats submesh 1.
    EXPECT_EQ(offsets[2], offsets[1]);
    uint8_t pixel[4];
    Pixel(56, 32, pixel); // right half: only submesh 1 reaches it
    EXPECT_EQ(pixel[1], 255);
}

// Each test above runs twice, with 2 and with 3 as the API level.
INSTANTIATE_TEST_SUITE_P(Levels, MeshVBOTest, ::testing::Values(2, 3), APILevelName());
