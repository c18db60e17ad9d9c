#pragma once
// The parse tree of one shader text: plain records that the grammar's actions fill and the
// conversion reads once to build the runtime shader. Property ids come from FastPropertyName,
// tag ids from GetShaderTagID; every enumerated setting is stored as its number.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/ParseTreeMemory.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"

class ShaderErrors;

namespace ShaderLab
{
typedef ParserVector<core::string> ParserStringList;
// Tag-name id -> tag-value id, both from GetShaderTagID.
typedef std::map<int, int, std::less<int>, ParserAllocator<std::pair<const int, int>>> ParserTagMap;

enum ParserCompareFunction
{
    kParserCompareOff = 0,
    kParserCompareNever,
    kParserCompareLess,
    kParserCompareEqual,
    kParserCompareLEqual,
    kParserCompareGreater,
    kParserCompareNotEqual,
    kParserCompareGEqual,
    kParserCompareAlways,
};

enum ParserCullMode
{
    kParserCullOff = 0,
    kParserCullFront,
    kParserCullBack,
};

enum ParserBlendFactor
{
    kParserBlendZero = 0,
    kParserBlendOne,
    kParserBlendDstColor,
    kParserBlendSrcColor,
    kParserBlendOneMinusDstColor,
    kParserBlendSrcAlpha,
    kParserBlendOneMinusSrcColor,
    kParserBlendDstAlpha,
    kParserBlendOneMinusDstAlpha,
    kParserBlendSrcAlphaSaturate,
    kParserBlendOneMinusSrcAlpha,
};

// Colour mask bits.
enum
{
    kParserColorMaskA = 1,
    kParserColorMaskB = 2,
    kParserColorMaskG = 4,
    kParserColorMaskR = 8,
    kParserColorMaskAll = 15,
};

enum ParserFogMode
{
    kParserFogGlobal = -1,
    kParserFogOff = 0,
    kParserFogLinear,
    kParserFogExp,
    kParserFogExp2,
};

enum ParserColorMaterialMode
{
    kParserColorMaterialNone = 0,
    kParserColorMaterialEmission,
    kParserColorMaterialAmbientAndDiffuse,
};

enum ParserTextureDimension
{
    kParserTexDim2D = 2, // also "rect"
    kParserTexDim3D = 3,
    kParserTexDimCube = 4,
    kParserTexDimAny = 5,
};

enum ParserTexGenMode
{
    kParserTexGenNone = 0,
    kParserTexGenSphereMap,
    kParserTexGenObject,
    kParserTexGenEyeLinear,
    kParserTexGenCubeReflect,
    kParserTexGenCubeNormal,
};

// Program slots of a pass, by kind ("vp", "fp", "gp", "hp", "dp"); slot 0 stays empty.
enum ParserProgramKind
{
    kParserProgramNone = 0,
    kParserProgramVertex,
    kParserProgramFragment,
    kParserProgramGeometry,
    kParserProgramHull,
    kParserProgramDomain,
    kParserProgramKindCount,
};

// Value or shader property: propertyId -1 means the literal value applies; otherwise the
// value is read from that property when the pass is used (and value is 0).
struct ParserValue
{
    float value;
    int propertyId;

    ParserValue() : value(0.0f), propertyId(-1) {}
    explicit ParserValue(float v, int id = -1) : value(v), propertyId(id) {}
};

// A colour whose whole value comes from one property when propertyId is not -1.
struct ParserColorValue
{
    ParserValue r, g, b, a;
    int propertyId;

    ParserColorValue() : propertyId(-1) {}
    ParserColorValue(float red, float green, float blue, float alpha, int id = -1)
        : r(red), g(green), b(blue), a(alpha), propertyId(id)
    {
    }
};

// Mesh channels (sources) bound to vertex inputs (targets).
struct ParserChannelBindings
{
    enum
    {
        kTargetCount = 29,
    };
    // Sources.
    enum
    {
        kSourceNone = -1,
        kSourceVertex = 0,
        kSourceNormal,
        kSourceColor,
        kSourceTexCoord0,
        kSourceTexCoord1,
        kSourceTangent,
    };
    // Targets.
    enum
    {
        kTargetVertex = 1,
        kTargetColor = 2,
        kTargetNormal = 3,
        kTargetTexCoordAll = 4,
        kTargetTexCoord0 = 5,   // to 7: 5 to 12
        kTargetAttribute0 = 13, // to 15: 13 to 28
    };

    int source[kTargetCount]; // indexed by target; -1 unbound
    int targetMask;           // bit t: target t bound
    int sourceMask;           // bit s: source s used

    ParserChannelBindings();

    // With validate set, a pair refused by IsValidChannelBinding (reported into errors) adds
    // nothing.
    void Add(int src, int target, bool validate, ShaderErrors* errors);
    // Copies every bound target of list into these bindings, OR-ing the masks.
    void Merge(const ParserChannelBindings& list);
};

// True when the pair may be bound; otherwise "Invalid channel binding (%d to %d)" is added to
// errors (line 0, error) and false returned.
bool IsValidChannelBinding(int source, int target, ShaderErrors* errors);

// One fixed-function texture stage. Combiner word: bits 0-7 operand B, 8-15 operation,
// 16-23 operand A, 24-31 scale (1, 2 or 4). The initial words read "texture" for colour and
// "texture alpha" for alpha.
struct ParserTexEnv
{
    enum : uint32_t
    {
        kDefaultColorCombiner = 0x01010000u,
        kDefaultAlphaCombiner = 0x01050004u,
    };

    int textureId;
    int matrixId;
    uint32_t colorCombiner;
    uint32_t alphaCombiner;
    ParserValue constantColor[4];
    int constantColorId;
    bool hasConstantColor;

    ParserTexEnv()
        : textureId(-1), matrixId(-1), colorCombiner(kDefaultColorCombiner),
          alphaCombiner(kDefaultAlphaCombiner), constantColorId(-1), hasConstantColor(false)
    {
    }
};

// The render-state record. Every block that can hold state commands starts from a copy of
// the record of the block around it; the default-constructed record holds the initial state
// that the driver puts at the bottom of the state stack.
struct ParserShaderState
{
    core::string name;

    ParserValue zTest;
    ParserValue zWrite;
    ParserValue alphaTestFunc;
    ParserValue alphaTestRef;
    ParserValue shininess;
    ParserValue cull;
    ParserValue offsetFactor, offsetUnits;
    bool lighting;
    ParserValue alphaToMask;
    ParserValue blendSrc, blendDst, blendSrcAlpha, blendDstAlpha;
    ParserValue blendOp, blendOpAlpha;
    ParserValue colorMask;
    ParserColorValue color;
    ParserColorValue diffuse, ambient, specular, emission;
    bool separateSpecular;
    ParserValue stencilPass, stencilFail, stencilZFail, stencilComp;
    ParserValue stencilPassFront, stencilFailFront, stencilZFailFront, stencilCompFront;
    ParserValue stencilPassBack, stencilFailBack, stencilZFailBack, stencilCompBack;
    ParserValue stencilReadMask, stencilWriteMask, stencilRef;
    ParserValue fogStart, fogEnd, fogDensity; // default to the global fog properties
    ParserColorValue fogColor;
    int fogMode;
    int gpuProgramID;
    int colorMaterial;
    ParserChannelBindings channels;

    ParserTagMap tags;
    int lod;

    ParserShaderState();

    // A Material, Fog or Stencil block edits a copy of the record and, at its "}", copies back
    // only its own fields.
    void CopyMaterialFrom(const ParserShaderState& block);
    void CopyFogFrom(const ParserShaderState& block);
    void CopyStencilFrom(const ParserShaderState& block);
};

// Inserts every entry of from into into, keeping the value of a key already present (a tag
// inherited from an enclosing block wins over a later Tags block).
void MergeShaderTags(ParserTagMap& into, const ParserTagMap& from);

enum ParserPropertyType
{
    kParserPropColor = 0,
    kParserPropVector,
    kParserPropFloat,
    kParserPropRange,
    kParserPropTexture,
};

enum ParserPropertyFlags
{
    kParserPropHideInInspector = 1,
    kParserPropPerRendererData = 2,
};

struct ParserProperty
{
    core::string name;
    core::string description;
    ParserStringList attributes; // bracketed attributes other than the two flags, in order
    int type;
    int flags;
    // Colour or vector x, y, z, w; float value in [0]; range value, minimum, maximum in [0..2].
    float defaultValue[4];
    core::string textureMatrixName;
    core::string defaultTextureName;
    int textureDimension; // kParserTexDimAny unless a texture
    int texGenMode;

    ParserProperty()
        : type(kParserPropFloat), flags(0), defaultValue{0, 0, 0, 0}, textureDimension(kParserTexDimAny),
          texGenMode(kParserTexGenNone)
    {
    }
};
typedef ParserVector<ParserProperty> ParserPropertyList;

// Options of a texture property.
struct ParserTextureOptions
{
    core::string matrixName;
    core::string defaultTextureName;
    int dimension;
    int texGenMode;

    ParserTextureOptions() : dimension(kParserTexDimAny), texGenMode(kParserTexGenNone) {}
};

// Each adder builds one property of its type and appends it. attributes may be null.
void AddParserColorProperty(ParserPropertyList& list, const char* name, const char* description,
                            const ParserStringList* attributes, float r, float g, float b, float a);
void AddParserVectorProperty(ParserPropertyList& list, const char* name, const char* description,
                             const ParserStringList* attributes, float x, float y, float z, float w);
void AddParserFloatProperty(ParserPropertyList& list, const char* name, const char* description,
                            const ParserStringList* attributes, float value);
void AddParserRangeProperty(ParserPropertyList& list, const char* name, const char* description,
                            const ParserStringList* attributes, float value, float minimum, float maximum);
void AddParserTextureProperty(ParserPropertyList& list, const char* name, const char* description,
                              const ParserStringList* attributes, const ParserTextureOptions& options);

// GPU program parameter tables.
enum ParserVectorParamType
{
    kParserParamFloat = 0,
    kParserParamInt,
    kParserParamBool,
};

struct ParserVectorParam
{
    core::string name;
    int type;
    int index;
    int count;
};

struct ParserMatrixParam
{
    core::string name;
    int index;
    int rows;
};

struct ParserTextureParam
{
    core::string name;
    int index;
    int samplerIndex;
    int dimension;
};

struct ParserBufferBinding
{
    core::string name;
    int index;
};

struct ParserConstantBuffer
{
    core::string name;
    ParserVector<ParserMatrixParam> matrixParams;
    ParserVector<ParserVectorParam> vectorParams;
    int size;
};

struct ParserSubProgram
{
    core::string source;
    ParserChannelBindings channels;
    ShaderKeywordSet keywordMask;
    ParserVector<ParserVectorParam> vectorParams;
    ParserVector<ParserMatrixParam> matrixParams;
    ParserVector<ParserTextureParam> textureParams;
    ParserVector<ParserBufferBinding> bufferParams;
    ParserVector<ParserConstantBuffer> constantBuffers;
    ParserVector<ParserBufferBinding> constantBufferBindings;

    ParserSubProgram();

    // Replaces the mask with the listed keywords; a keyword the full table cannot take sets
    // nothing.
    void SetKeywords(const ParserStringList& keywords);
    // Vector and matrix parameters go into the last constant buffer once there is one.
    void AddVectorParam(int type, int index, int count, const char* name);
    void AddMatrixParam(int index, const char* name, int rows);
    void AddTextureParam(int index, const char* name, int dimension, int samplerIndex);
    void AddBufferParam(int index, const char* name);
    void AddConstantBuffer(const char* name, int size);
    void AddConstantBufferBinding(const char* name, int index);
};

// Owns its sub-programs.
struct ParserProgram
{
    ParserVector<ParserSubProgram*> subPrograms;

    ParserProgram() {}
    ~ParserProgram();
    ParserProgram(const ParserProgram&) = delete;
    ParserProgram& operator=(const ParserProgram&) = delete;
};

enum ParserPassType
{
    kParserPassNormal = 0,
    kParserPassUse,
    kParserPassGrab,
};

struct ParserBasePass
{
    int type;

    explicit ParserBasePass(int passType) : type(passType) {}
    // Abstract: only the three pass kinds are made.
    virtual ~ParserBasePass() = 0;
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;
};

// Owns its programs.
struct ParserPass : ParserBasePass
{
    ParserShaderState state;
    ParserVector<ParserTexEnv> texEnvs;
    ParserProgram* programs[kParserProgramKindCount];

    ParserPass();
    // A pass made at its "}" from the top record of the state stack.
    explicit ParserPass(const ParserShaderState& topState);
    ~ParserPass() override;
};

struct ParserUsePass : ParserBasePass
{
    core::string name; // as written: "shader/pass"

    ParserUsePass() : ParserBasePass(kParserPassUse) {}
    explicit ParserUsePass(const char* passName) : ParserBasePass(kParserPassUse), name(passName) {}
};

struct ParserGrabPass : ParserBasePass
{
    core::string name; // upper-cased
    core::string textureName;
    ParserTagMap tags;

    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
};

// Owns its passes.
struct ParserSubShader
{
    ParserVector<ParserBasePass*> passes;
    ParserTagMap tags;
    int lod;

    ParserSubShader() : lod(0) {}
    ~ParserSubShader();
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;
};

// Root of the tree; owns its sub-shaders (those inside Category blocks included, flattened).
struct ParserShader
{
    ParserPropertyList properties;
    ParserVector<ParserSubShader*> subShaders;
    core::string name;
    core::string customEditor;
    core::string fallback;
    ParserVector<std::pair<core::string, core::string>> dependencies;
    bool fallbackOff;

    ParserShader() : fallbackOff(false) {}
    ~ParserShader();
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;
};
} // namespace ShaderLab
