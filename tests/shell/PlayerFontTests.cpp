// The fonts seen through the Player's own start-up: in a child process of the test the host is
// set up as the Player's entry does (the host options parsed, the built bundle loaded, the shell's
// early start-up), and the application controller starts the engine on the built Data folder.
// After the first frame the built-in "Arial.ttf" of the built-in resources renders a glyph, and
// the OS font index lists the fonts of the system font root: the bundle's, or the --font-root one.
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/ShellStartup.h"
#include "Classes/VeltoAppController.h"
#include "Host/app/Application.h"
#include "Host/app/Bundle.h"
#include "Host/app/Device.h"
#include "Host/app/DisplayLink.h"
#include "Host/app/HostOptions.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "Host/gl/GLESContext.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/OSFont.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/support/TempRoot.h"

namespace
{
using player_child::BundleFolder;
using player_child::Check;

// True when the index holds an entry for exactly this family and style and its stored path begins
// with `folder`. Callers pass `folder` with a trailing slash, so "Fonts/Core/" can't match a
// sibling such as "Fonts/CoreOld/". A missing index counts as not listed rather than crashing the
// child.
bool Indexed(const char* family, int style, const std::string& folder)
{
    const OSFontIndex* index = GetOSFontIndex();
    if (index == nullptr)
        return false;
    const OSFontIndex::const_iterator found = index->find(FontFaceKey(family, style));
    return found != index->end() &&
           std::string(found->second.first.c_str()).compare(0, folder.size(), folder) == 0;
}

// Check only counts a failure and goes on, so one run reports every broken property. The one early
// return is for a null font, which everything after it dereferences.
void CheckBuiltinFont()
{
    Font* font = GetBuiltinFont();
    Check(font != nullptr, "the built-in resources hold the font \"Arial.ttf\"");
    if (font == nullptr)
        return;
    Check(font->IsDynamic() && !font->GetFontData().empty(),
          "the built-in font is dynamic with its face's data");
    const std::vector<core::string>& names = font->GetFontNames();
    Check(std::find(names.begin(), names.end(), core::string("Arial")) != names.end(),
          "the built-in font is named \"Arial\"");
    // The emptiness test comes first because begin() of an empty table must not be dereferenced.
    Check(!font->GetFaceTable().empty() && font->GetFaceTable().begin()->second != nullptr,
          "FreeType opened the built-in font's face");
    // UTF-16 units with no terminator, so the length 2 is passed explicitly below.
    const uint16_t text[] = {'A', 'g'};
    // Comes before the glyph queries, which ask for the same size 16 and normal style that are
    // cached here.
    Check(font->CacheCharactersForText(text, 2, 16, kFontStyleNormal, std::vector<TextFormatRun>()),
          "the built-in font caches \"Ag\" at size 16");
    Check(font->HasCharacterInfo('A', 16, kFontStyleNormal), "the glyph 'A' is in the cache");
    Rectf vert, uv;
    bool flipped = false;
    font->GetGlyphRects('A', 16, kFontStyleNormal, vert, uv, flipped);
    // The rectangle's height is expected to be negative, hence the sign change: a height of -12
    // gives 12 and passes, while +12 gives -12 and fails.
    Check(vert.width > 5.0F && vert.width < 16.0F && -vert.height > 5.0F && -vert.height < 16.0F,
          "'A' is rasterized at about 16 pixels");
    // The height in the texture may have either sign, so it only has to differ from 0.
    Check(uv.width > 0.0F && uv.height != 0.0F, "'A' has its place in the font texture");
    Check(font->GetGlyphAdvance('A', 16, kFontStyleNormal) > 0.0F, "'A' advances the pen");
    Texture2D* texture = DynamicObjectCast<Texture2D>(font->GetTexture());
    Check(texture != nullptr && texture->GetDataWidth() >= 256 &&
              texture->GetTextureFormat() == kTexFormatAlpha8,
          "the glyphs live in the font's Alpha8 texture");
}

// `fontRoot` empty: the bundle's system fonts.
void CheckFonts(const std::string& fontRoot)
{
    CheckBuiltinFont();

    // The fallback is the same folder that RunPlayerUntilFirstFrame loads as its bundle when given
    // none.
    const std::string root = fontRoot.empty() ? BundleFolder() : fontRoot;
    Check(std::string(GetSystemFontRoot().c_str()) == root, "the system font root is the expected one");
    // Built before the lookups below, which read the index through GetOSFontIndex.
    BuildOSFontIndex();
    const std::string fonts = root + "/System/Library/Fonts/";
    if (fontRoot.empty())
    {
        Check(Indexed("DejaVu Sans", kFontStyleNormal, fonts + "Core/"),
              "the index lists the bundle's DejaVu Sans");
        Check(Indexed("DejaVu Sans", kFontStyleBold, fonts + "Core/"),
              "the index lists the bundle's DejaVu Sans Bold");
        Check(Indexed("Liberation Sans", kFontStyleNormal, fonts + "Extra/"),
              "the index lists the bundle's Liberation Sans");
    }
    else
    {
        Check(Indexed("Liberation Mono", kFontStyleNormal, fonts + "AppFonts/"),
              "the index lists the font root's Liberation Mono");
        // The test puts a single font file under this root, so a count above 1 would mean that
        // fonts from elsewhere, such as the bundle's, were indexed too.
        Check(GetOSFontIndex()->size() == 1, "the index lists only the font root's fonts");
    }
}

// Returns only when start-up fails (2) or the Player ends before its first frame (3). Otherwise
// the child exits inside the run loop with 0, or 1 after a failed check.
int RunPlayerAndCheckFonts(const std::string& fontRoot)
{
    std::vector<std::string> options;
    if (!fontRoot.empty())
        options = {"--font-root", fontRoot};
    return player_child::RunPlayerUntilFirstFrame(options, [&] { CheckFonts(fontRoot); });
}

TEST(PlayerFontTest, TheBuiltinFontRendersAndTheBundleFontsAreIndexed)
{
    // The Player sets up process-wide state and ends by _exit, so it runs in a death-test child.
    // The outer _exit turns a returned 2 or 3 into the child's status, and the empty pattern
    // accepts whatever the child printed.
    EXPECT_EXIT(_exit(RunPlayerAndCheckFonts(std::string())), ::testing::ExitedWithCode(0), "");
}

TEST(PlayerFontTest, TheFontRootOptionNamesTheFoldersTheIndexLists)
{
    test_support::TempName pattern("velto-font-root-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern));
    // Taken after mkdtemp, which writes the generated name over the X's in place.
    const std::string root = pattern;
    const std::string folder = root + "/System/Library/Fonts/AppFonts";
    ASSERT_TRUE(CreateDirectoryRecursive(folder.c_str()));
    core::string bytes;
    ASSERT_TRUE(ReadStringFromFile(
        bytes,
        BundleFolder().c_str() + core::string("/System/Library/Fonts/Extra/LiberationMono-Regular.ttf")));
    ASSERT_TRUE(
        WriteBytesToFile(bytes.data(), bytes.size(), (folder + "/LiberationMono-Regular.ttf").c_str()));
    EXPECT_EXIT(_exit(RunPlayerAndCheckFonts(root)), ::testing::ExitedWithCode(0), "");
    // Runs in the parent once the child has ended, and also after a failed expectation, since
    // EXPECT_EXIT doesn't leave the test.
    RemovePath(root.c_str());
}
} // namespace
