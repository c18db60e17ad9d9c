// Text entry in the built Player: a field selected at frame 3 takes typed keys and draws its own
// caret when the device runs without its on-screen keyboard, and takes the on-screen keyboard's
// text when it has one. The scene prints the field's text, caret index and caret quad each frame.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_PLAYER_PATH) && defined(VELTO_UI_TEXT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

class UITextPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void Build(int mode)
    {
        MakeSandbox("ui-text");
        std::ifstream in(VELTO_UI_TEST_CONTENT_DIR "/UITextScene/mainData.records");
        std::stringstream text;
        text << in.rdbuf();
        std::string records = text.str();
        const std::string flag = "mode = 0";
        const size_t at = records.find(flag);
        ASSERT_NE(std::string::npos, at);
        records.replace(at, flag.size(), "mode = " + std::to_string(mode));
        const std::string scene = m_Folder + "/scene";
        ASSERT_EQ(0, system(("mkdir -p '" + scene + "'").c_str()));
        std::ofstream(scene + "/mainData.records") << records;
        BuildBundle(scene, VELTO_UI_ENGINE_DLL, {VELTO_UI_MODULE_DLL, VELTO_UI_TEXT_DEMO_DLL});
    }

    // The line of one frame that starts with `what`, without its frame number.
    static std::string At(const std::vector<std::string>& lines, int frame, const std::string& what)
    {
        const std::string head = std::to_string(frame) + " " + what;
        for (const std::string& line : lines)
        {
            if (line.compare(0, head.size(), head) == 0)
                return line.substr(std::to_string(frame).size() + 1);
        }
        return "no '" + what + "' line for frame " + std::to_string(frame);
    }
};

// h, i, backspace, o, return: each key is seen the frame after it goes down. The caret quad (label
// space, 20 high at the label's top) follows the text one frame later, when the label was drawn.
TEST_F(UITextPlayerRun, KeysTypeIntoAFieldThatDrawsItsOwnCaret)
{
    Build(0);
    const std::string keys = "5 key h down\n5 key h up\n6 key i down\n6 key i up\n"
                             "8 key backspace down\n8 key backspace up\n9 key o down\n9 key o up\n";
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "22", "--fixed-dt", "0.02", "--screen", "200x200@1",
                   "--no-onscreen-keyboard", "--input",
                   WriteInput(keys + "12 key return down\n12 key return up\n"
                                     "14 down 0 28 150\n15 up 0 28 150\n18 down 0 28 150\n19 up 0 28 150\n"
                                     "20 text \"\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\"\n")});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ui-txt: ");
    EXPECT_EQ("field '' caret 0 editing False keyboard none quad none", At(lines, 2, "field"));
    EXPECT_EQ("field '' caret 0 editing True keyboard none quad 0,12 1,12 1,32 0,32", At(lines, 3, "field"));
    EXPECT_EQ("changed 'h'", At(lines, 6, "changed"));
    EXPECT_EQ("changed 'hi'", At(lines, 7, "changed"));
    EXPECT_EQ("changed 'h'", At(lines, 9, "changed"));
    EXPECT_EQ("changed 'ho'", At(lines, 10, "changed"));
    EXPECT_EQ("field 'ho' caret 2 editing True keyboard none quad 22,12 23,12 23,32 22,32",
              At(lines, 11, "field"));
    EXPECT_EQ("submitted 'ho'", At(lines, 13, "submitted"));
    EXPECT_EQ("field 'ho' caret 0 editing False keyboard none quad none", At(lines, 13, "field"));
    // Still selected after the return key: a press places no caret, the click after it begins editing
    // with everything selected (one highlight quad); a press on the editing field puts the caret at
    // the pressed character (the left half of the o).
    EXPECT_EQ("field 'ho' caret 0 editing False keyboard none quad none", At(lines, 15, "field"));
    EXPECT_EQ("field 'ho' caret 0 editing True keyboard none quad 0,9 22,9 22,32 0,32",
              At(lines, 16, "field"));
    EXPECT_EQ("field 'ho' caret 1 editing True keyboard none quad 11,12 12,12 12,32 11,32",
              At(lines, 19, "field"));
    // Text beyond ASCII from a text line goes in at the caret, a character at a time.
    std::vector<std::string> typed;
    for (const std::string& line : lines)
        if (line.compare(0, 11, "21 changed ") == 0)
            typed.push_back(line.substr(11));
    EXPECT_EQ((std::vector<std::string>{"'h\xC3\xA9o'", "'h\xC3\xA9\xE6\x97\xA5o'",
                                        "'h\xC3\xA9\xE6\x97\xA5\xE6\x9C\xACo'"}),
              typed)
        << run.output;

    // Before the return key, on both API levels: the text in white on the field's blue and the caret
    // after it.
    for (const char* level : {"2", "3"})
    {
        SCOPED_TRACE(std::string("OpenGL ES ") + level);
        const std::string shot = m_Folder + "/text" + level + ".png";
        const ChildRun still = RunPlayer({"-batchmode", "--frames", "11", "--fixed-dt", "0.02", "--screen",
                                          "200x200@1", "--gles", level, "--no-onscreen-keyboard",
                                          "--screenshot", shot, "--input", WriteInput(keys)});
        ASSERT_EQ(0, still.status) << still.output;
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(test_support::ReadPng(shot, width, height, pixels)) << still.output;
        ASSERT_EQ(200u, width);
        ASSERT_EQ(200u, height);
        auto bright = [&](int x, int y) { return pixels[(size_t(y) * width + size_t(x)) * 4] > 200; };
        int textPixels = 0;
        for (int y = 144; y < 176; ++y)
            for (int x = 14; x < 36; ++x)
                textPixels += bright(x, y) ? 1 : 0;
        EXPECT_GT(textPixels, 20) << "no text drawn in the field";
        int caretPixels = 0;
        for (int y = 146; y < 164; ++y)
            caretPixels += bright(36, y) || bright(37, y) ? 1 : 0;
        EXPECT_GT(caretPixels, 14) << "no caret after the text";
        EXPECT_FALSE(bright(100, 160)) << "the field's background is not drawn";
    }
}

// With the on-screen keyboard the same keys and a text line type into the keyboard, whose text the
// field takes over; the return key ends the keyboard's one-line edit.
TEST_F(UITextPlayerRun, KeysTypeIntoTheOnScreenKeyboard)
{
    Build(5);
    const std::string keys = "5 key h down\n5 key h up\n6 key i down\n6 key i up\n"
                             "8 key backspace down\n8 key backspace up\n9 key o down\n9 key o up\n"
                             "11 text \"\xC3\xA9\xE6\x97\xA5\"\n12 key return down\n12 key return up\n";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "16", "--fixed-dt", "0.02", "--screen",
                                    "200x200@1", "--input", WriteInput(keys)});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ui-txt: ");
    EXPECT_EQ("changed 'h'", At(lines, 6, "changed")) << run.output;
    EXPECT_EQ("changed 'hi'", At(lines, 7, "changed"));
    EXPECT_EQ("changed 'h'", At(lines, 9, "changed"));
    EXPECT_EQ("changed 'ho'", At(lines, 10, "changed"));
    EXPECT_EQ(0u, At(lines, 11, "field").find("field 'ho' caret 2 editing True keyboard 'ho' "))
        << At(lines, 11, "field");
    EXPECT_EQ("changed 'ho\xC3\xA9\xE6\x97\xA5'", At(lines, 12, "changed"));
    EXPECT_EQ("submitted 'ho\xC3\xA9\xE6\x97\xA5'", At(lines, 13, "submitted")) << run.output;
}

// The scene writes the keyboard's text at frames 6 and 10 as if typed on it; the field takes it over
// in its late update and ends editing at the line feed, keeping the text before it.
TEST_F(UITextPlayerRun, TheOnScreenKeyboardsTextIsTakenOverAndALineFeedCommits)
{
    Build(1);
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "14", "--fixed-dt", "0.02", "--screen", "200x200@1"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ui-txt: ");
    EXPECT_EQ("field '' caret 0 editing True keyboard '' quad 0,12 1,12 1,32 0,32", At(lines, 3, "field"));
    EXPECT_EQ("changed 'hello 42'", At(lines, 6, "changed"));
    EXPECT_EQ("field 'hello 42' caret 8 editing True keyboard 'hello 42' quad 69,12 70,12 70,32 69,32",
              At(lines, 7, "field"));
    EXPECT_EQ("submitted 'hello 42'", At(lines, 10, "submitted"));
    EXPECT_EQ("field 'hello 42' caret 0 editing False keyboard none quad none", At(lines, 11, "field"));
}
// Typed on the keyboard: "12a3456". The letter is rejected and the text cut to four characters;
// the keyboard shows what the field kept.
TEST_F(UITextPlayerRun, TheOnScreenKeyboardShowsTheFilteredAndShortenedText)
{
    Build(3);
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "9", "--fixed-dt", "0.02", "--screen", "200x200@1"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ui-txt: ");
    EXPECT_EQ("changed '1234'", At(lines, 6, "changed"));
    EXPECT_EQ(0u, At(lines, 7, "field").find("field '1234' caret 4 editing True keyboard '1234' "))
        << At(lines, 7, "field");
}

TEST_F(UITextPlayerRun, AFieldDisabledWhileEditingClosesTheOnScreenKeyboard)
{
    Build(4);
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "7", "--fixed-dt", "0.02", "--screen", "200x200@1"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ui-txt: ");
    EXPECT_EQ(0u, At(lines, 4, "field").find("field '' caret 0 editing True keyboard '' "))
        << At(lines, 4, "field");
    EXPECT_EQ(0u, At(lines, 5, "field").find("field '' caret 0 editing False keyboard none "))
        << At(lines, 5, "field");
}

TEST_F(UITextPlayerRun, SelectionBlinkDeviceCaretAndScaledText)
{
    Build(2);
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "34", "--fixed-dt", "0.05", "--screen",
                                    "200x200@1", "--no-onscreen-keyboard"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "ui-txt: ");
    // Pixel density 2 on the canvas of scale 2: the generator gets size 28 and positions are halved.
    EXPECT_EQ("scaled font size 28 density 2 raw 18 drawn 9", At(lines, 4, "scaled"));
    // A bitmap font of native size 32 at point size 16: density 2, no size for the generator (only
    // dynamic fonts are resized), positions halved.
    EXPECT_EQ("bitmap dynamic False font size 0 density 2 raw 20 drawn 10", At(lines, 4, "bitmap"));
    // "abc\ndef" with the selection from 1 to 5 (b, c, the break and d): one quad per line.
    EXPECT_EQ("shown True quads 1", At(lines, 4, "shown"));
    EXPECT_EQ("shown True quads 2", At(lines, 6, "shown"));
    // Blink rate 2: the caret toggles on the first frame past each 0.5 s phase (the last refresh at
    // frame 5 started one), every 11 frames of 0.05 s.
    std::string phases;
    for (int frame = 6; frame < 30; ++frame)
        phases += At(lines, frame, "shown").compare(0, 10, "shown True") == 0 ? '1' : '0';
    EXPECT_EQ("111111111100000000000111", phases);
    // The field that leaves the caret to the device keyboard's own box draws none.
    EXPECT_EQ("carets: field True plain False plain editing True", At(lines, 32, "carets"));
}
} // namespace
#endif
