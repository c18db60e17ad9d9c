#pragma once
// Process-wide memory manager: maps each memory label to the allocator that serves it.
#include <cstddef>

#include "Runtime/core/memory/MemoryLabels.h"

class BaseAllocator;

// Options bit 0: return null silently on failure (no out-of-memory report).
enum
{
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

class MemoryManager
{
public:
    // Gives the calling thread its temporary stack allocator (0: the default size).
    void ThreadInitialize(size_t stackSize = 0);
    // Removes the calling thread's stack allocator; on the main thread also shuts the manager down.
    void ThreadCleanup();
};

MemoryManager& GetMemoryManager();

// Entry points. "file" and "line" only name the caller in reports.
void* NewWithLabel(size_t size, int label, int flags, size_t alignment, const char* file, int line);
void* MallocWithLabel(size_t size, size_t alignment, int label, int options, const char* file, int line);
void* ReallocWithLabel(void* ptr, size_t size, size_t alignment, int label, int options, const char* file,
                       int line);
void FreeWithLabel(void* ptr, int label);
