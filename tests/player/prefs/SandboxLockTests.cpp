// The sandbox lock on a home that cannot be written: held all the same, said so, and the saves
// then fail with their reasons instead of the start. A holder whose claim another Player replaced
// saves nothing more in the sandbox.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Host/app/AtomicFile.h"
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

// A claim made on a full disk, whose record cannot be written though "Player.lock" beside it can: the
// Player runs and names the claim as the file unwritten, with the reason (not the lock it did write).
TEST(SandboxLockTest, AClaimWhoseRecordMeetsAFullDiskIsNamedWithTheReason)
{
    char pattern[] = "/tmp/velto-sandbox-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    const pid_t child = test_support::ForkAlone();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(pipeFds[0]);
        const bool mounted = EnterOwnUserNamespace() && unshare(CLONE_NEWNS) == 0 &&
                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount("tmpfs", home.c_str(), "tmpfs", 0, "size=64k") == 0;
        const char flag = mounted ? 1 : 0;
        (void)!write(pipeFds[1], &flag, 1);
        if (!mounted)
            _exit(0);
        const int out = dup2(pipeFds[1], 2);
        std::string error, warning;
        if (out != 2 || !SetupSandbox(home, &error))
            _exit(10);
        // "Player.lock" has a page of its own before the disk fills.
        std::ofstream(home + "/Library/Player.lock") << "\n";
        const int fill = open((home + "/fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string block(4096, 'x');
        while (fill >= 0 && write(fill, block.data(), block.size()) > 0)
        {
        }
        if (fill < 0 || !LockSandbox(&error, &warning))
            _exit(11);
        std::fprintf(stderr, "%s\n", warning.c_str());
        _exit(0);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(got));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (text.empty() || text[0] != 1)
        GTEST_SKIP() << "no small disk can be mounted here";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << text;
    EXPECT_NE(std::string::npos, text.find("the sandbox claim " + home +
                                           "/Library/Player.lock.1 could not be written (No space left on "
                                           "device): a second Player reaching this sandbox through another "
                                           "mount may take it"))
        << text;
}

// A holder whose claim has one above it (another Player took the sandbox from it, judging it gone
// while it was stopped) says so once, naming that Player, and saves nothing more in the sandbox: the
// files written atomically there (the preferences) are refused with the reason and left as they were,
// and the scripts' syncs fail; a file elsewhere is written as ever.
TEST(SandboxLockTest, AHolderWhoseClaimWasReplacedSavesNothingMoreInTheSandbox)
{
    char pattern[] = "/tmp/velto-sandbox-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const std::string said = home + "/said.txt";
    const pid_t child = test_support::ForkAlone();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || dup2(out, 2) != 2)
            _exit(10);
        std::string error, warning;
        if (!SetupSandbox(home, &error) || !LockSandbox(&error, &warning) || !SandboxSavesAllowed())
            _exit(11);
        const std::string kept = home + "/Library/Preferences/kept.txt";
        if (!WriteFileAtomically(kept, "1", 1, &error) ||
            access((home + "/Library/Player.lock.1").c_str(), F_OK) != 0)
            _exit(12);
        std::ofstream(home + "/Library/Player.lock.2")
            << "4242\nhost far-host\nboot b0\npidns pid:[1]\nstart 7\nbeat 1\n";
        if (SandboxSavesAllowed())
            _exit(13);
        if (WriteFileAtomically(kept, "2", 1, &error) ||
            error != kept + ": not replaced: the sandbox " + home + " was taken by another Player")
        {
            std::fprintf(stderr, "atomic: %s\n", error.c_str());
            _exit(14);
        }
        std::ifstream in(kept);
        if (std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) != "1")
            _exit(15);
        UserDefaults store(home + "/Library/Preferences/prefs.plist");
        store.SetInteger("k", 1);
        if (store.Synchronize(&error) || error.find("was taken by another Player") == std::string::npos)
            _exit(16);
        const int fd = open((home + "/Documents/save.tmp").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        errno = 0;
        if (fd < 0 || VeltoSandboxFileSync(fd) != -1 || errno != ENOLCK)
            _exit(17);
        close(fd);
        if (!WriteFileAtomically(home + ".outside", "3", 1, &error))
            _exit(18);
        std::remove((home + ".outside").c_str());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << text;
    const std::string line =
        "Player: the sandbox " + home +
        " was taken by process 4242 on far-host (through another mount of its folder) while "
        "this Player held it: this Player saves nothing more\n";
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    EXPECT_EQ(1u, count) << text;
}

// A holder whose claim later starts have left behind: a claim above it with the one just above gone
// (as the clean-ups of the starts after the one that took it over leave the folder), its own claim
// gone too or kept. It has been replaced and saves nothing more; it does not claim the sandbox again.
TEST(SandboxLockTest, AHolderWithAHigherClaimThanTheOneAboveItSavesNothingMore)
{
    struct Case
    {
        const char* what;
        bool ownKept;
    };
    for (const Case& shape : {Case{"its own claim gone", false}, Case{"its own claim kept", true}})
    {
        SCOPED_TRACE(shape.what);
        char pattern[] = "/tmp/velto-sandbox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string home = pattern;
        const std::string library = home + "/Library/";
        const pid_t child = test_support::ForkAlone();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            std::string error, warning;
            if (!SetupSandbox(home, &error) || !LockSandbox(&error, &warning) || !SandboxSavesAllowed() ||
                access((library + "Player.lock.1").c_str(), F_OK) != 0)
                _exit(11);
            std::ofstream(library + "Player.lock.3") << "ended\n";
            if (!shape.ownKept && unlink((library + "Player.lock.1").c_str()) != 0)
                _exit(12);
            if (SandboxSavesAllowed())
                _exit(13);
            // A few beats on, it has made no claim of its own again.
            usleep(1500 * 1000);
            if (SandboxSavesAllowed() || access((library + "Player.lock.4").c_str(), F_OK) == 0)
                _exit(14);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
}

// A file of no Player's named as the highest claim the numbers allow, "Player.lock.999999999999999":
// a garbage claim holds nothing, yet no start can make the claim above it, so every start after runs
// without one (said, "Value too large"), and two Players through two mounts are kept apart by the
// heartbeat alone again. Disabled: what a start should claim past the last number is not settled
// (a claim over the limit would be read as no claim by the others); the start should still make an
// exclusive claim, or refuse saying why.
TEST(SandboxLockTest, DISABLED_AGarbageClaimAtTheLastNumberLeavesTheStartsAClaim)
{
    char pattern[] = "/tmp/velto-sandbox-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const pid_t child = test_support::ForkAlone();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::string error, warning;
        if (!SetupSandbox(home, &error))
            _exit(10);
        std::ofstream(home + "/Library/Player.lock.999999999999999") << "junk\n";
        if (!LockSandbox(&error, &warning) || warning.find("could not be made") != std::string::npos)
            _exit(11);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}
} // namespace
