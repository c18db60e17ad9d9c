#pragma once
// VertexData: every per-vertex attribute of a mesh in one block, laid out as the device uploads
// it and the file stores it. Six channels in up to four interleaved streams; each used stream
// starts at a multiple of 16 and holds its channels in channel order with no gaps.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/transfer/SerializeTraits.h"
#include "Runtime/meshes/VertexLayoutTypes.h"

enum VertexChannelMask : uint32_t
{
    kVertexChannelPositionMask = 1u << kShaderChannelVertex,
    kVertexChannelNormalMask = 1u << kShaderChannelNormal,
    kVertexChannelColorMask = 1u << kShaderChannelColor,
    kVertexChannelTexCoord0Mask = 1u << kShaderChannelTexCoord0,
    kVertexChannelTexCoord1Mask = 1u << kShaderChannelTexCoord1,
    kVertexChannelTangentMask = 1u << kShaderChannelTangent,
    kVertexChannelAllMask = 0x3F,
};

enum
{
    kChannelFormatCount = 4,
    // Beyond m_DataSize, never vertex data: vector loads may read past the last vertex.
    kVertexDataPadding = 16,
    kVertexDataAlignment = 32,
    kVertexStreamAlignment = 16,
};

// Bytes of one component; 0 for a format outside the table.
int GetVertexFormatSize(int format);

inline bool operator==(const ChannelInfo& a, const ChannelInfo& b)
{
    return a.stream == b.stream && a.offset == b.offset && a.format == b.format && a.dimension == b.dimension;
}
inline bool operator==(const StreamInfo& a, const StreamInfo& b)
{
    return a.channelMask == b.channelMask && a.offset == b.offset && a.frequency == b.frequency &&
           a.stride == b.stride && a.dividerOp == b.dividerOp;
}

// The device's records carry no transfer of their own: their serialized forms live here.
template <> struct SerializeTraits<ChannelInfo>
{
    static const char* GetTypeString(const ChannelInfo*) { return "ChannelInfo"; }
    template <class TransferFunction> static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
    static constexpr size_t kMinimumByteSize = 4;
};

// frequency is always 0 here; the file keeps 16 bits for it.
template <> struct SerializeTraits<StreamInfo>
{
    static const char* GetTypeString(const StreamInfo*) { return "StreamInfo"; }
    template <class TransferFunction> static void Transfer(StreamInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.channelMask, "channelMask");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.stride, "stride");
        transfer.Transfer(data.dividerOp, "dividerOp");
        uint16_t frequency = data.frequency;
        transfer.Transfer(frequency, "frequency");
        if (transfer.IsReading())
            data.frequency = uint8_t(frequency);
    }
    static constexpr size_t kMinimumByteSize = 12;
};

// Which channels go into which stream.
struct StreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// How each channel is stored.
struct ChannelsLayout
{
    struct Entry
    {
        uint8_t format;
        uint8_t dimension;
    };
    Entry channels[kShaderChannelCount];
};

extern const StreamsLayout DefaultStreamLayout;
extern const StreamsLayout SkinnedStreamLayout;
extern const ChannelsLayout DefaultChannelsLayout;
extern const ChannelsLayout HalfChannelsLayout;
extern const ChannelsLayout ByteNormalsChannelsLayout;

// A channel in vertex 0 and the stride to the next vertex; a null pointer for an absent channel.
template <class T> struct StrideIterator
{
    T* pointer = nullptr;
    int stride = 0;

    T& operator[](size_t i) const
    {
        return *reinterpret_cast<T*>(
            reinterpret_cast<uint8_t*>(const_cast<void*>(static_cast<const void*>(pointer))) +
            i * size_t(stride));
    }
    bool IsNull() const { return pointer == nullptr; }
};

class BinaryReadTransfer;

class VertexData
{
public:
    VertexData();
    ~VertexData();
    // A deep copy of descriptions and block.
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData& other) = delete;

    // Lays the block out for the wanted channels; allocates nothing.
    void ComputeLayout(uint32_t channels, uint32_t vertexCount, const StreamsLayout& streams,
                       const ChannelsLayout& formats);
    // Keeps the contents of the channels present before and after, for min(old, new) vertices.
    // False (the old data kept) when the block cannot be had.
    bool Resize(uint32_t vertexCount, uint32_t channels, const StreamsLayout& streams,
                const ChannelsLayout& formats);
    bool LayoutMatches(const StreamsLayout& streams, const ChannelsLayout& formats) const;
    StreamsLayout GetStreamsLayout() const;
    ChannelsLayout GetChannelsLayout() const;

    // Converts the channels of the first vertexCount vertices from source into destination.
    static void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source,
                             VertexData& destination);

    void FreeData();
    void Swap(VertexData& other);

    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo* GetStreams() const { return m_Streams; }

    // Pointer to the channel in vertex 0, null when absent or there is no block.
    uint8_t* GetChannelPointer(int channel) const;
    int GetChannelStride(int channel) const;
    uint8_t* GetChannelEnd(int channel) const;

    StrideIterator<Vector3f> MakeVector3Iterator(int channel) const
    {
        return MakeIterator<Vector3f>(channel);
    }
    StrideIterator<uint32_t> MakeColorIterator() const { return MakeIterator<uint32_t>(kShaderChannelColor); }
    StrideIterator<Vector2f> MakeUVIterator(int channel) const { return MakeIterator<Vector2f>(channel); }
    StrideIterator<Vector4f> MakeTangentIterator() const
    {
        return MakeIterator<Vector4f>(kShaderChannelTangent);
    }
    template <class T> StrideIterator<T> MakeIterator(int channel) const
    {
        StrideIterator<T> it;
        it.pointer = reinterpret_cast<T*>(GetChannelPointer(channel));
        it.stride = GetChannelStride(channel);
        return it;
    }

    // Read: false when the stored descriptions or byte count do not describe the bytes that
    // follow; the vertex data is then empty and the bytes are skipped.
    bool TransferRead(BinaryReadTransfer& transfer);
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }

private:
    bool AllocateBlock(uint32_t dataSize);
    void ClearLayout();

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};

// The write, type-tree and remap kinds; reading goes through TransferRead.
template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
    DynamicArray<ChannelInfo> channels(kMemDynamicArray);
    channels.Assign(m_Channels, m_Channels + kShaderChannelCount);
    transfer.Transfer(channels, "m_Channels", 1);
    DynamicArray<StreamInfo> streams(kMemDynamicArray);
    streams.Assign(m_Streams, m_Streams + kMaxVertexStreams);
    transfer.Transfer(streams, "m_Streams", 1);
    unsigned byteSize = m_Data != nullptr ? m_DataSize : 0u;
    transfer.TransferTypeless(&byteSize, "m_DataSize", 1);
    transfer.TransferTypelessData(byteSize, m_Data);
}

// Float half-precision conversion (IEEE 754), also used by compression and tests.
float HalfToFloat(uint16_t half);

// Pre-transform for dynamic batching: writes per vertex, each part only when its source is
// given, position 3 floats, normal 3, colour 4 bytes, UV0 2 floats, UV1 2 floats, tangent 4.
// Returns the end of the output.
uint8_t* TransformVertices(const StrideIterator<const Vector3f>& positions,
                           const StrideIterator<const Vector3f>& normals,
                           const StrideIterator<const uint32_t>& colors,
                           const StrideIterator<const Vector2f>& uv0,
                           const StrideIterator<const Vector2f>& uv1,
                           const StrideIterator<const Vector4f>& tangents, uint8_t* destination,
                           const Matrix4x4f& matrix, uint32_t vertexCount, bool forceGeneric);

// Sprite batching: 20-byte source vertices (position, UV); sourceByteSize = count * 20.
uint8_t* TransformSpriteVertices(const Matrix4x4f& matrix, uint8_t* destination, size_t sourceByteSize,
                                 const uint8_t* sourceVertices, uint32_t color, bool wantsNormal,
                                 bool wantsTangent);
