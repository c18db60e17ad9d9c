// The system font catalogue, the listing of the system font folders, the installed-face index
// and the name, style and fallback search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "Runtime/core/files/FileSystem.h"
#include "tests/text/TextTestSupport.h"
#include "tests/support/TempRoot.h"

namespace
{
// A function-local static, because the observer is a plain function that captures nothing and
// needs a place to write. The list outlives a test, so a test clears it before each search it
// wants to inspect.
std::vector<FontFaceKey>& AskedKeys()
{
    static std::vector<FontFaceKey> s_Keys;
    return s_Keys;
}
void RecordKey(const FontFaceKey& key)
{
    AskedKeys().push_back(key);
}

class OSFontTest : public ::testing::Test
{
protected:
    // Points the font lookup at an empty temporary folder, so a test sees only the files it
    // creates. The current root and flags are saved before they are overwritten, and the lookup is
    // reset last, once the new root is in place.
    void SetUp() override
    {
        EnsureTextClassesInitialized();
        test_support::TempName pattern("velto-fonts-XXXXXX");
        // mkdtemp replaces the X characters in the buffer itself, so the pattern holds the real
        // folder name only after this call.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Root = pattern;
        m_SavedRoot = GetSystemFontRoot();
        m_SavedFlags = GetOSVersionFlags();
        SetSystemFontRoot(m_Root.c_str());
        ResetLookup(kOSVersion82 | kOSVersion81);
    }
    void TearDown() override
    {
        // Cleared for every test, so one that stops early at a failed assertion leaves no observer
        // behind.
        SetFontLookupObserver(nullptr);
        RemovePath(m_Root.c_str());
        SetSystemFontRoot(m_SavedRoot);
        ResetLookup(m_SavedFlags);
    }
    // Drops whatever was derived from the previous root and flags. The new flags go in before the
    // containers are created again; the index is only destroyed here, not rebuilt.
    static void ResetLookup(uint32_t flags)
    {
        SetOSVersionFlags(flags);
        DestroyOSFontIndex();
        DestroyOSFontContainers();
        CreateOSFontContainers();
    }
    // Without bytes the file is empty, which is enough where only its name matters. Missing
    // folders are created first, since opening the stream would not create them.
    void Touch(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes = {})
    {
        const std::string dir = m_Root + "/System/Library/Fonts/" + folder;
        CreateDirectoryRecursive(dir.c_str());
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string m_Root;
    core::string m_SavedRoot;
    uint32_t m_SavedFlags = 0;
};

TEST(SystemFontCatalogueTest, ReleaseLinesChooseTheirBlock)
{
    const struct
    {
        const char* version;
        int sthLightFaces; // 0: no block
        // Expected family of face 0. Null skips that check, so for 5.1 only the count of 5 is
        // compared.
        const char* heitiFace;
    } cases[] = {{"4.1", 0, nullptr},        {"4.3.2", 4, "Heiti TC"}, {"5.1", 5, nullptr},
                 {"7.1", 10, ".HeitiUI TC"}, {"8.1.3", 5, nullptr},    {"9.0", 5, "Heiti TC"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        SetOSVersionFlags(OSVersionFlagsForVersion(c.version));
        // A fresh catalogue for each release, because a fill leaves one that already has entries
        // as it is.
        SystemFontCatalogue catalogue;
        FillSystemFontCatalogue(catalogue);
        if (c.sthLightFaces == 0)
        {
            EXPECT_TRUE(catalogue.empty());
            continue;
        }
        // Asserted before the subscript below, which would otherwise insert an empty entry for a
        // missing name.
        ASSERT_EQ(1u, catalogue.count("STHeiti-Light"));
        EXPECT_EQ(size_t(c.sthLightFaces), catalogue["STHeiti-Light"].size());
        if (c.heitiFace != nullptr)
        {
            EXPECT_STREQ(c.heitiFace, catalogue["STHeiti-Light"][0].familyName);
        }
    }
    // 4.3.x has no block of its own; 8.1.3 loads 8.1, which has no SanFrancisco files.
    SetOSVersionFlags(OSVersionFlagsForVersion("8.1.3"));
    SystemFontCatalogue line81;
    FillSystemFontCatalogue(line81);
    EXPECT_EQ(121u, line81.size());
    EXPECT_EQ(0u, line81.count("SanFranciscoText-Regular"));
    SetOSVersionFlags(OSVersionFlagsForVersion("7.0"));
    SystemFontCatalogue line70;
    FillSystemFontCatalogue(line70);
    EXPECT_STREQ("Heiti TC", line70["STHeiti-Light"][5].familyName);
    SetOSVersionFlags(OSVersionFlagsForVersion("9.0"));
    SystemFontCatalogue line82;
    FillSystemFontCatalogue(line82);
    EXPECT_EQ(165u, line82.size());
    EXPECT_STREQ("Heiti TC", line82["STHeiti-Light"][0].familyName);
    EXPECT_STREQ(".Al Nile PUA", line82["AlNile"][2].familyName);
    EXPECT_EQ(0, line82["Kailasa"][0].styleFlags);
    EXPECT_EQ(2, line82["PhoneKeyCaps"][0].styleFlags);
    EXPECT_EQ(0u, line82.count("arial"));
    // A second fill changes nothing.
    const size_t faces = line82["AlNile"].size();
    // Faces are keyed by number, so this removes face 3 itself. If the next fill restored it, the
    // size would be back at the full count instead of one less.
    line82["AlNile"].erase(3);
    FillSystemFontCatalogue(line82);
    EXPECT_EQ(faces - 1, line82["AlNile"].size());
}

TEST_F(OSFontTest, ListingKeepsFontExtensionsInAnyCaseAndNothingHidden)
{
    Touch("Core", "X.TTF");
    Touch("Core", "X.ttf.bak");
    Touch("Core", "noextension");
    Touch("Core", ".x.ttf");
    Touch("Cache", "b.otf");
    std::vector<core::string> files;
    ListSystemFontFiles(files);
    ASSERT_EQ(2u, files.size());
    // Cache is expected ahead of Core although its file was created last, so the order is not that
    // of creation.
    EXPECT_EQ(core::string(m_Root.c_str()) + "/System/Library/Fonts/Cache/b.otf", files[0]);
    EXPECT_EQ(core::string(m_Root.c_str()) + "/System/Library/Fonts/Core/X.TTF", files[1]);
}

TEST_F(OSFontTest, CataloguedFilesAreIndexedWithoutOpeningThem)
{
    Touch("Core", "AlNile.ttc"); // no font inside: opening it would fail
    // The counter may already include opens by earlier tests, so the check is for no change rather
    // than for zero.
    const int opensBefore = GetSystemFontFileOpenCount();
    BuildOSFontIndex();
    EXPECT_EQ(opensBefore, GetSystemFontFileOpenCount());
    const OSFontIndex& index = *GetOSFontIndex();
    const std::string path = m_Root + "/System/Library/Fonts/Core/AlNile.ttc";
    const struct
    {
        const char* family;
        int style, face;
    } expected[] = {{"Al Nile", 0, 0}, {"Al Nile", 1, 1}, {".Al Nile PUA", 0, 2}, {".Al Nile PUA", 1, 3}};
    // The one file on disk yields four keys, one per catalogued face. Catalogue entries whose
    // files are absent from the root add nothing.
    EXPECT_EQ(4u, index.size());
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.family);
        auto it = index.find(FontFaceKey(e.family, e.style));
        ASSERT_NE(index.end(), it);
        EXPECT_EQ(path, it->second.first.c_str());
        EXPECT_EQ(e.face, it->second.second);
    }
}

// The file has real font data, so its family can be read from inside. Both searches must return
// the same face pointer, not two faces opened from one file.
TEST_F(OSFontTest, UncataloguedFilesAreOpenedAndFoundByFamily)
{
    Touch("Extra", "DejaVuSans.ttf", ReadFontFile(kDejaVuSans));
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
    font->Reset();
    FT_Face face = GetFaceForCharacter(font->GetFaceTable(), {"DejaVu Sans"}, {}, 0, 'A');
    EXPECT_NE(nullptr, face);
    EXPECT_EQ(face, GetFaceForFontName(font->GetFaceTable(), FontFaceKey("DejaVu Sans", 0), {}));
    DestroyObjectChecked(font);
}

// The root has no fonts, so every lookup fails and the search runs through all its steps, with the
// observer recording each key in order.
TEST_F(OSFontTest, StyleWordsAreStrippedAndMissingCharactersWalkTheFallbackFamilies)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
    font->Reset();
    SetFontLookupObserver(&RecordKey);
    AskedKeys().clear();
    EXPECT_EQ(nullptr, GetFaceForCharacter(font->GetFaceTable(), {"Arial Bold Italic"}, {}, 0, 'A'));
    ASSERT_GE(AskedKeys().size(), 2u);
    EXPECT_EQ(FontFaceKey("Arial Bold Italic", 0), AskedKeys()[0]);
    // Both style words leave the name and return as style 3; when that finds nothing, the plain
    // family is asked for with style 0.
    EXPECT_EQ(FontFaceKey("Arial", 3), AskedKeys()[1]);
    EXPECT_EQ(FontFaceKey("Arial", 0), AskedKeys()[2]);

    AskedKeys().clear();
    EXPECT_EQ(nullptr, GetFaceForCharacter(font->GetFaceTable(), {"Nowhere"}, {}, 1, 0x4E00));
    std::vector<core::string> families;
    for (const FontFaceKey& key : AskedKeys())
    {
        // One family can be asked for in several styles in a row, as Arial with 3 and then 0
        // above, so neighbouring repeats count once. A family that came back later would be listed
        // again and fail the comparison.
        if (key.first != "Nowhere" && (families.empty() || families.back() != key.first))
            families.push_back(key.first);
    }
    EXPECT_EQ(GetFallbackFontNames(), families);
    ASSERT_EQ(11u, families.size());
    EXPECT_EQ("Arial", families.front());
    EXPECT_EQ("Arial Unicode MS", families[1]);
    EXPECT_EQ("LastResort", families.back());
    DestroyObjectChecked(font);
}
} // namespace
