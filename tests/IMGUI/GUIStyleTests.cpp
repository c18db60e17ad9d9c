// Style measuring, layout of content, state choice and the native button, without drawing.
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/IMGUI/GUIScriptContent.h"
#include "tests/IMGUI/IMGUITestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace
{
// Calls the style functions directly and compares the rects, states and sizes they return, so no
// graphics device is needed. A style refers to its textures and fonts by instance ID, so those
// objects have to stay alive while a test measures with them. Tests put what they make into
// m_Owned, and TearDown destroys it after the base fixture has dropped its behaviours and the
// manager. The button test goes further and passes input events through the shared GUI state,
// which carries the hot and keyboard control from one event to the next.
class GUIStyleTest : public IMGUITest
{
protected:
    void SetUp() override
    {
        EnsureGUIClassesInitialized();
        IMGUITest::SetUp();
    }
    void TearDown() override
    {
        IMGUITest::TearDown();
        for (Object* object : m_Owned)
            DestroyObjectChecked(object);
    }
    // The texture belongs to m_Owned from here on; a caller that destroyed it too would make
    // TearDown destroy it a second time.
    Texture2D* NewTexture(int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0);
        m_Owned.push_back(texture);
        return texture;
    }
    std::vector<Object*> m_Owned;
};
} // namespace

TEST_F(GUIStyleTest, FixedSizesAndPixelRoundingShapeTheDrawnRect)
{
    GUIStyle style;
    struct Case
    {
        float fixedWidth;
        Rectf rect;
        Rectf expected;
    };
    // A fixed width replaces the rect's own, 30 becoming 100. Otherwise the edges are rounded, not
    // the size: in the last case left 0.4 goes to 0 and right 10.6 to 11, which gives width 11
    // although 10.2 alone would round to 10.
    const Case cases[] = {
        {100.0F, Rectf(0.0F, 0.0F, 30.0F, 20.0F), Rectf(0.0F, 0.0F, 100.0F, 20.0F)},
        {0.0F, Rectf(0.0F, 10.5F, 30.0F, 20.0F), Rectf(0.0F, 11.0F, 30.0F, 20.0F)},
        {0.0F, Rectf(0.4F, 0.6F, 10.2F, 10.0F), Rectf(0.0F, 1.0F, 11.0F, 10.0F)},
    };
    for (const Case& c : cases)
    {
        // Set on every pass, since the style is shared by the cases and 0 means no fixed width.
        style.fixedWidth = c.fixedWidth;
        EXPECT_EQ(IMGUI::GetDrawRect(style, c.rect), c.expected);
    }
}

TEST_F(GUIStyleTest, HoverWithoutBackgroundFallsBackToNormal)
{
    GUIStyle style;
    Texture2D* normal = NewTexture(4, 4);
    Texture2D* active = NewTexture(4, 4);
    // Only states 0 (normal) and 2 (active) get a background, so any other state has to fall back.
    style.states[0].background.instanceID = normal->GetInstanceID();
    style.states[2].background.instanceID = active->GetInstanceID();
    EXPECT_EQ(&IMGUI::GetStyleState(style, true, false, false, false), &style.states[0]);
    EXPECT_EQ(&IMGUI::GetStyleState(style, true, true, false, false), &style.states[2]);
    GetGUIState().enabled = 0;
    EXPECT_EQ(&IMGUI::GetStyleState(style, true, true, false, false), &style.states[0]) << "disabled: normal";
    // Enabled again before the next check, which would otherwise get the normal state for being
    // disabled and prove nothing about the on state.
    GetGUIState().enabled = 1;
    // On without an on-normal background: normal.
    EXPECT_EQ(&IMGUI::GetStyleState(style, false, false, true, false), &style.states[0]);
}

TEST_F(GUIStyleTest, ImageLeftIsScaledIntoTheRectWithTheTextOnePixelRight)
{
    GUIStyle style;
    style.imagePosition = kImageLeft;
    // The 64 x 64 image shrinks to the rect's height, 40 x 40. The text starts at 40 + 1 = 41 and
    // is centred vertically: (40 - 12) / 2 = 14.
    const GUIContentRects rects =
        IMGUI::CalcContentRects(style, Rectf(0.0F, 0.0F, 200.0F, 40.0F), 64.0F, 64.0F, 50.0F, 12.0F);
    EXPECT_EQ(rects.image, Rectf(0.0F, 0.0F, 40.0F, 40.0F));
    EXPECT_FLOAT_EQ(rects.text.x, 41.0F);
    EXPECT_FLOAT_EQ(rects.text.y, 14.0F);
    // Centred, image above: the block sits in the middle.
    style.imagePosition = kImageAbove;
    style.alignment = 4;
    // The block is 20 + 10 = 30 high, so it starts at (100 - 30) / 2 = 35 and the text follows at
    // 55 with no gap. Each part is centred by its own width: the image at 40, the text at 30.
    const GUIContentRects above =
        IMGUI::CalcContentRects(style, Rectf(0.0F, 0.0F, 100.0F, 100.0F), 20.0F, 20.0F, 40.0F, 10.0F);
    EXPECT_EQ(above.image, Rectf(40.0F, 35.0F, 20.0F, 20.0F));
    EXPECT_EQ(above.text, Rectf(30.0F, 55.0F, 40.0F, 10.0F));
}

TEST_F(GUIStyleTest, MinMaxWidthOfWrappedTextIsThirtyTwoToItsWidthPlusPadding)
{
    std::vector<Object*> fonts;
    Font* font = NewDynamicFont(kDejaVuSans, 16, fonts);
    NewFontTexture(*font, fonts);
    font->OnLoaded(1);
    font->SetRawLineSpacing(18.0F);
    // Handed over before the first assertion that can leave the test early, so the font objects
    // are destroyed in that case too.
    for (Object* object : fonts)
        m_Owned.push_back(object);
    GUIStyle style;
    style.font.instanceID = font->GetInstanceID();
    style.wordWrap = true;
    style.padding.left = 3;
    style.padding.right = 4;
    const GUIContent content = TextContent("A line wider than thirty-two pixels");
    style.wordWrap = false;
    const Vector2f unwrapped = IMGUI::CalcMinMaxWidth(style, content);
    // The text's own width, without the padding of 3 + 4 = 7. It is measured, not written down, so
    // the test does not depend on the font's exact metrics.
    const float w = unwrapped.y - 7.0F;
    // A narrower text would put the wrapped minimum of 32 above its maximum.
    ASSERT_GT(w, 32.0F);
    EXPECT_FLOAT_EQ(unwrapped.x, w + 7.0F);
    style.wordWrap = true;
    const Vector2f wrapped = IMGUI::CalcMinMaxWidth(style, content);
    EXPECT_FLOAT_EQ(wrapped.x, 32.0F + 7.0F);
    EXPECT_FLOAT_EQ(wrapped.y, w + 7.0F);
    // A fixed width answers for both ends and the padding is not added: 90, not 97.
    style.fixedWidth = 90.0F;
    EXPECT_EQ(IMGUI::CalcMinMaxWidth(style, content), Vector2f(90.0F, 90.0F));
    style.fixedWidth = 0.0F;
    // Word wrap is still on here, yet the size is that of the text on a single line.
    const Vector2f size = IMGUI::CalcSize(style, content);
    EXPECT_FLOAT_EQ(size.x, w + 7.0F);
    EXPECT_GT(size.y, 0.0F);
}

TEST_F(GUIStyleTest, ButtonPressedInsideAndReleasedOutsideReturnsFalse)
{
    GUIStyle style;
    const Rectf rect(10.0F, 10.0F, 50.0F, 20.0F);
    GUIState& state = GetGUIState();
    OwnerGUIState owner;
    // Runs one event through a whole OnGUI pass. The event is a copy of the caller's, and its type
    // is read back after the pass to show whether the button used it. The same owner serves every
    // pass, so the button is known again between press and release.
    auto press = [&](InputEvent event)
    {
        state.SetEvent(event);
        state.clipStack.Begin(event);
        state.BeginOnGUI(owner);
        const bool clicked = IMGUI::DoButton(rect, TextContent("ok"), style);
        state.EndOnGUI();
        state.clipStack.End(event);
        state.SetOwnEventCurrent();
        return std::make_pair(clicked, event.type);
    };
    EXPECT_EQ(press(MouseEvent(kInputEventMouseDown, 20.0F, 20.0F)),
              std::make_pair(false, uint32_t(kInputEventUsed)));
    EXPECT_NE(state.GetHotControl(), 0);
    // x = 200 is outside the button, which spans 10 to 60. The release is still used and frees the
    // hot control, but it is no click.
    EXPECT_EQ(press(MouseEvent(kInputEventMouseUp, 200.0F, 20.0F)),
              std::make_pair(false, uint32_t(kInputEventUsed)));
    EXPECT_EQ(state.GetHotControl(), 0);
    press(MouseEvent(kInputEventMouseDown, 20.0F, 20.0F));
    EXPECT_EQ(press(MouseEvent(kInputEventMouseUp, 21.0F, 21.0F)),
              std::make_pair(true, uint32_t(kInputEventUsed)));
    EXPECT_EQ(state.changed, 1);
    // Space activates only the focused button.
    const std::pair<bool, uint32_t> unfocused = press(KeyDown(32));
    EXPECT_FALSE(unfocused.first);
    // The button is the only control in the pass, so the owner's first entry is its ID.
    const int id = owner.GetEntries()[0].id;
    state.keyboardControl = id;
    EXPECT_TRUE(press(KeyDown(32)).first);
    state.keyboardControl = 0;
}

TEST_F(GUIStyleTest, NullScriptContentIsEmptyWithAWarning)
{
    GUIContent content;
    // Text set beforehand shows that null clears the content instead of leaving it untouched.
    content.text = UTF16String("left over");
    LogCapture log;
    GUIContentFromScript(nullptr, content);
    EXPECT_TRUE(log.Contains("GUIContent is null. Use GUIContent.none."));
    EXPECT_EQ(content.text.length, 0);
    EXPECT_EQ(content.image, 0);
}
