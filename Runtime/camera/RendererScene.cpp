/*
 * Keeps every registered renderer in three parallel arrays (node, bounds, visibility bits) in
 * which a renderer's handle is its index. While occlusion data is mapped, the first
 * GetStaticCount() nodes stand in the order of the data's static objects, with placeholders for
 * those without a renderer, and dynamic nodes follow. BeginCameraRender does a rebuild that is
 * due, NotifyVisible and NotifyInvisible turn cull results into renderer callbacks, and
 * EndCameraRender carries out the removals put off meanwhile. Renderers reach the scene through
 * the hook table at the end, so whatever moves a node must also tell its renderer the new handle.
 */
#include "Runtime/camera/RendererScene.h"

#include "Host/occlusion/OcclusionRuntime.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/meshes/renderers/RendererSceneHooks.h"
#include "Runtime/core/log/Log.h"

namespace
{
RendererScene* s_RendererScene = nullptr;
// Borrowed, never deleted here: it is read again at each rebuild, so it must outlive its use or be
// replaced first.
const SceneOcclusionSource* s_OcclusionSource = nullptr;
RendererResolver s_RendererResolver = nullptr;
const OcclusionPortalHooks* s_PortalHooks = nullptr;

// A node whose renderer may be called: not a placeholder and not waiting for removal.
bool IsLive(const SceneNode& node)
{
    return node.renderer != nullptr && node.disabled == 0;
}
} // namespace

RendererScene::RendererScene()
    : m_Nodes(kMemDynamicArray), m_Bounds(kMemDynamicArray), m_Visibility(kMemDynamicArray),
      m_DirtyList(kMemDynamicArray), m_PendingRemovals(0), m_OcclusionQuery(nullptr), m_GateStates(nullptr),
      m_OcclusionData(nullptr), m_CallbackCounter(0), m_RebuildDue(false)
{
}

// The query goes before the gate states it was bound to. The occlusion data belongs to the source
// and is not deleted.
RendererScene::~RendererScene()
{
    m_IntermediateRenderers.Clear();
    delete m_OcclusionQuery;
    delete m_GateStates;
}

// Without mapped data the count is 0, which makes every node dynamic.
int RendererScene::GetStaticCount() const
{
    return m_OcclusionData != nullptr ? m_OcclusionData->GetStaticObjectCount() : 0;
}

// The three arrays grow together, as one index addresses all of them. A null renderer makes a
// placeholder.
void RendererScene::AppendNode(BaseRenderer* renderer, const AABB& box)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer != nullptr ? renderer->GetLayer() : 0;
    m_Nodes.PushBack(node);
    m_Bounds.PushBack(box);
    m_Visibility.PushBack(0);
}

SceneHandle RendererScene::AddRenderer(BaseRenderer* renderer)
{
    // Refused while callbacks run, since growing the arrays would disturb the walk over them; the
    // caller gets -1, no handle.
    if (m_CallbackCounter > 0 || renderer == nullptr)
        return -1;
    AABB box;
    renderer->GetWorldAABB(box);
    AppendNode(renderer, box);
    return SceneHandle(m_Nodes.Size() - 1);
}

// There are three outcomes: during callbacks the removal is put off, a static node becomes a
// placeholder, and a dynamic node is taken out at once. The renderer is returned in each case, and
// is null if the node had already lost it.
BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (!IsValidHandle(handle))
    {
        VELTO_LOG_ERROR("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[uint32_t(handle)];
    BaseRenderer* renderer = node.renderer;
    ++m_NodeChanges;
    if (m_CallbackCounter > 0)
    {
        // The node stays where it is until the camera render ends, so the running cull's indices
        // hold; the renderer may be freed before then, so nothing may reach it through the node.
        if (node.disabled == 0)
        {
            node.disabled = 1;
            ++m_PendingRemovals;
        }
        node.renderer = nullptr;
        return renderer;
    }
    if (handle < GetStaticCount())
    {
        // The slot has to stay, because its index is the static object's index in the occlusion
        // data; closing the gap would shift the later objects.
        node.renderer = nullptr;
        node.boundsDirty = 0;
        node.disabled = 0;
        m_Visibility[uint32_t(handle)] = 0;
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

// Overwrites the node at to and leaves the one at from in place, for RemoveNow to pop.
void RendererScene::MoveNode(uint32_t from, uint32_t to)
{
    ++m_NodeChanges;
    m_Nodes[to] = m_Nodes[from];
    m_Bounds[to] = m_Bounds[from];
    // Unchanged: the last-frame and already-sent bits belong to the moved renderer.
    m_Visibility[to] = m_Visibility[from];
    // The list holds indices, so a node awaiting a bounds refresh is queued again under its new
    // one. The old entry is harmless: UpdateDirtyBounds skips it if it is out of range or its node
    // is not dirty.
    if (m_Nodes[to].boundsDirty)
        m_DirtyList.PushBack(int(to));
    if (m_Nodes[to].renderer != nullptr)
        m_Nodes[to].renderer->SetSceneHandle(int(to));
}

// Fills the gap with the last node instead of shifting the rest: of 5 nodes, removing 1 moves node
// 4 to 1 and leaves 4. While data is mapped the handle must be a dynamic one, or a dynamic node
// would land among the static ones.
void RendererScene::RemoveNow(SceneHandle handle)
{
    ++m_NodeChanges;
    const uint32_t last = m_Nodes.Size() - 1;
    if (uint32_t(handle) != last)
        MoveNode(last, uint32_t(handle));
    m_Nodes.PopBack();
    m_Bounds.PopBack();
    m_Visibility.PopBack();
}

void RendererScene::SetDirtyAABB(SceneHandle handle)
{
    if (!IsValidHandle(handle))
        return;
    SceneNode& node = m_Nodes[uint32_t(handle)];
    // The flag keeps a node from being queued twice, however often it moves before the next
    // update.
    if (node.boundsDirty)
        return;
    node.boundsDirty = 1;
    m_DirtyList.PushBack(handle);
}

void RendererScene::UpdateDirtyBounds()
{
    for (uint32_t i = 0; i < m_DirtyList.Size(); ++i)
    {
        const int index = m_DirtyList[i];
        if (!IsValidHandle(index))
            continue;
        SceneNode& node = m_Nodes[uint32_t(index)];
        if (!node.boundsDirty)
            continue;
        node.boundsDirty = 0;
        // The flag is cleared even for a node that is not live, but its renderer is not called, as
        // it may be gone.
        if (IsLive(node))
            node.renderer->GetWorldAABB(m_Bounds[uint32_t(index)]);
    }
    m_DirtyList.Clear();
}

void RendererScene::NotifyVisible(const CullResults& results)
{
    NotifyVisible(results.visible, results.parameters.nodeLists[kCullStaticNodes].count);
}

void RendererScene::NotifyVisible(const DynamicArray<int> visible[kCullNodeKindCount], int staticCount)
{
    // staticCount is the one the cull used: without the occlusion flag every node is dynamic.
    const int nodeCount = GetNodeCount();
    for (int index : visible[kCullStaticNodes])
        if (index >= 0 && index < nodeCount)
            m_Visibility[uint32_t(index)] |= kVisibleThisFrame;
    // Dynamic indices count from the first dynamic node: with a staticCount of 10, index 3 is node
    // 13.
    for (int index : visible[kCullDynamicNodes])
        if (index >= 0 && staticCount + index < nodeCount)
            m_Visibility[uint32_t(staticCount + index)] |= kVisibleThisFrame;

    BeginCallbacks();
    for (uint32_t i = 0; i < m_Nodes.Size(); ++i)
    {
        // Equality, not a bit test: a renderer that was visible last frame or has already been
        // told carries another bit too, so a second camera seeing it in the same frame sends
        // nothing.
        if (m_Visibility[i] != kVisibleThisFrame || !IsLive(m_Nodes[i]))
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        if (auto trace = GetCullTraceFunctions().visibility)
            trace(*m_Nodes[i].renderer, true);
        m_Nodes[i].renderer->BecameVisible();
    }
    EndCallbacks();
}

void RendererScene::NotifyInvisible()
{
    // Counted as callbacks, so that a renderer removing itself does not move nodes under the walk.
    BeginCallbacks();
    // Only the last-frame bit is left on a renderer that was seen last frame and by no camera
    // since.
    for (uint32_t i = 0; i < m_Nodes.Size(); ++i)
        if (m_Visibility[i] == kVisibleLastFrame && IsLive(m_Nodes[i]))
        {
            if (auto trace = GetCullTraceFunctions().visibility)
                trace(*m_Nodes[i].renderer, false);
            m_Nodes[i].renderer->BecameInvisible();
        }
    // Starts the next frame: this frame's bit moves up to become the last-frame bit, and the mask
    // drops the old last-frame and sent bits. A renderer seen in frames 1 and 2 but not in 3 thus
    // gets BecameVisible in 1 and BecameInvisible in 3.
    for (uint32_t i = 0; i < m_Visibility.Size(); ++i)
        m_Visibility[i] = uint8_t((m_Visibility[i] << 1) & kVisibleLastFrame);
    EndCallbacks();
    if (m_CallbackCounter == 0)
        EndCameraRender();
}

// The rebuild reorders nodes and changes handles, so it happens here, before the cull takes
// indices.
void RendererScene::BeginCameraRender()
{
    if (!m_RebuildDue)
        return;
    m_RebuildDue = false;
    RebuildOcclusionMapping();
}

// Does nothing while callbacks are still running, since the walk over the nodes relies on their
// indices.
void RendererScene::EndCameraRender()
{
    if (m_PendingRemovals == 0 || m_CallbackCounter > 0)
        return;
    m_PendingRemovals = 0;
    ++m_NodeChanges;
    const int staticCount = GetStaticCount();
    // From the highest node down: the node moved into a freed slot has been looked at already.
    for (int i = GetNodeCount() - 1; i >= 0; --i)
    {
        SceneNode& node = m_Nodes[uint32_t(i)];
        if (node.disabled == 0)
            continue;
        node.disabled = 0;
        node.renderer = nullptr;
        // A static slot stays as a placeholder, as in RemoveRenderer.
        if (i < staticCount)
        {
            node.boundsDirty = 0;
            m_Visibility[uint32_t(i)] = 0;
        }
        else
        {
            RemoveNow(i);
        }
    }
}

// Drops the old mapping at once, so that nothing keeps using the replaced data; until the rebuild
// every node counts as dynamic.
void RendererScene::OcclusionDataChanged()
{
    ReleaseOcclusionMapping();
    m_RebuildDue = true;
}

void RendererScene::ReleaseOcclusionMapping()
{
    m_OcclusionData = nullptr;
    delete m_OcclusionQuery;
    m_OcclusionQuery = nullptr;
    delete m_GateStates;
    m_GateStates = nullptr;
    for (uint32_t i = 0; i < m_Nodes.Size(); ++i)
        m_Nodes[i].staticIndex = -1;
    // Placeholders have no purpose without the data. Nodes with a removal pending are left to
    // EndCameraRender, which still counts them. Going down means that the node moved into a gap
    // has been checked already.
    for (int i = GetNodeCount() - 1; i >= 0; --i)
        if (m_Nodes[uint32_t(i)].renderer == nullptr && m_Nodes[uint32_t(i)].disabled == 0)
            RemoveNow(i);
}

// Does not queue dirty nodes again as MoveNode does, so the bounds must be up to date beforehand.
void RendererScene::SwapNodes(uint32_t a, uint32_t b)
{
    ++m_NodeChanges;
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_Visibility[a], m_Visibility[b]);
    if (m_Nodes[a].renderer != nullptr)
        m_Nodes[a].renderer->SetSceneHandle(int(a));
    if (m_Nodes[b].renderer != nullptr)
        m_Nodes[b].renderer->SetSceneHandle(int(b));
}

// Gives each static object a node, a renderer's own or a placeholder, then sorts the nodes so that
// object i sits at index i, and last connects the gates to the portals.
void RendererScene::RebuildOcclusionMapping()
{
    UpdateDirtyBounds();
    ReleaseOcclusionMapping();
    const SceneOcclusionSource* source = s_OcclusionSource;
    if (source == nullptr || source->data == nullptr)
        return;
    const occlusion::Data& data = *source->data;
    const int objectCount = data.GetStaticObjectCount();
    for (int i = 0; i < objectCount; ++i)
    {
        const int user = data.GetStaticObjectUserIndex(i);
        BaseRenderer* renderer = nullptr;
        if (user >= 0 && user < source->objectCount)
            renderer = ResolveRenderer(source->objects[user]);
        int handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        // A renderer already mapped to another static object gets a placeholder for this one.
        if (!IsValidHandle(handle) || m_Nodes[uint32_t(handle)].renderer != renderer ||
            m_Nodes[uint32_t(handle)].staticIndex != -1)
        {
            AppendNode(nullptr, AABB());
            handle = GetNodeCount() - 1;
        }
        m_Nodes[uint32_t(handle)].staticIndex = i;
    }
    for (uint32_t i = 0; i < m_Nodes.Size(); ++i)
    {
        // Each swap puts one node in its final place, so the loop ends. With nodes A, B, C, P
        // wanting 2, none, 0, 1, index 0 swaps A with C, and index 3 swaps P with B, giving C, P,
        // A, B.
        while (m_Nodes[i].staticIndex != -1 && m_Nodes[i].staticIndex != int(i))
            SwapNodes(i, uint32_t(m_Nodes[i].staticIndex));
    }
    for (uint32_t i = 0; i < m_Nodes.Size(); ++i)
        m_Nodes[i].staticIndex = -1;

    // Set only after the sort, because from here on GetStaticCount treats the leading nodes as
    // static.
    m_OcclusionData = source->data;
    m_OcclusionQuery = new occlusion::Query(m_OcclusionData);

    const int gateCount = data.GetGateCount();
    if (gateCount == 0 || source->portalCount == 0)
        return;
    // Gate user indices come from a file: every one must name an entry of the portal array.
    for (int g = 0; g < gateCount; ++g)
    {
        // User indices number the objects first and the portals after them: with 100 objects, 103
        // is portal entry 3. All gates are checked before any state is made, so one bad index
        // leaves no half-bound set.
        const int entry = data.GetGateUserIndex(g) - source->objectCount;
        if (entry < 0 || entry >= source->portalCount)
        {
            VELTO_LOG_ERROR(
                "Occlusion data names a portal outside m_PVSPortalsArray; its portals are ignored");
            return;
        }
    }
    m_GateStates = new occlusion::GateStates(gateCount);
    m_OcclusionQuery->BindGateStates(m_GateStates);
    for (int g = 0; g < gateCount; ++g)
    {
        const int portal = source->portals[data.GetGateUserIndex(g) - source->objectCount];
        bool open = false;
        if (s_PortalHooks != nullptr && s_PortalHooks->isOpen(portal, open))
        {
            // The portal gets the gate number g, the index SetPortalOpen expects. A portal whose
            // state cannot be read is skipped.
            s_PortalHooks->setPortalIndex(portal, g);
            m_GateStates->Set(g, open);
        }
    }
}

void RendererScene::SetPortalOpen(int portalIndex, bool open)
{
    if (m_OcclusionQuery == nullptr || m_OcclusionData == nullptr)
        return;
    if (portalIndex < 0 || portalIndex >= m_OcclusionData->GetGateCount())
    {
        VELTO_LOG_ERROR("Invalid portal index");
        return;
    }
    if (m_GateStates != nullptr)
        m_GateStates->Set(portalIndex, open);
}

RendererScene* GetRendererScene()
{
    return s_RendererScene;
}

void CreateRendererScene()
{
    if (s_RendererScene == nullptr)
        s_RendererScene = new RendererScene();
}

void DestroyRendererScene()
{
    delete s_RendererScene;
    s_RendererScene = nullptr;
}

// Call it again whenever the source's data changes, since that is what schedules the rebuild.
void SetSceneOcclusionSource(const SceneOcclusionSource* source)
{
    s_OcclusionSource = source;
    if (s_RendererScene != nullptr)
        s_RendererScene->OcclusionDataChanged();
}

const SceneOcclusionSource* GetSceneOcclusionSource()
{
    return s_OcclusionSource;
}

void SetRendererResolver(RendererResolver resolver)
{
    s_RendererResolver = resolver;
}

BaseRenderer* ResolveRenderer(int instanceID)
{
    return s_RendererResolver != nullptr && instanceID != 0 ? s_RendererResolver(instanceID) : nullptr;
}

void SetOcclusionPortalHooks(const OcclusionPortalHooks* hooks)
{
    s_PortalHooks = hooks;
}

namespace
{
int SceneAddRenderer(BaseRenderer& renderer)
{
    RendererScene* scene = GetRendererScene();
    return scene != nullptr ? scene->AddRenderer(&renderer) : -1;
}

void SceneRemoveRenderer(int handle)
{
    if (RendererScene* scene = GetRendererScene())
        scene->RemoveRenderer(handle);
}

// The pointer is for immediate use: adding or removing a renderer can move or renumber nodes.
SceneNode* SceneNodeOf(int handle)
{
    RendererScene* scene = GetRendererScene();
    return scene != nullptr && scene->IsValidHandle(handle) ? &scene->GetRendererNode(handle) : nullptr;
}

void SceneUpdateNode(int handle, const AABB& bounds, int layer, bool wantsWillRender, int lodGroupIndex,
                     uint32_t lodMask)
{
    SceneNode* node = SceneNodeOf(handle);
    if (node == nullptr)
        return;
    GetRendererScene()->GetRendererAABB(handle) = bounds;
    // The bounds just written are current, so a queued refresh is cancelled; UpdateDirtyBounds
    // will skip the entry left in its list.
    node->boundsDirty = 0;
    node->needsCallback = wantsWillRender ? 1 : 0;
    node->layer = layer;
    node->lodGroup = lodGroupIndex;
    node->lodMask = lodMask;
}

void SceneSetNodeLayer(int handle, int layer)
{
    if (SceneNode* node = SceneNodeOf(handle))
        node->layer = layer;
}

void SceneSetNodeWantsWillRender(int handle, bool wants)
{
    if (SceneNode* node = SceneNodeOf(handle))
        node->needsCallback = wants ? 1 : 0;
}

void SceneQueueBoundsRefresh(int handle)
{
    if (RendererScene* scene = GetRendererScene())
        scene->SetDirtyAABB(handle);
}

void SceneLODGroupIndexAndMask(const BaseRenderer& renderer, int& index, uint32_t& mask)
{
    // A renderer without a LOD group reports index 0 and mask 0.
    index = 0;
    mask = 0;
    if (const LODGroup* group = renderer.GetLODGroup())
        group->GetLODGroupIndexAndMask(renderer, index, mask);
}

bool SceneCurrentCameraMatrices(Matrix4x4f& worldToCamera, Matrix4x4f& cameraToWorld)
{
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    worldToCamera = camera->GetWorldToCameraMatrix();
    cameraToWorld = camera->GetCameraToWorldMatrix();
    return true;
}

// Filled by position, so the order must match the members of RendererSceneHooks.
const RendererSceneHooks kSceneHooks = {
    &SceneAddRenderer,          &SceneRemoveRenderer,         &SceneUpdateNode,
    &SceneSetNodeLayer,         &SceneSetNodeWantsWillRender, &SceneQueueBoundsRefresh,
    &SceneLODGroupIndexAndMask, &SceneCurrentCameraMatrices};
} // namespace

void InstallRendererSceneHooks()
{
    SetRendererSceneHooks(&kSceneHooks);
    SetRendererResolver(&ResolveRendererComponent);
}
