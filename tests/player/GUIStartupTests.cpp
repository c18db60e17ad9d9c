// The player's class registration puts the GUI layer on the camera hooks.
#include <gtest/gtest.h>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/gui/GUIElement.h"

namespace
{
// Both installers keep their step: the second does not drop the first's.
TEST(GUIStartup, PlayerClassesPutTheGUILayerAndOnRenderObjectOnTheCameraHooks)
{
    bool guiLayer = false, renderObject = false;
    for (const CameraRenderHooks* hooks : GetCameraRenderHooks())
    {
        guiLayer = guiLayer || hooks->renderGUILayer == &RenderCameraGUILayer;
        renderObject = renderObject || hooks->invokeOnRenderObject == &InvokeOnRenderObject;
    }
    EXPECT_TRUE(guiLayer);
    EXPECT_TRUE(renderObject);
}
} // namespace
