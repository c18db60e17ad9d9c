#pragma once
// Memory as the player sets it up at start: the main thread recorded and the memory manager's
// allocators built, so that benchmarks measure the player's allocation path rather than the
// start-up fallback heap. Once per process; later calls do nothing.
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"

inline void StartBenchPlayerMemory()
{
    if (GetMemoryManager().IsInitialized())
        return;
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
}
