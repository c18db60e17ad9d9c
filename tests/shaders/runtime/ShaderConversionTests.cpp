// Shader text to runtime shader: the conversion's messages, UsePass, the programs' variants and
// parameters, and the render state of passes resolved from properties, on both API levels.
#include <gtest/gtest.h>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderConversion.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"
#include "tests/shaders/runtime/ShaderTestSupport.h"

using namespace ShaderLab;
using namespace shader_test;

namespace
{
// Fixture for tests that turn shader text into a runtime shader. `errors` is shared and holds the
// messages of the latest Convert call, while the shaders of all calls in a test stay alive until
// TearDown, so a test can compare several conversions.
class ShaderConversionTest : public ShaderTest
{
protected:
    // The runtime shader of the text (owned by the test) and the conversion's messages.
    IntShader* Convert(const std::string& text, ShaderDependencyList& dependencies, bool complete = false)
    {
        // Clearing first means that MessagesOf(errors) after a call reports this text alone, even
        // when a test converts several texts in a loop.
        errors.Clear();
        ParserShader* tree = nullptr;
        IntShader* shader = CreateShaderFromText(text.c_str(), int(text.size()), dependencies, complete, tree,
                                                 errors, m_Device->GetRenderer(), nullptr);
        // The parse tree is gone before the caller sees the shader, so the runtime shader must
        // hold copies of what it needs and no pointers into the tree.
        DeleteParserRecord(tree);
        // A failed conversion pushes null here, which TearDown can pass to delete without harm.
        m_Converted.push_back(shader);
        return shader;
    }
    IntShader* Convert(const std::string& text)
    {
        ShaderDependencyList none;
        return Convert(text, none);
    }

    void TearDown() override
    {
        // The converted shaders go before the base class's TearDown, which shuts down the shader
        // runtime and the device and deletes the shaders from Make. A UsePass shader therefore
        // drops its reference while the shader that defined the pass still exists.
        for (IntShader* shader : m_Converted)
            delete shader;
        m_Converted.clear();
        ShaderTest::TearDown();
    }

    // The one pass of the first subshader.
    Pass& OnlyPass(IntShader* shader) { return *shader->GetSubShader(0).GetPass(0); }

    ShaderErrors errors;
    std::vector<IntShader*> m_Converted;
};

TEST_P(ShaderConversionTest, ConversionMessages)
{
    struct Case
    {
        std::string text;
        int subShaders; // -1: no runtime shader
        std::vector<Message> messages;
    };
    // A subshader whose one program has only a "d3d9 " variant. The cases below expect it to be
    // dropped on this device, which leaves a shader with no subshader at all.
    const std::string unusable =
        "SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"!!ARBvp1.0\" } } } }";
    // Each expected message is text, line and warning flag. A shader that names itself as fallback
    // only gets a warning and keeps its subshader. A UsePass without a usable shader part costs
    // its own subshader, so one of two is left. With nothing left to run, the result is null, and
    // "Fallback Off" also silences the message about it.
    const Case cases[] = {
        {"Shader \"X\" { SubShader { Pass { } } Fallback \"X\" }",
         1,
         {{"can't fallback to the same shader name 'X'", 0, true}}},
        {"Shader \"X\" { SubShader { Pass { } } Fallback \"\" }", 1, {}},
        {"Shader \"U\" { SubShader { UsePass \"NoSlash\" } SubShader { Pass { } } }",
         1,
         {{"UsePass: unable to separate shader/passname part in 'NoSlash'", -1, false}}},
        {"Shader \"U\" { SubShader { UsePass \"/PASS\" } SubShader { Pass { } } }",
         1,
         {{"UsePass: unable to separate shader/passname part in '/PASS'", -1, false}}},
        {"Shader \"N\" { " + unusable + " }",
         -1,
         {{"No subshaders can run on this graphics card", -1, true}}},
        {"Shader \"N\" { " + unusable + " Fallback Off }", -1, {}},
    };
    for (const Case& c : cases)
    {
        LogCapture quiet;
        IntShader* shader = Convert(c.text);
        EXPECT_EQ(c.subShaders, shader != nullptr ? shader->GetSubShaderCount() : -1) << c.text;
        EXPECT_EQ(c.messages, MessagesOf(errors)) << c.text;
        if (shader != nullptr)
        {
            // This holds for the self-fallback case too: the name "X" is discarded after the
            // warning and is not kept on the shader.
            EXPECT_EQ("", std::string(shader->GetFallbackName().c_str())) << c.text;
        }
    }
}

TEST_P(ShaderConversionTest, UsePassFindsUpperCasePassNamesOfListedShaders)
{
    Shader* base = Make("Shader \"Lib/Base\" { SubShader { Pass { Name \"Main\" } } }");
    ASSERT_TRUE(base->IsSupported());
    ShaderDependencyList list = {PPtr<Shader>(base)};
    Pass* basePass = base->GetShaderLabShader()->GetSubShader(0).GetPass(0);

    // The pass was written as "Main" but is stored in upper case, and the name in UsePass is
    // compared as it stands. "main" therefore finds nothing and the first subshader is dropped,
    // leaving one, with no message recorded.
    IntShader* lower = Convert(
        "Shader \"U\" { SubShader { UsePass \"Lib/Base/main\" } SubShader { Pass { } } }", list, true);
    ASSERT_NE(nullptr, lower);
    EXPECT_EQ(1, lower->GetSubShaderCount());
    EXPECT_TRUE(errors.empty());

    IntShader* upper = Convert(
        "Shader \"U\" { SubShader { UsePass \"Lib/Base/MAIN\" } SubShader { Pass { } } }", list, true);
    ASSERT_NE(nullptr, upper);
    ASSERT_EQ(2, upper->GetSubShaderCount());
    // The same Pass object is expected, not an equal copy, so a change to the pass is seen by both
    // shaders.
    EXPECT_EQ(basePass, upper->GetSubShader(0).GetPass(0));
    // One reference belongs to the defining subshader and one to the subshader that uses the pass.
    // The failed lookup of "main" must not have left a third.
    EXPECT_EQ(2, basePass->GetRefCount());
}

TEST_P(ShaderConversionTest, PassStateResolvesPropertiesWithTruncationAndClamps)
{
    // Each property is deliberately out of range for the state that reads it: 9.7 ends as 8, -3 as
    // 0, 25 as 20 and 511 as 255. The values come from the shader's default sheet when the
    // descriptions are resolved, not at conversion.
    IntShader* shader = Convert("Shader \"S\" {\n"
                                "Properties { _MyTest (\"t\", Float) = 9.7 _Mask (\"m\", Float) = -3\n"
                                "  _Op (\"o\", Float) = 25 _ReadMask (\"r\", Float) = 511 }\n"
                                "SubShader { Pass { ZTest [_MyTest] ColorMask [_Mask] BlendOp [_Op]\n"
                                "  Stencil { ReadMask [_ReadMask] } } } }");
    ASSERT_NE(nullptr, shader);
    ShaderState& state = OnlyPass(shader).GetState();
    ShaderStateDescriptions d;
    state.ResolveDescriptions(shader->GetDefaultSheet(), d);
    EXPECT_EQ(8, d.depth.depthFunc);
    EXPECT_EQ(0, d.blend.renderTargetWriteMask);
    EXPECT_EQ(20, d.blend.blendOp);
    EXPECT_EQ(255, d.stencil.readMask);
    // Every property the state objects read is declared, so the caller's key serves.
    EXPECT_FALSE(state.NeedsPropertyKey());
    // One entry for each of _MyTest, _Mask, _Op and _ReadMask.
    EXPECT_EQ(4u, state.GetStateProperties().Size());
}

TEST_P(ShaderConversionTest, BothFacesStencilGoesToTheFacesThatAreDrawn)
{
    struct Case
    {
        const char* cull;
        int front, back;
    };
    // The culled face keeps the defaults, comparison 8 and pass operation 0, and the drawn face
    // gets Equal (3) and Replace (2). With Cull Front the back faces are drawn, so the expected
    // pair is 8 for the front and 3 for the back; Cull Off gives 3 to both.
    const Case cases[] = {{"Front", 8, 3}, {"Back", 3, 8}, {"Off", 3, 3}};
    for (const Case& c : cases)
    {
        IntShader* shader = Convert(std::string("Shader \"S\" { SubShader { Pass { Cull ") + c.cull +
                                    " Stencil { Ref 1 Comp Equal Pass Replace } } } }");
        ASSERT_NE(nullptr, shader) << c.cull;
        ShaderStateDescriptions d;
        OnlyPass(shader).GetState().ResolveDescriptions(shader->GetDefaultSheet(), d);
        EXPECT_EQ(1, d.stencil.stencilEnable) << c.cull;
        EXPECT_EQ(c.front, d.stencil.stencilFuncFront) << c.cull;
        EXPECT_EQ(c.back, d.stencil.stencilFuncBack) << c.cull;
        EXPECT_EQ(c.front == 3 ? 2 : 0, d.stencil.stencilPassOpFront) << c.cull;
        EXPECT_EQ(c.back == 3 ? 2 : 0, d.stencil.stencilPassOpBack) << c.cull;
    }
}

TEST_P(ShaderConversionTest, AnUndeclaredStatePropertyMakesThePassComputeItsOwnKey)
{
    IntShader* shader = Convert("Shader \"S\" { SubShader { Pass { ZTest [_Elsewhere] } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(OnlyPass(shader).GetState().NeedsPropertyKey());
    // The property is still listed among the shader's state properties although no Properties
    // block declares it.
    EXPECT_EQ(1u, shader->GetStatePropertyIDs().Size());
}

// A blend operation beyond OpenGL ES's five reaches the device as an add: the alpha operation is
// not held to the logic-operation range by the support check, so the device must cope.
TEST_P(ShaderConversionTest, AlphaBlendOperationsBeyondTheTableDrawAsAdd)
{
    IntShader* shader =
        Convert("Shader \"S\" { Properties { _Op (\"o\", Float) = 12 }\n"
                "SubShader { Pass { Blend SrcAlpha OneMinusSrcAlpha BlendOp Add, [_Op] } } }");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(1, shader->GetSubShaderCount());
    Pass& pass = OnlyPass(shader);
    ShaderStateDescriptions d;
    pass.GetState().ResolveDescriptions(shader->GetDefaultSheet(), d);
    // Resolving leaves the 12 as it is, so the mapping to an add has to happen later, when the
    // pass is applied.
    EXPECT_EQ(12, d.blend.blendOpAlpha);
    EXPECT_TRUE(pass.IsSupported(shader->GetDefaultSheet()));

    LogCapture log;
    pass.Apply(0, shader->GetDefaultSheet(), nullptr);
    // The result is read back from OpenGL, which keeps separate equations for colour and alpha.
    // Starting from 0, which is not GL_FUNC_ADD, a query that writes nothing can't pass the test.
    GLint colorEquation = 0, alphaEquation = 0;
    GetGLDispatch().GetIntegerv(GL_BLEND_EQUATION_RGB, &colorEquation);
    GetGLDispatch().GetIntegerv(GL_BLEND_EQUATION_ALPHA, &alphaEquation);
    EXPECT_EQ(GLint(GL_FUNC_ADD), colorEquation);
    EXPECT_EQ(GLint(GL_FUNC_ADD), alphaEquation);
}

TEST_P(ShaderConversionTest, ConstantBuffersRoundUpAndBarePositionBinding)
{
    // The record is filled by hand, without the parser. _InCB lands in CB20 because a parameter
    // goes to the constant buffer added last, so it must be added before CB32.
    ParserSubProgram parsed;
    parsed.source = EmptyProgramText();
    parsed.AddConstantBuffer("CB20", 20);
    parsed.AddVectorParam(kParserParamFloat, 0, 4, "_InCB");
    parsed.AddConstantBuffer("CB32", 32);
    parsed.AddConstantBufferBinding("CB32", 3);
    PropertyNamesSet passSet;
    SubProgram* subProgram = CreateSubProgramFromParser(parsed, errors, passSet);
    ASSERT_NE(nullptr, subProgram);
    GpuProgramParameters& params = *subProgram->GetParams(0);
    ASSERT_EQ(2u, params.GetConstantBuffers().size());
    // Sizes are rounded up to a multiple of 16 bytes: 20 becomes 32, and 32 is already a multiple
    // and stays. CB20 has no binding line, so its bind index is -1, while CB32 gets the 3 given
    // for its name.
    EXPECT_EQ(32, params.GetConstantBuffers()[0].size);
    EXPECT_EQ(-1, params.GetConstantBuffers()[0].bindIndex);
    EXPECT_EQ(32, params.GetConstantBuffers()[1].size);
    EXPECT_EQ(3, params.GetConstantBuffers()[1].bindIndex);

    const VertexChannelBindings& channels = subProgram->GetChannels();
    // The record has no channel bindings, and the sub-program then binds the vertex position and
    // nothing else.
    EXPECT_EQ(1u << kVertexCompVertex, channels.GetTargetMask());
    EXPECT_EQ(kShaderChannelVertex, channels.GetSourceForTarget(kVertexCompVertex));
    // No Program owns this sub-program, so the test has to hand it back to the device itself.
    m_Device->DestroySubProgram(subProgram);
}

TEST_P(ShaderConversionTest, ShadowsNativeVariantsNeedNativeShadowMaps)
{
    ParserProgram parsed;
    const char* const keywordSets[][1] = {{"SHADOWS_NATIVE"}, {"SHADOWS_OFF"}};
    for (const auto& keywords : keywordSets)
    {
        ParserSubProgram* sub = NewParserRecord<ParserSubProgram>();
        sub->source = EmptyProgramText();
        ParserStringList list;
        list.push_back(keywords[0]);
        sub->SetKeywords(list);
        parsed.subPrograms.push_back(sub);
    }
    for (bool native : {false, true})
    {
        // The capability is read while the program is created, so it has to be set before
        // CreateProgramFromParser. The same parsed record serves both rounds, so the conversion
        // must not use it up.
        gGraphicsCaps.hasNativeShadowMap = native;
        PropertyNamesSet passSet;
        Program* program = CreateProgramFromParser(parsed, kShaderVertex, -1, errors, passSet);
        ASSERT_NE(nullptr, program);
        ASSERT_EQ(native ? 2 : 1, program->GetSubProgramCount()) << native;
        const int offIndex = GetShaderKeywordIndex("SHADOWS_OFF");
        // Without native shadow maps the SHADOWS_NATIVE variant is skipped and SHADOWS_OFF moves
        // up to index 0; with them it stays at index 1. The keyword's bit is looked up by name, so
        // the test does not depend on its position.
        EXPECT_EQ(uint64_t(1) << offIndex, program->GetSubProgramKeywords(native ? 1 : 0)) << native;
        program->Release();
    }
}

// Each test runs once for level 2 and once for level 3, and EmptyProgramText picks the matching
// program header.
INSTANTIATE_TEST_SUITE_P(GLES, ShaderConversionTest, ::testing::Values(2, 3));
} // namespace
