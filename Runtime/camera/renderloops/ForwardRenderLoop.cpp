// The forward loop over one render object list: a sub-shader, the object's light block and the
// usable passes per object, the passes sorted, then drawn with pass state set only when it changes
// and draws batched; additive passes draw once per pixel light inside its screen rectangle. Opaque
// lists first render the shadow maps of the main shadowed light and of the shadowed local lights.
#include <cmath>
#include <cstring>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightProbes.h"
#include "Runtime/camera/lighting/LightSelection.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/shadows/ForwardShadows.h"
#include "Runtime/camera/shadows/ShadowMapRendering.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"

namespace
{
// The render-path slots of the runtime shader's sub-shader table.
enum
{
    kPathSlotVertexLit = 0,
    kPathSlotVertexLitLightmapped = 1,
    kPathSlotForward = 2,
};

enum
{
    kPassFirstBit = 1u << 24,
    kPassManyBit = 1u << 25,
};

struct DrawState : RenderPassDrawState
{
    int lightMode = 10;
    int receiveShadows = -1;

    bool Equals(const DrawState& o) const
    {
        return lightMode == o.lightMode && receiveShadows == o.receiveShadows &&
               RenderPassDrawState::Equals(o);
    }
};

bool PassUsable(int availableOptions, int requiredOptions, int lightMode, bool lightmapped,
                bool rgbmLightmaps, bool fallback, bool hasAddLights)
{
    if ((requiredOptions & ~availableOptions) != 0)
        return false;
    if (fallback)
    {
        switch (lightMode)
        {
        case ShaderLab::kLightModeAlways:
            return true;
        case ShaderLab::kLightModeVertex:
            return !lightmapped;
        case ShaderLab::kLightModeVertexLM:
            return lightmapped && !rgbmLightmaps;
        case ShaderLab::kLightModeVertexLMRGBM:
            return lightmapped && rgbmLightmaps;
        default:
            return false;
        }
    }
    if (lightMode == ShaderLab::kLightModeForwardAdd)
        return hasAddLights;
    return lightMode == ShaderLab::kLightModeAlways || lightMode == ShaderLab::kLightModeForwardBase;
}

void GrowBounds(MinMaxAABB& bounds, float amount)
{
    if (bounds.IsEmpty())
        return;
    bounds.m_Min = bounds.m_Min - Vector3f(amount, amount, amount);
    bounds.m_Max = bounds.m_Max + Vector3f(amount, amount, amount);
}

ForwardShadowedLight* FindShadowedLight(DynamicArray<ForwardShadowedLight>& lights, const ActiveLight* light)
{
    for (ForwardShadowedLight& record : lights)
        if (record.light == light)
            return &record;
    return nullptr;
}

// Each additional pixel light of the block with shadows grows its record, or gets one: a local
// light only while it can reach within the shadow distance.
void AddLocalShadowReceiver(DynamicArray<ForwardShadowedLight>& lights, const ForwardLightsBlock& block,
                            const AABB& bounds, const Matrix4x4f& worldToCamera, float shadowDistance)
{
    for (int l = 0; l < block.pixelLightCount; ++l)
    {
        const ActiveLight* active = block.GetLights()[l];
        if (active->light->GetShadows() == 0)
            continue;
        ForwardShadowedLight* record = FindShadowedLight(lights, active);
        if (record == nullptr)
        {
            if (active->lightType != kLightDirectional)
            {
                const float viewDepth = -worldToCamera.MultiplyPoint3(active->light->GetWorldPosition()).z;
                if (shadowDistance < viewDepth - active->light->GetRange())
                    continue;
            }
            lights.PushBack(ForwardShadowedLight());
            record = &lights[lights.Size() - 1];
            record->light = active;
        }
        record->receiverBounds.Encapsulate(bounds.GetMin());
        record->receiverBounds.Encapsulate(bounds.GetMax());
    }
}

class ScissorSave
{
public:
    explicit ScissorSave(GfxDevice& device) : m_Device(device), m_Enabled(device.IsScissorEnabled())
    {
        device.GetScissorRect(m_Rect);
    }
    void Restore()
    {
        if (m_Enabled)
            m_Device.SetScissorRect(m_Rect[0], m_Rect[1], m_Rect[2], m_Rect[3]);
        else
            m_Device.DisableScissor();
    }

private:
    GfxDevice& m_Device;
    bool m_Enabled;
    int m_Rect[4];
};
} // namespace

void ForwardRenderLoop(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, bool isOpaque,
                       bool prePassRemainder, RenderTexture* prePassShadowTexture,
                       const ActiveLights* activeLights, bool linear, bool isFirstList)
{
    GfxDevice& device = GetGfxDevice();
    const RenderQualityValues quality = GetRenderQuality();
    const int availableOptions = quality.softVegetation;
    const bool rgbmLightmaps = false; // no RGBM-lightmap flag on these devices
    LightmapSettings* lightmaps = GetLightmapSettings();
    RenderSettings* settings = GetRenderSettings();

    DynamicArray<uint8_t> lightBlocks(kMemTempAlloc);
    lightBlocks.Reserve(objects.Size() * uint32_t(sizeof(ForwardLightsBlock) + 8 * sizeof(void*)));
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == kDualLightmapsMode;
    LightProbes* probes =
        lightmaps != nullptr ? dynamic_cast<LightProbes*>(lightmaps->GetLightProbes()) : nullptr;
    const bool probesUsable = probes != nullptr && !probes->tetrahedra.empty();
    ColorRGBAf ambient(0.0F, 0.0F, 0.0F, 1.0F);
    if (settings != nullptr)
        ambient = linear ? GammaToLinearSpace(settings->GetAmbientLight()) : settings->GetAmbientLight();
    const CullResults* results = loop.cullResults;
    const bool shadowsOn = isOpaque && results != nullptr && results->parameters.cullLightsAndShadows &&
                           DeviceSupportsShadows() && quality.shadows != 0;
    const bool localShadowsOn = shadowsOn && quality.shadowDistance > 0.0F;
    const bool dualLightmapsInUse = lightmaps != nullptr && lightmaps->UseDualLightmapsInForward();
    ShadowCullData cullData;
    if (shadowsOn)
    {
        cullData = results->shadowCullData;
        cullData.cullingParameters = &results->parameters;
    }
    DynamicArray<int> collector(kMemTempAlloc);
    DynamicArray<int> subShaderIndices(kMemTempAlloc);
    DynamicArray<ForwardShadowedLight> localShadows(kMemTempAlloc);
    ForwardShadowedLight mainShadow;
    subShaderIndices.ResizeFill(objects.Size(), -1);
    DynamicArray<RenderLoopObjectData> perObject(kMemTempAlloc);
    DynamicArray<RenderPassRecord> passes(kMemTempAlloc);
    perObject.Reserve(objects.Size());
    passes.Reserve(objects.Size());
    for (uint32_t i = 0; i < objects.Size(); ++i)
    {
        const RenderObjectData& object = objects[i];
        perObject.PushBack(
            RenderLoopObjectData{object.node->transformInfo.invScale, object.node->lodFade, -1, -1});
        ShaderLab::IntShader* runtime = GetParsedRuntimeShader(object.shader);
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        const bool lightmapped = object.lightmapIndex < 254;
        bool fallback = false;
        int subShader = object.subShaderIndex;
        if (subShader < 0)
        {
            subShader = runtime->GetRenderPathSubShader(kPathSlotForward);
            if (subShader < 0)
            {
                subShader = runtime->GetRenderPathSubShader(lightmapped ? kPathSlotVertexLitLightmapped
                                                                        : kPathSlotVertexLit);
                fallback = true;
            }
        }
        if (subShader < 0 || subShader >= runtime->GetSubShaderCount())
            continue;
        perObject[i].subShaderIndex = subShader;
        subShaderIndices[i] = subShader;
        ShaderLab::SubShader& sub = runtime->GetSubShader(subShader);
        const int passCount = sub.GetPassCount();
        bool hasAddPass = false;
        for (int p = 0; p < passCount; ++p)
            hasAddPass = hasAddPass || sub.GetPass(p)->GetLightMode() == ShaderLab::kLightModeForwardAdd;
        bool hasAddLights = false;
        if (activeLights != nullptr && results != nullptr && results->hasPerObjectLights)
        {
            const VisibleNode& node = *object.node;
            ForwardLightsSettings lightSettings;
            lightSettings.lightmapped = lightmapped;
            lightSettings.dualLightmaps = dualLightmaps;
            lightSettings.vertexLitFallback = fallback;
            lightSettings.pixelLightBudget = quality.pixelLightCount;
            lightSettings.noPixelLights = !hasAddPass;
            lightSettings.ambient = ambient;
            const Renderer* renderer = node.renderer->GetRendererComponent();
            lightSettings.usesLightProbes = probesUsable && renderer != nullptr &&
                                            node.renderer->GetRendererType() != kRendererIntermediate &&
                                            renderer->GetUseLightProbes();
            lightSettings.layerMask = LayerToMask(node.renderer->GetLayer());
            const int* indices = results->lightIndices.Data() + node.lightsOffset;
            const uint32_t offset = BuildForwardLightsBlock(lightBlocks, indices, int(node.lightsCount),
                                                            *activeLights, node, lightSettings);
            perObject[i].lightsOffset = int(offset);
            ForwardLightsBlock header;
            std::memcpy(&header, lightBlocks.Data() + offset, sizeof(header));
            hasAddLights = header.pixelLightCount > 0;
            if (shadowsOn && IsObjectWithinShadowRange(cullData, node.transformInfo.worldAABB))
            {
                collector.PushBack(int(i));
                if (node.renderer->GetReceiveShadows())
                {
                    const ForwardLightsBlock& block =
                        *reinterpret_cast<const ForwardLightsBlock*>(lightBlocks.Data() + offset);
                    const AABB& bounds = node.transformInfo.worldAABB;
                    if (block.mainLight != nullptr && block.mainLight->light->GetShadows() != 0 &&
                        mainShadow.light == nullptr)
                        mainShadow.light = block.mainLight;
                    if (block.mainLight != nullptr && block.mainLight == mainShadow.light)
                    {
                        mainShadow.receiverBounds.Encapsulate(bounds.GetMin());
                        mainShadow.receiverBounds.Encapsulate(bounds.GetMax());
                    }
                    if (localShadowsOn && sub.ForwardAddSupportsShadows())
                        AddLocalShadowReceiver(localShadows, block, bounds, loop.worldToCamera,
                                               quality.shadowDistance);
                }
            }
        }
        AppendUsablePasses(passes, int(i), sub, kPassFirstBit, kPassManyBit, true,
                           [&](int lightMode) {
                               return PassUsable(availableOptions, 0, lightMode, lightmapped, rgbmLightmaps,
                                                 fallback, hasAddLights);
                           });
    }

    static const RenderPassRecordLayout kForwardRecordLayout = {"forward", kPassFirstBit, kPassManyBit, true};
    SortRenderPasses(loop, isOpaque, objects, passes, isOpaque ? &OpaquePassLess : &TransparentPassLess,
                     kForwardRecordLayout);

    const bool srgbWrite = linear && (loop.camera->GetCurrentRenderTarget() == nullptr);
    SetNoShadowsKeywords();
    ScissorSave scissor(device);
    const bool screenSpaceShadows = GetShadowDeviceCaps().screenSpaceShadows;
    const bool soft = SoftShadowsEnabled();
    bool anyShadows = false;
    if (shadowsOn)
    {
        ForwardShadowContext context;
        context.loop = &loop;
        context.objects = objects.Data();
        context.subShaderIndices = subShaderIndices.Data();
        context.collector = collector.Data();
        context.collectorCount = int(collector.Size());
        if (mainShadow.light != nullptr)
        {
            if (prePassShadowTexture != nullptr && screenSpaceShadows)
            {
                mainShadow.texture = prePassShadowTexture;
            }
            else
            {
                GrowBounds(mainShadow.receiverBounds, 0.01F);
                RenderForwardShadowMap(context, mainShadow, cullData, soft, dualLightmapsInUse, isFirstList);
            }
            if (mainShadow.texture == nullptr)
                mainShadow.light = nullptr;
        }
        for (ForwardShadowedLight& record : localShadows)
        {
            GrowBounds(record.receiverBounds, 0.01F);
            RenderForwardShadowMap(context, record, cullData, soft, false, isFirstList);
            anyShadows = anyShadows || record.texture != nullptr;
        }
        anyShadows = anyShadows || mainShadow.light != nullptr;
        if (anyShadows)
        {
            loop.camera->SetupRender(kRenderFlagSetRenderTarget);
            SetNoShadowsKeywords();
        }
    }
    const Matrix4x4f savedView = BeginRenderLoopList(loop, srgbWrite, isFirstList);

    BatchRenderer batch(passes.Size());
    DrawState previous;
    CustomRenderableSteps custom(loop);
    const VertexChannelBindings* channels = nullptr;
    AppliedPropertyBlock appliedBlock;
    Matrix4x4f identity;
    identity.SetIdentity();
    for (uint32_t passNumber = 0; passNumber < passes.Size(); ++passNumber)
    {
        PrefetchPassObjects(passes.Data(), passNumber, passes.Size(), objects.Data());
        const RenderPassRecord& record = passes[passNumber];
        const RenderObjectData& object = objects[uint32_t(record.objectIndex)];
        const RenderLoopObjectData& entry = perObject[uint32_t(record.objectIndex)];
        if (custom.Reach(object.queue, batch))
            appliedBlock.Forget();
        BaseRenderer* renderer = object.node->renderer;
        const int lightMode = int((record.packed >> 8) & 0xff);
        const int passIndex = int(record.packed & 0xff);
        DrawState state;
        state.Set(object, entry, passIndex);
        state.lightMode = lightMode;
        const bool receivesShadows =
            anyShadows && renderer->GetReceiveShadows() &&
            IsObjectWithinShadowRange(cullData, object.node->transformInfo.worldAABB);
        state.receiveShadows = receivesShadows ? 1 : 0;

        const bool changed = lightMode == ShaderLab::kLightModeForwardAdd || !state.Equals(previous);
        if (!changed)
        {
            if (object.staticBatchIndex == 0 && (prePassRemainder || (record.packed & kPassManyBit) != 0 ||
                                                 (mainShadow.light != nullptr && renderer->GetCastShadows())))
                batch.Flush();
        }
        else
        {
            batch.Flush();
            previous = state;
        }

        SetupRenderObjectBuiltins(device, settings, object, entry, appliedBlock);

        const TransformInfo& info = object.node->transformInfo;
        if (!changed)
        {
            if (channels != nullptr && DrawsObjectPass(object))
            {
                TraceDraw(*loop.camera, object);
                batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
            }
            continue;
        }
        const ForwardLightsBlock* block =
            entry.lightsOffset >= 0
                ? reinterpret_cast<const ForwardLightsBlock*>(lightBlocks.Data() + entry.lightsOffset)
                : nullptr;
        // Additional-light passes draw once per pixel light, each inside its screen rectangle.
        if (lightMode == ShaderLab::kLightModeForwardAdd)
        {
            channels = nullptr;
            if (block == nullptr)
                continue;
            device.SetWorldMatrix(identity.GetPtr());
            for (int l = 0; l < block->pixelLightCount; ++l)
            {
                const ActiveLight& active = *block->GetLights()[l];
                const bool last = l == block->pixelLightCount - 1;
                active.light->SetupLightShaderParams(last ? block->lastPixelLightFade : 1.0F);
                if (active.lightType != kLightDirectional)
                    SetLightScissorRect(active.screenRect, loop.camera->GetPixelRect(), false, device);
                const ForwardShadowedLight* shadowed = receivesShadows && active.light->GetShadows() != 0
                                                           ? FindShadowedLight(localShadows, &active)
                                                           : nullptr;
                if (shadowed != nullptr && shadowed->texture != nullptr)
                {
                    SetupLightShadowMap(*loop.camera, *active.light, shadowed->texture,
                                        shadowed->worldToShadow, false);
                    SetShadowsKeywords(active.lightType, active.light->GetShadows(),
                                       active.lightType == kLightDirectional && screenSpaceShadows, soft);
                }
                const VertexChannelBindings* lightChannels =
                    object.material->SetPassWithShader(passIndex, object.shader, entry.subShaderIndex);
                if (lightChannels != nullptr && DrawsObjectPass(object))
                {
                    TraceDraw(*loop.camera, object);
                    batch.Add(renderer, object.subsetIndex, lightChannels, info.worldMatrix,
                              info.transformType);
                    batch.Flush();
                }
                if (anyShadows)
                    SetNoShadowsKeywords();
                if (active.lightType != kLightDirectional)
                    scissor.Restore();
            }
            continue;
        }
        switch (lightMode)
        {
        case ShaderLab::kLightModeVertex:
        case ShaderLab::kLightModeVertexLM:
        case ShaderLab::kLightModeVertexLMRGBM:
            device.SetWorldMatrix(identity.GetPtr());
            SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, true);
            if (block != nullptr)
                SetupVertexLitLights(block->vertexLightCount, block->GetLights() + block->pixelLightCount);
            else
                device.DisableLights(0);
            break;
        case ShaderLab::kLightModeForwardBase:
            device.SetWorldMatrix(identity.GetPtr());
            SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, false);
            if (block != nullptr)
                SetupObjectLightShaderParams(*block);
            if (receivesShadows && block != nullptr && block->mainLight != nullptr &&
                block->mainLight == mainShadow.light)
            {
                SetupLightShadowMap(*loop.camera, *mainShadow.light->light, mainShadow.texture,
                                    mainShadow.worldToShadow, false);
                SetShadowsKeywords(mainShadow.light->lightType, mainShadow.light->light->GetShadows(),
                                   mainShadow.light->lightType == kLightDirectional && screenSpaceShadows,
                                   soft);
            }
            break;
        default:
            device.DisableLights(0);
            break;
        }
        channels = object.material->SetPassWithShader(passIndex, object.shader, entry.subShaderIndex);
        if (channels != nullptr && DrawsObjectPass(object))
        {
            TraceDraw(*loop.camera, object);
            batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
        }
        if (lightMode == ShaderLab::kLightModeForwardBase)
            SetNoShadowsKeywords();
    }

    batch.Flush();
    SetNoShadowsKeywords();
    scissor.Restore();
    TempBufferPool& pool = GetTempBufferPool();
    if (mainShadow.texture != nullptr && mainShadow.texture != prePassShadowTexture)
        pool.ReleaseTempBuffer(mainShadow.texture);
    for (ForwardShadowedLight& record : localShadows)
        if (record.texture != nullptr)
            pool.ReleaseTempBuffer(record.texture);
    custom.Finish();
    EndRenderLoopList(savedView);
}
