#pragma once
// SpriteRenderer (212): draws one Sprite with a tint. The sprite's texture reaches the shader
// through the renderer's property block ("_MainTex", "_MainTex_TexelSize"); the geometry is
// written per draw into the device's dynamic vertex buffer, one sprite at a time or many sprites
// in one batch of at most 2048 indices.
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/sprites/Sprite.h"

class Shader;
class VertexChannelBindings;

class SpriteRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpriteRenderer(int memLabel, int creationMode);
    ~SpriteRenderer() override;
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void ResetFromContext() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    // The batch routine of renderer type 4: runs of at most 2048 indices, a larger sprite alone.
    static void RenderBatch(const BatchInstanceData* instances, int count,
                            const VertexChannelBindings& channels);

    // Nothing happens for the sprite already set.
    void SetSprite(const PPtr<Sprite>& sprite);
    Sprite* GetSprite() const { return m_Sprite; }
    const PPtr<Sprite>& GetSpriteReference() const { return m_Sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    // The sprite's index and vertex counts; 0 and 0 without a sprite or without indices.
    static void GetSpriteCounts(const Sprite* sprite, int& indexCount, int& vertexCount);
    // The vertex colour of a tint: to linear space when the active colour space is linear,
    // clamped, rounded to bytes.
    static ColorRGBAByte ToActiveColorSpaceByte(const ColorRGBAf& color);
    // True when a pass of this shader would leave every pixel as it was: a tint whose alpha byte
    // is 0 through the default sprite shader. The render loops leave such a pass out.
    bool DrawsNothingThrough(const Shader* shader) const;
    // The default sprite material, null before graphics start-up.
    static Velto::Material* GetDefaultSpriteMaterial();
    static void LoadDefaultSpriteMaterial();

private:
    void RefreshTextureProperties();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color;
};

// Attaches the class to its row and gives the renderer bounds their sprite fallback.
void RegisterSpriteRendererClass();
