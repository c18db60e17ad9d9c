/*
 * Checks the block-wise byte streams in both directions: a BlockStreamReader over memory, caller
 * blocks, a cached file or a mapped file, and a BlockStreamWriter over a growing array. In the
 * reader tests a source is built first, then a reader is given a start and a length within it by
 * Init, reads, and finishes with EndReading, which gives the absolute position reached. The source
 * outlives its readers and carries state between them: block locks and whether it has already
 * logged an out-of-bounds report. Many tests fill the source with a counting pattern, so the
 * expected bytes follow from the position alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <unistd.h>

#include "Runtime/core/files/File.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/transfer/BlockStreamReader.h"
#include "Runtime/core/transfer/BlockStreamWriter.h"
#include "Runtime/serialize/FileCacherRead.h"
#include "Runtime/serialize/MappedFileCacherRead.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/MemoryCacherReadBlocks.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/support/TempRoot.h"

namespace
{
// Byte i holds i modulo 256, so a value shows which offset it came from: offset 258 holds 2.
// Offsets 256 apart look the same.
DynamicArray<uint8_t> CountingBytes(size_t count)
{
    DynamicArray<uint8_t> bytes;
    bytes.ResizeFill(uint32_t(count), 0);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i);
    return bytes;
}

// The tests append the two compared numbers and a closing bracket: "8 > 5]" for a position past a
// limit of 5, "8 < 16]" for one before a start of 16.
const char* kCorruptPrefix = "The file 'MemoryStream' is corrupted! Remove it and launch velto again!\n"
                             "[Position out of bounds! ";
} // namespace

TEST(BlockStreamReader, ReadAcrossBlockEndTakesBytesOfBothBlocks)
{
    DynamicArray<uint8_t> bytes = CountingBytes(600);
    MemoryCacheReader cacher(bytes);
    BlockStreamReader reader;
    reader.Init(&cacher, 0, bytes.Size());
    // Two bytes before the 256-byte block ends, so the four-byte read takes 254 and 255 from block
    // 0, then offsets 256 and 257, whose stored values wrap to 0 and 1.
    reader.SetPosition(254);
    uint8_t value[4];
    reader.Read(value, 4);
    EXPECT_EQ(value[0], 254);
    EXPECT_EQ(value[1], 255);
    EXPECT_EQ(value[2], 0); // byte 256
    EXPECT_EQ(value[3], 1);
    EXPECT_EQ(reader.GetPosition(), 258u);
    EXPECT_EQ(reader.EndReading(), 258u);
    // EndReading must give back the block lock the reader held; a lock left behind would keep a
    // block pinned in a source that evicts.
    EXPECT_EQ(cacher.GetLockCount(), 0);
}

TEST(BlockStreamReader, LargeReadsAndReadsFromAnOffsetRange)
{
    DynamicArray<uint8_t> bytes = CountingBytes(2000);
    MemoryCacheReader cacher(bytes);
    BlockStreamReader reader;
    // Range [100, 1900): whole blocks go through the direct read.
    reader.Init(&cacher, 100, 1800);
    std::vector<uint8_t> out(1800);
    TransferLogCapture log;
    // One call covers three cases: 156 bytes up to the block end at 256, six whole blocks up to
    // 1792, and a tail of 108 bytes up to 1900.
    reader.Read(out.data(), out.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], uint8_t(100 + i)) << i;
    EXPECT_EQ(reader.EndReading(), 1900u);
    EXPECT_TRUE(log.messages().empty());
}

TEST(BlockStreamReader, ZeroByteReadAtRangeEndIsInBounds)
{
    DynamicArray<uint8_t> bytes = CountingBytes(8);
    MemoryCacheReader cacher(bytes);
    BlockStreamReader reader;
    reader.Init(&cacher, 0, 8);
    uint8_t value[8];
    TransferLogCapture log;
    reader.Read(value, 8);
    // The position already equals the range end here. The bounds check must compare position plus
    // size with the end, 8 + 0 against 8, and not refuse merely because nothing is left.
    reader.Read(value, 0);
    EXPECT_EQ(reader.EndReading(), 8u);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(BlockStreamReader, ReadPastRangeLogsOnceAndZeroFillsFromThenOn)
{
    // The pattern is overwritten with 0xAB because its early bytes are near zero; any source byte
    // that reached the output would now stand out from the zero fill.
    DynamicArray<uint8_t> bytes = CountingBytes(64);
    for (size_t i = 0; i < bytes.Size(); ++i)
        bytes[i] = 0xAB;
    MemoryCacheReader cacher(bytes);
    BlockStreamReader reader;
    reader.Init(&cacher, 0, 5);
    TransferLogCapture log;
    uint8_t value[8];
    std::memset(value, 0xCC, sizeof(value));
    // The read wants 8 bytes from a range of 5. The whole output becomes zero, including the five
    // bytes that were available, so a caller never gets a half-filled value. The source has 64
    // bytes, so only the range limit is broken and one line is logged.
    reader.Read(value, 8);
    for (uint8_t byte : value)
        EXPECT_EQ(byte, 0);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], std::string(kCorruptPrefix) + "8 > 5]");
    EXPECT_TRUE(reader.IsOutOfBounds());
    // Further slow-path reads give zeros and log nothing more.
    int32_t word = -1;
    reader.Read(&word, 4);
    reader.Read(&word, 4);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST(BlockStreamReader, ReadPastFileAndRangeLogsBothLimits)
{
    DynamicArray<uint8_t> bytes = CountingBytes(6);
    MemoryCacheReader cacher(bytes);
    BlockStreamReader reader;
    // The read ends at 8, beyond both the 6-byte source and the 5-byte range. The source limit is
    // reported first, then the range limit.
    reader.Init(&cacher, 0, 5);
    TransferLogCapture log;
    uint8_t value[8];
    reader.Read(value, 8);
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(log.messages()[0], std::string(kCorruptPrefix) + "8 > 6]");
    EXPECT_EQ(log.messages()[1], std::string(kCorruptPrefix) + "8 > 5]");
}

TEST(BlockStreamReader, OnlyTheFirstReaderOfASourceOutOfBoundsLogsAndItStillZeroFills)
{
    // A damaged file read object by object: one report for the file, not one for each object.
    DynamicArray<uint8_t> bytes = CountingBytes(6);
    MemoryCacheReader cacher(bytes);
    TransferLogCapture log;
    for (int object = 0; object < 20; ++object)
    {
        // Each round uses new readers on the same source, so the silence after the first round
        // must come from state kept with the source and not with the reader. The zero fill and the
        // out-of-bounds flag still work for every reader.
        BlockStreamReader reader;
        reader.Init(&cacher, 0, 5);
        uint8_t value[8];
        std::memset(value, 0xCC, sizeof(value));
        reader.Read(value, 8);
        for (uint8_t byte : value)
            EXPECT_EQ(byte, 0);
        EXPECT_TRUE(reader.IsOutOfBounds());
        BlockStreamReader arrays;
        arrays.Init(&cacher, 0, 4);
        // 1000 elements of 4 bytes need 4000 bytes where the range has 4. The count is refused
        // before any element is read, and this too adds no log line.
        EXPECT_FALSE(arrays.CheckArrayCount(1000, 4));
    }
    EXPECT_EQ(log.messages(), (std::vector<std::string>{std::string(kCorruptPrefix) + "8 > 6]",
                                                        std::string(kCorruptPrefix) + "8 > 5]"}));
    // Another source reports for itself.
    MemoryCacheReader other(bytes);
    BlockStreamReader reader;
    reader.Init(&other, 2, 2);
    reader.Skip(0);
    // Position 1 lies before the range start of 2, which is out of bounds as well. The new source
    // adds one line to the two already logged, making three.
    reader.SetPosition(1);
    EXPECT_EQ(log.messages().size(), 3u);
}

TEST(BlockStreamReader, AStartAnywhereInTheFileReadsFromThere)
{
    DynamicArray<uint8_t> bytes = CountingBytes(600);
    MemoryCacheReader cacher(bytes);
    TransferLogCapture log;
    // Block starts and ends (blocks of 256 bytes) and the file's last byte.
    for (size_t start : {size_t(0), size_t(255), size_t(256), size_t(511), size_t(512), size_t(599)})
    {
        BlockStreamReader reader;
        // A range of one byte puts its end on a block edge for starts 255 and 511 and at the end
        // of the file for start 599, where the stored value is 599 - 512 = 87.
        reader.Init(&cacher, start, 1);
        uint8_t value = 0;
        reader.ReadUInt8(value);
        EXPECT_EQ(value, uint8_t(start)) << start;
        EXPECT_EQ(reader.EndReading(), start + 1) << start;
    }
    BlockStreamReader atEnd;
    // An empty range exactly at the end of the source is valid; no byte has to exist at offset
    // 600.
    atEnd.Init(&cacher, 600, 0);
    EXPECT_EQ(atEnd.EndReading(), 600u);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(cacher.GetLockCount(), 0);

    BlockStreamReader pastEnd;
    // A start past the end is reported by Init itself, before any read. The message shows the
    // start, 700, and not the range end, 704.
    pastEnd.Init(&cacher, 700, 4);
    EXPECT_TRUE(pastEnd.IsOutOfBounds());
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], std::string(kCorruptPrefix) + "700 > 600]");
}

TEST(BlockStreamReader, SetPositionBeforeRangeStartIsRefused)
{
    DynamicArray<uint8_t> bytes = CountingBytes(64);
    MemoryCacheReader cacher(bytes);
    BlockStreamReader reader;
    reader.Init(&cacher, 16, 16);
    TransferLogCapture log;
    // The refused move leaves the position at the range start instead of clamping or wrapping. The
    // offset exists in the source, but it belongs to data outside this reader's range.
    reader.SetPosition(8);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], std::string(kCorruptPrefix) + "8 < 16]");
    EXPECT_EQ(reader.GetPosition(), 16u);
}

TEST(BlockStreamReader, AlignAndSkip)
{
    DynamicArray<uint8_t> bytes = CountingBytes(300);
    MemoryCacheReader cacher(bytes);
    BlockStreamReader reader;
    reader.Init(&cacher, 0, 300);
    uint8_t byte = 0;
    reader.ReadUInt8(byte);
    // Align rounds the position up to a multiple of four: 1 becomes 4, and 4 stays 4.
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 4u);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 4u);
    // From 4 the skip lands on 254, still in the first block; the byte read there moves the
    // position to 255, and the skip of 45 then crosses the block end and stops at 300.
    reader.Skip(250); // crosses into the second block
    reader.ReadUInt8(byte);
    EXPECT_EQ(byte, uint8_t(254));
    reader.Skip(45); // exactly to the end
    EXPECT_EQ(reader.EndReading(), 300u);
}

TEST(BlockStreamReader, ResourceImageFetchStaysInsideTheImage)
{
    DynamicArray<uint8_t> bytes = CountingBytes(8);
    MemoryCacheReader cacher(bytes);
    BlockStreamReader reader;
    reader.Init(&cacher, 0, 8);
    std::vector<uint8_t> image(64, 7);
    ResourceImage resource(image.data(), image.size(), "data.resS");
    ResourceImageGroup group;
    group.resourceImages[kResourceImage] = &resource;
    reader.SetResourceImageGroup(group);

    TransferLogCapture log;
    EXPECT_EQ(reader.FetchResourceImageData(0, 4), nullptr); // none active
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], "Resource image for 'MemoryStream' couldn't be loaded!");

    reader.SetActiveResourceImage(kResourceImage);
    // The result points into the caller's image and is not a copy, so the image must outlive its
    // use. Offset 32 plus size 32 equals the image size of 64, the largest end that fits.
    EXPECT_EQ(reader.FetchResourceImageData(32, 32), image.data() + 32);
    EXPECT_EQ(reader.FetchResourceImageData(33, 32), nullptr);
    // The sum of this offset and size wraps round to 1, which a plain check of offset + size
    // against 64 would accept. The bounds check has to hold without relying on that sum.
    EXPECT_EQ(reader.FetchResourceImageData(~size_t(0), 2), nullptr);
    EXPECT_EQ(log.messages().size(), 3u);

    StreamedResource info;
    reader.GetStreamedResourceInfo(16, 8, info);
    EXPECT_EQ(info.offset, 16u);
    EXPECT_EQ(info.size, 8u);
    EXPECT_EQ(info.path, "data.resS");
}

TEST(MemoryCacherReadBlocks, ReadsAcrossCallerBlocks)
{
    std::vector<uint8_t> first(16), second(16), third(4);
    std::iota(first.begin(), first.end(), 0);
    std::iota(second.begin(), second.end(), 16);
    std::iota(third.begin(), third.end(), 32);
    uint8_t* blocks[3] = {first.data(), second.data(), third.data()};
    // The total is 36 bytes in blocks of 16, so the last block holds only 4. The three buffers are
    // separate allocations, so the address returned below is that of the first block and must not
    // be used to walk through all 36 bytes.
    MemoryCacherReadBlocks cacher(blocks, 36, 16);
    EXPECT_EQ(cacher.GetPathName(), "none");
    EXPECT_EQ(cacher.GetAddressOfMemory(), first.data());
    BlockStreamReader reader;
    reader.Init(&cacher, 0, 36);
    uint8_t out[36];
    reader.Read(out, 36);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(out[i], i);
    EXPECT_EQ(reader.EndReading(), 36u);
}

TEST(BlockStreamWriter, WriteEndingOnBlockBoundaryHoldsNextBlockUntilComplete)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BlockStreamWriter writer;
    writer.Init(&cacher);
    std::vector<uint8_t> data(256, 0x5A);
    writer.Write(data.data(), data.size());
    // The write fills block 0 exactly and the writer already holds block 1, so the array stands at
    // two blocks although the position is 256. Only CompleteWriting trims the array to the bytes
    // written; its size means nothing before that.
    EXPECT_EQ(bytes.Size(), 512u);
    EXPECT_EQ(writer.GetPosition(), 256u);
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(bytes.Size(), 256u);
    EXPECT_EQ(bytes.Capacity(), 256u);
    EXPECT_EQ(bytes[255], 0x5A);
}

TEST(BlockStreamWriter, AlignPadsWithZerosToMultipleOfFour)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BlockStreamWriter writer;
    writer.Init(&cacher);
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    writer.Write(six, 6);
    // Position 6 is padded to 8 with two zero bytes. A second Align at 8 adds nothing.
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 8u);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 8u);
    writer.CompleteWriting();
    ASSERT_EQ(bytes.Size(), 8u);
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes[7], 0);
}

TEST(BlockStreamWriter, LargeWritesReadBackEqual)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BlockStreamWriter writer;
    writer.Init(&cacher);
    // A single byte first shifts everything after it off the block and word grid. The integers
    // start at 1001, so the one with value 5 occupies 1021 to 1024 and crosses the block end at
    // 1024. The total is 1 + 1000 + 400 = 1401 bytes.
    writer.WriteUInt8(9);
    std::vector<uint8_t> data(1000);
    std::iota(data.begin(), data.end(), 0);
    writer.Write(data.data(), data.size());
    for (int i = 0; i < 100; ++i)
        writer.WriteSInt32(i);
    writer.CompleteWriting();
    ASSERT_EQ(bytes.Size(), 1401u);

    MemoryCacheReader reader(bytes);
    BlockStreamReader stream;
    stream.Init(&reader, 0, bytes.Size());
    uint8_t first = 0;
    stream.ReadUInt8(first);
    EXPECT_EQ(first, 9);
    std::vector<uint8_t> back(1000);
    stream.Read(back.data(), back.size());
    EXPECT_EQ(back, data);
    for (int i = 0; i < 100; ++i)
    {
        int32_t value = -1;
        stream.ReadSInt32(value);
        ASSERT_EQ(value, i);
    }
    EXPECT_EQ(stream.EndReading(), 1401u);
}

TEST(MemoryCacheWriter, AddressOfMemoryIsRefused)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    TransferLogCapture log;
    // The array may move as it grows, so a writer has no lasting address to hand out; the call
    // logs an error and returns null.
    EXPECT_EQ(cacher.GetAddressOfMemory(), nullptr);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], "GetAddressOfMemory called on CacheWriterBase which does not support it");
}

class FileCacherReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test_support::TempName name("velto_cacher_XXXXXX");
        // mkstemp creates the file and writes the final name into the buffer, so m_Path can be set
        // only afterwards. The descriptor is closed at once because the contents are written by
        // path.
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        m_Path = name;
        std::vector<uint8_t> data(100);
        std::iota(data.begin(), data.end(), 0);
        ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), m_Path));
    }
    void TearDown() override { std::remove(m_Path.c_str()); }
    core::string m_Path;
};

TEST_F(FileCacherReadTest, EvictsLeastRecentlyUsedUnlockedBlock)
{
    // Blocks of 16 bytes with a limit of two cached blocks; the 100-byte file makes blocks 0 to 6,
    // the last with 4 bytes. Locked blocks cannot be evicted, so three locks take the cache above
    // its limit until one is released.
    FileCacherRead cacher(m_Path, 16, 2);
    EXPECT_EQ(cacher.GetFileLength(), 100u);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    cacher.LockCacheBlock(0, &begin, &end);
    cacher.LockCacheBlock(1, &begin, &end);
    cacher.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(begin[0], 32);
    EXPECT_EQ(cacher.GetCachedBlockCount(), 3u);
    cacher.UnlockCacheBlock(1);
    // Block 1 was the only unlocked one; unlocking 0 next leaves 0 and 2 within the limit.
    EXPECT_EQ(cacher.GetCachedBlockCount(), 2u);
    EXPECT_FALSE(cacher.IsBlockCached(1));
    cacher.UnlockCacheBlock(0);
    cacher.UnlockCacheBlock(2);
    // A new block evicts the least recently stamped unlocked one (block 0).
    cacher.LockCacheBlock(6, &begin, &end);
    EXPECT_EQ(end - begin, 4); // the short last block
    EXPECT_FALSE(cacher.IsBlockCached(0));
    EXPECT_TRUE(cacher.IsBlockCached(2));
    cacher.UnlockCacheBlock(6);
}

TEST_F(FileCacherReadTest, StreamsAFileThroughSmallBlocks)
{
    FileCacherRead cacher(m_Path, 16, 2);
    BlockStreamReader reader;
    reader.Init(&cacher, 10, 90);
    std::vector<uint8_t> out(90);
    // The first read ends at offset 15, inside block 0. The second takes the last byte of that
    // block, the whole blocks 1 to 5 and the 4 bytes of block 6.
    reader.Read(out.data(), 5);
    reader.Read(out.data() + 5, 85);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], uint8_t(10 + i));
    EXPECT_EQ(reader.EndReading(), 100u);
}

TEST(FileCacherRead, MissingFileIsReportedAndReadsNothing)
{
    TransferLogCapture log;
    FileCacherRead cacher("/tmp/velto_no_such_file_for_cacher", 16, 2);
    ASSERT_FALSE(log.messages().empty());
    // The constructor reports the failure by logging; the object stays usable and acts as an empty
    // file, with length 0 and no address.
    EXPECT_EQ(log.messages()[0], "Could not open file /tmp/velto_no_such_file_for_cacher for read");
    EXPECT_EQ(cacher.GetFileLength(), 0u);
    EXPECT_EQ(cacher.GetAddressOfMemory(), nullptr);
}

TEST_F(FileCacherReadTest, MappedFileIsOneBlockReadInPlace)
{
    // Map makes the reader under the file label; it goes back the same way.
    const auto release = [](MappedFileCacherRead* mapped) { DeleteLabelled(mapped, kMemFile); };
    std::unique_ptr<MappedFileCacherRead, decltype(release)> cacher(MappedFileCacherRead::Map(m_Path),
                                                                    release);
    ASSERT_NE(cacher, nullptr);
    EXPECT_EQ(cacher->GetFileLength(), 100u);
    EXPECT_EQ(cacher->GetCacheSize(), 100u);
    ASSERT_NE(cacher->GetAddressOfMemory(), nullptr);
    BlockStreamReader reader;
    reader.Init(cacher.get(), 10, 90);
    std::vector<uint8_t> out(90);
    reader.Read(out.data(), 5);
    reader.Read(out.data() + 5, 85);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], uint8_t(10 + i));
    EXPECT_EQ(reader.EndReading(), 100u);
    // Past the end there is no block, and a read there is out of bounds.
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    cacher->LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(begin, nullptr);
    TransferLogCapture log;
    // The last four bytes of the file are 0x60 to 0x63, which read as a little-endian word give
    // 0x63626160. The next read starts at offset 100, the end, and gives zero.
    reader.Init(cacher.get(), 96, 4);
    uint32_t value = 0xFFFFFFFFu;
    reader.Read(&value, 4);
    EXPECT_EQ(value, 0x63626160u);
    reader.Read(&value, 4);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    reader.EndReading();
    // A range inside the file ends where the range does, and a start past the file reads nothing.
    const size_t logged = log.Count();
    // Init on a used reader starts afresh and clears its out-of-bounds flag, but the source still
    // remembers its report. Offsets 20 to 23 hold 0x14 to 0x17; the byte at 24 exists in the file
    // yet lies outside the range, so it reads as zero.
    reader.Init(cacher.get(), 20, 4);
    reader.Read(&value, 4);
    EXPECT_EQ(value, 0x17161514u);
    EXPECT_FALSE(reader.IsOutOfBounds());
    uint8_t byte = 0xFF;
    reader.Read(&byte, 1);
    EXPECT_EQ(byte, 0);
    EXPECT_TRUE(reader.IsOutOfBounds());
    // The file has said once that it is out of bounds: a later reader of it stays quiet.
    EXPECT_EQ(log.Count(), logged);
    EXPECT_FALSE(log.Contains("[Position out of bounds! 25 > 24]"));
    reader.EndReading();
    reader.Init(cacher.get(), 120, 4);
    EXPECT_TRUE(reader.IsOutOfBounds());
    value = 0xFFFFFFFFu;
    reader.Read(&value, 4);
    EXPECT_EQ(value, 0u);
    reader.EndReading();
}

TEST(MappedFileCacherRead, MissingOrEmptyFileIsNotMapped)
{
    EXPECT_EQ(MappedFileCacherRead::Map("/tmp/velto_no_such_file_for_cacher"), nullptr);
    test_support::TempName name("velto_empty_cacher_XXXXXX");
    // mkstemp leaves a file of zero length, which gives no mapping. The directory tried at the end
    // must also yield null, so callers have to test the result of Map.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(MappedFileCacherRead::Map(core::string(name)), nullptr);
    std::remove(name);
    EXPECT_EQ(MappedFileCacherRead::Map("/tmp"), nullptr);
}
