/*
 * Draws one submesh of a mesh looked up at draw time, after sending the values of a shared,
 * reference-counted property block to the device.
 */
#include "Runtime/terrain/TerrainMeshRenderer.h"

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

TerrainMeshRenderer::TerrainMeshRenderer(int meshID, int subMesh) : m_MeshID(meshID), m_SubMesh(subMesh) {}

TerrainMeshRenderer::~TerrainMeshRenderer()
{
    SetBlock(nullptr);
}

void TerrainMeshRenderer::SetBlock(MaterialPropertyBlock* block)
{
    // Adding the new reference first keeps the count above zero when the same block is set again.
    if (block != nullptr)
        block->AddRef();
    if (m_Block != nullptr)
        m_Block->Release();
    m_Block = block;
    SetCustomProperties(block);
    UpdatePropertyBlockHash();
}

void TerrainMeshRenderer::Render(int /*subsetIndex*/, const VertexChannelBindings& channels)
{
    Mesh* mesh = PPtr<Mesh>::FromInstanceID(m_MeshID);
    // The cast turns a submesh of -1 into 4294967295, which fails the range check too.
    if (mesh == nullptr || uint32_t(m_SubMesh) >= mesh->GetSubMeshCount())
        return;
    if (m_Block != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_Block);
    DrawMeshSubset(channels, *mesh, m_SubMesh);
}
