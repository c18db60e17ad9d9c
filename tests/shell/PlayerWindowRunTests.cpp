// The built Player's SDL2 window on a virtual X display (Xvfb): the window shows what the headless
// run's screenshot shows, a mouse drag in it reaches the scene's script as touch 0 and a held key
// repeats; a frame turned the other way turns the window, and a window of another shape shows the
// frame whole between black borders; on a display smaller than the screen the window is scaled down
// to fit and a click lands on the screen point it shows. Skipped, with the reason, only when Xvfb
// cannot start.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#if defined(VELTO_INPUT_SCRIPTS_DLL)
namespace
{
using test_support::ChildRun;
using test_support::RunChild;

const int kWidth = 200;
const int kHeight = 300;

// Xvfb on the first free display, which it reports itself (-displayfd).
class XvfbDisplay
{
public:
    ~XvfbDisplay()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }

    // False with the reason when Xvfb is missing or reports no display within a minute (a bound for a
    // hang only, many times what a loaded machine takes).
    bool Start(std::string& reason, const char* screen = "640x480x24")
    {
        // The write end is the child's only inherited descriptor besides its standard ones.
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
        {
            reason = "no pipe";
            return false;
        }
        const int told = 3;
        m_Pid = test_support::ChildCommand(
                    {"Xvfb", "-displayfd", std::to_string(told), "-screen", "0", screen, "-nolisten", "tcp"})
                    .Dup(fds[1], told)
                    .Open(1, "/dev/null", O_WRONLY)
                    .Dup(1, 2)
                    .Start();
        close(fds[1]);
        std::string number;
        pollfd poller = {fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&poller, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (m_Pid < 0 || number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        {
            reason = "Xvfb did not start (is Debian's xvfb installed?)";
            return false;
        }
        m_Display = ":" + number;
        return true;
    }

    const std::string& Display() const { return m_Display; }

private:
    pid_t m_Pid = -1;
    std::string m_Display;
};

// The Player running in the background with its output in a file, until Stop.
class BackgroundPlayer
{
public:
    ~BackgroundPlayer() { Stop(); }

    void Start(const std::vector<std::string>& args, const std::string& display,
               const std::string& outputPath)
    {
        m_OutputPath = outputPath;
        m_Pid = test_support::ChildCommand(args)
                    .Set("DISPLAY", display)
                    .Open(1, outputPath, O_WRONLY | O_CREAT | O_TRUNC)
                    .Dup(1, 2)
                    .Start();
    }

    // Ends it through its normal termination (SIGTERM); its exit status.
    int Stop()
    {
        if (m_Pid <= 0)
            return m_Status;
        kill(m_Pid, SIGTERM);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return m_Status;
    }

    std::string Output() const { return test_support::ReadAll(m_OutputPath); }

private:
    pid_t m_Pid = -1;
    int m_Status = -1;
    std::string m_OutputPath;
};

uint32_t BigEndian32(const std::string& bytes, size_t at)
{
    const auto b = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// The RGB pixels (rows from the top) of an xwd capture of a 24-bit TrueColor window.
bool ReadXwd(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& rgb,
             std::string& reason)
{
    if (bytes.size() < 100)
    {
        reason = "no xwd header";
        return false;
    }
    const uint32_t headerSize = BigEndian32(bytes, 0), format = BigEndian32(bytes, 8);
    width = int(BigEndian32(bytes, 16));
    height = int(BigEndian32(bytes, 20));
    const uint32_t byteOrder = BigEndian32(bytes, 28), bitsPerPixel = BigEndian32(bytes, 44);
    const uint32_t bytesPerLine = BigEndian32(bytes, 48);
    const uint32_t masks[3] = {BigEndian32(bytes, 56), BigEndian32(bytes, 60), BigEndian32(bytes, 64)};
    const uint32_t colours = BigEndian32(bytes, 76);
    const size_t data = size_t(headerSize) + size_t(colours) * 12;
    if (format != 2 || bitsPerPixel != 32 || width <= 0 || height <= 0 ||
        bytes.size() < data + size_t(bytesPerLine) * size_t(height))
    {
        reason = "not a 32-bit ZPixmap capture";
        return false;
    }
    rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t at = data + size_t(y) * bytesPerLine + size_t(x) * 4;
            const auto b = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
            const uint32_t pixel = byteOrder == 0 ? (b(3) << 24) | (b(2) << 16) | (b(1) << 8) | b(0)
                                                  : (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
            for (int c = 0; c < 3; ++c)
            {
                uint32_t value = pixel & masks[c];
                for (uint32_t mask = masks[c]; mask != 0 && (mask & 1) == 0; mask >>= 1)
                    value >>= 1;
                rgb[(size_t(y) * width + x) * 3 + c] = uint8_t(value);
            }
        }
    return true;
}

class PlayerWindowRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    virtual const char* DisplayScreen() const { return "640x480x24"; }

    void SetUp() override
    {
        std::string reason;
        if (!m_Display.Start(reason, DisplayScreen()))
            GTEST_SKIP() << reason;
        MakeSandbox("window-run");
        BuildBundle(VELTO_SHELL_TEST_CONTENT_DIR "/WindowScene", VELTO_ENGINE_DLL, {VELTO_INPUT_SCRIPTS_DLL});
    }

    // A tool of the X display through env, so that it is looked up on the path.
    ChildRun X(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"/usr/bin/env", "DISPLAY=" + m_Display.Display()});
        return RunChild(args);
    }

    std::vector<std::string> PlayerArgs(std::vector<std::string> extra,
                                        const std::string& screen = std::to_string(kWidth) + "x" +
                                                                    std::to_string(kHeight) + "@1") const
    {
        std::vector<std::string> args = {m_Player, "--home", Home(), "--screen", screen};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    XvfbDisplay m_Display;
};

// A display smaller than the device's screen.
class PlayerWindowOnSmallDisplay : public PlayerWindowRun
{
protected:
    const char* DisplayScreen() const override { return "1920x1080x24"; }
};
} // namespace

TEST_F(PlayerWindowRun, TheWindowShowsTheHeadlessFrameAndADragArrivesAsTouchZero)
{
    // The headless frame of the still scene.
    const std::string headless = m_Folder + "/headless.png";
    const ChildRun run = RunChild(PlayerArgs({"--frames", "5", "--screenshot", headless}));
    ASSERT_EQ(0, run.status) << run.output;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(test_support::ReadPng(headless, width, height, expected)) << run.output;
    ASSERT_EQ(uint32_t(kWidth), width);
    ASSERT_EQ(uint32_t(kHeight), height);

    BackgroundPlayer player;
    player.Start(PlayerArgs({"--window"}), m_Display.Display(), m_Folder + "/window-output.txt");
    const ChildRun search =
        X({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Player$"});
    ASSERT_EQ(0, search.status) << search.output << player.Output();
    const std::string window = search.output.substr(0, search.output.find('\n'));
    // Frames keep coming at the display rate; on a busy machine the first may take a while, so the
    // window is captured again until it shows the frame, for at most a minute.
    const std::string capture = m_Folder + "/window.xwd";
    int different = -1, colours = 0;
    std::string reason;
    for (int attempt = 0; attempt < 120 && different != 0; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const ChildRun shot = X({"xwd", "-silent", "-id", window, "-out", capture});
        ASSERT_EQ(0, shot.status) << shot.output;
        int captureWidth = 0, captureHeight = 0;
        std::vector<uint8_t> captured;
        ASSERT_TRUE(ReadXwd(test_support::ReadAll(capture), captureWidth, captureHeight, captured, reason))
            << reason;
        ASSERT_EQ(kWidth, captureWidth);
        ASSERT_EQ(kHeight, captureHeight);
        different = colours = 0;
        std::vector<bool> seen(1u << 15, false);
        for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
        {
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(int(captured[i * 3 + c]) - int(expected[i * 4 + c])) <= 2;
            different += same ? 0 : 1;
            const size_t key = (size_t(captured[i * 3] >> 3) << 10) |
                               (size_t(captured[i * 3 + 1] >> 3) << 5) | size_t(captured[i * 3 + 2] >> 3);
            colours += seen[key] ? 0 : 1;
            seen[key] = true;
        }
    }
    EXPECT_EQ(0, different) << "pixels of the window that differ from the headless screenshot";
    EXPECT_GT(colours, 3) << "the discs are missing: the frame is flat";

    // A drag from window pixel (50, 100) to (120, 150): touch 0 begins, moves and ends there, in
    // pixels from the bottom left.
    const ChildRun drag =
        X({"xdotool",   "mousemove", "--window", window,    "50",        "100",      "sleep", "0.5",
           "mousedown", "1",         "sleep",    "0.5",     "mousemove", "--window", window,  "120",
           "150",       "sleep",     "0.5",      "mouseup", "1",         "sleep",    "0.5"});
    ASSERT_EQ(0, drag.status) << drag.output;
    // BackSpace held for 2 s under the pointer: the X server's repeats come as key events.
    const ChildRun hold =
        X({"xdotool", "keydown", "BackSpace", "sleep", "2", "keyup", "BackSpace", "sleep", "0.5"});
    ASSERT_EQ(0, hold.status) << hold.output;
    EXPECT_EQ(0, player.Stop());
    const std::string output = player.Output();
    const std::vector<std::string> lines = test_support::LinesWith(output, "input: ");
    bool began = false, moved = false, ended = false;
    int backspaces = 0;
    for (const std::string& line : lines)
    {
        began = began || line.find(" touches 1 0 50 200 ") != std::string::npos;
        moved = moved || (began && line.find(" touches 1 1 120 150 ") != std::string::npos);
        ended = ended || (moved && line.find(" touches 1 3 120 150 ") != std::string::npos);
        int presses = 0;
        const size_t at = line.find(" backspaces ");
        if (at != std::string::npos && std::sscanf(line.c_str() + at, " backspaces %d", &presses) == 1)
            backspaces += presses;
    }
    EXPECT_TRUE(began && moved && ended) << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
    EXPECT_GE(backspaces, 10) << "BackSpace presses while it was held\n"
                              << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
}

TEST_F(PlayerWindowOnSmallDisplay, TheWindowFitsTheDisplayAndAClickLandsOnTheSameScreenPoint)
{
    // The default device's 750x1334 screen (375x667 points) on a 1080-pixel display.
    const std::string headless = m_Folder + "/headless.png";
    const ChildRun run = RunChild(PlayerArgs({"--frames", "5", "--screenshot", headless}, "750x1334@2"));
    ASSERT_EQ(0, run.status) << run.output;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(test_support::ReadPng(headless, width, height, expected)) << run.output;
    ASSERT_EQ(750u, width);
    ASSERT_EQ(1334u, height);

    BackgroundPlayer player;
    player.Start(PlayerArgs({"--window"}, "750x1334@2"), m_Display.Display(),
                 m_Folder + "/window-output.txt");
    const ChildRun search =
        X({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Player$"});
    ASSERT_EQ(0, search.status) << search.output << player.Output();
    const std::string window = search.output.substr(0, search.output.find('\n'));

    const std::vector<std::string> sizes = test_support::LinesWith(player.Output(), "Player: window ");
    ASSERT_EQ(1u, sizes.size()) << player.Output();
    int windowWidth = 0, windowHeight = 0, screenWidth = 0, screenHeight = 0;
    ASSERT_EQ(4, std::sscanf(sizes[0].c_str(), "%dx%d for screen %dx%d", &windowWidth, &windowHeight,
                             &screenWidth, &screenHeight))
        << sizes[0];
    EXPECT_EQ(750, screenWidth);
    EXPECT_EQ(1334, screenHeight);
    EXPECT_EQ(1080, windowHeight) << sizes[0];
    EXPECT_LE(windowWidth, 1920);
    EXPECT_NEAR(750.0 / 1334.0, double(windowWidth) / windowHeight, 0.002) << sizes[0];
    const ChildRun geometry = X({"xdotool", "getwindowgeometry", window});
    EXPECT_NE(std::string::npos,
              geometry.output.find(std::to_string(windowWidth) + "x" + std::to_string(windowHeight)))
        << geometry.output;

    // The window shows the whole screen scaled down: each window pixel is near the screen pixel it
    // samples, but for the discs' and the inset's edges.
    const std::string capture = m_Folder + "/window.xwd";
    double differentShare = 1.0;
    std::string reason;
    for (int attempt = 0; attempt < 120 && differentShare > 0.03; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const ChildRun shot = X({"xwd", "-silent", "-id", window, "-out", capture});
        ASSERT_EQ(0, shot.status) << shot.output;
        int captureWidth = 0, captureHeight = 0;
        std::vector<uint8_t> captured;
        ASSERT_TRUE(ReadXwd(test_support::ReadAll(capture), captureWidth, captureHeight, captured, reason))
            << reason;
        ASSERT_EQ(windowWidth, captureWidth);
        ASSERT_EQ(windowHeight, captureHeight);
        int different = 0;
        for (int y = 0; y < windowHeight; ++y)
            for (int x = 0; x < windowWidth; ++x)
            {
                const size_t at = size_t(y) * windowWidth + x;
                const size_t from = size_t((y * 2 + 1) * 1334 / (windowHeight * 2)) * 750 +
                                    size_t((x * 2 + 1) * 750 / (windowWidth * 2));
                bool same = true;
                for (int c = 0; c < 3; ++c)
                    same = same && std::abs(int(captured[at * 3 + c]) - int(expected[from * 4 + c])) <= 40;
                different += same ? 0 : 1;
            }
        differentShare = double(different) / (double(windowWidth) * windowHeight);
    }
    EXPECT_LE(differentShare, 0.03) << "share of the window's pixels unlike the screen's";

    // A click at a quarter of the window's width and a third of its height: touch 0 begins and ends
    // at the same place of the screen, in its pixels from the bottom left.
    const int clickX = windowWidth / 4, clickY = windowHeight / 3;
    const ChildRun click =
        X({"xdotool", "mousemove", "--window", window, std::to_string(clickX), std::to_string(clickY),
           "sleep", "0.5", "mousedown", "1", "sleep", "0.5", "mouseup", "1", "sleep", "0.5"});
    ASSERT_EQ(0, click.status) << click.output;
    EXPECT_EQ(0, player.Stop());
    const std::string output = player.Output();
    const double expectedX = clickX * 750.0 / windowWidth,
                 expectedY = 1334.0 - clickY * 1334.0 / windowHeight;
    bool began = false, ended = false;
    for (const std::string& line : test_support::LinesWith(output, "input: "))
    {
        const size_t at = line.find(" touches 1 ");
        int phase = -1;
        double x = 0.0, y = 0.0;
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, " touches 1 %d %lf %lf", &phase, &x, &y) != 3)
            continue;
        EXPECT_NEAR(expectedX, x, 2.0) << line;
        EXPECT_NEAR(expectedY, y, 2.0) << line;
        began = began || phase == 0;
        ended = ended || (began && phase == 3);
    }
    EXPECT_TRUE(began && ended) << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
}
// The window scene upright on a landscape device screen: the view is turned before the first frame,
// so the frame the window is given is portrait while the window was made landscape. The window turns
// with it; resized to another shape, it shows the frame whole at its aspect between black borders.
TEST_F(PlayerWindowRun, TheWindowTurnsWithTheFrameAndAResizedWindowShowsItBordered)
{
    std::string records = test_support::ReadAll(VELTO_SHELL_TEST_CONTENT_DIR "/WindowScene/mainData.records");
    const std::string settings = "PlayerSettings 1 {\n";
    ASSERT_NE(std::string::npos, records.find(settings));
    records.insert(records.find(settings) + settings.size(), "    defaultScreenOrientation = 0\n");
    const std::string scene = m_Folder + "/turned";
    ASSERT_EQ(0, system(("mkdir -p '" + scene + "'").c_str()));
    std::ofstream(scene + "/mainData.records") << records;
    // The set-up's bundle goes first: its Player is a link to the built one.
    ASSERT_EQ(0, system(("rm -rf '" + m_Folder + "/bundle'").c_str()));
    BuildBundle(scene, VELTO_ENGINE_DLL, {VELTO_INPUT_SCRIPTS_DLL});
    const std::string landscape = std::to_string(kHeight) + "x" + std::to_string(kWidth) + "@1";

    const std::string headless = m_Folder + "/headless.png";
    const ChildRun run = RunChild(PlayerArgs({"--frames", "5", "--screenshot", headless}, landscape));
    ASSERT_EQ(0, run.status) << run.output;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(test_support::ReadPng(headless, width, height, expected)) << run.output;
    ASSERT_EQ(uint32_t(kWidth), width) << "the headless frame is upright";
    ASSERT_EQ(uint32_t(kHeight), height);

    BackgroundPlayer player;
    player.Start(PlayerArgs({"--window"}, landscape), m_Display.Display(), m_Folder + "/window-output.txt");
    const ChildRun search =
        X({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Player$"});
    ASSERT_EQ(0, search.status) << search.output << player.Output();
    const std::string window = search.output.substr(0, search.output.find('\n'));

    // The window's pixels, captured again until the part at (left, 0) of the frame's size matches the
    // frame and the rest is black, for at most a minute each.
    const auto showsFrameAt = [&](int windowWidth, int left, std::string& why)
    {
        const std::string capture = m_Folder + "/window.xwd";
        for (int attempt = 0; attempt < 120; ++attempt)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const ChildRun shot = X({"xwd", "-silent", "-id", window, "-out", capture});
            int captureWidth = 0, captureHeight = 0;
            std::vector<uint8_t> captured;
            if (shot.status != 0 ||
                !ReadXwd(test_support::ReadAll(capture), captureWidth, captureHeight, captured, why))
                continue;
            if (captureWidth != windowWidth || captureHeight != kHeight)
            {
                why = "window " + std::to_string(captureWidth) + "x" + std::to_string(captureHeight);
                continue;
            }
            int different = 0, border = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < windowWidth; ++x)
                {
                    const uint8_t* got = &captured[(size_t(y) * windowWidth + x) * 3];
                    const bool inside = x >= left && x < left + kWidth;
                    for (int c = 0; c < 3; ++c)
                    {
                        if (inside && std::abs(int(got[c]) -
                                               int(expected[(size_t(y) * kWidth + x - left) * 4 + c])) > 2)
                            ++different;
                        if (!inside && got[c] > 2)
                            ++border;
                    }
                }
            why = std::to_string(different) + " frame values differ, " + std::to_string(border) +
                  " border values not black";
            if (different == 0 && border == 0)
                return true;
        }
        return false;
    };
    std::string why;
    EXPECT_TRUE(showsFrameAt(kWidth, 0, why)) << why << "\n" << player.Output();
    const std::vector<std::string> sizes = test_support::LinesWith(player.Output(), "Player: window ");
    ASSERT_EQ(2u, sizes.size()) << player.Output();
    EXPECT_NE(std::string::npos, sizes[1].find("200x300 for screen 200x300")) << sizes[1];

    // Twice as wide: the frame in the middle, black at both sides.
    ASSERT_EQ(
        0, X({"xdotool", "windowsize", "--sync", window, std::to_string(kWidth * 2), std::to_string(kHeight)})
               .status);
    EXPECT_TRUE(showsFrameAt(kWidth * 2, kWidth / 2, why)) << why;

    // A click 50 pixels into the frame's part lands 50 points from the screen's left.
    const ChildRun click =
        X({"xdotool", "mousemove", "--window", window, std::to_string(kWidth / 2 + 50), "100", "sleep", "0.5",
           "mousedown", "1", "sleep", "0.5", "mouseup", "1", "sleep", "0.5"});
    ASSERT_EQ(0, click.status) << click.output;
    EXPECT_EQ(0, player.Stop());
    const std::string output = player.Output();
    bool began = false;
    for (const std::string& line : test_support::LinesWith(output, "input: "))
        began = began || line.find(" touches 1 0 50 200 ") != std::string::npos;
    EXPECT_TRUE(began) << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
}
#endif
