#pragma once
// TerrainData: the asset a terrain is made of (heightmap, splat, detail and tree records), and
// the set of game objects that use it, told of each change through "OnTerrainChanged".
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/terrain/Heightmap.h"
#include "Runtime/textures/Texture2D.h"

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0F, 15.0F);
    Vector2f tileOffset = Vector2f(0.0F, 0.0F);

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DetailPatch
{
    AABB bounds;
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;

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
    int renderMode = 2;
    int usePrototypeMesh = 0;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TreeInstance
{
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    float widthScale = 1.0F;
    float heightScale = 1.0F;
    ColorRGBAByte color = ColorRGBAByte(255, 255, 255, 255);
    ColorRGBAByte lightmapColor = ColorRGBAByte(255, 255, 255, 255);
    int index = 0;

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TreePrototype
{
    PPtr<Velto::GameObject> prefab;
    float bendFactor = 1.0F;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The stored records of the three databases.
struct SplatDatabase
{
    std::vector<SplatPrototype> splats;
    std::vector<PPtr<Texture2D>> alphaTextures;
    int alphamapResolution = 512;
    int baseMapResolution = 1024;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TreeDatabase
{
    std::vector<TreeInstance> instances;
    std::vector<TreePrototype> prototypes;
};

struct DetailDatabase
{
    explicit DetailDatabase(TreeDatabase& trees) : treeDatabase(&trees) {}

    std::vector<DetailPatch> patches;
    std::vector<DetailPrototype> prototypes;
    int patchCount = 0;
    int patchSamples = 16;
    std::vector<Vector3f> randomRotations;
    ColorRGBAf wavingGrassTint = ColorRGBAf(0.7F, 0.6F, 0.5F, 0.0F);
    float wavingGrassStrength = 0.5F;
    float wavingGrassAmount = 0.5F;
    float wavingGrassSpeed = 0.5F;
    std::vector<PPtr<Texture2D>> preloadTextureAtlasData;
    TreeDatabase* treeDatabase;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TerrainData : public NamedObject, public TerrainChangeListener
{
    DECLARE_OBJECT_CLASS(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    TerrainData(int memLabel, int creationMode);
    ~TerrainData() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;

    void AddUser(Velto::GameObject* user);
    void RemoveUser(Velto::GameObject* user);
    bool HasUser(Velto::GameObject* user) const;
    const std::set<int>& GetUsers() const { return m_Users; }
    void NotifyUsers(int flags) override;
    const char* GetTerrainName() const override { return GetName(); }

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }

private:
    template <class TransferFunction> void TransferHeightmap(TransferFunction& transfer);

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    std::set<int> m_Users;
};

// Attaches the terrain classes to the class table (before the class callbacks run).
void RegisterTerrainClasses();
