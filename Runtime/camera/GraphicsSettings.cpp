/*
 * Connects the camera layer to the engine when the class is initialized and disconnects it at
 * cleanup. Initialization creates the render manager before installing the hooks that look it up,
 * and cleanup runs in the reverse order. The rectangle hooks ask for the manager on each call, so
 * they follow its current window and camera.
 */
#include "Runtime/camera/GraphicsSettings.h"

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/textures/RenderTexture.h"

namespace
{
void WindowRectFromRenderManager(int outRect[4])
{
    const RenderManager* manager = GetRenderManager();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    // Truncates toward zero, so 10.9 becomes 10, unlike the camera rectangle, which is rounded.
    outRect[0] = int(window.x);
    outRect[1] = int(window.y);
    outRect[2] = int(window.width);
    outRect[3] = int(window.height);
}

bool CurrentCameraPixelRect(int outRect[4])
{
    const RenderManager* manager = GetRenderManager();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
    {
        // Without a current camera the output is still filled, with zeros.
        outRect[0] = outRect[1] = outRect[2] = outRect[3] = 0;
        return false;
    }
    const RectInt rect = RoundRectToPixels(camera->GetPixelRect());
    outRect[0] = rect.x;
    outRect[1] = rect.y;
    outRect[2] = rect.width;
    outRect[3] = rect.height;
    return true;
}

const RenderTargetContextHooks kCameraContextHooks = {&WindowRectFromRenderManager, &CurrentCameraPixelRect};
const CameraRenderHooks kRenderManagerHooks = {nullptr, &InvokeOnRenderObject, nullptr, nullptr};
} // namespace

GraphicsSettings::GraphicsSettings(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

GraphicsSettings::~GraphicsSettings() {}

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

void GraphicsSettings::InitializeClass()
{
    CreateRenderManager();
    SetRenderTargetContextHooks(&kCameraContextHooks);
    SetFrameRendering(&GetCameraFrameRendering());
    AddCameraRenderHooks(&kRenderManagerHooks);
}

void GraphicsSettings::CleanupClass()
{
    RemoveCameraRenderHooks(&kRenderManagerHooks);
    // Removed only if still the installed one, so a replacement set later by other code survives.
    if (&GetFrameRendering() == &GetCameraFrameRendering())
        SetFrameRendering(nullptr);
    if (&GetRenderTargetContextHooks() == &kCameraContextHooks)
        SetRenderTargetContextHooks(nullptr);
    DestroyRenderManager();
}
