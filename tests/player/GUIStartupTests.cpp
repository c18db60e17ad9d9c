// The player's class registration puts the GUI layer on the camera hooks.
#include <gtest/gtest.h>

#include "Runtime/camera/Camera.h"
#include "Runtime/gui/GUIElement.h"

namespace
{
TEST(GUIStartup, PlayerClassesPutTheGUILayerOnTheCameraHooks)
{
    bool guiLayer = false;
    for (const CameraRenderHooks* hooks : GetCameraRenderHooks())
        guiLayer = guiLayer || hooks->renderGUILayer == &RenderCameraGUILayer;
    EXPECT_TRUE(guiLayer);
}
} // namespace
