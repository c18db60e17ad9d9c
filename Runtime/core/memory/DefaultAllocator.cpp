/*
 * Gives each request an LLAllocator block of its own and writes a header in front of the user
 * data, so that size and raw start can be found again from the pointer alone. RegisterBlock and
 * UnregisterBlock change the pointer table together with the byte counters, and
 * SyncTableBookKeeping folds the table's own memory into the same figures. The header is read
 * before a block is given back or resized, since its bytes may be gone afterwards.
 */
#include "Runtime/core/memory/DefaultAllocator.h"

#include <cstring>

#include "Runtime/core/memory/AllocationHeader.h"
#include "Runtime/core/memory/LowLevelAllocator.h"

template <class LLAllocator>
VeltoDefaultAllocator<LLAllocator>::VeltoDefaultAllocator(const char* name)
    : BaseAllocator(name), m_TableBookKeeping(0)
{
}

// Swaps the table's previous share of the bookkeeping for its present one. With 100 bytes counted,
// 40 of them for the table, growth of the table to 64 gives 100 - 40 + 64 = 124.
template <class LLAllocator> void VeltoDefaultAllocator<LLAllocator>::SyncTableBookKeeping()
{
    const size_t now = m_Table.GetBookKeepingBytes();
    m_BookKeepingMemoryUsage = m_BookKeepingMemoryUsage - m_TableBookKeeping + now;
    m_TableBookKeeping = now;
}

template <class LLAllocator>
bool VeltoDefaultAllocator<LLAllocator>::RegisterBlock(const void* block, size_t size)
{
    const bool set = m_Table.Set(block);
    // Runs before the result is looked at, so the table's memory is counted even when the block is
    // refused.
    SyncTableBookKeeping();
    if (!set)
        return false;
    RegisterAllocationData(size, kBookKeepingPerBlock);
    m_TotalReservedBytes += size + kBookKeepingPerBlock;
    return true;
}

template <class LLAllocator>
void VeltoDefaultAllocator<LLAllocator>::UnregisterBlock(const void* block, size_t size)
{
    RegisterDeallocationData(size, kBookKeepingPerBlock);
    m_TotalReservedBytes -= size + kBookKeepingPerBlock;
    m_Table.Clear(block);
    SyncTableBookKeeping();
}

template <class LLAllocator> void* VeltoDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    if (size > AllocationHeader::kMaxBlockSize || alignment > AllocationHeader::kMaxBlockSize)
        return nullptr;
    void* raw = LLAllocator::Malloc(AllocationHeader::GetNeededSize(size, alignment));
    if (raw == nullptr)
        return nullptr;
    void* block = AllocationHeader::Write(raw, AllocationHeader::GetPad(raw, alignment), size);

    LightweightLock::AutoLock lock(m_Lock);
    if (!RegisterBlock(block, size))
    {
        LLAllocator::Free(raw);
        return nullptr;
    }
    return block;
}

template <class LLAllocator>
void* VeltoDefaultAllocator<LLAllocator>::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (size > AllocationHeader::kMaxBlockSize || alignment > AllocationHeader::kMaxBlockSize)
        return nullptr;

    // Read before the system call, which may move or release the area that holds the header.
    const size_t oldSize = AllocationHeader::GetSize(block);
    const size_t oldPad = AllocationHeader::GetPadOf(block);
    void* oldRaw = AllocationHeader::GetRaw(block);

    // The system call runs under the lock here: once it has moved the area, another thread may
    // be handed the old address, and its bit must not be cleared on our behalf.
    LightweightLock::AutoLock lock(m_Lock);
    void* raw = LLAllocator::Realloc(oldRaw, AllocationHeader::GetNeededSize(size, alignment));
    // Nothing has been unregistered yet, so table and counters still describe the old block.
    if (raw == nullptr)
        return nullptr;

    UnregisterBlock(block, oldSize);
    const size_t pad = AllocationHeader::GetPad(raw, alignment);
    // The bytes keep their offset from the raw start, but a new raw address may need another pad.
    // The ranges can overlap, hence memmove, and the header is written only afterwards because it
    // may land on the old data.
    if (pad != oldPad)
        std::memmove(static_cast<char*>(raw) + pad + AllocationHeader::kHeaderSize,
                     static_cast<char*>(raw) + oldPad + AllocationHeader::kHeaderSize,
                     oldSize < size ? oldSize : size);
    void* moved = AllocationHeader::Write(raw, pad, size);
    // A table that cannot be grown leaves the block untracked; the data is still handed back.
    RegisterBlock(moved, size);
    return moved;
}

template <class LLAllocator> void VeltoDefaultAllocator<LLAllocator>::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    const size_t size = AllocationHeader::GetSize(block);
    void* raw = AllocationHeader::GetRaw(block);
    {
        // The entry goes before the memory does: once freed, the address may be given to another
        // thread, whose new entry would then be cleared.
        LightweightLock::AutoLock lock(m_Lock);
        UnregisterBlock(block, size);
    }
    LLAllocator::Free(raw);
}

template <class LLAllocator> bool VeltoDefaultAllocator<LLAllocator>::Contains(const void* pointer)
{
    LightweightLock::AutoLock lock(m_Lock);
    return m_Table.Test(pointer);
}

template <class LLAllocator> size_t VeltoDefaultAllocator<LLAllocator>::GetPtrSize(const void* block) const
{
    return AllocationHeader::GetSize(block);
}

// The member bodies are visible only in this source file, so each further LLAllocator needs its
// own instantiation here.
template class VeltoDefaultAllocator<LowLevelAllocator>;
