// The sandbox lock on a home that cannot be written: held all the same, said so, and the saves
// then fail with their reasons instead of the start.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Host/app/Sandbox.h"
#include "Host/app/UserDefaults.h"
#include "tests/support/ChildStart.h"
#include "tests/support/TempRoot.h"

namespace
{
// A user who is not root makes its mounts in a user namespace of its own, mapped to its own ids,
// so the files keep their owner and the test holds for any user the machine lets do so.
bool EnterOwnUserNamespace()
{
    if (geteuid() == 0)
        return true;
    const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER) != 0)
        return false;
    const auto write = [](const char* path, const std::string& text)
    {
        FILE* file = std::fopen(path, "w");
        const bool written = file != nullptr && std::fputs(text.c_str(), file) >= 0;
        return (file == nullptr || std::fclose(file) == 0) && written;
    };
    return write("/proc/self/setgroups", "deny") && write("/proc/self/uid_map", uid + " " + uid + " 1\n") &&
           write("/proc/self/gid_map", gid + " " + gid + " 1\n");
}

// Runs check in a child whose view of folder is a read-only mount; gives its exit status, or -1
// when this machine lets no process make one.
template <class Check> int InReadOnlyFolder(const std::string& folder, Check check)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = test_support::ForkAlone();
    if (child < 0)
    {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return -1;
    }
    if (child == 0)
    {
        close(pipeFds[0]);
        const bool mounted =
            EnterOwnUserNamespace() && unshare(CLONE_NEWNS) == 0 &&
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
            mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        const char flag = mounted ? 1 : 0;
        (void)!write(pipeFds[1], &flag, 1);
        close(pipeFds[1]);
        _exit(mounted ? check() : 0);
    }
    close(pipeFds[1]);
    char flag = 0;
    const bool mounted = read(pipeFds[0], &flag, 1) == 1 && flag == 1;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!mounted)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SandboxLockTest, AReadOnlySandboxIsHeldWithAWarningAndItsSavesFailWithTheirReason)
{
    test_support::TempName pattern("velto-sandbox-XXXXXX");
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern.str();
    std::string error;
    ASSERT_TRUE(SetupSandbox(home, &error)) << error;
    const int status = InReadOnlyFolder(
        home,
        [&home]
        {
            std::string error;
            std::string warning;
            if (!SetupSandbox(home, &error) || !LockSandbox(&error, &warning))
            {
                std::fprintf(stderr, "refused: %s\n", error.c_str());
                return 1;
            }
            if (warning.find("the sandbox " + home + " cannot be written (" + home +
                             "/Library/Player.lock: Read-only file system)") != 0)
            {
                std::fprintf(stderr, "warning: %s\n", warning.c_str());
                return 2;
            }
            UserDefaults store(home + "/Library/Preferences/prefs.plist");
            store.SetInteger("k", 1);
            if (store.Synchronize(&error) || error.find("Read-only file system") == std::string::npos)
            {
                std::fprintf(stderr, "save: %s\n", error.c_str());
                return 3;
            }
            return 0;
        });
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (status < 0)
        GTEST_SKIP() << "no read-only mount can be made here";
    EXPECT_EQ(status, 0);
}
} // namespace
