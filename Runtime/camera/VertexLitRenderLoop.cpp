// The vertex-lit loop over one render object list: per-vertex lights only, no shadows, no pixel
// lights and no screen-space work. Same shape as the forward loop: a sub-shader, the object's
// vertex-light list and usable passes, the passes sorted, then drawn with state caching.
#include <cmath>
#include <cstring>

#include "Runtime/camera/BatchRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/LightSelection.h"
#include "Runtime/camera/RenderHelpers.h"
#include "Runtime/camera/RenderLoop.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/RenderTexture.h"

namespace
{
enum
{
    kPathSlotVertexLit = 0,
    kPathSlotVertexLitLightmapped = 1,
    // Flags in a record's packed value, above the pass index in its low 8 bits: the object's first
    // usable pass, and an object with at least two usable passes. Pass 0 of a two-pass object is
    // 0x30000.
    kVertexPassFirstBit = 1u << 16,
    kVertexPassManyBit = 1u << 17,
};

// What the collecting loop works out for one object; the draw loop finds it again through a
// record's objectIndex.
struct VertexLitObjectData // 16 bytes
{
    float invScale;
    float lodFade;
    // Start of the object's list in the shared light array. It is an offset and not a pointer
    // because the array can move while later objects add to it.
    int32_t lightsOffset;
    int32_t subShaderIndex;
};

// All that decides whether a record can go on with the pass and the batch of the record before it.
struct VertexLitDrawState
{
    int rendererType = -1;
    int transformType = -1;
    float invScale = 0.0F;
    float lodFade = 0.0F;
    const Velto::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int pass = -1;
    // Slot 0 holds the number of lights stored as a pointer value; that many light pointers
    // follow.
    const ActiveLight* const* lights = nullptr;
    int lightmapIndex = -1;
    float lightmapST[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    uint32_t propertyBlockHash = 0;

    bool Equals(const VertexLitDrawState& o) const
    {
        if (rendererType != o.rendererType || transformType != o.transformType || material != o.material ||
            shader != o.shader)
            return false;
        // A missing list equals nothing, not even another missing one. The default state has none,
        // so the first record drawn always sets up its pass.
        if (lights == nullptr || o.lights == nullptr)
            return false;
        // The counts are compared first so that memcmp stays within both lists. The same lights in
        // a different order count as different.
        const uintptr_t count = uintptr_t(lights[0]);
        if (count != uintptr_t(o.lights[0]) ||
            std::memcmp(lights + 1, o.lights + 1, sizeof(void*) * count) != 0)
            return false;
        // Small differences are accepted to keep batches together: LOD fades of 0.50 and 0.55
        // match, 0.50 and 0.57 do not. The lightmap tiling has to match bit for bit.
        return subShader == o.subShader && pass == o.pass && std::fabs(invScale - o.invScale) < 1e-6F &&
               std::fabs(lodFade - o.lodFade) < 0.0625F && lightmapIndex == o.lightmapIndex &&
               std::memcmp(lightmapST, o.lightmapST, sizeof(lightmapST)) == 0 &&
               propertyBlockHash == o.propertyBlockHash;
    }
};

const RenderObjectData& ObjectOf(const RenderPassRecord& record, const void* objects)
{
    return static_cast<const RenderObjectData*>(objects)[record.objectIndex];
}

// Reads one half of the value as a signed 16-bit number: 0x0001ffff has the low half -1 and the
// high half 1.
int16_t SortHalf(int32_t value, bool high)
{
    return int16_t(uint16_t(high ? uint32_t(value) >> 16 : uint32_t(value) & 0xffffu));
}

int MaterialID(const RenderObjectData& data)
{
    return data.material != nullptr ? data.material->GetInstanceID() : 0;
}

// The sorting value's low half ranks above its high half, and both rank above the queue. Within a
// queue the keys that stand for state changes come before distance, so objects sharing state end
// up next to each other.
bool VertexLitOpaqueLess(const RenderPassRecord& ra, const RenderPassRecord& rb, const void* objects)
{
    const RenderObjectData& a = ObjectOf(ra, objects);
    const RenderObjectData& b = ObjectOf(rb, objects);
    if (SortHalf(a.sortingValue, false) != SortHalf(b.sortingValue, false))
        return SortHalf(a.sortingValue, false) < SortHalf(b.sortingValue, false);
    if (SortHalf(a.sortingValue, true) != SortHalf(b.sortingValue, true))
        return SortHalf(a.sortingValue, true) < SortHalf(b.sortingValue, true);
    if (a.queue != b.queue)
        return a.queue < b.queue;
    const bool firstA = (ra.packed & kVertexPassFirstBit) != 0,
               firstB = (rb.packed & kVertexPassFirstBit) != 0;
    // The first passes of all objects in a queue come before any further pass.
    if (firstA != firstB)
        return firstA;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex < b.staticBatchIndex;
    // The batch indices are equal at this point, so testing one side is enough. Material indices
    // are compared only between objects outside a static batch.
    if (a.staticBatchIndex == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    if ((ra.packed & 0xffu) != (rb.packed & 0xffu))
        return (ra.packed & 0xffu) < (rb.packed & 0xffu);
    // Larger values come first here, in this key and the next; the transparent order has both the
    // other way round.
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (a.secondarySortId != b.secondarySortId)
        return a.secondarySortId > b.secondarySortId;
    // Introsort does not keep the order of equal elements, so the object index settles what is
    // left.
    return ra.objectIndex < rb.objectIndex;
}

// Distance and the secondary id rank above all state keys, because the result of blending depends
// on the draw order. Lightmap, batch, material and pass only decide between records that tie on
// both.
bool VertexLitTransparentLess(const RenderPassRecord& ra, const RenderPassRecord& rb, const void* objects)
{
    const RenderObjectData& a = ObjectOf(ra, objects);
    const RenderObjectData& b = ObjectOf(rb, objects);
    if (SortHalf(a.sortingValue, false) != SortHalf(b.sortingValue, false))
        return SortHalf(a.sortingValue, false) < SortHalf(b.sortingValue, false);
    if (SortHalf(a.sortingValue, true) != SortHalf(b.sortingValue, true))
        return SortHalf(a.sortingValue, true) < SortHalf(b.sortingValue, true);
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.secondarySortId != b.secondarySortId)
        return a.secondarySortId < b.secondarySortId;
    const bool firstA = (ra.packed & kVertexPassFirstBit) != 0,
               firstB = (rb.packed & kVertexPassFirstBit) != 0;
    if (firstA != firstB)
        return firstA;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex < b.staticBatchIndex;
    if (a.staticBatchIndex == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    if ((ra.packed & 0xffu) != (rb.packed & 0xffu))
        return (ra.packed & 0xffu) < (rb.packed & 0xffu);
    return ra.objectIndex < rb.objectIndex;
}
} // namespace

bool VertexLitPassUsable(int availableOptions, int requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmLightmaps)
{
    // Each required option has to be available: with 1 available and 3 required, bit 1 is left
    // over and the pass is refused. Light modes numbered above the last vertex mode are refused as
    // well.
    if ((requiredOptions & ~availableOptions) != 0 || lightMode > ShaderLab::kLightModeVertexLMRGBM)
        return false;
    switch (lightMode)
    {
    case ShaderLab::kLightModeVertex:
        return !lightmapped;
    case ShaderLab::kLightModeVertexLM:
        return lightmapped && !rgbmLightmaps;
    case ShaderLab::kLightModeVertexLMRGBM:
        return lightmapped && rgbmLightmaps;
    // Modes that are not specific to vertex lighting do not depend on the lightmap state.
    default:
        return true;
    }
}

// A valid index is not enough: an entry with no lightmap texture assigned counts as not
// lightmapped, so the object takes the plain vertex passes.
bool VertexLitObjectIsLightmapped(const LightmapSettings* lightmaps, int lightmapIndex)
{
    if (lightmaps == nullptr || lightmapIndex < 0 ||
        size_t(lightmapIndex) >= lightmaps->GetLightmaps().size())
        return false;
    return lightmaps->GetLightmaps()[size_t(lightmapIndex)].m_Lightmap.GetInstanceID() != 0;
}

RenderPassLess GetVertexLitPassLess(bool isOpaque)
{
    return isOpaque ? &VertexLitOpaqueLess : &VertexLitTransparentLess;
}

void VertexLitRenderLoop(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, bool isOpaque,
                         const ActiveLights* activeLights, bool linear, bool isFirstList)
{
    GfxDevice& device = GetGfxDevice();
    const RenderQualityValues quality = GetRenderQuality();
    const int availableOptions = quality.softVegetation;
    const bool rgbmLightmaps = false; // no RGBM-lightmap flag on these devices
    LightmapSettings* lightmaps = GetLightmapSettings();
    RenderSettings* settings = GetRenderSettings();
    const CullResults* results = loop.cullResults;

    DynamicArray<VertexLitObjectData> perObject(kMemTempAlloc);
    DynamicArray<const ActiveLight*> lightLists(kMemTempAlloc);
    DynamicArray<RenderPassRecord> passes(kMemTempAlloc);
    perObject.Reserve(objects.Size());
    lightLists.Reserve(objects.Size() * 2);
    passes.Reserve(objects.Size());
    for (uint32_t i = 0; i < objects.Size(); ++i)
    {
        const RenderObjectData& object = objects[i];
        // Pushed before any of the skips below, so that perObject keeps one entry per object at
        // the same index even for objects that get no pass.
        perObject.PushBack(
            VertexLitObjectData{object.node->transformInfo.invScale, object.node->lodFade, -1, -1});
        Shader* shader = object.shader;
        ShaderLab::IntShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
        if (runtime == nullptr && shader != nullptr)
        {
            // The shader may not have been parsed yet, so it is parsed on demand and asked once
            // more.
            shader->ParseIfNeeded();
            runtime = shader->GetShaderLabShader();
        }
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        // 255 stands for no lightmap and becomes -1, which the lightmap test turns down.
        const int lightmapIndex = object.lightmapIndex == 255 ? -1 : int(object.lightmapIndex);
        const bool lightmapped = VertexLitObjectIsLightmapped(lightmaps, lightmapIndex);
        int subShader = object.subShaderIndex;
        // A sub-shader set on the object wins; a negative index leaves the choice to the shader's
        // slot for this path.
        if (subShader < 0)
            subShader = runtime->GetRenderPathSubShader(lightmapped ? kPathSlotVertexLitLightmapped
                                                                    : kPathSlotVertexLit);
        // Skipping here adds no pass record, so this loop does not draw the object.
        if (subShader < 0 || subShader >= runtime->GetSubShaderCount())
            continue;
        perObject[i].subShaderIndex = subShader;
        const int* indices = nullptr;
        int count = 0;
        if (results != nullptr && results->hasPerObjectLights)
        {
            indices = results->lightIndices.Data() + object.node->lightsOffset;
            count = int(object.node->lightsCount);
        }
        // Without active lights the indices have nothing to refer to, so the count is forced to 0
        // and this empty set stands in.
        ActiveLights none;
        perObject[i].lightsOffset =
            int(BuildVertexLitLightList(lightLists, indices, activeLights != nullptr ? count : 0,
                                        activeLights != nullptr ? *activeLights : none, *object.node));
        ShaderLab::SubShader& sub = runtime->GetSubShader(subShader);
        const int passCount = sub.GetPassCount();
        int usable = 0;
        // Counted ahead of the appending loop because the first record already has to carry the
        // many-passes flag. Two is all that needs to be known, so counting stops there.
        for (int p = 0; p < passCount && usable < 2; ++p)
            if (VertexLitPassUsable(availableOptions, 0, sub.GetPass(p)->GetLightMode(), lightmapped,
                                    rgbmLightmaps))
                ++usable;
        int appended = 0;
        for (int p = 0; p < passCount; ++p)
        {
            if (!VertexLitPassUsable(availableOptions, 0, sub.GetPass(p)->GetLightMode(), lightmapped,
                                     rgbmLightmaps))
                continue;
            uint32_t packed = uint32_t(p & 0xff);
            // Marks the first usable pass, which need not be pass 0: if pass 0 is refused and
            // passes 1 and 2 are usable, pass 1 gets the flag.
            if (appended++ == 0)
                packed |= kVertexPassFirstBit;
            if (usable >= 2)
                packed |= kVertexPassManyBit;
            passes.PushBack(RenderPassRecord{int32_t(i), packed});
        }
    }

    IntroSortPasses(passes.Data(), int(passes.Size()), GetVertexLitPassLess(isOpaque), objects.Data());
    device.GetFrameStats().counters.renderLoopSortedEntries += int(passes.Size());
    if (RenderPassTraceFunction trace = GetRenderPassTraceFunction())
        trace(*loop.camera, isOpaque, objects.Data(), passes.Data(), int(passes.Size()));

    RenderTexture* target = loop.camera->GetCurrentRenderTarget();
    // A null target counts as able to take sRGB writes; a render texture has to be set up for
    // them.
    const bool srgbWrite = linear && (target == nullptr || target->GetSRGBReadWrite());
    const Matrix4x4f savedView(device.GetViewMatrix());
    device.SetViewMatrix(loop.worldToCamera.GetPtr());
    device.SetSRGBWrite(srgbWrite);
    // Only the first list clears, otherwise a later list would wipe what the earlier one drew.
    if (isFirstList)
        loop.camera->Clear(false);

    BatchRenderer batch;
    VertexLitDrawState previous;
    int lastQueue = loop.customQueueStart;
    bool customDrawn = false;
    const VertexChannelBindings* channels = nullptr;
    Matrix4x4f identity;
    identity.SetIdentity();
    for (const RenderPassRecord& record : passes)
    {
        const RenderObjectData& object = objects[uint32_t(record.objectIndex)];
        const VertexLitObjectData& entry = perObject[uint32_t(record.objectIndex)];
        // Custom renderables are slotted in between the objects' queues. The sorting value ranks
        // above the queue, so queues can drop again along the list; only a queue higher than all
        // before it gets here, and no range is drawn twice for a drop. The flush puts the objects
        // collected so far on screen first.
        if (object.queue > lastQueue)
        {
            batch.Flush();
            RenderCustomRenderables(loop, lastQueue, object.queue, !customDrawn);
            customDrawn = true;
            lastQueue = object.queue;
        }
        BaseRenderer* renderer = object.node->renderer;
        const int passIndex = int(record.packed & 0xff);
        VertexLitDrawState state;
        state.rendererType = renderer->GetRendererType();
        state.transformType = object.node->transformInfo.transformType;
        state.invScale = entry.invScale;
        state.lodFade = entry.lodFade;
        state.material = object.material;
        state.shader = object.shader;
        state.subShader = entry.subShaderIndex;
        state.pass = passIndex;
        state.lights = entry.lightsOffset >= 0 ? lightLists.Data() + entry.lightsOffset : nullptr;
        state.lightmapIndex = object.lightmapIndex;
        // Parts of a static batch use scale 1 and offset 0 instead of their renderers' own tiling,
        // so differing tilings do not split the batch.
        if (object.staticBatchIndex != 0)
        {
            const float st[4] = {1.0F, 1.0F, 0.0F, 0.0F};
            std::memcpy(state.lightmapST, st, sizeof(st));
        }
        else
            std::memcpy(state.lightmapST, renderer->GetLightmapTilingOffset(), sizeof(state.lightmapST));
        state.propertyBlockHash = renderer->GetPropertyBlockHash();

        // An object outside a static batch with several usable passes sets its state up for each
        // record, even if it equals the previous one. Other records do so only on a change.
        const bool take = (object.staticBatchIndex == 0 && (record.packed & kVertexPassManyBit) != 0) ||
                          !state.Equals(previous);
        if (take)
        {
            // What is waiting in the batch belongs to the pass still set, so it has to be drawn
            // before that pass is replaced.
            batch.Flush();
            previous = state;
        }
        // The world matrix stays identity; each object's own transform goes to the batch with Add.
        device.SetWorldMatrix(identity.GetPtr());
        if (settings != nullptr)
            settings->SetupAmbient();
        SetLODFadeBuiltins(device, entry.lodFade, entry.invScale);
        ApplyCustomProperties(*renderer, *object.material);
        if (take)
        {
            SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, true);
            if (state.lights != nullptr)
                SetupVertexLitLights(int(uintptr_t(state.lights[0])), state.lights + 1);
            else
                device.DisableLights(0);
            // Kept across records: those that match the current state reuse these channels. A null
            // result leaves out this record and the ones that follow with the same state.
            channels = object.material->SetPassWithShader(passIndex, object.shader, entry.subShaderIndex);
        }
        if (channels != nullptr)
        {
            const TransformInfo& info = object.node->transformInfo;
            batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
        }
    }

    // The last batch still needs this loop's view matrix and sRGB setting, so it is drawn before
    // both are reset.
    batch.Flush();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(savedView.GetPtr());
    // Draws the custom queues left after the last object. With no objects at all, lastQueue is
    // still the start of the range, so every custom queue is handled here.
    RenderCustomRenderables(loop, lastQueue, loop.customQueueEnd - 1, !customDrawn);
}
