// Static and dynamic batching and CPU skinning jobs of the base device, on a device without GL
// whose dynamic buffer is CPU memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/BatchGeometry.h"
#include "Runtime/gfx/SkinMeshInfo.h"
#include "Runtime/gfx/VBO.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
// A shared buffer that records the custom-indexed draw of a static batch, and a stream that can
// refuse to be mapped.
class RecordingVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelBindings&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t begin, uint32_t end, uint32_t vertexCount) override
    {
        // The indices are copied because the pointer belongs to the caller and need not stay valid
        // after the draw.
        drawn.assign(indices, indices + indexCount);
        drawTopology = topology;
        rangeBegin = begin;
        rangeEnd = end;
        drawVertices = vertexCount;
    }
    bool MapVertexStream(VertexStreamData& out, uint32_t) override
    {
        // A refused map leaves the output and the counter untouched, so a later unmap would show
        // up as an unmatched call.
        if (!mappable)
            return false;
        // The stream points straight into output, which must be sized before mapping and not
        // resized until the unmap. Three floats make one vertex of 12 bytes, so 768 floats are
        // reported as 256 vertices.
        out.buffer = reinterpret_cast<uint8_t*>(output.data());
        out.stride = 12;
        out.vertexCount = int(output.size() / 3);
        out.channelMask = 1;
        ++maps;
        return true;
    }
    void UnmapVertexStream(uint32_t) override { ++unmaps; }
    bool VertexBufferWasLost() const override { return false; }
    int GetBufferMemorySize() const override { return 0; }

    bool mappable = true;
    int maps = 0;
    int unmaps = 0;
    std::vector<float> output;
    std::vector<uint16_t> drawn;
    int drawTopology = -1;
    uint32_t rangeBegin = 0, rangeEnd = 0, drawVertices = 0;
};

// Elements 12 to 14 are the fourth column of a column-major matrix, which holds the translation.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}

TEST(StaticBatching, StripsAreJoinedByDegenerateTriangles)
{
    TestGfxDevice device;
    VertexChannelBindings channels;
    ASSERT_TRUE(device.BeginStaticBatching(channels, kPrimitiveTriangleStripDeprecated));
    const uint16_t first[4] = {0, 1, 2, 3};
    const uint16_t second[3] = {4, 5, 6};
    EXPECT_EQ(1, device.StaticBatchMesh(10, 4, {first, 4}, 0, 4));
    EXPECT_EQ(2, device.StaticBatchMesh(100, 3, {second, 3}, 0, 3));
    RecordingVBO shared;
    const Matrix4x4f identity = Translation(0, 0, 0);
    device.EndStaticBatching(shared, identity.m_Data, 0, 1);
    // The bridge repeats the last index, 3, and the first index of the next strip, 4. The second
    // strip has an odd count, so its last index is repeated to keep the winding of whatever
    // follows. That makes 4 + 2 + 3 + 1 = 10 indices.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}), shared.drawn);
    EXPECT_EQ(10u, shared.rangeBegin) << "the smallest first vertex";
    // The second mesh starts at vertex 100 and has 3 vertices, so the range ends at 103. The
    // vertex count adds up the meshes, 4 + 3, and does not cover the gap between them.
    EXPECT_EQ(103u, shared.rangeEnd);
    EXPECT_EQ(7u, shared.drawVertices);
    const GfxDeviceStats::Counters& stats = device.GetFrameStats().counters;
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(2, stats.batchedDrawCalls);
    // A strip of 10 indices counts as 10 - 2 = 8 primitives, with the degenerate ones included.
    EXPECT_EQ(8, stats.batchedPrimitives);
    EXPECT_EQ(7, stats.batchedVertices);
}

// The mesh renderer bounds a batch by the capacity, but strip bridging adds indices its count does
// not include: the buffer grows instead of being written past its end.
TEST(StaticBatching, MoreIndicesThanTheCapacityGrowTheBuffer)
{
    TestGfxDevice device;
    VertexChannelBindings channels;
    device.BeginStaticBatching(channels, kPrimitiveTriangleStripDeprecated);
    const int capacity = GetStaticBatchIndexCapacity();
    EXPECT_EQ(49152, capacity);
    std::vector<uint16_t> strip(size_t(capacity / 2) - 1, 7); // odd count: bridging and repeat
    // Half the capacity less one is 24575. The repeated index makes it 24576 per strip, and three
    // strips with two bridges of 2 need 73732 indices, well past 49152.
    strip.back() = 9;
    // The last index, 9, differs from all the others, so finding it at the end of the draw shows
    // that the tail survived the growth.
    device.StaticBatchMesh(0, 10, {strip.data(), int(strip.size())}, 0, uint32_t(strip.size()));
    device.StaticBatchMesh(0, 10, {strip.data(), int(strip.size())}, 0, uint32_t(strip.size()));
    device.StaticBatchMesh(0, 10, {strip.data(), int(strip.size())}, 0, uint32_t(strip.size()));
    RecordingVBO shared;
    const Matrix4x4f identity = Translation(0, 0, 0);
    device.EndStaticBatching(shared, identity.m_Data, 0, 1);
    const size_t count = strip.size();
    ASSERT_EQ(3 * (count + 1) + 4, shared.drawn.size());
    EXPECT_EQ(9, shared.drawn.back());
}

TEST(DynamicBatching, MeshesAreTransformedIntoOneChunk)
{
    TestGfxDevice device;
    VertexChannelBindings channels;
    const float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    // The source is one stream of tightly packed positions, three floats or 12 bytes per vertex.
    data.streams[0] = {1, 0, 0, 0, 12, 0};
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(&positions[0][0]));
    data.vertexCount = 4;

    // Quads: 8 indices become 12 triangle indices and 4 batched primitives.
    ASSERT_TRUE(device.BeginDynamicBatching(channels, 1, 8, 8, kPrimitiveQuads));
    EXPECT_EQ(int(kDrawIndexedQuads), device.dynamicVBO.lastMode);
    // Each quad of 4 indices becomes two triangles of 6, so the 8 announced indices need room for
    // 8 / 4 * 6 = 12.
    EXPECT_EQ(12u, device.dynamicVBO.lastMaxIndices);
    const uint16_t quads[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    const Matrix4x4f moved = Translation(10, 20, 30);
    EXPECT_EQ(1, device.DynamicBatchMesh(moved.m_Data, data, 0, 4, {quads, 8}, 0, 8));
    device.EndDynamicBatching(0);
    EXPECT_EQ(12u, device.dynamicVBO.GetLastIndexCount());
    EXPECT_EQ(4u, device.dynamicVBO.GetLastVertexCount());
    EXPECT_EQ(1, device.dynamicVBO.draws);
    EXPECT_EQ(4, device.GetFrameStats().counters.batchedPrimitives);
    EXPECT_EQ(
        (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3}),
        std::vector<uint16_t>(device.dynamicVBO.indices.begin(), device.dynamicVBO.indices.begin() + 12));
    float written[3];
    // Vertex 2 is (1, 1, 0), and the translation of (10, 20, 30) moves it to (11, 21, 30).
    std::memcpy(written, device.dynamicVBO.vertices.data() + 2 * 12, sizeof(written));
    EXPECT_EQ(11.0f, written[0]);
    EXPECT_EQ(21.0f, written[1]);
    EXPECT_EQ(30.0f, written[2]);

    // Strips: the second mesh is offset to the next free vertex and bridged.
    ASSERT_TRUE(device.BeginDynamicBatching(channels, 1, 8, 16, kPrimitiveTriangleStripDeprecated));
    const uint16_t strip[3] = {0, 1, 2};
    device.DynamicBatchMesh(moved.m_Data, data, 0, 3, {strip, 3}, 0, 3);
    device.DynamicBatchMesh(moved.m_Data, data, 0, 3, {strip, 3}, 0, 3);
    device.EndDynamicBatching(0);
    // Both strips have three indices, so each ends with a repeat: 0 1 2 2, the bridge 2 3, then 3
    // 4 5 5. The second strip's indices are raised by 3, the vertices already written.
    EXPECT_EQ(
        (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 5}),
        std::vector<uint16_t>(device.dynamicVBO.indices.begin(), device.dynamicVBO.indices.begin() + 10));

    // More than the begin call promised is refused, not written past the chunk.
    ASSERT_TRUE(device.BeginDynamicBatching(channels, 1, 4, 6, kPrimitiveTriangles));
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    // This mesh uses up the 4 vertices and 6 indices that were announced. The next one is refused,
    // and the returned mesh count stays at 1.
    EXPECT_EQ(1, device.DynamicBatchMesh(moved.m_Data, data, 0, 4, {triangles, 6}, 0, 6));
    LogCapture log;
    EXPECT_EQ(1, device.DynamicBatchMesh(moved.m_Data, data, 0, 4, {triangles, 6}, 0, 6));
    EXPECT_NE(std::string::npos, log.Text().find("Dynamic batch is full"));
    device.EndDynamicBatching(0);
}

TEST(DynamicBatching, SpritesTakeTheColourAndTheNextVertices)
{
    TestGfxDevice device;
    VertexChannelBindings channels;
    const uint32_t mask =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    ASSERT_TRUE(device.BeginDynamicBatching(channels, mask, 8, 12, kPrimitiveTriangles));
    const SpriteVertex sprite[4] = {
        {{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const Matrix4x4f moved = Translation(5, 0, 0);
    // One colour is passed for the whole sprite and written to each of its vertices, since
    // SpriteVertex carries only position and texture coordinate.
    device.DynamicBatchSprite(moved.m_Data, sprite, 4, indices, 6, 0x11223344u);
    EXPECT_EQ(2, device.DynamicBatchSprite(moved.m_Data, sprite, 4, indices, 6, 0x11223344u));
    device.EndDynamicBatching(0);
    // The second sprite's first index, 0, is raised by the four vertices of the first.
    EXPECT_EQ(4, device.dynamicVBO.indices[6]);
    const uint8_t* vertex1 = device.dynamicVBO.vertices.data() + 24; // stride 12 + 4 + 8
    float x;
    uint32_t color;
    float uv[2];
    std::memcpy(&x, vertex1, 4);
    std::memcpy(&color, vertex1 + 12, 4);
    std::memcpy(uv, vertex1 + 16, 8);
    // The second corner has x = 1, and the translation adds 5.
    EXPECT_EQ(6.0f, x);
    EXPECT_EQ(0x11223344u, color);
    EXPECT_EQ(1.0f, uv[0]);
}

// The skin only borrows the vertices, bone indices and pose, so they must outlive the job that
// reads them. The output pointer stays null here, for the mapped stream or the test to supply.
SkinMeshInfo OneBoneSkin(const float* in, const int32_t* bones, const Matrix4x4f* pose, int vertices)
{
    SkinMeshInfo skin = {};
    skin.inVertices = in;
    skin.inStride = 12;
    skin.outStride = 12;
    skin.vertexCount = vertices;
    skin.bonesPerVertex = 1;
    skin.compactSkin = bones;
    skin.cachedPose = pose;
    skin.boneCount = 1;
    // This block is owned by the skin, and ReleaseSkinMeshInfo frees it and clears the pointer.
    skin.allocatedBuffer = MallocWithLabel(64, 16, kMemSkinning, 0, __FILE__, __LINE__);
    return skin;
}

TEST(CPUSkinning, AnUnmappableDestinationQueuesNothing)
{
    TestGfxDevice device;
    const float in[3] = {1, 2, 3};
    const int32_t bones[1] = {0};
    const Matrix4x4f pose = Translation(1, 0, 0);
    RecordingVBO vbo;
    vbo.mappable = false;
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(OneBoneSkin(in, bones, &pose, 1), &vbo));
    // The stream was never mapped, so ending the pass must not unmap it.
    device.EndSkinning();
    EXPECT_EQ(0, vbo.unmaps);
}

// Jobs read their entries while they run: queueing more than announced must not move the list
// under them (each destination still gets its own result).
TEST(CPUSkinning, JobsOnWorkersWriteIntoTheMappedStreamsEvenBeyondTheAnnouncedCount)
{
    CreateJobScheduler();
    {
        // The inner scope destroys the device before the scheduler is shut down, so no device
        // outlives the workers its jobs run on.
        TestGfxDevice device;
        const int meshes = 40;
        const int vertices = 256;
        std::vector<float> in(size_t(vertices) * 3, 1.0f);
        std::vector<int32_t> bones(size_t(vertices), 0);
        std::vector<Matrix4x4f> poses;
        std::vector<RecordingVBO> vbos(meshes);
        // All poses are added before any address is taken, because a growing vector would move
        // them and leave queued jobs with dangling pointers.
        for (int m = 0; m < meshes; ++m)
            poses.push_back(Translation(float(m), 0, 0));
        // Only 4 of the 40 meshes are announced, so the job list has to grow while earlier jobs
        // may already be running.
        device.BeginSkinning(4);
        for (int m = 0; m < meshes; ++m)
        {
            vbos[m].output.assign(size_t(vertices) * 3, 0.0f);
            EXPECT_TRUE(device.SkinMesh(OneBoneSkin(in.data(), bones.data(), &poses[m], vertices), &vbos[m]));
        }
        // The outputs are read right after this call, so it must not return before the jobs have
        // finished and the streams are unmapped.
        device.EndSkinning();
        for (int m = 0; m < meshes; ++m)
        {
            EXPECT_EQ(1, vbos[m].unmaps);
            // Each pose shifts x by its own mesh number, so mesh 39 must give 40. A job that read
            // another mesh's entry would produce a different value. Checking the last vertex shows
            // that the whole stream was processed.
            EXPECT_EQ(1.0f + float(m), vbos[m].output[3 * (vertices - 1)]) << "mesh " << m;
        }
    }
    DestroyJobScheduler();
}

TEST(CPUSkinning, ABoneIndexOutsideThePoseSkipsTheJob)
{
    const float in[6] = {1, 2, 3, 4, 5, 6};
    // The pose has one bone, so index 3 is out of range for the second vertex while the first is
    // valid.
    const int32_t bones[2] = {0, 3};
    const Matrix4x4f pose = Translation(1, 0, 0);
    float out[6] = {};
    SkinMeshInfo skin = OneBoneSkin(in, bones, &pose, 2);
    skin.outVertices = out;
    EXPECT_EQ(0, DeformSkinnedMeshJob(&skin));
    // Not even the valid first vertex is written, which would have given 1 + 1 = 2. The indices
    // are therefore checked before any output.
    EXPECT_EQ(0.0f, out[0]);
    ReleaseSkinMeshInfo(skin);
    EXPECT_EQ(nullptr, skin.allocatedBuffer);
}
} // namespace
