/*
 * Holds the global record of what the graphics device can do, along with replaceable callbacks for
 * facts about the host. The record starts with low limits and nearly all features off, so a
 * capability counts as missing until something sets it. The deferred lighting check derives one
 * flag from other fields and the memory query, and therefore belongs after those are filled in.
 * Built-in fallbacks stand in for any query that is not supplied. The setters take no lock.
 */
#include "Runtime/gfx/gles/GraphicsCaps.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/gfx/GfxDevice.h"

GraphicsCaps gGraphicsCaps;

// Four flags start true: hasFixedFunction, avoidNativeShadowKeyword, renderLoopMultiUnitOption and
// hasSubShaderQuirk. They have to be cleared explicitly where they do not apply, while the other
// flags have to be set.
GraphicsCaps::GraphicsCaps()
{
    vendorID = 0;
    rendererID = 0;
    shaderLevel = 20;
    videoMemoryMB = 16.0f;
    maxLights = 8;
    maxAnisoLevel = 1;
    maxTexUnits = 8;
    maxTexCoords = 1;
    maxTexImageUnits = 1;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxMRTs = 1;

    hasAnisoFilter = false;
    hasMipLevelBias = false;
    hasMipMaxLevel = false;
    hasFixedFunction = true;
    hasMultiSample = false;
    hasMultiSampleAutoResolve = false;
    hasBlendColorFactors = false;
    hasSeparateAlphaBlend = false;
    hasBlendSub = false;
    hasBlendMinMax = false;
    hasBlendLogicOps = false;
    hasRenderTextureMipmaps = false;

    // Writes every entry, so none is left uninitialised: indexes 0 to 14 start as supported, any
    // later ones do not.
    for (int i = 0; i < kGraphicsCapsTextureFormatCount; ++i)
        supportsTextureFormat[i] = i <= 14;
    // Index 1, which the deferred lighting check requires, starts as unsupported.
    for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
        supportsRenderTextureFormat[i] = i == 7 || i == 9;

    has3DTexture = false;
    npotSupport = kNPOTNone;
    npotRenderTextureSupport = kNPOTNone;
    hasSRGBReadWrite = false;
    hasComputeShader = false;
    hasInstancing = false;
    hasRenderToTexture = false;
    hasRenderToCubemap = false;
    hasStencil = false;
    hasRenderTargetStencil = false;
    hasNativeDepthTexture = false;
    hasRenderTargetDepthTexture = false;
    hasNativeShadowMap = false;
    avoidNativeShadowKeyword = true;
    clearRenderTargetsOnBind = false;
    hasPackedDepthStencil = false;
    renderLoopMultiUnitOption = true;
    hasVertexHalfFloat = false;
    hasSubShaderQuirk = true;
    supportsDeferredLighting = false;
    maxSparseTextureSize = 0;
    noQualityShadowPath = false;

    maxAttributes = 0;
    maxVaryings = 0;
    maxSamples = 0;
    maxVertexTextureUnits = 0;
    maxSamplesQueryEnum = 0;
    halfFloatType = 0;
    isPVR = false;
    isMali = false;
    isAdreno = false;
    isTegra = false;
    isIntel = false;
    hasBinaryShaders = false;
    useGLSL300 = false;
    hasDebugMarkers = false;
    useHighpFragmentPrecision = false;
    hasAlphaTestQCOM = false;
    hasKHRDebug = false;
    disableAlphaTestNearZero = false;
    useClientIndexArrays = false;
    useClientIndexArraysForDraw = false;
    hasDepth24 = false;
    hasMapBuffer = false;
    hasMapBufferRange = false;
    hasDiscardFramebuffer = false;
    hasHalfFloatLinearFilter = false;
    hasMultiSampleAPPLE = false;
    hasMultiSampleRenderToTexture = false;
    needsBlendWorkaroundIPad2 = false;
    adrenoES2ReleaseQuirk = false;
    hasDepthNonlinear = false;
    hasNVDrawBuffers = false;
    maxUniformBlockSize = 0;
    maxVertexUniformComponents = 0;
    tfSkinningUsable = false;
    tfUseUniformBuffers = false;
    hasGPUSkinning = false;
    tfUniformBufferLimitsApply = false;
    tfAdrenoQuirk = false;
    isEmulator = false;
}

void GraphicsCaps::CheckDeferredLightingSupport()
{
    const int physicalMemoryMB = GetGraphicsCapsDeviceQueries().getPhysicalMemoryMB();
    // The result is stored, not kept current, so call this again after changing a field it reads.
    // A memory size of 0 means unknown and does not block the feature; a known size of 449 fails
    // and 450 passes.
    supportsDeferredLighting = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[1] &&
                               hasRenderTargetStencil && hasPackedDepthStencil &&
                               (physicalMemoryMB == 0 || physicalMemoryMB > 449);
}

void CheckDeferredLightingSupport()
{
    gGraphicsCaps.CheckDeferredLightingSupport();
}

core::string GetGpuUnsupportedReason()
{
    // Every OpenGL ES device that could be created can run the player.
    (void)GetGfxDeviceUnchecked();
    return core::string();
}

namespace
{
int HostPhysicalMemoryMB()
{
    // -1 means not asked yet. A failed query is stored as 0 and not tried again.
    static int cached = -1;
    if (cached < 0)
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        // The product is formed in long long because a 32-bit long would overflow: 524288 pages of
        // 4096 bytes are 2^31 bytes, which the shift turns into 2048 MB.
        cached = pages > 0 && pageSize > 0
                     ? static_cast<int>((static_cast<long long>(pages) * pageSize) >> 20)
                     : 0;
    }
    return cached;
}

int NoDeviceGeneration()
{
    return 0;
}

// Compares dotted version texts numerically, part by part; missing parts count as 0.
int CompareVersions(const char* a, const char* b)
{
    // Runs until both texts are used up, so "8.1" equals "8.1.0". Parts compare as numbers, which
    // puts "8.10" above "8.9".
    while (*a || *b)
    {
        char* endA = nullptr;
        char* endB = nullptr;
        const long partA = *a ? std::strtol(a, &endA, 10) : 0;
        const long partB = *b ? std::strtol(b, &endB, 10) : 0;
        if (partA != partB)
            return partA < partB ? -1 : 1;
        // The end pointer is still null for a text that had already run out, so that text keeps
        // its own pointer.
        a = *a ? endA : a;
        b = *b ? endB : b;
        // Anything but a dot after the number drops the rest of that text: "8.1b2" compares as
        // "8.1". This also guarantees progress when strtol finds no digits.
        if (*a == '.')
            ++a;
        else if (*a)
            a += std::strlen(a);
        if (*b == '.')
            ++b;
        else if (*b)
            b += std::strlen(b);
    }
    return 0;
}

bool DefaultSystemVersionInRange(const char* low, const char* high)
{
    const char* version = "8.1";
    // The low bound is included and the high bound is not: "8.1" to "9.0" matches, "8.0" to "8.1"
    // does not.
    return CompareVersions(version, low) >= 0 && CompareVersions(version, high) < 0;
}

// No entry is ever null, here or after SetGraphicsCapsDeviceQueries, so callers can call through
// the table without a test.
GraphicsCapsDeviceQueries gDeviceQueries = {&HostPhysicalMemoryMB, &NoDeviceGeneration,
                                            &DefaultSystemVersionInRange};
ProgramBinaryCacheInitializer gProgramBinaryCacheInitializer = nullptr;
} // namespace

// Each null entry selects the built-in fallback, not the callback set earlier, so passing all
// nulls restores the defaults.
void SetGraphicsCapsDeviceQueries(const GraphicsCapsDeviceQueries& queries)
{
    gDeviceQueries.getPhysicalMemoryMB =
        queries.getPhysicalMemoryMB ? queries.getPhysicalMemoryMB : &HostPhysicalMemoryMB;
    gDeviceQueries.getDeviceGeneration =
        queries.getDeviceGeneration ? queries.getDeviceGeneration : &NoDeviceGeneration;
    gDeviceQueries.isSystemVersionInRange =
        queries.isSystemVersionInRange ? queries.isSystemVersionInRange : &DefaultSystemVersionInRange;
}

const GraphicsCapsDeviceQueries& GetGraphicsCapsDeviceQueries()
{
    // Refers to the live table: a reference held by a caller sees later replacements, a copied
    // function pointer does not.
    return gDeviceQueries;
}

// Null removes the initializer, after which InitializeProgramBinaryCacheForCaps returns false.
void SetProgramBinaryCacheInitializer(ProgramBinaryCacheInitializer initializer)
{
    gProgramBinaryCacheInitializer = initializer;
}

bool InitializeProgramBinaryCacheForCaps()
{
    // The null test comes first, so a missing initializer is never called. The initializer runs
    // again on each call; its result is not remembered here.
    return gProgramBinaryCacheInitializer != nullptr && gProgramBinaryCacheInitializer();
}
