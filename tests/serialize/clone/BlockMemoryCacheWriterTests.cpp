/*
 * Checks that a cache of 256-byte blocks returns what a stream writer put into it, and how many
 * blocks it keeps once a write completes. WriteAll and ReadAll go through the matching stream
 * classes. One cache serves all the lengths in turn, so anything left over from a longer write
 * would show in the next one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/serialize/BlockMemoryCacheWriter.h"
#include "Runtime/core/transfer/BlockStreamReader.h"
#include "Runtime/core/transfer/BlockStreamWriter.h"
#include "Runtime/serialize/MemoryCacherReadBlocks.h"
#include "tests/serialize/clone/ConsoleCapture.h"

namespace
{
std::vector<uint8_t> Pattern(size_t length, uint8_t seed)
{
    std::vector<uint8_t> bytes(length);
    // The sum wraps at 256, so seed 88 gives 88, 101, 114 and so on.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(seed + i * 13);
    return bytes;
}

size_t WriteAll(BlockMemoryCacheWriter& blocks, const std::vector<uint8_t>& bytes, bool& completed)
{
    BlockStreamWriter writer;
    writer.Init(&blocks);
    if (!bytes.empty())
        writer.Write(bytes.data(), bytes.size());
    // This position is the length that ReadAll later needs, as the blocks alone do not say where
    // the data ends.
    const size_t length = writer.GetPosition();
    completed = writer.CompleteWriting();
    return length;
}

std::vector<uint8_t> ReadAll(BlockMemoryCacheWriter& blocks, size_t length)
{
    MemoryCacherReadBlocks source(blocks.GetBlocks(), length, BlockMemoryCacheWriter::kBlockSize);
    BlockStreamReader reader;
    reader.Init(&source, 0, length);
    std::vector<uint8_t> bytes(length);
    if (length != 0)
        reader.Read(bytes.data(), length);
    reader.EndReading();
    return bytes;
}
} // namespace

// Completing a write keeps the blocks it used plus one, whatever the previous write left.
TEST(BlockMemoryCacheWriterTest, KeepsTheUsedBlocksPlusOneAcrossWrites)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    // Reserving pointers makes no blocks: the count stays 0 and the block list null.
    blocks.ReserveBlockPointers(256);
    EXPECT_EQ(0U, blocks.GetBlockCount());
    EXPECT_EQ(nullptr, blocks.GetBlocks());

    struct Case
    {
        size_t length;
        uint32_t blocksKept;
    };
    // The blocks kept are length / 256 + 1: 600 gives 2 + 1, an exact 256 gives 1 + 1, and an
    // empty write still keeps one. Long and short lengths alternate, so the cache has to grow and
    // shrink.
    const Case cases[] = {{600, 3}, {10, 1}, {256, 2}, {0, 1}, {1025, 5}, {255, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const std::vector<uint8_t> bytes = Pattern(c.length, uint8_t(c.length));
        bool completed = false;
        const size_t length = WriteAll(blocks, bytes, completed);
        EXPECT_TRUE(completed);
        EXPECT_EQ(c.length, length);
        EXPECT_EQ(c.length, blocks.GetFileLength());
        EXPECT_EQ(c.blocksKept, blocks.GetBlockCount());
        EXPECT_EQ(0, blocks.GetLockedBlockCount());
        EXPECT_EQ(bytes, ReadAll(blocks, length));
    }
}

TEST(BlockMemoryCacheWriterTest, DescribesItselfAsAMemoryStreamWithoutOneAddress)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    EXPECT_EQ(256U, blocks.GetCacheSize());
    EXPECT_EQ(core::string("MemoryStream"), blocks.GetPathName());
    EXPECT_FALSE(blocks.IsAsyncWriting());
    // The capture has to exist before the call whose message it checks.
    clone_test::ConsoleCapture log;
    EXPECT_EQ(nullptr, blocks.GetAddressOfMemory());
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}
