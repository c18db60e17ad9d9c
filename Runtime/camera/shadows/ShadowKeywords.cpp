/*
 * Chooses the global shader keywords for a shadowed light, answers what the device can do for
 * shadows, and blurs a screen-space shadow texture. The keyword setters go through one table that
 * is built on first use, and they change global state that stays in force until the next call.
 * Capability questions go through GetShadowDeviceCaps, so an installed override redirects the
 * keyword choice and the soft-shadow switch together. The blur keeps its two materials between
 * calls by instance ID and trades the source texture for a pooled one.
 */
#include "Runtime/camera/shadows/ShadowKeywords.h"

#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"

namespace
{
// Copied out on each GetShadowDeviceCaps call, so a test may edit its record in place and the next
// call sees the change.
const ShadowDeviceCaps* s_CapsOverride = nullptr;

struct ShadowKeywordTable
{
    int indices[kShadowKeywordCount];
    ShaderLab::FastPropertyName projectionParams;
};

const ShadowKeywordTable& GetKeywordTable()
{
    // Built on the first call rather than at program start, so the keyword and property names are
    // not looked up during static initialization.
    static const ShadowKeywordTable s_Table = []
    {
        // The order must match the ShadowKeyword enum, because the enum value is the array index:
        // kShadowKeywordCube is 3 and entry 3 is "SHADOWS_CUBE". A value added to the enum without
        // a name here would leave a null pointer for the loop below.
        static const char* const kNames[kShadowKeywordCount] = {
            "SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
            "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
        ShadowKeywordTable table;
        for (int i = 0; i < kShadowKeywordCount; ++i)
            table.indices[i] = GetShaderKeywordIndex(kNames[i]);
        table.projectionParams.Init("_ShadowProjectionParams");
        return table;
    }();
    return s_Table;
}

// Takes a ShadowKeyword value, not a global keyword index, and does not check its range;
// GetShadowKeywordIndex is the checked way in.
void SetKeyword(int shadowKeyword, bool on)
{
    const int index = GetKeywordTable().indices[shadowKeyword];
    if (on)
        GlobalShaderKeywords.Enable(index);
    else
        GlobalShaderKeywords.Disable(index);
}

// The eight taps of the rotated disc.
const float kBlurTaps[8][2] = {
    {-0.957152F, -0.387798F},  {-0.799006F, 0.953368F}, {0.940856F, 0.726248F}, {0.59923F, -0.8810998F},
    {-0.288248F, -0.8555254F}, {0.038728F, 0.890072F},  {0.9541F, -0.130284F},  {-0.455428F, 0.317178F},
};

// Instance IDs instead of pointers, so a material destroyed elsewhere is looked up again rather
// than followed through a stale pointer. 0 means none has been created yet.
int s_BlurMaterial = 0;
int s_RotatedBlurMaterial = 0;
float s_LastBlurRadius = 0.0F;

// Returns the cached material while it and its shader both resolve, and otherwise creates a new
// one and stores its ID through instanceID. A failed lookup is not remembered, so the next call
// tries again.
Velto::Material* GetBlurMaterial(int& instanceID, const char* shaderName)
{
    if (Velto::Material* material = PPtr<Velto::Material>::FromInstanceID(instanceID))
    {
        if (static_cast<Shader*>(PPtr<Shader>::FromInstanceID(material->GetShaderInstanceID())) != nullptr)
            return material;
        // Its shader went away (unloaded with its scene): look the shader up again.
        DestroyObjectChecked(material);
        // Cleared here because the lookup below may return early, which would otherwise leave the
        // ID of the destroyed material behind.
        instanceID = 0;
    }
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Velto::Material* material = Velto::Material::CreateMaterial(*shader, 13);
    instanceID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
} // namespace

// Fields not assigned here keep their defaults, so screenSpaceShadows, bilinearShadowMapsBroken
// and nativeSpotShadowMapsUnusable are false unless an override sets them.
ShadowDeviceCaps GetShadowDeviceCaps()
{
    if (s_CapsOverride != nullptr)
        return *s_CapsOverride;
    ShadowDeviceCaps caps;
    GfxDevice* device = GetGfxDeviceUnchecked();
    caps.rendererKind = device != nullptr ? device->GetRenderer() : 0;
    caps.shaderLevel = gGraphicsCaps.shaderLevel;
    caps.graphicsMemoryMB = gGraphicsCaps.videoMemoryMB;
    caps.maxRenderBufferSize = gGraphicsCaps.maxRenderTextureSize;
    caps.maxCubeMapSize = gGraphicsCaps.maxCubeMapSize;
    caps.hasRenderTextures = gGraphicsCaps.hasRenderToTexture;
    caps.hasDepthRenderTextures = gGraphicsCaps.supportsRenderTextureFormat[1];
    caps.hasCubeRenderTextures = gGraphicsCaps.hasRenderToCubemap;
    caps.npotRenderTextures = gGraphicsCaps.npotRenderTextureSupport;
    // Both flags are needed; with either one missing, RenderShadowMap falls back to the plain
    // depth format.
    caps.nativeShadowMaps = gGraphicsCaps.hasNativeShadowMap && gGraphicsCaps.supportsRenderTextureFormat[3];
    // The ES 2 device has no soft-shadow path; the ES 3 device has.
    caps.softShadowsDisabled = gGraphicsCaps.noQualityShadowPath;
    return caps;
}

void SetShadowDeviceCapsOverride(const ShadowDeviceCaps* caps)
{
    s_CapsOverride = caps;
}

int GetShadowKeywordIndex(int shadowKeyword)
{
    return shadowKeyword >= 0 && shadowKeyword < kShadowKeywordCount
               ? GetKeywordTable().indices[shadowKeyword]
               : -1;
}

// Gives the bare index, from which SetProjectionParams in the map renderer rebuilds a property
// name without a string lookup.
int GetShadowProjectionParamsName()
{
    return GetKeywordTable().projectionParams.index;
}

void SetNoShadowsKeywords()
{
    SetKeyword(kShadowKeywordOff, true);
    // Starts after kShadowKeywordOff, so a keyword added before kShadowKeywordCount is switched
    // off here without further changes.
    for (int i = kShadowKeywordDepth; i < kShadowKeywordCount; ++i)
        SetKeyword(i, false);
}

// Leaves exactly one of the depth, screen and cube keywords on. The keywords are global, so each
// branch also switches the other two off; otherwise a spot light drawn after a point light would
// still have the cube keyword set.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsAllowed)
{
    const ShadowDeviceCaps caps = GetShadowDeviceCaps();
    SetKeyword(kShadowKeywordOff, false);
    // Cleared up front because the point-light branch never sets it: cube maps are drawn in the
    // color format, not the native one.
    SetKeyword(kShadowKeywordNative, false);
    SetKeyword(kShadowKeywordSoft, shadowType == 2 && softShadowsAllowed);
    // Shadow projection 1 is the mode in which the directional renderer fits a bounding sphere to
    // each cascade, so only then do the spheres hold usable centers.
    SetKeyword(kShadowKeywordSplitSpheres,
               shadowType != 0 && lightType == kLightDirectional && GetRenderQuality().shadowProjection == 1);
    if (screenSpace)
    {
        SetKeyword(kShadowKeywordScreen, true);
        SetKeyword(kShadowKeywordDepth, false);
        SetKeyword(kShadowKeywordCube, false);
        SetKeyword(kShadowKeywordNative, caps.nativeShadowMaps && !caps.screenSpaceShadows);
    }
    else if (lightType == kLightPoint)
    {
        SetKeyword(kShadowKeywordCube, true);
        SetKeyword(kShadowKeywordDepth, false);
        SetKeyword(kShadowKeywordScreen, false);
    }
    else
    {
        SetKeyword(kShadowKeywordDepth, true);
        SetKeyword(kShadowKeywordScreen, false);
        SetKeyword(kShadowKeywordCube, false);
        // The same condition picks the native format in RenderShadowMap. Keep the two in step, or
        // the shader would sample the map as the wrong kind of texture.
        SetKeyword(kShadowKeywordNative,
                   caps.nativeShadowMaps && !(lightType == kLightSpot && caps.nativeSpotShadowMapsUnusable));
    }
}

bool SoftShadowsEnabled()
{
    const RenderQualityValues quality = GetRenderQuality();
    return !GetShadowDeviceCaps().softShadowsDisabled && quality.shadows > 1 && quality.shadowDistance > 0.0F;
}

float ShadowBlurKernelScale(float windowWidth, float windowHeight)
{
    // The constants are 1/640 and 1/480. An 800 x 600 window gives 1.25 * 1.25 = 1.5625, while
    // 1280 x 720 gives 2 * 1.5 = 3 and is cut to 2.
    const float scale = (windowWidth * 0.0015625F) * windowHeight * 0.0020833334F;
    if (scale < 1.0F)
        return 1.0F;
    return scale < 2.0F ? scale : 2.0F;
}

float GetLastShadowBlurRadius()
{
    return s_LastBlurRadius;
}

// A non-null source always yields one texture, either the blurred target or the source itself, so
// the caller should go on with the result and forget the pointer it passed in.
RenderTexture* BlurScreenShadowMap(RenderTexture* source, float cameraFar, float softness, float softnessFade)
{
    if (source == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties();
    static const ShaderLab::FastPropertyName s_BlurParams("velto_ShadowBlurParams");
    static const ShaderLab::FastPropertyName s_MainTex("_MainTex");
    // cameraFar must not be zero. With a far plane of 1000 and a fade of 1 the values are 0.0002
    // and 0.004.
    if (global != nullptr)
        global->SetVectorValues(s_BlurParams, 0.2F / cameraFar, 4.0F * softnessFade / cameraFar, 0.0F, 0.0F);

    Velto::Material* plain = GetBlurMaterial(s_BlurMaterial, "Hidden/Shadow-ScreenBlur");
    Velto::Material* rotated = GetBlurMaterial(s_RotatedBlurMaterial, "Hidden/Shadow-ScreenBlurRotated");
    Velto::Material* material = nullptr;
    float radius = softness;
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        radius = 0.8F * softness;
    }
    else
    {
        material = plain;
    }
    // Stored before the early returns, so it is updated even when no blur is drawn.
    s_LastBlurRadius = radius;
    // Without either shader the shadows stay unblurred rather than vanish.
    if (material == nullptr)
        return source;

    source->SetFilterMode(0);
    // Requested while the source is still held, so the pool cannot hand out the same texture for
    // both.
    RenderTexture* target = GetTempBufferPool().GetTempBuffer(-1, -1, 0, 0, 0, kRTReadWriteLinear, 1);
    if (target == nullptr)
        return source;
    RenderTexture::SetActive(target);

    const RenderManager* manager = GetRenderManager();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    const float scale = ShadowBlurKernelScale(window.width, window.height);
    static const ShaderLab::FastPropertyName* s_Offsets = []
    {
        static ShaderLab::FastPropertyName names[8];
        char name[] = "_BlurOffsets0";
        for (int i = 0; i < 8; ++i)
        {
            // Position 12 is the digit at the end of "_BlurOffsets0", which works as long as there
            // are at most ten taps.
            name[12] = char('0' + i);
            names[i].Init(name);
        }
        return names;
    }();
    const float texelWidth = source->GetTexelSizeX();
    const float texelHeight = source->GetTexelSizeY();
    // Multiplying by the texel size turns tap distances from texels into texture coordinates. With
    // radius 3.2, scale 1 and a texel width of 1/1024, the first tap moves -0.957152 * 3.2 / 1024,
    // about -0.003, in x.
    for (int i = 0; i < 8; ++i)
        material->SetColor(s_Offsets[i],
                           ColorRGBAf(kBlurTaps[i][0] * radius * scale * texelWidth,
                                      kBlurTaps[i][1] * radius * scale * texelHeight, 0.0F, 0.0F));
    material->SetTexture(s_MainTex, source);

    // Copied before LoadDeviceFullScreenOrtho replaces the device's matrices.
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedProjection(device.GetProjectionMatrix());
    const float clearColor[4] = {1.0F, 0.0F, 1.0F, 0.0F};
    device.Clear(kGfxClearColor, clearColor, 1.0F, 0);
    LoadDeviceFullScreenOrtho();

    material->SetPass(0);
    // Texture coordinates equal vertex positions, so each point of the target reads the same
    // relative point of the source.
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateTexCoord(0, 0.0F, 0.0F, 0.0F);
    device.ImmediateVertex(0.0F, 0.0F, 0.0F);
    device.ImmediateTexCoord(0, 1.0F, 0.0F, 0.0F);
    device.ImmediateVertex(1.0F, 0.0F, 0.0F);
    device.ImmediateTexCoord(0, 1.0F, 1.0F, 0.0F);
    device.ImmediateVertex(1.0F, 1.0F, 0.0F);
    device.ImmediateTexCoord(0, 0.0F, 1.0F, 0.0F);
    device.ImmediateVertex(0.0F, 1.0F, 0.0F);
    device.ImmediateEnd();

    // Released only after the quad has sampled it; earlier, the pool could give it to someone
    // else. Only the matrices are restored below, and the target stays the active render texture.
    GetTempBufferPool().ReleaseTempBuffer(source);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
    device.SetProjectionMatrix(savedProjection.GetPtr());
    return target;
}
