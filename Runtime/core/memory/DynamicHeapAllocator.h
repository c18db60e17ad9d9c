#pragma once
// Carves blocks out of large system pools, each managed by a TLSF heap; requests too large for a
// pool are taken from the system one by one and kept on the large-allocation list. Pools are
// made on demand and released as soon as they are empty.
#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/threads/Mutex.h"

struct TlsfHeap;

template <class LLAllocator> class DynamicHeapAllocator : public BaseAllocator
{
public:
    static constexpr size_t kBookKeepingPerBlock = 19;

    // splitSize 0 puts every request on the large-pool list. With locking on, every operation
    // holds the mutex throughout; with it off only list changes do, and the owner serialises.
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* pointer) override;
    // False when the TLSF check finds a broken pool.
    bool CheckIntegrity() override;
    bool ValidatePointer(void*) override { return true; }
    void GetFreeBlockHistogram(int32_t* counters, int buckets) override;
    void GetUsedBlockHistogram(int32_t* counters, int buckets) override;
    size_t GetPtrSize(const void* block) const override;
    void* GetRealPointer(void* block) override { return block; }

    int GetPoolCount();
    int GetLargeAllocationCount();
    // Bytes asked of a pool for a request: size, alignment and header, rounded to the TLSF
    // second-level granule so that the first list searched holds a fitting block.
    static size_t GetPoolRequestSize(size_t size, size_t alignment);

private:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        TlsfHeap* heap;
        void* memory;
        size_t size;
        int allocationCount;
        size_t requestedBytes;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* block;
        size_t size;
    };

    // Through the pools sorted by address, so that a free costs the same however many pools there
    // are.
    PoolElement* FindPool(const void* raw);
    // Under the mutex. False when the index cannot grow.
    bool IndexPool(PoolElement* pool);
    void UnindexPool(PoolElement* pool);
    size_t IndexPosition(const void* address) const;
    void* AllocateFromPools(PoolElement& list, size_t size, size_t needed, PoolElement*& pool);
    PoolElement* CreatePool(PoolElement& list, size_t size);
    void ReleasePool(PoolElement* pool);
    void LinkFront(PoolElement& list, PoolElement* pool);
    void Unlink(PoolElement* pool);
    void WalkPools(void (*walker)(void*, size_t, bool, void*), void* userData);

    size_t m_SplitSize;
    PoolElement m_SmallPools; // list heads: only prev and next are used
    PoolElement m_LargePools;
    Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_FirstLargeAllocation;
    // Every pool of both lists by address, from the system allocator.
    PoolElement** m_PoolIndex = nullptr;
    size_t m_PoolIndexCount = 0;
    size_t m_PoolIndexCapacity = 0;
};
