// The canvas graphics demo scene in the built Player on both API levels: sprites in their four draw
// modes, a masked scroll area and a hidden rectangular mask, drawn into a 64 x 64 screenshot that
// must match the golden image and cut the masked content exactly at the masks' pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH) && defined(VELTO_UI_GRAPHICS_DEMO_DLL)
namespace
{
using test_support::ChildRun;

class UIGraphicsPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("ui-graphics");
        BuildBundle(VELTO_UI_TEST_CONTENT_DIR "/UIGraphicsScene", VELTO_UI_ENGINE_DLL,
                    {VELTO_UI_MODULE_DLL, VELTO_UI_GRAPHICS_DEMO_DLL});
    }
};

// The canvas' lower-left corner is the screen's; screenshot rows run from the top.
std::vector<int> CanvasPixel(const std::string& shot, int x, int y)
{
    return test_support::PixelAt(shot, x, 63 - y);
}

const std::vector<int> kGrey = {128, 128, 128, 255};
const std::vector<int> kRed = {255, 0, 0, 255};
const std::vector<int> kCyan = {0, 255, 255, 255};
const std::vector<int> kMagenta = {255, 0, 255, 255};
const std::vector<int> kDarkGrey = {63, 63, 63, 255};

TEST_P(UIGraphicsPlayerRun, MaskedGraphicsAreCutAtTheMaskPixels)
{
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run = RunPlayer(
        {"--frames", "4", "--gles", std::to_string(GetParam()), "--screen", "64x64@1", "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    // To look at a frame, or to make a new golden image.
    if (std::getenv("VELTO_KEEP_UI_SHOT") != nullptr)
        system(("cp '" + shot + "' /tmp/ui-graphics-shot-" + std::to_string(GetParam()) + ".png").c_str());
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ui-gfx: built, depth of MaskedSprite 1")) << run.output;

    // Each graphic's uploaded vertices: nine quads for the slice, a degenerate wedge for the quarter.
    EXPECT_NE(std::string::npos, run.output.find("ui-gfx: Plain 4: 0,0 0,14 14,14 14,0")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ui-gfx: NineSlice 36:")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ui-gfx: Quarter 4: 0,0 0,16 6.63,16 6.63,16"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ui-gfx: Content 4: 0,0 0,12 40,12 40,0")) << run.output;

    // The scroll area's mask spans x 24..43, y 20..39; its content x 18..57, y 24..35, and the
    // sprite in the content x 20..27, y 26..33.
    struct Probe
    {
        int x, y;
        const std::vector<int>& colour;
        const char* what;
    };
    const Probe probes[] = {
        {24, 25, kCyan, "content at the mask's left column"},
        {23, 25, kGrey, "cut one pixel left of the mask"},
        {43, 25, kCyan, "content at the mask's right column"},
        {44, 25, kGrey, "cut one pixel right of the mask"},
        {24, 30, kRed, "the nested sprite at the mask's left column"},
        {23, 30, kGrey, "the nested sprite cut left of the mask"},
        {28, 30, kCyan, "content right of the nested sprite"},
        {30, 38, kDarkGrey, "the mask's own graphic above the content"},
        // The rect mask spans x 50..59, y 4..13 and draws nothing of its own.
        {50, 4, kMagenta, "the rect mask's lower-left pixel"},
        {59, 13, kMagenta, "the rect mask's upper-right pixel"},
        {49, 4, kGrey, "cut left of the rect mask"},
        {60, 13, kGrey, "cut right of the rect mask"},
        {55, 14, kGrey, "cut above the rect mask"},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(probe.colour, CanvasPixel(shot, probe.x, probe.y)) << probe.what;

    uint32_t width = 0, height = 0, goldenWidth = 0, goldenHeight = 0;
    std::vector<uint8_t> image, golden;
    ASSERT_TRUE(test_support::ReadPng(shot, width, height, image)) << shot;
    ASSERT_TRUE(
        test_support::ReadPng(VELTO_UI_GOLDEN_DIR "/canvas_graphics.png", goldenWidth, goldenHeight, golden));
    ASSERT_EQ(64u, width);
    ASSERT_EQ(64u, height);
    ASSERT_EQ(image.size(), golden.size());
    int differing = 0;
    for (size_t i = 0; i < image.size(); ++i)
        differing += std::abs(int(image[i]) - int(golden[i])) > 2;
    EXPECT_EQ(0, differing) << "channel values that differ from the golden image";
}

INSTANTIATE_TEST_SUITE_P(GLES, UIGraphicsPlayerRun, ::testing::Values(2, 3));
} // namespace
#endif
