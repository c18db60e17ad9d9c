#pragma once
// The drawing interface of every drawable: what culling and the render loops see of a renderer
// (transform info, lightmap use, shadow flags, sorting key, property block and its hash). The
// render loops never see the component side; scene nodes hold BaseRenderer pointers.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/PPtr.h"

class LODGroup;
class Renderer;
class MaterialPropertyBlock;
class VertexChannelBindings;
namespace Velto
{
class Material;
}

// Copied whole into each visible node.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float invScale = 1.0F;
    int transformType = 0; // bits 0-1 the scale class (0 unit, 1 uniform, 2 non-uniform), bit 2 negative
};

enum RendererType
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

class BaseRenderer
{
public:
    explicit BaseRenderer(int rendererType);
    virtual ~BaseRenderer();

    // Draws one subset; the caller has applied the world matrix and transform type.
    virtual void Render(int /*subsetIndex*/, const VertexChannelBindings& /*channels*/) {}
    virtual void UpdateTransformInfo() = 0;
    virtual void BecameVisible() { m_VisibleInScene = 1; }
    virtual void BecameInvisible() { m_VisibleInScene = 0; }
    virtual int GetLayer() const = 0;
    // Subtracted from the camera distance when transparent draws are ordered.
    virtual float GetSortDepthOffset() const { return 0.0F; }
    virtual int GetMaterialCount() const = 0;
    // Not range-checked: callers check the index against GetMaterialCount.
    virtual PPtr<Velto::Material> GetMaterial(int /*index*/) const { return PPtr<Velto::Material>(); }
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    // Not 0 for draws that may be statically batched together.
    virtual int GetStaticBatchIndex() const { return 0; }
    // The small id of the drawn mesh, grouping opaque draws of one mesh.
    virtual int GetMeshID() const { return 0; }
    // The last tie-break of transparent draws.
    virtual int GetSubsortKey() const { return 0; }
    // Culling calls it for nodes that asked for a callback; the Renderer override sends
    // "OnWillRenderObject" to its game object.
    virtual void SendWillRenderObject() {}
    // The renderer's name in messages and its instance id (0 for renderers that are no objects).
    virtual const char* GetRendererName() const { return ""; }
    virtual int GetRendererInstanceID() const { return 0; }
    // The renderer component this is, null for renderers that are no components (a virtual call
    // where draw loops would otherwise cast per draw).
    virtual Renderer* GetRendererComponent() { return nullptr; }
    virtual const Renderer* GetRendererComponent() const { return nullptr; }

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
    const Matrix4x4f& GetWorldMatrix() const { return m_TransformInfo.worldMatrix; }
    void SetTransformDirty() { m_TransformDirty = 1; }
    void SetBoundsDirty() { m_BoundsDirty = 1; }
    bool IsTransformDirty() const { return m_TransformDirty != 0; }
    bool IsBoundsDirty() const { return m_BoundsDirty != 0; }
    void ClearDirtyFlags() { m_TransformDirty = m_BoundsDirty = 0; }

    // 255 (none) reads as -1. Negative values and values above 255 store none; above 255 logs.
    int GetLightmapIndex() const { return m_LightmapIndex == 255 ? -1 : int(m_LightmapIndex); }
    void SetLightmapIndex(int index);
    int GetLightmapIndexByte() const { return m_LightmapIndex; }
    bool IsLightmapped() const { return m_LightmapIndex < 254; }
    bool HasLightmapIndex() const { return m_LightmapIndex != 255; }
    // x, y scale; z, w offset.
    const float* GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffsetValues(const float values[4]);

    int GetRendererType() const { return m_RendererType; }
    bool GetCastShadows() const { return m_CastShadows != 0; }
    void SetCastShadows(bool value) { m_CastShadows = value ? 1 : 0; }
    bool GetReceiveShadows() const { return m_ReceiveShadows != 0; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value ? 1 : 0; }
    bool IsVisibleInScene() const { return m_VisibleInScene != 0; }

    // (sorting order as 16 bits) << 16 | (sorting layer index as 16 bits). Transparent draws
    // order by the low half, then the high half, both as signed 16-bit values.
    uint32_t GetSortingKey() const { return m_SortingKey; }
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }
    static uint32_t MakeSortingKey(int sortingOrder, int sortingLayerIndex)
    {
        return (uint32_t(uint16_t(sortingOrder)) << 16) | uint32_t(uint16_t(sortingLayerIndex));
    }

    // The per-renderer shader property overrides, or null (not owned here).
    const MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    void SetCustomProperties(const MaterialPropertyBlock* block) { m_CustomProperties = block; }
    // A bare float buffer (count floats) as the block, for renderers without a block object.
    void SetPropertyBlockFloats(const float* values, int count);
    // 0 without a block, else a hash of its contents; the batcher compares these only.
    uint32_t UpdatePropertyBlockHash();
    uint32_t GetPropertyBlockHash() const { return m_PropertyBlockHash; }
    // Asks for the cache lines a draw reads (the renderer's head and its draw fields), for loops
    // that visit renderers out of memory order.
    void PrefetchDrawFields() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_RendererType);
    }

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
    const MaterialPropertyBlock* m_CustomProperties;
    const float* m_PropertyBlockFloats; // not owned; null without a block
    int m_PropertyBlockFloatCount;
    uint32_t m_PropertyBlockHash;
    uint32_t m_SortingKey;
    int m_SceneHandle;
    LODGroup* m_LODGroup;
};

// Takes a renderer that goes away out of the LOD group that claimed it; the camera library,
// which owns LOD groups, installs it (null: nothing to do).
typedef void (*LODGroupDetachFunction)(LODGroup* group, BaseRenderer* renderer);
void SetLODGroupDetachFunction(LODGroupDetachFunction function);
