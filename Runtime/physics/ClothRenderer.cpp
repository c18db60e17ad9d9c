/*
 * Render translates a draw's shader channels into cloth channel bits and passes them to
 * RenderChannels, which decides whether the vertex buffer can be reused. If it cannot,
 * UpdateClothData first takes in pending simulation results and measures their bounds, then
 * FillBuffer packs the arrays and records what it wrote and what the cloth lacked. Later draws are
 * judged by those two masks, so code that swaps the buffer must clear them. The visibility
 * callbacks work apart from this path and share only the flag that says who paused the cloth.
 */
#include "Runtime/physics/ClothRenderer.h"

#include <cstring>
#include <vector>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/InteractiveCloth.h"

namespace
{
// Ties a cloth channel bit to its shader channel and stored form. The size is in bytes and must
// equal what FillBuffer copies for that channel, because offsets and stride are summed from it.
struct ChannelLayout
{
    uint32_t bit;
    int shaderChannel;
    uint8_t format;
    uint8_t dimension;
    uint8_t size;
};

// The interleaved order of the buffer.
const ChannelLayout kLayout[] = {
    {ClothRenderer::kChannelPosition, kShaderChannelVertex, kChannelFormatFloat, 3, 12},
    {ClothRenderer::kChannelNormal, kShaderChannelNormal, kChannelFormatFloat, 3, 12},
    {ClothRenderer::kChannelColor, kShaderChannelColor, kChannelFormatColor, 4, 4},
    {ClothRenderer::kChannelUV0, kShaderChannelTexCoord0, kChannelFormatFloat, 2, 8},
    {ClothRenderer::kChannelUV1, kShaderChannelTexCoord1, kChannelFormatFloat, 2, 8},
    {ClothRenderer::kChannelTangent, kShaderChannelTangent, kChannelFormatFloat, 4, 16},
};

// The cloth channels behind a draw's shader channels.
uint32_t RequestedChannels(const VertexChannelBindings& bindings)
{
    // Cloth bits and shader channel numbers are separate numberings, so the table translates
    // between them. A draw that reads vertex and normal gives 1 | 2 = 3; a source channel without
    // a row is dropped.
    const uint32_t source = bindings.GetSourceMask();
    uint32_t requested = 0;
    for (const ChannelLayout& channel : kLayout)
        if (source & (1u << channel.shaderChannel))
            requested |= channel.bit;
    return requested;
}
} // namespace

ClothRenderer::ClothRenderer(int memLabel, int creationMode)
    : Super(kRendererCloth, memLabel, creationMode), m_VBO(nullptr), m_ChannelsInBuffer(0),
      m_ChannelsMissing(0), m_ClothBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_PauseWhenNotVisible(true),
      m_PausedByVisibility(false), m_BoundsDirty(true)
{
}

ClothRenderer::~ClothRenderer()
{
    // The buffer held at this point is deleted even if it came in through SetVertexBuffer. Without
    // a device the pointer is simply dropped.
    if (m_VBO != nullptr && GfxDeviceExists())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A repeated load keeps the buffer it has. Without a device m_VBO stays null, and
    // RenderChannels and Render then return early.
    if (m_VBO == nullptr && GfxDeviceExists())
    {
        m_VBO = GetGfxDevice().CreateVBO();
        if (m_VBO != nullptr)
        {
            m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
            m_VBO->SetIndicesDynamic(true);
        }
    }
    // With both masks empty, the next request for any channel refills the buffer, and channels
    // once found missing are tried again.
    m_ChannelsInBuffer = m_ChannelsMissing = 0;
}

InteractiveCloth* ClothRenderer::GetCloth() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? DynamicObjectCast<InteractiveCloth>(
                                       gameObject->FindComponentOfClass(kClassIDInteractiveCloth))
                                 : nullptr;
}

void ClothRenderer::BecameVisible()
{
    Super::BecameVisible();
    // Only a pause made by BecameInvisible is undone, so a cloth suspended elsewhere stays
    // suspended. The test reads the pause flag and not the setting, so a cloth still resumes if
    // the setting was turned off while it was hidden.
    if (!m_PausedByVisibility)
        return;
    m_PausedByVisibility = false;
    if (InteractiveCloth* cloth = GetCloth())
        cloth->SetSuspended(false);
}

void ClothRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    InteractiveCloth* cloth = GetCloth();
    if (!m_PauseWhenNotVisible || m_PausedByVisibility || cloth == nullptr)
        return;
    // Set only once a cloth was found, so the flag means that this renderer really suspended one.
    m_PausedByVisibility = true;
    cloth->SetSuspended(true);
}

void ClothRenderer::UpdateClothData()
{
    InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr)
        return;
    cloth->UpdateRenderMesh();
    // RenderChannels treats a nonzero pending count as a reason to refill; clearing it here keeps
    // the same data from causing another refill on the next draw.
    cloth->ClearPendingData();
    const int count = cloth->GetRenderVertexCount();
    if (count > 0)
    {
        const Vector3f* p = cloth->GetRenderPositions();
        // Starting from the first vertex instead of zero keeps the origin out of the box. Vertices
        // (2,0,0) and (4,6,0) give centre (3,3,0) and half-size (1,3,0).
        Vector3f lo = p[0], hi = p[0];
        for (int i = 1; i < count; ++i)
        {
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = p[i][k] < lo[k] ? p[i][k] : lo[k];
                hi[k] = p[i][k] > hi[k] ? p[i][k] : hi[k];
            }
        }
        m_ClothBounds = AABB((lo + hi) * 0.5F, (hi - lo) * 0.5F);
    }
    else
        m_ClothBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    MarkBoundsDirty();
    // From here UpdateTransformInfo reuses the measured box. Without a cloth the early return
    // leaves the flag set, so the next call tries again.
    m_BoundsDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.transformType = 1;
    m_TransformInfo.invScale = 1.0F;
    if (m_BoundsDirty)
        UpdateClothData();
    m_TransformInfo.worldAABB = m_ClothBounds;
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    // The vertices are already in world space, so the local box is derived from the world box.
    // Without a transform the two are equal.
    if (transform != nullptr)
        TransformAABB(m_ClothBounds, transform->GetWorldToLocalMatrixNoScale(), m_TransformInfo.localAABB);
    else
        m_TransformInfo.localAABB = m_ClothBounds;
}

void ClothRenderer::FillBuffer(InteractiveCloth& cloth, uint32_t requested)
{
    const uint32_t count = uint32_t(cloth.GetRenderVertexCount());
    // This is a reference to the cloth's own array, so the padding below stays in the cloth.
    DynamicArray<uint32_t>& colors = cloth.GetColors();
    // Vertices past the colour array draw white.
    if (colors.Size() < count)
        colors.ResizeFill(count, 0xFFFFFFFFu);
    uint32_t available = kChannelPosition | kChannelNormal | kChannelColor;
    // An array shorter than the vertex count would be read past its end in the copy loop, so it
    // counts as missing. The Empty test matters at count 0, where the size test passes for any
    // array.
    if (cloth.GetUV0().Size() >= count && !cloth.GetUV0().Empty())
        available |= kChannelUV0;
    if (cloth.GetUV1().Size() >= count && !cloth.GetUV1().Empty())
        available |= kChannelUV1;
    if (cloth.GetTangents().Size() >= count && !cloth.GetTangents().Empty())
        available |= kChannelTangent;
    // Asking for position, UV0 and tangent (1 + 8 + 32 = 41) from a cloth without tangents or UV1
    // gives available 15, missing 32 and written 9.
    m_ChannelsMissing = requested & ~available;
    const uint32_t written = requested & available;
    VertexBufferData data;
    std::memset(&data, 0, sizeof(data));
    // Each channel starts where the previous written one ended: position, colour and UV0 get
    // offsets 0, 12 and 16 with stride 24. All six channels make 60 bytes, which fits the 8-bit
    // offset and stride.
    uint32_t stride = 0;
    for (const ChannelLayout& channel : kLayout)
        if (written & channel.bit)
        {
            ChannelInfo& info = data.channels[channel.shaderChannel];
            info.stream = 0;
            info.offset = uint8_t(stride);
            info.format = channel.format;
            info.dimension = channel.dimension;
            data.streams[0].channelMask |= 1u << channel.shaderChannel;
            stride += channel.size;
        }
    data.streams[0].stride = uint8_t(stride);
    data.vertexCount = int32_t(count);
    std::vector<uint8_t> bytes(size_t(stride) * count);
    const Vector3f* positions = cloth.GetRenderPositions();
    const Vector3f* normals = cloth.GetRenderNormals();
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* out = bytes.data() + size_t(stride) * i;
        // Bytes are laid down one after another, so the calls below must keep the order of
        // kLayout, from which the offsets were computed.
        const auto put = [&out](const void* value, size_t size)
        {
            std::memcpy(out, value, size);
            out += size;
        };
        if (written & kChannelPosition)
            put(&positions[i], 12);
        if (written & kChannelNormal)
            put(&normals[i], 12);
        if (written & kChannelColor)
            put(&colors[i], 4);
        if (written & kChannelUV0)
            put(&cloth.GetUV0()[i], 8);
        if (written & kChannelUV1)
            put(&cloth.GetUV1()[i], 8);
        if (written & kChannelTangent)
            put(&cloth.GetTangents()[i], 16);
    }
    // The pointer is valid only until this function returns, when the vector is destroyed.
    data.buffer = bytes.data();
    m_VBO->UpdateVertexData(data);
    IndexBufferData indices;
    indices.indices = cloth.GetRenderIndices();
    indices.count = cloth.GetRenderIndexCount();
    m_VBO->UpdateIndexData(indices);
    // This replaces the old mask, as the buffer now holds this request's channels and none from
    // earlier fills.
    m_ChannelsInBuffer = written;
}

void ClothRenderer::RenderChannels(uint32_t requested)
{
    InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    if (cloth->GetVertexCount() == 0 && cloth->GetPendingDataCount() == 0)
        return;
    // Channels the cloth cannot supply were recorded as missing: asking again refills nothing.
    const bool refill = (requested & ~(m_ChannelsInBuffer | m_ChannelsMissing)) != 0 ||
                        cloth->GetPendingDataCount() != 0 || m_VBO->VertexBufferWasLost();
    if (refill)
    {
        // Must run before FillBuffer, which reads the cloth's render arrays. A refill caused only
        // by new channels or a lost buffer packs the existing arrays again.
        if (cloth->GetPendingDataCount() != 0)
            UpdateClothData();
        FillBuffer(*cloth, requested);
    }
}

void ClothRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    (void)subsetIndex;
    InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    RenderChannels(RequestedChannels(channels));
    // Still zero when no fill has written a channel, so there is nothing to draw.
    if (m_ChannelsInBuffer == 0)
        return;
    if (const MaterialPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    m_VBO->DrawVBO(channels, 0, uint32_t(cloth->GetRenderIndexCount()), kPrimitiveTriangles, 0,
                   uint32_t(cloth->GetRenderVertexCount()));
}

void ClothRenderer::SetVertexBuffer(VBO* vbo)
{
    m_VBO = vbo;
    // The masks described the previous buffer's contents; left set, they could make RenderChannels
    // skip filling the new one.
    m_ChannelsInBuffer = m_ChannelsMissing = 0;
}

template <class TransferFunction> void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)
