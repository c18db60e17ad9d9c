// The built Player on a bundle of the settings scene: the screen service, the quality levels and
// their saved preference, the crash-report store and the attribute helpers are reached through the
// real start-up, and a script exception wrapping another is logged once with its trace while the
// frames go on.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#if defined(VELTO_SCENE_PROBES_DLL)
namespace
{
using test_support::ChildRun;
using test_support::CopyFile;
using test_support::RunChild;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

std::vector<std::string> LinesWith(const std::string& output, const std::string& prefix)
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

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class SettingsPlayerRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velto-settings-run-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        const std::string bundle = m_Folder + "/bundle";
        const std::string content = m_Folder + "/content";
        const std::string managed = bundle + "/Data/Managed";
        ASSERT_EQ(0, system(("mkdir -p '" + managed + "' '" + content + "' '" + Home() +
                             "/Library/Caches/CrashReports'")
                                .c_str()));
        ASSERT_TRUE(CopyFile(VELTO_PLAYER_PATH, bundle + "/Player"));
        ASSERT_EQ(0, chmod((bundle + "/Player").c_str(), 0755));
        ASSERT_TRUE(CopyFile(VELTO_BINDINGS_TEST_CONTENT_DIR "/SettingsScene/mainData.records",
                             content + "/mainData.records"));
        ASSERT_TRUE(CopyFile(VELTO_CONTENT_DIR "/velto default resources.records",
                             content + "/velto default resources.records"));
        ASSERT_TRUE(CopyFile(VELTO_ENGINE_DLL, managed + "/VeltoEngine.dll"));
        ASSERT_TRUE(CopyFile(VELTO_SCENE_PROBES_DLL, managed + "/SceneProbes.dll"));
        ASSERT_TRUE(CopyFile(VELTO_SCENE_PROBES_DLL ".mdb", managed + "/SceneProbes.dll.mdb"));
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

    std::string Home() const { return m_Folder + "/home"; }

    std::string m_Folder;
    std::string m_Player;
};

TEST_F(SettingsPlayerRun, ScriptsSeeTheRealServicesAndAWrappedExceptionIsLoggedOnce)
{
    const std::string reports = Home() + "/Library/Caches/CrashReports/";
    ASSERT_TRUE(WriteAll(reports + "a-late.crash", "VeltoCrashReport 1\ntime 1000\nlate crash\n"));
    ASSERT_TRUE(WriteAll(reports + "b-early.crash", "VeltoCrashReport 1\ntime 500\nearly crash\n"));
    ASSERT_TRUE(WriteAll(reports + "c-garbage.crash", "not a report"));

    const ChildRun run = RunChild({m_Player, "-batchmode", "--frames", "6", "--home", Home()});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "settings: ");
    ASSERT_GE(lines.size(), 11u) << run.output;

    EXPECT_EQ(lines[0], "object New Game Object 1");
    // The required camera came with the script that needs it; a second single-instance script
    // of the same family is refused.
    EXPECT_EQ(lines[1], "required True 3");
    EXPECT_EQ(lines[2], "single True 2");
    // The host's default screen, through the shell's screen manager.
    EXPECT_EQ(lines[3], "screen 750x1334 modes 0 refresh 60");
    // Clearing one autorotation bit leaves the other three.
    EXPECT_EQ(lines[4], "autorotate True True False True");
    EXPECT_EQ(lines[5], "sleep -1 15");
    EXPECT_EQ(lines[6], "quality 0 5 of 6");
    EXPECT_EQ(lines[7], "cascades 2 1 4 distance 0");
    EXPECT_EQ(lines[8], "queued 10 -1");
    // The unparsable report sorts first with no text at the epoch, then by time.
    EXPECT_EQ(lines[9], "crashes [1970-01-01 00:00:00 null] [1970-01-01 00:08:20 early crash] "
                        "[1970-01-01 00:16:40 late crash] last late crash");
    EXPECT_NE(std::string::npos, run.output.find("CrashReporter: failed to init crash report"));
    EXPECT_NE(std::string::npos, run.output.find("\nhello\n")) << run.output;

    // The exception is logged once, naming the inner one; its trace holds the inner frame, the
    // rethrow line for the outer one, then the outer frames. The frames go on.
    EXPECT_EQ(1u, CountOf(run.output, "ArgumentException: inner")) << run.output;
    const size_t inner = run.output.find("SceneProbes.SettingsProbe.Inner");
    const size_t rethrow = run.output.find("Rethrow as Exception: outer");
    const size_t outer = run.output.find("SceneProbes.SettingsProbe.Update", rethrow);
    EXPECT_NE(std::string::npos, inner) << run.output;
    EXPECT_LT(inner, rethrow) << run.output;
    EXPECT_LT(rethrow, outer) << run.output;
    // With the module's symbol file the frames carry source paths relative to the source root.
    EXPECT_NE(std::string::npos, run.output.find("in ./tests/bindings/managed/SceneProbes/SettingsProbe.cs:"))
        << run.output;
    EXPECT_EQ(lines.back(), "update goes on");

    // The last level is remembered under the quality key.
    const std::string plist = ReadAll(Home() + "/Library/Preferences/com.velto.player.plist");
    EXPECT_NE(std::string::npos, plist.find("VeltoGraphicsQuality"));
}
} // namespace
#endif
