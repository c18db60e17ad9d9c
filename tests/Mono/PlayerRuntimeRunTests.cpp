// The scripting runtime inside the built Player, on a bundle of the runtime scene: wrappers made by
// the thousand under collections, script threads that call the engine or die, and fatal signals
// that leave a crash report.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using test_support::ChildRun;
using test_support::CountOf;
using test_support::LinesWith;

class PlayerRuntimeRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("runtime-run", "Library");
        BuildBundle(VELTO_MONO_TEST_CONTENT_DIR "/RuntimeScene",
                    VELTO_MONO_TEST_MANAGED_DIR "/VeltoEngine.dll",
                    {VELTO_MONO_TEST_MANAGED_DIR "/RuntimeProbes.dll"});
    }
    void TearDown() override { unsetenv("VELTO_RUNTIME_PROBE_MODE"); }

    ChildRun RunMode(const char* mode, int frames)
    {
        setenv("VELTO_RUNTIME_PROBE_MODE", mode, 1);
        return RunPlayer({"-batchmode", "--frames", std::to_string(frames)});
    }

    std::vector<std::string> CrashReports() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir((Home() + "/Library/Caches/CrashReports").c_str()))
        {
            while (dirent* entry = readdir(dir))
            {
                const std::string name = entry->d_name;
                if (name.size() > 6 && name.compare(name.size() - 6, 6, ".crash") == 0)
                    names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }
};
} // namespace

// Every body that makes a wrapper allocates from the runtime; a collection that starts there must
// find the thread in the state the collector expects.
TEST_F(PlayerRuntimeRun, ThousandsOfWrappersAFrameUnderCollectionsEndNormally)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int frames = 100;
#else
    const int frames = 500;
#endif
    const ChildRun run = RunMode("spawn", frames);
    ASSERT_EQ(0, run.status) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("wrong position")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "runtime: ");
    ASSERT_FALSE(lines.empty()) << run.output;
    // 334 game objects a frame, each with its transform and an added component.
    EXPECT_EQ(std::to_string(frames) + " spawned " + std::to_string(frames * 1002), lines.back());
}

// Calls that touch engine objects refuse a script thread with an exception naming them; math and
// logging work there.
TEST_F(PlayerRuntimeRun, AScriptThreadIsRefusedEngineCallsAndKeepsMathAndLogging)
{
    const ChildRun run = RunMode("thread-calls", 3);
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "runtime: ");
    const std::vector<std::string> expected = {
        "1 thread math ok",
        "1 thread log ok",
        "1 thread position VeltoException: VeltoEngine.Transform::INTERNAL_set_position can only be called "
        "from the main thread.",
        "1 thread game object VeltoException: VeltoEngine.GameObject::Internal_CreateGameObject can only be "
        "called from the main thread.",
        "1 thread set color VeltoException: VeltoEngine.Shader::PropertyToID can only be called from the "
        "main "
        "thread.",
        "1 main position (0.0, 0.0, 0.0) objects 1",
    };
    EXPECT_EQ(expected, lines) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "logged from a script thread")) << run.output;
}

// The thread ends after one log of the exception with its trace; the frames go on to the end.
TEST_F(PlayerRuntimeRun, AnUnhandledExceptionEndsOnlyItsScriptThread)
{
    const ChildRun run = RunMode("thread-throw", 30);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "InvalidOperationException: thrown on a script thread")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("at RuntimeProbes.RuntimeProbe.")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "runtime: ");
    const std::vector<std::string> expected = {"1 joined", "10 alive", "20 alive", "30 alive"};
    EXPECT_EQ(expected, lines) << run.output;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A fatal signal from a script's native call or from CommitSuicide leaves one crash report in the
// sandbox's caches once the runtime has started, and the signal ends the process.
TEST_F(PlayerRuntimeRun, FatalSignalsFromScriptsLeaveACrashReport)
{
    const struct
    {
        const char* mode;
        int signalNumber;
        const char* signalText;
    } cases[] = {{"crash-native", SIGSEGV, "Signal: 11 (SIGSEGV)"},
                 {"suicide-0", SIGSEGV, "Signal: 11 (SIGSEGV)"},
                 {"suicide-2", SIGABRT, "Signal: 6 (SIGABRT)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(0, system(("rm -rf '" + Home() + "/Library/Caches/CrashReports'").c_str()));
        const ChildRun run = RunMode(c.mode, 10);
        EXPECT_EQ(-c.signalNumber, run.status) << run.output;
        const std::vector<std::string> reports = CrashReports();
        ASSERT_EQ(1u, reports.size()) << run.output;
        const std::string text = test_support::ReadAll(Home() + "/Library/Caches/CrashReports/" + reports[0]);
        EXPECT_NE(std::string::npos, text.find(c.signalText)) << text;
    }
}
#endif

// Without its engine module no script can run: the Player says which file and fails the run.
TEST_F(PlayerRuntimeRun, AMissingOrDamagedEngineModuleFailsTheRun)
{
    const std::string module = m_Folder + "/bundle/Data/Managed/VeltoEngine.dll";
    const struct
    {
        const char* name;
        const char* bytes;
    } cases[] = {{"missing", nullptr}, {"damaged", "MZ this is no assembly"}, {"empty", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        unlink(module.c_str());
        if (c.bytes != nullptr)
            std::ofstream(module, std::ios::binary) << c.bytes;
        const ChildRun run = RunMode("none", 3);
        EXPECT_NE(0, run.status) << run.output;
        EXPECT_NE(
            std::string::npos,
            run.output.find("the engine script assembly \"Managed/VeltoEngine.dll\" could not be loaded"))
            << run.output;
        EXPECT_EQ(0u, LinesWith(run.output, "runtime: ").size()) << run.output;
    }
}
