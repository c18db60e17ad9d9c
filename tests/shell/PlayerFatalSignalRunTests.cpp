// Each fatal signal sent to a running Player's main thread, while it spins in script code, sleeps
// in the runtime's native code or waits between frames, leaves one crash report naming the signal
// and ends the process by it; a null reference and a division by zero in script code stay script
// exceptions. The seven Players of a state run side by side, each in its own home.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_SIGNAL_SCRIPTS_DLL) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace
{
double Now()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The scheduler state of the process's main thread ('R' running, 'S' sleeping), or 0.
char MainThreadState(pid_t pid)
{
    const std::string stat =
        test_support::ReadAll("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

struct SignalChild
{
    int signalNumber = 0;
    std::string home;
    pid_t pid = -1;
    int fd = -1;
    std::string output;
    double lineSeen = 0.0;
    bool sent = false;
    int status = 0;
    bool reaped = false;
};

class PlayerFatalSignalRun : public ::testing::TestWithParam<const char*>,
                             protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("fatal-signal");
        BuildBundle(VELTO_SHELL_TEST_CONTENT_DIR "/SignalScene", VELTO_ENGINE_DLL,
                    {VELTO_SIGNAL_SCRIPTS_DLL});
    }
    void TearDown() override { unsetenv("VELTO_SIGNAL_PROBE_MODE"); }

    static std::vector<std::string> Reports(const std::string& home)
    {
        std::vector<std::string> names;
        if (DIR* folder = opendir((home + "/Library/Caches/CrashReports").c_str()))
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

TEST_P(PlayerFatalSignalRun, EachSentFatalSignalLeavesAReportAndEndsThePlayerByIt)
{
    const std::string mode = GetParam();
    setenv("VELTO_SIGNAL_PROBE_MODE", mode.c_str(), 1);
    const std::string ready = "signals: " + mode + "\n";
    // Spinning in script code the thread runs; in native code and between frames it sleeps.
    const char settled = mode == "script" ? 'R' : 'S';

    std::vector<SignalChild> children;
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
    {
        SignalChild child;
        child.signalNumber = number;
        child.home = Home() + "/" + sigabbrev_np(number);
        child.fd = test_support::SpawnOnPipe({m_Player, "--home", child.home}, child.pid);
        ASSERT_GE(child.fd, 0);
        children.push_back(child);
    }

    const double deadline = Now() + 240.0;
    size_t open = children.size();
    while (open > 0 && Now() < deadline)
    {
        std::vector<pollfd> fds;
        for (const SignalChild& child : children)
            if (child.fd >= 0)
                fds.push_back({child.fd, POLLIN, 0});
        poll(fds.data(), nfds_t(fds.size()), 20);
        for (SignalChild& child : children)
        {
            if (child.fd < 0)
                continue;
            pollfd one = {child.fd, POLLIN, 0};
            if (poll(&one, 1, 0) > 0)
            {
                char buffer[4096];
                const ssize_t got = read(child.fd, buffer, sizeof(buffer));
                if (got <= 0)
                {
                    close(child.fd);
                    child.fd = -1;
                    --open;
                    continue;
                }
                child.output.append(buffer, size_t(got));
            }
            if (child.lineSeen == 0.0 && child.output.find(ready) != std::string::npos)
                child.lineSeen = Now();
            // Sent to the main thread once it has been where the mode puts it for a moment.
            if (!child.sent && child.lineSeen != 0.0 && Now() - child.lineSeen > 0.2 &&
                MainThreadState(child.pid) == settled)
            {
                syscall(SYS_tgkill, child.pid, child.pid, child.signalNumber);
                child.sent = true;
            }
        }
    }
    for (SignalChild& child : children)
    {
        if (child.fd >= 0)
        {
            kill(child.pid, SIGKILL);
            close(child.fd);
        }
        child.reaped = waitpid(child.pid, &child.status, 0) == child.pid;
    }

    for (const SignalChild& child : children)
    {
        SCOPED_TRACE(sigabbrev_np(child.signalNumber));
        ASSERT_TRUE(child.reaped);
        ASSERT_TRUE(child.sent) << child.output;
        ASSERT_TRUE(WIFSIGNALED(child.status)) << child.output;
        EXPECT_EQ(child.signalNumber, WTERMSIG(child.status)) << child.output;
        // The faults the processor raised in script code before.
        EXPECT_EQ(2u, test_support::CountOf(child.output, "Exception")) << child.output;
        EXPECT_NE(std::string::npos,
                  child.output.find("signals: caught NullReferenceException DivideByZeroException\n"))
            << child.output;
        const std::vector<std::string> reports = Reports(child.home);
        ASSERT_EQ(1u, reports.size()) << child.output;
        const std::string text =
            test_support::ReadAll(child.home + "/Library/Caches/CrashReports/" + reports[0]);
        EXPECT_NE(std::string::npos, text.find("Signal: " + std::to_string(child.signalNumber) + " (SIG" +
                                               sigabbrev_np(child.signalNumber) + ")"))
            << text;
    }
}

INSTANTIATE_TEST_SUITE_P(States, PlayerFatalSignalRun, ::testing::Values("script", "native", "idle"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
#endif
