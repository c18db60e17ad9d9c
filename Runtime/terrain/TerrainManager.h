#pragma once
// The terrain runtime: the native half of a scene terrain (its settings, neighbours, pending
// changes and one renderer set per camera) and the manager that keeps the enabled terrains, the
// active one and the per-camera culling order.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/camera/TerrainManagerInterface.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/terrain/DetailRenderer.h"
#include "Runtime/terrain/TerrainPatchRenderer.h"
#include "Runtime/terrain/TreeRenderer.h"
#include "Runtime/terrain/TreeDatabase.h"

class TerrainData;
class TerrainManager;

// The camera a culling pass runs for: an identity for the renderer sets, its culling mask and
// what the level selection needs; frame is the frame count of the pass.
struct TerrainCullCamera
{
    const void* key;
    uint32_t cullingMask;
    TerrainLODCamera lod;
    int frame;
};

struct TerrainCameraRenderers
{
    const void* camera = nullptr;
    // Declared in reverse: the tree renderer goes first, then the patch and the detail renderer.
    std::unique_ptr<DetailRenderer> detailRenderer;
    std::unique_ptr<TerrainPatchRenderer> patchRenderer;
    std::unique_ptr<TreeRenderer> treeRenderer;
    int lastUsedFrame = 0;
};

class NativeTerrain
{
public:
    enum
    {
        kRenderHeightmap = 1,
        kRenderTrees = 2,
        kRenderDetails = 4,
        kUnusedFramesKept = 100,
    };

    NativeTerrain(TerrainManager& manager, Velto::GameObject* gameObject);
    // Leaves the manager's list and every other terrain's neighbour slots first: nothing keeps a
    // pointer to a terrain that is gone.
    ~NativeTerrain();
    NativeTerrain(const NativeTerrain&) = delete;
    NativeTerrain& operator=(const NativeTerrain&) = delete;

    void OnEnable();
    void OnDisable();
    TerrainData* GetTerrainData() const;
    void SetTerrainData(TerrainData* data) { m_TerrainData = data; }
    // Another asset drops the renderer sets made for the old one.
    void SetTerrainDataInstanceID(int instanceID);
    // Null when none is set or it is gone.
    Velto::Material* GetMaterialTemplate() const;
    void SetMaterialTemplateInstanceID(int instanceID) { m_MaterialTemplate.SetInstanceID(instanceID); }
    Velto::GameObject* GetGameObject() const { return m_GameObject; }
    Vector3f GetPosition() const;

    // -x, +z, +x, -z (each may be null).
    void SetNeighbors(NativeTerrain* left, NativeTerrain* top, NativeTerrain* right, NativeTerrain* bottom);
    NativeTerrain* GetNeighbor(int side) const { return m_Neighbors[side]; }
    void ForgetNeighbor(const NativeTerrain* terrain);

    void OnTerrainChanged(int flags);
    int GetPendingChanges() const { return m_PendingChanges; }
    void ApplyPendingChanges();
    void ApplyDelayedHeightmapModification();
    // The height above the terrain's origin under a world position (edges clamped).
    float SampleHeight(const Vector3f& worldPosition) const;
    bool AddTreeInstance(const TreeInstance& tree);
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);

    void SetLightmapIndex(int index);
    int GetLightmapIndex() const { return m_LightmapIndex; }
    // Ignored: the size stays 1024.
    void SetLightmapSize(int size) { (void)size; }
    int GetLightmapSize() const { return m_LightmapSize; }
    // Clamped to [0, 1]; another value drops the detail meshes built with the old one.
    void SetDetailObjectDensity(float density);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }

    float heightmapPixelError = 5.0F;
    int heightmapMaximumLOD = 0;
    float basemapDistance = 1000.0F;
    float treeDistance = 5000.0F;
    float treeBillboardDistance = 50.0F;
    float treeCrossFadeLength = 5.0F;
    int treeMaximumFullLODCount = 50;
    float detailObjectDistance = 80.0F;
    bool castShadows = true;
    bool drawTreesAndFoliage = true;
    bool collectDetailPatches = true;
    int editorRenderFlags = kRenderHeightmap | kRenderTrees | kRenderDetails;

    // Renderer sets: made on first use per camera, dropped after 100 unused frames.
    TerrainCameraRenderers* GetRenderersForCamera(const TerrainCullCamera& camera);
    TerrainPatchRenderer* FindPatchRendererForCamera(const TerrainCullCamera& camera) const;
    DetailRenderer* FindDetailRendererForCamera(const TerrainCullCamera& camera) const;
    TreeRenderer* FindTreeRendererForCamera(const TerrainCullCamera& camera) const;
    void CollectGarbageRenderers(int frame);
    void FlushRenderers();
    const std::vector<TerrainCameraRenderers>& GetCameraRenderers() const { return m_CameraRenderers; }

private:
    friend class TerrainManager;
    bool SeenBy(const TerrainCullCamera& camera) const;
    TreeRenderer* NewTreeRenderer(TerrainData& data) const;

    TerrainManager& m_Manager;
    PPtr<TerrainData> m_TerrainData;
    PPtr<Velto::Material> m_MaterialTemplate;
    Vector3f m_LastPosition;
    Velto::GameObject* m_GameObject;
    int m_LightmapIndex = -1;
    int m_LightmapSize = 1024;
    float m_DetailObjectDensity = 1.0F;
    NativeTerrain* m_Neighbors[4];
    int m_PendingChanges = 0;
    std::vector<TerrainCameraRenderers> m_CameraRenderers;
};

class TerrainManager : public ITerrainManager
{
public:
    void AddTerrainAndSetActive(NativeTerrain* terrain);
    void RemoveTerrain(NativeTerrain* terrain);
    NativeTerrain* GetActiveTerrain() const { return m_ActiveTerrain; }
    const std::vector<NativeTerrain*>& GetActiveTerrains() const { return m_ActiveTerrains; }
    void SetLightmapIndexOnAllTerrains(int index);
    // terrainPosition is the terrain's world position; false outside the terrain or for an object
    // that is not terrain data.
    bool SampleHeight(Object* terrainData, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                      float& height) const;
    // Level selection for every terrain the camera sees, then neighbour links and levels.
    void CullAllTerrains(const TerrainCullCamera& camera);
    // Then the patches of every terrain of the pass, as node renderers of the camera (the
    // scene's list without one).
    void RenderAllTerrains(const TerrainCullCamera& camera, Camera* target);
    // Both passes for a scene camera, the frame from the player loop's counter.
    void CullAllTerrains(Camera& camera) override;
    // The mesh trees the last pass drew for that camera, for its cull (valid until the next pass).
    void CollectTreeRenderers(Camera& camera, const SceneNode*& nodes, const AABB*& bounds,
                              int& count) override;
    // Every camera set's patch buffers go; they are made again when drawn.
    void UnloadTerrainsFromGfxDevice();
    const std::vector<NativeTerrain*>& GetFrameTerrains() const { return m_FrameTerrains; }

    // Every live terrain, enabled or not: the destructor clears itself from the others' slots.
    void Register(NativeTerrain* terrain);
    void Unregister(NativeTerrain* terrain);
    // Whether the address is a terrain that has not been destroyed.
    bool IsLive(const void* terrain) const;

private:
    std::vector<NativeTerrain*> m_FrameTerrains;
    std::vector<NativeTerrain*> m_ActiveTerrains;
    NativeTerrain* m_ActiveTerrain = nullptr;
    std::vector<NativeTerrain*> m_AllTerrains;
    std::vector<SceneNode> m_TreeNodes;
    std::vector<AABB> m_TreeBounds;
};

// The process-wide manager that the terrain module registers.
TerrainManager& GetTerrainManager();
