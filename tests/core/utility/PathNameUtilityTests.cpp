/*
 * Checks the path helpers on plain strings, mostly through tables of inputs and expected results
 * whose rows label their own failures. The slash is the separator throughout, and the cases
 * concentrate on the edges: empty strings, leading, trailing and doubled slashes, and dots in
 * folder names.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/core/utility/PathNameUtility.h"

namespace
{
struct JoinCase
{
    const char* left;
    const char* right;
    const char* joined;
};

TEST(PathNameUtilityTest, JoinPathPutsOneSlashAtTheSeam)
{
    // Each side gives up at most one slash at the seam before one is put in, so "a//" and "/b"
    // make "a//b". An empty side adds no slash, which keeps "" and "/b" as "/b".
    const JoinCase cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"},    {"a", "/b", "a/b"},    {"a/", "/b", "a/b"},
        {"", "b", "b"},    {"", "/b", "/b"},      {"a", "", "a"},        {"a/", "", "a/"},
        {"", "", ""},      {"a//", "/b", "a//b"}, {"a/", "//b", "a//b"}, {"/", "/", "/"},
    };
    for (const JoinCase& c : cases)
    {
        EXPECT_EQ(JoinPath(c.left, c.right), c.joined) << c.left << " + " << c.right;
        // Starts filled, so a join that appended to the output instead of replacing it would fail.
        core::string output("stale");
        JoinPathTo(c.left, c.right, output);
        EXPECT_EQ(output, c.joined) << c.left << " + " << c.right;
    }
}

TEST(PathNameUtilityTest, JoinPathToMayWriteOverAnInput)
{
    core::string path("folder");
    // The output is also the left input here and the right one below, so clearing it before
    // reading the inputs would lose "folder" or "/name".
    JoinPathTo(path, "file", path);
    EXPECT_EQ(path, "folder/file");
    core::string name("/name");
    JoinPathTo("base/", name, name);
    EXPECT_EQ(name, "base/name");
}

struct ExtensionCase
{
    const char* path;
    const char* extension;
    const char* withoutExtension;
};

TEST(PathNameUtilityTest, ExtensionsBelongToTheLastComponent)
{
    // A dot before the last slash does not count, so "dir.d/file" has no extension. A leading dot
    // does: ".hidden" is all extension. "file." has an empty extension yet still loses its dot.
    const ExtensionCase cases[] = {
        {"file.txt", "txt", "file"},
        {"dir/file.txt", "txt", "dir/file"},
        {"file.tar.gz", "gz", "file.tar"},
        {"dir.d/file", "", "dir.d/file"},
        {"file", "", "file"},
        {"file.", "", "file"},
        {".hidden", "hidden", ""},
        {"dir/", "", "dir/"},
        {"", "", ""},
    };
    for (const ExtensionCase& c : cases)
    {
        EXPECT_EQ(GetPathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(RemovePathExtension(c.path), c.withoutExtension) << c.path;
    }
    EXPECT_EQ(AddPathExtension("dir/file", "txt"), "dir/file.txt");
    // An empty extension adds no dot.
    EXPECT_EQ(AddPathExtension("dir/file", ""), "dir/file");
}

struct ComponentCase
{
    const char* path;
    const char* parent;
    const char* last;
};

TEST(PathNameUtilityTest, ParentAndLastComponentSplitAtTheLastSlash)
{
    // The slash at the split goes to neither half: "/file" has an empty parent, and "a//b" keeps
    // only its first slash, in "a/".
    const ComponentCase cases[] = {
        {"a/b/c", "a/b", "c"}, {"file", "", "file"}, {"/file", "", "file"},
        {"dir/", "dir", ""},   {"", "", ""},         {"a//b", "a/", "b"},
    };
    for (const ComponentCase& c : cases)
    {
        EXPECT_EQ(GetParentPath(c.path), c.parent) << c.path;
        EXPECT_EQ(GetLastPathComponent(c.path), c.last) << c.path;
    }

    const char text[] = "abc/def/ghi";
    // Compares pointers, not text: the result points into the given buffer, just past the slash at
    // index 7.
    EXPECT_EQ(FindLastPathComponent(text, strlen(text)), text + 8);
    // Only the given range is searched.
    EXPECT_EQ(FindLastPathComponent(text, 3), text);
    EXPECT_EQ(FindLastPathComponent(text, 0), text);
}

TEST(PathNameUtilityTest, SplitStringSkipsEmptyParts)
{
    const char text[] = "//a//b/";
    std::vector<core::string> parts = SplitString(text, strlen(text), '/');
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "b");

    EXPECT_TRUE(SplitString("///", 3, '/').empty());
    EXPECT_TRUE(SplitString("", 0, '/').empty());
    parts = SplitString("x,yy,z", 6, ',');
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], "yy");
    // The length bounds the text, not a terminator.
    parts = SplitString("ab/cd", 4, '/');
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], "c");
}

struct PrefixCase
{
    const char* path;
    const char* prefix;
    bool matches;
};

TEST(PathNameUtilityTest, PathPrefixMatchesOnlyAtComponentBoundaries)
{
    // A match must end at a component's end: the path stops there, a slash follows, or the prefix
    // brings its own slash. Case is ignored for ASCII letters only; other bytes must be equal, so
    // A4 against 84 in the last row fails.
    const PrefixCase cases[] = {
        {"/Data/Raw", "/data", true},
        {"/data", "/data", true},
        {"/DATA", "/data", true},
        {"/database", "/data", false},
        {"/data", "/data/", false},
        {"/data/x", "/data/", true},
        {"/dataX", "/data/", false},
        {"anything", "", true},
        {"", "", true},
        {"/data/", "/data", true},
        {"/dat", "/data", false},
        {"/d\xC3\xA4ta", "/D\xC3\xA4TA", true},
        {"/d\xC3\xA4ta", "/d\xC3\x84ta", false},
    };
    for (const PrefixCase& c : cases)
        EXPECT_EQ(IsPathPrefixNoCase(c.path, c.prefix), c.matches) << c.path << " / " << c.prefix;
}
} // namespace
