/*
 * Turns one camera's cull results into ordered draws. DoRenderLoop gathers the visible material
 * slots into an opaque and a transparent list, then draws the opaque objects, the skybox, the
 * opaque image filters and the transparent objects, in that order. Pass records refer to those
 * objects by index, and the comparisons and sorts here put the records in draw order. The lists
 * point into the cull results, which must therefore stay in place until the loop is done. Image
 * filters can end with the camera or renderers destroyed, so the loop's camera and lists are
 * checked again after them.
 */
#include "Runtime/camera/renderloops/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/renderloops/PrePassRenderLoop.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/sprites/SpriteRenderer.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"

namespace
{
RenderPassTraceFunction s_PassTrace = nullptr;
RenderDrawTraceFunction s_DrawTrace = nullptr;

// Infinity and NaN are the floats whose exponent bits are all ones: 1.0F is 0x3f800000 and passes,
// infinity is 0x7f800000 and fails.
bool IsFiniteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7f800000u) != 0x7f800000u;
}

// Each 16-bit half is read as signed, so 0xffff in a half means -1 and sorts before 0.
int16_t SortHalf(int32_t sortingValue, bool high)
{
    return int16_t(uint16_t(high ? uint32_t(sortingValue) >> 16 : uint32_t(sortingValue) & 0xffffu));
}

// Three-way key comparisons: negative puts a first, positive b, zero goes on to the next key.
template <class T> int CompareAscending(T a, T b)
{
    return a != b ? (a < b ? -1 : 1) : 0;
}

template <class T> int CompareDescending(T a, T b)
{
    return a != b ? (a > b ? -1 : 1) : 0;
}

// Objects without a shader share the ID 0 and so still group together.
int ShaderID(const RenderObjectData& data)
{
    return data.shader != nullptr ? data.shader->GetInstanceID() : 0;
}

int MaterialID(const RenderObjectData& data)
{
    return data.material != nullptr ? data.material->GetInstanceID() : 0;
}

// Finishes the nearly sorted output of IntroSortLoop. The strict comparison leaves equal records
// where they are, and the j > first test lets it run without a sentinel.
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

// Restores the max-heap below start, assuming both subtrees are heaps already: the larger child
// moves up until the root is not less than it.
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
    // Starts at the last record that has a child: with 10 records that is index 4, whose child is
    // index 9.
    for (int i = count / 2 - 1; i >= 0; --i)
        SiftDown(first, i, count, less, context);
    // The root is the greatest record left, so it goes to the end of the shrinking heap and the
    // range fills in ascending order from the back.
    for (int end = count - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, less, context);
    }
}

// Quicksort that leaves runs of up to 16 records unsorted for the closing insertion sort. It
// recurses into the right part and loops on the left one; depth limits the partitions along each
// such chain.
void IntroSortLoop(RenderPassRecord* first, RenderPassRecord* last, int depth, RenderPassLess less,
                   const void* context)
{
    while (last - first > 16)
    {
        // Too many uneven partitions: heap sort finishes this range in n log n time, where
        // quicksort could turn quadratic.
        if (depth == 0)
        {
            HeapSort(first, last, less, context);
            return;
        }
        --depth;
        // Median of three as pivot, moved to the front.
        RenderPassRecord* mid = first + (last - first) / 2;
        RenderPassRecord* a = first + 1;
        RenderPassRecord* c = last - 1;
        // These three exchanges order *a, *mid and *c. The record at c is then not less than the
        // pivot and stops the first leftward scan's counterpart from the front, which is why
        // neither scan below tests bounds.
        if (less(*mid, *a, context))
            std::swap(*mid, *a);
        if (less(*c, *mid, context))
            std::swap(*c, *mid);
        if (less(*mid, *a, context))
            std::swap(*mid, *a);
        // The pivot waits at first, outside the scanned range, where it also stops the scan that
        // comes down from the back.
        std::swap(*first, *mid);
        const RenderPassRecord pivot = *first;
        RenderPassRecord* left = first + 1;
        RenderPassRecord* right = last;
        for (;;)
        {
            while (less(*left, pivot, context))
                ++left;
            --right;
            while (less(pivot, *right, context))
                --right;
            // Once the scans meet, nothing before left is greater than the pivot and nothing from
            // left on is less than it.
            if (!(left < right))
                break;
            // The exchanged records become the stops for the next round of scans. Records equal to
            // the pivot are exchanged too, which keeps the parts even when many are equal.
            std::swap(*left, *right);
            ++left;
        }
        IntroSortLoop(left, last, depth, less, context);
        last = left;
    }
}
} // namespace

// The view matrix is the identity until CollectRenderObjects takes the camera's.
RenderLoop::RenderLoop()
{
    for (DynamicArray<RenderObjectData>& list : objects)
        list = DynamicArray<RenderObjectData>(kMemDynamicArray);
    worldToCamera.SetIdentity();
}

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

// Called when the camera lets go of its loop. While the loop is rendering, callers further up the
// stack still use it, so it is only detached: the null camera tells RenderLoopImageFilters and
// DoRenderLoop to stop, and deletion is left to a later DeleteRenderLoop.
void ReleaseRenderLoopFromCamera(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    if (!loop->rendering)
    {
        delete loop;
        return;
    }
    loop->camera = nullptr;
    loop->imageFilters.Abandon();
}

// Compacts the list in place and keeps its order. Indices move, so pass records built from the
// list before this call no longer match it.
void DropDestroyedRenderObjects(RenderLoop& loop, int list)
{
    DynamicArray<RenderObjectData>& objects = loop.objects[list];
    uint32_t kept = 0;
    for (uint32_t i = 0; i < objects.Size(); ++i)
        if (objects[i].node != nullptr && objects[i].node->renderer != nullptr)
            objects[kept++] = objects[i];
    while (objects.Size() > kept)
        objects.PopBack();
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
    // With the count back at zero, a second call gives no buffer back twice.
    loop.tempBufferCount = 0;
    ShaderLab::ReleaseGrabTextures();
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.imageFilters;
}

// Runs the filters of one stage, after the opaque objects or at the end. The loop must still have
// its camera on entry, but may have lost it on return.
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
            // The copy is cut to the source's size, since the rounded pixel rectangle can be
            // larger than the texture.
            source->GrabPixels(rect.x, rect.y, std::min(rect.width, source->GetWidth()),
                               std::min(rect.height, source->GetHeight()));
            source->FixTexelSizeSign(false);
        }
    }
    filters.DoRender(targetTexture, needsIntermediate, afterOpaque, straight, camera.GetUsingHDR());
    // The filters may have released the camera, which leaves the local reference dangling. The
    // test therefore reads the loop's pointer, and nothing after it may use the camera when that
    // is null.
    if (loop.camera == nullptr)
        return;
    if (!straight && afterOpaque)
    {
        // The transparent objects go on into what the opaque filters wrote, over the first
        // texture's depth.
        RenderTexture* current = filters.GetSourceTexture(needsIntermediate, false);
        if (current != nullptr)
            camera.SetCurrentRenderTarget(current);
        // Binding is skipped when the texture is active already.
        if (current != nullptr && current != RenderTexture::GetActive())
        {
            RenderSurfaceHandle color = current->GetColorSurfaceHandle();
            // The filters' target texture supplies the depth where there is one, so transparent
            // objects are still hidden by the opaque ones; otherwise the current texture uses its
            // own.
            RenderTexture* depthOwner =
                filters.GetTargetTexture() != nullptr ? filters.GetTargetTexture() : current;
            RenderTexture::SetActiveSurfaces(1, &color, depthOwner->GetDepthSurfaceHandle(), current, 0, -1,
                                             0);
        }
    }
}

void IntroSortPasses(RenderPassRecord* records, int count, RenderPassLess less, const void* context)
{
    if (count < 2)
        return;
    // Counts halvings to get the whole part of log2(count), less one, and allows twice that many
    // partitions: for 20 records the loop counts 4, depth becomes 3 and the limit is 6.
    int depth = 0;
    for (int n = count; n > 1; n >>= 1)
        ++depth;
    --depth;
    IntroSortLoop(records, records + count, 2 * depth, less, context);
    InsertionSort(records, records + count, less, context);
}

// The low half decides before the high half, so the packed values can't be compared as plain
// integers: 0x00050001 comes before 0x00010002, because 1 is less than 2 in the low halves.
int CompareSortingValues(int32_t a, int32_t b)
{
    if (const int layer = CompareAscending(SortHalf(a, false), SortHalf(b, false)))
        return layer;
    return CompareAscending(SortHalf(a, true), SortHalf(b, true));
}

namespace
{
// The keys that keep passes of one state together: an object's first usable pass first, then
// lightmap, static batch, material slot (unbatched only), shader, material and pass index.
int ComparePassStateKeys(const RenderPassRecord& ra, const RenderPassRecord& rb, const RenderObjectData& a,
                         const RenderObjectData& b, const RenderPassStateOrder& order)
{
    // This key precedes all other state, so among objects equal so far the first passes are drawn
    // before any later pass: objects A and B with passes 0 and 1 give A0, B0, A1, B1.
    const bool firstA = (ra.packed & order.firstPassBit) != 0, firstB = (rb.packed & order.firstPassBit) != 0;
    if (firstA != firstB)
        return firstA ? -1 : 1;
    if (const int lightmap = CompareAscending(a.lightmapIndex, b.lightmapIndex))
        return lightmap;
    if (const int batch = order.staticBatchDescending
                              ? CompareDescending(a.staticBatchIndex, b.staticBatchIndex)
                              : CompareAscending(a.staticBatchIndex, b.staticBatchIndex))
        return batch;
    // Index 0 marks an object outside any static batch. The batch keys are equal here, so testing
    // a covers b as well.
    if (a.staticBatchIndex == 0)
        if (const int slot = CompareAscending(a.materialIndex, b.materialIndex))
            return slot;
    if (order.byShader)
        if (const int shader = CompareAscending(ShaderID(a), ShaderID(b)))
            return shader;
    if (const int material = CompareAscending(MaterialID(a), MaterialID(b)))
        return material;
    // The low 8 bits hold the pass index, as AppendUsablePasses packs it.
    return CompareAscending(ra.packed & 0xffu, rb.packed & 0xffu);
}

// Bit 24 marks an object's first usable pass in the forward loop's records; static batches go in
// descending order and shaders are compared before materials.
const RenderPassStateOrder kForwardPassOrder = {1u << 24, true, true};
} // namespace

// Sorting value and queue lead in both lists. Opaque lists then put state before distance to save
// state changes; transparent lists put distance first, because blending depends on the order.
bool RenderPassLessInOrder(const RenderPassRecord& ra, const RenderPassRecord& rb,
                           const RenderObjectData* objects, bool isOpaque, const RenderPassStateOrder& order)
{
    const RenderObjectData& a = objects[ra.objectIndex];
    const RenderObjectData& b = objects[rb.objectIndex];
    int result = CompareSortingValues(a.sortingValue, b.sortingValue);
    if (result == 0)
        result = CompareAscending(a.queue, b.queue);
    if (isOpaque)
    {
        if (result == 0)
            result = ComparePassStateKeys(ra, rb, a, b, order);
        // Distances are stored so that greater means nearer. Objects 2 and 5 units away hold -4
        // and -25 when sorted by squared distance: this descending order draws the nearer first,
        // the ascending one for transparent lists draws the farther first.
        if (result == 0)
            result = CompareDescending(a.distance, b.distance);
        if (result == 0)
            result = CompareDescending(a.secondarySortId, b.secondarySortId);
    }
    else
    {
        if (result == 0)
            result = CompareAscending(a.distance, b.distance);
        if (result == 0)
            result = CompareAscending(a.secondarySortId, b.secondarySortId);
        if (result == 0)
            result = ComparePassStateKeys(ra, rb, a, b, order);
    }
    // The object index settles full ties, so the result doesn't depend on which sorting algorithm
    // ran.
    return result != 0 ? result < 0 : ra.objectIndex < rb.objectIndex;
}

bool OpaquePassLess(const RenderPassRecord& a, const RenderPassRecord& b, const void* objects)
{
    return RenderPassLessInOrder(a, b, static_cast<const RenderObjectData*>(objects), true,
                                 kForwardPassOrder);
}

bool TransparentPassLess(const RenderPassRecord& a, const RenderPassRecord& b, const void* objects)
{
    return RenderPassLessInOrder(a, b, static_cast<const RenderObjectData*>(objects), false,
                                 kForwardPassOrder);
}

namespace
{
// A forward pass with the keys that decide most pairs: sorting value halves and queue, then for
// transparent lists the distance; the full comparison breaks their ties.
struct KeyedPass
{
    // From the top, 16 bits each: low half of the sorting value, high half, queue, and zeros.
    uint64_t key;
    // Set for transparent lists only. For opaque ones it stays 0, since their state keys must
    // decide before distance does.
    uint32_t distance;
    RenderPassRecord record;
};

uint64_t OrderedHalf(int16_t value)
{
    // Shifts the signed range to an unsigned one that keeps its order: -32768 becomes 0, -1
    // becomes 32767 and 0 becomes 32768.
    return uint64_t(uint16_t(int32_t(value) + 32768));
}

// The float's ascending order as an unsigned one; both zeros alike.
uint32_t OrderedDistance(float value)
{
    // Negative zero equals zero here and is replaced by positive zero; otherwise the two would get
    // different bit patterns, while the full comparison calls them equal.
    if (value == 0.0F)
        value = 0.0F;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Negative floats grow in bits as they fall in value, so they are inverted; the others get the
    // top bit and land above them. -2 gives 0x3fffffff, -1 gives 0x407fffff and 1 gives
    // 0xbf800000.
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}
} // namespace

// Sorts by precomputed integer keys, which avoids fetching two objects for most comparisons. The
// result must match what less alone gives, so a change to the leading keys of
// RenderPassLessInOrder has to be made in the keys here too.
void SortPasses(RenderPassRecord* records, int count, RenderPassLess less, const RenderObjectData* objects)
{
    const bool opaque = less == &OpaquePassLess;
    // The keys mirror only the two forward comparisons; any other order goes through the introsort
    // with less alone.
    if (count < 2 || (!opaque && less != &TransparentPassLess))
    {
        IntroSortPasses(records, count, less, objects);
        return;
    }
    DynamicArray<KeyedPass> keyed(kMemTempAlloc);
    keyed.Reserve(uint32_t(count));
    for (int i = 0; i < count; ++i)
    {
        const RenderObjectData& object = objects[records[i].objectIndex];
        // A distance that is not a number orders against none: the introsort's own order stays.
        if (object.distance != object.distance)
        {
            // std::sort requires a consistent strict order, which NaN breaks. The records are
            // still untouched at this point, as only copies were made.
            IntroSortPasses(records, count, less, objects);
            return;
        }
        // Sorting value 0 and queue 2000 give the key 0x8000800087d00000: each half becomes 0x8000
        // and the queue 2000 + 32768 = 0x87d0.
        keyed.PushBack(KeyedPass{OrderedHalf(SortHalf(object.sortingValue, false)) << 48 |
                                     OrderedHalf(SortHalf(object.sortingValue, true)) << 32 |
                                     OrderedHalf(object.queue) << 16,
                                 opaque ? 0u : OrderedDistance(object.distance), records[i]});
    }
    std::sort(keyed.begin(), keyed.end(),
              [less, objects](const KeyedPass& a, const KeyedPass& b)
              {
                  if (a.key != b.key)
                      return a.key < b.key;
                  if (a.distance != b.distance)
                      return a.distance < b.distance;
                  // Reached when the keys tie: opaque pairs go on to their state keys, transparent
                  // ones to the secondary sort ID.
                  return less(a.record, b.record, objects);
              });
    for (int i = 0; i < count; ++i)
        records[i] = keyed[uint32_t(i)].record;
}

void SetRenderPassTraceFunction(RenderPassTraceFunction function)
{
    s_PassTrace = function;
}

RenderPassTraceFunction GetRenderPassTraceFunction()
{
    return s_PassTrace;
}

void SetRenderDrawTraceFunction(RenderDrawTraceFunction function)
{
    s_DrawTrace = function;
}

RenderDrawTraceFunction GetRenderDrawTraceFunction()
{
    return s_DrawTrace;
}

// Only sprites can answer false. The type test must come first, as it is what makes the cast to
// SpriteRenderer valid.
bool DrawsObjectPass(const RenderObjectData& object)
{
    const BaseRenderer* renderer = object.node->renderer;
    if (renderer->GetRendererType() != kRendererSprite)
        return true;
    const Renderer* component = renderer->GetRendererComponent();
    return component == nullptr ||
           !static_cast<const SpriteRenderer*>(component)->DrawsNothingThrough(object.shader);
}

// Rebuilds both object lists from the visible nodes, one entry for each material slot that can be
// drawn, and takes the camera's view, position and sort mode for this render.
void CollectRenderObjects(RenderLoop& loop, const CullResults& results)
{
    Camera& camera = *loop.camera;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    RenderTexture* current = camera.GetCurrentRenderTarget();
    // An intermediate target is drawn over its whole area from the origin; the camera's pixel
    // rectangle applies only to its own target.
    if (current != nullptr && current != camera.GetTargetTexture())
        loop.renderRect = Rectf(0.0F, 0.0F, float(current->GetWidth()), float(current->GetHeight()));
    else
        loop.renderRect = camera.GetPixelRect();
    loop.cameraPosition = camera.GetPosition();
    const int sortMode = camera.GetTransparencySortMode();
    // Mode 2 sorts by view depth, mode 0 does so for orthographic cameras only, and the remaining
    // cases use the distance to the camera position.
    loop.sortByViewDepth = sortMode == 2 || (sortMode == 0 && camera.GetOrthographic());
    Shader* replacement = PPtr<Shader>::FromInstanceID(results.replacementShader);
    loop.hasReplacementShader = replacement != nullptr;
    for (DynamicArray<RenderObjectData>& list : loop.objects)
        list.Clear();

    int tagID = results.replacementTag;
    // A tag that the cull results left at 0 is looked up by the camera's tag name.
    if (replacement != nullptr && results.replacementHasTag && tagID == 0 &&
        !camera.GetReplacementTag().empty())
        tagID = GetShaderTagID(camera.GetReplacementTag());
    const bool tagged = replacement != nullptr && results.replacementHasTag;
    const float* m = loop.worldToCamera.GetPtr();
    for (const VisibleNode& node : results.visibleNodes)
    {
        if (!IsFiniteFloat(node.transformInfo.invScale) || node.renderer == nullptr)
            continue;
        const BaseRenderer& renderer = *node.renderer;
        const Vector3f& c = node.transformInfo.worldAABB.m_Center;
        // The third row of the column-major view matrix gives the z of the bounds' center in view
        // space.
        const float viewZ = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
        const Vector3f d = c - loop.cameraPosition;
        // The negated square orders like the negated distance and needs no square root. Both forms
        // grow toward the camera.
        const float sortDistance = loop.sortByViewDepth ? viewZ : -(d.x * d.x + d.y * d.y + d.z * d.z);
        const float fudge = renderer.GetSortDepthOffset();
        const int count = renderer.GetMaterialCount();
        for (int slot = 0; slot < count; ++slot)
        {
            Velto::Material* material = renderer.GetMaterial(slot);
            // An empty slot is drawn with the default material and is skipped only when there is
            // none.
            if (material == nullptr)
                material = Velto::Material::GetDefaultMaterial();
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            int subShader = -1;
            if (tagged)
            {
                // With a replacement tag, the slot is drawn only if its own shader has a value for
                // the tag and the replacement has a sub-shader with that same value.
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
            // A custom queue on the material wins even over the replacement shader's; a negative
            // one means none is set.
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
            // 255 is stored for renderers without a lightmap index.
            data.lightmapIndex = uint16_t(renderer.HasLightmapIndex() ? renderer.GetLightmapIndex() : 255);
            data.secondarySortId = uint16_t(renderer.GetSubsortKey());
            data.staticBatchIndex = renderer.GetStaticBatchIndex();
            // A positive offset makes the object count as farther away: later among opaque
            // objects, earlier among transparent ones. At squared distance 9 an offset of 1 gives
            // -10.
            data.distance = sortDistance - fudge;
            data.viewDepth = -viewZ;
            // Points into the cull results' array, which must not be reallocated while the lists
            // are in use.
            data.node = &node;
            data.shader = replacement != nullptr ? replacement : shader;
            data.sortingValue = int32_t(renderer.GetSortingKey());
            loop.objects[queue > kQueueOpaqueLast ? 1 : 0].PushBack(data);
        }
    }
}

namespace
{
// Set only around each RenderCustom call, so that the callee can reach the cull results of the
// loop that is drawing it.
const CullResults* s_CustomRenderCullResults = nullptr;
}

const CullResults* GetCustomRenderCullResults()
{
    return s_CustomRenderCullResults;
}

// Draws the custom renderables with queues above from and up to to, within the loop's own range.
// Leaving from out lets successive steps join without drawing a queue twice: after a step to 2000,
// a step from 2000 to 2100 starts at 2001. inclusiveFrom takes in the first queue.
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
        // Saved and put back rather than cleared, so a render nested inside RenderCustom leaves
        // the outer loop's results in place.
        const CullResults* saved = s_CustomRenderCullResults;
        s_CustomRenderCullResults = loop.cullResults;
        it->second->RenderCustom(queue);
        s_CustomRenderCullResults = saved;
    }
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results)
{
    loop.cullResults = &results;
    CollectRenderObjects(loop, results);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    GfxDevice& device = GetGfxDevice();

    const bool vertexLit = renderingPath == kRenderPathVertexLit;
    // Points at the member itself, so the transparent loops see the lights as they stand after
    // destroyed entries are dropped.
    const ActiveLights* lights = &results.activeLights;
    // The opaque half covers queues 0 to kQueueOpaqueLast and the transparent half starts right
    // after it, so a custom renderable falls into one half only.
    loop.customQueueStart = 0;
    loop.customQueueEnd = kQueueOpaqueLast + 1;
    PrePassOutputs prePass;
    const bool deferred = renderingPath == kRenderPathPrePass;
    if (deferred)
    {
        PrePassRenderLoop(loop, loop.objects[0], *lights, linear, prePass);
        // Opaque objects that the pre-pass loop hands back are drawn forward, with its main shadow
        // texture, and then added to the depth textures it produced.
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

    // sRGB writing is on for the skybox alone, and only in linear color space; it is off again
    // before the filters run.
    device.SetSRGBWrite(linear);
    loop.camera->RenderSkybox();
    device.SetSRGBWrite(false);

    RenderLoopImageFilters(loop, loop.camera->GetTargetTexture(), true);
    // The camera went away during the filters: the transparent half is dropped, and the pointer to
    // the caller's results is cleared as on the normal way out.
    if (loop.camera == nullptr)
    {
        loop.cullResults = nullptr;
        return;
    }
    if (loop.imageFilters.HasFilters())
    {
        // The opaque filters' scripts may have destroyed renderers and lights.
        DropDestroyedCullEntries(results);
        // Only the transparent list is pruned, because the opaque one is not read again. This has
        // to happen before the loops below follow its node and renderer pointers.
        DropDestroyedRenderObjects(loop, 1);
    }

    loop.customQueueStart = kQueueOpaqueLast + 1;
    loop.customQueueEnd = kQueueEnd;
    if (vertexLit)
        VertexLitRenderLoop(loop, loop.objects[1], false, lights, linear, false);
    else
        ForwardRenderLoop(loop, loop.objects[1], false, false, nullptr, lights, linear, false);
    // Transparent objects reach the depth textures in a separate step, after they have been drawn.
    if (deferred)
        CompleteDepthTextures(*loop.camera, prePass.depthTexture, prePass.depthNormalsTexture,
                              loop.objects[1], prePass.depthOnly, false, false);

    loop.cullResults = nullptr;
}
