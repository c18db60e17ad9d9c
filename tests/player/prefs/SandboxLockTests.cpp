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
#include <sstream>
#include <utility>
#include <vector>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Host/app/AtomicFile.h"
#include "Host/app/Sandbox.h"
#include "Host/app/UserDefaults.h"
#include "tests/support/ChildRun.h"
#include "tests/support/ChildStart.h"
#include "tests/support/TempRoot.h"
#define VELTO_DEFINE_THREAD_START_REFUSER
#include "tests/support/RefusedThreadStarts.h"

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

// What a child writes to `fd` until it closes its end; `fd` is closed then.
std::string ReadToEnd(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(got));
    close(fd);
    return text;
}

// The record of a holder on another machine, whose claim this Player cannot judge ended.
const char kFarHolder[] = "4242\nhost far-host\nboot b0\npidns pid:[1]\nstart 7\nbeat 1\n";

// A sandbox folder of its own under /tmp, removed with this, and a start on it in a child of its own
// (`child` is 0 in the child, which ends with _exit).
struct OwnSandbox
{
    std::string home, library;
    pid_t child = -1;
    int status = 0;

    void Make()
    {
        char pattern[] = "/tmp/velto-sandbox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        library = home + "/Library/";
    }
    void Fork()
    {
        child = test_support::ForkAlone();
        ASSERT_GE(child, 0);
    }
    void Wait() { ASSERT_EQ(child, waitpid(child, &status, 0)); }
    void ExpectExitedClean(const std::string& said = "") const
    {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status)) << said;
    }
    ~OwnSandbox()
    {
        std::error_code ignored;
        if (!home.empty() && child != 0)
            std::filesystem::remove_all(home, ignored);
    }
};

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
    OwnSandbox sandbox;
    ASSERT_NO_FATAL_FAILURE(sandbox.Make());
    const std::string& home = sandbox.home;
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
    const std::string text = ReadToEnd(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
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
    OwnSandbox sandbox;
    ASSERT_NO_FATAL_FAILURE(sandbox.Make());
    const std::string& home = sandbox.home;
    const std::string said = home + "/said.txt";
    ASSERT_NO_FATAL_FAILURE(sandbox.Fork());
    if (sandbox.child == 0)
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
        std::ofstream(home + "/Library/Player.lock.2") << kFarHolder;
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
    ASSERT_NO_FATAL_FAILURE(sandbox.Wait());
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NO_FATAL_FAILURE(sandbox.ExpectExitedClean(text));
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
        OwnSandbox sandbox;
        ASSERT_NO_FATAL_FAILURE(sandbox.Make());
        const std::string& home = sandbox.home;
        const std::string& library = sandbox.library;
        ASSERT_NO_FATAL_FAILURE(sandbox.Fork());
        if (sandbox.child == 0)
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
        ASSERT_NO_FATAL_FAILURE(sandbox.Wait());
        ASSERT_NO_FATAL_FAILURE(sandbox.ExpectExitedClean());
    }
}

// The record a live Player of this machine writes for process pid: its id, host, boot, process-id
// namespace and start time.
std::string RecordOf(pid_t pid)
{
    const auto read = [](const std::string& path)
    {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    };
    const std::string stat = read("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string start;
    for (int field = 3; field <= 22 && fields >> start;)
        ++field;
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    char link[128] = {};
    (void)!readlink(("/proc/" + std::to_string(pid) + "/ns/pid").c_str(), link, sizeof(link) - 1);
    return std::to_string(pid) + "\nhost " + host + "\nboot " + read("/proc/sys/kernel/random/boot_id") +
           "\npidns " + link + "\nstart " + start + "\nbeat 3\n";
}

// Claims at and past the last number a claim can have, 999999999999999, and names that are no claim.
// A start past the last number numbers the claims again from the lowest free one, made exclusively
// as every claim is, and sets aside the claims above it; one that any claim there names a live
// holder of is refused, naming it. A name past the last number, or with anything after its number,
// is no claim: passed over, and named. Each start is a child of its own on a sandbox of its own.
TEST(SandboxLockTest, ClaimsAtAndPastTheLastNumberLeaveTheStartsAClaim)
{
    const std::string last = "Player.lock.999999999999999";
    const std::string live = RecordOf(getpid());
    struct Case
    {
        const char* what;
        // Files put in Library first, name and text.
        std::vector<std::pair<std::string, std::string>> files;
        // The claim the start makes ("" where it is refused), the names gone after it and kept.
        std::string made;
        std::vector<std::string> gone, kept;
        // Said in the warning or, refused, in the error.
        std::vector<std::string> said;
    };
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 1; i <= 200; ++i)
        many.emplace_back("Player.lock." + std::to_string(i), "ended\n");
    for (int i = 1; i <= 50; ++i)
        many.emplace_back("Player.lock.0" + std::to_string(i), "junk\n");
    many.emplace_back(last, "junk\n");
    const Case cases[] = {
        {"junk at the last number",
         {{last, "junk\n"}},
         "Player.lock.1",
         {last},
         {},
         {"numbers the claims again"}},
        {"an ended claim at the last number",
         {{last, "ended\n"}, {"Player.lock.999999999999998", "ended\n"}, {"Player.lock.3", "ended\n"}},
         "Player.lock.1",
         {last, "Player.lock.999999999999998", "Player.lock.3"},
         {},
         {"sets aside the 3 claims above it"}},
        {"a dead holder's claim at the last number, the numbers below taken",
         {{last, "4242\nhost far-host\nboot b0\npidns pid:[1]\nstart 7\n"},
          {"Player.lock.1", "ended\n"},
          {"Player.lock.2", "ended\n"}},
         "Player.lock.3",
         {last},
         {"Player.lock.1", "Player.lock.2"},
         {"numbers the claims again from"}},
        {"the number one past the last",
         {{"Player.lock.1000000000000000", "junk\n"}},
         "Player.lock.1",
         {},
         {"Player.lock.1000000000000000"},
         {"Player.lock.1000000000000000", "passed over"}},
        {"junk after a number",
         {{"Player.lock.7x", "junk\n"}, {"Player.lock.7", "ended\n"}, {"Player.lock.", "junk\n"}},
         "Player.lock.8",
         {},
         {"Player.lock.7x", "Player.lock."},
         {"Player.lock.7x", "passed over"}},
        {"many claims and names at once",
         many,
         "Player.lock.201",
         {last},
         {"Player.lock.01", "Player.lock.200"},
         {"and 47 more", "numbers the claims again"}},
        {"a live holder at the last number", {{last, live}}, "", {}, {last}, {"is in use by process "}},
        {"a live holder below the last number",
         {{"Player.lock.5", live}, {last, "junk\n"}},
         "",
         {},
         {last, "Player.lock.5"},
         {"is in use by process "}},
    };
    for (const Case& shape : cases)
    {
        SCOPED_TRACE(shape.what);
        OwnSandbox sandbox;
        ASSERT_NO_FATAL_FAILURE(sandbox.Make());
        const std::string& home = sandbox.home;
        const std::string& library = sandbox.library;
        const std::string said = home + ".said";
        ASSERT_NO_FATAL_FAILURE(sandbox.Fork());
        if (sandbox.child == 0)
        {
            std::string error, warning;
            if (!SetupSandbox(home, &error))
                _exit(10);
            for (const auto& file : shape.files)
                std::ofstream(library + file.first) << file.second;
            const bool locked = LockSandbox(&error, &warning);
            std::ofstream(said) << (locked ? warning : error);
            if (locked != !shape.made.empty())
                _exit(11);
            if (locked && !SandboxSavesAllowed())
                _exit(12);
            _exit(0);
        }
        ASSERT_NO_FATAL_FAILURE(sandbox.Wait());
        std::ifstream in(said);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NO_FATAL_FAILURE(sandbox.ExpectExitedClean(text));
        for (const std::string& words : shape.said)
            EXPECT_NE(std::string::npos, text.find(words)) << text;
        if (!shape.made.empty())
        {
            std::ifstream claim(library + shape.made);
            std::string first;
            std::getline(claim, first);
            EXPECT_EQ(std::to_string(sandbox.child), first) << shape.made;
        }
        for (const std::string& name : shape.gone)
            EXPECT_NE(0, access((library + name).c_str(), F_OK)) << name;
        for (const std::string& name : shape.kept)
            EXPECT_EQ(0, access((library + name).c_str(), F_OK)) << name;
        std::error_code ignored;
        std::filesystem::remove(said, ignored);
    }
}

// Eight starts at one instant, each through a FUSE mount of its own of one sandbox (bindfs; the lock
// on Library does not reach across them), past a junk claim at the last number: all number the claims
// again from below, and exactly one makes its claim; the others are refused, naming a process. Root,
// bindfs and /dev/fuse are needed; without them it says why it is not played.
TEST(SandboxLockTest, StartsAtOneInstantPastTheLastNumberThroughMountsOfTheirOwnLetOneHoldTheSandbox)
{
    if (geteuid() != 0 || access("/usr/bin/bindfs", X_OK) != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "mounts of one folder apart need bindfs, /dev/fuse and root here";
    const int kStarts = 8;
    for (int trial = 0; trial < 3; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        char pattern[] = "/tmp/velto-sandbox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string root = pattern;
        const std::string home = root + "/home";
        std::filesystem::create_directories(home + "/Library");
        std::ofstream(home + "/Library/Player.lock.999999999999999") << "junk\n";
        std::vector<std::string> mounts;
        for (int i = 0; i < kStarts; ++i)
        {
            mounts.push_back(root + "/mount" + std::to_string(i));
            std::filesystem::create_directories(mounts.back());
            const test_support::ChildRun bound =
                test_support::RunChild({"/usr/bin/bindfs", "--no-allow-other", home, mounts.back()});
            ASSERT_EQ(0, bound.status) << bound.output;
        }
        // Each start waits for the go, then says whether it holds the sandbox, and a holder keeps it
        // until the test has heard every start.
        int go[2], held[2], done[2];
        ASSERT_EQ(0, pipe(go));
        ASSERT_EQ(0, pipe(held));
        ASSERT_EQ(0, pipe(done));
        std::vector<pid_t> starts;
        for (int i = 0; i < kStarts; ++i)
        {
            const pid_t child = test_support::ForkAlone();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                close(go[1]);
                close(held[0]);
                close(done[1]);
                std::string error, warning;
                char byte = 0;
                if (!SetupSandbox(mounts[size_t(i)], &error) || read(go[0], &byte, 1) != 0)
                    _exit(10);
                const bool locked = LockSandbox(&error, &warning);
                if (!locked && error.find("is in use by process ") == std::string::npos)
                {
                    std::fprintf(stderr, "refused: %s\n", error.c_str());
                    _exit(11);
                }
                const char said = locked ? 'H' : 'r';
                (void)!write(held[1], &said, 1);
                close(held[1]);
                if (locked)
                    (void)!read(done[0], &byte, 1);
                _exit(locked ? 0 : 1);
            }
            starts.push_back(child);
        }
        close(go[0]);
        close(held[1]);
        close(done[0]);
        close(go[1]);
        std::string heard;
        char byte = 0;
        while (read(held[0], &byte, 1) == 1)
            heard += byte;
        close(held[0]);
        close(done[1]);
        int holders = 0, refused = 0;
        for (const pid_t child : starts)
        {
            int status = 0;
            ASSERT_EQ(child, waitpid(child, &status, 0));
            ASSERT_TRUE(WIFEXITED(status));
            holders += WEXITSTATUS(status) == 0 ? 1 : 0;
            refused += WEXITSTATUS(status) == 1 ? 1 : 0;
        }
        EXPECT_EQ(1, holders) << heard;
        EXPECT_EQ(kStarts - 1, refused) << heard;
        EXPECT_EQ(0, access((home + "/Library/Player.lock.1").c_str(), F_OK));
        EXPECT_NE(0, access((home + "/Library/Player.lock.999999999999999").c_str(), F_OK));
        for (const std::string& mount : mounts)
            umount2(mount.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
}

// A holder of the last number whose claim a later start set aside, numbering the claims again from
// below, has been replaced: it saves nothing more, and does not claim the sandbox again.
TEST(SandboxLockTest, AHolderOfTheLastNumberSetAsideUnderLowerClaimsSavesNothingMore)
{
    OwnSandbox sandbox;
    ASSERT_NO_FATAL_FAILURE(sandbox.Make());
    const std::string& home = sandbox.home;
    const std::string& library = sandbox.library;
    ASSERT_NO_FATAL_FAILURE(sandbox.Fork());
    if (sandbox.child == 0)
    {
        std::string error, warning;
        if (!SetupSandbox(home, &error))
            _exit(10);
        std::ofstream(library + "Player.lock.999999999999998") << "ended\n";
        if (!LockSandbox(&error, &warning) || !SandboxSavesAllowed() ||
            access((library + "Player.lock.999999999999999").c_str(), F_OK) != 0)
            _exit(11);
        // A junk name one past the last number is no claim above it.
        std::ofstream(library + "Player.lock.1000000000000000") << "junk\n";
        if (!SandboxSavesAllowed())
            _exit(12);
        unlink((library + "Player.lock.999999999999999").c_str());
        std::ofstream(library + "Player.lock.1") << kFarHolder;
        if (SandboxSavesAllowed())
            _exit(13);
        usleep(1500 * 1000);
        if (SandboxSavesAllowed() || access((library + "Player.lock.2").c_str(), F_OK) == 0 ||
            access((library + "Player.lock.999999999999999").c_str(), F_OK) == 0)
            _exit(14);
        _exit(0);
    }
    ASSERT_NO_FATAL_FAILURE(sandbox.Wait());
    ASSERT_NO_FATAL_FAILURE(sandbox.ExpectExitedClean());
}
} // namespace

// A start whose heartbeat thread the machine refuses (its thread limit) holds the sandbox and says what
// it lacks, where the refusal used to end the process.
TEST(SandboxLockTest, AHeartbeatTheMachineRefusesIsNamedAndTheSandboxHeld)
{
    OwnSandbox sandbox;
    ASSERT_NO_FATAL_FAILURE(sandbox.Make());
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    ASSERT_NO_FATAL_FAILURE(sandbox.Fork());
    if (sandbox.child == 0)
    {
        close(pipeFds[0]);
        std::string error, warning;
        if (dup2(pipeFds[1], 2) != 2 || !SetupSandbox(sandbox.home, &error))
            _exit(10);
        thread_refusal::RefusedThreadStarts refused(1);
        if (!LockSandbox(&error, &warning))
            _exit(11);
        std::fprintf(stderr, "%s\nleft %d\n", warning.c_str(), thread_refusal::StartsLeft().load());
        _exit(0);
    }
    close(pipeFds[1]);
    const std::string text = ReadToEnd(pipeFds[0]);
    ASSERT_NO_FATAL_FAILURE(sandbox.Wait());
    ASSERT_NO_FATAL_FAILURE(sandbox.ExpectExitedClean(text));
    EXPECT_NE(std::string::npos, text.find("the sandbox's heartbeat could not start (Resource temporarily "
                                           "unavailable): a second Player reaching this sandbox through "
                                           "another mount may take it"))
        << text;
    EXPECT_NE(std::string::npos, text.find("left 0")) << text;
}
