// The sprite renderer: tint bytes, sprite changes and the texture properties, and its draws on
// both OpenGL ES levels, counted in draw calls: one sprite, batches of at most 2048 indices with a
// larger sprite drawn alone, none for a sprite without its texture's pixels, and which passes of a
// sprite of tint alpha 0 leave the pixels alone.
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/sprites/SpriteRenderer.h"
#include "tests/gfx/TestGfxDevice.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/sprites/SpriteTestSupport.h"
#include "tests/support/BuiltinResourcesFile.h"

namespace
{
class SpriteRendererObjects
{
protected:
    ~SpriteRendererObjects()
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
    }
    // A 4 by 4 texture, or one with no pixels (`size` 0), as one refused when read is left.
    Texture2D* NewTexture(int size)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
        m_Objects.push_back(texture);
        texture->Reset();
        if (size > 0)
        {
            EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, 0));
        }
        return texture;
    }
    // A triangle sprite whose index list repeats the triangle to `indices` entries, on a texture.
    Sprite* NewSprite(int indices)
    {
        Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassIDSprite));
        m_Objects.push_back(sprite);
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = NewTexture(4);
        data.vertices.resize(3);
        data.vertices[1].pos = Vector3f(1.0F, 0.0F, 0.0F);
        data.vertices[2].pos = Vector3f(0.0F, 1.0F, 0.0F);
        for (int i = 0; i < indices; ++i)
            data.indices.push_back(uint16_t(i % 3));
        return sprite;
    }
    SpriteRenderer* NewRenderer(Sprite* sprite)
    {
        SpriteRenderer* renderer =
            static_cast<SpriteRenderer*>(Object::CreateByClassID(kClassIDSpriteRenderer));
        m_Objects.insert(m_Objects.begin(), renderer);
        renderer->SetSprite(PPtr<Sprite>(sprite));
        return renderer;
    }
    std::vector<Object*> m_Objects;
};

class SpriteRendererTest : public ::testing::Test, protected SpriteRendererObjects
{
protected:
    void SetUp() override { EnsureSpriteClassesRegistered(); }
};

class SpriteRendererGLTest : public DrawTest, protected SpriteRendererObjects
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        EnsureSpriteClassesRegistered();
    }
    int DrawCalls(const std::vector<int>& indexCounts)
    {
        std::vector<BatchInstanceData> entries;
        for (int count : indexCounts)
        {
            BatchInstanceData entry;
            entry.xform.SetIdentity();
            entry.renderer = NewRenderer(NewSprite(count));
            entry.subsetIndex = 0;
            entry.xformType = 0;
            entries.push_back(entry);
        }
        m_Device->ResetFrameStats();
        SpriteRenderer::RenderBatch(entries.data(), int(entries.size()), PositionBindings());
        return m_Device->GetFrameStats().counters.drawCalls;
    }
};
} // namespace

TEST_F(SpriteRendererTest, TintBytesAreClampedAndRounded)
{
    struct Case
    {
        ColorRGBAf tint;
        ColorRGBAByte bytes;
    };
    const Case cases[] = {
        {ColorRGBAf(2.0F, -1.0F, 0.5F, 1.0F), ColorRGBAByte(255, 0, 128, 255)},
        {ColorRGBAf(0.0F, 1.0F, 0.25F, 0.0F), ColorRGBAByte(0, 255, 64, 0)},
        {ColorRGBAf(NAN, 0.999F, 0.001F, 0.5F), ColorRGBAByte(0, 255, 0, 128)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, SpriteRenderer::ToActiveColorSpaceByte(c.tint));
}

int s_ColorSpace = kGammaColorSpace;

// A batch converts each renderer's tint in the active colour space, runs of one tint included.
TEST_F(SpriteRendererTest, BatchedSpritesTakeTheirOwnTintInTheActiveColourSpace)
{
    TestGfxDevice device;
    SetGfxDevice(&device);
    SetColorSpaceForDeviceProvider([] { return s_ColorSpace; });
    const ColorRGBAf tints[] = {ColorRGBAf(1.0F, 0.0F, 0.0F, 1.0F), ColorRGBAf(1.0F, 0.0F, 0.0F, 1.0F),
                                ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F), ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F),
                                ColorRGBAf(NAN, 0.25F, 2.0F, 1.0F), ColorRGBAf(NAN, 0.25F, 2.0F, 1.0F)};
    const int kSprites = int(sizeof(tints) / sizeof(tints[0]));
    Sprite* sprite = NewSprite(3);
    std::vector<BatchInstanceData> entries(kSprites);
    for (int i = 0; i < kSprites; ++i)
    {
        entries[i].xform.SetIdentity();
        SpriteRenderer* renderer = NewRenderer(sprite);
        renderer->SetColor(tints[i]);
        entries[i].renderer = renderer;
        entries[i].subsetIndex = entries[i].xformType = 0;
    }
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    uint32_t grey[2] = {};
    for (int space : {int(kGammaColorSpace), int(kLinearColorSpace)})
    {
        SCOPED_TRACE(space);
        s_ColorSpace = space;
        SpriteRenderer::RenderBatch(entries.data(), kSprites, channels);
        // The colour follows the position in every vertex.
        const size_t stride = device.dynamicVBO.vertices.size() / size_t(kSprites * 3);
        ASSERT_GE(stride, size_t(16));
        for (int v = 0; v < kSprites * 3; ++v)
        {
            uint32_t color;
            std::memcpy(&color, device.dynamicVBO.vertices.data() + size_t(v) * stride + 12, 4);
            EXPECT_EQ(SpriteRenderer::ToActiveColorSpaceByte(tints[v / 3]).GetUInt32(), color) << v;
        }
        grey[space] = SpriteRenderer::ToActiveColorSpaceByte(tints[2]).GetUInt32();
    }
    EXPECT_NE(grey[0], grey[1]);
    SetColorSpaceForDeviceProvider(nullptr);
    SetGfxDevice(nullptr);
}

TEST_F(SpriteRendererTest, ConstructionResetAndSpriteChanges)
{
    Sprite* sprite = NewSprite(3);
    SpriteRenderer* renderer = NewRenderer(nullptr);
    EXPECT_EQ(kRendererSprite, renderer->GetRendererType());
    EXPECT_FALSE(renderer->GetCastShadows());
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_EQ(ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F), renderer->GetColor());
    // Before graphics start-up the default material is not there: one null slot.
    renderer->ResetFromContext();
    ASSERT_EQ(1, renderer->GetMaterialCount());
    EXPECT_TRUE(renderer->GetMaterial(0).IsNull());

    renderer->SetSprite(PPtr<Sprite>(sprite));
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    const uint32_t hash = renderer->GetPropertyBlockHash();
    EXPECT_NE(0u, hash);
    const int properties = int(renderer->GetCustomProperties()->GetProperties().Size());
    EXPECT_EQ(2, properties);

    // The same sprite again marks nothing.
    AABB box;
    renderer->GetWorldAABB(box);
    renderer->SetSprite(PPtr<Sprite>(sprite));
    EXPECT_FALSE(renderer->IsBoundsDirty());
    // A null sprite marks the bounds and keeps the texture properties.
    renderer->SetSprite(PPtr<Sprite>());
    EXPECT_TRUE(renderer->IsBoundsDirty());
    EXPECT_EQ(properties, int(renderer->GetCustomProperties()->GetProperties().Size()));
    EXPECT_EQ(hash, renderer->GetPropertyBlockHash());
    renderer->GetWorldAABB(box);
    EXPECT_EQ(0.0F, box.m_Extent.x);
}

TEST_P(SpriteRendererGLTest, BatchesHoldAtMost2048IndicesAndALargerSpriteDrawsAlone)
{
    struct Case
    {
        std::vector<int> indexCounts;
        int drawCalls;
    };
    const Case cases[] = {
        {{1500, 600}, 2},  {{1000, 1048}, 1}, {{6, 3000, 6}, 3},
        {{6, 6, 6, 6}, 1}, {{3000}, 1},       {{2048, 3}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.indexCounts));
        EXPECT_EQ(c.drawCalls, DrawCalls(c.indexCounts));
    }
    // An entry without a sprite adds nothing to its run.
    SpriteRenderer* empty = NewRenderer(nullptr);
    BatchInstanceData entries[2];
    for (BatchInstanceData& entry : entries)
    {
        entry.xform.SetIdentity();
        entry.subsetIndex = entry.xformType = 0;
    }
    entries[0].renderer = empty;
    entries[1].renderer = NewRenderer(NewSprite(3));
    m_Device->ResetFrameStats();
    SpriteRenderer::RenderBatch(entries, 2, PositionBindings());
    EXPECT_EQ(1, m_Device->GetFrameStats().counters.drawCalls);
}

TEST_P(SpriteRendererGLTest, OneSpriteDrawsOnceAndAnEmptyOneNotAtAll)
{
    SpriteRenderer* renderer = NewRenderer(NewSprite(6));
    m_Device->ResetFrameStats();
    renderer->Render(0, PositionBindings());
    EXPECT_EQ(1, m_Device->GetFrameStats().counters.drawCalls);
    renderer->SetSprite(PPtr<Sprite>(NewSprite(0)));
    m_Device->ResetFrameStats();
    renderer->Render(0, PositionBindings());
    EXPECT_EQ(0, m_Device->GetFrameStats().counters.drawCalls);
}

// A sprite whose texture is missing, or was refused when read (an empty texture), draws nothing,
// alone or in a batch, where the default material's white would show its mesh.
TEST_P(SpriteRendererGLTest, ASpriteWhoseTextureIsMissingOrEmptyDrawsNothing)
{
    const struct
    {
        const char* texture;
        int size; // -1 for none
        int drawCalls;
    } cases[] = {{"missing", -1, 0}, {"empty", 0, 0}, {"4 by 4", 4, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.texture);
        Sprite* sprite = NewSprite(6);
        sprite->GetRenderData().texture = c.size < 0 ? nullptr : NewTexture(c.size);
        SpriteRenderer* renderer = NewRenderer(sprite);
        m_Device->ResetFrameStats();
        renderer->Render(0, PositionBindings());
        EXPECT_EQ(c.drawCalls, m_Device->GetFrameStats().counters.drawCalls);
        BatchInstanceData entries[2];
        for (BatchInstanceData& entry : entries)
        {
            entry.xform.SetIdentity();
            entry.subsetIndex = entry.xformType = 0;
            entry.renderer = renderer;
        }
        m_Device->ResetFrameStats();
        SpriteRenderer::RenderBatch(entries, 2, PositionBindings());
        EXPECT_EQ(c.drawCalls, m_Device->GetFrameStats().counters.drawCalls);
    }
}

// The built Data folder's built-in resources, with the default sprite material, once for the process.
bool EnsureDefaultSpriteMaterial()
{
    static const bool s_Ready = []
    {
        EnsureSpriteClassesRegistered();
        if (!RegisterBuiltinResourcesFile(VELTO_SPRITES_BUILTIN_RESOURCES))
            return false;
        SpriteRenderer::LoadDefaultSpriteMaterial();
        return SpriteRenderer::GetDefaultSpriteMaterial() != nullptr;
    }();
    return s_Ready;
}

// Only a pass of the default sprite shader with a tint alpha byte of 0 leaves the pixels as they
// were; the renderer's own draws (a replacement pass among them) always draw.
TEST_P(SpriteRendererGLTest, OnlyTheDefaultSpriteShaderDrawsNothingForATintOfAlphaZero)
{
    ASSERT_TRUE(EnsureDefaultSpriteMaterial());
    Shader* sprites = SpriteRenderer::GetDefaultSpriteMaterial()->GetShader();
    Shader* other = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    m_Objects.push_back(other);
    struct Case
    {
        Shader* shader;
        float alpha;
        bool drawsNothing;
    };
    // Alpha 0.001 rounds to the byte 0; 0.002 to 1, which the shader blends.
    const Case cases[] = {{sprites, 0.0F, true},  {sprites, 0.001F, true}, {sprites, 0.002F, false},
                          {sprites, 1.0F, false}, {other, 0.0F, false},    {nullptr, 0.0F, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.shader == sprites ? "default"
                                            : c.shader          ? "other"
                                                                : "none")
                                        << " alpha " << c.alpha);
        SpriteRenderer* renderer = NewRenderer(NewSprite(6));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(PPtr<Velto::Material>(SpriteRenderer::GetDefaultSpriteMaterial()), 0);
        renderer->SetColor(ColorRGBAf(1.0F, 1.0F, 1.0F, c.alpha));
        EXPECT_EQ(c.drawsNothing, renderer->DrawsNothingThrough(c.shader));
        m_Device->ResetFrameStats();
        renderer->Render(0, PositionBindings());
        EXPECT_EQ(1, m_Device->GetFrameStats().counters.drawCalls);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SpriteRendererGLTest, ::testing::Values(2, 3), APILevelName());
