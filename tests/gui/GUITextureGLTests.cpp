// GUITexture's nine slices on the real OpenGL ES devices: a 64 x 64 texture with red 16-pixel
// borders and a green middle, drawn into a 60 x 40 rectangle of the 64 x 64 back buffer, keeps
// 16 x 16 corners and leaves a 28 x 8 middle.
#include <string>
#include <vector>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "Runtime/text/TextMeshGenerator.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace
{
// Textured, tinted; alphaOnly samples the coverage of a font texture.
std::string TexturedShaderText(bool alphaOnly = false)
{
    // The vertex and fragment stages share one text, told apart by the VERTEX and FRAGMENT
    // defines. With alphaOnly the sampled alpha multiplies all four channels of the tint, and
    // since the pass sets no blending, a texel without coverage writes zero rather than leaving
    // the background.
    auto program = [alphaOnly](bool es3)
    {
        // ES 2 uses varying on both sides of the stage interface, while ES 3 uses out in the
        // vertex stage and in in the fragment stage, so the three words are chosen separately.
        const std::string in = es3 ? "in" : "attribute", out = es3 ? "out" : "varying",
                          fin = es3 ? "in" : "varying";
        // GLSL ES 3.00 wants #version ahead of all other source, so it follows the marker
        // directly, with no line break in between.
        std::string text = es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n";
        text += "#ifdef VERTEX\n" + in + " highp vec4 _glesVertex;\n" + in + " lowp vec4 _glesColor;\n" + in +
                " highp vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n" + out +
                " highp vec2 uv;\n" + out +
                " lowp vec4 tint;\nvoid main() {\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                "    uv = _glesMultiTexCoord0.xy;\n    tint = _glesColor;\n}\n#endif\n#ifdef FRAGMENT\n" +
                (es3 ? "out lowp vec4 _glesFragColor;\n" : "") + "uniform sampler2D _MainTex;\n" + fin +
                " highp vec2 uv;\n" + fin + " lowp vec4 tint;\nvoid main() {\n    " +
                (es3 ? "_glesFragColor = " : "gl_FragColor = ") + (es3 ? "texture" : "texture2D") +
                (alphaOnly ? "(_MainTex, uv).a * tint;\n" : "(_MainTex, uv) * tint;\n") + "}\n#endif\n\"\n";
        return text;
    };
    // The fp programs hold only their markers because the vp text already contains both stages.
    // Depth testing and culling are neutralised so that neither the quads' depth nor their winding
    // can hide them.
    return std::string(
               "Shader \"Test/GUITexture\" {\nProperties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
               "SubShader {\n    Pass {\n        ZTest Always\n        ZWrite Off\n        Cull Off\n"
               "        Program \"vp\" {\n            SubProgram \"gles \" {\n") +
           program(false) + "            }\n            SubProgram \"gles3 \" {\n" + program(true) +
           "            }\n        }\n        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } "
           "SubProgram \"gles3 \" { \"!!GLES3\" } }\n    }\n}\nFallback Off\n}\n";
}

// Runs each test on a real device and destroys the objects listed in m_Owned before the base
// fixture is torn down. A test must not destroy a listed object itself, as the list holds plain
// pointers.
class GUITextureGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureGUIClassesInitialized();
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        for (Object* object : m_Owned)
            DestroyObjectChecked(object);
        GLESDeviceTest::TearDown();
    }
    // Coordinates count from the bottom left, as in GL. The bytes are widened to int so that a
    // failed comparison prints numbers instead of characters.
    static std::vector<int> PixelAt(int x, int y)
    {
        uint8_t pixel[4] = {};
        GetGLDispatch().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    std::vector<Object*> m_Owned;
};

TEST_P(GUITextureGLTest, NineSlicedTextureKeepsItsCorners)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    texture->Reset();
    // Listed before the first ASSERT, so an early return from the test still leaves the texture to
    // TearDown.
    m_Owned.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0));
    texture->GetSettings().m_FilterMode = 0;
    std::vector<ColorRGBAByte> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Texels 16 to 47 in both directions are green, a 32 x 32 middle that the draw
            // squeezes into 28 x 8 pixels.
            const bool border = x < 16 || x >= 48 || y < 16 || y >= 48;
            pixels[size_t(y * 64 + x)] =
                border ? ColorRGBAByte(255, 0, 0, 255) : ColorRGBAByte(0, 255, 0, 255);
        }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    texture->Apply(false, false);
    Velto::Material* material =
        Velto::Material::CreateMaterialWithShaderText(core::string(TexturedShaderText().c_str()), 0);
    ASSERT_NE(material, nullptr);
    m_Owned.push_back(material);
    // The shader made from the text is an object of its own, so it is listed next to the material.
    m_Owned.push_back(material->GetShader());

    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F).GetPtr(), 1.0F, 0);
    // One unit becomes one pixel, so the rectangle passed to the draw and the coordinates read
    // back use the same numbers.
    LoadGUIPixelMatrix(float(kTestBackBufferSize), float(kTestBackBufferSize));
    // A y-up rectangle through DrawGUITexture's y-down rows: the bottom row is the rectangle's top.
    DrawGUITexture(Rectf(2.0F, 4.0F, 60.0F, 40.0F), texture, 16, 16, 16, 16,
                   ColorRGBAByte(255, 255, 255, 255), material);
    device.FinishRendering();
    const std::vector<int> red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, black = {0, 0, 0, 255};
    struct Case
    {
        int x, y;
        std::vector<int> expected;
    };
    // The rectangle covers x 2 to 61 and y 4 to 43. Its borders end at 2 + 16 = 18 and 4 + 16 = 20
    // and start again at 62 - 16 = 46 and 44 - 16 = 28, so green fills x 18 to 45 and y 20 to 27.
    // The points sit on both sides of these edges, and each black one lies just outside a
    // different side.
    const Case cases[] = {
        {2, 4, red},   {17, 19, red}, {18, 20, green}, {45, 27, green}, {46, 27, red},  {45, 28, red},
        {61, 43, red}, {1, 4, black}, {62, 20, black}, {30, 44, black}, {30, 3, black},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(PixelAt(c.x, c.y), c.expected);
    }
}

TEST_P(GUITextureGLTest, GUITextDrawsItsTextAroundItsPosition)
{
    Font* font = NewDynamicFont(kDejaVuSans, 12, m_Owned);
    NewFontTexture(*font, m_Owned);
    font->OnLoaded(1);
    font->SetRawLineSpacing(14.0F);
    Velto::Material* material =
        Velto::Material::CreateMaterialWithShaderText(core::string(TexturedShaderText(true).c_str()), 0);
    ASSERT_NE(material, nullptr);
    m_Owned.push_back(material);
    m_Owned.push_back(material->GetShader());
    // Not listed in m_Owned; the test destroys it at its end, so no ASSERT may return early after
    // this line.
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Text", "GUIText", nullptr);
    // The position is a fraction of the window: 0.5 of 64 pixels puts the text around x = 32,
    // which is checked below.
    gameObject->GetTransform()->SetLocalPosition(Vector3f(0.5F, 0.5F, 0.0F));
    GUIText* text = static_cast<GUIText*>(gameObject->FindComponentOfExactClass(GUIText::GetClassIDStatic()));
    text->SetFont(font);
    text->SetMaterial(material);
    text->m_Text = "Hello <b>x</b>";
    text->m_Anchor = 4;
    GetRenderManager()->SetWindowRect(
        Rectf(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize)));
    const Rectf cameraRect(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize));
    const Rectf r = text->GetScreenRect(cameraRect);
    EXPECT_GT(r.width, 20.0F);
    EXPECT_NEAR(r.x + r.width / 2.0F, 32.0F, 1.0F);
    ShaderLab::FastPropertyName mainTex("_MainTex");
    // The shader's default texture is white, whose alpha would fill whole glyph quads; the font's
    // texture supplies the glyph shapes.
    material->SetTexture(mainTex, font->GetTexture());

    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F).GetPtr(), 1.0F, 0);
    text->RenderGUIElement(cameraRect);
    device.FinishRendering();
    int inside = 0, outside = 0;
    for (int y = 0; y < kTestBackBufferSize; ++y)
        for (int x = 0; x < kTestBackBufferSize; ++x)
        {
            const bool lit = PixelAt(x, y)[0] > 64;
            // The margin is one pixel sideways but 14 pixels, one raw line spacing, above and
            // below the rectangle.
            const bool in = x >= int(r.x) - 1 && x <= int(r.x + r.width) + 1 && y >= int(r.y) - 14 &&
                            y <= int(r.y + r.height) + 14;
            (in ? inside : outside) += lit ? 1 : 0;
        }
    // The two counts work together: enough lit pixels inside show that text was drawn, and none
    // outside show that it was drawn in the right place.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    // The text object goes first because it refers to the font and the material, which TearDown
    // destroys afterwards. Cached meshes are looked up by font, so they are flushed while the font
    // still exists.
    DestroyObjectChecked(gameObject);
    FlushTextMeshCacheEntries();
}

INSTANTIATE_TEST_SUITE_P(Levels, GUITextureGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
