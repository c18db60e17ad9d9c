// The text entry scene in the built Player: an injected tap on a GUI text entry opens the shell's
// on-screen keyboard with the entry's text, what is typed into that keyboard comes back from the
// entry, and a field drawn with a selection shows the skin's selection colour in the screenshot.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH)
namespace
{
using test_support::ChildRun;
using test_support::PixelAt;

class GUITextEntryPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("gui-text");
        BuildBundle(VELTO_IMGUI_TEST_CONTENT_DIR "/GUITextEntryScene", VELTO_IMGUI_ENGINE_DLL,
                    {VELTO_IMGUI_DEMO_DLL});
    }
};
} // namespace

TEST_P(GUITextEntryPlayerRun, TapOpensTheKeyboardTypedTextReturnsAndTheSelectionIsDrawn)
{
    const std::string shot = m_Folder + "/shot.png";
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "30", "--gles", std::to_string(GetParam()), "--screen",
                   "320x480@1", "--screenshot", shot, "--input", WriteInput("5 tap 60 55\n")});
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
