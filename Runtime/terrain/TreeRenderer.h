#pragma once
// The trees of one terrain for one camera: near trees as their prefab meshes (bent by the wind and
// flattened as they near the billboard distance), far trees as camera-facing quads from the
// imposter, in per-leaf batches or one billboard mesh per frame, nothing beyond the tree distance.
#include <memory>
#include <vector>

#include "Runtime/camera/SceneNode.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/terrain/TreeImposter.h"

class Camera;
class Light;
class MaterialPropertyBlock;
class Mesh;
class TerrainMeshRenderer;
class TreeDatabase;
class TreeSpatialNode;
namespace Velto
{
class Material;
}

struct TreeRenderDistances
{
    float billboard; // where meshes end (bb)
    float crossFade; // cf
    float far;       // nothing beyond
};
// The distances in effect for the settings, with or without a usable imposter.
TreeRenderDistances ComputeTreeRenderDistances(float billboardDistance, float treeDistance,
                                               float crossFadeLength, bool imposterValid);
// The smoothstep fade of a mesh tree at squared distance dSq: 1 inside, 0 at bb + cf.
float ComputeTreeFade(const TreeRenderDistances& distances, float distanceSq);

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& terrainSize, const Vector3f& terrainPosition,
                 int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance,
                float treeDistance, float crossFadeLength, int maximumFullLODCount, int layer);
    // The mesh trees of the last render, for the camera's cull.
    void CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const;
    void ReloadTrees();
    void InjectTree();
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    bool IsSetUp() const { return m_Database != nullptr; }
    const std::vector<int>& GetMeshTrees() const { return m_MeshTrees; }
    const std::vector<int>& GetLastBillboards() const { return m_Billboards; }
    size_t GetBatchCount() const { return m_Batches.size(); }
    const TreeImposter* GetImposter() const { return m_Imposter.get(); }
    const MaterialPropertyBlock* GetBillboardProperties() const { return m_BillboardProperties; }
    // The renderers of an instance (first index and count into the renderer list).
    int GetRendererCount() const { return int(m_Renderers.size()); }
    const TerrainMeshRenderer* GetRenderer(int index) const { return m_Renderers[size_t(index)].get(); }
    struct InstanceSlot
    {
        int first = -1;
        int count = 0;
    };
    const InstanceSlot& GetSlot(int instance) const { return m_Slots[size_t(instance)]; }

private:
    void CreateTreeRenderers(int instance);
    void DestroyTreeRenderers();
    void ReplaceImposter();
    void CullNode(TreeSpatialNode& node, const Vector3f& cameraPosition, const Plane planes[6]);
    void SetupMeshTree(int instance, const Vector3f& cameraForward, float squashFactor, float time,
                       int layer);
    Vector3f WorldPosition(int instance) const;

    TreeDatabase* m_Database = nullptr;
    Velto::Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock* m_BillboardProperties = nullptr;
    Vector3f m_TerrainSize;
    Vector3f m_TerrainPosition;
    std::unique_ptr<TreeSpatialNode> m_Root;
    TreeRenderDistances m_Distances = {0.0F, 0.0F, 0.0F};
    float m_FarDistanceSq = 0.0F;
    float m_MeshRangeSq = 0.0F;
    int m_LightmapIndex;
    Mesh* m_FrameBillboardMesh = nullptr;
    std::vector<int> m_MeshTrees;
    std::vector<TreeSpatialNode*> m_Batches;
    std::vector<int> m_Billboards;
    std::unique_ptr<TreeImposter> m_Imposter;
    std::vector<std::unique_ptr<TerrainMeshRenderer>> m_Renderers;
    std::vector<AABB> m_RendererBounds;
    std::vector<InstanceSlot> m_Slots;
};
