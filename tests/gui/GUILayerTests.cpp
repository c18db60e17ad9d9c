// The GUI layer (drawing order, hit tests, the pending changes), GUIText's default font and
// screen rectangle, and GUITexture's slices, rounding and colour.
#include <gtest/gtest.h>

#include "Runtime/gui/FrameGUI.h"
#include "Runtime/text/Font.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/text/TextMeshGenerator.h"
#include "tests/gui/GUITestSupport.h"

namespace
{
// Checks which GUI elements a layer draws and hits, and the rectangles and vertices that texts and
// textures produce. Tests of the layer place elements by viewport fractions on the fixture's 1024
// x 768 window, render, and then read the list of drawn ids or ask for a hit at a pixel. Rendering
// matters to both, because elements switched on or off join or leave the layer only at the next
// render. Geometry, text cache and logging are tested by calling their functions directly, with
// fonts and materials that the tests create and destroy themselves.
TEST_F(GUILayerTest, LargerZIsDrawnLastAndHitFirst)
{
    GUITexture* back = NewTexture(0.5F, 0.5F, 1.0F, 1.0F, 1.0F);
    GUITexture* front = NewTexture(0.5F, 0.5F, 2.0F, 1.0F, 1.0F);
    m_Layer->RenderGUILayer();
    const std::vector<int> drawn = GetLastRenderedGUIElements();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], back->GetInstanceID());
    EXPECT_EQ(drawn[1], front->GetInstanceID());
    EXPECT_EQ(m_Layer->HitTest(Vector2f(512.0F, 384.0F)), front);
    // Outside the camera's viewport nothing is hit, whatever the elements cover.
    m_Camera->SetNormalizedViewportRect(Rectf(0.0F, 0.0F, 0.5F, 1.0F));
    // The viewport now ends at x = 512, so 700 lies outside although both elements cover the whole
    // window.
    EXPECT_EQ(m_Layer->HitTest(Vector2f(700.0F, 384.0F)), nullptr);
}

// The same full-window element that would be hit on layer 0 is drawn but skipped by the hit test.
TEST_F(GUILayerTest, LayerTwoIsDrawnButNeverHit)
{
    GUITexture* ignored = NewTexture(0.5F, 0.5F, 1.0F, 1.0F, 1.0F, 2);
    m_Layer->RenderGUILayer();
    ASSERT_EQ(GetLastRenderedGUIElements().size(), 1u);
    EXPECT_EQ(GetLastRenderedGUIElements()[0], ignored->GetInstanceID());
    EXPECT_EQ(m_Layer->HitTest(Vector2f(512.0F, 384.0F)), nullptr);
}

TEST_F(GUILayerTest, RightAndTopEdgesMissLeftAndBottomEdgesHit)
{
    // x 256 to 768, y 192 to 576.
    GUITexture* element = NewTexture(0.5F, 0.5F, 0.0F, 0.5F, 0.5F);
    const Rectf cameraRect(0.0F, 0.0F, 1024.0F, 768.0F);
    struct Case
    {
        float x, y;
        bool hit;
    };
    // The low edge belongs to the element and the high edge does not, so two elements that share
    // an edge are never both hit there: 256 hits, 768 misses, 767.9 still hits.
    const Case cases[] = {{256.0F, 300.0F, true},  {768.0F, 300.0F, false}, {300.0F, 192.0F, true},
                          {300.0F, 576.0F, false}, {767.9F, 575.9F, true},  {255.9F, 300.0F, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(element->HitTest(Vector2f(c.x, c.y), cameraRect), c.hit);
    }
}

TEST_F(GUILayerTest, ElementEnabledThisFrameIsHitOnlyAfterTheNextRender)
{
    m_Layer->RenderGUILayer();
    GUITexture* element = NewTexture(0.5F, 0.5F, 0.0F, 1.0F, 1.0F);
    // The element exists and is enabled, but its addition waits for the next render.
    EXPECT_EQ(m_Layer->HitTest(Vector2f(512.0F, 384.0F)), nullptr);
    m_Layer->RenderGUILayer();
    EXPECT_EQ(m_Layer->HitTest(Vector2f(512.0F, 384.0F)), element);
    // Disabled: still hit until the next render.
    element->SetEnabled(false);
    // Removal waits in the same way, so code that hides an element can still receive it from a hit
    // test in the same frame.
    EXPECT_EQ(m_Layer->HitTest(Vector2f(512.0F, 384.0F)), element);
    m_Layer->RenderGUILayer();
    EXPECT_EQ(m_Layer->HitTest(Vector2f(512.0F, 384.0F)), nullptr);
}

TEST_F(GUILayerTest, CameraDrawsItsLayerThroughTheInstalledHookOnlyWhenEnabled)
{
    const CameraRenderHooks* hooks = nullptr;
    // Finds the table by its function pointer, since other hook tables may be installed alongside
    // it.
    for (const CameraRenderHooks* table : GetCameraRenderHooks())
        if (table->renderGUILayer == &RenderCameraGUILayer)
            hooks = table;
    ASSERT_NE(hooks, nullptr);
    NewTexture(0.5F, 0.5F, 0.0F, 1.0F, 1.0F);
    hooks->renderGUILayer(*m_Camera);
    EXPECT_EQ(GetLastRenderedGUIElements().size(), 1u);
    m_Layer->SetEnabled(false);
    hooks->renderGUILayer(*m_Camera);
    // The disabled layer must also empty the list left by the first call, not just skip drawing.
    EXPECT_TRUE(GetLastRenderedGUIElements().empty());
}

TEST_F(GUILayerTest, GUITextWithoutAnyFontLogsAndDrawsNothing)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Text", "GUIText", nullptr);
    m_GameObjects.push_back(gameObject);
    GUIText* text = static_cast<GUIText*>(gameObject->FindComponentOfExactClass(GUIText::GetClassIDStatic()));
    // No text has been set yet, so the width is zero before any font is needed.
    EXPECT_EQ(text->GetScreenRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F)).width, 0.0F);
    text->m_Text = "Hello";
    // Takes the default font away for the render below; the matching call with false ends that
    // state before the remaining checks.
    SetDefaultTextFontForTests(nullptr, true);
    {
        LogCapture log;
        text->RenderGUIElement(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
        EXPECT_TRUE(log.Contains("Couldn't load default font!"));
        // A missing font must stop the work before a mesh is made and cached.
        EXPECT_EQ(GetTextMeshCacheSize(), 0);
    }
    SetDefaultTextFontForTests(nullptr, false);
    text->m_Text = "";
    const Rectf empty = text->GetScreenRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
    // An empty text gives the zero rectangle itself, not an empty one placed at the object's
    // position.
    EXPECT_EQ(empty.x, 0.0F);
    EXPECT_EQ(empty.y, 0.0F);
    EXPECT_EQ(empty.width, 0.0F);
    EXPECT_EQ(empty.height, 0.0F);
}

TEST_F(GUILayerTest, NineSlicesKeepTheBordersAndRoundTheEdges)
{
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
    // With a 16-pixel border on a 64-pixel texture, the inner cuts fall at 16 and 200 - 16 = 184
    // across, 16 and 100 - 16 = 84 down the rows, and at 16 / 64 = 0.25 and 48 / 64 = 0.75 in the
    // texture.
    BuildGUITextureGeometry(Rectf(0.0F, 0.0F, 200.0F, 100.0F), Rectf(0.0F, 0.0F, 1.0F, 1.0F), 16, 16, 16, 16,
                            64.0F, 64.0F, ColorRGBAByte(255, 255, 255, 255), false, vertices, indices);
    ASSERT_EQ(vertices.size(), 16u);
    // Nine cells of two triangles with three indices each make 54; the 16 corners are shared
    // between cells.
    ASSERT_EQ(indices.size(), 54u);
    const float columns[4] = {0.0F, 16.0F, 184.0F, 200.0F}, rows[4] = {0.0F, 16.0F, 84.0F, 100.0F};
    const float us[4] = {0.0F, 0.25F, 0.75F, 1.0F};
    for (int k = 0; k < 16; ++k)
    {
        // Vertices run row by row, so k % 4 is the column and k / 4 the row; vertex 6 is column 2
        // of row 1.
        EXPECT_FLOAT_EQ(vertices[size_t(k)].x, columns[k % 4]);
        EXPECT_FLOAT_EQ(vertices[size_t(k)].y, rows[k / 4]);
        EXPECT_FLOAT_EQ(vertices[size_t(k)].u, us[k % 4]);
        EXPECT_FLOAT_EQ(vertices[size_t(k)].v, us[k / 4]);
    }
    // The middle cell: 168 x 68.
    EXPECT_FLOAT_EQ(vertices[6].x - vertices[5].x, 168.0F);
    EXPECT_FLOAT_EQ(vertices[9].y - vertices[5].y, 68.0F);

    struct Case
    {
        float x, expected;
    };
    // Halves round upwards, as floor(x + 0.5) does: 10.5 gives 11 and -0.5 gives 0. Rounding away
    // from zero would give -1 for the second.
    for (const Case& c : {Case{10.5F, 11.0F}, Case{-0.5F, 0.0F}, Case{10.4F, 10.0F}})
    {
        BuildGUITextureGeometry(Rectf(c.x, 0.0F, 20.0F, 20.0F), Rectf(0.0F, 0.0F, 1.0F, 1.0F), 0, 0, 0, 0,
                                8.0F, 8.0F, ColorRGBAByte(), true, vertices, indices);
        // Zero borders collapse the grid to a single quad. The vectors still hold the previous
        // result when passed in, so this also shows that they are replaced, not appended to.
        ASSERT_EQ(vertices.size(), 4u);
        EXPECT_FLOAT_EQ(vertices[0].x, c.expected);
    }
    // Two triangles that share the edge between vertices 1 and 2.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
}

TEST_F(GUILayerTest, GUITextureDefaultsAndScreenRect)
{
    GUITexture* element = NewTexture(0.5F, 0.5F, 0.0F, 1.0F, 1.0F);
    // Resets the element's own values; the scale of 1 sits on the transform, so the rectangle
    // below still fills the window.
    element->Reset();
    const ColorRGBAByte color = element->GetVertexColor();
    EXPECT_EQ(color.r, 128);
    EXPECT_EQ(color.g, 128);
    EXPECT_EQ(color.b, 128);
    EXPECT_EQ(color.a, 128);
    const Rectf full = element->GetScreenRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
    EXPECT_FLOAT_EQ(full.x, 0.0F);
    EXPECT_FLOAT_EQ(full.y, 0.0F);
    EXPECT_FLOAT_EQ(full.width, 1024.0F);
    EXPECT_FLOAT_EQ(full.height, 768.0F);
    // The inset shifts the origin and adds to the size: x = 0 + 10, width = 1024 - 20 = 1004,
    // height = 768 - 10 = 758.
    element->m_PixelInset = Rectf(10.0F, 5.0F, -20.0F, -10.0F);
    const Rectf inset = element->GetScreenRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
    EXPECT_FLOAT_EQ(inset.x, 10.0F);
    EXPECT_FLOAT_EQ(inset.width, 1004.0F);
    EXPECT_FLOAT_EQ(inset.height, 758.0F);
}

// A null texture must end in a log message, not a crash; the null material plays no part in the
// expected text.
TEST_F(GUILayerTest, DrawGUITextureWithoutTextureLogs)
{
    LogCapture log;
    DrawGUITexture(Rectf(0.0F, 0.0F, 10.0F, 10.0F), nullptr, ColorRGBAByte(255, 255, 255, 255), nullptr);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
}

TEST_F(GUILayerTest, TheFrameAgesTheTextCacheThroughTheBuiltInFrameGUI)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
    font->Reset();
    ASSERT_NE(GetTextMesh(UTF16String("x"), font, 0, 0, 0.0F, 4.0F, 1.0F, true, true,
                          ColorRGBAByte(255, 255, 255, 255)),
              nullptr);
    EXPECT_EQ(GetTextMeshCacheSize(), 1);
    // Nothing asks for the mesh again during these six trims, so its entry grows old and is
    // dropped.
    for (int frame = 0; frame < 6; ++frame)
        GetFrameGUI().TrimTextCache();
    EXPECT_EQ(GetTextMeshCacheSize(), 0);
    DestroyObjectChecked(font);
}
} // namespace

namespace
{
TEST_F(GUILayerTest, PixelCorrectGUITextIsCentredOnItsPositionForAnchorFour)
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
    font->Reset();
    font->SetRawLineSpacing(12.0F);
    // Gives each printable ASCII character the same advance of 5, so expected widths are simple
    // multiples.
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.width = 5.0F;
        info.vert = Rectf(0.0F, 0.0F, 5.0F, -10.0F);
        font->GetCharacterRects().push_back(info);
    }
    // The rectangles were pushed straight into the font's list, so the lookup has to be rebuilt
    // before characters can be found.
    font->RebuildCharacterLookup();
    Velto::Material* material =
        static_cast<Velto::Material*>(Object::CreateByClassID(Velto::Material::GetClassIDStatic()));
    material->Reset();
    font->SetMaterial(material);

    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Text", "GUIText", nullptr);
    m_GameObjects.push_back(gameObject);
    gameObject->GetTransform()->SetLocalPosition(Vector3f(0.5F, 0.5F, 0.0F));
    GUIText* text = static_cast<GUIText*>(gameObject->FindComponentOfExactClass(GUIText::GetClassIDStatic()));
    text->SetFont(font);
    // The tags are markup and take no width: four visible characters of 5 make 20, and one line
    // gives the height of 12.
    text->m_Text = "ab<b>cd</b>";
    text->m_Anchor = 4;
    text->m_PixelOffset = Vector2f(3.0F, -2.0F);
    const Rectf r = text->GetScreenRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
    EXPECT_FLOAT_EQ(r.width, 20.0F);
    EXPECT_FLOAT_EQ(r.height, 12.0F);
    // The centre is the position in pixels plus the offset: 0.5 * 1024 + 3 = 515 across and 0.5 *
    // 768 - 2 = 382 for y.
    EXPECT_FLOAT_EQ(r.x + r.width / 2.0F, 515.0F);
    EXPECT_FLOAT_EQ(r.y + r.height / 2.0F, 382.0F);
    // Drops the cached meshes made with this font and material before both are destroyed.
    FlushTextMeshCacheEntries();
    DestroyObjectChecked(material);
    DestroyObjectChecked(font);
}
} // namespace
