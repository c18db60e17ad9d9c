/*
 * Packs a mesh's channels into bit streams of quantised values and rebuilds a mesh from them.
 * Floats become codes over their own range, integers take the width of the largest value, and
 * quaternions become 32-bit records, all through WriteBits and ReadBits. Compress fills the float
 * and integer vectors of a CompressedMesh, and Decompress checks their sizes before it changes the
 * mesh. The item order is not stored anywhere, so the writing and the reading side must be changed
 * together.
 */
#include "Runtime/meshes/MeshCompression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/core/log/Log.h"
#include "Runtime/meshes/Mesh.h"

namespace
{
// Codes beyond these make no mesh the engine can use (16-bit indices); they also bound what a
// zero-width vector, which needs no data bytes, can make the decoder allocate.
const uint32_t kMaxCompressedVertices = 65535;
const uint32_t kMaxCompressedIndices = 1u << 24;
const uint32_t kMaxCompressedBindPoses = 1u << 16;

// The largest code of a width, such as 1023 for 10 bits. The 64-bit case is separate because
// shifting a 64-bit value by 64 is undefined.
uint64_t MaxCode(int bits)
{
    return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

// Stores the low bits first and fills each byte from its low end. Ten bits at position 3 put five
// into bits 3 to 7 of byte 0 and five into bits 0 to 4 of byte 1. Bits are only ORed in, so the
// buffer must start zeroed and be large enough.
void WriteBits(DynamicArray<uint8_t>& data, uint64_t& bitPosition, uint32_t value, int bits)
{
    for (int b = 0; b < bits;)
    {
        const uint64_t byte = bitPosition >> 3;
        const int shift = int(bitPosition & 7);
        const int take = std::min(8 - shift, bits - b);
        const uint32_t part = (value >> b) & uint32_t(MaxCode(take));
        data[byte] = uint8_t(data[byte] | (part << shift));
        bitPosition += uint64_t(take);
        b += take;
    }
}

// The mirror of WriteBits; it moves bitPosition on, so consecutive calls read consecutive codes.
// bits must be at most 32 and data must hold them all, which IsValid checks for a whole vector.
uint32_t ReadBits(const DynamicArray<uint8_t>& data, uint64_t& bitPosition, int bits)
{
    uint32_t value = 0;
    for (int b = 0; b < bits;)
    {
        const uint64_t byte = bitPosition >> 3;
        const int shift = int(bitPosition & 7);
        const int take = std::min(8 - shift, bits - b);
        const uint32_t part = (uint32_t(data[byte]) >> shift) & uint32_t(MaxCode(take));
        value |= part << b;
        bitPosition += uint64_t(take);
        b += take;
    }
    return value;
}

bool ResizeZeroed(DynamicArray<uint8_t>& data, uint64_t bytes)
{
    // Cleared first so that no old byte survives for WriteBits to OR into.
    data.Clear();
    return bytes <= UINT32_MAX && data.ResizeFill(uint32_t(bytes), 0);
}

// Gives 3 for the value 5 and 0 for the value 0, which makes a vector that stores only its count.
int SignificantBits(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Float form

void PackedFloatBits::Clear()
{
    m_NumItems = 0;
    m_Range = 0.0F;
    m_Start = 0.0F;
    m_BitSize = 0;
    m_Data.Clear();
}

bool PackedFloatBits::IsValid() const
{
    // Whole bytes, rounded up: 10 items of 3 bits are 30 bits and need 4 bytes. The product is
    // 64-bit, since a damaged item count could wrap it in 32.
    return m_BitSize <= 32 && (uint64_t(m_NumItems) * m_BitSize + 7) / 8 <= m_Data.Size();
}

// Maps each value linearly from [minimum, maximum] to a code from 0 to 2^width - 1, rounding down.
// A chunk is one group of floats, such as a position, and chunkStride is the byte distance between
// chunks, so a channel interleaved with others is read in place.
void PackedFloatBits::Encode(const float* values, int itemsPerChunk, int chunkStride, int chunkCount,
                             int bitSize, bool adjustBitSize)
{
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    const uint8_t* base = reinterpret_cast<const uint8_t*>(values);
    for (int c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(base + size_t(c) * size_t(chunkStride));
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            minimum = std::min(minimum, chunk[i]);
            maximum = std::max(maximum, chunk[i]);
        }
    }
    m_Range = maximum - minimum;
    m_Start = minimum;
    int width = bitSize;
    // Widens or narrows the codes with the range so that the step between codes stays about the
    // same: from 16 bits, a range of 4 adds 2 and a range of 0.25 takes 2 away.
    if (adjustBitSize)
    {
        // Ranges of at most 2^-width (a zero range included) would make the width 0 or less.
        float adjust = std::ceil(std::log2(m_Range));
        // A negated test, so that NaN, which an empty input gives, and minus infinity, which a
        // zero range gives, both end at -64 and the cast to int is defined.
        if (!(adjust > -64.0F))
            adjust = -64.0F;
        if (adjust > 64.0F)
            adjust = 64.0F;
        width += int(adjust);
    }
    width = std::max(0, std::min(32, width));
    m_NumItems = uint32_t(std::max(0, itemsPerChunk * chunkCount));
    m_BitSize = uint8_t(width);
    if (!ResizeZeroed(m_Data, (uint64_t(width) * m_NumItems + 7) / 8))
    {
        Clear();
        return;
    }
    const uint64_t maxCode = MaxCode(width);
    // Infinite for a zero range; 0 times infinity is then NaN, which the clamp below turns into
    // code 0.
    const float scale = 1.0F / m_Range;
    uint64_t position = 0;
    for (int c = 0; c < chunkCount && width != 0; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(base + size_t(c) * size_t(chunkStride));
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            float t = (chunk[i] - m_Start) * scale;
            if (!(t >= 0.0F)) // NaN too
                t = 0.0F;
            if (t > 1.0F)
                t = 1.0F;
            const float scaled = t * float(maxCode);
            uint64_t code = uint64_t(scaled);
            // From 25 bits up, float(maxCode) rounds up to a power of two, so t = 1 gives a code
            // one too high. WriteBits would keep only its low bits, all zero, and turn the maximum
            // into the minimum.
            if (code > maxCode)
                code = maxCode;
            WriteBits(m_Data, position, uint32_t(code), width);
        }
    }
}

// start counts items, not chunks, and a chunkCount of -1 takes as many chunks as the whole vector
// holds. With m_Range 2, m_Start -1 and 8 bits, code 255 gives 255 / (0.5 * 255) - 1 = 1 and code
// 0 gives -1.
void PackedFloatBits::Decode(float* destination, int itemsPerChunk, int chunkStride, int start,
                             int chunkCount) const
{
    if (chunkCount == -1)
        chunkCount = itemsPerChunk > 0 ? int(m_NumItems / uint32_t(itemsPerChunk)) : 0;
    const int width = m_BitSize;
    const uint64_t maxCode = MaxCode(width);
    // A zero width or range has one value only: m_Start (the formula would give 0/0 or NaN).
    const bool constant = width == 0 || m_Range == 0.0F;
    uint64_t position = uint64_t(start) * uint64_t(width);
    uint8_t* base = reinterpret_cast<uint8_t*>(destination);
    for (int c = 0; c < chunkCount; ++c)
    {
        float* chunk = reinterpret_cast<float*>(base + size_t(c) * size_t(chunkStride));
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            if (constant)
            {
                chunk[i] = m_Start;
                continue;
            }
            const uint32_t code = ReadBits(m_Data, position, width);
            chunk[i] = float(code) / ((1.0F / m_Range) * float(maxCode)) + m_Start;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Integer form

void PackedIntBits::Clear()
{
    m_NumItems = 0;
    m_BitSize = 0;
    m_Data.Clear();
}

bool PackedIntBits::IsValid() const
{
    return m_BitSize <= 32 && (uint64_t(m_NumItems) * m_BitSize + 7) / 8 <= m_Data.Size();
}

namespace
{
// The largest value sets the width for all of them. Triangle indices up to 999 take 10 bits each,
// while signs that are all 0 take no bytes and keep only the count.
template <class T> void EncodeInts(PackedIntBits& vector, const T* values, int count)
{
    count = std::max(count, 0);
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    const int width = SignificantBits(largest);
    vector.m_NumItems = uint32_t(count);
    vector.m_BitSize = uint8_t(width);
    if (!ResizeZeroed(vector.m_Data, (uint64_t(count) * width + 7) / 8))
    {
        vector.Clear();
        return;
    }
    uint64_t position = 0;
    for (int i = 0; i < count && width != 0; ++i)
        WriteBits(vector.m_Data, position, uint32_t(values[i]), width);
}

// destination must have room for m_NumItems values. A bit size of 0 means that every value was 0,
// so the data is not read.
template <class T> void DecodeInts(const PackedIntBits& vector, T* destination)
{
    uint64_t position = 0;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = T(vector.m_BitSize == 0 ? 0u : ReadBits(vector.m_Data, position, vector.m_BitSize));
}
} // namespace

void PackedIntBits::Encode(const uint32_t* values, int count)
{
    EncodeInts(*this, values, count);
}

void PackedIntBits::Encode(const uint16_t* values, int count)
{
    EncodeInts(*this, values, count);
}

void PackedIntBits::Decode(uint32_t* destination) const
{
    DecodeInts(*this, destination);
}

void PackedIntBits::Decode(uint16_t* destination) const
{
    DecodeInts(*this, destination);
}

// ---------------------------------------------------------------------------------------------
// Quaternion form

void PackedQuatBits::Encode(const Quaternionf* values, int count)
{
    count = std::max(count, 0);
    m_NumItems = uint32_t(count);
    // Four bytes per quaternion: 3 bits of header, then 9, 10 and 10 bits for the three smaller
    // components. The largest is left out, because unit length determines it up to its sign, so
    // the input must be normalised.
    if (!ResizeZeroed(m_Data, uint64_t(count) * 4))
    {
        m_NumItems = 0;
        return;
    }
    uint64_t position = 0;
    for (int q = 0; q < count; ++q)
    {
        const float components[4] = {values[q].x, values[q].y, values[q].z, values[q].w};
        int largest = 0;
        for (int k = 1; k < 4; ++k)
        {
            if (std::fabs(components[k]) > std::fabs(components[largest]))
                largest = k;
        }
        // Bits 0 and 1 hold the index of the largest component and bit 2 its sign: w = -0.9 as the
        // largest gives 3 + 4 = 7.
        const uint32_t header = uint32_t(largest) + (components[largest] < 0.0F ? 4u : 0u);
        WriteBits(m_Data, position, header, 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component after the largest, counting round from w to x, gets 9 bits. Decode
            // must pick the same one, or the fields after it are misread.
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            float t = (components[k] + 1.0F) * 0.5F;
            if (!(t >= 0.0F))
                t = 0.0F;
            if (t > 1.0F)
                t = 1.0F;
            WriteBits(m_Data, position, uint32_t(t * float(MaxCode(bits))), bits);
        }
    }
}

// The identity (0, 0, 0, 1) is stored as header 3 with codes 255, 511 and 511. They decode to
// about -0.002, -0.001 and -0.001, and w comes back from the unit length as about 0.999997.
void PackedQuatBits::Decode(Quaternionf* destination) const
{
    uint64_t position = 0;
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t header = ReadBits(m_Data, position, 3);
        const int largest = int(header & 3u);
        float components[4] = {0, 0, 0, 0};
        float sum = 0.0F;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            const uint32_t code = ReadBits(m_Data, position, bits);
            components[k] = float(double(code) / (double(MaxCode(bits)) * 0.5) - 1.0);
            sum += components[k] * components[k];
        }
        // A damaged record can make the other three longer than 1: no square root of a negative.
        components[largest] = std::sqrt(std::max(0.0F, 1.0F - sum));
        if ((header & 4u) != 0)
            components[largest] = -components[largest];
        destination[q].x = components[0];
        destination[q].y = components[1];
        destination[q].z = components[2];
        destination[q].w = components[3];
    }
}

// ---------------------------------------------------------------------------------------------
// Meshes

namespace
{
// Bits per component, indexed by level 0 to 3. The UV widths are only a starting point, because
// Compress lets the encoder adjust them to the range; positions and normals use theirs as they
// are.
const int kVertexBits[4] = {0, 20, 16, 10};
const int kUVBits[4] = {0, 16, 10, 8};
const int kNormalBits[4] = {0, 8, 8, 6};
} // namespace

// Writes only the vectors of channels the mesh has; Decompress takes an empty vector as an absent
// channel. The level affects the float widths alone, and indices and colours are kept exactly at
// every level.
void CompressedMesh::Compress(const Mesh& mesh, int compression)
{
    const int level = compression >= 1 && compression <= 3 ? compression : 0;
    // The encoder reads floats: other stored formats are widened first.
    VertexData plain;
    const VertexData& source = mesh.GetVertexData();
    const uint32_t n = source.GetVertexCount();
    const uint32_t channels = source.GetChannelMask();
    plain.Resize(n, channels, DefaultStreamLayout, DefaultChannelsLayout);
    VertexData::CopyChannels(n, channels, source, plain);

    if (plain.HasChannel(kShaderChannelVertex))
        m_Vertices.Encode(reinterpret_cast<const float*>(plain.GetChannelPointer(kShaderChannelVertex)), 3,
                          plain.GetChannelStride(kShaderChannelVertex), int(n), kVertexBits[level], false);

    m_Triangles.Encode(reinterpret_cast<const uint16_t*>(mesh.GetIndexBuffer().Data()),
                       int(mesh.GetIndexCount()));

    // The decoder tells the UV sets apart by item count alone: 2 floats per vertex are the first
    // set, 4 are both. A second set on its own has no form here.
    const bool hasUV0 = plain.HasChannel(kShaderChannelTexCoord0);
    const bool hasUV1 = plain.HasChannel(kShaderChannelTexCoord1);
    if (hasUV0 && hasUV1)
    {
        // Both sets go into one vector, all of the first and then all of the second, and so share
        // one range. With 100 vertices that is 400 floats, and the second set starts at item 200.
        DynamicArray<Vector2f> uvs(kMemTempAlloc);
        if (uvs.ResizeFill(2 * n, Vector2f()))
        {
            StrideIterator<Vector2f> uv0 = plain.MakeUVIterator(kShaderChannelTexCoord0);
            StrideIterator<Vector2f> uv1 = plain.MakeUVIterator(kShaderChannelTexCoord1);
            for (uint32_t v = 0; v < n; ++v)
            {
                uvs[v] = uv0[v];
                uvs[n + v] = uv1[v];
            }
            m_UV.Encode(&uvs.Data()->x, 2, 8, int(2 * n), kUVBits[level], true);
        }
    }
    else if (hasUV0)
        m_UV.Encode(reinterpret_cast<const float*>(plain.GetChannelPointer(kShaderChannelTexCoord0)), 2,
                    plain.GetChannelStride(kShaderChannelTexCoord0), int(n), kUVBits[level], true);
    else if (hasUV1)
        VELTO_LOG_ERROR(
            "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. "
            "UVs will be dropped.");

    // Only x and y are stored, plus a bit that is 1 for a positive z; Decompress gets z back from
    // unit length.
    if (plain.HasChannel(kShaderChannelNormal))
    {
        DynamicArray<float> xy(kMemTempAlloc);
        DynamicArray<uint32_t> signs(kMemTempAlloc);
        StrideIterator<Vector3f> normals = plain.MakeVector3Iterator(kShaderChannelNormal);
        if (xy.ResizeFill(2 * n, 0.0F) && signs.ResizeFill(n, 0))
        {
            for (uint32_t v = 0; v < n; ++v)
            {
                xy[2 * v] = normals[v].x;
                xy[2 * v + 1] = normals[v].y;
                signs[v] = normals[v].z > 0.0F ? 1u : 0u;
            }
            m_Normals.Encode(xy.Data(), 2, 8, int(n), kNormalBits[level], false);
            m_NormalSigns.Encode(signs.Data(), int(n));
        }
    }
    if (plain.HasChannel(kShaderChannelTangent))
    {
        DynamicArray<float> xy(kMemTempAlloc);
        DynamicArray<uint32_t> signs(kMemTempAlloc);
        StrideIterator<Vector4f> tangents = plain.MakeTangentIterator();
        if (xy.ResizeFill(2 * n, 0.0F) && signs.ResizeFill(2 * n, 0))
        {
            for (uint32_t v = 0; v < n; ++v)
            {
                xy[2 * v] = tangents[v].x;
                xy[2 * v + 1] = tangents[v].y;
                // Two signs per vertex, z at the even place and w at the odd one. Only the sign of
                // w is kept, and it decodes as 1 or -1.
                signs[2 * v] = tangents[v].z > 0.0F ? 1u : 0u;
                signs[2 * v + 1] = tangents[v].w > 0.0F ? 1u : 0u;
            }
            m_Tangents.Encode(xy.Data(), 2, 8, int(n), kNormalBits[level], false);
            m_TangentSigns.Encode(signs.Data(), int(2 * n));
        }
    }
    if (plain.HasChannel(kShaderChannelColor))
    {
        DynamicArray<uint32_t> colors(kMemTempAlloc);
        StrideIterator<uint32_t> it = plain.MakeColorIterator();
        if (colors.ResizeFill(n, 0))
        {
            for (uint32_t v = 0; v < n; ++v)
                colors[v] = it[v];
            m_Colors.Encode(colors.Data(), int(n));
        }
    }

    const DynamicArray<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.Empty())
    {
        DynamicArray<uint32_t> weights(kMemTempAlloc);
        DynamicArray<uint32_t> bones(kMemTempAlloc);
        for (const BoneInfluence& influence : skin)
        {
            int last = 0;
            for (int k = 1; k < 4; ++k)
            {
                if (influence.weight[k] != 0.0F)
                    last = k;
            }
            uint32_t sum = 0;
            int k = 0;
            // Stores up to three weights in steps of 1/31 and stops early once the codes add up to
            // 31. Weights 0.4, 0.3, 0.2 and 0.1 give 12, 9 and 6; the sum of 27 implies the fourth
            // weight, 4/31, so only its bone is stored.
            for (;; ++k)
            {
                float scaled = influence.weight[k] * 31.0F;
                if (!(scaled >= 0.0F))
                    scaled = 0.0F;
                const uint32_t code = std::min<uint32_t>(uint32_t(std::min(scaled, 31.0F)), 31u);
                weights.PushBack(code);
                bones.PushBack(uint32_t(influence.boneIndex[k]));
                sum += code;
                if (!(k + 1 <= last && k + 1 <= 2 && sum < 31))
                    break;
            }
            // The decoder ends a vertex early only at a sum of 31. With no fourth influence the
            // rounding loss therefore goes to the last code: 0.5 and 0.5 give 15 and 15, stored as
            // 15 and 16.
            if (last == 3 && sum < 31)
                bones.PushBack(uint32_t(influence.boneIndex[3]));
            else if (sum < 31)
                weights.Back() += 31 - sum;
        }
        m_Weights.Encode(weights.Data(), int(weights.Size()));
        m_BoneIndices.Encode(bones.Data(), int(bones.Size()));
    }
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    const PackedFloatBits* floats[] = {&m_Vertices, &m_UV, &m_BindPoses, &m_Normals, &m_Tangents};
    const PackedIntBits* ints[] = {&m_NormalSigns, &m_TangentSigns, &m_Weights,
                                   &m_BoneIndices, &m_Triangles,    &m_Colors};
    for (const PackedFloatBits* vector : floats)
        if (!vector->IsValid())
            return false;
    for (const PackedIntBits* vector : ints)
        if (!vector->IsValid())
            return false;

    // Every vector must describe the n vertices that the positions give, and every count that
    // sizes a buffer is bounded before anything is allocated.
    const uint32_t n = m_Vertices.m_NumItems / 3;
    const uint32_t uvItems = m_UV.m_NumItems;
    if (n > kMaxCompressedVertices || m_Triangles.m_NumItems > kMaxCompressedIndices ||
        m_BindPoses.m_NumItems / 16 > kMaxCompressedBindPoses)
        return false;
    // Sign vectors of bit size 0 take no bytes whatever their count: bound them as the encoder
    // writes them (one normal sign, two tangent signs per vertex).
    if (m_NormalSigns.m_NumItems > kMaxCompressedVertices ||
        m_TangentSigns.m_NumItems > 2 * kMaxCompressedVertices)
        return false;
    if (uvItems != 0 && uvItems != 2 * n && uvItems != 4 * n)
        return false;
    if (!m_Normals.IsEmpty() && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems < n))
        return false;
    if (!m_Tangents.IsEmpty() && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems < 2 * n))
        return false;
    if (!m_Colors.IsEmpty() && m_Colors.m_NumItems != n)
        return false;
    // A vertex takes one to three weights and at most four bones. This only bounds the buffers;
    // the walk at the end finds out whether the codes make exactly n vertices.
    if (!m_Weights.IsEmpty() && (m_Weights.m_NumItems > 4 * n || m_BoneIndices.m_NumItems > 4 * n))
        return false;

    // From here on the mesh is being changed, and a false return leaves it partly filled. The
    // index limit above keeps the buffer at or below 2^25 bytes.
    DynamicArray<uint8_t>& indexBuffer = mesh.GetIndexBufferForWrite();
    if (!indexBuffer.ResizeFill(m_Triangles.m_NumItems * 2, 0))
        return false;
    m_Triangles.Decode(reinterpret_cast<uint16_t*>(indexBuffer.Data()));

    uint32_t channels = 0;
    if (!m_Vertices.IsEmpty())
        channels |= kVertexChannelPositionMask;
    if (!m_Normals.IsEmpty())
        channels |= kVertexChannelNormalMask;
    if (!m_Colors.IsEmpty())
        channels |= kVertexChannelColorMask;
    if (uvItems != 0 && n != 0)
        channels |= kVertexChannelTexCoord0Mask;
    // Without the test of n, an empty mesh without UVs would match too, as 0 == 4 * 0.
    if (uvItems == 4 * n && n != 0)
        channels |= kVertexChannelTexCoord1Mask;
    if (!m_Tangents.IsEmpty())
        channels |= kVertexChannelTangentMask;
    // Decoded values are floats: the mesh's stream layout, float formats.
    mesh.ResizeVertexData(n, channels, mesh.ChooseStreamLayout(), DefaultChannelsLayout);
    VertexData& data = mesh.GetVertexData();
    // Confirms that the resize really gave room for n vertices before anything is decoded into it.
    if (data.GetVertexCount() != n || (n != 0 && data.GetDataPtr() == nullptr))
        return false;

    if (data.HasChannel(kShaderChannelVertex))
        m_Vertices.Decode(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex)), 3,
                          data.GetChannelStride(kShaderChannelVertex), 0, int(n));
    if (data.HasChannel(kShaderChannelTexCoord0))
        m_UV.Decode(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelTexCoord0)), 2,
                    data.GetChannelStride(kShaderChannelTexCoord0), 0, int(n));
    if (data.HasChannel(kShaderChannelTexCoord1))
        m_UV.Decode(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelTexCoord1)), 2,
                    data.GetChannelStride(kShaderChannelTexCoord1), int(2 * n), int(n));

    if (!m_BindPoses.IsEmpty())
    {
        DynamicArray<Matrix4x4f>& bindPoses = mesh.GetBindposesForWrite();
        const uint32_t count = m_BindPoses.m_NumItems / 16;
        if (!bindPoses.ResizeFill(count, Matrix4x4f()))
            return false;
        if (count != 0)
            m_BindPoses.Decode(bindPoses.Data()->m_Data, 16, int(sizeof(Matrix4x4f)), 0, int(count));
    }

    // Rebuilds z from x and y: 0.6 and 0 give sqrt(1 - 0.36) = 0.8, or -0.8 when the sign is 0.
    // signStep picks out the z signs, 1 for normals and 2 for tangents, whose signs alternate
    // between z and w.
    auto decodeDirections = [n](const PackedFloatBits& vector, const PackedIntBits& signs, int signStep,
                                DynamicArray<float>& xyz) -> bool
    {
        DynamicArray<float> xy(kMemTempAlloc);
        DynamicArray<uint32_t> signValues(kMemTempAlloc);
        if (!xy.ResizeFill(2 * n, 0.0F) || !signValues.ResizeFill(signs.m_NumItems, 0) ||
            !xyz.ResizeFill(3 * n, 0.0F))
            return false;
        vector.Decode(xy.Data(), 2, 8, 0, int(n));
        signs.Decode(signValues.Data());
        for (uint32_t i = 0; i < n; ++i)
        {
            float x = xy[2 * i];
            float y = xy[2 * i + 1];
            const float zz = 1.0F - x * x - y * y;
            float z;
            if (zz >= 0.0F)
                z = std::sqrt(zz);
            else
            {
                // Rounding can push x and y outside the unit circle; they are scaled back onto it
                // with z = 0. (0.8, 0.7) has length 1.063 and becomes (0.753, 0.659).
                const float length = std::sqrt(x * x + y * y);
                x /= length;
                y /= length;
                z = 0.0F;
            }
            if (signValues[uint64_t(i) * uint32_t(signStep)] == 0)
                z = -z;
            xyz[3 * i] = x;
            xyz[3 * i + 1] = y;
            xyz[3 * i + 2] = z;
        }
        return true;
    };

    if (data.HasChannel(kShaderChannelNormal))
    {
        DynamicArray<float> xyz(kMemTempAlloc);
        if (!decodeDirections(m_Normals, m_NormalSigns, 1, xyz))
            return false;
        StrideIterator<Vector3f> normals = data.MakeVector3Iterator(kShaderChannelNormal);
        for (uint32_t i = 0; i < n; ++i)
            normals[i] = Vector3f(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    }
    if (data.HasChannel(kShaderChannelTangent))
    {
        DynamicArray<float> xyz(kMemTempAlloc);
        DynamicArray<uint32_t> signValues(kMemTempAlloc);
        if (!decodeDirections(m_Tangents, m_TangentSigns, 2, xyz) ||
            !signValues.ResizeFill(m_TangentSigns.m_NumItems, 0))
            return false;
        // Decoded again for the w signs, since decodeDirections keeps its own copy to itself.
        m_TangentSigns.Decode(signValues.Data());
        StrideIterator<Vector4f> tangents = data.MakeTangentIterator();
        for (uint32_t i = 0; i < n; ++i)
            tangents[i] = Vector4f(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2],
                                   signValues[2 * i + 1] == 1 ? 1.0F : -1.0F);
    }
    if (data.HasChannel(kShaderChannelColor))
    {
        DynamicArray<uint32_t> colors(kMemTempAlloc);
        if (!colors.ResizeFill(n, 0))
            return false;
        m_Colors.Decode(colors.Data());
        StrideIterator<uint32_t> it = data.MakeColorIterator();
        for (uint32_t i = 0; i < n; ++i)
            it[i] = colors[i];
    }

    if (!m_Weights.IsEmpty())
    {
        DynamicArray<uint32_t> weights(kMemTempAlloc);
        DynamicArray<uint32_t> bones(kMemTempAlloc);
        DynamicArray<BoneInfluence>& skin = mesh.GetSkinForWrite();
        if (!weights.ResizeFill(m_Weights.m_NumItems, 0) || !bones.ResizeFill(m_BoneIndices.m_NumItems, 0) ||
            !skin.ResizeFill(n, BoneInfluence()))
            return false;
        m_Weights.Decode(weights.Data());
        m_BoneIndices.Decode(bones.Data());
        // The walk writes only the slots a vertex uses, so the others must be back at their
        // default.
        for (BoneInfluence& influence : skin)
            influence = BoneInfluence();
        // The walk must make exactly n vertices and take no bone index that is not there.
        uint32_t vertex = 0;
        int slot = 0;
        uint32_t boneCursor = 0;
        uint32_t sum = 0;
        for (uint32_t w = 0; w < weights.Size(); ++w)
        {
            if (vertex >= n || boneCursor >= bones.Size())
                return false;
            BoneInfluence& influence = skin[vertex];
            const uint32_t code = weights[w];
            influence.weight[slot] = float(double(code) / 31.0);
            influence.boneIndex[slot] = int32_t(bones[boneCursor++]);
            sum += code;
            // A vertex goes on until its codes add up to 31 or three are taken. 15 and 16 end it
            // after two slots; 12, 9 and 6 leave 4, which becomes 4/31 in slot 3 with one more
            // bone index.
            if (sum < 31 && slot < 2)
            {
                ++slot;
                continue;
            }
            if (sum < 31)
            {
                if (boneCursor >= bones.Size())
                    return false;
                influence.weight[3] = float(double(31 - sum) / 31.0);
                influence.boneIndex[3] = int32_t(bones[boneCursor++]);
            }
            ++vertex;
            slot = 0;
            sum = 0;
        }
        // A nonzero slot means that the codes ran out in the middle of a vertex.
        if (vertex != n || slot != 0)
            return false;
    }
    return true;
}

void EncodeCompressedMesh(CompressedMesh& compressed, const Mesh& mesh, int compression)
{
    compressed.Compress(mesh, compression);
}

bool DecodeCompressedMesh(const CompressedMesh& compressed, Mesh& mesh)
{
    return compressed.Decompress(mesh);
}
