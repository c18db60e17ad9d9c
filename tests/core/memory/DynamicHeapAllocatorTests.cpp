/*
 * Drives a heap allocator that cuts blocks out of fixed-size pools and gives some big requests a
 * large block of their own. Pools appear on demand and go when their last block is freed, so the
 * pool count, the large-block count and the reserved bytes together tell which way a request went.
 * Most tests take an allocator from empty, through a chosen mix of sizes, back to empty. The sizes
 * are picked against the pool size, so changing either one can send a request down another path.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/core/memory/AllocationHeader.h"
#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "tests/core/log/LogCapture.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;
// A quarter of this is 262144 bytes: the 100000-byte blocks below stay under it and the
// 300000-byte ones pass it, which decides how they are served.
const size_t kPoolSize = 1048576;

// The alignment must not be zero, and null passes for every alignment.
bool IsAligned(const void* pointer, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}
} // namespace

TEST(DynamicHeapAllocatorTest, PoolRequestsAreRoundedToTheSecondLevelGranule)
{
    // The sum before rounding is size + (alignment - 1) + 8. For 981 at 16 that is 1004, whose
    // granule is 2^(9 - 5) = 16, giving 1008. For 5000 it is 5023 with a granule of 128, giving
    // 5120. For 40 it is 63, where the granule is 1 and nothing is added.
    struct Case
    {
        size_t size, alignment, expected;
    };
    // Size, alignment and the header word, then rounded up to 2^(floor(log2(n)) - 5) above 32 bytes.
    const Case cases[] = {
        {1, 16, 24}, {40, 16, 63}, {981, 16, 1008}, {1000, 16, 1024}, {5000, 16, 5120}, {100, 64, 172},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeapAllocator::GetPoolRequestSize(c.size, c.alignment), c.expected)
            << c.size << "/" << c.alignment;
}

TEST(DynamicHeapAllocatorTest, PoolsComeWithTheFirstBlockAndGoWithTheLast)
{
    HeapAllocator allocator(kPoolSize, 0, true, "TEST");
    // Construction alone reserves nothing; the first request brings the pool.
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
    void* a = allocator.Allocate(981, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(IsAligned(a, 16));
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    // A pool counts in full as reserved, however little of it is in use.
    EXPECT_EQ(allocator.GetReservedSizeTotal(), kPoolSize);
    // The pool sets aside 1008 bytes for this request, yet the size reported and counted is the
    // 981 asked for.
    EXPECT_EQ(allocator.GetPtrSize(a), 981u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 981u);
    EXPECT_EQ(allocator.GetBookKeepingMemoryUsage(), HeapAllocator::kBookKeepingPerBlock);
    EXPECT_TRUE(allocator.Contains(a));

    void* b = allocator.Allocate(40, 64);
    EXPECT_TRUE(IsAligned(b, 64));
    // Block b still lives in the pool, so freeing the older block must not take the pool away.
    allocator.Deallocate(a);
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    allocator.Deallocate(b);
    EXPECT_EQ(allocator.GetPoolCount(), 0);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    // The pool behind this address has gone back to the system, so the question has to be settled
    // without reading memory there.
    EXPECT_FALSE(allocator.Contains(a));
}

TEST(DynamicHeapAllocatorTest, FullPoolsMakeNewOnesAndEachGoesWhenEmpty)
{
    HeapAllocator allocator(kPoolSize, 0, true, "TEST");
    std::vector<void*> first;
    // Blocks of about 98 KiB: ten fit one pool, the eleventh needs a second.
    for (int i = 0; i < 10; ++i)
        first.push_back(allocator.Allocate(100000, 16));
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    // Each block takes 100352 bytes of pool: 100023 rounded up to a multiple of 2048. Ten take
    // 1003520 of the 1048576 bytes and leave too little for another.
    void* second = allocator.Allocate(100000, 16);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(allocator.GetPoolCount(), 2);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 2 * kPoolSize);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 0);

    // This empties the first pool while the second still holds a block, so exactly the older pool
    // must go.
    for (void* block : first)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), kPoolSize);
    EXPECT_TRUE(allocator.Contains(second));
    EXPECT_TRUE(allocator.CheckIntegrity());
    allocator.Deallocate(second);
    EXPECT_EQ(allocator.GetPoolCount(), 0);
}

// Hundreds of small pools, made in one order and emptied in another, each found for its own
// blocks: every block is known as the allocator's until it is freed, an address of none of its
// pools is not, and the last free leaves no pool.
TEST(DynamicHeapAllocatorTest, ManyPoolsAreEachFoundForTheirBlocksWhateverTheOrderTheyGo)
{
    // A quarter of this pool is 16384 bytes, above the 10000-byte blocks used here, so they come
    // from pools and not as large blocks.
    const size_t poolSize = 65536;
    HeapAllocator allocator(poolSize, 0, true, "TEST");
    std::vector<void*> blocks;
    // Blocks of about 10 KiB, a few to a pool of 64 KiB.
    for (int i = 0; i < 1200; ++i)
        blocks.push_back(allocator.Allocate(10000, 16));
    // A block takes 10240 bytes after rounding, so at most six fit a pool and 1200 blocks need at
    // least 200 pools. The bound of 150 leaves room for other packing.
    ASSERT_GE(allocator.GetPoolCount(), 150);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 0);
    for (void* block : blocks)
    {
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(allocator.Contains(block));
    }
    // Aligned like a real block, so its alignment alone does not give it away.
    alignas(16) char outside[64];
    EXPECT_FALSE(allocator.Contains(outside));
    // Every third block from the middle outwards, then the rest from the end.
    std::vector<size_t> order;
    // 600 is a multiple of 3, so this loop and the next together pick exactly the multiples of 3:
    // upwards from 600, then downwards from 597.
    for (size_t i = blocks.size() / 2; i < blocks.size(); i += 3)
        order.push_back(i);
    // The test comes before the decrement, so the body sees 599 down to 0 and the unsigned index
    // does not wrap inside it.
    for (size_t i = blocks.size() / 2; i-- > 0;)
        if (i % 3 == 0)
            order.push_back(i);
    // Marks indices already placed in the order, so the last loop adds only the others and no
    // block is freed twice. Nothing has been freed at this point.
    std::vector<bool> freed(blocks.size(), false);
    for (size_t i : order)
        freed[i] = true;
    for (size_t i = blocks.size(); i-- > 0;)
        if (!freed[i])
            order.push_back(i);
    // Unlike the marks above, this follows the frees as they really happen.
    std::vector<bool> gone(blocks.size(), false);
    for (size_t step = 0; step < order.size(); ++step)
    {
        allocator.Deallocate(blocks[order[step]]);
        gone[order[step]] = true;
        // Looking at every block after every free would be slow. Steps 0, 97, 194 and so on up to
        // 1164 give 13 full passes.
        if (step % 97 != 0)
            continue;
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            if (!gone[i])
            {
                ASSERT_TRUE(allocator.Contains(blocks[i])) << "block " << i << " after " << step << " frees";
            }
        }
    }
    EXPECT_EQ(allocator.GetPoolCount(), 0);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    for (void* block : blocks)
        EXPECT_FALSE(allocator.Contains(block));
}

TEST(DynamicHeapAllocatorTest, QuarterPoolRequestsUseTheFrontPoolOrBecomeLargeBlocks)
{
    HeapAllocator allocator(kPoolSize, 0, true, "TEST");
    // Without a pool there is nothing to ask: a large block at once.
    void* lone = allocator.Allocate(300000, 16);
    EXPECT_EQ(allocator.GetPoolCount(), 0);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 1);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 300000u);
    allocator.Deallocate(lone);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 0);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);

    // This small block brings the pool into being. Without it the 300000-byte requests below would
    // become large blocks, as the first one did.
    void* small = allocator.Allocate(16, 16);
    std::vector<void*> big;
    // Each takes 303104 bytes after rounding. Three use 909312 bytes and leave less than half of
    // what a fourth needs.
    for (int i = 0; i < 3; ++i)
        big.push_back(allocator.Allocate(300000, 16));
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 0);
    // The front pool is full now: no other pool is asked and none is made.
    void* large = allocator.Allocate(300000, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(IsAligned(large, 16));
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 1);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), kPoolSize + 300000);
    EXPECT_TRUE(allocator.Contains(large));
    // A large block is known by its start only; an address inside it does not count as owned.
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(large) + 16));

    allocator.Deallocate(large);
    for (void* block : big)
        allocator.Deallocate(block);
    allocator.Deallocate(small);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
}

TEST(DynamicHeapAllocatorTest, ReallocatingALargeBlockMovesItsBytes)
{
    HeapAllocator allocator(kPoolSize, 0, true, "TEST");
    char* block = static_cast<char*>(allocator.Allocate(400000, 16));
    // Marks every thousandth byte with its index. Values above 255 wrap in the char, and the
    // comparison below makes the same conversion, so they still match.
    for (int i = 0; i < 400000; i += 1000)
        block[i] = char(i / 1000);
    char* grown = static_cast<char*>(allocator.Reallocate(block, 500000, 16));
    ASSERT_NE(grown, nullptr);
    // Copying needs the old and the new block at the same time, so they cannot share an address.
    EXPECT_NE(grown, block);
    for (int i = 0; i < 400000; i += 1000)
        ASSERT_EQ(grown[i], char(i / 1000));
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 1);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 500000u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 500000u);

    // Here the block goes from a large block into a pool. Only 300 bytes may be copied, since the
    // old size would run past the new block.
    char* shrunk = static_cast<char*>(allocator.Reallocate(grown, 300, 16));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk[0], 0);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 0);
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    allocator.Deallocate(shrunk);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(DynamicHeapAllocatorTest, ReallocatingInAPoolKeepsBytesAcrossAPadChange)
{
    const size_t alignment = 32;
    bool padChanged = false;
    // Fence sizes shift where the moved block lands; one of them changes the pad.
    for (size_t fence = 8; fence <= 64 && !padChanged; fence += 8)
    {
        // A fresh allocator for each try, so that only the fence size changes the layout.
        HeapAllocator allocator(kPoolSize, 0, true, "TEST");
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(100, alignment));
        void* fenceBlock = allocator.Allocate(fence, 16);
        // The values run from 1 to 100, so zeroed memory cannot pass for copied contents.
        for (int i = 0; i < 100; ++i)
            block[i] = static_cast<unsigned char>(i + 1);
        // Taken before the resize, which gives the old block up.
        const size_t oldPad = AllocationHeader::GetPadOf(block);
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(block, 600, alignment));
        ASSERT_NE(moved, nullptr);
        ASSERT_TRUE(IsAligned(moved, alignment));
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i + 1)) << "fence " << fence;
        padChanged = AllocationHeader::GetPadOf(moved) != oldPad;
        EXPECT_EQ(allocator.GetPtrSize(moved), 600u);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 600u + fence);
        allocator.Deallocate(moved);
        allocator.Deallocate(fenceBlock);
        EXPECT_EQ(allocator.GetPoolCount(), 0);
        EXPECT_TRUE(allocator.CheckIntegrity());
    }
    // Without a changed pad in at least one try, the loop would not have tested the shift of the
    // contents.
    EXPECT_TRUE(padChanged);
}

TEST(DynamicHeapAllocatorTest, FreeingAForeignPointerIsReportedAndChangesNothing)
{
    HeapAllocator allocator(kPoolSize, 0, true, "TEST");
    void* mine = allocator.Allocate(64, 16);
    // A block-shaped pointer that this allocator never handed out.
    alignas(16) size_t foreign[4] = {0, 16 << 1, 0, 0};
    // The capture has to exist before the call whose messages it collects.
    LogCapture capture;
    // With an 8-byte size_t, this address is aligned to 16 and has foreign[1], holding 16 << 1 =
    // 32, right in front of it, where a block's header word would be.
    allocator.Deallocate(&foreign[2]);
    EXPECT_TRUE(capture.Contains("Could not find reallocpointer in LargeAllocationlist"));
    // The line number is part of the expected text, so a change to the reported number fails this
    // test.
    EXPECT_TRUE(capture.Contains("Line: 307"));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 64u);
    allocator.Deallocate(mine);
}

TEST(DynamicHeapAllocatorTest, NoSystemMemoryForALargeBlockIsReported)
{
    HeapAllocator allocator(kPoolSize, 0, true, "TEST");
    LogCapture capture;
    EXPECT_EQ(allocator.Allocate(size_t(1) << 50, 16), nullptr);
    // Compares the whole captured text, so an extra message would fail as well.
    EXPECT_EQ(capture.Text(),
              "DynamicHeapAllocator out of memory - Could not get memory for large allocation");
    // The failed request must leave no trace in the totals.
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}

TEST(DynamicHeapAllocatorTest, SplitSizeSeparatesSmallAndLargePools)
{
    // With a split size of 1024, the 100- and 200-byte requests share one pool and the 2000-byte
    // request gets another. With 0, as in the other tests, sizes are not kept apart.
    HeapAllocator allocator(kPoolSize, 1024, false, "TEST");
    void* small = allocator.Allocate(100, 16);
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    void* large = allocator.Allocate(2000, 16);
    EXPECT_EQ(allocator.GetPoolCount(), 2);
    void* small2 = allocator.Allocate(200, 16);
    EXPECT_EQ(allocator.GetPoolCount(), 2);
    allocator.Deallocate(large);
    EXPECT_EQ(allocator.GetPoolCount(), 1);
    allocator.Deallocate(small);
    allocator.Deallocate(small2);
    EXPECT_EQ(allocator.GetPoolCount(), 0);
}

TEST(DynamicHeapAllocatorTest, HistogramsCountBlocksByPowerOfTwo)
{
    HeapAllocator allocator(kPoolSize, 0, true, "TEST");
    void* a = allocator.Allocate(100, 16);
    void* b = allocator.Allocate(3000, 16);
    int32_t used[16];
    // Needed because the used histogram adds to what the array already holds.
    std::memset(used, 0, sizeof(used));
    allocator.GetUsedBlockHistogram(used, 16);
    // TLSF block sizes: 128 (bucket 7) for the first, 3072 (bucket 11) for the second.
    EXPECT_EQ(used[7], 1);
    EXPECT_EQ(used[11], 1);
    int usedTotal = 0;
    for (int count : used)
        usedTotal += count;
    EXPECT_EQ(usedTotal, 2);
    // Used counts add up across calls; free counts start again from zero.
    allocator.GetUsedBlockHistogram(used, 16);
    EXPECT_EQ(used[7], 2);

    // The filler of 99 shows that old contents are overwritten: had the call added to them, the
    // sums below would be far off.
    int32_t freeBlocks[4] = {99, 99, 99, 99};
    allocator.GetFreeBlockHistogram(freeBlocks, 4);
    EXPECT_EQ(freeBlocks[0] + freeBlocks[1] + freeBlocks[2], 0);
    EXPECT_EQ(freeBlocks[3], 1); // the rest of the pool, clamped into the last bucket
    allocator.Deallocate(a);
    allocator.Deallocate(b);
}

TEST(DynamicHeapAllocatorTest, IntegrityCheckFailsOnACorruptedPool)
{
    HeapAllocator allocator(kPoolSize, 0, true, "TEST");
    void* a = allocator.Allocate(64, 16);
    void* b = allocator.Allocate(64, 16);
    EXPECT_TRUE(allocator.CheckIntegrity());
    // The TLSF header of b's raw area: mark the used block free.
    char* raw = static_cast<char*>(AllocationHeader::GetRaw(b));
    // In TLSF the word before a block's memory holds its size with flags in the low bits, the
    // lowest meaning free. Setting it alone leaves the neighbouring records saying otherwise, and
    // the check notices the mismatch.
    reinterpret_cast<size_t*>(raw)[-1] |= 1;
    EXPECT_FALSE(allocator.CheckIntegrity());
    // Must be undone before the frees, or b would be given back while already marked free.
    reinterpret_cast<size_t*>(raw)[-1] &= ~size_t(1);
    EXPECT_TRUE(allocator.CheckIntegrity());
    allocator.Deallocate(a);
    allocator.Deallocate(b);
}

TEST(DynamicHeapAllocatorTest, LockedAllocatorServesManyThreads)
{
    // Small pools make the threads create and drop pools often. The largest request, 4015 + 100
    // bytes, stays below a quarter of a pool, so no large blocks are expected.
    HeapAllocator allocator(65536, 0, true, "TEST");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&allocator, t]
            {
                std::vector<char*> blocks;
                for (int i = 0; i < 3000; ++i)
                {
                    const size_t size = size_t(16 + (i * 131 + t * 17) % 4000);
                    char* block = static_cast<char*>(allocator.Allocate(size, 16));
                    // A failed assertion here leaves only this thread's function; the other
                    // threads and the joins go on.
                    ASSERT_NE(block, nullptr);
                    // The first and last bytes carry the thread number. If two threads were given
                    // overlapping memory, one would overwrite the other's mark.
                    block[0] = char(t);
                    block[size - 1] = char(t);
                    blocks.push_back(block);
                    if (i % 4 == 1)
                        blocks.back() = static_cast<char*>(allocator.Reallocate(block, size + 100, 16));
                    if (blocks.size() > 40)
                    {
                        // By now this block has lived through 40 more rounds, and may have been
                        // moved by a resize, so its mark has had time to be damaged.
                        ASSERT_EQ(blocks.front()[0], char(t));
                        allocator.Deallocate(blocks.front());
                        blocks.erase(blocks.begin());
                    }
                }
                for (char* block : blocks)
                    allocator.Deallocate(block);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Pools are walked only after the joins, when no thread is changing them any more.
    EXPECT_TRUE(allocator.CheckIntegrity());
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetPoolCount(), 0);
    EXPECT_EQ(allocator.GetLargeAllocationCount(), 0);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
}
