// Shadows through the Player's own start-up: in a child process the host is set up as the
// Player's entry does and the application controller starts the engine on the built Data folder
// at OpenGL ES 3 with --trace shadows. After the first frame the quality level is the "Good" one with a 12 m
// shadow distance, read through the rendering host the player installs; the camera tests' shadow scene (a
// cube on a plane under a shadow-casting sun and spot) renders into a 64 x 64 texture, and the image shows
// both shadows and matches the camera tests' golden frame.
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/shadows/ShadowMapRendering.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/player/QualitySettings.h"
#include "Tools/drawdemo/DrawDemoScene.h"
#include "tests/camera/ShadowTestScene.h"

namespace
{
using player_child::Check;

int s_Maps = 0;
ShadowMapTraceFunction s_Printer = nullptr;
void CountMap(const ShadowMapTraceInfo& info)
{
    ++s_Maps;
    if (s_Printer != nullptr)
        s_Printer(info);
}

void CheckShadows()
{
    QualitySettings* quality = GetQualitySettingsOrNull();
    Check(quality != nullptr, "the player has its quality settings");
    if (quality == nullptr)
        return;
    quality->SelectLevel(3, false);
    quality->SetShadowDistance(12.0F);
    const RenderQualityValues values = GetRenderQuality();
    Check(values.shadows == 2 && values.shadowProjection == 1 && values.shadowCascades == 2 &&
              values.shadowDistance == 12.0F,
          "the rendering host reads the player's quality level, its shadow fields included");
    Check(DeviceSupportsShadows(), "the OpenGL ES 3 device supports shadows");

    s_Printer = GetShadowMapTraceFunction();
    Check(s_Printer != nullptr, "--trace shadows installed the shadow-map printer");
    // The shipped level's own lights would light the test scene too: they sit this render out.
    const std::vector<Light*> levelLights = GetLightManager().GetAllLights();
    for (Light* light : levelLights)
        light->SetEnabled(false);
    shadow_scene::Scene scene;
    shadow_scene::Build(scene);
    SetShadowMapTraceFunction(&CountMap);
    scene.camera->RenderManually(kRenderFlagSetRenderTarget, nullptr, core::string());
    SetShadowMapTraceFunction(nullptr);
    for (Light* light : levelLights)
        light->SetEnabled(true);
    Check(s_Maps == 2, "the forward loop rendered the sun's and the spot's shadow maps");

    RenderTexture::SetActive(scene.target);
    std::vector<uint8_t> image(size_t(shadow_scene::kImageSize) * shadow_scene::kImageSize * 4);
    GetGLDispatch().ReadPixels(0, 0, shadow_scene::kImageSize, shadow_scene::kImageSize, GL_RGBA,
                               GL_UNSIGNED_BYTE, image.data());
    RenderTexture::SetActive(nullptr);
    const auto red = [&](int x, int y)
    { return int(image[(size_t(y) * shadow_scene::kImageSize + size_t(x)) * 4]); };
    Check(red(38, 32) < red(37, 28) && red(37, 28) < red(25, 18),
          "the sun's shadow is darker than the spot's, which is darker than the plane lit by both");

    std::vector<uint8_t> golden;
    int width = 0, height = 0;
    const bool read =
        ReadRGBAPng(std::string(VELTO_CAMERA_GOLDEN_DIR) + "/forward_shadows.png", golden, width, height);
    Check(read && golden.size() == image.size(), "the golden shadow frame is there");
    int differing = 0;
    for (size_t i = 0; read && i < image.size() && i < golden.size(); ++i)
        differing += std::abs(int(image[i]) - int(golden[i])) > 2;
    if (differing != 0)
        fprintf(stderr, "%d channel values differ from the golden frame\n", differing);
    Check(differing == 0, "the frame matches the golden shadow frame");
    shadow_scene::Destroy(scene);
}

TEST(PlayerShadowTest, AShadowCastingLightDarkensTheSceneAsTheGoldenFrameShows)
{
    EXPECT_EXIT(
        _exit(player_child::RunPlayerUntilFirstFrame({"--gles", "3", "--trace", "shadows"}, &CheckShadows)),
        ::testing::ExitedWithCode(0), "");
}
} // namespace
