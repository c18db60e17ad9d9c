#pragma once
// Rendering one light's shadow map for the current camera: its size and format, a temporary
// render texture from the pool, the light's view and projection (one per cube face for point
// lights, one per cascade for directional lights), the casters drawn into it, and the
// world-to-shadow matrices. The forward and pre-pass loops call RenderShadowMap for every
// shadow-casting light, bind the texture with its constants, and give it back to the pool.
#include "Runtime/camera/shadows/ShadowCulling.h"
#include "Runtime/camera/shadows/ShadowKeywords.h"

struct ActiveLight;
class RenderTexture;

// Render-texture formats of shadow maps.
enum
{
    kShadowMapFormatColor = 0, // point-light cube maps keep the distance in colour
    kShadowMapFormatDepth = 1,
    kShadowMapFormatNative = 3, // sampled with hardware depth comparison
};

// Null when nothing is drawn: empty receivers, no cube render textures for a point light, a map
// that does not fit the memory budget, a failed texture, or no casters. Otherwise a temporary
// texture the caller releases with TempBufferPool::ReleaseTempBuffer; worldToShadow holds one
// matrix per cascade (identity for a disabled one, zero beyond the count). The cascade data of
// data is rewritten for the light.
RenderTexture* RenderShadowMap(ShadowCullData& data, const ActiveLight& activeLight,
                               const MinMaxAABB& receiverBounds,
                               Matrix4x4f worldToShadow[kMaxShadowCascades]);

// Splits of [near, far] into count cascades: entry 0 is near, entry count is far.
void CalculateCascadeSplits(float nearPlane, float farPlane, int count,
                            float distances[kMaxShadowCascades + 1], float fractions[kMaxShadowCascades + 1]);
// Entries after count grow by 1.1 each.
void ContinueCascadeSplits(int count, float distances[kMaxShadowCascades + 1],
                           float fractions[kMaxShadowCascades + 1]);
// The cascades a light uses: 1 on the OpenGL ES kinds (8, 11, 12), else the quality level's.
int GetShadowCascadeCount(int rendererKind, int qualityCascades);
// "_World2Shadow1".."3", the split planes and spheres.
void SetCascadedShadowShaderParams(const Matrix4x4f worldToShadow[kMaxShadowCascades],
                                   const float splitDistances[kMaxShadowCascades + 1],
                                   const Vector4f splitSpheres[kMaxShadowCascades]);
bool DeviceSupportsShadows();

// The square map size of a light before the memory budget: lightType 0 spot, 1 directional,
// 2 point; lightRectWidth/Height the light's screen rectangle as fractions of the view.
int CalculateShadowMapSize(const ShadowDeviceCaps& caps, int lightType, float viewWidth, float viewHeight,
                           float lightRectWidth, float lightRectHeight, int resolutionShift);
// Halves width and height until the map fits 30% of the graphics memory left; false when it ends
// below 5 pixels.
bool FitShadowMapToMemoryBudget(float graphicsMemoryMB, int64_t usedBytes, int format, bool cube, int& width,
                                int& height);
// Cascade atlas columns and rows of a cascade count.
void GetCascadeAtlasLayout(int cascadeCount, int& columns, int& rows);

// What one shadow map came out as (the player's --trace shadows).
struct ShadowMapTraceInfo
{
    const Light* light;
    RenderTexture* texture;
    int lightType;
    int width;
    int height;
    int format;
    bool cube;
    int cascadeCount;
    int casterCount;
    const Matrix4x4f* worldToShadow; // kMaxShadowCascades entries
    const float* splitDistances;     // kMaxShadowCascades + 1 entries
};
typedef void (*ShadowMapTraceFunction)(const ShadowMapTraceInfo& info);
void SetShadowMapTraceFunction(ShadowMapTraceFunction function);
ShadowMapTraceFunction GetShadowMapTraceFunction();
