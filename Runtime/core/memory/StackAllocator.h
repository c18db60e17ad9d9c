#pragma once
// Per-thread stack for short-lived memory: allocations are stacked in one fixed block, may be
// freed in any order and are reclaimed once the blocks above them are gone. What does not fit
// goes to the allocator of label "TempOverflow". Only its own thread touches it: no locks.
//
// Stacked allocation: [pad to the alignment] [previous top] [size << 1 | freed] [data]
#include "Runtime/core/memory/BaseAllocator.h"

class StackAllocator : public BaseAllocator
{
public:
    // The two words in front of every stacked allocation, counted as bookkeeping.
    static constexpr size_t kHeaderSize = 2 * sizeof(size_t);

    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    // The top, anything inside the block while the stack holds allocations, or an overflow block.
    bool Contains(const void* pointer) override;
    size_t GetPtrSize(const void* block) const override;
    // Grows the block to absorb the overflow seen since the last growth, once the stack is empty.
    void FrameMaintenance(bool cleanup) override;

    // Resizes the block to exactly size bytes. Refused (with an error) while allocations are on
    // the stack: moving the block would leave their owners pointing into freed memory.
    bool SetBlockSize(size_t size);

    size_t GetBlockSize() const { return m_BlockSize; }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    bool InBlock(const void* pointer) const
    {
        const char* address = static_cast<const char*>(pointer);
        return m_Block != nullptr && address >= m_Block && address < m_Block + m_BlockSize;
    }
    uint64_t GetOverflowBytes() const { return m_OverflowBytes; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }

private:
    BaseAllocator* GetOverflowAllocator() const;
    void AddOverflow(uint64_t bytes);
    void RemoveOverflow(uint64_t bytes);

    char* m_Block;
    size_t m_BlockSize;
    char* m_LastAlloc;
    uint64_t m_OverflowBytes;
    uint64_t m_OverflowPeak;
};
