/*
 * Forwards temporary allocations to an allocator owned by the calling thread, found through a
 * thread-local pointer, so the request path itself takes no lock. A thread must be initialised
 * before it can allocate, and its clean-up destroys the allocator. A mutex-guarded table of the
 * threads' allocators serves the size totals, which are summed on request.
 */
#include "Runtime/core/memory/TLSAllocator.h"

#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/AllocationHeader.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/StackAllocator.h"

namespace
{
// The calling thread's own allocator. A plain thread-local pointer needs no key and no heap.
thread_local BaseAllocator* t_ThreadAllocator = nullptr;
// Counts live instances, because every instance would share the one thread-local pointer above.
int s_InstanceCount = 0;
} // namespace

template <class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // A second instance is reported but still constructed.
    if (s_InstanceCount != 0)
        LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "",
                   18, 1);
    ++s_InstanceCount;
    for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
        slot = nullptr;
}

template <class UnderlyingAllocator> TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    --s_InstanceCount;
}

// The cast is unchecked, so ThreadInitialize must be given an object of exactly the underlying
// type or one derived from it.
template <class UnderlyingAllocator>
UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::GetCurrentAllocator() const
{
    return static_cast<UnderlyingAllocator*>(t_ThreadAllocator);
}

template <class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Allocate(size_t size, size_t alignment)
{
    UnderlyingAllocator* own = GetCurrentAllocator();
    return own != nullptr ? own->Allocate(size, alignment) : nullptr;
}

template <class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* block, size_t size, size_t alignment)
{
    // Null is returned for a null block too, unlike the underlying stack, which treats that case
    // as a new allocation. A block this thread's allocator does not contain is left untouched.
    UnderlyingAllocator* own = GetCurrentAllocator();
    if (own == nullptr || block == nullptr || !own->Contains(block))
        return nullptr;
    return own->Reallocate(block, size, alignment);
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::Deallocate(void* block)
{
    if (UnderlyingAllocator* own = GetCurrentAllocator())
        own->Deallocate(block);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* block)
{
    // Ownership is tested before freeing, so a false result leaves the block alone and the caller
    // can look for its owner elsewhere.
    UnderlyingAllocator* own = GetCurrentAllocator();
    if (own == nullptr || block == nullptr || !own->Contains(block))
        return false;
    own->Deallocate(block);
    return true;
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::Contains(const void* pointer)
{
    UnderlyingAllocator* own = GetCurrentAllocator();
    return own != nullptr && own->Contains(pointer);
}

template <class UnderlyingAllocator>
template <typename Getter>
size_t TLSAllocator<UnderlyingAllocator>::SumOverThreads(Getter getter) const
{
    // The lock is held through the getter calls: ThreadCleanup must take it to unlist an allocator
    // before destroying it, so no listed allocator disappears during the sum.
    Mutex::AutoLock lock(m_ListMutex);
    size_t total = 0;
    for (UnderlyingAllocator* allocator : m_ThreadTempAllocators)
    {
        if (allocator != nullptr)
            total += getter(allocator);
    }
    return total;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    return SumOverThreads([](UnderlyingAllocator* a) { return a->GetAllocatedMemorySize(); });
}

template <class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetAllocatorSizeTotalUsed() const
{
    return SumOverThreads([](UnderlyingAllocator* a) { return a->GetAllocatorSizeTotalUsed(); });
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetReservedSizeTotal() const
{
    return SumOverThreads([](UnderlyingAllocator* a) { return a->GetReservedSizeTotal(); });
}

template <class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* block) const
{
    // Reads the size from the header in front of the block, so it needs no allocator for the
    // calling thread.
    return AllocationHeader::GetSize(block);
}

template <class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadInitialize(BaseAllocator* allocator)
{
    // Set before the slot search, so the thread can allocate even if the table turns out to be
    // full.
    t_ThreadAllocator = allocator;
    Mutex::AutoLock lock(m_ListMutex);
    for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
    {
        // Slots emptied by finished threads are reused, so the limit of 128 applies to threads
        // listed at one time.
        if (slot == nullptr)
        {
            slot = static_cast<UnderlyingAllocator*>(allocator);
            return;
        }
    }
    // All slots taken: the thread is served all the same, only left out of the statistics.
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    UnderlyingAllocator* own = GetCurrentAllocator();
    if (own == nullptr)
        return;
    // From here on this thread's requests find no allocator, rather than one being destroyed.
    t_ThreadAllocator = nullptr;
    {
        Mutex::AutoLock lock(m_ListMutex);
        for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
        {
            // An allocator that found no free slot earlier matches nothing here, and clean-up goes
            // on as usual.
            if (slot == own)
                slot = nullptr;
        }
    }
    // Runs after the lock is released and the slot is cleared. Destructor and release are
    // separate, so the object must have been built by placement new in memory taken under the
    // label used here.
    own->~UnderlyingAllocator();
    GetMemoryManager().Deallocate(own, kMemManager);
}

// The member definitions are visible only in this file, so each underlying type in use needs its
// own instantiation here.
template class TLSAllocator<StackAllocator>;
