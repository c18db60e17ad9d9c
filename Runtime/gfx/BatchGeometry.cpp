/*
 * Concatenates index runs and writes vertices into one packed layout, so that several meshes or
 * sprites can be drawn together. Vertex transformation first asks MatchesKernelLayout whether a
 * table kernel can take the whole range, and otherwise goes through the channels vertex by vertex.
 * Both vertex writers emit the wanted channels in channel order and advance by the default sizes,
 * so their output strides agree for equal masks. Nothing here checks the room at the destinations;
 * the caller has to provide it, strip bridges included.
 */
#include "Runtime/gfx/BatchGeometry.h"

#include <cmath>
#include <cstring>

#include "Runtime/core/kernels/TransformVerticesKernels.h"
#include "Runtime/core/math/Matrix4x4.h"

// Unlike the dynamic variant, this one copies the index values unchanged and takes dest as the
// start of the batch rather than its next free slot.
void AppendStaticBatchIndices(uint16_t* dest, uint32_t& indexCount, const uint16_t* source, uint32_t count,
                              bool isStrip)
{
    if (count == 0)
        return;
    uint16_t* out = dest + indexCount;
    // The repeated indices form triangles without area, which join the strips invisibly. With 0 1
    // 2 2 in place, appending 5 6 7 gives 0 1 2 2 2 5 5 6 7 7, and indexCount goes from 4 to 10.
    if (isStrip && indexCount > 0)
    {
        *out++ = dest[indexCount - 1];
        *out++ = source[0];
    }
    std::memcpy(out, source, count * sizeof(uint16_t));
    out += count;
    // Bridges add two indices, so padding odd strips keeps the total even; the next strip then
    // starts at an even position, on which the winding depends.
    if (isStrip && (count & 1))
    {
        *out = out[-1];
        ++out;
    }
    indexCount = uint32_t(out - dest);
}

uint32_t AppendDynamicBatchIndices(uint16_t* dest, uint32_t destIndexCount, const uint16_t* source,
                                   uint32_t byteOffset, uint32_t count, uint32_t firstVertex,
                                   uint32_t batchVertexCount, bool isStrip)
{
    if (count == 0)
        return 0;
    // byteOffset counts bytes while the pointer steps in 16-bit indices.
    const uint16_t* in = source + byteOffset / 2;
    // The difference may be negative and relies on wrapping modulo 65536: with 10 vertices in the
    // batch and firstVertex 100 the offset is 65446, and index 105 becomes 15.
    const uint16_t offset = uint16_t(batchVertexCount - firstVertex);
    uint16_t* out = dest;
    // dest[-1] exists only if the batch already holds an index. It was rebased when written, so it
    // is repeated as is, while the new strip's first index still needs the offset.
    if (isStrip && batchVertexCount > 0 && destIndexCount > 0)
    {
        *out++ = dest[-1];
        *out++ = uint16_t(in[0] + offset);
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = uint16_t(in[i] + offset);
    if (isStrip && (count & 1))
    {
        *out = out[-1];
        ++out;
    }
    // Includes bridge and padding, so the caller must advance its index count by this value and
    // not by count.
    return uint32_t(out - dest);
}

namespace
{
// Matrix elements are stored by column, with the translation in e[12] to e[14]. A w of 1 applies
// the translation and 0 leaves it out; the matrix's bottom row is not used.
void WriteTransformed(float* out, const float* in, const Matrix4x4f& m, float w)
{
    const float* e = m.m_Data;
    const float x = in[0], y = in[1], z = in[2];
    out[0] = e[0] * x + e[4] * y + e[8] * z + e[12] * w;
    out[1] = e[1] * x + e[5] * y + e[9] * z + e[13] * w;
    out[2] = e[2] * x + e[6] * y + e[10] * z + e[14] * w;
}

// Returns null for a channel that cannot be read and then leaves stride untouched. With stream
// offset 256, stride 32, vertex 3 and channel offset 12 the result is buffer + 364.
const uint8_t* ChannelPointer(const VertexBufferData& source, int channel, uint32_t vertex, int& stride)
{
    const ChannelInfo& info = source.channels[channel];
    if (!info.IsValid() || source.buffer == nullptr || info.stream >= kMaxVertexStreams)
        return nullptr;
    const StreamInfo& stream = source.streams[info.stream];
    stride = stream.stride;
    return source.buffer + stream.offset + size_t(vertex) * stream.stride + info.offset;
}

// The kernels read the position, the normal right after it and one copied block of colour and
// texture coordinates in channel order, all in one stream; anything else goes per vertex.
bool MatchesKernelLayout(const VertexBufferData& source, uint32_t mask, int& entry, const uint8_t*& copySrc,
                         const uint8_t*& tangentSrc, int& stride, uint32_t firstVertex)
{
    if (!(mask & (1u << kShaderChannelVertex)))
        return false;
    const ChannelInfo& pos = source.channels[kShaderChannelVertex];
    if (!pos.IsValid() || pos.format != kChannelFormatFloat || pos.dimension != 3)
        return false;
    TransformVerticesChannels wanted = {};
    wanted.allInFirstStream = true;
    wanted.normal = (mask >> kShaderChannelNormal) & 1;
    wanted.color = (mask >> kShaderChannelColor) & 1;
    wanted.texCoord0 = (mask >> kShaderChannelTexCoord0) & 1;
    wanted.texCoord1 = (mask >> kShaderChannelTexCoord1) & 1;
    wanted.tangent = (mask >> kShaderChannelTangent) & 1;
    // One wanted channel in another stream, or stored in other than its default format and
    // dimension, rules the kernels out.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(mask & (1u << c)))
            continue;
        const ChannelInfo& info = source.channels[c];
        if (!info.IsValid() || info.stream != pos.stream)
            return false;
        const int wantedDimension = kDefaultChannelDimensions[c];
        const int wantedFormat = c == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat;
        if (info.format != wantedFormat || info.dimension != wantedDimension)
            return false;
    }
    // Three position floats take 12 bytes, so the normal must start right behind them.
    if (wanted.normal && source.channels[kShaderChannelNormal].offset != pos.offset + 12)
        return false;
    // The copied channels must follow each other in the source as they do in the output.
    int expected = -1;
    copySrc = nullptr;
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord1; ++c)
    {
        if (!(mask & (1u << c)))
            continue;
        const ChannelInfo& info = source.channels[c];
        // If colour sits at offset 24 and takes 4 bytes, the next wanted channel must start at 28.
        // An unwanted channel lying between two wanted ones therefore also leads to the per-vertex
        // path.
        if (expected >= 0 && info.offset != expected)
            return false;
        if (expected < 0)
            copySrc = ChannelPointer(source, c, firstVertex, stride);
        expected = info.offset + kDefaultChannelSizes[c];
    }
    // A negative entry means that the table has no kernel for this combination of channels.
    entry = GetTransformVerticesTableEntry(wanted);
    if (entry < 0)
        return false;
    tangentSrc =
        wanted.tangent ? ChannelPointer(source, kShaderChannelTangent, firstVertex, stride) : nullptr;
    stride = source.streams[pos.stream].stride;
    // With neither colour nor texture coordinates wanted there is no block to copy, and the
    // position's address stands in for it.
    if (copySrc == nullptr)
        copySrc = ChannelPointer(source, kShaderChannelVertex, firstVertex, stride);
    return true;
}
} // namespace

uint32_t TransformBatchVertices(uint8_t* dest, const VertexBufferData& source, const Matrix4x4f& matrix,
                                uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    if (vertexCount == 0)
        return 0;
    const uint32_t mask = channelMask & kShaderChannelsAll;
    int entry = -1;
    int stride = 0;
    const uint8_t* copySrc = nullptr;
    const uint8_t* tangentSrc = nullptr;
    if (MatchesKernelLayout(source, mask, entry, copySrc, tangentSrc, stride, firstVertex))
    {
        // The kernel takes a begin and an end pointer; the end lies vertexCount strides further
        // on, one past the last vertex.
        const uint8_t* in = ChannelPointer(source, kShaderChannelVertex, firstVertex, stride);
        TransformVerticesNEONTable[entry](in, in + size_t(vertexCount) * stride, copySrc, &matrix, dest,
                                          stride, tangentSrc);
        return vertexCount;
    }

    // Must equal the sum of the default sizes by which out advances below, or neighbouring
    // vertices would overlap or leave gaps.
    const int outStride = GetDefaultChannelStride(mask);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        uint8_t* out = dest + size_t(v) * outStride;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            const int size = kDefaultChannelSizes[c];
            int channelStride = 0;
            const uint8_t* in = ChannelPointer(source, c, firstVertex + v, channelStride);
            const ChannelInfo& info = source.channels[c];
            const bool floats = in != nullptr && info.format == kChannelFormatFloat;
            // A missing channel still takes up its place, so the channels after it keep their
            // offsets.
            if (in == nullptr)
                std::memset(out, 0, size_t(size));
            else if ((c == kShaderChannelVertex || c == kShaderChannelNormal || c == kShaderChannelTangent) &&
                     floats && info.dimension >= 3)
            {
                float xyz[3];
                std::memcpy(xyz, in, sizeof(xyz));
                float result[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                // Positions move with the translation; normals and tangents are directions and
                // must not.
                WriteTransformed(result, xyz, matrix, c == kShaderChannelVertex ? 1.0f : 0.0f);
                // The tangent's fourth component is carried over untransformed, or set to 1 when
                // the source stores just three.
                if (c == kShaderChannelTangent)
                    result[3] = info.dimension >= 4 ? reinterpret_cast<const float*>(in)[3] : 1.0f;
                // The channel's default size decides how many of the four floats are written.
                std::memcpy(out, result, size_t(size));
            }
            else
            {
                // Copied as stored, up to the default size (the channel keeps its own format).
                const int stored = info.format == kChannelFormatColor ? 4 : info.dimension * (floats ? 4 : 1);
                // Clearing first covers sources shorter than the slot: one stored float in an
                // 8-byte slot leaves the last 4 bytes zero. Longer sources are cut to the slot.
                std::memset(out, 0, size_t(size));
                std::memcpy(out, in, size_t(stored < size ? stored : size));
            }
            out += size;
        }
    }
    return vertexCount;
}

void BatchSpriteGeometry(uint8_t* vertexDest, uint16_t* indexDest, uint32_t channelMask,
                         const Matrix4x4f& matrix, const SpriteVertex* vertices, int vertexCount,
                         const uint16_t* indices, int indexCount, uint32_t color, uint32_t baseVertex)
{
    const uint32_t mask = channelMask & kShaderChannelsAll;
    const int outStride = GetDefaultChannelStride(mask);
    // A sprite lies in its local xy plane: the normal is the matrix's -z axis and the tangent its
    // +x axis, the same for every vertex.
    const float* e = matrix.m_Data;
    // An identity matrix gives normal (0, 0, -1) and tangent (1, 0, 0, -1).
    float normal[3] = {-e[8], -e[9], -e[10]};
    float tangent[4] = {e[0], e[1], e[2], -1.0f};
    // Both lengths are taken before the loop, since it overwrites the components they are computed
    // from.
    const float nl = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    const float tl = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
    for (int i = 0; i < 3; ++i)
    {
        // A matrix that scales an axis to zero gives a zero vector here instead of dividing by
        // zero. The loop stops at three components, so the tangent's fourth stays -1.
        normal[i] = nl > 0.0f ? normal[i] / nl : 0.0f;
        tangent[i] = tl > 0.0f ? tangent[i] / tl : 0.0f;
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        uint8_t* out = vertexDest + size_t(v) * outStride;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            switch (c)
            {
            case kShaderChannelVertex:
            {
                float p[3];
                WriteTransformed(p, vertices[v].pos.GetPtr(), matrix, 1.0f);
                std::memcpy(out, p, sizeof(p));
                break;
            }
            case kShaderChannelNormal:
                std::memcpy(out, normal, sizeof(normal));
                break;
            case kShaderChannelColor:
                std::memcpy(out, &color, 4);
                break;
            // Sprites carry a single texture coordinate, so both channels receive the same one.
            case kShaderChannelTexCoord0:
            case kShaderChannelTexCoord1:
                std::memcpy(out, vertices[v].uv.GetPtr(), 8);
                break;
            case kShaderChannelTangent:
                std::memcpy(out, tangent, sizeof(tangent));
                break;
            default:
                break;
            }
            out += kDefaultChannelSizes[c];
        }
    }
    // Sprite indices are appended without strip bridging: 0 1 2 with baseVertex 40 become 40 41
    // 42. Sums are cut to 16 bits, so the batch's vertex numbers must stay below 65536.
    for (int i = 0; i < indexCount; ++i)
        indexDest[i] = uint16_t(indices[i] + baseVertex);
}
