// The built Player on a bundle of its own whose scene script makes a checker Texture2D, writes it
// as PNG into the sandbox, draws it with GL quads into a temporary render texture, reads that back
// and draws the copy to the screen: the screenshot shows the checker, on both GL levels, and the
// checker updated every frame announces its format conversion once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_SCENE_PROBES_DLL)
namespace
{
using test_support::ChildRun;
using test_support::ReadPng;
using test_support::RunChild;

// The script's checker at texel (x, y), row 0 at the bottom.
std::vector<int> Checker(int x, int y)
{
    if (x < 8 && y < 8)
        return {0, 255, 0, 255};
    return ((x / 8 + y / 8) % 2) == 0 ? std::vector<int>{255, 0, 0, 255} : std::vector<int>{0, 0, 255, 255};
}

class TexturePlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeBundle("TextureScene"); }

    void MakeBundle(const char* scene)
    {
        MakeSandbox("texture-run");
        BuildBundle(std::string(VELTO_BINDINGS_TEST_CONTENT_DIR "/") + scene, VELTO_ENGINE_DLL,
                    {VELTO_SCENE_PROBES_DLL});
    }
};

// Runs the bundle for three frames and checks what the texture scene's script prints and draws;
// *output receives what the Player printed.
void ExpectTheCheckerOnTheScreen(const std::string& player, const std::string& folder, int level,
                                 std::string* output)
{
    const std::string shot = folder + "/out.png";
    const ChildRun run = RunChild({player, "--frames", "3", "--gles", std::to_string(level), "--screen",
                                   "64x64@1", "--screenshot", shot, "--home", folder + "/home"});
    *output = run.output;
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    // Every frame's drawing reaches a complete framebuffer: after the render texture the screen
    // draws go to the shell's framebuffer again.
    EXPECT_EQ(std::string::npos, run.output.find("OpenGLES error")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" True\n")) << run.output;
    // The checker goes up again every frame: ES 3 converts both ARGB32 textures and says so once
    // for each, ES 2 takes them as they are.
    int notices = 0;
    const std::string notice = "WARNING: no native support for texture format 5, converting to 4!";
    for (size_t at = run.output.find(notice); at != std::string::npos; at = run.output.find(notice, at + 1))
        ++notices;
    EXPECT_EQ(level == 3 ? 2 : 0, notices) << run.output;
    // Read back from the render texture: bottom-left green, the next cell red, the diagonal cell
    // green's neighbour pattern, the top-right cell red.
    EXPECT_NE(std::string::npos, run.output.find("readback 0,255,0,255 0,0,255,255 255,0,0,255 255,0,0,255"))
        << run.output;

    // The PNG the script wrote decodes to the checker.
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPng(folder + "/home/Documents/tex.png", width, height, pixels)) << run.output;
    ASSERT_EQ(width, 64u);
    ASSERT_EQ(height, 64u);

    ASSERT_TRUE(ReadPng(shot, width, height, pixels)) << run.output;
    ASSERT_EQ(width, 64u);
    ASSERT_EQ(height, 64u);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // PNG rows run top to bottom.
            const uint8_t* pixel = &pixels[(size_t(63 - y) * 64 + size_t(x)) * 4];
            const std::vector<int> expected = Checker(x, y);
            for (int c = 0; c < 3; ++c)
                wrong += std::abs(int(pixel[c]) - expected[size_t(c)]) > 8 ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0) << run.output;
}

TEST_P(TexturePlayerRun, ACheckerTextureDrawnWithGLQuadsReachesTheScreen)
{
    std::string output;
    ExpectTheCheckerOnTheScreen(m_Player, m_Folder, GetParam(), &output);
}

class TextTexturePlayerRun : public TexturePlayerRun
{
protected:
    void SetUp() override { MakeBundle("TextTextureScene"); }
};

// The built-in dynamic font loads, makes and fills its texture after the first frame's drawing,
// with the drawn texture still bound: the textures drawn after it still reach the screen.
TEST_P(TextTexturePlayerRun, TexturesDrawnAfterTheDynamicFontFillsItsTextureReachTheScreen)
{
    std::string output;
    ExpectTheCheckerOnTheScreen(m_Player, m_Folder, GetParam(), &output);
    // The font was laid out after the first frame's drawing and after the last one.
    const size_t drawn = output.find("texture: 1 readback");
    ASSERT_NE(std::string::npos, drawn) << output;
    EXPECT_NE(std::string::npos, output.find("texture: 1 text True True True 24 6 1 5", drawn)) << output;
    EXPECT_NE(std::string::npos, output.find("texture: 3 text True True True 24 6 1 5")) << output;
    // The font's texture is a 2D texture from the moment it loads.
    EXPECT_EQ(std::string::npos, output.find("Incorrect texture dimension")) << output;
    EXPECT_EQ(std::string::npos, output.find("cannot be sampled here")) << output;
}

class TextPlayerRun : public TexturePlayerRun
{
protected:
    void SetUp() override { MakeBundle("TextScene"); }
};

// The built-in dynamic font laid out by a script's text generator in the real Player: four
// vertices a character and four more, one line.
TEST_P(TextPlayerRun, TheTextGeneratorLaysTheBuiltInFontOut)
{
    const ChildRun run = RunPlayer({"--frames", "2", "--gles", std::to_string(GetParam())});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("texture: 1 text True True True 24 6 1 5")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(GLES, TextPlayerRun, ::testing::Values(2, 3));
INSTANTIATE_TEST_SUITE_P(GLES, TexturePlayerRun, ::testing::Values(2, 3));
INSTANTIATE_TEST_SUITE_P(GLES, TextTexturePlayerRun, ::testing::Values(2, 3));
} // namespace
#endif
