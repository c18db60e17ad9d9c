#pragma once
// The rendering-side data every renderer shares: what culling and the render loops see of it
// (transform info, lightmap use, shadow flags, sorting value, property block hash).
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"

struct AABB
{
    Vector3f center{0.0F, 0.0F, 0.0F};
    Vector3f extent{0.0F, 0.0F, 0.0F};
};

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
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint16_t GetSortMeshID() const { return 0; }
    virtual int GetSecondarySortID() const { return 0; }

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
};
