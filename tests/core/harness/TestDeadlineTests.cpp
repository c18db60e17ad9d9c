#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/ChildRun.h"

namespace
{
// Only run as the child below: a test that never ends, with a child of its own that never ends.
TEST(TestDeadlineChild, HangsWithAChild)
{
    if (getenv("VELTO_TEST_DEADLINE_CHILD") == nullptr)
        GTEST_SKIP() << "run by TestDeadline";
    if (fork() == 0)
    {
        execl("/bin/sleep", "sleep", "600", (char*)nullptr);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::minutes(10));
}

// A test past its deadline names itself and shows its processes; past twice the deadline it ends
// failed, its children with it.
TEST(TestDeadline, AHungTestNamesItselfShowsItsProcessesAndFails)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const test_support::ChildRun run =
        test_support::RunChild({"/usr/bin/env", "VELTO_TEST_DEADLINE=1", "VELTO_TEST_DEADLINE_CHILD=1", self,
                                "--gtest_filter=TestDeadlineChild.HangsWithAChild"});
    EXPECT_EQ(-SIGKILL, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("TestDeadlineChild.HangsWithAChild is still running after its deadline of 1 s"))
        << run.output;
    // Its child's stacks were shown, and the run came back: the child, which holds the pipe, was ended.
    EXPECT_NE(std::string::npos, run.output.find(": sleep 600")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Ended after twice its deadline")) << run.output;
}
} // namespace
