#include "Runtime/core/memory/MemoryManager.h"

#include <cstdlib>

void MemoryManager::ThreadInitialize(size_t) {}
void MemoryManager::ThreadCleanup() {}

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}

void* NewWithLabel(size_t size, int, int, size_t, const char*, int) { return std::malloc(size); }
void* MallocWithLabel(size_t size, size_t, int, int, const char*, int) { return std::malloc(size); }
void* ReallocWithLabel(void* ptr, size_t size, size_t, int, int, const char*, int) { return std::realloc(ptr, size); }
void FreeWithLabel(void* ptr, int) { std::free(ptr); }
