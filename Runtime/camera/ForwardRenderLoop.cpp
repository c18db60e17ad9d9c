// The forward loop over one render object list: a sub-shader and the usable passes per object,
// the passes sorted, then drawn with pass state set only when it changes and draws batched. The
// per-object light blocks stay empty and the shadow steps inert until lights and shadows exist.
#include <cmath>
#include <cstring>

#include "Runtime/camera/BatchRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderHelpers.h"
#include "Runtime/camera/RenderLoop.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/RenderTexture.h"

RenderPassTraceFunction GetRenderPassTraceFunction();

namespace
{
// The render-path slots of the runtime shader's sub-shader table.
enum
{
    // Indices passed to GetRenderPathSubShader, so the values must match the order of that table.
    kPathSlotVertexLit = 0,
    kPathSlotVertexLitLightmapped = 1,
    kPathSlotForward = 2,
};

enum
{
    // Both flags sit above the two low bytes of a packed record: bits 0 to 7 hold the pass index
    // and bits 8 to 15 the light mode. Pass 2 with light mode 4, first and one of several, packs
    // to 0x03000402.
    kPassFirstBit = 1u << 24,
    kPassManyBit = 1u << 25,
};

// Per-object values kept beside the object list under the same index. subShaderIndex stays -1 for
// an object that gets no pass records.
struct ForwardObjectData
{
    float invScale;
    float lodFade;
    int lightsOffset; // no light blocks yet: always -1
    int subShaderIndex;
};

// Everything that must match for a draw to join the pending batch. The defaults match no real
// record, since a pass index is never -1, so the first record always sets its pass up.
struct DrawState
{
    int rendererType = -1;
    int transformType = -1;
    float invScale = 0.0F;
    float lodFade = 0.0F;
    const Velto::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int lightMode = 10;
    int pass = -1;
    int receiveShadows = -1;
    int lightmapIndex = -1;
    float lightmapST[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    uint32_t propertyBlockHash = 0;

    // The two floats compare with a tolerance so tiny differences don't split a batch. LOD fades
    // of 0.50 and 0.55 count as equal (0.05 is below 0.0625), while 0.50 and 0.60 do not. The
    // lightmap tiling must match bit for bit.
    bool Equals(const DrawState& o) const
    {
        return rendererType == o.rendererType && transformType == o.transformType && material == o.material &&
               shader == o.shader && subShader == o.subShader && lightMode == o.lightMode && pass == o.pass &&
               std::fabs(invScale - o.invScale) < 1e-6F && std::fabs(lodFade - o.lodFade) < 0.0625F &&
               receiveShadows == o.receiveShadows && lightmapIndex == o.lightmapIndex &&
               std::memcmp(lightmapST, o.lightmapST, sizeof(lightmapST)) == 0 &&
               propertyBlockHash == o.propertyBlockHash;
    }
};

// Decides whether a pass gets a record. Required options are a bit mask that must be fully
// covered: required 3 with available 1 leaves bit 2 over and rejects the pass, while required 0
// accepts any setting.
bool PassUsable(int availableOptions, int requiredOptions, int lightMode, bool lightmapped,
                bool rgbmLightmaps, bool fallback, bool hasAddLights)
{
    if ((requiredOptions & ~availableOptions) != 0)
        return false;
    // A vertex-lit sub-shader offers variants of the same lighting, so the lightmap state lets
    // through just one of the three vertex modes, besides the passes marked Always.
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

// Remembers the scissor state at construction. There is no destructor doing the work, so Restore
// has to be called explicitly.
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

// Works in two phases: pass records are collected and sorted as small index entries, leaving the
// objects in place, then walked once to draw. On return the view matrix and scissor are as they
// were on entry, but sRGB write is off whatever it was before.
void ForwardRenderLoop(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, bool isOpaque,
                       bool prePassRemainder, RenderTexture* /*prePassShadowTexture*/,
                       const ActiveLights* /*activeLights*/, bool linear, bool isFirstList)
{
    GfxDevice& device = GetGfxDevice();
    const RenderQualityValues quality = GetRenderQuality();
    const int availableOptions = quality.softVegetation;
    const bool rgbmLightmaps = false; // no RGBM-lightmap flag on these devices
    LightmapSettings* lightmaps = GetLightmapSettings();
    RenderSettings* settings = GetRenderSettings();

    DynamicArray<ForwardObjectData> perObject(kMemTempAlloc);
    DynamicArray<RenderPassRecord> passes(kMemTempAlloc);
    perObject.Reserve(objects.Size());
    passes.Reserve(objects.Size());
    for (uint32_t i = 0; i < objects.Size(); ++i)
    {
        const RenderObjectData& object = objects[i];
        ForwardObjectData entry = {object.node->transformInfo.invScale, object.node->lodFade, -1, -1};
        // Pushed before any of the skips below, so perObject[i] belongs to objects[i] even for
        // objects that draw nothing.
        perObject.PushBack(entry);
        Shader* shader = object.shader;
        ShaderLab::IntShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
        // The runtime shader may not be built yet; parsing builds it on first use. An object still
        // without one, or without sub-shaders, is dropped.
        if (runtime == nullptr && shader != nullptr)
        {
            shader->ParseIfNeeded();
            runtime = shader->GetShaderLabShader();
        }
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        // Indices from 254 up mean no lightmap: 253 is lightmapped, 254 and 255 are not.
        const bool lightmapped = object.lightmapIndex < 254;
        bool fallback = false;
        int subShader = object.subShaderIndex;
        // A sub-shader already chosen for the object wins and is filtered as a forward one.
        // Otherwise the forward slot is tried, and only when it is empty does the vertex-lit slot
        // set fallback, which switches the pass filter too.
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
        ShaderLab::SubShader& sub = runtime->GetSubShader(subShader);
        int usableCount = 0;
        const int passCount = sub.GetPassCount();
        // Stops at two, as only the difference between one pass and several matters. It has to run
        // before the records are made, because the first record already carries the flag.
        for (int p = 0; p < passCount && usableCount < 2; ++p)
            if (PassUsable(availableOptions, 0, sub.GetPass(p)->GetLightMode(), lightmapped, rgbmLightmaps,
                           fallback, false))
                ++usableCount;
        int appended = 0;
        for (int p = 0; p < passCount; ++p)
        {
            const int mode = sub.GetPass(p)->GetLightMode();
            if (!PassUsable(availableOptions, 0, mode, lightmapped, rgbmLightmaps, fallback, false))
                continue;
            uint32_t packed = uint32_t(p & 0xff) | (uint32_t(mode & 0xff) << 8);
            if (appended == 0)
                packed |= kPassFirstBit;
            if (usableCount >= 2)
                packed |= kPassManyBit;
            passes.PushBack(RenderPassRecord{int32_t(i), packed});
            ++appended;
        }
    }

    // Only the records move. Each keeps its object index, which the comparison uses to reach the
    // object's data.
    IntroSortPasses(passes.Data(), int(passes.Size()), isOpaque ? &OpaquePassLess : &TransparentPassLess,
                    objects.Data());
    device.GetFrameStats().counters.renderLoopSortedEntries += int(passes.Size());
    // Called after the sort, so the trace sees the records in drawing order.
    if (RenderPassTraceFunction trace = GetRenderPassTraceFunction())
        trace(*loop.camera, isOpaque, objects.Data(), passes.Data(), int(passes.Size()));

    // The conversion on write is wanted only in linear mode and when the camera has no render
    // texture as its target.
    const bool srgbWrite = linear && (loop.camera->GetCurrentRenderTarget() == nullptr);
    ScissorSave scissor(device);
    const Matrix4x4f savedView(device.GetViewMatrix());
    device.SetViewMatrix(loop.worldToCamera.GetPtr());
    device.SetSRGBWrite(srgbWrite);
    // Only the first list clears; a later one must keep what is already drawn.
    if (isFirstList)
        loop.camera->Clear(false);

    BatchRenderer batch;
    DrawState previous;
    int lastQueue = loop.customQueueStart;
    bool customDrawn = false;
    const VertexChannelBindings* channels = nullptr;
    Matrix4x4f identity;
    identity.SetIdentity();
    for (const RenderPassRecord& record : passes)
    {
        const RenderObjectData& object = objects[uint32_t(record.objectIndex)];
        const ForwardObjectData& entry = perObject[uint32_t(record.objectIndex)];
        // Custom renderables are interleaved by queue. The pending batch goes out first, or
        // objects of the lower queue would be drawn after them. With lastQueue at 2000 and an
        // object at 2450, the call covers the step from 2000 to 2450, and 2450 becomes the new
        // start.
        if (object.queue > lastQueue)
        {
            batch.Flush();
            RenderCustomRenderables(loop, lastQueue, object.queue, !customDrawn);
            customDrawn = true;
            lastQueue = object.queue;
        }
        BaseRenderer* renderer = object.node->renderer;
        const int lightMode = int((record.packed >> 8) & 0xff);
        const int passIndex = int(record.packed & 0xff);
        DrawState state;
        state.rendererType = renderer->GetRendererType();
        state.transformType = object.node->transformInfo.transformType;
        state.invScale = entry.invScale;
        state.lodFade = entry.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShader = entry.subShaderIndex;
        state.lightMode = lightMode;
        state.pass = passIndex;
        state.receiveShadows = 0;
        state.lightmapIndex = object.lightmapIndex;
        // Statically batched objects all get the identity tiling, so differing renderer tilings
        // don't break their batch.
        if (object.staticBatchIndex != 0)
        {
            const float st[4] = {1.0F, 1.0F, 0.0F, 0.0F};
            std::memcpy(state.lightmapST, st, sizeof(st));
        }
        else
        {
            std::memcpy(state.lightmapST, renderer->GetLightmapTilingOffset(), sizeof(state.lightmapST));
        }
        state.propertyBlockHash = renderer->GetPropertyBlockHash();

        const bool changed = lightMode == ShaderLab::kLightModeForwardAdd || !state.Equals(previous);
        if (!changed)
        {
            // The state matches, but pre-pass remainders and objects with several passes are still
            // not merged with the previous draw. Static batches are exempt.
            if (object.staticBatchIndex == 0 && (prePassRemainder || (record.packed & kPassManyBit) != 0))
                batch.Flush();
        }
        else
        {
            // Queued draws must go out before the state below changes, since they rely on the
            // state they were queued under.
            batch.Flush();
            // Stored only on a change, so later records compare with the first of their run and
            // small differences can't add up: after a start at 0.50, a fade of 0.55 joins but 0.60
            // breaks the run.
            previous = state;
        }

        if (settings != nullptr)
            settings->SetupAmbient();
        SetLODFadeBuiltins(device, entry.lodFade, entry.invScale);
        ApplyCustomProperties(*renderer, *object.material);

        const TransformInfo& info = object.node->transformInfo;
        if (!changed)
        {
            // The pass set for the start of the run is still bound. If setting it gave no
            // channels, the whole run is skipped.
            if (channels != nullptr)
                batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
            continue;
        }
        // Additional-light passes draw once per additional light; the blocks hold none yet.
        if (lightMode == ShaderLab::kLightModeForwardAdd)
        {
            channels = nullptr;
            continue;
        }
        switch (lightMode)
        {
        case ShaderLab::kLightModeVertex:
        case ShaderLab::kLightModeVertexLM:
        case ShaderLab::kLightModeVertexLMRGBM:
            // The object's own matrix travels with batch.Add, so the device keeps the identity
            // here.
            device.SetWorldMatrix(identity.GetPtr());
            SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, true);
            device.DisableLights(0);
            break;
        case ShaderLab::kLightModeForwardBase:
            device.SetWorldMatrix(identity.GetPtr());
            SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, false);
            break;
        default:
            device.DisableLights(0);
            break;
        }
        // A null result means the pass can't be drawn; it also holds for the following records
        // with equal state.
        channels = object.material->SetPassWithShader(passIndex, object.shader, entry.subShaderIndex);
        if (channels != nullptr)
            batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
    }

    // The last batch must be drawn while this loop's scissor and view still apply.
    batch.Flush();
    scissor.Restore();
    // Runs even when the list had no records, so the remaining custom queues are still drawn. The
    // end of the range is exclusive, hence the minus one. It comes before the view matrix is put
    // back.
    RenderCustomRenderables(loop, lastQueue, loop.customQueueEnd - 1, !customDrawn);
    device.SetSRGBWrite(false);
    device.SetViewMatrix(savedView.GetPtr());
}
