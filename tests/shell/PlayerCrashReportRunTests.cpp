// A running Player (the input scene's bundle, its script printing a line each frame) is sent each
// fatal signal the crash reporter installs for at frame 100, long after the scripting runtime took
// its own handlers: every one leaves its report in Library/Caches/CrashReports and still ends the
// process by that signal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string.h>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_INPUT_SCRIPTS_DLL) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace
{
class PlayerCrashReportRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("crash-run");
        BuildBundle(VELTO_SHELL_TEST_CONTENT_DIR "/InputScene", VELTO_ENGINE_DLL, {VELTO_INPUT_SCRIPTS_DLL});
    }

    std::vector<std::string> Reports() const
    {
        std::vector<std::string> names;
        if (DIR* folder = opendir((Home() + "/Library/Caches/CrashReports").c_str()))
        {
            while (dirent* entry = readdir(folder))
                if (std::strstr(entry->d_name, ".crash") != nullptr)
                    names.push_back(entry->d_name);
            closedir(folder);
        }
        return names;
    }
};
} // namespace

TEST_P(PlayerCrashReportRun, AFatalSignalAtFrame100LeavesAReport)
{
    const int signalNumber = GetParam();
    pid_t pid = -1;
    const int fd = test_support::SpawnOnPipe({m_Player, "--frames", "100000", "--home", Home()}, pid);
    ASSERT_GE(fd, 0);
    std::string output;
    char buffer[4096];
    bool sent = false;
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0)
    {
        output.append(buffer, size_t(got));
        if (!sent && output.find("input: 100 ") != std::string::npos)
        {
            kill(pid, signalNumber);
            sent = true;
        }
    }
    close(fd);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(sent) << output;
    ASSERT_TRUE(WIFSIGNALED(status)) << output;
    EXPECT_EQ(signalNumber, WTERMSIG(status)) << output;

    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(1u, reports.size()) << output;
    const std::string text = test_support::ReadAll(Home() + "/Library/Caches/CrashReports/" + reports[0]);
    EXPECT_NE(std::string::npos, text.find("Signal: " + std::to_string(signalNumber) + " (")) << text;
}

// "SIGSEGV" and so on.
std::string SignalName(const ::testing::TestParamInfo<int>& info)
{
    return std::string("SIG") + sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayerCrashReportRun,
                         ::testing::Values(SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), SignalName);
#endif
