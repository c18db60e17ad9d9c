// Vertex buffers on both levels: packing of streams, quad expansion, the statistics of a draw,
// formats the devices cannot read, mapping of dynamic streams; and the dynamic buffer's chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/gles/DynamicVBOGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/VertexBuffersGLES.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/gfx/host_gl/GLCallHook.h"

namespace
{
// Covers two ways of supplying geometry: VBO objects, which are filled, drawn and deleted, and the
// device's one DynamicVBO, which lends chunks of memory. A chunk is obtained with GetChunk,
// written, handed back through ReleaseChunk with the counts really used, and then drawn with
// DrawChunk. Recorded GL calls and frame statistics show what each draw became. The packing test
// stands apart: it needs no device, because it looks only at the block laid out in CPU memory.
class VertexBufferTest : public DrawTest
{
};

// Two streams of 100 vertices; the first has the position, the second the normal and colour.
VertexBufferData TwoStreams(std::vector<uint8_t>& block, int firstStride)
{
    // The result points into block, so the caller must keep block alive and unresized while using
    // it.
    VertexBufferData data = {};
    block.assign(size_t(100) * (firstStride + 20), 0);
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {1, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {1, 12, kChannelFormatColor, 4};
    data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 0, uint8_t(firstStride), 0};
    // The source streams lie back to back: the second starts at 100 * firstStride, with no
    // padding, whatever the alignment.
    data.streams[1] = {
        (1u << kShaderChannelNormal) | (1u << kShaderChannelColor), uint32_t(100 * firstStride), 0, 0, 20, 0};
    data.buffer = block.data();
    data.vertexCount = 100;
    return data;
}

TEST(BufferedVBOPacking, StreamsStartOnSixteenByteBoundaries)
{
    struct Case
    {
        // With stride 12 the first stream ends at 1200, already a multiple of 16. With stride 10
        // it ends at 1000, so the second stream moves up to 1008. The allocation is that offset
        // plus 100 * 20 bytes for the second stream and 16 more.
        int firstStride;
        uint32_t secondOffset;
        int allocated;
    } cases[] = {{12, 1200, 1200 + 2000 + 16}, {10, 1008, 1008 + 2000 + 16}};
    for (const Case& c : cases)
    {
        // Mode 1 keeps the CPU copy, so the packed block stays visible after the upload.
        struct Packer : BufferedVBO
        {
            // Goes straight to the packing under test; the other overrides do nothing because no
            // GL buffer is involved.
            void UpdateVertexData(const VertexBufferData& data) override { BufferAllVertexData(data); }
            void UpdateIndexData(const IndexBufferData&) override {}
            void DrawVBO(const VertexChannelBindings&, uint32_t, uint32_t, int, uint32_t, uint32_t) override
            {
            }
            void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int, uint32_t,
                                   uint32_t, uint32_t) override
            {
            }
            bool VertexBufferWasLost() const override { return false; }
            void ReleaseBuffers() override {}
        } vbo;
        std::vector<uint8_t> block;
        VertexBufferData data = TwoStreams(block, c.firstStride);
        // The marker shows that the data moved as well as the reported offset: for stride 10 it is
        // written at source byte 1000 and expected at packed byte 1008.
        block[size_t(100) * c.firstStride] = 0xAB; // first byte of the second stream
        vbo.UpdateVertexData(data);
        EXPECT_EQ(0u, vbo.GetPackedStream(0).offset);
        EXPECT_EQ(c.secondOffset, vbo.GetPackedStream(1).offset) << c.firstStride;
        EXPECT_EQ(c.allocated, vbo.GetBufferMemorySize()) << c.firstStride;
        EXPECT_EQ(0xAB, vbo.GetVertexCopy()[c.secondOffset]);
    }
}

TEST_P(VertexBufferTest, AQuadDrawIsTwelveIndicesAndFourPrimitives)
{
    VBO* vbo = m_Device->CreateVBO();
    const float positions[8][3] = {{-1, -1, 0}, {0, -1, 0}, {0, 0, 0}, {-1, 0, 0},
                                   {0, 0, 0},   {1, 0, 0},  {1, 1, 0}, {0, 1, 0}};
    VertexBufferData data = PositionQuad(positions);
    // PositionQuad reports four vertices, and this buffer holds two quads.
    data.vertexCount = 8;
    vbo->UpdateVertexData(data);
    // Four indices per quad go in and six come out, since GLES has no quad primitive: two quads
    // become 12 indices and four triangles, while the vertex statistic stays at 8.
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    vbo->UpdateIndexData({quads, 8});
    GLCallRecorder recorder;
    std::vector<GLsizei> counts;
    GLCallHook<&GLDispatch::DrawElements> hook(recorder, [&](GLenum, GLsizei count, GLenum, const void*)
                                               { counts.push_back(count); });
    // Reset after the uploads so that the figures describe this one draw.
    m_Device->ResetFrameStats();
    vbo->DrawVBO(PositionBindings(), 0, 8, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(std::vector<GLsizei>{12}, counts);
    const GfxDeviceStats::Counters& stats = m_Device->GetFrameStats().counters;
    EXPECT_EQ(1, stats.drawCalls);
    EXPECT_EQ(4, stats.primitives);
    EXPECT_EQ(8, stats.vertices);
    m_Device->DeleteVBO(vbo);
}

TEST_P(VertexBufferTest, AChannelOfAnUnknownFormatIsReportedAndTheDrawStillHappens)
{
    VBO* vbo = m_Device->CreateVBO();
    VertexBufferData data = PositionQuad(kFullQuad);
    // Format 4 is one the GLES devices cannot read. The channel must also be added to the stream's
    // mask and bound for the draw, so that drawing comes to look at it.
    data.channels[kShaderChannelTexCoord0] = {0, 0, 4, 2};
    data.streams[0].channelMask |= 1u << kShaderChannelTexCoord0;
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData({kQuadTriangles, 6});
    VertexChannelBindings channels = PositionBindings();
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    const float red[4] = {1, 0, 0, 1};
    m_Device->SetColor(red);
    // Capture starts after the upload, so the message has to come from DrawVBO.
    LogCapture log;
    GLCallRecorder recorder;
    vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_NE(std::string::npos, log.Text().find("Vertex channel has invalid type for GLES"));
    // Only the unreadable channel is given up: the draw is still issued, and the red pixel shows
    // that positions and colour went through.
    EXPECT_EQ(1, recorder.Count("glDrawElements"));
    uint8_t pixel[4];
    Pixel(32, 32, pixel);
    EXPECT_EQ(255, pixel[0]);
    m_Device->DeleteVBO(vbo);
}

TEST_P(VertexBufferTest, MappingADynamicStreamTurnsToTheNextBuffer)
{
    VBO* vbo = m_Device->CreateVBO();
    std::vector<float> positions(3 * 200, 0.5f); // 2400 bytes: kept in GL buffers
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 0, 12, 0};
    data.buffer = reinterpret_cast<uint8_t*>(positions.data());
    data.vertexCount = 200;
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->UpdateVertexData(data);
    VertexStreamData mapped = {};
    if (!IsES3())
    {
        // Each mapping moves on by one buffer, so new writes do not land in the buffer filled
        // last.
        GLES2VBO* es2 = static_cast<GLES2VBO*>(vbo);
        ASSERT_TRUE(es2->IsVertexInGL());
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
        EXPECT_EQ(1, es2->GetCurrentVertexBuffer());
        vbo->UnmapVertexStream(0);
        // This mapping is left open on purpose for the shared checks below, which expect a mapped
        // stream on both levels.
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
        EXPECT_EQ(2, es2->GetCurrentVertexBuffer());
    }
    else
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    // The layout comes from the earlier upload, as mapping takes no stride or count.
    EXPECT_EQ(12, mapped.stride);
    EXPECT_EQ(200, mapped.vertexCount);
    ASSERT_NE(nullptr, mapped.buffer);
    mapped.buffer[0] = 1;
    EXPECT_TRUE(vbo->IsStreamMapped(0));
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsStreamMapped(0));
    m_Device->DeleteVBO(vbo);
}

TEST_P(VertexBufferTest, ChunkSizesAndDraws)
{
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    const uint32_t positionColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // Position and colour take 12 + 4 = 16 bytes, so ten vertices need 160. ES 3.0 reserves 192
    // for them, while ES 2.0 reserves 1024.
    ASSERT_TRUE(dynamic.GetChunk(positionColor, 10, 0, kDrawIndexedTriangles, &vertices, &indices));
    if (IsES3())
        EXPECT_EQ(192u, static_cast<DynamicGLES3VBO&>(dynamic).GetReservedVertexBytes());
    else
    {
        DynamicGLES2VBO& es2 = static_cast<DynamicGLES2VBO&>(dynamic);
        EXPECT_EQ(1024u, es2.GetReservedVertexBytes());
        EXPECT_EQ(8096u, es2.GetVertexBlockSize());
        // Zero counts return the chunk unused, so that the next one can be asked for.
        dynamic.ReleaseChunk(0, 0);
        ASSERT_TRUE(dynamic.GetChunk(positionColor, 600, 0, kDrawIndexedTriangles, &vertices, &indices));
        // 600 * 16 = 9600 bytes do not fit the block of 8096, so it grows to 9600 rounded up to a
        // multiple of 1024, which is 10240.
        EXPECT_EQ(10240u, es2.GetVertexBlockSize());
        dynamic.ReleaseChunk(0, 0);
        ASSERT_TRUE(dynamic.GetChunk(positionColor, 10, 0, kDrawIndexedTriangles, &vertices, &indices));
        EXPECT_EQ(10240u, es2.GetVertexBlockSize()) << "blocks never shrink";
    }
    // Mode 0 released without indices draws nothing.
    dynamic.ReleaseChunk(3, 0);
    // This recorder lives to the end of the test and its counts add up, so the single glDrawArrays
    // expected further down also relies on this draw issuing none.
    GLCallRecorder recorder;
    dynamic.DrawChunk(PositionBindings());
    EXPECT_EQ(0, recorder.Count("glDrawElements") + recorder.Count("glDrawArrays"));

    // A strip of 6 vertices: no index memory, 4 primitives.
    indices = nullptr;
    // The pointer was cleared beforehand because it could still hold the address from an earlier
    // chunk, which would hide whether this call supplied index memory.
    ASSERT_TRUE(dynamic.GetChunk(1u, 6, 0, kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(nullptr, indices);
    std::memcpy(vertices, kFullQuad, sizeof(kFullQuad));
    // Six vertices used in a strip make 6 - 2 = 4 triangles.
    dynamic.ReleaseChunk(6, 0);
    m_Device->ResetFrameStats();
    dynamic.DrawChunk(PositionBindings());
    EXPECT_EQ(1, recorder.Count("glDrawArrays"));
    EXPECT_EQ(4, m_Device->GetFrameStats().counters.primitives);

    // Quads: 8 vertices draw 12 indices, 4 primitives.
    std::vector<GLsizei> counts;
    // Hooked only now, so counts holds the quad draw alone.
    GLCallHook<&GLDispatch::DrawElements> hook(recorder, [&](GLenum, GLsizei count, GLenum, const void*)
                                               { counts.push_back(count); });
    ASSERT_TRUE(dynamic.GetChunk(1u, 8, 0, kDrawQuads, &vertices, &indices));
    // The mask asks for one channel, whose eight positions take 12 bytes each.
    std::memset(vertices, 0, 8 * 12);
    dynamic.ReleaseChunk(8, 0);
    m_Device->ResetFrameStats();
    dynamic.DrawChunk(PositionBindings());
    EXPECT_EQ(std::vector<GLsizei>{12}, counts);
    EXPECT_EQ(4, m_Device->GetFrameStats().counters.primitives);
}

// The shared quad index buffer covers 16380 quads; a bigger quad chunk would read past it.
TEST_P(VertexBufferTest, AQuadChunkBeyondTheQuadIndexBufferIsRefused)
{
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // 65520 / 4 = 16380 quads is exactly the limit and must still be accepted. Nothing is written
    // or drawn, so the chunk goes back with zero counts.
    EXPECT_TRUE(dynamic.GetChunk(1u, 65520, 0, kDrawQuads, &vertices, &indices));
    dynamic.ReleaseChunk(0, 0);
    LogCapture log;
    vertices = nullptr;
    // Four more vertices make quad 16381, the first one refused. vertices was cleared above so
    // that a null afterwards shows no memory was handed out.
    EXPECT_FALSE(dynamic.GetChunk(1u, 65524, 0, kDrawQuads, &vertices, &indices));
    EXPECT_EQ(nullptr, vertices);
    // A refused request leaves no chunk on loan, so no ReleaseChunk follows it.
    EXPECT_FALSE(dynamic.IsLendingChunk());
}

INSTANTIATE_TEST_SUITE_P(Levels, VertexBufferTest, ::testing::Values(2, 3), APILevelName());
} // namespace
