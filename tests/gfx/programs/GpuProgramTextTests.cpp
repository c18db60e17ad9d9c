/*
 * Checks how a program text is recognised by its prefix and turned into a GPU program, or refused
 * with an error entry, a log line or nothing at all. The parameterised tests run on the fixture's
 * device at levels 2 and 3, and create programs through that device. The last test installs small
 * devices itself, since support depends on the current device's renderer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "tests/gfx/TestGfxDevice.h"
#include "tests/gfx/programs/ProgramTestFixture.h"

namespace
{
// The messages an output holds, in order.
std::vector<std::string> Messages(const CreateGpuProgramOutput& output)
{
    std::vector<std::string> messages;
    // A null list means that no error was reported and gives an empty result, so callers can
    // compare without a check of their own.
    if (output.shaderErrors == nullptr)
        return messages;
    for (const ShaderError& error : *output.shaderErrors)
    {
        // Errors about the text as a whole are not warnings and carry -1 because they belong to no
        // line.
        EXPECT_FALSE(error.warning);
        EXPECT_EQ(-1, error.line);
        messages.push_back(error.message.c_str());
    }
    return messages;
}

// Sets just the renderer identifier, which is enough to test the support check without creating a
// program.
class RendererDevice : public TestGfxDevice
{
public:
    explicit RendererDevice(int renderer) { m_Renderer = renderer; }
};

// The position is the one vertex input, so the channel mask expected below has a single bit.
const char* const kMinimalGLES =
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; "
    "}\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
const char* const kMinimalGLES3 =
    "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; "
    "}\n#endif\n"
    "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
} // namespace

class GpuProgramTextTest : public GlslProgramTest
{
};

TEST_P(GpuProgramTextTest, EachLevelTakesOnlyItsOwnGLSLKind)
{
    // "!!GLES" is also the start of "!!GLES3", so at level 2 the check has to look past the shared
    // prefix to refuse the other text.
    const std::string gles = std::string("!!GLES") + kMinimalGLES;
    const std::string gles3 = std::string("!!GLES3") + kMinimalGLES3;
    const std::string own = IsES3() ? gles3 : gles;
    const std::string other = IsES3() ? gles : gles3;

    EXPECT_TRUE(IsGpuProgramTextSupported(own.c_str()));
    EXPECT_FALSE(IsGpuProgramTextSupported(other.c_str()));

    CreateGpuProgramOutput refused;
    EXPECT_EQ(nullptr, m_Device->CreateGpuProgram(other.c_str(), refused));
    // A text of the wrong kind is refused without an error entry, so null here does not mean that
    // compiling failed.
    EXPECT_EQ(nullptr, refused.shaderErrors);
    EXPECT_EQ(nullptr, refused.params);

    CreateGpuProgramOutput output;
    // The caller owns the returned program and has to delete it.
    std::unique_ptr<GpuProgram> program(m_Device->CreateGpuProgram(own.c_str(), output));
    GlslGpuProgramGLES* glsl = dynamic_cast<GlslGpuProgramGLES*>(program.get());
    ASSERT_NE(nullptr, glsl);
    EXPECT_TRUE(glsl->IsSupported());
    EXPECT_EQ(kGpuProgramTypeGLSLES, glsl->GetProgramType());
    EXPECT_TRUE(output.perFogModeParams);
    EXPECT_NE(nullptr, output.params);
    ASSERT_NE(nullptr, output.channelAssigns);
    EXPECT_EQ(1u << kVertexCompVertex, output.channelAssigns->GetTargetMask());
}

TEST_P(GpuProgramTextTest, EmptyAndUnrecognisedTextsReportThemselves)
{
    CreateGpuProgramOutput empty;
    EXPECT_EQ(nullptr, m_Device->CreateGpuProgram("", empty));
    EXPECT_EQ(std::vector<std::string>{"Empty program string"}, Messages(empty));
    // The support check accepts an empty text although creating a program from it fails with a
    // message.
    EXPECT_TRUE(IsGpuProgramTextSupported(""));

    CreateGpuProgramOutput unknown;
    EXPECT_EQ(nullptr, m_Device->CreateGpuProgram("abcdefghijkl", unknown));
    // The message quotes at most the first ten characters: twelve go in and "abcdefghij" comes
    // out. The dots follow even when a shorter text is quoted whole.
    EXPECT_EQ(std::vector<std::string>{"Unrecognized program string: abcdefghij ..."}, Messages(unknown));

    CreateGpuProgramOutput shortText;
    EXPECT_EQ(nullptr, m_Device->CreateGpuProgram("abc", shortText));
    EXPECT_EQ(std::vector<std::string>{"Unrecognized program string: abc ..."}, Messages(shortText));

    LogCapture log;
    CreateGpuProgramOutput errorText;
    EXPECT_EQ(nullptr, m_Device->CreateGpuProgram("!!error", errorText));
    // This marker text is reported through the log only and leaves the error list null.
    EXPECT_EQ(nullptr, errorText.shaderErrors);
    EXPECT_EQ("Shader had programs with errors, disabling subshader\n", log.Text());
}

TEST_P(GpuProgramTextTest, OtherKindsAreRefusedQuietlyExceptTheRetiredOne)
{
    const char* const refused[] = {"!!ARBvp1.0 x", "3.0-!!ARBvp1.0", "!!ARBfp1.0",     "3.0-!!ARBfp1.0",
                                   "!!GLSL",       "vs_2_0 mov",     "ps_4_0_level_9", "vs_dx11",
                                   "sce_gs",       "agal_ps"};
    for (const char* text : refused)
    {
        // A new capture for each text keeps one text's output from counting against the next.
        LogCapture log;
        CreateGpuProgramOutput output;
        EXPECT_FALSE(IsGpuProgramTextSupported(text)) << text;
        EXPECT_EQ(nullptr, m_Device->CreateGpuProgram(text, output)) << text;
        EXPECT_EQ(nullptr, output.shaderErrors) << text;
        EXPECT_EQ("", log.Text()) << text;
    }

    LogCapture log;
    CreateGpuProgramOutput output;
    EXPECT_EQ(nullptr, m_Device->CreateGpuProgram("!!ATIfs1.0\nstuff", output));
    EXPECT_FALSE(IsGpuProgramTextSupported("!!ATIfs1.0"));
    // The line appears twice because creating the program and asking for support each log it once.
    EXPECT_EQ("@TODO: found ATIfs1.0 shader; those are not supported anymore\n"
              "@TODO: found ATIfs1.0 shader; those are not supported anymore\n",
              log.Text());
    EXPECT_EQ(nullptr, output.shaderErrors);
}

TEST_P(GpuProgramTextTest, AnEmptyBodyIsASupportedProgramWithoutGLObjects)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(m_Device->CreateGpuProgram(IsES3() ? "!!GLES3" : "!!GLES", output));
    GlslGpuProgramGLES* glsl = dynamic_cast<GlslGpuProgramGLES*>(program.get());
    ASSERT_NE(nullptr, glsl);
    EXPECT_TRUE(glsl->IsSupported());
    // With no shader source there is no GL program, so the name is 0, yet the program still counts
    // as supported.
    EXPECT_EQ(0u, glsl->GetGLProgram(0));
    EXPECT_EQ(nullptr, output.params);
    EXPECT_EQ(nullptr, output.channelAssigns);
    EXPECT_TRUE(output.perFogModeParams);
    // Nothing to draw with: no program is bound and no fog variant is made.
    GpuProgramParameters params;
    VertexChannelBindings channels;
    // Fog is switched on so that the 0 returned for the variant comes from the empty body and not
    // from fog being off.
    SetFog(kFogLinear, 0.0f, 10.0f, 1.0f);
    EXPECT_EQ(0, glsl->GetFogVariant(kFogLinear, params, channels));
    EXPECT_EQ(0, glsl->ApplyProgram(params, nullptr));
}

INSTANTIATE_TEST_SUITE_P(BothLevels, GpuProgramTextTest, ::testing::Values(2, 3), APILevelName());

TEST(GpuProgramText, TheAcceptAllRendererSupportsEveryTextAndNoDeviceSupportsNoGLSL)
{
    {
        RendererDevice device(4);
        SetGfxDevice(&device);
        EXPECT_TRUE(IsGpuProgramTextSupported("!!GLSL"));
        EXPECT_TRUE(IsGpuProgramTextSupported("vs_2_0"));
        EXPECT_TRUE(IsGpuProgramTextSupported("!!GLES3"));
        // The device is a local of this block, so it must be unset before the block ends, or the
        // global pointer would outlive it.
        SetGfxDevice(nullptr);
    }
    {
        // Renderer 10 is a second OpenGL ES 2.0 identifier.
        RendererDevice device(kGfxRendererOpenGLES20Desktop);
        SetGfxDevice(&device);
        EXPECT_TRUE(IsGpuProgramTextSupported("!!GLES"));
        EXPECT_FALSE(IsGpuProgramTextSupported("!!GLES3"));
        SetGfxDevice(nullptr);
    }
    // With no device set, both GLSL kinds are unsupported, and creating from text returns null.
    EXPECT_FALSE(IsGpuProgramTextSupported("!!GLES"));
    EXPECT_FALSE(IsGpuProgramTextSupported("!!GLES3"));
    CreateGpuProgramOutput output;
    EXPECT_EQ(nullptr, CreateGpuProgramFromText("!!GLES", output));
}
