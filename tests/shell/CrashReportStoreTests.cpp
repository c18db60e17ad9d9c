// The device's crash-report store under the sandbox's caches folder: listing, parsing and removal,
// with report names from scripts kept inside the folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "Host/app/CrashReportStore.h"
#include "Host/app/Sandbox.h"
#include "tests/support/TempRoot.h"

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TEST(CrashReportStore, ListsReadsAndRemovesReportsOnlyInsideItsFolder)
{
    test_support::TempName pattern("velto-crash-store-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string root = pattern;
    const std::string previousHome = GetSandboxHome();
    ASSERT_TRUE(SetupSandbox(root + "/home"));
    EXPECT_TRUE(ListCrashReports().empty()); // no folder yet

    const std::string folder = GetCrashReportFolder();
    EXPECT_EQ(folder, root + "/home/Library/Caches/CrashReports");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    std::ofstream(folder + "/b.crash") << "VeltoCrashReport 1\ntime 1000.75\nthe text\nsecond line\n";
    std::ofstream(folder + "/a.crash") << "something else";
    std::ofstream(folder + "/c.crash") << "VeltoCrashReport 1\ntime soon\n";
    std::ofstream(root + "/home/Library/outside.crash") << "VeltoCrashReport 1\ntime 5\nnot ours\n";
    // Reports still being written, or left by a writer killed before its rename, are not reports.
    std::ofstream(folder + "/d.crash.tmp") << "VeltoCrashReport 1\ntime 5\nhalf";
    std::ofstream(folder + "/e.crash.atomic-a1b2c3.tmp") << "VeltoCrashReport 1\ntime 5\nhalf";

    EXPECT_EQ(ListCrashReports(), (std::vector<std::string>{"a.crash", "b.crash", "c.crash"}));
    double seconds = -1.0;
    std::string text = "untouched";
    EXPECT_TRUE(ReadCrashReport("b.crash", seconds, text));
    EXPECT_EQ(seconds, 1000.0); // whole seconds
    EXPECT_EQ(text, "the text\nsecond line\n");

    // Not a report, a bad time, a path out of the folder: the outputs stay as they were.
    const char* refused[] = {"a.crash", "c.crash", "../outside.crash", "..", "", "missing.crash"};
    for (const char* name : refused)
    {
        seconds = -1.0;
        text = "untouched";
        EXPECT_FALSE(ReadCrashReport(name, seconds, text)) << name;
        EXPECT_EQ(seconds, -1.0) << name;
        EXPECT_EQ(text, "untouched") << name;
    }

    EXPECT_FALSE(RemoveCrashReport("../outside.crash"));
    EXPECT_TRUE(Exists(root + "/home/Library/outside.crash"));
    EXPECT_TRUE(RemoveCrashReport("b.crash"));
    EXPECT_FALSE(RemoveCrashReport("b.crash"));
    EXPECT_EQ(ListCrashReports(), (std::vector<std::string>{"a.crash", "c.crash"}));

    if (!previousHome.empty())
        SetupSandbox(previousHome);
    system(("rm -rf '" + root + "'").c_str());
}
} // namespace
