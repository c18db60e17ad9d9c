#pragma once
// What the GPU and its OpenGL ES driver can do, and the driver quirks the renderer works around.
// One record, gGraphicsCaps, holds conservative defaults from static initialisation until device
// creation fills it (InitGraphicsCapsGLES20 / InitGraphicsCapsGLES30); it is read-only afterwards.
#include <cstdint>

#include "Runtime/core/strings/String.h"

enum NPOTSupport
{
    kNPOTNone = 0,
    kNPOTRestricted = 1,
    kNPOTFull = 2,
};

enum
{
    kGraphicsCapsTextureFormatCount = 60,
    kGraphicsCapsRenderTextureFormatCount = 21,
};

struct GraphicsCaps
{
    GraphicsCaps();

    // Identity and limits.
    core::string rendererString; // device name; the vendor tests search it
    core::string vendorString;
    core::string versionString;       // raw version text
    core::string fixedVersionString;  // copy of versionString
    core::string driverVersionString; // driver part of the version text, or "n/a"
    int32_t vendorID;
    int32_t rendererID;
    int32_t shaderLevel; // the render loops drop to vertex-lit below 20
    float videoMemoryMB;
    int32_t maxLights;        // fixed-function lights the device keeps
    int32_t maxAnisoLevel;    // clamp for texture anisotropy
    int32_t maxTexUnits;      // units a GLSL program may use
    int32_t maxTexCoords;     // texture-coordinate sets of immediate mode
    int32_t maxTexImageUnits; // units the device tracks and unbinds
    int32_t maxTextureSize;
    int32_t maxCubeMapSize;
    int32_t maxRenderTextureSize;
    int32_t maxMRTs;

    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel; // texture upload may limit the top mip level
    bool hasFixedFunction;
    bool hasMultiSample;
    bool hasMultiSampleAutoResolve;
    bool hasBlendColorFactors;
    bool hasSeparateAlphaBlend;
    bool hasBlendSub;      // blend operations 1 and 2
    bool hasBlendMinMax;   // blend operations 3 and 4
    bool hasBlendLogicOps; // blend operations 5 to 20
    bool hasRenderTextureMipmaps;

    bool supportsTextureFormat[kGraphicsCapsTextureFormatCount];             // by texture format number
    bool supportsRenderTextureFormat[kGraphicsCapsRenderTextureFormatCount]; // by render-texture format

    bool has3DTexture;
    int32_t npotSupport; // NPOTSupport
    int32_t npotRenderTextureSupport;
    bool hasSRGBReadWrite;
    bool hasComputeShader;
    bool hasInstancing;
    bool hasRenderToTexture;
    bool hasRenderToCubemap;
    bool hasStencil;
    bool hasRenderTargetStencil; // render surfaces may attach stencil
    bool hasNativeDepthTexture;
    bool hasRenderTargetDepthTexture; // depth render textures are real depth textures
    bool hasNativeShadowMap;          // hardware depth comparison
    bool avoidNativeShadowKeyword;
    bool clearRenderTargetsOnBind; // render targets are cleared when first bound
    bool hasPackedDepthStencil;
    bool renderLoopMultiUnitOption;
    bool hasVertexHalfFloat;
    bool hasSubShaderQuirk; // grab passes can run
    bool supportsDeferredLighting;
    int32_t maxSparseTextureSize;
    bool noQualityShadowPath;

    // Read by the OpenGL ES programs, buffers and devices.
    int32_t maxAttributes;
    int32_t maxVaryings;
    int32_t maxSamples;
    int32_t maxVertexTextureUnits;
    uint32_t maxSamplesQueryEnum; // GL enum
    uint32_t halfFloatType;       // GL type of half-float textures and vertex channels
    bool isPVR;
    bool isMali;
    bool isAdreno;
    bool isTegra;
    bool isIntel;
    bool hasBinaryShaders; // program binaries are cached
    bool useGLSL300;
    bool hasDebugMarkers;
    bool useHighpFragmentPrecision;
    bool hasAlphaTestQCOM;
    bool hasKHRDebug;
    bool disableAlphaTestNearZero;
    bool useClientIndexArrays;
    bool useClientIndexArraysForDraw;
    bool hasDepth24;
    bool hasMapBuffer;
    bool hasMapBufferRange;
    bool hasDiscardFramebuffer;
    bool hasHalfFloatLinearFilter;
    bool hasMultiSampleAPPLE;
    bool hasMultiSampleRenderToTexture;
    bool needsBlendWorkaroundIPad2;
    bool adrenoES2ReleaseQuirk; // a finish before updating a texture in use
    bool hasDepthNonlinear;
    bool hasNVDrawBuffers;
    int32_t maxUniformBlockSize;
    int32_t maxVertexUniformComponents;
    bool tfSkinningUsable;
    bool tfUseUniformBuffers;
    bool hasGPUSkinning;
    bool tfUniformBufferLimitsApply;
    bool tfAdrenoQuirk;
    bool isEmulator;

    // Fill the record from the current context; device creation calls one of them before it
    // builds the device. Each starts from the defaults, so a second device sees no stale value.
    void InitGraphicsCapsGLES20();
    void InitGraphicsCapsGLES30();
    // Called once right after the device is created.
    void CheckDeferredLightingSupport();
};

extern GraphicsCaps gGraphicsCaps;

// The same, on gGraphicsCaps.
void CheckDeferredLightingSupport();

// Empty when the GPU can run the player; PlayerInitEngineGraphics stops start-up otherwise.
core::string GetGpuUnsupportedReason();

// What the capability code asks of the device it runs on. The shell installs the real answers;
// by default the physical memory is read from the host, the device generation is 0 (not the
// iPad generation of the blend quirk) and the system version is "8.1".
struct GraphicsCapsDeviceQueries
{
    int (*getPhysicalMemoryMB)();
    int (*getDeviceGeneration)();
    bool (*isSystemVersionInRange)(const char* low, const char* high);
};
void SetGraphicsCapsDeviceQueries(const GraphicsCapsDeviceQueries& queries);
const GraphicsCapsDeviceQueries& GetGraphicsCapsDeviceQueries();

// The program binary cache's initialisation; program binaries are used only when it succeeds.
// Until the cache installs itself there is none, and programs are always compiled from source.
typedef bool (*ProgramBinaryCacheInitializer)();
void SetProgramBinaryCacheInitializer(ProgramBinaryCacheInitializer initializer);
