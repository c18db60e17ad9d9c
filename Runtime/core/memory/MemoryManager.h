#pragma once
// Process-wide memory manager: maps each memory label to the allocator that serves it.
#include <cstddef>

class MemoryManager
{
public:
    // Gives the calling thread its temporary stack allocator (0: the default size).
    void ThreadInitialize(size_t stackSize = 0);
    // Removes the calling thread's stack allocator; on the main thread also shuts the manager down.
    void ThreadCleanup();
};

MemoryManager& GetMemoryManager();
