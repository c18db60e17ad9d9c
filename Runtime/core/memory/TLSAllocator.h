#pragma once
// Routes each request to the calling thread's own allocator (its "TempAlloc" stack) and keeps a
// list of all of them for statistics. Only one instance may exist: the thread's allocator is held
// in a single thread-local variable.
#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/threads/Mutex.h"

template <class UnderlyingAllocator> class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreadTempAllocators = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    // Null when the calling thread has no allocator of its own.
    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    // Frees the block when the calling thread's allocator owns it; false otherwise.
    bool TryDeallocate(void* block);
    bool Contains(const void* pointer) override;
    bool IsActive() override { return GetCurrentAllocator() != nullptr; }

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPtrSize(const void* block) const override;
    void* GetRealPointer(void*) override { return nullptr; }

    // Makes the allocator the calling thread's own and lists it.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys the calling thread's allocator and frees it under label "Manager".
    void ThreadCleanup() override;
    void FrameMaintenance(bool) override {}

    UnderlyingAllocator* GetCurrentAllocator() const;

private:
    template <typename Getter> size_t SumOverThreads(Getter getter) const;

    UnderlyingAllocator* m_ThreadTempAllocators[kMaxThreadTempAllocators];
    // Guards the list: a thread may end (and its allocator go) while another reads statistics.
    mutable Mutex m_ListMutex;
};
