// A text field's cursor and selection highlight drawn through the style on both OpenGL ES levels:
// the highlight covers the selected characters of each line, in either order, a composition is
// underlined, the cursor is one pixel before its character and hidden when transparent, and a
// clipping style keeps both inside its text area.
#include "Runtime/text/Font.h"
#include "tests/IMGUI/IMGUITestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace
{
class GUITextFieldDrawGLTest : public IMGUIDrawGLTest
{
protected:
    void SetUp() override
    {
        IMGUIDrawGLTest::SetUp();
        if (m_Device == nullptr)
            return;
        std::vector<Object*> fonts;
        Font* font = NewDynamicFont(kDejaVuSans, 16, fonts);
        NewFontTexture(*font, fonts);
        font->OnLoaded(1);
        font->SetRawLineSpacing(18.0F);
        m_Owned.insert(m_Owned.end(), fonts.begin(), fonts.end());
        m_Style.font.instanceID = font->GetInstanceID();
        m_Selection.selectionColor = ColorRGBAf(1.0F, 0.0F, 0.0F, 1.0F);
    }
    void DrawSelection(const Rectf& rect, const GUIContent& content)
    {
        Repaint(
            [&](GUIState&) {
                IMGUI::DrawWithTextSelection(m_Style, rect, content, false, false, false, false, m_Selection);
            });
    }
    // The middle of character i, as the style places it.
    Vector2f Middle(const Rectf& rect, const GUIContent& content, int i) const
    {
        const Vector2f at = IMGUI::GetCursorPixelPosition(m_Style, rect, content, i);
        const Vector2f next = IMGUI::GetCursorPixelPosition(m_Style, rect, content, i + 1);
        return Vector2f((at.x + next.x) / 2.0F, at.y + IMGUI::GetLineHeight(m_Style) / 2.0F);
    }

    GUIStyle m_Style;
    IMGUI::GUITextSelection m_Selection;
};
} // namespace

// Spaces leave no ink over the highlight.
TEST_P(GUITextFieldDrawGLTest, SelectionCoversTheSelectedCharactersOfEachLine)
{
    const Rectf rect(10.0F, 10.0F, 200.0F, 60.0F);
    const GUIContent content = TextContent("      \n      ");
    // From the second line's index 1 back to the first line's index 2.
    m_Selection.first = 8;
    m_Selection.last = 2;
    DrawSelection(rect, content);
    struct Case
    {
        int character;
        int red;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 255}, Case{5, 255}, Case{7, 255}, Case{8, 0}, Case{10, 0}})
    {
        const Vector2f m = Middle(rect, content, c.character);
        EXPECT_EQ(Channel(m.x, m.y, 0), c.red) << "character " << c.character;
    }
    ASSERT_GT(Middle(rect, content, 7).y, Middle(rect, content, 5).y) << "two lines";
}

TEST_P(GUITextFieldDrawGLTest, ACompositionIsUnderlined)
{
    const Rectf rect(10.0F, 10.0F, 200.0F, 30.0F);
    const GUIContent content = TextContent("      ");
    m_Selection.first = 1;
    m_Selection.last = 4;
    m_Selection.composition = true;
    DrawSelection(rect, content);
    const Vector2f m = Middle(rect, content, 2);
    const float top = IMGUI::GetCursorPixelPosition(m_Style, rect, content, 2).y;
    EXPECT_EQ(Channel(m.x, top + IMGUI::GetLineHeight(m_Style) - 1.0F, 0), 255);
    EXPECT_EQ(Channel(m.x, m.y, 0), 0);
}

TEST_P(GUITextFieldDrawGLTest, CursorIsOnePixelBeforeItsCharacterAndHiddenWhenTransparent)
{
    const Rectf rect(10.0F, 10.0F, 200.0F, 30.0F);
    const GUIContent content = TextContent("abcd");
    const Vector2f at = IMGUI::GetCursorPixelPosition(m_Style, rect, content, 2);
    const float x = std::floor(at.x + 0.5F), y = at.y + IMGUI::GetLineHeight(m_Style) / 2.0F;
    const ColorRGBAf green(0.0F, 1.0F, 0.0F, 1.0F);
    Repaint([&](GUIState&) { IMGUI::DrawCursor(m_Style, rect, content, 2, green); });
    EXPECT_EQ(Channel(x, y, 1), 255);
    EXPECT_EQ(Channel(x - 1.0F, y, 1), 0);
    EXPECT_EQ(Channel(x + 1.0F, y, 1), 0);

    Repaint([&](GUIState&)
            { IMGUI::DrawCursor(m_Style, rect, content, 2, ColorRGBAf(0.0F, 1.0F, 0.0F, 0.0F)); });
    EXPECT_EQ(Channel(x, y, 1), 0) << "the hidden blink phase";

    // The selection draw puts it before its first character; an empty selection fills nothing.
    m_Selection.first = m_Selection.last = 2;
    m_Selection.cursorColor = green;
    DrawSelection(rect, content);
    EXPECT_EQ(Channel(x, y, 1), 255);
    EXPECT_EQ(Channel(Middle(rect, content, 2).x, y, 0), 0);
}

TEST_P(GUITextFieldDrawGLTest, AClippingStyleKeepsTheHighlightInsideItsTextArea)
{
    // The back buffer is 64 pixels wide.
    const Rectf rect(4.0F, 10.0F, 20.0F, 30.0F);
    const GUIContent content = TextContent("          ");
    m_Selection.first = 0;
    m_Selection.last = 10;
    const Vector2f inside = Middle(rect, content, 1);
    const Vector2f outside = Middle(rect, content, 6);
    ASSERT_GT(outside.x, 26.0F) << "the text reaches past the rect";
    ASSERT_LT(outside.x, 60.0F);
    DrawSelection(rect, content);
    EXPECT_EQ(Channel(outside.x, outside.y, 0), 255) << "no clipping";
    m_Style.textClipping = 1;
    DrawSelection(rect, content);
    EXPECT_EQ(Channel(inside.x, inside.y, 0), 255);
    EXPECT_EQ(Channel(outside.x, outside.y, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, GUITextFieldDrawGLTest, ::testing::Values(2, 3), APILevelName());
