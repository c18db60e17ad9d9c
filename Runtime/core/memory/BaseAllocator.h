#pragma once
// The interface behind every memory label: allocate, reallocate, free, ownership and statistics.
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Alignment is a power of two; the memory manager always passes at least 16.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* block, size_t size, size_t alignment);
    virtual void Deallocate(void* block) = 0;
    // True when the pointer is a live block of this allocator.
    virtual bool Contains(const void* pointer) = 0;
    virtual bool IsActive() { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual bool ValidatePointer(void*) { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalRequestedBytes; }
    virtual size_t GetAllocatorSizeTotalUsed() const
    {
        return m_TotalRequestedBytes + m_BookKeepingMemoryUsage;
    }
    virtual size_t GetReservedSizeTotal() const { return m_TotalReservedBytes; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes; }

    // Each counted block adds one to bucket min(floor(log2(size)), buckets - 1).
    virtual void GetFreeBlockHistogram(int32_t*, int) {}
    virtual void GetUsedBlockHistogram(int32_t*, int) {}

    // Requested size of a block.
    virtual size_t GetPtrSize(const void*) const { return 0; }
    virtual void* GetRealPointer(void*) { return nullptr; }
    virtual const char* GetName() const { return m_Name; }

    virtual void ThreadInitialize(BaseAllocator*) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool) {}

    int GetNumberOfAllocations() const { return m_NumAllocations; }
    size_t GetBookKeepingMemoryUsage() const { return m_BookKeepingMemoryUsage; }

protected:
    void RegisterAllocationData(size_t requestedSize, size_t overhead);
    void RegisterDeallocationData(size_t requestedSize, size_t overhead);

    const char* m_Name;
    int m_AllocatorIdentifier;
    // Counters are size_t: a 64-bit process can hold more than 4 GiB.
    size_t m_TotalRequestedBytes;
    size_t m_TotalReservedBytes;
    size_t m_BookKeepingMemoryUsage;
    size_t m_PeakRequestedBytes;
    int m_NumAllocations;
};

void AddToHistogram(int32_t* counters, int buckets, size_t size);
