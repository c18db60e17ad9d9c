/*
 * Keeps the convex and triangle shapes of one mesh and goes through an installed table of cooking
 * functions to make and free them. The same two pointers hold either cooked streams or finished
 * kit meshes, and m_HoldsStreams decides how they are freed and whether a getter may return them.
 * PrecookOnLoaderThread fills in streams, CompleteLoad with bit 2 turns them into meshes, and the
 * getters cook directly when there is nothing yet.
 */
#include "Runtime/meshes/MeshCollisionData.h"

#include <atomic>

#include "Runtime/meshes/Mesh.h"

namespace
{
// Atomic because the loading thread reads the table while another thread may install or clear it.
std::atomic<const MeshCollisionCooking*> s_Cooking{nullptr};
} // namespace

void SetMeshCollisionCooking(const MeshCollisionCooking* cooking)
{
    s_Cooking.store(cooking);
}

const MeshCollisionCooking* GetMeshCollisionCooking()
{
    return s_Cooking.load();
}

void MeshCollisionData::Release()
{
    // Read once into a local, so that both frees below go through the same table.
    const MeshCollisionCooking* cooking = GetMeshCollisionCooking();
    if (m_HoldsStreams)
    {
        // A load that never completed with bit 2 left streams here, not kit meshes.
        if (cooking != nullptr)
        {
            if (m_TriangleMesh != nullptr)
                cooking->deleteStream(m_TriangleMesh);
            if (m_ConvexMesh != nullptr)
                cooking->deleteStream(m_ConvexMesh);
        }
        m_TriangleMesh = m_ConvexMesh = nullptr;
        m_HoldsStreams = false;
        return;
    }
    if (m_TriangleMesh != nullptr)
    {
        if (cooking != nullptr)
            cooking->releaseTriangleMesh(m_TriangleMesh);
        m_TriangleMesh = nullptr;
    }
    if (m_ConvexMesh != nullptr)
    {
        if (cooking != nullptr)
            cooking->releaseConvexMesh(m_ConvexMesh);
        m_ConvexMesh = nullptr;
    }
}

void MeshCollisionData::MarkStale()
{
    if (m_TriangleMesh != nullptr || m_ConvexMesh != nullptr)
        m_Stale = true;
}

void* MeshCollisionData::GetTriangleMesh(Mesh& mesh)
{
    if (m_TriangleMesh != nullptr && !m_HoldsStreams)
        return m_TriangleMesh;
    const MeshCollisionCooking* cooking = GetMeshCollisionCooking();
    // Streams are not usable shapes, and cooking now would overwrite the stream pointer and lose
    // it.
    if (cooking == nullptr || m_HoldsStreams)
        return nullptr;
    m_TriangleMesh = cooking->cookMesh(mesh, false);
    return m_TriangleMesh;
}

void* MeshCollisionData::GetConvexMesh(Mesh& mesh)
{
    if (m_ConvexMesh != nullptr && !m_HoldsStreams)
        return m_ConvexMesh;
    const MeshCollisionCooking* cooking = GetMeshCollisionCooking();
    if (cooking == nullptr || m_HoldsStreams)
        return nullptr;
    m_ConvexMesh = cooking->cookMesh(mesh, true);
    return m_ConvexMesh;
}

void MeshCollisionData::PrecookOnLoaderThread(Mesh& mesh)
{
    // Without a physics module there is nothing to cook with: the mesh loads without shapes.
    const MeshCollisionCooking* cooking = GetMeshCollisionCooking();
    const int flags = mesh.GetMeshUsageFlags();
    if (cooking == nullptr || (flags & (kMeshUsagePrecookConvex | kMeshUsagePrecookTriangles)) == 0)
        return;
    // Old shapes go first, while m_HoldsStreams still tells how to free them; the flag changes
    // only afterwards.
    Release();
    m_HoldsStreams = true;
    if ((flags & kMeshUsagePrecookTriangles) != 0)
        m_TriangleMesh = cooking->cookMeshToStream(mesh, false);
    if ((flags & kMeshUsagePrecookConvex) != 0)
        m_ConvexMesh = cooking->cookMeshToStream(mesh, true);
}

void MeshCollisionData::CompleteLoad(int loadMode)
{
    // Mode 2 marks existing data stale and still converts the streams, mode 3 converts them
    // without the mark, and mode 1 does neither.
    if ((m_TriangleMesh != nullptr || m_ConvexMesh != nullptr) && (loadMode & 1) == 0)
        m_Stale = true;
    if ((loadMode & 2) == 0 || !m_HoldsStreams)
        return;
    const MeshCollisionCooking* cooking = GetMeshCollisionCooking();
    if (cooking == nullptr)
    {
        // The module went away between the two threads: its streams went with it.
        m_TriangleMesh = m_ConvexMesh = nullptr;
        m_HoldsStreams = false;
        return;
    }
    if (m_TriangleMesh != nullptr)
    {
        // Kept aside because the field is overwritten next. The stream is freed even when no mesh
        // came out of it; the null left behind lets the getter cook again.
        void* stream = m_TriangleMesh;
        m_TriangleMesh = cooking->createMeshFromStream(false, stream);
        cooking->deleteStream(stream);
    }
    if (m_ConvexMesh != nullptr)
    {
        void* stream = m_ConvexMesh;
        m_ConvexMesh = cooking->createMeshFromStream(true, stream);
        cooking->deleteStream(stream);
    }
    m_HoldsStreams = false;
}
