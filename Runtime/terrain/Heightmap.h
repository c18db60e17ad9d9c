#pragma once
// Heightmap: a square grid of 16-bit samples (0 to 32766 = the full terrain height) with a world
// scale, and a pyramid of 17 x 17 vertex patches with each patch's geometric error and its
// minimum and maximum height. Sample (x, y) is at index x * height + y; x runs along world x,
// y along world z.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/terrain/TerrainChangedFlags.h"

class IPhysics;
class Heightmap;
namespace physicskit
{
class NxHeightField;
}
struct NxHeightFieldDesc;

// Where the heightmaps find the physics module (none: no height fields).
void SetTerrainPhysics(IPhysics* (*source)());

// A terrain's own heightmap (null once its data is gone) and the sets of the terrains beside it,
// at -x, +x, -z and +z.
struct HeightmapNeighbours
{
    enum
    {
        kLeft,
        kRight,
        kBottom,
        kTop,
    };
    const Heightmap* heightmap = nullptr;
    const HeightmapNeighbours* side[4] = {nullptr, nullptr, nullptr, nullptr};
};

// A collider whose physics shape is built from a heightmap; the heightmap asks it to rebuild.
class HeightmapCollider
{
public:
    virtual ~HeightmapCollider() {}
    virtual void RecreateHeightmapShape() = 0;
    // The heightmap is going: let go of it and of the shapes on its height field.
    virtual void HeightmapDestroyed() {}
};

class Heightmap
{
public:
    enum
    {
        kMaxSample = 32766,
        kPatchSize = 16,
        kMaxLevels = 8, // 4097 samples per side
    };

    explicit Heightmap(TerrainChangeListener* owner = nullptr, const char* ownerName = "");
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    // Queries (sample coordinates are clamped; "normalized" is 0 to 1 across the terrain).
    float GetHeight(int x, int y) const;
    float GetInterpolatedHeight(float u, float v) const;
    // Normalized samples of a rectangle in rows of width; false (nothing written) when the
    // rectangle leaves the map.
    bool GetHeights(int xBase, int yBase, int width, int height, float* out) const;
    Vector3f GetNormalAtSample(int x, int y) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    float GetSteepness(float u, float v) const;
    // The 17 x 17 vertices of patch (px, py, level), vertex 17 t + i at sample
    // ((16 px + t) << level, (16 py + i) << level): position from the terrain origin, the normal
    // across the neighbours, and the texture coordinate over the whole map.
    void FillPatchVertices(int px, int py, int level, const HeightmapNeighbours& neighbours,
                           Vector3f* positions, Vector3f* normals, Vector2f* uvs) const;
    // Samples past an edge come from the terrain on that side, when there is one.
    float GetHeightAcrossNeighbours(int x, int y, const HeightmapNeighbours& neighbours) const;
    Vector3f GetNormalAcrossNeighbours(int x, int y, const HeightmapNeighbours& neighbours) const;
    Vector3f GetSize() const;
    static int GetAdjustedSize(int resolution);

    int GetHeightmapWidth() const { return m_Width; }
    int GetHeightmapHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    int GetPatchCount() const;
    int GetPatchIndex(int px, int py, int level) const;
    float GetPatchError(int px, int py, int level) const;
    void GetPatchMinMax(int px, int py, int level, float& minimum, float& maximum) const;
    // Relative to the terrain origin: the patch's x and z span and its height range.
    AABB GetPatchBounds(int px, int py, int level) const;
    const std::vector<int16_t>& GetSamples() const { return m_Heights; }

    // Changes. A resolution above the largest map is refused with an error (false).
    bool SetResolution(int resolution);
    void SetSize(const Vector3f& size);
    // Normalized values in rows of width; the rectangle is clipped to the map.
    void SetHeights(int xBase, int yBase, int width, int height, const float* values, bool delayLod);
    // Completes deferred edits; out receives the patch indices it recomputed.
    void RecomputeDeferredPatches(std::vector<int>& out);

    // After loading: counts that do not fit the sizes reset the map to 33 x 33 with an error.
    bool CheckConsistency();

    // Physics: the height field (rows along x, columns along z) and the colliders built on it.
    void OnLoaded();
    physicskit::NxHeightField* GetHeightField();
    physicskit::NxHeightField* GetExistingHeightField() const { return m_HeightField; }
    void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    int GetMaterialIndex() const;
    void AddCollider(HeightmapCollider* collider);
    void RemoveCollider(HeightmapCollider* collider);
    const std::vector<HeightmapCollider*>& GetColliders() const { return m_Colliders; }

    // The stored fields, for the asset's transfer.
    std::vector<int16_t>& Heights() { return m_Heights; }
    std::vector<float>& PrecomputedError() { return m_PrecomputedError; }
    std::vector<float>& MinMaxPatchHeights() { return m_MinMaxPatchHeights; }
    int& Width() { return m_Width; }
    int& Height() { return m_Height; }
    int& Levels() { return m_Levels; }
    Vector3f& Scale() { return m_Scale; }
    PPtr<PhysicMaterial>& DefaultPhysicMaterial() { return m_DefaultPhysicMaterial; }

private:
    bool IsEmpty() const { return m_Width <= 0 || m_Height <= 0 || m_Heights.empty(); }
    float RawSample(int x, int y) const;
    void RecomputePatches(int x, int y, int w, int h, bool delayLod);
    float ComputePatchError(int px, int py, int level) const;
    void ComputePatchMinMax(int px, int py, int level);
    void ReadCoarseGrid(int px, int py, int level, float* grid) const;
    void Notify(int flags);
    // The kit's 32-bit sample: height, both triangles' material, the tessellation flag.
    uint32_t PhysicsSample(int16_t height) const;
    void FillHeightFieldDesc(NxHeightFieldDesc& desc, std::vector<uint32_t>& samples) const;
    void CreateOrUpdateHeightField();
    void UpdateHeightField();
    void ReleaseHeightField();
    void NotifyColliders();
    void ReportError(const std::string& message) const;

    TerrainChangeListener* m_Owner;
    std::string m_OwnerName;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    int m_Width;
    int m_Height;
    int m_Levels;
    Vector3f m_Scale;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    physicskit::NxHeightField* m_HeightField;
    std::vector<HeightmapCollider*> m_Colliders;
};

// Normalized value to a stored sample: rounded, clamped to 0 to 32766 (NaN stores 0).
int16_t HeightToSample(float value);
