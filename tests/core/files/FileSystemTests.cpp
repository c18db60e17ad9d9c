/*
 * Runs the path, listing, creation, removal, move, lock and backup-mark functions against real
 * files in a fresh temporary folder. Relative paths are resolved through a global base folder,
 * which the fixture clears after each test so that it cannot reach the next one. The setup goes
 * through TempFolder rather than the functions under test, and results are checked with it where
 * links matter, since it can see a link without following it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/core/files/FileSystem.h"
#include "tests/core/files/TempFolder.h"
#include "tests/core/log/LogCapture.h"

namespace
{
class FileSystemTest : public ::testing::Test
{
protected:
    void TearDown() override { ClearBaseFolder(); }

    TempFolder folder;
};

// A path, whether it counts as absolute, and what it becomes with the base folder "/base/".
struct AbsoluteCase
{
    const char* path;
    bool absolute;
    const char* resolved;
};

TEST_F(FileSystemTest, RelativePathsJoinTheBaseFolder)
{
    EXPECT_TRUE(GetBaseFolder().empty());
    // With no base folder set, a relative path comes back unchanged.
    EXPECT_EQ(MakeAbsolutePath("Data/level0"), "Data/level0");

    SetBaseFolder("/base/");
    // Joining is plain text: an empty path gives the base folder itself, and "./x" keeps its dot.
    // Absolute paths ignore the base.
    const AbsoluteCase cases[] = {
        {"/abs/file", true, "/abs/file"},
        {"rel/file", false, "/base/rel/file"},
        {"", false, "/base/"},
        {"/", true, "/"},
        {"./x", false, "/base/./x"},
    };
    for (const AbsoluteCase& c : cases)
    {
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
        EXPECT_EQ(MakeAbsolutePath(c.path), c.resolved) << c.path;
    }
    ClearBaseFolder();
    EXPECT_TRUE(GetBaseFolder().empty());
}

TEST_F(FileSystemTest, ExistenceTellsFilesFromFolders)
{
    folder.WriteFile("file", 1);
    folder.MakeFolder("dir");
    folder.MakeLink(folder.Path() + "/dir", "dir-link");
    folder.MakeLink(folder.Path() + "/file", "file-link");

    EXPECT_TRUE(FileExists(folder / "file"));
    EXPECT_FALSE(DirectoryExists(folder / "file"));
    EXPECT_TRUE(DirectoryExists(folder / "dir"));
    EXPECT_FALSE(FileExists(folder / "dir"));
    // Links are followed, so each one reports the kind of its target.
    EXPECT_TRUE(DirectoryExists(folder / "dir-link"));
    EXPECT_TRUE(FileExists(folder / "file-link"));
    EXPECT_FALSE(FileExists(folder / "missing"));
    EXPECT_FALSE(DirectoryExists(folder / "missing"));

    // This base has no slash at its end, unlike "/base/" above; the join has to supply one.
    SetBaseFolder(folder.Path().c_str());
    EXPECT_TRUE(FileExists("file"));
    EXPECT_TRUE(DirectoryExists("dir"));
}

TEST_F(FileSystemTest, ListingLeavesOutHiddenBackupAndTemporaryNames)
{
    // Left out are names with a leading dot, "cvs" in any letter case, a "~" at the end and the
    // ending ".tmp" in any letter case.
    const char* skipped[] = {".DS_Store", ".hidden",   "CVS",   "cvs",     "Cvs",
                             "backup~",   "Cache.TMP", "x.tmp", "data.TmP"};
    for (const char* name : skipped)
        folder.WriteFile(std::string("list/") + name, 1);
    // Near misses that must stay: "tmp" has no dot, "a.tm" is cut short, "cvs2" is longer than the
    // whole name, and "~start" and "tmp.x" have the mark at the wrong end.
    const char* kept[] = {"b.txt", "a", "Z", "tmp", "a.tm", "cvs2", "~start", "tmp.x"};
    for (const char* name : kept)
        folder.WriteFile(std::string("list/") + name, 1);
    folder.MakeFolder("list/sub");

    FolderContents contents;
    ASSERT_TRUE(ListFolderContents(folder / "list", contents));
    const std::string base = folder.Path() + "/list/";
    // Byte order: upper case before lower case, "~" last.
    const std::vector<std::string> expected = {"Z",   "a",   "a.tm",  "b.txt", "cvs2",
                                               "sub", "tmp", "tmp.x", "~start"};
    // Copied out in iteration order, so the comparison checks the sorting as well as the names.
    std::vector<std::string> listed;
    for (const core::string& path : contents)
        listed.push_back(path.c_str());
    std::vector<std::string> expectedPaths;
    for (const std::string& name : expected)
        expectedPaths.push_back(base + name);
    EXPECT_EQ(listed, expectedPaths);

    FolderContents none;
    // A missing folder and a plain file both fail and add nothing to the result.
    EXPECT_FALSE(ListFolderContents(folder / "missing", none));
    EXPECT_FALSE(ListFolderContents(folder / "list/a", none));
    EXPECT_TRUE(none.empty());
}

TEST_F(FileSystemTest, ListingKeepsThePathAsGiven)
{
    folder.WriteFile("list/entry", 1);
    SetBaseFolder(folder.Path().c_str());
    FolderContents contents;
    ASSERT_TRUE(ListFolderContents("list/", contents));
    ASSERT_EQ(contents.size(), 1u);
    // The base folder is used to find the entries but does not appear in their paths, and the
    // slash already given is not doubled.
    EXPECT_EQ(*contents.begin(), "list/entry");
}

TEST_F(FileSystemTest, CreateDirectory)
{
    folder.WriteFile("file", 1);
    folder.MakeFolder("existing");
    // An existing folder counts as success, but a file of that name does not.
    EXPECT_TRUE(CreateDirectory(folder / "existing"));
    EXPECT_FALSE(CreateDirectory(folder / "file"));
    EXPECT_TRUE(CreateDirectory(folder / "new"));
    EXPECT_TRUE(DirectoryExists(folder / "new"));
    // Makes one level only; a missing parent is a failure here, unlike in the recursive version.
    EXPECT_FALSE(CreateDirectory(folder / "missing/child"));
}

TEST_F(FileSystemTest, CreateDirectoryRecursiveMakesTheParents)
{
    folder.WriteFile("file", 1);
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));
    EXPECT_TRUE(DirectoryExists(folder / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));
    // A slash at the end does not add an empty last component.
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/x/"));
    EXPECT_TRUE(DirectoryExists(folder / "a/x"));
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "file"));
    // The path runs through a plain file, so no folder can be made below it.
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "file/below"));
    EXPECT_FALSE(DirectoryExists(folder / "file/below"));

    SetBaseFolder(folder.Path().c_str());
    EXPECT_TRUE(CreateDirectoryRecursive("rel/deeper"));
    EXPECT_TRUE(DirectoryExists(folder / "rel/deeper"));
}

TEST_F(FileSystemTest, RemovePathRemovesLinksNotTheirTargets)
{
    folder.WriteFile("target/keep", 3);
    folder.WriteFile("tree/a", 1);
    // Listing hides this name, but removal must still find it: a folder with anything left inside
    // cannot be removed.
    folder.WriteFile("tree/.hidden", 1);
    folder.WriteFile("tree/sub/b", 1);
    // Following this link while deleting the tree would destroy target/keep.
    folder.MakeLink(folder.Path() + "/target", "tree/folder-link");
    folder.MakeLink(folder.Path() + "/target/keep", "tree/sub/file-link");

    EXPECT_TRUE(RemovePath(folder / "tree"));
    EXPECT_FALSE(folder.Exists("tree"));
    EXPECT_TRUE(folder.Exists("target/keep"));

    folder.WriteFile("single", 1);
    EXPECT_TRUE(RemovePath(folder / "single"));
    EXPECT_FALSE(folder.Exists("single"));
    // The link's target does not exist. A check that follows links would take the link itself for
    // missing and leave it behind.
    folder.MakeLink(folder.Path() + "/nowhere", "dangling");
    EXPECT_TRUE(RemovePath(folder / "dangling"));
    EXPECT_FALSE(folder.Exists("dangling"));
    EXPECT_FALSE(RemovePath(folder / "missing"));
}

TEST_F(FileSystemTest, MoveFileOrDirectory)
{
    folder.WriteFile("from/file", 2);
    EXPECT_TRUE(MoveFileOrDirectory(folder / "from", folder / "to"));
    EXPECT_TRUE(FileExists(folder / "to/file"));
    EXPECT_FALSE(folder.Exists("from"));
    // The source is gone after the first move, so a second one has nothing to work on.
    EXPECT_FALSE(MoveFileOrDirectory(folder / "from", folder / "again"));
}

TEST_F(FileSystemTest, InUseWhileAnotherHandleHoldsTheLock)
{
    folder.WriteFile("tree/sub/locked", 1);
    folder.WriteFile("tree/free", 1);
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "tree"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "tree/free"));
    // A path that does not exist is not in use.
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "missing"));

    const core::string locked = folder / "tree/sub/locked";
    const int descriptor = open(locked.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // An flock lock belongs to the open file description, not to the process, so a second open in
    // this same process conflicts with it. LOCK_NB makes the call return at once instead of
    // waiting.
    ASSERT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(IsFileOrDirectoryInUse(locked));
    // One locked file anywhere below makes the whole folder in use, but not the files beside it.
    EXPECT_TRUE(IsFileOrDirectoryInUse(folder / "tree"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "tree/free"));
    // Closing the only descriptor drops the lock.
    close(descriptor);
    // The probe takes and releases the lock, so it leaves none behind.
    EXPECT_FALSE(IsFileOrDirectoryInUse(folder / "tree"));
}

TEST_F(FileSystemTest, AFileThatCannotBeOpenedIsInUse)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    folder.WriteFile("unreadable", 1);
    const core::string path = folder / "unreadable";
    // Takes away all permissions, the owner's included. The cleanup still works, because deleting
    // a file depends on the permissions of its folder.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    LogCapture log;
    // If the file cannot be opened, the lock cannot be probed, and the answer is the cautious one.
    EXPECT_TRUE(IsFileOrDirectoryInUse(path));
    EXPECT_TRUE(log.Contains("Failed to open file at path: "));
}
} // namespace

TEST_F(FileSystemTest, TheNoBackupMarkIsAOneByteAttributeThatCanBeRemoved)
{
    folder.WriteFile("saved.dat", 1);
    const std::string file = folder.Path() + "/saved.dat";
    const char* attribute = "user.com.apple.MobileBackup";
    // Returns 0 on success and -1 on failure, the reverse sense of the bool functions above.
    ASSERT_EQ(0, SetNoBackupAttribute(core::string(file.c_str())));
    unsigned char value[4] = {};
    // getxattr returns the size of the value. The buffer has room for 4 bytes, so a value longer
    // than one byte would show up as a different count.
    ASSERT_EQ(1, getxattr(file.c_str(), attribute, value, sizeof(value)));
    EXPECT_EQ(1, value[0]);
    EXPECT_EQ(0, RemoveNoBackupAttribute(core::string(file.c_str())));
    EXPECT_EQ(-1, getxattr(file.c_str(), attribute, value, sizeof(value)));
    // The system call's failure comes back: nothing to mark or unmark.
    EXPECT_EQ(-1, SetNoBackupAttribute(core::string((file + ".missing").c_str())));
    EXPECT_EQ(-1, RemoveNoBackupAttribute(core::string(file.c_str())));
}
