/*
 * Keeps the enabled terrains and runs the terrain part of a camera's frame. A cull pass lists the
 * enabled terrains on a layer the camera draws, applies their pending changes, finds or makes a
 * renderer set keyed by that camera and selects patch levels; it then links neighbouring patch
 * renderers and evens out their levels. The render pass reads the list left in m_FrameTerrains, so
 * it has to follow with the same camera. Height and tree changes wait as flags in the terrain
 * until a camera that sees it culls. Terrains are held as plain pointers, which Unregister clears.
 */
#include "Runtime/terrain/TerrainManager.h"

#include <algorithm>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/terrain/TerrainData.h"

namespace
{
// Keeps the order of the rest; a terrain that is not in the list changes nothing, which lets
// RemoveTerrain run twice for one terrain.
void Erase(std::vector<NativeTerrain*>& list, const NativeTerrain* terrain)
{
    list.erase(std::remove(list.begin(), list.end(), terrain), list.end());
}
} // namespace

// The manager is held by reference and has to outlive the terrain. Registering makes the terrain
// known to IsLive; OnEnable is what puts it into the culling list.
NativeTerrain::NativeTerrain(TerrainManager& manager, Velto::GameObject* gameObject)
    : m_Manager(manager), m_LastPosition(0.0F, 0.0F, 0.0F),
      m_GameObject(gameObject), m_Neighbors{nullptr, nullptr, nullptr, nullptr}
{
    m_Manager.Register(this);
}

// OnDisable runs here even if the terrain was never enabled or is already disabled, so it must
// cope with a terrain that is in no list.
NativeTerrain::~NativeTerrain()
{
    OnDisable();
    m_Manager.Unregister(this);
}

TerrainData* NativeTerrain::GetTerrainData() const
{
    return m_TerrainData;
}

// Giving the id already held returns early and keeps the renderer sets with their buffers.
void NativeTerrain::SetTerrainDataInstanceID(int instanceID)
{
    if (instanceID == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData.SetInstanceID(instanceID);
    FlushRenderers();
}

Velto::Material* NativeTerrain::GetMaterialTemplate() const
{
    return m_MaterialTemplate;
}

// Without a game object or transform the terrain stands at the origin.
Vector3f NativeTerrain::GetPosition() const
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
}

// A terrain without data still joins the culling list; GetRenderersForCamera returns null for it
// until data is set.
void NativeTerrain::OnEnable()
{
    if (TerrainData* data = GetTerrainData())
        data->AddUser(m_GameObject);
    m_Manager.AddTerrainAndSetActive(this);
}

void NativeTerrain::OnDisable()
{
    m_Manager.RemoveTerrain(this);
    if (TerrainData* data = GetTerrainData())
        data->RemoveUser(m_GameObject);
    // With no sets left, a neighbour that still links to this terrain finds no patch renderer and
    // gets an open edge in the next cull pass.
    FlushRenderers();
}

// Links are one-way and not owned: setting B as the right neighbour of A leaves B's left slot
// alone, so the caller sets both.
void NativeTerrain::SetNeighbors(NativeTerrain* left, NativeTerrain* top, NativeTerrain* right,
                                 NativeTerrain* bottom)
{
    m_Neighbors[TerrainPatchRenderer::kSideLeft] = left;
    m_Neighbors[TerrainPatchRenderer::kSideTop] = top;
    m_Neighbors[TerrainPatchRenderer::kSideRight] = right;
    m_Neighbors[TerrainPatchRenderer::kSideBottom] = bottom;
}

// One terrain may sit in several slots, so the loop goes on after a match.
void NativeTerrain::ForgetNeighbor(const NativeTerrain* terrain)
{
    for (NativeTerrain*& neighbor : m_Neighbors)
        if (neighbor == terrain)
            neighbor = nullptr;
}

void NativeTerrain::OnTerrainChanged(int flags)
{
    // Detail layers reload at once, before the database clears its dirty patches; a rebuild
    // flushes every set.
    if ((flags & kTerrainDetailLayersChanged) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            set.detailRenderer->ReloadDirtyDetails();
    // The flags of a rebuild are not stored, since sets made after the flush read the data afresh.
    // Flags pending from before stay until the next cull pass clears them.
    if ((flags & kTerrainRebuildAll) != 0)
    {
        FlushRenderers();
        return;
    }
    m_PendingChanges |= flags;
}

// One mask serves all camera sets, so each step walks every set before the mask is cleared.
// CullAllTerrains calls this before GetRenderersForCamera, so a set made in that pass, which
// already reads the current data, is not reloaded again.
void NativeTerrain::ApplyPendingChanges()
{
    if ((m_PendingChanges & kTerrainHeightsChangedLodDeferred) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            set.patchRenderer->ReloadPrecomputedError();
    // Trees stand on the ground, so changed heights reload them just as a changed instance list
    // does.
    if ((m_PendingChanges & (kTerrainHeightsChanged | kTerrainTreeInstancesChanged)) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            if (set.treeRenderer != nullptr)
                set.treeRenderer->ReloadTrees();
    if ((m_PendingChanges & kTerrainHeightsChanged) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
        {
            set.patchRenderer->ReloadAll();
            set.detailRenderer->ClearCache();
        }
    m_PendingChanges = 0;
}

// Finishes deferred height edits; an empty list of recomputed patches means there was nothing to
// do. Tree positions follow the new heights, then the patch renderers take new errors and bounds
// in place, which keeps their nodes and buffers, unlike ReloadAll.
void NativeTerrain::ApplyDelayedHeightmapModification()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    std::vector<int> recomputed;
    data->GetHeightmap().RecomputeDeferredPatches(recomputed);
    if (recomputed.empty())
        return;
    data->GetTreeDatabase().RecalculateTreePositions();
    for (TerrainCameraRenderers& set : m_CameraRenderers)
    {
        set.patchRenderer->ReloadPrecomputedError();
        set.patchRenderer->ReloadBounds();
        set.detailRenderer->ClearCache();
    }
}

// Turns the offset from the origin into map coordinates: 250 units into a terrain 1000 units wide
// gives 0.25. The origin's own height is not added, unlike in TerrainManager::SampleHeight.
// Without data the result is 0.
float NativeTerrain::SampleHeight(const Vector3f& worldPosition) const
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return 0.0F;
    const Vector3f origin = GetPosition();
    const Vector3f size = data->GetHeightmap().GetSize();
    return data->GetHeightmap().GetInterpolatedHeight((worldPosition.x - origin.x) / size.x,
                                                      (worldPosition.z - origin.z) / size.z);
}

bool NativeTerrain::AddTreeInstance(const TreeInstance& tree)
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr || !data->GetTreeDatabase().AddTree(tree))
        return false;
    // The first tree gets new renderers; later ones join the existing ones.
    TreeDatabase& trees = data->GetTreeDatabase();
    for (TerrainCameraRenderers& set : m_CameraRenderers)
    {
        // The tree is already in the database, so a size of 1 means there were none before. A new
        // renderer is built from that database, so the tree is not injected on top.
        if (trees.instances.size() == 1 || set.treeRenderer == nullptr || !set.treeRenderer->IsSetUp())
            set.treeRenderer.reset(NewTreeRenderer(*data));
        else
            set.treeRenderer->InjectTree();
    }
    return true;
}

// The caller owns the result; both callers hand it straight to a unique_ptr.
TreeRenderer* NativeTerrain::NewTreeRenderer(TerrainData& data) const
{
    return new TreeRenderer(data.GetTreeDatabase(), data.GetHeightmap().GetSize(), GetPosition(),
                            m_LightmapIndex);
}

int NativeTerrain::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* data = GetTerrainData();
    return data != nullptr ? data->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex) : 0;
}

// The index is stored as well as passed on, because sets made later take it from m_LightmapIndex.
void NativeTerrain::SetLightmapIndex(int index)
{
    m_LightmapIndex = index;
    for (TerrainCameraRenderers& set : m_CameraRenderers)
    {
        set.patchRenderer->SetLightmapIndex(index);
        set.detailRenderer->SetLightmapIndex(index);
        set.treeRenderer->SetLightmapIndex(index);
    }
}

void NativeTerrain::SetDetailObjectDensity(float density)
{
    // NaN counts as 0.
    const float clamped = density > 1.0F ? 1.0F : (density > 0.0F ? density : 0.0F);
    // Compared after clamping, so asking for 1.7 while the density is 1 keeps the detail cache.
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    for (TerrainCameraRenderers& set : m_CameraRenderers)
        set.detailRenderer->ClearCache();
}

// Tests the layer's bit in the camera's mask: layer 8 needs bit 256. No game object counts as
// layer 0. The check against 32 comes first because shifting a 32-bit value by 32 or more is
// undefined.
bool NativeTerrain::SeenBy(const TerrainCullCamera& camera) const
{
    const uint32_t layer = m_GameObject != nullptr ? m_GameObject->GetLayer() : 0;
    return layer < 32 && (camera.cullingMask & (1U << layer)) != 0;
}

// This lookup refreshes lastUsedFrame and the Find methods do not, so a set lives on only while
// passes ask for it here. The returned pointer goes into m_CameraRenderers and is valid until a
// set is added or removed.
TerrainCameraRenderers* NativeTerrain::GetRenderersForCamera(const TerrainCullCamera& camera)
{
    if (!SeenBy(camera))
        return nullptr;
    for (TerrainCameraRenderers& set : m_CameraRenderers)
    {
        if (set.camera != camera.key)
            continue;
        if (set.patchRenderer->GetTerrainData() != nullptr)
        {
            set.lastUsedFrame = camera.frame;
            return &set;
        }
        // The other sets were made for the same lost data, so all of them go. This empties the
        // vector being walked, so the loop has to end here without touching set again.
        FlushRenderers();
        break;
    }
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return nullptr;
    TerrainCameraRenderers set;
    set.camera = camera.key;
    set.patchRenderer.reset(new TerrainPatchRenderer(*data, GetPosition(), m_LightmapIndex));
    set.detailRenderer.reset(new DetailRenderer(*data, GetPosition(), m_LightmapIndex));
    set.treeRenderer.reset(NewTreeRenderer(*data));
    set.lastUsedFrame = camera.frame;
    m_CameraRenderers.push_back(std::move(set));
    return &m_CameraRenderers.back();
}

// Makes nothing, unlike GetRenderersForCamera: null when the camera skips the layer or has no set
// yet. The tree and detail lookups work the same way.
TerrainPatchRenderer* NativeTerrain::FindPatchRendererForCamera(const TerrainCullCamera& camera) const
{
    if (!SeenBy(camera))
        return nullptr;
    for (const TerrainCameraRenderers& set : m_CameraRenderers)
        if (set.camera == camera.key)
            return set.patchRenderer.get();
    return nullptr;
}

TreeRenderer* NativeTerrain::FindTreeRendererForCamera(const TerrainCullCamera& camera) const
{
    if (!SeenBy(camera))
        return nullptr;
    for (const TerrainCameraRenderers& set : m_CameraRenderers)
        if (set.camera == camera.key)
            return set.treeRenderer.get();
    return nullptr;
}

DetailRenderer* NativeTerrain::FindDetailRendererForCamera(const TerrainCullCamera& camera) const
{
    if (!SeenBy(camera))
        return nullptr;
    for (const TerrainCameraRenderers& set : m_CameraRenderers)
        if (set.camera == camera.key)
            return set.detailRenderer.get();
    return nullptr;
}

// A set last used in frame 10 is kept in frame 110 and dropped in frame 111. A set with a null
// camera key goes at the next collection whatever its age.
void NativeTerrain::CollectGarbageRenderers(int frame)
{
    m_CameraRenderers.erase(std::remove_if(m_CameraRenderers.begin(), m_CameraRenderers.end(),
                                           [frame](const TerrainCameraRenderers& set) {
                                               return set.camera == nullptr ||
                                                      frame - set.lastUsedFrame > int(kUnusedFramesKept);
                                           }),
                            m_CameraRenderers.end());
}

// Swapping with an empty vector also frees the storage, where clear would keep the capacity.
void NativeTerrain::FlushRenderers()
{
    std::vector<TerrainCameraRenderers>().swap(m_CameraRenderers);
}

void TerrainManager::Register(NativeTerrain* terrain)
{
    m_AllTerrains.push_back(terrain);
}

// The terrain leaves m_AllTerrains before the loop, so only the remaining ones are asked to clear
// their slots.
void TerrainManager::Unregister(NativeTerrain* terrain)
{
    RemoveTerrain(terrain);
    Erase(m_AllTerrains, terrain);
    for (NativeTerrain* other : m_AllTerrains)
        other->ForgetNeighbor(terrain);
}

// The address is compared and never followed, so a pointer to a destroyed terrain may be passed.
bool TerrainManager::IsLive(const void* terrain) const
{
    return terrain != nullptr &&
           std::find(m_AllTerrains.begin(), m_AllTerrains.end(), terrain) != m_AllTerrains.end();
}

// Adding a terrain twice keeps its place in the list but still makes it the active one.
void TerrainManager::AddTerrainAndSetActive(NativeTerrain* terrain)
{
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

// The frame list is cleaned too, since a render pass may still follow the cull pass that listed
// the terrain. When the active terrain leaves, no other is promoted.
void TerrainManager::RemoveTerrain(NativeTerrain* terrain)
{
    Erase(m_ActiveTerrains, terrain);
    Erase(m_FrameTerrains, terrain);
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

// Reaches only the enabled terrains; a disabled one keeps its index.
void TerrainManager::SetLightmapIndexOnAllTerrains(int index)
{
    for (NativeTerrain* terrain : m_ActiveTerrains)
        terrain->SetLightmapIndex(index);
}

// height is written only when the result is true.
bool TerrainManager::SampleHeight(Object* object, const Vector3f& terrainPosition,
                                  const Vector3f& worldPosition, float& height) const
{
    TerrainData* data = DynamicObjectCast<TerrainData>(object);
    if (data == nullptr)
        return false;
    const Heightmap& map = data->GetHeightmap();
    const Vector3f& scale = map.GetScale();
    // There is one sample more than there are steps between samples: 513 samples spaced 2 units
    // apart span 1024 units, so a point 256 units in gives u = 0.25.
    const float u = (worldPosition.x - terrainPosition.x) / (scale.x * float(map.GetHeightmapWidth() - 1));
    const float v = (worldPosition.z - terrainPosition.z) / (scale.z * float(map.GetHeightmapHeight() - 1));
    // NaN (an empty map) is outside as well.
    if (!(u >= 0.0F && u <= 1.0F) || !(v >= 0.0F && v <= 1.0F))
        return false;
    height = terrainPosition.y + map.GetInterpolatedHeight(u, v);
    return true;
}

// Works in three loops because links need every terrain's renderer set, and evening out needs
// every terrain's levels and links.
void TerrainManager::CullAllTerrains(const TerrainCullCamera& camera)
{
    m_FrameTerrains.clear();
    for (NativeTerrain* terrain : m_ActiveTerrains)
    {
        // A terrain the camera skips keeps its pending changes and its old sets until a camera
        // that sees it culls.
        if (!terrain->SeenBy(camera))
            continue;
        // Listed even if no set can be made below; later loops skip it when they find no patch
        // renderer.
        m_FrameTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        // Renderers take the position when they are made, node bounds included, so a move drops
        // them all.
        if (!(position == terrain->m_LastPosition))
        {
            terrain->m_LastPosition = position;
            terrain->FlushRenderers();
        }
        terrain->CollectGarbageRenderers(camera.frame);
        terrain->ApplyPendingChanges();
        TerrainCameraRenderers* set = terrain->GetRenderersForCamera(camera);
        if (set == nullptr)
            continue;
        if (TerrainData* data = terrain->GetTerrainData())
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        if ((terrain->editorRenderFlags & NativeTerrain::kRenderHeightmap) != 0)
        {
            // The largest float squares to infinity in ComputeLOD, so with only the heightmap flag
            // set every patch counts as near and none uses the basemap.
            const float distance = terrain->editorRenderFlags == NativeTerrain::kRenderHeightmap
                                       ? 3.4028235e38F
                                       : terrain->basemapDistance;
            set->patchRenderer->ComputeLOD(camera.lod, terrain->heightmapMaximumLOD,
                                           terrain->heightmapPixelError, distance);
        }
    }
    // Null for an empty slot and for a neighbour without a set for this camera; that edge then
    // counts as open. Links are renewed in each pass because a flush replaces renderers.
    auto patchRenderer = [&](NativeTerrain* terrain) -> TerrainPatchRenderer*
    { return terrain != nullptr ? terrain->FindPatchRendererForCamera(camera) : nullptr; };
    for (NativeTerrain* terrain : m_FrameTerrains)
    {
        TerrainPatchRenderer* renderer = patchRenderer(terrain);
        if (renderer == nullptr || (terrain->editorRenderFlags & NativeTerrain::kRenderHeightmap) == 0)
            continue;
        renderer->SetNeighbors(patchRenderer(terrain->m_Neighbors[TerrainPatchRenderer::kSideLeft]),
                               patchRenderer(terrain->m_Neighbors[TerrainPatchRenderer::kSideTop]),
                               patchRenderer(terrain->m_Neighbors[TerrainPatchRenderer::kSideRight]),
                               patchRenderer(terrain->m_Neighbors[TerrainPatchRenderer::kSideBottom]));
    }
    // Enforcing can split patches inside a neighbouring terrain, so all links must be in place
    // before the first terrain starts.
    for (NativeTerrain* terrain : m_FrameTerrains)
    {
        TerrainPatchRenderer* renderer = patchRenderer(terrain);
        if (renderer != nullptr && (terrain->editorRenderFlags & NativeTerrain::kRenderHeightmap) != 0)
            renderer->EnforceNeighbourLevels();
    }
}

// Without a target the patches go to the scene's list, while details and trees are skipped.
void TerrainManager::RenderAllTerrains(const TerrainCullCamera& camera, Camera* target)
{
    for (NativeTerrain* terrain : m_FrameTerrains)
    {
        TerrainPatchRenderer* renderer = terrain->FindPatchRendererForCamera(camera);
        if (renderer == nullptr)
            continue;
        const int layer = terrain->m_GameObject != nullptr ? int(terrain->m_GameObject->GetLayer()) : 0;
        if ((terrain->editorRenderFlags & NativeTerrain::kRenderHeightmap) != 0)
            renderer->Render(target, layer, terrain->castShadows, terrain->GetMaterialTemplate());
        DetailRenderer* details = terrain->FindDetailRendererForCamera(camera);
        if (details != nullptr && target != nullptr &&
            (terrain->editorRenderFlags & NativeTerrain::kRenderDetails) != 0 &&
            terrain->drawTreesAndFoliage && terrain->detailObjectDistance > 0.001F)
            details->Render(target, terrain->detailObjectDistance, layer, terrain->m_DetailObjectDensity,
                            terrain->collectDetailPatches);
        TreeRenderer* trees = terrain->FindTreeRendererForCamera(camera);
        if (trees != nullptr && target != nullptr &&
            (terrain->editorRenderFlags & NativeTerrain::kRenderTrees) != 0 && terrain->drawTreesAndFoliage &&
            terrain->treeDistance > 0.001F)
        {
            const std::vector<Light*> lights = GetLightManager().GetLights(kLightDirectional, layer);
            trees->Render(*target, lights, terrain->treeBillboardDistance, terrain->treeDistance,
                          terrain->treeCrossFadeLength, terrain->treeMaximumFullLODCount, layer);
        }
    }
}

// The camera's address is the key of its renderer sets, so it finds the same set again next frame.
// Without a transform, distances are measured from the origin.
void TerrainManager::CullAllTerrains(Camera& camera)
{
    const Rectf rect = camera.GetPixelRect();
    TerrainCullCamera cull = {&camera,
                              camera.GetCullingMask(),
                              {Vector3f(0.0F, 0.0F, 0.0F), camera.GetNear(), camera.GetFov(), rect.height},
                              int(globalFrameCounter)};
    if (Velto::GameObject* object = camera.GetGameObject())
        if (Transform* transform = object->GetTransform())
            cull.lod.position = transform->GetPosition();
    CullAllTerrains(cull);
    RenderAllTerrains(cull, &camera);
}

// The out pointers lead into member vectors that the next call clears and refills. The walk covers
// the enabled terrains, not m_FrameTerrains, so it does not depend on which camera culled last;
// the lookup needs only the key and mask, so a default lod will do.
void TerrainManager::CollectTreeRenderers(Camera& camera, const SceneNode*& nodes, const AABB*& bounds,
                                          int& count)
{
    m_TreeNodes.clear();
    m_TreeBounds.clear();
    const TerrainCullCamera cull = {&camera, camera.GetCullingMask(), TerrainLODCamera(),
                                    int(globalFrameCounter)};
    for (NativeTerrain* terrain : m_ActiveTerrains)
    {
        // These are the tree conditions of RenderAllTerrains; they keep out renderers whose trees
        // were not drawn.
        if ((terrain->editorRenderFlags & NativeTerrain::kRenderTrees) == 0 ||
            !terrain->drawTreesAndFoliage || !(terrain->treeDistance > 0.001F))
            continue;
        if (TreeRenderer* trees = terrain->FindTreeRendererForCamera(cull))
            trees->CollectTreeRenderers(m_TreeNodes, m_TreeBounds);
    }
    nodes = m_TreeNodes.data();
    bounds = m_TreeBounds.data();
    count = int(m_TreeNodes.size());
}

// The sets and their selected levels stay. A terrain that left the list had its sets flushed in
// OnDisable.
void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (NativeTerrain* terrain : m_ActiveTerrains)
        for (TerrainCameraRenderers& set : terrain->m_CameraRenderers)
            if (set.patchRenderer != nullptr)
                set.patchRenderer->UnloadMeshes();
}

TerrainManager& GetTerrainManager()
{
    // Never destroyed: terrains still alive at exit leave it in their destructors.
    static TerrainManager* s_Manager = new TerrainManager();
    return *s_Manager;
}
