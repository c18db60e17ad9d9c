// A Font record whose face comes from a file of the build's file folder (the way the built-in
// font is built): the bytes arrive in m_FontData, and paths that leave the folder, name no file
// or fill a field that is no list of bytes are bad content with the record and field named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/text/TextTestSupport.h"
#include "tests/support/TempRoot.h"

namespace
{
class FontContentTest : public ::testing::Test
{
protected:
    // Lays out a temporary root with the file folder inside it and one file beside that folder, so
    // that a path can leave the folder and still reach a file that exists.
    void SetUp() override
    {
        EnsureTextClassesInitialized();
        test_support::TempName folder("velto_font_content_XXXXXX");
        // mkdtemp replaces the X characters in place, so the name is read from folder only after
        // this call.
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Root = folder;
        m_Files = m_Root + "/files";
        ASSERT_TRUE(CreateDirectoryRecursive((m_Files + "/Extra").c_str()));
        m_FontBytes = ReadFontFile(kDejaVuSans);
        ASSERT_FALSE(m_FontBytes.empty());
        ASSERT_TRUE(
            WriteBytesToFile(m_FontBytes.data(), m_FontBytes.size(), (m_Files + "/Extra/Sans.ttf").c_str()));
        const std::string secret = "outside the folder";
        ASSERT_TRUE(WriteBytesToFile(secret.data(), secret.size(), (m_Root + "/secret.ttf").c_str()));
        // The link's own path lies inside the folder but its target does not, which only resolving
        // the link can show.
        ASSERT_EQ(0, symlink((m_Root + "/secret.ttf").c_str(), (m_Files + "/link.ttf").c_str()));
    }

    void TearDown() override { RemovePath(m_Root.c_str()); }

    // Builds one Font record with the given m_FontData value; the font is left in `font`.
    bool BuildFont(const std::string& value, const std::string& fileFolder, std::string& errors,
                   std::vector<uint8_t>* fontData = nullptr)
    {
        ContentBuilder builder;
        builder.SetFileFolder(fileFolder);
        builder.AddText("fonts", "Font 1 {\n    m_ConvertCase = -2\n    m_FontData = " + value + "\n}\n",
                        "fonts.records");
        const bool built = builder.Build();
        // Messages are appended, one per line, so a caller that reuses the string keeps the
        // earlier ones.
        for (const std::string& error : builder.GetErrors())
            errors += error + "\n";
        Font* font = built ? DynamicObjectCast<Font>(builder.FindObject("fonts", 1)) : nullptr;
        // The bytes are copied out here because the builder is local to this call.
        if (font != nullptr && fontData != nullptr)
            *fontData = font->GetFontData();
        return built && font != nullptr;
    }

    std::string m_Root;
    std::string m_Files;
    std::vector<uint8_t> m_FontBytes;
};

TEST_F(FontContentTest, AFileValueFillsTheFontDataWithTheFileBytes)
{
    std::string errors;
    std::vector<uint8_t> data;
    ASSERT_TRUE(BuildFont("file \"Extra/Sans.ttf\"", m_Files, errors, &data)) << errors;
    EXPECT_EQ(m_FontBytes, data);
    // A "." component and a trailing slash on the folder still stay inside it.
    data.clear();
    ASSERT_TRUE(BuildFont("file \"./Extra/Sans.ttf\"", m_Files + "/", errors, &data)) << errors;
    EXPECT_EQ(m_FontBytes, data);
}

TEST_F(FontContentTest, FilesOutsideTheFolderOrMissingAreBadContent)
{
    // Each path fails for its own reason. "Extra/../../secret.ttf" goes down one folder and up
    // two, ending beside the file folder. "Extra" exists but is a folder, so it counts as no file.
    // An empty path is refused as not relative, and the last row names a good file but gives the
    // build no folder.
    const struct
    {
        const char* value;
        bool withFolder;
        const char* message;
    } cases[] = {
        {"file \"../secret.ttf\"", true, "leaves the file folder"},
        {"file \"Extra/../../secret.ttf\"", true, "leaves the file folder"},
        {"file \"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"", true, "is not a relative path"},
        {"file \"link.ttf\"", true, "leaves the file folder"},
        {"file \"Extra/None.ttf\"", true, "does not exist"},
        {"file \"Extra\"", true, "does not exist"},
        {"file \"\"", true, "is not a relative path"},
        {"file \"Extra/Sans.ttf\"", false, "the build was given no file folder"},
    };
    for (const auto& c : cases)
    {
        std::string errors;
        // An empty string stands for a build that was given no file folder.
        EXPECT_FALSE(BuildFont(c.value, c.withFolder ? m_Files : std::string(), errors)) << c.value;
        // The message must name the text, line, record and field, so that the bad value can be
        // found from the error alone.
        EXPECT_NE(std::string::npos, errors.find("fonts.records:3: record Font 1: field m_FontData: "))
            << c.value << ": " << errors;
        EXPECT_NE(std::string::npos, errors.find(c.message)) << c.value << ": " << errors;
    }
}

TEST_F(FontContentTest, OnlyAListOfBytesTakesAFileAndTheValueNeedsAPath)
{
    ContentBuilder builder;
    builder.SetFileFolder(m_Files);
    // m_FontNames is a list of names, so the file form is refused for the field even though the
    // path itself is good.
    builder.AddText("fonts", "Font 1 { m_FontNames = file \"Extra/Sans.ttf\" }\n", "fonts.records");
    EXPECT_FALSE(builder.Build());
    ASSERT_EQ(1u, builder.GetErrors().size());
    EXPECT_NE(std::string::npos, builder.GetErrors()[0].find("only a list of bytes can be read from a file"));

    // No file folder is set here: the missing quotes are reported as the first error, before a
    // folder could matter.
    ContentBuilder unquoted;
    unquoted.AddText("fonts", "Font 1 { m_FontData = file Sans }\n", "fonts.records");
    EXPECT_FALSE(unquoted.Build());
    ASSERT_FALSE(unquoted.GetErrors().empty());
    EXPECT_NE(std::string::npos,
              unquoted.GetErrors()[0].find("'file' is followed by the file's path in quotes"));
}
} // namespace
