#pragma once
// The process-wide registry of cameras and the driver of the frame's camera passes: every camera
// that draws into a render texture renders first, then every camera that draws to the screen, each
// group in ascending depth (equal depths in the order they were added). Cameras are kept by
// instance id, so a destroyed camera simply stops resolving. Main thread only.
#include <list>
#include <map>

#include "Runtime/camera/CameraUtil.h"
#include "Runtime/core/math/Rect.h"

class Camera;

// What the render loops draw at a given queue (projectors, halos).
class ICustomRenderable
{
public:
    virtual ~ICustomRenderable() {}
    virtual void RenderCustom(int queue) = 0;
};

class RenderManager
{
public:
    typedef std::list<int> CameraList; // instance ids
    typedef std::multimap<int, ICustomRenderable*> CustomRenderables;

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // While a pass runs, additions and removals wait until it ends.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);

    void RenderOffscreenCameras();
    void RenderCameras();

    // The screen area in pixels; screen cameras with an implicit aspect follow it.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }

    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }

    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    bool IsInCameraPass() const { return m_InsideRenderOrCull; }
    // On-screen cameras first, then off-screen ones, each in list order; gone cameras skipped.
    void GetAllCameras(std::list<Camera*>& out) const;
    int GetAllCamerasCount() const { return int(m_Cameras.size() + m_OffscreenCameras.size()); }

    void AddCustomRenderable(int queue, ICustomRenderable* renderable);
    void RemoveCustomRenderable(ICustomRenderable* renderable);
    const CustomRenderables& GetCustomRenderables() const { return m_CustomRenderables; }

private:
    void AddCameraToList(CameraList& list, Camera* camera);
    void ApplyPendingChanges();

    int m_CurrentCamera; // instance id, 0 for none
    CameraList m_Cameras;
    CameraList m_OffscreenCameras;
    CameraList m_PendingAdditions;
    CameraList m_PendingRemovals;
    bool m_InsideRenderOrCull;
    Rectf m_WindowRect;
    RectInt m_CurrentViewport;
    CustomRenderables m_CustomRenderables;
};

// The instance made by the graphics settings' class start-up; null before and after.
RenderManager* GetRenderManager();
void CreateRenderManager();
void DestroyRenderManager();

// OnRenderObject of every script behaviour that has it, each once; a camera's render calls it after
// its scene through the render hooks the graphics settings add.
void InvokeOnRenderObject();

// Sees each camera as a camera pass reaches it, with its place in that pass (the player's --trace
// cameras); null: none.
typedef void (*CameraTraceFunction)(const Camera& camera, bool offscreen, int order);
void SetCameraTraceFunction(CameraTraceFunction function);

// Brings every queued renderer's scene node up to date (before a manual render).
void UpdateAllRenderers();

// The height flipped screen rectangles use: the render manager's window, else the back buffer.
float GetScreenHeightForDevice();

// What the player loop's camera slot runs once the render manager exists: the two camera passes
// on a window rectangle kept equal to the back buffer, which stands for the screen here.
class IFrameRendering;
IFrameRendering& GetCameraFrameRendering();
