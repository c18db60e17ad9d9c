#include "Runtime/core/memory/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The C library's own alignment; beyond it the block must be taken aligned.
const size_t kMallocAlignment = 16;

void* MallocAligned(size_t size, size_t alignment)
{
    if (alignment <= kMallocAlignment)
        return std::malloc(size);
    void* block = nullptr;
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    void* block = MallocAligned(size, alignment);
    if (block == nullptr)
        return nullptr;
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Table.Set(block))
    {
        std::free(block);
        return nullptr;
    }
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (alignment > kMallocAlignment)
    {
        // The C library's realloc would drop the alignment: move by hand.
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        const size_t oldSize = malloc_usable_size(block);
        std::memcpy(moved, block, oldSize < size ? oldSize : size);
        Deallocate(block);
        return moved;
    }
    // Under the mutex: the old address may be handed to another thread as soon as it is moved.
    // Should a table not be taken back, the block is merely untracked: a free of it still reaches
    // the C library through the memory manager.
    Mutex::AutoLock lock(m_Mutex);
    m_Table.Clear(block);
    // A zero size would make the C library free the block and answer null.
    void* moved = std::realloc(block, size != 0 ? size : 1);
    if (moved == nullptr)
    {
        m_Table.Set(block);
        return nullptr;
    }
    m_Table.Set(moved);
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Table.Clear(block);
    }
    std::free(block);
}

bool IphoneNewLabelAllocator::Contains(const void* pointer)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Table.Test(pointer);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* block) const
{
    return GetMallocSize(block);
}

size_t IphoneNewLabelAllocator::GetMallocSize(const void* block) const
{
    return malloc_usable_size(const_cast<void*>(block));
}
