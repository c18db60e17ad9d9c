/*
 * Serves temporary memory by moving a top pointer through one block, with each allocation linked
 * to the one below it. Freeing the top pops it together with freed neighbours beneath; freeing
 * anything lower only sets a flag. Requests that do not fit are passed to the overflow allocator,
 * and their live and peak bytes are tracked. Once the stack and the overflow are both empty, frame
 * maintenance uses that peak to choose a larger block. The block may be replaced only while the
 * stack is empty, since callers hold pointers into it.
 */
#include "Runtime/core/memory/StackAllocator.h"

#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/AllocationHeader.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
const size_t kFreedBit = 1;
const size_t kGrowthStep = 1048576;

// Works only for powers of two: 20 aligned to 16 is 35 with the low four bits cleared, which is
// 32.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
uintptr_t AlignUp(const char* pointer, size_t alignment)
{
    return AlignUp(reinterpret_cast<uintptr_t>(pointer), alignment);
}
size_t MinimumAlignment(size_t alignment)
{
    return alignment < alignof(size_t) ? alignof(size_t) : alignment;
}
// Raises the alignment to at least 16 and leaves larger powers of two alone: 8 becomes 16, 32
// stays 32.
size_t OverflowAlignment(size_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}

size_t& HeaderOf(const void* block)
{
    return *AllocationHeader::HeaderOf(block);
}
// The link is the first of the two words before the data and is null for the lowest allocation.
char*& PreviousOf(const void* block)
{
    return *reinterpret_cast<char**>(const_cast<char*>(static_cast<const char*>(block)) -
                                     StackAllocator::kHeaderSize);
}
size_t SizeOf(const void* block)
{
    return HeaderOf(block) >> 1;
}
bool IsFreed(const void* block)
{
    return (HeaderOf(block) & kFreedBit) != 0;
}
} // namespace

// If the block cannot be taken, its size is recorded as 0 and requests go to the overflow
// allocator.
StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_LastAlloc(nullptr), m_OverflowBytes(0),
      m_OverflowPeak(0)
{
    m_TotalReservedBytes = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::GetOverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(kMemTempOverflow);
}

void StackAllocator::AddOverflow(uint64_t bytes)
{
    m_OverflowBytes += bytes;
    if (m_OverflowBytes > m_OverflowPeak)
        m_OverflowPeak = m_OverflowBytes;
}

void StackAllocator::RemoveOverflow(uint64_t bytes)
{
    // A block of the overflow allocator that this stack never took can be freed through it too.
    m_OverflowBytes = bytes < m_OverflowBytes ? m_OverflowBytes - bytes : 0;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    // The size and link words sit right before each block, so blocks are at least word aligned.
    alignment = MinimumAlignment(alignment);
    // The header area is padded to the alignment so that the data behind it is aligned as well;
    // the two words always fill the last bytes of that area.
    const size_t headerArea = AlignUp(kHeaderSize, alignment);
    char* freePosition = m_LastAlloc != nullptr ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
    if (m_Block != nullptr && size <= AllocationHeader::kMaxBlockSize)
    {
        // With 8-byte words, alignment 16 and an aligned, empty block, 100 bytes need 128: the
        // data starts at offset 16 and ends at 116. The next such allocation starts at 128 with
        // its data at 144. The offset is compared first so that the subtraction from the block
        // size cannot wrap.
        const size_t offset = AlignUp(freePosition, alignment) - reinterpret_cast<uintptr_t>(m_Block);
        if (offset < m_BlockSize && m_BlockSize - offset >= AlignUp(size + headerArea, alignment))
        {
            char* block = m_Block + offset + headerArea;
            // The shift leaves bit 0 clear, which marks the block as in use; 100 bytes are stored
            // as 200.
            HeaderOf(block) = size << 1;
            PreviousOf(block) = m_LastAlloc;
            m_LastAlloc = block;
            RegisterAllocationData(size, kHeaderSize);
            return block;
        }
    }

    BaseAllocator* overflow = GetOverflowAllocator();
    void* block = overflow->Allocate(size, OverflowAlignment(alignment));
    // Counts the size the overflow allocator reports, since the same figure is subtracted when the
    // block is freed.
    if (block != nullptr)
        AddOverflow(overflow->GetPtrSize(block));
    return block;
}

void StackAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    if (block == m_LastAlloc)
    {
        RegisterDeallocationData(SizeOf(block), kHeaderSize);
        // The stack shrinks past every block freed earlier under the top.
        m_LastAlloc = PreviousOf(block);
        // With A, B and C stacked, freeing B only marks it; freeing C then moves the top past B to
        // A. Blocks passed here were already taken off the statistics when they were marked.
        while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc))
            m_LastAlloc = PreviousOf(m_LastAlloc);
        return;
    }
    if (InBlock(block))
    {
        RegisterDeallocationData(SizeOf(block), kHeaderSize);
        HeaderOf(block) |= kFreedBit;
        return;
    }
    BaseAllocator* overflow = GetOverflowAllocator();
    // The size must be read before the block is freed.
    RemoveOverflow(overflow->GetPtrSize(block));
    overflow->Deallocate(block);
}

void* StackAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    alignment = MinimumAlignment(alignment);
    if (block == nullptr)
        return Allocate(size, alignment);

    if (!InBlock(block))
    {
        BaseAllocator* overflow = GetOverflowAllocator();
        // Read first, because the old block may no longer exist after the call. The counters
        // change only on success.
        const size_t oldSize = overflow->GetPtrSize(block);
        void* moved = overflow->Reallocate(block, size, OverflowAlignment(alignment));
        if (moved == nullptr)
            return nullptr;
        RemoveOverflow(oldSize);
        AddOverflow(overflow->GetPtrSize(moved));
        return moved;
    }

    const size_t oldSize = SizeOf(block);
    const bool isTop = block == m_LastAlloc;
    const char* stackEnd = m_LastAlloc != nullptr ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
    const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    const uintptr_t alignedEnd = AlignUp(stackEnd, alignment);
    // The space left above the top, measured from the aligned end; it is 0 when rounding passes
    // the end of the block.
    const size_t room = alignedEnd < blockEnd ? blockEnd - alignedEnd : 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0;
    // Only the top can grow in place, as any other block would run into its neighbour; shrinking
    // is allowed anywhere. The block must also already meet the requested alignment, or it is
    // moved.
    if ((isTop || size <= oldSize) && aligned && size <= AllocationHeader::kMaxBlockSize &&
        size < oldSize + room)
    {
        HeaderOf(block) = (size << 1) | (HeaderOf(block) & kFreedBit);
        m_TotalRequestedBytes = m_TotalRequestedBytes - oldSize + size;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
        return block;
    }

    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    // Copies the smaller of the two sizes, before the old block is given up. If the new block was
    // stacked above the old one, the old one is only marked as freed and its space returns when
    // the new one goes.
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return moved;
}

bool StackAllocator::Contains(const void* pointer)
{
    // A zero-size top can lie exactly at the end of the block, where the range test fails, so the
    // top is compared first.
    if (pointer == m_LastAlloc && pointer != nullptr)
        return true;
    if (m_LastAlloc != nullptr && InBlock(pointer))
        return true;
    return GetOverflowAllocator()->Contains(pointer);
}

size_t StackAllocator::GetPtrSize(const void* block) const
{
    return SizeOf(block);
}

void StackAllocator::FrameMaintenance(bool)
{
    // Growth waits until no stacked or overflow allocation is left, and is needed only if
    // something has overflowed since the last growth.
    if (m_LastAlloc != nullptr || m_OverflowBytes != 0 || m_OverflowPeak == 0)
        return;
    // Sizes double up to 2 MiB and then rise in steps of 1 MiB. A block of 65536 with a peak of
    // 100000 wants 165536 and gets 262144; a wanted size of 3000000 gets 3145728.
    const uint64_t wanted = m_OverflowPeak + m_BlockSize;
    uint64_t size = 1;
    while (size < wanted)
        size = size <= kGrowthStep ? size * 2 : size + kGrowthStep;
    // The new block is taken before the old one is freed, so a failure leaves the allocator usable
    // and the peak in place for another try at the next call.
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(size_t(size)));
    if (block == nullptr)
        return;
    LowLevelAllocator::Free(m_Block);
    m_Block = block;
    m_BlockSize = size_t(size);
    m_TotalReservedBytes = m_BlockSize;
    m_OverflowBytes = 0;
    m_OverflowPeak = 0;
}

bool StackAllocator::SetBlockSize(size_t size)
{
    if (m_LastAlloc != nullptr)
    {
        LogMessage("The temporary allocator cannot be resized while it holds allocations", 0, "", __LINE__,
                   1);
        return false;
    }
    char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, size));
    if (block == nullptr)
        return false;
    m_Block = block;
    m_BlockSize = size;
    m_TotalReservedBytes = size;
    return true;
}
