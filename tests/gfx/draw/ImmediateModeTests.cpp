// Immediate mode on both levels: batches cut at primitive boundaries (strips carried on), the
// current vertex template, and the draws and their statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/gfx/host_gl/GLCallHook.h"

namespace
{
// Feeds vertices between ImmediateBegin and ImmediateEnd and observes the result through hooked GL
// draws, frame statistics, pixels and the log. The device state keeps a current vertex, which the
// colour, normal and texture coordinate calls change, and a list to which ImmediateVertex adds a
// copy of it with a position. Hooks are installed before ImmediateBegin, so a draw made at any
// point of the list is seen. Immediate() returns a reference into the live state, so values needed
// later must be copied.
class ImmediateModeTest : public DrawTest
{
protected:
    ImmediateModeGLES& Immediate() { return m_Device->GetDeviceState().immediate; }
};

TEST_P(ImmediateModeTest, AnEmptyListDrawsNothing)
{
    m_Device->ImmediateBegin(kPrimitiveTriangles);
    // Created after ImmediateBegin so that only the calls made by ImmediateEnd are counted.
    GLCallRecorder recorder;
    m_Device->ImmediateEnd();
    EXPECT_EQ(0, recorder.Total());
}

TEST_P(ImmediateModeTest, BatchesAreCutAtPrimitiveBoundaries)
{
    GLCallRecorder recorder;
    std::vector<GLsizei> counts;
    GLCallHook<&GLDispatch::DrawArrays> hook(recorder,
                                             [&](GLenum, GLint, GLsizei count) { counts.push_back(count); });
    m_Device->ImmediateBegin(kPrimitiveTriangles);
    // 2048 is 682 triangles and two spare vertices. The cut falls at 2046, a multiple of three, so
    // no triangle is split; the spare two are still submitted and counted as vertices, but add no
    // primitive.
    for (int i = 0; i < 2048; ++i)
        m_Device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device->ImmediateEnd();
    EXPECT_EQ((std::vector<GLsizei>{2046, 2}), counts);
    EXPECT_EQ(682, m_Device->GetFrameStats().counters.primitives);
    EXPECT_EQ(2048, m_Device->GetFrameStats().counters.vertices);
}

// A strip cut into batches goes on from its last edge: every triangle of the strip is drawn.
TEST_P(ImmediateModeTest, ALongStripKeepsTheTrianglesAcrossItsBatches)
{
    GLCallRecorder recorder;
    std::vector<GLsizei> counts;
    GLCallHook<&GLDispatch::DrawArrays> hook(recorder,
                                             [&](GLenum, GLint, GLsizei count) { counts.push_back(count); });
    // A band 3000 vertices long whose first batch stays at the left edge and whose rest lies at
    // the right edge: only the triangles that join the batches cover the middle.
    const int n = 3000;
    m_Device->ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    m_Device->ImmediateBegin(kPrimitiveTriangleStripDeprecated);
    for (int i = 0; i < n; ++i)
    {
        // Each pair shares one x. Pairs 0 to 1021 are the first 2044 vertices and run from -1 to
        // -0.9; the other 478 pairs run from 0.9 to 1. The constants follow the batch size, so
        // they must change with it.
        const int pair = i / 2;
        const float x =
            pair < 1022 ? -1.0f + 0.1f * float(pair) / 1021.0f : 0.9f + 0.1f * float(pair - 1022) / 477.0f;
        m_Device->ImmediateVertex(x, (i & 1) ? 0.5f : -0.5f, 0.0f);
    }
    m_Device->ImmediateEnd();
    ASSERT_EQ(2u, counts.size());
    EXPECT_EQ(2044, counts[0]);
    EXPECT_EQ(n - 2044 + 2, counts[1]) << "the second batch starts with the last two vertices";
    // The second batch has 958 vertices. The two batches draw 2042 and 956 triangles, together the
    // 2998 of the uncut strip. It restarts at vertex 2042, an even position, so the alternating
    // winding is kept.
    EXPECT_EQ(n - 2, m_Device->GetFrameStats().counters.primitives);
    uint8_t pixel[4];
    Pixel(32, 32, pixel);
    EXPECT_EQ(255, pixel[1]) << "the joining triangles are drawn";
}

TEST_P(ImmediateModeTest, QuadsDrawSixIndicesPerFourVertices)
{
    GLCallRecorder recorder;
    std::vector<GLsizei> counts;
    GLCallHook<&GLDispatch::DrawElements> hook(recorder, [&](GLenum, GLsizei count, GLenum, const void*)
                                               { counts.push_back(count); });
    m_Device->ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 10; ++i) // two quads and an incomplete one
        m_Device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device->ImmediateEnd();
    // Two whole quads give 2 * 6 indices; the two left-over vertices get none. The expected
    // primitive count follows the ten vertices, 10 / 2 = 5.
    EXPECT_EQ(std::vector<GLsizei>{12}, counts);
    EXPECT_EQ(5, m_Device->GetFrameStats().counters.primitives);
}

TEST_P(ImmediateModeTest, TheCurrentVertex)
{
    m_Device->ImmediateColor(2.0f, -1.0f, 0.5f, 1.0f);
    // Components are clamped to 0..1, scaled by 255 and truncated, so 0.5 gives 127. Red is in the
    // lowest byte and alpha in the highest.
    const uint32_t color = Immediate().current.color;
    EXPECT_EQ(255u, color & 0xFF);
    EXPECT_EQ(0u, (color >> 8) & 0xFF);
    EXPECT_EQ(127u, (color >> 16) & 0xFF);
    EXPECT_EQ(255u, color >> 24);

    m_Device->ImmediateTexCoord(2, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(2.0f, Immediate().current.texCoords[2][1]);
    const ImmediateVertexGLES before = Immediate().current;
    {
        LogCapture log;
        m_Device->ImmediateTexCoord(8, 9.0f, 9.0f, 9.0f);
        EXPECT_NE(std::string::npos, log.Text().find("Invalid unit for texcoord"));
    }
    // A bytewise comparison shows that the rejected unit 8 changed nothing in the whole template.
    EXPECT_EQ(0, std::memcmp(&before, &Immediate().current, sizeof(before)));

    // The colour was set before ImmediateBegin and the normal after it; both must reach the
    // vertex, so beginning a list does not reset the template.
    m_Device->ImmediateBegin(kPrimitiveLines);
    m_Device->ImmediateNormal(0.0f, 1.0f, 0.0f);
    m_Device->ImmediateVertex(1.0f, 2.0f, 3.0f);
    ASSERT_EQ(1u, Immediate().vertices.Size());
    EXPECT_EQ(3.0f, Immediate().vertices[0].vertex[2]);
    EXPECT_EQ(1.0f, Immediate().vertices[0].normal[1]);
    EXPECT_EQ(color, Immediate().vertices[0].color);
    // Invalidation zeroes the template and empties the list.
    m_Device->InvalidateState();
    EXPECT_EQ(0u, Immediate().vertices.Size());
    EXPECT_EQ(0u, Immediate().current.color);
}

TEST_P(ImmediateModeTest, UnknownShapeIsReportedAndBeginsNothing)
{
    // An open list with one vertex is left pending, so the checks at the end can show that the
    // refused shape neither emptied it nor changed its mode.
    m_Device->ImmediateBegin(kPrimitiveLines);
    m_Device->ImmediateVertex(1.0f, 0.0f, 0.0f);
    LogCapture log;
    GLCallRecorder recorder;
    m_Device->ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, 2);
    EXPECT_NE(std::string::npos, log.Text().find("Unknown ImmediateShape"));
    EXPECT_EQ(0, recorder.Total());
    EXPECT_EQ(1u, Immediate().vertices.Size());
    EXPECT_EQ(int(kPrimitiveLines), Immediate().mode);
}

INSTANTIATE_TEST_SUITE_P(Levels, ImmediateModeTest, ::testing::Values(2, 3), APILevelName());
} // namespace
