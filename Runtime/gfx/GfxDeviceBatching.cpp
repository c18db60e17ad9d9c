#include "Runtime/gfx/GfxDevice.h"

// Static and dynamic batching and CPU skinning need the vertex buffers, the dynamic vertex
// buffer and the skinning jobs. Until those exist these entries refuse: a batch is never begun
// (callers then draw each mesh on its own) and no skin job is queued.

void GfxDevice::BeginSkinning(int) {}

bool GfxDevice::SkinMesh(const SkinMeshInfo&, VBO*)
{
    return false;
}

void GfxDevice::EndSkinning() {}

bool GfxDevice::BeginStaticBatching(const VertexChannelBindings&, int)
{
    return false;
}

int GfxDevice::StaticBatchMesh(uint32_t, uint32_t, const IndexBufferData&, uint32_t, uint32_t)
{
    return 0;
}

void GfxDevice::EndStaticBatching(VBO&, const float*, int, uint32_t) {}

bool GfxDevice::BeginDynamicBatching(const VertexChannelBindings&, uint32_t, uint32_t, uint32_t, int)
{
    return false;
}

int GfxDevice::DynamicBatchMesh(const float*, const VertexBufferData&, uint32_t, uint32_t,
                                const IndexBufferData&, uint32_t, uint32_t)
{
    return 0;
}

void GfxDevice::EndDynamicBatching(int) {}

int GfxDevice::DynamicBatchSprite(const float*, const SpriteRenderData*, int, const uint16_t*, int, uint32_t)
{
    return 0;
}
