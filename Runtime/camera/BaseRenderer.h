#pragma once
// The rendering-side data every renderer shares: what culling and the render loops see of it
// (transform info, lightmap use, shadow flags, sorting value, property block hash).
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/PPtr.h"

class Shader;
class VertexChannelBindings;
namespace Velto
{
class Material;
}
namespace ShaderLab
{
class PropertySheet;
}

// Copied whole into each visible node.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float invScale = 1.0F;
    int transformType = 0;
};

enum RendererType
{
    kRendererMesh = 1,
    kRendererSprite = 4,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

class LODGroup;

class BaseRenderer
{
public:
    explicit BaseRenderer(int rendererType);
    virtual ~BaseRenderer();

    virtual void UpdateTransformInfo() = 0;
    virtual void BecameVisible() { m_VisibleInScene = 1; }
    virtual void BecameInvisible() { m_VisibleInScene = 0; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0F; }
    virtual int GetMaterialCount() const = 0;
    // The material of a slot; null when the slot holds none (the loops then use the default one).
    virtual PPtr<Velto::Material> GetMaterial(int /*index*/) const { return PPtr<Velto::Material>(); }
    // Draws one material slot's subset with the pass's channels, at the world matrix already set.
    virtual void Render(int /*materialIndex*/, const VertexChannelBindings& /*channels*/) {}
    // The property block's values for that sub-shader onto the sheet; nothing without a block.
    virtual void ApplyCustomProperties(ShaderLab::PropertySheet& /*sheet*/, Shader* /*shader*/,
                                       int /*subShaderIndex*/)
    {
    }
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint16_t GetSortMeshID() const { return 0; }
    virtual int GetSecondarySortID() const { return 0; }
    // Culling calls it for nodes that asked for a callback; the Renderer override sends
    // "OnWillRenderObject" to its game object.
    virtual void SendWillRenderObject() {}
    // The renderer's name in messages and its instance id (0 for renderers that are no objects).
    virtual const char* GetRendererName() const { return ""; }
    virtual int GetRendererInstanceID() const { return 0; }

    // The renderer's node in the renderer scene, -1 when it has none. The scene calls the setter
    // whenever the node moves.
    int GetSceneHandle() const { return m_SceneHandle; }
    virtual void SetSceneHandle(int handle) { m_SceneHandle = handle; }
    // The LOD group that claimed the renderer, null when none.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    // Refreshes the transform info when the transform or bounds changed since the last call.
    void GetWorldAABB(AABB& out);
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    void SetTransformDirty() { m_TransformDirty = 1; }
    void SetBoundsDirty() { m_BoundsDirty = 1; }

    // 255 (none) reads as -1. Values above 255 store none and log an error.
    int GetLightmapIndex() const { return m_LightmapIndex == 255 ? -1 : int(m_LightmapIndex); }
    void SetLightmapIndex(int index);
    bool IsLightmapped() const { return m_LightmapIndex < 254; }
    bool HasLightmapIndex() const { return m_LightmapIndex != 255; }
    const float* GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }

    int GetRendererType() const { return m_RendererType; }
    bool GetCastShadows() const { return m_CastShadows != 0; }
    bool GetReceiveShadows() const { return m_ReceiveShadows != 0; }
    bool IsVisibleInScene() const { return m_VisibleInScene != 0; }
    int GetSortingValue() const { return m_SortingValue; }
    void SetSortingValue(int value) { m_SortingValue = value; }

    // The property block's float buffer (count floats), or none. Its hash is kept with it.
    void SetPropertyBlockFloats(const float* values, int count);
    uint32_t UpdatePropertyBlockHash();
    uint32_t GetPropertyBlockHash() const { return m_PropertyBlockHash; }

protected:
    TransformInfo m_TransformInfo;

private:
    float m_LightmapTilingOffset[4];
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex;
    uint8_t m_CastShadows;
    uint8_t m_ReceiveShadows;
    uint8_t m_VisibleInScene;
    uint8_t m_TransformDirty;
    uint8_t m_BoundsDirty;
    uint8_t m_NeedsForwardLighting;
    const float* m_PropertyBlockFloats; // not owned; null without a block
    int m_PropertyBlockFloatCount;
    uint32_t m_PropertyBlockHash;
    int m_SortingValue;
    int m_SceneHandle;
    LODGroup* m_LODGroup;
};
