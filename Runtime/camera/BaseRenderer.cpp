/*
 * Keeps the per-renderer state that culling and drawing read, and refreshes the derived parts on
 * demand. Dirty flags put off the transform and bounds work until the world box is asked for,
 * while the property block's hash is taken again each time its floats are set.
 */
#include "Runtime/camera/BaseRenderer.h"

#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"

BaseRenderer::BaseRenderer(int rendererType)
    : m_LightmapTilingOffset{1.0F, 1.0F, 0.0F, 0.0F}, m_RendererType(uint8_t(rendererType)),
      m_LightmapIndex(255), m_CastShadows(1), m_ReceiveShadows(1), m_VisibleInScene(0), m_TransformDirty(1),
      m_BoundsDirty(1), m_NeedsForwardLighting(0), m_PropertyBlockFloats(nullptr),
      m_PropertyBlockFloatCount(0), m_PropertyBlockHash(0), m_SortingValue(0), m_SceneHandle(-1),
      m_LODGroup(nullptr)
{
    m_TransformInfo.worldMatrix.SetIdentity();
}

BaseRenderer::~BaseRenderer()
{
    // The group's cache must never reach a renderer that is gone.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    // One refresh serves both flags, and both start set, so the first call computes the box.
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = m_BoundsDirty = 0;
    }
    out = m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = 255;
        return;
    }
    if (index > 255)
    {
        m_LightmapIndex = 255;
        VELTO_LOG_ERROR("Lightmap index must be less than 256");
        return;
    }
    m_LightmapIndex = uint8_t(index);
}

void BaseRenderer::SetPropertyBlockFloats(const float* values, int count)
{
    // The floats are not copied: if they change in place, UpdatePropertyBlockHash has to be called
    // again or the hash goes stale.
    m_PropertyBlockFloats = count > 0 ? values : nullptr;
    m_PropertyBlockFloatCount = count > 0 ? count : 0;
    UpdatePropertyBlockHash();
}

uint32_t BaseRenderer::UpdatePropertyBlockHash()
{
    m_PropertyBlockHash =
        m_PropertyBlockFloats != nullptr
            ? MurmurHash2A(m_PropertyBlockFloats, size_t(m_PropertyBlockFloatCount) * 4u, 0x9747b28c)
            : 0;
    return m_PropertyBlockHash;
}
