#pragma once
// The services the render loops use around each shadowed light: what the device can do for
// shadows (with a test override for branches these devices never take), the seven shadow
// keywords, the soft-shadow switch, and the screen-space blur of soft shadows.
class RenderTexture;

// What shadow rendering asks of the device. Filled from the capability record and the device
// unless a test installed its own.
struct ShadowDeviceCaps
{
    int rendererKind = 0;
    int shaderLevel = 0;
    float graphicsMemoryMB = 0.0F;
    int maxRenderBufferSize = 0;
    int maxCubeMapSize = 0;
    bool hasRenderTextures = false;
    bool hasDepthRenderTextures = false;
    bool hasCubeRenderTextures = false;
    int npotRenderTextures = 0;
    bool nativeShadowMaps = false;
    // Directional shadows are collected into a screen-space texture (off on both devices here).
    bool screenSpaceShadows = false;
    bool softShadowsDisabled = false;
    bool bilinearShadowMapsBroken = false;
    bool nativeSpotShadowMapsUnusable = false;
};

ShadowDeviceCaps GetShadowDeviceCaps();
// Tests: the caps to report instead of the device's; null goes back to the device's. The caller
// keeps the record alive while it is installed.
void SetShadowDeviceCapsOverride(const ShadowDeviceCaps* caps);

enum ShadowKeyword
{
    kShadowKeywordOff = 0,
    kShadowKeywordDepth,
    kShadowKeywordScreen,
    kShadowKeywordCube,
    kShadowKeywordSoft,
    kShadowKeywordSplitSpheres,
    kShadowKeywordNative,
    kShadowKeywordCount,
};

// The global keyword index of each shadow keyword, registered in this order on first use.
int GetShadowKeywordIndex(int shadowKeyword);
// The id of "_ShadowProjectionParams".
int GetShadowProjectionParamsName();

void SetNoShadowsKeywords();
// lightType 0 spot, 1 directional, 2 point; shadowType the light's 0 none, 1 hard, 2 soft.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsAllowed);
// The device allows soft shadows and the quality level has soft shadows within a distance.
bool SoftShadowsEnabled();

// W * H / (640 * 480), at least 1 and at most 2.
float ShadowBlurKernelScale(float windowWidth, float windowHeight);
// Blurs a screen-space shadow texture into a new temporary texture owned by the caller; source
// goes back to the pool. With no blur shader at all the source comes back unblurred.
RenderTexture* BlurScreenShadowMap(RenderTexture* source, float cameraFar, float softness,
                                   float softnessFade);
// The radius the last blur used (0.8 * softness with the rotated shader, else softness).
float GetLastShadowBlurRadius();
