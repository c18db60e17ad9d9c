// A preloaded shim whose path the loader's list would split: a build in a folder whose name has a
// space or a colon still gives its children the shim.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/ChildRun.h"

TEST(PreloadEntry, AShimInAFolderWithASpaceOrAColonIsPreloaded)
{
    test_support::TemporaryFolder folder("preload-entry");
    ASSERT_FALSE(folder.path().empty());
    const std::string target = folder.path() + "/target.txt";
    std::ofstream(target) << "kept\n";
    for (const std::string name : {"a b", "a:b", "plain"})
    {
        SCOPED_TRACE(name);
        const std::string shim = folder.path() + "/" + name + "/refuse io.so";
        ASSERT_EQ(0, mkdir((folder.path() + "/" + name).c_str(), 0755));
        ASSERT_TRUE(test_support::CopyFile(VELTO_REFUSE_IO_SHIM, shim));
        const test_support::ChildRun run = test_support::RunChild(
            {"/usr/bin/env", test_support::PreloadEntry(shim), "VELTO_REFUSE_IO_PATHS=/target.txt",
             "VELTO_REFUSE_IO_ERRNO=EIO", "/bin/cat", target});
        EXPECT_NE(0, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("RefuseIoShim: refused open of " + target))
            << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("cannot be preloaded")) << run.output;
    }
}
