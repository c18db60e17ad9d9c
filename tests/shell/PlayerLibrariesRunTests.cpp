// The built Player maps only what its start needs: libcurl (and the two dozen libraries it brings)
// is opened by the first URL request, not at the start. A first start sends the hardware survey,
// which opens it; a later start that makes no request never does.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <stdlib.h>

#include <string>

namespace
{
// The run's output with the dynamic loader naming every library it initialises.
test_support::ChildRun RunNamingLibraries(const std::string& home)
{
    setenv("LD_DEBUG", "libs", 1);
    const test_support::ChildRun run =
        test_support::RunChild({VELTO_PLAYER_PATH, "--home", home, "--frames", "3"});
    unsetenv("LD_DEBUG");
    return run;
}

TEST(PlayerLibrariesRunTest, OnlyARequestOpensTheURLLibrary)
{
    test_support::TemporaryFolder home("velto-libraries-home");
    const test_support::ChildRun first = RunNamingLibraries(home.path());
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("calling init: ")) << first.output.substr(0, 2000);
    EXPECT_NE(std::string::npos, first.output.find("libcurl")) << "the first start's survey opens it";

    const test_support::ChildRun again = RunNamingLibraries(home.path());
    ASSERT_EQ(0, again.status) << again.output;
    EXPECT_NE(std::string::npos, again.output.find("libEGL")) << again.output.substr(0, 2000);
    EXPECT_EQ(std::string::npos, again.output.find("libcurl")) << "a start without a request never opens it";
}
} // namespace
