#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Vector3.h"
// The physics modules as the rest of the engine sees them, through the module interface registry.
// The 3D module registers an IPhysics and an IRaycast at start-up, the 2D module an IPhysics2D;
// each clears its entries at shut-down, and callers that find null skip their physics work. The
// operations arrive with the modules; per-frame work reaches the player loop through its callback
// slots, not through these interfaces.
class IPhysics
{
public:
    virtual ~IPhysics();
    // The 3D physics manager's gravity, units per second squared.
    virtual Vector3f GetGravity() { return Vector3f(0.0F, 0.0F, 0.0F); }
};

// One hit of a ray cast.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t receiverInstanceID; // the attached rigid body's, else the collider's
};

// One ray of a batch: a segment from start to end, tagged with the caller's index.
struct BatchedRay
{
    int32_t index;
    Vector3f start;
    Vector3f end;
};

// One hit of a batch: the ray's position in the batch, then as RaycastHit.
struct BatchedRaycastHit
{
    int32_t rayIndex;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t receiverInstanceID;
};

// Ray casts against the 3D scene (lens flares, particle collision).
class IRaycast
{
public:
    virtual ~IRaycast();
    // A ray from origin along a unit direction; true on a hit (triggers are skipped).
    virtual bool Raycast(const Vector3f& /*origin*/, const Vector3f& /*direction*/, float /*maxDistance*/,
                         uint32_t /*layerMask*/, RaycastHit& /*hit*/)
    {
        return false;
    }
    // Casts every ray longer than 1e-6 against the shapes overlapping the rays' box and appends
    // the closest hit of each; returns the number appended. Safe to call from a job worker.
    virtual int BatchRaycast(const std::vector<BatchedRay>& /*rays*/,
                             std::vector<BatchedRaycastHit>& /*hits*/, uint32_t /*layerMask*/,
                             bool /*staticOnly*/)
    {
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
