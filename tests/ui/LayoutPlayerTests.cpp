// The canvas layout demo in the built Player: a column sized to its rows of fixed-size children under
// a screen-space canvas whose scaler follows the screen's width. The laid-out rectangles are the
// same in canvas units on every screen; the scale factor follows the screen; the drawn frame
// matches its golden image on both API levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;
using test_support::ReadAll;

// The record "ScriptMapper 5 { ... }" of a scene file, braces matched.
std::string ScriptMapperRecord(const std::string& records)
{
    const size_t start = records.find("\nScriptMapper 5 {");
    if (start == std::string::npos)
        return std::string();
    int depth = 0;
    for (size_t i = records.find('{', start); i < records.size(); ++i)
    {
        if (records[i] == '{')
            ++depth;
        else if (records[i] == '}' && --depth == 0)
            return records.substr(start + 1, i - start);
    }
    return std::string();
}

// Canvas units from the canvas' top-left corner: inset 10 and gap 10 in the column, gap 5 in the rows.
const std::vector<std::string> kLaidOut = {
    "Column at 0,0 220x160", "RowA at 10,10 190x40",   "RowA0 at 10,10 60x40", "RowA1 at 75,10 60x40",
    "RowA2 at 140,10 60x40", "RowB at 10,60 185x30",   "RowB0 at 10,60 90x30", "RowB1 at 105,60 90x30",
    "RowC at 10,100 200x50", "RowC0 at 10,100 200x50",
};

class LayoutDemoPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    // The scene with the shipped game's script mapper in place of its empty one, for the canvas
    // shaders.
    void SetUp() override
    {
        MakeSandbox("ui-layout");
        std::string scene = ReadAll(VELTO_UI_TEST_CONTENT_DIR "/LayoutDemoScene/mainData.records");
        const std::string mapper = ScriptMapperRecord(ReadAll(VELTO_CONTENT_DIR "/mainData.records"));
        ASSERT_FALSE(mapper.empty());
        const size_t empty = scene.find("ScriptMapper 5 {}");
        ASSERT_NE(std::string::npos, empty);
        scene.replace(empty, std::string("ScriptMapper 5 {}").size(), mapper);
        ASSERT_EQ(0, system(("mkdir -p '" + m_Folder + "/scene'").c_str()));
        std::ofstream(m_Folder + "/scene/mainData.records") << scene;
        BuildBundle(m_Folder + "/scene", VELTO_UI_ENGINE_DLL, {VELTO_UI_MODULE_DLL, VELTO_UI_DEMO_DLL});
    }

    ChildRun Play(const std::string& screen, const std::string& shot)
    {
        std::vector<std::string> arguments = {
            "-batchmode", "--frames", "6", "--screen", screen, "--gles", std::to_string(GetParam())};
        if (!shot.empty())
            arguments.insert(arguments.end(), {"--screenshot", shot});
        return RunPlayer(arguments);
    }
};

bool WritePng(const std::string& path, const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}
} // namespace

TEST_P(LayoutDemoPlayerRun, RectanglesStayInCanvasUnitsWhileTheScaleFollowsTheScreen)
{
    const struct
    {
        const char* screen;
        const char* scale;
    } screens[] = {{"320x480@1", "scale factor 1, canvas 320x480"},
                   {"640x960@1", "scale factor 2, canvas 320x480"},
                   {"480x600@1", "scale factor 1.5, canvas 320x400"}};
    for (const auto& s : screens)
    {
        SCOPED_TRACE(s.screen);
        const ChildRun run = Play(s.screen, "");
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
        const std::vector<std::string> lines = LinesWith(run.output, "layout: ");
        ASSERT_EQ(kLaidOut.size() + 1, lines.size()) << run.output;
        EXPECT_EQ(s.scale, lines[0]);
        EXPECT_EQ(kLaidOut, std::vector<std::string>(lines.begin() + 1, lines.end()));
    }
}

// At half the design width everything is drawn at half size. VELTO_UPDATE_GOLDEN=1 rewrites the image.
TEST_P(LayoutDemoPlayerRun, TheLaidOutFrameMatchesItsGoldenImage)
{
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run = Play("160x240@1", shot);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("layout: scale factor 0.5, canvas 320x480")) << run.output;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(test_support::ReadPng(shot, width, height, pixels)) << run.output;
    const std::string golden = VELTO_UI_TEST_CONTENT_DIR "/LayoutDemoScene/golden.png";
    const char* update = std::getenv("VELTO_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1" && GetParam() == 3)
    {
        ASSERT_TRUE(WritePng(golden, pixels, width, height));
    }
    uint32_t goldenWidth = 0, goldenHeight = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(test_support::ReadPng(golden, goldenWidth, goldenHeight, expected)) << golden;
    ASSERT_EQ(goldenWidth, width);
    ASSERT_EQ(goldenHeight, height);
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        differing += std::abs(int(pixels[i]) - int(expected[i])) > 2;
    EXPECT_EQ(0, differing) << "channel values off by more than 2 against " << golden;
    // A corner of the first child (red) and the background between the rows.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), test_support::PixelAt(shot, 6, 6)) << run.output;
    EXPECT_EQ((std::vector<int>{51, 51, 51, 255}), test_support::PixelAt(shot, 6, 27));
}

INSTANTIATE_TEST_SUITE_P(ApiLevels, LayoutDemoPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "GLES" + std::to_string(info.param); });
#endif
