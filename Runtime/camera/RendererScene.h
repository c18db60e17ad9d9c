#pragma once
// Every renderer that can be culled: one node, one world box and one visibility byte per
// renderer in parallel arrays indexed by the renderer's scene handle. With baked occlusion data
// the first nodes are its static objects in its order. While callbacks run (became-visible,
// will-render), additions are refused and removals wait for the end of the camera render.
// Main thread only.
#include <cstdint>

#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/renderloops/IntermediateRenderer.h"
#include "Runtime/camera/SceneNode.h"
#include "Runtime/core/containers/DynamicArray.h"

struct CullResults;
namespace occlusion
{
class Data;
class Query;
struct GateStates;
} // namespace occlusion

// Visibility byte bits.
enum
{
    kVisibleThisFrame = 1,
    kVisibleLastFrame = 2,
    kBecameVisibleSent = 4,
};

// Where the renderer scene finds the scene's occlusion data: the scene settings publish it.
struct SceneOcclusionSource
{
    const occlusion::Data* data = nullptr;
    // Instance ids of "m_PVSObjectsArray" and "m_PVSPortalsArray".
    const int* objects = nullptr;
    int objectCount = 0;
    const int* portals = nullptr;
    int portalCount = 0;
};

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // -1 while callbacks run.
    SceneHandle AddRenderer(BaseRenderer* renderer);
    BaseRenderer* RemoveRenderer(SceneHandle handle);

    SceneNode& GetRendererNode(SceneHandle handle) { return m_Nodes[uint32_t(handle)]; }
    AABB& GetRendererAABB(SceneHandle handle) { return m_Bounds[uint32_t(handle)]; }
    uint8_t GetVisibility(SceneHandle handle) const { return m_Visibility[uint32_t(handle)]; }
    bool IsValidHandle(SceneHandle handle) const { return handle >= 0 && uint32_t(handle) < m_Nodes.Size(); }
    void SetDirtyAABB(SceneHandle handle);
    void UpdateDirtyBounds();

    void NotifyVisible(const CullResults& results);
    // The same from the visible lists of a light's caster cull.
    void NotifyVisible(const DynamicArray<int> visible[kCullNodeKindCount], int staticCount);
    void NotifyInvisible();

    void BeginCameraRender();
    // Applies the removals deferred during the camera's callbacks; after every camera render.
    void EndCameraRender();
    bool HasPendingRemovals() const { return m_PendingRemovals != 0; }
    // Moves on with every removal and node move: cull results taken at an unchanged count still
    // hold every node they list.
    uint32_t GetNodeChangeCount() const { return m_NodeChanges; }

    void OcclusionDataChanged();
    void SetPortalOpen(int portalIndex, bool open);

    void BeginCallbacks() { ++m_CallbackCounter; }
    void EndCallbacks() { --m_CallbackCounter; }

    int GetNodeCount() const { return int(m_Nodes.Size()); }
    int GetStaticCount() const;
    const SceneNode* GetNodes() const { return m_Nodes.Data(); }
    const AABB* GetBounds() const { return m_Bounds.Data(); }
    const occlusion::Data* GetOcclusionData() const { return m_OcclusionData; }
    const occlusion::Query* GetOcclusionQuery() const { return m_OcclusionQuery; }

    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(); }

private:
    void RemoveNow(SceneHandle handle);
    void MoveNode(uint32_t from, uint32_t to);
    void SwapNodes(uint32_t a, uint32_t b);
    void AppendNode(BaseRenderer* renderer, const AABB& box);
    void ReleaseOcclusionMapping();
    void RebuildOcclusionMapping();

    IntermediateRenderers m_IntermediateRenderers;
    DynamicArray<SceneNode> m_Nodes;
    DynamicArray<AABB> m_Bounds;
    DynamicArray<uint8_t> m_Visibility;
    DynamicArray<int> m_DirtyList;
    int m_PendingRemovals; // disabled nodes waiting for EndCameraRender
    occlusion::Query* m_OcclusionQuery;
    occlusion::GateStates* m_GateStates;
    const occlusion::Data* m_OcclusionData;
    int m_CallbackCounter;
    uint32_t m_NodeChanges = 0;
    bool m_RebuildDue;
};

RendererScene* GetRendererScene();
void CreateRendererScene();
void DestroyRendererScene();

// The scene settings publish their occlusion data here (null source: none).
void SetSceneOcclusionSource(const SceneOcclusionSource* source);
const SceneOcclusionSource* GetSceneOcclusionSource();

// Points the renderers' scene hooks and the renderer resolver at this scene (class start-up).
void InstallRendererSceneHooks();

// Instance id → renderer, installed by the renderer library (null: nothing resolves).
typedef BaseRenderer* (*RendererResolver)(int instanceID);
void SetRendererResolver(RendererResolver resolver);
BaseRenderer* ResolveRenderer(int instanceID);

// Instance id → the open state of an occlusion portal (IsPortalOpen) and its portal index setter,
// installed with the portal class.
struct OcclusionPortalHooks
{
    // False when the id names no loaded portal.
    bool (*isOpen)(int instanceID, bool& open);
    void (*setPortalIndex)(int instanceID, int index);
};
void SetOcclusionPortalHooks(const OcclusionPortalHooks* hooks);
