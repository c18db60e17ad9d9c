// The web-stream header parser and the readers: LZMA data made by xz decodes to what `xz -dc`
// gives, CRCs agree with zlib's, and malformed streams fail with their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "Runtime/core/strings/String.h"
#include "Runtime/network/WebStream.h"
#include "Runtime/network/WebStreamFile.h"
#include "tests/network/NetworkTestHome.h"
#include "tests/network/WebStreamTestSupport.h"

using namespace webtest;

namespace
{
int Parse(const Bytes& bytes, size_t length, WebStreamHeader& header)
{
    return ParseWebStreamHeader(bytes.data(), bytes.data() + length, header);
}

// Feeds a whole stream and waits for its worker.
WebStream* RunStream(const Bytes& file, uint32_t crc = 0)
{
    WebStream* stream = new WebStream("", 0, crc);
    stream->Retain();
    stream->AppendData(file.data(), file.size(), 1);
    stream->Complete();
    return stream;
}

std::string Contents(FileStream& reader, const WebStreamFile& file)
{
    std::string bytes(file.end - file.start, '\0');
    CopyFromWebStreamBlocks(file.blocks, file.start, reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
    (void)reader;
    return bytes;
}
} // namespace

TEST(WebStreamHeader, ParseResultsTable)
{
    const Bytes whole = MakeRawStream({{"CAB-a", "abc"}});
    WebStreamHeader header;
    EXPECT_EQ(0, Parse(whole, whole.size(), header));
    EXPECT_TRUE(header.complete);
    EXPECT_FALSE(header.compressed);
    EXPECT_EQ(1, Parse(whole, 5, header)) << "a range ending inside the signature is incomplete";
    // A plain body is no stream at its first bytes, NUL or not, so it is not read again at each chunk.
    for (const char* plain : {"{\"a\": 1", "<html>", "Velto", "VeltoWebX", "VeltoRa\x01"})
    {
        const Bytes text(plain, plain + strlen(plain));
        EXPECT_EQ(strcmp(plain, "Velto") == 0 ? 1 : 2, Parse(text, text.size(), header)) << plain;
    }

    HeaderOptions xyz;
    xyz.signature = "VeltoXyz";
    const Bytes other = MakeStream(MakeData({}), 4, xyz);
    EXPECT_EQ(2, Parse(other, other.size(), header));

    HeaderOptions tooFew;
    tooFew.levelsBeforeStreaming = 2; // one level in the table
    const Bytes few = MakeStream(MakeData({}), 4, tooFew);
    EXPECT_EQ(2, Parse(few, few.size(), header));

    // Format 3 without its reserved word: cut the file right before it and claim that header size.
    HeaderOptions v3;
    const Bytes three = MakeStream(Bytes(), 0, v3);
    Bytes cut(three.begin(), three.end() - 4);
    cut[cut.size() - 8 + 0] = cut[cut.size() - 8 + 0]; // keep the level table and complete size
    // header size field: after "VeltoWeb\0", format, two texts and stored size
    const size_t headerSizeAt = 9 + 4 + 6 + 8 + 4;
    const uint32_t shorter = uint32_t(cut.size());
    for (int i = 0; i < 4; ++i)
        cut[headerSizeAt + size_t(i)] = uint8_t(shorter >> (24 - 8 * i));
    EXPECT_EQ(1, Parse(cut, cut.size(), header));

    // Header size above the bytes given.
    EXPECT_EQ(1, Parse(three, three.size() - 1, header));

    HeaderOptions v1;
    v1.formatVersion = 1;
    const Bytes one = MakeStream(Bytes(), 0, v1);
    EXPECT_EQ(0, Parse(one, one.size(), header));
    EXPECT_EQ(0u, header.completeSize);
    EXPECT_EQ(1u, header.formatVersion);
}

TEST(WebStreamHeader, CRCMatchesZlib)
{
    const std::vector<File> files = {{"CAB-one", Noise(1000, 1)}, {"CAB-two", "second file"}};
    Bytes all;
    for (const File& file : files)
        all.insert(all.end(), file.bytes.begin(), file.bytes.end());
    EXPECT_EQ(PythonCRC32(files), ~CRC32Update(0xFFFFFFFFu, all.data(), all.size()));
}

TEST(WebStreamReaders, LzmaFromXzListsTheBytesXzDecodes)
{
    const std::vector<File> files = {{"CAB-first", Noise(300000, 7)}, {"CAB-second", Noise(5000, 9)}};
    const Bytes data = MakeData(files);
    const Bytes lzma = MakeLzma(data);
    // The oracle: xz -dc of the section.
    const std::string lzmaPath = TempPath("oracle.lzma");
    WriteFile(lzmaPath, lzma);
    const std::string decoded = RunCommand("xz --format=lzma -dc '" + lzmaPath + "' 2>/dev/null");
    unlink(lzmaPath.c_str());
    ASSERT_EQ(data.size(), decoded.size());

    WebStream* stream = RunStream(MakeStream(lzma, uint32_t(data.size())));
    ASSERT_FALSE(stream->HasError()) << stream->GetErrorText();
    EXPECT_TRUE(stream->IsDone());
    EXPECT_TRUE(stream->IsReady());
    FileStream* reader = stream->GetFileStream();
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(kCompressedMemory, reader->GetKind());
    const std::vector<WebStreamFile> listed = reader->GetFiles();
    ASSERT_EQ(2u, listed.size());
    for (const WebStreamFile& file : listed)
        EXPECT_EQ(decoded.substr(file.start, file.end - file.start), Contents(*reader, file)) << file.name;
    EXPECT_EQ("CAB-first", listed[0].name);
    stream->Release();
}

// The dictionary size field as a damaged or hostile file may hold it.
Bytes WithDictionarySize(Bytes lzma, uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        lzma[size_t(1 + i)] = uint8_t(size >> (8 * i));
    return lzma;
}

TEST(WebStreamReaders, DictionaryLargerThanTheDataIsCutToIt)
{
    const std::vector<File> files = {{"CAB-a", Noise(300000, 5)}, {"CAB-b", "tail"}};
    const Bytes data = MakeData(files);
    WebStream* stream =
        RunStream(MakeStream(WithDictionarySize(MakeLzma(data), 0xFFFFFFFFu), uint32_t(data.size())));
    ASSERT_FALSE(stream->HasError()) << stream->GetErrorText();
    FileStream* reader = stream->GetFileStream();
    ASSERT_NE(nullptr, reader);
    const std::vector<WebStreamFile> listed = reader->GetFiles();
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ(files[0].bytes, Contents(*reader, listed[0]));
    EXPECT_EQ(files[1].bytes, Contents(*reader, listed[1]));
    stream->Release();
}

TEST(WebStreamReaders, ErrorsTable)
{
    const std::vector<File> files = {{"CAB-a", Noise(2000, 3)}};
    const Bytes data = MakeData(files);
    Bytes badProps = MakeLzma(data);
    badProps[0] = 0xE1;
    const int64_t toLargestSize = int64_t(0xFFFFFFFFu) - int64_t(data.size());
    const Bytes hugeDictionary = WithDictionarySize(MakeLzma(data, toLargestSize), 0xFFFFFFFFu);
    struct Case
    {
        const char* what;
        Bytes file;
        std::string error;
    } cases[] = {
        {"props 0xE1", MakeStream(badProps, uint32_t(data.size())),
         "Invalid Velto Web File (Couldn't Decode LZMA Header, Error 4, props: e100008000)"},
        {"size field past the data", MakeCompressedStream(files, 100), "Bad file length."},
        {"short LZMA header", MakeStream(Bytes(5, 0x5d), uint32_t(data.size())),
         "Invalid Velto Web File (LZMA header to short, got 5, needed 13)."},
        {"dictionary and size of 4 GiB", MakeStream(hugeDictionary, uint32_t(data.size())),
         "Invalid Velto Web File (LZMA dictionary of 4294967295 bytes, at most 1610612736 are allowed)."},
    };
    for (Case& c : cases)
    {
        WebStream* stream = RunStream(c.file);
        EXPECT_TRUE(stream->HasError()) << c.what;
        EXPECT_EQ(c.error, stream->GetErrorText()) << c.what;
        EXPECT_TRUE(stream->IsDone()) << c.what;
        stream->Release();
    }
}

// More than the nine chunks a stream may hold at once, appended in one call: the appending side
// waits for the worker to hand chunks back, and stops once the worker failed.
TEST(WebStreamReaders, AppendingPastTheChunkLimitWaitsForTheWorkerOrItsFailure)
{
    const std::vector<File> files = {{"CAB-a", Noise(2000000, 13)}, {"CAB-b", Noise(600000, 14)}};
    WebStream* stream = RunStream(MakeRawStream(files));
    ASSERT_FALSE(stream->HasError()) << stream->GetErrorText();
    FileStream* reader = stream->GetFileStream();
    ASSERT_NE(nullptr, reader);
    const std::vector<WebStreamFile> listed = reader->GetFiles();
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ(files[0].bytes, Contents(*reader, listed[0]));
    EXPECT_EQ(files[1].bytes, Contents(*reader, listed[1]));
    stream->Release();

    Bytes notAStream(2000000, 'x');
    notAStream[16] = 0;
    WebStream* failed = RunStream(notAStream);
    EXPECT_EQ("Invalid Velto Web File (Can't parse header).", failed->GetErrorText());
    EXPECT_TRUE(failed->IsDone());
    failed->Release();
}

TEST(WebStreamReaders, ExpectedCRCLoadsOnlyWhenItMatches)
{
    const std::vector<File> files = {{"CAB-a", Noise(150000, 4)}, {"CAB-empty", ""}, {"CAB-b", "tail"}};
    const uint32_t crc = PythonCRC32(files);
    for (bool compressed : {true, false})
    {
        const Bytes file = compressed ? MakeCompressedStream(files) : MakeRawStream(files);
        WebStream* good = RunStream(file, crc);
        EXPECT_FALSE(good->HasError()) << good->GetErrorText();
        EXPECT_TRUE(good->IsDone());
        good->Release();
        WebStream* bad = RunStream(file, crc + 1);
        EXPECT_EQ(FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load "
                               "AssetBundle",
                               crc + 1, crc)
                      .c_str(),
                  bad->GetErrorText());
        bad->Release();
    }
}

TEST(WebStreamReaders, RawStreamWithShortCompleteSizeIsRefused)
{
    // Format 1 has no complete size (0), and a complete size below the header size: both would
    // make a negative expected size.
    HeaderOptions v1;
    v1.formatVersion = 1;
    HeaderOptions shortSize;
    shortSize.completeSizeDelta = -30; // below the header size, not below 0
    for (const HeaderOptions& options : {v1, shortSize})
    {
        WebStream* stream = RunStream(MakeRawStream({{"CAB-a", "abc"}}, options));
        EXPECT_EQ("Invalid Velto Web File (Can't parse header).", stream->GetErrorText());
        stream->Release();
    }
}

TEST(WebStreamReaders, UncompressedReaderDropsBytesPastItsSize)
{
    UncompressedFileStream reader;
    reader.SetExpectedSize(4);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    reader.FeedDownloadData(bytes, 3);
    reader.FeedDownloadData(bytes + 3, 3);
    EXPECT_EQ(6u, reader.GetProcessedSize()) << "the excess counts, so the length check fails";
    uint8_t kept[4];
    CopyFromWebStreamBlocks(reader.GetBlocks(), 0, kept, 4);
    EXPECT_EQ(3, kept[2]);
    EXPECT_EQ(4, kept[3]) << "the part of a piece that fits is kept";
}

TEST(WebStreamReaders, StreamLongerThanItsHeaderListsOnlyWhatFitsAndChecksTheCRCThere)
{
    const File a = {"CAB-a", Noise(150000, 5)};
    const File b = {"CAB-b", Noise(200000, 6)};
    const Bytes data = MakeData({a, b});
    const uint32_t expected = uint32_t(data.size() - b.bytes.size()); // ends with CAB-a
    const uint32_t crc = PythonCRC32({a});
    LogCapture log;
    UncompressedFileStream reader;
    reader.SetExpectedSize(expected);
    reader.SetExpectedCRC(crc);
    // A first piece inside the size, then pieces across and past it, as download chunks come.
    for (size_t at = 0, piece = 131000; at < data.size(); at += piece, piece = kDownloadChunkSize)
        reader.FeedDownloadData(data.data() + at, std::min(piece, data.size() - at));
    reader.Finish();
    EXPECT_EQ("", reader.GetError());
    const std::vector<WebStreamFile> files = reader.GetFiles();
    ASSERT_EQ(1u, files.size()) << "a file past the expected size is not listed";
    EXPECT_EQ(a.name, files[0].name);
    EXPECT_TRUE(Contents(reader, files[0]) == a.bytes);
    EXPECT_EQ(1, log.Count("Processing more than expected"));

    // The whole stream, with the CRC: it ends with the length error, on the worker thread.
    HeaderOptions longer;
    longer.completeSizeDelta = -int64_t(b.bytes.size());
    WebStream* stream = RunStream(MakeRawStream({a, b}, longer), crc);
    EXPECT_TRUE(stream->IsDone());
    EXPECT_EQ("Bad file length.", stream->GetErrorText());
    stream->Release();
}

TEST(WebStreamReaders, ClaimedSizesAllocateOnlyTheBlocksThatDataReaches)
{
    const auto allocated = [](uint8_t** blocks, uint32_t size)
    {
        int count = 0;
        for (size_t i = 0; i <= size / kWebStreamBlockSize; ++i)
            count += blocks[i] != nullptr ? 1 : 0;
        return count;
    };
    // 87 bytes that claim 4 GB.
    const uint32_t claim = 0xFFFFFF00u;
    UncompressedFileStream plain;
    plain.SetExpectedSize(claim);
    const Bytes data = MakeData({{"CAB-a", "abc"}});
    plain.FeedDownloadData(data.data(), data.size());
    ASSERT_NE(nullptr, plain.GetBlocks());
    EXPECT_EQ(1, allocated(plain.GetBlocks(), claim));

    // An LZMA size field of 4 GB over 250 000 real bytes.
    const Bytes real = MakeData({{"CAB-a", Noise(250000, 7)}});
    const Bytes lzma = MakeLzma(real, int64_t(claim) - int64_t(real.size()));
    CompressedFileStreamMemory compressed;
    compressed.FeedDownloadData(lzma.data(), lzma.size());
    EXPECT_EQ(real.size(), compressed.GetProcessedSize());
    ASSERT_NE(nullptr, compressed.GetBlocks());
    EXPECT_EQ(int(real.size() / kWebStreamBlockSize) + 1, allocated(compressed.GetBlocks(), claim));
    compressed.Finish();
}

TEST(WebStreamReaders, FinishedStreamIsReadyWhateverItsLevelEndsSay)
{
    const std::vector<File> files = {{"CAB-a", Noise(1000, 8)}};
    const Bytes data = MakeData(files);
    HeaderOptions raw;
    raw.signature = "VeltoRaw";
    for (uint32_t levelEnd : {uint32_t(data.size() + 60), 0xFFFFFFFFu})
    {
        for (bool compressed : {true, false})
        {
            const Bytes file =
                compressed ? MakeStream(MakeLzma(data), levelEnd) : MakeStream(data, levelEnd, raw);
            WebStream* stream = RunStream(file);
            EXPECT_TRUE(stream->IsDone()) << levelEnd << " " << compressed;
            EXPECT_TRUE(stream->IsReady()) << levelEnd << " " << compressed;
            EXPECT_EQ("", stream->GetErrorText());
            ASSERT_EQ(1u, stream->GetFileStream()->GetFiles().size());
            stream->Release();
        }
    }
}

// A stream of two levels fed piece by piece with the frame step between pieces, as a download
// arrives: the first level reaches the frame step (ready) with its file's bytes in, while the
// worker still decodes the rest; at the end both levels are in.
TEST(WebStreamReaders, ALevelReachesTheFrameStepWithItsBytesWhileTheRestStreams)
{
    // Bytes that do not compress, so that the compressed stream is as long as the raw one.
    std::mt19937 random(21);
    const auto randomBytes = [&random](size_t size)
    {
        std::string bytes(size, '\0');
        for (char& byte : bytes)
            byte = char(random() & 0xFF);
        return bytes;
    };
    const std::vector<File> files = {{"CAB-a", randomBytes(300000)}, {"CAB-b", randomBytes(1500000)}};
    const Bytes data = MakeData(files);
    const uint32_t firstEnd = uint32_t(data.size() - files[1].bytes.size());
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        const Bytes section = compressed ? MakeLzma(data) : data;
        Bytes file;
        PutText(file, compressed ? "VeltoWeb" : "VeltoRaw");
        PutWord(file, 3);
        PutText(file, "3.x.x");
        PutText(file, "4.6.1f1");
        PutWord(file, 0);
        const size_t headerSizeAt = file.size();
        PutWord(file, 0);
        PutWord(file, 1); // levels before streaming
        PutWord(file, 2);
        PutWord(file, compressed ? uint32_t(section.size() / 2) : firstEnd);
        PutWord(file, firstEnd);
        PutWord(file, uint32_t(section.size()));
        PutWord(file, uint32_t(data.size()));
        const size_t completeAt = file.size();
        PutWord(file, 0);
        PutWord(file, 0);
        const uint32_t headerSize = uint32_t(file.size());
        const uint32_t complete = uint32_t(headerSize + section.size());
        for (int i = 0; i < 4; ++i)
        {
            file[headerSizeAt + size_t(i)] = uint8_t(headerSize >> (24 - 8 * i));
            file[completeAt + size_t(i)] = uint8_t(complete >> (24 - 8 * i));
        }
        file.insert(file.end(), section.begin(), section.end());

        WebStream* stream = new WebStream("", 0, 0);
        stream->Retain();
        bool sawReady = false;
        const size_t piece = 65536;
        for (size_t at = 0; at < file.size(); at += piece)
        {
            const size_t length = std::min(piece, file.size() - at);
            stream->AppendData(file.data() + at, length, at + length == file.size() ? 1 : 0);
            UpdateWebStreams();
            if (!sawReady && stream->IsReady())
            {
                sawReady = true;
                EXPECT_GE(stream->GetLevelsCompleted(), 1);
                FileStream* reader = stream->GetFileStream();
                ASSERT_NE(nullptr, reader);
                const std::vector<WebStreamFile> listed = reader->GetFiles();
                ASSERT_FALSE(listed.empty());
                EXPECT_EQ("CAB-a", listed[0].name);
                EXPECT_EQ(files[0].bytes, Contents(*reader, listed[0]));
            }
        }
        // At most 9 chunks wait for the worker: before the last piece goes in, it has decoded
        // more than the first level.
        EXPECT_TRUE(sawReady);
        stream->Complete();
        ASSERT_FALSE(stream->HasError()) << stream->GetErrorText();
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(2, stream->GetLevelsCompleted());
        const std::vector<WebStreamFile> listed = stream->GetFileStream()->GetFiles();
        ASSERT_EQ(2u, listed.size());
        EXPECT_EQ(files[1].bytes, Contents(*stream->GetFileStream(), listed[1]));
        stream->Release();
    }
}
