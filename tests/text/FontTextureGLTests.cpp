// The dynamic font texture on the real OpenGL ES devices: block layout, glyph shaping and
// placement (traced at the GL), growth and its cap, the rebuild's notifications, and TextMesh.
#include <gtest/gtest.h>

#include "Host/gl/GLRecording.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/text/TextMesh.h"
#include "Runtime/text/TextMeshGenerator.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/text/TextTestSupport.h"

namespace
{
struct SubUpload
{
    int x, y, width, height;
};

std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

class FontTextureGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        EnsureTextClassesInitialized();
    }
    void TearDown() override
    {
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        for (Object* object : m_Owned)
            DestroyObjectChecked(object);
        Font::SetTextureRebuildCallback(nullptr);
        SetFlushTextMeshCacheFunction(nullptr);
        RegisterTextMeshRebuild();
        GLESDeviceTest::TearDown();
    }
    Font* NewFont(int size, int padding = 0, int spacing = 1)
    {
        Font* font = NewDynamicFont(kDejaVuSans, size, m_Owned);
        font->SetCharacterPadding(padding);
        font->SetCharacterSpacing(spacing);
        NewFontTexture(*font, m_Owned);
        font->OnLoaded(1);
        return font;
    }
    bool Cache(Font& font, const char* text, int size = 0, int style = 0)
    {
        const std::vector<uint16_t> units = UTF16(text);
        return font.CacheCharactersForText(units.data(), int(units.size()), size, style, {});
    }
    // Sub-image uploads except the whole-texture clear.
    std::vector<SubUpload> TraceGlyphUploads(Font& font, const char* text)
    {
        std::vector<SubUpload> uploads;
        GLCallRecorder recorder;
        GLCallHook<&GLDispatch::TexSubImage2D> hook(
            recorder,
            [&](GLenum, GLint, GLint x, GLint y, GLsizei w, GLsizei h, GLenum, GLenum, const void*) {
                uploads.push_back({x, y, w, h});
            });
        EXPECT_TRUE(Cache(font, text));
        return uploads;
    }
    static const CharacterInfo& Last(Font& font) { return font.GetCharacterRects().back(); }

    std::vector<Object*> m_Owned;
    std::vector<Velto::GameObject*> m_GameObjects;
};

TEST_P(FontTextureGLTest, BlocksAndTheFirstCellsOfABlock)
{
    Font* font = NewFont(16);
    EXPECT_EQ(256, font->GetTextureWidth());
    EXPECT_EQ(128, font->GetBlockSize());
    EXPECT_EQ(4, (font->GetTextureWidth() / font->GetBlockSize()) *
                     (font->GetTextureHeight() / font->GetBlockSize()));

    const std::vector<SubUpload> uploads = TraceGlyphUploads(*font, "oec");
    ASSERT_EQ(3u, uploads.size());
    std::vector<CharacterInfo>& rects = font->GetCharacterRects();
    ASSERT_EQ(3u, rects.size());
    EXPECT_EQ(0, uploads[0].x);
    EXPECT_EQ(0, uploads[0].y);
    // Spacing 1: the second cell starts one texel after the first glyph, the third under it.
    EXPECT_EQ(uploads[0].width + 1, uploads[1].x);
    EXPECT_EQ(0, uploads[1].y);
    EXPECT_EQ(0, uploads[2].x);
    EXPECT_EQ(uploads[0].height + 1, uploads[2].y);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(float(uploads[i].width) / 256.0F, rects[i].uv.width);
        EXPECT_FLOAT_EQ(-float(uploads[i].height) / 256.0F, rects[i].uv.height);
        EXPECT_FLOAT_EQ(float(uploads[i].y + uploads[i].height) / 256.0F, rects[i].uv.y);
    }
}

TEST_P(FontTextureGLTest, WideGlyphsAreStoredRotatedAndPaddingOffsetsTheBitmap)
{
    Font* font = NewFont(16, 1, 1);
    const std::vector<SubUpload> uploads = TraceGlyphUploads(*font, "-l");
    ASSERT_EQ(2u, uploads.size());
    const CharacterInfo& dash = font->GetCharacterRects()[0];
    const CharacterInfo& ell = font->GetCharacterRects()[1];
    EXPECT_TRUE(dash.flipped);
    EXPECT_FALSE(ell.flipped);
    // Stored rotated: the upload is taller than wide, while the glyph's own rectangle is wide.
    EXPECT_GT(uploads[0].height, uploads[0].width);
    EXPECT_GT(dash.vert.width, -dash.vert.height);
    // Padding 1: the bitmap sits one texel in, the uv covers bitmap + 2 texels.
    EXPECT_EQ(1, uploads[0].x);
    EXPECT_EQ(1, uploads[0].y);
    EXPECT_FLOAT_EQ(float(uploads[0].width + 2) / 256.0F, dash.uv.width);
    EXPECT_FLOAT_EQ(-float(uploads[0].height + 2) / 256.0F, dash.uv.height);
    // The cell is bitmap + spacing + 2 × padding wide: the next bitmap starts 1 texel into it.
    EXPECT_EQ(uploads[0].width + 1 + 2 + 1, uploads[1].x);
}

TEST_P(FontTextureGLTest, FullTexturesGrowAndStopAtTheCapWithTheError)
{
    Font* font = NewFont(16);
    std::vector<std::pair<int, int>> sizes;
    GLCallRecorder recorder;
    GLCallHook<&GLDispatch::TexImage2D> hook(
        recorder,
        [&](GLenum, GLint level, GLint, GLsizei w, GLsizei h, GLint, GLenum, GLenum, const void*)
        {
            if (level == 0)
                sizes.push_back({w, h});
        });
    std::string text;
    for (int c = 33; c < 127; ++c)
        text += char(c);
    EXPECT_TRUE(Cache(*font, text.c_str(), 80));
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(std::make_pair(256, 512), sizes[0]);
    EXPECT_EQ(std::make_pair(512, 512), sizes[1]);
    EXPECT_TRUE(font->HasCharacterInfo('~', 80, 0));

    const int savedMax = gGraphicsCaps.maxTextureSize;
    gGraphicsCaps.maxTextureSize = 512;
    Font* capped = NewFont(16);
    LogCapture log;
    EXPECT_FALSE(Cache(*capped, text.c_str(), 200));
    EXPECT_TRUE(
        log.Contains("Failed to generate dynamic font texture, because all the needed characters do not fit "
                     "onto a single texture. Try using less text or a smaller font size."));
    // The size stays that of the texture, so later glyphs get rectangles inside it.
    Texture* texture = capped->GetTexture();
    EXPECT_EQ(texture->GetDataWidth(), capped->GetTextureWidth());
    EXPECT_EQ(texture->GetDataHeight(), capped->GetTextureHeight());
    EXPECT_TRUE(Cache(*capped, "ab"));
    for (const CharacterInfo& info : capped->GetCharacterRects())
    {
        EXPECT_LE(info.uv.x + info.uv.width, 1.0F);
        EXPECT_LE(info.uv.y, 1.0F);
    }
    gGraphicsCaps.maxTextureSize = savedMax;
}

// A size larger than the glyph cache can hold renders at the largest it can, with one warning
// for the font; layout asks for the glyph at the size it gave and finds the capped one.
TEST_P(FontTextureGLTest, GlyphSizesAreCappedAtWhatTheTextureCanHold)
{
    Font* font = NewFont(16);
    font->SetName("Big");
    const int cap = std::min(gGraphicsCaps.maxTextureSize, 4096) / 2;
    LogCapture log;
    EXPECT_TRUE(Cache(*font, "A", 30000));
    EXPECT_TRUE(Cache(*font, "B", 100000));
    EXPECT_TRUE(Cache(*font, "C", cap + 1));
    const std::string text = log.Text();
    EXPECT_NE(std::string::npos,
              text.find("Font size 30000 of font 'Big' is larger than its glyph texture can "
                        "hold; it renders at " +
                        std::to_string(cap)))
        << text;
    const std::string warning = "larger than its glyph texture can hold";
    EXPECT_EQ(text.find(warning), text.rfind(warning)) << "one warning for the font: " << text;
    EXPECT_FALSE(log.Contains("Failed to generate dynamic font texture")) << log.Text();
    EXPECT_TRUE(font->HasCharacterInfo('A', 30000, 0));
    EXPECT_TRUE(font->HasCharacterInfo('A', cap, 0));
    EXPECT_EQ(font->GetGlyphAdvance('B', cap, 0), font->GetGlyphAdvance('B', 100000, 0));
    EXPECT_GT(font->GetGlyphAdvance('C', cap, 0), 0.0F);
    for (const CharacterInfo& info : font->GetCharacterRects())
        EXPECT_EQ(cap, info.size);

    // The layout uses the capped size too: its lines are as high as the glyphs it places.
    const auto lineHeight = [&](int size)
    {
        TextLayoutSettings settings;
        settings.text = UTF16String("AB");
        settings.font = font;
        settings.fontSize = size;
        TextLayout layout;
        GenerateTextLayout(settings, layout);
        return layout.lines.empty() ? 0.0F : layout.lines[0].height;
    };
    EXPECT_EQ(lineHeight(cap), lineHeight(30000));
    EXPECT_GT(lineHeight(cap), lineHeight(cap / 2));

    // A font whose own size is beyond the cap renders size 0 at the cap too.
    Font* huge = NewFont(50000);
    EXPECT_TRUE(Cache(*huge, "D"));
    EXPECT_TRUE(huge->HasCharacterInfo('D', 0, 0));
    EXPECT_EQ(cap, huge->GetCharacterRects().back().size);
}

TEST_P(FontTextureGLTest, ARebuildKeepsThisFramesGlyphsUnderTheirOwnCodesAndNotifiesInOrder)
{
    Font* font = NewFont(16);
    font->SetAsciiStartOffset(1);
    FontFrameCounter() += 1;
    EXPECT_TRUE(Cache(*font, "AB"));
    Events().clear();
    SetFlushTextMeshCacheFunction([] { Events().push_back("flush"); });
    SetRebuildAllTextMeshesFunction([] { Events().push_back("textmeshes"); });
    Font::SetTextureRebuildCallback([](Font&) { Events().push_back("script"); });
    std::string text;
    for (int c = 33; c < 127; ++c)
        text += char(c);
    EXPECT_TRUE(Cache(*font, text.c_str(), 80));
    EXPECT_EQ((std::vector<std::string>{"flush", "textmeshes", "script"}), Events());
    // Used in this frame, so kept through the rebuild, as the characters they are.
    EXPECT_TRUE(font->HasCharacterInfo('A', 16, 0));
    EXPECT_TRUE(font->HasCharacterInfo('B', 16, 0));
    EXPECT_FALSE(font->HasCharacterInfo('@', 16, 0));
}

TEST_P(FontTextureGLTest, TextMeshRegeneratesOnChangeOnlyAndPlacesItsAnchor)
{
    Font* font = NewFont(16);
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Text", "Transform", "TextMesh", nullptr);
    m_GameObjects.push_back(gameObject);
    TextMesh* text =
        static_cast<TextMesh*>(gameObject->FindComponentOfExactClass(TextMesh::GetClassIDStatic()));
    ASSERT_NE(nullptr, text);
    text->SetFont(font);
    const int before = text->GetGenerationCount();
    text->SetText("Hello");
    text->SetText("Hello");
    EXPECT_EQ(before + 1, text->GetGenerationCount());
    EXPECT_EQ(5u * 6u - 0u, text->GetGeometry().indices.size());

    const TextMeshGeometry& g = text->GetGeometry();
    // Pixel scale 0.1 and character size 1: 10 layout pixels are one unit.
    float minX = 1e9F, maxX = -1e9F;
    for (const Vector3f& v : g.vertices)
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    EXPECT_NEAR(g.width * 0.1F, maxX - minX, 0.4F);

    text->SetAnchor(5);
    EXPECT_FLOAT_EQ(-text->GetGeometry().width, text->GetLastOffset().x);
    EXPECT_FLOAT_EQ(text->GetGeometry().height / 2.0F, text->GetLastOffset().y);
    text->SetAnchor(4);
    text->SetAlignment(1);
    EXPECT_FLOAT_EQ(0.0F, text->GetLastOffset().x);
    text->SetCharacterSize(0.0F);
    for (const Vector3f& v : text->GetGeometry().vertices)
        EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), v);

    // The MeshRenderer the requirement added (looked up by its exact class) holds the geometry.
    Object* renderer = gameObject->FindComponentOfExactClass(kClassIDMeshRenderer);
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(renderer->GetInstanceID(), text->GetMeshRendererInstanceID());
}

// The geometry goes into the TextMesh's own hidden mesh, which its MeshRenderer draws: positions,
// uvs, colours and triangles of the layout, bounds around them, a shorter text shrinking it, and
// the mesh destroyed with the TextMesh.
TEST_P(FontTextureGLTest, TextMeshWritesItsMeshAndHandsItToTheMeshRenderer)
{
    Font* font = NewFont(16);
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Text", "Transform", "TextMesh", nullptr);
    TextMesh* text =
        static_cast<TextMesh*>(gameObject->FindComponentOfExactClass(TextMesh::GetClassIDStatic()));
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
    ASSERT_NE(nullptr, text);
    ASSERT_NE(nullptr, renderer);
    text->SetFont(font);
    text->SetColor(ColorRGBAByte(10, 20, 30, 255));
    text->SetText("Hello");
    Mesh* mesh = text->GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(13, mesh->GetHideFlags());
    EXPECT_EQ(mesh, renderer->GetCachedMesh());

    const TextMeshGeometry& g = text->GetGeometry();
    const size_t n = g.vertices.size();
    ASSERT_GE(n, 20u);
    ASSERT_EQ(n, mesh->GetVertexCount());
    std::vector<Vector3f> positions(n);
    std::vector<Vector2f> uvs(n);
    std::vector<ColorRGBAByte> colors(n);
    mesh->GetVertices(positions.data());
    mesh->GetUV(0, uvs.data());
    mesh->GetColors32(colors.data());
    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_EQ(g.vertices[i], positions[i]) << i;
        EXPECT_EQ(g.uvs[i].x, uvs[i].x) << i;
        EXPECT_EQ(ColorRGBAByte(10, 20, 30, 255), colors[i]) << i;
    }
    DynamicArray<uint32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles, 0);
    ASSERT_EQ(g.indices.size(), triangles.Size());
    for (size_t i = 0; i < g.indices.size(); ++i)
        EXPECT_EQ(g.indices[i], triangles[uint32_t(i)]) << i;
    MinMaxAABB box;
    for (const Vector3f& v : g.vertices)
        box.Encapsulate(v);
    EXPECT_NEAR(box.GetCenter().x, mesh->GetLocalAABB().m_Center.x, 1e-5F);
    EXPECT_NEAR(box.GetExtent().y, mesh->GetLocalAABB().m_Extent.y, 1e-5F);

    // Fewer vertices than the old triangles reference.
    text->SetText("Hi");
    EXPECT_LT(text->GetGeometry().vertices.size(), n);
    EXPECT_EQ(text->GetGeometry().vertices.size(), mesh->GetVertexCount());
    triangles.Clear();
    mesh->GetTriangles(triangles, 0);
    EXPECT_EQ(text->GetGeometry().indices.size(), triangles.Size());
    text->SetText("");
    EXPECT_EQ(text->GetGeometry().vertices.size(), mesh->GetVertexCount());

    const int meshID = mesh->GetInstanceID();
    DestroyObjectChecked(gameObject);
    EXPECT_EQ(nullptr, Object::IDToPointer(meshID));
}

INSTANTIATE_TEST_SUITE_P(Levels, FontTextureGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
