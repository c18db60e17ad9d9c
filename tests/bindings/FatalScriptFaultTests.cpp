// An unhandled script fault on the main thread ends the process through the crash reporter: the
// native handler's body, in a child on its main thread, leaves a SIGABRT report in the sandbox.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Host/app/CrashReporter.h"
#include "Host/app/Sandbox.h"
#include "bindings/BindingRegistration.h"

namespace
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(FatalScriptFault, TheNativeHandlerOnTheMainThreadLeavesACrashReport)
{
    char pattern[] = "/tmp/velto-script-fault-XXXXXX";
    const std::string home = mkdtemp(pattern);
    void (*handler)() = nullptr;
    int count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(table[i].scriptName,
                        "VeltoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler") == 0)
            handler = reinterpret_cast<void (*)()>(const_cast<void*>(table[i].body));
    ASSERT_NE(handler, nullptr);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The sandbox of the child alone: the parent's stays as the other tests set it.
        if (!SetupSandbox(home))
            _exit(3);
        InstallCrashReporter();
        handler();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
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
