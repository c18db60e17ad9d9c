/*
 * Turns one camera's cull results into draw lists and runs them in a fixed order: opaque queues,
 * skybox, opaque image filters, then transparent queues. CollectRenderObjects fills two lists in
 * the RenderLoop, objects[0] for queues up to kQueueOpaqueLast and objects[1] for the rest, and
 * DoRenderLoop hands them to the vertex-lit, forward or pre-pass loop. The two comparators and the
 * sort work on records that index such lists. List entries point into the cull results, which must
 * therefore stay alive while the lists are in use.
 */
#include "Runtime/camera/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/PrePassRenderLoop.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"

namespace
{
// Null until SetRenderPassTraceFunction stores a callback, so whoever fetches it must test it
// before the call.
RenderPassTraceFunction s_PassTrace = nullptr;

// An exponent of all ones marks infinity and NaN: 1.0 is 0x3f800000 and passes, infinity is
// 0x7f800000 and fails. Testing the bits does not depend on how the compiler treats NaN
// comparisons.
bool IsFiniteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7f800000u) != 0x7f800000u;
}

// The tag value of the shader for the replacement tag: its active sub-shader first, then any.
int GetShaderTagValue(Shader* shader, int tagID)
{
    // Minus one means no value, whether the shader, its parsed form or the tag is missing.
    // CollectRenderObjects drops the material slot when it gets one.
    if (shader == nullptr)
        return -1;
    shader->ParseIfNeeded();
    const ShaderLab::IntShader* runtime = shader->GetShaderLabShader();
    if (runtime == nullptr)
        return -1;
    const int value = runtime->GetTag(tagID, true);
    return value != -1 ? value : runtime->GetTag(tagID, false);
}

// Takes one signed 16-bit half of the packed sorting value. For 0x0002ffff the low half, compared
// first as the layer, is -1, and the high half, compared next as the order, is 2.
int16_t SortHalf(int32_t sortingValue, bool high)
{
    return int16_t(uint16_t(high ? uint32_t(sortingValue) >> 16 : uint32_t(sortingValue) & 0xffffu));
}

// The context given to the sort must be the start of the array that objectIndex counts into,
// otherwise the comparators read unrelated memory.
const RenderObjectData& ObjectOf(const RenderPassRecord& record, const void* objects)
{
    return static_cast<const RenderObjectData*>(objects)[record.objectIndex];
}

// A missing shader sorts as id 0 instead of being dereferenced.
int ShaderID(const RenderObjectData& data)
{
    return data.shader != nullptr ? data.shader->GetInstanceID() : 0;
}

int MaterialID(const RenderObjectData& data)
{
    return data.material != nullptr ? data.material->GetInstanceID() : 0;
}

// Finishes the sort. IntroSortLoop leaves runs of at most 16 records that already stand in the
// right order relative to each other, so a record moves only a short way here.
void InsertionSort(RenderPassRecord* first, RenderPassRecord* last, RenderPassLess less, const void* context)
{
    for (RenderPassRecord* i = first + 1; i < last; ++i)
    {
        RenderPassRecord value = *i;
        RenderPassRecord* j = i;
        while (j > first && less(value, *(j - 1), context))
        {
            *j = *(j - 1);
            --j;
        }
        *j = value;
    }
}

// Restores the heap below start, with the largest record on top and the children of i at 2i+1 and
// 2i+2; with count 5, node 1 has children 3 and 4. Both subtrees must already be heaps.
void SiftDown(RenderPassRecord* base, int start, int count, RenderPassLess less, const void* context)
{
    int root = start;
    for (;;)
    {
        int child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && less(base[child], base[child + 1], context))
            ++child;
        if (!less(base[root], base[child], context))
            return;
        std::swap(base[root], base[child]);
        root = child;
    }
}

void HeapSort(RenderPassRecord* first, RenderPassRecord* last, RenderPassLess less, const void* context)
{
    const int count = int(last - first);
    // Starts at the last node that has a child and works upwards, so the subtrees are heaps by the
    // time their parent is sifted.
    for (int i = count / 2 - 1; i >= 0; --i)
        SiftDown(first, i, count, less, context);
    // Each swap parks the largest remaining record at the end and shrinks the heap by one.
    for (int end = count - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, less, context);
    }
}

// Partitions until a range holds 16 records or fewer and leaves those for InsertionSort. The depth
// limits unlucky partitions: once it is used up, the rest goes to HeapSort, which keeps the worst
// case at n log n.
void IntroSortLoop(RenderPassRecord* first, RenderPassRecord* last, int depth, RenderPassLess less,
                   const void* context)
{
    while (last - first > 16)
    {
        if (depth == 0)
        {
            HeapSort(first, last, less, context);
            return;
        }
        --depth;
        // Median of three as pivot, moved to the front.
        RenderPassRecord* mid = first + (last - first) / 2;
        // Puts the second, middle and last records in order, which leaves the median in the
        // middle. With 9, 4 and 7 the swaps give 4, 7 and 9, and 7 becomes the pivot.
        RenderPassRecord* a = first + 1;
        RenderPassRecord* c = last - 1;
        if (less(*mid, *a, context))
            std::swap(*mid, *a);
        if (less(*c, *mid, context))
            std::swap(*c, *mid);
        if (less(*mid, *a, context))
            std::swap(*mid, *a);
        std::swap(*first, *mid);
        const RenderPassRecord pivot = *first;
        RenderPassRecord* left = first + 1;
        RenderPassRecord* right = last;
        for (;;)
        {
            // Neither scan needs a bounds test: the record at c is not less than the pivot and
            // stops left, the one at a is not greater and stops right. This holds only while less
            // is a strict ordering.
            while (less(*left, pivot, context))
                ++left;
            --right;
            while (less(pivot, *right, context))
                --right;
            if (!(left < right))
                break;
            std::swap(*left, *right);
            ++left;
        }
        // Only the right part recurses; the left part continues in this loop with the same
        // remaining depth.
        IntroSortLoop(left, last, depth, less, context);
        last = left;
    }
}
} // namespace

RenderLoop::RenderLoop()
{
    for (DynamicArray<RenderObjectData>& list : objects)
        list = DynamicArray<RenderObjectData>(kMemDynamicArray);
    worldToCamera.SetIdentity();
}

// The caller owns the result and ends it with DeleteRenderLoop. The camera is only borrowed and
// must outlive the loop's use.
RenderLoop* CreateRenderLoop(Camera& camera)
{
    RenderLoop* loop = new RenderLoop();
    loop->camera = &camera;
    return loop;
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}

void AddRenderLoopTempBuffer(RenderLoop& loop, RenderTexture* texture)
{
    if (loop.tempBufferCount < kRenderLoopMaxTempBuffers)
        loop.tempBuffers[loop.tempBufferCount++] = texture;
}

void CleanUpAfterRenderLoop(RenderLoop& loop)
{
    for (int i = 0; i < loop.tempBufferCount; ++i)
        GetTempBufferPool().ReleaseTempBuffer(loop.tempBuffers[i]);
    // Clearing the count keeps a second call from releasing the same buffers again.
    loop.tempBufferCount = 0;
    ShaderLab::ReleaseGrabTextures();
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.imageFilters;
}

// DoRenderLoop calls this with afterOpaque set, between the skybox and the transparent queues, so
// those filters see no transparent objects.
void RenderLoopImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaque)
{
    Camera& camera = *loop.camera;
    ImageFilters& filters = loop.imageFilters;
    const bool needsIntermediate = camera.CalculateNeedsIntermediate();
    const bool straight = filters.HasFilters() && camera.RendersStraightToBackBuffer(needsIntermediate);
    if (straight)
    {
        // Filters on a camera that drew straight into the back buffer read a copy of it.
        RenderTexture* source =
            afterOpaque ? filters.GetTargetTexture() : filters.GetSourceTexture(needsIntermediate, true);
        if (source != nullptr)
        {
            const RectInt rect = RoundRectToPixels(camera.GetPixelRect());
            // The copy is limited to the smaller of the camera's rectangle and the texture, so it
            // cannot run past the texture's edge.
            source->GrabPixels(rect.x, rect.y, std::min(rect.width, source->GetWidth()),
                               std::min(rect.height, source->GetHeight()));
            source->FixTexelSizeSign(false);
        }
    }
    filters.DoRender(targetTexture, needsIntermediate, afterOpaque, straight, camera.GetUsingHDR());
    if (!straight && afterOpaque)
    {
        // The transparent objects go on into what the opaque filters wrote, over the first
        // texture's depth.
        RenderTexture* current = filters.GetSourceTexture(needsIntermediate, false);
        if (current != nullptr)
            camera.SetCurrentRenderTarget(current);
        // The camera is told its new target in any case, but the surfaces are bound only when that
        // texture is not active yet.
        if (current != nullptr && current != RenderTexture::GetActive())
        {
            RenderSurfaceHandle color = current->GetColorSurfaceHandle();
            RenderTexture* depthOwner =
                filters.GetTargetTexture() != nullptr ? filters.GetTargetTexture() : current;
            RenderTexture::SetActiveSurfaces(1, &color, depthOwner->GetDepthSurfaceHandle(), current, 0, -1,
                                             0);
        }
    }
}

// Allows about twice log2 of the count in partition levels: 100 records halve six times, one is
// taken off, and the limit becomes 10. Equal records may change places, which is why the
// comparators end on objectIndex.
void IntroSortPasses(RenderPassRecord* records, int count, RenderPassLess less, const void* context)
{
    if (count < 2)
        return;
    int depth = 0;
    for (int n = count; n > 1; n >>= 1)
        ++depth;
    --depth;
    IntroSortLoop(records, records + count, 2 * depth, less, context);
    InsertionSort(records, records + count, less, context);
}

// Opaque order. After layer, order and queue, records that share lightmap, batch, shader and
// material are kept together to save state changes, and distance decides only among those left
// equal. Larger distance values go first, which means nearer objects.
bool OpaquePassLess(const RenderPassRecord& ra, const RenderPassRecord& rb, const void* objects)
{
    const RenderObjectData& a = ObjectOf(ra, objects);
    const RenderObjectData& b = ObjectOf(rb, objects);
    const int16_t layerA = SortHalf(a.sortingValue, false), layerB = SortHalf(b.sortingValue, false);
    if (layerA != layerB)
        return layerA < layerB;
    const int16_t orderA = SortHalf(a.sortingValue, true), orderB = SortHalf(b.sortingValue, true);
    if (orderA != orderB)
        return orderA < orderB;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // Records with bit 24 set go ahead of the others within the same queue.
    const bool firstA = (ra.packed & (1u << 24)) != 0, firstB = (rb.packed & (1u << 24)) != 0;
    if (firstA != firstB)
        return firstA;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // Both batch indices are equal at this point, so testing one is enough. The material slot
    // counts only for index 0.
    if (a.staticBatchIndex == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (ShaderID(a) != ShaderID(b))
        return ShaderID(a) < ShaderID(b);
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    if ((ra.packed & 0xffu) != (rb.packed & 0xffu))
        return (ra.packed & 0xffu) < (rb.packed & 0xffu);
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (a.secondarySortId != b.secondarySortId)
        return a.secondarySortId > b.secondarySortId;
    return ra.objectIndex < rb.objectIndex;
}

// Transparent order. Distance comes right after the queue and ahead of the state keys, because
// blending needs the farther object drawn first. With zero offsets, objects 2 and 5 units away
// carry -4 and -25, so the second is drawn first here and would be last among equals in
// OpaquePassLess.
bool TransparentPassLess(const RenderPassRecord& ra, const RenderPassRecord& rb, const void* objects)
{
    const RenderObjectData& a = ObjectOf(ra, objects);
    const RenderObjectData& b = ObjectOf(rb, objects);
    const int16_t layerA = SortHalf(a.sortingValue, false), layerB = SortHalf(b.sortingValue, false);
    if (layerA != layerB)
        return layerA < layerB;
    const int16_t orderA = SortHalf(a.sortingValue, true), orderB = SortHalf(b.sortingValue, true);
    if (orderA != orderB)
        return orderA < orderB;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.secondarySortId != b.secondarySortId)
        return a.secondarySortId < b.secondarySortId;
    const bool firstA = (ra.packed & (1u << 24)) != 0, firstB = (rb.packed & (1u << 24)) != 0;
    if (firstA != firstB)
        return firstA;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    if (a.staticBatchIndex == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (ShaderID(a) != ShaderID(b))
        return ShaderID(a) < ShaderID(b);
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    if ((ra.packed & 0xffu) != (rb.packed & 0xffu))
        return (ra.packed & 0xffu) < (rb.packed & 0xffu);
    return ra.objectIndex < rb.objectIndex;
}

void SetRenderPassTraceFunction(RenderPassTraceFunction function)
{
    s_PassTrace = function;
}

RenderPassTraceFunction GetRenderPassTraceFunction()
{
    return s_PassTrace;
}

// Makes one entry per visible renderer and material slot, unsorted. Under a tagged replacement
// shader, a slot is left out when its own shader has no value for the tag or no replacement
// sub-shader carries that value.
void CollectRenderObjects(RenderLoop& loop, const CullResults& results)
{
    Camera& camera = *loop.camera;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    RenderTexture* current = camera.GetCurrentRenderTarget();
    // An intermediate target is drawn over its whole area; the camera's own target or the screen
    // uses the camera's pixel rectangle.
    if (current != nullptr && current != camera.GetTargetTexture())
        loop.renderRect = Rectf(0.0F, 0.0F, float(current->GetWidth()), float(current->GetHeight()));
    else
        loop.renderRect = camera.GetPixelRect();
    loop.cameraPosition = camera.GetPosition();
    const int sortMode = camera.GetTransparencySortMode();
    // Mode 2 forces sorting by view depth, and mode 0 picks it for orthographic cameras only. The
    // other cases sort by squared distance from the camera.
    loop.sortByViewDepth = sortMode == 2 || (sortMode == 0 && camera.GetOrthographic());
    Shader* replacement = PPtr<Shader>::FromInstanceID(results.replacementShader);
    loop.hasReplacementShader = replacement != nullptr;
    for (DynamicArray<RenderObjectData>& list : loop.objects)
        list.Clear();

    // The tag id normally comes with the cull results; a 0 there is looked up from the camera's
    // tag name instead.
    int tagID = results.replacementTag;
    if (replacement != nullptr && results.replacementHasTag && tagID == 0 &&
        !camera.GetReplacementTag().empty())
        tagID = GetShaderTagID(camera.GetReplacementTag());
    const bool tagged = replacement != nullptr && results.replacementHasTag;
    const float* m = loop.worldToCamera.GetPtr();
    for (const VisibleNode& node : results.visibleNodes)
    {
        // A scale of infinity or NaN would spoil later calculations, so such a node is dropped
        // along with nodes that have no renderer.
        if (!IsFiniteFloat(node.transformInfo.invScale) || node.renderer == nullptr)
            continue;
        const BaseRenderer& renderer = *node.renderer;
        const Vector3f& c = node.transformInfo.worldAABB.m_Center;
        // This is the view-space z of the bounds centre. With an identity matrix and a centre at
        // (0, 0, -5) it is -5, which gives a viewDepth of 5.
        const float viewZ = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
        const Vector3f d = c - loop.cameraPosition;
        // Both forms grow towards the camera for objects in front of it, so one pair of
        // comparators serves either mode.
        const float sortDistance = loop.sortByViewDepth ? viewZ : -(d.x * d.x + d.y * d.y + d.z * d.z);
        const float fudge = renderer.GetSortDepthOffset();
        const int count = renderer.GetMaterialCount();
        for (int slot = 0; slot < count; ++slot)
        {
            Velto::Material* material = renderer.GetMaterial(slot);
            if (material == nullptr)
                material = Velto::Material::GetDefaultMaterial();
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            int subShader = -1;
            if (tagged)
            {
                const int value = GetShaderTagValue(shader, tagID);
                if (value < 0)
                    continue;
                subShader = replacement->FindSubShaderWithTag(tagID, value);
                if (subShader < 0)
                    continue;
            }
            else if (replacement != nullptr)
            {
                subShader = 0;
            }
            // A custom queue of 0 or more on the material wins even under a replacement shader;
            // only a negative one falls back to the queue of the sub-shader or the material.
            int queue = material->GetCustomRenderQueue();
            if (queue < 0)
            {
                if (replacement != nullptr && replacement->GetShaderLabShader() != nullptr)
                    queue = replacement->GetShaderLabShader()->GetSubShaderQueue(subShader);
                else
                    queue = material->GetRenderQueue();
            }
            RenderObjectData data;
            data.material = material;
            data.queue = int16_t(queue);
            data.subsetIndex = uint16_t(renderer.GetSubsetIndex(slot));
            data.subShaderIndex = int16_t(subShader);
            data.materialIndex = uint16_t(slot);
            // Renderers without a lightmap share the value 255, so they sort as one group.
            data.lightmapIndex = uint16_t(renderer.HasLightmapIndex() ? renderer.GetLightmapIndex() : 255);
            data.secondarySortId = uint16_t(renderer.GetSubsortKey());
            data.staticBatchIndex = renderer.GetStaticBatchIndex();
            // A positive offset makes the object sort as if farther away: -4 with an offset of 3
            // becomes -7, so it moves later in the opaque order and earlier in the transparent
            // one.
            data.distance = sortDistance - fudge;
            data.viewDepth = -viewZ;
            // Points into the cull results' node array, so that array must not be resized or freed
            // while the lists are used.
            data.node = &node;
            data.shader = replacement != nullptr ? replacement : shader;
            data.sortingValue = int32_t(renderer.GetSortingKey());
            loop.objects[queue > kQueueOpaqueLast ? 1 : 0].PushBack(data);
        }
    }
}

namespace
{
// Set only while a RenderCustom call runs; outside of one the getter returns null.
const CullResults* s_CustomRenderCullResults = nullptr;
}

const CullResults* GetCustomRenderCullResults()
{
    return s_CustomRenderCullResults;
}

// Calls the custom renderables whose queue lies in the pass's window and between from and to. With
// from 2000 and to 2100, queue 2000 counts only with inclusiveFrom, and 2100 counts either way.
// The window keeps an opaque pass from drawing transparent queues and the reverse.
void RenderCustomRenderables(RenderLoop& loop, int from, int to, bool inclusiveFrom)
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return;
    const RenderManager::CustomRenderables& renderables = manager->GetCustomRenderables();
    for (RenderManager::CustomRenderables::const_iterator it = renderables.begin(); it != renderables.end();
         ++it)
    {
        const int queue = it->first;
        if (queue < loop.customQueueStart || queue >= loop.customQueueEnd)
            continue;
        if (queue > to || (inclusiveFrom ? queue < from : queue <= from))
            continue;
        // The old value is put back afterwards, so a custom renderable that triggers another loop
        // still finds its own results when that loop returns.
        const CullResults* saved = s_CustomRenderCullResults;
        s_CustomRenderCullResults = loop.cullResults;
        it->second->RenderCustom(queue);
        s_CustomRenderCullResults = saved;
    }
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, const CullResults& results)
{
    // Valid only during this call; it is cleared at the end because the results belong to the
    // caller.
    loop.cullResults = &results;
    CollectRenderObjects(loop, results);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    GfxDevice& device = GetGfxDevice();

    const bool vertexLit = renderingPath == kRenderPathVertexLit;
    const ActiveLights* lights = &results.activeLights;
    loop.customQueueStart = 0;
    // The end is exclusive, so the opaque window includes kQueueOpaqueLast itself, and the
    // transparent window set further down starts one above it.
    loop.customQueueEnd = kQueueOpaqueLast + 1;
    PrePassOutputs prePass;
    const bool deferred = renderingPath == kRenderPathPrePass;
    if (deferred)
    {
        PrePassRenderLoop(loop, loop.objects[0], *lights, linear, prePass);
        // Objects the pre-pass loop left over are drawn forward, then added to the depth textures
        // so that these cover all opaque objects.
        if (!prePass.remainder.Empty())
        {
            ForwardRenderLoop(loop, prePass.remainder, true, true, prePass.mainShadowTexture, lights, linear,
                              false);
            CompleteDepthTextures(*loop.camera, prePass.depthTexture, prePass.depthNormalsTexture,
                                  prePass.remainder, prePass.depthOnly, true, true);
        }
    }
    else if (vertexLit)
        VertexLitRenderLoop(loop, loop.objects[0], true, lights, linear, true);
    else
        ForwardRenderLoop(loop, loop.objects[0], true, false, nullptr, lights, linear, true);

    // The skybox comes after the opaque objects. sRGB writing is switched on for it in linear
    // colour space and off again before the filters run.
    device.SetSRGBWrite(linear);
    loop.camera->RenderSkybox();
    device.SetSRGBWrite(false);

    RenderLoopImageFilters(loop, loop.camera->GetTargetTexture(), true);

    loop.customQueueStart = kQueueOpaqueLast + 1;
    loop.customQueueEnd = kQueueEnd;
    // Transparent objects have no pre-pass form, so that path draws them with the forward loop
    // too.
    if (vertexLit)
        VertexLitRenderLoop(loop, loop.objects[1], false, lights, linear, false);
    else
        ForwardRenderLoop(loop, loop.objects[1], false, false, nullptr, lights, linear, false);
    if (deferred)
        CompleteDepthTextures(*loop.camera, prePass.depthTexture, prePass.depthNormalsTexture,
                              loop.objects[1], prePass.depthOnly, false, false);

    loop.cullResults = nullptr;
}
