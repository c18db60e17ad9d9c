// The shipped bundle with a file of its Data folder damaged, swapped with another or replaced by
// another: the Player says so once, naming the file, then holds the file as missing (no line is
// repeated, no frame reads it again), and a scene it cannot play ends the run with status 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR)
using test_support::ChildRun;

namespace
{
class DataFileCheckRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("data-file-check");
        ASSERT_EQ(0, system(("cp -r '" VELTO_GAME_APP_DIR "' '" + Bundle() + "'").c_str()));
        m_Player = Bundle() + "/Player";
        ASSERT_EQ(0, system(("cp -r '" + Data() + "' '" + Saved() + "'").c_str()));
    }

    std::string Bundle() const { return m_Folder + "/bundle"; }
    std::string Data() const { return Bundle() + "/Data"; }
    std::string Saved() const { return m_Folder + "/saved-data"; }
    std::string In(const std::string& file) const { return Data() + "/" + file; }

    void RestoreData() const
    {
        ASSERT_EQ(0, system(("rm -rf '" + Data() + "' && cp -r '" + Saved() + "' '" + Data() + "'").c_str()));
    }
};

// Each logged entry's text: the line after each "[error]" or "[warning]" tag.
std::vector<std::string> Entries(const std::string& output, const std::string& tag)
{
    std::vector<std::string> entries;
    const std::string marker = tag + "\n";
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1))
    {
        const size_t begin = at + marker.size();
        const size_t end = output.find('\n', begin);
        entries.push_back(output.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    }
    return entries;
}

void ZeroBytes(const std::string& path, off_t offset, size_t count)
{
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, file) << path;
    ASSERT_EQ(0, fseeko(file, offset, SEEK_SET));
    const std::vector<char> zeros(count, 0);
    ASSERT_EQ(count, fwrite(zeros.data(), 1, count, file));
    fclose(file);
}

// Overwrites the name the file was written as (the metadata's closing string, just before the
// metadata's end) with `name`, of the same length; an empty `name` zeroes it, which makes the file
// one of an older build.
void OverwriteWrittenName(const std::string& path, const std::string& name)
{
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, file) << path;
    uint8_t header[4] = {};
    ASSERT_EQ(4u, fread(header, 1, 4, file));
    const long metadataEnd = 20 + long((uint32_t(header[0]) << 24) | (uint32_t(header[1]) << 16) |
                                       (uint32_t(header[2]) << 8) | uint32_t(header[3]));
    std::vector<char> metadata(size_t(metadataEnd - 20));
    ASSERT_EQ(0, fseek(file, 20, SEEK_SET));
    ASSERT_EQ(metadata.size(), fread(metadata.data(), 1, metadata.size(), file));
    size_t begin = metadata.size() - 1;
    while (begin > 0 && metadata[begin - 1] != 0)
        --begin;
    ASSERT_GT(metadata.size() - 1, begin) << "no name in " << path;
    const std::vector<char> bytes = name.empty() ? std::vector<char>(metadata.size() - 1 - begin, 0)
                                                 : std::vector<char>(name.begin(), name.end());
    ASSERT_EQ(metadata.size() - 1 - begin, bytes.size()) << path;
    ASSERT_EQ(0, fseek(file, 20 + long(begin), SEEK_SET));
    ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), file));
    fclose(file);
}
// Rewrites, in the object whose name is `name`, the first bytes after the name that equal `from` with
// `to` (of the same length): a field of that object, found by its value.
void RewriteAfterName(const std::string& path, const std::string& name, const std::vector<int32_t>& from,
                      const std::vector<int32_t>& to)
{
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, file) << path;
    std::vector<char> bytes;
    char block[65536];
    for (size_t got; (got = fread(block, 1, sizeof(block), file)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    const auto pack = [](const std::vector<int32_t>& values)
    {
        std::string packed(values.size() * 4, '\0');
        std::memcpy(&packed[0], values.data(), packed.size());
        return packed;
    };
    const std::string all(bytes.begin(), bytes.end());
    std::string key = pack({int32_t(name.size())}) + name;
    const size_t at = all.find(key);
    ASSERT_NE(std::string::npos, at) << name << " in " << path;
    ASSERT_EQ(std::string::npos, all.find(key, at + 1)) << name << " twice in " << path;
    const size_t field = all.find(pack(from), at + key.size());
    ASSERT_NE(std::string::npos, field) << name << " in " << path;
    ASSERT_LT(field - at, 1024u) << name << " in " << path;
    const std::string written = pack(to);
    ASSERT_EQ(0, fseeko(file, off_t(field), SEEK_SET));
    ASSERT_EQ(written.size(), fwrite(written.data(), 1, written.size(), file));
    fclose(file);
}
} // namespace

TEST_F(DataFileCheckRun, EachDamagedSwappedOrReplacedFileIsNamedOnceAndHeldAsMissing)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        int status;
        // The errors of the run, each exactly once and nothing else.
        std::vector<std::string> errors;
    };
    const std::string resources = In("velto default resources");
    const std::string quitsOn = "' could not be read; the player quits.";
    const auto copy = [](const std::string& from, const std::string& to)
    { ASSERT_TRUE(test_support::CopyFile(from, to)) << from; };
    const Case cases[] = {
        // The sound folder: no error at all.
        {"intact", [] {}, 0, {}},
        {"built-in resources cut",
         [&] { ASSERT_EQ(0, truncate(resources.c_str(), 1000)); },
         0,
         {"Failed to read file '" + resources + "' because it is truncated."}},
        {"built-in resources' head zeroed",
         [&] { ZeroBytes(resources, 0, 20); },
         0,
         {"Failed to read file '" + resources + "' because it is corrupted."}},
        {"built-in resources missing",
         [&] { ASSERT_EQ(0, unlink(resources.c_str())); },
         0,
         {"The referenced file \"Library/velto default resources\" (" + resources +
          ") can not be opened; the objects it holds are missing"}},
        {"images missing",
         [&] { ASSERT_EQ(0, unlink(In("images.assets").c_str())); },
         0,
         {"The referenced file \"images.assets\" (" + In("images.assets") +
          ") can not be opened; the objects it holds are missing"}},
        {"images cut",
         [&] { ASSERT_EQ(0, truncate(In("images.assets").c_str(), 100000)); },
         0,
         {"Failed to read file '" + In("images.assets") + "' because it is truncated."}},
        {"images' head zeroed",
         [&] { ZeroBytes(In("images.assets"), 0, 64); },
         0,
         {"Failed to read file '" + In("images.assets") + "' because it is corrupted."}},
        {"images and sounds swapped",
         [&]
         {
             ASSERT_EQ(0, rename(In("images.assets").c_str(), In("swap").c_str()));
             ASSERT_EQ(0, rename(In("sounds.assets").c_str(), In("images.assets").c_str()));
             ASSERT_EQ(0, rename(In("swap").c_str(), In("sounds.assets").c_str()));
         },
         0,
         {"The file '" + In("images.assets") +
              "' is refused: it was written as 'sounds.assets', not as "
              "'images.assets'.",
          "The file '" + In("sounds.assets") +
              "' is refused: it was written as 'images.assets', not as "
              "'sounds.assets'."}},
        // A damaged name is shown as text: it starts no log entry of its own.
        {"images' written name damaged",
         [&] { OverwriteWrittenName(In("images.assets"), "im\n[error]\nX\x1b"); },
         0,
         {"The file '" + In("images.assets") +
          "' is refused: it was written as 'im\\x0a[error]\\x0aX\\x1b', not as 'images.assets'."}},
        {"level0 replaced by level1",
         [&] { copy(In("level1"), In("level0")); },
         1,
         {"The file '" + In("level0") + "' is refused: it was written as 'level1', not as 'level0'.",
          "The scene 'level0" + quitsOn}},
        {"level1 replaced by mainData",
         [&] { copy(In("mainData"), In("level1")); },
         1,
         {"The file '" + In("level1") + "' is refused: it was written as 'mainData', not as 'level1'.",
          "The scene 'level1" + quitsOn}},
        // Files of an older build carry no name: they play as before.
        {"every file of an older build (no names) plays as before",
         [&]
         {
             for (const char* file : {"images.assets", "sounds.assets", "level0", "level1", "mainData"})
                 OverwriteWrittenName(In(file), std::string());
         },
         0,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        const ChildRun run = RunPlayer({"--frames", "300"});
        EXPECT_EQ(c.status, run.status) << run.output.substr(0, 4000);
        std::vector<std::string> errors = Entries(run.output, "[error]");
        std::vector<std::string> expected = c.errors;
        std::sort(errors.begin(), errors.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, errors) << run.output.substr(0, 4000);
        // Nothing else floods the log either.
        EXPECT_LT(std::count(run.output.begin(), run.output.end(), '\n'), 200) << run.output.substr(0, 4000);
        RestoreData();
    }
}

// Zeros over the first texture of the images file (its object starts at 6176): the texture is refused
// once, naming the file and its zeroed format, beside the file's one report of an object read short, and the
// game plays on. Its empty texture is of its own kind: the materials and sprites it was assigned to say
// nothing (it was a texture of no kind, and each assignment of it logged an error naming no file).
TEST_F(DataFileCheckRun, ATextureWithZeroedBytesIsRefusedOnceNamingTheFile)
{
    ZeroBytes(In("images.assets"), 6176, 4096);
    const ChildRun run = RunPlayer({"--frames", "300"});
    EXPECT_EQ(0, run.status) << run.output.substr(0, 4000);
    const std::vector<std::string> expected = {
        "Mismatched serialization in the builtin class 'Texture2D'. (Read 60 bytes but expected 98372 bytes) "
        "In the file '" +
            In("images.assets") + "', object 1000; later ones in this file are not reported.",
        "Texture '' in the file '" + In("images.assets") +
            "' has an unknown texture format (0); the data is dropped"};
    std::vector<std::string> errors = Entries(run.output, "[error]");
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(expected, errors) << run.output.substr(0, 4000);
    EXPECT_EQ(std::string::npos, run.output.find("Error assigning")) << run.output.substr(0, 4000);
}

// The menu's atlas (256 x 96, RGBA32) given another size: one whose pixels would still fill its data but
// wider than the 10000 a side the Player reads is refused for its size, as is one a pixel past that;
// at 10000 its data no longer matches. Each says so once, naming the file, and the game plays on.
TEST_F(DataFileCheckRun, AnAtlasOfAnotherSizeIsRefusedForThatSizeOnce)
{
    const std::string file = In("images.assets");
    const std::string mismatch = "has image data that does not match its size and format";
    const struct
    {
        int32_t width, height;
        std::string reason;
    } cases[] = {{24576, 1, "is 24576 x 1, more than the 10000 pixels a side this player reads"},
                 {10001, 1, "is 10001 x 1, more than the 10000 pixels a side this player reads"},
                 {1, 10001, "is 1 x 10001, more than the 10000 pixels a side this player reads"},
                 {10000, 1, mismatch}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        RewriteAfterName(file, "UIAtlas", {256, 96}, {c.width, c.height});
        const ChildRun run = RunPlayer({"--frames", "60"});
        EXPECT_EQ(0, run.status) << run.output.substr(0, 4000);
        const std::vector<std::string> expected = {"Texture 'UIAtlas' in the file '" + file + "' " +
                                                   c.reason + "; the data is dropped"};
        EXPECT_EQ(expected, Entries(run.output, "[error]")) << run.output.substr(0, 4000);
        RestoreData();
    }
}

// A sprite whose texture reference names no object, and a sprite renderer whose sprite reference names
// none: each draws nothing and says so once, naming its file and what it refers to.
TEST_F(DataFileCheckRun, ReferencesToNoObjectAreNamedOnceWithTheirFiles)
{
    RewriteAfterName(In("images.assets"), "UIAtlas/Button", {0, 1000}, {0, 999});
    // The menu's missions panel: a renderer of the menu scene, its sprite in the images file (file 2).
    RewriteAfterName(In("level0"), "Missions Panel", {2, 1017}, {2, 998});
    const ChildRun run = RunPlayer({"--frames", "120"});
    EXPECT_EQ(0, run.status) << run.output.substr(0, 4000);
    std::vector<std::string> errors = Entries(run.output, "[error]");
    std::sort(errors.begin(), errors.end());
    const std::vector<std::string> expected = {
        "Sprite 'UIAtlas/Button' in the file '" + In("images.assets") +
            "' refers to a texture that is not there (object 999 of '" + In("images.assets") +
            "'); the sprite will draw nothing.",
        // A scene's objects are no longer file objects once woken: the sprite's file is named.
        "The SpriteRenderer of 'Missions Panel' refers to a sprite that is not there (object 998 of '" +
            In("images.assets") + "'); it will draw nothing."};
    EXPECT_EQ(expected, errors) << run.output.substr(0, 4000);
}

// The same damage on the title screen: the sprites of the refused atlas (the panels and buttons)
// draw nothing, where each drew a white shape; what is white after the damage was white before it
// (the labels), and the sprites' places show what lies behind them.
TEST_F(DataFileCheckRun, SpritesOfARefusedTextureDrawNothing)
{
    const auto screenshot = [&](const std::string& name, std::vector<uint8_t>& pixels)
    {
        const std::string path = m_Folder + "/" + name + ".png";
        const ChildRun run =
            RunPlayer({"--frames", "120", "--fixed-dt", "0.02", "--no-screen-pixels", "--screenshot", path});
        ASSERT_EQ(0, run.status) << run.output.substr(0, 4000);
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(test_support::ReadPng(path, width, height, pixels)) << path;
    };
    std::vector<uint8_t> intact, damaged;
    screenshot("intact", intact);
    ZeroBytes(In("images.assets"), 6176, 4096);
    screenshot("damaged", damaged);
    ASSERT_EQ(intact.size(), damaged.size());
    const auto white = [](const std::vector<uint8_t>& pixels, size_t at)
    { return pixels[at] >= 250 && pixels[at + 1] >= 250 && pixels[at + 2] >= 250; };
    size_t newlyWhite = 0, changed = 0;
    for (size_t at = 0; at + 3 < damaged.size(); at += 4)
    {
        newlyWhite += white(damaged, at) && !white(intact, at);
        changed += std::memcmp(&damaged[at], &intact[at], 3) != 0;
    }
    // A few pixels of the labels' edges turn white over what now lies behind them; the white
    // shapes of the sprites were a fifth of the screen.
    const size_t pixelCount = damaged.size() / 4;
    EXPECT_LT(newlyWhite, pixelCount / 1000) << "of " << pixelCount;
    // The atlas's sprites cover a good part of the screen.
    EXPECT_GT(changed, pixelCount / 10) << "of " << pixelCount;
}

TEST_F(DataFileCheckRun, ALevelWithZeroedBytesIsNamedOnceAndNotPlayed)
{
    // Zeros over object data (past each file's metadata): engine objects read short.
    struct Case
    {
        const char* file;
        off_t offset;
    };
    const Case cases[] = {{"level0", 16384}, {"level0", 35781}, {"level0", 54026},
                          {"level1", 40271}, {"level1", 40960}, {"level1", 102400}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.offset));
        ZeroBytes(In(c.file), c.offset, 4096);
        const ChildRun run = RunPlayer({"--frames", "300"});
        EXPECT_EQ(1, run.status) << run.output.substr(0, 4000);
        const std::vector<std::string> errors = Entries(run.output, "[error]");
        int mismatches = 0;
        int quits = 0;
        for (const std::string& error : errors)
        {
            if (error.find("Mismatched serialization in the builtin class '") == 0 &&
                error.find(" In the file '" + In(c.file) + "', object ") != std::string::npos &&
                error.find("; later ones in this file are not reported.") != std::string::npos)
                ++mismatches;
            else if (error == "The scene '" + std::string(c.file) + "' could not be read; the player quits.")
                ++quits;
        }
        EXPECT_EQ(1, mismatches) << run.output.substr(0, 6000);
        EXPECT_EQ(1, quits) << run.output.substr(0, 6000);
        // At most the first script behaviour of another layout besides; nothing of the scene is woken.
        EXPECT_LE(errors.size(), 3u) << run.output.substr(0, 6000);
        for (const std::string& error : errors)
            EXPECT_EQ(std::string::npos, error.find("could not be found on game object")) << error;
        // The rest of the scene is not read: its objects add no faults of their own.
        EXPECT_LT(std::count(run.output.begin(), run.output.end(), '\n'), 200) << run.output.substr(0, 6000);
        RestoreData();
    }
}
#endif
