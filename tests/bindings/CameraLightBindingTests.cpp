// Camera and Light seen from script code: the camera list's array rules and the 32 cull
// distances, copies of the matrices, and the light's clamped range, refused render modes, colour
// round trip, inert properties and per-layer queries.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/camera/RenderManager.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string CallCameraLightProbe(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("CameraLightProbes"), nullptr, method, nullptr, 0);
}

TEST_F(BindingSceneTest, CameraListsAndCullDistancesRefuseWrongArrays)
{
    const bool created = GetRenderManager() == nullptr;
    if (created)
        CreateRenderManager();
    const std::string seen = CallCameraLightProbe("CameraChecks");
    const std::string count = seen.substr(0, seen.find('|'));
    EXPECT_NE(count, "0") << seen;
    EXPECT_EQ(seen.substr(seen.find('|')),
              "|ArgumentException:Passed in array to fill with cameras is to small to hold the number of "
              "cameras. Use "
              "Camera.allCamerasCount to get the needed size.|NullReferenceException:(null)|" +
                  count +
                  "|True|True|VeltoException: Array needs to contain exactly 32 floats for "
                  "layerCullDistances.|32|7|"
                  "False|True|30|0.5|True|True");
    if (created)
        DestroyRenderManager();
}

TEST_F(BindingSceneTest, LightRangeClampsAndRenderModeRefusesOutOfRange)
{
    EXPECT_EQ(CallCameraLightProbe("LightChecks"),
              "0|0|3|ArgumentException:Invalid value for renderMode|1|0.25,0.5,0.75,1|0|0|True|0|1|0|0|0");
}
} // namespace
