#pragma once
// The physics modules as the rest of the engine sees them, through the module interface registry.
// The 3D module registers an IPhysics and an IRaycast at start-up, the 2D module an IPhysics2D;
// each clears its entries at shut-down, and callers that find null skip their physics work.
// Per-frame work reaches the player loop through its callback slots, not through these
// interfaces. Every operation has a neutral default, so a stand-in implements only what it needs.
#include <cstdint>

#include "Runtime/core/math/Vector3.h"

class Object;
class Mesh;
class MemoryStream;
class Matrix4x4f;
struct Ray;
namespace physicskit
{
class NxTriangleMesh;
class NxConvexMesh;
class NxHeightField;
} // namespace physicskit
struct NxHeightFieldDesc;

class IPhysics
{
public:
    virtual ~IPhysics();
    // The physics manager's gravity.
    virtual Vector3f GetGravity() { return Vector3f(0.0F, 0.0F, 0.0F); }
    // A kit mesh from a cooked stream: convex when `convex`, else a triangle mesh (void* is the
    // mesh of that kind); null on failure.
    virtual void* CreateNxMeshFromStream(bool convex, MemoryStream& stream)
    {
        (void)convex, (void)stream;
        return nullptr;
    }
    virtual void ReleaseNxTriangleMesh(physicskit::NxTriangleMesh& mesh) { (void)mesh; }
    virtual void ReleaseNxConvexMesh(physicskit::NxConvexMesh& mesh) { (void)mesh; }
    // Cooks the mesh (optionally transformed: flags != 0; bit 2 flips) into the stream.
    virtual bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags,
                          MemoryStream& stream)
    {
        (void)mesh, (void)convex, (void)transform, (void)flags, (void)stream;
        return false;
    }
    // Cooks and creates in one; null on failure.
    virtual void* CreateNxMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags)
    {
        (void)mesh, (void)convex, (void)transform, (void)flags;
        return nullptr;
    }
    // A new stream the caller owns (delete it with DeleteMemoryStream), whatever the result.
    virtual MemoryStream* CookMeshIntoNewStream(Mesh& mesh, bool convex)
    {
        (void)mesh, (void)convex;
        return nullptr;
    }
    virtual void DeleteMemoryStream(MemoryStream* stream) { (void)stream; }
    virtual void ReleaseHeightField(physicskit::NxHeightField& field) { (void)field; }
    // Null without an SDK or for a description that is not valid.
    virtual physicskit::NxHeightField* CreateHeightField(const NxHeightFieldDesc& desc)
    {
        (void)desc;
        return nullptr;
    }
};

// Ray casts against the 3D scene (lens flares, particle collision).
class IRaycast
{
public:
    struct Hit
    {
        Vector3f point;
        Vector3f normal;
        int32_t colliderInstanceID;
        int32_t bodyInstanceID; // the collider's rigid body, else the collider
    };
    struct BatchSegment
    {
        // Not read by the cast; callers may tag a segment with it (particles put their index).
        int32_t unused;
        Vector3f start;
        Vector3f end;
    };
    struct BatchResult
    {
        int32_t segmentIndex;
        Hit hit;
    };

    virtual ~IRaycast();
    // Main thread only.
    virtual bool Raycast(const Ray& ray, float distance, int mask, Hit& hit)
    {
        (void)ray, (void)distance, (void)mask, (void)hit;
        return false;
    }
    // The closest non-trigger hit of each segment; may run on worker threads. Returns the number
    // of results written (at most one per segment).
    virtual int BatchIntersect(const BatchSegment* segments, int segmentCount, BatchResult* results, int mask,
                               bool staticOnly)
    {
        (void)segments, (void)segmentCount, (void)results, (void)mask, (void)staticOnly;
        return 0;
    }
};

// The 2D module reaches its manager directly; nobody reads this entry through the registry.
class IPhysics2D
{
public:
    virtual ~IPhysics2D();
    // One fixed step of the 2D world, and the per-frame pose update after the fixed steps.
    virtual void FixedStep() = 0;
    virtual void Interpolate() = 0;
};
