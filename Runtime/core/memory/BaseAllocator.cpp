/*
 * Common bookkeeping for allocators. A derived class reports each block on allocation and must
 * report the same size and overhead when freeing it, or the totals drift.
 */
#include "Runtime/core/memory/BaseAllocator.h"

#include <atomic>

namespace
{
// Atomic, so allocators constructed on different threads get distinct identifiers.
std::atomic<int> s_NextAllocatorIdentifier(1);
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1)), m_TotalRequestedBytes(0),
      m_TotalReservedBytes(0), m_BookKeepingMemoryUsage(0), m_PeakRequestedBytes(0), m_NumAllocations(0)
{
}

void* BaseAllocator::Reallocate(void*, size_t, size_t)
{
    return nullptr;
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead)
{
    m_TotalRequestedBytes += requestedSize;
    m_BookKeepingMemoryUsage += overhead;
    // The peak only rises; deallocation leaves it alone.
    if (m_TotalRequestedBytes > m_PeakRequestedBytes)
        m_PeakRequestedBytes = m_TotalRequestedBytes;
    ++m_NumAllocations;
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead)
{
    m_TotalRequestedBytes -= requestedSize;
    m_BookKeepingMemoryUsage -= overhead;
    --m_NumAllocations;
}

void AddToHistogram(int32_t* counters, int buckets, size_t size)
{
    if (counters == nullptr || buckets <= 0)
        return;
    int bucket = 0;
    // Finds floor(log2(size)): 100 lands in bucket 6, or in bucket 3 when there are only 4. The
    // limit of 63 keeps the shift below 64.
    while (bucket < 63 && (size >> (bucket + 1)) != 0)
        ++bucket;
    if (size == 0)
        bucket = 0;
    if (bucket > buckets - 1)
        bucket = buckets - 1;
    ++counters[bucket];
}
