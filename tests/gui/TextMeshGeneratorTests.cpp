// The text layout (tabs, wrapping, the character cap, best fit), rich-text tags and the text-mesh
// cache, on a bitmap font whose glyphs are 5 pixels wide and whose lines are 12 pixels high.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/text/TextMeshGenerator.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace
{
// Lays out short strings with a hand-made font, so expected positions can be worked out by hand.
// Each character owns four vertices, so character n starts at vertex 4 * n, whether or not it is
// drawn.
class TextMeshGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGUIClassesInitialized();
        // The cache outlives a single test, and the cache test expects exact entry counts, so it
        // starts empty.
        FlushTextMeshCacheEntries();
        m_Font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
        m_Font->Reset();
        m_Font->SetRawLineSpacing(12.0F);
        // Only the printable ASCII codes 32 to 126 get a glyph. Tab and newline have none, so the
        // layout has to handle them itself.
        for (uint32_t c = 32; c < 127; ++c)
        {
            CharacterInfo info;
            info.index = c;
            info.width = 5.0F;
            info.vert = Rectf(0.0F, 0.0F, 5.0F, -10.0F);
            info.uv = Rectf(0.0F, 0.0F, 0.1F, 0.1F);
            m_Font->GetCharacterRects().push_back(info);
        }
        // The rects were pushed straight into the list, so the lookup by character is rebuilt once
        // they are all there.
        m_Font->RebuildCharacterLookup();
    }
    void TearDown() override
    {
        // Flushed before the font goes, since the cache entries were made with it.
        FlushTextMeshCacheEntries();
        DestroyObjectChecked(m_Font);
    }
    // A wrapWidth of 0 means no wrapping; settings not given here keep their defaults.
    TextLayout Layout(const char* text, float wrapWidth = 0.0F, float scale = 1.0F)
    {
        TextLayoutSettings settings;
        settings.text = UTF16String(text);
        settings.font = m_Font;
        settings.wrapWidth = wrapWidth;
        settings.scale = scale;
        TextLayout layout;
        GenerateTextLayout(settings, layout);
        return layout;
    }
    // Counts the characters that are really drawn. Tag characters have vertices but no indices, so
    // the vertex count would not do; the lists of all materials are summed at six indices a quad.
    static int QuadCount(const TextLayout& layout)
    {
        size_t n = 0;
        for (const std::vector<uint16_t>& list : layout.indices)
            n += list.size();
        return int(n / 6);
    }
    Font* m_Font = nullptr;
};

TEST_F(TextMeshGeneratorTest, EmptyTextIsOneLineOfDefaultHeightAndNoWidth)
{
    const TextLayout layout = Layout("");
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_FLOAT_EQ(layout.lines[0].height, 12.0F);
    EXPECT_FLOAT_EQ(layout.rect.height, 12.0F);
    EXPECT_FLOAT_EQ(layout.rect.width, 0.0F);
    EXPECT_EQ(QuadCount(layout), 0);
}

TEST_F(TextMeshGeneratorTest, TabJumpsToTheNextStopOrEndsTheLineWhenPastTheWrapWidth)
{
    const TextLayout unwrapped = Layout("a\tb");
    // "a" ends at 5 and the tab moves on to the stop at 20. Cursor 2 and vertex 8 both belong to
    // "b", the third character.
    EXPECT_FLOAT_EQ(unwrapped.cursorPositions[2].x, 20.0F);
    EXPECT_FLOAT_EQ(unwrapped.vertices[8].x, 20.0F);
    EXPECT_EQ(unwrapped.lines.size(), 1u);

    const TextLayout wrapped = Layout("a\tb", 15.0F);
    // The stop at 20 lies past the wrap width of 15, so the tab ends the line and "b" starts the
    // next one at x = 0, one line height of 12 down.
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.lines[1].startCharIndex, 2);
    EXPECT_FLOAT_EQ(wrapped.cursorPositions[2].x, 0.0F);
    EXPECT_FLOAT_EQ(wrapped.cursorPositions[2].y, 12.0F);
    EXPECT_FLOAT_EQ(wrapped.vertices[8].x, 0.0F);
}

TEST_F(TextMeshGeneratorTest, LongWordIsCutAndLineEndsWithoutItsTrailingSpaces)
{
    // Wrap 12: "abcd" is cut after two characters.
    const TextLayout cut = Layout("abcd", 12.0F);
    // Two characters take 10 of the 12 pixels and a third would reach 15. With no space to break
    // at, the word itself is split into "ab" and "cd".
    ASSERT_EQ(cut.lines.size(), 2u);
    EXPECT_EQ(cut.lines[1].startCharIndex, 2);
    EXPECT_FLOAT_EQ(cut.vertices[8].x, 0.0F);
    EXPECT_FLOAT_EQ(cut.vertices[8].y, 12.0F);

    // Right aligned "ab  cd" wrapped at 22: the first line's width is 10, not 20.
    TextLayoutSettings settings;
    // "ab" and the two spaces reach 20, and "c" would reach 25, past 22, so the line breaks before
    // "cd".
    settings.text = UTF16String("ab  cd");
    settings.font = m_Font;
    settings.wrapWidth = 22.0F;
    settings.alignment = 2;
    TextLayout layout;
    GenerateTextLayout(settings, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    // Right-aligned lines end at x = 0, so each starts at minus its width. Counting the trailing
    // spaces would put the first at -20. Vertex 16 is the first of "c", character 4.
    EXPECT_FLOAT_EQ(layout.vertices[0].x, -10.0F);
    EXPECT_FLOAT_EQ(layout.vertices[16].x, -10.0F);
}

TEST_F(TextMeshGeneratorTest, OnlyTheFirst16382CharactersAreLaidOut)
{
    const std::string text(20000, 'a');
    const TextLayout layout = Layout(text.c_str());
    EXPECT_EQ(layout.characterCount, 16382);
    // Four vertices per character plus four extra make 65532, so the highest index, 65531, still
    // fits the 16-bit index lists.
    EXPECT_EQ(layout.vertices.size(), size_t(4 * 16382 + 4));
    EXPECT_EQ(QuadCount(layout), 16382);
}

TEST_F(TextMeshGeneratorTest, BestFitBisectsToTheLargestSizeThatFits)
{
    // Line height equals the size: room for 27 pixels.
    m_Font->SetFontSize(10);
    m_Font->SetRawLineSpacing(10.0F);
    TextGeneratorSettings settings;
    settings.text = UTF16String("abc");
    settings.font = m_Font;
    settings.bestFit = true;
    settings.bestFitMinSize = 10;
    settings.bestFitMaxSize = 40;
    // With horizontal overflow allowed, only the height of 27 limits the size: a line at size 27
    // fits and one at 28 does not.
    settings.horizontalOverflow = true;
    settings.extents = Vector2f(100.0F, 27.0F);
    TextGeneratorResult result;
    PopulateTextGenerator(settings, result);
    EXPECT_TRUE(result.populated);
    EXPECT_EQ(result.fontSizeUsedForBestFit, 27);
    // The bisection may also try sizes that do not fit, so the layout handed back must be the one
    // made at the chosen size.
    EXPECT_EQ(result.layout.fontSizeInPixels, 27);
}

TEST_F(TextMeshGeneratorTest, SizeTagsAreScaledOnceForTheLineHeight)
{
    // Font size 10, line spacing 10: the line height is the size. At scale 2 "<size=5>" is 10
    // pixels; scaling it again would make the basis 20.
    m_Font->SetFontSize(10);
    m_Font->SetRawLineSpacing(10.0F);
    const TextLayout layout = Layout("<size=5>x</size>", 0.0F, 2.0F);
    // The base size is 10 * 2 = 20 even though the tagged character is 10. The rectangle's height
    // of 10 also shows that the tag characters do not raise the line to the base size.
    EXPECT_EQ(layout.fontSizeInPixels, 20);
    EXPECT_FLOAT_EQ(layout.rect.height, 10.0F);
}

TEST_F(TextMeshGeneratorTest, RichTextTags)
{
    struct Case
    {
        const char* text;
        int quads;
        int colouredVertex; // first vertex of the character to check, -1 none
        ColorRGBAByte color;
    };
    // A mismatched or unknown tag turns the whole text literal: "<b>x</i>" draws all 8 characters,
    // and "<x>" makes even the valid bold pair before it visible, 11 in all. An unknown colour
    // name is different: the tag is still consumed and the text stays white. In "<color=#f00>x"
    // the tag takes 12 characters, so "x" starts at vertex 4 * 12.
    const Case cases[] = {
        {"<b>x</i>", 8, -1, ColorRGBAByte()},
        {"<b>x</b>", 1, 12, ColorRGBAByte(255, 255, 255, 255)},
        {"<color=#f00>x</color>", 1, 4 * 12, ColorRGBAByte(255, 0, 0, 255)},
        {"<color='lime'>x</color>", 1, 4 * 14, ColorRGBAByte(0, 255, 0, 255)},
        {"<COLOR=Red>x</COLOR>", 1, 4 * 11, ColorRGBAByte(255, 0, 0, 255)},
        {"<color=#11223344>x</color>", 1, 4 * 17, ColorRGBAByte(0x11, 0x22, 0x33, 0x44)},
        {"<color=nothing>x</color>", 1, 4 * 15, ColorRGBAByte(255, 255, 255, 255)},
        {"<b>a</b><x>", 11, -1, ColorRGBAByte()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const TextLayout layout = Layout(c.text);
        EXPECT_EQ(QuadCount(layout), c.quads);
        if (c.colouredVertex >= 0)
        {
            const ColorRGBAByte got = layout.colors[size_t(c.colouredVertex)];
            EXPECT_EQ(got.r, c.color.r);
            EXPECT_EQ(got.g, c.color.g);
            EXPECT_EQ(got.b, c.color.b);
            EXPECT_EQ(got.a, c.color.a);
        }
    }
    // The tag characters keep their (degenerate) quads: 'x' of "<b>x</b>" is character 3.
    const TextLayout bold = Layout("<b>x</b>");
    EXPECT_EQ(bold.vertices.size(), size_t(4 * 8 + 4));
    // The three characters of "<b>" take no width, so "x" starts at 0, and its second corner lies
    // one glyph width on.
    EXPECT_FLOAT_EQ(bold.vertices[12].x, 0.0F);
    EXPECT_FLOAT_EQ(bold.vertices[13].x, 5.0F);
}

TEST_F(TextMeshGeneratorTest, TooManyMaterialsAndSizeOnABitmapFontWarn)
{
    {
        // Each block has its own capture, so a message from one case cannot satisfy or spoil the
        // next.
        LogCapture log;
        const TextLayout layout = Layout("<material=9>x</material>");
        EXPECT_TRUE(log.Contains("Only 8 materials are allowed per TextMesh."));
        // The rejected index falls back to a single material, yet the tag is consumed and "x" is
        // still drawn.
        EXPECT_EQ(layout.materialCount, 1);
        EXPECT_EQ(QuadCount(layout), 1);
    }
    {
        LogCapture log;
        const TextLayout layout = Layout("<material=3>x</material>");
        EXPECT_FALSE(log.Contains("materials are allowed"));
        // The count is the highest index used plus one, so index 3 gives four lists, and the only
        // quad is in the last.
        EXPECT_EQ(layout.materialCount, 4);
        EXPECT_EQ(layout.indices[3].size(), 6u);
    }
    {
        LogCapture log;
        GetTextMesh(UTF16String("a"), m_Font, 0, 0, 0.0F, 4.0F, 1.0F, true, true,
                    ColorRGBAByte(255, 255, 255, 255), 12, 0);
        EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
    }
}

TEST_F(TextMeshGeneratorTest, CacheKeepsOneEntryPerTextAndDropsItAfterSixUnusedFrames)
{
    const ColorRGBAByte white(255, 255, 255, 255);
    TextMeshCacheEntry* first = nullptr;
    for (int frame = 0; frame < 3; ++frame)
    {
        TextMeshCacheEntry* entry =
            GetTextMesh(UTF16String("hello"), m_Font, 0, 0, 0.0F, 4.0F, 1.0F, true, true, white);
        ASSERT_NE(entry, nullptr);
        if (first == nullptr)
            first = entry;
        EXPECT_EQ(entry, first);
        // Fetching an entry restarts its count of unused frames, so ageing after each fetch does
        // not bring it nearer to being dropped.
        AgeTextMeshCache();
    }
    EXPECT_EQ(GetTextMeshCacheSize(), 1);
    // Anchor 9 matches the entry whatever its anchor; alignment 3 is the anchor's column.
    EXPECT_EQ(GetTextMesh(UTF16String("hello"), m_Font, 9, 2, 0.0F, 4.0F, 1.0F, true, true, white), first);
    // Anchors are numbered in rows of three, so anchor 4 lies in column 1, and that column is
    // stored as the alignment.
    TextMeshCacheEntry* centred =
        GetTextMesh(UTF16String("hello"), m_Font, 4, 3, 0.0F, 4.0F, 1.0F, true, true, white);
    EXPECT_NE(centred, first);
    EXPECT_EQ(centred->alignment, 1);
    EXPECT_EQ(GetTextMeshCacheSize(), 2);
    for (int frame = 0; frame < 5; ++frame)
        AgeTextMeshCache();
    // The first entry had already aged once in the loop. It survives these five frames only
    // because the lookup with anchor 9 counted as a use; otherwise this would be its sixth.
    EXPECT_EQ(GetTextMeshCacheSize(), 2);
    AgeTextMeshCache();
    EXPECT_EQ(GetTextMeshCacheSize(), 0);
}

TEST_F(TextMeshGeneratorTest, OriginFollowsTheAnchor)
{
    TextMeshCacheEntry* entry = GetTextMesh(UTF16String("ab\ncd"), m_Font, 8, 0, 0.0F, 4.0F, 1.0F, true, true,
                                            ColorRGBAByte(255, 255, 255, 255));
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->GetRect().height, 24.0F);
    const Vector2f origin = entry->GetOrigin(Rectf(0.0F, 0.0F, 100.0F, 50.0F));
    // Anchor 8 is the lower right corner: x is the right edge, 100, and y is 50 minus the text
    // height of 24.
    EXPECT_FLOAT_EQ(origin.x, 100.0F);
    EXPECT_FLOAT_EQ(origin.y, 26.0F);
    // The newline counts as a character, so cursor 4 stands before "d": one glyph right of the
    // origin and one line down, 26 + 12 = 38. Alignment 0 runs lines rightwards from the origin,
    // so x may pass the rectangle's edge.
    const Vector2f cursor = entry->GetCursorPosition(Rectf(0.0F, 0.0F, 100.0F, 50.0F), 4);
    EXPECT_FLOAT_EQ(cursor.x, 105.0F);
    EXPECT_FLOAT_EQ(cursor.y, 38.0F);
}
} // namespace
