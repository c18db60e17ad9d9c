// Tools/webstream: files packed into a compressed web stream read back through the engine's own
// reader, and `xz` as the independent LZMA decoder; a built bundle compressed as it stands; the
// listing; bad inputs refused with their file named and nothing written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Runtime/network/WebStream.h"
#include "Runtime/network/WebStreamFile.h"
#include "tests/network/WebStreamTestSupport.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TempRoot.h"

#if defined(VELTO_WEBSTREAM_PATH)
using namespace webtest;
using test_support::ChildRun;
using test_support::RunChild;

namespace
{
// Runs the built tool as a child process, so a test sees what a user would see: exit status,
// output text and the files left on disk. Each test works in a folder of its own that TearDown
// removes, and it starts with no files from another test.
class WebStreamTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable buffer rather than a string
        // literal. gtest skips the test body if the ASSERT fails but still calls TearDown, then
        // with an empty m_Folder.
        test_support::TempName pattern("velto-webstream-XXXXXX");
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override { system(("rm -rf '" + m_Folder + "'").c_str()); }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }
    // Returns the full path so that a call can stand directly in an argument list.
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        WriteFile(Path(name), Bytes(bytes.begin(), bytes.end()));
        return Path(name);
    }
    static ChildRun Tool(std::vector<std::string> arguments)
    {
        // The program's own path goes first, as argv[0]; callers pass only what follows it.
        arguments.insert(arguments.begin(), VELTO_WEBSTREAM_PATH);
        return RunChild(arguments);
    }

    // name -> bytes as the engine's web stream reads the file.
    static std::vector<File> ReadThroughEngine(const Bytes& file, std::string& error)
    {
        // The stream is reference counted. The reference taken here is held until the contents
        // have been copied into strings, so nothing returned points into the stream.
        WebStream* stream = new WebStream("", 0, 0);
        stream->Retain();
        stream->AppendData(file.data(), file.size(), 1);
        stream->Complete();
        std::vector<File> files;
        // The error text is set only on failure, so callers pass in an empty string. A stream with
        // neither an error nor a reader gives an empty list, which is why the tests check the file
        // count as well as the text.
        if (stream->HasError())
            error = stream->GetErrorText();
        else if (FileStream* reader = stream->GetFileStream())
        {
            for (const WebStreamFile& entry : reader->GetFiles())
            {
                // Start and end are offsets into the stream's data, which lies in blocks, so the
                // bytes are gathered by a copy and not by one pointer. An empty file gives a
                // length of 0, and bytes[0] is then the string's terminator, still a valid
                // address.
                std::string bytes(entry.end - entry.start, '\0');
                CopyFromWebStreamBlocks(entry.blocks, entry.start, reinterpret_cast<uint8_t*>(&bytes[0]),
                                        bytes.size());
                files.push_back(File{entry.name, bytes});
            }
        }
        stream->Release();
        return files;
    }

    std::string m_Folder;
};
} // namespace

TEST_F(WebStreamTool, PackedFilesReadBackThroughTheEngineAndXz)
{
    // One large file, one small one and an empty one, which must keep its place and its name
    // although it adds no bytes.
    const std::vector<File> files = {
        {"CAB-main", Noise(250000, 3)}, {"CAB-props", Noise(777, 5)}, {"empty", ""}};
    std::vector<std::string> arguments = {"pack", Path("out.velto")};
    for (const File& file : files)
        arguments.push_back(Put(file.name, file.bytes));
    const ChildRun packed = Tool(arguments);
    ASSERT_EQ(0, packed.status) << packed.output;
    const Bytes stream = ReadFile(Path("out.velto"));
    ASSERT_FALSE(stream.empty());
    // The bound counts only the file contents, yet the stream also holds the header and the
    // directory, so compression has to win back more than those take.
    EXPECT_LT(stream.size(), 250000u + 777u) << "the data is compressed";

    WebStreamHeader header;
    ASSERT_EQ(kWebStreamHeaderComplete,
              ParseWebStreamHeader(stream.data(), stream.data() + stream.size(), header));
    EXPECT_TRUE(header.compressed);
    EXPECT_EQ(3u, header.formatVersion);
    EXPECT_EQ(stream.size(), header.completeSize);
    ASSERT_EQ(1u, header.levels.size());
    // The end of a level's compressed bytes is counted from the end of the header, while the end
    // of its data below counts decompressed bytes.
    EXPECT_EQ(stream.size() - header.headerSize, header.levels[0].receivedEnd);
    const Bytes data = MakeData(files);
    EXPECT_EQ(data.size(), header.levels[0].dataEnd);

    // The oracle: xz decodes the section to the directory and the files in order.
    WriteFile(Path("section.lzma"), Bytes(stream.begin() + header.headerSize, stream.end()));
    // Messages from xz are dropped, so a decoding failure shows up as a short or empty result. The
    // comparison is wrapped in EXPECT_TRUE to print a byte count instead of 250000 bytes of noise.
    const std::string decoded = RunCommand("xz --format=lzma -dc '" + Path("section.lzma") + "' 2>/dev/null");
    EXPECT_TRUE(decoded == std::string(data.begin(), data.end())) << decoded.size() << " bytes decoded";

    std::string error;
    const std::vector<File> read = ReadThroughEngine(stream, error);
    EXPECT_EQ("", error);
    ASSERT_EQ(files.size(), read.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ(files[i].name, read[i].name);
        EXPECT_TRUE(files[i].bytes == read[i].bytes) << files[i].name;
    }

    const ChildRun listed = Tool({"list", Path("out.velto")});
    ASSERT_EQ(0, listed.status) << listed.output;
    // The data size includes the directory, so it is larger than the 250777 bytes of the three
    // files.
    EXPECT_EQ("VeltoWeb version 3 (3.x.x, 4.6.1f1): " + std::to_string(stream.size()) + " bytes, data " +
                  std::to_string(data.size()) +
                  " bytes, 1 level, 3 files\nCAB-main 250000\nCAB-props 777\nempty 0\n",
              listed.output);
}

TEST_F(WebStreamTool, ABuiltBundleIsCompressedAsItStands)
{
    const Bytes raw = ReadFile(VELTO_SAMPLE_BUNDLE_PATH);
    ASSERT_FALSE(raw.empty());
    const ChildRun packed = Tool({"pack", Path("sample.velto"), VELTO_SAMPLE_BUNDLE_PATH});
    ASSERT_EQ(0, packed.status) << packed.output;
    const Bytes stream = ReadFile(Path("sample.velto"));
    std::string rawError, packedError;
    const std::vector<File> before = ReadThroughEngine(raw, rawError);
    const std::vector<File> after = ReadThroughEngine(stream, packedError);
    EXPECT_EQ("", rawError);
    EXPECT_EQ("", packedError);
    // Without this, two empty lists would compare equal and the test would pass on nothing.
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(before[i].name, after[i].name);
        EXPECT_TRUE(before[i].bytes == after[i].bytes) << before[i].name;
    }
    // The first line of a listing states the stream's own size and so differs between the two;
    // only the text from the first line break on is compared.
    const ChildRun listedRaw = Tool({"list", VELTO_SAMPLE_BUNDLE_PATH});
    const ChildRun listedPacked = Tool({"list", Path("sample.velto")});
    ASSERT_EQ(0, listedRaw.status) << listedRaw.output;
    ASSERT_EQ(0, listedPacked.status) << listedPacked.output;
    // The same files under the same names.
    EXPECT_EQ(listedRaw.output.substr(listedRaw.output.find('\n')),
              listedPacked.output.substr(listedPacked.output.find('\n')));
    // Packing it again is refused.
    const ChildRun again = Tool({"pack", Path("twice.velto"), Path("sample.velto")});
    EXPECT_EQ(1, again.status);
    EXPECT_NE(std::string::npos, again.output.find(Path("sample.velto") + ": is compressed already"))
        << again.output;
}

TEST_F(WebStreamTool, BadInputsAreRefusedWithTheFileNamedAndNothingWritten)
{
    const std::string a = Put("a", "first");
    // The second file called 'a' sits in a subfolder: entries are named by the last part of the
    // path, so different paths can still collide.
    const std::string other = m_Folder + "/sub";
    ASSERT_EQ(0, mkdir(other.c_str(), 0755));
    const std::string sameName = other + "/a";
    WriteFile(sameName, Bytes{'x'});
    WriteFile(Path("junk"), Bytes{'n', 'o', 't', 0, 1, 2});
    const Bytes truncated = [&]
    {
        Bytes stream = MakeCompressedStream({{"f", Noise(5000, 1)}});
        // Half of the stream keeps the header readable, so the refusal comes from the decoder and
        // not from the check that this is a web stream at all.
        stream.resize(stream.size() / 2);
        return stream;
    }();
    WriteFile(Path("truncated.velto"), truncated);
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Status 1 means an input was refused, 2 that the command line itself was wrong: no inputs, or
    // an unknown command.
    const std::vector<Case> cases = {
        {{"pack", Path("o1"), a, sameName}, 1, sameName + ": a second file named 'a'"},
        {{"pack", Path("o2"), a, Path("missing")}, 1, Path("missing") + ": cannot be opened"},
        {{"list", Path("junk")}, 1, Path("junk") + ": is no web stream"},
        {{"list", Path("truncated.velto")}, 1, Path("truncated.velto") + ": the LZMA data does not decode"},
        {{"list", Path("missing")}, 1, Path("missing") + ": cannot be opened"},
        {{"pack", Path("o3")}, 2, "usage: webstream pack OUTPUT INPUT..."},
        {{"unpack", Path("o4"), a}, 2, "usage: webstream pack OUTPUT INPUT..."},
    };
    for (const Case& c : cases)
    {
        const ChildRun run = Tool(c.arguments);
        EXPECT_EQ(c.status, run.status) << c.message << "\n" << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
    }
    // A stat that succeeds would mean the file exists. The .tmp names catch a partly written
    // output left behind by a refused run.
    struct stat info;
    for (const char* name : {"o1", "o2", "o3", "o4", "o1.tmp", "o2.tmp"})
        EXPECT_NE(0, stat(Path(name).c_str(), &info)) << name;
}
#endif
