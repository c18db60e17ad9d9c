#pragma once
// The physics modules as the rest of the engine sees them, through the module interface registry.
// The 3D module registers an IPhysics and an IRaycast at start-up, the 2D module an IPhysics2D;
// each clears its entries at shut-down, and callers that find null skip their physics work. The
// operations arrive with the modules; per-frame work reaches the player loop through its callback
// slots, not through these interfaces.
class IPhysics
{
public:
    virtual ~IPhysics();
};

// Ray casts against the 3D scene (lens flares, particle collision).
class IRaycast
{
public:
    virtual ~IRaycast();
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
