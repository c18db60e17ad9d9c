/*
 * Divides a caller's memory into a control structure and a chain of blocks, and finds free blocks
 * through bitmaps and size-class lists instead of a search. A free block is both in the physical
 * chain and in the list its size maps to. Allocation maps the size, takes a block, splits off the
 * surplus and marks the block used; freeing marks it free, merges it with free neighbours and
 * lists the result. A block must leave its list before its size changes, because the size is what
 * finds that list again.
 */
#include "Runtime/core/memory/Tlsf.h"

#include <cstdint>
#include <cstring>

namespace
{
const int kAlignLog2 = 3;
const size_t kAlign = size_t(1) << kAlignLog2;
// 32 second-level lists per power of two: a block of the rounded class always fits.
const int kSLLog2 = 5;
const int kSLCount = 1 << kSLLog2;
// Blocks below 4 GiB: pools are far smaller, and large requests go to the system.
const int kFLMax = 32;
// 5 + 3 = 8, so sizes below 256 share first level 0 in 8-byte steps, and each later level covers
// one power of two.
const int kFLShift = kSLLog2 + kAlignLog2;
const int kFLCount = kFLMax - kFLShift + 1;
const size_t kSmallBlockSize = size_t(1) << kFLShift;

// A block's header. prevPhysical is valid only while the previous block is free, and it lies in
// the last word of that block's data; nextFree and prevFree exist only while the block is free.
struct BlockHeader
{
    BlockHeader* prevPhysical;
    size_t size; // bit 0: free, bit 1: previous block free
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

const size_t kFreeBit = 1;
const size_t kPrevFreeBit = 2;
const size_t kHeaderOverhead = sizeof(size_t);
const size_t kStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// A free block must hold both list links and, in its last word, the next block's prevPhysical: 24
// bytes with 64-bit pointers.
const size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
const size_t kBlockSizeMax = size_t(1) << kFLMax;
} // namespace

struct TlsfHeap
{
    BlockHeader nullBlock; // end marker of every free list
    // A bit is set for each level whose slBitmap word is non-zero; the two must change together,
    // or the search misses blocks or picks an empty level.
    uint32_t flBitmap;
    uint32_t slBitmap[kFLCount];
    BlockHeader* blocks[kFLCount][kSLCount];
    char* pool;
    size_t poolBytes;
    // The first block's prevPhysical word falls here; it is never used.
    BlockHeader* firstPrevPhysical;
};

namespace
{
const size_t kControlSize = (sizeof(TlsfHeap) + 15) & ~size_t(15);

int Fls(size_t value)
{
    return value == 0 ? -1 : 63 - __builtin_clzll(uint64_t(value));
}
int Ffs(uint32_t value)
{
    return value == 0 ? -1 : __builtin_ctz(value);
}

size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
size_t AlignDown(size_t value, size_t alignment)
{
    return value & ~(alignment - 1);
}

size_t BlockSize(const BlockHeader* block)
{
    return block->size & ~(kFreeBit | kPrevFreeBit);
}
void SetBlockSize(BlockHeader* block, size_t size)
{
    block->size = size | (block->size & (kFreeBit | kPrevFreeBit));
}
bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}
bool IsFree(const BlockHeader* block)
{
    return (block->size & kFreeBit) != 0;
}
void SetFree(BlockHeader* block)
{
    block->size |= kFreeBit;
}
void SetUsed(BlockHeader* block)
{
    block->size &= ~kFreeBit;
}
bool IsPrevFree(const BlockHeader* block)
{
    return (block->size & kPrevFreeBit) != 0;
}
void SetPrevFree(BlockHeader* block)
{
    block->size |= kPrevFreeBit;
}
void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kPrevFreeBit;
}

BlockHeader* FromPointer(const void* pointer)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) -
                                          kStartOffset);
}
void* ToPointer(const BlockHeader* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kStartOffset;
}
BlockHeader* OffsetToBlock(const void* pointer, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) + offset);
}

BlockHeader* NextBlock(const BlockHeader* block)
{
    // The next header starts 8 bytes before this block's data ends: with 24 bytes of data at p it
    // is at p + 16, its size word at p + 24 and its data at p + 32.
    return OffsetToBlock(ToPointer(block), ptrdiff_t(BlockSize(block)) - ptrdiff_t(kHeaderOverhead));
}

BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    next->prevPhysical = block;
    return next;
}

// Writes the link into the last word of the block's own data, so the contents are no longer intact
// afterwards. The size must already be final, as it locates the neighbour.
void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}

void MarkAsUsed(BlockHeader* block)
{
    SetPrevUsed(NextBlock(block));
    SetUsed(block);
}

void MappingInsert(size_t size, int* fl, int* sl)
{
    if (size < kSmallBlockSize)
    {
        *fl = 0;
        *sl = int(size / (kSmallBlockSize / kSLCount));
    }
    else
    {
        // Size 1000 has top bit 9: 1000 >> 4 = 62, the XOR drops the leading 32 to leave sl 30,
        // and fl is 9 - 7 = 2. Size 256 gives fl 1, sl 0.
        const int bit = Fls(size);
        *sl = int(size >> (bit - kSLLog2)) ^ kSLCount;
        *fl = bit - (kFLShift - 1);
    }
}

// Rounds up to the next list boundary so that any block found in the list fits.
void MappingSearch(size_t size, int* fl, int* sl)
{
    // 1000 becomes 1015 and maps to sl 31, whose blocks have at least 1008 bytes; unrounded, it
    // would map to sl 30, which starts at 992, and the head could be too small. Small sizes need
    // no rounding, as each of their lists holds one exact size.
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (Fls(size) - kSLLog2)) - 1;
    MappingInsert(size, fl, sl);
}

size_t AdjustRequestSize(size_t size)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, kAlign);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

BlockHeader* SearchSuitableBlock(TlsfHeap* heap, int* fl, int* sl)
{
    // Masks off the lists below sl; what remains in this level is large enough, and the lowest set
    // bit is the tightest list.
    uint32_t slMap = heap->slBitmap[*fl] & (~0u << *sl);
    if (slMap == 0)
    {
        // Any block of a higher level fits, so there the whole slBitmap word counts. The guard
        // avoids a shift by 32, which is undefined.
        const uint32_t flMap = *fl + 1 < 32 ? heap->flBitmap & (~0u << (*fl + 1)) : 0;
        if (flMap == 0)
            return nullptr;
        *fl = Ffs(flMap);
        slMap = heap->slBitmap[*fl];
    }
    *sl = Ffs(slMap);
    return heap->blocks[*fl][*sl];
}

void RemoveFreeBlock(TlsfHeap* heap, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    // Either neighbour can be nullBlock, which simply takes the write, so the ends of the list
    // need no branch.
    next->prevFree = prev;
    prev->nextFree = next;
    if (heap->blocks[fl][sl] == block)
    {
        heap->blocks[fl][sl] = next;
        if (next == &heap->nullBlock)
        {
            heap->slBitmap[fl] &= ~(1u << sl);
            if (heap->slBitmap[fl] == 0)
                heap->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(TlsfHeap* heap, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = heap->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &heap->nullBlock;
    current->prevFree = block;
    heap->blocks[fl][sl] = block;
    heap->flBitmap |= 1u << fl;
    heap->slBitmap[fl] |= 1u << sl;
}

void RemoveBlock(TlsfHeap* heap, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(heap, block, fl, sl);
}

void InsertBlock(TlsfHeap* heap, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(heap, block, fl, sl);
}

bool CanSplit(const BlockHeader* block, size_t size)
{
    // The rest needs its own 8-byte size word plus the 24-byte minimum, 32 bytes in all; a smaller
    // surplus stays inside the block.
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

BlockHeader* Split(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(ToPointer(block), ptrdiff_t(size) - ptrdiff_t(kHeaderOverhead));
    // Splitting 200 bytes at 64 leaves 200 - (64 + 8) = 128 for the rest.
    const size_t remainingSize = BlockSize(block) - (size + kHeaderOverhead);
    // Written whole, not merged with old flags: the word is stale memory, and reading it would
    // stall on a cold cache line. Callers set the previous-free flag themselves.
    remaining->size = remainingSize;
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* Absorb(BlockHeader* prev, BlockHeader* block)
{
    // The added amount is a multiple of 8, so prev's flags survive the plain addition. The
    // absorbed size word becomes data, which is where the extra 8 bytes come from.
    prev->size += BlockSize(block) + kHeaderOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(TlsfHeap* heap, BlockHeader* block)
{
    if (IsPrevFree(block))
    {
        BlockHeader* prev = block->prevPhysical;
        RemoveBlock(heap, prev);
        block = Absorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(TlsfHeap* heap, BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    if (IsFree(next))
    {
        RemoveBlock(heap, next);
        block = Absorb(block, next);
    }
    return block;
}

void TrimFree(TlsfHeap* heap, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        // The block is still free here, so the rest must carry a valid back link and flag;
        // MarkAsUsed in TlsfAllocate then clears the flag.
        LinkNext(block);
        SetPrevFree(remaining);
        InsertBlock(heap, remaining);
    }
}

void TrimUsed(TlsfHeap* heap, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        // Here the block stays in use. The block after the rest may be free, so the two are merged
        // before listing, which keeps free blocks from touching.
        SetPrevUsed(remaining);
        remaining = MergeNext(heap, remaining);
        InsertBlock(heap, remaining);
    }
}

BlockHeader* LocateFree(TlsfHeap* heap, size_t size)
{
    int fl = 0, sl = 0;
    MappingSearch(size, &fl, &sl);
    // Rounding a request near 4 GiB can yield level 25, one past the arrays.
    if (fl >= kFLCount)
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(heap, &fl, &sl);
    if (block == nullptr || block == &heap->nullBlock)
        return nullptr;
    RemoveFreeBlock(heap, block, fl, sl);
    return block;
}

BlockHeader* FirstBlock(const TlsfHeap* heap)
{
    // The header starts one word before the pool, so its size word is the pool's first word and
    // its data begins 8 bytes in.
    return OffsetToBlock(heap->pool, -ptrdiff_t(kHeaderOverhead));
}
} // namespace

TlsfHeap* TlsfCreate(void* memory, size_t bytes)
{
    if (memory == nullptr)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const size_t lead = AlignUp(start, kAlign) - start;
    if (bytes < lead + kControlSize + 2 * kHeaderOverhead + kBlockSizeMin)
        return nullptr;
    const size_t poolBytes = AlignDown(bytes - lead - kControlSize - 2 * kHeaderOverhead, kAlign);
    if (poolBytes < kBlockSizeMin || poolBytes >= kBlockSizeMax)
        return nullptr;

    TlsfHeap* heap = reinterpret_cast<TlsfHeap*>(static_cast<char*>(memory) + lead);
    std::memset(heap, 0, sizeof(TlsfHeap));
    heap->nullBlock.nextFree = &heap->nullBlock;
    heap->nullBlock.prevFree = &heap->nullBlock;
    for (int fl = 0; fl < kFLCount; ++fl)
        for (int sl = 0; sl < kSLCount; ++sl)
            heap->blocks[fl][sl] = &heap->nullBlock;
    heap->pool = reinterpret_cast<char*>(heap) + kControlSize;
    heap->poolBytes = poolBytes;

    // One free block over the whole pool, then a zero-sized used block that ends the chain.
    BlockHeader* block = FirstBlock(heap);
    block->size = poolBytes;
    SetFree(block);
    SetPrevUsed(block);
    InsertBlock(heap, block);
    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return heap;
}

void TlsfDestroy(TlsfHeap*) {}

void* TlsfAllocate(TlsfHeap* heap, size_t size)
{
    const size_t adjusted = AdjustRequestSize(size);
    if (adjusted == 0)
        return nullptr;
    BlockHeader* block = LocateFree(heap, adjusted);
    if (block == nullptr)
        return nullptr;
    TrimFree(heap, block, adjusted);
    MarkAsUsed(block);
    return ToPointer(block);
}

void TlsfFree(TlsfHeap* heap, void* pointer)
{
    if (pointer == nullptr)
        return;
    BlockHeader* block = FromPointer(pointer);
    // Sets the following block's previous-free flag, which merging does not do; Absorb only moves
    // the link.
    MarkAsFree(block);
    block = MergePrev(heap, block);
    block = MergeNext(heap, block);
    InsertBlock(heap, block);
}

void* TlsfReallocate(TlsfHeap* heap, void* pointer, size_t size)
{
    if (pointer != nullptr && size == 0)
    {
        TlsfFree(heap, pointer);
        return nullptr;
    }
    if (pointer == nullptr)
        return TlsfAllocate(heap, size);

    BlockHeader* block = FromPointer(pointer);
    const size_t adjusted = AdjustRequestSize(size);
    if (adjusted == 0)
        return nullptr;
    BlockHeader* next = NextBlock(block);
    const size_t current = BlockSize(block);
    // Growing in place also gains the neighbour's size word: 64 + 128 + 8 = 200. Only the
    // following block is considered; using a free one before it would mean moving the contents.
    const size_t combined = current + BlockSize(next) + kHeaderOverhead;

    if (adjusted > current && (!IsFree(next) || adjusted > combined))
    {
        void* moved = TlsfAllocate(heap, size);
        if (moved != nullptr)
        {
            std::memcpy(moved, pointer, current < size ? current : size);
            TlsfFree(heap, pointer);
        }
        return moved;
    }
    if (adjusted > current)
    {
        // Absorbing leaves the block after the neighbour still flagged previous-free, which
        // MarkAsUsed clears. TrimUsed then returns the surplus: growing the 64-byte block to 152
        // gives back 200 - 152 - 8 = 40.
        MergeNext(heap, block);
        MarkAsUsed(block);
    }
    TrimUsed(heap, block, adjusted);
    return pointer;
}

size_t TlsfBlockSize(const void* pointer)
{
    return pointer != nullptr ? BlockSize(FromPointer(pointer)) : 0;
}

int TlsfCheck(const TlsfHeap* heap)
{
    int errors = 0;
    for (int fl = 0; fl < kFLCount; ++fl)
    {
        const bool flAvailable = (heap->flBitmap & (1u << fl)) != 0;
        const uint32_t slList = heap->slBitmap[fl];
        if (!flAvailable && slList != 0)
            ++errors;
        for (int sl = 0; sl < kSLCount; ++sl)
        {
            const bool slAvailable = (slList & (1u << sl)) != 0;
            const BlockHeader* block = heap->blocks[fl][sl];
            if (!slAvailable && block != &heap->nullBlock)
                ++errors;
            if (slAvailable && block == &heap->nullBlock)
                ++errors;
            int guard = 0;
            while (block != &heap->nullBlock)
            {
                int blockFl, blockSl;
                MappingInsert(BlockSize(block), &blockFl, &blockSl);
                const BlockHeader* next = NextBlock(block);
                // Both neighbours of a listed block must be in use, or a merge was missed, and its
                // size must map to the list that holds it.
                if (!IsFree(block) || IsPrevFree(block) || IsFree(next) || !IsPrevFree(next) ||
                    BlockSize(block) < kBlockSizeMin || blockFl != fl || blockSl != sl)
                    ++errors;
                block = block->nextFree;
                // A list longer than the pool could hold is a cycle.
                if (++guard > int(heap->poolBytes / kBlockSizeMin) + 1)
                {
                    ++errors;
                    break;
                }
            }
        }
    }

    // The physical chain: flags agree with the neighbours, no two free blocks touch, and the
    // blocks tile the pool exactly.
    const BlockHeader* block = FirstBlock(heap);
    bool prevFree = false;
    const BlockHeader* prev = nullptr;
    const char* end = heap->pool + heap->poolBytes;
    while (!IsLast(block))
    {
        if (IsPrevFree(block) != prevFree)
            ++errors;
        if (prevFree && IsFree(block))
            ++errors;
        if (prevFree && block->prevPhysical != prev)
            ++errors;
        prevFree = IsFree(block);
        prev = block;
        block = NextBlock(block);
        // Past the end there is no header to read, so the walk stops at once.
        if (reinterpret_cast<const char*>(block) > end)
        {
            ++errors;
            return errors;
        }
    }
    if (reinterpret_cast<const char*>(block) != end || IsPrevFree(block) != prevFree)
        ++errors;
    return errors;
}

void TlsfWalk(const TlsfHeap* heap, TlsfWalker walker, void* userData)
{
    const BlockHeader* block = FirstBlock(heap);
    while (!IsLast(block))
    {
        // The next block is located after the walker returns, so a walker that allocates or frees
        // here alters the chain being followed. The end marker is not reported.
        walker(ToPointer(block), BlockSize(block), !IsFree(block), userData);
        block = NextBlock(block);
    }
}

size_t TlsfOverhead()
{
    // Up to 7 bytes of lead and the rounding down of the pool come on top of this.
    return kControlSize + 2 * kHeaderOverhead;
}
