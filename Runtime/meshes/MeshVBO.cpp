// The mesh's vertex buffer: created on first request, refreshed for the channels shaders ask
// for, dropped with the CPU copy of non-readable meshes after upload.
#include <algorithm>
#include <cstring>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/meshes/Mesh.h"

// Gives the mesh a white colour channel when a shader asks for one and the mesh has none. The
// channel stays in the mesh's own vertex data afterwards. Once the CPU copy is gone there is no
// block left to extend, so nothing happens.
void Mesh::AddDefaultColorsIfRequested(uint32_t wantedChannels)
{
    if (GetVertexCount() == 0 || (wantedChannels & kVertexChannelColorMask) == 0 ||
        m_VertexData.HasChannel(kShaderChannelColor) || m_VertexData.GetDataPtr() == nullptr)
        return;
    ResizeVertices(GetVertexCount(), GetChannelMask() | kVertexChannelColorMask);
    StrideIterator<uint32_t> colors = m_VertexData.MakeColorIterator();
    if (colors.IsNull())
        return;
    for (uint32_t v = 0; v < GetVertexCount(); ++v)
        colors[v] = 0xFFFFFFFFu;
    SyncColorOrder();
}

void Mesh::GetVertexBufferData(VertexBufferData& out, uint32_t wantedChannels)
{
    // Must run before anything is copied out: adding the channel resizes the vertex data, which
    // changes the layout and can move the block that out.buffer points into.
    AddDefaultColorsIfRequested(wantedChannels);
    std::memset(&out, 0, sizeof(out));
    std::copy(m_VertexData.GetChannels(), m_VertexData.GetChannels() + kShaderChannelCount, out.channels);
    std::copy(m_VertexData.GetStreams(), m_VertexData.GetStreams() + kMaxVertexStreams, out.streams);
    // Shaders that read the second UV set read the first when the mesh has only that one.
    if (!m_VertexData.HasChannel(kShaderChannelTexCoord1) && m_VertexData.HasChannel(kShaderChannelTexCoord0))
    {
        // Both channels then describe the same bytes, so no vertex data is duplicated. The
        // stream's mask has to name the second set as well, to agree with the channel table.
        const ChannelInfo& first = out.channels[kShaderChannelTexCoord0];
        out.channels[kShaderChannelTexCoord1] = first;
        out.streams[first.stream].channelMask |= kVertexChannelTexCoord1Mask;
    }
    out.buffer = m_VertexData.GetDataPtr();
    out.vertexCount = int32_t(m_VertexData.GetVertexCount());
}

void Mesh::GetIndexBufferData(IndexBufferData& out) const
{
    out.indices = m_IndexBuffer.Empty() ? nullptr : reinterpret_cast<const uint16_t*>(m_IndexBuffer.Data());
    // The index buffer is held as bytes and an index takes two: 12 bytes give 6 indices.
    out.count = int32_t(m_IndexBuffer.Size() / 2);
}

void Mesh::DeleteVBO()
{
    if (m_VBO != nullptr && GfxDeviceExists())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    m_UploadedChannels = 0;
}

VBO* Mesh::GetSharedVBO(uint32_t wantedChannels)
{
    // A mask of zero would never count as missing from the uploaded channels, so a mesh without
    // dirty flags would get no buffer.
    if (wantedChannels == 0)
        wantedChannels = kVertexChannelPositionMask;
    // Without the CPU copy the buffer cannot be refreshed.
    if (!m_IsReadable && !m_KeepVertices && m_VBO != nullptr)
        return m_VBO;
    if (m_IsDynamic && m_VBO != nullptr && m_VBO->VertexBufferWasLost())
        m_VerticesDirty = true;
    // With 0x03 uploaded and 0x09 wanted, 0x08 is missing, and UpdateVBO then sends 0x0B.
    if ((wantedChannels & ~m_UploadedChannels) != 0 || m_VerticesDirty || m_IndicesDirty)
        UpdateVBO(wantedChannels);
    return m_VBO;
}

void Mesh::UpdateVBO(uint32_t wantedChannels)
{
    if (m_IndexBuffer.Empty())
    {
        // GetSharedVBO returns null after this, which DrawMeshSubset checks for.
        DeleteVBO();
        return;
    }
    if (m_VBO == nullptr)
    {
        if (!GfxDeviceExists())
            return;
        m_VBO = GetGfxDevice().CreateVBO();
        if (m_VBO == nullptr)
            return;
        m_UploadedChannels = 0;
        // A new buffer holds nothing, so both halves must be sent whatever the flags said before.
        m_VerticesDirty = m_IndicesDirty = true;
    }
    // The union keeps the channels of earlier requests; sending just the new ones would take the
    // others away from shaders already drawing with this buffer.
    const uint32_t channels = m_UploadedChannels | wantedChannels;
    if (m_VerticesDirty || (wantedChannels & ~m_UploadedChannels) != 0)
    {
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
        VertexBufferData vertices;
        GetVertexBufferData(vertices, channels);
        m_VBO->UpdateVertexData(vertices);
    }
    if (m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
    }
    m_VerticesDirty = m_IndicesDirty = false;
    m_UploadedChannels = channels;
}

bool Mesh::FillVBO(VBO& buffer, uint32_t wantedChannels)
{
    if (m_IndexBuffer.Empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, wantedChannels);
    buffer.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    buffer.UpdateIndexData(indices);
    return true;
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    FreeBoneCaches();
    ResizeVertices(GetVertexCount(), GetChannelMask());
    SyncColorOrder();
    if (m_IsReadable)
    {
        if (m_Skin.Empty())
            UpdateVBO(GetChannelMask());
        return;
    }
    // The skinned renderer fills its own buffer from the CPU copy.
    if (!m_Skin.Empty())
        return;
    // White colours are added now if the CPU copy is about to go, since GetSharedVBO cannot
    // refresh the buffer for a shader that asks for them later.
    UpdateVBO(GetChannelMask() | (m_KeepVertices ? 0u : uint32_t(kVertexChannelColorMask)));
    // If no buffer could be made, the CPU copy stays.
    if (!m_KeepVertices && m_VBO != nullptr && !m_VBO->NeedsSourceVertices())
    {
        m_VertexData.FreeData();
        m_VBO->FreeVertexCopy();
    }
    if (!m_KeepIndices && m_VBO != nullptr && !m_VBO->NeedsSourceIndices())
        m_IndexBuffer.FreeAndReset();
}

void DrawMeshSubset(const VertexChannelBindings& channels, Mesh& mesh, int subsetIndex)
{
    VBO* buffer = mesh.GetSharedVBO(channels.GetSourceMask());
    if (buffer != nullptr)
        DrawMeshSubsetWithVBO(*buffer, mesh, channels, subsetIndex);
}

void DrawMeshSubsetWithVBO(VBO& buffer, const Mesh& mesh, const VertexChannelBindings& channels,
                           int subsetIndex)
{
    if (mesh.GetSubMeshCount() == 0)
        return;
    const SubMesh& submesh = mesh.GetSubMeshFast(ChooseMeshSubset(mesh, subsetIndex));
    buffer.DrawVBO(channels, submesh.firstByte, submesh.indexCount, submesh.topology, submesh.firstVertex,
                   submesh.vertexCount);
}

// A renderer with more materials than submeshes draws the last submesh again.
uint32_t ChooseMeshSubset(const Mesh& mesh, int materialIndex)
{
    if (mesh.GetSubMeshCount() == 0)
        return 0;
    // The clamp to zero comes before the cast, or -1 would become a huge number and pick the last
    // submesh. With 3 submeshes, 5 gives 2 and -1 gives 0.
    return std::min<uint32_t>(uint32_t(std::max(materialIndex, 0)), mesh.GetSubMeshCount() - 1);
}
