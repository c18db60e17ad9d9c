#pragma once
// A child process run to its end: its standard output and error together, and its exit status
// (the negated signal number when a signal ended it); with the Player's paths defined, a bundle of
// the built Player to run and the readers of what it leaves.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildStart.h"
#include "tests/support/TempRoot.h"

namespace test_support
{
// A new velto-<name>-XXXXXX folder in the temporary folder (TempRoot) that goes with everything in it
// when the object does; path() is empty when it could not be made.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& name)
    {
        std::string pattern = test_support::TempPath("velto-") + name + "-XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr)
            m_Path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return m_Path; }

private:
    std::string m_Path;
};

struct ChildRun
{
    int status = -1;
    std::string output;
};

// A suite built with VELTO_PLAYER_RUNS_WITHOUT_SCREEN_PIXELS runs its Player children (started
// directly or by env) with --no-screen-pixels: the screen is rasterised only in the frames a
// screenshot keeps, as no check reads the others. Runs in a window, and screenshots of runs without --frames
// (whose last frame the Player cannot know), draw every frame.
// A run whose game reads the screen itself (a shared picture, a script's screenshot) draws every
// frame: hold one of these while it starts.
class DrawEveryFrame
{
public:
    DrawEveryFrame() { Held() = true; }
    ~DrawEveryFrame() { Held() = false; }
    DrawEveryFrame(const DrawEveryFrame&) = delete;
    DrawEveryFrame& operator=(const DrawEveryFrame&) = delete;
    static bool& Held()
    {
        static bool held = false;
        return held;
    }
};

inline std::vector<std::string> WithoutUnseenScreenPixels(std::vector<std::string> args)
{
#ifdef VELTO_PLAYER_RUNS_WITHOUT_SCREEN_PIXELS
    if (DrawEveryFrame::Held())
        return args;
    auto named = [](const std::string& path, const char* name)
    {
        const size_t slash = path.rfind('/');
        return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0;
    };
    // The Player itself, or run by env with variables set.
    size_t program = 0;
    if (!args.empty() && named(args[0], "env"))
        for (program = 1; program < args.size() && args[program].find('=') != std::string::npos;)
            ++program;
    if (program >= args.size() || !named(args[program], "Player"))
        return args;
    auto given = [&args](const char* option)
    {
        const size_t length = strlen(option);
        for (const std::string& arg : args)
            if (arg.compare(0, length, option) == 0 && (arg.size() == length || arg[length] == '='))
                return true;
        return false;
    };
    if (given("--window") || given("--no-screen-pixels") || (given("--screenshot") && !given("--frames")))
        return args;
    args.push_back("--no-screen-pixels");
#endif
    return args;
}

// Starts args with standard output and error on one pipe; its read end, or -1 when no child started
// (errno says why).
inline int SpawnOnPipe(const std::vector<std::string>& args, pid_t& pid)
{
    int fds[2];
    pid = -1;
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid = ChildCommand(WithoutUnseenScreenPixels(args)).Output(fds[1]).Start();
    const int error = errno;
    close(fds[1]);
    if (pid < 0)
    {
        close(fds[0]);
        errno = error;
        return -1;
    }
    return fds[0];
}

// As RunChild, calling `seen` with each whole line as the child prints it; once `seen` answers true the
// child is sent `signal` (SIGTERM: asked to quit, as the system ends an app; SIGKILL: cut off).
inline ChildRun RunChildUntil(const std::vector<std::string>& args,
                              const std::function<bool(const std::string&)>& seen, int signal = SIGTERM)
{
    ChildRun run;
    pid_t pid = -1;
    const int fd = SpawnOnPipe(args, pid);
    if (fd < 0)
    {
        run.output =
            "could not start " + (args.empty() ? std::string() : args[0]) + ": " + strerror(errno) + "\n";
        return run;
    }
    bool sent = false;
    size_t done = 0;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0)
    {
        run.output.append(buffer, size_t(got));
        for (size_t end = run.output.find('\n', done); seen && end != std::string::npos;
             end = run.output.find('\n', done))
        {
            if (!sent && seen(run.output.substr(done, end - done)))
                sent = kill(pid, signal) == 0;
            done = end + 1;
        }
    }
    close(fd);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid)
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return run;
}

inline ChildRun RunChild(const std::vector<std::string>& args)
{
    return RunChildUntil(args, nullptr);
}

// "LD_PRELOAD=PATH" for the shared object at path. The loader splits its list at spaces and colons,
// so a path with either (a build in a folder whose name has a space) is given as a link without
// them, in a folder of this process's that goes when it ends.
inline std::string PreloadEntry(const std::string& path)
{
    if (path.find_first_of(" :") == std::string::npos)
        return "LD_PRELOAD=" + path;
    static const TemporaryFolder links("preload");
    // The child may run as another user.
    chmod(links.path().c_str(), 0755);
    const std::string link = links.path() + "/" + std::to_string(std::hash<std::string>()(path)) + ".so";
    if (symlink(path.c_str(), link.c_str()) != 0 && errno != EEXIST)
        return "LD_PRELOAD=" + path;
    return "LD_PRELOAD=" + link;
}

inline bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return bool(in) && bool(out);
}

// The executable at `to` as a hard link to `from` where both are on one file system, else as a
// copy: the sanitizer builds' Player is hundreds of megabytes, and parallel runs would fill the
// temporary folder.
inline bool PlaceExecutable(const std::string& from, const std::string& to)
{
    if (link(from.c_str(), to.c_str()) == 0)
        return true;
    return CopyFile(from, to) && chmod(to.c_str(), 0755) == 0;
}

// Every line of a run's output.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of a run's output that begin with prefix, without it.
inline std::vector<std::string> LinesWith(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line))
    {
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

// A file the run left, whole; empty when there is none.
inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace test_support

#if defined(VELTO_PLAYER_PATH) && defined(VELTO_CONTENTBUILDER_PATH) && defined(VELTO_CONTENT_DIR)
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

namespace test_support
{
// A sandbox folder for runs of the built Player: "bundle" holds a copy of the executable and the
// Data folder the content builder makes of one scene and the default resources, with the engine
// module and the scene's assemblies in Data/Managed; "home" is the Player's sandbox. A fixture
// takes it as a second base, and the folder goes when the fixture does.
class PlayerBundle
{
protected:
    ~PlayerBundle()
    {
        if (!m_Folder.empty())
            system(("rm -rf '" + m_Folder + "'").c_str());
    }

    // A new velto-<name>-XXXXXX in the temporary folder, with the home and homeFolder below it.
    void MakeSandbox(const std::string& name, const std::string& homeFolder = std::string())
    {
        std::string pattern = test_support::TempPath("velto-") + name + "-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        m_Folder = pattern;
        ASSERT_EQ(0, system(("mkdir -p '" + Home() + "/" + homeFolder + "'").c_str()));
    }

    // scene is the folder of the scene's mainData.records; the assemblies keep their file names.
    // fileFolder is where the scene's `file "PATH"` values are read from; by default the built
    // bundle's system fonts.
    void BuildBundle(const std::string& scene, const std::string& engineModule,
                     const std::vector<std::string>& assemblies,
                     const std::string& fileFolder = std::string())
    {
        const std::string bundle = m_Folder + "/bundle";
        const std::string content = m_Folder + "/content";
        const std::string managed = bundle + "/Data/Managed";
        ASSERT_EQ(0, system(("mkdir -p '" + managed + "' '" + content + "'").c_str()));
        ASSERT_TRUE(PlaceExecutable(VELTO_PLAYER_PATH, bundle + "/Player"));
        ASSERT_TRUE(CopyFile(scene + "/mainData.records", content + "/mainData.records")) << scene;
        // The scene's other files (its shared assets) are built with it.
        ASSERT_EQ(0, system(("find '" + scene +
                             "' -maxdepth 1 -name '*.records' ! -name mainData.records -exec cp {} '" +
                             content + "/' \\;")
                                .c_str()));
        ASSERT_TRUE(CopyFile(VELTO_CONTENT_DIR "/velto default resources.records",
                             content + "/velto default resources.records"));
        ASSERT_TRUE(CopyFile(engineModule, managed + "/VeltoEngine.dll"));
        for (const std::string& assembly : assemblies)
            ASSERT_TRUE(CopyFile(assembly, managed + assembly.substr(assembly.rfind('/')))) << assembly;
        // The built-in font's face comes from the built bundle's system fonts.
        const std::string player = VELTO_PLAYER_PATH;
        const std::string fonts = player.substr(0, player.rfind('/')) + "/System/Library/Fonts";
        const ChildRun built = RunChild(
            {VELTO_CONTENTBUILDER_PATH, content, bundle + "/Data", fileFolder.empty() ? fonts : fileFolder});
        ASSERT_EQ(0, built.status) << built.output;
        m_Player = bundle + "/Player";
    }

    // The bundle's Player with arguments, in the sandbox's home.
    ChildRun RunPlayer(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), m_Player);
        arguments.push_back("--home");
        arguments.push_back(Home());
        return RunChild(arguments);
    }

    // An input script in the sandbox; the path is for --input.
    std::string WriteInput(const std::string& script, const std::string& name = "input.txt") const
    {
        const std::string path = m_Folder + "/" + name;
        std::ofstream(path) << script;
        return path;
    }

    std::string Home() const { return m_Folder + "/home"; }

    std::string m_Folder;
    std::string m_Player;
};

// A screenshot's RGBA pixels, rows from the top.
inline bool ReadPng(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    width = image.width;
    height = image.height;
    return true;
}

// The RGBA pixel at (x, y) from the top left of a screenshot; empty when outside or unreadable.
inline std::vector<int> PixelAt(const std::string& path, int x, int y)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadPng(path, width, height, pixels) || x < 0 || y < 0 || x >= int(width) || y >= int(height))
        return {};
    const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// RGBA pixels (rows from the top) inside [x0, x1) x [y0, y1) whose colour is within `tolerance` of the
// RGB colour `rgb` (0xRRGGBB) in each channel.
inline size_t CountPixelsNear(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                              uint32_t rgb, int tolerance, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    size_t count = 0;
    for (uint32_t y = y0; y < std::min(y1, height); ++y)
        for (uint32_t x = x0; x < std::min(x1, width); ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            count += std::abs(int(p[0]) - int(rgb >> 16 & 0xFF)) <= tolerance &&
                     std::abs(int(p[1]) - int(rgb >> 8 & 0xFF)) <= tolerance &&
                     std::abs(int(p[2]) - int(rgb & 0xFF)) <= tolerance;
        }
    return count;
}

// Pixels of the screenshot inside [x0, x1) x [y0, y1), rows from the top, whose colour is within 40 of
// `ink` in each channel; 0 when the file cannot be read.
inline size_t InkedPixels(const std::string& png, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                          const int (&ink)[3])
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadPng(png, width, height, pixels))
        return 0;
    return CountPixelsNear(pixels, width, height, uint32_t(ink[0] << 16 | ink[1] << 8 | ink[2]), 39, x0, y0,
                           x1, y1);
}
} // namespace test_support
#endif
