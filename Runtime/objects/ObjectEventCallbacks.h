#pragma once
// The node pool behind the object event callbacks (Object::AddEventCallback and friends).
// Main thread only: the pool has no lock.
#include "Runtime/core/memory/MemoryPool.h"
#include "Runtime/objects/Object.h"

// The "EventManager" pool: one node per block, 4096-byte chunks under "PoolAlloc"; the pool
// object itself under "Manager". Made on first use or by the start-up registry.
MemoryPool& GetEventManager();
// Start-up and clean-up of the pool (registered with the engine's start-up table).
void CreateEventManager();
void DestroyEventManager();
// Returns every node of a list to the pool and empties it, without invoking the callbacks.
void FreeEventCallbackList(EventCallbackNode*& head);
