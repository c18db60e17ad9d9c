// The built Player with --fake-camera on a bundle of its own: a script plays a WebCamTexture on a
// quad that fills the view, and the screenshot shows the synthetic camera's colour bars.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <cstdint>
#include <string>
#include <vector>

#if defined(VELTO_VIDEO_PROBES_DLL)
namespace
{
using test_support::ChildRun;
using test_support::ReadPng;

class PlayerWebCam : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("video-run");
        BuildBundle(VELTO_VIDEO_TEST_CONTENT_DIR "/WebCamScene", VELTO_ENGINE_DLL, {VELTO_VIDEO_PROBES_DLL});
    }
};

TEST_F(PlayerWebCam, AFakeCameraShowsItsColourBarsOnAScriptQuad)
{
    for (const char* level : {"2", "3"})
    {
        const std::string shot = m_Folder + "/cam" + level + ".png";
        const ChildRun run = RunPlayer({"--fake-camera", "640x480", "--frames", "120", "--gles", level,
                                        "--screen", "64x64@1", "--screenshot", shot});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("cam: 1 devices 1 Fake Camera/False")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("cam: 1 device Fake Camera 640x480 30")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("cam: 1 playing True readable True")) << run.output;
        // The first bar (white) at the picture's top left, read back through GetPixels32; the
        // screen manager's portrait orientation turns a back camera by 90.
        EXPECT_NE(std::string::npos, run.output.find(" frame 307200 top-left 255,255,255 angle 90"))
            << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Format not supported")) << run.output;

        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPng(shot, width, height, pixels)) << run.output;
        ASSERT_EQ(64u, width) << run.output;
        ASSERT_EQ(64u, height);
        auto at = [&](unsigned x, unsigned y)
        {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        // Eight bars of 8 pixels across the top seven eighths (PNG rows run top down).
        const std::vector<std::vector<int>> bars = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255},
                                                    {0, 255, 0},     {255, 0, 255}, {255, 0, 0},
                                                    {0, 0, 255},     {0, 0, 0}};
        for (unsigned bar = 0; bar < 8; ++bar)
            for (unsigned y : {4u, 28u, 50u})
                EXPECT_EQ(at(bar * 8 + 4, y), bars[bar])
                    << "GLES " << level << " bar " << bar << " row " << y;
        // The strip below is grey (the moving block is white).
        const std::vector<int> strip = at(60, 61);
        EXPECT_TRUE(strip == (std::vector<int>{96, 96, 96}) || strip == (std::vector<int>{255, 255, 255}))
            << strip[0] << "," << strip[1] << "," << strip[2];
    }
}

// Without the option the capture class is there with no camera: the same scene plays nothing.
TEST_F(PlayerWebCam, WithoutAFakeCameraThereIsNoCameraAvailable)
{
    const ChildRun run = RunPlayer({"--frames", "3"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("cam: 1 devices 0")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("cam: 1 device no camera available. 640x480 30"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Cannot find webcam device no camera available.."))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("cam: 1 playing True readable True")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find(" frame ")) << run.output;
}
} // namespace
#endif
