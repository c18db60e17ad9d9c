#pragma once
// The render state of a normal pass: every value a (literal, property id) pair resolved when the
// pass is used, the device's state objects made from it once per key of property values, and the
// pass's six programs. Main thread only.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

class Shader;
class VertexChannelBindings;
struct PropertyNamesSet;

// The render settings' fog mode while fog is on, 0 while it is off; a pass with fog mode -1
// follows it. The render settings write it.
extern int gGlobalFogMode;
// Cleared by the render loop while it draws the depth-and-normals texture; passes apply their
// stencil state only while it is set.
extern bool gPassStencilEnabled;

namespace ShaderLab
{
class Program;
class SubProgram;
class PropertySheet;
struct ParserShaderState;
struct ParserColorValue;

// Ids from 0 to 0x3FFFFFFF are user properties; -1 and the tagged built-in ids are not.
inline bool IsUserPropertyID(int id)
{
    return id >= 0 && id < 0x40000000;
}

// Enters a user property that a pass reads into the pass's set (adding size to its byte total
// when new) and the subshader's list (first-seen order, no duplicates). Other ids are skipped.
void RegisterStateProperty(DynamicArray<int32_t>& subShaderList, PropertyNamesSet& passSet, int id, int size);
// A colour registers its whole-colour id (16 bytes) when it has one, else each component (4).
void RegisterStateColor(DynamicArray<int32_t>& subShaderList, PropertyNamesSet& passSet,
                        const ShaderStateColor& color);
// The runtime form of a parsed colour: a whole-colour id keeps only that id.
ShaderStateColor ConvertParserColor(const ParserColorValue& parsed);

struct ShaderStencilGroup
{
    ShaderStateValue comparison;
    ShaderStateValue passOp;
    ShaderStateValue failOp;
    ShaderStateValue zFailOp;

    // Comparison exactly 8 and operations exactly 0, all literal.
    bool IsUnset() const;
};

struct ShaderStateObjects
{
    int32_t key;
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    const DeviceStencilState* stencil;
    GfxBlendState blendDescription; // what the support check reads
};

// The four descriptions that a key's state objects are made from.
struct ShaderStateDescriptions
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
};

class ShaderState
{
public:
    // The construction values: what a state that was never converted (a grab pass's) keeps.
    ShaderState();
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // The entry of the key, made from the values resolved against the sheet when absent.
    const ShaderStateObjects& GetStateObjects(int key, const PropertySheet* sheet);
    // What GetStateObjects would make for the sheet: resolved, truncated and clamped.
    void ResolveDescriptions(const PropertySheet* sheet, ShaderStateDescriptions& out) const;
    // The user properties of the state-object values; needsPropertyKey when the shader's defaults
    // lack one of them. The ids are also appended to the shader-wide list.
    void CollectStateObjectProperties(const PropertySheet* defaults, DynamicArray<int32_t>& shaderWide);
    // Stores a supported program (one more reference) and returns its channel mask; an
    // unsupported one marks the state unusable. Null gives 0.
    uint32_t SetProgram(int kind, Program* program);
    bool IsSupported() const;
    bool HasShadowVariantProgram() const;
    // The variants for the global keywords; a GLSL fragment program without a vertex program
    // draws with the error shader's programs, and the owner is queued for the error shader.
    void SelectSubPrograms(Shader* owner, SubProgram* out[kShaderTypeCount]);
    // Fog, programs, lighting, material, colour and state objects on the device. Returns the
    // vertex variant's channel bindings, or null.
    const VertexChannelBindings* Apply(int key, const PropertySheet* sheet, Shader* owner);
    void ReleasePrograms();
    void Release();

    Program* GetProgram(int kind) const { return programs[kind]; }
    const DynamicArray<int32_t>& GetStateProperties() const { return stateProperties; }
    bool NeedsPropertyKey() const { return needsPropertyKey; }

    DynamicArray<ShaderStateObjects> stateObjects;
    ShaderStateValue alphaTestRef;
    ShaderStateValue shininess;
    ShaderStateColor color;
    ShaderStateColor diffuse, ambient, specular, emission;
    ShaderStateValue stencilRef;
    bool lighting;
    bool separateSpecular;
    ShaderStateValue fogStart, fogEnd, fogDensity;
    ShaderStateColor fogColor;
    int32_t fogMode;
    int32_t colorMaterial;
    Program* programs[kShaderTypeCount];
    bool hasUnusableProgram;
    DynamicArray<int32_t> stateProperties;
    bool needsPropertyKey;
    ShaderStateValue blendSrc, blendDst, blendSrcAlpha, blendDstAlpha;
    ShaderStateValue blendOp, blendOpAlpha;
    ShaderStateValue colorMask;
    ShaderStateValue alphaTestFunc;
    ShaderStateValue alphaToMask;
    ShaderStateValue zWrite, zTest;
    ShaderStateValue cull, offsetUnits, offsetFactor;
    ShaderStateValue stencilReadMask, stencilWriteMask;
    ShaderStencilGroup stencil;
    ShaderStencilGroup stencilFront;
    ShaderStencilGroup stencilBack;
};

// Fills the state from the parsed one, registers the properties that Apply reads with the
// subshader's list and the pass's set, and makes the key-0 state objects against the global sheet.
void ConvertParserState(const ParserShaderState& parsed, ShaderState& state,
                        DynamicArray<int32_t>& subShaderList, PropertyNamesSet& passSet);
} // namespace ShaderLab
