#pragma once
// Enumerations and small records shared by the device interface and its back-ends.
// Types that other parts of the renderer own in full are only forward-declared here.
#include <cstdint>

// Topology codes of draws, batches and immediate mode.
enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStripDeprecated = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Program types, the index into the six program slots of a pass.
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

// Renderer identifiers (the device's rendererType).
enum GfxDeviceRenderer
{
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES20Desktop = 10,
    kGfxRendererOpenGLES30 = 11,
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// Texture dimension codes; 5 accepts any.
enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
};

// Transform type passed with a world matrix: the low two bits are the scale kind
// (MatrixScaleClass of the core math), bit 2 says the scale mirrors (odd number of negative axes).
enum TransformType
{
    kTransformScaleMask = 3,
    kOddNegativeScaleTransform = 4,
};

// Reload request bits of ReloadResourcesOfKinds.
enum GfxReloadKinds
{
    kReloadRenderTextures = 1,
    kReloadShaders = 2,
    kReloadTextures = 4,
    kReloadGeometry = 8, // vertex buffers that a module fills itself (terrain patches)
    kReloadAll = 15,
};

// Fixed-function fog; mode 0 is off.
enum FogMode
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
    kFogModeCount = 4,
};

struct GfxFogParams
{
    int32_t mode;
    float color[4];
    float start;
    float end;
    float density;
};

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
};

// What a light component hands to SetLight.
struct GfxVertexLight
{
    float position[4];      // w is 1 for spot and point lights, 0 for directional ones
    float spotDirection[4]; // w is not read
    float color[4];         // already multiplied by the intensity
    float range;
    float quadAtten; // 25 / range^2 for spot and point lights, 0 for directional ones
    float spotAngle; // degrees; -1 for lights that are not spots
    int32_t type;    // LightType
};

// The blend, depth, stencil and raster descriptions are cache keys compared byte for byte,
// so every padding byte is spelled out and must stay zero.
struct GfxBlendState
{
    int32_t srcBlend;
    int32_t dstBlend;
    int32_t srcBlendAlpha;
    int32_t dstBlendAlpha;
    int32_t blendOp;
    int32_t blendOpAlpha;
    int32_t renderTargetWriteMask; // bit 3 red, 2 green, 1 blue, 0 alpha
    int32_t alphaTest;             // compare function; 0 = no alpha test
    uint8_t alphaToMask;
    uint8_t padding[3];
}; // 36 bytes

struct GfxDepthState
{
    uint8_t depthWrite;
    uint8_t padding[3];
    int32_t depthFunc; // compare function; 0 = depth test off
};                     // 8 bytes

struct GfxStencilState
{
    uint8_t stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    int32_t stencilFuncFront;
    int32_t stencilPassOpFront;
    int32_t stencilFailOpFront;
    int32_t stencilZFailOpFront;
    int32_t stencilFuncBack;
    int32_t stencilPassOpBack;
    int32_t stencilFailOpBack;
    int32_t stencilZFailOpBack;
}; // 36 bytes

struct GfxRasterState
{
    int32_t cullMode; // 0 off, 1 front, 2 back
    int32_t depthBias;
    float slopeScaledDepthBias;
}; // 12 bytes

static_assert(sizeof(GfxBlendState) == 36, "blend description is a 36-byte key");
static_assert(sizeof(GfxDepthState) == 8, "depth description is an 8-byte key");
static_assert(sizeof(GfxStencilState) == 36, "stencil description is a 36-byte key");
static_assert(sizeof(GfxRasterState) == 12, "raster description is a 12-byte key");

// Immutable state objects made by the back-ends' caches; opaque to callers.
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

// A render-state value as passes keep it: the literal when propertyID is -1, otherwise the
// float of that shader property at the time of use.
struct ShaderStateValue
{
    float value;
    int32_t propertyID;
};

// Four state values; when colorPropertyID is not -1 the whole colour is that vector property.
struct ShaderStateColor
{
    ShaderStateValue components[4];
    int32_t colorPropertyID;
};

// A texture resolved from a property sheet, ready for the device (80 bytes).
struct TextureBinding
{
    enum
    {
        kDimensionMask = 0x000F,
        kTexGenShift = 4,
        kTexGenMask = 0x00F0,
        kIdentityMatrixBit = 0x0100,
    };
    int32_t textureID;
    int32_t unitValue;
    float mipBias;
    uint16_t flags; // bits 0-3 dimension, 4-7 texgen mode, bit 8 identity matrix
    uint16_t padding;
    float matrix[16];

    int GetDimension() const { return flags & kDimensionMask; }
    int GetTexGenMode() const { return (flags & kTexGenMask) >> kTexGenShift; }
    bool IsIdentityMatrix() const { return (flags & kIdentityMatrixBit) != 0; }
};
static_assert(sizeof(TextureBinding) == 80, "texture binding is an 80-byte record");

// A native texture handle (the GL name on these back-ends) as scripts and plug-ins see it.
typedef void* NativeTexturePtr;

struct SparseTextureInfo
{
    int32_t tileWidth;
    int32_t tileHeight;
};

// Owned elsewhere in the renderer; the device only passes pointers to them.
class VBO;
class DynamicVBO;
struct VertexBufferData;
struct IndexBufferData;
struct SpriteVertex;
struct SkinMeshInfo;
struct BoneInfluence;
class GPUSkinningInfo;
class VertexChannelBindings;
struct RenderSurfaceBase;
typedef RenderSurfaceBase* RenderSurfaceHandle;
class GpuProgram;
class GpuProgramParameters;
struct CreateGpuProgramOutput;
struct TextureCombiners;
class ImageRef;
class RenderTexture;
class MaterialPropertyBlock;

// One entry of the device's copy of a renderer's property block, beside its name id.
struct GfxPropertyEntry
{
    uint8_t kind;             // 1 vector, 4 matrix (four vectors, column by column)
    uint8_t textureDimension; // not 0 for a texture
    int32_t valueIndex;       // first vector in the value array
    int32_t textureID;
};
struct ComputeProgram;
struct ComputeResourceBindings;

namespace ShaderLab
{
class PropertySheet;
class SubProgram;
struct TexEnv;
struct TextureStage;
} // namespace ShaderLab
