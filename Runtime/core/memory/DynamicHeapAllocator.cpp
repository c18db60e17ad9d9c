/*
 * A request is rounded up and tried in the TLSF pools of the small or the large list, then in a
 * new pool, and last as a system block with its own LargeAllocation record. A free looks the raw
 * address up in the pool index and searches the large records only when no pool covers it. Every
 * usable pool is both in one list and in the index, so CreatePool and ReleasePool must keep the
 * two in step. Helpers lock m_Mutex again while a caller may already hold it, so it has to be
 * recursive.
 */
#include "Runtime/core/memory/DynamicHeapAllocator.h"

#include <cstring>
#include <functional>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/AllocationHeader.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/Tlsf.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
// Holds the mutex only when asked to.
class OptionalLock
{
public:
    OptionalLock(Mutex& mutex, bool lock) : m_Mutex(mutex), m_Locked(lock)
    {
        if (m_Locked)
            m_Mutex.Lock();
    }
    ~OptionalLock() { Release(); }
    // Clearing the flag lets Reallocate let go early without the destructor unlocking a second
    // time.
    void Release()
    {
        if (m_Locked)
            m_Mutex.Unlock();
        m_Locked = false;
    }

private:
    Mutex& m_Mutex;
    bool m_Locked;
};

// Position of the highest set bit: 40 has 58 leading zeros in 64 bits, giving 5. Zero must not be
// passed, as the builtin is undefined for it; the one caller passes values above 32.
int FloorLog2(size_t value)
{
    return 63 - __builtin_clzll(uint64_t(value));
}

// Travels through TlsfWalk as userData; used selects whether CountBlock takes the occupied or the
// free blocks.
struct HistogramWalk
{
    int32_t* counters;
    int buckets;
    bool used;
};

void CountBlock(void*, size_t size, bool used, void* userData)
{
    HistogramWalk* walk = static_cast<HistogramWalk*>(userData);
    if (used == walk->used)
        AddToHistogram(walk->counters, walk->buckets, size);
}

// Lets CheckIntegrity walk the pools with nothing recorded per block.
void VisitBlock(void*, size_t, bool, void*) {}
} // namespace

template <class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking,
                                                        const char* name)
    : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_PoolSize(poolSize),
      m_FirstLargeAllocation(nullptr)
{
    std::memset(&m_SmallPools, 0, sizeof(m_SmallPools));
    std::memset(&m_LargePools, 0, sizeof(m_LargePools));
    // An empty list is a head that points to itself. Linking and unlinking therefore need no null
    // checks, and a walk ends when it is back at the head.
    m_SmallPools.prev = m_SmallPools.next = &m_SmallPools;
    m_LargePools.prev = m_LargePools.next = &m_LargePools;
}

template <class LLAllocator> DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    PoolElement* lists[2] = {&m_SmallPools, &m_LargePools};
    for (PoolElement* list : lists)
    {
        while (list->next != list)
        {
            // ReleasePool is bypassed here: the index is dropped as a whole below, so there is no
            // need to shift entries out of it pool by pool.
            PoolElement* pool = list->next;
            Unlink(pool);
            TlsfDestroy(pool->heap);
            LLAllocator::Free(pool->memory);
            LLAllocator::Free(pool);
        }
    }
    LLAllocator::Free(m_PoolIndex);
    m_PoolIndex = nullptr;
    m_PoolIndexCount = m_PoolIndexCapacity = 0;
    // Large blocks go too: nothing could free them once their allocator is gone.
    while (m_FirstLargeAllocation != nullptr)
    {
        LargeAllocation* large = m_FirstLargeAllocation;
        // The successor is read before the record that holds it is freed.
        m_FirstLargeAllocation = large->next;
        LLAllocator::Free(large->raw);
        LLAllocator::Free(large);
    }
}

template <class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetPoolRequestSize(size_t size, size_t alignment)
{
    size_t needed = AllocationHeader::GetNeededSize(size, alignment);
    if (needed > 32)
    {
        // Each power of two is split into 32 steps. For needed = 1000 the highest bit is 9, the
        // granule is 1 << 4 = 16, and (1000 + 15) & ~15 gives 1008. Below 32 the shift count would
        // be negative, and at 32 the granule would be 1, so such values stay as they are.
        const size_t granule = size_t(1) << (FloorLog2(needed) - 5);
        needed = (needed + granule - 1) & ~(granule - 1);
    }
    return needed;
}

template <class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::LinkFront(PoolElement& list, PoolElement* pool)
{
    Mutex::AutoLock lock(m_Mutex);
    // list.next is overwritten last, because the steps before it still need the old first pool.
    pool->prev = &list;
    pool->next = list.next;
    list.next->prev = pool;
    list.next = pool;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Unlink(PoolElement* pool)
{
    Mutex::AutoLock lock(m_Mutex);
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    pool->prev = pool->next = nullptr;
}

// The number of pools that start at or below the address.
template <class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::IndexPosition(const void* address) const
{
    // Entries before low start at or below the address, entries from high on start above it. With
    // pools at 0x1000, 0x5000 and 0x9000 and address 0x6000, middle 1 moves low to 2, middle 2
    // moves high to 2, and the result is 2.
    size_t low = 0;
    size_t high = m_PoolIndexCount;
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        // The built-in comparison of pointers into unrelated areas is unspecified; std::less_equal
        // guarantees a total order.
        if (std::less_equal<const void*>()(m_PoolIndex[middle]->memory, address))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement*
DynamicHeapAllocator<LLAllocator>::FindPool(const void* raw)
{
    const size_t position = IndexPosition(raw);
    if (position == 0)
        return nullptr;
    // Pools do not overlap, so only the last one starting at or below the address can hold it. The
    // end is exclusive: a pool at 0x5000 of size 0x1000 covers 0x5fff but not 0x6000.
    PoolElement* pool = m_PoolIndex[position - 1];
    const char* address = static_cast<const char*>(raw);
    const char* memory = static_cast<const char*>(pool->memory);
    return address < memory + pool->size ? pool : nullptr;
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::IndexPool(PoolElement* pool)
{
    if (m_PoolIndexCount == m_PoolIndexCapacity)
    {
        const size_t capacity = m_PoolIndexCapacity != 0 ? m_PoolIndexCapacity * 2 : 16;
        // The result goes into a local first, so that a failed growth leaves the present array and
        // its capacity in use. Capacities run 16, 32, 64 and so on.
        void* grown = LLAllocator::Realloc(m_PoolIndex, capacity * sizeof(PoolElement*));
        if (grown == nullptr)
            return false;
        m_PoolIndex = static_cast<PoolElement**>(grown);
        m_PoolIndexCapacity = capacity;
    }
    // The count of pools starting below the new one is also its slot; the entries from there on
    // move up by one to keep the order by address.
    const size_t position = IndexPosition(pool->memory);
    std::memmove(m_PoolIndex + position + 1, m_PoolIndex + position,
                 (m_PoolIndexCount - position) * sizeof(PoolElement*));
    m_PoolIndex[position] = pool;
    ++m_PoolIndexCount;
    return true;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::UnindexPool(PoolElement* pool)
{
    // No two indexed pools share a start address, so the pool's own entry is the one just before
    // the position. A pool that was never indexed fails the comparison and changes nothing.
    const size_t position = IndexPosition(pool->memory);
    if (position == 0 || m_PoolIndex[position - 1] != pool)
        return;
    std::memmove(m_PoolIndex + position - 1, m_PoolIndex + position,
                 (m_PoolIndexCount - position) * sizeof(PoolElement*));
    --m_PoolIndexCount;
}

template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement*
DynamicHeapAllocator<LLAllocator>::CreatePool(PoolElement& list, size_t size)
{
    // When the system refuses the full size, halves are tried as long as they exceed twice the
    // request. For a 16 MB pool size and a 3 MB request, 16 and 8 are tried; 4 is not above 6, so
    // the caller gets null.
    size_t poolSize = m_PoolSize;
    void* memory = nullptr;
    while (true)
    {
        memory = LLAllocator::Malloc(poolSize);
        if (memory != nullptr)
            break;
        poolSize /= 2;
        if (poolSize <= 2 * size)
            return nullptr;
    }
    TlsfHeap* heap = TlsfCreate(memory, poolSize);
    PoolElement* pool =
        heap != nullptr ? static_cast<PoolElement*>(LLAllocator::Malloc(sizeof(PoolElement))) : nullptr;
    if (pool == nullptr)
    {
        LLAllocator::Free(memory);
        return nullptr;
    }
    std::memset(pool, 0, sizeof(PoolElement));
    pool->heap = heap;
    pool->memory = memory;
    // The size really obtained, which may be less than m_PoolSize: FindPool takes the pool's end
    // from it and ReleasePool the reserved bytes to subtract.
    pool->size = poolSize;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Indexing can fail, so it precedes the reserved counter and the list, neither of which
        // then has to be undone.
        if (!IndexPool(pool))
        {
            TlsfDestroy(heap);
            LLAllocator::Free(memory);
            LLAllocator::Free(pool);
            return nullptr;
        }
    }
    m_TotalReservedBytes += poolSize;
    LinkFront(list, pool);
    return pool;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::ReleasePool(PoolElement* pool)
{
    // The pool leaves list and index while its memory is still owned, so no lookup or walk reaches
    // a destroyed heap and no new pool can yet start at the same address. The element is freed
    // last, as heap, memory and size are read from it until then.
    Unlink(pool);
    {
        Mutex::AutoLock lock(m_Mutex);
        UnindexPool(pool);
    }
    TlsfDestroy(pool->heap);
    LLAllocator::Free(pool->memory);
    m_TotalReservedBytes -= pool->size;
    LLAllocator::Free(pool);
}

// Returns the raw address and sets chosen to the pool it came from, or returns null with chosen
// untouched, which sends Allocate to a large block. The front pool is tried even for big requests,
// since that costs a single attempt.
template <class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromPools(PoolElement& list, size_t size, size_t needed,
                                                           PoolElement*& chosen)
{
    PoolElement* first = list.next;
    if (first != &list)
    {
        if (void* raw = TlsfAllocate(first->heap, needed))
        {
            chosen = first;
            return raw;
        }
    }
    // A quarter of a pool or more is not worth a search: it becomes a large block.
    if (size >= m_PoolSize / 4)
        return nullptr;

    // Goes from the back towards the front and leaves out first, which has already failed above.
    for (PoolElement* pool = list.prev; pool != &list && pool != first; pool = pool->prev)
    {
        if (void* raw = TlsfAllocate(pool->heap, needed))
        {
            // The pool that hit goes to the front, so a run of requests stays in one pool.
            Mutex::AutoLock listLock(m_Mutex);
            // Taking out and putting back happen under one lock. With Unlink and LinkFront as two
            // steps, GetPoolCount on another thread could miss the pool in between when locking is
            // off.
            pool->prev->next = pool->next;
            pool->next->prev = pool->prev;
            pool->prev = &list;
            pool->next = list.next;
            list.next->prev = pool;
            list.next = pool;
            chosen = pool;
            return raw;
        }
    }

    PoolElement* pool = CreatePool(list, size);
    if (pool == nullptr)
        return nullptr;
    if (void* raw = TlsfAllocate(pool->heap, needed))
    {
        chosen = pool;
        return raw;
    }
    // A fresh pool that cannot serve the request would otherwise stay empty for good.
    ReleasePool(pool);
    return nullptr;
}

template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    if (size > AllocationHeader::kMaxBlockSize || alignment > AllocationHeader::kMaxBlockSize)
        return nullptr;
    OptionalLock lock(m_Mutex, m_UseLocking);

    const size_t needed = GetPoolRequestSize(size, alignment);
    // The rounded size decides: with a split size of 1008, a request needing 1000 bytes is rounded
    // to 1008 and goes to the large pools.
    PoolElement& list = needed < m_SplitSize ? m_SmallPools : m_LargePools;
    PoolElement* pool = nullptr;
    LargeAllocation* large = nullptr;
    void* raw = AllocateFromPools(list, size, needed, pool);
    if (raw != nullptr)
    {
        ++pool->allocationCount;
        pool->requestedBytes += size;
    }
    else
    {
        // The record is obtained before the memory, so the one test of raw covers both failures.
        large = static_cast<LargeAllocation*>(LLAllocator::Malloc(sizeof(LargeAllocation)));
        raw = large != nullptr ? LLAllocator::Malloc(needed) : nullptr;
        if (raw == nullptr)
        {
            LLAllocator::Free(large);
            ConsolePrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
            return nullptr;
        }
        large->raw = raw;
        large->size = size;
        // Counts the requested size, not needed; Deallocate subtracts the same figure from the
        // record.
        m_TotalReservedBytes += size;
        Mutex::AutoLock listLock(m_Mutex);
        large->next = m_FirstLargeAllocation;
        m_FirstLargeAllocation = large;
    }

    void* block = AllocationHeader::Write(raw, AllocationHeader::GetPad(raw, alignment), size);
    RegisterAllocationData(size, kBookKeepingPerBlock);
    // The user address depends on the pad and so is known only now. Contains compares with it,
    // while Deallocate finds the record by raw.
    if (large != nullptr)
        large->block = block;
    return block;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    OptionalLock lock(m_Mutex, m_UseLocking);

    // The header must be read before TlsfFree, after which its bytes belong to the heap again.
    const size_t size = AllocationHeader::GetSize(block);
    void* raw = AllocationHeader::GetRaw(block);
    if (PoolElement* pool = FindPool(raw))
    {
        RegisterDeallocationData(size, kBookKeepingPerBlock);
        --pool->allocationCount;
        pool->requestedBytes -= size;
        TlsfFree(pool->heap, raw);
        // The count decides, not requestedBytes: blocks of size zero are allowed and add no bytes,
        // yet they still occupy the pool.
        if (pool->allocationCount == 0)
            ReleasePool(pool);
        return;
    }

    Mutex::AutoLock listLock(m_Mutex);
    // link points at the pointer that leads to the current record, so the first record is removed
    // in the same way as a later one. The search is linear in the number of large blocks.
    for (LargeAllocation** link = &m_FirstLargeAllocation; *link != nullptr; link = &(*link)->next)
    {
        LargeAllocation* large = *link;
        if (large->raw != raw)
            continue;
        RegisterDeallocationData(size, kBookKeepingPerBlock);
        m_TotalReservedBytes -= large->size;
        *link = large->next;
        LLAllocator::Free(large->raw);
        LLAllocator::Free(large);
        return;
    }
    // Counters are left alone: the block was never counted here.
    LogMessage("Could not find reallocpointer in LargeAllocationlist", 0, "", 307, 1);
}

// Tries to resize within the block's own pool and otherwise allocates, copies and frees. When null
// is returned the old block is still valid and still belongs to the caller.
template <class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (size > AllocationHeader::kMaxBlockSize || alignment > AllocationHeader::kMaxBlockSize)
        return nullptr;
    OptionalLock lock(m_Mutex, m_UseLocking);

    const size_t oldSize = AllocationHeader::GetSize(block);
    const size_t oldPad = AllocationHeader::GetPadOf(block);
    void* raw = AllocationHeader::GetRaw(block);
    if (PoolElement* pool = FindPool(raw))
    {
        if (void* moved = TlsfReallocate(pool->heap, raw, AllocationHeader::GetNeededSize(size, alignment)))
        {
            // TLSF keeps the data at its old offset from the raw start. If the new address needs
            // another pad, the data is shifted first and the header written after it, since the
            // header may cover bytes not yet moved.
            const size_t pad = AllocationHeader::GetPad(moved, alignment);
            if (pad != oldPad)
                std::memmove(static_cast<char*>(moved) + pad + AllocationHeader::kHeaderSize,
                             static_cast<char*>(moved) + oldPad + AllocationHeader::kHeaderSize,
                             oldSize < size ? oldSize : size);
            // Counted as a free plus an allocation, though the pool's allocationCount stays as it
            // is because the pool still holds one block.
            RegisterDeallocationData(oldSize, kBookKeepingPerBlock);
            RegisterAllocationData(size, kBookKeepingPerBlock);
            // Keeps the pool's own sum right for the free that follows.
            pool->requestedBytes = pool->requestedBytes - oldSize + size;
            return AllocationHeader::Write(moved, pad, size);
        }
    }

    // A large block, or a pool that cannot hold the new size: move it.
    lock.Release();
    // Allocate and Deallocate lock for themselves. Until the second has run, both blocks exist and
    // both are counted.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    // Only the bytes common to both sizes are copied: going from 100 to 40 or from 40 to 100
    // copies 40.
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return moved;
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::Contains(const void* pointer)
{
    // List changes are made under the mutex even without locking; other threads must see them whole.
    OptionalLock lock(m_Mutex, m_UseLocking || !CurrentThreadIsMainThread());
    // For pools this is a range test, so an address inside a block or in free pool space also
    // counts. A large block matches only by its exact user address.
    if (FindPool(pointer) != nullptr)
        return true;
    for (LargeAllocation* large = m_FirstLargeAllocation; large != nullptr; large = large->next)
    {
        if (large->block == pointer)
            return true;
    }
    return false;
}

// The caller must hold the mutex, as the lists are followed without locking here. Large blocks
// belong to no pool and are not visited, so the histograms leave them out.
template <class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::WalkPools(void (*walker)(void*, size_t, bool, void*), void* userData)
{
    PoolElement* lists[2] = {&m_SmallPools, &m_LargePools};
    for (PoolElement* list : lists)
        for (PoolElement* pool = list->next; pool != list; pool = pool->next)
            TlsfWalk(pool->heap, walker, userData);
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    Mutex::AutoLock lock(m_Mutex);
    // Errors are summed over both lists, so a broken pool does not keep the later ones from being
    // checked.
    int errors = 0;
    PoolElement* lists[2] = {&m_SmallPools, &m_LargePools};
    for (PoolElement* list : lists)
        for (PoolElement* pool = list->next; pool != list; pool = pool->next)
            errors += TlsfCheck(pool->heap);
    WalkPools(VisitBlock, nullptr);
    return errors == 0;
}

template <class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetFreeBlockHistogram(int32_t* counters, int buckets)
{
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < buckets; ++i)
        counters[i] = 0;
    HistogramWalk walk = {counters, buckets, false};
    WalkPools(CountBlock, &walk);
}

template <class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetUsedBlockHistogram(int32_t* counters, int buckets)
{
    Mutex::AutoLock lock(m_Mutex);
    // The array is used as the caller left it, whereas GetFreeBlockHistogram zeroes it first.
    HistogramWalk walk = {counters, buckets, true};
    WalkPools(CountBlock, &walk);
}

// Gives the size the caller asked for, as stored in the header, without pad or rounding.
template <class LLAllocator> size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* block) const
{
    return AllocationHeader::GetSize(block);
}

// Counts by walking both lists; the two heads are not pools and are left out.
template <class LLAllocator> int DynamicHeapAllocator<LLAllocator>::GetPoolCount()
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    PoolElement* lists[2] = {&m_SmallPools, &m_LargePools};
    for (PoolElement* list : lists)
        for (PoolElement* pool = list->next; pool != list; pool = pool->next)
            ++count;
    return count;
}

template <class LLAllocator> int DynamicHeapAllocator<LLAllocator>::GetLargeAllocationCount()
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    for (LargeAllocation* large = m_FirstLargeAllocation; large != nullptr; large = large->next)
        ++count;
    return count;
}

// Makes the member bodies above available to other source files for this LLAllocator; another one
// needs a line of its own.
template class DynamicHeapAllocator<LowLevelAllocator>;
