#pragma once
// System layer under the engine's allocators: C library memory behind a 16-byte prefix whose
// first word holds the requested size, so the C library's 16-byte alignment holds for the block.
#include <cstddef>

struct LowLevelAllocator
{
    static constexpr size_t kPrefixSize = 16;

    // Null on failure, also when the size plus the prefix would not fit in a size_t.
    static void* Malloc(size_t size);
    // All bytes zeroed; null when count * size overflows.
    static void* Calloc(size_t count, size_t size);
    // Null block: Malloc. On failure the old block stays valid.
    static void* Realloc(void* block, size_t size);
    static void Free(void* block);
    // The size recorded in the prefix.
    static size_t GetSize(const void* block);
};
