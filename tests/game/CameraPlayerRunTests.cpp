// The built Player runs the camera scene: the game camera follows a runner over a background strip,
// batched sprites cast shadows, and a paused page's full blur freezes the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;

namespace
{
class CameraPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-camera");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/CameraScene", VELTO_ENGINE_DLL, assemblies);
    }

    ChildRun Run(int frames, const std::string& shot) const
    {
        return RunPlayer({"-batchmode", "--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
                          "--gles", std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
    }
};
} // namespace

// How much neighbouring pixels differ across a row band: a blurred picture has softer edges.
double EdgeEnergy(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height)
{
    double sum = 0.0;
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 1; x < width; x++)
            for (int c = 0; c < 3; c++)
                sum +=
                    std::abs(int(pixels[(y * width + x) * 4 + c]) - int(pixels[(y * width + x - 1) * 4 + c]));
    return sum;
}

TEST_P(CameraPlayerRun, TheCameraFollowsAndTheFullBlurFreezesThePicture)
{
    const std::string sharp = Home() + "/sharp.png";
    const std::string frozen = Home() + "/frozen.png";
    const std::string later = Home() + "/later.png";
    const ChildRun before = Run(99, sharp);
    ASSERT_EQ(0, before.status) << before.output;
    const ChildRun run = Run(120, frozen);
    ASSERT_EQ(0, run.status) << run.output;
    const ChildRun rest = Run(135, later);
    ASSERT_EQ(0, rest.status) << rest.output;

    const char* expected[] = {
        "camera: shaders True True True",
        // The widest view at the backdrop's depth, the camera pulled back fully, with one copy to spare.
        "camera: strip: columns 10, half span 45, widest view 82.758",
        "camera: an idle blur switched itself off: True", "camera: runner shadow: Runner shadow layer 21",
        "camera: rock shadow: Rock shadow layer 21, ground True at -1",
        "camera: frame 40: runner shadow frame 6 uv 0.5 0",
        // Held at viewport x 0.2 (printed before the camera's late update, one step of the runner behind).
        "camera: frame 20: runner x 4 at viewport x 0.211, strip -45..55",
        "camera: frame 60: runner x 12 at viewport x 0.211, strip -35..65",
        "camera: frame 100: runner x 20 at viewport x 0.212, strip -25..75",
        "camera: frame 115: time scale 0, blur on True, rate 0, culling mask 0"};
    for (const char* line : expected)
        EXPECT_EQ(1u, test_support::CountOf(run.output, line)) << line << "\n" << run.output;
    // The camera's scene has neither the game's tags nor a selected catalogue item.
    EXPECT_EQ(std::vector<std::string>(),
              game_test::FaultLines(
                  run.output, {"the tag Landing is not defined", "The item catalogue has no selected item"}))
        << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Shader Unsupported")) << run.output;

    uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    std::vector<uint8_t> a, b, c;
    ASSERT_TRUE(test_support::ReadPng(sharp, w1, h1, a)) << sharp;
    ASSERT_TRUE(test_support::ReadPng(frozen, w2, h2, b)) << frozen;
    ASSERT_TRUE(test_support::ReadPng(later, w3, h3, c)) << later;
    ASSERT_TRUE(w1 == w2 && h1 == h2 && w2 == w3 && h2 == h3) << w1 << "x" << h1 << " " << w2 << "x" << h2;
    // Nothing is drawn while frozen: fifteen frames later the picture is the same.
    EXPECT_TRUE(b == c) << "the frozen frame changed";
    EXPECT_LT(EdgeEnergy(b, w2, h2), 0.6 * EdgeEnergy(a, w1, h1)) << "the frozen frame is not blurred";
    // It is the scene blurred, not the bare clear colour of the stopped camera: the backdrop shows blue.
    const std::vector<int> middle = test_support::PixelAt(frozen, 32, 32);
    ASSERT_EQ(4u, middle.size());
    EXPECT_GT(middle[2], middle[0] + 40) << middle[0] << "," << middle[1] << "," << middle[2];
}

INSTANTIATE_TEST_SUITE_P(ApiLevels, CameraPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "Gles" + std::to_string(info.param); });
#endif
