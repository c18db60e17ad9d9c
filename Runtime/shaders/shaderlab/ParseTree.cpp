/*
 * Builds and frees the tree of records that describes a parsed shader: property lists, render
 * states, channel bindings, tags and sub-programs. Blocks are merged with differing precedence: a
 * merged channel list overrides bindings already there, while merged tags only fill gaps.
 * Sub-program parameters depend on call order, because an added constant buffer receives the
 * vector and matrix parameters that follow it. Ownership runs downwards from shader to subshaders,
 * passes, programs and sub-programs, so destroying the shader releases the whole tree through
 * DeleteParserRecord.
 */
#include "Runtime/shaders/shaderlab/ParseTree.h"

#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/ShaderErrors.h"

namespace ShaderLab
{
ParserChannelBindings::ParserChannelBindings() : targetMask(0), sourceMask(0)
{
    // Unbound targets must hold kSourceNone, because Merge skips a target by testing for that
    // value and not by reading targetMask.
    for (int& s : source)
        s = kSourceNone;
}

// A rejected binding changes nothing. Without validation, target is still checked against
// kTargetCount, which keeps the write to source in bounds. Binding a target twice keeps the later
// source, but sourceMask only gains bits, so the earlier source stays set there.
void ParserChannelBindings::Add(int src, int target, bool validate, ShaderErrors* errors)
{
    if (validate && !IsValidChannelBinding(src, target, errors))
        return;
    if (target < 0 || target >= kTargetCount)
        return;
    // Target 0 gets neither a source entry nor a mask bit; such a binding only marks its source as
    // used.
    if (target != 0)
    {
        source[target] = src;
        targetMask |= 1 << target;
    }
    // Sources outside 0..31 have no bit in the mask. The unsigned shift keeps source 31 well
    // defined.
    if (src >= 0 && src < 32)
        sourceMask |= int(1u << src);
}

// Where both lists bind the same target, the source from the argument wins. Targets that the
// argument leaves unbound keep what they had.
void ParserChannelBindings::Merge(const ParserChannelBindings& list)
{
    for (int target = 0; target < kTargetCount; ++target)
    {
        int src = list.source[target];
        if (src == kSourceNone)
            continue;
        if (target != 0)
        {
            source[target] = src;
            targetMask |= 1 << target;
        }
        if (src >= 0 && src < 32)
            sourceMask |= int(1u << src);
    }
}

// Vertex, normal and color each fit only their own fixed target, while both texture coordinate
// sets and the tangent may feed any texture coordinate target. A null errors pointer makes a
// refusal silent.
bool IsValidChannelBinding(int source, int target, ShaderErrors* errors)
{
    typedef ParserChannelBindings B;
    // Target 0 and the sixteen generic attributes accept any source, so these pairs never reach
    // the checks below.
    if (target == 0 || (target >= B::kTargetAttribute0 && target <= B::kTargetAttribute0 + 15))
        return true;
    if (source == B::kSourceVertex && target == B::kTargetVertex)
        return true;
    if (source == B::kSourceNormal && target == B::kTargetNormal)
        return true;
    if (source == B::kSourceColor && target == B::kTargetColor)
        return true;
    if ((source == B::kSourceTexCoord0 || source == B::kSourceTexCoord1 || source == B::kSourceTangent) &&
        target >= B::kTargetTexCoordAll && target <= B::kTargetTexCoord0 + 7)
        return true;
    if (errors != nullptr)
        errors->AddShaderError(FormatString("Invalid channel binding (%d to %d)", source, target).c_str(), 0,
                               false, false);
    return false;
}

// The defaults describe an opaque pass: depth test less-or-equal with depth writes, back faces
// culled, and blend One Zero, which replaces the destination color. The stencil compares as Always
// with full 8-bit masks.
ParserShaderState::ParserShaderState()
    : zTest(kParserCompareLEqual), zWrite(1), alphaTestFunc(kParserCompareOff), alphaTestRef(0), shininess(0),
      cull(kParserCullBack), offsetFactor(0), offsetUnits(0), lighting(false), alphaToMask(0),
      blendSrc(kParserBlendOne), blendDst(kParserBlendZero), blendSrcAlpha(kParserBlendOne),
      blendDstAlpha(kParserBlendZero), blendOp(0), blendOpAlpha(0), colorMask(kParserColorMaskAll),
      color(0, 0, 0, 1), diffuse(0, 0, 0, 1), ambient(0, 0, 0, 1), specular(0, 0, 0, 1), emission(0, 0, 0, 1),
      separateSpecular(false), stencilPass(0), stencilFail(0), stencilZFail(0),
      stencilComp(kParserCompareAlways), stencilPassFront(0), stencilFailFront(0), stencilZFailFront(0),
      stencilCompFront(kParserCompareAlways), stencilPassBack(0), stencilFailBack(0), stencilZFailBack(0),
      stencilCompBack(kParserCompareAlways), stencilReadMask(255), stencilWriteMask(255), stencilRef(0),
      fogMode(kParserFogGlobal), gpuProgramID(-1), colorMaterial(kParserColorMaterialNone), lod(0)
{
    // Without a Fog block a pass follows the global fog settings, which the device keeps under
    // these built-in names.
    fogStart = ParserValue(0, FastPropertyName("velto_FogStart").index);
    fogEnd = ParserValue(0, FastPropertyName("velto_FogEnd").index);
    fogDensity = ParserValue(0, FastPropertyName("velto_FogDensity").index);
    fogColor = ParserColorValue(0, 0, 0, 0, FastPropertyName("velto_FogColor").index);
}

// Copies only the four material colors and the shininess; lighting, separateSpecular and
// colorMaterial keep their values in this state.
void ParserShaderState::CopyMaterialFrom(const ParserShaderState& block)
{
    diffuse = block.diffuse;
    ambient = block.ambient;
    specular = block.specular;
    emission = block.emission;
    shininess = block.shininess;
}

// All five fog fields move together, so a field the block never set arrives with the value it had
// in the block's own state, replacing the one here.
void ParserShaderState::CopyFogFrom(const ParserShaderState& block)
{
    fogColor = block.fogColor;
    fogMode = block.fogMode;
    fogDensity = block.fogDensity;
    fogStart = block.fogStart;
    fogEnd = block.fogEnd;
}

// The general, front and back settings are copied as one unit with the masks and the reference, so
// nothing of the earlier stencil setup remains.
void ParserShaderState::CopyStencilFrom(const ParserShaderState& block)
{
    stencilPass = block.stencilPass;
    stencilFail = block.stencilFail;
    stencilZFail = block.stencilZFail;
    stencilComp = block.stencilComp;
    stencilPassFront = block.stencilPassFront;
    stencilFailFront = block.stencilFailFront;
    stencilZFailFront = block.stencilZFailFront;
    stencilCompFront = block.stencilCompFront;
    stencilPassBack = block.stencilPassBack;
    stencilFailBack = block.stencilFailBack;
    stencilZFailBack = block.stencilZFailBack;
    stencilCompBack = block.stencilCompBack;
    stencilReadMask = block.stencilReadMask;
    stencilWriteMask = block.stencilWriteMask;
    stencilRef = block.stencilRef;
}

// With A=1 in into and A=2, B=3 in from, the result is A=1, B=3.
void MergeShaderTags(ParserTagMap& into, const ParserTagMap& from)
{
    // map::insert keeps the value already stored under a key.
    into.insert(from.begin(), from.end());
}

namespace
{
// The two flag attributes become bits; every other attribute is kept in order.
ParserProperty& AppendProperty(ParserPropertyList& list, int type, const char* name, const char* description,
                               const ParserStringList* attributes)
{
    // The record is filled in place at the end of the list. The returned reference is meant for
    // immediate use, before another append can move the elements.
    list.emplace_back();
    ParserProperty& property = list.back();
    property.type = type;
    property.name = name != nullptr ? name : "";
    property.description = description != nullptr ? description : "";
    if (attributes != nullptr)
    {
        for (const core::string& attribute : *attributes)
        {
            // Matching ignores case, so "hideininspector" also sets the flag, and a flag attribute
            // is not stored in the attributes list as well.
            if (CompareStringNoCase(attribute.c_str(), "HideInInspector") == 0)
                property.flags |= kParserPropHideInInspector;
            else if (CompareStringNoCase(attribute.c_str(), "PerRendererData") == 0)
                property.flags |= kParserPropPerRendererData;
            else
                property.attributes.push_back(attribute);
        }
    }
    return property;
}

void SetDefault(ParserProperty& property, float x, float y, float z, float w)
{
    property.defaultValue[0] = x;
    property.defaultValue[1] = y;
    property.defaultValue[2] = z;
    property.defaultValue[3] = w;
}
} // namespace

void AddParserColorProperty(ParserPropertyList& list, const char* name, const char* description,
                            const ParserStringList* attributes, float r, float g, float b, float a)
{
    SetDefault(AppendProperty(list, kParserPropColor, name, description, attributes), r, g, b, a);
}

void AddParserVectorProperty(ParserPropertyList& list, const char* name, const char* description,
                             const ParserStringList* attributes, float x, float y, float z, float w)
{
    SetDefault(AppendProperty(list, kParserPropVector, name, description, attributes), x, y, z, w);
}

void AddParserFloatProperty(ParserPropertyList& list, const char* name, const char* description,
                            const ParserStringList* attributes, float value)
{
    SetDefault(AppendProperty(list, kParserPropFloat, name, description, attributes), value, 0, 0, 0);
}

// The limits share the default vector with the value: a default of 0.5 between 0 and 1 is stored
// as (0.5, 0, 1, 0).
void AddParserRangeProperty(ParserPropertyList& list, const char* name, const char* description,
                            const ParserStringList* attributes, float value, float minimum, float maximum)
{
    SetDefault(AppendProperty(list, kParserPropRange, name, description, attributes), value, minimum, maximum,
               0);
}

void AddParserTextureProperty(ParserPropertyList& list, const char* name, const char* description,
                              const ParserStringList* attributes, const ParserTextureOptions& options)
{
    // No SetDefault here: a texture's default is a texture name, so defaultValue stays as the new
    // record was constructed.
    ParserProperty& property = AppendProperty(list, kParserPropTexture, name, description, attributes);
    property.textureMatrixName = options.matrixName;
    property.defaultTextureName = options.defaultTextureName;
    property.textureDimension = options.dimension;
    property.texGenMode = options.texGenMode;
}

ParserSubProgram::ParserSubProgram()
{
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void ParserSubProgram::SetKeywords(const ParserStringList& keywords)
{
    // Resetting first makes the call replace the earlier keyword set instead of adding to it. A
    // repeated keyword enables the same entry again, without further effect.
    keywordMask.Reset();
    for (const core::string& keyword : keywords)
        keywordMask.Enable(GetShaderKeywordIndex(keyword));
}

// Until the first AddConstantBuffer call, parameters go to the sub-program's own list; afterwards
// they go to the newest buffer. Adding a, buffer X, b, buffer Y, c leaves a outside, b in X and c
// in Y.
void ParserSubProgram::AddVectorParam(int type, int index, int count, const char* name)
{
    ParserVector<ParserVectorParam>& params =
        constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams;
    params.push_back(ParserVectorParam{name != nullptr ? name : "", type, index, count});
}

void ParserSubProgram::AddMatrixParam(int index, const char* name, int rows)
{
    ParserVector<ParserMatrixParam>& params =
        constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    params.push_back(ParserMatrixParam{name != nullptr ? name : "", index, rows});
}

void ParserSubProgram::AddTextureParam(int index, const char* name, int dimension, int samplerIndex)
{
    // Textures stay at sub-program level even after a constant buffer was added. The record stores
    // the sampler index before the dimension, the reverse of the argument order.
    textureParams.push_back(ParserTextureParam{name != nullptr ? name : "", index, samplerIndex, dimension});
}

void ParserSubProgram::AddBufferParam(int index, const char* name)
{
    bufferParams.push_back(ParserBufferBinding{name != nullptr ? name : "", index});
}

// There is no call that closes a buffer, so parameters meant to stay outside must be added before
// the first one.
void ParserSubProgram::AddConstantBuffer(const char* name, int size)
{
    constantBuffers.emplace_back();
    constantBuffers.back().name = name != nullptr ? name : "";
    constantBuffers.back().size = size;
}

void ParserSubProgram::AddConstantBufferBinding(const char* name, int index)
{
    // Bindings are kept by name in a list of their own; adding one does not change which buffer
    // receives the next parameters.
    constantBufferBindings.push_back(ParserBufferBinding{name != nullptr ? name : "", index});
}

ParserProgram::~ParserProgram()
{
    for (ParserSubProgram* subProgram : subPrograms)
        DeleteParserRecord(subProgram);
}

ParserBasePass::~ParserBasePass() {}

// Value-initializing programs keeps its entries from starting as indeterminate pointers, which the
// destructor would otherwise pass on for deletion.
ParserPass::ParserPass() : ParserBasePass(kParserPassNormal), programs() {}

// The pass gets its own copy of topState, so settings changed in the pass do not reach the
// caller's state.
ParserPass::ParserPass(const ParserShaderState& topState)
    : ParserBasePass(kParserPassNormal), state(topState), programs()
{
}

ParserPass::~ParserPass()
{
    for (ParserProgram* program : programs)
        DeleteParserRecord(program);
}

ParserSubShader::~ParserSubShader()
{
    for (ParserBasePass* pass : passes)
        DeleteParserRecord(pass);
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* subShader : subShaders)
        DeleteParserRecord(subShader);
}
} // namespace ShaderLab
