#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildStart.h"

namespace
{
// Only run as the child below: a test that never ends, holding the processes started before it.
TEST(TestDeadlineChild, Hangs)
{
    if (getenv("VELTO_TEST_DEADLINE_CHILD") == nullptr)
        GTEST_SKIP() << "run by TestDeadline";
    std::this_thread::sleep_for(std::chrono::minutes(10));
}

// Starts program with its argument and returns its process id once it has started (its exec done). An
// orphan's parent, a process between, ends as soon as it has started it, so that it is no longer below
// the caller. -1 when it could not start.
pid_t Started(const char* program, const char* argument, bool orphan)
{
    const test_support::ChildCommand command({program, argument});
    if (!orphan)
        return command.Start();
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0)
        return -1;
    const pid_t between = test_support::ForkAlone();
    if (between == 0)
    {
        const pid_t child = command.Start();
        _exit(write(told[1], &child, sizeof child) == ssize_t(sizeof child) ? 0 : 1);
    }
    close(told[1]);
    pid_t pid = -1;
    if (between < 0 || read(told[0], &pid, sizeof pid) != ssize_t(sizeof pid))
        pid = -1;
    close(told[0]);
    if (between > 0)
        waitpid(between, nullptr, 0);
    return pid;
}

// A test past its deadline names itself and shows its processes; past twice the deadline it ends
// failed, and every process it started with it, one whose parent has ended included. Its processes are
// started before the hung test's binary (the same process, exec'd after them), so they are there at its
// deadline however slow the machine. The binary leads a process group of its own, as from a shell:
// the orphan, below no process of the test's, is in its group. Every one holds the output pipe, so the
// pipe's end says all have ended.
TEST(TestDeadline, AHungTestNamesItselfShowsItsProcessesAndFails)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const test_support::ChildCommand::Prepared hung(
        test_support::ChildCommand({"/usr/bin/env", "VELTO_TEST_DEADLINE=1", "VELTO_TEST_DEADLINE_CHILD=1",
                                    self, "--gtest_filter=TestDeadlineChild.Hangs"}));
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    std::string why;
    const pid_t test = test_support::ForkAlone(&why);
    ASSERT_GE(test, 0) << why;
    if (test == 0)
    {
        setpgid(0, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        const pid_t child = Started("/bin/sleep", "600", false);
        const pid_t orphan = Started("/bin/sleep", "601", true);
        printf("started %d and %d\n", int(child), int(orphan));
        fflush(stdout);
        hung.Exec();
    }
    setpgid(test, test);
    close(fds[1]);
    // Once the watch has said it ends them all, they end at once; a minute more means one was left.
    std::string output;
    bool left = false;
    for (;;)
    {
        pollfd ready = {fds[0], POLLIN, 0};
        const bool ending = output.find("Ended after twice its deadline") != std::string::npos;
        if (poll(&ready, 1, ending ? 60000 : -1) == 0)
        {
            left = true;
            kill(-test, SIGKILL);
        }
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, size_t(got));
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(test, waitpid(test, &status, 0));
    // Its processes came to this test (a subreaper) as their parents ended: gone, they are reaped here.
    int child = 0, orphan = 0;
    ASSERT_EQ(2, sscanf(output.c_str(), "started %d and %d", &child, &orphan)) << output;
    waitpid(child, nullptr, 0);
    waitpid(orphan, nullptr, 0);
    EXPECT_FALSE(left) << "a process the hung test started was left running\n" << output;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << output;
    EXPECT_NE(std::string::npos,
              output.find("TestDeadlineChild.Hangs is still running after its deadline of 1 s"))
        << output;
    // Its child's stacks were shown.
    EXPECT_NE(std::string::npos, output.find(": /bin/sleep 600")) << output;
    EXPECT_NE(std::string::npos, output.find("Ended after twice its deadline")) << output;
}
} // namespace
