#pragma once
// The trees of a terrain data asset: prototypes (a prefab and a bend factor), placed instances in
// normalized terrain coordinates, and one runtime record per prototype with the prefab's mesh,
// its material clones and its sizes, for the tree renderers.
#include <cstdint>
#include <vector>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/terrain/TerrainChangedFlags.h"

class Heightmap;

struct TreeInstance
{
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    float widthScale = 1.0F;
    float heightScale = 1.0F;
    ColorRGBAByte color = ColorRGBAByte(255, 255, 255, 255);
    ColorRGBAByte lightmapColor = ColorRGBAByte(255, 255, 255, 255);
    int index = 0;
    // Squared horizontal distance to the camera, written while culling; not stored.
    float distance = 0.0F;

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

// What the renderers draw a prototype from. A record whose set-up stopped early keeps the
// defaults (no mesh, empty lists, unit sizes).
struct TreePrototypeData
{
    PPtr<Velto::GameObject> prefab;
    PPtr<Mesh> mesh;
    std::vector<float> inverseCutoff;
    std::vector<Velto::Material*> meshMaterials;
    std::vector<ColorRGBAf> materialColors;
    std::vector<Velto::Material*> billboardMaterials;
    float boundsHeight = 1.0F;
    float topHeight = 1.0F;
    float width = 1.0F;
    float aspect = 1.0F;
    AABB bounds = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    float bendFactor = 0.0F;

    TreePrototypeData() = default;
    TreePrototypeData(const TreePrototypeData&) = delete;
    TreePrototypeData& operator=(const TreePrototypeData&) = delete;
    ~TreePrototypeData();
    // Sizes from the mesh bounds; a mesh without height keeps the unit sizes.
    void SetBounds(const AABB& meshBounds);
};

class TreeDatabase
{
public:
    TreeDatabase(TerrainChangeListener* owner, const Heightmap* heightmap);
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    // The stored lists (the asset's transfer reads them in place).
    std::vector<TreeInstance> instances;
    std::vector<TreePrototype> prototypes;

    const std::vector<TreePrototypeData*>& GetPrototypeData() const { return m_PrototypeData; }

    // Rebuilds every record from its prefab; users hear RebuildAll.
    void RefreshPrototypes();
    void SetTreePrototypes(const std::vector<TreePrototype>& list);
    // After the instance list was replaced: validated, users hear TreeInstancesChanged.
    void SetTreeInstances();
    bool AddTree(const TreeInstance& tree);
    // Trees of prototype index (-1: any) within radius of (x, z); the number removed.
    int RemoveTrees(const Vector2f& position, float radius, int index);
    void RecalculateTreePositions();
    void RemoveTreePrototype(int index);
    // Positions clamped to [0, 1]; trees of unknown prototypes removed with an error per index.
    void ValidateTrees();

private:
    void ClearPrototypeData();
    void SetupPrototype(TreePrototypeData& record, const TreePrototype& prototype);
    bool SetupPrototypeMaterial(TreePrototypeData& record, size_t index, Velto::Material& material);
    float HeightAt(float x, float z) const;
    void Notify(int flags);

    TerrainChangeListener* m_Owner;
    const Heightmap* m_Heightmap;
    std::vector<TreePrototypeData*> m_PrototypeData;
};
