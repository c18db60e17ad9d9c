// The host's input script: what it refuses (with the line and, from a file, the file's name) and
// what it plays.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Host/input/HostInput.h"
#include "tests/support/TempRoot.h"

namespace
{
class InputScriptTest : public ::testing::Test
{
protected:
    void SetUp() override { HostInput::Shared().Reset(); }
    void TearDown() override
    {
        HostInput::Shared().Reset();
        if (!m_Folder.empty())
            system(("rm -rf '" + m_Folder + "'").c_str());
    }

    std::string Folder()
    {
        if (m_Folder.empty())
        {
            test_support::TempName pattern("velto-input-script-XXXXXX");
            EXPECT_NE(nullptr, mkdtemp(pattern));
            m_Folder = pattern;
        }
        return m_Folder;
    }

    std::string m_Folder;
};
} // namespace

TEST_F(InputScriptTest, MalformedLinesAreRefusedWithTheirLineAndNothingChanges)
{
    struct Case
    {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        // Frames: whole numbers from 1.
        {"0 tap 1 2", "a frame number 1..1000000000 or a time 0..1000000s comes first: '0'"},
        {"1.5 tap 1 2", "a frame number"},
        {"1e3 tap 1 2", "a frame number"},
        {"-3 tap 1 2", "a frame number"},
        {"99999999999 tap 1 2", "a frame number"},
        {"tap 1 2", "a frame number"},
        // Times: plain decimals with an 's', 0..10^6 seconds.
        {"-1s tap 1 2", "a frame number 1..1000000000 or a time 0..1000000s comes first: '-1s'"},
        {"1e3s tap 1 2", "a frame number"},
        {"1.2.5s tap 1 2", "a frame number"},
        {"s tap 1 2", "a frame number"},
        {".s tap 1 2", "a frame number"},
        {"0x1s tap 1 2", "a frame number"},
        {"infs tap 1 2", "a frame number"},
        {"1000000.5s tap 1 2", "a frame number"},
        {"000000000000000000001s tap 1 2", "a frame number"},
        {"1 s tap 1 2", "unknown command 's'"},
        {"5s", "no command"},
        {"5", "no command"},
        {"5 tapp 1 2", "unknown command 'tapp'"},
        {"5 tap 1", "'tap' takes 2 arguments"},
        {"5 down 0 1 2 3", "'down' takes 3 arguments"},
        // Fingers and indices: whole numbers 0..31.
        {"5 down 32 1 2", "a finger is a whole number 0..31: '32'"},
        {"5 down -1 1 2", "a finger is a whole number 0..31: '-1'"},
        {"5 down 1e3 1 2", "a finger is a whole number 0..31: '1e3'"},
        {"5 down 1.0 1 2", "a finger is a whole number 0..31: '1.0'"},
        {"5 cancel 0x1", "a finger is a whole number 0..31"},
        {"5 pause 40", "an index is a whole number 0..31: '40'"},
        // Coordinates: finite decimals within 100000 points.
        {"5 tap inf 2", "not a number: 'inf'"},
        {"5 tap 1 nan", "not a number: 'nan'"},
        {"5 tap 1e999 2", "not a number: '1e999'"},
        {"5 tap 0x10 2", "not a number: '0x10'"},
        {"5 tap 1,5 2", "not a number: '1,5'"},
        {"5 tap 1e6 2", "a coordinate lies within -100000..100000: '1e6'"},
        {"5 move 0 1 -100001", "a coordinate lies within"},
        // Sensors.
        {"5 accel 0 0 1e30", "a sensor value lies within -1000..1000: '1e30'"},
        {"5 gyro -5000 0 0", "a sensor value lies within"},
        {"5 heading 361 0 5", "a heading lies within -1..360: '361'"},
        {"5 heading 10 -2 5", "a heading lies within"},
        {"5 location 91 0", "a latitude lies within -90..90"},
        {"5 location 0 -181", "a longitude lies within -180..180"},
        // The wheel.
        {"5 wheel 0 1001", "a scroll amount lies within -1000..1000: '1001'"},
        {"5 wheel 1", "'wheel' takes 2 arguments"},
        {"5 wheel nan 0", "not a number: 'nan'"},
        // Keys and controllers.
        {"5 key d press", "a key goes 'down' or 'up'"},
        {"5 key \"no such key\" down", "unknown key name 'no such key'"},
        {"5 key \"left ctrl down", "unterminated quote"},
        {"5 controller \"\"", "a controller needs a vendor name"},
        // Text: UTF-8 without control characters.
        {"5 text", "'text' takes 1 arguments"},
        {"5 text \"\"", "text is UTF-8 without control characters"},
        {"5 text \"a\xC3\"", "text is UTF-8 without control characters"},
        {"5 text \"\xC0\xA9\"", "text is UTF-8"},
        {"5 text \"\xED\xA0\xBD\"", "text is UTF-8"},
        {"5 text \"\xF4\x90\x80\x80\"", "text is UTF-8"},
        {"5 text \"a\x7F\"", "text is UTF-8"},
        {"5 text \"a\tb\"", "text is UTF-8"},
        {"5 focus away", "the focus is 'lost', 'gained' or 'background'"},
        {"5 memory low", "the memory line is 'memory warning'"},
        {"5 focus", "'focus' takes 1 arguments"},
        // Fingers that never went down, and a pause before any controller.
        {"5 move 0 1 2", "finger 0 is not down"},
        {"5 up 3 1 2", "finger 3 is not down"},
        {"5 cancel 1", "finger 1 is not down"},
        {"5 pause 0", "no controller 0 has connected"},
    };
    HostInput& input = HostInput::Shared();
    input.SetKeyNameCheck([](const std::string& name) { return name == "d" || name == "left ctrl"; });
    std::string error;
    ASSERT_TRUE(input.LoadScript("1 tap 3 4\n", error)) << error;
    for (const Case& c : cases)
    {
        // The bad line comes third, after a comment and a good line.
        const std::string script = std::string("# a script\n2 key d down\n") + c.line + "\n9 tap 1 2\n";
        error.clear();
        EXPECT_FALSE(input.LoadScript(script, error)) << c.line;
        EXPECT_EQ(0u, error.find(std::string("line 3: ") + c.reason)) << c.line << ": " << error;
    }
    // The first script stays; nothing was marked present.
    EXPECT_TRUE(input.HasScript());
    EXPECT_FALSE(input.IsAccelerometerAvailable());
    EXPECT_FALSE(input.IsGyroAvailable());
    EXPECT_FALSE(input.HeadingAvailable());

    // Long lines are refused by length, a NUL byte wherever it is.
    EXPECT_FALSE(input.LoadScript("1 tap 1 2\n1 controller " + std::string(5000, 'x') + "\n", error));
    EXPECT_EQ("line 2: longer than 4096 bytes", error);
    EXPECT_FALSE(input.LoadScript(std::string("1 tap 1 2 #\0x\n", 14), error));
    EXPECT_EQ("line 1: a NUL byte", error);
}

// Lines that are well formed alone but not in the order they play (frame order, then line order).
TEST_F(InputScriptTest, TouchesAndPausesOutOfOrderAreRefusedWithTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 down 1 0 0\n2 down 1 5 5\n", "line 2: finger 1 is already down"},
        {"3 down 0 1 1\n2 up 0 1 1\n", "line 2: finger 0 is not down"},
        {"1 down 2 0 0\n2 up 2 0 0\n3 move 2 1 1\n", "line 3: finger 2 is not down"},
        {"1 down 0 1 1\n1 tap 5 5\n", "line 2: finger 0 is already down"},
        {"1 controller pad\n2 pause 1\n", "line 2: no controller 1 has connected"},
        {"2 controller pad\n1 pause 0\n", "line 2: no controller 0 has connected"},
        // Timed lines in time order; each form on its own.
        {"2s down 0 1 1\n1.5s up 0 1 1\n", "line 2: finger 0 is not down"},
        {"1s down 3 1 1\n1s down 3 1 1\n", "line 2: finger 3 is already down"},
        {"1 down 0 1 1\n2s up 0 1 1\n", "line 2: finger 0 is not down"},
        {"1s controller pad\n2 pause 0\n", "line 2: no controller 0 has connected"},
        // The focus: lost, then gained back, as frame lines, with nothing between.
        {"1 focus gained\n", "line 1: the focus is already there"},
        {"1 focus lost\n2 focus lost\n3 focus gained\n", "line 2: the focus is already lost (line 1)"},
        {"1 focus lost\n", "line 1: the focus lost is never gained"},
        {"1 focus background\n", "line 1: the focus background is never gained"},
        {"1 focus background\n2 focus lost\n3 focus gained\n", "line 2: the focus is already lost (line 1)"},
        {"1 focus background\n2 tap 1 1\n3 focus gained\n",
         "line 2: the application is away from line 1 until its focus is gained"},
        {"1 focus lost\n2 tap 1 1\n3 focus gained\n",
         "line 2: the application is away from line 1 until its focus is gained"},
        {"3 focus gained\n1 focus lost\n2 key a down\n",
         "line 3: the application is away from line 2 until its focus is gained"},
        {"1.5s focus lost\n",
         "line 1: a focus line takes a frame, not a time (the clock stands while the application is away)"},
    };
    HostInput& input = HostInput::Shared();
    std::string error;
    for (const auto& c : cases)
    {
        error.clear();
        EXPECT_FALSE(input.LoadScript(c.first, error)) << c.first;
        EXPECT_EQ(c.second, error) << c.first;
    }
    EXPECT_FALSE(input.HasScript());
    // The same fingers and controllers in a playable order.
    EXPECT_TRUE(input.LoadScript("1 down 1 0 0\n2 up 1 0 0\n3 down 1 5 5\n3 cancel 1\n4 tap 1 1\n"
                                 "5 controller pad\n5 pause 0\n",
                                 error))
        << error;
}

// A lost focus (or one gone into the background) goes to the receiver in its frame; while away only
// display frames count, a memory warning plays in the one that reaches its frame and the focus gained
// too; the lines after it wait for the next frame.
TEST_F(InputScriptTest, TheFocusIsLostAndGainedBackThroughTheAwayFrames)
{
    HostInput& input = HostInput::Shared();
    std::vector<std::string> played;
    input.SetAppEventReceiver(
        [&](HostInput::AppEvent event)
        {
            const char* names[] = {"lost", "gained", "background", "memory warning"};
            played.push_back(names[event]);
        });
    input.SetKeyReceiver([&](const std::string& name, bool, bool) { played.push_back(name); });
    std::string error;
    ASSERT_TRUE(
        input.LoadScript("2 key a down\n2 focus lost\n3 memory warning\n5 focus gained\n5 key b down\n"
                         "6 focus background\n6 focus gained\n1s key c down\n",
                         error))
        << error;
    input.BeginFrame();
    EXPECT_TRUE(played.empty());
    input.BeginFrame();
    EXPECT_EQ(std::vector<std::string>({"a", "lost"}), played);
    played.clear();
    input.SetScriptClock(2.0);
    input.AwayFrame();
    input.AwayFrame();
    EXPECT_EQ(std::vector<std::string>({"memory warning"}), played)
        << "nothing but a memory warning plays away before the focus comes back";
    played.clear();
    input.AwayFrame();
    EXPECT_EQ(std::vector<std::string>({"gained"}), played);
    played.clear();
    input.BeginFrame();
    EXPECT_EQ(std::vector<std::string>({"b", "background", "gained", "c"}), played);
}

// A timed line plays at the first frame whose script clock has reached its time, after the frame's
// own lines; lines of one time keep their order, and a time written as a frame count at 1/60 s is
// reached by the sum of the frames before it.
TEST_F(InputScriptTest, TimedLinesPlayAtTheFirstFrameWhoseClockReachesThemAfterTheFramesLines)
{
    HostInput& input = HostInput::Shared();
    std::vector<std::string> played;
    input.SetKeyReceiver([&](const std::string& name, bool, bool) { played.push_back(name); });
    std::string error;
    ASSERT_TRUE(input.LoadScript("0s key a down\n2 key b down\n0.5s key c down\n.25s key d down\n"
                                 "0.5s key e down\n1 key f down\n3.5s key g down\n1000000s key h down\n",
                                 error))
        << error;
    const std::pair<double, std::vector<std::string>> frames[] = {
        {0.0, {"f", "a"}}, {0.3, {"b", "d"}}, {0.3, {}}, {3.0, {"c", "e"}}, {10.0, {"g"}}, {999999.9, {}},
    };
    for (const auto& frame : frames)
    {
        played.clear();
        input.SetScriptClock(frame.first);
        input.BeginFrame();
        EXPECT_EQ(frame.second, played) << "frame " << input.GetFrame() << " at " << frame.first << " s";
    }

    input.Reset();
    input.SetKeyReceiver([&](const std::string& name, bool, bool) { played.push_back(name); });
    ASSERT_TRUE(input.LoadScript("1s key a down\n0.98333334s key b down\n", error)) << error;
    played.clear();
    double clock = 0.0;
    for (int frame = 1; frame <= 61; ++frame, clock += 1.0 / 60.0)
    {
        input.SetScriptClock(clock);
        input.BeginFrame();
        if (frame == 60)
        {
            EXPECT_EQ(std::vector<std::string>{"b"}, played);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), played);
}

// A timed touch is stamped with its own time, also where the frame whose clock is within a
// microsecond of it plays it: a touch 0.1 or 0.9 us after a frame's end that lands on a ride step
// was stamped with the frame's end, on the step, and a ride heard it a step early at such rates only.
TEST_F(InputScriptTest, ATimedTouchAHairPastTheFramesClockKeepsItsOwnTime)
{
    HostInput& input = HostInput::Shared();
    std::vector<double> stamps;
    input.SetTouchReceiver([&](const HostTouchEvent& event)
                           { stamps.push_back(event.changed[0].timestamp); });
    std::string error;
    ASSERT_TRUE(
        input.LoadScript("2.0000001s down 0 10 10\n2.0000009s up 0 10 10\n2.0166665s tap 10 10\n", error))
        << error;
    input.SetClock(2.0);
    input.SetScriptClock(2.0);
    input.BeginFrame();
    ASSERT_EQ(2u, stamps.size()) << "lines within a microsecond of the frame's clock play in it";
    EXPECT_DOUBLE_EQ(2.0000001, stamps[0]);
    EXPECT_DOUBLE_EQ(2.0000009, stamps[1]);
    EXPECT_LT(2.0, stamps[0]);
    stamps.clear();
    input.SetClock(2.0 + 1.0 / 60.0);
    input.SetScriptClock(2.0 + 1.0 / 60.0);
    input.BeginFrame();
    ASSERT_EQ(2u, stamps.size());
    EXPECT_DOUBLE_EQ(2.0166665, stamps[0]);
}

TEST_F(InputScriptTest, TheEdgesOfEachRangePlayAndSensorLinesMakeTheirHardwarePresent)
{
    HostInput& input = HostInput::Shared();
    std::vector<HostTouch> touches;
    input.SetTouchReceiver([&](const HostTouchEvent& event) { touches.push_back(event.changed[0]); });
    std::string error;
    std::string controllers;
    for (int i = 0; i < 32; ++i)
        controllers += "1 controller pad\n";
    ASSERT_TRUE(input.LoadScript(controllers + "1 down 31 -100000 100000\n"
                                               "1 move 31 2.5e1 -0.125\n"
                                               "2 accel -1000 0.5 1000\n"
                                               "2 gyro 0 1 -2\n"
                                               "2 heading -1 360 0\n"
                                               "2 location -90 180\n"
                                               "2 pause 31\n"
                                               "1000000000 cancel 31\n",
                                 error))
        << error;
    EXPECT_TRUE(input.IsAccelerometerAvailable());
    EXPECT_TRUE(input.IsGyroAvailable());
    EXPECT_TRUE(input.IsDeviceMotionAvailable());
    EXPECT_TRUE(input.HeadingAvailable());

    std::vector<HostVector3> samples;
    input.StartAccelerometerUpdates(1.0 / 60.0, [&](const HostVector3& a, double) { samples.push_back(a); });
    input.StartGyroUpdates(1.0 / 60.0);
    std::vector<HostHeading> headings;
    input.SetLocationHandlers(
        nullptr, [&](const HostHeading& h) { headings.push_back(h); }, nullptr);
    input.StartHeadingUpdates();

    input.BeginFrame();
    ASSERT_EQ(2u, touches.size());
    EXPECT_EQ(-100000.0f, touches[0].x);
    EXPECT_EQ(100000.0f, touches[0].y);
    EXPECT_EQ(25.0f, touches[1].x);
    EXPECT_EQ(-0.125f, touches[1].y);
    input.BeginFrame();
    ASSERT_EQ(1u, samples.size());
    EXPECT_EQ(-1000.0, samples[0].x);
    EXPECT_EQ(1000.0, samples[0].z);
    HostVector3 rate;
    ASSERT_TRUE(input.GetGyroData(rate));
    EXPECT_EQ(-2.0, rate.z);
    ASSERT_EQ(1u, headings.size());
    EXPECT_EQ(360.0, headings[0].trueHeading);
    input.StopAccelerometerUpdates();
}

TEST_F(InputScriptTest, FilesAreRefusedByNameWhenTheyCannotBeAScript)
{
    HostInput& input = HostInput::Shared();
    std::string error;
    const std::string folder = Folder();

    // A bad line: the file and the line.
    const std::string bad = folder + "/bad.txt";
    std::ofstream(bad) << "1 tap 1 2\n\n3 down 0 1e3 inf\n";
    EXPECT_FALSE(input.LoadScriptFile(bad, error));
    EXPECT_EQ("the input script '" + bad + "', line 3: not a number: 'inf'", error);

    EXPECT_FALSE(input.LoadScriptFile(folder, error));
    EXPECT_EQ("the input script '" + folder + "' is a folder, not a file", error);

    EXPECT_FALSE(input.LoadScriptFile(folder + "/missing.txt", error));
    EXPECT_NE(std::string::npos, error.find("cannot read the input script '" + folder + "/missing.txt'"))
        << error;

    // Only regular files: a device or a FIFO (which would wait for a writer for ever) is refused.
    EXPECT_FALSE(input.LoadScriptFile("/dev/zero", error));
    EXPECT_EQ("the input script '/dev/zero' is not a regular file", error);
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_FALSE(input.LoadScriptFile(fifo, error));
    EXPECT_EQ("the input script '" + fifo + "' is not a regular file", error);

    // Just under the cap reads; one byte more does not.
    const std::string big = folder + "/big.txt";
    {
        std::ofstream out(big);
        const std::string line = "# " + std::string(1021, '-') + "\n"; // 1024 bytes
        for (int i = 0; i < 16 * 1024; ++i)
            out << line;
    }
    EXPECT_TRUE(input.LoadScriptFile(big, error)) << error;
    std::ofstream(big, std::ios::app) << "\n";
    EXPECT_FALSE(input.LoadScriptFile(big, error));
    EXPECT_EQ("the input script '" + big + "' is larger than 16 MB", error);
}

TEST_F(InputScriptTest, WheelLinesAddUpWithinTheirFrameAndEndWithIt)
{
    HostInput& input = HostInput::Shared();
    std::string error;
    ASSERT_TRUE(input.LoadScript("2 wheel 1 -3\n2 wheel 0.5 0\n3 wheel -1000 1000\n", error)) << error;
    const float expected[][2] = {{0.0f, 0.0f}, {1.5f, -3.0f}, {-1000.0f, 1000.0f}, {0.0f, 0.0f}};
    for (const auto& frame : expected)
    {
        input.BeginFrame();
        float dx = 7.0f, dy = 7.0f;
        input.GetWheelDelta(dx, dy);
        EXPECT_FLOAT_EQ(frame[0], dx) << "frame " << input.GetFrame();
        EXPECT_FLOAT_EQ(frame[1], dy) << "frame " << input.GetFrame();
    }
}

// Text lines reach the text receiver whole, in their order among the keys; a key of a script types
// its own character.
TEST_F(InputScriptTest, TextLinesPlayInOrderWithTheKeys)
{
    HostInput& input = HostInput::Shared();
    std::vector<std::string> played;
    input.SetKeyReceiver(
        [&](const std::string& name, bool down, bool typesText)
        { played.push_back("key " + name + (down ? " down" : " up") + (typesText ? "" : " silent")); });
    input.SetTextReceiver([&](const std::string& text) { played.push_back("text " + text); });
    std::string error;
    ASSERT_TRUE(input.LoadScript("2 key a down\n2 text \"\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\"\n2 key a up\n"
                                 "3 text \xF0\x9F\x98\x80\n",
                                 error))
        << error;
    for (int i = 0; i < 3; ++i)
        input.BeginFrame();
    EXPECT_EQ((std::vector<std::string>{"key a down", "text \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "key a up",
                                        "text \xF0\x9F\x98\x80"}),
              played);

    std::vector<uint16_t> units;
    ASSERT_TRUE(HostInput::TextUnits("\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", units));
    EXPECT_EQ((std::vector<uint16_t>{0xE9, 0x65E5, 0xD83D, 0xDE00}), units);
}

#if VELTO_HAVE_SDL2
#include <SDL.h>

// The window's printable keys leave their character to the text input that follows them, which
// carries it in the keyboard's layout; other keys type their own.
TEST_F(InputScriptTest, TheWindowsTextInputTypesAndItsPrintableKeysDoNot)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    SDL_StartTextInput();
    HostInput& input = HostInput::Shared();
    input.SetWindowEventsEnabled(true);
    std::vector<std::string> played;
    input.SetKeyReceiver(
        [&](const std::string& name, bool down, bool typesText)
        { played.push_back("key " + name + (down ? " down" : " up") + (typesText ? "" : " silent")); });
    input.SetTextReceiver([&](const std::string& text) { played.push_back("text " + text); });
    auto key = [](Uint32 type, SDL_Keycode sym)
    {
        SDL_Event event = {};
        event.type = type;
        event.key.keysym.sym = sym;
        SDL_PushEvent(&event);
    };
    auto text = [](const char* utf8)
    {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
        SDL_PushEvent(&event);
    };
    key(SDL_KEYDOWN, 'e');
    text("\xC3\xA9");
    key(SDL_KEYUP, 'e');
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    text("\xE6\x97\xA5");
    input.BeginFrame();
    EXPECT_EQ((std::vector<std::string>{"key e down silent", "text \xC3\xA9", "key e up silent",
                                        "key backspace down", "text \xE6\x97\xA5"}),
              played);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
#endif
