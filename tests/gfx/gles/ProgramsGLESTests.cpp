// GLSL programs through the OpenGL ES devices: GraphicsHelper::SetShaders hands a sub-program's fog
// variant with the material's values to the device, a draw applies it, and destroying a
// sub-program frees it with its GL objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/TexEnvGLES.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/gfx/programs/ProgramTestFixture.h"

namespace
{
// Drives real GLSL programs through SetShaders and PrepareDraw, then checks the device state and
// the GL calls that result. The fixture supplies one material and the text of one pass program;
// each test builds its own sub-program from them. SetUp builds the property sheet system before
// the material and TearDown undoes that in reverse, while the device still exists. Sub-programs
// made on a test's stack are destroyed before TearDown for the same reason.
class ProgramsGLESTest : public GlslProgramTest
{
protected:
    void SetUp() override
    {
        GlslProgramTest::SetUp();
        ShaderLab::InitializePropertySheets();
        m_Material = new ShaderLab::PropertySheet();
        m_Material->SetVector(ShaderLab::FastPropertyName("_Tint"), Vector4f(0.5f, 0.25f, 0.125f, 1.0f));
    }
    void TearDown() override
    {
        m_Material->Release();
        ShaderLab::CleanupPropertySheets();
        GlslProgramTest::TearDown();
    }

    // A pass program that fog can be patched into, reading "_Tint".
    std::string TintText() const
    {
        // The prefix has to match the API level under test. Multiplying by uv.x keeps both the
        // varying and _Tint in use, since a linker may drop an unused uniform and leave nothing to
        // read back.
        return (IsES3() ? "!!GLES3" : "!!GLES") +
               Body(VaryingOut("highp vec2 uv;\n"), "  uv = gl_Position.xy;\n",
                    VaryingIn("highp vec2 uv;\n") + "uniform lowp vec4 _Tint;\n",
                    std::string("  ") + FragColor() + " = _Tint * uv.x;\n");
    }

    DeviceStateGLES& State() { return m_Device->GetDeviceState(); }

    // Owned by the fixture: created in SetUp and given up with Release in TearDown.
    ShaderLab::PropertySheet* m_Material = nullptr;
};

TEST_P(ProgramsGLESTest, SetShadersAndDrawApplyTheFogVariantWithTheMaterialValues)
{
    ShaderLab::SubProgram subProgram(TintText().c_str(), nullptr);
    GlslGpuProgramGLES* program = AsGlslGpuProgramGLES(subProgram.GetGpuProgram());
    ASSERT_NE(nullptr, program);
    // The slots of the other stages stay null; the vertex slot alone brings in the whole GLSL
    // program.
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = &subProgram;

    // Fog is set before SetShaders because the current mode decides which variant is made: the
    // checks below look it up under kFogExp.
    SetFog(kFogExp, 0.0f, 0.0f, 0.5f);
    {
        LogCapture quiet;
        GraphicsHelper::SetShaders(programs, m_Material);
    }
    ASSERT_NE(0u, program->GetGLProgram(kFogExp)) << "the device made the variant";
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex));
    EXPECT_EQ(program, State().activeProgram);
    EXPECT_EQ(subProgram.GetParams(kFogExp), State().activeProgramParams);
    // The parameter's index doubles as the uniform location for the read-back below.
    const GpuProgramParameters::ValueParameter* tint =
        subProgram.GetParams(kFogExp)->FindParam(ShaderLab::FastPropertyName("_Tint").index);
    ASSERT_NE(nullptr, tint);

    // With no program current, the first draw has to bind one, so its glUseProgram call shows up
    // in the list.
    GlslGpuProgramGLES::SetProgram(&State(), 0);
    GLCallRecorder recorder;
    std::vector<GLuint> used;
    GLCallHook<&GLDispatch::UseProgram> uses(recorder, [&](GLuint name) { used.push_back(name); });
    m_Device->PrepareDraw(false);
    // Nothing changed since the first draw, so this one must add neither a bind nor a uniform
    // upload to the counts below.
    m_Device->PrepareDraw(false);
    EXPECT_EQ(std::vector<GLuint>{program->GetGLProgram(kFogExp)}, used) << "bound once";
    float sent[4] = {};
    // Reads the values back from the GL program itself. The components 0.25 and 1.0 are exact in
    // binary, so they can be compared without a tolerance.
    GetGLDispatch().GetUniformfv(program->GetGLProgram(kFogExp), tint->index, sent);
    EXPECT_EQ(0.25f, sent[1]);
    EXPECT_EQ(1.0f, sent[3]);
    EXPECT_EQ(3, recorder.Count("glUniform4fv")) << "_Tint, the fog colour and parameters, each once";

    // Texture combiners switch to fixed function: the GLSL program is no longer drawn with.
    ShaderLab::TextureStage stage;
    gGraphicsCaps.maxAttributes = 16;
    TextureCombiners* combiners = m_Device->CreateTextureCombiners(1, &stage, m_Material, false, false);
    ASSERT_NE(nullptr, combiners);
    m_Device->SetTextureCombiners(combiners, m_Material);
    m_Device->DeleteTextureCombiners(combiners);
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    // Forgets the bind of the earlier draws, so that entry 0 is the one made by the next draw.
    used.clear();
    m_Device->PrepareDraw(false);
    // The fixed-function program of the state draws now.
    ASSERT_EQ(1u, used.size());
    EXPECT_NE(program->GetGLProgram(kFogExp), used[0]);
    EXPECT_NE(program->GetGLProgram(0), used[0]);
}

TEST_P(ProgramsGLESTest, WithoutAGLSLProgramTheDeviceHasNone)
{
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    GraphicsHelper::SetShaders(programs, m_Material);
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    EXPECT_EQ(nullptr, State().activeProgramParams);
    // The material has values, but with no program to read them none are gathered for upload.
    EXPECT_TRUE(State().programParamBuffer.Empty());
}

TEST_P(ProgramsGLESTest, DestroyingASubProgramFreesItAndItsGLPrograms)
{
    // On the heap, because the program stage below takes it over and destroys it.
    ShaderLab::SubProgram* subProgram = new ShaderLab::SubProgram(TintText().c_str(), nullptr);
    GlslGpuProgramGLES* program = AsGlslGpuProgramGLES(subProgram->GetGpuProgram());
    ASSERT_NE(nullptr, program);
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = subProgram;
    SetFog(kFogLinear, 0.0f, 10.0f, 0.0f);
    {
        LogCapture quiet;
        GraphicsHelper::SetShaders(programs, m_Material);
    }
    ASSERT_NE(0u, program->GetGLProgram(kFogLinear));
    ASSERT_TRUE(m_Device->IsShaderActive(kShaderVertex));

    // Through the program stage, as a shader's passes release them.
    const std::vector<GLuint> variants = {program->GetGLProgram(0), program->GetGLProgram(kFogLinear)};
    GLCallRecorder recorder;
    std::vector<GLuint> deleted;
    GLCallHook<&GLDispatch::DeleteProgram> deletes(recorder, [&](GLuint name) { deleted.push_back(name); });
    {
        // Leaving this scope destroys the stage and with it the sub-program, which sets off the GL
        // deletions.
        ShaderLab::Program stage(1, kShaderVertex);
        stage.AddSubProgram(subProgram, ShaderKeywordSet());
        ASSERT_EQ(1, stage.GetSubProgramCount());
    }
    // Exactly these two names, in this order: entry 0 first, then the linear fog variant.
    EXPECT_EQ(variants, deleted);
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex)) << "the device forgot the destroyed program";
    std::vector<GLuint> used;
    {
        GLCallRecorder drawRecorder;
        GLCallHook<&GLDispatch::UseProgram> uses(drawRecorder, [&](GLuint name) { used.push_back(name); });
        m_Device->PrepareDraw(false);
    }
    for (GLuint variant : variants)
        EXPECT_EQ(0, std::count(used.begin(), used.end(), variant)) << "a destroyed program is never bound";

    m_Device->DestroySubProgram(nullptr); // ignored
}

// Runs each test once per API level, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Levels, ProgramsGLESTest, ::testing::Values(2, 3), APILevelName());
} // namespace
