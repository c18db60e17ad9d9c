#pragma once
// One terrain's heightmap for one camera: a quad tree mirroring the heightmap's patch pyramid.
// Each frame it picks the coarsest patches whose error projects below the pixel error, keeps
// patches that share a side (across neighbouring terrains too) within one level of each other,
// and gives each drawn patch the edge mask of its stitched sides.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/camera/renderloops/IntermediateRenderer.h"

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/PPtr.h"

class Camera;
class Heightmap;
class MaterialPropertyBlock;
class SplatMaterials;
class TerrainData;
class TerrainPatchRenderer;
class VBO;
namespace Velto
{
class Material;
}

struct QuadTreeNode
{
    enum State
    {
        kNotDrawn = 0,
        kSplit = 1,
        kDrawn = 2,
    };
    enum Flags
    {
        kNear = 1,         // within the base-map distance
        kFillVertices = 2, // vertices must be (re)filled
        kSetIndices = 4,   // indices must be (re)set
    };
    VBO* vbo = nullptr;
    int indexCount = 0;
    int vertexCount = 0;
    AABB localBounds = AABB::zero;
    int edgeMask = -1;
    float error = 1.0F;
    int state = kNotDrawn;
    int previousState = kNotDrawn;
    int x = 0, y = 0, level = 0;
    AABB worldBounds = AABB::zero;
    uint8_t flags = 0;
};

// What the level selection needs of the camera.
struct TerrainLODCamera
{
    Vector3f position;
    float nearClip;
    float fieldOfView; // degrees
    float pixelHeight; // of the camera's pixel rectangle
};

// One drawn patch with one material for one frame; fills the patch's buffer when drawn. Made
// every frame for every drawn patch, so they come from a pool of fixed blocks.
class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);
    // Blocks handed out and not yet returned.
    static int GetPoolBlocksInUse();

    QuadTreeNodeRenderer(TerrainPatchRenderer& owner, QuadTreeNode& node);
    // A renderer still listed when its patch renderer goes draws nothing.
    ~QuadTreeNodeRenderer() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    void OnAssetDeleted() override;

private:
    friend class TerrainPatchRenderer;
    TerrainPatchRenderer* m_Owner;
    QuadTreeNode* m_Node;
};

class TerrainPatchRenderer
{
public:
    enum Side
    {
        kSideLeft = 0,   // -x
        kSideRight = 1,  // +x
        kSideTop = 2,    // +z
        kSideBottom = 3, // -z
    };

    TerrainPatchRenderer(TerrainData& data, const Vector3f& position, int lightmapIndex);
    ~TerrainPatchRenderer();
    TerrainPatchRenderer(const TerrainPatchRenderer&) = delete;
    TerrainPatchRenderer& operator=(const TerrainPatchRenderer&) = delete;

    void SetNeighbors(TerrainPatchRenderer* left, TerrainPatchRenderer* top, TerrainPatchRenderer* right,
                      TerrainPatchRenderer* bottom);
    TerrainPatchRenderer* GetNeighbor(int side) const { return m_Neighbors[side]; }
    void ComputeLOD(const TerrainLODCamera& camera, int maxLOD, float pixelError, float basemapDistance);
    void EnforceNeighbourLevels();
    // Bit i set unless the patch across side i (at the same level) is drawn coarser.
    int GetEdgeMask(const QuadTreeNode& node) const;

    // Adds one node renderer per drawn patch and material to the camera's intermediate renderers
    // (the scene's without a camera); meshes of patches no longer drawn go back to the free list.
    void Render(Camera* camera, int layer, bool castShadows, Velto::Material* templateMaterial);
    // Fills and draws one node's buffer (the node renderers call it), with the renderer's
    // property block when it has one.
    void DrawNode(QuadTreeNode& node, const VertexChannelBindings& channels,
                  const MaterialPropertyBlock* block);
    // Releases every buffer; they are made again when next drawn.
    void UnloadMeshes();
    int GetFreeVBOCount() const { return int(m_FreeVBOs.size()); }
    void ForgetNodeRenderer(QuadTreeNodeRenderer* renderer);

    void ReloadPrecomputedError();
    void ReloadBounds();
    void ReloadAll();
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetLightmapIndex() const { return m_LightmapIndex; }

    // The node of patch (x, y, level), following the neighbours past the edges; null for none.
    QuadTreeNode* FindNode(int x, int y, int level, TerrainPatchRenderer** owner = nullptr);
    QuadTreeNode& GetRoot() { return m_Nodes.back(); }
    const std::vector<QuadTreeNode>& GetNodes() const { return m_Nodes; }
    int GetLevels() const { return m_Levels; }
    float GetDistanceScale() const { return m_DistanceScale; }
    // The drawn nodes, in the tree's order (for the draw pass and tests).
    void CollectDrawnNodes(std::vector<const QuadTreeNode*>& out) const;
    TerrainData* GetTerrainData() const;
    int GetTerrainDataInstanceID() const { return m_TerrainData.GetInstanceID(); }
    const Vector3f& GetPosition() const { return m_Position; }

private:
    void BuildNodes();
    QuadTreeNode* Node(int x, int y, int level);
    QuadTreeNode* Parent(const QuadTreeNode& node);
    QuadTreeNode* Child(const QuadTreeNode& node, int i);
    void SelectNode(QuadTreeNode& node);
    void ClearDescendants(QuadTreeNode& node);
    void EnforceNode(QuadTreeNode& node);
    void ForceSplit(QuadTreeNode& node);
    float DistanceSquared(const QuadTreeNode& node) const;
    void CollectDrawn(const QuadTreeNode& node, std::vector<const QuadTreeNode*>& out) const;
    const Heightmap* GetHeightmap() const;
    void RenderNode(QuadTreeNode& node);
    void DeactivateNode(QuadTreeNode& node);
    void ReleaseNodeMesh(QuadTreeNode& node);
    void AddNodeRenderers(QuadTreeNode& node);
    void ReleaseAllMeshes();

    TerrainPatchRenderer* m_Neighbors[4];
    Vector3f m_Scale;
    std::vector<QuadTreeNode> m_Nodes;
    int m_Levels;
    Vector3f m_Position;
    Vector3f m_CameraPosition;
    int m_MaxLevel;
    float m_DistanceScale;
    float m_BasemapDistanceSq;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex;
    std::unique_ptr<SplatMaterials> m_SplatMaterials;
    Camera* m_Camera = nullptr;
    int m_Layer = 0;
    bool m_CastShadows = true;
    Velto::Material** m_PassMaterials = nullptr;
    int m_PassCount = 0;
    Velto::Material* m_BasemapMaterial = nullptr;
    std::vector<VBO*> m_FreeVBOs;
    std::vector<QuadTreeNodeRenderer*> m_NodeRenderers; // alive and pointing here
};
