// The font asset (lookup, case conversion, its file form and old-data conversion, its errors)
// and FreeType rendering of the Debian fonts.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/text/TextTestSupport.h"

namespace
{
// Fonts and textures made by a test are listed in m_Owned and destroyed in TearDown(), which also
// runs when an ASSERT ends the test early.
class FontTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTextClassesInitialized(); }
    void TearDown() override
    {
        for (Object* object : m_Owned)
            DestroyObjectChecked(object);
    }
    // The font counts as a bitmap font until a test sets its convert case to
    // kDynamicFontConvertCase.
    Font* NewBitmapFont()
    {
        Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
        font->Reset();
        m_Owned.push_back(font);
        return font;
    }
    // The height is negative because the rectangle extends downwards from its top edge.
    static CharacterInfo Glyph(uint32_t index, float width)
    {
        CharacterInfo info;
        info.index = index;
        info.width = width;
        info.vert = Rectf(0.0F, 0.0F, 4.0F, -4.0F);
        return info;
    }
    // Copies source into target through the binary form, as saving and loading would.
    // CompleteWriting() has to come before the reader is set up, since the reader takes the final
    // size of bytes.
    static void Reload(Font& source, Font& target)
    {
        DynamicArray<uint8_t> bytes(kMemTempAlloc);
        {
            MemoryCacheWriter cacher(bytes);
            BinaryWriteTransfer transfer;
            transfer.GetCachedWriter().Init(&cacher);
            source.TransferEntry(transfer);
            transfer.GetCachedWriter().CompleteWriting();
        }
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        target.TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
    }
    std::vector<Object*> m_Owned;
};

TEST_F(FontTest, CaseConversionMapsLowerCaseAndWideCodeUnitsThroughTheLowByte)
{
    Font* font = NewBitmapFont();
    font->SetConvertCase(kFontConvertUpperCase);
    font->GetCharacterRects().push_back(Glyph('A', 7.0F));
    // The glyph list was changed directly, so the lookup has to be rebuilt before it can find the
    // new entry.
    font->RebuildCharacterLookup();
    EXPECT_TRUE(font->HasCharacterInfo('a', 0, 0));
    // Only the low byte counts: 0x0141 keeps 0x41, which is 'A'.
    EXPECT_TRUE(font->HasCharacterInfo(0x0141, 0, 0));
    EXPECT_EQ('A', font->CharacterToIndex(0x0141));
    EXPECT_FALSE(font->HasCharacterInfo('b', 0, 0));
    // Above 127 the low byte reads as a negative index, which no ASCII entry matches.
    EXPECT_LT(font->CharacterToIndex(0xE9), 0);
    font->SetKerning(0.5F);
    // 'a' is converted to 'A' with width 7, and the kerning value scales it: 7 x 0.5 = 3.5.
    EXPECT_FLOAT_EQ(3.5F, font->GetGlyphAdvance('a', 0, 0));
}

TEST_F(FontTest, SizeOverridesOnBitmapFontsAreRefusedWithTheErrorButTheFontSizeIsNoOverride)
{
    Font* font = NewBitmapFont();
    font->SetFontSize(12);
    font->GetCharacterRects().push_back(Glyph('x', 5.0F));
    font->RebuildCharacterLookup();
    {
        LogCapture log;
        // Size 12 is the font's own size and style 0 is plain, so this asks for no override and
        // logs nothing.
        EXPECT_TRUE(font->HasCharacterInfo('x', 12, 0));
        EXPECT_FALSE(log.Contains("overrides"));
    }
    LogCapture log;
    // The glyph is still found: the override is dropped with an error and the lookup goes on
    // without it.
    EXPECT_TRUE(font->HasCharacterInfo('x', 20, 1));
    EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
}

TEST_F(FontTest, LoadTruncatesTheSizeConvertsOldScalesAndNumbersUnsetEntries)
{
    Font* source = NewBitmapFont();
    Font* target = NewBitmapFont();
    source->SetFontSize(15);
    Reload(*source, *target);
    EXPECT_EQ(15, target->GetFontSize());

    // Old data: a negative pixel scale over a 256-texel texture, entries without index.
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    texture->Reset();
    m_Owned.push_back(texture);
    // The old pixel scale is measured against the texture's width, so the texture needs its size
    // before OnLoaded() converts the font.
    ASSERT_TRUE(texture->InitTexture(256, 256, 1, 0, 1, 0));
    Font* old = NewBitmapFont();
    old->SetTexture(texture);
    old->SetPixelScale(-32.0F);
    old->SetRawLineSpacing(2.0F);
    // An index of 0xFFFFFFFF means none was stored; loading numbers such entries by their place in
    // the list, here 0 and 1.
    old->GetCharacterRects().push_back(Glyph(0xFFFFFFFFu, 1.0F));
    old->GetCharacterRects().push_back(Glyph(0xFFFFFFFFu, 1.0F));
    old->OnLoaded(1);
    // The scale becomes 32 / 256 = 0.125 without its sign. The glyph width and line spacing grow
    // by the inverse, 8: from 1 to 8 and from 2 to 16.
    EXPECT_FLOAT_EQ(0.125F, old->GetPixelScale());
    EXPECT_EQ(Rectf(0.0F, 0.0F, 8.0F, -8.0F), old->GetCharacterRects()[0].vert);
    EXPECT_FLOAT_EQ(8.0F, old->GetCharacterRects()[0].width);
    EXPECT_FLOAT_EQ(16.0F, old->GetRawLineSpacing());
    EXPECT_EQ(0u, old->GetCharacterRects()[0].index);
    EXPECT_EQ(1u, old->GetCharacterRects()[1].index);
}

TEST_F(FontTest, FontSizeStoredAsFractionLoadsTruncated)
{
    // The size is stored as a float: write 15.9 by hand through a font whose field holds it.
    Font* source = NewBitmapFont();
    Font* target = NewBitmapFont();
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    // Find the stored 0.0 size after the font data (the only float 0 followed by m_Ascent 0 and
    // style 0 past the names); patch it by searching for the value pattern of a known size.
    Font* marked = NewBitmapFont();
    // 12345 is exact as a float and unlike the other values in the record, so its four bytes can
    // be searched for.
    marked->SetFontSize(12345);
    DynamicArray<uint8_t> markedBytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(markedBytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        marked->TransferEntry(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    const float mark = 12345.0F, patched = 15.9F;
    size_t at = 0;
    // Steps one byte at a time, so the search does not depend on the field's alignment. Without a
    // match the loop ends with at + 4 past the end, and the ASSERT below stops the test before
    // anything is overwritten.
    for (; at + 4 <= markedBytes.Size(); ++at)
        if (memcmp(markedBytes.Data() + at, &mark, 4) == 0)
            break;
    ASSERT_LT(at + 4, markedBytes.Size());
    // The new value has the same four bytes of length, so every field after it keeps its place.
    memcpy(markedBytes.Data() + at, &patched, 4);
    MemoryCacheReader cacher(markedBytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, markedBytes.Size());
    target->TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
    // Rounding would give 16; cutting off the fraction gives 15.
    EXPECT_EQ(15, target->GetFontSize());
}

TEST_F(FontTest, ErrorsOfDynamicAndBitmapFonts)
{
    Font* bitmap = NewBitmapFont();
    {
        LogCapture log;
        // The names are refused on a bitmap font, so the list stays empty as well as the error
        // being logged.
        bitmap->SetFontNames({"Arial"});
        EXPECT_TRUE(log.Contains("Font.names can only be set for dynamic fonts."));
        EXPECT_TRUE(bitmap->GetFontNames().empty());
    }
    Font* unnamed = NewBitmapFont();
    unnamed->SetConvertCase(kDynamicFontConvertCase);
    {
        LogCapture log;
        // A dynamic font without names logs the error and then falls back to the single name
        // "Arial".
        unnamed->OnLoaded(1);
        EXPECT_TRUE(log.Contains("Font does not contain font names!"));
    }
    ASSERT_EQ(1u, unnamed->GetFontNames().size());
    EXPECT_EQ("Arial", unnamed->GetFontNames()[0]);

    Font* broken = NewBitmapFont();
    broken->SetConvertCase(kDynamicFontConvertCase);
    // These bytes are no font file, but the list is not empty, so loading tries to open a face
    // from them and fails.
    broken->GetFontData() = {1, 2, 3, 4, 5, 6, 7, 8};
    // The convert case is set first because names are accepted only once the font is dynamic.
    broken->SetFontNames({"Broken"});
    LogCapture log;
    broken->OnLoaded(1);
    EXPECT_TRUE(log.Contains("Failed to load font from memory"));
}

TEST_F(FontTest, DynamicFontsSaveNoGlyphsAndDropStoredOnes)
{
    Font* source = NewBitmapFont();
    source->SetConvertCase(kDynamicFontConvertCase);
    // This glyph must not reach the target. The convert case is set on both fonts before the
    // reload, so that both sides treat the list as that of a dynamic font.
    source->GetCharacterRects().push_back(Glyph('A', 3.0F));
    Font* target = NewBitmapFont();
    target->SetConvertCase(kDynamicFontConvertCase);
    Reload(*source, *target);
    EXPECT_TRUE(target->GetCharacterRects().empty());
}

class FontRenderTest : public FontTest
{
protected:
    // The rendering mode is set before OnLoaded(), so the font is complete when its face is
    // opened.
    Font* Loaded(const char* path, int size, int mode = 0)
    {
        Font* font = NewDynamicFont(path, size, m_Owned);
        font->SetFontRenderingMode(mode);
        font->OnLoaded(1);
        return font;
    }
    // The bitmap is a plain pointer that this struct does not own. Tests that render two glyphs
    // compare only the sizes and advances, which are copies.
    struct Rendered
    {
        const uint8_t* bitmap;
        unsigned width, rows;
        int pitch;
        Rectf vert;
        float advance;
    };
    static Rendered Render(Font& font, int code, int size, int style)
    {
        // Starts from zeros, so an output that RenderGlyph() leaves alone reads as empty.
        Rendered r = {};
        r.bitmap = font.RenderGlyph(r.width, r.rows, r.pitch, r.vert, r.advance, code, size, style);
        return r;
    }
};

TEST_F(FontRenderTest, SizeSetsTheEmHeightAtSeventyTwoDpiAndNonPositiveSizesUseTheFontSize)
{
    Font* font = Loaded(kDejaVuSans, 16);
    ASSERT_FALSE(font->GetFaceTable().empty());
    // The face is shared with the font, so its metrics show the size that the latest render set.
    FT_Face face = font->GetFaceTable().begin()->second;
    const struct
    {
        int requested, expectedPixels;
    } cases[] = {{16, 16}, {0, 16}, {-5, 16}, {32, 32}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        const Rendered r = Render(*font, 'H', c.requested, 0);
        ASSERT_NE(nullptr, r.bitmap);
        // A character height of 64 × size in 26.6 units at 72 dpi is size pixels per em.
        EXPECT_EQ(c.expectedPixels, face->size->metrics.y_ppem);
    }
}

TEST_F(FontRenderTest, MonoModeSpacesBoldAndUnknownModes)
{
    // In mode 2 a pixel is either off or fully on, so values between 0 and 255 would mean
    // smoothing was applied.
    Font* mono = Loaded(kDejaVuSans, 16, 2);
    const Rendered m = Render(*mono, 'W', 0, 0);
    ASSERT_NE(nullptr, m.bitmap);
    for (unsigned y = 0; y < m.rows; ++y)
        for (unsigned x = 0; x < m.width; ++x)
        {
            // Rows are pitch bytes apart, which need not equal the width, so the row offset uses
            // the pitch.
            const uint8_t v = m.bitmap[y * unsigned(m.pitch) + x];
            ASSERT_TRUE(v == 0 || v == 255) << int(v);
        }

    Font* font = Loaded(kDejaVuSans, 16);
    const Rendered space = Render(*font, ' ', 0, 0);
    // A space has nothing to draw, yet it must still move the pen forward.
    EXPECT_EQ(nullptr, space.bitmap);
    EXPECT_GT(space.advance, 0.0F);
    EXPECT_EQ(0.0F, space.vert.width);
    EXPECT_EQ(0.0F, space.vert.height);

    const Rendered regular = Render(*font, 'M', 0, 0);
    const Rendered bold = Render(*font, 'M', 0, kFontStyleBold);
    // The regular face is stretched to 1.25 times its width for bold, with two pixels allowed for
    // rounding: a 16 pixel glyph may come out 18 to 22 wide. The advance does not change.
    EXPECT_NEAR(1.25F * float(regular.width), float(bold.width), 2.0F);
    EXPECT_EQ(regular.advance, bold.advance);

    Font* odd = Loaded(kDejaVuSans, 16, 9);
    LogCapture log;
    // Mode 9 is not known: the error is logged while rendering, and the glyph is drawn all the
    // same.
    EXPECT_NE(nullptr, Render(*odd, 'A', 0, 0).bitmap);
    EXPECT_TRUE(log.Contains("Unknown font rendering mode."));
}

TEST_F(FontRenderTest, BoldEmbeddedFacesAnswerForTheirFamilyInBothStyles)
{
    Font* font = NewDynamicFont(kDejaVuSansBold, 16, m_Owned);
    // Loaded() is not used here because the names have to be set before OnLoaded() runs.
    font->SetFontNames({"Another Name"});
    font->OnLoaded(1);
    FontFaceTable& faces = font->GetFaceTable();
    // The face is entered under the family name found in its own data, not under "Another Name".
    // It is listed for style 1 and also for style 0, since no regular face was given.
    EXPECT_EQ(1u, faces.count(FontFaceKey("DejaVu Sans", 1)));
    EXPECT_EQ(1u, faces.count(FontFaceKey("DejaVu Sans", 0)));
    ASSERT_EQ(2u, font->GetFontNames().size());
    // The family name goes in front and the name set by hand stays behind it, which makes two.
    EXPECT_EQ("DejaVu Sans", font->GetFontNames()[0]);
    // A bold request on the bold face is not stretched.
    const Rendered plain = Render(*font, 'M', 0, 0);
    const Rendered bold = Render(*font, 'M', 0, kFontStyleBold);
    EXPECT_EQ(plain.width, bold.width);
}
} // namespace

namespace
{
TEST(FormatRunTest, ClosingTagsNeverPopTheBaseState)
{
    // The one state at the bottom is the base that text outside all tags uses.
    std::vector<TextFormatState> stack(1);
    TextFormatRun bold;
    // Two flags in one run still push a single state, so one closing tag undoes both.
    bold.flags = TextFormatRun::kBold | TextFormatRun::kSize;
    bold.size = 30;
    TextFormatRun closing;
    closing.flags = TextFormatRun::kClosingTag;
    ApplyFormatRun(stack, bold);
    ASSERT_EQ(2u, stack.size());
    EXPECT_EQ(kFontStyleBold, stack.back().style);
    EXPECT_EQ(30, stack.back().size);
    // The first closing tag pops the bold state; the other two find only the base and leave it, so
    // back() stays valid on unbalanced text.
    for (int i = 0; i < 3; ++i)
        ApplyFormatRun(stack, closing);
    ASSERT_EQ(1u, stack.size());
    EXPECT_EQ(0, stack.back().style);
    EXPECT_EQ(0xFFFFFFFFu, stack.back().color);
}
} // namespace
