/*
 * Drives a heap that lives entirely inside a block of memory supplied by the caller. The tests
 * allocate, free and resize, then judge the result from outside: a walk over the blocks gives
 * counts and byte totals, and a consistency check returns zero when the structure is sound. The
 * fixture records the free bytes of a fresh heap, and several tests return to that figure at the
 * end to show that splitting and merging lost nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/core/memory/Tlsf.h"

namespace
{
struct WalkSummary
{
    int blocks = 0;
    int freeBlocks = 0;
    size_t freeBytes = 0;
    size_t usedBytes = 0;
};

// Called by the walk once per block. The userData pointer must be the WalkSummary passed to
// TlsfWalk, as it is cast back unchecked.
void Summarise(void*, size_t size, bool used, void* userData)
{
    WalkSummary* summary = static_cast<WalkSummary*>(userData);
    ++summary->blocks;
    if (used)
        summary->usedBytes += size;
    else
    {
        ++summary->freeBlocks;
        summary->freeBytes += size;
    }
}

WalkSummary Walk(const TlsfHeap* heap)
{
    WalkSummary summary;
    TlsfWalk(heap, Summarise, &summary);
    return summary;
}

// Each test gets a new heap built in m_Memory. The heap's own structures and its blocks lie in
// that vector, so resizing the vector after SetUp would invalidate them; releasing it is the only
// teardown.
class TlsfTest : public ::testing::Test
{
protected:
    static const size_t kPoolBytes = 1 << 20;
    void SetUp() override
    {
        // Elements of uint64_t give the pool at least the alignment of that type; 1 << 20 bytes
        // make 131072 of them.
        m_Memory.resize(kPoolBytes / sizeof(uint64_t));
        m_Heap = TlsfCreate(m_Memory.data(), kPoolBytes);
        ASSERT_NE(m_Heap, nullptr);
        m_InitialFree = Walk(m_Heap).freeBytes;
    }

    std::vector<uint64_t> m_Memory;
    TlsfHeap* m_Heap = nullptr;
    size_t m_InitialFree = 0;
};
} // namespace

TEST(TlsfCreateTest, RefusesBlocksThatCannotHoldAHeap)
{
    std::vector<uint64_t> memory(1 << 10);
    EXPECT_EQ(TlsfCreate(nullptr, 1 << 20), nullptr);
    // A block of exactly the overhead leaves no byte to hand out, so creation must fail rather
    // than return a useless heap.
    EXPECT_EQ(TlsfCreate(memory.data(), TlsfOverhead()), nullptr);
    EXPECT_NE(TlsfCreate(memory.data(), memory.size() * sizeof(uint64_t)), nullptr);
}

TEST_F(TlsfTest, FreshHeapIsOneFreeBlockOverThePool)
{
    const WalkSummary summary = Walk(m_Heap);
    EXPECT_EQ(summary.blocks, 1);
    EXPECT_EQ(summary.freeBlocks, 1);
    EXPECT_EQ(summary.freeBytes, kPoolBytes - TlsfOverhead());
    EXPECT_EQ(TlsfCheck(m_Heap), 0);
}

TEST_F(TlsfTest, FreedNeighboursMergeBackIntoOneBlock)
{
    void* a = TlsfAllocate(m_Heap, 100);
    void* b = TlsfAllocate(m_Heap, 200);
    void* c = TlsfAllocate(m_Heap, 300);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    // The heap may round a request up, so the block size is only bounded from below.
    EXPECT_GE(TlsfBlockSize(b), 200u);
    // Three used blocks and the free remainder of the pool behind them.
    EXPECT_EQ(Walk(m_Heap).blocks, 4);

    // Middle first, then both sides: every order of merging is exercised.
    TlsfFree(m_Heap, b);
    EXPECT_EQ(TlsfCheck(m_Heap), 0);
    // Freeing b merged nothing, as both neighbours were in use. Freeing a must now join forwards
    // with b.
    TlsfFree(m_Heap, a);
    EXPECT_EQ(TlsfCheck(m_Heap), 0);
    // c has free space on both sides, the merged a and b before it and the remainder after it, so
    // this one call joins three blocks into one.
    TlsfFree(m_Heap, c);
    const WalkSummary summary = Walk(m_Heap);
    EXPECT_EQ(summary.blocks, 1);
    EXPECT_EQ(summary.freeBytes, m_InitialFree);
    EXPECT_EQ(TlsfCheck(m_Heap), 0);
}

TEST_F(TlsfTest, ReallocateGrowsInPlaceIntoAFreeNeighbourAndMovesOtherwise)
{
    char* a = static_cast<char*>(TlsfAllocate(m_Heap, 64));
    char* b = static_cast<char*>(TlsfAllocate(m_Heap, 64));
    for (int i = 0; i < 64; ++i)
        a[i] = char(i);

    // b is in the way: a must move and keep its bytes.
    char* moved = static_cast<char*>(TlsfReallocate(m_Heap, a, 256));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(moved[i], char(i));

    // Now the rest of the pool follows it: it grows where it is, and shrinks where it is.
    EXPECT_EQ(TlsfReallocate(m_Heap, moved, 4096), moved);
    EXPECT_EQ(TlsfReallocate(m_Heap, moved, 32), moved);
    EXPECT_EQ(moved[31], char(31));
    EXPECT_EQ(TlsfCheck(m_Heap), 0);

    EXPECT_EQ(TlsfReallocate(m_Heap, b, 0), nullptr); // frees
    TlsfFree(m_Heap, moved);
    // Equality holds only if headers created by splitting have been absorbed again, not merely the
    // payload bytes returned.
    EXPECT_EQ(Walk(m_Heap).freeBytes, m_InitialFree);
}

TEST_F(TlsfTest, RequestsBeyondTheRoomLeftFailAndLeaveBlocksAlone)
{
    EXPECT_EQ(TlsfAllocate(m_Heap, 0), nullptr);
    EXPECT_EQ(TlsfAllocate(m_Heap, kPoolBytes), nullptr);
    // Rounding such a size up can wrap: SIZE_MAX - 4 plus 7 is 2. Without a guard the heap would
    // return a tiny block for a huge request.
    EXPECT_EQ(TlsfAllocate(m_Heap, SIZE_MAX - 4), nullptr);

    char* block = static_cast<char*>(TlsfAllocate(m_Heap, m_InitialFree / 2));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, 16);
    void* other = TlsfAllocate(m_Heap, 100);
    ASSERT_NE(other, nullptr);
    // Asks for the whole initial free space while other still occupies part of it. On failure the
    // caller keeps the old block with its contents, as with realloc.
    EXPECT_EQ(TlsfReallocate(m_Heap, block, m_InitialFree), nullptr);
    EXPECT_EQ(block[15], 0x5a);
    EXPECT_EQ(TlsfCheck(m_Heap), 0);
}

TEST_F(TlsfTest, RandomWorkKeepsContentsAndInvariants)
{
    // A fixed seed repeats the same sequence on each run, so the step number in a failure message
    // can be reached again.
    std::mt19937 random(1234);
    // Invariant between steps: the first size bytes of block equal fill. Damage done by an
    // operation on another block shows when this entry is next picked.
    struct Live
    {
        unsigned char* block;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 4000; ++step)
    {
        // 0 allocates, 1 frees and 2 resizes; with nothing live, an allocation is forced.
        const int action = int(random() % 3);
        if (action == 0 || live.empty())
        {
            const size_t size = 1 + random() % 5000;
            unsigned char* block = static_cast<unsigned char*>(TlsfAllocate(m_Heap, size));
            if (block == nullptr)
                continue;
            const unsigned char fill = static_cast<unsigned char>(random());
            std::memset(block, fill, size);
            live.push_back({block, size, fill});
        }
        else
        {
            const size_t index = random() % live.size();
            Live& entry = live[index];
            for (size_t i = 0; i < entry.size; ++i)
                ASSERT_EQ(entry.block[i], entry.fill) << "step " << step;
            if (action == 1)
            {
                TlsfFree(m_Heap, entry.block);
                // The reference entry must not be used past this point, since erasing shifts or
                // ends the element it names.
                live.erase(live.begin() + long(index));
            }
            else
            {
                const size_t size = 1 + random() % 8000;
                unsigned char* moved = static_cast<unsigned char*>(TlsfReallocate(m_Heap, entry.block, size));
                // A failed resize leaves the old block valid, so the entry keeps its pointer and
                // size.
                if (moved == nullptr)
                    continue;
                // Only the smaller of the two sizes is preserved: going from 5000 to 1200 bytes
                // checks 1200, going back up checks the old 1200.
                const size_t kept = size < entry.size ? size : entry.size;
                for (size_t i = 0; i < kept; ++i)
                    ASSERT_EQ(moved[i], entry.fill);
                // Bytes gained by growing are indeterminate; filling them restores the invariant
                // for the new size.
                std::memset(moved, entry.fill, size);
                entry.block = moved;
                entry.size = size;
            }
        }
        if (step % 250 == 0)
        {
            ASSERT_EQ(TlsfCheck(m_Heap), 0) << "step " << step;
        }
    }
    for (const Live& entry : live)
        TlsfFree(m_Heap, entry.block);
    EXPECT_EQ(TlsfCheck(m_Heap), 0);
    EXPECT_EQ(Walk(m_Heap).freeBytes, m_InitialFree);
}

TEST_F(TlsfTest, CheckFindsABrokenHeader)
{
    void* a = TlsfAllocate(m_Heap, 64);
    void* b = TlsfAllocate(m_Heap, 64);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(TlsfCheck(m_Heap), 0);
    // Mark a used block free behind the heap's back.
    reinterpret_cast<size_t*>(b)[-1] |= 1;
    EXPECT_GT(TlsfCheck(m_Heap), 0);
}
