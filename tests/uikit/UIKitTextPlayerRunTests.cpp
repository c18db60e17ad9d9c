// The text demo scene in the built Player on both API levels, frame-exact: labels in a generated
// bitmap font and in the built-in dynamic font, a text field edited through the on-screen keyboard
// stand-in, and a text log scrolled by a fed drag; stdout carries what they hold and the screenshot
// shows the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_UIKIT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::PixelAt;

class UIKitTextPlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("uikit-text");
        BuildBundle(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitTextScene", VELTO_UIKIT_ENGINE_DLL,
                    {VELTO_UIKIT_DLL, VELTO_UIKIT_DEMO_DLL});
    }
};
} // namespace

// Without the on-screen keyboard the field takes the typed keys from the frame's input string: a
// shifted letter is upper case, the first key replaces the value selected on focus, a backspace
// takes back the last letter, a text line types beyond ASCII, and return submits and lets go of
// the one-line field. An input line
// of frame N reaches the scripts in frame N + 1.
TEST_F(UIKitTextPlayerRun, TypedKeysReachTheFieldWithoutTheOnScreenKeyboard)
{
    const std::string input =
        WriteInput("3 key \"left shift\" down\n3 key z down\n3 key z up\n"
                   "3 key \"left shift\" up\n4 key o down\n4 key o up\n4 key x down\n"
                   "4 key x up\n4 key backspace down\n4 key backspace up\n4 key e down\n"
                   "4 key e up\n4 text \"\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\"\n6 key return down\n"
                   "6 key return up\n");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "9", "--fixed-dt", "0.05", "--screen",
                                    "320x480@1", "--no-onscreen-keyboard", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("uikit text 4 field selected=True keyboard=False\n"))
        << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("uikit text 6 field value=\"Zoe\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\" "
                              "label=\"Zoe\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\"\n"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("uikit text 8 field after done: selected=False submits=1 "
                                                 "value=\"Zoe\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\"\n"))
        << run.output;
}

// The log's label spans view points x 60..260, y 320..420; an input line of frame N reaches the
// scripts in frame N + 1.
TEST_P(UIKitTextPlayerRun, LabelsAFieldAndALog)
{
    const std::string shot = m_Folder + "/text.png";
    const std::string input = WriteInput(
        "8 down 0 160 410\n9 move 0 160 390\n10 move 0 160 365\n11 move 0 160 345\n12 up 0 160 345\n");
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "15", "--fixed-dt", "0.05", "--screen", "320x480@1", "--gles",
                   std::to_string(GetParam()), "--input", input, "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(std::string::npos, out.find("Exception")) << out;
    const char* lines[] = {
        "uikit text 2 \"bitmap\" text=\"HELLO UI!\" wrapped=\"HELLO UI!\" size=240x40 printed=208x36\n",
        "uikit text 2 \"dynamic\" text=\"Hello [00FF00]there[-]\" wrapped=\"Hello [00FF00]there[-]\" "
        "size=114x24 "
        "printed=114x24\n",
        "uikit text 2 \"shrink\" text=\"A text that has to shrink\" wrapped=\"A text that has to shrink\" "
        "size=120x20 "
        "printed=106x10 scale=0.500\n",
        // The field opens the keyboard one frame after it was selected, with its value; the keyboard's
        // text becomes the value, and closing the keyboard submits and deselects.
        "uikit text 3 field selected=True keyboard=False\n",
        "uikit text 4 field selected=True keyboard=True keyboard text=\"Ann\"\n",
        "uikit text 6 field value=\"Anna\" label=\"Anna\"\n",
        "uikit text 8 field after done: selected=False submits=1 value=\"Anna\"\n",
        // The drag starts 45 pixels up (a delta of 25), then moves 20 pixels: one line of the seven.
        "uikit text 11 log scroll=0.0000 first=\"line 1\"\n",
        "uikit text 12 log scroll=0.1786 first=\"line 2\"\n",
        "uikit text 13 log scroll=0.3214 first=\"line 3\"\n",
    };
    for (const char* line : lines)
        EXPECT_NE(std::string::npos, out.find(line)) << line << out;

    // Text pixels: the bitmap font's yellow, the dynamic font's white, both over the grey background.
    const std::vector<int> grey = {128, 128, 128, 255};
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(test_support::ReadPng(shot, width, height, pixels));
    auto count = [&](int x0, int y0, int x1, int y1, const std::vector<int>& rgba)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
                n += std::vector<int>{p[0], p[1], p[2], p[3]} == rgba ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(count(40, 44, 280, 80, {255, 229, 51, 255}), 100) << "the bitmap label's glyphs";
    EXPECT_GT(count(40, 44, 280, 80, {0, 0, 153, 255}), 20) << "its outline";
    EXPECT_GT(count(120, 215, 200, 240, {255, 255, 255, 255}), 10) << "the field's dynamic-font text";
    EXPECT_EQ(0, count(120, 215, 200, 240, {255, 229, 51, 255})) << "nothing yellow there";
    EXPECT_EQ(PixelAt(shot, 160, 460), grey) << "the background";
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitTextPlayerRun, ::testing::Values(2, 3));
#endif
