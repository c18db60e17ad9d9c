/*
 * Feeds shader source, from corpus files or written inline, to the parser and compares the tree
 * and the error list with expected values. A parse that is rejected gives a null tree, so tests
 * check the pointer before they look inside. The error list belongs to the fixture and grows
 * across the parses of one test; a test that compares messages after several parses clears it in
 * between. Values in the tree are either literals or references to a property, and the small
 * helpers check both halves at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "tests/shaders/shaderlab/ShaderCorpus.h"

using namespace ShaderLab;

namespace
{
// The tree stores property names as indices, so expected names are turned into indices before they
// are compared.
int PropertyId(const char* name)
{
    return FastPropertyName(name).index;
}

// Checks the number and the property index together. A value that has the right number but still
// refers to a property, or the reverse, would be wrong at draw time and fails here.
void ExpectValue(const ParserValue& v, float value, int id, const char* what)
{
    EXPECT_EQ(value, v.value) << what;
    EXPECT_EQ(id, v.propertyId) << what;
}

// An index of -1 means that no property is involved and the number itself counts.
void ExpectLiteral(const ParserValue& v, float value, const char* what)
{
    ExpectValue(v, value, -1, what);
}

// A property reference leaves the number at 0, so this also catches a literal left over from an
// inherited state.
void ExpectProperty(const ParserValue& v, const char* name, const char* what)
{
    ExpectValue(v, 0.0f, PropertyId(name), what);
}

// The indices are checked by at(), the kind of pass is not: the cast is valid only for a normal
// pass. For grab and use passes test the type first, as the test for them does.
const ParserPass& PassAt(const ParserShader& shader, size_t subShader, size_t pass)
{
    return static_cast<const ParserPass&>(*shader.subShaders.at(subShader)->passes.at(pass));
}

// Keys and values are both stored as tag ids. Returns -1 when the key is absent, so an expected
// value has to be compared as an id from GetShaderTagID.
int TagValue(const ParserTagMap& tags, const char* key)
{
    ParserTagMap::const_iterator it = tags.find(GetShaderTagID(key));
    return it == tags.end() ? -1 : it->second;
}

// Gives the shared fixture the suite name under which these tests appear.
typedef ShaderParseFixture ShaderGrammar;
} // namespace

TEST_F(ShaderGrammar, SmallestShaderHasANameAndNothingElse)
{
    ParsedShader shader = ParseCorpus("minimal.shader");
    // Stops the test here if the parse failed, because the lines below dereference the tree.
    ASSERT_TRUE(shader);
    EXPECT_EQ("X", shader->name);
    // Besides the tree, the parse leaves the shader's name in a global.
    EXPECT_EQ("X", CurrentShaderName);
    EXPECT_TRUE(shader->subShaders.empty());
    EXPECT_TRUE(shader->properties.empty());
    EXPECT_TRUE(shader->fallback.empty());
    EXPECT_FALSE(shader->fallbackOff);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ShaderGrammar, SyntaxErrorsRejectTheParseAtTheirLine)
{
    struct Case
    {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"error_empty_subshader.shader", "Parse error: syntax error @3"},
        {"error_state_after_pass.shader", "Parse error: syntax error @5"},
        {"error_empty_bindchannels.shader", "Parse error: syntax error @2"},
        // "Color" after a texture default without braces is still in the texture stage.
        {"error_texture_then_color.shader", "Parse error: syntax error @4"},
    };
    for (const Case& c : cases)
    {
        // The messages of the previous case are still in the fixture's list and would make the
        // exact comparison below fail.
        errors.Clear();
        EXPECT_FALSE(ParseCorpus(c.file)) << c.file;
        EXPECT_EQ(std::vector<std::string>{c.message}, Messages()) << c.file;
    }
    // Input that ends too early, a closing brace too many, a name without quotes and a repeated
    // Properties block. Here it is enough that the parse is rejected with some error; text and
    // line are not compared.
    const char* const texts[] = {"",
                                 "Shader",
                                 "Shader \"X\" {",
                                 "Shader \"X\" { } }",
                                 "Shader X { }",
                                 "Shader \"X\" { Properties { } Properties { } }"};
    for (const char* text : texts)
    {
        errors.Clear();
        EXPECT_FALSE(Parse(text)) << text;
        EXPECT_TRUE(errors.HasErrors()) << text;
    }
}

TEST_F(ShaderGrammar, Properties)
{
    ParsedShader shader = ParseCorpus("properties.shader");
    ASSERT_TRUE(shader);
    const ParserPropertyList& p = shader->properties;
    // An exact count, and an ASSERT, because the entries are then addressed by position in source
    // order.
    ASSERT_EQ(10u, p.size());

    EXPECT_EQ("_Color", p[0].name);
    EXPECT_EQ("Main Color", p[0].description);
    EXPECT_EQ(kParserPropColor, p[0].type);
    EXPECT_EQ(0.75f, p[0].defaultValue[3]);

    // Three components give alpha 1; attributes other than the two flags are kept in order.
    EXPECT_EQ(kParserPropColor, p[1].type);
    EXPECT_EQ(1.0f, p[1].defaultValue[3]);
    // The two known flags end up in the bit field and are taken out of the attribute list, which
    // is why only "Gamma" is left in it.
    EXPECT_EQ(kParserPropHideInInspector, p[1].flags);
    ASSERT_EQ(1u, p[1].attributes.size());
    EXPECT_EQ("Gamma", p[1].attributes[0]);

    EXPECT_EQ(kParserPropVector, p[2].type);
    EXPECT_EQ(4.0f, p[2].defaultValue[3]);
    // Float with a parenthesised default is a vector; with a number a float.
    EXPECT_EQ(kParserPropVector, p[3].type);
    EXPECT_EQ(7.0f, p[3].defaultValue[2]);
    EXPECT_EQ(kParserPropFloat, p[4].type);
    // 0.078125 is 5/64 and has an exact binary form, so an exact comparison is fair.
    EXPECT_EQ(0.078125f, p[4].defaultValue[0]);
    EXPECT_EQ(kParserPropFloat, p[5].type);
    EXPECT_EQ(3.0f, p[5].defaultValue[0]);

    EXPECT_EQ(kParserPropRange, p[6].type);
    // A range puts its default first and its two limits after it: 0.5 within 0.01 to 1.
    EXPECT_EQ(0.5f, p[6].defaultValue[0]);
    EXPECT_EQ(0.01f, p[6].defaultValue[1]);
    EXPECT_EQ(1.0f, p[6].defaultValue[2]);

    // The property's own dimension wins over the one inside the options.
    EXPECT_EQ(kParserPropTexture, p[7].type);
    EXPECT_EQ(kParserPropPerRendererData, p[7].flags);
    EXPECT_EQ("white", p[7].defaultTextureName);
    EXPECT_EQ(kParserTexDim2D, p[7].textureDimension);
    // Mode and matrix name come from the options of the texture property, while the default
    // texture name is the property's own.
    EXPECT_EQ(kParserTexGenSphereMap, p[7].texGenMode);
    EXPECT_EQ("_Rot", p[7].textureMatrixName);

    EXPECT_EQ(kParserTexDimCube, p[8].textureDimension);
    EXPECT_EQ("", p[8].defaultTextureName);
    EXPECT_EQ(kParserTexGenNone, p[8].texGenMode);
    EXPECT_EQ(kParserTexDim3D, p[9].textureDimension);
    EXPECT_EQ("gray", p[9].defaultTextureName);
}

TEST_F(ShaderGrammar, StateIsInheritedThroughCategoriesSubShadersAndPasses)
{
    ParsedShader shader = ParseCorpus("category.shader");
    ASSERT_TRUE(shader);
    ASSERT_EQ(3u, shader->subShaders.size());
    const ParserSubShader& first = *shader->subShaders[0];
    ASSERT_EQ(2u, first.passes.size());
    EXPECT_EQ(200, first.lod);
    // The tag's value is an id too, so the expected text goes through GetShaderTagID before the
    // comparison.
    EXPECT_EQ(GetShaderTagID("Transparent"), TagValue(first.tags, "Queue"));

    const ParserPass& inherited = PassAt(*shader, 0, 0);
    EXPECT_EQ(kParserPassNormal, inherited.type);
    ExpectLiteral(inherited.state.cull, 1, "cull from the category");
    ExpectLiteral(inherited.state.zWrite, 0, "zWrite from the category");
    // The pass name is part of the inherited state like cull and zWrite, so a pass without a name
    // of its own takes the outer one.
    EXPECT_EQ("OUTER", inherited.state.name);
    const ParserPass& own = PassAt(*shader, 0, 1);
    EXPECT_EQ("OWN", own.state.name);
    ExpectLiteral(own.state.cull, 2, "own cull");

    // A second sub-shader under the category: it has its own LOD and zWrite but still the
    // category's cull, so what the first sub-shader's passes set has not leaked across.
    EXPECT_EQ(300, shader->subShaders[1]->lod);
    ExpectLiteral(PassAt(*shader, 1, 0).state.zWrite, 1, "own zWrite");
    ExpectLiteral(PassAt(*shader, 1, 0).state.cull, 1, "cull from the category");

    // The sibling outside the category starts from the initial state.
    const ParserPass& outside = PassAt(*shader, 2, 0);
    ExpectLiteral(outside.state.cull, 2, "initial cull");
    ExpectLiteral(outside.state.zWrite, 1, "initial zWrite");
    EXPECT_EQ(0, shader->subShaders[2]->lod);
    EXPECT_TRUE(shader->subShaders[2]->tags.empty());

    // Fallback with a number drops the number; the other shader-level items.
    EXPECT_EQ("Diffuse", shader->fallback);
    EXPECT_FALSE(shader->fallbackOff);
    EXPECT_EQ("MyEditor", shader->customEditor);
    // Dependencies are kept as pairs of key and shader name.
    ASSERT_EQ(1u, shader->dependencies.size());
    EXPECT_EQ("BaseMapShader", shader->dependencies[0].first);
    EXPECT_EQ("Test/Base", shader->dependencies[0].second);
}

TEST_F(ShaderGrammar, InheritedTagsWinAndALaterValueInOneBlockWins)
{
    ParsedShader shader = ParseCorpus("tags.shader");
    ASSERT_TRUE(shader);
    const ParserPass& pass = PassAt(*shader, 0, 0);
    EXPECT_EQ(GetShaderTagID("Geometry"), TagValue(pass.state.tags, "QUEUE"));
    // LightMode is in the pass's tags, while the check on the sub-shader below finds none, so a
    // pass's tags do not flow upward.
    EXPECT_EQ(GetShaderTagID("Vertex"), TagValue(pass.state.tags, "LightMode"));
    EXPECT_EQ(GetShaderTagID("Opaque"), TagValue(shader->subShaders[0]->tags, "RenderType"));
    EXPECT_EQ(-1, TagValue(shader->subShaders[0]->tags, "LightMode"));
    // An explicit Off is recorded in a flag of its own. The fallback name alone could not tell it
    // from a shader without a Fallback line, for which the first test expects the flag to be
    // false.
    EXPECT_TRUE(shader->fallbackOff);
    EXPECT_TRUE(shader->fallback.empty());
}

TEST_F(ShaderGrammar, RenderStateCommands)
{
    ParsedShader shader = ParseCorpus("render_state.shader");
    ASSERT_TRUE(shader);
    const ParserShaderState& a = PassAt(*shader, 0, 0).state;
    // With only two factors given, the alpha pair takes over the colour pair: 5 and 10 in both
    // places.
    ExpectLiteral(a.blendSrc, 5, "blendSrc");
    ExpectLiteral(a.blendDst, 10, "blendDst");
    ExpectLiteral(a.blendSrcAlpha, 5, "blendSrcAlpha");
    ExpectLiteral(a.blendDstAlpha, 10, "blendDstAlpha");
    ExpectLiteral(a.colorMask, 14, "colorMask");
    ExpectLiteral(a.zTest, 4, "ZTest On");
    ExpectLiteral(a.alphaTestFunc, 5, "alphaTestFunc");
    ExpectLiteral(a.alphaTestRef, 0.5f, "alphaTestRef");
    ExpectLiteral(a.cull, 0, "Cull Off");
    // One command can mix the two kinds of value: the factor is a literal, the units are a
    // property.
    ExpectLiteral(a.offsetFactor, -1, "offsetFactor");
    ExpectProperty(a.offsetUnits, "_Units", "offsetUnits");
    EXPECT_TRUE(a.lighting);
    EXPECT_FALSE(a.separateSpecular);
    ExpectProperty(a.alphaToMask, "_A2M", "alphaToMask");
    EXPECT_EQ(kParserColorMaterialAmbientAndDiffuse, a.colorMaterial);
    ExpectLiteral(a.color.r, 1, "color r");
    ExpectLiteral(a.color.a, 0.5f, "color a");
    // The colour as a whole has a property index besides those of its components. It stays at -1
    // when the components were written out.
    EXPECT_EQ(-1, a.color.propertyId);
    EXPECT_EQ(7, a.gpuProgramID);

    const ParserShaderState& b = PassAt(*shader, 0, 1).state;
    // Here the alpha factors are given separately and do not follow the colour pair: 1 and 0
    // against 2 and a property.
    ExpectLiteral(b.blendSrc, 1, "blendSrc");
    ExpectLiteral(b.blendDst, 0, "blendDst");
    ExpectLiteral(b.blendSrcAlpha, 2, "blendSrcAlpha");
    ExpectProperty(b.blendDstAlpha, "_DstA", "blendDstAlpha");
    ExpectLiteral(b.blendOp, 2, "blendOp");
    ExpectLiteral(b.blendOpAlpha, 4, "blendOpAlpha");
    ExpectProperty(b.zTest, "_ZT", "zTest");
    ExpectProperty(b.zWrite, "_ZW", "zWrite");
    ExpectLiteral(b.colorMask, 0, "ColorMask 0");
    ExpectProperty(b.cull, "_Cull", "cull");
    // On, for the alpha test as for ZTest above, is stored as function 4, while Off gives 0 in
    // both.
    ExpectLiteral(b.alphaTestFunc, 4, "AlphaTest On");
    ExpectProperty(b.alphaTestRef, "_Ref", "alphaTestRef");
    // When a property supplies the entire colour, its index sits on the colour, not on r, g, b and
    // a, so code that reads only the components would see zeros.
    EXPECT_EQ(PropertyId("_Color"), b.color.propertyId);
    ExpectLiteral(b.color.a, 0, "whole-colour property leaves the components at 0");

    const ParserShaderState& c = PassAt(*shader, 0, 2).state;
    // Off is not a separate state: it is stored as the factors 1 and 0 for both colour and alpha,
    // the same pair that the second pass has for colour.
    ExpectLiteral(c.blendSrc, 1, "Blend Off");
    ExpectLiteral(c.blendDst, 0, "Blend Off");
    ExpectLiteral(c.blendSrcAlpha, 1, "Blend Off");
    ExpectLiteral(c.blendDstAlpha, 0, "Blend Off");
    ExpectLiteral(c.blendOp, 15, "blendOp");
    ExpectLiteral(c.blendOpAlpha, 15, "blendOpAlpha");
    ExpectLiteral(c.zTest, 0, "ZTest Off");
    ExpectLiteral(c.alphaTestFunc, 0, "AlphaTest Off");
    ExpectLiteral(c.colorMask, 0, "ColorMask Off");
    ExpectLiteral(c.cull, 1, "Cull Front");
}

TEST_F(ShaderGrammar, MaterialFogAndStencilBlocksCopyBackOnlyTheirFields)
{
    ParsedShader shader = ParseCorpus("material_fog_stencil.shader");
    ASSERT_TRUE(shader);
    const ParserShaderState& s = PassAt(*shader, 0, 0).state;
    // Diffuse is the pass's own; ambient and shininess come from the sub-shader's block.
    EXPECT_EQ(PropertyId("_Color"), s.diffuse.propertyId);
    ExpectLiteral(s.ambient.r, 0.5f, "ambient");
    // The colour's alpha ends as 1, as it does for specular, which still has its initial value.
    ExpectLiteral(s.ambient.a, 1, "ambient alpha");
    ExpectLiteral(s.shininess, 0.7f, "shininess");
    ExpectLiteral(s.specular.a, 1, "initial specular");

    EXPECT_EQ(kParserFogLinear, s.fogMode);
    ExpectLiteral(s.fogColor.r, 1, "fog colour");
    // The inherited property reference on the whole colour must be gone once a literal is given,
    // or the property would go on winning over the literal.
    EXPECT_EQ(-1, s.fogColor.propertyId);
    ExpectLiteral(s.fogStart, 1, "fogStart");
    ExpectLiteral(s.fogEnd, 2, "fogEnd");
    ExpectLiteral(s.fogDensity, 0.3f, "fogDensity");

    ExpectLiteral(s.stencilRef, 2, "ref");
    ExpectProperty(s.stencilReadMask, "_RM", "readMask");
    ExpectLiteral(s.stencilWriteMask, 15, "writeMask");
    // The stencil operations exist three times: general, front and back. The expected numbers
    // differ between the sets, so a value stored in the wrong set would be noticed.
    ExpectLiteral(s.stencilComp, 3, "comp");
    ExpectLiteral(s.stencilPass, 2, "pass");
    ExpectLiteral(s.stencilFail, 6, "fail");
    ExpectLiteral(s.stencilZFail, 4, "zfail");
    ExpectLiteral(s.stencilCompFront, 6, "compFront");
    ExpectLiteral(s.stencilPassFront, 5, "passFront");
    ExpectLiteral(s.stencilFailFront, 0, "failFront");
    ExpectLiteral(s.stencilZFailFront, 1, "zfailFront");
    ExpectProperty(s.stencilCompBack, "_CB", "compBack");
    ExpectLiteral(s.stencilPassBack, 3, "passBack");
    ExpectLiteral(s.stencilFailBack, 7, "failBack");
    ExpectProperty(s.stencilZFailBack, "_ZFB", "zfailBack");

    // A fog block with nothing but a range. The start and end become literals, and the density
    // must remain a reference to its global property instead of turning into a literal 0.
    ParsedShader fogOnly = Parse("Shader \"F\" { SubShader { Pass { Fog { Range 1, 2 } } } }");
    ASSERT_TRUE(fogOnly);
    const ParserShaderState& f = PassAt(*fogOnly, 0, 0).state;
    ExpectLiteral(f.fogStart, 1, "fogStart");
    ExpectLiteral(f.fogEnd, 2, "fogEnd");
    ExpectProperty(f.fogDensity, "velto_FogDensity", "fogDensity keeps the global property");
}

TEST_F(ShaderGrammar, TextureStagesPackTheirCombiners)
{
    ParsedShader shader = ParseCorpus("texture_stages.shader");
    ASSERT_TRUE(shader);
    const ParserPass& pass = PassAt(*shader, 0, 0);
    // Also protects the loop below, which runs over the parsed stages and uses the same index into
    // the seven expected cases.
    ASSERT_EQ(7u, pass.texEnvs.size());
    struct Case
    {
        const char* texture;
        uint32_t color;
        uint32_t alpha;
    };
    // Colour and alpha are each packed into one word. The top byte is the scale: 01 without one,
    // 02 for double, 04 for quad. A single combine fills both words alike, as for _MainTex; a
    // separate alpha part makes them differ, as for _Signed.
    const Case cases[] = {
        {"_MainTex", 0x02010103u, 0x02010103u}, // texture * primary double
        {"_Detail", 0x01010000u, 0x01050004u},  // texture, texture: the stage's defaults
        {"_Three", 0x0401A002u, 0x0401A002u},   // texture * previous + constant quad
        {"_Signed", 0x0100C103u, 0x0104E106u},  // previous * texture +- primary, ... - constant alpha
        {"_Ops", 0x01010200u, 0x010D0704u},     // texture + previous, one - texture alpha dot3rgba previous
        {"_Lerp", 0x01018200u, 0x01018200u},    // texture lerp (constant) previous
        {"_Plain", 0x01010000u, 0x01050004u},
    };
    for (size_t i = 0; i < pass.texEnvs.size(); ++i)
    {
        const ParserTexEnv& env = pass.texEnvs[i];
        EXPECT_EQ(PropertyId(cases[i].texture), env.textureId) << cases[i].texture;
        EXPECT_EQ(cases[i].color, env.colorCombiner) << cases[i].texture;
        EXPECT_EQ(cases[i].alpha, env.alphaCombiner) << cases[i].texture;
    }
    const ParserTexEnv& three = pass.texEnvs[2];
    // A constant written as numbers sets the flag and the components and leaves the property index
    // at -1. For the _Lerp stage below the flag is set as well, but the index names _Const.
    EXPECT_TRUE(three.hasConstantColor);
    ExpectLiteral(three.constantColor[1], 0.5f, "constant green");
    EXPECT_EQ(-1, three.constantColorId);
    const ParserTexEnv& lerp = pass.texEnvs[5];
    EXPECT_EQ(PropertyId("_Mat"), lerp.matrixId);
    EXPECT_TRUE(lerp.hasConstantColor);
    EXPECT_EQ(PropertyId("_Const"), lerp.constantColorId);
    EXPECT_FALSE(pass.texEnvs[6].hasConstantColor);
    // -1 stands for no matrix on the stage.
    EXPECT_EQ(-1, pass.texEnvs[6].matrixId);
}

TEST_F(ShaderGrammar, ProgramsAndSubProgramTables)
{
    ParsedShader shader = ParseCorpus("programs.shader", 8);
    // Renderer 8 drops sub-programs it cannot use, which decides the counts below. The same file
    // is parsed again at the end with renderer 11 to show the difference.
    ASSERT_TRUE(shader);
    EXPECT_TRUE(Messages().empty());
    const ParserPass& pass = PassAt(*shader, 0, 0);
    // The vertex program before the pass was dropped; the pass has its own.
    ASSERT_NE(nullptr, pass.programs[kParserProgramVertex]);
    ASSERT_NE(nullptr, pass.programs[kParserProgramFragment]);
    // The slots are indexed by program kind, and kinds that the pass does not have stay null.
    EXPECT_EQ(nullptr, pass.programs[kParserProgramNone]);
    EXPECT_EQ(nullptr, pass.programs[kParserProgramGeometry]);

    // The "d3d9 opengl " sub-program is of no use to GL ES 2 and is skipped.
    const ParserProgram& vp = *pass.programs[kParserProgramVertex];
    // One sub-program is left after the skip. The index 0 used next is therefore its place in the
    // kept list, not in the source file.
    ASSERT_EQ(1u, vp.subPrograms.size());
    const ParserSubProgram& v = *vp.subPrograms[0];
    EXPECT_EQ("!!GLES\n#ifdef VERTEX\nvoid main() {}\n#endif", v.source);
    // Both halves are tested: keywords listed for the sub-program are set in the mask, and the
    // opposite LIGHTMAP_OFF is not switched on by LIGHTMAP_ON.
    EXPECT_TRUE(v.keywordMask.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_ON")));
    EXPECT_TRUE(v.keywordMask.IsEnabled(GetShaderKeywordIndex("DIRLIGHTMAP_OFF")));
    EXPECT_FALSE(v.keywordMask.IsEnabled(GetShaderKeywordIndex("LIGHTMAP_OFF")));
    EXPECT_EQ(0, v.channels.source[ParserChannelBindings::kTargetVertex]);
    EXPECT_EQ(ParserChannelBindings::kSourceTexCoord0,
              v.channels.source[ParserChannelBindings::kTargetTexCoord0]);
    struct VectorCase
    {
        const char* name;
        int type, index, count;
    };
    // Name, type, index and count, in source order. The index is the one given for the parameter
    // and the count its number of elements.
    const VectorCase vectors[] = {{"_Cutoff", 0, 0, 1}, {"_MainTex_ST", 0, 1, 4}, {"_Arr", 0, 2, 3},
                                  {"_I", 1, 3, 1},      {"_IV", 1, 4, 2},         {"_B", 2, 5, 1},
                                  {"_BV", 2, 6, 4}};
    ASSERT_EQ(7u, v.vectorParams.size());
    for (size_t i = 0; i < v.vectorParams.size(); ++i)
    {
        EXPECT_EQ(vectors[i].name, v.vectorParams[i].name);
        EXPECT_EQ(vectors[i].type, v.vectorParams[i].type) << vectors[i].name;
        EXPECT_EQ(vectors[i].index, v.vectorParams[i].index) << vectors[i].name;
        EXPECT_EQ(vectors[i].count, v.vectorParams[i].count) << vectors[i].name;
    }
    ASSERT_EQ(2u, v.matrixParams.size());
    EXPECT_EQ(4, v.matrixParams[0].rows);
    EXPECT_EQ(4, v.matrixParams[1].index);
    // A matrix with three rows keeps its row count. Treating it as 4 rows would make it run over
    // whatever follows it.
    EXPECT_EQ(3, v.matrixParams[1].rows);

    const ParserProgram& fp = *pass.programs[kParserProgramFragment];
    ASSERT_EQ(2u, fp.subPrograms.size());
    const ParserSubProgram& f = *fp.subPrograms[0];
    // Parameters after a constant buffer go into it.
    EXPECT_TRUE(f.vectorParams.empty());
    EXPECT_TRUE(f.matrixParams.empty());
    // The buffer owns the parameters that came after it, so the sub-program's own lists are empty
    // and the vector and matrix must be looked for here.
    ASSERT_EQ(1u, f.constantBuffers.size());
    EXPECT_EQ("$Globals", f.constantBuffers[0].name);
    EXPECT_EQ(64, f.constantBuffers[0].size);
    ASSERT_EQ(1u, f.constantBuffers[0].vectorParams.size());
    ASSERT_EQ(1u, f.constantBuffers[0].matrixParams.size());
    EXPECT_EQ(16, f.constantBuffers[0].matrixParams[0].index);
    ASSERT_EQ(1u, f.constantBufferBindings.size());
    EXPECT_EQ(0, f.constantBufferBindings[0].index);
    ASSERT_EQ(1u, f.bufferParams.size());
    EXPECT_EQ("_Buf", f.bufferParams[0].name);
    ASSERT_EQ(2u, f.textureParams.size());
    // Texture and sampler have separate indices: 0 and 1 for this one. They may be equal, as for
    // the next texture, but one cannot be used for the other.
    EXPECT_EQ(0, f.textureParams[0].index);
    EXPECT_EQ(1, f.textureParams[0].samplerIndex);
    EXPECT_EQ(kParserTexDim2D, f.textureParams[0].dimension);
    EXPECT_EQ(2, f.textureParams[1].index);
    EXPECT_EQ(2, f.textureParams[1].samplerIndex);
    EXPECT_EQ(kParserTexDimCube, f.textureParams[1].dimension);
    // Without an index a texture takes the count of those before it.
    const ParserSubProgram& g = *fp.subPrograms[1];
    ASSERT_EQ(2u, g.textureParams.size());
    // One texture comes before it, so it gets index 1, and the sampler takes the same number.
    EXPECT_EQ(1, g.textureParams[1].index);
    EXPECT_EQ(1, g.textureParams[1].samplerIndex);
    EXPECT_EQ(kParserTexDim3D, g.textureParams[1].dimension);

    // On the GL ES 3 renderer nothing is skipped.
    ParsedShader es3 = ParseCorpus("programs.shader", 11);
    ASSERT_TRUE(es3);
    // Two sub-programs instead of one: the "d3d9 opengl " one is now in the list as well.
    EXPECT_EQ(2u, PassAt(*es3, 0, 0).programs[kParserProgramVertex]->subPrograms.size());
}

TEST_F(ShaderGrammar, ProgramKindErrorsDoNotStopTheParse)
{
    ParsedShader shader = ParseCorpus("error_program_kinds.shader");
    ASSERT_TRUE(shader);
    // Both reports are collected in one run, so the parser goes on after the first. The second
    // names the program kind in the words of the source, 'fp'.
    EXPECT_EQ((std::vector<std::string>{"Shader program had errors @4",
                                        "Shader program of type 'fp' already exists @6"}),
              Messages());
    const ParserPass& pass = PassAt(*shader, 0, 0);
    ASSERT_NE(nullptr, pass.programs[kParserProgramFragment]);
    // Reporting the duplicate does not leave the slot empty: the pass has a fragment program, the
    // one whose source is "second".
    EXPECT_EQ("second", pass.programs[kParserProgramFragment]->subPrograms.at(0)->source);
}

TEST_F(ShaderGrammar, SkippedSubProgramMustStillParse)
{
    // Renderer 8 has no use for "d3d9 ", yet the body is parsed all the same. The well-formed line
    // is accepted, while leaving out the index in the next text rejects the whole shader.
    EXPECT_TRUE(Parse(
        "Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { Vector 0 [_A] } } } } }",
        8));
    EXPECT_FALSE(Parse(
        "Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { Vector [_A] } } } } }",
        8));
    // After a dimension keyword the body is in the texture stage, where a bind line cannot parse.
    EXPECT_FALSE(Parse("Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram { SetTexture 0 [_T] 2D "
                       "Bind \"vertex\" vertex } } } } }"));
}

TEST_F(ShaderGrammar, GrabAndUsePasses)
{
    ParsedShader shader = ParseCorpus("passes.shader");
    ASSERT_TRUE(shader);
    const ParserSubShader& sub = *shader->subShaders[0];
    ASSERT_EQ(4u, sub.passes.size());
    // The type is checked with ASSERT before the cast, since the list holds base records and a
    // static_cast to the wrong kind would read foreign memory.
    ASSERT_EQ(kParserPassGrab, sub.passes[0]->type);
    const ParserGrabPass& empty = static_cast<const ParserGrabPass&>(*sub.passes[0]);
    EXPECT_TRUE(empty.name.empty());
    EXPECT_TRUE(empty.textureName.empty());
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*sub.passes[1]);
    // Name, texture and tags lie directly in the grab pass. It has no render state like that of a
    // normal pass.
    EXPECT_EQ("GRABBED", grab.name);
    EXPECT_EQ("_Later", grab.textureName);
    EXPECT_EQ(GetShaderTagID("Always"), TagValue(grab.tags, "LightMode"));
    ASSERT_EQ(kParserPassUse, sub.passes[2]->type);
    // The use pass keeps the full path, shader name and pass name together; the parser does not
    // split or resolve it.
    EXPECT_EQ("Test/Other/BASE", static_cast<const ParserUsePass&>(*sub.passes[2]).name);
    EXPECT_EQ("BASE", PassAt(*shader, 0, 3).state.name);
}

TEST_F(ShaderGrammar, BindChannelsMergeAndRejectInvalidPairs)
{
    ParsedShader shader = ParseCorpus("bindchannels.shader");
    ASSERT_TRUE(shader);
    EXPECT_EQ((std::vector<std::string>{"Invalid channel binding (0 to 4) @0"}), Messages());
    const ParserChannelBindings& c = PassAt(*shader, 0, 0).state.channels;
    typedef ParserChannelBindings B;
    EXPECT_EQ(B::kSourceVertex, c.source[B::kTargetVertex]);
    EXPECT_EQ(B::kSourceNormal, c.source[B::kTargetNormal]);
    EXPECT_EQ(B::kSourceTexCoord0, c.source[B::kTargetTexCoord0]);
    EXPECT_EQ(B::kSourceColor, c.source[B::kTargetColor]);
    // The numbered attributes are consecutive targets, so attribute 3 is found at
    // kTargetAttribute0 + 3.
    EXPECT_EQ(B::kSourceTangent, c.source[B::kTargetAttribute0 + 3]);
    EXPECT_EQ(-1, c.source[B::kTargetTexCoordAll]);
    // The mask has one bit for each target that received a source. It has to agree with the array:
    // five bindings are expected there and five bits here, with none for the refused pair.
    EXPECT_EQ((1 << B::kTargetVertex) | (1 << B::kTargetNormal) | (1 << B::kTargetTexCoord0) |
                  (1 << B::kTargetColor) | (1 << (B::kTargetAttribute0 + 3)),
              c.targetMask);
}

TEST_F(ShaderGrammar, ParseStackIsBounded)
{
    // Every open category holds parse-stack entries; past 10000 the parse stops.
    std::string deep = "Shader \"Deep\" {";
    for (int i = 0; i < 4000; ++i)
        deep += " Category {";
    EXPECT_FALSE(Parse(deep));
    EXPECT_EQ((std::vector<std::string>{"Parse error: memory exhausted @1"}), Messages());

    errors.Clear();
    std::string nested = "Shader \"Nested\" {";
    // Nesting of a reasonable depth has to work. Each level sets the cull again, and the innermost
    // pass must still see 1 after 500 steps of inheritance.
    for (int i = 0; i < 500; ++i)
        nested += " Category { Cull Front";
    nested += " SubShader { Pass { } }";
    // Closes the 500 categories; one more brace after the loop closes the shader itself.
    for (int i = 0; i < 500; ++i)
        nested += " }";
    nested += " }";
    ParsedShader shader = Parse(nested);
    ASSERT_TRUE(shader);
    ExpectLiteral(PassAt(*shader, 0, 0).state.cull, 1, "cull through 500 categories");
}

TEST_F(ShaderGrammar, NumbersUsedAsIntegersTruncateAndSaturate)
{
    ParsedShader shader =
        Parse("Shader \"N\" { SubShader { LOD 250.9 Pass { GpuProgramID -3.7 } } SubShader { LOD "
              "99999999999999999999 Pass { GpuProgramID -99999999999999999999 } } }");
    ASSERT_TRUE(shader);
    // The fraction is cut off towards zero: 250.9 gives 250 and -3.7 gives -3, where rounding down
    // would give -4.
    EXPECT_EQ(250, shader->subShaders[0]->lod);
    EXPECT_EQ(-3, PassAt(*shader, 0, 0).state.gpuProgramID);
    // Numbers beyond the range of int stop at its ends. A plain conversion of such a float is
    // undefined in C++, so the limit has to be applied before the cast.
    EXPECT_EQ(2147483647, shader->subShaders[1]->lod);
    // Written as a subtraction because 2147483648 does not fit in an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(-2147483647 - 1, PassAt(*shader, 1, 0).state.gpuProgramID);
}
