/*
 * Holds a mesh's geometry and what is derived from it: bone caches, bounds, submesh ranges,
 * collision data and the GPU buffers' dirty flags. Loading reads the fields, decodes compressed
 * geometry if there is any, and validates the result before OnLoaded uploads it and assigns an ID.
 * Edits go through MarkChannelsChanged, which marks dependent data stale and then tells the users.
 * Users and listeners hang on two intrusive rings whose heads live in the mesh, and both are told
 * before its resources are released.
 */
#include "Runtime/meshes/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/FiniteValueTransfer.h"

namespace
{
// Ids of live loaded meshes: a released id is handed out again before a new one, the most
// recently released first. Main thread only.
struct MeshIDAllocator
{
    DynamicArray<int32_t> freeIDs{kMemGeometry};
    // Starts at 1 because 0 in m_MeshID means that the mesh has no ID.
    int32_t next = 1;

    int32_t Allocate()
    {
        if (!freeIDs.Empty())
        {
            const int32_t id = freeIDs.Back();
            freeIDs.PopBack();
            return id;
        }
        return next++;
    }
    // Ignores 0 and negative values. After releasing 3 and then 5, the next two calls of Allocate
    // return 5 and 3.
    void Release(int32_t id)
    {
        if (id > 0)
            freeIDs.PushBack(id);
    }
};

MeshIDAllocator& GetMeshIDAllocator()
{
    static MeshIDAllocator s_Allocator;
    return s_Allocator;
}

// Takes the node out of the ring it is in before inserting it, so adding a linked node moves it.
// The node goes directly behind the head, which means the newest one is visited first.
template <class Node> void LinkAfter(Node& head, Node& node)
{
    node.Unlink();
    // A head that was never linked becomes a ring of one, so the insertion below needs no special
    // case for an empty list.
    if (head.next == nullptr)
        head.next = head.previous = &head;
    node.next = head.next;
    node.previous = &head;
    head.next->previous = &node;
    head.next = &node;
}

// A null previous pointer marks a node that is in no ring. Clearing both pointers at the end makes
// a second unlink do nothing.
template <class Node> void UnlinkNode(Node& node)
{
    if (node.previous == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
}

void ReportMeshError(const std::string& message, const Object* context)
{
    LogMessage(message.c_str(), 0, "", 0, 1, context != nullptr ? context->GetInstanceID() : 0);
}
} // namespace

void MeshUserNode::Unlink()
{
    UnlinkNode(*this);
}

void MeshListenerNode::Unlink()
{
    UnlinkNode(*this);
}

// Counts whole primitives and drops leftover indices. Quads count as two triangles each: 10
// indices make 10 / 4 * 2 = 4. A strip of 5 indices has 3 triangles, and the tests for short
// strips keep the unsigned subtraction from wrapping.
int GetPrimitiveCount(int topology, uint32_t n)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return int(n / 3);
    case kPrimitiveTriangleStrip:
        return n >= 2 ? int(n - 2) : 0;
    case kPrimitiveQuads:
        return int(n / 4 * 2);
    case kPrimitiveLines:
        return int(n / 2);
    case kPrimitiveLineStrip:
        return n >= 1 ? int(n - 1) : 0;
    case kPrimitivePoints:
        return int(n);
    default:
        return 0;
    }
}

// Checks the chain from the bottom up: vertices must refer to mesh vertices, shapes to a range of
// those entries, and channels to a range of shapes. Later code can then follow a channel down to a
// vertex without leaving an array.
bool BlendShapeData::IsValid(uint32_t vertexCount) const
{
    for (const BlendShapeVertex& vertex : vertices)
    {
        if (vertex.index >= vertexCount)
            return false;
    }
    for (const MeshBlendShape& shape : shapes)
    {
        // The sum is taken in 64 bits, so a huge firstVertex cannot wrap round to a small value
        // and pass.
        if (uint64_t(shape.firstVertex) + shape.vertexCount > vertices.Size())
            return false;
    }
    for (const MeshBlendShapeChannel& channel : channels)
    {
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(shapes.Size()))
            return false;
    }
    // One full weight per shape (frame).
    return fullWeights.Size() == shapes.Size();
}

Mesh::Mesh(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_MeshCompression(0), m_StreamCompression(0), m_IsReadable(true),
      m_KeepVertices(false), m_KeepIndices(false), m_MeshID(0), m_MeshUsageFlags(0),
      m_IndexBuffer(kMemVertexData), m_SubMeshes(kMemGeometry), m_BindPose(kMemGeometry),
      m_BoneNameHashes(kMemGeometry), m_RootBoneNameHash(0), m_CachedBonesAABB(kMemGeometry),
      m_Skin(kMemGeometry), m_CachedSkin2(kMemGeometry), m_CachedSkin1(kMemGeometry), m_MaxBoneIndex(-1),
      m_MinBoneIndex(0), m_LocalAABB(AABB::zero), m_GpuFence(0), m_GpuFenceInUse(false), m_OwnerInstanceID(0),
      m_VBO(nullptr), m_UploadedChannels(0), m_VerticesDirty(true), m_IndicesDirty(true), m_IsDynamic(false),
      m_IsInternalMesh(false), m_ColorsInDeviceOrder(false)
{
    // A new mesh has one empty submesh, and each ring starts with its head pointing at itself,
    // which is how the walks recognise an empty list.
    m_SubMeshes.PushBack(SubMesh());
    m_Users.next = m_Users.previous = &m_Users;
    m_Listeners.next = m_Listeners.previous = &m_Listeners;
}

Mesh::~Mesh()
{
    Mesh::ReleaseMainThreadResources();
    // Nodes belong to their owners and may outlive the mesh. Unlinking them here keeps them from
    // pointing at heads that are about to go away.
    while (m_Users.next != &m_Users)
        m_Users.next->Unlink();
    while (m_Listeners.next != &m_Listeners)
        m_Listeners.next->Unlink();
    // The sentinels point at themselves; detach them so their destructors do nothing.
    m_Users.previous = m_Users.next = nullptr;
    m_Listeners.previous = m_Listeners.next = nullptr;
}

// Tells users and listeners first, while the buffers, collision data and ID still exist, and then
// releases these. The destructor calls it as well, so it may run twice: the messages are sent
// again, but the ID is given back once.
bool Mesh::ReleaseMainThreadResources()
{
    WaitOnGpuFence();
    SendMessageToUsers(kOnDidModifyMeshDelete);
    NotifyListeners(kMeshListenerDeleted);
    DeleteVBO();
    m_CollisionData.Release();
    if (m_MeshID != 0)
    {
        GetMeshIDAllocator().Release(m_MeshID);
        m_MeshID = 0;
    }
    return true;
}

// The collision work started here on the loader thread is finished by CompleteLoad in OnLoaded.
void Mesh::OnLoadedOnLoaderThread()
{
    Super::OnLoadedOnLoaderThread();
    m_CollisionData.PrecookOnLoaderThread(*this);
}

void Mesh::OnLoaded(int loadMode)
{
    m_CollisionData.CompleteLoad(loadMode);
    Super::OnLoaded(loadMode);
    UploadMeshData(false);
    // A mesh that is loaded again keeps the ID it already has.
    if (m_MeshID == 0)
        m_MeshID = GetMeshIDAllocator().Allocate();
}

// Must follow the same choice as MeshIDAllocator::Allocate: with 3 and then 5 released it answers
// 5, and with nothing released it answers the counter. It takes no ID.
int Mesh::PeekNextMeshID()
{
    MeshIDAllocator& allocator = GetMeshIDAllocator();
    return allocator.freeIDs.Empty() ? allocator.next : allocator.freeIDs.Back();
}

void Mesh::WaitOnGpuFence()
{
    // Both OpenGL ES devices stamp fence 0 and never wait on it.
    m_GpuFenceInUse = false;
}

void Mesh::AddUser(MeshUserNode& node)
{
    LinkAfter(m_Users, node);
}

void Mesh::AddListener(MeshListenerNode& node)
{
    LinkAfter(m_Listeners, node);
}

// The message carries the mesh as an integer-sized pointer with its class ID beside it, so a
// receiver must check the type before casting back.
void Mesh::SendMessageToUsers(const EngineMessageId& message)
{
    MessageData data;
    data.type = kClassIDMesh;
    data.data = reinterpret_cast<intptr_t>(this);
    for (MeshUserNode* node = m_Users.next; node != nullptr && node != &m_Users;)
    {
        // A receiver may unlink its own node.
        MeshUserNode* next = node->next;
        // The class test makes the downcast valid; nodes whose owner is missing or is no component
        // are passed over.
        if (node->owner != nullptr && node->owner->IsDerivedFrom(kClassIDComponent))
            DispatchMessageToComponent(static_cast<Velto::Component*>(node->owner), message, data);
        node = next;
    }
}

void Mesh::NotifyListeners(int event)
{
    for (MeshListenerNode* node = m_Listeners.next; node != nullptr && node != &m_Listeners;)
    {
        // Read before the callback, so that a listener may unlink its own node while it is being
        // told.
        MeshListenerNode* next = node->next;
        if (node->notify != nullptr)
            node->notify(node->user, *this, event);
        node = next;
    }
}

// Offsets are in bytes and indices are 16 bits wide. Gives null for an unknown submesh, an empty
// buffer or a start beyond its end. The length is not tested here, so a caller must bound its
// reads by the submesh's indexCount.
const uint16_t* Mesh::GetSubMeshIndexData(uint32_t submesh) const
{
    if (submesh >= m_SubMeshes.Size() || m_IndexBuffer.Empty() ||
        m_SubMeshes[submesh].firstByte >= m_IndexBuffer.Size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.Data() + m_SubMeshes[submesh].firstByte);
}

uint16_t* Mesh::GetSubMeshIndexData(uint32_t submesh)
{
    return const_cast<uint16_t*>(static_cast<const Mesh*>(this)->GetSubMeshIndexData(submesh));
}

int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    // The leading :: is needed because the member function of the same name hides the free one.
    for (const SubMesh& submesh : m_SubMeshes)
        total += ::GetPrimitiveCount(submesh.topology, submesh.indexCount);
    return total;
}

// Bone weights or blend shape channels select the skinned layout. Adding the first of them
// therefore changes the answer, and the next ResizeVertices rebuilds the vertex data to match.
const StreamsLayout& Mesh::ChooseStreamLayout() const
{
    return !m_Skin.Empty() || !m_Shapes.channels.empty() ? SkinnedStreamLayout : DefaultStreamLayout;
}

const ChannelsLayout& Mesh::ChooseChannelFormats() const
{
    // Both compact layouts are used only where the device reads half floats; without that,
    // m_StreamCompression has no effect on the choice.
    if (gGraphicsCaps.hasVertexHalfFloat)
    {
        if (m_StreamCompression == 2)
            return ByteNormalsChannelsLayout;
        if (m_StreamCompression == 1)
            return HalfChannelsLayout;
    }
    return DefaultChannelsLayout;
}

// Rebuilds the vertex data only if the count, channels or layout differ or the storage is missing.
// Returns the channels that were not there before, which tells the caller what still needs values:
// going from mask 0b0011 to 0b0111 returns 0b0100.
uint32_t Mesh::ResizeVertexData(uint32_t vertexCount, uint32_t channels, const StreamsLayout& streams,
                                const ChannelsLayout& formats)
{
    const uint32_t before = m_VertexData.GetChannelMask();
    if (vertexCount != m_VertexData.GetVertexCount() || channels != before ||
        !m_VertexData.LayoutMatches(streams, formats) ||
        (m_VertexData.GetDataPtr() == nullptr && vertexCount != 0))
    {
        WaitOnGpuFence();
        m_VertexData.Resize(vertexCount, channels, streams, formats);
        // A mesh with bone weights needs one entry per vertex; loading rejects a mismatch. A mesh
        // without any stays unskinned.
        if (!m_Skin.Empty())
            m_Skin.ResizeFill(m_VertexData.GetVertexCount(), BoneInfluence());
    }
    return m_VertexData.GetChannelMask() & ~before;
}

uint32_t Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels)
{
    return ResizeVertexData(vertexCount, channels, ChooseStreamLayout(), ChooseChannelFormats());
}

void Mesh::FreeBoneCaches()
{
    m_CachedSkin2.FreeAndReset();
    m_CachedSkin1.FreeAndReset();
    m_CachedBonesAABB.FreeAndReset();
    // -1 makes GetMaxBoneIndex scan the weights again.
    m_MaxBoneIndex = -1;
    m_MinBoneIndex = 0;
}

// Returns weights in the layout for 4, 2 or 1 bones per vertex, and null for other counts or an
// unskinned mesh. The smaller layouts are built on first use and kept by the mesh. A cache counts
// as current when its size matches m_Skin, so code that edits weights without changing their
// number must call FreeBoneCaches.
const void* Mesh::GetBoneWeights(int bonesPerVertex)
{
    if (m_Skin.Empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.Data();
    if (bonesPerVertex == 2)
    {
        if (m_CachedSkin2.Size() != m_Skin.Size())
        {
            if (!m_CachedSkin2.ResizeFill(m_Skin.Size(), BoneInfluence2()))
                return nullptr;
            for (uint32_t i = 0; i < m_Skin.Size(); ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                BoneInfluence2& out = m_CachedSkin2[i];
                // Two weights are rescaled to add up to 1: 0.5 and 0.25 have the sum 0.75 and
                // become about 0.667 and 0.333.
                const float sum = in.weight[0] + in.weight[1];
                // Influences whose first two weights are 0 (new entries are all zero) would
                // give 0/0, and skinning would write NaN positions: they follow bone 0 fully.
                if (sum == 0.0F)
                {
                    out.weight[0] = 1.0F;
                    out.weight[1] = 0.0F;
                }
                else
                {
                    out.weight[0] = in.weight[0] / sum;
                    out.weight[1] = in.weight[1] / sum;
                }
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_CachedSkin2.Data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_CachedSkin1.Size() != m_Skin.Size())
        {
            if (!m_CachedSkin1.ResizeFill(m_Skin.Size(), 0))
                return nullptr;
            // Takes the first bone whatever its weight, so this is the strongest bone only if
            // influences are stored strongest first.
            for (uint32_t i = 0; i < m_Skin.Size(); ++i)
                m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_CachedSkin1.Data();
    }
    return nullptr;
}

int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex;
    // Starting at 0 gives an unskinned mesh the range 0 to 0 and keeps the cached maximum from
    // being -1, the mark for not computed. The minimum is below 0 only if an index is.
    int highest = 0;
    int lowest = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int k = 0; k < 4; ++k)
        {
            highest = std::max(highest, int(influence.boneIndex[k]));
            lowest = std::min(lowest, int(influence.boneIndex[k]));
        }
    m_MaxBoneIndex = highest;
    m_MinBoneIndex = lowest;
    return highest;
}

int Mesh::GetMinBoneIndex()
{
    // Called for its side effect: it fills both cached limits, or leaves them if they are current.
    GetMaxBoneIndex();
    return m_MinBoneIndex;
}

// Builds one box per bind pose, in that bone's space, around the vertices the bone influences. The
// result is kept until FreeBoneCaches or a change of positions or indices drops it. A bone that
// moves no vertex keeps its box as Init left it.
const MinMaxAABB* Mesh::GetCachedBonesBounds()
{
    if (m_CachedBonesAABB.Size() == m_BindPose.Size())
        return m_CachedBonesAABB.Data();
    const uint32_t oldSize = m_CachedBonesAABB.Size();
    if (!m_CachedBonesAABB.ResizeFill(m_BindPose.Size(), MinMaxAABB()))
        return nullptr;
    for (uint32_t i = oldSize; i < m_CachedBonesAABB.Size(); ++i)
        m_CachedBonesAABB[i].Init();
    // The smaller count bounds the reads of both positions and weights below.
    const uint32_t vertexCount = std::min(m_VertexData.GetVertexCount(), m_Skin.Size());
    StrideIterator<Vector3f> positions = m_VertexData.MakeVector3Iterator(kShaderChannelVertex);
    if (positions.IsNull())
        return m_CachedBonesAABB.Data();
    const int boneCount = int(m_BindPose.Size());
    DynamicArray<Vector3f> minima(kMemTempAlloc);
    DynamicArray<Vector3f> maxima(kMemTempAlloc);
    // With blend shapes, each vertex gets the extent of its base position and of each delta added
    // to it singly. A vertex at x = 1 with deltas of +2 and -3 spans -2 to 3.
    const bool withShapes = !m_Shapes.vertices.Empty();
    if (withShapes)
    {
        if (!minima.ResizeFill(vertexCount, Vector3f()) || !maxima.ResizeFill(vertexCount, Vector3f()))
            return m_CachedBonesAABB.Data();
        for (uint32_t v = 0; v < vertexCount; ++v)
            minima[v] = maxima[v] = positions[v];
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
        {
            if (shape.index >= vertexCount)
                continue;
            const Vector3f p = positions[shape.index] + shape.vertex;
            minima[shape.index] =
                Vector3f(std::min(minima[shape.index].x, p.x), std::min(minima[shape.index].y, p.y),
                         std::min(minima[shape.index].z, p.z));
            maxima[shape.index] =
                Vector3f(std::max(maxima[shape.index].x, p.x), std::max(maxima[shape.index].y, p.y),
                         std::max(maxima[shape.index].z, p.z));
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const BoneInfluence& influence = m_Skin[v];
        for (int k = 0; k < 4; ++k)
        {
            const int bone = influence.boneIndex[k];
            // Written as a negated test so that a NaN weight is skipped like a zero one. The index
            // tests keep both m_BindPose and the box array in range.
            if (!(influence.weight[k] > 0.0F) || bone < 0 || bone >= boneCount)
                continue;
            MinMaxAABB& box = m_CachedBonesAABB[uint32_t(bone)];
            if (withShapes)
            {
                box.Encapsulate(m_BindPose[uint32_t(bone)].MultiplyPoint3(minima[v]));
                box.Encapsulate(m_BindPose[uint32_t(bone)].MultiplyPoint3(maxima[v]));
            }
            else
                box.Encapsulate(m_BindPose[uint32_t(bone)].MultiplyPoint3(positions[v]));
        }
    }
    return m_CachedBonesAABB.Data();
}

// To be called after vertex or index edits, with the mask of the channels touched. The flags and
// caches are updated before the message goes out, so a user that reacts at once already sees the
// old data marked stale.
void Mesh::MarkChannelsChanged(uint32_t channels, bool indicesChanged)
{
    if (channels != 0)
        m_VerticesDirty = true;
    if (indicesChanged)
        m_IndicesDirty = true;
    // Collision data and bone boxes depend on positions and triangles, so a change to colours or
    // texture coordinates alone leaves them in place.
    if ((channels & kVertexChannelPositionMask) != 0 || indicesChanged)
    {
        m_CollisionData.MarkStale();
        m_CachedBonesAABB.FreeAndReset();
    }
    SendMessageToUsers(kOnDidModifyMesh);
}

// Finds the span of vertices that the submesh's indices use. Indices 4, 9 and 6 give firstVertex 4
// and vertexCount 9 - 4 + 1 = 6. A submesh without indices, or with a range outside the buffer,
// gets an empty span.
void Mesh::RecalculateSubMeshVertexRange(SubMesh& submesh)
{
    const uint16_t* indices =
        submesh.indexCount != 0 &&
                uint64_t(submesh.firstByte) + 2ull * submesh.indexCount <= m_IndexBuffer.Size()
            ? reinterpret_cast<const uint16_t*>(m_IndexBuffer.Data() + submesh.firstByte)
            : nullptr;
    if (indices == nullptr)
    {
        submesh.firstVertex = 0;
        submesh.vertexCount = 0;
        return;
    }
    // The largest 16-bit value, so the first index replaces it or equals it.
    uint32_t lowest = 0xFFFF;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < submesh.indexCount; ++i)
    {
        lowest = std::min<uint32_t>(lowest, indices[i]);
        highest = std::max<uint32_t>(highest, indices[i]);
    }
    submesh.firstVertex = lowest;
    submesh.vertexCount = highest - lowest + 1;
}

void Mesh::RecalculateSubMeshBounds(SubMesh& submesh)
{
    MinMaxAABB box;
    StrideIterator<Vector3f> positions = m_VertexData.MakeVector3Iterator(kShaderChannelVertex);
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (!positions.IsNull() && submesh.indexCount != 0 &&
        uint64_t(submesh.firstByte) + 2ull * submesh.indexCount <= m_IndexBuffer.Size())
    {
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.Data() + submesh.firstByte);
        for (uint32_t i = 0; i < submesh.indexCount; ++i)
        {
            // Indices beyond the vertex data are skipped, as this can run on geometry that is not
            // validated.
            if (indices[i] < vertexCount)
                box.Encapsulate(positions[indices[i]]);
        }
    }
    // A box that took in no point has no usable centre or extent, so it becomes the zero box.
    submesh.localAABB = box.IsEmpty() ? AABB::zero : AABB(box.GetCenter(), box.GetExtent());
}

// The mesh box covers all vertices, also those no index uses, and each blend shape delta added to
// its base position. The submesh boxes updated at the end cover just the base positions of indexed
// vertices.
void Mesh::RecalculateBoundsInternal()
{
    MinMaxAABB box;
    StrideIterator<Vector3f> positions = m_VertexData.MakeVector3Iterator(kShaderChannelVertex);
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (!positions.IsNull())
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            box.Encapsulate(positions[v]);
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
        {
            if (shape.index < vertexCount)
                box.Encapsulate(positions[shape.index] + shape.vertex);
        }
    }
    m_LocalAABB = vertexCount != 0 && !box.IsEmpty() ? AABB(box.GetCenter(), box.GetExtent()) : AABB::zero;
    for (SubMesh& submesh : m_SubMeshes)
        RecalculateSubMeshBounds(submesh);
}

void Mesh::SyncColorOrder()
{
    // Both devices keep colours in the plain order; converting copies each colour unchanged.
    m_ColorsInDeviceOrder = false;
}

// Puts the geometry back to the constructor's state, including the single empty submesh, so code
// that expects submesh 0 still works. Swapping with a local object frees the old vertex data on
// return.
void Mesh::ClearGeometryAfterBadData()
{
    VertexData empty;
    m_VertexData.Swap(empty);
    m_IndexBuffer.FreeAndReset();
    m_SubMeshes.Clear();
    m_SubMeshes.PushBack(SubMesh());
    m_Skin.FreeAndReset();
    m_Shapes.Clear();
    FreeBoneCaches();
    m_LocalAABB = AABB::zero;
    m_VerticesDirty = m_IndicesDirty = true;
}

// Stops at the first fault and describes it as a clause that completes the message in
// TransferRead. The order matters: the buffer's size is checked before it is read as 16-bit
// indices, and index values are checked against the vertex count before anything fetches vertices
// through them.
bool Mesh::ValidateLoadedGeometry(std::string& fault) const
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if ((m_IndexBuffer.Size() & 1u) != 0)
    {
        fault = "its index buffer holds an odd number of bytes";
        return false;
    }
    for (uint32_t s = 0; s < m_SubMeshes.Size(); ++s)
    {
        const SubMesh& submesh = m_SubMeshes[s];
        // A submesh must start on a whole index and end inside the buffer: firstByte 6 with 3
        // indices needs 6 + 2 * 3 = 12 bytes.
        if ((submesh.firstByte & 1u) != 0 ||
            uint64_t(submesh.firstByte) + 2ull * uint64_t(submesh.indexCount) > m_IndexBuffer.Size())
        {
            fault = FormatString("submesh %u lies outside the index buffer", s);
            return false;
        }
        // An empty vertex span is accepted whatever its firstVertex says.
        if (submesh.vertexCount != 0 && uint64_t(submesh.firstVertex) + submesh.vertexCount > vertexCount)
        {
            fault = FormatString("submesh %u names vertices the mesh does not have", s);
            return false;
        }
    }
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.Data());
    for (uint32_t i = 0; i < m_IndexBuffer.Size() / 2; ++i)
    {
        if (indices[i] >= vertexCount)
        {
            fault = "an index refers to a vertex the mesh does not have";
            return false;
        }
    }
    if (!m_Skin.Empty())
    {
        if (m_Skin.Size() != vertexCount)
        {
            fault = "its bone weights do not match its vertices";
            return false;
        }
        // Only negative bone indices are refused here; those beyond the bind poses pass, so
        // readers need their own upper limit, as GetCachedBonesBounds has.
        for (const BoneInfluence& influence : m_Skin)
        {
            for (int k = 0; k < 4; ++k)
            {
                if (influence.boneIndex[k] < 0)
                {
                    fault = "a bone index is negative";
                    return false;
                }
            }
        }
    }
    if (!m_Shapes.IsValid(vertexCount))
    {
        fault = "its blend shapes refer to vertices, shapes or weights it does not have";
        return false;
    }
    // Non-finite values would spread through bounds, skinning and everything drawn.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_VertexData.GetChannel(c);
        const uint8_t* at = m_VertexData.GetChannelPointer(c);
        // Absent channels have nothing to test, and the 4-byte reads below fit only the plain
        // float format.
        if (at == nullptr || channel.format != kChannelFormatFloat)
            continue;
        const int stride = m_VertexData.GetChannelStride(c);
        for (uint32_t v = 0; v < vertexCount; ++v, at += stride)
        {
            for (int k = 0; k < channel.dimension; ++k)
            {
                float value;
                // Copying the bytes avoids a misaligned float read, as the pointer advances by a
                // stride taken from loaded data.
                std::memcpy(&value, at + 4 * k, 4);
                if (!std::isfinite(value))
                {
                    fault = FormatString("vertex %u holds a non-finite value in channel %d", v, c);
                    return false;
                }
            }
        }
    }
    FiniteValueTransfer check;
    // The check works on copies because it takes its values by reference and may repair them,
    // while this method must leave the mesh unchanged. One repair is enough to refuse the mesh.
    DynamicArray<Matrix4x4f> bindPoses = m_BindPose;
    BlendShapeData shapes = m_Shapes;
    AABB bounds = m_LocalAABB;
    check.Transfer(bindPoses, "m_BindPose");
    check.Transfer(shapes, "m_Shapes");
    check.Transfer(bounds, "m_LocalAABB");
    if (check.GetRepairCount() != 0)
    {
        fault = check.GetFirstRepair();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Transfers

template <class TransferFunction> void Mesh::TransferLeadingFields(TransferFunction& transfer)
{
    // TransferRead and TransferGeometry both begin with this sequence. Its order is the stored
    // layout, so a field added or moved here changes the format for reading and writing alike.
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    transfer.Transfer(m_BindPose, "m_BindPose", 1);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    // Brings the stream back to its alignment after the single-byte fields.
    transfer.Align();
}

template <class TransferFunction>
void Mesh::TransferGeometry(TransferFunction& transfer, CompressedMesh& compressed)
{
    TransferLeadingFields(transfer);

    // Compressed meshes store their geometry only in m_CompressedMesh; copies in memory carry
    // the exact data.
    const bool storedCompressed = m_MeshCompression != 0 && !transfer.IsInMemoryObjectCopy();
    if (storedCompressed && transfer.IsWriting())
    {
        // Empty arrays are written under the usual names, so the sequence of fields is the same
        // for compressed and plain meshes and the reader needs no second layout.
        DynamicArray<uint8_t> noIndices(kMemVertexData);
        DynamicArray<BoneInfluence> noSkin(kMemGeometry);
        VertexData noVertices;
        transfer.Transfer(noIndices, "m_IndexBuffer", 1);
        transfer.Transfer(noSkin, "m_Skin", 1);
        transfer.Transfer(noVertices, "m_VertexData", 1);
        transfer.Align();
    }
    else
    {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Transfer(m_Skin, "m_Skin", 1);
        transfer.Transfer(m_VertexData, "m_VertexData", 1);
        transfer.Align();
    }
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
}

// Picks the path at compile time. Reference remapping stops after the base class, binary reading
// and writing have their own functions, and other transfers walk the fields with an empty
// compressed record.
template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    if constexpr (std::is_same<TransferFunction, ReferenceRemapTransfer>::value)
        return;
    else if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value)
        TransferRead(transfer);
    else if constexpr (std::is_same<TransferFunction, BinaryWriteTransfer>::value)
        TransferWrite(transfer);
    else
    {
        CompressedMesh compressed;
        TransferGeometry(transfer, compressed);
    }
}

void Mesh::TransferWrite(BinaryWriteTransfer& transfer)
{
    SyncColorOrder();
    CompressedMesh compressed;
    // This condition must match storedCompressed in TransferGeometry. If only that one held, the
    // plain fields would be written empty with nothing encoded to replace them.
    if (m_MeshCompression != 0 && !transfer.IsInMemoryObjectCopy())
        EncodeCompressedMesh(compressed, *this, m_MeshCompression);
    TransferGeometry(transfer, compressed);
}

// Reads the fields in the order TransferGeometry writes them, then drops everything derived from
// the previous contents, and only then decodes and validates. It has its own copy of the sequence
// because the vertex data's read reports whether it succeeded.
void Mesh::TransferRead(BinaryReadTransfer& transfer)
{
    WaitOnGpuFence();
    // The plain fields first, the vertex data through its checked read.
    TransferLeadingFields(transfer);
    transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", 1);
    transfer.Transfer(m_Skin, "m_Skin", 1);
    bool vertexDataValid = m_VertexData.TransferRead(transfer);
    transfer.Align();
    CompressedMesh compressed;
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);

    // The bone caches are compared by size alone, so a reload with the same number of weights
    // would otherwise go on using the old ones.
    FreeBoneCaches();
    m_VerticesDirty = m_IndicesDirty = true;
    m_CollisionData.MarkStale();
    m_ColorsInDeviceOrder = false;

    // These fields come from bundle files and downloads; every count, size and index is checked
    // before anything reads through it, and a mesh that fails loads empty.
    std::string fault;
    if (m_MeshCompression != 0 && !transfer.IsInMemoryObjectCopy())
    {
        // A compressed mesh takes its geometry from the record alone, so whatever the plain fields
        // held is dropped before decoding fills them.
        m_IndexBuffer.Clear();
        m_Skin.Clear();
        VertexData discarded;
        m_VertexData.Swap(discarded);
        // The result of the plain read no longer matters once that vertex data is discarded.
        vertexDataValid = true;
        if (!DecodeCompressedMesh(compressed, *this))
            fault = "its compressed data does not describe one consistent mesh";
    }
    if (fault.empty() && !vertexDataValid)
        fault = "its vertex data does not match its channel and stream layout";
    // Decoded geometry passes the same checks as plain geometry. An earlier fault skips them, so
    // the message names the first cause.
    if (fault.empty())
        ValidateLoadedGeometry(fault);
    if (!fault.empty())
    {
        ReportMeshError(FormatString("Mesh '%s' cannot be loaded: %s. The mesh is loaded empty.", GetName(),
                                     fault.c_str()),
                        this);
        // The object itself stays usable: OnLoaded can still upload it and give it an ID, with
        // nothing to draw.
        ClearGeometryAfterBadData();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
