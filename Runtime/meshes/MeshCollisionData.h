#pragma once
// The physics shapes cooked from one mesh, a convex mesh and a triangle mesh, shared by every mesh
// collider that uses the mesh unchanged. Meshes know nothing of the physics kit: the 3D physics
// module installs the cooking operations while it is registered, and without them nothing is
// cooked (a player without the module loads meshes that ask for pre-cooking all the same).
#include <cstdint>

class Mesh;

// Handles are opaque: kit meshes, or cooked streams between the loading-thread pre-cook and the
// completion of the load.
struct MeshCollisionCooking
{
    void* (*cookMeshToStream)(Mesh& mesh, bool convex);       // a new stream, null on failure
    void* (*createMeshFromStream)(bool convex, void* stream); // a kit mesh, null on failure
    void (*deleteStream)(void* stream);
    void* (*cookMesh)(Mesh& mesh, bool convex); // identity transform, flags 0
    void (*releaseTriangleMesh)(void* mesh);
    void (*releaseConvexMesh)(void* mesh);
};
// Null clears (the module went away). Read on the loading thread too.
void SetMeshCollisionCooking(const MeshCollisionCooking* cooking);
const MeshCollisionCooking* GetMeshCollisionCooking();

// Mesh usage flags that ask for pre-cooking on the loading thread.
enum
{
    kMeshUsagePrecookConvex = 2,
    kMeshUsagePrecookTriangles = 4,
};

class MeshCollisionData
{
public:
    MeshCollisionData()
        : m_ConvexMesh(nullptr), m_TriangleMesh(nullptr), m_Stale(false), m_HoldsStreams(false)
    {
    }
    ~MeshCollisionData() { Release(); }
    MeshCollisionData(const MeshCollisionData&) = delete;
    MeshCollisionData& operator=(const MeshCollisionData&) = delete;

    // Frees both shapes (or streams still held); the stale flag stays.
    void Release();
    // The physics kit that made the shapes is going and frees them itself: they are dropped
    // without a release, and cooked again by the next kit when asked for.
    void ForgetKitMeshes()
    {
        if (!m_HoldsStreams)
            m_TriangleMesh = m_ConvexMesh = nullptr;
    }
    // The shapes no longer match the vertices or indices (only when there are shapes).
    void MarkStale();
    bool IsStale() const { return m_Stale; }
    // The shared shape, cooked on first use; null when cooking fails or no physics module is
    // registered (the next call tries again).
    void* GetTriangleMesh(Mesh& mesh);
    void* GetConvexMesh(Mesh& mesh);
    void* PeekTriangleMesh() const { return m_TriangleMesh; }
    void* PeekConvexMesh() const { return m_ConvexMesh; }
    bool HoldsStreams() const { return m_HoldsStreams; }

    void PrecookOnLoaderThread(Mesh& mesh);
    void CompleteLoad(int loadMode);

private:
    void* m_ConvexMesh;
    void* m_TriangleMesh;
    bool m_Stale;
    bool m_HoldsStreams;
};
