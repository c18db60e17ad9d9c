/*
 * Checks how a URL and a version become a cache folder name, and how the size of a folder tree is
 * added up. The name tests reduce the URL to a short key and compare the result with a SHA-1
 * digest computed here over the expected key. The size tests build real files, folders and links
 * under a temporary folder and compare byte totals.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>

#include "Host/crypto/Digest.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/CacheEntryUtility.h"
#include "tests/core/files/TempFolder.h"

namespace
{
std::string SHA1Of(const std::string& text)
{
    return ComputeSHA1HexString(text.data(), text.size());
}

// Copies by pointer and length into a std::string, so names can be compared with the digest
// helper's result and kept in a set.
std::string EntryName(const char* url, int32_t version)
{
    const core::string name = GetCacheEntryFolderName(url, version);
    return std::string(name.c_str(), name.size());
}

bool IsLowerHex40(const std::string& name)
{
    if (name.size() != 40)
        return false;
    for (char c : name)
    {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

TEST(CacheEntryFolderNameTest, FoldersSchemeHostAndQueryDoNotEnterTheName)
{
    // Dropping "?t=1" and everything up to the last slash leaves "file.bundle"; the nonzero
    // version then makes the key "file.bundle@7".
    const std::string expected = EntryName("https://cdn.example.com/a/file.bundle?t=1", 7);
    EXPECT_EQ(expected, EntryName("http://other.example.org/b/file.bundle", 7));
    EXPECT_EQ(expected, EntryName("file.bundle?x=y?z", 7));
    EXPECT_EQ(expected, SHA1Of("file.bundle@7"));
    EXPECT_EQ(EntryName("http://h/a/file.bundle?t=1", 0), "9fa9c8bb809f7ab586ab8f7521e5e5031b402bc9");
}

struct KeyCase
{
    const char* url;
    int32_t version;
    const char* key;
};

TEST(CacheEntryFolderNameTest, NameIsTheSHA1OfTheEntryKey)
{
    // The last slash is looked for in the whole URL, query included, so "get?f=a/b.bundle" gives
    // "b.bundle" and not "get". Version 0 adds nothing, while any other, negative ones included,
    // is appended after "@". Case, spaces, escapes and fragments are kept as written.
    const KeyCase cases[] = {
        {"http://h/file.bundle", 0, "file.bundle"},
        {"http://h/file.bundle", 3, "file.bundle@3"},
        {"http://h/file.bundle", -1, "file.bundle@-1"},
        {"http://h/File.bundle", 0, "File.bundle"},
        {"http://h/dir/", 0, ""},
        {"http://h/dir/", 2, "@2"},
        {"", 0, ""},
        {"no-slash", 0, "no-slash"},
        {"http://h/get?f=a/b.bundle", 0, "b.bundle"},
        {"http://h/file.bundle#x", 0, "file.bundle#x"},
        {"http://h/my%20file.bundle", 0, "my%20file.bundle"},
        {"http://h/ file ", 0, " file "},
        {"http://h/f?", 0, "f"},
        {"http://h/f", 2147483647, "f@2147483647"},
        {"http://h/f", -2147483647 - 1, "f@-2147483648"},
    };
    // Collects the names to show that different keys do not collide: 15 cases with one shared key
    // leave 14 names.
    std::set<std::string> names;
    for (const KeyCase& c : cases)
    {
        const std::string name = EntryName(c.url, c.version);
        EXPECT_EQ(name, SHA1Of(c.key)) << c.url << " version " << c.version;
        EXPECT_TRUE(IsLowerHex40(name)) << name;
        names.insert(name);
    }
    EXPECT_EQ(EntryName("http://h/dir/", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // "dir/" and "" share the empty key; every other case names a folder of its own.
    EXPECT_EQ(names.size(), sizeof(cases) / sizeof(cases[0]) - 1);
}

class DirectorySizeTest : public ::testing::Test
{
protected:
    // The base folder is process-wide, and one test points it into its temporary folder. It is
    // cleared here while that folder still exists, since members are destroyed after TearDown.
    void TearDown() override { ClearBaseFolder(); }

    int64_t SizeOf(const std::string& name) const { return GetDirectorySizeRecursive(folder / name); }

    TempFolder folder;
};

TEST_F(DirectorySizeTest, SumsFilesInTheWholeTree)
{
    // Every file has a size of its own, so the total tells what was missed: 10 + 20 + 5 = 35, and
    // the empty folder adds nothing.
    folder.WriteFile("tree/ten", 10);
    folder.WriteFile("tree/twenty", 20);
    folder.WriteFile("tree/sub/five", 5);
    folder.MakeFolder("tree/sub/empty");
    EXPECT_EQ(SizeOf("tree"), 35);
    EXPECT_EQ(SizeOf("tree/sub"), 5);
    EXPECT_EQ(SizeOf("tree/sub/empty"), 0);
}

TEST_F(DirectorySizeTest, LeavesOutWhatListingsLeaveOut)
{
    // The skipped names apply to files and folders alike and ignore case, as "data.TMP" and "cvs"
    // show. A skipped folder hides all it contains. Each unwanted file has 100 bytes, so counting
    // even one would push the total far past 7.
    folder.WriteFile("tree/counted", 7);
    folder.WriteFile("tree/.DS_Store", 100);
    folder.WriteFile("tree/CVS", 100);
    folder.WriteFile("tree/backup~", 100);
    folder.WriteFile("tree/data.TMP", 100);
    folder.WriteFile("tree/.git/objects/pack", 100);
    folder.WriteFile("tree/cvs/inside", 100);
    EXPECT_EQ(SizeOf("tree"), 7);
}

TEST_F(DirectorySizeTest, AnythingButAFolderCountsNothing)
{
    // A path to a file gives 0, not the file's 10 bytes.
    folder.WriteFile("file", 10);
    EXPECT_EQ(SizeOf("file"), 0);
    EXPECT_EQ(SizeOf("missing"), 0);
    EXPECT_EQ(GetDirectorySizeRecursive(""), 0);
}

TEST_F(DirectorySizeTest, LinksToFilesCountTheirTarget)
{
    folder.WriteFile("outside", 12);
    folder.WriteFile("tree/own", 3);
    // The link adds the 12 bytes of its target to the 3 of the tree's own file; the dangling one
    // adds nothing and does not spoil the sum.
    folder.MakeLink(folder.Path() + "/outside", "tree/link");
    folder.MakeLink(folder.Path() + "/gone", "tree/dangling");
    EXPECT_EQ(SizeOf("tree"), 15);
}

TEST_F(DirectorySizeTest, LinksToFoldersAreNotEntered)
{
    // A link back to the tree's own root would otherwise be walked again and again.
    folder.WriteFile("tree/sub/file", 4);
    folder.MakeLink(folder.Path() + "/tree", "tree/sub/loop");
    folder.WriteFile("elsewhere/big", 1000);
    folder.MakeLink(folder.Path() + "/elsewhere", "tree/outside");
    EXPECT_EQ(SizeOf("tree"), 4);
    // The folder asked about may itself be a link.
    folder.MakeLink(folder.Path() + "/tree", "root-link");
    EXPECT_EQ(SizeOf("root-link"), 4);
}

TEST_F(DirectorySizeTest, TotalsPastTwoGigabytesStayExact)
{
    // Sparse files: their length is set without writing the bytes.
    const int64_t kLength = 1536LL * 1024 * 1024;
    folder.MakeFolder("tree");
    for (const char* name : {"a", "b"})
    {
        const core::string path = folder / (std::string("tree/") + name);
        const int descriptor = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(descriptor, 0);
        // Sets the length only, so the test needs hardly any disk space.
        ASSERT_EQ(ftruncate(descriptor, kLength), 0);
        close(descriptor);
    }
    folder.WriteFile("tree/c", 1);
    // One file of 1610612736 bytes still fits in a signed 32-bit integer, but two make 3221225472
    // and do not. The extra byte would be lost in a single-precision total.
    EXPECT_EQ(SizeOf("tree"), 2 * kLength + 1);
}

TEST_F(DirectorySizeTest, RelativePathsStartAtTheBaseFolder)
{
    folder.WriteFile("tree/sub/file", 9);
    SetBaseFolder(folder.Path().c_str());
    EXPECT_EQ(GetDirectorySizeRecursive("tree"), 9);
}
} // namespace
