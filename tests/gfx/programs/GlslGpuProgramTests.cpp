/*
 * Drives the GLSL program class on a live GL context at API levels 2 and 3, checking how it binds
 * attributes, turns uniforms into parameters, uploads values and builds fog variants. Most tests
 * put a program text together with Body, pass it to Create, and then check the
 * CreateGpuProgramOutput that was filled against what GL itself reports. Where uploads matter, a
 * GLCallRecorder is placed after the setup so that only later calls count, with a UniformCapture
 * on top when the arguments are needed. Limits in gGraphicsCaps and CurrentShaderName are globals,
 * set before Create. Fog settings and packed values have to be in place before ApplyProgram.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/TextureUnitsGLES.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/gfx/programs/ProgramTestFixture.h"

namespace
{
// Uniform uploads with their arguments, forwarded to GL.
struct UniformCapture
{
    // One upload as GL received it. A call fills either floats or ints and leaves the other empty.
    struct Call
    {
        int location;
        std::vector<float> floats;
        std::vector<int> ints;
    };

    // Both hooks capture this, so a capture must stay at one address while it is hooked. Tests
    // declare the recorder first, which makes it outlive the hooks.
    explicit UniformCapture(GLCallRecorder& recorder)
        : vec4(recorder,
               [this](GLint location, GLsizei, const GLfloat* value) {
                   // The count argument is ignored and four floats are kept, so an upload of a
                   // whole array would show its first vector alone.
                   vec4Calls.push_back({location, std::vector<float>(value, value + 4), {}});
               }),
          int1(recorder,
               [this](GLint location, GLsizei, const GLint* value) {
                   int1Calls.push_back({location, {}, std::vector<int>(value, value + 1)});
               })
    {
    }

    // Gives the newest upload to a location, or null if there was none. The pointer goes into
    // vec4Calls, so a further captured upload may invalidate it.
    const Call* LastVec4At(int location) const
    {
        // The index is tested before it is lowered: two entries are visited as 1 then 0, and an
        // empty list never enters the loop, although size_t cannot go below zero.
        for (size_t i = vec4Calls.size(); i-- > 0;)
        {
            if (vec4Calls[i].location == location)
                return &vec4Calls[i];
        }
        return nullptr;
    }

    // The lists stand before the hooks because members are built in this order and destroyed in
    // reverse, so a hook never finds its list missing.
    std::vector<Call> vec4Calls;
    std::vector<Call> int1Calls;
    GLCallHook<&GLDispatch::Uniform4fv> vec4;
    GLCallHook<&GLDispatch::Uniform1iv> int1;
};

int Id(const char* name)
{
    return ShaderLab::FastPropertyName(name).index;
}

// Null means the program has no value parameter of that name, which several tests check for on
// purpose.
const GpuProgramParameters::ValueParameter* Find(GpuProgramParameters& params, const char* name)
{
    return params.FindParam(Id(name));
}

// Values for ApplyProgram tests: every vector (1, 2, 3, 4) times the property's own factor.
float gValueScale = 1.0f;
// The entries are positional: float, vector and matrix lookups are replaced, while texture and
// buffer lookups come from the table in force when this one is initialised. The property asked for
// is ignored, so equal types get equal values. gValueScale is read at call time and must be set
// before the values are prepared.
const GpuProgramValueLookups kScaledLookups = {
    [](const ShaderLab::PropertySheet*, int, float& value, const void*& location)
    {
        value = 1.9f * gValueScale;
        location = nullptr;
        return int(kPropertySourceSheet);
    },
    [](const ShaderLab::PropertySheet*, int, float value[4], const void*& location)
    {
        for (int i = 0; i < 4; ++i)
            value[i] = float(i + 1) * gValueScale;
        location = nullptr;
        return int(kPropertySourceSheet);
    },
    [](const ShaderLab::PropertySheet*, int, int, float* values, int maxCount, int& count,
       const void*& location)
    {
        // At most 16 floats are written, and fewer if the caller has less room. Each one is its
        // own index, without the scale, so a misplaced matrix element can be told by its value.
        count = maxCount < 16 ? maxCount : 16;
        for (int i = 0; i < count; ++i)
            values[i] = float(i);
        location = nullptr;
        return int(kPropertySourceSheet);
    },
    GetGpuProgramValueLookups().getTexture,
    GetGpuProgramValueLookups().getBuffer,
};
} // namespace

class GlslGpuProgramTest : public GlslProgramTest
{
protected:
    // Asks the linked GL program rather than the channel bindings, so it shows what the driver
    // really uses. GL answers -1 for a name that is not an active attribute.
    GLint AttribLocation(GLuint program, const char* name)
    {
        return GetGLDispatch().GetAttribLocation(program, name);
    }
};

TEST_P(GlslGpuProgramTest, BindsAttributesToTheirFixedLocationsAndFindsParameters)
{
    // Every declared input and uniform takes part in the result, because a linker may drop unused
    // ones and their locations would then read as -1.
    const std::string body = Body(
        std::string(Attribute()) + "lowp vec4 _glesColor;\n" + Attribute() + "highp vec3 _glesNormal;\n" +
            Attribute() + "highp vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n" +
            VaryingOut("highp vec4 v;\n"),
        "  gl_Position = glstate_matrix_mvp * _glesVertex;\n  v = _glesColor + _glesMultiTexCoord0 + "
        "vec4(_glesNormal, 0.0);\n",
        VaryingIn("highp vec4 v;\n") + "uniform lowp vec4 _Color;\nuniform int _Count;\nuniform sampler2D "
                                       "_MainTex;\nuniform samplerCube _Cube;\n",
        std::string("  ") + FragColor() + " = " + Texture2D() +
            "(_MainTex, v.xy) * _Color * float(_Count) + " + (IsES3() ? "texture" : "textureCube") +
            "(_Cube, v.xyz);\n");
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    const GLuint gl = program->GetGLProgram(0);
    EXPECT_EQ(0, AttribLocation(gl, "_glesVertex"));
    EXPECT_EQ(1, AttribLocation(gl, "_glesColor"));
    EXPECT_EQ(2, AttribLocation(gl, "_glesNormal"));
    EXPECT_EQ(3, AttribLocation(gl, "_glesMultiTexCoord0"));

    const VertexChannelBindings& channels = *output.channelAssigns;
    // One bit for each target in use. The vertex bit belongs to _glesVertex, which the text above
    // uses without declaring it, since Body supplies it.
    EXPECT_EQ((1u << kVertexCompVertex) | (1u << kVertexCompColor) | (1u << kVertexCompNormal) |
                  (1u << kVertexCompTexCoord0),
              channels.GetTargetMask());
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_TRUE(channels.IsDirect());

    GpuProgramParameters& params = *output.params;
    // The matrix is found in the slot for built-in matrices, under the location GL gave it, rather
    // than by a search for its name.
    EXPECT_EQ(GetGLDispatch().GetUniformLocation(gl, "glstate_matrix_mvp"),
              params.GetBuiltinParams().mat[ShaderLab::kShaderInstanceMatMVP].gpuIndex);
    const GpuProgramParameters::ValueParameter* color = Find(params, "_Color");
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(GetGLDispatch().GetUniformLocation(gl, "_Color"), color->index);
    EXPECT_EQ(4, color->colCount);
    const GpuProgramParameters::ValueParameter* count = Find(params, "_Count");
    ASSERT_NE(nullptr, count);
    EXPECT_EQ(GpuProgramParameters::kValueInt, count->type);
    ASSERT_EQ(2, params.GetTextureParamCount());
    const GpuProgramParameters::TextureParameter* mainTex =
        params.FindTextureParam(Id("_MainTex"), kTexDim2D);
    const GpuProgramParameters::TextureParameter* cube = params.FindTextureParam(Id("_Cube"), kTexDimCUBE);
    ASSERT_NE(nullptr, mainTex);
    ASSERT_NE(nullptr, cube);
    // GL refuses to draw when samplers of different types point at the same unit, so the 2D and
    // the cube texture need one each.
    EXPECT_NE(mainTex->unit, cube->unit);
    EXPECT_EQ(-1, mainTex->samplerIndex);
    GLint unit = -1;
    // No program has been applied yet, so the unit read back here must have been sent to the
    // sampler uniform during creation. Starting from -1 keeps a failed query from passing as unit
    // 0.
    GetGLDispatch().GetUniformiv(gl, GetGLDispatch().GetUniformLocation(gl, "_Cube"), &unit);
    EXPECT_EQ(cube->unit, unit);
    // The cache has to reach past the location of _Color: a location of 5 needs at least 6 slots.
    EXPECT_GT(program->GetUniformCache(0).slotCount, color->index);
}

TEST_P(GlslGpuProgramTest, TangentSharesTheLocationOfTheFirstFreeTextureCoordinate)
{
    const std::string body = Body(std::string(Attribute()) + "highp vec4 _glesTANGENT;\n" + Attribute() +
                                      "highp vec4 _glesMultiTexCoord0;\n",
                                  "  gl_Position += _glesTANGENT + _glesMultiTexCoord0;\n", "", "");
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    // Texture coordinate 0 sits at location 3, so 5 is the place of coordinate 2 (3 + 2). The
    // tangent lands there although this text leaves coordinate 1 unused as well.
    EXPECT_EQ(5, AttribLocation(program->GetGLProgram(0), "_glesTANGENT"));
    EXPECT_EQ(kShaderChannelTangent, output.channelAssigns->GetSourceForTarget(kVertexCompTexCoord0 + 2));
    // The bindings still count as direct, even though a tangent source feeds a texture coordinate
    // target.
    EXPECT_TRUE(output.channelAssigns->IsDirect());
}

TEST_P(GlslGpuProgramTest, TooManyAttributesStopsTheBindingButStillCompiles)
{
    // Fixed locations start at 0, so a limit of 4 leaves 0 to 3, and texture coordinate 1 would
    // need 3 + 1 = 4. The value must be lowered before Create; it does not change what the driver
    // itself accepts.
    gGraphicsCaps.maxAttributes = 4;
    const std::string body =
        Body(std::string(Attribute()) + "highp vec4 _glesMultiTexCoord1;\n" + Attribute() +
                 "highp vec4 _glesMultiTexCoord2;\n" + Attribute() + "highp vec4 _glesTANGENT;\n",
             "  gl_Position += _glesMultiTexCoord1 + _glesMultiTexCoord2 + _glesTANGENT;\n", "", "");
    LogCapture log;
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    // Attributes without a bound location are given one by the linker, so the program still links.
    EXPECT_TRUE(program->IsSupported());
    EXPECT_TRUE(log.Contains("Shader uses too many vertex attributes for this platform"));
    // The vertex row was bound before the limit was reached; nothing after it, not the tangent.
    EXPECT_EQ(1u << kVertexCompVertex, output.channelAssigns->GetTargetMask());
    EXPECT_EQ(0u, output.channelAssigns->GetSourceMask() & (1u << kShaderChannelTangent));
}

// An element's parameter name is the array name followed directly by the index: _Colors[1] is
// found as _Colors1, and the bare array name finds nothing.
TEST_P(GlslGpuProgramTest, UniformArraysBecomeOneParameterPerElement)
{
    const std::string body = Body(
        "uniform highp vec4 _Colors[3];\nuniform highp vec4 x[1];\nuniform highp mat4 _Mats[2];\n",
        "  gl_Position += _Colors[0] + _Colors[1] + _Colors[2] + x[0] + _Mats[0] * _Mats[1] * gl_Position;\n",
        "", "");
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    const GLuint gl = program->GetGLProgram(0);
    GpuProgramParameters& params = *output.params;
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "_Colors" + std::to_string(i);
        const GpuProgramParameters::ValueParameter* element = Find(params, name.c_str());
        ASSERT_NE(nullptr, element) << name;
        EXPECT_EQ(GetGLDispatch().GetUniformLocation(gl, ("_Colors[" + std::to_string(i) + "]").c_str()),
                  element->index);
        // Each element stands as a parameter of its own, not as an array of three.
        EXPECT_EQ(1, element->arraySize);
    }
    EXPECT_EQ(nullptr, Find(params, "_Colors"));
    EXPECT_EQ(nullptr, Find(params, "_Colors3"));
    const GpuProgramParameters::ValueParameter* single = Find(params, "x0");
    ASSERT_NE(nullptr, single);
    // An array of one element is still numbered, as x0. GL gives the same location for "x" as for
    // "x[0]".
    EXPECT_EQ(GetGLDispatch().GetUniformLocation(gl, "x"), single->index);
    const GpuProgramParameters::ValueParameter* matrix = Find(params, "_Mats1");
    ASSERT_NE(nullptr, matrix);
    EXPECT_EQ(4, matrix->rowCount);
    // Three colours, one x and two matrices: 3 + 1 + 2 = 6.
    EXPECT_EQ(6u, params.GetValueParams().Size());
}

TEST_P(GlslGpuProgramTest, ArraysAbove99ElementsAreCut)
{
    // The loop reads all 120 elements because GL may report an array as shorter when its tail is
    // unused. The size also stays below the 128 vertex uniform vectors that ES 2.0 guarantees.
    const std::string body = Body("uniform highp vec4 _Big[120];\n",
                                  "  for (int i = 0; i < 120; ++i)\n    gl_Position += _Big[i];\n", "", "");
    LogCapture log;
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_TRUE(log.Contains("GLSL: array sizes larger than 99 not supported"));
    // The first 99 elements, _Big0 to _Big98, are kept and the other 21 are dropped with a
    // message, while the program remains supported.
    EXPECT_EQ(99u, output.params->GetValueParams().Size());
    EXPECT_NE(nullptr, Find(*output.params, "_Big98"));
    EXPECT_EQ(nullptr, Find(*output.params, "_Big99"));
}

TEST_P(GlslGpuProgramTest, UniformCacheSkipsRepeatsAndTruncatesInts)
{
    const std::string body = Body("", "", "uniform lowp vec4 _Tint;\nuniform int _Steps;\n",
                                  std::string("  ") + FragColor() + " *= _Tint * float(_Steps);\n");
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    GlslUniformCache& cache = program->GetUniformCache(0);
    const int tint = Find(*output.params, "_Tint")->index;
    const int steps = Find(*output.params, "_Steps")->index;
    // glUniform calls write to the program in use, so it has to be bound before any upload.
    // Binding it ahead of the recorder also keeps this call out of the log.
    GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), program->GetGLProgram(0));

    GLCallRecorder recorder;
    UniformCapture capture(recorder);
    const float color[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    GlslGpuProgramGLES::SetUniform4(cache, false, tint, color);
    // The same four values again: the cache has them already, so no second call reaches GL.
    GlslGpuProgramGLES::SetUniform4(cache, false, tint, color);
    EXPECT_EQ(1u, capture.vec4Calls.size());

    // The fractions show the direction of rounding. Conversion goes toward zero, so 1.9 becomes 1
    // and -1.9 becomes -1, where rounding down would give -2.
    const float almostTwo[4] = {1.9f, 0, 0, 0};
    const float minusAlmostTwo[4] = {-1.9f, 0, 0, 0};
    GlslGpuProgramGLES::SetUniformVector(cache, steps, true, almostTwo, 1);
    GlslGpuProgramGLES::SetUniformVector(cache, steps, true, minusAlmostTwo, 1);
    GlslGpuProgramGLES::SetUniformVector(cache, steps, true, minusAlmostTwo, 5); // no such count
    ASSERT_EQ(2u, capture.int1Calls.size());
    EXPECT_EQ(1, capture.int1Calls[0].ints[0]);
    EXPECT_EQ(-1, capture.int1Calls[1].ints[0]);
    // Reading the value back from GL shows that the capture passes uploads on instead of
    // swallowing them.
    GLint sent = 0;
    GetGLDispatch().GetUniformiv(program->GetGLProgram(0), steps, &sent);
    EXPECT_EQ(-1, sent);
}

TEST_P(GlslGpuProgramTest, MatricesOfPropertyBlocksGoStraightToGLUntransposed)
{
    const std::string body =
        Body("uniform highp mat4 _Transform;\n", "  gl_Position = _Transform * gl_Position;\n", "", "");
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    const int location = Find(*output.params, "_Transform")->index;
    GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), program->GetGLProgram(0));

    float matrix[16];
    // Sixteen different values make a transposed upload visible: element 1 (0.5) would change
    // places with element 4 (2.0).
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i) * 0.5f;
    GLCallRecorder recorder;
    GlslGpuProgramGLES::SetUniformMatrix4(location, matrix);
    GlslGpuProgramGLES::SetUniformMatrix4(location, matrix);
    EXPECT_EQ(2, recorder.Count("glUniformMatrix4fv")); // no cache in between
    float sent[16] = {};
    GetGLDispatch().GetUniformfv(program->GetGLProgram(0), location, sent);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], sent[i]) << i;
}

TEST_P(GlslGpuProgramTest, ProgramTexturesBindThroughTheDeviceKeepingTheMipBias)
{
    const int id = m_Device->AllocateTextureId();
    const GLuint name = GetOrCreateGLTexture(id);
    TextureUnitStateGLES& unit = m_Device->GetDeviceState().textures[3];
    // A marker in the unit's recorded state. If binding a texture reset the whole unit, the 0.5
    // would be gone at the check below.
    unit.mipBias = 0.5f;

    GLCallRecorder recorder;
    GlslGpuProgramGLES::SetProgramTexture(3, id, kTexDim2D, 7);
    EXPECT_EQ(1, recorder.Count("glBindTexture"));
    EXPECT_EQ(name, unit.glName);
    EXPECT_EQ(kTexDim2D, unit.dimension);
    EXPECT_EQ(0.5f, unit.mipBias);
    GLint active = 0;
    GetGLDispatch().GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // Unit index 3 must be the active one in GL as well, since glBindTexture acts on whichever
    // unit is active.
    EXPECT_EQ(GLint(GL_TEXTURE3), active);
    m_Device->DeleteTexture(id);
}

TEST_P(GlslGpuProgramTest, ApplyProgramUploadsPackedValuesAndBindsOnce)
{
    const std::string body =
        Body("uniform highp mat4 _Transform;\nuniform highp mat3 _Rotation;\n",
             "  gl_Position = _Transform * gl_Position + vec4(_Rotation * gl_Position.xyz, 0.0);\n",
             "uniform lowp vec4 _Tint;\nuniform int _Steps;\n",
             std::string("  ") + FragColor() + " *= _Tint * float(_Steps);\n");
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    GpuProgramParameters& params = *output.params;
    // The lookups are needed just while PrepareValues packs values into the buffer. They are
    // cleared before the program is applied, so the uploads below can get their values from the
    // buffer alone.
    SetGpuProgramValueLookups(&kScaledLookups);
    gValueScale = 0.25f;
    std::vector<uint8_t> buffer(size_t(params.GetValuesSize()));
    params.PrepareValues(nullptr, buffer.data(), buffer.data(), nullptr, nullptr);
    SetGpuProgramValueLookups(nullptr);
    // With no program bound, the first ApplyProgram has to bind its own. If it were still bound
    // from earlier, the count of one glUseProgram would not hold.
    GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), 0);

    GLCallRecorder recorder;
    EXPECT_EQ(0, program->ApplyProgram(params, buffer.data()));
    // A repeat with the same buffer: the program is already bound and _Tint is already cached, so
    // neither is sent again.
    EXPECT_EQ(0, program->ApplyProgram(params, buffer.data()));
    EXPECT_EQ(1, recorder.Count("glUseProgram"));
    EXPECT_EQ(1, recorder.Count("glUniform4fv"));
    // One 4x4 matrix in two applies. Matrices are sent each time, unlike the cached vector, and
    // the 3x3 one goes through a different GL call that is not counted here.
    EXPECT_EQ(2, recorder.Count("glUniformMatrix4fv"));

    GLDispatch& gl = GetGLDispatch();
    const GLuint name = program->GetGLProgram(0);
    float tint[4] = {};
    gl.GetUniformfv(name, Find(params, "_Tint")->index, tint);
    // The vector lookup gives (1, 2, 3, 4) * 0.25, so x is 0.25 and w is 1.0.
    EXPECT_FLOAT_EQ(0.25f, tint[0]);
    EXPECT_FLOAT_EQ(1.0f, tint[3]);
    GLint steps = 0;
    gl.GetUniformiv(name, Find(params, "_Steps")->index, &steps);
    EXPECT_EQ(0, steps); // 1.9 * 0.25 truncates to 0
    float transform[16] = {};
    gl.GetUniformfv(name, Find(params, "_Transform")->index, transform);
    EXPECT_EQ(13.0f, transform[13]);
    float rotation[9] = {};
    gl.GetUniformfv(name, Find(params, "_Rotation")->index, rotation);
    // The 3x3 uniform gets the upper left of a 4x4 matrix stored in columns of four: indices 3 and
    // 7 are skipped, and nothing after 10 is used.
    const float upperLeft[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(upperLeft[i], rotation[i]) << i;
}

TEST_P(GlslGpuProgramTest, ABrokenVertexTextReportsItsSourceAndTheGLSLError)
{
    // The name is printed in the failure messages, so it must be set before Create.
    CurrentShaderName = "Test/Broken";
    const std::string body = Body("", "  gl_Position = undefinedThing;\n", "", "");
    LogCapture log;
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    // A text that does not compile still yields an object. The failure shows in IsSupported and in
    // the null parameters.
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(nullptr, output.params);

    const std::string text = log.Text();
    const size_t name = text.find("-------- Test/Broken\n");
    const size_t failed = text.find("-------- failed compiling vertex program:\n");
    const size_t source = text.find("gl_Position = undefinedThing;");
    const size_t error = text.find("-------- GLSL error: ");
    const size_t warning = text.find("Warning: Creation of shader 'Test/Broken' failed.");
    ASSERT_NE(std::string::npos, name) << text;
    ASSERT_NE(std::string::npos, failed) << text;
    ASSERT_NE(std::string::npos, source) << text;
    ASSERT_NE(std::string::npos, error) << text;
    ASSERT_NE(std::string::npos, warning) << text;
    // The order matters to whoever reads the log: shader name, failing stage, source text, GLSL
    // error, then the closing warning.
    EXPECT_LT(name, failed);
    EXPECT_LT(failed, source);
    EXPECT_LT(source, error);
    EXPECT_LT(error, warning);
    // Only the vertex stage is broken, so the fragment stage must not be blamed.
    EXPECT_EQ(std::string::npos, text.find("failed compiling fragment shader"));
}

TEST_P(GlslGpuProgramTest, MoreSamplersThanTextureUnitsIsUnsupported)
{
    // Eight units against the nine samplers declared below, one more than fits.
    gGraphicsCaps.maxTexUnits = 8;
    std::string declarations, sum;
    for (int i = 0; i < 9; ++i)
    {
        declarations += "uniform sampler2D _Tex" + std::to_string(i) + ";\n";
        // Each sampler is read, because an unused one could be dropped by the linker and the count
        // would fall back within the limit.
        sum += std::string("  ") + FragColor() + " += " + Texture2D() + "(_Tex" + std::to_string(i) +
               ", vec2(0.5));\n";
    }
    CurrentShaderName = "Test/Samplers";
    LogCapture log;
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(Body("", "", declarations, sum), output));
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    // Unlike after a compile error, the parameters are filled in and list all nine textures; the
    // program is marked unsupported all the same.
    ASSERT_NE(nullptr, output.params);
    EXPECT_EQ(9, output.params->GetTextureParamCount());
    EXPECT_TRUE(log.Contains("Warning: Shader 'Test/Samplers' exceeds the number of texture image units, "
                             "marking as unsupported."));
}

TEST_P(GlslGpuProgramTest, VertexTexturesWithoutVertexTextureUnitsFail)
{
    // The limit is set in the capability table alone, so the refusal comes from the program code's
    // own check and not from a driver error.
    gGraphicsCaps.maxVertexTextureUnits = 0;
    // The check is a plain search of the text: GLSL ES 3.00 samples with texture(), so its text
    // names the old function in a comment.
    const std::string body =
        Body("uniform sampler2D _Height;\n// texture2D\n",
             std::string("  gl_Position.y += ") + Texture2D() + "(_Height, vec2(0.5)).r;\n", "", "");
    CurrentShaderName = "Test/VertexTex";
    LogCapture log;
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(log.Contains("GLES20: Test/VertexTex:\n"));
    EXPECT_TRUE(log.Contains("GLES20: vprog textures are used, but not supported.\n"));
}

TEST_P(GlslGpuProgramTest, FogVariantsOfEveryModeCompileAndGetTheirValues)
{
    const std::string body = Body(VaryingOut("highp vec2 uv;\n"), "  uv = gl_Position.xy;\n",
                                  VaryingIn("highp vec2 uv;\n") + "uniform lowp vec4 _Tint;\n",
                                  std::string("  ") + FragColor() + " = _Tint * uv.x;\n");
    for (int perVertex = 0; perVertex < 2; ++perVertex)
    {
        // The text already uses one varying for uv, so a limit of 1 leaves none free and 32 leaves
        // plenty. The limit must be set before the program and its variants are built.
        gGraphicsCaps.maxVaryings = perVertex ? 32 : 1; // no varying to spare for the fog colour
        CreateGpuProgramOutput output;
        std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
        ASSERT_NE(nullptr, program);
        ASSERT_TRUE(program->IsSupported());
        for (int mode = kFogLinear; mode <= kFogExp2; ++mode)
        {
            SCOPED_TRACE("mode " + std::to_string(mode) + " per vertex " + std::to_string(perVertex));
            GpuProgramParameters params;
            VertexChannelBindings channels;
            LogCapture log;
            ASSERT_EQ(mode, program->GetFogVariant(mode, params, channels)) << log.Text();
            // Asking again for a variant that exists returns the same mode.
            EXPECT_EQ(mode, program->GetFogVariant(mode, params, channels));
            EXPECT_NE(0u, program->GetGLProgram(mode));
            EXPECT_NE(program->GetGLProgram(0), program->GetGLProgram(mode));
            EXPECT_NE(-1, program->GetFogParamsLocation(mode));
            EXPECT_NE(-1, program->GetFogColorLocation(mode));
            // Uniform locations belong to one linked program, so a variant fills its own
            // parameters. Values for it have to be packed with these and not with output.params.
            EXPECT_NE(nullptr, Find(params, "_Tint"));
            EXPECT_TRUE(params.IsReady());
            EXPECT_EQ(0, AttribLocation(program->GetGLProgram(mode), "_glesVertex"));

            // ApplyProgram picks the variant from the current fog mode, so the fog is set first.
            // Here it starts at 2, ends at 12 and has density 0.5.
            SetFog(mode, 2.0f, 12.0f, 0.5f);
            GLCallRecorder recorder;
            UniformCapture capture(recorder);
            std::vector<uint8_t> buffer(size_t(params.GetValuesSize()));
            params.PrepareValues(nullptr, buffer.data(), buffer.data(), nullptr, nullptr);
            EXPECT_EQ(mode, program->ApplyProgram(params, buffer.data()));
            const UniformCapture::Call* fogParams = capture.LastVec4At(program->GetFogParamsLocation(mode));
            const UniformCapture::Call* fogColor = capture.LastVec4At(program->GetFogColorLocation(mode));
            ASSERT_NE(nullptr, fogParams);
            ASSERT_NE(nullptr, fogColor);
            EXPECT_FLOAT_EQ(0.5f * 1.2011224f, fogParams->floats[0]);
            EXPECT_FLOAT_EQ(0.5f * 1.442695f, fogParams->floats[1]);
            // Linear fog is sent as a scale and an offset: -1 / (12 - 2) = -0.1 and 12 / (12 - 2)
            // = 1.2. At distance 2 this gives 1, at distance 12 it gives 0. The other modes send
            // zeros.
            EXPECT_FLOAT_EQ(mode == kFogLinear ? -0.1f : 0.0f, fogParams->floats[2]);
            EXPECT_FLOAT_EQ(mode == kFogLinear ? 1.2f : 0.0f, fogParams->floats[3]);
            EXPECT_FLOAT_EQ(0.25f, fogColor->floats[1]);
        }
    }
}

TEST_P(GlslGpuProgramTest, LinearFogWithoutRangeSendsZeroScaleAndOffset)
{
    const std::string body = Body("", "", "", "");
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    GpuProgramParameters params;
    VertexChannelBindings channels;
    ASSERT_EQ(kFogLinear, program->GetFogVariant(kFogLinear, params, channels));
    // Start and end are about 0.00001 apart. Dividing by that would give a scale near -100000, so
    // such a range is treated as empty.
    SetFog(kFogLinear, 5.0f, 5.00001f, 1.0f);
    GLCallRecorder recorder;
    UniformCapture capture(recorder);
    // The body adds no uniforms of its own, so no packed values are passed; the fog uniforms are
    // sent regardless.
    EXPECT_EQ(kFogLinear, program->ApplyProgram(params, nullptr));
    const UniformCapture::Call* fogParams = capture.LastVec4At(program->GetFogParamsLocation(kFogLinear));
    ASSERT_NE(nullptr, fogParams);
    EXPECT_EQ(0.0f, fogParams->floats[2]);
    EXPECT_EQ(0.0f, fogParams->floats[3]);
}

TEST_P(GlslGpuProgramTest, AFogVariantThatCannotBePatchedDrawsWithVariantZero)
{
    // A fragment stage without an output write: fine to compile, nothing to fog.
    const std::string body =
        IsES3() ? "#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nvoid main() {\n"
                  "  gl_Position = _glesVertex;\n}\n#endif\n#ifdef FRAGMENT\nvoid main() {\n"
                  "  discard;\n}\n#endif\n"
                : "#ifdef VERTEX\nattribute highp vec4 _glesVertex;\nvoid main() {\n  gl_Position "
                  "= _glesVertex;\n}\n#endif\n#ifdef FRAGMENT\nvoid main() {\n  discard;\n}\n"
                  "#endif\n";
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(body, output));
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());

    GpuProgramParameters params;
    VertexChannelBindings channels;
    {
        LogCapture log;
        EXPECT_EQ(0, program->GetFogVariant(kFogExp, params, channels));
        EXPECT_EQ("failed to patch fog code into shader", log.Text());
        // The failure is remembered for this mode, which is what keeps the second request below
        // silent.
        EXPECT_TRUE(program->HasFogPatchFailed(kFogExp));
    }
    {
        // Never tried again.
        LogCapture log;
        EXPECT_EQ(0, program->GetFogVariant(kFogExp, params, channels));
        EXPECT_EQ("", log.Text());
    }

    SetFog(kFogExp, 0.0f, 0.0f, 1.0f);
    DeviceStateGLES* state = GetCurrentDeviceStateGLES();
    ASSERT_NE(nullptr, state);
    // Exponential fog is on, yet variant 0 is returned and bound. It therefore takes the base
    // program's parameters, not the ones handed to GetFogVariant.
    EXPECT_EQ(0, program->ApplyProgram(*output.params, nullptr));
    EXPECT_EQ(int32_t(program->GetGLProgram(0)), state->boundProgramName);
}

TEST_P(GlslGpuProgramTest, DestructionDeletesEveryVariantsGLObjects)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program(Create(Body("", "", "", ""), output));
    ASSERT_NE(nullptr, program);
    GpuProgramParameters params;
    VertexChannelBindings channels;
    // Creates a second GL program next to the base one, so there are two to delete.
    ASSERT_EQ(kFogExp2, program->GetFogVariant(kFogExp2, params, channels));
    const GLuint base = program->GetGLProgram(0);
    const GLuint fogged = program->GetGLProgram(kFogExp2);
    GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), fogged);
    // GL only marks a program for deletion while it is in use, and IsProgram would stay true.
    // Binding 0 first lets both names go at once.
    GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), 0);
    program.reset();
    EXPECT_FALSE(GetGLDispatch().IsProgram(base));
    EXPECT_FALSE(GetGLDispatch().IsProgram(fogged));
}

// Each test runs once per API level, and the fixture's helpers choose the GLSL dialect to match,
// so a new test has to build texts that are valid for both.
INSTANTIATE_TEST_SUITE_P(BothLevels, GlslGpuProgramTest, ::testing::Values(2, 3), APILevelName());
