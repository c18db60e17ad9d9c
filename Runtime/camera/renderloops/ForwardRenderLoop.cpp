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
    // PlanObject asks for the forward slot first; only when that is negative does it take one of
    // the two vertex-lit slots, picked by whether the object is lightmapped.
    kPathSlotVertexLit = 0,
    kPathSlotVertexLitLightmapped = 1,
    kPathSlotForward = 2,
};

enum
{
    // Both flags lie above the low sixteen bits of a record's packed word, where DrawPasses finds
    // the pass index (bits 0-7) and the light mode (bits 8-15): 0x0402 is pass 2 with light mode
    // 4.
    kPassFirstBit = 1u << 24,
    kPassManyBit = 1u << 25,
};

// What a draw must share with the last set-up pass to skip its own set-up: the common pass state
// plus the light mode and whether shadows are received.
struct DrawState : RenderPassDrawState
{
    int lightMode = 10;
    // DrawPasses stores only 0 or 1 here, so -1 makes the first pass of a list compare as changed
    // and get its set-up.
    int receiveShadows = -1;

    bool Equals(const DrawState& o) const
    {
        return lightMode == o.lightMode && receiveShadows == o.receiveShadows &&
               RenderPassDrawState::Equals(o);
    }
};

// Filters passes by options, then by light mode. A fallback sub-shader yields Always and
// vertex-lit passes, a forward one Always, base and additive passes, so the two lighting schemes
// never mix on one object.
bool PassUsable(int availableOptions, int requiredOptions, int lightMode, bool lightmapped,
                bool rgbmLightmaps, bool fallback, bool hasAddLights)
{
    // Every required bit must be available: required 3 against available 1 leaves bit 2 over and
    // rejects the pass, while required 0 gets through.
    if ((requiredOptions & ~availableOptions) != 0)
        return false;
    // The three vertex modes exclude one another: the lightmap and its encoding select one of
    // them, so an object is not lit by two kinds of vertex pass.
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
    // DrawAddPass draws once per additional pixel light, so without such lights the pass would be
    // sorted and visited for nothing.
    if (lightMode == ShaderLab::kLightModeForwardAdd)
        return hasAddLights;
    return lightMode == ShaderLab::kLightModeAlways || lightMode == ShaderLab::kLightModeForwardBase;
}

// Moves each face outwards by the amount: 0.01 makes a flat receiver's box 0.02 thick.
void GrowBounds(MinMaxAABB& bounds, float amount)
{
    // An empty box has no real corners to move and has to stay recognisable as empty.
    if (bounds.IsEmpty())
        return;
    bounds.m_Min = bounds.m_Min - Vector3f(amount, amount, amount);
    bounds.m_Max = bounds.m_Max + Vector3f(amount, amount, amount);
}

// Matches by the light's address. The result points into the array, so it holds only until the
// next PushBack.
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
    // Only the first pixelLightCount entries are pixel lights; the block's vertex lights follow
    // them in the same array.
    for (int l = 0; l < block.pixelLightCount; ++l)
    {
        const ActiveLight* active = block.GetLights()[l];
        if (active->light->GetShadows() == 0)
            continue;
        ForwardShadowedLight* record = FindShadowedLight(lights, active);
        if (record == nullptr)
        {
            // A directional light has no position or range to test, so it gets its record at any
            // distance.
            if (active->lightType != kLightDirectional)
            {
                // View space looks down negative z, hence the sign. A light 60 deep with range 10
                // reaches in to depth 50: a shadow distance of 40 skips it, 55 keeps it.
                const float viewDepth = -worldToCamera.MultiplyPoint3(active->light->GetWorldPosition()).z;
                if (shadowDistance < viewDepth - active->light->GetRange())
                    continue;
            }
            lights.PushBack(ForwardShadowedLight());
            // Taken after the PushBack, which may have moved the records.
            record = &lights[lights.Size() - 1];
            record->light = active;
        }
        // The two opposite corners are enough to take in a whole axis-aligned box.
        record->receiverBounds.Encapsulate(bounds.GetMin());
        record->receiverBounds.Encapsulate(bounds.GetMax());
    }
}

// Takes the scissor state at construction and can put it back any number of times; DrawAddPass
// does so after each local light.
class ScissorSave
{
public:
    explicit ScissorSave(GfxDevice& device) : m_Device(device), m_Enabled(device.IsScissorEnabled())
    {
        // The rectangle is read even when the scissor is off, but Restore uses it only when it was
        // on.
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
// One list's forward rendering, in its steps: each object's sub-shader, light block, shadow
// receiving and usable passes; the shadow maps; the passes drawn.
class ForwardListRenderer
{
public:
    // Settles once per list which features apply, so the per-object steps only test flags. The
    // loop and the object list are held by reference and must outlive this object.
    ForwardListRenderer(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, bool isOpaque,
                        RenderTexture* prePassShadowTexture, const ActiveLights* activeLights, bool linear)
        : m_Loop(loop), m_Objects(objects), m_IsOpaque(isOpaque),
          m_PrePassShadowTexture(prePassShadowTexture), m_ActiveLights(activeLights),
          m_Device(GetGfxDevice()), m_Quality(GetRenderQuality()), m_Lightmaps(GetLightmapSettings()),
          m_Settings(GetRenderSettings()), m_LightBlocks(kMemTempAlloc), m_Collector(kMemTempAlloc),
          m_SubShaderIndices(kMemTempAlloc), m_LocalShadows(kMemTempAlloc), m_PerObject(kMemTempAlloc),
          m_Passes(kMemTempAlloc)
    {
        // An estimate of one header and eight light pointers per object. Blocks with more lights
        // can still make the array grow and move, which is why objects keep byte offsets into it
        // and not pointers.
        m_LightBlocks.Reserve(objects.Size() * uint32_t(sizeof(ForwardLightsBlock) + 8 * sizeof(void*)));
        m_DualLightmaps = m_Lightmaps != nullptr && m_Lightmaps->GetLightmapsMode() == kDualLightmapsMode;
        LightProbes* probes =
            m_Lightmaps != nullptr ? dynamic_cast<LightProbes*>(m_Lightmaps->GetLightProbes()) : nullptr;
        // A probe asset without tetrahedra has nothing to interpolate between, so it counts as no
        // probes.
        m_ProbesUsable = probes != nullptr && !probes->tetrahedra.empty();
        // Without render settings the ambient colour stays opaque black.
        if (m_Settings != nullptr)
            m_Ambient =
                linear ? GammaToLinearSpace(m_Settings->GetAmbientLight()) : m_Settings->GetAmbientLight();
        m_Results = loop.cullResults;
        // Everything to do with shadows hangs on this flag: transparent lists, culling without
        // lights and shadows, devices without support and a quality level without shadows all
        // leave it false.
        m_ShadowsOn = isOpaque && m_Results != nullptr && m_Results->parameters.cullLightsAndShadows &&
                      DeviceSupportsShadows() && m_Quality.shadows != 0;
        m_LocalShadowsOn = m_ShadowsOn && m_Quality.shadowDistance > 0.0F;
        m_DualLightmapsInUse = m_Lightmaps != nullptr && m_Lightmaps->UseDualLightmapsInForward();
        if (m_ShadowsOn)
        {
            m_CullData = m_Results->shadowCullData;
            // The copy points at the parameters inside the cull results, so those must stay alive
            // as long as this renderer.
            m_CullData.cullingParameters = &m_Results->parameters;
        }
        // Sized up front because PlanObject writes by index; -1 stays for objects that find no
        // sub-shader. The per-object array is only reserved and grows by one entry per object.
        m_SubShaderIndices.ResizeFill(objects.Size(), -1);
        m_PerObject.Reserve(objects.Size());
        m_Passes.Reserve(objects.Size());
    }

    // Every object's sub-shader, lights and usable passes, then the passes sorted.
    void PlanPasses()
    {
        // Ascending order matters: PlanObject appends entry i to the per-object array and then
        // addresses it as index i.
        for (uint32_t i = 0; i < m_Objects.Size(); ++i)
            PlanObject(i);
        static const RenderPassRecordLayout kForwardRecordLayout = {"forward", kPassFirstBit, kPassManyBit,
                                                                    true};
        // DrawPasses compares a pass only with the last one set up, so draws batch only as far as
        // this order puts like passes side by side.
        SortRenderPasses(m_Loop, m_IsOpaque, m_Objects, m_Passes,
                         m_IsOpaque ? &OpaquePassLess : &TransparentPassLess, kForwardRecordLayout);
    }

    // The main shadowed light's map (the pre-pass one where the device takes screen-space shadows)
    // and the local lights'.
    void RenderShadowMaps(bool isFirstList)
    {
        // Must follow PlanPasses, which finds the shadowed lights, their receiver bounds and the
        // casters, and precede DrawPasses, which samples the maps.
        m_ScreenSpaceShadows = GetShadowDeviceCaps().screenSpaceShadows;
        m_Soft = SoftShadowsEnabled();
        // Leaves m_AnyShadows false, so DrawPasses treats every object as not receiving.
        if (!m_ShadowsOn)
            return;
        ForwardShadowContext context;
        // The context holds raw pointers into the member arrays, so none of them may grow while
        // maps are being rendered.
        context.loop = &m_Loop;
        context.objects = m_Objects.Data();
        context.subShaderIndices = m_SubShaderIndices.Data();
        context.collector = m_Collector.Data();
        context.collectorCount = int(m_Collector.Size());
        if (m_MainShadow.light != nullptr)
        {
            if (m_PrePassShadowTexture != nullptr && m_ScreenSpaceShadows)
            {
                // A borrowed texture: ReleaseShadowMaps compares against it and does not return it
                // to the pool.
                m_MainShadow.texture = m_PrePassShadowTexture;
            }
            else
            {
                GrowBounds(m_MainShadow.receiverBounds, 0.01F);
                RenderForwardShadowMap(context, m_MainShadow, m_CullData, m_Soft, m_DualLightmapsInUse,
                                       isFirstList);
            }
            // Without a map the light is forgotten, so no base pass can match it and bind a null
            // texture.
            if (m_MainShadow.texture == nullptr)
                m_MainShadow.light = nullptr;
        }
        for (ForwardShadowedLight& record : m_LocalShadows)
        {
            GrowBounds(record.receiverBounds, 0.01F);
            RenderForwardShadowMap(context, record, m_CullData, m_Soft, false, isFirstList);
            // A record whose map failed stays in the list with a null texture; DrawAddPass checks
            // for that and draws its light unshadowed.
            m_AnyShadows = m_AnyShadows || record.texture != nullptr;
        }
        m_AnyShadows = m_AnyShadows || m_MainShadow.light != nullptr;
        // Map rendering may leave another render target and shadow keywords set, so the camera's
        // target is set again and the keywords cleared before the passes.
        if (m_AnyShadows)
        {
            m_Loop.camera->SetupRender(kRenderFlagSetRenderTarget);
            SetNoShadowsKeywords();
        }
    }

    // The sorted passes, state set only where it changes and draws batched.
    void DrawPasses(bool prePassRemainder, ScissorSave& scissor)
    {
        BatchRenderer batch(m_Passes.Size());
        DrawState previous;
        CustomRenderableSteps custom(m_Loop);
        // The channels of the last pass set up, reused by draws with equal state. Null means there
        // is nothing to draw with until the next set-up.
        const VertexChannelBindings* channels = nullptr;
        AppliedPropertyBlock appliedBlock;
        for (uint32_t passNumber = 0; passNumber < m_Passes.Size(); ++passNumber)
        {
            PrefetchPassObjects(m_Passes.Data(), passNumber, m_Passes.Size(), m_Objects.Data());
            const RenderPassRecord& record = m_Passes[passNumber];
            const RenderObjectData& object = m_Objects[uint32_t(record.objectIndex)];
            const RenderLoopObjectData& entry = m_PerObject[uint32_t(record.objectIndex)];
            // Custom steps that run before this queue may change the device's properties, so the
            // block remembered as applied can no longer be relied on.
            if (custom.Reach(object.queue, batch))
                appliedBlock.Forget();
            BaseRenderer* renderer = object.node->renderer;
            const int lightMode = int((record.packed >> 8) & 0xff);
            const int passIndex = int(record.packed & 0xff);
            DrawState state;
            state.Set(object, entry, passIndex);
            state.lightMode = lightMode;
            // The order of the tests matters: m_CullData is filled only when shadows are on, and
            // m_AnyShadows implies that.
            const bool receivesShadows =
                m_AnyShadows && renderer->GetReceiveShadows() &&
                IsObjectWithinShadowRange(m_CullData, object.node->transformInfo.worldAABB);
            state.receiveShadows = receivesShadows ? 1 : 0;

            // An additive pass counts as changed even after an equal one, because its lights,
            // scissor and keywords are set anew for every object.
            const bool changed = lightMode == ShaderLab::kLightModeForwardAdd || !state.Equals(previous);
            if (!changed)
            {
                // Equal state still ends the run for an object outside a static batch when it is
                // left over from a pre-pass, carries the many-passes flag, or casts shadows while
                // the main light has a map. It is then not merged with the draws before it.
                if (object.staticBatchIndex == 0 &&
                    (prePassRemainder || (record.packed & kPassManyBit) != 0 ||
                     (m_MainShadow.light != nullptr && renderer->GetCastShadows())))
                    batch.Flush();
            }
            else
            {
                // The queued draws belong to the old state, so they must go out before any of it
                // is replaced.
                batch.Flush();
                previous = state;
            }

            SetupRenderObjectBuiltins(m_Device, m_Settings, object, entry, appliedBlock);

            const TransformInfo& info = object.node->transformInfo;
            if (!changed)
            {
                // After a pass that could not be set up, the draws sharing its state are skipped
                // as well.
                if (channels != nullptr && DrawsObjectPass(object))
                {
                    TraceDraw(*m_Loop.camera, object);
                    batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
                }
                continue;
            }
            // A direct pointer is fine here because no block is appended once drawing starts; an
            // offset of -1 means the object has no block.
            const ForwardLightsBlock* block =
                entry.lightsOffset >= 0
                    ? reinterpret_cast<const ForwardLightsBlock*>(m_LightBlocks.Data() + entry.lightsOffset)
                    : nullptr;
            if (lightMode == ShaderLab::kLightModeForwardAdd)
            {
                // The additive pass sets its own channels for each light, so none are left for a
                // later draw to reuse.
                channels = nullptr;
                if (block != nullptr)
                    DrawAddPass(object, entry, passIndex, *block, receivesShadows, batch, scissor);
                continue;
            }
            // Light parameters and shadow keywords come before the pass is set, since setting it
            // picks the shader variant for the keywords in force.
            SetupPassLights(object, lightMode, state, block, receivesShadows);
            channels = object.material->SetPassWithShader(passIndex, object.shader, entry.subShaderIndex);
            if (channels != nullptr && DrawsObjectPass(object))
            {
                TraceDraw(*m_Loop.camera, object);
                batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
            }
            // The pass has already been set with its keywords; clearing them now lets the next one
            // start without shadows.
            if (lightMode == ShaderLab::kLightModeForwardBase)
                SetNoShadowsKeywords();
        }
        // The last run is still queued here, and it must be drawn before the scissor is restored
        // and the maps it may sample are released.
        batch.Flush();
        SetNoShadowsKeywords();
        scissor.Restore();
        ReleaseShadowMaps(custom);
    }

private:
    // An early return leaves the object with sub-shader -1, no light block and no pass records, so
    // the draw step never meets it.
    void PlanObject(uint32_t i)
    {
        const RenderObjectData& object = m_Objects[i];
        // Appended before the first return, so that entry i exists for every object and the
        // indices stay in step.
        m_PerObject.PushBack(
            RenderLoopObjectData{object.node->transformInfo.invScale, object.node->lodFade, -1, -1});
        ShaderLab::IntShader* runtime = GetParsedRuntimeShader(object.shader);
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            return;
        // Indices from 254 up mean no lightmap: 253 is lightmapped, 254 is not.
        const bool lightmapped = object.lightmapIndex < 254;
        bool fallback = false;
        int subShader = object.subShaderIndex;
        // A sub-shader already chosen for the object is kept and treated as a forward one, as the
        // fallback flag stays false.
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
        // Catches both a shader with neither path and a preset index past the end of the table.
        if (subShader < 0 || subShader >= runtime->GetSubShaderCount())
            return;
        m_PerObject[i].subShaderIndex = subShader;
        m_SubShaderIndices[i] = subShader;
        ShaderLab::SubShader& sub = runtime->GetSubShader(subShader);
        const int passCount = sub.GetPassCount();
        bool hasAddPass = false;
        for (int p = 0; p < passCount; ++p)
            hasAddPass = hasAddPass || sub.GetPass(p)->GetLightMode() == ShaderLab::kLightModeForwardAdd;
        bool hasAddLights = false;
        // Has to come before the passes are appended, because its result decides whether additive
        // passes are usable.
        if (m_ActiveLights != nullptr && m_Results != nullptr && m_Results->hasPerObjectLights)
            hasAddLights = PlanObjectLights(i, sub, lightmapped, fallback, hasAddPass);
        const int availableOptions = m_Quality.softVegetation;
        const bool rgbmLightmaps = false; // no RGBM-lightmap flag on these devices
        AppendUsablePasses(m_Passes, int(i), sub, kPassFirstBit, kPassManyBit, true,
                           [&](int lightMode) {
                               return PassUsable(availableOptions, 0, lightMode, lightmapped, rgbmLightmaps,
                                                 fallback, hasAddLights);
                           });
    }

    // The object's light block; an object in shadow range is a shadow caster to collect and, when it
    // receives, grows the receiver bounds of the shadowed lights that reach it. Whether it has
    // additional pixel lights.
    bool PlanObjectLights(uint32_t i, ShaderLab::SubShader& sub, bool lightmapped, bool fallback,
                          bool hasAddPass)
    {
        const VisibleNode& node = *m_Objects[i].node;
        ForwardLightsSettings lightSettings;
        lightSettings.lightmapped = lightmapped;
        lightSettings.dualLightmaps = m_DualLightmaps;
        lightSettings.vertexLitFallback = fallback;
        lightSettings.pixelLightBudget = m_Quality.pixelLightCount;
        // Without an additive pass nothing would draw the additional pixel lights, so none are
        // asked for.
        lightSettings.noPixelLights = !hasAddPass;
        lightSettings.ambient = m_Ambient;
        const Renderer* renderer = node.renderer->GetRendererComponent();
        lightSettings.usesLightProbes = m_ProbesUsable && renderer != nullptr &&
                                        node.renderer->GetRendererType() != kRendererIntermediate &&
                                        renderer->GetUseLightProbes();
        lightSettings.layerMask = LayerToMask(node.renderer->GetLayer());
        // The node's slice of one index list shared by all objects: offset 12 and count 3 mean
        // entries 12, 13 and 14.
        const int* indices = m_Results->lightIndices.Data() + node.lightsOffset;
        // Appending may move the whole buffer, so the block is remembered by its offset.
        const uint32_t offset = BuildForwardLightsBlock(m_LightBlocks, indices, int(node.lightsCount),
                                                        *m_ActiveLights, node, lightSettings);
        m_PerObject[i].lightsOffset = int(offset);
        ForwardLightsBlock header;
        std::memcpy(&header, m_LightBlocks.Data() + offset, sizeof(header));
        // An object beyond the shadow range keeps its lights but neither casts nor receives.
        if (!m_ShadowsOn || !IsObjectWithinShadowRange(m_CullData, node.transformInfo.worldAABB))
            return header.pixelLightCount > 0;
        // Collected before the receive test, since an object that receives no shadows can still
        // cast them.
        m_Collector.PushBack(int(i));
        if (!node.renderer->GetReceiveShadows())
            return header.pixelLightCount > 0;
        // Valid only until the next object's block is appended.
        const ForwardLightsBlock& block =
            *reinterpret_cast<const ForwardLightsBlock*>(m_LightBlocks.Data() + offset);
        const AABB& bounds = node.transformInfo.worldAABB;
        // The first shadowed main light met becomes the one for the whole list; objects with a
        // different main light get no main shadow.
        if (block.mainLight != nullptr && block.mainLight->light->GetShadows() != 0 &&
            m_MainShadow.light == nullptr)
            m_MainShadow.light = block.mainLight;
        // Only objects lit by that very light widen its bounds, so the map is not stretched over
        // receivers that would not sample it.
        if (block.mainLight != nullptr && block.mainLight == m_MainShadow.light)
        {
            m_MainShadow.receiverBounds.Encapsulate(bounds.GetMin());
            m_MainShadow.receiverBounds.Encapsulate(bounds.GetMax());
        }
        // A sub-shader whose additive pass cannot take shadows would never sample a local map, so
        // its objects do not ask for one.
        if (m_LocalShadowsOn && sub.ForwardAddSupportsShadows())
            AddLocalShadowReceiver(m_LocalShadows, block, bounds, m_Loop.worldToCamera,
                                   m_Quality.shadowDistance);
        return header.pixelLightCount > 0;
    }

    // An additional-light pass draws once per pixel light, each inside its screen rectangle.
    void DrawAddPass(const RenderObjectData& object, const RenderLoopObjectData& entry, int passIndex,
                     const ForwardLightsBlock& block, bool receivesShadows, BatchRenderer& batch,
                     ScissorSave& scissor)
    {
        const TransformInfo& info = object.node->transformInfo;
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device.SetWorldMatrix(identity.GetPtr());
        for (int l = 0; l < block.pixelLightCount; ++l)
        {
            const ActiveLight& active = *block.GetLights()[l];
            const bool last = l == block.pixelLightCount - 1;
            // Only the last light is faded: of three lights, the first two get 1.0 and the third
            // the block's fade.
            active.light->SetupLightShaderParams(last ? block.lastPixelLightFade : 1.0F);
            // A directional light covers the whole screen and is drawn without narrowing the
            // scissor.
            if (active.lightType != kLightDirectional)
                SetLightScissorRect(active.screenRect, m_Loop.camera->GetPixelRect(), false, m_Device);
            // A missing record, as for a light out of shadow reach, means this light is drawn
            // without shadows.
            const ForwardShadowedLight* shadowed = receivesShadows && active.light->GetShadows() != 0
                                                       ? FindShadowedLight(m_LocalShadows, &active)
                                                       : nullptr;
            if (shadowed != nullptr && shadowed->texture != nullptr)
            {
                SetupLightShadowMap(*m_Loop.camera, *active.light, shadowed->texture, shadowed->worldToShadow,
                                    false);
                SetShadowsKeywords(active.lightType, active.light->GetShadows(),
                                   active.lightType == kLightDirectional && m_ScreenSpaceShadows, m_Soft);
            }
            // Set again for every light, because the light parameters and keywords have just
            // changed.
            const VertexChannelBindings* lightChannels =
                object.material->SetPassWithShader(passIndex, object.shader, entry.subShaderIndex);
            if (lightChannels != nullptr && DrawsObjectPass(object))
            {
                TraceDraw(*m_Loop.camera, object);
                batch.Add(object.node->renderer, object.subsetIndex, lightChannels, info.worldMatrix,
                          info.transformType);
                // Drawn at once: the next turn of the loop replaces the light, the scissor and the
                // keywords this draw depends on.
                batch.Flush();
            }
            // Otherwise an unshadowed light coming next would be drawn with this light's shadow
            // keywords.
            if (m_AnyShadows)
                SetNoShadowsKeywords();
            if (active.lightType != kLightDirectional)
                scissor.Restore();
        }
    }

    // The lights, lightmaps and main shadow map of a vertex-lit or base pass.
    void SetupPassLights(const RenderObjectData& object, int lightMode, const DrawState& state,
                         const ForwardLightsBlock* block, bool receivesShadows)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        switch (lightMode)
        {
        case ShaderLab::kLightModeVertex:
        case ShaderLab::kLightModeVertexLM:
        case ShaderLab::kLightModeVertexLMRGBM:
            // Light set-up starts from an identity world matrix, whatever the last draw left
            // behind.
            m_Device.SetWorldMatrix(identity.GetPtr());
            SetupLightmaps(m_Lightmaps, object.lightmapIndex, state.lightmapST, true);
            // Vertex lights sit behind the pixel lights: with 2 pixel and 3 vertex lights they
            // start at entry 2.
            if (block != nullptr)
                SetupVertexLitLights(block->vertexLightCount, block->GetLights() + block->pixelLightCount);
            else
                m_Device.DisableLights(0);
            break;
        case ShaderLab::kLightModeForwardBase:
            m_Device.SetWorldMatrix(identity.GetPtr());
            SetupLightmaps(m_Lightmaps, object.lightmapIndex, state.lightmapST, false);
            if (block != nullptr)
                SetupObjectLightShaderParams(*block);
            // Receiving is not enough: the object's main light must be the one that owns the map,
            // or it would be darkened by another light's shadows.
            if (receivesShadows && block != nullptr && block->mainLight != nullptr &&
                block->mainLight == m_MainShadow.light)
            {
                SetupLightShadowMap(*m_Loop.camera, *m_MainShadow.light->light, m_MainShadow.texture,
                                    m_MainShadow.worldToShadow, false);
                SetShadowsKeywords(m_MainShadow.light->lightType, m_MainShadow.light->light->GetShadows(),
                                   m_MainShadow.light->lightType == kLightDirectional && m_ScreenSpaceShadows,
                                   m_Soft);
            }
            break;
        default:
            // Other modes, Always among them, take no per-object lights, so those of an earlier
            // vertex-lit pass are switched off.
            m_Device.DisableLights(0);
            break;
        }
    }

    // Runs after the last flush, as queued draws may still sample the maps. Each pooled map is
    // returned once, while the pre-pass texture stays with the caller.
    void ReleaseShadowMaps(CustomRenderableSteps& custom)
    {
        TempBufferPool& pool = GetTempBufferPool();
        if (m_MainShadow.texture != nullptr && m_MainShadow.texture != m_PrePassShadowTexture)
            pool.ReleaseTempBuffer(m_MainShadow.texture);
        for (ForwardShadowedLight& record : m_LocalShadows)
            if (record.texture != nullptr)
                pool.ReleaseTempBuffer(record.texture);
        custom.Finish();
    }

    RenderLoop& m_Loop;
    DynamicArray<RenderObjectData>& m_Objects;
    const bool m_IsOpaque;
    RenderTexture* m_PrePassShadowTexture;
    const ActiveLights* m_ActiveLights;
    GfxDevice& m_Device;
    const RenderQualityValues m_Quality;
    LightmapSettings* m_Lightmaps;
    RenderSettings* m_Settings;
    // Light blocks of varying size packed end to end and found by the byte offset in each object's
    // entry.
    DynamicArray<uint8_t> m_LightBlocks;
    bool m_DualLightmaps = false;
    bool m_ProbesUsable = false;
    ColorRGBAf m_Ambient = ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F);
    const CullResults* m_Results = nullptr;
    bool m_ShadowsOn = false;
    bool m_LocalShadowsOn = false;
    bool m_DualLightmapsInUse = false;
    ShadowCullData m_CullData;
    // Indices into m_Objects of the objects in shadow range, handed to map rendering as possible
    // casters.
    DynamicArray<int> m_Collector;
    // Runs parallel to m_Objects, like m_PerObject; the shadow context needs the bare indices as a
    // plain array.
    DynamicArray<int> m_SubShaderIndices;
    DynamicArray<ForwardShadowedLight> m_LocalShadows;
    // A null light means the list has no main shadow.
    ForwardShadowedLight m_MainShadow;
    DynamicArray<RenderLoopObjectData> m_PerObject;
    DynamicArray<RenderPassRecord> m_Passes;
    bool m_ScreenSpaceShadows = false;
    bool m_Soft = false;
    // True once at least one map is usable; while false, the receiver tests are skipped.
    bool m_AnyShadows = false;
};
} // namespace

// Draws one list from planning to clean-up. The steps depend on each other: planning finds the
// shadowed lights, the maps are rendered before the list's own view state begins, and the view
// saved there is put back at the end.
void ForwardRenderLoop(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, bool isOpaque,
                       bool prePassRemainder, RenderTexture* prePassShadowTexture,
                       const ActiveLights* activeLights, bool linear, bool isFirstList)
{
    ForwardListRenderer renderer(loop, objects, isOpaque, prePassShadowTexture, activeLights, linear);
    renderer.PlanPasses();
    // Conversion on write is wanted only in linear colour when drawing straight to the screen,
    // which a null render target stands for.
    const bool srgbWrite = linear && (loop.camera->GetCurrentRenderTarget() == nullptr);
    SetNoShadowsKeywords();
    // Saved before the shadow maps, so that whatever they do to the scissor is not mistaken for
    // the caller's state.
    ScissorSave scissor(GetGfxDevice());
    renderer.RenderShadowMaps(isFirstList);
    const Matrix4x4f savedView = BeginRenderLoopList(loop, srgbWrite, isFirstList);
    renderer.DrawPasses(prePassRemainder, scissor);
    EndRenderLoopList(savedView);
}
