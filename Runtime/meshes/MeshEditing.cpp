// The operations that read and change a mesh's geometry, for scripts and for engine code. Each
// keeps layout, submesh ranges, bounds, dirty flags and the users' notifications consistent.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/TriangleStrips.h"
#include "Runtime/serialize/CloneObject.h"

namespace
{
void ReportError(const char* message)
{
    VELTO_LOG_ERROR(message);
}

// Shared by PrepareChannel for each attribute setter. The name is pasted into the text, so pass
// the script-side property name: "uv2" yields a message about Mesh.uv2.
void ReportOutOfBounds(const char* name)
{
    const std::string message = FormatString(
        "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
        name);
    ReportError(message.c_str());
}

// Turns a float channel into a byte, clamping first because converting an out-of-range float to
// uint8_t is undefined. Adding 0.5 rounds to nearest rather than down: 0.5 becomes 127.5 + 0.5 =
// 128, and 1.0 becomes 255.5, which truncates to 255.
uint8_t ColorByte(float value)
{
    // NaN and negative values give 0.
    const float clamped = value > 0.0F ? (value < 1.0F ? value : 1.0F) : 0.0F;
    return uint8_t(clamped * 255.0F + 0.5F);
}

// Returns a unit vector, or zero when the length does not exceed epsilon. The comparison is
// strict, so an epsilon of 0 still keeps a zero vector away from the division. A NaN length fails
// it too and gives zero.
Vector3f NormalizeOrZero(const Vector3f& v, float epsilon)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > epsilon ? v * (1.0F / length) : Vector3f(0.0F, 0.0F, 0.0F);
}

// Writes count tightly packed values through the channel's stride. The caller must keep count
// within the vertex count, since nothing here checks it. A channel the mesh lacks makes the call
// do nothing.
template <class T> void CopyIntoChannel(VertexData& data, int channel, const T* values, uint32_t count)
{
    StrideIterator<T> it = data.MakeIterator<T>(channel);
    if (it.IsNull())
        return;
    for (uint32_t i = 0; i < count; ++i)
        it[i] = values[i];
}

// Reads the whole channel, so out must have room for GetVertexCount() values. When the channel is
// absent out is left untouched, and a caller that needs defaults has to fill them in beforehand.
template <class T> void CopyFromChannel(const VertexData& data, int channel, T* out)
{
    StrideIterator<T> it = data.MakeIterator<T>(channel);
    if (it.IsNull())
        return;
    for (uint32_t i = 0; i < data.GetVertexCount(); ++i)
        out[i] = it[i];
}
} // namespace

// Sets the positions and, through count, the size of the whole mesh; the other attribute setters
// must match that size. A null positions pointer resizes without copying. Both refusals come
// before the first change, so a refused call leaves the geometry as it was.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    WaitOnGpuFence();
    // Indices are stored in 16 bits. The largest accepted count is 65535, whose highest index,
    // 65534, still fits.
    if (count >= 65536)
    {
        ReportError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    if (count < oldCount)
    {
        // Shrinking must not leave an index pointing past the last vertex. All submeshes are
        // scanned, as the buffer is read from end to end: with count 4, a single index of 4
        // refuses the call. To shrink a mesh, replace or clear its triangles first.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.Data());
        for (uint32_t i = 0; i < m_IndexBuffer.Size() / 2; ++i)
        {
            if (indices[i] >= count)
            {
                ReportError(
                    "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                    "referenced by the triangles array.");
                return;
            }
        }
    }
    if (count != oldCount)
    {
        // The mask is read before the resize so that the channels which existed earlier can be
        // told apart from the position channel, which is added here if the mesh had none.
        const uint32_t oldChannels = GetChannelMask();
        ResizeVertices(count, oldChannels | kVertexChannelPositionMask);
        const uint32_t others = oldChannels & ~uint32_t(kVertexChannelPositionMask);
        // Only vertices added to a mesh that already had some need defaults in the other channels.
        // Going from 4 to 6 vertices initializes vertices 4 and 5; positions are left out of the
        // mask because the copy below writes them.
        if (oldCount != 0 && count > oldCount && others != 0)
            InitializeVertexRange(oldCount, count - oldCount, others);
    }
    // The count is taken again from the mesh, so the copy stays inside the vertex data even if the
    // resize did not reach the requested size.
    if (positions != nullptr)
        CopyIntoChannel(m_VertexData, kShaderChannelVertex, positions, std::min(count, GetVertexCount()));
    MarkChannelsChanged(kVertexChannelPositionMask, false);
    // Bounds are recomputed here only when the vertex count changes. After moving vertices at an
    // unchanged count, a caller that needs tight bounds calls RecalculateBounds itself.
    if (count != oldCount)
    {
        RecalculateBoundsInternal();
        SendMessageToUsers(kOnDidModifyMeshBounds);
        NotifyListeners(kMeshListenerChanged);
    }
}

// Gives a range of vertices neutral values in the channels named by the mask, bit c standing for
// channel c. Channels the mesh does not have are skipped, and the range is cut at the vertex
// count.
void Mesh::InitializeVertexRange(uint32_t firstVertex, uint32_t count, uint32_t channels)
{
    const uint32_t end = std::min(firstVertex + count, GetVertexCount());
    VertexData& data = m_VertexData;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0 || !data.HasChannel(c))
            continue;
        for (uint32_t v = firstVertex; v < end; ++v)
        {
            switch (c)
            {
            case kShaderChannelVertex:
            case kShaderChannelNormal:
                data.MakeVector3Iterator(c)[v] = Vector3f(0.0F, 0.0F, 0.0F);
                break;
            case kShaderChannelColor:
                // White with full alpha. All four bytes are equal, so the value reads the same in
                // either colour byte order.
                data.MakeColorIterator()[v] = 0xFFFFFFFFu;
                break;
            case kShaderChannelTexCoord0:
                data.MakeUVIterator(c)[v] = Vector2f(0.0F, 0.0F);
                break;
            case kShaderChannelTexCoord1:
                // The second UV set starts as a copy of the first for the same vertex, and is zero
                // only when there is no first set.
                data.MakeUVIterator(c)[v] = data.HasChannel(kShaderChannelTexCoord0)
                                                ? data.MakeUVIterator(kShaderChannelTexCoord0)[v]
                                                : Vector2f(0.0F, 0.0F);
                break;
            case kShaderChannelTangent:
                data.MakeTangentIterator()[v] = Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
                break;
            default:
                break;
            }
        }
    }
}

namespace
{
// Tells a setter how to go on. Refused means return without marking or notifying; removed means
// there is nothing to copy but users must still hear of the change; ready means the channel exists
// and count equals the vertex count.
enum ChannelPreparation
{
    kChannelRefused,
    kChannelRemoved,
    kChannelReady,
};

// Shared steps 1 to 3 of the attribute setters.
ChannelPreparation PrepareChannel(Mesh& mesh, int channel, const void* values, uint32_t count,
                                  const char* name)
{
    // An empty array is a request to drop the attribute, not a size error, so this test has to
    // come before the count comparison. Otherwise clearing normals on a mesh with vertices would
    // be reported as out of bounds.
    if (values == nullptr || count == 0)
    {
        mesh.ResizeVertices(mesh.GetVertexCount(), mesh.GetChannelMask() & ~(1u << channel));
        return kChannelRemoved;
    }
    if (count != mesh.GetVertexCount())
    {
        ReportOutOfBounds(name);
        return kChannelRefused;
    }
    if (!mesh.GetVertexData().HasChannel(channel))
        mesh.ResizeVertices(mesh.GetVertexCount(), mesh.GetChannelMask() | (1u << channel));
    // The channel is looked up again after the resize, so ready is returned only if it is really
    // there to write to.
    return mesh.GetVertexData().HasChannel(channel) ? kChannelReady : kChannelRefused;
}
} // namespace

// Replaces the normals, or removes the channel when given none. On a mesh with stream compression
// the call returns silently, as the other attribute setters do. Removal also marks the vertices
// dirty and notifies users, because the vertex layout has changed.
void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    WaitOnGpuFence();
    const ChannelPreparation prepared =
        PrepareChannel(*this, kShaderChannelNormal, normals, count, "normals");
    if (prepared == kChannelRefused)
        return;
    if (prepared == kChannelReady)
        CopyIntoChannel(m_VertexData, kShaderChannelNormal, normals, count);
    m_VerticesDirty = true;
    SendMessageToUsers(kOnDidModifyMesh);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    WaitOnGpuFence();
    const ChannelPreparation prepared =
        PrepareChannel(*this, kShaderChannelTangent, tangents, count, "tangents");
    if (prepared == kChannelRefused)
        return;
    if (prepared == kChannelReady)
        CopyIntoChannel(m_VertexData, kShaderChannelTangent, tangents, count);
    m_VerticesDirty = true;
    SendMessageToUsers(kOnDidModifyMesh);
}

// Only sets 0 and 1 exist; another index is ignored without an error. The change is announced
// through MarkChannelsChanged with the bit of the one channel touched.
void Mesh::SetUV(int uvIndex, const Vector2f* uv, uint32_t count)
{
    if (m_StreamCompression != 0 || (uvIndex != 0 && uvIndex != 1))
        return;
    WaitOnGpuFence();
    const int channel = uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
    const ChannelPreparation prepared =
        PrepareChannel(*this, channel, uv, count, uvIndex == 0 ? "uv" : "uv2");
    if (prepared == kChannelRefused)
        return;
    if (prepared == kChannelReady)
        CopyIntoChannel(m_VertexData, channel, uv, count);
    MarkChannelsChanged(1u << channel, false);
}

void Mesh::SetColors32(const ColorRGBAByte* colors, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    WaitOnGpuFence();
    const ChannelPreparation prepared = PrepareChannel(*this, kShaderChannelColor, colors, count, "colors");
    if (prepared == kChannelRefused)
        return;
    if (prepared == kChannelReady)
    {
        StrideIterator<uint32_t> it = m_VertexData.MakeColorIterator();
        // Colours are stored as packed 32-bit values, so each one is converted instead of going
        // through CopyIntoChannel.
        for (uint32_t i = 0; i < count; ++i)
            it[i] = colors[i].GetUInt32();
    }
    SyncColorOrder();
    m_VerticesDirty = true;
    SendMessageToUsers(kOnDidModifyMesh);
}

// Same path as SetColors32, but each component is first clamped to 0..1 and rounded to a byte.
// Values above 1 are therefore lost, and reading back gives the nearest multiple of 1/255.
void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    WaitOnGpuFence();
    const ChannelPreparation prepared = PrepareChannel(*this, kShaderChannelColor, colors, count, "colors");
    if (prepared == kChannelRefused)
        return;
    if (prepared == kChannelReady)
    {
        StrideIterator<uint32_t> it = m_VertexData.MakeColorIterator();
        for (uint32_t i = 0; i < count; ++i)
            it[i] = ColorRGBAByte(ColorByte(colors[i].r), ColorByte(colors[i].g), ColorByte(colors[i].b),
                                  ColorByte(colors[i].a))
                        .GetUInt32();
    }
    SyncColorOrder();
    m_VerticesDirty = true;
    SendMessageToUsers(kOnDidModifyMesh);
}

// Expands the stored bytes to floats; out needs GetVertexCount() entries and keeps its contents if
// the mesh has no colours. Dividing by 255 undoes ColorByte for a stored byte: 128 reads as about
// 0.502, which rounds back to 128.
void Mesh::GetColors(ColorRGBAf* out) const
{
    StrideIterator<uint32_t> it = m_VertexData.MakeColorIterator();
    if (it.IsNull())
        return;
    for (uint32_t i = 0; i < GetVertexCount(); ++i)
    {
        const ColorRGBAByte c(it[i]);
        out[i] = ColorRGBAf(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
    }
}

void Mesh::GetColors32(ColorRGBAByte* out) const
{
    StrideIterator<uint32_t> it = m_VertexData.MakeColorIterator();
    if (it.IsNull())
        return;
    for (uint32_t i = 0; i < GetVertexCount(); ++i)
        out[i] = ColorRGBAByte(it[i]);
}

void Mesh::GetVertices(Vector3f* out) const
{
    CopyFromChannel(m_VertexData, kShaderChannelVertex, out);
}

void Mesh::GetNormals(Vector3f* out) const
{
    CopyFromChannel(m_VertexData, kShaderChannelNormal, out);
}

void Mesh::GetTangents(Vector4f* out) const
{
    CopyFromChannel(m_VertexData, kShaderChannelTangent, out);
}

// Index 0 reads the first UV set and any other index reads the second. As with the other getters,
// an absent channel leaves out unchanged.
void Mesh::GetUV(int uvIndex, Vector2f* out) const
{
    CopyFromChannel(m_VertexData, uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1, out);
}

// Takes one influence per vertex, or none to remove the skin. A null pointer with a matching count
// also removes it. The bone caches are dropped before the size check, so even a refused call
// discards them, while the skin itself is kept.
bool Mesh::SetBoneWeights(const BoneInfluence* influences, uint32_t count)
{
    WaitOnGpuFence();
    FreeBoneCaches();
    if (count != 0 && count != GetVertexCount())
    {
        ReportError("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                    "Mesh.vertices array.");
        return false;
    }
    if (count != 0 && influences != nullptr)
    {
        m_Skin.Assign(influences, influences + count);
        SendMessageToUsers(kOnDidModifyMesh);
    }
    else
        m_Skin.FreeAndReset();
    ResizeVertices(GetVertexCount(), GetChannelMask());
    SyncColorOrder();
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* matrices, uint32_t count)
{
    if (matrices == nullptr || count == 0)
        m_BindPose.Clear();
    else
        m_BindPose.Assign(matrices, matrices + count);
}

// Stores the box as given, without comparing it to the vertices. The submeshes keep their own
// boxes.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    SendMessageToUsers(kOnDidModifyMeshBounds);
    NotifyListeners(kMeshListenerChanged);
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    SendMessageToUsers(kOnDidModifyMeshBounds);
    NotifyListeners(kMeshListenerChanged);
}

// Rebuilds normals from all submeshes that yield triangles, adding the channel if needed. Vertices
// shared by several triangles get a smooth average, while vertices duplicated at the same position
// stay separate and keep a hard edge.
void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitOnGpuFence();
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount != 0)
    {
        if (!m_VertexData.HasChannel(kShaderChannelNormal))
            ResizeVertices(vertexCount, GetChannelMask() | kVertexChannelNormalMask);
        DynamicArray<uint32_t> triangles(kMemTempAlloc);
        GetTriangles(triangles);
        // The iterators are made after the resize above, since adding a channel can change where
        // and how the vertex data is stored.
        StrideIterator<Vector3f> positions = m_VertexData.MakeVector3Iterator(kShaderChannelVertex);
        StrideIterator<Vector3f> normals = m_VertexData.MakeVector3Iterator(kShaderChannelNormal);
        if (!positions.IsNull() && !normals.IsNull())
        {
            // The channel doubles as the accumulator, so earlier normals must be cleared before
            // the sums begin.
            for (uint32_t v = 0; v < vertexCount; ++v)
                normals[v] = Vector3f(0.0F, 0.0F, 0.0F);
            for (uint32_t t = 0; t + 2 < triangles.Size(); t += 3)
            {
                const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
                if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
                    continue;
                // The cross product is left unnormalized: its length is twice the triangle's area,
                // so larger faces weigh more. Corners (0,0,0), (2,0,0), (0,1,0) add (0,0,2) to
                // each vertex, and a degenerate triangle adds nothing.
                const Vector3f face = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
                normals[i0] += face;
                normals[i1] += face;
                normals[i2] += face;
            }
            // Vertices that no triangle uses still hold a zero sum, and NormalizeOrZero leaves
            // them at zero.
            for (uint32_t v = 0; v < vertexCount; ++v)
                normals[v] = NormalizeOrZero(normals[v], 0.0F);
        }
    }
    m_VerticesDirty = true;
    SendMessageToUsers(kOnDidModifyMesh);
}

// Replaces the indices of one submesh inside the shared buffer, moving the data of the submeshes
// behind it. All arguments and indices are validated before anything is written, so a call
// rejected for bad input leaves the mesh unchanged. With kIndicesReserveOnly the space and count
// are set but no index is checked or copied, leaving the caller to fill it.
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t submeshIndex, int topology, int options)
{
    WaitOnGpuFence();
    const bool reserveOnly = (options & kIndicesReserveOnly) != 0;
    const bool is16Bit = (options & kIndices16Bit) != 0;
    if (indices == nullptr && count != 0 && !reserveOnly)
    {
        ReportError("failed setting triangles. triangles is NULL");
        return false;
    }
    if (submeshIndex >= m_SubMeshes.Size())
    {
        ReportError("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ReportError(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!reserveOnly)
    {
        // 32-bit script indices are compared unsigned: a negative one is out of bounds too, and
        // never reaches the 16-bit buffer as a wrapped index.
        const uint32_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = is16Bit ? uint32_t(static_cast<const uint16_t*>(indices)[i])
                                           : static_cast<const uint32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                ReportError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }

    SubMesh& submesh = m_SubMeshes[submeshIndex];
    const uint32_t oldBytes = submesh.indexCount * 2;
    const uint32_t newBytes = count * 2;
    // Both ends of the old range are clamped to the buffer, so tail, the bytes behind this
    // submesh, cannot wrap below zero. With 24 bytes in the buffer and submesh 0 growing from 6 to
    // 9 indices: begin 0, oldEnd 12, tail 12, newSize 30.
    const uint32_t begin = std::min<uint32_t>(submesh.firstByte, m_IndexBuffer.Size());
    const uint32_t oldEnd = std::min<uint32_t>(begin + oldBytes, m_IndexBuffer.Size());
    const uint32_t tail = m_IndexBuffer.Size() - oldEnd;
    const uint32_t newSize = begin + newBytes + tail;
    if (newSize > m_IndexBuffer.Size())
    {
        // When growing, the buffer must be enlarged before the tail moves up, or the move would
        // write past its end. The submesh record is still untouched here, so a failed allocation
        // can simply return. The ranges may overlap, hence memmove.
        if (!m_IndexBuffer.ResizeFill(newSize, 0))
            return false;
        std::memmove(m_IndexBuffer.Data() + begin + newBytes, m_IndexBuffer.Data() + oldEnd, tail);
    }
    else
    {
        // An empty buffer has no data pointer to move from.
        if (tail != 0)
            std::memmove(m_IndexBuffer.Data() + begin + newBytes, m_IndexBuffer.Data() + oldEnd, tail);
        // When shrinking the order is reversed: the tail has already moved down, so the cut
        // removes only leftover bytes.
        m_IndexBuffer.ResizeFill(newSize, 0);
    }
    submesh.firstByte = begin;
    submesh.indexCount = count;
    submesh.topology = topology;
    // Submeshes lie back to back in index order, so each later offset follows from its
    // predecessor. With 9, 6 and 3 indices at bytes 0, 18 and 30, giving submesh 0 twelve indices
    // moves the others to 24 and 36.
    for (uint32_t s = submeshIndex + 1; s < m_SubMeshes.Size(); ++s)
        m_SubMeshes[s].firstByte = m_SubMeshes[s - 1].firstByte + 2 * m_SubMeshes[s - 1].indexCount;
    if (!reserveOnly && count != 0)
    {
        uint16_t* target = reinterpret_cast<uint16_t*>(m_IndexBuffer.Data() + begin);
        // 16-bit input matches the stored form and is copied whole. Narrowing 32-bit input loses
        // nothing, as every index was checked against the vertex count.
        if (is16Bit)
            std::memcpy(target, indices, newBytes);
        else
            for (uint32_t i = 0; i < count; ++i)
                target[i] = uint16_t(static_cast<const uint32_t*>(indices)[i]);
    }

    if ((options & kIndicesWholeMeshSubmesh) != 0 && submeshIndex == 0)
    {
        // The caller states that submesh 0 covers the whole mesh, which saves scanning the
        // indices. The box comes from m_LocalAABB as it stands, so the mesh bounds must be up to
        // date before this call.
        submesh.firstVertex = 0;
        submesh.vertexCount = GetVertexCount();
        submesh.localAABB = m_LocalAABB;
    }
    else
    {
        RecalculateSubMeshVertexRange(submesh);
        if ((options & kIndicesDontRecalculateBounds) == 0)
        {
            RecalculateSubMeshBounds(submesh);
            SendMessageToUsers(kOnDidModifyMeshBounds);
            NotifyListeners(kMeshListenerChanged);
        }
    }
    if ((options & kIndicesUpdateCollision) != 0)
        m_CollisionData.MarkStale();
    // No vertex channel changed, only the indices.
    MarkChannelsChanged(0, true);
    return true;
}

// Appends one submesh as a triangle list, converting quads and strips. It does not clear out,
// which lets the overload for the whole mesh and GetTriangle gather several submeshes in one
// array.
void Mesh::GetTriangles(DynamicArray<uint32_t>& out, uint32_t submeshIndex) const
{
    if (submeshIndex >= m_SubMeshes.Size())
    {
        ReportError("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& submesh = m_SubMeshes[submeshIndex];
    if (submesh.topology != kPrimitiveTriangles && submesh.topology != kPrimitiveQuads &&
        submesh.topology != kPrimitiveTriangleStrip)
    {
        ReportError("Failed getting triangles. Submesh topology is lines or points.");
        return;
    }
    // The sum is made in 64 bits so that a large index count cannot wrap and pass the test. A
    // range that does not fit appends nothing.
    if (m_IndexBuffer.Empty() ||
        uint64_t(submesh.firstByte) + 2ull * submesh.indexCount > m_IndexBuffer.Size())
        return;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.Data() + submesh.firstByte);
    const uint32_t count = submesh.indexCount;
    if (submesh.topology == kPrimitiveTriangles)
    {
        const uint32_t old = out.Size();
        if (!out.ResizeFill(old + count, 0, true))
            return;
        for (uint32_t i = 0; i < count; ++i)
            out[old + i] = indices[i];
    }
    else if (submesh.topology == kPrimitiveQuads)
    {
        // A trailing partial quad is dropped.
        const uint32_t quads = count / 4;
        const uint32_t old = out.Size();
        if (!out.ResizeFill(old + quads * 6, 0, true))
            return;
        uint32_t* target = out.Data() + old;
        for (uint32_t q = 0; q < quads; ++q)
        {
            // A quad 0 1 2 3 becomes triangles 0 1 2 and 0 2 3, which share the diagonal and keep
            // the winding. Ten indices make two quads and twelve output indices.
            const uint16_t* quad = indices + q * 4;
            *target++ = quad[0];
            *target++ = quad[1];
            *target++ = quad[2];
            *target++ = quad[0];
            *target++ = quad[2];
            *target++ = quad[3];
        }
    }
    else
        AppendStripAsTriangles16(indices, int(count), out);
}

void Mesh::GetTriangles(DynamicArray<uint32_t>& out) const
{
    out.Clear();
    for (uint32_t s = 0; s < m_SubMeshes.Size(); ++s)
        GetTriangles(out, s);
}

// Returns the stored indices in the submesh's own topology, lines and points included, and
// replaces the contents of out. Use GetTriangles when a triangle list is needed.
void Mesh::GetIndices(DynamicArray<uint32_t>& out, uint32_t submeshIndex) const
{
    out.Clear();
    if (submeshIndex >= m_SubMeshes.Size())
    {
        ReportError("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& submesh = m_SubMeshes[submeshIndex];
    if (m_IndexBuffer.Empty() ||
        uint64_t(submesh.firstByte) + 2ull * submesh.indexCount > m_IndexBuffer.Size())
        return;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.Data() + submesh.firstByte);
    if (!out.ResizeFill(submesh.indexCount, 0))
        return;
    for (uint32_t i = 0; i < submesh.indexCount; ++i)
        out[i] = indices[i];
}

// Numbers triangles across all submeshes in order, after conversion to lists. Line and point
// submeshes are skipped up front, so they take no numbers and raise no error. Each call rebuilds
// the full list, so loops over many triangles are better served by GetTriangles.
bool Mesh::GetTriangle(uint32_t triangle, uint32_t out[3]) const
{
    DynamicArray<uint32_t> triangles(kMemTempAlloc);
    for (uint32_t s = 0; s < m_SubMeshes.Size(); ++s)
    {
        const int topology = m_SubMeshes[s].topology;
        if (topology == kPrimitiveTriangles || topology == kPrimitiveQuads ||
            topology == kPrimitiveTriangleStrip)
            GetTriangles(triangles, s);
    }
    // The last index needed is checked in 64 bits, before the 32-bit products below. With two
    // triangles there are 6 entries: triangle 1 needs entry 5 and passes, triangle 2 needs entry 8
    // and fails.
    if (uint64_t(triangle) * 3 + 2 >= triangles.Size())
        return false;
    out[0] = triangles[triangle * 3];
    out[1] = triangles[triangle * 3 + 1];
    out[2] = triangles[triangle * 3 + 2];
    return true;
}

void Mesh::GetTriangleStrip(DynamicArray<uint32_t>& out, uint32_t submesh) const
{
    DynamicArray<uint32_t> triangles(kMemTempAlloc);
    GetTriangles(triangles, submesh);
    StripifyTriangleList(triangles.Data(), int(triangles.Size()), out);
}

// The strip is expanded and stored as a plain triangle list, so the submesh's topology afterwards
// is triangles, not strip.
void Mesh::SetTriangleStrip(const uint32_t* strip, uint32_t count, uint32_t submesh)
{
    DynamicArray<uint32_t> triangles(kMemTempAlloc);
    AppendStripAsTriangles32(strip, int(count), triangles);
    SetTriangles(triangles.Data(), triangles.Size(), submesh, kPrimitiveTriangles);
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    WaitOnGpuFence();
    if (count == 0)
    {
        m_IndexBuffer.Clear();
        m_SubMeshes.Clear();
    }
    else if (count < m_SubMeshes.Size())
    {
        // Submeshes are laid out in order, so everything from the first removed one's offset
        // onward belongs to removed submeshes. Offsets 0, 18 and 30 cut to one submesh leave 18
        // bytes. The offset has to be read before the array shrinks.
        m_IndexBuffer.ResizeFill(std::min<uint32_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.Size()), 0);
        m_SubMeshes.ResizeFill(count, SubMesh());
    }
    else if (count > m_SubMeshes.Size())
    {
        SubMesh empty;
        // New submeshes start empty at the end of the buffer, which keeps the back-to-back layout
        // SetIndices depends on when it fills them.
        empty.firstByte = m_IndexBuffer.Size();
        m_SubMeshes.ResizeFill(count, empty);
        if (recalculateBounds)
        {
            RecalculateBoundsInternal();
            SendMessageToUsers(kOnDidModifyMeshBounds);
            NotifyListeners(kMeshListenerChanged);
        }
    }
}

void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnGpuFence();
    // Read before the vertex data is emptied, because the mask is still needed at the end to
    // report which channels changed.
    const uint32_t formerChannels = GetChannelMask();
    m_SubMeshes.Clear();
    // A cleared mesh keeps one empty submesh, so SetIndices on submesh 0 works straight away.
    // SetSubMeshCount(0), by contrast, leaves none.
    m_SubMeshes.PushBack(SubMesh());
    m_Shapes.Clear();
    m_IndexBuffer.Clear();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
            ResizeVertices(0, formerChannels);
        else
        {
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    m_Skin.FreeAndReset();
    m_ColorsInDeviceOrder = false;
    FreeBoneCaches();
    MarkChannelsChanged(formerChannels, true);
}

void Mesh::CopyTransformed(Mesh& destination, const Mesh& source, const Matrix4x4f& matrix)
{
    const uint32_t count = source.GetVertexCount();
    const uint32_t channels = source.GetChannelMask();
    destination.m_Skin.Assign(source.m_Skin.begin(), source.m_Skin.end());
    destination.ResizeVertices(count, channels);
    const VertexData& in = source.m_VertexData;
    VertexData& out = destination.m_VertexData;
    StrideIterator<Vector3f> inPositions = in.MakeVector3Iterator(kShaderChannelVertex);
    StrideIterator<Vector3f> outPositions = out.MakeVector3Iterator(kShaderChannelVertex);
    if (!inPositions.IsNull() && !outPositions.IsNull())
        for (uint32_t v = 0; v < count; ++v)
            outPositions[v] = matrix.MultiplyPoint3(inPositions[v]);

    Matrix3x3f normalMatrix(matrix);
    // Normals need the inverse transpose to stay perpendicular to the surface under uneven scale.
    // Scaling x by 2 turns a normal along (1,1,0) into (0.5,1,0), about (0.447,0.894,0) once
    // normalized.
    normalMatrix.InvertTranspose();
    StrideIterator<Vector3f> inNormals = in.MakeVector3Iterator(kShaderChannelNormal);
    StrideIterator<Vector3f> outNormals = out.MakeVector3Iterator(kShaderChannelNormal);
    if (!inNormals.IsNull() && !outNormals.IsNull())
        for (uint32_t v = 0; v < count; ++v)
            outNormals[v] = NormalizeOrZero(normalMatrix.MultiplyVector3(inNormals[v]), 1e-5F);
    StrideIterator<Vector4f> inTangents = in.MakeTangentIterator();
    StrideIterator<Vector4f> outTangents = out.MakeTangentIterator();
    if (!inTangents.IsNull() && !outTangents.IsNull())
        for (uint32_t v = 0; v < count; ++v)
        {
            const Vector4f& t = inTangents[v];
            const Vector3f xyz =
                NormalizeOrZero(normalMatrix.MultiplyVector3(Vector3f(t.x, t.y, t.z)), 1e-5F);
            outTangents[v] = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
        }

    destination.m_IndexBuffer.Assign(source.m_IndexBuffer.begin(), source.m_IndexBuffer.end());
    destination.m_SubMeshes.Assign(source.m_SubMeshes.begin(), source.m_SubMeshes.end());
    VertexData::CopyChannels(
        count,
        channels & (kVertexChannelTexCoord0Mask | kVertexChannelTexCoord1Mask | kVertexChannelColorMask), in,
        out);
    // Packed colours were copied byte for byte, so the flag describing their order must travel
    // with them.
    destination.m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
    destination.m_LocalAABB = source.m_LocalAABB;
    destination.MarkChannelsChanged(channels, true);
    destination.FreeBoneCaches();
}

// Gives the owner a mesh of its own to edit. m_OwnerInstanceID records whose it is, so a repeated
// call with the returned mesh hands back the same object instead of cloning again.
Mesh* Mesh::GetInstantiatedMesh(Mesh* sharedMesh, Object& owner)
{
    if (sharedMesh != nullptr && sharedMesh->m_OwnerInstanceID == owner.GetInstanceID())
        return sharedMesh;
    if (sharedMesh != nullptr && sharedMesh->GetVertexCount() != 0)
    {
        Mesh* copy = static_cast<Mesh*>(CloneObject(*sharedMesh));
        if (copy != nullptr)
        {
            copy->SetName((std::string(sharedMesh->GetName()) + " Instance").c_str());
            copy->m_OwnerInstanceID = owner.GetInstanceID();
            return copy;
        }
    }
    Mesh* mesh = sharedMesh;
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->SetName(owner.GetName());
    mesh->m_OwnerInstanceID = owner.GetInstanceID();
    mesh->OnLoaded(4);
    return mesh;
}
