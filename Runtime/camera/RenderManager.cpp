/*
 * Keeps the cameras in two lists ordered by depth, one for the screen and one for target textures,
 * and renders each list in turn. The lists hold instance ids, which are resolved at each use, and
 * ids that no longer resolve are skipped. While a list is being walked, AddCamera and RemoveCamera
 * only note the change, and ApplyPendingChanges carries it out after the walk. The rest holds
 * custom renderables by queue, runs the render-object callbacks and connects the frame loop to the
 * global manager, scene and renderers through CameraFrameRendering.
 */
#include "Runtime/camera/RenderManager.h"

#include <algorithm>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"

namespace
{
RenderManager* s_RenderManager = nullptr;
CameraTraceFunction s_CameraTrace = nullptr;

// The result can be null, so code that walks a list has to test it.
Camera* ResolveCamera(int instanceID)
{
    return PPtr<Camera>::FromInstanceID(instanceID);
}

void RemoveAll(RenderManager::CameraList& list, int instanceID)
{
    list.remove(instanceID);
}

// Renders one camera the way both passes do: cull, then, if the results are valid and the camera
// is still enabled, render with target and viewport bound. On-screen cameras first rebuild the
// occlusion mapping when it is due.
void CullAndRender(Camera& camera, bool onscreen)
{
    if (!camera.GetEnabled())
        return;
    RendererScene* scene = GetRendererScene();
    if (onscreen && scene != nullptr)
        scene->BeginCameraRender();
    CullResults results;
    camera.Cull(results);
    // The enabled flag is read again because it may have changed during culling.
    if (results.valid && camera.GetEnabled())
        camera.Render(results, kRenderFlagSetRenderTarget);
    else if (scene != nullptr)
        scene->EndCameraRender();
}
} // namespace

RenderManager::RenderManager()
    : m_CurrentCamera(0), m_InsideRenderOrCull(false), m_WindowRect(0.0F, 0.0F, 128.0F, 128.0F)
{
    m_CurrentViewport = {0, 0, 128, 128};
}

RenderManager::~RenderManager() {}

// Inserts before the first camera of greater depth, so equal depths keep the order in which they
// were added: 1 joining 0, 1, 2 lands just before the 2. The depth is read only now; a camera
// whose depth changes later must be added again to move.
void RenderManager::AddCameraToList(CameraList& list, Camera* camera)
{
    const float depth = camera->GetDepth();
    for (CameraList::iterator it = list.begin(); it != list.end(); ++it)
    {
        Camera* other = ResolveCamera(*it);
        if (other != nullptr && other->GetDepth() > depth)
        {
            list.insert(it, camera->GetInstanceID());
            return;
        }
    }
    list.push_back(camera->GetInstanceID());
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int id = camera->GetInstanceID();
    // During a walk the lists must stay as they are. Dropping the opposite request first means the
    // last call wins when a camera is both added and removed.
    if (m_InsideRenderOrCull)
    {
        RemoveAll(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    // Taking the id out of both lists first prevents duplicates and lets a repeated call re-sort
    // the camera or move it when its target texture changed.
    RemoveAll(m_PendingAdditions, id);
    RemoveAll(m_PendingRemovals, id);
    RemoveAll(m_Cameras, id);
    RemoveAll(m_OffscreenCameras, id);
    AddCameraToList(camera->GetTargetTexture() != nullptr ? m_OffscreenCameras : m_Cameras, camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int id = camera->GetInstanceID();
    RemoveAll(m_PendingAdditions, id);
    RemoveAll(m_PendingRemovals, id);
    if (m_InsideRenderOrCull)
    {
        m_PendingRemovals.push_back(id);
    }
    else
    {
        RemoveAll(m_Cameras, id);
        RemoveAll(m_OffscreenCameras, id);
    }
    // The current camera falls back to the front of the on-screen list, or to none when that list
    // is empty.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front();
}

// Must run after m_InsideRenderOrCull is cleared, otherwise the calls below would only queue the
// changes again. The pending lists are swapped into locals because AddCamera and RemoveCamera edit
// the members during these loops. Removals go first.
void RenderManager::ApplyPendingChanges()
{
    CameraList removals;
    removals.swap(m_PendingRemovals);
    for (int id : removals)
        if (Camera* camera = ResolveCamera(id))
            RemoveCamera(camera);
    CameraList additions;
    additions.swap(m_PendingAdditions);
    for (int id : additions)
        if (Camera* camera = ResolveCamera(id))
            AddCamera(camera);
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    // Cameras drawing into textures may change the viewport, so the earlier one is put back after
    // the walk.
    const RectInt savedViewport = m_CurrentViewport;
    int order = 0;
    for (int id : m_OffscreenCameras)
    {
        Camera* camera = ResolveCamera(id);
        m_CurrentCamera = camera != nullptr ? id : 0;
        if (camera == nullptr)
            continue;
        // The trace runs before CullAndRender tests the enabled flag, so it reports disabled
        // cameras too.
        if (s_CameraTrace != nullptr)
            s_CameraTrace(*camera, true, order++);
        CullAndRender(*camera, false);
    }
    m_CurrentViewport = savedViewport;
    m_InsideRenderOrCull = false;
    ApplyPendingChanges();
}

void RenderManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    int order = 0;
    for (int id : m_Cameras)
    {
        Camera* camera = ResolveCamera(id);
        m_CurrentCamera = camera != nullptr ? id : 0;
        if (camera == nullptr)
            continue;
        if (s_CameraTrace != nullptr)
            s_CameraTrace(*camera, false, order++);
        // Stereo output does not exist on this platform.
        CullAndRender(*camera, true);
    }
    m_InsideRenderOrCull = false;
    ApplyPendingChanges();
}

void SetCameraTraceFunction(CameraTraceFunction function)
{
    s_CameraTrace = function;
}

// Only on-screen cameras whose aspect follows the window are updated; an aspect set explicitly is
// left alone.
void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (int id : m_Cameras)
        if (Camera* camera = ResolveCamera(id))
            if (camera->IsImplicitAspect())
                camera->ResetAspect();
}

Camera* RenderManager::GetCurrentCamera() const
{
    return ResolveCamera(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

// Lists the on-screen cameras first, then the off-screen ones. A camera added during a walk is
// absent until the pending changes are applied.
void RenderManager::GetAllCameras(std::list<Camera*>& out) const
{
    out.clear();
    for (const CameraList* list : {&m_Cameras, &m_OffscreenCameras})
        for (int id : *list)
            if (Camera* camera = ResolveCamera(id))
                out.push_back(camera);
}

// The pointer is not owned. The renderable must be removed before it is destroyed, because the
// render loop calls straight through it.
void RenderManager::AddCustomRenderable(int queue, ICustomRenderable* renderable)
{
    m_CustomRenderables.insert(std::make_pair(queue, renderable));
}

void RenderManager::RemoveCustomRenderable(ICustomRenderable* renderable)
{
    for (CustomRenderables::iterator it = m_CustomRenderables.begin(); it != m_CustomRenderables.end();)
    {
        // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
        // Entries under other queues are removed as well.
        if (it->second == renderable)
            it = m_CustomRenderables.erase(it);
        else
            ++it;
    }
}

void InvokeOnRenderObject()
{
    // The list moves onto a local head and each behaviour goes back to the end of the real list
    // before it is called: one that leaves either list during a call is simply not visited, and one
    // that joins meanwhile is first called in the next pass.
    BehaviourListNode& head = MonoBehaviour::GetRenderObjectList();
    // An empty list must stop here: moving it would leave the local head pointing at the real
    // head, which would then be handled as a behaviour.
    if (head.next == &head)
        return;
    BehaviourListNode local;
    local.next = head.next;
    local.previous = head.previous;
    local.next->previous = &local;
    local.previous->next = &local;
    head.next = head.previous = &head;
    while (local.next != &local)
    {
        BehaviourListNode* node = local.next;
        node->Unlink();
        node->previous = head.previous;
        node->next = &head;
        head.previous->next = node;
        head.previous = node;
        // The call comes last, after the node is linked back, so the behaviour can remove itself
        // from the list during it.
        static_cast<MonoBehaviour*>(node->behaviour)->CallOnRenderObject();
    }
}

void UpdateAllRenderers()
{
    Renderer::UpdateQueuedRenderers();
}

RenderManager* GetRenderManager()
{
    return s_RenderManager;
}

// A second call keeps the existing manager and its cameras.
void CreateRenderManager()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = new RenderManager();
}

void DestroyRenderManager()
{
    delete s_RenderManager;
    s_RenderManager = nullptr;
}

// Prefers the manager's window, which is 128 high until SetWindowRect is called, then the back
// buffer. Without either it returns 0, so a caller that divides by it must check.
float GetScreenHeightForDevice()
{
    if (s_RenderManager != nullptr)
        return s_RenderManager->GetWindowRect().height;
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        if (RenderSurfaceHandle backBuffer = device->GetBackBufferColorSurface())
            return float(backBuffer->height);
    return 0.0F;
}

namespace
{
// Has no state of its own. Methods that need a manager, scene or substance system look it up at
// each call and do nothing when it does not exist.
class CameraFrameRendering : public IFrameRendering
{
public:
    // Finished procedural outputs go up, animated materials advance and the worker wakes.
    void SubstanceUpdateMainThread() override
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->Update(0);
    }
    void RenderOffscreenCameras() override
    {
        if (RenderManager* manager = GetRenderManager())
            manager->RenderOffscreenCameras();
    }
    void RenderCameras() override
    {
        if (RenderManager* manager = GetRenderManager())
            manager->RenderCameras();
    }
    // Once a frame before the fixed steps: renderers no longer visible hear so.
    void RendererSceneBeginFrame() override
    {
        if (RendererScene* scene = GetRendererScene())
            scene->NotifyInvisible();
    }
    // Renderers queued since the last frame join or leave the scene and refresh their nodes.
    void RenderManagerPreRender() override { Renderer::UpdateQueuedRenderers(); }
    // The skinned renderers of the skin list, once a frame.
    void SkinnedMeshSkinAll(int pass) override { SkinnedMeshRenderer::SkinAll(pass, nullptr); }
    bool HasSkinnedMeshes() override { return SkinnedMeshRenderer::HasSkinList(); }
    // The scene-wide draw requests live for one frame.
    void RendererSceneEndFrame() override
    {
        if (RendererScene* scene = GetRendererScene())
            scene->ClearIntermediateRenderers();
    }
};
} // namespace

// The object is built on the first call and stays until the program ends; callers must not delete
// it.
IFrameRendering& GetCameraFrameRendering()
{
    static CameraFrameRendering s_Rendering;
    return s_Rendering;
}
