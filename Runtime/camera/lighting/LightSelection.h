#pragma once
// Per-object light selection: the lights touching an object ranked by importance and split into
// the main light, per-pixel lights, per-vertex lights (at most four) and the spherical-harmonics
// term, blended across the pixel/vertex and vertex/SH boundaries so that lights do not pop; and
// the shader constants and fixed-function lights that express the choice.
#include <cstdint>

#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector3.h"

struct VisibleNode;
class BuiltinShaderParamValues;

enum
{
    kMaxForwardVertexLights = 4,
    kSHFloatCount = 27,
};

struct LightImportance
{
    int index;
    float importance;
};

// One object's lights; the light pointers (pixel lights, then vertex lights) follow the header.
struct ForwardLightsBlock
{
    float sh[kSHFloatCount];
    const ActiveLight* mainLight;
    int pixelLightCount;
    int vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    const ActiveLight* const* GetLights() const
    {
        return reinterpret_cast<const ActiveLight* const*>(this + 1);
    }
};

struct ForwardLightsSettings
{
    bool lightmapped = false;
    bool dualLightmaps = false;
    bool vertexLitFallback = false;
    int pixelLightBudget = 0;
    bool noPixelLights = false;
    ColorRGBAf ambient;
    bool usesLightProbes = false; // the object takes light probes and an asset with cells exists
    uint32_t layerMask = 0;
};

// Highest importance first.
void ComputeLightImportance(DynamicArray<LightImportance>& out, const int* indices, int count,
                            const ActiveLights& lights, const Vector3f& center);
float LightAttenuation(const Light& light, float squaredDistance);

// Appends a block; returns its offset in the buffer.
uint32_t BuildForwardLightsBlock(DynamicArray<uint8_t>& buffer, const int* indices, int count,
                                 const ActiveLights& lights, const VisibleNode& node,
                                 const ForwardLightsSettings& settings);
// Appends a count then that many light pointers (as pointer-sized words); returns the offset.
uint32_t BuildVertexLitLightList(DynamicArray<const ActiveLight*>& buffer, const int* indices, int count,
                                 const ActiveLights& lights, const VisibleNode& node);

void AddLightToSH(const VisibleNode& node, const Light& light, float* sh, float weight);
void SetSHShaderParams(const float* sh, BuiltinShaderParamValues& params);
void SetupObjectLightShaderParams(const ForwardLightsBlock& block);
void SetupVertexLitLights(int count, const ActiveLight* const* lights);
// The script call: fixed-function lights from a list of lights (nulls skipped).
void SetupVertexLightsFromScript(Light* const* lights, int count);

class GfxDevice;
struct Rectf;
// The light's viewport rectangle as the device's scissor rectangle.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool ignoreViewportOffset,
                         GfxDevice& device);
void SetOrDisableScissor(int enable, const int rect[4], GfxDevice& device);
