/*
 * Checks the records that the shader grammar fills, without running the grammar: the tests make
 * the same calls a parse would make and inspect the result. They cover the initial render state,
 * the stack of states that nested blocks inherit from, tags, channel bindings, properties,
 * sub-program parameters and the release of a whole tree. The state stack and the tag registry are
 * global, so the stack tests open and close the stack in their fixture, and the test that empties
 * the registry runs in a process of its own.
 */
#include "Runtime/shaders/shaderlab/ParseTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/shaders/shaderlab/ParseTreeStateStack.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/gfx/ShaderErrors.h"

using namespace ShaderLab;

namespace
{
// A value is either a literal, with property id -1, or is read from the property with that id.
// Both parts are checked, as a wrong id would replace a correct literal at run time.
void ExpectValue(const ParserValue& v, float value, int id, const char* what)
{
    EXPECT_EQ(value, v.value) << what;
    EXPECT_EQ(id, v.propertyId) << what;
}

// A colour carries one property id for the whole; its four components are expected to be literals
// with id -1 even when the colour itself is tied to a property.
void ExpectColor(const ParserColorValue& c, float r, float g, float b, float a, int id, const char* what)
{
    ExpectValue(c.r, r, -1, what);
    ExpectValue(c.g, g, -1, what);
    ExpectValue(c.b, b, -1, what);
    ExpectValue(c.a, a, -1, what);
    EXPECT_EQ(id, c.propertyId) << what;
}

TEST(ParseTreeTest, InitialRenderState)
{
    // The expected values are written as plain numbers, so a change to an enumerator's value shows
    // up here as well as a change to a default.
    ParserShaderState s;
    EXPECT_TRUE(s.name.empty());
    ExpectValue(s.zTest, 4, -1, "zTest");
    ExpectValue(s.zWrite, 1, -1, "zWrite");
    ExpectValue(s.alphaTestFunc, 0, -1, "alphaTestFunc");
    ExpectValue(s.alphaTestRef, 0, -1, "alphaTestRef");
    ExpectValue(s.shininess, 0, -1, "shininess");
    ExpectValue(s.cull, 2, -1, "cull");
    ExpectValue(s.offsetFactor, 0, -1, "offsetFactor");
    ExpectValue(s.offsetUnits, 0, -1, "offsetUnits");
    EXPECT_FALSE(s.lighting);
    ExpectValue(s.alphaToMask, 0, -1, "alphaToMask");
    ExpectValue(s.blendSrc, 1, -1, "blendSrc");
    ExpectValue(s.blendDst, 0, -1, "blendDst");
    ExpectValue(s.blendSrcAlpha, 1, -1, "blendSrcAlpha");
    ExpectValue(s.blendDstAlpha, 0, -1, "blendDstAlpha");
    ExpectValue(s.blendOp, 0, -1, "blendOp");
    ExpectValue(s.blendOpAlpha, 0, -1, "blendOpAlpha");
    ExpectValue(s.colorMask, 15, -1, "colorMask");
    ExpectColor(s.color, 0, 0, 0, 1, -1, "color");
    ExpectColor(s.diffuse, 0, 0, 0, 1, -1, "diffuse");
    ExpectColor(s.ambient, 0, 0, 0, 1, -1, "ambient");
    ExpectColor(s.specular, 0, 0, 0, 1, -1, "specular");
    ExpectColor(s.emission, 0, 0, 0, 1, -1, "emission");
    EXPECT_FALSE(s.separateSpecular);
    const ParserValue* stencilOps[] = {&s.stencilPass,      &s.stencilFail,      &s.stencilZFail,
                                       &s.stencilPassFront, &s.stencilFailFront, &s.stencilZFailFront,
                                       &s.stencilPassBack,  &s.stencilFailBack,  &s.stencilZFailBack};
    for (const ParserValue* op : stencilOps)
        ExpectValue(*op, 0, -1, "stencil operation");
    ExpectValue(s.stencilComp, 8, -1, "stencilComp");
    ExpectValue(s.stencilCompFront, 8, -1, "stencilCompFront");
    ExpectValue(s.stencilCompBack, 8, -1, "stencilCompBack");
    ExpectValue(s.stencilReadMask, 255, -1, "stencilReadMask");
    ExpectValue(s.stencilWriteMask, 255, -1, "stencilWriteMask");
    ExpectValue(s.stencilRef, 0, -1, "stencilRef");
    // Fog follows the global settings through the device's built-in values.
    ExpectValue(s.fogStart, 0, int(0x40000049u), "fogStart");
    // The fog values are the exception among the defaults: their ids are not -1, so the 0 beside
    // them is just a placeholder until a Fog block writes a literal.
    ExpectValue(s.fogEnd, 0, int(0x4000004Au), "fogEnd");
    ExpectValue(s.fogDensity, 0, int(0x4000004Bu), "fogDensity");
    ExpectColor(s.fogColor, 0, 0, 0, 0, int(0x4000004Cu), "fogColor");
    // -1 means that no mode was chosen, which is different from fog switched off: kParserFogOff is
    // a value of its own.
    EXPECT_EQ(-1, s.fogMode);
    EXPECT_EQ(-1, s.gpuProgramID);
    EXPECT_EQ(0, s.colorMaterial);
    EXPECT_EQ(0, s.channels.targetMask);
    EXPECT_EQ(0, s.channels.sourceMask);
    // Unbound targets hold -1 rather than 0, because 0 is a real source, the vertex position.
    for (int t = 0; t < ParserChannelBindings::kTargetCount; ++t)
        EXPECT_EQ(-1, s.channels.source[t]);
    EXPECT_TRUE(s.tags.empty());
    EXPECT_EQ(0, s.lod);

    ParserTexEnv stage;
    EXPECT_EQ(-1, stage.textureId);
    EXPECT_EQ(-1, stage.matrixId);
    EXPECT_EQ(0x01010000u, stage.colorCombiner);
    EXPECT_EQ(0x01050004u, stage.alphaCombiner);
    for (const ParserValue& v : stage.constantColor)
        ExpectValue(v, 0, -1, "constantColor");
    EXPECT_EQ(-1, stage.constantColorId);
    EXPECT_FALSE(stage.hasConstantColor);
}

// The grammar's use of the stack: push at each block's "{", pop at its "}".
class StateStackTest : public ::testing::Test
{
protected:
    // The stack keeps the address of m_Default as its bottom record and does not copy it. The
    // member must therefore outlive the stack, and a write to the top while nothing is pushed
    // changes m_Default itself.
    void SetUp() override { BeginShaderStateStack(&m_Default); }
    void TearDown() override { EndShaderStateStack(); }
    ParserShaderState m_Default;
};

TEST_F(StateStackTest, BlocksInheritFromTheBlockAroundThem)
{
    int queue = GetShaderTagID("Queue");
    int geometry = GetShaderTagID("Geometry");

    // Category { Cull Front ZWrite Off LOD 200 Name "outer"  SubShader { Pass { } } }
    PushShaderState();
    ParserShaderState* category = GetTopShaderState();
    category->cull = ParserValue(kParserCullFront);
    category->zWrite = ParserValue(0);
    category->lod = 200;
    category->name = "OUTER";
    category->tags[queue] = geometry;

    PushShaderState();
    ParserShaderState* subShader = GetTopShaderState();
    // A push gives the block a record of its own that starts as a copy of the one around it, so
    // writes inside the block can't reach the enclosing block.
    EXPECT_NE(category, subShader);
    PushShaderState();
    // The pass copies the top state when it is built, so this has to come before the pop that
    // discards the record.
    ParserPass pass(*GetTopShaderState());
    PopShaderState();
    ParserSubShader inside;
    // Tags and LOD are taken while the subshader's record is still on top. After the next pop the
    // top would be the Category's record, and anything set inside the subshader would be lost.
    MergeShaderTags(inside.tags, GetTopShaderState()->tags);
    inside.lod = GetTopShaderState()->lod;
    PopShaderState();
    PopShaderState();

    // Cull Front (1) and ZWrite Off (0) were set two levels up and reach the pass through two
    // pushes.
    EXPECT_EQ(1, int(pass.state.cull.value));
    EXPECT_EQ(0, int(pass.state.zWrite.value));
    EXPECT_EQ("OUTER", pass.state.name);
    EXPECT_EQ(kParserPassNormal, pass.type);
    for (ParserProgram* program : pass.programs)
        EXPECT_EQ(nullptr, program);
    EXPECT_EQ(200, inside.lod);
    ASSERT_EQ(1u, inside.tags.count(queue));
    EXPECT_EQ(geometry, inside.tags[queue]);

    // A sibling SubShader outside the Category starts from the default record.
    ASSERT_EQ(1u, GetShaderStateStack().size());
    PushShaderState();
    PushShaderState();
    ParserPass sibling(*GetTopShaderState());
    PopShaderState();
    PopShaderState();
    // Cull and depth write are back at their initial 2 and 1, which shows that the pops removed
    // the Category's values along with its record.
    EXPECT_EQ(2, int(sibling.state.cull.value));
    EXPECT_EQ(1, int(sibling.state.zWrite.value));
    EXPECT_TRUE(sibling.state.name.empty());
    EXPECT_EQ(0, sibling.state.lod);

    // The default record itself was never written.
    EXPECT_EQ(2, int(m_Default.cull.value));
    EXPECT_TRUE(m_Default.tags.empty());
}

TEST_F(StateStackTest, NestedBlocksCopyBackOnlyTheirOwnFields)
{
    // With nothing pushed, this is m_Default, the bottom record. The pointer stays good across the
    // push and pop below, so the checks can go on using it.
    ParserShaderState* outer = GetTopShaderState();
    outer->ambient = ParserColorValue(0.5f, 0.5f, 0.5f, 1);
    outer->shininess = ParserValue(0.7f);

    // Material { Diffuse (1,0,0,1) }, with the block's copy also touching fields it does not own.
    PushShaderState();
    ParserShaderState* material = GetTopShaderState();
    material->diffuse = ParserColorValue(1, 0, 0, 1);
    material->cull = ParserValue(0);
    material->fogMode = kParserFogOff;
    material->stencilRef = ParserValue(3);
    {
        // The copy has to be made before the pop, which destroys the record that `material` points
        // to. After the pop the top is the outer block, the one that receives the fields.
        ParserShaderState copy = *material;
        PopShaderState();
        GetTopShaderState()->CopyMaterialFrom(copy);
    }
    EXPECT_EQ(1.0f, outer->diffuse.r.value);
    // Ambient and shininess were not touched in the block, whose record began as a copy of the
    // outer one, so copying the material back leaves them at 0.5 and 0.7. Cull, fog mode and
    // stencil reference were changed in the block, but they are not material fields and must not
    // come across.
    EXPECT_EQ(0.5f, outer->ambient.r.value);
    EXPECT_EQ(0.7f, outer->shininess.value);
    EXPECT_EQ(2, int(outer->cull.value));
    EXPECT_EQ(-1, outer->fogMode);
    EXPECT_EQ(0.0f, outer->stencilRef.value);

    // Fog { Range 1, 2 } replaces start and end with literals; density keeps its property.
    ParserShaderState fog = *outer;
    fog.fogStart = ParserValue(1);
    fog.fogEnd = ParserValue(2);
    fog.zTest = ParserValue(kParserCompareAlways);
    outer->CopyFogFrom(fog);
    ExpectValue(outer->fogStart, 1, -1, "fogStart");
    ExpectValue(outer->fogEnd, 2, -1, "fogEnd");
    // Density was not written, so it still has the id of its built-in property, while start and
    // end now have id -1. The changed zTest stays behind because it does not belong to fog.
    EXPECT_EQ(FastPropertyName("velto_FogDensity").index, outer->fogDensity.propertyId);
    EXPECT_EQ(4, int(outer->zTest.value));

    ParserShaderState stencil = *outer;
    stencil.stencilRef = ParserValue(0, FastPropertyName("_StencilRef").index);
    stencil.stencilCompBack = ParserValue(kParserCompareEqual);
    stencil.stencilReadMask = ParserValue(7);
    stencil.blendSrc = ParserValue(kParserBlendSrcAlpha);
    outer->CopyStencilFrom(stencil);
    // A stencil value tied to a property keeps its id when copied back, just as the literals keep
    // their values. The changed blendSrc is left out, so the outer block still has 1.
    EXPECT_EQ(FastPropertyName("_StencilRef").index, outer->stencilRef.propertyId);
    EXPECT_EQ(3, int(outer->stencilCompBack.value));
    EXPECT_EQ(7, int(outer->stencilReadMask.value));
    EXPECT_EQ(1, int(outer->blendSrc.value));
}

TEST_F(StateStackTest, PopNeverRemovesTheBottomAndEndLeavesTheStackEmpty)
{
    PushShaderState();
    PushShaderState();
    // The bottom record plus the two pushed ones.
    EXPECT_EQ(3u, GetShaderStateStack().size());
    PopShaderState();
    PopShaderState();
    PopShaderState(); // unbalanced: the driver's record stays
    ASSERT_EQ(1u, GetShaderStateStack().size());
    EXPECT_EQ(&m_Default, GetTopShaderState());

    // Leaves a pushed record with a tag on the stack, so that ending has to discard records that
    // were never popped.
    PushShaderState();
    GetTopShaderState()->tags[1] = 2;
    EndShaderStateStack();
    EXPECT_TRUE(GetShaderStateStack().empty());

    // An empty stack still yields a record holding the initial state.
    ParserShaderState* top = GetTopShaderState();
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(4, int(top->zTest.value));
    // Asking for the top of the empty stack may have put a record there, so the stack is ended
    // again before it is restarted. Starting it again with m_Default gives TearDown the same kind
    // of stack that SetUp made.
    EndShaderStateStack();
    BeginShaderStateStack(&m_Default);
}

TEST(ParseTreeTest, TagsInheritedFromAnEnclosingBlockWin)
{
    int q = GetShaderTagID("ParseTreeTest_Q");
    int a = GetShaderTagID("ParseTreeTest_A");
    int b = GetShaderTagID("ParseTreeTest_B");
    // The map passed first wins: its entry q -> a survives although the second map has q -> b, and
    // the missing key a is added with b. Tag names and tag values draw on the same registry, which
    // is why `a` can be a value in one entry and a key in the other.
    ParserTagMap top;
    top[q] = a;
    ParserTagMap later;
    later[q] = b;
    later[a] = b;
    MergeShaderTags(top, later);
    EXPECT_EQ(a, top[q]);
    EXPECT_EQ(b, top[a]);
}

TEST(ShaderTagRegistryTest, NamesIgnoreCaseAndKeepTheFirstSpelling)
{
    int queue = GetShaderTagID("ShaderTagRegistryTest_Queue");
    EXPECT_EQ(queue, GetShaderTagID("SHADERTAGREGISTRYTEST_QUEUE"));
    EXPECT_EQ(queue, GetShaderTagID(core::string("shadertagregistrytest_queue")));
    EXPECT_EQ("ShaderTagRegistryTest_Queue", GetShaderTagName(queue));
    int next = GetShaderTagID("ShaderTagRegistryTest_Other");
    // Ids are handed out one after another. The two lookups with other capitals in between must
    // not have used one up, or the difference would be more than 1.
    EXPECT_EQ(queue + 1, next);
    // A null name gives -1, and an id that was never handed out gives a fixed text, so neither
    // case needs a check by the caller.
    EXPECT_EQ(-1, GetShaderTagID(static_cast<const char*>(nullptr)));
    EXPECT_EQ("<unknown tag>", GetShaderTagName(-1));
    EXPECT_EQ("<unknown tag>", GetShaderTagName(next + 1000));
}

TEST(ShaderTagRegistryDeathTest, CleanupRestartsIdsFromZero)
{
    // EXPECT_EXIT runs the block in a child process, so emptying the global registries can't
    // invalidate ids held by other tests. "Queue" is registered first to give the cleanup
    // something to remove. Afterwards RenderType gets 0 and "QUEUE" gets 1 with its new spelling,
    // which shows that the old name was forgotten. The exit code carries the result back.
    EXPECT_EXIT(
        {
            GetShaderTagID("Queue");
            CleanupShaderParserRegistries();
            bool ok = GetShaderTagName(0) == "<unknown tag>";
            ok = ok && GetShaderTagID("RenderType") == 0 && GetShaderTagID("QUEUE") == 1;
            ok = ok && GetShaderTagName(1) == "QUEUE";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct BindingCase
{
    int source;
    int target;
    bool valid;
};

TEST(ChannelBindingsTest, ValidityRule)
{
    // Each row is source, target and whether the pair is allowed. Source 1 may go to target 3 but
    // not to 2, and source 2 the other way round. Source -1 is accepted for target 28 but not for
    // target 1, and target 29 is refused even for source 0.
    const BindingCase cases[] = {
        {0, 1, true},   {0, 4, false},  {1, 3, true}, {1, 2, false}, {2, 2, true},   {2, 3, false},
        {3, 4, true},   {4, 12, true},  {5, 5, true}, {5, 13, true}, {5, 3, false},  {2, 18, true},
        {-1, 28, true}, {-1, 1, false}, {0, 0, true}, {3, 13, true}, {0, 29, false},
    };
    for (const BindingCase& c : cases)
    {
        // A new list for each row, so the single message expected below can only come from this
        // pair.
        ShaderErrors errors;
        EXPECT_EQ(c.valid, IsValidChannelBinding(c.source, c.target, &errors))
            << c.source << " to " << c.target;
        if (c.valid)
        {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(1u, errors.size());
        const ShaderError& e = *errors.begin();
        EXPECT_EQ(FormatString("Invalid channel binding (%d to %d)", c.source, c.target), e.message.c_str());
        EXPECT_EQ(0, e.line);
        EXPECT_FALSE(e.warning);
    }
    // The error list is optional: with null the pair is still refused, just without a message.
    EXPECT_FALSE(IsValidChannelBinding(1, 2, nullptr));
}

TEST(ChannelBindingsTest, AddAndMerge)
{
    ShaderErrors errors;
    ParserChannelBindings list;
    list.Add(ParserChannelBindings::kSourceVertex, ParserChannelBindings::kTargetTexCoordAll, true, &errors);
    // A refused pair leaves both masks untouched and adds one message.
    EXPECT_EQ(0, list.targetMask);
    EXPECT_EQ(0, list.sourceMask);
    EXPECT_EQ(1u, errors.size());

    list.Add(ParserChannelBindings::kSourceVertex, ParserChannelBindings::kTargetVertex, true, &errors);
    list.Add(ParserChannelBindings::kSourceTangent, ParserChannelBindings::kTargetAttribute0 + 1, true,
             &errors);
    // Without validation (a sub-program's bind line) any pair is taken.
    list.Add(ParserChannelBindings::kSourceNormal, ParserChannelBindings::kTargetColor, false, &errors);
    EXPECT_EQ(1u, errors.size());
    // `source` is indexed by target, so source[14] == 5 reads as "the tangent feeds target 14".
    // The masks hold one bit for each bound target and one for each source in use.
    EXPECT_EQ(0, list.source[1]);
    EXPECT_EQ(5, list.source[14]);
    EXPECT_EQ(1, list.source[2]);
    EXPECT_EQ((1 << 1) | (1 << 14) | (1 << 2), list.targetMask);
    EXPECT_EQ((1 << 0) | (1 << 5) | (1 << 1), list.sourceMask);

    // An unknown source binds its target but uses no source bit.
    ParserChannelBindings unknown;
    unknown.Add(ParserChannelBindings::kSourceNone, 20, true, &errors);
    EXPECT_EQ(1 << 20, unknown.targetMask);
    EXPECT_EQ(0, unknown.sourceMask);

    ParserChannelBindings state;
    state.Add(ParserChannelBindings::kSourceColor, ParserChannelBindings::kTargetColor, true, &errors);
    state.Add(ParserChannelBindings::kSourceTexCoord0, ParserChannelBindings::kTargetTexCoord0, true,
              &errors);
    state.Merge(list);
    EXPECT_EQ(1, state.source[2]); // replaced by the list's binding
    EXPECT_EQ(3, state.source[5]); // kept
    EXPECT_EQ(0, state.source[1]);
    EXPECT_EQ((1 << 1) | (1 << 2) | (1 << 5) | (1 << 14), state.targetMask);
    // The source mask is the union of both lists: bits 0, 1 and 5 from `list`, 2 and 3 from
    // `state`. Bit 2 stays although target 2 now takes source 1, so a set bit does not prove that
    // a target still reads that source.
    EXPECT_EQ((1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 5), state.sourceMask);
}

TEST(ParserPropertyTest, AddersSortAttributesAndFillDefaults)
{
    ParserPropertyList list;
    ParserStringList attributes;
    attributes.push_back("hideininspector");
    attributes.push_back("Gamma");
    attributes.push_back("PERRENDERERDATA");
    attributes.push_back("Toggle(FOO)");
    AddParserColorProperty(list, "_Color", "Main Color", &attributes, 1, 0.5f, 0.25f, 1);
    AddParserVectorProperty(list, "_Dir", "Direction", nullptr, 1, 2, 3, 4);
    AddParserFloatProperty(list, "_Shininess", "Shininess", nullptr, 0.7f);
    AddParserRangeProperty(list, "_Cutoff", "Alpha cutoff", nullptr, 0.5f, 0, 1);
    ParserTextureOptions options;
    options.defaultTextureName = "white";
    options.dimension = kParserTexDimCube;
    options.matrixName = "_Rotation";
    options.texGenMode = kParserTexGenCubeReflect;
    AddParserTextureProperty(list, "_MainTex", "Base (RGB)", nullptr, options);

    ASSERT_EQ(5u, list.size());
    const ParserProperty& color = list[0];
    EXPECT_EQ(kParserPropColor, color.type);
    EXPECT_EQ("_Color", color.name);
    EXPECT_EQ("Main Color", color.description);
    // The two attributes that stand for flags are recognised in any capitals, turned into bits and
    // taken off the list. The others stay as text, in their original order.
    EXPECT_EQ(kParserPropHideInInspector | kParserPropPerRendererData, color.flags);
    ASSERT_EQ(2u, color.attributes.size());
    EXPECT_EQ("Gamma", color.attributes[0]);
    EXPECT_EQ("Toggle(FOO)", color.attributes[1]);
    EXPECT_EQ(0.25f, color.defaultValue[2]);
    EXPECT_EQ(kParserTexDimAny, color.textureDimension);

    EXPECT_EQ(kParserPropVector, list[1].type);
    EXPECT_EQ(4.0f, list[1].defaultValue[3]);
    EXPECT_EQ(0, list[1].flags);
    EXPECT_EQ(kParserPropFloat, list[2].type);
    EXPECT_EQ(0.7f, list[2].defaultValue[0]);
    // A single float fills the first slot and leaves the rest at zero.
    EXPECT_EQ(0.0f, list[2].defaultValue[1]);
    const ParserProperty& range = list[3];
    EXPECT_EQ(kParserPropRange, range.type);
    // A range packs its default and limits into the four default slots: 0.5, then minimum 0,
    // maximum 1 and an unused 0.
    EXPECT_EQ(0.5f, range.defaultValue[0]);
    EXPECT_EQ(0.0f, range.defaultValue[1]);
    EXPECT_EQ(1.0f, range.defaultValue[2]);
    EXPECT_EQ(0.0f, range.defaultValue[3]);
    const ParserProperty& texture = list[4];
    EXPECT_EQ(kParserPropTexture, texture.type);
    EXPECT_EQ("white", texture.defaultTextureName);
    EXPECT_EQ("_Rotation", texture.textureMatrixName);
    EXPECT_EQ(kParserTexDimCube, texture.textureDimension);
    EXPECT_EQ(kParserTexGenCubeReflect, texture.texGenMode);
    // Properties that are not textures still get defined texture fields, so code may read them
    // without looking at the type first.
    EXPECT_EQ(kParserTexDimAny, list[2].textureDimension);
    EXPECT_EQ(0, list[2].texGenMode);
}

TEST(ParserSubProgramTest, ParametersGoToTheLastConstantBufferOnceThereIsOne)
{
    ParserSubProgram sub;
    // Room for typical parameter counts is reserved when the record is built, so adding the first
    // few does not reallocate.
    EXPECT_GE(sub.vectorParams.capacity(), 8u);
    EXPECT_GE(sub.matrixParams.capacity(), 4u);
    EXPECT_GE(sub.textureParams.capacity(), 4u);

    // The order of these calls decides where a parameter goes. _Color and the matrix come before
    // the first constant buffer and stay with the sub-program; _Count and _Flag go to $Globals,
    // and _LightMatrix0 goes to Lights, the newest buffer by then.
    sub.AddVectorParam(kParserParamFloat, 0, 4, "_Color");
    sub.AddMatrixParam(4, "glstate_matrix_mvp", 4);
    sub.AddConstantBuffer("$Globals", 96);
    sub.AddVectorParam(kParserParamInt, 16, 1, "_Count");
    sub.AddVectorParam(kParserParamBool, 20, 1, "_Flag");
    sub.AddConstantBuffer("Lights", 64);
    sub.AddMatrixParam(0, "_LightMatrix0", 3);
    // Textures, buffers and constant buffer bindings go to the sub-program's own lists even while
    // a constant buffer is open. The binding refers to its buffer by name and does not have to
    // follow it directly.
    sub.AddTextureParam(1, "_MainTex", kParserTexDim2D, 2);
    sub.AddBufferParam(3, "_Buffer");
    sub.AddConstantBufferBinding("$Globals", 0);

    ASSERT_EQ(1u, sub.vectorParams.size());
    EXPECT_EQ("_Color", sub.vectorParams[0].name);
    EXPECT_EQ(4, sub.vectorParams[0].count);
    ASSERT_EQ(1u, sub.matrixParams.size());
    ASSERT_EQ(2u, sub.constantBuffers.size());
    const ParserConstantBuffer& globals = sub.constantBuffers[0];
    EXPECT_EQ("$Globals", globals.name);
    EXPECT_EQ(96, globals.size);
    ASSERT_EQ(2u, globals.vectorParams.size());
    EXPECT_EQ(kParserParamInt, globals.vectorParams[0].type);
    EXPECT_EQ(16, globals.vectorParams[0].index);
    EXPECT_EQ("_Flag", globals.vectorParams[1].name);
    EXPECT_TRUE(globals.matrixParams.empty());
    const ParserConstantBuffer& lights = sub.constantBuffers[1];
    ASSERT_EQ(1u, lights.matrixParams.size());
    EXPECT_EQ(3, lights.matrixParams[0].rows);
    EXPECT_TRUE(lights.vectorParams.empty());
    ASSERT_EQ(1u, sub.textureParams.size());
    EXPECT_EQ(1, sub.textureParams[0].index);
    EXPECT_EQ(2, sub.textureParams[0].samplerIndex);
    EXPECT_EQ(kParserTexDim2D, sub.textureParams[0].dimension);
    ASSERT_EQ(1u, sub.bufferParams.size());
    EXPECT_EQ(3, sub.bufferParams[0].index);
    ASSERT_EQ(1u, sub.constantBufferBindings.size());
    EXPECT_EQ("$Globals", sub.constantBufferBindings[0].name);
}

TEST(ParserSubProgramTest, SetKeywordsReplacesTheMask)
{
    ParserSubProgram sub;
    ParserStringList first;
    first.push_back("SPOT");
    sub.SetKeywords(first);
    EXPECT_TRUE(sub.keywordMask.IsEnabled(0));

    ParserStringList second;
    second.push_back("LIGHTMAP_ON");
    second.push_back("HDR_LIGHT_PREPASS_ON");
    sub.SetKeywords(second);
    // The two new keywords have bits 13 and 18. SPOT's bit 0 from the first call is no longer set,
    // so the mask was replaced and not added to.
    EXPECT_EQ((1u << 13) | (1u << 18), sub.keywordMask.GetWord(0));
    EXPECT_EQ(0u, sub.keywordMask.GetWord(1));
}

// Destroying the root frees every record below it, passes through their base.
TEST(ParseTreeTest, DestroyingTheRootFreesTheWholeTree)
{
    // The fog names of the initial state are interned before counting: the registry keeps them.
    ParserShaderState warmUp;
    size_t before = GetMemoryManager().GetTotalAllocatedMemory();
    {
        ParserShader* shader = NewParserRecord<ParserShader>();
        shader->name = "Tree/Test";
        AddParserFloatProperty(shader->properties, "_Glossiness", "Smoothness", nullptr, 0.5f);
        shader->dependencies.emplace_back("BaseMap", "Diffuse");
        // Both subshaders get a normal pass, a UsePass and a GrabPass, so that each kind of pass
        // record is destroyed through the list of base pointers.
        for (int s = 0; s < 2; ++s)
        {
            ParserSubShader* subShader = NewParserRecord<ParserSubShader>();
            shader->subShaders.push_back(subShader);
            ParserPass* pass = NewParserRecord<ParserPass>(ParserShaderState());
            pass->texEnvs.emplace_back();
            pass->state.tags[1] = 2;
            for (int kind = kParserProgramVertex; kind <= kParserProgramFragment; ++kind)
            {
                pass->programs[kind] = NewParserRecord<ParserProgram>();
                ParserSubProgram* sub = NewParserRecord<ParserSubProgram>();
                sub->source = "!!GLES\n#ifdef VERTEX\nvoid main() {}\n#endif\n";
                // Source text, parameters, tags and names all hold memory of their own, so a
                // destructor that skips one of them would leave the total above `before`.
                sub->AddConstantBuffer("$Globals", 16);
                sub->AddVectorParam(kParserParamFloat, 0, 4, "_Color");
                pass->programs[kind]->subPrograms.push_back(sub);
            }
            subShader->passes.push_back(pass);
            subShader->passes.push_back(NewParserRecord<ParserUsePass>("Other/PASS"));
            ParserGrabPass* grab = NewParserRecord<ParserGrabPass>();
            grab->textureName = "_GrabTexture";
            grab->tags[3] = 4;
            subShader->passes.push_back(grab);
        }
        EXPECT_EQ(kParserPassUse, shader->subShaders[0]->passes[1]->type);
        EXPECT_EQ(kParserPassGrab, shader->subShaders[0]->passes[2]->type);
        // Proves that the tree is counted by the memory manager. Without this, the final
        // comparison would also hold if the records were allocated elsewhere.
        EXPECT_GT(GetMemoryManager().GetTotalAllocatedMemory(), before);
        // One call on the root has to free everything, as nothing else in the test releases the
        // records below it.
        DeleteParserRecord(shader);
    }
    EXPECT_EQ(before, GetMemoryManager().GetTotalAllocatedMemory());
}
} // namespace
