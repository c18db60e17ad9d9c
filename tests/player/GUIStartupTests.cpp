// The player's class registration puts the GUI layer on the camera hooks.
#include <gtest/gtest.h>

#include "Runtime/camera/Camera.h"
#include "Runtime/gui/GUIElement.h"

namespace
{
TEST(GUIStartup, PlayerClassesPutTheGUILayerOnTheCameraHooks)
{
    const CameraRenderHooks* hooks = GetCameraRenderHooks();
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(hooks->renderGUILayer, &RenderCameraGUILayer);
}
} // namespace
