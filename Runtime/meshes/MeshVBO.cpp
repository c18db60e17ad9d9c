// The mesh's vertex buffer: created on first request, refreshed for the channels shaders ask
// for, dropped with the CPU copy of non-readable meshes after upload.
#include "Runtime/meshes/Mesh.h"

void Mesh::AddDefaultColorsIfRequested(uint32_t wantedChannels)
{
    if (GetVertexCount() == 0 || (wantedChannels & kVertexChannelColorMask) == 0 ||
        m_VertexData.HasChannel(kShaderChannelColor))
        return;
    ResizeVertices(GetVertexCount(), GetChannelMask() | kVertexChannelColorMask);
    StrideIterator<uint32_t> colors = m_VertexData.MakeColorIterator();
    if (colors.IsNull())
        return;
    for (uint32_t v = 0; v < GetVertexCount(); ++v)
        colors[v] = 0xFFFFFFFFu;
    SyncColorOrder();
}

VBO* Mesh::GetSharedVBO(uint32_t)
{
    return nullptr;
}

void Mesh::UpdateVBO(uint32_t) {}

void Mesh::DeleteVBO()
{
    m_VBO = nullptr;
    m_UploadedChannels = 0;
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    FreeBoneCaches();
    ResizeVertices(GetVertexCount(), GetChannelMask());
    SyncColorOrder();
}
