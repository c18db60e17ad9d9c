#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/ChildRun.h"

namespace
{
// A name without a slash runs the first runnable file of that name in PATH: a folder of the name, or a
// file that is not runnable, earlier in PATH is passed over.
TEST(ChildStart, ANameRunsTheFirstRunnableFileInPath)
{
    const test_support::TemporaryFolder folder("child-start-path");
    ASSERT_FALSE(folder.path().empty());
    const std::string shadowed = folder.path() + "/shadowed";
    const std::string plain = folder.path() + "/plain";
    const std::string runnable = folder.path() + "/runnable";
    ASSERT_EQ(0, mkdir(shadowed.c_str(), 0755));
    ASSERT_EQ(0, mkdir((shadowed + "/velto-probe").c_str(), 0755));
    ASSERT_EQ(0, mkdir(plain.c_str(), 0755));
    std::ofstream(plain + "/velto-probe") << "#!/bin/sh\necho plain\n";
    ASSERT_EQ(0, mkdir(runnable.c_str(), 0755));
    std::ofstream(runnable + "/velto-probe") << "#!/bin/sh\necho runnable\n";
    ASSERT_EQ(0, chmod((runnable + "/velto-probe").c_str(), 0755));
    const char* given = getenv("PATH");
    const std::string saved = given != nullptr ? given : "";
    setenv("PATH", (shadowed + ":" + plain + ":" + runnable).c_str(), 1);
    const test_support::ChildRun found = test_support::RunChild({"velto-probe"});
    const test_support::ChildRun missing = test_support::RunChild({"velto-no-such-program"});
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(0, found.status) << found.output;
    EXPECT_EQ("runnable\n", found.output);
    EXPECT_EQ(-1, missing.status);
    EXPECT_EQ("could not start velto-no-such-program: No such file or directory\n", missing.output);
}

// A thread that has been joined is no reason to refuse a fork, though the system may list it a moment
// longer (refused once in 2 000 before).
TEST(ChildStart, AForkRightAfterAThreadIsJoinedIsNotRefused)
{
    for (int i = 0; i < 500; ++i)
    {
        std::thread([] {}).join();
        std::string why;
        const pid_t child = test_support::ForkAlone(&why);
        if (child == 0)
            _exit(0);
        ASSERT_GT(child, 0) << "fork " << i << ": " << why;
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
    }
}
} // namespace
