// The vertex-lit loop over one render object list: per-vertex lights only, no shadows, no pixel
// lights and no screen-space work. Same shape as the forward loop: a sub-shader, the object's
// vertex-light list and usable passes, the passes sorted, then drawn with state caching.
#include <cmath>
#include <cstring>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/lighting/LightSelection.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/RenderTexture.h"

namespace
{
// The first two values are the slots handed to GetRenderPathSubShader, chosen by whether the
// object is lightmapped. The draw loop reads the pass index with a 0xff mask, so the two pass
// marks have to stay above bit 7.
enum
{
    kPathSlotVertexLit = 0,
    kPathSlotVertexLitLightmapped = 1,
    kVertexPassFirstBit = 1u << 16,
    kVertexPassManyBit = 1u << 17,
};

// The state two neighbouring passes must share to go into one batch. The lights pointer aims into
// the loop's light list array, so it may be taken only once that array has stopped growing.
struct VertexLitDrawState : RenderPassDrawState
{
    const ActiveLight* const* lights = nullptr; // count first, then the lights

    // A missing light list on either side counts as different. A default-constructed state
    // therefore matches nothing, which makes the first pass of a list set up its state.
    bool Equals(const VertexLitDrawState& o) const
    {
        if (lights == nullptr || o.lights == nullptr)
            return false;
        // The first slot is a number stored in a pointer, not a light. Comparing the counts first
        // keeps memcmp inside both lists, and comparing contents lets two objects with separate
        // copies of the same lights share a batch.
        const uintptr_t count = uintptr_t(lights[0]);
        return count == uintptr_t(o.lights[0]) &&
               std::memcmp(lights + 1, o.lights + 1, sizeof(void*) * count) == 0 &&
               RenderPassDrawState::Equals(o);
    }
};

const RenderPassStateOrder kVertexLitPassOrder = {kVertexPassFirstBit, false, false};
const RenderPassRecordLayout kVertexLitRecordLayout = {"vertexlit", kVertexPassFirstBit, kVertexPassManyBit,
                                                       false};

bool VertexLitOpaqueLess(const RenderPassRecord& a, const RenderPassRecord& b, const void* objects)
{
    return RenderPassLessInOrder(a, b, static_cast<const RenderObjectData*>(objects), true,
                                 kVertexLitPassOrder);
}

bool VertexLitTransparentLess(const RenderPassRecord& a, const RenderPassRecord& b, const void* objects)
{
    return RenderPassLessInOrder(a, b, static_cast<const RenderObjectData*>(objects), false,
                                 kVertexLitPassOrder);
}
} // namespace

bool VertexLitPassUsable(int availableOptions, int requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmLightmaps)
{
    // Every required bit must be available: with 1 available and 3 required, 3 & ~1 leaves 2 and
    // the pass is refused.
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
    // Other modes up to the bound are drawn whether or not the object is lightmapped.
    default:
        return true;
    }
}

bool VertexLitObjectIsLightmapped(const LightmapSettings* lightmaps, int lightmapIndex)
{
    // The negative test comes before the cast to size_t, so only a real list position reaches the
    // lookup below.
    if (lightmaps == nullptr || lightmapIndex < 0 ||
        size_t(lightmapIndex) >= lightmaps->GetLightmaps().size())
        return false;
    return lightmaps->GetLightmaps()[size_t(lightmapIndex)].m_Lightmap.GetInstanceID() != 0;
}

RenderPassLess GetVertexLitPassLess(bool isOpaque)
{
    return isOpaque ? &VertexLitOpaqueLess : &VertexLitTransparentLess;
}

// Works in two phases. The first resolves a sub-shader, a light list and the usable passes of each
// object; the second walks the sorted passes and changes device state only where a neighbour
// differs. Pass records carry the object index, so sorting them leaves objects and perObject
// untouched.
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

    DynamicArray<RenderLoopObjectData> perObject(kMemTempAlloc);
    DynamicArray<const ActiveLight*> lightLists(kMemTempAlloc);
    DynamicArray<RenderPassRecord> passes(kMemTempAlloc);
    perObject.Reserve(objects.Size());
    lightLists.Reserve(objects.Size() * 2);
    passes.Reserve(objects.Size());
    for (uint32_t i = 0; i < objects.Size(); ++i)
    {
        const RenderObjectData& object = objects[i];
        // Pushed before any continue, so that perObject[i] belongs to objects[i] even for an
        // object that ends up with no passes.
        perObject.PushBack(
            RenderLoopObjectData{object.node->transformInfo.invScale, object.node->lodFade, -1, -1});
        ShaderLab::IntShader* runtime = GetParsedRuntimeShader(object.shader);
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        // 255 stands for no lightmap here and becomes -1, which the lightmap test refuses.
        const int lightmapIndex = object.lightmapIndex == 255 ? -1 : int(object.lightmapIndex);
        const bool lightmapped = VertexLitObjectIsLightmapped(lightmaps, lightmapIndex);
        int subShader = object.subShaderIndex;
        // A replacement shader's index is taken as it is; a negative one lets the shader pick by
        // lightmap slot. The range check below also drops a shader that has no sub-shader for the
        // slot.
        if (subShader < 0)
            subShader = runtime->GetRenderPathSubShader(lightmapped ? kPathSlotVertexLitLightmapped
                                                                    : kPathSlotVertexLit);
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
        // Stands in for the active lights when there are none, together with a light count of 0.
        ActiveLights none;
        // Kept as an offset because later objects append to lightLists, which can move its
        // storage; pointers are formed only in the draw loop.
        perObject[i].lightsOffset =
            int(BuildVertexLitLightList(lightLists, indices, activeLights != nullptr ? count : 0,
                                        activeLights != nullptr ? *activeLights : none, *object.node));
        AppendUsablePasses(
            passes, int(i), runtime->GetSubShader(subShader), kVertexPassFirstBit, kVertexPassManyBit, false,
            [&](int lightMode)
            { return VertexLitPassUsable(availableOptions, 0, lightMode, lightmapped, rgbmLightmaps); });
    }

    SortRenderPasses(loop, isOpaque, objects, passes, GetVertexLitPassLess(isOpaque), kVertexLitRecordLayout);

    RenderTexture* target = loop.camera->GetCurrentRenderTarget();
    // Encoding to sRGB on write needs linear rendering and either no target texture or one flagged
    // for sRGB.
    const bool srgbWrite = linear && (target == nullptr || target->GetSRGBReadWrite());
    const Matrix4x4f savedView = BeginRenderLoopList(loop, srgbWrite, isFirstList);

    BatchRenderer batch;
    VertexLitDrawState previous;
    CustomRenderableSteps custom(loop);
    const VertexChannelBindings* channels = nullptr;
    Matrix4x4f identity;
    identity.SetIdentity();
    for (const RenderPassRecord& record : passes)
    {
        const RenderObjectData& object = objects[uint32_t(record.objectIndex)];
        const RenderLoopObjectData& entry = perObject[uint32_t(record.objectIndex)];
        // Custom renderables get their turn at this queue before the object's own state is
        // compared and set.
        custom.Reach(object.queue, batch);
        BaseRenderer* renderer = object.node->renderer;
        const int passIndex = int(record.packed & 0xff);
        VertexLitDrawState state;
        state.Set(object, entry, passIndex);
        state.lights = entry.lightsOffset >= 0 ? lightLists.Data() + entry.lightsOffset : nullptr;

        // An object with two or more usable passes and no static batch starts a new batch even
        // when its state equals the previous one.
        const bool take = (object.staticBatchIndex == 0 && (record.packed & kVertexPassManyBit) != 0) ||
                          !state.Equals(previous);
        if (take)
        {
            // Draws still pending were added under the old state, so they must go out before
            // lights, lightmaps or pass change.
            batch.Flush();
            previous = state;
        }
        device.SetWorldMatrix(identity.GetPtr());
        SetupRenderObjectBuiltins(device, settings, object, entry);
        if (take)
        {
            SetupLightmaps(lightmaps, object.lightmapIndex, state.lightmapST, true);
            if (state.lights != nullptr)
                SetupVertexLitLights(int(uintptr_t(state.lights[0])), state.lights + 1);
            else
                device.DisableLights(0);
            // The channels stay in use for the following passes that share this state. If the pass
            // yields none, those are skipped as well.
            channels = object.material->SetPassWithShader(passIndex, object.shader, entry.subShaderIndex);
        }
        if (channels != nullptr && DrawsObjectPass(object))
        {
            const TransformInfo& info = object.node->transformInfo;
            TraceDraw(*loop.camera, object);
            batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
        }
    }

    // The last batch still needs this list's view, so it is flushed before the saved view is
    // restored.
    batch.Flush();
    EndRenderLoopList(savedView);
    custom.Finish();
}
