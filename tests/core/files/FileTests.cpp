/*
 * Checks File, which keeps a position across reads and writes, and the helpers that read or write
 * a whole file in one call. Expected positions are traced step by step, with -1 standing for an
 * unknown position after a failed seek or write at an offset. The fixture captures the log for the
 * whole test, because which failures are logged is part of what is checked: failed opens and
 * transfers without an open file are, short reads and refused writes are not. Files are closed
 * before their length or text is checked from outside, so that buffered bytes have reached them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "tests/core/files/TempFolder.h"
#include "tests/core/log/LogCapture.h"

namespace
{
class FileTest : public ::testing::Test
{
protected:
    void TearDown() override { ClearBaseFolder(); }

    TempFolder folder;
    LogCapture log;
};

TEST_F(FileTest, FailedOpenLogsUnlessSilent)
{
    File file;
    EXPECT_FALSE(file.Open(folder / "missing", kFileReadPermission, 0));
    EXPECT_TRUE(log.Contains("Failed to open file at path: " + folder.Path() + "/missing"));
    EXPECT_EQ(file.GetHandle(), nullptr);

    // A new capture starts without lines, so the message from the first open does not count
    // against the silent ones.
    LogCapture quiet;
    EXPECT_FALSE(file.Open(folder / "missing", kFileReadPermission, kFileOpenSilent));
    // An open mode outside the four is refused, like a missing file.
    EXPECT_FALSE(file.Open(folder / "missing", 4, kFileOpenSilent));
    EXPECT_FALSE(file.Open(folder / "missing", -1, kFileOpenSilent));
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST_F(FileTest, RetriedOpenGivesUpAfterItsAttemptsAndLogsOnce)
{
    File file;
    EXPECT_FALSE(file.Open(folder / "missing", kFileReadPermission, kFileOpenRetry));
    size_t messages = 0;
    // Counts the matching lines, since a message for each attempt would pass a plain Contains
    // check.
    for (const ConsoleLine& line : log.Lines())
        messages += line.text.find("Failed to open file at path: ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(messages, 1u);
}

TEST_F(FileTest, OpenStartsAtTheStartOrForAppendAtTheEnd)
{
    folder.WriteFile("hundred", 100);
    File file;
    ASSERT_TRUE(file.Open(folder / "hundred", kFileAppendPermission, 0));
    // Append mode reports the end of the file right after opening, before anything is written.
    EXPECT_EQ(file.GetPosition(), 100);
    ASSERT_TRUE(file.Write("abc", 3));
    EXPECT_EQ(file.GetPosition(), 103);

    // Opens again without a Close in between. The length of 103 below shows that the three
    // appended bytes were kept and that read-write mode does not cut the file.
    ASSERT_TRUE(file.Open(folder / "hundred", kFileReadWritePermission, 0));
    EXPECT_EQ(file.GetPosition(), 0);
    file.Close();
    EXPECT_EQ(GetFileLength(folder / "hundred"), 103);
}

TEST_F(FileTest, ReadsFollowOrMoveThePosition)
{
    folder.WriteText("digits", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(folder / "digits", kFileReadPermission, 0));
    char buffer[16] = {};

    EXPECT_EQ(file.Read(0, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.Read(4, buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "45");
    // Goes on at 6, where the read of "45" ended, and leaves the position at 8.
    EXPECT_EQ(file.ReadFromCurrent(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "67");
    EXPECT_EQ(file.GetPosition(), 8);

    EXPECT_EQ(file.Read(1, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "123");
    // Past the end: what is there, and the position follows it.
    EXPECT_EQ(file.Read(7, buffer, 10), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.GetPosition(), 10);

    // A negative offset cannot be sought, so nothing is read and the position becomes -1.
    EXPECT_EQ(file.Read(-5, buffer, 1), 0u);
    EXPECT_EQ(file.GetPosition(), -1);
    // The next read at a real position recovers.
    EXPECT_EQ(file.Read(9, buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '9');
    // Neither the short read nor the bad offset is logged.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FileTest, WritesFollowOrMoveThePosition)
{
    File file;
    ASSERT_TRUE(file.Open(folder / "out", kFileWritePermission, 0));
    EXPECT_TRUE(file.Write("hello", 5));
    // Overwrites in place: "hello" becomes "hELlo" and the position is 3, so the "!" below
    // replaces the second "l" and gives "hEL!o".
    EXPECT_TRUE(file.WriteAt(1, "EL", 2));
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_TRUE(file.Write("!", 1));
    EXPECT_TRUE(file.Close());
    // Closing also forgets the path.
    EXPECT_TRUE(file.GetPath().empty());

    core::string text;
    ASSERT_TRUE(ReadStringFromFile(text, folder / "out"));
    EXPECT_EQ(text, "hEL!o");
}

TEST_F(FileTest, FailedWritesOnAReadOnlyFile)
{
    folder.WriteText("ro", "data");
    File file;
    ASSERT_TRUE(file.Open(folder / "ro", kFileReadPermission, 0));
    EXPECT_FALSE(file.Write("x", 1));
    // The failed write at the current position leaves it at 0, whereas the failed WriteAt below
    // makes it unknown.
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_FALSE(file.WriteAt(2, "x", 1));
    EXPECT_EQ(file.GetPosition(), -1);
    file.Close();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FileTest, TransfersWithoutAnOpenFileAreLogged)
{
    struct Case
    {
        const char* message;
        // Returns true if anything was transferred. The lambdas capture nothing, so they convert
        // to this plain function pointer.
        bool (*transfer)(File&);
    };
    const Case cases[] = {
        {"Reading failed because the file was not opened",
         [](File& f)
         {
             char b;
             return f.Read(3, &b, 1) != 0;
         }},
        {"Reading failed because the file was not opened",
         [](File& f)
         {
             char b;
             return f.ReadFromCurrent(&b, 1) != 0;
         }},
        {"Writing failed because the file was not opened", [](File& f) { return f.WriteAt(3, "x", 1); }},
        {"Writing failed because the file was not opened", [](File& f) { return f.Write("x", 1); }},
    };
    for (const Case& c : cases)
    {
        // One capture per case: two cases share each message, and an earlier one must not satisfy
        // a later check.
        LogCapture capture;
        File file;
        EXPECT_FALSE(c.transfer(file));
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
    }
}

TEST_F(FileTest, PositionsPastFourGigabytes)
{
    // Needs more than 32 bits: cut down to 32, this offset would become 1 GiB + 3, and the length
    // check below would fail.
    const int64_t kFar = 5LL * 1024 * 1024 * 1024 + 3;
    File file;
    ASSERT_TRUE(file.Open(folder / "sparse", kFileWritePermission, 0));
    // Writing far past the end leaves a hole, which takes hardly any disk space on file systems
    // with sparse files.
    ASSERT_TRUE(file.WriteAt(kFar, "far", 3));
    EXPECT_EQ(file.GetPosition(), kFar + 3);
    file.Close();
    EXPECT_EQ(GetFileLength(folder / "sparse"), kFar + 3);

    ASSERT_TRUE(file.Open(folder / "sparse", kFileAppendPermission, 0));
    EXPECT_EQ(file.GetPosition(), kFar + 3);
    ASSERT_TRUE(file.Open(folder / "sparse", kFileReadPermission, 0));
    char buffer[3] = {};
    EXPECT_EQ(file.Read(kFar, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "far");
    file.Close();
}

TEST_F(FileTest, WholeFileHelpers)
{
    // The zero in the middle shows that the helpers go by length and do not stop at a terminator.
    const char bytes[] = {'a', '\0', 'b', 'c'};
    ASSERT_TRUE(WriteBytesToFile(bytes, sizeof(bytes), folder / "bytes"));
    EXPECT_EQ(GetFileLength(folder / "bytes"), 4);

    // The old text must be replaced, not added to.
    core::string text("stale");
    ASSERT_TRUE(ReadStringFromFile(text, folder / "bytes"));
    EXPECT_EQ(text, core::string(bytes, sizeof(bytes)));

    char buffer[8] = {};
    EXPECT_TRUE(ReadFileBytes(folder / "bytes", buffer, 4));
    EXPECT_EQ(memcmp(buffer, bytes, 4), 0);
    // Asking for fewer bytes than the file has is fine; asking for 5 of 4 is a failure.
    EXPECT_TRUE(ReadFileBytes(folder / "bytes", buffer, 2));
    EXPECT_FALSE(ReadFileBytes(folder / "bytes", buffer, 5));
    EXPECT_FALSE(ReadFileBytes(folder / "missing", buffer, 1));

    EXPECT_FALSE(ReadStringFromFile(text, folder / "missing"));
    // A missing file has length 0, the same as an empty one, so the length alone does not tell
    // them apart.
    EXPECT_EQ(GetFileLength(folder / "missing"), 0);

    folder.WriteFile("empty", 0);
    ASSERT_TRUE(ReadStringFromFile(text, folder / "empty"));
    EXPECT_TRUE(text.empty());

    // A folder is not a file, although stdio opens it for reading.
    folder.MakeFolder("folder");
    EXPECT_EQ(GetFileLength(folder / "folder"), 0);
    EXPECT_FALSE(ReadStringFromFile(text, folder / "folder"));
    EXPECT_FALSE(ReadFileBytes(folder / "folder", buffer, 1));

    // Returns null without logging, for a missing file as well as for a mode outside the known
    // ones. A handle that does come back belongs to the caller, who closes it with fclose.
    EXPECT_EQ(OpenFileHandle(folder / "missing", kFileReadPermission), nullptr);
    EXPECT_EQ(OpenFileHandle(folder / "bytes", 7), nullptr);
    FILE* handle = OpenFileHandle(folder / "bytes", kFileReadPermission);
    ASSERT_NE(handle, nullptr);
    fclose(handle);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FileTest, WritingToAFullDeviceFails)
{
    // A Linux device that accepts an open but fails each write with "no space left"; other systems
    // may not have it.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    // The bytes fit the stream's buffer; the failure shows only when they are flushed.
    EXPECT_FALSE(WriteBytesToFile("abc", 3, "/dev/full"));
}

TEST_F(FileTest, WriteBytesToFileLogsAFailedOpen)
{
    // Missing parent folders are not created, so the open fails, and this helper does log it.
    EXPECT_FALSE(WriteBytesToFile("abc", 3, folder / "no/such/folder/file"));
    EXPECT_TRUE(log.Contains("Failed to open file at path: "));
}

TEST_F(FileTest, RelativePathsStartAtTheBaseFolder)
{
    folder.WriteText("sub/name", "relative");
    SetBaseFolder(folder.Path().c_str());
    File file;
    ASSERT_TRUE(file.Open("sub/name", kFileReadPermission, 0));
    // The path is kept as given, without the base folder that was used to open it.
    EXPECT_EQ(file.GetPath(), "sub/name");
    file.Close();
    core::string text;
    ASSERT_TRUE(ReadStringFromFile(text, "sub/name"));
    EXPECT_EQ(text, "relative");
}
} // namespace
