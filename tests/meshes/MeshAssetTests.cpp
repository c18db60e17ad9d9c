/*
 * Checks how a mesh counts, stores, loads and reports its data. Some tests write a mesh to bytes
 * and read it back, either into another Mesh or into a MeshFileFixture, which exposes the stored
 * fields themselves. The damage tests go the other way: they spoil one aspect of a valid fixture
 * and load a Mesh from it. The remaining tests cover ids, bone weights, streams, bounds and
 * listeners. The ids are shared by the whole process, so the tests on them avoid relying on what
 * ran before.
 */
#include <cmath>
#include <limits>

#include "Runtime/core/transfer/TransferBase.h"
#include "tests/meshes/MeshTestSupport.h"

TEST_F(MeshTest, ConstructionAndPrimitiveCount)
{
    Mesh* mesh = NewMesh();
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    // An id is handed out in OnLoaded, so a mesh that was never loaded has 0.
    EXPECT_EQ(mesh->GetMeshID(), 0);

    std::vector<Vector3f> positions(8, Vector3f(0, 0, 0));
    mesh->SetVertices(positions.data(), 8);
    mesh->SetSubMeshCount(2);
    const uint32_t triangles[9] = {0, 1, 2, 2, 3, 4, 4, 5, 6};
    const uint32_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(mesh->SetTriangles(triangles, 9, 0));
    ASSERT_TRUE(mesh->SetIndices(quads, 8, 1, kPrimitiveQuads, 0));
    // Nine indices make 3 triangles. Eight make 2 quads, which count as two triangles each, so the
    // sum is 3 + 4 = 7.
    EXPECT_EQ(mesh->GetPrimitiveCount(), 7);
}

TEST_F(MeshTest, MeshIdsComeFromAFreeList)
{
    // Ids are process-wide: the first mesh this test loads gets the next free one.
    const int first = Mesh::PeekNextMeshID();
    Mesh* a = NewMesh();
    a->OnLoaded(4);
    EXPECT_EQ(a->GetMeshID(), first);
    Mesh* b = NewMesh();
    b->OnLoaded(4);
    EXPECT_EQ(b->GetMeshID(), first + 1);
    Forget(a);
    DeleteObject(a);
    Mesh* c = NewMesh();
    c->OnLoaded(4);
    // The id that the deleted mesh gave back is used again before a higher one is taken.
    EXPECT_EQ(c->GetMeshID(), first);
}

TEST_F(MeshTest, TheFirstLoadedMeshOfAProcessGetsIdOne)
{
    // The death-test child is a fresh process with no mesh loaded yet.
    EXPECT_EXIT(
        {
            Mesh* mesh = NewMesh();
            mesh->OnLoaded(4);
            std::exit(mesh->GetMeshID() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MeshTest, PlainRoundTripKeepsEveryField)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2, 0, 2, 3});
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    mesh->SetNormals(normals, 4);
    // Vertex 1 is the one influenced by two bones, half by bone 0 and half by bone 1; its second
    // index is checked after the round trip.
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{0.5F, 0.5F, 0, 0}, {0, 1, 0, 0}},
                                   {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 4));
    mesh->SetName("quad");
    DynamicArray<uint8_t> bytes = WriteBytes(*mesh);

    Mesh* copy = NewMesh();
    LogCapture log;
    // The reader must consume exactly what was written; a field read too short or too long would
    // change this count.
    EXPECT_EQ(ReadBytes(*copy, bytes), bytes.Size());
    EXPECT_EQ(log.Text(), "");
    EXPECT_STREQ(copy->GetName(), "quad");
    EXPECT_EQ(copy->GetVertexCount(), 4u);
    // The mask is compared as a whole, so a channel that appeared on the way would fail as well.
    EXPECT_EQ(copy->GetChannelMask(), kVertexChannelPositionMask | kVertexChannelNormalMask);
    EXPECT_EQ(copy->GetVertexData().GetStream(1).channelMask, 0u); // both channels skin in stream 0
    EXPECT_EQ(copy->GetSkin().Size(), 4u);
    EXPECT_EQ(copy->GetSkin()[1].boneIndex[1], 1);
    DynamicArray<uint32_t> triangles;
    copy->GetTriangles(triangles, 0);
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // Extents are half sizes, so a quad one unit wide has 0.5.
    EXPECT_EQ(copy->GetLocalAABB().m_Extent.x, 0.5F);
}

// Compression applies to what is written to a file. An in-memory copy of the same mesh keeps the
// plain vertex data and leaves the compressed form empty.
TEST_F(MeshTest, CompressedMeshesWriteNoPlainVertexDataButClonesDo)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2, 0, 2, 3});
    mesh->SetMeshCompression(2);
    Mesh* read = NewMesh();
    ReadBytes(*read, WriteBytes(*mesh));
    // What was written: the plain vertex data is empty, the compressed form holds the geometry.
    MeshFileFixture written;
    {
        DynamicArray<uint8_t> bytes = WriteBytes(*mesh);
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        written.Transfer(transfer);
    }
    EXPECT_EQ(written.currentChannels, 0u);
    EXPECT_EQ(written.vertexBytes.size(), 0u);
    EXPECT_TRUE(written.indexBuffer.empty());
    // Four vertices with three components each.
    EXPECT_EQ(written.compressed.m_Vertices.m_NumItems, 12u);
    EXPECT_EQ(read->GetVertexCount(), 4u);
    // Compressed positions are rounded, so the value is close to 1 but need not be equal.
    EXPECT_NEAR(read->GetVertexData().MakeVector3Iterator(kShaderChannelVertex)[2].y, 1.0F, 1e-4F);

    MeshFileFixture cloned;
    {
        DynamicArray<uint8_t> bytes = WriteBytes(*mesh, kInMemoryObjectCopy);
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        // The reader gets the same flag as the writer, so that both sides agree on the form of the
        // data.
        transfer.SetFlags(kInMemoryObjectCopy);
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        cloned.Transfer(transfer);
    }
    EXPECT_EQ(cloned.currentChannels, kVertexChannelPositionMask);
    // Four positions of three 4-byte floats: 4 * 12 = 48.
    EXPECT_EQ(cloned.vertexBytes.size(), 48u);
    EXPECT_EQ(cloned.compressed.m_Vertices.m_NumItems, 0u);
}

TEST_F(MeshTest, TwoBoneWeightsAreNormalisedAndZeroPairsFollowTheFirstBone)
{
    Mesh* mesh = NewMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, {});
    // Vertex 0 keeps its first two weights, 0.6 and 0.2, divided by their sum of 0.8: 0.75 and
    // 0.25. Vertex 1 has its weight on the last two bones, so its first pair sums to 0.
    const BoneInfluence skin[2] = {{{0.6F, 0.2F, 0.2F, 0}, {3, 4, 5, 0}}, {{0, 0, 0.5F, 0.5F}, {1, 2, 3, 4}}};
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 2));
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75F);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25F);
    EXPECT_EQ(two[0].boneIndex[1], 4);
    // 0/0 would give NaN and skinning would write NaN positions.
    EXPECT_EQ(two[1].weight[0], 1.0F);
    EXPECT_EQ(two[1].weight[1], 0.0F);
    // Growing the mesh adds all-zero influences, which get the same rule.
    std::vector<Vector3f> more(4, Vector3f(0, 0, 0));
    mesh->SetVertices(more.data(), 4);
    // The array is fetched again, since the earlier pointer was taken when the mesh had two
    // vertices.
    two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    EXPECT_EQ(two[3].weight[0], 1.0F);
    EXPECT_FALSE(std::isnan(two[3].weight[1]));
    // The one-bone form is a plain list of indices, and vertex 0 follows its first bone, 3.
    EXPECT_EQ(static_cast<const int32_t*>(mesh->GetBoneWeights(1))[0], 3);
    // Bone 5 is the third influence of vertex 0. It counts here although the two-bone form leaves
    // it out.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 5);
}

TEST_F(MeshTest, BoneInfluencesMoveConstantChannelsIntoTheSecondStream)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2});
    const ColorRGBAByte colors[4] = {ColorRGBAByte(1, 2, 3, 4), ColorRGBAByte(5, 6, 7, 8),
                                     ColorRGBAByte(9, 9, 9, 9), ColorRGBAByte(0, 0, 0, 0)};
    mesh->SetColors32(colors, 4);
    // The weights may all be zero: having influences is what moves the colours to stream 1.
    const BoneInfluence skin[4] = {};
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 4));
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelColor).stream, 1);
    ColorRGBAByte out[4];
    mesh->GetColors32(out);
    // Moving the channel must carry its contents along.
    EXPECT_EQ(out[1], ColorRGBAByte(5, 6, 7, 8));
}

TEST_F(MeshTest, BlendShapeDeltasGrowTheMeshBoundsOnly)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2});
    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 0, 4);
    moved.index = 1;
    mesh->GetBlendShapeData().vertices.PushBack(moved);
    mesh->RecalculateBounds();
    // The quad is flat at z = 0 and one vertex can move to z = 4, so the mesh spans 0 to 4 with an
    // extent of 2. The submesh keeps its flat box.
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent.z, 2.0F);
    EXPECT_EQ(mesh->GetSubMeshFast(0).localAABB.m_Extent.z, 0.0F);
}

// Fields of bundle files and downloads that would make later code read or write out of bounds:
// each such mesh loads empty with an error.
TEST_F(MeshTest, DamagedFilesLoadEmptyWithAnError)
{
    struct Case
    {
        const char* name;
        // Changes a fixture that is valid up to then, so the load fails for the reason in the
        // case's name.
        void (*damage)(MeshFileFixture&);
    };
    // The undamaged fixture has 4 vertices in 48 bytes and 6 indices. Adding 12 bytes is one
    // position too many, while 12 bytes in total hold a single position. An index count of 7 is
    // one past the buffer, and vertex 9 does not exist.
    const Case cases[] = {
        {"data size larger than the layout",
         [](MeshFileFixture& f) { f.vertexBytes.resize(f.vertexBytes.size() + 12); }},
        {"data size smaller than the layout", [](MeshFileFixture& f) { f.vertexBytes.resize(12); }},
        {"vertex count beyond the data", [](MeshFileFixture& f) { f.vertexCount = 1000; }},
        {"vertex count without any channel",
         [](MeshFileFixture& f)
         {
             f.currentChannels = 0;
             f.vertexChannels.assign(6, ChannelInfo());
             f.streams.assign(4, StreamInfo());
             f.vertexBytes.clear();
             // Without channels no vertex data is needed, so the count cannot be caught by
             // comparing data sizes.
             f.vertexCount = 0x10000000u;
         }},
        {"unknown channel format", [](MeshFileFixture& f) { f.vertexChannels[0].format = 9; }},
        {"submesh past the index buffer", [](MeshFileFixture& f) { f.subMeshes[0].indexCount = 7; }},
        {"submesh start past the index buffer",
         [](MeshFileFixture& f) { f.subMeshes[0].firstByte = 0x7FFFFFF0u; }},
        {"index past the vertices", [](MeshFileFixture& f) { f.indexBuffer[4] = 9; }},
        {"negative bone index",
         [](MeshFileFixture& f)
         {
             f.skin.assign(4, BoneInfluence());
             // The bad index sits in the last influence of a vertex in the middle, so checking
             // first influences alone would miss it.
             f.skin[2].boneIndex[3] = -1;
         }},
        {"skin of another vertex count", [](MeshFileFixture& f) { f.skin.assign(3, BoneInfluence()); }},
        {"blend-shape vertex index",
         [](MeshFileFixture& f)
         {
             BlendShapeVertex v;
             // The valid indices are 0 to 3, so 4 is the first one out of range.
             v.index = 4;
             f.shapeVertices.push_back(v);
         }},
        {"blend-shape range",
         [](MeshFileFixture& f)
         {
             MeshBlendShape shape;
             // The shape claims one vertex while the list of shape vertices is empty.
             shape.vertexCount = 1;
             f.shapes.push_back(shape);
             f.fullWeights.push_back(100.0F);
         }},
        {"blend-shape channel range",
         [](MeshFileFixture& f)
         {
             MeshBlendShapeChannel channel;
             channel.frameIndex = 0;
             // The channel claims one frame, but there are no shapes.
             channel.frameCount = 1;
             f.channels.push_back(channel);
         }},
        {"negative channel frame",
         [](MeshFileFixture& f)
         {
             // A shape and its full weight are present, so that the negative frame index is the
             // sole fault.
             f.shapes.push_back(MeshBlendShape());
             f.fullWeights.push_back(100.0F);
             MeshBlendShapeChannel channel;
             channel.frameIndex = -1;
             channel.frameCount = 1;
             f.channels.push_back(channel);
         }},
        {"full weights missing", [](MeshFileFixture& f) { f.shapes.push_back(MeshBlendShape()); }},
        {"NaN position",
         [](MeshFileFixture& f)
         {
             std::vector<Vector3f> positions = QuadPositions();
             positions[2].y = std::numeric_limits<float>::quiet_NaN();
             f.SetPositions(positions);
         }},
        {"infinite position",
         [](MeshFileFixture& f)
         {
             std::vector<Vector3f> positions = QuadPositions();
             positions[3].x = -std::numeric_limits<float>::infinity();
             f.SetPositions(positions);
         }},
        {"infinite bind pose",
         [](MeshFileFixture& f)
         {
             f.bindPoses.assign(1, Matrix4x4f());
             f.bindPoses[0].m_Data[13] = std::numeric_limits<float>::infinity();
         }},
        {"NaN bounds",
         [](MeshFileFixture& f) { f.localAABB.m_Extent.x = std::numeric_limits<float>::quiet_NaN(); }},
        {"NaN blend-shape vertex",
         [](MeshFileFixture& f)
         {
             BlendShapeVertex v;
             v.vertex.z = std::numeric_limits<float>::quiet_NaN();
             // The vertex is tied to a complete shape and channel with matching ranges, which
             // leaves the NaN as the reason to refuse the mesh.
             f.shapeVertices.push_back(v);
             MeshBlendShape shape;
             shape.vertexCount = 1;
             f.shapes.push_back(shape);
             f.fullWeights.push_back(100.0F);
             MeshBlendShapeChannel channel;
             channel.frameIndex = 0;
             channel.frameCount = 1;
             f.channels.push_back(channel);
         }},
    };
    for (const Case& c : cases)
    {
        MeshFileFixture fixture;
        fixture.SetPositions(QuadPositions());
        fixture.SetIndices({0, 1, 2, 0, 2, 3});
        c.damage(fixture);
        LogCapture log;
        Mesh* mesh = LoadFixture(fixture);
        EXPECT_TRUE(log.Contains("Mesh 'fixture' cannot be loaded")) << c.name << ": " << log.Text();
        EXPECT_EQ(mesh->GetVertexCount(), 0u) << c.name;
        EXPECT_EQ(mesh->GetIndexCount(), 0u) << c.name;
        // An emptied mesh has one submesh, the same as a newly made one.
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u) << c.name;
        EXPECT_TRUE(mesh->GetSkin().Empty()) << c.name;
        EXPECT_TRUE(mesh->GetBlendShapeData().vertices.Empty()) << c.name;
        // The rest of loading must also cope with a mesh that was emptied.
        mesh->OnLoaded(0);
    }

    // The same fixture undamaged loads whole and quietly.
    MeshFileFixture fixture;
    fixture.SetPositions(QuadPositions());
    fixture.SetIndices({0, 1, 2, 0, 2, 3});
    // Default influences in the right number are accepted, in contrast to the skin cases above.
    fixture.skin.assign(4, BoneInfluence());
    LogCapture log;
    Mesh* mesh = LoadFixture(fixture);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(mesh->GetIndexCount(), 6u);
}

TEST_F(MeshTest, UsersHearOfChangesAndOfTheMeshGoing)
{
    Mesh* mesh = NewMesh(QuadPositions(), {0, 1, 2});
    struct Events
    {
        std::vector<int> seen;
    } events;
    MeshListenerNode listener;
    listener.user = &events;
    // The lambda captures nothing, as notify gets its context through the user pointer.
    listener.notify = [](void* user, Mesh&, int event) { static_cast<Events*>(user)->seen.push_back(event); };
    mesh->AddListener(listener);
    mesh->RecalculateBounds();
    Forget(mesh);
    DeleteObject(mesh);
    // The exact list shows one event for the new bounds and one for the deletion, in that order.
    EXPECT_EQ(events.seen, (std::vector<int>{kMeshListenerChanged, kMeshListenerDeleted}));
    // The node outlives the mesh here, so the mesh has to unlink it while being deleted; otherwise
    // it would stay tied to a list that is gone.
    EXPECT_FALSE(listener.IsLinked());
}
