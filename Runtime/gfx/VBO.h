#pragma once
// Vertex buffers: one mesh's vertex and index data on the GPU, and the device's dynamic vertex
// buffer for geometry built on the CPU and drawn once. The records a mesh hands in
// (VertexBufferData, IndexBufferData) live here because the device reads them; the mesh code
// above the device fills them and owns their memory.
#include <cstdint>

#include "Runtime/gfx/ListElement.h"
#include "Runtime/gfx/VertexChannelBindings.h"

enum
{
    kMaxVertexStreams = 4,
    kShaderChannelsAll = (1 << kShaderChannelCount) - 1,
};

// Storage format of a vertex channel.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // 4 unsigned bytes
    kChannelFormatByte = 3,
};

// Stream modes of VBO::SetVertexStreamMode.
enum VertexStreamMode
{
    kStreamModeStatic = 0,   // the CPU copy may be freed after upload
    kStreamModeKeepCopy = 1, // static, CPU copy kept
    kStreamModeDynamic = 2,  // written every frame; several GL buffers used in turn
    kStreamModeNotStored = 3,
};

struct ChannelInfo // 4 bytes
{
    uint8_t stream;
    uint8_t offset;    // bytes inside a vertex of the stream
    uint8_t format;    // VertexChannelFormat
    uint8_t dimension; // components; 0 = channel absent

    bool IsValid() const { return dimension != 0; }
};

struct StreamInfo // 12 bytes
{
    uint32_t channelMask;
    uint32_t offset;   // bytes into the data block
    uint8_t frequency; // copied with the stream, not read
    uint8_t dividerOp; // copied with the stream, not read
    uint8_t stride;
    uint8_t align; // copied with the stream, not read
};

// A mesh's vertex data as the vertex buffers read it.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer;
    int32_t vertexCount;
};

struct IndexBufferData
{
    const uint16_t* indices;
    int32_t count;
};

// A mapped vertex stream: where to write and its layout.
struct VertexStreamData
{
    uint8_t* buffer;
    uint32_t channelMask;
    int32_t stride;
    int32_t vertexCount;
};

// The byte size a stream takes in a packed block: stride x vertices rounded up to 16.
uint32_t GetPackedStreamSize(const StreamInfo& stream, int vertexCount);

class VBO : public ListElement
{
public:
    VBO();
    virtual ~VBO();

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    virtual void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                         int topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    virtual void DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices,
                                   uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                                   uint32_t vertexRangeEnd, uint32_t vertexCount) = 0;
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamData& outData, uint32_t stream) = 0;
    virtual void UnmapVertexStream(uint32_t stream) = 0;
    virtual bool IsStreamMapped(uint32_t stream) const { return m_StreamMapped[stream] != 0; }
    virtual bool VertexBufferWasLost() const = 0;
    virtual bool IndexBufferWasLost() const { return false; }
    virtual bool NeedsSourceVertices() const { return false; }
    virtual bool NeedsSourceIndices() const { return false; }
    virtual void FreeVertexCopy() {}
    virtual void SetValidHint(bool) {}
    virtual void SetVertexStreamMode(uint32_t stream, uint8_t mode) { m_StreamModes[stream] = mode; }
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int GetBufferMemorySize() const = 0;
    virtual void UnloadBuffers() {}
    virtual void PrepareForStreamOutput() {}

    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    bool HasStreamWithMode(int mode) const;

protected:
    StreamInfo m_Streams[kMaxVertexStreams];
    uint8_t m_StreamModes[kMaxVertexStreams];
    uint8_t m_StreamMapped[kMaxVertexStreams];
    bool m_IndicesDynamic;
    bool m_SpareFlag;
};

// A VBO that keeps a packed CPU copy of its vertex data (the OpenGL ES 2.0 buffers draw small
// dynamic data from it and upload from it).
class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    bool MapVertexStream(VertexStreamData& outData, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;
    void FreeVertexCopy() override;
    int GetBufferMemorySize() const override { return m_AllocatedSize; }
    virtual void ReleaseBuffers() = 0;

    const StreamInfo& GetPackedStream(int stream) const { return m_PackedStreams[stream]; }
    const uint8_t* GetVertexCopy() const { return m_Data; }
    int GetVertexCount() const { return m_VertexCount; }

protected:
    // Packs the kept streams of the buffer into the CPU block; false when the block could not be
    // allocated (reported by the memory manager; the copy is then empty).
    bool BufferAllVertexData(const VertexBufferData& buffer);
    void FreeCopy();

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_PackedStreams[kMaxVertexStreams];
    uint8_t* m_Data; // 32-byte aligned, "VertexData"
    int32_t m_PackedSize;
    int32_t m_VertexCount;
    int32_t m_AllocatedSize; // packed size + 16
};

// Render modes of a dynamic chunk.
enum DynamicVBORenderMode
{
    kDrawIndexedTriangles = 0,
    kDrawTriangleStrip = 1, // no indices
    kDrawQuads = 2,         // no indices; four vertices per quad
    kDrawIndexedTriangleStrip = 3,
    kDrawIndexedLines = 4,
    kDrawIndexedPoints = 5,
    kDrawIndexedQuads = 6, // triangles, quads already expanded by the caller
};

enum
{
    // Quads one shared quad index buffer covers (65520 vertices).
    kDynamicVBOMaxQuads = 16380,
};

// Bytes of each channel in a dynamic chunk's default layout.
extern const int kDefaultChannelSizes[kShaderChannelCount];
// Component counts of the default layout.
extern const int kDefaultChannelDimensions[kShaderChannelCount];
// Sum of the default sizes of the channels in the mask.
int GetDefaultChannelStride(uint32_t channelMask);
// Primitives a chunk of this mode draws.
int GetDynamicVBOPrimitiveCount(int renderMode, uint32_t vertexCount, uint32_t indexCount);
// The device topology a render mode draws as (for draw preparation).
int GetDynamicVBOTopology(int renderMode);

// The device's scratch buffer: GetChunk, write, ReleaseChunk, DrawChunk, one chunk at a time.
class DynamicVBO
{
public:
    DynamicVBO()
        : m_LastChunkChannels(0), m_LastChunkStride(0), m_LastVertexCount(0), m_LastIndexCount(0),
          m_LendingChunk(false)
    {
    }
    virtual ~DynamicVBO() {}

    // False means the chunk must not be written or drawn.
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                          void** outVertices, uint16_t** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const VertexChannelBindings& channels) = 0;
    virtual void Recreate() {}

    bool IsLendingChunk() const { return m_LendingChunk; }
    uint32_t GetLastChunkChannels() const { return m_LastChunkChannels; }
    int GetLastChunkStride() const { return m_LastChunkStride; }
    uint32_t GetLastVertexCount() const { return m_LastVertexCount; }
    uint32_t GetLastIndexCount() const { return m_LastIndexCount; }

protected:
    uint32_t m_LastChunkChannels;
    int32_t m_LastChunkStride;
    uint32_t m_LastVertexCount;
    uint32_t m_LastIndexCount;
    bool m_LendingChunk;
};
