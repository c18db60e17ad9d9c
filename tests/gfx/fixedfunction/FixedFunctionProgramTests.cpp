// Linked fixed-function programs: their uniforms are device built-ins, their samplers sit on
// fixed units, and applying one draws with the device's built-in values, at both API levels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/gles/FixedFunctionGLSL.h"
#include "Runtime/gfx/gles/FixedFunctionGLSLProgram.h"
#include "Runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/fixedfunction/FixedFunctionTestKeys.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

namespace
{
// Holds the GL names a test creates until TearDown. Programs are local to the test bodies, so they
// are gone before TearDown runs, while the context and device of GLESDeviceTest still exist.
class FixedFunctionProgramTest : public GLESDeviceTest
{
protected:
    // The GL deletions have to come before the base TearDown, which deletes the device and resets
    // the context; after that there is no context left for these names.
    void TearDown() override
    {
        GLDispatch& gl = GetGLDispatch();
        for (GLuint shader : m_Shaders)
            gl.DeleteShader(shader);
        if (m_Buffer != 0)
            gl.DeleteBuffers(1, &m_Buffer);
        if (m_UniformBuffer != 0)
            gl.DeleteBuffers(1, &m_UniformBuffer);
        GLESDeviceTest::TearDown();
    }

    // The name is stored before compiling, so a shader whose text is rejected is still deleted in
    // TearDown. The expectation is not fatal: it prints the text, and the name is returned either
    // way.
    GLuint CompileShader(GLenum kind, const core::string& text)
    {
        const GLuint shader = GetGLDispatch().CreateShader(kind);
        m_Shaders.push_back(shader);
        EXPECT_TRUE(GlslGpuProgramGLES::CompileGLSLShader(
            shader, text, kind == GL_VERTEX_SHADER ? kGLSLErrorVertex : kGLSLErrorFragment))
            << text.c_str();
        return shader;
    }

    // Takes one key per stage so that a test can pair stages that do not match, as
    // FailedLinkLeavesNoProgram does. A test that wants a working program passes the same key
    // twice.
    std::unique_ptr<FixedFunctionProgramGLES> MakeProgram(const FixedFunctionStateGLES& vertexKey,
                                                          const FixedFunctionStateGLES& fragmentKey)
    {
        const int version = IsES3() ? 300 : 200;
        const GLuint vertex =
            CompileShader(GL_VERTEX_SHADER, GenerateFixedFunctionVertexShader(vertexKey, version));
        const GLuint fragment =
            CompileShader(GL_FRAGMENT_SHADER, GenerateFixedFunctionFragmentShader(fragmentKey, version));
        return std::unique_ptr<FixedFunctionProgramGLES>(new FixedFunctionProgramGLES(vertex, fragment));
    }

    // Parameters are looked up by property-name index, not by text. The result is null when the
    // linked program has no such parameter, for instance because the shader never reads it.
    const GpuProgramParameters::ValueParameter* FindParam(FixedFunctionProgramGLES& program, const char* name)
    {
        return program.GetParams().FindParam(ShaderLab::FastPropertyName(name).index);
    }

    // Clears the back buffer to black, draws a triangle over all of it with an identity
    // model-view-projection and returns the centre pixel.
    void DrawFullScreen(FixedFunctionProgramGLES& program, uint8_t pixel[4])
    {
        // Apply has to come first, because glUniform calls write to the program in use. The matrix
        // is then uploaded by hand, so the draw does not depend on any transform set on the
        // device.
        GLDispatch& gl = GetGLDispatch();
        program.Apply(m_Device->GetBuiltinParamValues());
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // gpuIndex has two meanings: with cbID -1 it is a uniform location, otherwise a byte
        // offset into a uniform block. The two branches below follow that split.
        const BuiltinShaderParamIndices::MatrixParamData& mvp =
            program.GetParams().GetBuiltinParams().mat[ShaderLab::kShaderInstanceMatMVP];
        // A failed ASSERT returns from this helper only, and it needs a void function, which is
        // why the pixel comes back through an argument. The calling test goes on with its pixel
        // array unchanged.
        ASSERT_NE(-1, mvp.gpuIndex);
        if (mvp.cbID == -1)
            gl.UniformMatrix4fv(mvp.gpuIndex, 1, GL_FALSE, identity);
        else
        {
            ASSERT_FALSE(program.GetParams().GetConstantBuffers().empty());
            const GpuProgramParameters::ConstantBuffer& block = program.GetParams().GetConstantBuffers()[0];
            // The buffer covers the whole block, not just the 64 bytes of the matrix, since GL
            // needs storage behind all of an active block. The other members stay zero.
            std::vector<uint8_t> data(size_t(block.size), 0);
            std::memcpy(data.data() + mvp.gpuIndex, identity, sizeof(identity));
            gl.GenBuffers(1, &m_UniformBuffer);
            gl.BindBuffer(GL_UNIFORM_BUFFER, m_UniformBuffer);
            gl.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(data.size()), data.data(), GL_STATIC_DRAW);
            gl.BindBufferBase(GL_UNIFORM_BUFFER, GLuint(block.bindIndex), m_UniformBuffer);
        }

        // One oversized triangle with corners (-1,-1), (3,-1) and (-1,3). Its long edge is x + y =
        // 2, which passes through (1,1), so the whole clip square is covered with no inner edge
        // near the centre pixel.
        const float positions[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        gl.GenBuffers(1, &m_Buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        gl.BufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl.Viewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
        // Depth test and blending are switched off so that state left by the device can neither
        // reject the triangle nor mix its colour with the cleared one.
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_BLEND);
        // Alpha is cleared to 0 too, so a discarded triangle leaves four zero bytes, while a drawn
        // one with alpha 1 leaves 255 in the last byte.
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        gl.DisableVertexAttribArray(0);
        gl.ReadPixels(kTestBackBufferSize / 2, kTestBackBufferSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixel);
    }

    std::vector<GLuint> m_Shaders;
    GLuint m_Buffer = 0;
    GLuint m_UniformBuffer = 0;
};

// The uniform colour replaces the vertex colours; alpha tested with function 4 (discard above the
// reference).
FixedFunctionStateGLES UniformColorKey(int alphaFunc)
{
    // No texture unit, light or fog is added, so the uniform colour and the alpha reference are
    // the only vector built-ins the tests below expect to be sent.
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    key.flags = kFFNoVertexColors;
    key.alphaFunc = int8_t(alphaFunc);
    return key;
}
} // namespace

// A GLSL linker may drop uniforms that are never read, so the key is built to make the shaders
// read each name in the list; a feature missing from the key would show up as a null parameter.
TEST_P(FixedFunctionProgramTest, UniformsAreDeviceBuiltinsAndSamplersSitOnTheirUnits)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    // Ambient and diffuse follow the (uniform) colour, so that it is read with lighting on.
    key.flags = kFFNoVertexColors | kFFColorMaterialAmbientDiffuse;
    SetLights(key, {2});
    // texture * constant + previous: every source of the unit is read.
    const uint32_t word =
        CombinerWord3(1, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0, kCombinerSourceConstant, 0);
    AddTextureUnit(key, word, word);
    // Unit 1 also reads the constant, which keeps _glesTextureEnvColor1 alive beside
    // _glesTextureEnvColor0. As the second unit added, it gets cube mask bit 1 << 1 = 2.
    const uint32_t onPrevious =
        CombinerWord(kCombinerModulate, kCombinerSourceConstant, 0, kCombinerSourcePrevious, 0);
    AddTextureUnit(key, onPrevious, ModulateTextureByVertexColor(), kTexGenCubeReflect, true);
    key.fogMode = 2;
    key.alphaFunc = 4;
    std::unique_ptr<FixedFunctionProgramGLES> program = MakeProgram(key, key);
    ASSERT_NE(0u, program->GetGLProgram());

    for (const char* name :
         {"_glesFFColor", "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesFrontMaterial.emission",
          "glstate_light0_diffuse", "glstate_light0_position", "glstate_lightmodel_ambient",
          "_glesAlphaTestReference", "_glesFogParams", "_glesFogColor"})
    {
        const GpuProgramParameters::ValueParameter* param = FindParam(*program, name);
        ASSERT_NE(nullptr, param) << name;
        // The name object is rebuilt from the stored ID, so the check covers the ID the program
        // keeps and not the text used to find it.
        ShaderLab::FastPropertyName id;
        id.index = param->nameID;
        EXPECT_TRUE(id.IsBuiltinVector()) << name;
    }

    const BuiltinShaderParamIndices& builtins = program->GetParams().GetBuiltinParams();
    for (int matrix :
         {int(ShaderLab::kShaderInstanceMatMVP), int(ShaderLab::kShaderInstanceMatMV),
          ShaderLab::kShaderInstanceMatTexture0 + 1, int(ShaderLab::kShaderInstanceMatNormalMatrix)})
    {
        EXPECT_NE(-1, builtins.mat[matrix].gpuIndex) << matrix;
        // With GLSL ES 3.00 the transforms live in uniform blocks; the normal matrix never does.
        const bool inBlock = IsES3() && matrix != ShaderLab::kShaderInstanceMatNormalMatrix;
        EXPECT_EQ(inBlock, builtins.mat[matrix].cbID != -1) << matrix;
    }
    EXPECT_EQ(IsES3() ? 2u : 0u, program->GetParams().GetConstantBuffers().size());

    GLDispatch& gl = GetGLDispatch();
    // A sampler uniform is 0 after linking, so the value 1 of u_sampler1 is what shows that units
    // are assigned. This is read back from GL, not from the program object.
    for (int unit = 0; unit < 2; ++unit)
    {
        const std::string name = "u_sampler" + std::to_string(unit);
        const GLint location = gl.GetUniformLocation(program->GetGLProgram(), name.c_str());
        ASSERT_NE(-1, location);
        GLint value = -1;
        gl.GetUniformiv(program->GetGLProgram(), location, &value);
        EXPECT_EQ(unit, value) << name;
    }
    // The samplers are bound to their units by number and are not listed as texture parameters,
    // although both are active.
    EXPECT_EQ(0, program->GetParams().GetTextureParamCount());
}

TEST_P(FixedFunctionProgramTest, ApplySendsBuiltinValuesOnlyWhenTheyChange)
{
    std::unique_ptr<FixedFunctionProgramGLES> program = MakeProgram(UniformColorKey(4), UniformColorKey(4));
    ASSERT_NE(0u, program->GetGLProgram());
    BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // Both values are set before the first Apply. The reference is stored as a vector but goes out
    // as a single float from x, hence one glUniform4fv for the colour and one glUniform1fv.
    values.SetVectorParam(ShaderLab::kShaderVecFFColor, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    values.SetVectorParam(ShaderLab::kShaderVecFFAlphaTestRef, Vector4f(1.0f, 0, 0, 0));

    {
        GLCallRecorder recorder;
        program->Apply(values);
        EXPECT_EQ(1, recorder.Count("glUniform4fv"));
        EXPECT_EQ(1, recorder.Count("glUniform1fv"));
        // After the reset just the second Apply is counted. With the same values and the program
        // already in use, it must send nothing and must not bind the program again.
        recorder.Reset();
        program->Apply(values);
        EXPECT_EQ(0, recorder.Count("glUniform4fv"));
        EXPECT_EQ(0, recorder.Count("glUniform1fv"));
        EXPECT_EQ(0, recorder.Count("glUseProgram"));
    }

    GLfloat color[4] = {};
    GetGLDispatch().GetUniformfv(program->GetGLProgram(), FindParam(*program, "_glesFFColor")->index, color);
    EXPECT_EQ(0.25f, color[0]);
    EXPECT_EQ(0.75f, color[2]);
}

TEST_P(FixedFunctionProgramTest, DrawsTheDeviceColorAndAlphaTestsAgainstTheDeviceReference)
{
    BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    values.SetVectorParam(ShaderLab::kShaderVecFFColor, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    std::unique_ptr<FixedFunctionProgramGLES> program = MakeProgram(UniformColorKey(4), UniformColorKey(4));
    ASSERT_NE(0u, program->GetGLProgram());

    uint8_t pixel[4] = {};
    // Alpha 1 is not above reference 1, so the pixel is kept. The colour 0.25, 0.5, 0.75 times 255
    // gives 63.75, 127.5 and 191.25, read as about 64, 128 and 191; the tolerance of 1 absorbs
    // rounding.
    values.SetVectorParam(ShaderLab::kShaderVecFFAlphaTestRef, Vector4f(1.0f, 0, 0, 0));
    DrawFullScreen(*program, pixel);
    EXPECT_NEAR(64, pixel[0], 1);
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_NEAR(191, pixel[2], 1);
    EXPECT_EQ(255, pixel[3]);

    // Alpha 1 above the reference 0.5 fails the test.
    values.SetVectorParam(ShaderLab::kShaderVecFFAlphaTestRef, Vector4f(0.5f, 0, 0, 0));
    DrawFullScreen(*program, pixel);
    // The bytes are added as int, so the sum cannot wrap and is zero only if all four channels
    // are.
    EXPECT_EQ(0, pixel[0] + pixel[1] + pixel[2] + pixel[3]);

    // Function 1 never passes.
    std::unique_ptr<FixedFunctionProgramGLES> never = MakeProgram(UniformColorKey(1), UniformColorKey(1));
    // The reference goes back to 1, with which function 4 kept the pixel, so an empty pixel here
    // is due to the function and not to the reference.
    values.SetVectorParam(ShaderLab::kShaderVecFFAlphaTestRef, Vector4f(1.0f, 0, 0, 0));
    DrawFullScreen(*never, pixel);
    EXPECT_EQ(0, pixel[0] + pixel[1] + pixel[2] + pixel[3]);
}

TEST_P(FixedFunctionProgramTest, AttributesSitWhereEveryGLSLProgramBindsThem)
{
    FixedFunctionStateGLES key = MakeFixedFunctionKey();
    key.flags = kFFLighting;
    SetLights(key, {1});
    // Two units are added so that the second texture coordinate, _glesMultiTexCoord1, is read;
    // lighting does the same for the normal.
    AddTextureUnit(key, ModulateTextureByVertexColor(), ModulateTextureByVertexColor());
    AddTextureUnit(key, ModulateTextureByVertexColor(), ModulateTextureByVertexColor());
    std::unique_ptr<FixedFunctionProgramGLES> program = MakeProgram(key, key);
    ASSERT_NE(0u, program->GetGLProgram());

    int count = 0;
    const GlslVertexAttribute* attributes = GetGlslVertexAttributes(count);
    std::string active;
    for (int i = 0; i < count; ++i)
    {
        const GLint location =
            GetGLDispatch().GetAttribLocation(program->GetGLProgram(), attributes[i].glslName);
        // The table serves all GLSL programs, so it may name attributes this one does not read; GL
        // reports those as -1.
        if (location == -1)
            continue;
        // The space closes each name, so a search for one cannot match the start of a longer one.
        active += std::string(attributes[i].glslName) + " ";
        EXPECT_EQ(attributes[i].location, location) << attributes[i].glslName;
    }
    // Without this check the loop would also pass if no attribute were active at all.
    for (const char* name : {"_glesVertex ", "_glesNormal ", "_glesMultiTexCoord1 "})
        EXPECT_NE(std::string::npos, active.find(name)) << name << "is read: " << active;
}

TEST_P(FixedFunctionProgramTest, FailedLinkLeavesNoProgram)
{
    // The fragment text reads a texture coordinate that the plain vertex text never writes.
    FixedFunctionStateGLES textured = MakeFixedFunctionKey();
    AddTextureUnit(textured, ModulateTextureByVertexColor(), ModulateTextureByVertexColor());
    LogCapture log;
    // The log capture has to exist before this call, because the link error is printed while the
    // program is being made. Both stages compile on their own; it is the pairing that fails.
    std::unique_ptr<FixedFunctionProgramGLES> program = MakeProgram(MakeFixedFunctionKey(), textured);
    EXPECT_EQ(0u, program->GetGLProgram());
    EXPECT_TRUE(log.Contains("-------- GLSL error: ")) << log.Text();
    GLCallRecorder recorder;
    // Applying a program whose GL name is 0 must issue no GL call at all, not even glUseProgram.
    program->Apply(m_Device->GetBuiltinParamValues());
    EXPECT_EQ(0, recorder.Total());
}

INSTANTIATE_TEST_SUITE_P(Levels, FixedFunctionProgramTest, ::testing::Values(2, 3), APILevelName());
