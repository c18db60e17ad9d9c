/*
 * Stores a mesh's vertices in one memory block that is divided into streams, each with its
 * channels interleaved. ComputeLayout derives all offsets, strides and sizes from a channel mask,
 * a stream layout and a format layout; the accessors, Resize and TransferRead build on its
 * results. Changing the layout means computing it first, then getting a block of m_DataSize bytes
 * plus padding, then moving the shared channels over. A null block with a valid layout is a normal
 * state, so pointers need a check even when the channel exists. The two transform functions at the
 * end work apart from the class and write tightly packed vertices for the caller.
 */
#include "Runtime/meshes/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"

const StreamsLayout DefaultStreamLayout = {{kVertexChannelAllMask, 0, 0, 0}};
// 0x23 selects channels 0, 1 and 5 for the first stream and 0x1C channels 2, 3 and 4 for the
// second, so the data that skinning rewrites lies apart from the rest.
const StreamsLayout SkinnedStreamLayout = {{0x23, 0x1C, 0, 0}};
// Listed in channel order as format and number of components. With all channels present a vertex
// takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
const ChannelsLayout DefaultChannelsLayout = {{{kChannelFormatFloat, 3},
                                               {kChannelFormatFloat, 3},
                                               {kChannelFormatColor, 1},
                                               {kChannelFormatFloat, 2},
                                               {kChannelFormatFloat, 2},
                                               {kChannelFormatFloat, 4}}};
// All channels together take 12 + 8 + 4 + 4 + 4 + 8 = 40 bytes. The normal has four halves, which
// keeps the channels behind it on multiples of four bytes.
const ChannelsLayout HalfChannelsLayout = {{{kChannelFormatFloat, 3},
                                            {kChannelFormatFloat16, 4},
                                            {kChannelFormatColor, 1},
                                            {kChannelFormatFloat16, 2},
                                            {kChannelFormatFloat16, 2},
                                            {kChannelFormatFloat16, 4}}};
// All channels together take 12 + 4 + 4 + 4 + 4 + 4 = 32 bytes.
const ChannelsLayout ByteNormalsChannelsLayout = {{{kChannelFormatFloat, 3},
                                                   {kChannelFormatByte, 4},
                                                   {kChannelFormatColor, 1},
                                                   {kChannelFormatFloat16, 2},
                                                   {kChannelFormatFloat16, 2},
                                                   {kChannelFormatByte, 4}}};

// Bytes per component. An unknown format gives 0, which TransferRead uses to reject it.
int GetVertexFormatSize(int format)
{
    static const int kSizes[kChannelFormatCount] = {4, 2, 4, 1};
    return format >= 0 && format < kChannelFormatCount ? kSizes[format] : 0;
}

// Widens by moving the 10 mantissa bits up by 13 and changing the exponent bias from 15 to 127.
// For 0x3C00 the exponent 15 becomes 127, which is 1.0.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0)
    {
        // Zero keeps its sign.
        if (mantissa == 0)
            bits = sign;
        else
        {
            // Subnormal: normalise into the float's range.
            int e = -1;
            // Shifts until the leading one reaches bit 10, where the mask below drops it as the
            // implicit bit. 0x0001 needs 10 shifts, so e is 9 and the exponent 103, giving 2 to
            // the power of -24.
            do
            {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400u) == 0);
            bits = sign | (uint32_t(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    float result;
    // Copying the bytes avoids reading an integer through a float pointer, which the language does
    // not allow.
    std::memcpy(&result, &bits, 4);
    return result;
}

VertexData::VertexData()
    : m_Channels(), m_Streams(), m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0),
      m_DataSize(0)
{
}

VertexData::~VertexData()
{
    FreeData();
}

// Makes a block of its own. If that allocation fails, the copy has the layout and vertex count but
// no data, and GetChannelPointer returns null for it.
VertexData::VertexData(const VertexData& other)
    : m_Channels(), m_Streams(), m_VertexSize(other.m_VertexSize), m_Data(nullptr),
      m_CurrentChannels(other.m_CurrentChannels), m_VertexCount(other.m_VertexCount),
      m_DataSize(other.m_DataSize)
{
    std::copy(other.m_Channels, other.m_Channels + kShaderChannelCount, m_Channels);
    std::copy(other.m_Streams, other.m_Streams + kMaxVertexStreams, m_Streams);
    if (other.m_Data != nullptr && AllocateBlock(m_DataSize))
        std::memcpy(m_Data, other.m_Data, m_DataSize);
}

// Overwrites m_Data without freeing it, so the caller must have freed or saved the previous block.
// The padding is extra room behind the data and is not part of m_DataSize.
bool VertexData::AllocateBlock(uint32_t dataSize)
{
    m_Data = static_cast<uint8_t*>(MallocWithLabel(
        size_t(dataSize) + kVertexDataPadding, kVertexDataAlignment, kMemVertexData, 0, __FILE__, __LINE__));
    return m_Data != nullptr;
}

// Drops the block but keeps channels, streams and vertex count, so a mesh whose data lives on in
// its vertex buffer can still be asked about them.
void VertexData::FreeData()
{
    FreeWithLabel(m_Data, kMemVertexData);
    m_Data = nullptr;
}

// Exchanges ownership of the blocks without copying vertices or allocating.
void VertexData::Swap(VertexData& other)
{
    std::swap_ranges(m_Channels, m_Channels + kShaderChannelCount, other.m_Channels);
    std::swap_ranges(m_Streams, m_Streams + kMaxVertexStreams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

// Does not free the block; TransferRead calls FreeData beforehand.
void VertexData::ClearLayout()
{
    for (ChannelInfo& channel : m_Channels)
        channel = ChannelInfo();
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
}

// Places the streams one after another and packs the channels of each in channel order. It neither
// allocates nor frees, so until the caller supplies a fitting block the layout does not describe
// m_Data. The stream masks should not overlap, as a channel named twice would keep just its last
// place.
void VertexData::ComputeLayout(uint32_t channels, uint32_t vertexCount, const StreamsLayout& streams,
                               const ChannelsLayout& formats)
{
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    m_VertexCount = vertexCount;
    uint64_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        stream.channelMask = channels & streams.channelMasks[s];
        // An unused stream keeps its default values and takes no space.
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = uint8_t(s);
            // The stride so far is the channel's offset. In the default layout the normal starts
            // at 12 and the colour at 24.
            channel.offset = stream.stride;
            channel.format = formats.channels[c].format;
            channel.dimension = formats.channels[c].dimension;
            stream.stride = uint8_t(stream.stride + GetVertexFormatSize(channel.format) * channel.dimension);
        }
        // Rounds up to the next aligned position, which works because the alignment is a power of
        // two. If it were 16, an offset of 100 would become 112.
        offset = (offset + kVertexStreamAlignment - 1) & ~uint64_t(kVertexStreamAlignment - 1);
        stream.offset = uint32_t(offset);
        m_VertexSize += stream.stride;
        // Computed in 64 bits, so a large vertex count cannot wrap before the size is capped
        // below.
        offset += uint64_t(vertexCount) * stream.stride;
    }
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // Absent channels are reset so that nothing of an earlier layout survives; Resize compares
        // the whole table.
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    }
    // Callers bound the vertex count (65535 from scripts; the read compares with the stored size).
    m_DataSize = offset > UINT32_MAX ? UINT32_MAX : uint32_t(offset);
}

// Changes vertex count, channels or formats and keeps the values both layouts share. On failure
// the object is as it was before, block included. Vertices and channels that are new get no values
// here, so the caller has to fill them.
bool VertexData::Resize(uint32_t vertexCount, uint32_t channels, const StreamsLayout& streams,
                        const ChannelsLayout& formats)
{
    VertexData old;
    std::copy(m_Channels, m_Channels + kShaderChannelCount, old.m_Channels);
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, old.m_Streams);
    old.m_VertexSize = m_VertexSize;
    // Two objects now point to the same block, and the destructor of old will free it. Each path
    // that keeps the block must therefore clear old.m_Data first.
    old.m_Data = m_Data;
    old.m_CurrentChannels = m_CurrentChannels;
    old.m_VertexCount = m_VertexCount;
    old.m_DataSize = m_DataSize;

    ComputeLayout(channels, vertexCount, streams, formats);
    // Stream offsets are part of the comparison. A second stream usually moves when the vertex
    // count changes, and the block then has to be rebuilt channel by channel; a single stream
    // stays at offset 0 and can simply be reallocated.
    const bool sameLayout = std::equal(m_Channels, m_Channels + kShaderChannelCount, old.m_Channels) &&
                            std::equal(m_Streams, m_Streams + kMaxVertexStreams, old.m_Streams);
    if (old.m_Data != nullptr && sameLayout)
    {
        void* grown = ReallocWithLabel(old.m_Data, size_t(m_DataSize) + kVertexDataPadding,
                                       kVertexDataAlignment, kMemVertexData, 0, __FILE__, __LINE__);
        if (grown == nullptr)
        {
            // Keep the old block and its layout.
            old.m_Data = nullptr;
            std::copy(old.m_Channels, old.m_Channels + kShaderChannelCount, m_Channels);
            std::copy(old.m_Streams, old.m_Streams + kMaxVertexStreams, m_Streams);
            m_VertexSize = old.m_VertexSize;
            m_CurrentChannels = old.m_CurrentChannels;
            m_VertexCount = old.m_VertexCount;
            m_DataSize = old.m_DataSize;
            return false;
        }
        m_Data = static_cast<uint8_t*>(grown);
        old.m_Data = nullptr;
        return true;
    }
    // The old block is still alive here, both as the source of the copy and as the fallback if
    // this allocation fails.
    if (!AllocateBlock(m_DataSize))
    {
        m_Data = old.m_Data;
        old.m_Data = nullptr;
        std::copy(old.m_Channels, old.m_Channels + kShaderChannelCount, m_Channels);
        std::copy(old.m_Streams, old.m_Streams + kMaxVertexStreams, m_Streams);
        m_VertexSize = old.m_VertexSize;
        m_CurrentChannels = old.m_CurrentChannels;
        m_VertexCount = old.m_VertexCount;
        m_DataSize = old.m_DataSize;
        return false;
    }
    if (old.m_Data != nullptr)
        CopyChannels(std::min(old.m_VertexCount, m_VertexCount), old.m_CurrentChannels & m_CurrentChannels,
                     old, *this);
    // old frees the previous block.
    return true;
}

// True when each present channel lies in the expected stream with the expected format. Channels
// the mesh lacks are no mismatch, so a mesh with positions alone can match a full layout.
bool VertexData::LayoutMatches(const StreamsLayout& streams, const ChannelsLayout& formats) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        if ((m_Streams[s].channelMask & ~streams.channelMasks[s]) != 0)
            return false;
    }
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!HasChannel(c))
            continue;
        if (m_Channels[c].format != formats.channels[c].format ||
            m_Channels[c].dimension != formats.channels[c].dimension)
            return false;
    }
    return true;
}

// Together with GetChannelsLayout this gives the present arrangement in the form that
// ComputeLayout and Resize take.
StreamsLayout VertexData::GetStreamsLayout() const
{
    StreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

ChannelsLayout VertexData::GetChannelsLayout() const
{
    ChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        layout.channels[c].format = m_Channels[c].format;
        layout.channels[c].dimension = m_Channels[c].dimension;
    }
    return layout;
}

// Address of the channel in the first vertex; the following ones are GetChannelStride bytes apart.
// Null for a bad number, an absent channel or a missing block.
uint8_t* VertexData::GetChannelPointer(int channel) const
{
    if (channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel) || m_Data == nullptr)
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

int VertexData::GetChannelStride(int channel) const
{
    if (channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel))
        return 0;
    return m_Streams[m_Channels[channel].stream].stride;
}

// A bound for iteration, not an address to read. With stride 60, offset 12 and 10 vertices it lies
// 612 bytes into the stream, beyond the 600 bytes of vertices.
uint8_t* VertexData::GetChannelEnd(int channel) const
{
    uint8_t* begin = GetChannelPointer(channel);
    return begin != nullptr ? begin + size_t(m_VertexCount) * size_t(GetChannelStride(channel)) : nullptr;
}

// Copies between two layouts one channel at a time, converting halves and bytes to floats.
// vertexCount must not exceed the count of either side. Channels without a pointer on one side are
// skipped, and an unsupported conversion logs an error and leaves that channel of the destination
// untouched.
void VertexData::CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source,
                              VertexData& destination)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0)
            continue;
        const uint8_t* src = source.GetChannelPointer(c);
        uint8_t* dst = destination.GetChannelPointer(c);
        if (src == nullptr || dst == nullptr)
            continue;
        const ChannelInfo& in = source.m_Channels[c];
        const ChannelInfo& out = destination.m_Channels[c];
        const size_t srcStride = size_t(source.GetChannelStride(c));
        const size_t dstStride = size_t(destination.GetChannelStride(c));
        if (in.format == out.format)
        {
            // With different dimensions just the common components are copied; further ones in the
            // destination keep what they held.
            const size_t bytes =
                size_t(GetVertexFormatSize(in.format)) * std::min(in.dimension, out.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v)
                std::memcpy(dst + v * dstStride, src + v * srcStride, bytes);
        }
        else if (out.format == kChannelFormatFloat &&
                 (in.format == kChannelFormatFloat16 || in.format == kChannelFormatByte))
        {
            const int common = std::min(in.dimension, out.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                float* target = reinterpret_cast<float*>(dst + v * dstStride);
                const uint8_t* from = src + v * srcStride;
                for (int k = 0; k < common; ++k)
                {
                    if (in.format == kChannelFormatFloat16)
                    {
                        uint16_t half;
                        std::memcpy(&half, from + 2 * k, 2);
                        target[k] = HalfToFloat(half);
                    }
                    else
                        target[k] = float(from[k]) / 255.0F * 2.0F - 1.0F;
                }
                for (int k = common; k < out.dimension; ++k)
                    target[k] = 0.0F;
            }
        }
        else
            VELTO_LOG_ERROR("Unsupported conversion of vertex formats");
    }
}

// Replaces the contents with stored ones. The fields are read in a fixed order, the layout is
// recomputed from them, and the data is accepted only if its size fits that layout. On failure the
// object ends up empty, without its previous block.
bool VertexData::TransferRead(BinaryReadTransfer& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
    DynamicArray<ChannelInfo> channels(kMemDynamicArray);
    transfer.Transfer(channels, "m_Channels", 1);
    DynamicArray<StreamInfo> streams(kMemDynamicArray);
    transfer.Transfer(streams, "m_Streams", 1);

    // The descriptions come from files and downloads: every format and size must be one the
    // layout code knows before anything is sized from them.
    bool valid = true;
    if (channels.Size() == kShaderChannelCount)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& channel = channels[c];
            // Dimension 0 marks an absent channel, whose format does not matter.
            if (channel.dimension != 0 &&
                (GetVertexFormatSize(channel.format) == 0 || channel.dimension > 4 ||
                 (channel.format == kChannelFormatColor && channel.dimension != 1)))
                valid = false;
            m_Channels[c] = channel;
        }
    }
    StreamsLayout streamMasks = {{0, 0, 0, 0}};
    uint32_t unionMask = 0;
    if (streams.Size() == kMaxVertexStreams)
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            streamMasks.channelMasks[s] = streams[s].channelMask;
            // A stream may name known channels only, and none that an earlier stream already
            // holds.
            if ((streams[s].channelMask & ~uint32_t(kVertexChannelAllMask)) != 0 ||
                (unionMask & streams[s].channelMask) != 0)
                valid = false;
            unionMask |= streams[s].channelMask;
        }
    }
    if (unionMask != 0)
    {
        // A copy is needed because ComputeLayout rewrites m_Channels while it reads the formats.
        const ChannelsLayout formats = GetChannelsLayout();
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            // A channel that a stream names must also have a description, or it would take up no
            // bytes.
            if ((unionMask & (1u << c)) != 0 && formats.channels[c].dimension == 0)
                valid = false;
        }
        if (valid)
            ComputeLayout(unionMask, m_VertexCount, streamMasks, formats);
    }
    else
        ComputeLayout(m_CurrentChannels & kVertexChannelAllMask, m_VertexCount, DefaultStreamLayout,
                      DefaultChannelsLayout);
    const uint32_t computedSize = m_DataSize;
    // The layout recomputed above is what every reader of the block trusts, so the stored
    // byte count must equal it; the stored one only replaces it when they agree.
    const uint64_t exactSize = uint64_t(m_VertexCount) * m_VertexSize;

    unsigned byteSize = 0;
    transfer.TransferTypeless(&byteSize, "m_DataSize", 1);
    FreeData();
    // A vertex count without any channel holds no data, yet every later edit would size new
    // channels from it.
    if (!valid || byteSize != computedSize || exactSize > UINT32_MAX ||
        (byteSize != 0 && m_VertexSize == 0) || (m_VertexCount != 0 && m_VertexSize == 0))
    {
        transfer.TransferTypelessData(byteSize, nullptr);
        ClearLayout();
        return false;
    }
    m_DataSize = byteSize;
    // A size of zero is valid and leaves the block null.
    if (byteSize != 0 && !AllocateBlock(byteSize))
    {
        transfer.TransferTypelessData(byteSize, nullptr);
        ClearLayout();
        return false;
    }
    transfer.TransferTypelessData(byteSize, m_Data);
    return true;
}

namespace
{
// Moves the caller's pointer past the written floats. Copying bytes means the output needs no
// particular alignment.
inline void WriteFloats(uint8_t*& out, const float* values, int count)
{
    std::memcpy(out, values, size_t(count) * 4);
    out += count * 4;
}
} // namespace

// Writes the streams that are not null, interleaved as position, normal, colour, first UV, second
// UV and tangent, and returns the end of the output. The destination needs room for vertexCount
// times the size of the streams passed: 60 bytes a vertex with all six, 12 with positions alone.
uint8_t* TransformVertices(const StrideIterator<const Vector3f>& positions,
                           const StrideIterator<const Vector3f>& normals,
                           const StrideIterator<const uint32_t>& colors,
                           const StrideIterator<const Vector2f>& uv0,
                           const StrideIterator<const Vector2f>& uv1,
                           const StrideIterator<const Vector4f>& tangents, uint8_t* destination,
                           const Matrix4x4f& matrix, uint32_t vertexCount, bool)
{
    // Normals keep unit length under a uniform scale: divide by the first column's length.
    float scale = std::sqrt(matrix.Get(0, 0) * matrix.Get(0, 0) + matrix.Get(1, 0) * matrix.Get(1, 0) +
                            matrix.Get(2, 0) * matrix.Get(2, 0));
    // A column of nearly zero length would make the division blow up, so directions are then left
    // unscaled. A scale of 2 gives 0.5.
    const float inverse = scale > 1e-6F ? 1.0F / scale : 1.0F;
    uint8_t* out = destination;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        if (!positions.IsNull())
        {
            const Vector3f p = matrix.MultiplyPoint3(positions[i]);
            WriteFloats(out, &p.x, 3);
        }
        if (!normals.IsNull())
        {
            const Vector3f n = matrix.MultiplyVector3(normals[i]) * inverse;
            WriteFloats(out, &n.x, 3);
        }
        if (!colors.IsNull())
        {
            const uint32_t c = colors[i];
            std::memcpy(out, &c, 4);
            out += 4;
        }
        if (!uv0.IsNull())
            WriteFloats(out, &uv0[i].x, 2);
        if (!uv1.IsNull())
            WriteFloats(out, &uv1[i].x, 2);
        if (!tangents.IsNull())
        {
            const Vector4f& t = tangents[i];
            const Vector3f xyz = matrix.MultiplyVector3(Vector3f(t.x, t.y, t.z)) * inverse;
            // The fourth component is not part of the direction and passes through unchanged.
            const float values[4] = {xyz.x, xyz.y, xyz.z, t.w};
            WriteFloats(out, values, 4);
        }
    }
    return out;
}

// Expands sprite vertices of five floats, position and UV, into position, optional normal, colour,
// UV and optional tangent. A vertex takes 24 bytes, 36 with a normal and 52 with both. Returns the
// end of the output.
uint8_t* TransformSpriteVertices(const Matrix4x4f& matrix, uint8_t* destination, size_t sourceByteSize,
                                 const uint8_t* sourceVertices, uint32_t color, bool wantsNormal,
                                 bool wantsTangent)
{
    // A source vertex is 20 bytes; an incomplete one at the end is ignored, so 50 bytes give 2
    // vertices.
    const size_t count = sourceByteSize / 20;
    // A sprite is flat, so one normal, the negated third column of the matrix, and one tangent,
    // its first column, serve all vertices.
    const Vector3f normal(-matrix.Get(0, 2), -matrix.Get(1, 2), -matrix.Get(2, 2));
    const float tangent[4] = {matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0), -1.0F};
    uint8_t* out = destination;
    for (size_t i = 0; i < count; ++i)
    {
        float source[5];
        std::memcpy(source, sourceVertices + i * 20, 20);
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(source[0], source[1], source[2]));
        WriteFloats(out, &p.x, 3);
        if (wantsNormal)
            WriteFloats(out, &normal.x, 3);
        std::memcpy(out, &color, 4);
        out += 4;
        WriteFloats(out, source + 3, 2);
        // A tangent is written just in company with a normal; wantsTangent alone changes nothing,
        // and the caller's vertex size has to follow the same rule.
        if (wantsNormal && wantsTangent)
            WriteFloats(out, tangent, 4);
    }
    return out;
}
