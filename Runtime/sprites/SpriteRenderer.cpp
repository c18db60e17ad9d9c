/*
 * Draws sprites, one at a time or in batches, and keeps the renderer's bounds and texture
 * properties in step with its sprite. Loading or setting a sprite marks the bounds dirty and
 * writes the texture into the property block; UpdateTransformInfo later recomputes the boxes.
 * Render fills a dynamic vertex chunk for one sprite, while RenderBatch cuts a list of renderers
 * into runs and DrawSpriteBatch sends each run to the device. Both ways choose sprites through
 * DrawnSprite and size them through GetSpriteCounts, so the space asked for matches what is
 * written. The default material is shared as a static instance ID.
 */
#include "Runtime/sprites/SpriteRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/BatchGeometry.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/sprites/SpriteRendererAnimationBinding.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
const int kGraphicsInitializedCallbackGroup = 5;
// RenderBatch closes a run before its index total would pass this. Quads of 6 indices fit 341 to a
// run, 2046 indices, as one more would make 2052.
const int kMaxSpriteBatchIndices = 2048;
const int kTrianglesTopology = 0;

// An ID, not a pointer: GetDefaultSpriteMaterial resolves it at each use and can give null. It is
// 0 before loading, when the resource is missing and after CleanupClass.
int s_DefaultSpriteMaterialID = 0;
ShaderLab::FastPropertyName s_MainTexName("_MainTex");
ShaderLab::FastPropertyName s_MainTexTexelSizeName("_MainTex_TexelSize");

uint8_t ToByte(float value)
{
    // NaN and negative give 0.
    if (!(value > 0.0F))
        return 0;
    if (value > 1.0F)
        return 255;
    // Rounds to nearest, so 0.5 gives 128. Values above 1 have returned already, so the largest
    // sum is 255.5 and the cast stays in range.
    return uint8_t(value * 255.0F + 0.5F);
}

ColorRGBAByte ToColorByte(const ColorRGBAf& color, bool linear)
{
    const ColorRGBAf c = linear ? GammaToLinearSpace(color) : color;
    return ColorRGBAByte(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}

// Bit for bit: equal bits convert alike, a NaN tint too.
bool SameTint(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return std::memcmp(&a, &b, sizeof(ColorRGBAf)) == 0;
}

// Handed to SetSpriteBoundsFunction at registration. The look-up by exact class is what makes the
// cast valid; without a renderer or a sprite it returns false and leaves out untouched.
bool SpriteLocalBounds(Velto::GameObject& gameObject, AABB& out)
{
    Object* object = gameObject.FindComponentOfExactClass(kClassIDSpriteRenderer);
    Sprite* sprite = object != nullptr ? static_cast<SpriteRenderer*>(object)->GetSprite() : nullptr;
    if (sprite == nullptr)
        return false;
    sprite->GetBounds(out.m_Center, out.m_Extent, Vector2f(0.0F, 0.0F));
    return true;
}

// A sprite whose texture is missing, or was refused when read (left with no pixels), draws
// nothing, as a GUI texture without its texture does: its mesh would show the material's default.
Sprite* DrawnSprite(Sprite* sprite)
{
    if (sprite == nullptr)
        return nullptr;
    const Texture2D* texture = sprite->GetRenderData().texture;
    return texture != nullptr && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0 ? sprite
                                                                                             : nullptr;
}

// The sprites of a batch: one look-up for a run of renderers of the same sprite.
class BatchSprites
{
public:
    Sprite* Get(const BatchInstanceData& instance)
    {
        const PPtr<Sprite>& reference =
            static_cast<const SpriteRenderer*>(instance.renderer)->GetSpriteReference();
        // Resolving the reference and checking its texture happen only when the ID changes. The
        // initial ID 0 with a null sprite already answers for empty references. The pointer is
        // kept between calls, so an object of this class should live no longer than one batch.
        if (reference.GetInstanceID() != m_InstanceID)
        {
            m_InstanceID = reference.GetInstanceID();
            m_Sprite = DrawnSprite(reference);
        }
        return m_Sprite;
    }

private:
    int m_InstanceID = 0;
    Sprite* m_Sprite = nullptr;
};

// The renderers of a batch are visited out of memory order: each is asked for a few ahead.
const int kBatchPrefetchAhead = 4;

void PrefetchBatchRenderer(const BatchInstanceData* instances, int i, int count)
{
    // Keeps the look-ahead inside the array; the last four renderers get no prefetch from here.
    if (i + kBatchPrefetchAhead < count)
    {
        const SpriteRenderer* renderer =
            static_cast<const SpriteRenderer*>(instances[i + kBatchPrefetchAhead].renderer);
        __builtin_prefetch(&renderer->GetSpriteReference());
        __builtin_prefetch(&renderer->GetColor());
    }
}

// The first renderer's property block serves the whole batch, so callers must group renderers that
// share their texture and other properties. indexTotal and vertexTotal reserve the space up front
// and must equal the sums over the sprites the loop draws.
void DrawSpriteBatch(const BatchInstanceData* instances, int count, int indexTotal, int vertexTotal,
                     const VertexChannelBindings& channels)
{
    GfxDevice& device = GetGfxDevice();
    if (const MaterialPropertyBlock* block = instances[0].renderer->GetCustomProperties())
        device.SetMaterialProperties(*block);
    const uint32_t mask = GetSpriteShaderChannels(channels.GetSourceMask());
    if (!device.BeginDynamicBatching(channels, mask, uint32_t(vertexTotal), uint32_t(indexTotal),
                                     kTrianglesTopology))
        return;
    BatchSprites sprites;
    // The colour space holds for the batch; a run of one tint is converted once.
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // White and its converted colour start as a matching pair, so the first comparison in the loop
    // is already valid.
    ColorRGBAf lastTint(1.0F, 1.0F, 1.0F, 1.0F);
    uint32_t lastColor = ToColorByte(lastTint, linear).GetUInt32();
    for (int i = 0; i < count; ++i)
    {
        PrefetchBatchRenderer(instances, i, count);
        SpriteRenderer* renderer = static_cast<SpriteRenderer*>(instances[i].renderer);
        Sprite* sprite = sprites.Get(instances[i]);
        int indexCount = 0, vertexCount = 0;
        SpriteRenderer::GetSpriteCounts(sprite, indexCount, vertexCount);
        // Also covers a null sprite, whose counts are 0, before its render data is read below.
        if (indexCount == 0)
            continue;
        const ColorRGBAf& tint = renderer->GetColor();
        if (!SameTint(tint, lastTint))
        {
            lastTint = tint;
            lastColor = ToColorByte(tint, linear).GetUInt32();
        }
        const SpriteRenderData& data = sprite->GetRenderData();
        device.DynamicBatchSprite(instances[i].xform.GetPtr(), data.vertices.data(), vertexCount,
                                  data.indices.data(), indexCount, lastColor);
    }
    // The vertices are in world space already; the device fences are no-ops on both API levels.
    device.EndDynamicBatching(0);
}
} // namespace

SpriteRenderer::SpriteRenderer(int memLabel, int creationMode)
    : Super(kRendererSprite, memLabel, creationMode), m_Color(1.0F, 1.0F, 1.0F, 1.0F)
{
    SetCastShadows(false);
    SetReceiveShadows(false);
}

SpriteRenderer::~SpriteRenderer() {}

void SpriteRenderer::InitializeClass()
{
    // Nothing is loaded yet: the material arrives when this callback group runs. CleanupClass must
    // remove the same group and function pair.
    GetCallbackTable().Add(kGraphicsInitializedCallbackGroup, &LoadDefaultSpriteMaterial);
    InitializeSpriteRendererAnimationBinding();
}

void SpriteRenderer::CleanupClass()
{
    GetCallbackTable().Remove(kGraphicsInitializedCallbackGroup, &LoadDefaultSpriteMaterial);
    CleanupSpriteRendererAnimationBinding();
    s_DefaultSpriteMaterialID = 0;
}

void SpriteRenderer::LoadDefaultSpriteMaterial()
{
    Object* material = GetBuiltinResourceTable().GetResource(kClassIDMaterial, "Sprites-Default.mat");
    s_DefaultSpriteMaterialID = material != nullptr ? material->GetInstanceID() : 0;
}

Velto::Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    return static_cast<Velto::Material*>(
        ResolveInstanceIDOfClass(s_DefaultSpriteMaterialID, kClassIDMaterial));
}

// These names and their order are the stored layout, so changing them affects data already saved.
template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

void SpriteRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A sprite reference that names no sprite draws nothing.
    if (m_Sprite.GetInstanceID() != 0 && static_cast<Sprite*>(m_Sprite) == nullptr)
    {
        Velto::GameObject* owner = GetGameObject();
        ReportUnresolvedReference(
            *this,
            FormatString("The SpriteRenderer of '%s'", owner != nullptr ? owner->GetName() : "").c_str(),
            m_Sprite.GetInstanceID(), "sprite", "it will draw nothing");
    }
    // Transfer writes m_Sprite directly and does not go through SetSprite, so the bounds and
    // texture properties are brought up to date here.
    MarkBoundsDirty();
    RefreshTextureProperties();
}

void SpriteRenderer::ResetFromContext()
{
    Super::ResetFromContext();
    SetMaterialCount(1);
    SetMaterialSlot(PPtr<Velto::Material>(GetDefaultSpriteMaterial()), 0);
}

void SpriteRenderer::SetSprite(const PPtr<Sprite>& sprite)
{
    // Comparing instance IDs avoids resolving either sprite; setting the same sprite again does no
    // work.
    if (sprite.GetInstanceID() == m_Sprite.GetInstanceID())
        return;
    m_Sprite = sprite;
    MarkBoundsDirty();
    RefreshTextureProperties();
}

void SpriteRenderer::RefreshTextureProperties()
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return;
    MaterialPropertyBlock& block = GetOrCreatePropertyBlock();
    Texture2D* texture = sprite->GetRenderData().texture;
    int textureID = 0;
    Vector4f texelSize(0.0F, 0.0F, 0.0F, 0.0F);
    // Without a texture the ID and texel size are written as 0, so the block does not keep the
    // previous sprite's values.
    if (texture != nullptr)
    {
        textureID = int(texture->GetTextureID());
        texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                             float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    }
    block.ReplaceOrAddTexture(s_MainTexName, 2, textureID);
    block.ReplaceOrAddVector(s_MainTexTexelSizeName, texelSize);
    // Comes after both properties are stored, so that the hash covers the new values.
    UpdatePropertyBlockHash();
}

void SpriteRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    Sprite* sprite = m_Sprite;
    if (sprite != nullptr)
        sprite->GetBounds(local.m_Center, local.m_Extent, Vector2f(0.0F, 0.0F));
    else
        local = AABB::zero;
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    if (IsTransformDirty())
    {
        SetWorldMatrixFromTransform(transform);
        // Sprites are drawn as if scaled non-uniformly: the device renormalises their normals.
        m_TransformInfo.transformType = (m_TransformInfo.transformType & ~3) | SCALE_NONUNIFORM;
    }
    if (IsBoundsDirty())
        UpdateLocalAABB();
    // Runs even when nothing was dirty, and last, because the world box is built from the matrix
    // and local box updated above.
    TransformAABBCorners(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void SpriteRenderer::GetSpriteCounts(const Sprite* sprite, int& indexCount, int& vertexCount)
{
    indexCount = vertexCount = 0;
    if (sprite == nullptr)
        return;
    const SpriteRenderData& data = sprite->GetRenderData();
    // A mesh without indices reports 0 vertices too, so a sprite that is skipped adds nothing to a
    // batch's vertex total.
    if (data.indices.empty())
        return;
    indexCount = int(data.indices.size());
    vertexCount = int(data.vertices.size());
}

// The default sprite shader multiplies the sprite's colour by the tint's alpha and blends it over
// what is there: with a tint of alpha 0 it leaves every pixel as it was. Any other shader (a
// replacement shader, another material) may ignore the tint.
bool SpriteRenderer::DrawsNothingThrough(const Shader* shader) const
{
    // The tint first: every visible sprite stops there, before the material's look-up.
    if (shader == nullptr || ToByte(m_Color.a) != 0)
        return false;
    // Reached only when the alpha rounds to byte 0: 0.001 gives 0.755, cut to 0, while 0.002 gives
    // 1.01 and so 1. Without the default material the answer is false.
    const Velto::Material* sprites = GetDefaultSpriteMaterial();
    return sprites != nullptr && sprites->GetShader() == shader;
}

ColorRGBAByte SpriteRenderer::ToActiveColorSpaceByte(const ColorRGBAf& color)
{
    return ToColorByte(color, GetActiveColorSpace() == kLinearColorSpace);
}

void SpriteRenderer::Render(int /*subsetIndex*/, const VertexChannelBindings& channels)
{
    Sprite* sprite = DrawnSprite(m_Sprite);
    int indexCount = 0, vertexCount = 0;
    GetSpriteCounts(sprite, indexCount, vertexCount);
    if (indexCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t mask = GetSpriteShaderChannels(channels.GetSourceMask());
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (!vbo.GetChunk(mask, uint32_t(vertexCount), uint32_t(indexCount), kTrianglesTopology, &vertices,
                      &indices))
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    const SpriteRenderData& data = sprite->GetRenderData();
    // The identity matrix leaves the vertices in the sprite's local space, whereas DrawSpriteBatch
    // passes each instance's own matrix.
    BatchSpriteGeometry(static_cast<uint8_t*>(vertices), indices, mask, identity, data.vertices.data(),
                        vertexCount, data.indices.data(), indexCount,
                        ToActiveColorSpaceByte(m_Color).GetUInt32(), 0);
    vbo.ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
    // The properties have to be on the device before DrawChunk issues the draw.
    if (const MaterialPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
}

// Packs renderers into runs in list order. With index counts 1500, 600, 3000 and 6, the second
// would make 2100, so the first is drawn alone and the second opens a new run. The third closes
// that run and, being over 2048 by itself, is drawn alone. The fourth is drawn after the loop.
void SpriteRenderer::RenderBatch(const BatchInstanceData* instances, int count,
                                 const VertexChannelBindings& channels)
{
    int runStart = 0;
    int indexTotal = 0;
    int vertexTotal = 0;
    int i = 0;
    BatchSprites sprites;
    while (i < count)
    {
        PrefetchBatchRenderer(instances, i, count);
        int indexCount = 0, vertexCount = 0;
        GetSpriteCounts(sprites.Get(instances[i]), indexCount, vertexCount);
        if (indexTotal + indexCount <= kMaxSpriteBatchIndices)
        {
            indexTotal += indexCount;
            vertexTotal += vertexCount;
            ++i;
            continue;
        }
        // i stays where it is, so the same renderer is tried again against an empty run.
        if (indexTotal > 0)
        {
            DrawSpriteBatch(instances + runStart, i - runStart, indexTotal, vertexTotal, channels);
            runStart = i;
            indexTotal = vertexTotal = 0;
            continue;
        }
        // Larger than a whole batch: drawn by itself.
        DrawSpriteBatch(instances + i, 1, indexCount, vertexCount, channels);
        ++i;
        // Renderers between the old runStart and i had no indices, or the total would not be 0, so
        // passing over them loses nothing.
        runStart = i;
    }
    // Draws the last open run; a list in which nothing has indices makes no draw at all.
    if (indexTotal > 0)
        DrawSpriteBatch(instances + runStart, count - runStart, indexTotal, vertexTotal, channels);
}

void RegisterSpriteRendererClass()
{
    AttachBuiltClass(SpriteRenderer::GetClassIDStatic(), &DescribeBuiltClass<SpriteRenderer>);
    SetSpriteBoundsFunction(&SpriteLocalBounds);
}
