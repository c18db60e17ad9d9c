#pragma once
// The surface textures of a terrain data asset: splat prototypes, alphamaps (one weight layer per
// splat, four layers per texture: layer i in texture i / 4, channel i % 4 as red, green, blue,
// alpha) and the base map, the splats already blended for distant terrain.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/terrain/TerrainChangedFlags.h"
#include "Runtime/textures/Texture2D.h"

class Heightmap;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0F, 15.0F);
    Vector2f tileOffset = Vector2f(0.0F, 0.0F);

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SplatDatabase
{
public:
    enum
    {
        kMinResolution = 16,
        kMaxResolution = 2048,
    };

    SplatDatabase(TerrainChangeListener* owner, const Heightmap* heightmap);
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    // Stored fields (the asset's transfer reads them in place).
    std::vector<SplatPrototype> splats;
    std::vector<PPtr<Texture2D>> alphaTextures;
    int alphamapResolution = 512;
    int baseMapResolution = 512;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int GetDepth() const { return int(splats.size()); }
    // After loading: resolutions no texture can have are reset to 512 with an error.
    bool CheckConsistency(const char* assetName);
    // Null for an index outside the list or an entry that does not resolve.
    Texture2D* GetAlphamapTexture(int index) const;
    Texture2D* GetBasemap() const { return m_BaseMap; }
    bool IsBasemapDirty() const { return m_BaseMapDirty; }

    void SetSplatPrototypes(const std::vector<SplatPrototype>& list);
    void SetAlphamapResolution(int resolution);
    void SetBaseMapResolution(int resolution);
    // Weights of every layer, texel-major: out[(r * width + c) * layers + layer].
    void GetAlphamaps(int x, int y, int width, int height, float* out) const;
    void SetAlphamaps(int x, int y, int width, int height, const float* in);
    // Every layer of every texel as bytes, texel-major.
    void GetAlphamapBytes(std::vector<uint8_t>& bytes);

    void RecalculateBasemap(bool registerTexture);
    bool RecalculateBasemapIfDirty();
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    void RegisterBasemap();
    void OnLoaded(int loadMode);
    Texture2D* CreateAlphamapTexture(const ColorRGBAf& color);

private:
    int ContextID() const;
    int NeededAlphaTextures() const { return int((splats.size() + 3) / 4); }

    TerrainChangeListener* m_Owner;
    const Heightmap* m_Heightmap;
    Texture2D* m_BaseMap = nullptr;
    bool m_BaseMapRegistered = false;
    bool m_BaseMapDirty = true;
};

// Every texel of mip 0 set to the colour (texture format 5: bytes alpha, red, green, blue).
void FillTextureWithColor(Texture2D& texture, const ColorRGBAf& color);
