/*
 * Exercises a stack allocator and the per-thread wrapper around it by allocating blocks and
 * comparing addresses, sizes and counters after each step. Frees may come in any order, but space
 * returns only once the blocks above it have gone, so the order of calls decides which address
 * comes next. Requests that do not fit are passed to the memory manager's overflow allocator, and
 * the peak of those bytes later tells frame maintenance how far to enlarge an empty stack. The
 * stack tests build their own instance; the wrapper tests use the manager's shared one and so must
 * leave it empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/StackAllocator.h"
#include "Runtime/core/memory/TLSAllocator.h"
#include "tests/core/log/LogCapture.h"

namespace
{
bool IsAligned(const void* pointer, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

// Looks up the allocator that receives spilled blocks, so that a test can ask it directly whether
// it owns a pointer.
BaseAllocator* Overflow()
{
    return GetMemoryManager().GetAllocator(kMemTempOverflow);
}
} // namespace

TEST(StackAllocatorTest, FreesInAnyOrderAndReclaimsWhenTheTopGoes)
{
    StackAllocator stack(4096, "TEST");
    EXPECT_EQ(stack.GetReservedSizeTotal(), 4096u);
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(200, 16));
    char* c = static_cast<char*>(stack.Allocate(300, 16));
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(stack.InBlock(a) && stack.InBlock(b) && stack.InBlock(c));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Requested sizes are summed, 100 + 200 + 300 = 600; the three headers are reported apart, as
    // bookkeeping.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u);
    EXPECT_EQ(stack.GetBookKeepingMemoryUsage(), 3 * StackAllocator::kHeaderSize);
    EXPECT_EQ(stack.GetPtrSize(b), 200u);

    // b is under the top: counted off, but its space waits for c.
    stack.Deallocate(b);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 400u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2);
    // The 200 freed bytes of b would hold these 10, yet d must land above c: the stack only ever
    // extends from its top.
    char* d = static_cast<char*>(stack.Allocate(10, 16));
    EXPECT_GT(d, c);
    // d has to go first so that c is the top again; otherwise freeing c would only mark it, as
    // happened to b.
    stack.Deallocate(d);

    // Freeing c unwinds past b as well: the next block lands where b was.
    stack.Deallocate(c);
    char* e = static_cast<char*>(stack.Allocate(50, 16));
    EXPECT_EQ(e, b);
    stack.Deallocate(e);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    // The peak dates from when a, b and c were all live. Later totals, such as 400 + 10 with d,
    // stay below it and must not lower it.
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 600u);
    // Once empty, the stack starts over from the beginning of its block, so the same alignment
    // gives the same first address.
    EXPECT_EQ(stack.Allocate(1, 16), a);
}

TEST(StackAllocatorTest, HonoursAlignmentsAndSaysWhatItContains)
{
    StackAllocator stack(8192, "TEST");
    EXPECT_FALSE(stack.Contains(nullptr));
    void* small = stack.Allocate(3, 16);
    // After a 3-byte block, an alignment of 256 usually forces a gap. Freeing wide must unwind
    // that gap too, or small would not become the top.
    void* wide = stack.Allocate(40, 256);
    EXPECT_TRUE(IsAligned(small, 16));
    EXPECT_TRUE(IsAligned(wide, 256));
    EXPECT_TRUE(stack.Contains(wide));
    EXPECT_TRUE(stack.Contains(small));
    int local = 0;
    EXPECT_FALSE(stack.Contains(&local));
    stack.Deallocate(wide);
    stack.Deallocate(small);
    // An empty stack owns nothing inside its block.
    EXPECT_FALSE(stack.Contains(small));
}

TEST(StackAllocatorTest, ByteAlignedBlocksKeepTheirHeadersWordAligned)
{
    // Callers that ask for alignment 1 (token texts) still get blocks whose headers can be read.
    StackAllocator stack(4096, "TEST");
    char* a = static_cast<char*>(stack.Allocate(3, 1));
    char* b = static_cast<char*>(stack.Allocate(5, 1));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(IsAligned(a, alignof(size_t)));
    EXPECT_TRUE(IsAligned(b, alignof(size_t)));
    EXPECT_EQ(stack.GetPtrSize(a), 3u);
    EXPECT_EQ(stack.GetPtrSize(b), 5u);
    std::memset(a, 'x', 3);
    // b is the top block here. Reading the size of a again afterwards shows that growing b has not
    // disturbed the header of its neighbour.
    b = static_cast<char*>(stack.Reallocate(b, 9, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(IsAligned(b, alignof(size_t)));
    EXPECT_EQ(stack.GetPtrSize(a), 3u);
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST(StackAllocatorTest, WhatDoesNotFitGoesToTheOverflowAllocator)
{
    StackAllocator stack(1024, "TEST");
    void* inside = stack.Allocate(500, 16);
    // 500 + 600 = 1100 bytes exceed the 1024-byte block even before headers are added, so the
    // second request cannot be stacked.
    void* spill = stack.Allocate(600, 16);
    ASSERT_NE(spill, nullptr);
    EXPECT_FALSE(stack.InBlock(spill));
    EXPECT_TRUE(Overflow()->Contains(spill));
    // Contains also answers for blocks that spilled over, while InBlock speaks only for the
    // stack's own memory. Code that needs to know where a block lies must use InBlock.
    EXPECT_TRUE(stack.Contains(spill));
    EXPECT_EQ(stack.GetOverflowBytes(), 600u);

    char* grown = static_cast<char*>(stack.Reallocate(spill, 900, 16));
    ASSERT_NE(grown, nullptr);
    // The old size is replaced, not added to: 600 becomes 900, not 1500. The peak follows for the
    // same reason.
    EXPECT_EQ(stack.GetOverflowBytes(), 900u);
    EXPECT_EQ(stack.GetOverflowPeak(), 900u);

    stack.Deallocate(grown);
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
    // The peak outlives the block, because frame maintenance reads it after the overflow has been
    // freed.
    EXPECT_EQ(stack.GetOverflowPeak(), 900u);
    stack.Deallocate(inside);
    // Only the stacked block was ever counted by the stack itself.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST(StackAllocatorTest, ReallocateInPlaceOrByMoving)
{
    StackAllocator stack(4096, "TEST");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 1, 100);
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(b, 2, 100);

    // The top grows where it is.
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);
    // The accounting takes the difference: 100 for a plus 1000 for b makes 1100. Shrinking a to 50
    // then gives 1050.
    EXPECT_EQ(stack.GetPtrSize(b), 1000u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 1100u);
    // A block under the top shrinks where it is, but must move to grow.
    EXPECT_EQ(stack.Reallocate(a, 50, 16), a);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 1050u);
    // b sits directly above a, so growing in place would overwrite it. The new block goes on top,
    // and the old place of a stays unusable until b is freed.
    char* moved = static_cast<char*>(stack.Reallocate(a, 300, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_GT(moved, b);
    // Only 50 bytes are compared, since a had been cut to 50 before the move and nothing beyond
    // that is promised to survive.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(moved[i], 1);
    // 1000 for b plus 300 for the moved block; the 50 bytes left behind are no longer counted, and
    // the number of allocations stays at two.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 1300u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2);

    // The top cannot grow past the block's end: it moves to the overflow allocator.
    char* spilled = static_cast<char*>(stack.Reallocate(moved, 5000, 16));
    ASSERT_NE(spilled, nullptr);
    EXPECT_FALSE(stack.InBlock(spilled));
    EXPECT_EQ(spilled[49], 1);
    stack.Deallocate(spilled);
    // With the top gone to overflow, b is the last live block. Freeing it must also unwind the
    // abandoned place of a beneath it, or the stack would not report empty.
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocatorTest, GrowsToAbsorbThePeakOverflowOnceEmpty)
{
    struct Case
    {
        size_t blockSize;
        size_t overflow;
        size_t grownSize;
    };
    // Powers of two up to 1 MiB, then steps of 1 MiB, the first at least peak + block size.
    const Case cases[] = {
        {1000, 5000, 8192},
        {65536, 65537, 262144},
        {524288, 600000, 2097152},
        {1048576, 1048577, 3145728},
    };
    for (const Case& c : cases)
    {
        StackAllocator stack(c.blockSize, "TEST");
        void* spill = stack.Allocate(c.overflow, 16);
        ASSERT_NE(spill, nullptr);
        ASSERT_FALSE(stack.InBlock(spill));
        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.blockSize) << "outstanding overflow";
        stack.Deallocate(spill);

        // Even 8 bytes on the stack must hold the resize back, because callers keep raw pointers
        // into the block that a replacement would leave dangling.
        void* held = stack.Allocate(8, 16);
        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.blockSize) << "stack not empty";
        stack.Deallocate(held);

        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.grownSize) << c.blockSize << " + " << c.overflow;
        EXPECT_EQ(stack.GetReservedSizeTotal(), c.grownSize);
        // Growing consumes the recorded peak. If it were kept, the next maintenance call would
        // enlarge the block again for the same overflow.
        EXPECT_EQ(stack.GetOverflowPeak(), 0u);
        // Nothing more to absorb.
        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.grownSize);
    }
}

TEST(StackAllocatorTest, ResizingTheBlockIsRefusedWhileAllocationsAreOnIt)
{
    StackAllocator stack(65536, "TEST");
    EXPECT_TRUE(stack.SetBlockSize(262144));
    EXPECT_EQ(stack.GetBlockSize(), 262144u);
    EXPECT_EQ(stack.GetReservedSizeTotal(), 262144u);

    void* held = stack.Allocate(64, 16);
    {
        // The capture spans just the refused call, so the message cannot have come from an earlier
        // step.
        LogCapture capture;
        EXPECT_FALSE(stack.SetBlockSize(1024));
        EXPECT_TRUE(capture.Contains("cannot be resized while it holds allocations"));
    }
    EXPECT_EQ(stack.GetBlockSize(), 262144u);
    EXPECT_TRUE(stack.InBlock(held));
    stack.Deallocate(held);
}

TEST(TLSAllocatorTest, ASecondInstanceIsAnErrorButStillBuilt)
{
    // The manager's own instance exists already.
    LogCapture capture;
    {
        TLSAllocator<StackAllocator> second("SECOND");
        EXPECT_STREQ(second.GetName(), "SECOND");
        EXPECT_EQ(second.GetRealPointer(&capture), nullptr);
    }
    EXPECT_TRUE(
        capture.Contains("Only one instance of the TLS allocator is allowed because of TLS implementation"));
    EXPECT_TRUE(capture.Contains("Line: 18)"));
}

TEST(TLSAllocatorTest, OwnershipIsTheCallingThreadsStack)
{
    TLSAllocator<StackAllocator>* threads = GetMemoryManager().GetThreadAllocator();
    StackAllocator* own = threads->GetCurrentAllocator();
    ASSERT_NE(own, nullptr);
    void* block = threads->Allocate(100, 16);
    ASSERT_TRUE(own->InBlock(block));
    EXPECT_EQ(threads->GetPtrSize(block), 100u);
    EXPECT_TRUE(threads->Contains(block));

    // Another thread's view: no stack of its own, so neither this block nor anything else.
    bool otherContains = true, otherFreed = true;
    void* otherAllocation = &otherContains;
    std::thread other(
        [&]
        {
            otherContains = threads->Contains(block);
            otherFreed = threads->TryDeallocate(block);
            otherAllocation = threads->Allocate(16, 16);
        });
    // The other thread writes these locals without a lock; joining it first is what makes reading
    // them here well defined.
    other.join();
    EXPECT_FALSE(otherContains);
    EXPECT_FALSE(otherFreed);
    EXPECT_EQ(otherAllocation, nullptr);

    int local = 0;
    // A pointer that belongs to no stack is reported through the return value, false here and null
    // from Reallocate, so a caller can try another allocator.
    EXPECT_FALSE(threads->TryDeallocate(&local));
    EXPECT_EQ(threads->Reallocate(&local, 10, 16), nullptr);
    // The block is the latest one on this thread's stack, so growing it from 100 to 400 bytes
    // keeps its address.
    void* grown = threads->Reallocate(block, 400, 16);
    EXPECT_EQ(grown, block);
    EXPECT_TRUE(threads->TryDeallocate(grown));
    EXPECT_TRUE(own->IsEmpty());
}
