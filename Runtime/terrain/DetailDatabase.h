#pragma once
// The grass and small objects of a terrain data asset: detail prototypes, an N x N grid of
// patches holding P x P byte counts per prototype present there (the detail layers), the
// waving-grass settings and an atlas of the prototypes' textures.
#include <cstdint>
#include <vector>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/terrain/TerrainChangedFlags.h"
#include "Runtime/textures/Texture2D.h"

class Heightmap;
class Mesh;
class TreeDatabase;

enum DetailRenderMode
{
    kDetailBillboard = 0, // GrassBillboard
    kDetailMeshLit = 1,   // VertexLit
    kDetailMeshGrass = 2, // Grass
};

struct DetailPatch
{
    AABB bounds;
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;
    bool dirty = false; // not stored

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    PPtr<Velto::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0F;
    float maxWidth = 2.0F;
    float minHeight = 1.0F;
    float maxHeight = 2.0F;
    float noiseSpread = 10.0F;
    float bendFactor = 1.0F;
    ColorRGBAf healthyColor = ColorRGBAf(67.0F / 255.0F, 249.0F / 255.0F, 42.0F / 255.0F, 1.0F);
    ColorRGBAf dryColor = ColorRGBAf(205.0F / 255.0F, 188.0F / 255.0F, 26.0F / 255.0F, 1.0F);
    float lightmapFactor = 1.0F;
    int renderMode = kDetailMeshGrass;
    int usePrototypeMesh = 0;

    // Built from the prototype, never stored; empty lists: the prototype draws nothing.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBAByte> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The detail scatter's generator: 128-bit xorshift, re-seeded per cell.
class DetailRandom
{
public:
    explicit DetailRandom(uint32_t seed = 0) { SetSeed(seed); }
    void SetSeed(uint32_t seed);
    uint32_t Get();
    // In [0, 1].
    float GetFloat();
    uint32_t x, y, z, w;
};

class DetailDatabase
{
public:
    enum
    {
        kMaxPatchCount = 10000,
        kMinPatchSamples = 8,
        kMaxPatchSamples = 1000,
        kMaxPatchRecords = 1 << 22, // 2048 x 2048 patches
    };

    DetailDatabase(TerrainChangeListener* owner, TreeDatabase& trees);
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    // Stored fields (the asset's transfer reads them in place).
    std::vector<DetailPatch> patches;
    std::vector<DetailPrototype> prototypes;
    int patchCount = 0;
    int patchSamples = kMinPatchSamples;
    std::vector<Vector3f> randomRotations;
    ColorRGBAf wavingGrassTint = ColorRGBAf(0.7F, 0.6F, 0.5F, 0.0F);
    float wavingGrassStrength = 0.5F;
    float wavingGrassAmount = 0.5F;
    float wavingGrassSpeed = 0.5F;
    std::vector<PPtr<Texture2D>> preloadTextureAtlasData;
    TreeDatabase* treeDatabase;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int GetResolution() const { return patchCount * patchSamples; }
    // After loading: a patch grid whose counts do not fit is emptied with an error naming the asset.
    bool CheckConsistency(const char* assetName);
    bool IsPatchEmpty(int px, int py) const;
    bool IsPatchDirty(int px, int py) const;
    // Drops every layer.
    void SetDetailResolution(int resolution, int resolutionPerPatch);
    void ResetDirtyDetails();
    void SetDirty() { m_PrototypesDirty = true; }
    bool ArePrototypesDirty() const { return m_PrototypesDirty; }

    // Prototype indices present in the rectangle, ascending; buffer may be null (count only).
    int GetSupportedLayers(int x, int y, int width, int height, int* buffer) const;
    // Writes the counts of one prototype into buffer (width x height, rows of width); cells
    // without that prototype are left as they are.
    void GetLayer(int x, int y, int width, int height, int layer, int* buffer) const;
    // bufferSize is the number of ints the buffer holds; one that is not width x height is
    // refused with an error.
    void SetLayer(int x, int y, int width, int height, int layer, const int* buffer, size_t bufferSize);

    void SetDetailPrototypes(const std::vector<DetailPrototype>& list);
    void RemoveDetailPrototype(int index);
    void RefreshPrototypes();
    void RefreshPrototypesIfDirty();
    void PreparePreloadAtlas();
    Texture2D* GetAtlas() const { return m_Atlas; }

    DetailRandom& GetRandom() { return m_Random; }

    // Patch meshes (DetailMesh.cpp). One mesh holds every instance of one render mode in a
    // patch, at most kMaxDetailVertices vertices; density is 0 to 1.
    enum
    {
        kMaxDetailVertices = 50000,
    };
    // Null when the patch has nothing of that mode.
    Mesh* BuildMesh(const Heightmap& heightmap, int px, int py, const Vector3f& terrainSize, int mode,
                    float density);
    // Upper bounds of the totals, for sizing the buffers.
    void ComputeDetailCounts(int px, int py, int mode, float density, int& vertexCount,
                             int& indexCount) const;
    void GenerateMesh(Mesh& mesh, const Heightmap& heightmap, int px, int py, const Vector3f& terrainSize,
                      int mode, float density, int vertexCapacity, int indexCapacity);
    static uint32_t GetCellSeed(int patchCount, int patchSamples, int px, int py, int slot, int lx, int ly);
    static int GetDitherEntry(int lx, int ly);

private:
    // Walks the patches a rectangle touches, clipped to the map; visit(patch, px, py, lx0, lx1,
    // ly0, ly1).
    template <class Visit> void WalkRectangle(int x, int y, int width, int height, Visit visit) const;
    std::vector<Texture2D*> SetupPrototypeMeshes();
    void SetAtlasColorSpace(const std::vector<Texture2D*>& textures);
    void RemapUVs(const std::vector<Rectf>& rects);
    int SlotOf(const DetailPatch& patch, int layer) const;

    TerrainChangeListener* m_Owner;
    bool m_PrototypesDirty = true;
    Texture2D* m_Atlas = nullptr;
    bool m_AtlasPreloaded = false;
    std::vector<Rectf> m_AtlasRects;
    DetailRandom m_Random;
    bool m_BillboardMeshLogged = false;
};

// destination[first + i] = source[i] with each channel c scaled by (m's channel + 1) / 256.
void ModulateColors(const ColorRGBAByte* source, ColorRGBAByte* destination, ColorRGBAByte m, int first,
                    int count);
