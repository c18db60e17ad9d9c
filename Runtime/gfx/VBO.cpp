/*
 * Computes the layout and primitive counts of dynamic chunks, and manages the packed CPU copy
 * behind a buffered vertex buffer. BufferAllVertexData lays the kept streams one after another in
 * a single block and records their new offsets. MapVertexStream then hands out pointers into that
 * block, which stay valid only until the block is freed or replaced. The stream modes must
 * therefore be set before the data is packed.
 */
#include "Runtime/gfx/VBO.h"

#include <cstring>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

// Both tables are indexed by channel and must agree: channel 2 packs its 4 components into 4
// bytes, the others take 4 bytes per component.
const int kDefaultChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
const int kDefaultChannelDimensions[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};

int GetDefaultChannelStride(uint32_t channelMask)
{
    int stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        // Mask 13 selects channels 0, 2 and 3: 12 + 4 + 8 = 24 bytes.
        if (channelMask & (1u << i))
            stride += kDefaultChannelSizes[i];
    }
    return stride;
}

int GetDynamicVBOPrimitiveCount(int renderMode, uint32_t vertexCount, uint32_t indexCount)
{
    int count = 0;
    switch (renderMode)
    {
    case kDrawIndexedTriangles:
    case kDrawIndexedQuads:
        count = int(indexCount / 3);
        break;
    case kDrawTriangleStrip:
        count = int(vertexCount) - 2;
        break;
    case kDrawQuads:
        // A quad is two triangles over four vertices, so 8 vertices give 4 primitives.
        count = int(vertexCount / 2);
        break;
    case kDrawIndexedTriangleStrip:
        count = int(indexCount) - 2;
        break;
    case kDrawIndexedLines:
        count = int(indexCount / 2);
        break;
    case kDrawIndexedPoints:
        count = int(indexCount);
        break;
    default:
        break;
    }
    // Strips with fewer than two vertices or indices come out negative above, for example 1 - 2 =
    // -1, and count as nothing to draw.
    return count < 0 ? 0 : count;
}

int GetDynamicVBOTopology(int renderMode)
{
    switch (renderMode)
    {
    case kDrawTriangleStrip:
    case kDrawIndexedTriangleStrip:
        return kPrimitiveTriangleStripDeprecated;
    case kDrawIndexedLines:
        return kPrimitiveLines;
    case kDrawIndexedPoints:
        return kPrimitivePoints;
    default:
        return kPrimitiveTriangles;
    }
}

uint32_t GetPackedStreamSize(const StreamInfo& stream, int vertexCount)
{
    const uint32_t bytes = uint32_t(stream.stride) * uint32_t(vertexCount > 0 ? vertexCount : 0);
    // Rounding up keeps the next stream's offset a multiple of 16: 3 vertices of 20 bytes take 64,
    // not 60.
    return (bytes + 15u) & ~15u;
}

VBO::VBO() : m_IndicesDynamic(false), m_SpareFlag(false)
{
    std::memset(m_Streams, 0, sizeof(m_Streams));
    // Zero is kStreamModeStatic, so each stream starts static until a mode is set.
    std::memset(m_StreamModes, 0, sizeof(m_StreamModes));
    std::memset(m_StreamMapped, 0, sizeof(m_StreamMapped));
}

VBO::~VBO()
{
    RemoveFromList();
}

bool VBO::HasStreamWithMode(int mode) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        // The mask test matters because unused streams carry a mode too.
        if (m_StreamModes[s] == mode && m_Streams[s].channelMask != 0)
            return true;
    }
    return false;
}

BufferedVBO::BufferedVBO() : m_Data(nullptr), m_PackedSize(0), m_VertexCount(0), m_AllocatedSize(0)
{
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_PackedStreams, 0, sizeof(m_PackedStreams));
}

BufferedVBO::~BufferedVBO()
{
    FreeCopy();
}

void BufferedVBO::FreeCopy()
{
    FreeWithLabel(m_Data, kMemVertexData);
    m_Data = nullptr;
    m_AllocatedSize = 0;
}

void BufferedVBO::FreeVertexCopy()
{
    FreeCopy();
}

bool BufferedVBO::BufferAllVertexData(const VertexBufferData& buffer)
{
    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    const int vertexCount = buffer.vertexCount > 0 ? buffer.vertexCount : 0;
    uint32_t packedOffset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = buffer.streams[s];
        StreamInfo& packed = m_PackedStreams[s];
        if (m_StreamModes[s] == kStreamModeNotStored || source.channelMask == 0)
        {
            // The zeroed mask makes the copy loop below skip this stream.
            std::memset(&packed, 0, sizeof(packed));
            continue;
        }
        packed = source;
        // Offsets are relative to the packed block, not the source: streams of 60 and 100 bytes
        // land at 0 and 64, for a packed size of 176.
        packed.offset = packedOffset;
        packedOffset += GetPackedStreamSize(source, vertexCount);
    }
    m_VertexCount = vertexCount;
    m_PackedSize = int32_t(packedOffset);

    const int32_t wanted = m_PackedSize + 16;
    // A block of exactly the wanted size is reused; any other is freed first, so the old and new
    // blocks never coexist and old contents are lost.
    if (wanted != m_AllocatedSize || m_Data == nullptr)
    {
        FreeCopy();
        m_Data = static_cast<uint8_t*>(MallocWithLabel(
            size_t(wanted), 32, kMemVertexData, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (m_Data == nullptr)
        {
            m_PackedSize = 0;
            m_VertexCount = 0;
            std::memset(m_PackedStreams, 0, sizeof(m_PackedStreams));
            return false;
        }
        m_AllocatedSize = wanted;
    }
    // Without source data the layout and block are still ready, and the bytes are left unset for a
    // caller to write through a mapping.
    if (buffer.buffer == nullptr)
        return true;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& packed = m_PackedStreams[s];
        if (packed.channelMask == 0)
            continue;
        // Copies the unrounded size, since the source need not have padding after its last vertex.
        const size_t bytes = size_t(packed.stride) * size_t(vertexCount);
        std::memcpy(m_Data + packed.offset, buffer.buffer + buffer.streams[s].offset, bytes);
    }
    return true;
}

bool BufferedVBO::MapVertexStream(VertexStreamData& outData, uint32_t stream)
{
    // The range test comes first because the next one indexes by stream. A freed copy also refuses
    // mapping until data is packed again.
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeStatic || m_Data == nullptr)
        return false;
    const StreamInfo& packed = m_PackedStreams[stream];
    outData.buffer = m_Data + packed.offset;
    outData.channelMask = packed.channelMask;
    outData.stride = packed.stride;
    outData.vertexCount = m_VertexCount;
    // This is a flag, not a count: one unmap ends any number of maps of the stream.
    m_StreamMapped[stream] = 1;
    return true;
}

void BufferedVBO::UnmapVertexStream(uint32_t stream)
{
    if (stream < kMaxVertexStreams)
        m_StreamMapped[stream] = 0;
}
