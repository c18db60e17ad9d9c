#pragma once
// Mesh (43): vertex data in streams, a 16-bit index buffer cut into submeshes with a topology
// each, blend-shape data, bone influences, bind poses, bounds, compression settings and the
// policy for the CPU copy after upload. Users hear of changes through their nodes in the user
// list ("OnDidModifyMesh", "OnDidModifyMeshBounds", "OnDidModifyMeshDelete") and through the
// listener list; the vertex buffer is brought up to date when a renderer asks for it.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/kernels/SkinningKernels.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/meshes/MeshCollisionData.h"
#include "Runtime/meshes/MeshCompression.h"
#include "Runtime/meshes/VertexData.h"
#include "Runtime/objects/MeshReference.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/NamedObject.h"

class VBO;
class BinaryReadTransfer;
class BinaryWriteTransfer;
struct VertexBufferData;
struct IndexBufferData;

// Four weights then four bone indices, 32 bytes that the file stores as they are in memory.
template <> struct IsRawSerializedElement<BoneInfluence> : std::true_type
{
};
template <> struct SerializeTraits<BoneInfluence>
{
    static const char* GetTypeString(const BoneInfluence*) { return "BoneInfluence"; }
    template <class TransferFunction> static void Transfer(BoneInfluence& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.weight[0], "weight[0]");
        transfer.Transfer(data.weight[1], "weight[1]");
        transfer.Transfer(data.weight[2], "weight[2]");
        transfer.Transfer(data.weight[3], "weight[3]");
        transfer.Transfer(data.boneIndex[0], "boneIndex[0]");
        transfer.Transfer(data.boneIndex[1], "boneIndex[1]");
        transfer.Transfer(data.boneIndex[2], "boneIndex[2]");
        transfer.Transfer(data.boneIndex[3], "boneIndex[3]");
    }
    static constexpr size_t kMinimumByteSize = 32;
};

// A submesh's topology: the device's primitive codes (0 triangles ... 5 points).
typedef int MeshTopology;
enum
{
    kPrimitiveTriangleStrip = kPrimitiveTriangleStripDeprecated,
};

// Primitives of n indices of a topology (quads count as two triangles).
int GetPrimitiveCount(int topology, uint32_t indexCount);

struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB = AABB::zero;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex", 0x200000);
        transfer.Transfer(normal, "normal", 0x200000);
        transfer.Transfer(tangent, "tangent", 0x200000);
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    DynamicArray<BlendShapeVertex> vertices{kMemGeometry};
    DynamicArray<MeshBlendShape> shapes{kMemGeometry};
    std::vector<MeshBlendShapeChannel> channels;
    DynamicArray<float> fullWeights{kMemGeometry};

    void Clear()
    {
        vertices.Clear();
        shapes.Clear();
        channels.clear();
        fullWeights.Clear();
    }
    // Every range and vertex index inside its array and below the vertex count.
    bool IsValid(uint32_t vertexCount) const;
    // The first channel with that name (byte-wise) or name hash; -1 when none (MeshSkinning.cpp).
    int FindChannel(const char* name) const;
    int FindChannelByHash(uint32_t hash) const;
    // Empty for an index outside the channels.
    std::string GetChannelName(int index) const;

    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// A node an object keeps in a mesh's user list to receive its messages. Unlinks itself.
struct MeshUserNode
{
    MeshUserNode* previous = nullptr;
    MeshUserNode* next = nullptr;
    Object* owner = nullptr;

    explicit MeshUserNode(Object* object = nullptr) : owner(object) {}
    ~MeshUserNode() { Unlink(); }
    MeshUserNode(const MeshUserNode&) = delete;
    MeshUserNode& operator=(const MeshUserNode&) = delete;
    bool IsLinked() const { return previous != nullptr; }
    void Unlink();
};

// Listener events.
enum MeshListenerEvent
{
    kMeshListenerDeleted = 0,
    kMeshListenerChanged = 1,
};

// A listener node: its hook runs on "changed" (bounds) and "deleted" events. Unlinks itself.
struct MeshListenerNode
{
    MeshListenerNode* previous = nullptr;
    MeshListenerNode* next = nullptr;
    void (*notify)(void* user, Mesh& mesh, int event) = nullptr;
    void* user = nullptr;

    MeshListenerNode() = default;
    ~MeshListenerNode() { Unlink(); }
    MeshListenerNode(const MeshListenerNode&) = delete;
    MeshListenerNode& operator=(const MeshListenerNode&) = delete;
    bool IsLinked() const { return previous != nullptr; }
    void Unlink();
};

// Options of Mesh::SetIndices.
enum SetIndicesOptions
{
    kIndices16Bit = 0x01,
    kIndicesUpdateCollision = 0x04,
    kIndicesReserveOnly = 0x08,
    kIndicesWholeMeshSubmesh = 0x10,
    kIndicesDontRecalculateBounds = 0x20,
};

class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Mesh(int memLabel, int creationMode);
    ~Mesh() override;

    bool ReleaseMainThreadResources() override;
    void OnLoaded(int loadMode) override;
    void OnLoadedOnLoaderThread() override;

    // --- Queries
    uint32_t GetChannelMask() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int compression) { m_MeshCompression = uint8_t(compression); }
    int GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(int compression) { m_StreamCompression = uint8_t(compression); }
    int GetMeshID() const { return m_MeshID; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    // The shared physics shapes cooked from this mesh.
    MeshCollisionData& GetCollisionData() { return m_CollisionData; }
    const MeshCollisionData& GetCollisionData() const { return m_CollisionData; }

    uint32_t GetSubMeshCount() const { return m_SubMeshes.Size(); }
    const SubMesh& GetSubMeshFast(uint32_t index) const { return m_SubMeshes[index]; }
    // Null when the index buffer is empty or the submesh's first byte is outside it.
    const uint16_t* GetSubMeshIndexData(uint32_t submesh) const;
    uint16_t* GetSubMeshIndexData(uint32_t submesh);
    uint32_t GetIndexCount() const { return m_IndexBuffer.Size() / 2; }
    const DynamicArray<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    int GetPrimitiveCount() const;

    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData& GetVertexData() { return m_VertexData; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    const DynamicArray<BoneInfluence>& GetSkin() const { return m_Skin; }
    const DynamicArray<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const DynamicArray<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }

    const StreamsLayout& ChooseStreamLayout() const;
    const ChannelsLayout& ChooseChannelFormats() const;
    // Changes count, channels or layout when they differ; the channels present now that were not.
    uint32_t ResizeVertexData(uint32_t vertexCount, uint32_t channels, const StreamsLayout& streams,
                              const ChannelsLayout& formats);
    uint32_t ResizeVertices(uint32_t vertexCount, uint32_t channels);

    // 4: m_Skin; 2: {w0, w1, b0, b1} with weights over their sum; 1: boneIndex[0]. Null otherwise.
    const void* GetBoneWeights(int bonesPerVertex);
    int GetMaxBoneIndex();
    // The lowest bone index of the influences (0 without any); below 0 nothing may skin them.
    int GetMinBoneIndex();
    // One box per bind pose (min, max).
    const MinMaxAABB* GetCachedBonesBounds();

    void MarkChannelsChanged(uint32_t channels, bool indicesChanged);
    void SendMessageToUsers(const EngineMessageId& message);
    void AddUser(MeshUserNode& node);
    void AddListener(MeshListenerNode& node);
    void NotifyListeners(int event);
    void WaitOnGpuFence();
    void SetGpuFence(int fence)
    {
        m_GpuFence = fence;
        m_GpuFenceInUse = true;
    }

    // --- Editing (MeshEditing.cpp)
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUV(int uvIndex, const Vector2f* uv, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    void SetColors32(const ColorRGBAByte* colors, uint32_t count);
    void GetColors(ColorRGBAf* out) const;
    void GetColors32(ColorRGBAByte* out) const;
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(Vector4f* out) const;
    void GetUV(int uvIndex, Vector2f* out) const;
    bool SetBoneWeights(const BoneInfluence* influences, uint32_t count);
    void SetBindposes(const Matrix4x4f* matrices, uint32_t count);
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateNormals();
    // Writes defaults (white colours, UV1 copied from UV0) into the channels of new vertices.
    void InitializeVertexRange(uint32_t firstVertex, uint32_t count, uint32_t channels);

    bool SetIndices(const void* indices, uint32_t count, uint32_t submesh, int topology, int options);
    bool SetTriangles(const uint32_t* indices, uint32_t count, uint32_t submesh,
                      int topology = kPrimitiveTriangles)
    {
        return SetIndices(indices, count, submesh, topology, kIndicesUpdateCollision);
    }
    // Appends the submesh's triangles (quads split, strips unrolled).
    void GetTriangles(DynamicArray<uint32_t>& out, uint32_t submesh) const;
    // All submeshes, cleared first.
    void GetTriangles(DynamicArray<uint32_t>& out) const;
    void GetIndices(DynamicArray<uint32_t>& out, uint32_t submesh) const;
    bool GetTriangle(uint32_t triangle, uint32_t out[3]) const;
    // The submesh's triangles as one strip; empty when they do not make one.
    void GetTriangleStrip(DynamicArray<uint32_t>& out, uint32_t submesh) const;
    void SetTriangleStrip(const uint32_t* strip, uint32_t count, uint32_t submesh);
    void SetSubMeshCount(uint32_t count, bool recalculateBounds = true);
    void Clear(bool keepVertexLayout);
    void MarkDynamic() { m_IsDynamic = true; }
    bool IsDynamic() const { return m_IsDynamic; }

    static void CopyTransformed(Mesh& destination, const Mesh& source, const Matrix4x4f& matrix);
    static Mesh* GetInstantiatedMesh(Mesh* sharedMesh, Object& owner);
    int GetOwnerInstanceID() const { return m_OwnerInstanceID; }

    // --- GPU (MeshVBO.cpp)
    // The buffer, up to date for at least the wanted channels; null without indices.
    VBO* GetSharedVBO(uint32_t wantedChannels);
    void UpdateVBO(uint32_t wantedChannels);
    bool FillVBO(VBO& buffer, uint32_t wantedChannels);
    void GetVertexBufferData(VertexBufferData& out, uint32_t wantedChannels);
    void GetIndexBufferData(IndexBufferData& out) const;
    void AddDefaultColorsIfRequested(uint32_t wantedChannels);
    void UploadMeshData(bool markNoLongerReadable);
    VBO* GetVBO() const { return m_VBO; }
    uint32_t GetUploadedChannels() const { return m_UploadedChannels; }

    // --- Compression support
    DynamicArray<uint8_t>& GetIndexBufferForWrite() { return m_IndexBuffer; }
    DynamicArray<BoneInfluence>& GetSkinForWrite() { return m_Skin; }
    DynamicArray<Matrix4x4f>& GetBindposesForWrite() { return m_BindPose; }
    DynamicArray<uint32_t>& GetBoneNameHashesForWrite() { return m_BoneNameHashes; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // Drops every piece of geometry (vertices, indices, submeshes, skin, blend shapes).
    void ClearGeometryAfterBadData();

    // The id allocator's next free id (tests).
    static int PeekNextMeshID();

private:
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferWrite(BinaryWriteTransfer& transfer);
    template <class TransferFunction>
    void TransferGeometry(TransferFunction& transfer, CompressedMesh& compressed);
    // The fields before the geometry arrays, read and written alike.
    template <class TransferFunction> void TransferLeadingFields(TransferFunction& transfer);
    // Every count and index of the loaded geometry inside its array; the first fault's text.
    bool ValidateLoadedGeometry(std::string& fault) const;
    void RecalculateSubMeshBounds(SubMesh& submesh);
    void RecalculateSubMeshVertexRange(SubMesh& submesh);
    void RecalculateBoundsInternal();
    void FreeBoneCaches();
    void SyncColorOrder();
    void DeleteVBO();

    VertexData m_VertexData;
    uint8_t m_MeshCompression;
    uint8_t m_StreamCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    int32_t m_MeshID;
    int32_t m_MeshUsageFlags;
    DynamicArray<uint8_t> m_IndexBuffer;
    DynamicArray<SubMesh> m_SubMeshes;
    DynamicArray<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    DynamicArray<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash;
    DynamicArray<MinMaxAABB> m_CachedBonesAABB;
    DynamicArray<BoneInfluence> m_Skin;
    DynamicArray<BoneInfluence2> m_CachedSkin2;
    DynamicArray<int32_t> m_CachedSkin1;
    int32_t m_MaxBoneIndex;
    int32_t m_MinBoneIndex;
    AABB m_LocalAABB;
    MeshCollisionData m_CollisionData;
    MeshUserNode m_Users;
    MeshListenerNode m_Listeners;
    int32_t m_GpuFence;
    bool m_GpuFenceInUse;
    int32_t m_OwnerInstanceID;
    VBO* m_VBO;
    uint32_t m_UploadedChannels;
    bool m_VerticesDirty;
    bool m_IndicesDirty;
    bool m_IsDynamic;
    bool m_IsInternalMesh;
    bool m_ColorsInDeviceOrder;
};

// The submesh a renderer's material draws: past the last submesh, the last one.
uint32_t ChooseMeshSubset(const Mesh& mesh, int materialIndex);
// Gets the mesh's buffer for the channels the shader reads and draws the chosen submesh.
void DrawMeshSubset(const VertexChannelBindings& channels, Mesh& mesh, int subsetIndex);
void DrawMeshSubsetWithVBO(VBO& buffer, const Mesh& mesh, const VertexChannelBindings& channels,
                           int subsetIndex);

// Installs the triangle stripifier into the object model's strip helpers.
void InstallTriangleStripifier();
// Native side of "VeltoEngine.Mathf::PerlinNoise": the raw noise moved into about 0..1.
float PerlinNoiseScriptValue(float x, float y);
// The mesh classes' start-up: the class-table row, the stripifier and the vertex buffer reloader.
void RegisterMeshClasses();
