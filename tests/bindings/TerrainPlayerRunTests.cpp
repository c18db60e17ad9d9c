// The built Player on a bundle whose scene script makes two neighbouring terrains from script data
// with the terrain component's calls: the terrains register, sample their heights and hear their
// data's changes, and a camera looking down draws them as one continuous surface with the built-in
// terrain shaders (five splat layers: a first pass and an added one), matching the golden frame on
// both API levels. A second scene grows billboards and grass on a flat terrain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_SCENE_PROBES_DLL)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;
using test_support::ReadPng;

class TerrainPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("terrain-run");
        BuildBundle(VELTO_BINDINGS_TEST_CONTENT_DIR "/TerrainScene", VELTO_ENGINE_DLL,
                    {VELTO_SCENE_PROBES_DLL});
    }
};

TEST_P(TerrainPlayerRun, TwoScriptTerrainsDrawAsOneSurface)
{
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run = RunPlayer(
        {"--frames", "5", "--gles", std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Unable to find shaders")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("not found")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("OpenGLES error")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "terrain: ");
    ASSERT_EQ(7u, lines.size()) << run.output;
    EXPECT_EQ("1 created 2 active Right", lines[0]);
    EXPECT_EQ("1 collider data True terrain data True", lines[1]);
    // 8 x (0.5 + 0.25 sin(0.2 x) cos(0.15 z)) at (32, 10) from both sides and at (40, 16).
    EXPECT_EQ("1 edge 4.017 4.017 sample 2.541", lines[2]);
    // A full write, which also re-places the trees; a deferred one; applying it re-places them.
    EXPECT_EQ("1 Left heard 1", lines[3]);
    EXPECT_EQ("1 Left heard 2", lines[4]);
    EXPECT_EQ("1 Left heard 4", lines[5]);
    EXPECT_EQ("1 Left heard 2", lines[6]);

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> image;
    ASSERT_TRUE(ReadPng(shot, width, height, image)) << shot;
    ASSERT_EQ(64u, width);
    ASSERT_EQ(64u, height);
    // The terrains fill x 0..64 across the whole width and z 0..32 in the middle rows: no clear
    // colour (magenta) anywhere on those rows, the seam's columns included.
    int gaps = 0;
    for (int y = 20; y < 44; ++y)
        for (int x = 1; x < 63; ++x)
        {
            const uint8_t* p = &image[(size_t(y) * 64 + size_t(x)) * 4];
            gaps += p[0] == 255 && p[1] == 0 && p[2] == 255;
        }
    EXPECT_EQ(0, gaps) << "clear-colour pixels inside the two terrains";

    // Both levels draw the same frame.
    const std::string golden = VELTO_BINDINGS_GOLDEN_DIR "/terrain.png";
    if (std::getenv("VELTO_UPDATE_GOLDEN") != nullptr)
        system(("cp '" + shot + "' '" + golden + "'").c_str());
    uint32_t goldenWidth = 0, goldenHeight = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(ReadPng(golden, goldenWidth, goldenHeight, expected))
        << golden << " (VELTO_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(image.size(), expected.size());
    int differing = 0;
    for (size_t i = 0; i < image.size(); ++i)
        differing += std::abs(int(image[i]) - int(expected[i])) > 2;
    EXPECT_EQ(0, differing) << "channel values that differ from " << golden;
}

INSTANTIATE_TEST_SUITE_P(GLES, TerrainPlayerRun, ::testing::Values(2, 3));

class GrassPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("grass-run");
        BuildBundle(VELTO_BINDINGS_TEST_CONTENT_DIR "/GrassScene", VELTO_ENGINE_DLL,
                    {VELTO_SCENE_PROBES_DLL});
    }
};

// The terrain's detail renderer draws through the real frame: red billboards (quads opened by
// the camera axes in the detail block) on the left half, blue waving grass on the right.
TEST_P(GrassPlayerRun, BillboardsAndGrassDrawOnTheirHalves)
{
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run = RunPlayer(
        {"--frames", "5", "--gles", std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Unable to find shaders")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("OpenGLES error")) << run.output;
    EXPECT_EQ(1u, LinesWith(run.output, "grass: layers 2 distance 40").size()) << run.output;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> image;
    ASSERT_TRUE(ReadPng(shot, width, height, image)) << shot;
    ASSERT_EQ(64u, width);
    int red[2] = {0, 0}, blue[2] = {0, 0};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = &image[(size_t(y) * width + x) * 4];
            const int half = x < width / 2 ? 0 : 1;
            red[half] += p[0] > 2 * p[1] && p[0] > 2 * p[2];
            blue[half] += p[2] > 2 * p[0] && p[2] > 2 * p[1] && p[0] < 200;
        }
    EXPECT_GT(red[0], 40) << "billboards on the left half";
    EXPECT_GT(blue[1], 40) << "grass on the right half";
    EXPECT_LT(red[1], red[0] / 4);
    EXPECT_LT(blue[0], blue[1] / 4);
}

INSTANTIATE_TEST_SUITE_P(GLES, GrassPlayerRun, ::testing::Values(2, 3));

class ForestPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("forest-run");
        BuildBundle(VELTO_BINDINGS_TEST_CONTENT_DIR "/ForestScene", VELTO_ENGINE_DLL,
                    {VELTO_SCENE_PROBES_DLL});
    }
};

// 2000 yellow trees ahead of the camera: the near ones as meshes in the lower part of the frame,
// the far ones as imposter billboards up to the horizon; without billboards nothing beyond 45
// units would show.
TEST_P(ForestPlayerRun, NearTreesAreMeshesAndFarTreesBillboards)
{
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run = RunPlayer(
        {"--frames", "5", "--gles", std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Unable to find shaders")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("OpenGLES error")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("must use the Nature/Soft Occlusion shader")) << run.output;
    EXPECT_EQ(1u, LinesWith(run.output, "forest: trees 2000 billboards from 40").size()) << run.output;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> image;
    ASSERT_TRUE(ReadPng(shot, width, height, image)) << shot;
    // Yellow: red and green well above blue. Rows counted from the top of the picture.
    auto yellowIn = [&](uint32_t top, uint32_t bottom)
    {
        int count = 0;
        for (uint32_t y = top; y < bottom; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint8_t* p = &image[(size_t(y) * width + x) * 4];
                count += p[0] > 2 * p[2] + 20 && p[1] > 2 * p[2] + 20;
            }
        return count;
    };
    const int horizon = yellowIn(0, height / 2);
    const int ground = yellowIn(height / 2, height);
    EXPECT_GT(ground, 50) << "near mesh trees";
    EXPECT_GT(horizon, 50) << "far billboards";
}

INSTANTIATE_TEST_SUITE_P(GLES, ForestPlayerRun, ::testing::Values(2, 3));
} // namespace
#endif
