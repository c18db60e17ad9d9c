// The text entry scene in the built Player: an injected tap on a GUI text entry opens the shell's
// on-screen keyboard with the entry's text, what is typed into that keyboard comes back from the
// entry, and a field drawn with a selection shows the skin's selection colour in the screenshot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::RunChild;

bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

// The RGBA pixel at (x, y) from the top left of a PNG screenshot.
std::vector<int> PixelAt(const std::string& path, int x, int y)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) || x < 0 || y < 0 ||
        x >= int(image.width) || y >= int(image.height))
        return {};
    const uint8_t* p = &pixels[size_t((y * int(image.width) + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

class GUITextEntryPlayerRun : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velto-gui-text-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        const std::string bundle = m_Folder + "/bundle";
        const std::string content = m_Folder + "/content";
        const std::string managed = bundle + "/Data/Managed";
        ASSERT_EQ(0,
                  system(("mkdir -p '" + managed + "' '" + content + "' '" + m_Folder + "/home'").c_str()));
        ASSERT_TRUE(CopyFile(VELTO_PLAYER_PATH, bundle + "/Player"));
        ASSERT_EQ(0, chmod((bundle + "/Player").c_str(), 0755));
        ASSERT_TRUE(
            CopyFile(std::string(VELTO_IMGUI_TEST_CONTENT_DIR) + "/GUITextEntryScene/mainData.records",
                     content + "/mainData.records"));
        ASSERT_TRUE(CopyFile(VELTO_CONTENT_DIR "/velto default resources.records",
                             content + "/velto default resources.records"));
        ASSERT_TRUE(CopyFile(VELTO_IMGUI_ENGINE_DLL, managed + "/VeltoEngine.dll"));
        ASSERT_TRUE(CopyFile(VELTO_IMGUI_DEMO_DLL, managed + "/GUIDemo.dll"));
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
} // namespace

TEST_P(GUITextEntryPlayerRun, TapOpensTheKeyboardTypedTextReturnsAndTheSelectionIsDrawn)
{
    const std::string input = m_Folder + "/input.txt";
    std::ofstream(input) << "5 tap 60 55\n";
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run =
        RunChild({m_Player, "-batchmode", "--frames", "30", "--gles", std::to_string(GetParam()), "--screen",
                  "320x480@1", "--home", m_Folder + "/home", "--screenshot", shot, "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("keyboard up with 'name' visible True")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("entry returns 'typed'")) << run.output;

    const size_t at = run.output.find("selection at ");
    ASSERT_NE(std::string::npos, at) << run.output;
    std::istringstream place(run.output.substr(at + 13));
    int x = 0, y = 0;
    place >> x >> y;
    EXPECT_EQ(PixelAt(shot, x, y), (std::vector<int>{255, 0, 255, 255})) << "at " << x << " " << y;
    EXPECT_NE(PixelAt(shot, x, y + 40), (std::vector<int>{255, 0, 255, 255})) << "below the field";
}

INSTANTIATE_TEST_SUITE_P(Levels, GUITextEntryPlayerRun, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return "ES" + std::to_string(info.param); });
#endif
