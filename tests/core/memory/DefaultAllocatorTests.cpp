/*
 * Exercises the layers that hand out memory: a system layer that keeps a block's size in a prefix,
 * a counting allocator built on that layer, the bit table that tells which addresses are owned,
 * and a separate allocator that keeps no statistics. Tests of an allocator or table build a fresh
 * one, so their counts start from zero and nothing carries over from test to test. The table is
 * driven with made-up addresses, while the allocators are driven with real blocks that are
 * written, resized, checked and handed back before the closing counts are compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/core/memory/AllocationHeader.h"
#include "Runtime/core/memory/DefaultAllocator.h"
#include "Runtime/core/memory/IphoneNewLabelAllocator.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/PointerOwnerTable.h"

namespace
{
// Built directly on the system layer, so a test can ask that layer about the raw area under a
// block.
typedef VeltoDefaultAllocator<LowLevelAllocator> DefaultAllocator;

// The alignment must not be zero. A null pointer passes for every alignment, so callers check for
// null first.
bool IsAligned(const void* pointer, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

// These pointers serve only as keys and are not read through. The table tests need 64-bit
// pointers: in a 32-bit uintptr_t, 0x100000010 would shrink to 0x10 and two test addresses would
// become one.
const void* Address(uint64_t value)
{
    return reinterpret_cast<const void*>(uintptr_t(value));
}
} // namespace

TEST(LowLevelAllocatorTest, PrefixHoldsTheSizeAndKeepsSixteenByteAlignment)
{
    void* block = LowLevelAllocator::Malloc(40);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 16));
    EXPECT_EQ(LowLevelAllocator::GetSize(block), 40u);
    std::memset(block, 7, 40);
    // Growing has to rewrite the stored size as well as move the contents. Byte 39 is the last of
    // the old 40, so finding 7 there shows that the copy reached the end.
    block = LowLevelAllocator::Realloc(block, 4000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LowLevelAllocator::GetSize(block), 4000u);
    EXPECT_EQ(static_cast<char*>(block)[39], 7);
    LowLevelAllocator::Free(block);

    unsigned char* zeroed = static_cast<unsigned char*>(LowLevelAllocator::Calloc(10, 10));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(zeroed[i], 0);
    LowLevelAllocator::Free(zeroed);

    // Sizes whose prefix sum or product would wrap are refused instead of under-allocated.
    EXPECT_EQ(LowLevelAllocator::Malloc(SIZE_MAX - 8), nullptr);
    // On a 64-bit host (2^63 - 1) * 4 wraps to 2^64 - 4, which still looks huge. Adding a 16-byte
    // prefix to that would wrap once more, to 12, so the product has to be checked before the
    // prefix is added.
    EXPECT_EQ(LowLevelAllocator::Calloc(SIZE_MAX / 2, 4), nullptr);
}

TEST(DefaultAllocatorTest, SmallBlockCountsItsSizeAndFlatOverhead)
{
    DefaultAllocator allocator("TEST");
    void* block = allocator.Allocate(1, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 16));
    EXPECT_EQ(allocator.GetPtrSize(block), 1u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 1u);
    // The reserved total is the 1 byte asked for plus 19 bytes of overhead, while the allocated
    // total counts the request alone.
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 20u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1);
    EXPECT_EQ(allocator.GetRealPointer(block), block);
    allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    // The peak is a high-water mark: freeing the block takes the current total to 0 but leaves the
    // peak at 1.
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 1u);
}

TEST(DefaultAllocatorTest, PaddedBlockRecordsItsDistanceFromTheRawArea)
{
    DefaultAllocator allocator("TEST");
    void* block = allocator.Allocate(10, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 64));
    // Asserted first because the pad word means something only when the header says there is one.
    ASSERT_TRUE(AllocationHeader::HasPad(block));
    // The raw area found through the pad word is the system-layer block asked for this request.
    void* raw = AllocationHeader::GetRaw(block);
    EXPECT_EQ(LowLevelAllocator::GetSize(raw), AllocationHeader::GetNeededSize(10, 64));
    // From the raw start come the pad, then the header, then the block, so block = raw + pad +
    // kHeaderSize. If this sum were off, freeing would hand the system layer a wrong address.
    EXPECT_EQ(static_cast<char*>(block) - static_cast<char*>(raw),
              ptrdiff_t(AllocationHeader::GetPadOf(block) + AllocationHeader::kHeaderSize));
    allocator.Deallocate(block);
}

TEST(DefaultAllocatorTest, ReallocateKeepsContentsWhenThePadChanges)
{
#if defined(__SANITIZE_THREAD__)
    // That allocator puts a block's start at the same place in its page before and after a move.
    GTEST_SKIP() << "the thread sanitizer's allocator never changes a moved block's pad";
#endif
    DefaultAllocator allocator("TEST");
    // With a page alignment the pad follows the raw address's place in its page, so a block
    // that moves almost surely changes its pad; a few tries make it certain.
    const size_t alignment = 4096;
    std::vector<void*> kept;
    int padChanges = 0;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(100, alignment));
        ASSERT_NE(block, nullptr);
        // 7 shares no factor with 256, so the 100 bytes all differ and contents shifted by even
        // one byte are noticed. The attempt number changes the pattern, so bytes left by an
        // earlier attempt do not match.
        for (size_t i = 0; i < 100; ++i)
            block[i] = static_cast<unsigned char>(i * 7 + size_t(attempt));
        // Read before the resize, because the old block may be gone afterwards.
        const size_t oldPad = AllocationHeader::GetPadOf(block);
        // Moving a raw area keeps bytes at their old distance from its start. When the new pad
        // differs, the contents must also be shifted to the new aligned start, and the comparison
        // below checks that.
        block = static_cast<unsigned char*>(allocator.Reallocate(block, 300000, alignment));
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(IsAligned(block, alignment));
        ASSERT_EQ(allocator.GetPtrSize(block), 300000u);
        for (size_t i = 0; i < 100; ++i)
            ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7 + size_t(attempt))) << "attempt " << attempt;
        if (AllocationHeader::GetPadOf(block) != oldPad)
            ++padChanges;
        // Kept alive so the next attempt starts elsewhere.
        kept.push_back(block);
    }
    EXPECT_GT(padChanges, 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 8 * 300000u);
    for (void* block : kept)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}

TEST(DefaultAllocatorTest, ContainsOnlyLiveBlockStarts)
{
    DefaultAllocator allocator("TEST");
    char* block = static_cast<char*>(allocator.Allocate(256, 16));
    EXPECT_TRUE(allocator.Contains(block));
    // The offsets are multiples of 16 because the owner table keeps one bit per 16-byte granule.
    // An address less than 16 bytes into the block would share the bit of its start.
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_FALSE(allocator.Contains(block + 128));
    int onStack = 0;
    EXPECT_FALSE(allocator.Contains(&onStack));
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
}

TEST(DefaultAllocatorTest, FreeingTheOnlyBlockOfARegionReleasesItsLeaf)
{
    DefaultAllocator allocator("TEST");
    void* block = allocator.Allocate(8, 16);
    const size_t withBlock = allocator.GetBookKeepingMemoryUsage();
    allocator.Deallocate(block);
    // The freed block gives back its own bookkeeping and one leaf. Tables above the leaf are not
    // part of the difference, so they stay held.
    EXPECT_EQ(withBlock - allocator.GetBookKeepingMemoryUsage(),
              DefaultAllocator::kBookKeepingPerBlock + PointerOwnerTable::kLeafBytes);
    // A leaf covers 8 KiB at one bit per 16 bytes, which is 512 bits or 64 bytes, and 4 bytes
    // more.
    EXPECT_EQ(PointerOwnerTable::kLeafBytes, 68u);
}

TEST(DefaultAllocatorTest, ImpossibleSizesFailCleanly)
{
    DefaultAllocator allocator("TEST");
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 64, 16), nullptr);
    // 2^50 bytes is nowhere near wrapping, so a check for overflow alone would not stop this
    // request. The cast matters too, since shifting a plain int by 50 is undefined.
    EXPECT_EQ(allocator.Allocate(size_t(1) << 50, 16), nullptr);
    void* block = allocator.Allocate(32, 16);
    std::memset(block, 3, 32);
    EXPECT_EQ(allocator.Reallocate(block, size_t(1) << 50, 16), nullptr);
    // The old block is still valid and still owned.
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_EQ(static_cast<char*>(block)[31], 3);
    allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(DefaultAllocatorTest, ThreadsSharingOneAllocatorBalanceOut)
{
    DefaultAllocator allocator("TEST");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The allocator is shared by reference and outlives the threads because they are joined
        // below. The thread number is copied, since the loop variable changes while threads are
        // running.
        threads.emplace_back(
            [&allocator, t]
            {
                std::vector<void*> blocks;
                for (int i = 0; i < 2000; ++i)
                {
                    // Sizes run from 16 to 515 bytes and differ between threads at the same step.
                    blocks.push_back(allocator.Allocate(size_t(16 + (i * 37 + t) % 500), 16));
                    if (i % 3 == 0)
                    {
                        // Every third block also goes from alignment 16 to 32, so resizing has to
                        // cope with a changed alignment while other threads allocate.
                        blocks.back() = allocator.Reallocate(blocks.back(), 700, 32);
                    }
                    if (blocks.size() > 50)
                    {
                        // The oldest block must still be found while other threads set and clear
                        // bits in the same table.
                        EXPECT_TRUE(allocator.Contains(blocks.front()));
                        allocator.Deallocate(blocks.front());
                        blocks.erase(blocks.begin());
                    }
                }
                for (void* block : blocks)
                    allocator.Deallocate(block);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The totals are compared only after the joins. A counter updated without protection would
    // lose steps and end away from zero.
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
}

TEST(PointerOwnerTableTest, CoversTheWholeSixtyFourBitAddress)
{
    PointerOwnerTable table;
    // Same low 32 bits in different 4 GiB regions, and the extremes of the address.
    const uint64_t addresses[] = {0x10, 0x100000010ull, 0x7f0000000010ull, 0x7ffffffffff0ull,
                                  0xfffffffffffffff0ull};
    // Every address goes in before the first lookup, so two addresses that fell on the same bit
    // would show up below.
    for (uint64_t address : addresses)
        ASSERT_TRUE(table.Set(Address(address)));
    for (uint64_t address : addresses)
    {
        EXPECT_TRUE(table.Test(Address(address)));
        // One bit per 16-byte granule.
        EXPECT_TRUE(table.Test(Address(address + 8)));
        // For the topmost address the sum wraps to 0, so this also checks that null is not owned.
        EXPECT_FALSE(table.Test(Address(address + 16)));
    }
    EXPECT_FALSE(table.Test(Address(0x200000010ull)));

    table.Clear(Address(0x100000010ull));
    EXPECT_FALSE(table.Test(Address(0x100000010ull)));
    EXPECT_TRUE(table.Test(Address(0x10)));
    EXPECT_TRUE(table.Test(Address(0x7f0000000010ull)));
}

TEST(PointerOwnerTableTest, BookKeepingFollowsTheTablesHeld)
{
    PointerOwnerTable table;
    EXPECT_EQ(table.GetBookKeepingBytes(), 0u);
    table.Set(Address(0x7f0000001000ull));
    // Holds one leaf plus whatever tables lead to it, so later steps are compared with this figure
    // and not with a fixed number.
    const size_t oneLeaf = table.GetBookKeepingBytes();
    // A second granule in the same 8 KiB region needs no new table; another region needs a leaf.
    table.Set(Address(0x7f0000001010ull));
    EXPECT_EQ(table.GetBookKeepingBytes(), oneLeaf);
    table.Set(Address(0x7f0000004000ull));
    EXPECT_EQ(table.GetBookKeepingBytes(), oneLeaf + PointerOwnerTable::kLeafBytes);
    table.Clear(Address(0x7f0000004000ull));
    EXPECT_EQ(table.GetBookKeepingBytes(), oneLeaf);
    // Address 0x7f0000001010 still has its bit in this leaf, so the leaf must stay until that one
    // is cleared too.
    table.Clear(Address(0x7f0000001000ull));
    EXPECT_EQ(table.GetBookKeepingBytes(), oneLeaf);
    table.Clear(Address(0x7f0000001010ull));
    EXPECT_EQ(table.GetBookKeepingBytes(), oneLeaf - PointerOwnerTable::kLeafBytes);
}

TEST(PointerOwnerTableTest, ARegionWhoseLeafWentIsWalkedAgain)
{
    PointerOwnerTable table;
    const uint64_t region = 0x7f0000010000ull;
    const uint64_t other = 0x7f0000020000ull;
    // The other region goes in first, so the region whose leaf is about to be released is the one
    // used last.
    ASSERT_TRUE(table.Set(Address(other)));
    ASSERT_TRUE(table.Set(Address(region)));
    ASSERT_TRUE(table.Set(Address(region + 16)));
    table.Clear(Address(region));
    table.Clear(Address(region + 16));
    EXPECT_FALSE(table.Test(Address(region + 16)));
    // The region's leaf was released: setting a bit there again must take a new one, which a
    // walk down the levels from another region then finds.
    ASSERT_TRUE(table.Set(Address(region + 32)));
    EXPECT_TRUE(table.Test(Address(other)));
    EXPECT_TRUE(table.Test(Address(region + 32)));
    // The new leaf has to start empty: bits from before the release must not come back.
    EXPECT_FALSE(table.Test(Address(region)));
    table.Clear(Address(other));
    EXPECT_TRUE(table.Test(Address(region + 32)));
    EXPECT_FALSE(table.Test(Address(other)));
}

TEST(IphoneNewLabelAllocatorTest, ServesTheCLibraryAndOwnsWhatItHandedOut)
{
    IphoneNewLabelAllocator allocator("TEST");
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_FALSE(allocator.Contains(block + 32));
    // The C library may round a request up, so 100 is a lower bound here and not the exact size.
    EXPECT_GE(allocator.GetPtrSize(block), 100u);
    EXPECT_EQ(allocator.GetMallocSize(block), allocator.GetPtrSize(block));
    std::memset(block, 9, 100);

    block = static_cast<char*>(allocator.Reallocate(block, 10000, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_EQ(block[99], 9);
    // A zero size must not free the block behind the caller's back.
    block = static_cast<char*>(allocator.Reallocate(block, 0, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 9);
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));

    // No statistics are kept.
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 0u);
}

TEST(IphoneNewLabelAllocatorTest, AlignmentsBeyondTheCLibrarysAreHonoured)
{
    IphoneNewLabelAllocator allocator("TEST");
    for (size_t alignment : {32u, 64u, 4096u})
    {
        char* block = static_cast<char*>(allocator.Allocate(50, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, alignment));
        std::memset(block, 4, 50);
        // The C library's realloc promises only its basic alignment, so after a move a larger one
        // has to be established again and the contents put in the right place.
        block = static_cast<char*>(allocator.Reallocate(block, 5000, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, alignment));
        EXPECT_EQ(block[49], 4);
        allocator.Deallocate(block);
    }
}
