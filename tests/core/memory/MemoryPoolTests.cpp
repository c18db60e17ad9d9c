/*
 * Checks the pool that cuts chunks of memory into equal blocks and keeps freed blocks on a free
 * list. The first tests fix the arithmetic of block size, stride and blocks per chunk; the next
 * ones cover growth, reuse, refused requests and dropping all chunks at once. The last covers the
 * global list, which takes over registered pools and destroys them at cleanup.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <set>
#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/MemoryPool.h"
#include "tests/core/log/LogCapture.h"

namespace
{
const int kLabelPoolAlloc = 61;

uintptr_t Address(void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
} // namespace

TEST(MemoryPool, SmallBlocksAreWidenedToHoldTheFreeLink)
{
    struct Case
    {
        int blockSize;
        int stride;
    };
    // The stride is rounded up to a multiple of 8, with 8 as the least: 12 and 13 give 16, 220
    // gives 224, and even -5 gives 8.
    const Case cases[] = {{2, 8}, {4, 8}, {8, 8}, {12, 16}, {13, 16}, {220, 224}, {-5, 8}};
    for (const Case& c : cases)
    {
        MemoryPool pool(false, "test", c.blockSize, 1024, kLabelPoolAlloc);
        EXPECT_EQ(c.stride, pool.GetAllocBlockSize()) << c.blockSize;
        // Only whole blocks count: a stride of 224 fits 4 times into 1024 and leaves 128 bytes
        // over.
        EXPECT_EQ(1024 / c.stride, pool.GetBlocksPerChunk()) << c.blockSize;
        void* first = pool.AllocateBlock();
        void* second = pool.AllocateBlock();
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(0u, Address(first) % alignof(void*));
        // A fresh chunk hands its blocks out in rising address order, one stride apart.
        EXPECT_EQ(Address(first) + uintptr_t(c.stride), Address(second));
    }
    MemoryPool tiny(false, "tiny", 2, 4096, kLabelPoolAlloc);
    // Block size and stride differ: a size of 2 is reported as 4, while its stride is 8.
    EXPECT_EQ(4, tiny.GetBlockSize());
}

TEST(MemoryPool, ChunkSmallerThanABlockStillHoldsOne)
{
    MemoryPool pool(true, "small chunk", 64, 10, kLabelPoolAlloc);
    // 10 / 64 would be 0 blocks, so the count has to be raised to 1. Each further block then needs
    // a chunk of its own.
    EXPECT_EQ(1, pool.GetBlocksPerChunk());
    void* a = pool.AllocateBlock();
    void* b = pool.AllocateBlock();
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(2, pool.GetChunkCount());
    pool.Deallocate(a);
    EXPECT_EQ(a, pool.AllocateBlock());
}

TEST(MemoryPool, SecondChunkAndLastInFirstOutReuse)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kLabelPoolAlloc);
    const int perChunk = pool.GetBlocksPerChunk();
    std::vector<void*> blocks;
    std::set<void*> distinct;
    // 4096 / 16 gives 256 blocks in a chunk, so the 257th has to open a second one.
    for (int i = 0; i < perChunk + 1; ++i)
    {
        void* block = pool.Allocate(12);
        ASSERT_NE(nullptr, block);
        blocks.push_back(block);
        distinct.insert(block);
    }
    EXPECT_EQ(size_t(perChunk + 1), distinct.size());
    EXPECT_EQ(2, pool.GetChunkCount());

    for (void* block : blocks)
        pool.Deallocate(block);
    pool.Deallocate(nullptr);
    // The block freed last comes back first, and the null freed in between must not have entered
    // the list.
    EXPECT_EQ(blocks.back(), pool.AllocateBlock());
    EXPECT_EQ(blocks[blocks.size() - 2], pool.AllocateBlock());
    EXPECT_EQ(2, pool.GetChunkCount());
}

TEST(MemoryPool, OversizedRequestIsRefusedWithError)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kLabelPoolAlloc);
    LogCapture capture;
    // 13 bytes would fit the stride of 16, but the limit is the block size of 12.
    EXPECT_EQ(nullptr, pool.Allocate(13));
    EXPECT_TRUE(capture.Contains("requested larger amount than block size! requested: 13, blocksize: 12"));
    // Chunks are taken on demand, so a refused request leaves the pool without any.
    EXPECT_EQ(0, pool.GetChunkCount());
    EXPECT_NE(nullptr, pool.Allocate(12));
}

TEST(MemoryPool, DeallocateAllTakesAFreshChunkNextTime)
{
    MemoryPool pool(false, "pool", 32, 1024, kLabelPoolAlloc);
    // 1024 / 32 gives 32 blocks in a chunk, so 40 blocks need two.
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(nullptr, pool.AllocateBlock());
    EXPECT_EQ(2, pool.GetChunkCount());
    pool.DeallocateAll();
    EXPECT_EQ(0, pool.GetChunkCount());
    void* block = pool.AllocateBlock();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(1, pool.GetChunkCount());
    // The block is usable memory.
    static_cast<char*>(block)[31] = 1;
}

TEST(MemoryPool, RegisteredPoolsAreDestroyedAtCleanup)
{
    InitializeMemoryPoolList();
    const int before = GetRegisteredMemoryPoolCount();
    for (int i = 0; i < 2; ++i)
    {
        void* memory =
            MallocWithLabel(sizeof(MemoryPool), alignof(MemoryPool), kLabelPoolAlloc, 0, "", __LINE__);
        ASSERT_NE(nullptr, memory);
        MemoryPool* pool = new (memory) MemoryPool(true, "mempoolalloc", 24, 32768, kLabelPoolAlloc);
        ASSERT_NE(nullptr, pool->AllocateBlock());
        // From here the list owns the pool, and the test must neither destroy it nor free its
        // memory.
        RegisterMemoryPool(pool);
    }
    EXPECT_EQ(before + 2, GetRegisteredMemoryPoolCount());
    // The sanitizer build checks that pools, chunks and the list are all returned.
    CleanupMemoryPoolList();
    // Zero, not the count from before: cleanup also drops pools registered ahead of this test.
    EXPECT_EQ(0, GetRegisteredMemoryPoolCount());
    // Cleaning up again with nothing registered must do no harm.
    CleanupMemoryPoolList();
}
