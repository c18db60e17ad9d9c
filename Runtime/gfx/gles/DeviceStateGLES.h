#pragma once
// The OpenGL ES devices' mirror of GL state: every setter compares with it and calls GL only on a
// change. Invalidation fills it with values no setter stores, so that the next setter of each
// state always issues its GL call.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

typedef uint32_t GLuintValue; // a GL object name, without pulling in the GL headers

enum
{
    kMaxTextureUnitsGLES = 32,
    kMaxLightsGLES = 8,
};

// What the device knows of one texture unit.
struct TextureUnitStateGLES
{
    float textureMatrix[16]; // column-major; last matrix of SetTextureTransform
    float constantColor[4];  // the unit's combiner constant colour
    float mipBias;           // last finite mip bias given to SetTexture on ES 3.0
    uint32_t glName;         // texture bound on the unit; all bits set when unknown
    int32_t colorCombiner;
    int32_t alphaCombiner;
    int32_t dimension; // TextureDimension of the binding
    int32_t texGen;    // texture-coordinate generation mode 0..5; -1 not set
    uint8_t identity;  // the texture matrix is the identity
    uint8_t projected; // a 2D texture matrix whose bottom row is not (0, 0, 0, 1)
    uint8_t usesPosition;
    uint8_t usesNormal;

    void Reset();
};

class GlslGpuProgramGLES;

// One immediate-mode vertex. 412 bytes.
struct ImmediateVertexGLES
{
    float vertex[3];
    float normal[3];
    uint32_t color; // R in the lowest byte
    float texCoords[32][3];
};
static_assert(sizeof(ImmediateVertexGLES) == 412, "immediate vertices are 412 bytes");

class DataBufferGLES30;

// The vertices collected between ImmediateBegin and ImmediateEnd.
struct ImmediateModeGLES
{
    ImmediateModeGLES()
        : vertices(kMemImmediateGeometry), mode(0), quadIndices(nullptr), quadIndexBuffer(0),
          quadIndexBufferES3(nullptr)
    {
        ResetCurrent();
    }
    void ResetCurrent();

    DynamicArray<ImmediateVertexGLES> vertices;
    ImmediateVertexGLES current;          // template of the next vertex
    int32_t mode;                         // 0 triangles, 1 triangle strip, 2 quads, 3 lines
    uint16_t* quadIndices;                // the pattern for 2048 quads, made on first quad draw
    GLuintValue quadIndexBuffer;          // ES 2.0: GL buffer of the first 1024 quads
    DataBufferGLES30* quadIndexBufferES3; // ES 3.0: pooled buffer of 512 quads
};

struct DeviceStateGLES
{
    DeviceStateGLES();
    ~DeviceStateGLES();
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    // Forgets every cached GL value (not the state-object pointers, which the device manages).
    void Invalidate();

    // Alpha test and blending.
    float alphaTestRef;
    int32_t alphaFunc;
    int32_t blendEnabled;
    int32_t srcBlend;
    int32_t dstBlend;
    int32_t srcBlendAlpha;
    int32_t dstBlendAlpha;
    int32_t blendOp;
    int32_t blendOpAlpha;
    int32_t cullMode;
    int32_t colorMask; // bit 3 red, 2 green, 1 blue, 0 alpha
    int32_t activeTextureUnit;
    float polygonOffsetFactor;
    float polygonOffsetUnits;

    // Fixed-function colour, material and lighting.
    float currentColor[4];
    float matAmbient[4];
    float matDiffuse[4];
    float matSpecular[4];
    float matEmission[4];
    float ambient[4];
    float matShininess;
    int32_t colorMaterialMode;
    bool lighting;
    bool separateSpecular;
    bool vertexColorsPresent; // recorded by the draw code for the fixed-function key
    int32_t drawTopology;     // topology of the draw being prepared, for the fixed-function key
    // Front face: clockwise when the two flags are equal.
    bool userBackface;
    bool oddNegativeScale;

    TextureUnitStateGLES textures[kMaxTextureUnitsGLES];
    int32_t textureUnitsInUse;
    uint32_t texGenPositionMask; // bit n: unit n's texgen reads the position
    uint32_t texGenNormalMask;   // bit n: unit n's texgen reads the normal
    int32_t lightCount;
    int32_t lightKinds[kMaxLightsGLES];

    // Programs: the GLSL program set by SetShadersThreadable (null in fixed-function mode), its
    // parameters and a copy of the values resolved for it.
    GlslGpuProgramGLES* activeProgram;
    const GpuProgramParameters* activeProgramParams;
    int32_t boundProgramName;
    DynamicArray<uint8_t> programParamBuffer;

    // Rectangles; scissorEnabled is -1 until first set, then 0 or 1.
    int32_t viewport[4];
    int32_t scissor[4];
    int32_t scissorEnabled;

    // Vertex attribute arrays enabled in GL, bit n for index n.
    uint32_t enabledAttribMask;

    // Current state objects (made by the device's caches).
    const DeviceBlendState* blendState;
    const DeviceDepthState* depthState;
    const DeviceStencilState* stencilState;
    const DeviceRasterState* rasterState;
    int32_t stencilRef;

    ImmediateModeGLES immediate;
};

// The mirror of the device that exists; null before the first device and after it is gone.
DeviceStateGLES* GetCurrentDeviceStateGLES();
void SetCurrentDeviceStateGLES(DeviceStateGLES* state);

// glDisableVertexAttribArray for every index below gGraphicsCaps.maxAttributes; the enabled mask
// becomes 0.
void DisableAllVertexAttribArraysGLES(DeviceStateGLES& state);
