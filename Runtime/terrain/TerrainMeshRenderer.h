#pragma once
// A terrain-owned mesh drawn through the camera's lists: the mesh is held by instance id, so a
// mesh dropped later in the frame draws nothing instead of a freed one, and the values of its
// property block go to the device as they are (they are no material properties).
#include "Runtime/camera/renderloops/IntermediateRenderer.h"

class MaterialPropertyBlock;

class TerrainMeshRenderer : public MeshIntermediateRenderer
{
public:
    TerrainMeshRenderer(int meshID, int subMesh);
    ~TerrainMeshRenderer() override;
    TerrainMeshRenderer(const TerrainMeshRenderer&) = delete;
    TerrainMeshRenderer& operator=(const TerrainMeshRenderer&) = delete;

    int GetMeshID() const override { return m_MeshID; }
    int GetSubsetIndex(int /*materialIndex*/) const override { return m_SubMesh; }
    int GetLayer() const override { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    // Shares the block (one reference); null drops it.
    void SetBlock(MaterialPropertyBlock* block);
    MaterialPropertyBlock* GetBlock() const { return m_Block; }

private:
    int m_MeshID;
    int m_SubMesh;
    int m_Layer = 0;
    MaterialPropertyBlock* m_Block = nullptr;
};
