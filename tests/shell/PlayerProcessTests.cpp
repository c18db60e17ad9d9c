#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"
#include "tests/support/RefusedFileRun.h"
#include "tests/support/TempRoot.h"

// The built Player on the built Data folder, run as a child process with its own sandbox.
namespace
{
using test_support::CountOf;
using test_support::ReadPng;

struct PlayerRun
{
    int status = -1000; // exit status, or -signal
    std::string output; // standard output and standard error together
};

double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

enum OutputKind
{
    kOutputPipe,     // standard output and standard error on one pipe
    kOutputTerminal, // both on one pseudo-terminal, as in a shell
};

class PlayerProcess
{
public:
    PlayerProcess(const std::string& executable, const std::vector<std::string>& args,
                  OutputKind outputKind = kOutputPipe, bool leakChecks = false)
    {
        int fds[2] = {-1, -1};
        if (outputKind == kOutputTerminal)
        {
            fds[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            const char* name =
                fds[0] >= 0 && grantpt(fds[0]) == 0 && unlockpt(fds[0]) == 0 ? ptsname(fds[0]) : nullptr;
            fds[1] = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
            if (fds[1] < 0)
                return;
        }
        else if (pipe2(fds, O_CLOEXEC) != 0)
        {
            return;
        }
        std::vector<std::string> argv = {executable};
        argv.insert(argv.end(), args.begin(), args.end());
        m_Pid = test_support::ChildCommand(argv).Output(fds[1]).LeakChecks(leakChecks).Start();
        close(fds[1]);
        m_Output = fds[0];
    }
    ~PlayerProcess()
    {
        if (m_Pid > 0 && !m_Done)
        {
            kill(m_Pid, SIGKILL);
            Finish(10.0);
        }
        if (m_Output >= 0)
            close(m_Output);
    }

    // Reads until the text appears, the output ends or the time is up.
    bool WaitFor(const std::string& text, double seconds)
    {
        const double end = Now() + seconds;
        while (m_Run.output.find(text) == std::string::npos)
        {
            if (!ReadSome(end - Now()))
                return m_Run.output.find(text) != std::string::npos;
        }
        return true;
    }

    // Reads until the text has appeared count times, the output ends or the time is up.
    bool WaitForCount(const std::string& text, size_t count, double seconds)
    {
        const double end = Now() + seconds;
        while (CountOf(m_Run.output, text) < count)
        {
            if (!ReadSome(end - Now()))
                return CountOf(m_Run.output, text) >= count;
        }
        return true;
    }

    void Signal(int signal) { kill(m_Pid, signal); }
    pid_t Pid() const { return m_Pid; }

    // Reads to the end of the output and reaps the child (killed when the time is up).
    PlayerRun Finish(double seconds)
    {
        const double end = Now() + seconds;
        while (ReadSome(end - Now()))
        {
        }
        if (Now() >= end)
            kill(m_Pid, SIGKILL);
        int status = 0;
        if (m_Pid > 0 && waitpid(m_Pid, &status, 0) == m_Pid)
            m_Run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        m_Done = true;
        return m_Run;
    }

private:
    bool ReadSome(double seconds)
    {
        if (m_Output < 0 || seconds <= 0.0)
            return false;
        pollfd fd = {m_Output, POLLIN, 0};
        if (poll(&fd, 1, int(seconds * 1000.0) + 1) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = read(m_Output, buffer, sizeof(buffer));
        if (count <= 0)
            return false;
        m_Run.output.append(buffer, size_t(count));
        return true;
    }

    pid_t m_Pid = -1;
    int m_Output = -1;
    bool m_Done = false;
    PlayerRun m_Run;
};

std::string MakeTempFolder()
{
    test_support::TempName pattern("velto-player-XXXXXX");
    const char* folder = mkdtemp(pattern);
    return folder != nullptr ? folder : "";
}

void RemoveTree(const std::string& path)
{
    if (!path.empty())
        (void)system(("rm -rf '" + path + "'").c_str());
}

class PlayerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Temp = MakeTempFolder(); }
    void TearDown() override { RemoveTree(m_Temp); }

    PlayerRun Run(const std::vector<std::string>& args, const std::string& executable = VELTO_PLAYER_PATH,
                  OutputKind outputKind = kOutputPipe, bool leakChecks = false)
    {
        std::vector<std::string> all = {"--home", m_Temp + "/home"};
        all.insert(all.end(), args.begin(), args.end());
        PlayerProcess process(executable, all, outputKind, leakChecks);
        return process.Finish(120.0);
    }

    std::string m_Temp;
};

bool ReadPngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof(header)))
        return false;
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
    {
        if (header[i] != signature[i])
            return false;
    }
    width = uint32_t(header[16]) << 24 | uint32_t(header[17]) << 16 | uint32_t(header[18]) << 8 | header[19];
    height = uint32_t(header[20]) << 24 | uint32_t(header[21]) << 16 | uint32_t(header[22]) << 8 | header[23];
    return true;
}

// Players started while other threads of the test allocate hard all run: a child waits on no lock one
// of them held at its start (the allocator's, the sanitizers' included) before it runs the Player. A
// child that would run the test's own code is not forked while they run, and says why.
TEST_F(PlayerProcessTest, PlayersStartedWhileOtherThreadsAllocateHardAllRun)
{
    std::atomic<bool> done(false);
    std::vector<std::thread> allocators;
    for (int i = 0; i < 3; ++i)
        allocators.emplace_back(
            [&done, i]
            {
                // Batches of the sizes a child's arguments and environment take, made and freed
                // together: the allocator's shared lists, and their locks, are in use all the time.
                std::vector<std::unique_ptr<char[]>> held(4096);
                for (size_t n = size_t(i); !done; ++n)
                {
                    for (size_t k = 0; k < held.size(); ++k)
                        held[k].reset(new char[16 + (n + k) * 7919 % 2048]);
                    for (auto& block : held)
                        block.reset();
                }
            });
    const int kStarts = 200;
    int ran = 0;
    std::string failed;
    for (int i = 0; i < kStarts; ++i)
    {
        const test_support::ChildRun run = test_support::RunChild({VELTO_PLAYER_PATH, "--help"});
        if (run.status == 0 && run.output.find("--frames N") != std::string::npos)
            ++ran;
        else if (failed.empty())
            failed =
                "start " + std::to_string(i) + ": status " + std::to_string(run.status) + "\n" + run.output;
    }
    std::string why;
    const pid_t forked = test_support::ForkAlone(&why);
    if (forked == 0)
        _exit(0);
    done = true;
    for (std::thread& allocator : allocators)
        allocator.join();
    EXPECT_EQ(kStarts, ran) << failed;
    EXPECT_EQ(-1, forked);
    EXPECT_EQ(EDEADLK, errno);
    EXPECT_NE(std::string::npos, why.find("could wait forever on a lock")) << why;
}

TEST_F(PlayerProcessTest, TenFramesOnTheBuiltDataFolderLaunchActivateAndQuitWithStatusZero)
{
    const std::string shot = m_Temp + "/last.png";
    const PlayerRun run = Run({"--frames", "10", "--screenshot", shot});
    EXPECT_EQ(0, run.status) << run.output;
    const size_t launched = run.output.find("-> applicationDidFinishLaunching()\n");
    const size_t active = run.output.find("-> applicationDidBecomeActive()\n");
    EXPECT_NE(std::string::npos, launched) << run.output;
    EXPECT_NE(std::string::npos, active) << run.output;
    EXPECT_LT(launched, active);
    // The engine's own quit path, not a termination.
    EXPECT_EQ(std::string::npos, run.output.find("applicationWillTerminate")) << run.output;

    uint32_t width = 0, height = 0;
    ASSERT_TRUE(ReadPngSize(shot, width, height)) << run.output;
    EXPECT_EQ(750u, width);
    EXPECT_EQ(1334u, height);
}

TEST_F(PlayerProcessTest, TheScreenshotFollowsTheScreenSettingWithEitherGlesOption)
{
    for (const char* level : {"2", "3"})
    {
        const std::string shot = m_Temp + "/level" + level + ".png";
        const PlayerRun run =
            Run({"--frames", "2", "--gles", level, "--screen", "64x96@1", "--screenshot", shot});
        EXPECT_EQ(0, run.status) << run.output;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(ReadPngSize(shot, width, height)) << level << "\n" << run.output;
        EXPECT_EQ(64u, width);
        EXPECT_EQ(96u, height);
    }
}

// The demo starts in portrait: on a landscape screen the view turns to portrait before the first
// frame, so that every frame, the first too, is the portrait run's frame of the same number (a
// first frame spent on the turn would be black and put every later one a step behind).
TEST_F(PlayerProcessTest, ALandscapeScreenDrawsEachFrameAsPortraitFromTheFirstOnBothLevels)
{
    for (const char* level : {"2", "3"})
    {
        SCOPED_TRACE(level);
        std::vector<uint8_t> frames[2][2];
        const char* const screens[2] = {"64x96@1", "96x64@1"};
        for (int s = 0; s < 2; ++s)
        {
            const std::string shot = m_Temp + "/turn" + level + "-" + std::to_string(s) + ".png";
            const PlayerRun run = Run({"--frames", "2", "--gles", level, "--fixed-dt", "0.0333", "--screen",
                                       screens[s], "--screenshot", shot, "--capture-frames", "1,2"});
            ASSERT_EQ(0, run.status) << run.output;
            for (int k = 0; k < 2; ++k)
            {
                uint32_t width = 0, height = 0;
                const std::string path =
                    shot.substr(0, shot.size() - 4) + "-" + std::to_string(k + 1) + ".png";
                ASSERT_TRUE(test_support::ReadPng(path, width, height, frames[s][k])) << path << "\n"
                                                                                      << run.output;
                EXPECT_EQ(64u, width);
                EXPECT_EQ(96u, height);
            }
        }
        for (int k = 0; k < 2; ++k)
        {
            SCOPED_TRACE(k + 1);
            // Drawn: some pixel is not black.
            const std::vector<uint8_t>& landscape = frames[1][k];
            ASSERT_FALSE(landscape.empty());
            bool drawn = false;
            for (size_t i = 0; i < landscape.size() && !drawn; i += 4)
                drawn = landscape[i] != 0 || landscape[i + 1] != 0 || landscape[i + 2] != 0;
            EXPECT_TRUE(drawn);
            EXPECT_TRUE(landscape == frames[0][k]);
        }
    }
}

const char* const kES3DeviceLine = "Creating OpenGL ES 3.0 graphics device\n";
const char* const kES2DeviceLine = "Creating OpenGLES2.0 graphics device\n";

TEST_F(PlayerProcessTest, TheDefaultAndGles3MakeTheES3DeviceAndGles2TheES2Device)
{
    const std::vector<std::string> es3Runs[] = {{}, {"--gles", "3"}};
    for (const std::vector<std::string>& args : es3Runs)
    {
        std::vector<std::string> all = {"--frames", "3"};
        all.insert(all.end(), args.begin(), args.end());
        const PlayerRun run = Run(all);
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(kES3DeviceLine)) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find(kES2DeviceLine)) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("OpenGL ES 2.0 chosen")) << run.output;
    }

    const PlayerRun run = Run({"--frames", "3", "--gles", "2"});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(kES2DeviceLine)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("OpenGL ES 2.0 chosen by the --gles 2 option\n"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find(kES3DeviceLine)) << run.output;
}

TEST_F(PlayerProcessTest, ContentThatSelectsES2WinsOverGles3AndTheLogSaysSo)
{
    // The built bundle with its mainData rebuilt from content whose graphics setting is 1.
    const std::string bundle = m_Temp + "/bundle";
    const std::string content = m_Temp + "/content";
    const std::string player = VELTO_PLAYER_PATH;
    const std::string appFolder = player.substr(0, player.rfind('/'));
    ASSERT_EQ(0, system(("cp -r '" + appFolder + "' '" + bundle + "' && cp -r '" VELTO_CONTENT_DIR "' '" +
                         content + "'")
                            .c_str()));
    const std::string settings = content + "/mainData.records";
    ASSERT_EQ(0, system(("sed -i 's/targetGlesGraphics = -1/targetGlesGraphics = 1/' '" + settings +
                         "' && grep -q 'targetGlesGraphics = 1' '" + settings + "'")
                            .c_str()));
    ASSERT_EQ(0, system(("'" VELTO_CONTENTBUILDER_PATH "' '" + content + "' '" + bundle + "/Data' '" +
                         bundle + "/System/Library/Fonts' >/dev/null")
                            .c_str()));

    const PlayerRun run = Run({"--frames", "3", "--gles", "3"}, bundle + "/Player");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(kES2DeviceLine)) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("OpenGL ES 2.0 chosen against --gles 3: the content's graphics setting "
                              "(targetGlesGraphics 1) selects OpenGL ES 2.0\n"))
        << run.output;
}

TEST_F(PlayerProcessTest, ASceneCameraClearsTheScreenWithItsBackgroundOnBothLevels)
{
    // The built bundle with its mainData rebuilt from content whose scene is one solid-colour camera.
    const std::string bundle = m_Temp + "/bundle";
    const std::string content = m_Temp + "/content";
    const std::string player = VELTO_PLAYER_PATH;
    const std::string appFolder = player.substr(0, player.rfind('/'));
    ASSERT_EQ(0, system(("cp -r '" + appFolder + "' '" + bundle + "' && cp -r '" VELTO_CONTENT_DIR "' '" +
                         content + "'")
                            .c_str()));
    const std::string scene = content + "/mainData.records";
    // The managers stay; the shipped scene goes.
    ASSERT_EQ(0, system(("sed -i '/^# The scene of level 0/,$d' '" + scene + "'").c_str()));
    {
        std::ofstream records(scene, std::ios::app);
        records << "GameObject 201 {\n"
                   "    m_Component = [{ first = 4, second = @202 }, { first = 20, second = @203 }]\n"
                   "    m_Name = \"Test Camera\"\n"
                   "    m_IsActive = true\n"
                   "}\n"
                   "Transform 202 { m_GameObject = @201 }\n"
                   "Camera 203 {\n"
                   "    m_GameObject = @201\n"
                   "    m_Enabled = 1\n"
                   "    m_ClearFlags = 2\n"
                   "    m_BackGroundColor = { r = 0.2, g = 0.4, b = 0.6, a = 1 }\n"
                   "}\n";
    }
    ASSERT_EQ(0, system(("grep -c '^Camera ' '" + scene + "' | grep -qx 1").c_str()));
    ASSERT_EQ(0, system(("'" VELTO_CONTENTBUILDER_PATH "' '" + content + "' '" + bundle + "/Data' '" +
                         bundle + "/System/Library/Fonts' >/dev/null")
                            .c_str()));

    const int expected[4] = {51, 102, 153, 255};
    for (const char* level : {"2", "3"})
    {
        SCOPED_TRACE(level);
        const std::string shot = m_Temp + "/camera" + level + ".png";
        const PlayerRun run =
            // Larger than the render manager's first window, so only a window that follows the
            // screen clears every pixel.
            Run({"--frames", "2", "--gles", level, "--screen", "160x240@1", "--screenshot", shot},
                bundle + "/Player");
        EXPECT_EQ(0, run.status) << run.output;
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPng(shot, width, height, pixels)) << run.output;
        ASSERT_EQ(160u, width);
        ASSERT_EQ(240u, height);
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(pixels[i + size_t(c)]) - expected[c]) > 1)
                {
                    ++wrong;
                    break;
                }
        EXPECT_EQ(0, wrong) << "first pixel " << int(pixels[0]) << "," << int(pixels[1]) << ","
                            << int(pixels[2]) << "," << int(pixels[3]);
    }
}

TEST_F(PlayerProcessTest, WithoutMainDataStartUpFailsWithStatusOne)
{
    // A bundle of its own: the executable beside an empty Data folder.
    const std::string bundle = m_Temp + "/bundle";
    ASSERT_EQ(0, mkdir(bundle.c_str(), 0755));
    ASSERT_EQ(0, mkdir((bundle + "/Data").c_str(), 0755));
    ASSERT_TRUE(test_support::PlaceExecutable(VELTO_PLAYER_PATH, bundle + "/Player"));

    const PlayerRun run = Run({"--frames", "1"}, bundle + "/Player");
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("No mainData file was found, quitting player!\n"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("   engine intialization failed\n")) << run.output;
}

// The demo scene's box with its mesh reference turned to an object the built-in resources do not hold:
// the box draws nothing, and the start says so once, naming the object and its file.
TEST_F(PlayerProcessTest, AMeshReferenceToNoObjectIsNamedOnce)
{
    const std::string bundle = m_Temp + "/bundle";
    const std::string player = VELTO_PLAYER_PATH;
    ASSERT_EQ(0, system(("cp -r '" + player.substr(0, player.rfind('/')) + "' '" + bundle + "'").c_str()));
    // In the box's MeshFilter, just after the box, the reference (file 1, object 10202) becomes 10299.
    const std::string mainData = bundle + "/Data/mainData";
    std::ifstream in(mainData, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto pack = [](std::vector<int32_t> values)
    { return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4); };
    const std::string name = pack({3}) + "Box";
    const size_t at = bytes.find(name);
    ASSERT_NE(std::string::npos, at);
    const size_t reference = bytes.find(pack({1, 10202}), at);
    ASSERT_LT(reference - at, 1024u);
    bytes.replace(reference, 8, pack({1, 10299}));
    std::ofstream(mainData, std::ios::binary | std::ios::trunc) << bytes;

    const PlayerRun run = Run({"--frames", "3"}, bundle + "/Player");
    EXPECT_EQ(0, run.status) << run.output;
    const std::string said = "The MeshFilter of 'Box' refers to a mesh that is not there (object 10299 of '" +
                             bundle + "/Data/velto default resources'); its renderer will draw nothing.\n";
    const size_t first = run.output.find(said);
    EXPECT_NE(std::string::npos, first) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find(said, first + 1)) << run.output;
}

// A start that fails after the engine's statics exist tears them down in order: a clean status 1
// (under the sanitizers too, which see any use of a heap already gone, and with their leak checks
// on, as the engine frees all it made as on a quit).
TEST_F(PlayerProcessTest, ATruncatedMainDataFailsStartUpWithACleanStatusOne)
{
    const std::string player = VELTO_PLAYER_PATH;
    const std::string bundle = m_Temp + "/bundle";
    ASSERT_EQ(0, mkdir(bundle.c_str(), 0755));
    ASSERT_EQ(0, system(("cp '" + player + "' '" + bundle + "/Player' && cp -r '" +
                         player.substr(0, player.rfind('/')) + "/Data' '" + bundle + "/Data'")
                            .c_str()));
    ASSERT_EQ(0, truncate((bundle + "/Data/mainData").c_str(), 100));

    const PlayerRun run = Run({"--frames", "1"}, bundle + "/Player", kOutputPipe, true);
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("   engine intialization failed\n")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Sanitizer")) << run.output;
}

TEST_F(PlayerProcessTest, GraphicsStartUpLoadsTheErrorShaderFromTheBuiltInResources)
{
    const char* const kMissing = "WARNING: the error shader could not be loaded from the built-in resources";
    const PlayerRun built = Run({"--frames", "1"});
    EXPECT_EQ(0, built.status) << built.output;
    EXPECT_EQ(std::string::npos, built.output.find(kMissing)) << built.output;
    EXPECT_EQ(std::string::npos, built.output.find("Unsupported: 'Hidden/InternalErrorShader'"))
        << built.output;

    // The same bundle without the built-in resources: the shell's graphics start-up asks for the
    // error shader and says it is missing.
    const std::string bundle = m_Temp + "/bundle";
    const std::string player = VELTO_PLAYER_PATH;
    const std::string data = player.substr(0, player.rfind('/')) + "/Data";
    ASSERT_EQ(0, mkdir(bundle.c_str(), 0755));
    ASSERT_EQ(0, system(("cp -r '" + data + "' '" + bundle + "/Data'").c_str()));
    ASSERT_EQ(0, system(("rm '" + bundle + "/Data/velto default resources'").c_str()));
    ASSERT_EQ(0, system(("cp '" + player + "' '" + bundle + "/Player'").c_str()));
    const PlayerRun missing = Run({"--frames", "1"}, bundle + "/Player");
    EXPECT_EQ(0, missing.status) << missing.output;
    EXPECT_NE(std::string::npos, missing.output.find(kMissing)) << missing.output;
}

// A file the scenes refer to that is not in the Data folder (a misspelt or lost external) is named
// once in the log, however many of its objects the scenes ask for; the built bundle names none.
TEST_F(PlayerProcessTest, AReferencedFileThatCannotBeOpenedIsNamedOnceInTheLog)
{
    // The game's bundle: its scenes refer to the image sheets of images.assets.
    const char* const kNamed = "The referenced file \"images.assets\" (";
    const std::string game = VELTO_GAME_PLAYER_PATH;
    const std::string folder = game.substr(0, game.rfind('/'));
    const PlayerRun built = Run({"--frames", "2"}, game);
    EXPECT_EQ(0, built.status) << built.output;
    EXPECT_EQ(std::string::npos, built.output.find("The referenced file ")) << built.output;

    const std::string bundle = m_Temp + "/bundle";
    ASSERT_EQ(0, system(("cp -r '" + folder + "' '" + bundle + "'").c_str()));
    ASSERT_EQ(0, system(("rm '" + bundle + "/Data/images.assets'").c_str()));
    const PlayerRun missing = Run({"--frames", "2"}, bundle + "/Player");
    EXPECT_EQ(0, missing.status) << missing.output;
    EXPECT_EQ(1u, CountOf(missing.output, kNamed)) << missing.output;
    EXPECT_NE(std::string::npos, missing.output.find(kNamed + bundle +
                                                     "/Data/images.assets) can not be opened; the objects it "
                                                     "holds are missing"))
        << missing.output;
}

TEST_F(PlayerProcessTest, ABadHostOptionFailsTheCommandLineSetUp)
{
    const PlayerRun run = Run({"--frames", "none"});
    EXPECT_EQ(2, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("--frames")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << run.output;
}

TEST_F(PlayerProcessTest, SigtermTerminatesARunningPlayerThroughTheDelegate)
{
    PlayerProcess process(VELTO_PLAYER_PATH, {"--home", m_Temp + "/home"});
    ASSERT_TRUE(process.WaitFor("-> applicationDidBecomeActive()\n", 120.0));
    process.Signal(SIGTERM);
    const PlayerRun run = process.Finish(60.0);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("-> applicationWillTerminate()\n")) << run.output;
}
// Standard output and standard error in one place: the console's lines are not repeated there by
// the system log.
TEST_F(PlayerProcessTest, EachConsoleLineIsPrintedOnceInATerminalAndOnASharedPipe)
{
    for (OutputKind kind : {kOutputTerminal, kOutputPipe})
    {
        SCOPED_TRACE(kind == kOutputTerminal ? "terminal" : "pipe");
        const PlayerRun run = Run({"--frames", "3"}, VELTO_PLAYER_PATH, kind);
        EXPECT_EQ(0, run.status) << run.output;
        for (const char* line :
             {"Mono config path = '/etc'", "Initialize engine version: ", "Begin MonoManager"})
            EXPECT_EQ(1u, CountOf(run.output, line)) << line << "\n" << run.output;
    }
}

TEST_F(PlayerProcessTest, AnUnknownOptionPrintsTheUsageAndFailsAndHelpPrintsItAndSucceeds)
{
    for (const char* option : {"--frame", "--no-such-option=1"})
    {
        const PlayerRun run = Run({option, "10"});
        EXPECT_EQ(2, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(std::string("unknown option '") + option + "'"))
            << run.output;
        EXPECT_NE(std::string::npos, run.output.find("Usage: Player")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << run.output;
    }
    // A word that is no option's value nor an engine flag's.
    const PlayerRun word = Run({"600"});
    EXPECT_EQ(2, word.status) << word.output;
    EXPECT_NE(std::string::npos, word.output.find("Player: unknown argument '600'\nUsage: Player"))
        << word.output;
    const PlayerRun help = Run({"--help"});
    EXPECT_EQ(0, help.status) << help.output;
    EXPECT_NE(std::string::npos, help.output.find("Usage: Player")) << help.output;
    EXPECT_NE(std::string::npos, help.output.find("--frames N")) << help.output;
    EXPECT_EQ(std::string::npos, help.output.find("applicationDidFinishLaunching")) << help.output;
}

TEST_F(PlayerProcessTest, AWindowWithoutADisplaySaysItRunsHeadless)
{
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::string saved[2];
    bool had[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        const char* value = getenv(names[i]);
        had[i] = value != nullptr;
        saved[i] = value != nullptr ? value : "";
        unsetenv(names[i]);
    }
    const PlayerRun run = Run({"--frames", "2", "--window"});
    for (int i = 0; i < 2; ++i)
    {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
    }
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "running headless")) << run.output;
}

TEST_F(PlayerProcessTest, AScreenshotOrMixThatCannotBeWrittenFailsTheRunAndNamesItsFile)
{
    const struct
    {
        const char* option;
        const char* file;
        const char* message;
    } cases[] = {{"--screenshot", "last.png", "The screenshot could not be written: "},
                 {"--audio-out", "mix.wav", "audio: cannot write the mix to "}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.option);
        const std::string path = m_Temp + "/missing-folder/" + c.file;
        const PlayerRun run = Run({"--frames", "2", c.option, path});
        EXPECT_EQ(1, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.message + path + ": ")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find(".tmp")) << run.output;
    }
}

// A sandbox that cannot be made, or that another Player holds, fails the start with status 1
// before the engine starts; the holder is named, and its sandbox is free again once it has ended.
TEST_F(PlayerProcessTest, ASandboxThatCannotBeMadeOrIsInUseFailsTheStartWithStatusOne)
{
    const std::string blocked = m_Temp + "/blocked";
    ASSERT_EQ(0, mkdir(blocked.c_str(), 0755));
    std::ofstream(blocked + "/Documents") << "a file";
    const PlayerRun unmade =
        PlayerProcess(VELTO_PLAYER_PATH, {"--home", blocked, "--frames", "1"}).Finish(120.0);
    EXPECT_EQ(1, unmade.status) << unmade.output;
    EXPECT_NE(std::string::npos, unmade.output.find("Player: the sandbox could not be made: " + blocked +
                                                    "/Documents: not a folder"))
        << unmade.output;

    const std::string home = m_Temp + "/home";
    PlayerProcess first(VELTO_PLAYER_PATH, {"--home", home});
    ASSERT_TRUE(first.WaitFor("-> applicationDidBecomeActive()\n", 120.0));
    const PlayerRun second = Run({"--frames", "1"});
    EXPECT_EQ(1, second.status) << second.output;
    EXPECT_NE(std::string::npos, second.output.find("Player: the sandbox " + home + " is in use by process " +
                                                    std::to_string(first.Pid()) + "\n"))
        << second.output;
    EXPECT_EQ(std::string::npos, second.output.find("applicationDidFinishLaunching")) << second.output;
    first.Signal(SIGTERM);
    EXPECT_EQ(0, first.Finish(60.0).status);
    const PlayerRun after = Run({"--frames", "1"});
    EXPECT_EQ(0, after.status) << after.output;
}

namespace
{
std::string ReadTrimmed(const char* path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

std::string OwnHost()
{
    char name[256] = {};
    gethostname(name, sizeof(name) - 1);
    return name;
}

std::string OwnProcessNamespace()
{
    char link[128] = {};
    const ssize_t length = readlink("/proc/self/ns/pid", link, sizeof(link) - 1);
    return length > 0 ? std::string(link, size_t(length)) : std::string();
}

// Field 22 of /proc/PID/stat: the process's start time.
std::string StartOf(pid_t pid)
{
    const std::string stat = ReadTrimmed(("/proc/" + std::to_string(pid) + "/stat").c_str());
    size_t at = stat.rfind(')') + 2;
    for (int field = 3; field < 22; ++field)
        at = stat.find(' ', at) + 1;
    return stat.substr(at, stat.find(' ', at) - at);
}

std::string Holder(long pid, const std::string& host, const std::string& boot, const std::string& processes,
                   const std::string& start, long beat)
{
    return std::to_string(pid) + "\nhost " + host + "\nboot " + boot + "\npidns " + processes + "\nstart " +
           start + "\nbeat " + std::to_string(beat) + "\n";
}
} // namespace

// A sandbox whose lock is free on this mount but whose "Player.lock" names a holder that still runs
// (the sandbox reached through another mount of its folder: a Player on another machine, on a clone
// of this one or in a container that keeps its host name with a boot of its own, or here in a
// process-id namespace that cannot be seen, whose heartbeat goes up; or a process of this machine
// that is running) is refused with status 1, naming the holder. A stale holder (a heartbeat that
// stands still, whatever boot it names; a process that ended or whose id was taken again) and an
// empty, torn, garbage or older lock never block a start.
TEST_F(PlayerProcessTest, ASandboxHeldThroughAnotherMountIsRefusedAndAStaleLockNeverBlocks)
{
    const std::string home = m_Temp + "/home";
    const std::string lock = home + "/Library/Player.lock";
    ASSERT_EQ(0, system(("mkdir -p '" + home + "/Library'").c_str()));
    const std::string host = OwnHost(), processes = OwnProcessNamespace();
    const std::string boot = ReadTrimmed("/proc/sys/kernel/random/boot_id");
    ASSERT_FALSE(boot.empty());
    const pid_t self = getpid();
    const pid_t ended = test_support::ChildCommand({"true"}).Start();
    ASSERT_GT(ended, 0);
    ASSERT_EQ(ended, waitpid(ended, nullptr, 0));
    // A process that has ended but that its parent has not waited for yet (a container whose first
    // process reaps nothing): it still answers kill(0) until it is reaped.
    const pid_t unreaped = test_support::ChildCommand({"true"}).Start();
    ASSERT_GT(unreaped, 0);
    std::string unreapedStart;
    for (int look = 0; look < 2000; ++look)
    {
        const std::string stat = ReadTrimmed(("/proc/" + std::to_string(unreaped) + "/stat").c_str());
        if (stat.size() > stat.rfind(')') + 2 && stat[stat.rfind(')') + 2] == 'Z')
        {
            unreapedStart = StartOf(unreaped);
            break;
        }
        usleep(5 * 1000);
    }
    ASSERT_FALSE(unreapedStart.empty());
    struct Case
    {
        const char* what;
        std::string text;
        bool beating;
        std::string refusal;
    };
    const std::string inUse = "Player: the sandbox " + home + " is in use by process ";
    const Case cases[] = {
        {"a running process of this machine", Holder(self, host, boot, processes, StartOf(self), 1), false,
         inUse + std::to_string(self) + " (through another mount of its folder)\n"},
        {"a Player on another machine", Holder(4242, "far-host", "b0", "pid:[1]", "7", 1), true,
         inUse + "4242 on far-host (through another mount of its folder)\n"},
        {"a Player in another process namespace", Holder(4242, host, boot, "pid:[1]", "7", 1), true,
         inUse + "4242 (through another mount of its folder)\n"},
        {"a stale heartbeat on another machine", Holder(4242, "far-host", "b0", "pid:[1]", "7", 1), false,
         ""},
        {"a clone of this machine or a container, of a boot of its own",
         Holder(4242, host, "another-boot", processes, "7", 1), true,
         inUse + "4242 on another machine named " + host + " (through another mount of its folder)\n"},
        {"an earlier boot", Holder(self, host, "earlier-boot", processes, StartOf(self), 1), false, ""},
        {"a process that ended", Holder(ended, host, boot, processes, "1", 1), false, ""},
        {"a process that ended, not yet waited for",
         Holder(unreaped, host, boot, processes, unreapedStart, 1), false, ""},
        {"a process id taken again", Holder(self, host, boot, processes, "1", 1), false, ""},
        {"an empty lock", "", false, ""},
        {"a torn lock", Holder(4242, "far-host", "b0", "pid:[1]", "7", 1).substr(0, 12), false, ""},
        {"a garbage lock", "\x01\x02garbage\n\xff", false, ""},
        {"an older Player's lock", std::to_string(self) + "\n", false, ""},
    };
    // Each holder written in "Player.lock" (as older Players write it), then as the highest claim
    // (a claim copied with the folder, or left by a holder that died) beside an empty "Player.lock".
    for (const std::string& written : {lock, home + "/Library/Player.lock.7"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what + std::string(" in ") + written);
            ASSERT_EQ(0, system(("rm -f '" + home + "/Library/Player.lock'*").c_str()));
            std::ofstream(lock, std::ios::trunc);
            std::ofstream(written, std::ios::trunc) << c.text;
            // The claim the start makes: the first, or the one above the highest.
            const std::string claim =
                home + (written == lock ? "/Library/Player.lock.1" : "/Library/Player.lock.8");
            volatile bool beating = c.beating;
            std::thread beat;
            if (c.beating)
                beat = std::thread(
                    [&]
                    {
                        for (long n = 2; beating; ++n)
                        {
                            std::string text = c.text;
                            text.replace(text.rfind("beat "), std::string::npos,
                                         "beat " + std::to_string(n) + "\n");
                            // In place, as a holder beats: a reader never finds the record empty.
                            const int fd = open(written.c_str(), O_WRONLY | O_CLOEXEC);
                            if (fd >= 0)
                            {
                                if (pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size()))
                                {
                                    EXPECT_EQ(0, ftruncate(fd, off_t(text.size())));
                                }
                                close(fd);
                            }
                            usleep(100 * 1000);
                        }
                    });
            const PlayerRun run = Run({"--frames", "1"});
            beating = false;
            if (beat.joinable())
                beat.join();
            if (c.refusal.empty())
            {
                EXPECT_EQ(0, run.status) << run.output;
                EXPECT_EQ(std::string::npos, run.output.find("is in use by")) << run.output;
                // A record the test beats on may be written again after the Player's clean end took its
                // own away, so the clean end is read where nothing else writes the lock.
                if (!c.beating)
                {
                    EXPECT_EQ("", ReadTrimmed(lock.c_str())) << "a clean end leaves no holder";
                    EXPECT_EQ("ended", ReadTrimmed(claim.c_str()))
                        << "the start took the claim above the highest, and its clean end says so";
                }
            }
            else
            {
                EXPECT_EQ(1, run.status) << run.output;
                EXPECT_NE(std::string::npos, run.output.find(c.refusal)) << run.output;
                EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << run.output;
                EXPECT_NE(0, access(claim.c_str(), F_OK)) << "a refused start claims nothing";
            }
        }
    waitpid(unreaped, nullptr, 0);
}

namespace
{
// The id a process has in its own process-id namespace (the last of "NSpid:"), or 0.
long OwnIdOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
    {
        if (line.compare(0, 6, "NSpid:") == 0)
            return std::atol(line.c_str() + line.rfind('\t') + 1);
    }
    return 0;
}

std::string ProcessNamespaceOf(pid_t pid)
{
    char link[128] = {};
    const ssize_t length =
        readlink(("/proc/" + std::to_string(pid) + "/ns/pid").c_str(), link, sizeof(link) - 1);
    return length > 0 ? std::string(link, size_t(length)) : std::string();
}

// The child of parent, looked for a bounded number of times while it starts; 0 if none came.
pid_t ChildOf(pid_t parent)
{
    for (int look = 0; look < 2000; ++look)
    {
        if (DIR* proc = opendir("/proc"))
        {
            pid_t found = 0;
            while (const dirent* entry = readdir(proc))
            {
                std::ifstream in(std::string("/proc/") + entry->d_name + "/status");
                for (std::string line; found == 0 && std::getline(in, line);)
                {
                    if (line.compare(0, 5, "PPid:") == 0 && std::atol(line.c_str() + 5) == long(parent))
                        found = pid_t(std::atol(entry->d_name));
                }
            }
            closedir(proc);
            // Still the forked unshare until it has run the program.
            if (found > 0 && ReadTrimmed(("/proc/" + std::to_string(found) + "/comm").c_str()) == "sleep")
                return found;
        }
        usleep(5 * 1000);
    }
    return 0;
}
} // namespace

// A holder on this machine in this boot, in a process-id namespace of its own (a container sharing
// the sandbox through another mount), is found by its id there and its start time: running it is
// refused at once, stopped it is refused and named as stopped (its heartbeat stands still, as a stale
// one's would), and so is a stopped holder of this namespace; an id that namespace does not hold
// never blocks.
TEST_F(PlayerProcessTest, AHolderInAnotherProcessNamespaceIsFoundRunningOrStopped)
{
    const std::string home = m_Temp + "/home";
    const std::string lock = home + "/Library/Player.lock";
    ASSERT_EQ(0, system(("mkdir -p '" + home + "/Library'").c_str()));
    const std::string host = OwnHost();
    const std::string boot = ReadTrimmed("/proc/sys/kernel/random/boot_id");
    std::vector<std::string> unshare = {"/usr/bin/unshare", "--pid", "--fork", "--kill-child"};
    if (geteuid() != 0)
        unshare.insert(unshare.begin() + 1, {"--user", "--map-root-user"});
    unshare.insert(unshare.end(), {"/bin/sleep", "1000"});
    const pid_t outer = test_support::ChildCommand(unshare).Start();
    ASSERT_GT(outer, 0);
    const pid_t inner = ChildOf(outer);
    if (inner == 0)
    {
        kill(outer, SIGKILL);
        waitpid(outer, nullptr, 0);
        GTEST_SKIP() << "this machine lets no process-id namespace be made here (unshare --pid)";
    }
    const long own = OwnIdOf(inner);
    const std::string processes = ProcessNamespaceOf(inner);
    ASSERT_GT(own, 0);
    ASSERT_NE(OwnProcessNamespace(), processes);
    const pid_t local = test_support::ChildCommand({"/bin/sleep", "1000"}).Start();
    ASSERT_GT(local, 0);

    const std::string inUse = "Player: the sandbox " + home + " is in use by process ";
    const std::string here = " (" + std::to_string(inner) + " here)";
    const struct
    {
        const char* what;
        std::string text;
        pid_t stop;
        std::string refusal;
    } cases[] = {
        {"running in another namespace", Holder(own, host, boot, processes, StartOf(inner), 1), 0,
         inUse + std::to_string(own) + here + " (through another mount of its folder)\n"},
        {"stopped in another namespace", Holder(own, host, boot, processes, StartOf(inner), 1), inner,
         inUse + std::to_string(own) + here + " (stopped; through another mount of its folder)\n"},
        {"stopped in this namespace", Holder(local, host, boot, OwnProcessNamespace(), StartOf(local), 1),
         local, inUse + std::to_string(local) + " (stopped; through another mount of its folder)\n"},
        {"an id the other namespace does not hold", Holder(own + 1000, host, boot, processes, "7", 1), 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(lock, std::ios::trunc) << c.text;
        if (c.stop > 0)
            kill(c.stop, SIGSTOP);
        const PlayerRun run = Run({"--frames", "1"});
        if (c.stop > 0)
            kill(c.stop, SIGCONT);
        if (c.refusal.empty())
        {
            EXPECT_EQ(0, run.status) << run.output;
            EXPECT_EQ(std::string::npos, run.output.find("is in use by")) << run.output;
        }
        else
        {
            EXPECT_EQ(1, run.status) << run.output;
            EXPECT_NE(std::string::npos, run.output.find(c.refusal)) << run.output;
            EXPECT_EQ(std::string::npos, run.output.find("applicationDidFinishLaunching")) << run.output;
        }
    }
    kill(local, SIGKILL);
    waitpid(local, nullptr, 0);
    kill(outer, SIGKILL);
    waitpid(outer, nullptr, 0);
}

// A copy of the sandbox made as hard links (cp -al) shares its "Player.lock" with the original until a
// Player takes one of them: that Player gives its folder a file of its own, so a Player on the copy
// neither blocks the original nor is blocked by it once the copy's claims are its own.
TEST_F(PlayerProcessTest, AHardLinkedCopyOfTheSandboxKeepsItsOwnHolder)
{
    const std::string home = m_Temp + "/home";
    const std::string copy = m_Temp + "/copy";
    EXPECT_EQ(0, Run({"--frames", "1"}).status);
    ASSERT_EQ(0, system(("cp -al '" + home + "' '" + copy + "'").c_str()));
    PlayerProcess onCopy(VELTO_PLAYER_PATH, {"--home", copy});
    ASSERT_TRUE(onCopy.WaitFor("-> applicationDidBecomeActive()\n", 120.0));
    const PlayerRun original = Run({"--frames", "1"});
    EXPECT_EQ(0, original.status) << original.output;
    EXPECT_EQ(std::string::npos, original.output.find("is in use by")) << original.output;
    onCopy.Signal(SIGTERM);
    EXPECT_EQ(0, onCopy.Finish(60.0).status);
}

// A holder whose claim is gone from the folder (a copy or a snapshot of the sandbox put back over it,
// from before the holder started) says so once and claims the sandbox again above the highest claim
// there, so a newcomer that judges that highest claim's dead holder cannot take the sandbox beside it.
TEST_F(PlayerProcessTest, AHolderWhoseClaimIsGoneClaimsTheSandboxAgain)
{
    const std::string home = m_Temp + "/home";
    const std::string library = home + "/Library/";
    PlayerProcess holder(VELTO_PLAYER_PATH, {"--home", home});
    ASSERT_TRUE(holder.WaitFor("-> applicationDidBecomeActive()\n", 120.0));
    ASSERT_EQ(0, access((library + "Player.lock.1").c_str(), F_OK));
    // As a snapshot from before the start puts it back: no claim of the holder's, and the last one
    // a holder that ended.
    ASSERT_EQ(0, rename((library + "Player.lock.1").c_str(), (library + "moved").c_str()));
    const std::string said =
        "Player: the sandbox claim " + library +
        "Player.lock.1 is gone (a copy or a snapshot of the sandbox put back over it?): this "
        "Player claims the sandbox again as " +
        library + "Player.lock.1\n";
    ASSERT_TRUE(holder.WaitFor(said, 120.0));
    // Its record is in the claim from the next beat on (looked for a bounded number of times).
    std::string first;
    for (int look = 0; look < 600 && first != std::to_string(holder.Pid()); ++look)
    {
        usleep(50 * 1000);
        first = ReadTrimmed((library + "Player.lock.1").c_str());
    }
    EXPECT_EQ(std::to_string(holder.Pid()), first);
    holder.Signal(SIGTERM);
    const PlayerRun run = holder.Finish(60.0);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, said)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("saves nothing more")) << run.output;
    EXPECT_EQ("ended", ReadTrimmed((library + "Player.lock.1").c_str()));
}

// A "Player.lock" the Player may not write (immutable, or of mode 0444 to its owner) keeps no
// holder, and the warning says so and nothing more: the game's saves are kept. A live holder it still
// names refuses the start.
TEST_F(PlayerProcessTest, AReadOnlyLockIsSaidToBeSoAndTheSavesAreKept)
{
    const std::string home = m_Temp + "/home";
    const std::string lock = home + "/Library/Player.lock";
    ASSERT_EQ(0, system(("mkdir -p '" + home + "/Library'").c_str()));
    const struct
    {
        const char* what;
        const char* set;
        const char* unset;
        const char* reason;
    } cases[] = {
        {"mode 0444", "chmod 0444 '%s'", "chmod 0644 '%s'", "Permission denied"},
        {"immutable", "chattr +i '%s' 2>/dev/null", "chattr -i '%s'", "Operation not permitted"},
    };
    const pid_t self = getpid();
    int tried = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto shell = [&](const char* command)
        {
            char line[1024];
            snprintf(line, sizeof(line), command, lock.c_str());
            return system(line);
        };
        for (const bool held : {false, true})
        {
            RemoveTree(home + "/Library/Preferences");
            std::ofstream(lock, std::ios::trunc)
                << (held ? Holder(self, OwnHost(), ReadTrimmed("/proc/sys/kernel/random/boot_id"),
                                  OwnProcessNamespace(), StartOf(self), 1)
                         : "");
            if (shell(c.set) != 0)
            {
                std::cout << "(" << c.what
                          << " not tried: chattr +i needs root and a file system that keeps the flag)\n";
                break;
            }
            if (access(lock.c_str(), W_OK) == 0)
            {
                shell(c.unset);
                std::cout << "(" << c.what << " not tried: this user writes such a file all the same)\n";
                break;
            }
            const PlayerRun run = Run({"--frames", "3"});
            shell(c.unset);
            tried += 1;
            if (held)
            {
                EXPECT_EQ(1, run.status) << run.output;
                EXPECT_NE(std::string::npos, run.output.find("Player: the sandbox " + home +
                                                             " is in use by process " + std::to_string(self)))
                    << run.output;
                continue;
            }
            EXPECT_EQ(0, run.status) << run.output;
            EXPECT_NE(std::string::npos,
                      run.output.find("Player: the sandbox lock " + lock + " cannot be written (" + c.reason +
                                      "), so its holder is not written down"))
                << run.output;
            EXPECT_EQ(std::string::npos, run.output.find("nothing it saves is kept")) << run.output;
            EXPECT_EQ(
                0,
                access((home + "/Library/Preferences/" VELTO_DEMO_BUNDLE_IDENTIFIER ".plist").c_str(), F_OK))
                << "the preferences are kept\n"
                << run.output;
        }
    }
    if (tried == 0)
        GTEST_SKIP() << "no lock can be made read-only here";
}

#if defined(VELTO_REFUSE_IO_SHIM)
// A holder whose heartbeat cannot be written (a failing disk) says once that another machine may take
// its sandbox, and plays on.
TEST_F(PlayerProcessTest, AHeartbeatThatCannotBeWrittenIsSaidOnce)
{
    const std::string home = m_Temp + "/home";
    const std::string lock = home + "/Library/Player.lock";
    std::vector<std::string> args = test_support::RefuseIoArgs(lock, "VELTO_REFUSE_IO_CALL", "write", "EIO",
                                                               {VELTO_PLAYER_PATH, "--home", home});
    const std::string env = args.front();
    args.erase(args.begin());
    PlayerProcess player(env, args);
    const std::string said = "Player: the sandbox lock " + lock +
                             " could not be written (Input/output error): a second Player reaching this "
                             "sandbox through another mount may take it\n";
    const std::string refused = "RefuseIoShim: refused write of " + lock + ": Input/output error\n";
    ASSERT_TRUE(player.WaitFor("-> applicationDidBecomeActive()\n", 120.0));
    ASSERT_TRUE(player.WaitFor(said, 120.0));
    // The beats that fail after it say nothing more.
    ASSERT_TRUE(player.WaitForCount(refused, 4, 120.0));
    player.Signal(SIGTERM);
    const PlayerRun run = player.Finish(60.0);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, said)) << run.output;
    EXPECT_LE(2u, CountOf(run.output, refused)) << run.output;
}
#endif

// Under a limit of the size of a file (prlimit --fsize) the game's Player is not ended by SIGXFSZ
// (before, it died at the start without a word): a write past the limit fails with EFBIG and the
// writer says so (the sandbox lock and the game's saves name their file), and the next start without
// the limit plays.
TEST_F(PlayerProcessTest, AFileSizeLimitFailsTheWritesWithTheirReason)
{
    for (const long bytes : {0L, 512L, 2048L})
    {
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        const std::string home = m_Temp + "/limit" + std::to_string(bytes);
        const PlayerRun run =
            PlayerProcess("/usr/bin/prlimit", {"--fsize=" + std::to_string(bytes), VELTO_GAME_PLAYER_PATH,
                                               "--home", home, "--frames", "30"})
                .Finish(300.0);
        EXPECT_EQ(0, run.status) << run.output;
        if (bytes == 0)
        {
            EXPECT_NE(std::string::npos,
                      run.output.find("Player: the sandbox lock " + home +
                                      "/Library/Player.lock and its claim " + home +
                                      "/Library/Player.lock.1 could not be written (File too large)"))
                << run.output;
            // The game's own saves name their file and the same reason.
            EXPECT_NE(std::string::npos,
                      run.output.find("ProfileStore: could not write " + home + "/Documents/"))
                << run.output;
            EXPECT_NE(std::string::npos, run.output.find(".dat: File too large")) << run.output;
            EXPECT_EQ(std::string::npos, run.output.find("ERROR_NOT_SUPPORTED")) << run.output;
            EXPECT_EQ(std::string::npos, run.output.find("unknown error")) << run.output;
        }
        const PlayerRun next =
            PlayerProcess(VELTO_GAME_PLAYER_PATH, {"--home", home, "--frames", "30"}).Finish(300.0);
        EXPECT_EQ(0, next.status) << next.output;
    }
}

// A Player that holds the sandbox writes itself down in "Player.lock" with a heartbeat that goes up
// while it runs, which a Player reaching the folder through another mount reads.
TEST_F(PlayerProcessTest, AHolderWritesItselfDownWithAHeartbeat)
{
    const std::string home = m_Temp + "/home";
    PlayerProcess first(VELTO_PLAYER_PATH, {"--home", home});
    ASSERT_TRUE(first.WaitFor("-> applicationDidBecomeActive()\n", 120.0));
    auto beatOf = [&]
    {
        std::ifstream in(home + "/Library/Player.lock");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("\nbeat ");
        return std::make_pair(text, at == std::string::npos ? -1L : std::atol(text.c_str() + at + 6));
    };
    const auto before = beatOf();
    EXPECT_EQ(0u, before.first.find(std::to_string(first.Pid()) + "\nhost " + OwnHost() + "\n"))
        << before.first;
    EXPECT_NE(std::string::npos, before.first.find("\nstart " + StartOf(first.Pid()) + "\n")) << before.first;
    // Bounded by count, not by a time: the beat goes up within 600 looks 50 ms apart.
    long after = before.second;
    for (int look = 0; look < 600 && after == before.second; ++look)
    {
        usleep(50 * 1000);
        after = beatOf().second;
    }
    EXPECT_GT(after, before.second);
    first.Signal(SIGTERM);
    EXPECT_EQ(0, first.Finish(60.0).status);
}

// A start whose graphics device cannot be made ends at once with its message and status 1, even with
// the script warm-up stuck for ever (as one waiting in an allocator that has no memory left); and
// under address-space limits from 128 MiB to 4 GiB every start ends: with status 0, with a failed
// start's message and status 1 (its loading thread refused, near 768 MiB), or of a fatal signal that
// leaves one crash report.
TEST_F(PlayerProcessTest, AStartThatFailsEndsAtOnceAndOneThatDiesLeavesACrashReport)
{
    const PlayerRun stuck =
        PlayerProcess("/usr/bin/env", {"VELTO_WARM_UP_STALL=1", "LIBGL_DRIVERS_PATH=/nonexistent",
                                       VELTO_PLAYER_PATH, "--home", m_Temp + "/stuck", "--frames", "5"})
            .Finish(120.0);
    EXPECT_EQ(1, stuck.status) << stuck.output;
    EXPECT_NE(std::string::npos, stuck.output.find("   gfx device intialization failed\n")) << stuck.output;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limits give";
#else
    for (const long mib : {128L, 160L, 192L, 256L, 384L, 512L, 768L, 1024L, 2048L, 4096L})
    {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        const std::string home = m_Temp + "/limit" + std::to_string(mib);
        const PlayerRun run =
            PlayerProcess("/usr/bin/prlimit", {"--as=" + std::to_string(mib * 1024 * 1024), VELTO_PLAYER_PATH,
                                               "--home", home, "--frames", "5"})
                .Finish(300.0);
        size_t reports = 0;
        if (DIR* folder = opendir((home + "/Library/Caches/CrashReports").c_str()))
        {
            while (const dirent* entry = readdir(folder))
                reports += std::string(entry->d_name).find(".crash") != std::string::npos ? 1 : 0;
            closedir(folder);
        }
        if (run.status < 0)
        {
            EXPECT_NE(-SIGKILL, run.status) << "the start did not end\n" << run.output;
            EXPECT_EQ(1u, reports) << "died of signal " << -run.status << " without a crash report\n"
                                   << run.output;
        }
        else
        {
            EXPECT_EQ(0u, reports) << run.output;
            if (run.status != 0)
            {
                EXPECT_EQ(1, run.status) << run.output;
                // A loading thread refused every try ends the start at its first scene.
                EXPECT_TRUE(run.output.find("intialization failed\n") != std::string::npos ||
                            run.output.find("   first scene load failed\n") != std::string::npos)
                    << run.output;
            }
        }
    }
#endif
}

// What writers killed in an earlier run left beside their files is gone after the next start-up:
// the sandbox's folders, the download cache (opened at start-up, with no script asking for it)
// and the shader cache. Files of the game's own stay.
TEST_F(PlayerProcessTest, StartUpRemovesWhatKilledWritersLeft)
{
    const std::string home = m_Temp + "/home";
    const std::vector<std::string> debris = {
        "Library/GameCenter.plist.atomic-a1b2c3.tmp",
        "Documents/shot.png.atomic-a1b2c3.tmp",
        "Library/Preferences/" VELTO_DEMO_BUNDLE_IDENTIFIER ".plist.atomic-a1b2c3.tmp",
        "Library/Caches/CrashReports/crash-1-2.crash.atomic-a1b2c3.tmp",
        "Library/Caches/VeltoShaderCache/0123456789abcdef0123456789abcdef.atomic-a1b2c3.tmp",
        "Library/VeltoCache/Shared/__info.atomic-a1b2c3.tmp",
        "Library/VeltoCache/Shared/0a1b2c/__info.atomic-a1b2c3.tmp",
    };
    for (const std::string& name : debris)
    {
        ASSERT_EQ(0, system(("mkdir -p '" + home + "/" + name.substr(0, name.rfind('/')) + "'").c_str()));
        std::ofstream(home + "/" + name) << "half";
    }
    std::ofstream(home + "/Documents/notes.tmp") << "the game's";
    const PlayerRun run = Run({"--frames", "3"});
    ASSERT_EQ(0, run.status) << run.output;
    for (const std::string& name : debris)
        EXPECT_NE(0, access((home + "/" + name).c_str(), F_OK)) << name;
    EXPECT_EQ(0, access((home + "/Documents/notes.tmp").c_str(), F_OK));
}

// The runtime's own final clean-up waits about 2 s for threads that never park and says so; the
// Player's quit leaves it out (the time itself is measured by the start-up benchmark).
TEST_F(PlayerProcessTest, QuittingSkipsTheRuntimesWaitForItsThreads)
{
    const PlayerRun run = Run({"--frames", "2"});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Waiting on threads to park")) << run.output;
}

TEST_F(PlayerProcessTest, SighupQuitsThroughTheDelegateAsSigtermDoes)
{
    PlayerProcess process(VELTO_PLAYER_PATH, {"--home", m_Temp + "/home"});
    ASSERT_TRUE(process.WaitFor("-> applicationDidBecomeActive()\n", 120.0));
    process.Signal(SIGHUP);
    const PlayerRun run = process.Finish(60.0);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("-> applicationWillTerminate()\n")) << run.output;
}

// Two different signals, so that the second is not merged into the pending first one; the
// delegate is still starting the engine, so the first one's quit has not run yet.
TEST_F(PlayerProcessTest, ASecondTerminationSignalWhileQuittingEndsTheProcessAtOnce)
{
    PlayerProcess process(VELTO_PLAYER_PATH, {"--home", m_Temp + "/home"});
    ASSERT_TRUE(process.WaitFor("-> applicationDidBecomeActive()\n", 120.0));
    process.Signal(SIGINT);
    process.Signal(SIGTERM);
    const PlayerRun run = process.Finish(60.0);
    // Whichever of the two is delivered second ends it.
    EXPECT_TRUE(run.status == -SIGTERM || run.status == -SIGINT) << run.status << "\n" << run.output;
}
} // namespace
