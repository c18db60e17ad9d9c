#pragma once
// General-purpose allocator: each block is its own system-layer block with a header word, and
// a pointer-owner table answers whether a pointer is one of its live blocks.
// Any thread may use it: counters and table change under the mutex, system calls outside it.
#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/PointerOwnerTable.h"
#include "Runtime/core/threads/Mutex.h"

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
    // Both with the mutex held.
    bool RegisterBlock(const void* block, size_t size);
    void UnregisterBlock(const void* block, size_t size);
    void SyncTableBookKeeping();

    PointerOwnerTable m_Table;
    size_t m_TableBookKeeping;
    Mutex m_Mutex;
};
