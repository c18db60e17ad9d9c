// Draw preparation: fixed-function programs found by key in three caches that share shaders
// between keys a stage does not read, GLSL programs drawn as set, the per-draw values, and the
// golden frame of the draw demo on both levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/SubProgram.h"
#include "Runtime/gfx/gles/DrawPrepareGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Tools/drawdemo/DrawDemoScene.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/gfx/host_gl/GLCallHook.h"

namespace
{
// Runs each test at API levels 2 and 3 on a device that the base fixture has cleared to black,
// given identity view and projection matrices and reset frame statistics. Some tests write
// DeviceStateGLES directly and then call PrepareDraw or BuildFixedFunctionKey, which shows key
// building and cache growth without drawing geometry; others draw and read pixels back. The
// program and shader counts are totals for the device's level, so a test that expects absolute
// numbers has to empty the caches first.
class DrawPrepareTest : public DrawTest
{
protected:
    void DrawRedQuad()
    {
        // The quad carries positions only, so its colour comes from the device colour or the
        // active program; it is red only if the caller has arranged that.
        VBO* vbo = m_Device->CreateVBO();
        vbo->UpdateVertexData(PositionQuad(kFullQuad));
        vbo->UpdateIndexData({kQuadTriangles, 6});
        vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
        m_Device->DeleteVBO(vbo);
    }

    // The second argument picks the cache that is counted: 0 for linked programs, 1 for vertex
    // shaders, 2 for fragment shaders.
    int Programs() const { return GetFixedFunctionCacheSizes(m_Device->GetAPILevelGLES(), 0); }
    int VertexShaders() const { return GetFixedFunctionCacheSizes(m_Device->GetAPILevelGLES(), 1); }
    int FragmentShaders() const { return GetFixedFunctionCacheSizes(m_Device->GetAPILevelGLES(), 2); }
};

TEST_P(DrawPrepareTest, FixedFunctionColourAndAGLSLProgramDrawTheSameRedPixels)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_Device->SetColor(red);
    DrawRedQuad();
    uint8_t pixel[4];
    Pixel(32, 32, pixel);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
    EXPECT_FALSE(m_Device->GetDeviceState().vertexColorsPresent) << "no colour channel was bound";

    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Without this clear the red left by the first draw would satisfy the second comparison even
    // if the GLSL draw produced nothing.
    m_Device->Clear(kGfxClearColor, black, 1.0f, 0);
    const bool es3 = IsES3();
    // One text holds both stages, told apart by the VERTEX and FRAGMENT defines. On ES 3.0 the
    // version directive follows the prefix with no line break, because GLSL ES 3.00 wants it ahead
    // of everything else in the shader.
    const std::string text =
        std::string(es3 ? "!!GLES3#version 300 es\n" : "!!GLES") + "#ifdef VERTEX\n" +
        (es3 ? "in" : "attribute") +
        " highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n" +
        (es3 ? "out lowp vec4 color;\nvoid main() { color = vec4(1.0, 0.0, 0.0, 1.0); }\n"
             : "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n") +
        "#endif\n";
    ShaderLab::InitializePropertySheets();
    {
        // The inner block makes subProgram go out of scope before the property sheets are cleaned
        // up.
        ShaderLab::SubProgram subProgram(text.c_str(), nullptr);
        ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
        programs[kShaderVertex] = &subProgram;
        ShaderLab::PropertySheet* sheet = new ShaderLab::PropertySheet();
        GraphicsHelper::SetShaders(programs, sheet);
        ASSERT_TRUE(m_Device->IsShaderActive(kShaderVertex));
        DrawRedQuad();
        uint8_t glsl[4];
        Pixel(32, 32, glsl);
        EXPECT_EQ(0, std::memcmp(pixel, glsl, 4));
        ShaderLab::SubProgram* none[kShaderTypeCount] = {};
        // The shaders are unset while the sheet and subProgram both still exist; only then is the
        // sheet released and the sub-program destroyed at the end of the block.
        GraphicsHelper::SetShaders(none, sheet);
        sheet->Release();
    }
    ShaderLab::CleanupPropertySheets();
}

TEST_P(DrawPrepareTest, CachesShareTheShadersOfKeysTheOtherStageIgnores)
{
    DeviceStateGLES& state = m_Device->GetDeviceState();
    // Starts from empty caches, so the counts are exact: programs, vertex and fragment shaders go
    // 1/1/1, then 2/1/2 after the alpha change, then 3/2/2 after the topology change.
    m_Device->DeleteFixedFunctionPrograms();
    state.alphaFunc = 4;
    m_Device->PrepareDraw(false);
    EXPECT_EQ(1, Programs());
    state.alphaFunc = 6;
    m_Device->PrepareDraw(false);
    EXPECT_EQ(2, Programs()) << "a new program";
    EXPECT_EQ(2, FragmentShaders()) << "the alpha test is in the fragment text";
    EXPECT_EQ(1, VertexShaders()) << "the vertex text does not read it";

    // alphaFunc stays at 6, so the new key differs from the second one in topology alone and can
    // take over its fragment shader.
    state.drawTopology = kPrimitivePoints;
    m_Device->PrepareDraw(false);
    EXPECT_EQ(3, Programs());
    EXPECT_EQ(2, VertexShaders()) << "points write a point size";
    EXPECT_EQ(2, FragmentShaders());
    m_Device->PrepareDraw(false);
    EXPECT_EQ(3, Programs()) << "found again, not rebuilt";
}

TEST_P(DrawPrepareTest, KeyFields)
{
    DeviceStateGLES& state = m_Device->GetDeviceState();
    // Each row gives the inputs up to colors, then the expected key. Settings without effect
    // collapse to 0 so that equivalent states share a program: fog mode -1 becomes 0, and alpha
    // functions 255 and 8 both become 0, while 5 is kept.
    struct Case
    {
        const char* what;
        int fogMode;
        int alphaFunc;
        int topology;
        bool colors;
        int keyFog;
        int keyAlpha;
        uint8_t flags;
    } cases[] = {
        {"fog not set", -1, 255, kPrimitiveTriangles, true, 0, 0, 0},
        {"linear fog", 1, 8, kPrimitiveTriangles, true, 1, 0, 0},
        {"alpha greater", 0, 5, kPrimitiveTriangles, true, 0, 5, 0},
        {"points", 0, 0, kPrimitivePoints, true, 0, 0, kFFPoints},
        {"no vertex colours", 0, 0, kPrimitiveTriangles, false, 0, 0, kFFNoVertexColors},
    };
    for (const Case& c : cases)
    {
        state.alphaFunc = c.alphaFunc;
        state.drawTopology = c.topology;
        state.vertexColorsPresent = c.colors;
        // With lighting off, every row expects no lights and all bits set in lightKinds.
        state.lighting = false;
        const FixedFunctionStateGLES key = BuildFixedFunctionKey(state, c.fogMode);
        EXPECT_EQ(c.keyFog, key.fogMode) << c.what;
        EXPECT_EQ(c.keyAlpha, key.alphaFunc) << c.what;
        EXPECT_EQ(c.flags, key.flags) << c.what;
        EXPECT_EQ(0, key.lightCount) << c.what;
        EXPECT_EQ(0xFFFFFFFFu, key.lightKinds) << c.what;
    }
}

TEST_P(DrawPrepareTest, ThePropertyBlockAppliesToOneDrawOnly)
{
    const int32_t names[1] = {ShaderLab::FastPropertyName("_Tint").index};
    const Vector4f values[1] = {Vector4f(1, 2, 3, 4)};
    m_Device->AssignMaterialProperties(names, values, 1);
    // Checks that the block really arrived; otherwise the emptiness checked after PrepareDraw
    // would prove nothing.
    ASSERT_EQ(1u, m_Device->GetMaterialPropertyNames().Size());
    m_Device->PrepareDraw(false);
    EXPECT_TRUE(m_Device->GetMaterialPropertyNames().Empty());
    EXPECT_TRUE(m_Device->GetMaterialPropertyValues().Empty());
}

TEST_P(DrawPrepareTest, UnknownTexGenModeIsReportedAndDrawingGoesOn)
{
    DeviceStateGLES& state = m_Device->GetDeviceState();
    // Unit 0 has to be in use, or its unknown mode would never be looked at.
    state.textureUnitsInUse = 1;
    state.textures[0].texGen = 7;
    float worldView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float value[16];
    LogCapture log;
    m_Device->TextureMatrixValue(0, worldView, value);
    EXPECT_NE(std::string::npos, log.Text().find("Unknown TexGen mode 7"));
    // A unit that is not in use is the identity whatever it holds.
    state.textures[1].identity = 0;
    // The 5 is a marker: reading back 1 shows that the stored matrix was passed over because unit
    // 1 lies beyond the one unit in use.
    state.textures[1].textureMatrix[0] = 5.0f;
    m_Device->TextureMatrixValue(1, worldView, value);
    EXPECT_EQ(1.0f, value[0]);
    state.textureUnitsInUse = 0;
}

// The draw demo's frame against its golden image, per pixel within 2 per channel.
TEST_P(DrawPrepareTest, DrawDemoFrameMatchesItsGoldenImage)
{
    std::vector<uint8_t> frame;
    ASSERT_TRUE(DrawDemoFrame(*m_Device, frame));
    // Each level has its own image, for example drawdemo_es2.png for level 2.
    const std::string path =
        std::string(VELTO_GFX_GOLDEN_DIR) + "/drawdemo_es" + std::to_string(GetParam()) + ".png";
    const char* update = std::getenv("VELTO_UPDATE_GOLDEN");
    // Only the exact value 1 switches to writing. That run returns early, so it compares no pixels
    // and checks no statistics.
    if (update != nullptr && std::string(update) == "1")
    {
        ASSERT_TRUE(WriteRGBAPng(path, frame, kDrawDemoSize, kDrawDemoSize));
        return;
    }
    std::vector<uint8_t> golden;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadRGBAPng(path, golden, width, height)) << path << " (VELTO_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(kDrawDemoSize, width);
    ASSERT_EQ(kDrawDemoSize, height);
    // The loop below indexes golden by the size of frame, so the sizes must agree first.
    ASSERT_EQ(golden.size(), frame.size());
    int differing = 0;
    // Counts channels, not pixels. The bytes are widened to int so the difference can be negative:
    // 10 against 12 passes, 10 against 13 counts as one.
    for (size_t i = 0; i < frame.size(); ++i)
        differing += std::abs(int(frame[i]) - int(golden[i])) > 2;
    EXPECT_EQ(0, differing) << "channel values off by more than 2 against " << path;
    // The batch merges two draw calls but adds one to drawCalls. Both levels make the first five
    // draws named in the message; ES 3.0 adds the skin pass and the strip, giving seven.
    const GfxDeviceStats::Counters& stats = m_Device->GetFrameStats().counters;
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(2, stats.batchedDrawCalls);
    EXPECT_EQ(IsES3() ? 7 : 5, stats.drawCalls)
        << "mesh, batch, cube, lines, dodecahedron; skin pass and strip";
}

INSTANTIATE_TEST_SUITE_P(Levels, DrawPrepareTest, ::testing::Values(2, 3), APILevelName());
} // namespace
