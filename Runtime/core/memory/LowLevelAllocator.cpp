/*
 * Puts a size prefix in front of C library blocks and converts between the two addresses. The area
 * is what malloc and free see; the block, kPrefixSize bytes further on, is what callers hold.
 */
#include "Runtime/core/memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// The C library refuses anything above PTRDIFF_MAX anyway; refusing here keeps the sums below safe.
const size_t kMaxSize = size_t(PTRDIFF_MAX) - LowLevelAllocator::kPrefixSize;

void* ToBlock(void* area, size_t size)
{
    *static_cast<size_t*>(area) = size;
    return static_cast<char*>(area) + LowLevelAllocator::kPrefixSize;
}

void* ToArea(const void* block)
{
    return const_cast<char*>(static_cast<const char*>(block)) - LowLevelAllocator::kPrefixSize;
}
} // namespace

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > kMaxSize)
        return nullptr;
    void* area = std::malloc(size + kPrefixSize);
    return area != nullptr ? ToBlock(area, size) : nullptr;
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Dividing avoids the overflow it tests for: 2^60 elements of 16 bytes would wrap to 0, but
    // 2^60 exceeds kMaxSize / 16, so null is returned. A zero size skips the division.
    if (size != 0 && count > kMaxSize / size)
        return nullptr;
    const size_t bytes = count * size;
    void* area = std::calloc(1, bytes + kPrefixSize);
    return area != nullptr ? ToBlock(area, bytes) : nullptr;
}

void* LowLevelAllocator::Realloc(void* block, size_t size)
{
    if (block == nullptr)
        return Malloc(size);
    if (size > kMaxSize)
        return nullptr;
    // The prefix moves along with the contents, and ToBlock then overwrites the old size in it.
    void* area = std::realloc(ToArea(block), size + kPrefixSize);
    return area != nullptr ? ToBlock(area, size) : nullptr;
}

void LowLevelAllocator::Free(void* block)
{
    if (block != nullptr)
        std::free(ToArea(block));
}

size_t LowLevelAllocator::GetSize(const void* block)
{
    return *static_cast<const size_t*>(ToArea(block));
}
