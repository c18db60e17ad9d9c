#pragma once
// TerrainCollider (154): one height-field shape from its terrain data's heightmap, placed at the
// game object's position (rotation and scale ignored), and while playing one static capsule per
// tree whose prototype prefab has a CapsuleCollider. The heightmap asks it to rebuild after
// height, size or material changes.
#include <vector>

#include "Runtime/physics/Collider.h"
#include "Runtime/terrain/Heightmap.h"

class TerrainData;

class TerrainCollider : public Collider, public HeightmapCollider
{
    DECLARE_OBJECT_CLASS(TerrainCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    TerrainCollider(int memLabel, int creationMode);
    ~TerrainCollider() override;

    // "OnTerrainChanged": the data being destroyed takes the shapes with it.
    static void InitializeClass();
    static void CleanupClass() {}

    TerrainData* GetTerrainData() const;
    int GetTerrainDataInstanceID() const { return m_TerrainData.GetInstanceID(); }
    // A different asset re-creates the shapes; the same one changes nothing.
    void SetTerrainData(TerrainData* data);

    bool SupportsMaterial() const override { return false; }
    void Create(Velto::Component* ignoredRigidbody) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int mask) override;
    void RecreateHeightmapShape() override { Create(nullptr); }
    void HeightmapDestroyed() override;

    void OnTerrainChanged(int flags);
    const std::vector<NxShape*>& GetTreeShapes() const { return m_TreeShapes; }
    const Vector3f& GetInverseSize() const { return m_InverseSize; }

protected:
    void GetOwnWorldPose(Quaternionf& rotation, Vector3f& position) override;

private:
    void CreateTreeColliders(TerrainData& data);
    void ReleaseTreeColliders();
    void Unlink();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders;
    Heightmap* m_LinkedHeightmap;
    std::vector<NxShape*> m_TreeShapes;
    Vector3f m_InverseSize;
};

// The capsule a tree gets from its prefab's capsule (radius, height, centre) and its scales.
struct TreeCapsule
{
    float radius;
    float height; // the cylinder between the cap centres
    Vector3f offset;
};
TreeCapsule ComputeTreeCapsule(float prefabRadius, float prefabHeight, const Vector3f& prefabCenter,
                               float widthScale, float heightScale);
