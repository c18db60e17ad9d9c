// The atomic file writer every engine writer uses: whole replacements, temporary files that a
// sweep removes only once their writer is gone, the signal handlers' variant, and the sandbox's
// start-up sweep.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Host/app/AtomicFile.h"
#include "Host/app/Sandbox.h"
#include "tests/support/ChildStart.h"
#include "tests/support/TempRoot.h"

namespace
{
// Tries the atomic file writer in a fresh folder made for each test and judges it by what that
// folder then holds: the sorted entry names, the files' bytes and their mode. What a killed writer
// leaves comes from a forked child that keeps its temporary file open until a signal ends it, so
// one sweep can meet a dead writer and a running one. The sandbox test points the process at a
// home inside the folder and sets an earlier home again at its end.
class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, so pattern holds the real path by the time it is
        // copied to m_Folder.
        test_support::TempName pattern("velto-atomic-XXXXXX");
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override { system(("rm -rf '" + m_Folder + "'").c_str()); }

    // A folder that cannot be opened gives the same empty list as an empty one. The names are
    // sorted because readdir promises no order and the tests compare whole lists.
    std::vector<std::string> Entries(const std::string& folder) const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str()))
        {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // A missing file reads as an empty string, so a match with expected text also shows that the
    // file exists.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A child that opens a writer for path, writes part of the file and waits (alive) until
    // killed; its temporary file is then what a killed writer leaves.
    pid_t StartWriterThatHangs(const std::string& path)
    {
        // The pipe tells the parent when the temporary file exists: the child sends one byte after
        // its flush, and the parent's read blocks until then.
        int ready[2];
        EXPECT_EQ(0, pipe(ready));
        std::string why;
        const pid_t child = test_support::ForkAlone(&why);
        EXPECT_GE(child, 0) << why;
        if (child == 0)
        {
            close(ready[0]);
            AtomicFileWriter writer;
            // Leaving here closes the child's write end without a byte, so the parent's read
            // returns 0 and the test fails instead of waiting for ever.
            if (!writer.Open(path, nullptr))
                _exit(1);
            fputs("half", writer.File());
            // SIGKILL discards what stdio still buffers, so the half file has to reach the kernel
            // now.
            fflush(writer.File());
            ssize_t ignored = write(ready[1], "r", 1);
            (void)ignored;
            // pause returns after a handled signal. The loop keeps the child from running on into
            // the test's code and from destroying the writer, which would end it in an orderly
            // way.
            for (;;)
                pause();
        }
        // While the parent held its own copy of the write end, the read below could never see end
        // of file from a child that failed.
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(1, read(ready[0], &byte, 1));
        close(ready[0]);
        // The caller has to kill the child and wait for it.
        return child;
    }

    std::string m_Folder;
};
} // namespace

TEST_F(AtomicFileTest, ReplacesWholeFilesAndLeavesNoTemporaryFile)
{
    const std::string path = m_Folder + "/state.plist";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "first", 5, &error)) << error;
    ASSERT_TRUE(WriteFileAtomically(path, "second", 6, &error)) << error;
    EXPECT_EQ("second", Read(path));
    EXPECT_EQ(std::vector<std::string>{"state.plist"}, Entries(m_Folder));
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // A rename carries the temporary file's mode over to the final name, so this pins the mode the
    // writer gives it. The mask drops the file type bits.
    EXPECT_EQ(0644u, info.st_mode & 0777u);

    // An abandoned write leaves the old file and nothing beside it.
    {
        // The inner scope is the test: the writer is destroyed with its file written to but not
        // committed.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path, &error)) << error;
        // Cutting off the folder and its slash leaves the bare file name, which is what the name
        // test takes.
        EXPECT_TRUE(IsAtomicWriteTemporaryName(writer.GetTemporaryPath().substr(m_Folder.size() + 1)));
        fputs("never", writer.File());
    }
    EXPECT_EQ("second", Read(path));
    EXPECT_EQ(std::vector<std::string>{"state.plist"}, Entries(m_Folder));

    // Failures name the file asked for.
    EXPECT_FALSE(WriteFileAtomically(m_Folder + "/missing/state.plist", "x", 1, &error));
    // Position 0 means the message begins with the path asked for, not the temporary one.
    EXPECT_EQ(0u, error.find(m_Folder + "/missing/state.plist: ")) << error;
    ASSERT_EQ(0, mkdir((m_Folder + "/folder").c_str(), 0755));
    // A file cannot be renamed over a folder, so this write fails at the replacing step, unlike
    // the missing folder above. The listing at the end shows that its temporary file went too.
    ASSERT_EQ(0, mkdir((m_Folder + "/folder/inside").c_str(), 0755));
    EXPECT_FALSE(WriteFileAtomically(m_Folder + "/folder", "x", 1, &error));
    EXPECT_EQ(0u, error.find(m_Folder + "/folder: cannot replace")) << error;
    EXPECT_EQ((std::vector<std::string>{"folder", "state.plist"}), Entries(m_Folder));
}

TEST_F(AtomicFileTest, TheSweepRemovesWhatKilledWritersLeftAndSparesRunningOnes)
{
    const pid_t killed = StartWriterThatHangs(m_Folder + "/a.cache");
    const pid_t running = StartWriterThatHangs(m_Folder + "/b.cache");
    ASSERT_EQ(0, kill(killed, SIGKILL));
    // kill only sends the signal. Waiting makes sure the writer is gone before the sweep looks for
    // it.
    ASSERT_EQ(killed, waitpid(killed, nullptr, 0));
    // Names that only look alike are someone else's.
    for (const char* name :
         {"c.cache.tmp", "c.cache.atomic-abc.tmp", "d.atomic-abcdef", "e.atomic-abcdef.tmpx"})
        std::ofstream(m_Folder + "/" + name) << "keep";
    // Two temporary files and the four lookalikes. Neither a.cache nor b.cache exists, as no
    // writer got to its rename.
    ASSERT_EQ(6u, Entries(m_Folder).size());

    EXPECT_EQ(1, SweepAtomicWriteLeftovers(m_Folder));
    std::vector<std::string> left = Entries(m_Folder);
    ASSERT_EQ(5u, left.size());
    // The running writer's file sorts first, before the names starting with c, d and e.
    EXPECT_EQ(0u, left[0].find("b.cache.atomic-")) << left[0];

    ASSERT_EQ(0, kill(running, SIGKILL));
    ASSERT_EQ(running, waitpid(running, nullptr, 0));
    // By file name: only that file's leftovers go.
    EXPECT_EQ(0, SweepAtomicWriteLeftovers(m_Folder, "a.cache"));
    // The same file the first sweep spared now counts as a leftover, because its writer has ended.
    EXPECT_EQ(1, SweepAtomicWriteLeftovers(m_Folder, "b.cache"));
    EXPECT_EQ((std::vector<std::string>{"c.cache.atomic-abc.tmp", "c.cache.tmp", "d.atomic-abcdef",
                                        "e.atomic-abcdef.tmpx"}),
              Entries(m_Folder));
}

TEST_F(AtomicFileTest, TheSignalHandlersVariantWritesBesideAndRenames)
{
    const std::string path = m_Folder + "/crash-1-2.crash";
    char temporary[512];
    const int fd = OpenAtomicTemporaryFromSignal(path.c_str(), temporary, sizeof(temporary));
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(IsAtomicWriteTemporaryName(std::string(temporary).substr(m_Folder.size() + 1))) << temporary;
    ASSERT_EQ(6, write(fd, "report", 6));
    // A second one at the same time gets its own name.
    char other[512];
    const int second = OpenAtomicTemporaryFromSignal(path.c_str(), other, sizeof(other));
    ASSERT_GE(second, 0);
    EXPECT_STRNE(temporary, other);
    // The second file is committed first and to a path it was not opened for: the final name comes
    // from this call's argument alone.
    EXPECT_TRUE(CommitAtomicTemporaryFromSignal(second, other, (m_Folder + "/other.crash").c_str()));
    EXPECT_TRUE(CommitAtomicTemporaryFromSignal(fd, temporary, path.c_str()));
    EXPECT_EQ("report", Read(path));
    EXPECT_EQ((std::vector<std::string>{"crash-1-2.crash", "other.crash"}), Entries(m_Folder));
    // Too small a buffer for the name: nothing is opened.
    char small[8];
    EXPECT_EQ(-1, OpenAtomicTemporaryFromSignal(path.c_str(), small, sizeof(small)));
}

TEST_F(AtomicFileTest, TheSandboxSweepsItsFoldersAtStartUp)
{
    // The sandbox home is shared by the whole process, so it is kept here and set again at the end
    // unless it was empty.
    const std::string previousHome = GetSandboxHome();
    const std::string home = m_Folder + "/home";
    ASSERT_TRUE(SetupSandbox(home));
    // The first set-up leaves this folder out, so the test makes it to cover a sweep there as
    // well.
    ASSERT_EQ(0, mkdir((home + "/Library/Caches/CrashReports").c_str(), 0755));
    // Plain files with no writer behind them, one for each folder the start-up sweep has to reach.
    const std::vector<std::string> debris = {
        "Library/GameCenter.plist.atomic-q1w2e3.tmp", "Documents/shot.png.atomic-q1w2e3.tmp",
        "Library/Caches/CrashReports/crash-1-2.crash.atomic-q1w2e3.tmp",
        "Library/Preferences/com.velto.player.plist.atomic-q1w2e3.tmp", "tmp/x.atomic-q1w2e3.tmp"};
    for (const std::string& name : debris)
        std::ofstream(home + "/" + name) << "half";
    // The game's own files stay, whatever their names.
    std::ofstream(home + "/Documents/save.tmp") << "mine";
    // The start-up under test: it runs on a home whose folders already exist and must still
    // succeed.
    ASSERT_TRUE(SetupSandbox(home));
    for (const std::string& name : debris)
        EXPECT_NE(0, access((home + "/" + name).c_str(), F_OK)) << name;
    EXPECT_EQ(std::vector<std::string>{"save.tmp"}, Entries(home + "/Documents"));
    if (!previousHome.empty())
        SetupSandbox(previousHome);
}
