// The built-in resources in the built Player, on both API levels: a scene with the shipped script
// mapper, and the same scene with an empty one, draws a GUITexture and a GUIText with the built-in
// GUI texture shader and default font material, a TextMesh through its MeshRenderer, canvas
// elements with the default canvas material (and copies hidden by its colour-mask and stencil
// properties), a canvas text with the default canvas text material, a sprite with the built-in
// sprite shader, and the default skin's slider, toggle, text field, scroll bar and scroll view;
// every built-in shader is found by its name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::PixelAt;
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

// The names in the first line of every shader record's text in the built-in resources.
std::vector<std::string> BuiltinShaderNames()
{
    const std::string records = ReadAll(VELTO_CONTENT_DIR "/velto default resources.records");
    const std::string opening = "m_Script =\n    \"Shader \\\"";
    std::vector<std::string> names;
    for (size_t at = records.find(opening); at != std::string::npos; at = records.find(opening, at + 1))
    {
        const size_t start = at + opening.size();
        const size_t end = records.find("\\\"", start);
        if (end != std::string::npos)
            names.push_back(records.substr(start, end - start));
    }
    return names;
}

// (API level, whether the scene carries the shipped script mapper or its own empty one)
class BuiltinResourcesPlayerRun : public ::testing::TestWithParam<std::tuple<int, bool>>,
                                  protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("builtins");
        // The test scene, or it with the shipped game's script mapper in place of its empty one.
        std::string scene = ReadAll(VELTO_IMGUI_TEST_CONTENT_DIR "/BuiltinsScene/mainData.records");
        const size_t empty = scene.find("ScriptMapper 5 {}");
        ASSERT_NE(std::string::npos, empty);
        if (std::get<1>(GetParam()))
        {
            const std::string mapper = ScriptMapperRecord(ReadAll(VELTO_CONTENT_DIR "/mainData.records"));
            ASSERT_FALSE(mapper.empty());
            scene.replace(empty, std::string("ScriptMapper 5 {}").size(), mapper);
        }
        ASSERT_EQ(0, system(("mkdir -p '" + m_Folder + "/scene'").c_str()));
        std::ofstream(m_Folder + "/scene/mainData.records") << scene;
        BuildBundle(m_Folder + "/scene", VELTO_IMGUI_ENGINE_DLL, {VELTO_IMGUI_DEMO_DLL});
    }

    ChildRun Play(const std::string& screenshot)
    {
        return RunPlayer({"-batchmode", "--frames", "5", "--screen", "320x480@1", "--gles",
                          std::to_string(std::get<0>(GetParam())), "--screenshot", screenshot});
    }
};

// Pixels inside (x0, y0)-(x1, y1) from the top left that the predicate accepts.
int CountPixels(const std::vector<uint8_t>& pixels, uint32_t width, int x0, int y0, int x1, int y1,
                const std::function<bool(const uint8_t*)>& accept)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += accept(&pixels[(size_t(y) * width + size_t(x)) * 4]) ? 1 : 0;
    return count;
}

bool Near(const std::vector<int>& pixel, int r, int g, int b)
{
    return pixel.size() == 4 && std::abs(pixel[0] - r) <= 3 && std::abs(pixel[1] - g) <= 3 &&
           std::abs(pixel[2] - b) <= 3;
}
} // namespace

TEST_P(BuiltinResourcesPlayerRun, BuiltinShadersFontMaterialAndSkinDraw)
{
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run = Play(shot);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Couldn't load default font")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("could not be loaded from the resource file")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("' False")) << "a shader not found: " << run.output;
    // Every shader of the built-in resources, by the name its text gives it, with or without a
    // mapper entry (the script looks up a fixed list: a new built-in shader needs its name there).
    const std::vector<std::string> names = BuiltinShaderNames();
    EXPECT_EQ(37u, names.size());
    for (const std::string& name : names)
        EXPECT_NE(std::string::npos, run.output.find("find '" + name + "' True")) << name;
    EXPECT_NE(std::string::npos, run.output.find("canvas material 'Default UI Material' UI/Default"))
        << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("canvas text material 'Default Text Material' UI/Default Font"))
        << run.output;

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(test_support::ReadPng(shot, width, height, pixels));
    ASSERT_EQ(320u, width);
    ASSERT_EQ(480u, height);
    const std::vector<int> grey = PixelAt(shot, 5, 5);
    ASSERT_TRUE(Near(grey, 128, 128, 128)) << grey[0];

    // The GUITexture: its red texture times twice the default grey, so red as it is.
    EXPECT_TRUE(Near(PixelAt(shot, 80, 72), 255, 0, 0)) << PixelAt(shot, 80, 72)[0];
    // The GUIText in yellow, the TextMesh in cyan: the default font's glyphs through its material.
    const int yellow = CountPixels(pixels, width, 170, 60, 320, 140,
                                   [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; });
    EXPECT_GT(yellow, 150) << "the GUIText's glyphs";
    const int cyan = CountPixels(pixels, width, 0, 110, 170, 200,
                                 [](const uint8_t* p) { return p[0] < 60 && p[1] > 200 && p[2] > 200; });
    EXPECT_GT(cyan, 150) << "the TextMesh's glyphs";
    // The canvas element in green around the screen's centre; the copies with colour mask 0 and
    // with a stencil comparison that fails draw nothing.
    EXPECT_NE(std::string::npos, run.output.find("canvas stencil properties 8 0 0 255 255 15")) << run.output;
    EXPECT_TRUE(Near(PixelAt(shot, 160, 240), 0, 255, 0)) << PixelAt(shot, 160, 240)[1];
    EXPECT_TRUE(Near(PixelAt(shot, 50, 240), 128, 128, 128))
        << "colour mask 0: " << PixelAt(shot, 50, 240)[0];
    EXPECT_TRUE(Near(PixelAt(shot, 270, 240), 128, 128, 128))
        << "stencil equal 1: " << PixelAt(shot, 270, 240)[0];

    // The default skin's controls: the slider's track beside the thumb and the thumb in the middle,
    // the toggle's box with its mark, the text field's light frame, the scroll bar and the scroll
    // view's frame and bars.
    for (const std::pair<const char*, std::pair<int, int>>& at :
         {std::make_pair("slider track", std::make_pair(50, 306)),
          std::make_pair("slider thumb", std::make_pair(120, 306)),
          std::make_pair("toggle mark", std::make_pair(26, 336)),
          std::make_pair("text field", std::make_pair(150, 372)),
          std::make_pair("scroll bar", std::make_pair(200, 407)),
          std::make_pair("scroll bar thumb", std::make_pair(30, 407)),
          std::make_pair("scroll view", std::make_pair(250, 310)),
          std::make_pair("scroll view bar", std::make_pair(303, 330))})
        EXPECT_FALSE(Near(PixelAt(shot, at.second.first, at.second.second), 128, 128, 128)) << at.first;
    EXPECT_TRUE(Near(PixelAt(shot, 26, 336), 235, 240, 250)) << "the toggle's mark";
    EXPECT_NE(PixelAt(shot, 50, 306), PixelAt(shot, 120, 306)) << "thumb and track differ";

    // The canvas text's magenta glyphs at the bottom left, through the default canvas text
    // material, and the blue sprite at the top right, through the built-in sprite shader.
    EXPECT_EQ(std::string::npos, run.output.find("canvas text: no")) << run.output;
    const int magenta = CountPixels(pixels, width, 0, 420, 160, 475,
                                    [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] > 200; });
    EXPECT_GT(magenta, 100) << "the canvas text's glyphs";
    EXPECT_GT(CountPixels(pixels, width, 0, 420, 160, 475,
                          [](const uint8_t* p) { return p[0] < 150 && p[2] < 150; }),
              1000)
        << "the glyphs leave the background between them";
    EXPECT_TRUE(Near(PixelAt(shot, 293, 57), 0, 0, 255)) << "the sprite: " << PixelAt(shot, 293, 57)[2];
}

INSTANTIATE_TEST_SUITE_P(LevelsAndMappers, BuiltinResourcesPlayerRun,
                         ::testing::Combine(::testing::Values(2, 3), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info)
                         {
                             return "ES" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "ShippedMapper" : "EmptyMapper");
                         });
#endif
