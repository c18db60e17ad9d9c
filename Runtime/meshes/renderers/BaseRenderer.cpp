/*
 * Holds the state that culling and the render loops read from a renderer: world bounds refreshed
 * on demand, a lightmap index packed into a byte, and a hash standing for the property overrides.
 * GetWorldAABB settles the dirty flags through the derived class's UpdateTransformInfo.
 * SetCustomProperties leaves the hash as it was, so UpdatePropertyBlockHash has to follow it;
 * SetPropertyBlockFloats refreshes the hash itself.
 */
#include "Runtime/meshes/renderers/BaseRenderer.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
LODGroupDetachFunction s_LODGroupDetach = nullptr;
const uint32_t kPropertyBlockHashSeed = 0x9747b28c;
} // namespace

void SetLODGroupDetachFunction(LODGroupDetachFunction function)
{
    s_LODGroupDetach = function;
}

// Both dirty flags start set, so the first GetWorldAABB computes the bounds instead of returning
// unset ones.
BaseRenderer::BaseRenderer(int rendererType)
    : m_LightmapTilingOffset{1.0F, 1.0F, 0.0F, 0.0F}, m_RendererType(uint8_t(rendererType)),
      m_LightmapIndex(255), m_CastShadows(1), m_ReceiveShadows(1), m_VisibleInScene(0), m_TransformDirty(1),
      m_BoundsDirty(1), m_CustomProperties(nullptr), m_PropertyBlockFloats(nullptr),
      m_PropertyBlockFloatCount(0), m_PropertyBlockHash(0), m_SortingKey(0), m_SceneHandle(-1),
      m_LODGroup(nullptr)
{
    m_TransformInfo.worldMatrix.SetIdentity();
}

BaseRenderer::~BaseRenderer()
{
    // The group's cache must never reach a renderer that is gone.
    if (m_LODGroup != nullptr && s_LODGroupDetach != nullptr)
        s_LODGroupDetach(m_LODGroup, this);
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        // Cleared after the update, so a dirty mark raised while UpdateTransformInfo runs is
        // dropped as well.
        m_TransformDirty = m_BoundsDirty = 0;
    }
    out = m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    // Every negative value means none: a byte would turn -2 into lightmap 254.
    if (index < 0)
    {
        m_LightmapIndex = 255;
        return;
    }
    // 255 itself passes this test without a message and is stored as the "none" value, so it reads
    // back as -1.
    if (index > 255)
    {
        m_LightmapIndex = 255;
        VELTO_LOG_ERROR("Lightmap index must be less than 256");
        return;
    }
    m_LightmapIndex = uint8_t(index);
}

void BaseRenderer::SetLightmapTilingOffsetValues(const float values[4])
{
    for (int i = 0; i < 4; ++i)
        m_LightmapTilingOffset[i] = values[i];
}

void BaseRenderer::SetPropertyBlockFloats(const float* values, int count)
{
    // Only the pointer is kept: the buffer must outlive its use here, and edits to it need another
    // call to renew the hash.
    m_PropertyBlockFloats = count > 0 ? values : nullptr;
    m_PropertyBlockFloatCount = count > 0 ? count : 0;
    UpdatePropertyBlockHash();
}

uint32_t BaseRenderer::UpdatePropertyBlockHash()
{
    // A block object takes precedence; the bare floats count only without one.
    if (m_CustomProperties != nullptr)
    {
        const DynamicArray<float>& values = m_CustomProperties->GetValues();
        const DynamicArray<MaterialPropertyBlock::Property>& properties = m_CustomProperties->GetProperties();
        uint32_t hash =
            MurmurHash2A(values.Data(), size_t(values.Size()) * sizeof(float), kPropertyBlockHashSeed);
        // Field by field: the record's padding bytes are not part of its value.
        for (uint32_t i = 0; i < properties.Size(); ++i)
        {
            const MaterialPropertyBlock::Property& property = properties[i];
            // Rows and columns get 8 bits each below the texture dimension: 4 rows, 3 columns and
            // dimension 2 pack to 0x20304.
            const int32_t words[5] = {property.name,
                                      int32_t(property.rows) | int32_t(property.columns) << 8 |
                                          int32_t(property.textureDimension) << 16,
                                      property.arraySize, property.offset, 0};
            // The running hash seeds the next round, so the order of properties affects the
            // result.
            hash = MurmurHash2A(words, sizeof(words), hash);
        }
        m_PropertyBlockHash = hash;
    }
    else
    {
        m_PropertyBlockHash =
            m_PropertyBlockFloats != nullptr
                ? MurmurHash2A(m_PropertyBlockFloats, size_t(m_PropertyBlockFloatCount) * 4u,
                               kPropertyBlockHashSeed)
                : 0;
    }
    return m_PropertyBlockHash;
}
