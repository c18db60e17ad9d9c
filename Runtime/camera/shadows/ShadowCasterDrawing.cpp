/*
 * Draws shadow casters in two walks over one array of keys. The first walk turns the parts of the
 * selected casters into keys; the second goes through the sorted keys and feeds a batch renderer.
 * A key holds indices back into the caster and part arrays, so both must stay unchanged until the
 * call returns. Transforms are refreshed before either walk reads them. The trace function is the
 * only state kept between calls.
 */
#include "Runtime/camera/shadows/ShadowCasterDrawing.h"

#include <algorithm>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/shaders/Material.h"

namespace
{
struct alignas(16) CasterKey
{
    uint32_t depthTypeMesh; // bits 0-13 depth, 14-15 transform type, 16-31 batching key
    uint32_t materialKey;
    uint32_t casterIndex;
    uint32_t partIndex;

    // The material fills the high half, so it outranks mesh, transform type and depth, in that
    // order; depth only orders draws that agree on the rest.
    uint64_t SortValue() const { return (uint64_t(materialKey) << 32) | depthTypeMesh; }
};
static_assert(sizeof(CasterKey) == 16, "caster keys are 16 bytes");

enum
{
    // Lists of 125 parts or more go to the heap, so at most 124 of the stack keys are used.
    kStackKeyLimit = 125,
};

ShadowCasterBatchFunction s_BatchTrace = nullptr;

void FlushBatch(BatchRenderer& batch)
{
    // The count has to be read before Flush, and an empty batch is not reported.
    if (s_BatchTrace != nullptr && batch.GetCount() > 0)
        s_BatchTrace(batch.GetCount());
    batch.Flush();
}

void RefreshTransform(BaseRenderer& renderer)
{
    if (renderer.IsTransformDirty())
    {
        renderer.UpdateTransformInfo();
        renderer.ClearDirtyFlags();
    }
}
} // namespace

void SetShadowCasterBatchFunction(ShadowCasterBatchFunction function)
{
    s_BatchTrace = function;
}

uint32_t ShadowCasterDepthBits(const Matrix4x4f& lightWorldToClip, const Vector3f& center)
{
    const float* m = lightWorldToClip.GetPtr();
    const float z = m[2] * center.x + m[6] * center.y + m[10] * center.z + m[14];
    const float w = m[3] * center.x + m[7] * center.y + m[11] * center.z + m[15];
    float depth = w != 0.0F ? z / w : 0.0F;
    // The negated test also catches NaN, which a plain depth <= 0 check would let through to the
    // integer conversion.
    if (!(depth > 0.0F))
        depth = 0.0F;
    if (depth > 1.0F)
        return 16383u;
    // A depth of 0.5 gives 8191.5, cut to 8191; exactly 1 gives 16383, the largest 14-bit value.
    return uint32_t(depth * 16383.0F) & 0x3fffu;
}

void RenderShadowCasters(int maskBit, const ShadowCasters& casters, const ShadowCasterParts& parts,
                         const Matrix4x4f& lightWorldToClip)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    device.SetObjectScale(1.0F);

    CasterKey stackKeys[kStackKeyLimit];
    DynamicArray<CasterKey> heapKeys(kMemTempAlloc);
    CasterKey* keys = stackKeys;
    // Sized by all parts, since the number selected is known only after the walk. Casters must not
    // share parts, or count could outgrow the array.
    if (parts.Size() >= uint32_t(kStackKeyLimit))
    {
        heapKeys.ResizeFill(parts.Size(), CasterKey());
        keys = heapKeys.Data();
    }
    const uint32_t bit = 1u << maskBit;
    int count = 0;
    for (uint32_t c = 0; c < casters.Size(); ++c)
    {
        const ShadowCaster& caster = casters[c];
        if ((caster.cascadeMask & bit) == 0)
            continue;
        BaseRenderer* renderer = caster.node->renderer;
        for (int p = caster.firstPart; p < caster.endPart; ++p)
        {
            RefreshTransform(*renderer);
            const uint32_t depth = ShadowCasterDepthBits(lightWorldToClip, caster.bounds->m_Center);
            Velto::Material* material = parts[uint32_t(p)].material;
            if (material->GetPropertySheet() == nullptr)
                material->BuildPropertySheet();
            CasterKey& key = keys[count++];
            // Mesh 5 with transform type 1 and depth 100 packs to 327680 + 16384 + 100 = 344164.
            key.depthTypeMesh = depth | (uint32_t(renderer->GetTransformInfo().transformType & 3) << 14) |
                                (uint32_t(renderer->GetMeshID()) << 16);
            key.materialKey = material->GetShadowCasterHash();
            key.casterIndex = c;
            key.partIndex = uint32_t(p);
        }
    }
    if (count > 0)
    {
        std::sort(keys, keys + count,
                  [](const CasterKey& a, const CasterKey& b) { return a.SortValue() < b.SortValue(); });
        device.GetFrameStats().counters.renderLoopCounter1 += count;

        BatchRenderer batch;
        const ShadowCasterPart& first = parts[keys[0].partIndex];
        const VertexChannelBindings* channels =
            first.material->SetShadowCasterPassWithShader(first.shader, first.subShaderIndex);
        uint32_t previousKey = keys[0].depthTypeMesh & ~0x3fffu;
        uint32_t previousMaterial = keys[0].materialKey;
        uint32_t previousProperties = casters[keys[0].casterIndex].node->renderer->GetPropertyBlockHash();
        for (int i = 0; i < count; ++i)
        {
            const CasterKey& key = keys[i];
            const ShadowCaster& caster = casters[key.casterIndex];
            const ShadowCasterPart& part = parts[key.partIndex];
            BaseRenderer* renderer = caster.node->renderer;
            RefreshTransform(*renderer);
            ApplyCustomProperties(*renderer, *part.material);
            const uint32_t properties = renderer->GetPropertyBlockHash();
            // Depth is masked off, or two draws of the same mesh at different depths would split
            // the batch.
            const uint32_t meshKey = key.depthTypeMesh & ~0x3fffu;
            if (meshKey != previousKey || key.materialKey != previousMaterial ||
                properties != previousProperties)
            {
                // Queued draws belong to the pass still set, so they go out before the next pass
                // replaces it.
                FlushBatch(batch);
                channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
                previousKey = meshKey;
                previousMaterial = key.materialKey;
                previousProperties = properties;
            }
            // Without channels the part is skipped, and so are the parts after it that match its
            // keys, since the pass is not set again for them.
            if (channels != nullptr)
            {
                const TransformInfo& info = renderer->GetTransformInfo();
                batch.Add(renderer, part.subsetIndex, channels, info.worldMatrix, info.transformType);
            }
        }
        FlushBatch(batch);
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
