// The built Player with --fake-camera on a bundle of its own: a script plays a WebCamTexture on a
// quad that fills the view, and the screenshot shows the synthetic camera's colour bars.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(VELTO_VIDEO_PROBES_DLL)
namespace
{
using test_support::ChildRun;
using test_support::CopyFile;
using test_support::RunChild;

std::vector<uint8_t> ReadRGBA(const std::string& path, unsigned& width, unsigned& height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = image.width;
    height = image.height;
    return pixels;
}

class PlayerWebCam : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velto-video-run-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        const std::string bundle = m_Folder + "/bundle";
        const std::string content = m_Folder + "/content";
        const std::string managed = bundle + "/Data/Managed";
        ASSERT_EQ(0,
                  system(("mkdir -p '" + managed + "' '" + content + "' '" + m_Folder + "/home'").c_str()));
        ASSERT_TRUE(CopyFile(VELTO_PLAYER_PATH, bundle + "/Player"));
        ASSERT_EQ(0, chmod((bundle + "/Player").c_str(), 0755));
        ASSERT_TRUE(CopyFile(VELTO_VIDEO_TEST_CONTENT_DIR "/WebCamScene/mainData.records",
                             content + "/mainData.records"));
        ASSERT_TRUE(CopyFile(VELTO_CONTENT_DIR "/velto default resources.records",
                             content + "/velto default resources.records"));
        ASSERT_TRUE(CopyFile(VELTO_ENGINE_DLL, managed + "/VeltoEngine.dll"));
        ASSERT_TRUE(CopyFile(VELTO_VIDEO_PROBES_DLL, managed + "/VideoProbes.dll"));
        const std::string player = VELTO_PLAYER_PATH;
        const std::string fonts = player.substr(0, player.rfind('/')) + "/System/Library/Fonts";
        const ChildRun built = RunChild({VELTO_CONTENTBUILDER_PATH, content, bundle + "/Data", fonts});
        ASSERT_EQ(0, built.status) << built.output;
        m_Player = bundle + "/Player";
    }
    void TearDown() override
    {
        if (!m_Folder.empty())
            system(("rm -rf '" + m_Folder + "'").c_str());
    }

    std::string m_Folder;
    std::string m_Player;
};

TEST_F(PlayerWebCam, AFakeCameraShowsItsColourBarsOnAScriptQuad)
{
    for (const char* level : {"2", "3"})
    {
        const std::string shot = m_Folder + "/cam" + level + ".png";
        const ChildRun run =
            RunChild({m_Player, "--fake-camera", "640x480", "--frames", "120", "--gles", level, "--screen",
                      "64x64@1", "--screenshot", shot, "--home", m_Folder + "/home"});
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

        unsigned width = 0, height = 0;
        const std::vector<uint8_t> pixels = ReadRGBA(shot, width, height);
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
    const ChildRun run = RunChild({m_Player, "--frames", "3", "--home", m_Folder + "/home"});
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
