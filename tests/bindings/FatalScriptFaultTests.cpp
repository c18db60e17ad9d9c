// An unhandled script fault on the main thread ends the process through the crash reporter: the
// native handler's body, in a child's test on its main thread, leaves a SIGABRT report in the sandbox.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Host/app/CrashReporter.h"
#include "Host/app/Sandbox.h"
#include "bindings/BindingRegistration.h"
#include "tests/support/ChildStart.h"
#include "tests/support/TempRoot.h"

namespace
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Only run as the child below, in a process of its own: the scripting runtime's threads run in this
// one, so a fork of it would not do.
TEST(FatalScriptFaultChild, RunsTheNativeHandler)
{
    const char* home = getenv("VELTO_SCRIPT_FAULT_HOME");
    if (home == nullptr)
        GTEST_SKIP() << "run by FatalScriptFault";
    void (*handler)() = nullptr;
    int count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(table[i].scriptName,
                        "VeltoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler") == 0)
            handler = reinterpret_cast<void (*)()>(const_cast<void*>(table[i].body));
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(SetupSandbox(home));
    InstallCrashReporter();
    handler();
}

TEST(FatalScriptFault, TheNativeHandlerOnTheMainThreadLeavesACrashReport)
{
    test_support::TempName pattern("velto-script-fault-XXXXXX");
    const std::string home = mkdtemp(pattern);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string log = home + "/child.log";
    const pid_t child = test_support::ChildCommand({self, "--gtest_filter=FatalScriptFaultChild.*"})
                            .Set("VELTO_SCRIPT_FAULT_HOME", home)
                            .Open(1, log, O_WRONLY | O_CREAT | O_TRUNC)
                            .Dup(1, 2)
                            .Start();
    ASSERT_GT(child, 0) << strerror(errno);
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream childLog(log);
    const std::string output((std::istreambuf_iterator<char>(childLog)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFSIGNALED(status)) << status << "\n" << output;
    EXPECT_EQ(SIGABRT, WTERMSIG(status));
    const std::string folder = home + "/Library/Caches/CrashReports";
    std::vector<std::string> reports;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".crash") == 0)
                reports.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    ASSERT_EQ(1u, reports.size());
    std::ifstream in(reports[0]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("Signal: 6 (SIGABRT)")) << text;
    std::system(("rm -rf " + home).c_str());
}
#endif
} // namespace
