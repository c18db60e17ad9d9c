// The layer's cooked format, little-endian through the stream's typed stores:
//   magic "VKCM", version 1, kind (1 triangle mesh, 2 convex), flags, vertex count, index count,
//   the vertex floats, then (triangle mesh) 32-bit indices or (convex) nothing more: the hull's
//   points are the vertices; the magic again closes the stream, so that a cut one is refused.
// Creation checks every count against fixed bounds and against the bytes left in the stream before
// it allocates, every read for being whole and every index against the vertex count, so that a
// damaged stream gives no mesh.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <LinearMath/btConvexHullComputer.h>

#include "Host/physicskit/KitInternal.h"

namespace
{
// Turns caller-supplied points and triangles into a compact byte stream, and turns such a stream
// back into mesh objects that the SDK owns. Cooking copies the input into packed arrays and
// rejects bad numbers, indices or flat point sets before it writes a single byte, so a refused
// mesh leaves the stream untouched. Creation reads the same fields in the same order, so the write
// and read sides must change together. Finished meshes are entered in the SDK's sets, which the
// release methods consult before deleting. Cooking works only between the init and close calls;
// creation does not depend on them.
const uint32_t kMagic = 0x4D434B56u; // "VKCM"
const uint32_t kVersion = 1;
const uint32_t kKindTriangleMesh = 1;
const uint32_t kKindConvex = 2;
// Bounds that no mesh of a mobile scene comes near; they stop huge allocations from bad data.
const uint32_t kMaxVertices = 1u << 22;
// Three indices for each of 1 << 22 triangles. At both limits the payload is about 100 million
// bytes, so the counts also fit the int casts made for Bullet.
const uint32_t kMaxIndices = 3u << 22;
bool s_CookingStarted = false;

// Packs strided input into x, y, z triples. With a stride of 32, point 2 is read from byte 64, and
// whatever follows its first 12 bytes is skipped. The memcpy lets the source have any alignment.
void ReadPoints(const void* points, uint32_t count, uint32_t stride, std::vector<float>& out)
{
    const char* base = static_cast<const char*>(points);
    out.resize(size_t(count) * 3);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(&out[size_t(i) * 3], base + size_t(i) * stride, 12);
}

bool AllFinite(const std::vector<float>& values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A point set with no volume (a point, a line, a plane) makes no convex mesh.
bool IsFlat(const std::vector<float>& points)
{
    // Works up one dimension at a time: the point farthest from the first gives a line, the point
    // farthest from that line gives a plane, and the greatest distance from the plane gives the
    // thickness. Fewer than four points can't enclose a volume.
    const size_t count = points.size() / 3;
    if (count < 4)
        return true;
    auto at = [&](size_t i) { return btVector3(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]); };
    size_t far = 0;
    for (size_t i = 1; i < count; ++i)
        if ((at(i) - at(0)).length2() > (at(far) - at(0)).length2())
            far = i;
    const btVector3 a = at(0), b = at(far);
    const float scale = (b - a).length();
    // The farthest point is at no distance, so all the points coincide.
    if (scale <= 0.0F)
        return true;
    size_t third = 0;
    float best = 0.0F;
    for (size_t i = 0; i < count; ++i)
    {
        // The cross product's length is the distance from the line times scale; as scale is the
        // same for all points, comparing it ranks them by distance.
        const float d = (at(i) - a).cross(b - a).length();
        if (d > best)
        {
            best = d;
            third = i;
        }
    }
    const btVector3 normal = (b - a).cross(at(third) - a);
    // Both sides carry a factor of scale, so this tests whether the distance from the line is at
    // most a millionth of the extent: 0.00001 for a set 10 units long. If all points lie on the
    // line, third stays 0 and the normal is zero, which must return here before it is normalized
    // below.
    if (normal.length() <= 1e-6F * scale * scale)
        return true;
    float height = 0.0F;
    for (size_t i = 0; i < count; ++i)
        height = std::max(height, std::fabs((at(i) - a).dot(normal.normalized())));
    return height <= 1e-6F * scale;
}

// Six dwords, 24 bytes, which is the size ReadHeader asks for before it reads any.
void WriteHeader(NxStream& stream, uint32_t kind, uint32_t flags, uint32_t vertices, uint32_t indices)
{
    stream.storeDword(kMagic).storeDword(kVersion).storeDword(kind).storeDword(flags);
    stream.storeDword(vertices).storeDword(indices);
}

bool ReadHeader(const NxStream& stream, uint32_t kind, uint32_t& flags, uint32_t& vertices, uint32_t& indices,
                const char* what)
{
    // The length test must come first, as the reads after it consume the stream. A mismatch
    // returns at once, leaving the stream partly read.
    if (stream.getBytesLeft() < 24 || stream.readDword() != kMagic || stream.readDword() != kVersion ||
        stream.readDword() != kind)
        return false;
    flags = stream.readDword();
    vertices = stream.readDword();
    indices = stream.readDword();
    // Zero indices pass here because a convex mesh has none; each create method then applies its
    // own rule to the count.
    if (vertices == 0 || vertices > kMaxVertices || indices > kMaxIndices || indices % 3 != 0)
        return false;
    // The points, the indices and the closing magic must all be in the stream before anything is
    // sized from the counts.
    const uint64_t needed = uint64_t(vertices) * 12u + uint64_t(indices) * 4u + 4u;
    // For 8 vertices and 36 indices, 96 + 144 + 4 = 244 bytes must remain. More is accepted, so
    // other data may follow the mesh in the stream.
    if (needed > stream.getBytesLeft())
    {
        char message[160];
        snprintf(message, sizeof(message), "%s: the stream holds %llu bytes, its counts need %llu", what,
                 static_cast<unsigned long long>(stream.getBytesLeft()),
                 static_cast<unsigned long long>(needed));
        physicskit::ReportKitError(NXE_INVALID_PARAMETER, message);
        return false;
    }
    return true;
}

// A read that does not consume all it asked for (a short stream) fails the load and says so.
bool ReadAll(const NxStream& stream, void* buffer, size_t size, const char* what)
{
    // Taken before the read, so that the drop in bytes left shows how much was really consumed.
    const uint64_t left = stream.getBytesLeft();
    if (size <= left && size <= 0xFFFFFFFFu)
    {
        stream.readBuffer(buffer, uint32_t(size));
        if (stream.getBytesLeft() == left - size)
            return true;
    }
    char message[160];
    snprintf(message, sizeof(message), "%s: a read of %zu bytes found %llu left in the stream", what, size,
             static_cast<unsigned long long>(left));
    physicskit::ReportKitError(NXE_INVALID_PARAMETER, message);
    return false;
}
} // namespace

bool NxInitCooking(NxUserAllocator*, NxUserOutputStream*)
{
    s_CookingStarted = true;
    return true;
}

void NxCloseCooking()
{
    s_CookingStarted = false;
}

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    if (!s_CookingStarted || !desc.isValid() || desc.numTriangles == 0 || desc.numVertices > kMaxVertices ||
        desc.numTriangles > kMaxIndices / 3)
        return false;
    std::vector<float> points;
    ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points);
    if (!AllFinite(points))
        return false;
    std::vector<uint32_t> indices(size_t(desc.numTriangles) * 3);
    const char* base = static_cast<const char*>(desc.triangles);
    const bool wide = (desc.flags & NX_MF_16_BIT_INDICES) == 0;
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        const char* row = base + size_t(t) * desc.triangleStrideBytes;
        for (int k = 0; k < 3; ++k)
        {
            uint32_t index = 0;
            if (wide)
                std::memcpy(&index, row + 4 * k, 4);
            else
            {
                uint16_t narrow = 0;
                std::memcpy(&narrow, row + 2 * k, 2);
                index = narrow;
            }
            // Checked while the indices are gathered, ahead of the first write.
            if (index >= desc.numVertices)
                return false;
            indices[size_t(t) * 3 + size_t(k)] = index;
        }
    }
    // Only the flip flag is kept, and the indices are stored in the caller's order; the winding is
    // reversed at load.
    WriteHeader(stream, kKindTriangleMesh, desc.flags & NX_MF_FLIPNORMALS, desc.numVertices,
                uint32_t(indices.size()));
    for (float v : points)
        stream.storeFloat(v);
    for (uint32_t index : indices)
        stream.storeDword(index);
    stream.storeDword(kMagic);
    return true;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    if (!s_CookingStarted || !desc.isValid() || desc.numVertices > kMaxVertices)
        return false;
    std::vector<float> points;
    ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points);
    if (!AllFinite(points))
        return false;
    // With this flag the points are replaced by the corners of their hull, dropping interior ones;
    // without it they are stored as given.
    if (desc.flags & NX_CF_COMPUTE_CONVEX)
    {
        btConvexHullComputer hull;
        hull.compute(points.data(), 12, int(desc.numVertices), 0.0F, 0.0F);
        if (hull.vertices.size() < 4)
            return false;
        points.clear();
        for (int i = 0; i < hull.vertices.size(); ++i)
        {
            points.push_back(hull.vertices[i].x());
            points.push_back(hull.vertices[i].y());
            points.push_back(hull.vertices[i].z());
        }
    }
    if (IsFlat(points))
        return false;
    WriteHeader(stream, kKindConvex, desc.flags, uint32_t(points.size() / 3), 0);
    for (float v : points)
        stream.storeFloat(v);
    stream.storeDword(kMagic);
    return true;
}

namespace physicskit
{
NxTriangleMesh::~NxTriangleMesh()
{
    // The shape refers to the array, and the array to the mesh's own vectors, so they go in that
    // order; the vectors outlive this body.
    delete m_Shape;
    delete m_Array;
}

NxTriangleMesh* NxPhysicsSDK::createTriangleMesh(const NxStream& stream)
{
    uint32_t flags = 0, vertices = 0, indices = 0;
    const char* what = "createTriangleMesh";
    if (!ReadHeader(stream, kKindTriangleMesh, flags, vertices, indices, what) || indices == 0)
        return nullptr;
    NxTriangleMesh* mesh = new NxTriangleMesh();
    mesh->m_Flip = (flags & NX_MF_FLIPNORMALS) != 0;
    mesh->m_Points.resize(size_t(vertices) * 3);
    mesh->m_Triangles.resize(indices);
    uint32_t magic = 0;
    // The chain follows the stream's order and stops at the first failure, so a failed read is
    // reported once.
    bool valid = ReadAll(stream, mesh->m_Points.data(), mesh->m_Points.size() * sizeof(float), what) &&
                 ReadAll(stream, mesh->m_Triangles.data(), size_t(indices) * sizeof(uint32_t), what) &&
                 ReadAll(stream, &magic, 4, what) && magic == kMagic && AllFinite(mesh->m_Points);
    for (uint32_t index : mesh->m_Triangles)
        valid = valid && index < vertices;
    if (!valid)
    {
        delete mesh;
        return nullptr;
    }
    // Triangle (0, 1, 2) becomes (0, 2, 1), turning its face round. This must come before the
    // shape is built from the indices.
    if (mesh->m_Flip)
        for (size_t t = 0; t < mesh->m_Triangles.size(); t += 3)
            std::swap(mesh->m_Triangles[t + 1], mesh->m_Triangles[t + 2]);
    // Bullet keeps these pointers and copies nothing, so both vectors must not be resized while
    // the shape exists. The two 12s are the bytes per triangle and per vertex.
    mesh->m_Array =
        new btTriangleIndexVertexArray(int(indices / 3), reinterpret_cast<int*>(mesh->m_Triangles.data()), 12,
                                       int(vertices), mesh->m_Points.data(), 12);
    mesh->m_Shape = new btBvhTriangleMeshShape(mesh->m_Array, true, true);
    m_TriangleMeshes.insert(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    // A mesh that is not in the set is left alone, so only those made by createTriangleMesh are
    // deleted.
    if (m_TriangleMeshes.erase(&mesh) == 0)
        return;
    delete &mesh;
}

NxConvexMesh* NxPhysicsSDK::createConvexMesh(const NxStream& stream)
{
    uint32_t flags = 0, vertices = 0, indices = 0;
    const char* what = "createConvexMesh";
    // A convex stream carrying indices is refused, since the closing magic is read straight after
    // the points.
    if (!ReadHeader(stream, kKindConvex, flags, vertices, indices, what) || indices != 0)
        return nullptr;
    NxConvexMesh* mesh = new NxConvexMesh();
    mesh->m_Points.resize(size_t(vertices) * 3);
    uint32_t magic = 0;
    if (!ReadAll(stream, mesh->m_Points.data(), mesh->m_Points.size() * sizeof(float), what) ||
        !ReadAll(stream, &magic, 4, what) || magic != kMagic || !AllFinite(mesh->m_Points))
    {
        delete mesh;
        return nullptr;
    }
    m_ConvexMeshes.insert(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseConvexMesh(NxConvexMesh& mesh)
{
    if (m_ConvexMeshes.erase(&mesh) == 0)
        return;
    delete &mesh;
}
} // namespace physicskit
