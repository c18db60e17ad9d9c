/*
 * Turns engine meshes into collision data for the physics kit, and creates and releases the kit's
 * mesh and height field objects. A cook takes positions and triangle indices from the mesh, welds
 * equal positions, transforms them if asked, then has the kit write its result into a
 * MemoryStream. Creating the kit mesh reads that same stream, which needs no rewind because
 * reading and writing keep separate positions. Methods that need the SDK fetch it at the call, and
 * return null or do nothing without it.
 */
#include "Runtime/physics/PhysicsModule.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"

// ---- MemoryStream -----------------------------------------------------------------------------

MemoryStream::MemoryStream(const void* data, uint32_t length)
    : m_OwnsBuffer(data == nullptr), m_External(data != nullptr), m_ReadPosition(0), m_WriteSize(0),
      m_Capacity(length), m_Buffer(nullptr)
{
    // With data the stream borrows the caller's block; without it the stream allocates and owns
    // length bytes, or starts with no block when length is 0.
    if (data != nullptr)
        m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    else if (length > 0)
        m_Buffer = static_cast<uint8_t*>(MallocWithLabel(length, 16, kMemFile, 0, __FILE__, __LINE__));
    // A capacity of 0 sends the next store through Grow instead of into a null block.
    if (m_OwnsBuffer && length > 0 && m_Buffer == nullptr)
        m_Capacity = 0;
}

MemoryStream::~MemoryStream()
{
    // A borrowed block stays with the caller.
    if (m_OwnsBuffer && m_Buffer != nullptr)
        FreeWithLabel(m_Buffer, kMemFile);
}

void MemoryStream::readBuffer(void* buffer, uint32_t size) const
{
    // The sum is 64-bit so that a large size cannot wrap past the test. A read that does not fit
    // is refused whole: the target and the read position stay as they were.
    if (uint64_t(m_ReadPosition) + size > Readable())
        return;
    if (size > 0)
        std::memcpy(buffer, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
}

uint8_t MemoryStream::readByte() const
{
    uint8_t value = 0;
    readBuffer(&value, sizeof(value));
    return value;
}

uint16_t MemoryStream::readWord() const
{
    uint16_t value = 0;
    readBuffer(&value, sizeof(value));
    return value;
}

uint32_t MemoryStream::readDword() const
{
    // The zero is what the caller gets when too few bytes are left. With 2 bytes left this returns
    // 0 and consumes nothing, so a readWord after it still gets them.
    uint32_t value = 0;
    readBuffer(&value, sizeof(value));
    return value;
}

float MemoryStream::readFloat() const
{
    float value = 0.0F;
    readBuffer(&value, sizeof(value));
    return value;
}

double MemoryStream::readDouble() const
{
    double value = 0.0;
    readBuffer(&value, sizeof(value));
    return value;
}

// Moves the stream to a larger block it owns; on failure nothing has changed. With 4000 bytes
// written in a 4096-byte block, a store of 100 gives 4096 + 4096 = 8192, and a store of 10000
// gives 4096 + 20000 = 24096.
bool MemoryStream::Grow(uint32_t needed)
{
    // Steps of 4096 bytes, or twice the block for large ones, so that cooking re-allocates rarely.
    uint64_t capacity =
        uint64_t(m_Capacity) + (needed - m_WriteSize <= 4096 ? 4096u : 2ull * (needed - m_WriteSize));
    if (capacity < needed)
        capacity = needed;
    if (capacity > 0xFFFFFFFFull)
        return false;
    uint8_t* grown = static_cast<uint8_t*>(MallocWithLabel(
        size_t(capacity), 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (grown == nullptr)
        return false;
    if (m_WriteSize > 0)
        std::memcpy(grown, m_Buffer, m_WriteSize);
    // Only after the copy may the old block go, and only if it was the stream's own.
    if (m_OwnsBuffer && m_Buffer != nullptr)
        FreeWithLabel(m_Buffer, kMemFile);
    m_Buffer = grown;
    m_Capacity = uint32_t(capacity);
    m_OwnsBuffer = true;
    m_External = false;
    return true;
}

// Appends at the write position. A store that would pass 32 bits or cannot get memory is dropped
// whole, and the stream returned looks the same as after a success.
NxStream& MemoryStream::storeBuffer(const void* buffer, uint32_t size)
{
    const uint64_t needed = uint64_t(m_WriteSize) + size;
    if (needed > 0xFFFFFFFFull)
        return *this;
    // The caller's memory is never written: the first store copies.
    if ((m_External || needed >= m_Capacity) && !Grow(uint32_t(needed)))
        return *this;
    if (size > 0)
        std::memcpy(m_Buffer + m_WriteSize, buffer, size);
    m_WriteSize = uint32_t(needed);
    return *this;
}

NxStream& MemoryStream::storeByte(uint8_t value)
{
    return storeBuffer(&value, sizeof(value));
}

NxStream& MemoryStream::storeWord(uint16_t value)
{
    return storeBuffer(&value, sizeof(value));
}

NxStream& MemoryStream::storeDword(uint32_t value)
{
    return storeBuffer(&value, sizeof(value));
}

NxStream& MemoryStream::storeFloat(float value)
{
    return storeBuffer(&value, sizeof(value));
}

NxStream& MemoryStream::storeDouble(double value)
{
    return storeBuffer(&value, sizeof(value));
}

// ---- cooking ----------------------------------------------------------------------------------

namespace
{
// Compares coordinates as raw bits, so 0.0 and -0.0 stay apart while a NaN matches itself, which
// float comparison would not give.
struct PositionBits
{
    uint32_t x, y, z;
    bool operator==(const PositionBits& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct PositionBitsHash
{
    size_t operator()(const PositionBits& p) const
    {
        // Round floats have empty low bits (1.0 is 0x3F800000), so the shifts fold the high bits
        // down to spread the buckets. Unsigned arithmetic makes the subtraction wrap harmlessly.
        const uint32_t h = p.x + 11u * p.y - 17u * p.z;
        return size_t(h ^ (h >> 12) ^ (h >> 22));
    }
};

// Positions equal bit for bit become one vertex; the indices follow.
void WeldPositions(std::vector<Vector3f>& positions, std::vector<uint32_t>& indices)
{
    std::unordered_map<PositionBits, uint32_t, PositionBitsHash> seen;
    seen.reserve(positions.size());
    std::vector<uint32_t> remap(positions.size());
    std::vector<Vector3f> welded;
    welded.reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        PositionBits bits;
        std::memcpy(&bits.x, &positions[i].x, 4);
        std::memcpy(&bits.y, &positions[i].y, 4);
        std::memcpy(&bits.z, &positions[i].z, 4);
        auto found = seen.find(bits);
        if (found == seen.end())
        {
            found = seen.emplace(bits, uint32_t(welded.size())).first;
            welded.push_back(positions[i]);
        }
        // Maps the old vertex to its first occurrence. Positions A B C A C D weld to A B C D with
        // remap 0 1 2 0 2 3, so indices 0 to 5 become 0 1 2 0 2 3.
        remap[i] = found->second;
    }
    // Needs each index to be below the old vertex count, which ExtractCollisionData has checked.
    for (uint32_t& index : indices)
        index = remap[index];
    positions.swap(welded);
}

// Gathers all submeshes into one triangle list. One unsuitable submesh fails the whole mesh, and
// the outputs may then be partly filled, so use them only on true.
bool ExtractCollisionData(Mesh& mesh, std::vector<Vector3f>& positions, std::vector<uint32_t>& indices)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.IsReadable())
    {
        LogMessage("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                   0, "", __LINE__, 1, mesh.GetInstanceID());
        return false;
    }
    positions.resize(vertexCount);
    mesh.GetVertices(positions.data());
    DynamicArray<uint32_t> submesh(kMemTempAlloc);
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const int topology = mesh.GetSubMeshFast(i).topology;
        submesh.Clear();
        if (topology == kPrimitiveTriangles)
            mesh.GetIndices(submesh, i);
        else if (topology == kPrimitiveTriangleStrip)
            mesh.GetTriangles(submesh, i);
        else
        {
            VELTO_LOG_ERROR("Failed to extract collision data: non-triangle mesh.");
            return false;
        }
        for (uint32_t index : submesh)
        {
            // Indices past the vertices would reach outside the positions.
            if (index >= vertexCount)
            {
                VELTO_LOG_ERROR("Failed getting triangles. Submesh index is out of bounds.");
                return false;
            }
            indices.push_back(index);
        }
    }
    return true;
}
} // namespace

bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags, MemoryStream& stream)
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    if (!ExtractCollisionData(mesh, positions, indices))
        return false;
    // Welding comes before the transform, so equality is judged on the mesh's own coordinates.
    WeldPositions(positions, indices);
    // With flags 0 the matrix is ignored, whatever it holds.
    if (flags != 0)
        for (Vector3f& p : positions)
            p = transform.MultiplyPoint3(p);
    // A lone triangle is passed twice, making numTriangles 2. The convex path is unaffected, as it
    // hands over points only.
    if (indices.size() == 3)
        indices.insert(indices.end(), {indices[0], indices[1], indices[2]});
    if (convex)
    {
        NxConvexMeshDesc desc;
        desc.numVertices = uint32_t(positions.size());
        desc.pointStrideBytes = 12;
        desc.points = positions.data();
        desc.flags = NX_CF_COMPUTE_CONVEX;
        return NxCookConvexMesh(desc, stream);
    }
    // Indices are narrowed to 16 bits below. The test counts welded vertices, so a mesh with more
    // may still pass, and convex cooking has already returned.
    if (positions.size() > 0xFFFF)
        return false;
    // The descriptor keeps a bare pointer to this array, so it must live until the cook call
    // returns.
    std::vector<uint16_t> narrow(indices.begin(), indices.end());
    NxTriangleMeshDesc desc;
    desc.numVertices = uint32_t(positions.size());
    desc.numTriangles = uint32_t(indices.size() / 3);
    desc.pointStrideBytes = 12;
    // Three 16-bit indices per triangle; the 12 above is three floats per point.
    desc.triangleStrideBytes = 6;
    desc.points = positions.data();
    desc.triangles = narrow.data();
    desc.flags = NX_MF_16_BIT_INDICES | ((flags & 4) != 0 ? uint32_t(NX_MF_FLIPNORMALS) : 0u);
    desc.heightFieldVerticalAxis = 255;
    desc.heightFieldVerticalExtent = 0.0F;
    desc.pmap = nullptr;
    desc.convexEdgeThreshold = 0.001F;
    return NxCookTriangleMesh(desc, stream);
}

// ---- the module -------------------------------------------------------------------------------

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManager();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0F, -9.81F, 0.0F);
}

// The convex flag must match the one used for cooking, and it also tells the caller which type the
// returned pointer has and so which release method to use.
void* PhysicsModule::CreateNxMeshFromStream(bool convex, MemoryStream& stream)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}

void PhysicsModule::ReleaseNxTriangleMesh(physicskit::NxTriangleMesh& mesh)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->releaseTriangleMesh(mesh);
}

void PhysicsModule::ReleaseNxConvexMesh(physicskit::NxConvexMesh& mesh)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->releaseConvexMesh(mesh);
}

bool PhysicsModule::CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags,
                             MemoryStream& stream)
{
    // The leading :: selects the free function; without it this method would call itself.
    return ::CookMesh(mesh, convex, transform, flags, stream);
}

void* PhysicsModule::CreateNxMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform,
                                          uint32_t flags)
{
    MemoryStream stream(nullptr, 0);
    if (!::CookMesh(mesh, convex, transform, flags, stream))
        return nullptr;
    return CreateNxMeshFromStream(convex, stream);
}

// The caller owns the stream and hands it back through DeleteMemoryStream. The cook's result is
// not reported: a mesh that fails extraction yields a stream with nothing written.
MemoryStream* PhysicsModule::CookMeshIntoNewStream(Mesh& mesh, bool convex)
{
    MemoryStream* stream = new MemoryStream(nullptr, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    ::CookMesh(mesh, convex, identity, 0, *stream);
    return stream;
}

void PhysicsModule::DeleteMemoryStream(MemoryStream* stream)
{
    delete stream;
}

void PhysicsModule::ReleaseHeightField(physicskit::NxHeightField& field)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->releaseHeightField(field);
}

physicskit::NxHeightField* PhysicsModule::CreateHeightField(const NxHeightFieldDesc& desc)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    return sdk != nullptr ? sdk->createHeightField(desc) : nullptr;
}
