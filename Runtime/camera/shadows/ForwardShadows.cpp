/*
 * Renders the shadow map of one forward light and, for a directional light on devices with
 * screen-space shadows, turns it into a camera-sized shadow texture. RenderForwardShadowMap drives
 * this: it renders the map, then hands it with its matrices and cascade splits to
 * CollectScreenSpaceShadows. That step sorts the receivers, draws them with their collector
 * passes, gives the map back to the temp buffer pool and may blur the result. SetupLightShadowMap
 * publishes the map and the light's shadow values to the shaders and has to run before the
 * collector passes are set. Two file-level values remember how the latest collection went.
 */
#include "Runtime/camera/shadows/ForwardShadows.h"

#include <algorithm>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/shadows/ShadowMapRendering.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"

namespace
{
// 12 bytes: key, collector-pass state value, object index.
struct CollectorItem
{
    uint32_t key;
    uint32_t stateValue;
    int32_t objectIndex;
};
static_assert(sizeof(CollectorItem) == 12, "collector items are 12 bytes");

enum
{
    // 124 blocks are 1984 bytes, room for 165 items of 12 bytes.
    kCollectorStackBlocks = 124, // 16-byte blocks
};

bool s_LastCollectionUsedHeap = false;
int s_LastCollectionReceivers = 0;

// State comes first so that receivers sharing a collector pass state end up side by side. Within
// one state the key groups by mesh, then transform type, then runs near to far.
bool CollectorItemLess(const CollectorItem& a, const CollectorItem& b)
{
    if (a.stateValue != b.stateValue)
        return a.stateValue < b.stateValue;
    return a.key < b.key;
}

bool HasCollectorPass(Shader* shader, int subShader)
{
    return shader != nullptr && subShader >= 0 && shader->GetShadowCollectorPass(subShader) != nullptr;
}
} // namespace

bool LastShadowCollectionUsedHeap()
{
    return s_LastCollectionUsedHeap;
}

int LastShadowCollectionReceiverCount()
{
    return s_LastCollectionReceivers;
}

// Packs the mesh ID into the high 16 bits, the transform type into bits 14-15 and the depth of the
// center into the low 14. Mesh 5, type 1 and depth 0.5 give 327680 + 16384 + 8191 = 352255. Mesh
// ID bits above the low 16 are shifted out, so two meshes can share a key.
uint32_t ShadowCollectorKey(int sortMeshID, int transformType, const Matrix4x4f& worldToClip,
                            const Vector3f& center)
{
    const float* m = worldToClip.GetPtr();
    // The matrix is stored by columns, so the clip z and w rows are read with a stride of four.
    const float z = m[2] * center.x + m[6] * center.y + m[10] * center.z + m[14];
    const float w = m[3] * center.x + m[7] * center.y + m[11] * center.z + m[15];
    float d = w != 0.0F ? z / w : 0.0F;
    // Written as a negated test so that a NaN also becomes 0, as does anything in front of the
    // near end of the range.
    if (!(d > 0.0F))
        d = 0.0F;
    const uint32_t depth = d > 1.0F ? 16383u : (uint32_t(d * 16383.0F) & 0x3fffu);
    return (uint32_t(sortMeshID) << 16) | (uint32_t(transformType & 3) << 14) | depth;
}

void SetupLightShadowMap(const Camera& camera, const Light& light, RenderTexture* texture,
                         const Matrix4x4f worldToShadow[kMaxShadowCascades], bool dualLightmaps)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    static const ShaderLab::FastPropertyName s_ShadowMapTexture("_ShadowMapTexture");
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
        global->SetTexture(s_ShadowMapTexture, texture);
    // Point lights also publish their position with the inverse range: range 10 gives 0.1, and
    // range 0 gives 0 instead of a division by zero.
    if (light.GetType() == kLightPoint)
    {
        const Vector3f& position = light.GetWorldPosition();
        const float range = light.GetRange();
        values.SetVectorParam(
            ShaderLab::kShaderVecLightPositionRange,
            Vector4f(position.x, position.y, position.z, range != 0.0F ? 1.0F / range : 0.0F));
    }
    float lightShadowData[4], fadeCenterAndType[4];
    CalculateLightShadowFade(camera, light.GetShadowStrength(), lightShadowData, fadeCenterAndType);
    values.SetVectorParam(
        ShaderLab::kShaderVecLightmapFade,
        Vector4f(lightShadowData[0], lightShadowData[1], lightShadowData[2], lightShadowData[3]));
    // The fade vector above keeps all four values, while this one loses its last two with dual
    // lightmaps.
    values.SetVectorParam(ShaderLab::kShaderVecLightShadowData,
                          Vector4f(lightShadowData[0], lightShadowData[1],
                                   dualLightmaps ? 0.0F : lightShadowData[2],
                                   dualLightmaps ? 0.0F : lightShadowData[3]));
    values.SetVectorParam(
        ShaderLab::kShaderVecShadowFadeCenterAndType,
        Vector4f(fadeCenterAndType[0], fadeCenterAndType[1], fadeCenterAndType[2], fadeCenterAndType[3]));
    // Only the first matrix is set here; the collection passes the whole cascade set on
    // separately.
    values.SetMatrixParam(ShaderLab::kShaderMatWorld2Shadow, worldToShadow[0]);
    // Half-texel offsets to the four corners around a sample: a width of 1024 gives plus and minus
    // 0.00048828125. A missing or empty texture counts as size 1, which keeps the divisions
    // defined.
    const float w = texture != nullptr && texture->GetWidth() > 0 ? float(texture->GetWidth()) : 1.0F;
    const float h = texture != nullptr && texture->GetHeight() > 0 ? float(texture->GetHeight()) : 1.0F;
    values.SetVectorParam(ShaderLab::kShaderVecShadowOffsets0 + 0,
                          Vector4f(-0.5F / w, -0.5F / h, 0.0F, 0.0F));
    values.SetVectorParam(ShaderLab::kShaderVecShadowOffsets0 + 1, Vector4f(0.5F / w, -0.5F / h, 0.0F, 0.0F));
    values.SetVectorParam(ShaderLab::kShaderVecShadowOffsets0 + 2, Vector4f(-0.5F / w, 0.5F / h, 0.0F, 0.0F));
    values.SetVectorParam(ShaderLab::kShaderVecShadowOffsets0 + 3, Vector4f(0.5F / w, 0.5F / h, 0.0F, 0.0F));
}

// Leaves the light's final shadow texture in the record: the map itself, the collected
// screen-space texture, or null when a step could not supply one.
void RenderForwardShadowMap(const ForwardShadowContext& context, ForwardShadowedLight& record,
                            ShadowCullData& cullData, bool softAllowed, bool extraFlag, bool isFirstList)
{
    const ActiveLight& active = *record.light;
    const Light& light = *active.light;
    const int shadowType = light.GetShadows();
    GfxDevice& device = GetGfxDevice();
    SetShadowsKeywords(active.lightType, shadowType, false, softAllowed);
    device.SetViewMatrix(context.loop->worldToCamera.GetPtr());
    record.texture = RenderShadowMap(cullData, active, record.receiverBounds, record.worldToShadow);
    if (GetShadowDeviceCaps().screenSpaceShadows && record.texture != nullptr &&
        active.lightType == kLightDirectional)
    {
        // The collector passes are drawn with the directional shadow keywords on; lights that need
        // no collection switch them off in the other branch.
        SetShadowsKeywords(kLightDirectional, shadowType, false, softAllowed);
        // The map is given up here. The collection releases it, and the record holds the collected
        // texture in its place.
        record.texture = CollectScreenSpaceShadows(context, record.texture, light, record.worldToShadow,
                                                   cullData.splitDistances, cullData.splitSpheres,
                                                   softAllowed, extraFlag, isFirstList);
    }
    else
    {
        SetNoShadowsKeywords();
    }
}

// Takes over shadowMap and releases it on both return paths. The caller gets the collected
// texture, or null when the pool has no buffer for it.
RenderTexture* CollectScreenSpaceShadows(const ForwardShadowContext& context, RenderTexture* shadowMap,
                                         const Light& light,
                                         const Matrix4x4f worldToShadow[kMaxShadowCascades],
                                         const float splitDistances[kMaxShadowCascades + 1],
                                         const Vector4f splitSpheres[kMaxShadowCascades], bool softAllowed,
                                         bool extraFlag, bool isFirstList)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.loop->camera;
    TempBufferPool& pool = GetTempBufferPool();

    // Receivers: the objects within shadow range whose shader collects shadows.
    const int count = context.collectorCount;
    const bool onStack = ShadowCollectorItemsOnStack(count);
    // Nothing checks the bounds of this array below, so the on-stack answer must be false for any
    // count above what it holds.
    CollectorItem stackItems[kCollectorStackBlocks * 16 / sizeof(CollectorItem)];
    DynamicArray<CollectorItem> heapItems(kMemTempAlloc);
    CollectorItem* items = stackItems;
    if (!onStack)
    {
        heapItems.ResizeFill(uint32_t(count), CollectorItem());
        items = heapItems.Data();
    }
    s_LastCollectionUsedHeap = !onStack;
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    int itemCount = 0;
    for (int i = 0; i < count; ++i)
    {
        const int index = context.collector[i];
        // The collector list holds object indices, which address both the objects and their
        // sub-shader indices.
        const RenderObjectData& object = context.objects[index];
        const int subShader = context.subShaderIndices[index];
        if (!HasCollectorPass(object.shader, subShader))
            continue;
        const BaseRenderer* renderer = object.node->renderer;
        CollectorItem& item = items[itemCount++];
        item.key = ShadowCollectorKey(renderer->GetMeshID(), object.node->transformInfo.transformType,
                                      worldToClip, object.node->transformInfo.worldAABB.m_Center);
        item.stateValue = object.material->GetShadowCollectorHash();
        item.objectIndex = index;
    }
    std::sort(items, items + itemCount, &CollectorItemLess);
    s_LastCollectionReceivers = itemCount;

    // Target: reuse the camera target's depth when it has one, else a camera-sized texture of
    // its own with depth.
    RenderTexture* target = camera.GetCurrentRenderTarget();
    RenderTexture* collected = nullptr;
    bool reuseDepth = false;
    // The collected texture is single-sampled, so a multisampled target's depth cannot be bound
    // beside it.
    if (target != nullptr && target->GetDepthFormat() != 0 && target->GetAntiAliasing() <= 1)
    {
        if (!target->IsCreated())
            target->Create();
        collected = pool.GetTempBuffer(-1, -1, 0, 0, 0, kRTReadWriteLinear, 1);
        if (collected != nullptr)
        {
            if (!collected->IsCreated())
                collected->Create();
            RenderSurfaceHandle color = collected->GetColorSurfaceHandle();
            // Color goes to the collected texture while the depth test runs against the camera
            // target's own depth.
            RenderTexture::SetActiveSurfaces(1, &color, target->GetDepthSurfaceHandle(), collected, 0, -1, 0);
            reuseDepth = true;
        }
    }
    // Reached when the target's depth is unsuitable and also when the first buffer request failed.
    if (collected == nullptr)
    {
        collected = pool.GetTempBuffer(-1, -1, 2, 0, 0, kRTReadWriteLinear, 1);
        if (collected == nullptr)
        {
            pool.ReleaseTempBuffer(shadowMap);
            return nullptr;
        }
        RenderTexture::SetActive(collected);
    }
    const float clearColor[4] = {1.0F, 1.0F, 1.0F, 0.0F};
    // After the first list the borrowed depth already holds the earlier list's geometry, so only
    // color is cleared. A texture with its own depth starts clean each time.
    if (reuseDepth && !isFirstList)
        device.Clear(kGfxClearColor, clearColor, 1.0F, 0);
    else
        device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, clearColor, 1.0F, 0);

    camera.SetupRender(0);
    SetupLightShadowMap(camera, light, shadowMap, worldToShadow, extraFlag);
    SetCascadedShadowShaderParams(worldToShadow, splitDistances, splitSpheres);
    light.SetLightColorAndTexture(1.0F);
    // Set again after the camera setup, so that the receivers are drawn with the loop's view.
    device.SetViewMatrix(context.loop->worldToCamera.GetPtr());
    device.SetObjectScale(1.0F);

    BatchRenderer batch;
    const VertexChannelBindings* channels = nullptr;
    uint32_t previousKey = 0, previousState = 0, previousHash = 0;
    bool first = true;
    for (int i = 0; i < itemCount; ++i)
    {
        const CollectorItem& item = items[i];
        const RenderObjectData& object = context.objects[item.objectIndex];
        const int subShader = context.subShaderIndices[item.objectIndex];
        BaseRenderer* renderer = object.node->renderer;
        // Refreshes a renderer changed since its last update, then clears the flags so that the
        // same change is not processed twice.
        if (renderer->IsBoundsDirty() || renderer->IsTransformDirty())
        {
            renderer->UpdateTransformInfo();
            renderer->ClearDirtyFlags();
        }
        // Applied before the pass is set, so that the pass can pick up this renderer's values.
        ApplyCustomProperties(*renderer, *object.material);
        const uint32_t hash = renderer->GetPropertyBlockHash();
        const TransformInfo& info = object.node->transformInfo;
        // With borrowed depth each receiver is set up and drawn alone. Otherwise this happens only
        // for the first one and where the property block hash changes, since a batch shares one
        // set of properties.
        if (reuseDepth || first || hash != previousHash)
        {
            batch.Flush();
            channels = object.material->SetShadowCollectorPassWithShader(object.shader, subShader);
            if (channels != nullptr)
            {
                batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
                batch.Flush();
            }
        }
        else
        {
            // Shifting by 14 drops the depth and leaves mesh and transform type. Keys 352255 and
            // 352000 both give 21 and may share a batch; the same mesh with type 2 gives 22 and
            // starts a new one.
            if ((item.key >> 14) != (previousKey >> 14) || item.stateValue != previousState)
            {
                batch.Flush();
                channels = object.material->SetShadowCollectorPassWithShader(object.shader, subShader);
            }
            if (channels != nullptr)
                batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
        }
        first = false;
        previousKey = item.key;
        previousState = item.stateValue;
        previousHash = hash;
    }
    batch.Flush();

    // The collector draws read the map, so it goes back to the pool only after the last flush.
    pool.ReleaseTempBuffer(shadowMap);
    // Only soft shadows (type 2) are blurred, and only when the caller allows them; the blur's
    // result replaces the collected texture.
    if (light.GetShadows() == 2 && softAllowed)
        collected = BlurScreenShadowMap(collected, camera.GetFar(), light.GetShadowSoftness(),
                                        light.GetShadowSoftnessFade());
    return collected;
}
