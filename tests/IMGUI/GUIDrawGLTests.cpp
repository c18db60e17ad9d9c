// The built-in GUI resources of the built Data folder and style drawing through them on both
// OpenGL ES levels: fixed sizes, pixel rounding, the disabled GUI's half alpha and clipping.
#include <cstring>

#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/text/Font.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/IMGUI/IMGUITestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace
{
// Draws styles with a plain white background through the real GUI materials and reads pixels back,
// so a red value of 255 means covered, 0 means untouched and values between show the alpha. Each
// test sets up a style, draws it inside the callback given to Repaint, and samples with Red
// afterwards. Textures and fonts made here go into m_Owned, while a style refers to its texture by
// instance ID.
class GUIDrawGLTest : public IMGUIDrawGLTest
{
protected:
    Texture2D* WhiteTexture()
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
        texture->Reset();
        m_Owned.push_back(texture);
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
        std::vector<ColorRGBAByte> pixels(16, ColorRGBAByte(255, 255, 255, 255));
        texture->SetPixels32(0, pixels.data(), 16);
        texture->GetSettings().m_FilterMode = 0;
        texture->Apply(false, false);
        return texture;
    }
};
} // namespace

TEST_P(GUIDrawGLTest, DefaultFontBlendMaterialAndSkinSlots)
{
    std::vector<Object*> fonts;
    Font* custom = NewDynamicFont(kDejaVuSans, 12, fonts);
    m_Owned.insert(m_Owned.end(), fonts.begin(), fonts.end());
    SetDefaultFont(custom);
    EXPECT_EQ(GetGUIDefaultFont(), custom);
    // Null brings back the built-in font. The default font is shared state, so this also stops it
    // pointing at a font that belongs to this test.
    SetDefaultFont(nullptr);
    ASSERT_NE(GetGUIDefaultFont(), nullptr);
    EXPECT_STREQ(GetGUIDefaultFont()->GetName(), "Arial.ttf");
    EXPECT_EQ(GetBuiltinDefaultFont(), GetGUIDefaultFont());

    // Another test may already have made the clip texture; forgetting it first lets the null check
    // and the creation by the first material be seen.
    ForgetGUIClipTextureForTests();
    EXPECT_EQ(GetGUIClipTexture(), nullptr);
    ASSERT_NE(GetGUIBlendMaterial(), nullptr);
    Texture2D* clip = GetGUIClipTexture();
    ASSERT_NE(clip, nullptr) << "the first material makes the clip texture";
    EXPECT_EQ(clip->GetDataWidth(), 16);
    EXPECT_EQ(clip->GetRawImageData()[0], 0);
    // With 16 bytes to a row, index 17 is row 1, column 1: the first texel inside the zero border.
    EXPECT_EQ(clip->GetRawImageData()[17], 255);
    const ShaderLab::TexEnv* global =
        ShaderLab::GetGlobalProperties()->FindTexEnv(ShaderLab::FastPropertyName("_GUIClipTexture"));
    ASSERT_NE(global, nullptr);
    EXPECT_NE(GetGUITextMaterial(), nullptr);
    EXPECT_NE(GetGUIBlitMaterial(), nullptr);
    EXPECT_EQ(GetGUIBlendMaterial(), GetGUIBlendMaterial()) << "kept";

    EXPECT_EQ(GetBuiltinGUISkin(1), nullptr);
    EXPECT_EQ(GetBuiltinGUISkin(3), nullptr);
    EXPECT_EQ(GetBuiltinGUISkin(-1), nullptr);
}

TEST_P(GUIDrawGLTest, FixedWidthRoundedRowsAndTheDisabledHalfAlpha)
{
    GUIStyle style;
    style.states[0].background.instanceID = WhiteTexture()->GetInstanceID();
    style.fixedWidth = 30.0F;
    Repaint(
        [&style](GUIState&)
        { IMGUI::Draw(style, Rectf(4.0F, 10.5F, 10.0F, 8.0F), GUIContent(), false, false, false, false); });
    // The fixed width replaces the rect's 10, so columns 4 to 4 + 30 - 1 = 33 are covered.
    EXPECT_EQ(Red(3, 14), 0);
    EXPECT_EQ(Red(4, 14), 255);
    EXPECT_EQ(Red(33, 14), 255) << "fixed width 30";
    EXPECT_EQ(Red(34, 14), 0);
    EXPECT_EQ(Red(10, 10), 0) << "y 10.5 starts at row 11";
    EXPECT_EQ(Red(10, 11), 255);
    EXPECT_EQ(Red(10, 18), 255);
    EXPECT_EQ(Red(10, 19), 0);

    Repaint(
        [&style](GUIState& state)
        {
            state.enabled = 0;
            IMGUI::Draw(style, Rectf(4.0F, 10.0F, 10.0F, 8.0F), GUIContent(), false, false, false, false);
        });
    // White at alpha 0.5 over black gives 127.5. Over the white of the first Repaint it would stay
    // 255, so this also depends on the second one starting from black.
    EXPECT_NEAR(Red(10, 14), 128, 2) << "half alpha over black";
}

TEST_P(GUIDrawGLTest, ClipsCutDrawingAtTheirEdges)
{
    GUIStyle style;
    style.states[0].background.instanceID = WhiteTexture()->GetInstanceID();
    Repaint(
        [&style](GUIState& state)
        {
            state.clipStack.Push(state.GetEvent(), Rectf(10.0F, 10.0F, 20.0F, 20.0F), Vector2f(0.0F, 0.0F),
                                 Vector2f(0.0F, 0.0F), false);
            // Local (0, 0) is screen (10, 10); the style reaches past the clip on every side.
            IMGUI::Draw(style, Rectf(-5.0F, -5.0F, 40.0F, 40.0F), GUIContent(), false, false, false, false);
            state.clipStack.Pop(state.GetEvent());
        });
    // The clip covers screen 10 to 30 and the style 5 to 45, so pixels 8 and 32 lie inside the
    // style but outside the clip.
    EXPECT_EQ(Red(8, 20), 0);
    EXPECT_EQ(Red(12, 20), 255);
    EXPECT_EQ(Red(27, 27), 255);
    EXPECT_EQ(Red(32, 20), 0);
    EXPECT_EQ(Red(20, 32), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, GUIDrawGLTest, ::testing::Values(2, 3), APILevelName());
