#pragma once
// The module interface registry and the player-loop callback table: the core links none of its
// optional modules. A module registers its interface object at start-up and clears the entry at
// shut-down; it writes its per-frame functions into the callback slots, which are never cleared.
// Callers do nothing for a null entry or slot, so the engine runs with any subset of modules.
// Both start empty and are touched on the main thread only, without locks. The registry holds no
// ownership: each module owns its implementation object.
//
// Everything here is inline and needs only forward declarations, so that any engine layer can
// read the registry without linking the player library.
class IPhysics;
class IRaycast;
class IPhysics2D;
class IAudio;
class IAnimation;
class ITerrainManager;
class IAnimationStateNetworkProvider;

// Asked before the time update whether the time manager advances this frame. No module of this
// program registers one; without one the time update always runs.
class IFrameGate
{
public:
    virtual ~IFrameGate() {}
    // 1: run the time update this frame.
    virtual int ShouldUpdateTime() = 0;
};

namespace module_interfaces_detail
{
inline IPhysics* s_Physics = nullptr;
inline IRaycast* s_Raycast = nullptr;
inline IPhysics2D* s_Physics2D = nullptr;
inline IAudio* s_Audio = nullptr;
inline IAnimation* s_Animation = nullptr;
inline ITerrainManager* s_TerrainManager = nullptr;
inline IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider = nullptr;
inline IFrameGate* s_FrameGate = nullptr;
} // namespace module_interfaces_detail

// A setter stores its argument (null clears) and neither frees nor checks the previous value.
inline IPhysics* GetIPhysics()
{
    return module_interfaces_detail::s_Physics;
}
inline void SetIPhysics(IPhysics* physics)
{
    module_interfaces_detail::s_Physics = physics;
}
inline IRaycast* GetIRaycast()
{
    return module_interfaces_detail::s_Raycast;
}
inline void SetIRaycast(IRaycast* raycast)
{
    module_interfaces_detail::s_Raycast = raycast;
}
// The 2D module reaches its manager directly: the entry has no getter.
inline void SetIPhysics2D(IPhysics2D* physics2D)
{
    module_interfaces_detail::s_Physics2D = physics2D;
}
inline IAudio* GetIAudio()
{
    return module_interfaces_detail::s_Audio;
}
inline void SetIAudio(IAudio* audio)
{
    module_interfaces_detail::s_Audio = audio;
}
inline IAnimation* GetIAnimation()
{
    return module_interfaces_detail::s_Animation;
}
inline void SetIAnimation(IAnimation* animation)
{
    module_interfaces_detail::s_Animation = animation;
}
inline ITerrainManager* GetITerrainManager()
{
    return module_interfaces_detail::s_TerrainManager;
}
inline void SetITerrainManager(ITerrainManager* terrainManager)
{
    module_interfaces_detail::s_TerrainManager = terrainManager;
}
inline IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider()
{
    return module_interfaces_detail::s_AnimationStateNetworkProvider;
}
inline void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    module_interfaces_detail::s_AnimationStateNetworkProvider = provider;
}
inline IFrameGate* GetFrameGate()
{
    return module_interfaces_detail::s_FrameGate;
}
// Nothing in the player sets it; it is here so that the gate's contract can be exercised.
inline void SetFrameGate(IFrameGate* gate)
{
    module_interfaces_detail::s_FrameGate = gate;
}

// A per-frame function of a module; the player loop calls it only when set.
typedef void (*PlayerLoopCallback)();

// The 21 slots, in slot order, with the module that fills each and where the loop calls it.
struct PlayerLoopCallbacks
{
    enum
    {
        kSlotCount = 21,
    };

    PlayerLoopCallback animatorFixedSecondPass; //  0 each fixed step, last (after slot 10)
    PlayerLoopCallback animatorFrameSecondPass; //  1 after Update's delayed calls, after slot 13
    PlayerLoopCallback animatorFrameFirstPass;  //  2 after Update's delayed calls, before slot 13
    PlayerLoopCallback animatorFixedFirstPass;  //  3 each fixed step, right after FixedUpdate
    PlayerLoopCallback physicsFixedSimulate;    //  4 each fixed step, after slot 13
    PlayerLoopCallback physicsInterpolate;      //  5 after the fixed steps
    PlayerLoopCallback physicsStoppedStep;      //  6 before the fixed steps, while time stands still
    PlayerLoopCallback physicsClothUpdate;      //  7 after the legacy particles, device valid
    PlayerLoopCallback physicsSyncTransforms;   //  8 first fixed step of a frame, before all else
    PlayerLoopCallback physics2DInterpolate;    //  9 after slot 5
    PlayerLoopCallback physics2DFixedStep;      // 10 each fixed step, after slot 4
    PlayerLoopCallback navMeshUpdate;           // 11 after the GUI input step, before Update
    PlayerLoopCallback animationUpdateSpare;    // 12 never called by the loop
    PlayerLoopCallback animationUpdate;         // 13 each fixed step after slot 3; after Update
    PlayerLoopCallback spare14;                 // 14 after slots 18 and 19
    PlayerLoopCallback spare15;                 // 15 right after slot 14
    PlayerLoopCallback spare16;                 // 16 in the render step, after the cameras
    PlayerLoopCallback spare17;                 // 17 after the render-texture pool step
    PlayerLoopCallback spare18;                 // 18 after the native messages and the update managers
    PlayerLoopCallback spare19;                 // 19 right after slot 18
    PlayerLoopCallback spare20;                 // 20 right after the time update

    // The slot by number (0..20); null for any other number.
    PlayerLoopCallback* Slot(int slot)
    {
        static PlayerLoopCallback PlayerLoopCallbacks::*const kSlots[kSlotCount] = {
            &PlayerLoopCallbacks::animatorFixedSecondPass,
            &PlayerLoopCallbacks::animatorFrameSecondPass,
            &PlayerLoopCallbacks::animatorFrameFirstPass,
            &PlayerLoopCallbacks::animatorFixedFirstPass,
            &PlayerLoopCallbacks::physicsFixedSimulate,
            &PlayerLoopCallbacks::physicsInterpolate,
            &PlayerLoopCallbacks::physicsStoppedStep,
            &PlayerLoopCallbacks::physicsClothUpdate,
            &PlayerLoopCallbacks::physicsSyncTransforms,
            &PlayerLoopCallbacks::physics2DInterpolate,
            &PlayerLoopCallbacks::physics2DFixedStep,
            &PlayerLoopCallbacks::navMeshUpdate,
            &PlayerLoopCallbacks::animationUpdateSpare,
            &PlayerLoopCallbacks::animationUpdate,
            &PlayerLoopCallbacks::spare14,
            &PlayerLoopCallbacks::spare15,
            &PlayerLoopCallbacks::spare16,
            &PlayerLoopCallbacks::spare17,
            &PlayerLoopCallbacks::spare18,
            &PlayerLoopCallbacks::spare19,
            &PlayerLoopCallbacks::spare20,
        };
        return slot >= 0 && slot < kSlotCount ? &(this->*kSlots[slot]) : nullptr;
    }
};

// The one process-wide table; all slots null at start.
inline PlayerLoopCallbacks gPlayerLoopCallbacks = {};

inline PlayerLoopCallbacks& GetPlayerLoopCallbacks()
{
    return gPlayerLoopCallbacks;
}
