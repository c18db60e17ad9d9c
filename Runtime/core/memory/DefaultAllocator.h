#pragma once
// General-purpose allocator: each block is its own system-layer block with a header word, and
// a pointer-owner table answers whether a pointer is one of its live blocks.
// Any thread may use it: counters and table change under the lock, system calls outside it.
// The lock is never taken twice by one thread: nothing done under it calls back into the allocator
// (the table takes its levels from the C library), so it is a lightweight, not a recursive, one.
#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/PointerOwnerTable.h"
#include "Runtime/core/threads/LightweightLock.h"

template <class LLAllocator> class VeltoDefaultAllocator : public BaseAllocator
{
public:
    // Flat per-block overhead counted as bookkeeping (and, with the size, as reserved bytes).
    static constexpr size_t kBookKeepingPerBlock = 19;

    explicit VeltoDefaultAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* pointer) override;
    size_t GetPtrSize(const void* block) const override;
    void* GetRealPointer(void* block) override { return block; }

private:
    // All three with the lock held.
    bool RegisterBlock(const void* block, size_t size);
    void UnregisterBlock(const void* block, size_t size);
    void SyncTableBookKeeping();

    PointerOwnerTable m_Table;
    size_t m_TableBookKeeping;
    LightweightLock m_Lock;
};
