#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "tests/support/ChildStart.h"
#include "tests/support/TempRoot.h"

// Tests force failed allocations with sizes no system can serve; under the address sanitizer
// those must come back as null, as they do from the C library. The sanitizer's guess at the size
// of a dynamic TLS block (the GL driver's, loaded at run time) can read a bogus range and crash its
// leak check at exit; the engine's own thread-local data is static TLS, scanned either way.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:intercept_tls_get_addr=0";
}

// The thread sanitizer's allocator must fail the same way; the GL driver's threads are not ours.
#if defined(VELTO_TSAN_SUPPRESSIONS)
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1:suppressions=" VELTO_TSAN_SUPPRESSIONS;
}
#endif

namespace
{
std::string ReadProcFile(pid_t pid, const char* name)
{
    std::string text;
    const int fd = open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t got = 0; fd >= 0 && (got = read(fd, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(got));
    if (fd >= 0)
        close(fd);
    return text;
}

// The processes started from `root`, each after its parent.
std::vector<pid_t> Descendants(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents; // (pid, parent)
    if (DIR* proc = opendir("/proc"))
    {
        while (dirent* entry = readdir(proc))
        {
            const pid_t pid = pid_t(atoi(entry->d_name));
            const std::string stat = pid > 0 ? ReadProcFile(pid, "stat") : std::string();
            const size_t end = stat.rfind(')');
            pid_t parent = 0;
            if (end != std::string::npos && sscanf(stat.c_str() + end + 1, " %*c %d", &parent) == 1)
                parents.emplace_back(pid, parent);
        }
        closedir(proc);
    }
    std::vector<pid_t> found = {root};
    for (size_t next = 0; next < found.size(); ++next)
        for (const auto& [pid, parent] : parents)
            if (parent == found[next])
                found.push_back(pid);
    found.erase(found.begin());
    return found;
}

std::string CommandLine(pid_t pid)
{
    std::string text = ReadProcFile(pid, "cmdline");
    for (char& c : text)
        c = c == '\0' ? ' ' : c;
    return text;
}

// Every thread's stack of `pid`, printed by the debugger where there is one.
void PrintStacks(pid_t pid)
{
    fprintf(stderr, "== process %d: %s\n", int(pid), CommandLine(pid).c_str());
    fflush(stderr);
    const std::string target = std::to_string(pid);
    const pid_t debugger =
        test_support::ChildCommand({"gdb", "-batch", "-nx", "-p", target, "-ex", "thread apply all bt"})
            .Dup(2, 1)
            .Start();
    int status = 0;
    if (debugger > 0)
        waitpid(debugger, &status, 0);
    else
        fprintf(stderr, "(no debugger to print its stacks)\n");
}

// The test's name as its command line filters it (ctest runs one test a process).
std::string TestNameOf(pid_t pid)
{
    const std::string line = CommandLine(pid);
    const std::string flag = "--gtest_filter=";
    const size_t at = line.find(flag);
    if (at == std::string::npos)
        return "The test binary";
    const size_t start = at + flag.size();
    return line.substr(start, line.find(' ', start) - start);
}

void SleepSeconds(double seconds)
{
    timespec left = {time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
    {
    }
}

// The state letter of /proc/PID/stat ('T' stopped, 'Z' ended); 0 for a process that is gone.
char StateOf(pid_t pid)
{
    const std::string stat = ReadProcFile(pid, "stat");
    const size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : 0;
}

// Stops a process and waits until it is stopped (or gone), so that it starts no other meanwhile.
void Stop(pid_t pid)
{
    kill(pid, SIGSTOP);
    for (char state = StateOf(pid);
         state != 0 && state != 'T' && state != 't' && state != 'Z' && state != 'X'; state = StateOf(pid))
        SleepSeconds(0.001);
}

// Every process the test started is stopped, then ended: the test first stopped, then each process
// below it, again until a pass finds no new one (none can start another once stopped, nor be left
// without its parent as the others end); then they are killed, and the test last. A test that leads
// its process group (run from a shell, or by a test that gave it a group) is ended with its whole
// group, which holds the processes it started whose parent has ended too. The watch goes with them.
void EndEveryProcess(pid_t test, pid_t watch)
{
    Stop(test);
    std::vector<pid_t> stopped;
    for (bool found = true; found;)
    {
        found = false;
        for (pid_t pid : Descendants(test))
            if (pid != watch && std::find(stopped.begin(), stopped.end(), pid) == stopped.end())
            {
                Stop(pid);
                stopped.push_back(pid);
                found = true;
            }
    }
    for (pid_t pid : stopped)
        kill(pid, SIGKILL);
    // The watch ends when the test does (its parent-death signal): the group, which holds the watch
    // too, goes at once.
    if (getpgid(test) == test)
        kill(-test, SIGKILL);
    kill(test, SIGKILL);
}

// A test still running after its deadline (a deadlock, a child that never ends) prints the stacks of
// its own threads and of every process it started. Past twice the deadline they are ended (all of them,
// those started since included: EndEveryProcess), where they would hold the whole run; under `make test`
// ctest's timeout, between the two, ends it first and runs it again. VELTO_TEST_DEADLINE gives the seconds
// (0: none). The watch is a process of its own, started before any thread, so that a test's fork without exec
// (a death test) copies no thread of it; it ends with the test.
void WatchTheDeadline()
{
    const char* given = getenv("VELTO_TEST_DEADLINE");
    const double seconds = given != nullptr ? atof(given) : 300;
    if (!(seconds > 0))
        return;
    const pid_t test = getpid();
    std::string why;
    const pid_t forked = test_support::ForkAlone(&why);
    if (forked < 0)
        fprintf(stderr, "No deadline watch: %s\n", why.c_str());
    if (forked != 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test)
        _exit(0);
    const pid_t watch = getpid();
    // The test's processes, without this watch and the debuggers it starts.
    auto started = [test, watch]
    {
        std::vector<pid_t> processes;
        for (pid_t pid : Descendants(test))
            if (pid != watch && CommandLine(pid).compare(0, 4, "gdb ") != 0)
                processes.push_back(pid);
        return processes;
    };
    SleepSeconds(seconds);
    fprintf(stderr, "\n%s is still running after its deadline of %g s; the stacks of its processes:\n",
            TestNameOf(test).c_str(), seconds);
    for (pid_t pid : started())
        PrintStacks(pid);
    PrintStacks(test);
    SleepSeconds(seconds);
    fprintf(stderr, "\nEnded after twice its deadline\n");
    fflush(stderr);
    EndEveryProcess(test, watch);
    _exit(0);
}
// The run's temporary folder, which this process made and removes.
std::string s_RunFolder;
pid_t s_RunFolderOwner = 0;

void RemoveTheRunFolder()
{
    if (s_RunFolder.empty() || getpid() != s_RunFolderOwner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(s_RunFolder, ignored);
    s_RunFolder.clear();
}

// What the tests make in the temporary folder goes into one of the run's own, named in TMPDIR for them
// and for every process they start, which this process removes as it ends (a test that calls exit()
// included), once the objects the tests left for the exit have gone: a sandbox's static owner, or the
// engine saving into it as it shuts down, may write there after the tests. A death test's child, this
// binary again with --gtest_internal_run_death_test, runs the test's set-up and ends without its
// clean-up: it finds TMPDIR already pointing there and makes no folder of its own.
void OwnTheTemporaryFolder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return;
    test_support::TempName pattern("velto-tests-XXXXXX");
    if (mkdtemp(pattern) == nullptr)
    {
        fprintf(stderr, "No temporary folder of the run's own in %s: %s\n", test_support::TempRoot().c_str(),
                strerror(errno));
        return;
    }
    // Tests that run a Player as another user hand it a folder of theirs inside this one.
    chmod(pattern, 0755);
    s_RunFolder = pattern.str();
    s_RunFolderOwner = getpid();
    setenv("TMPDIR", s_RunFolder.c_str(), 1);
    atexit(&RemoveTheRunFolder);
}
} // namespace

int main(int argc, char** argv)
{
    // A process a test started whose parent has ended comes to the test instead of the system's first
    // process: it stays below the test, where the deadline watch finds it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    WatchTheDeadline();
    OwnTheTemporaryFolder(argc, argv);
    // The software GL driver rasterises on the calling thread, in this process and its children: on a
    // machine whose thread limit a parallel run reaches, the driver hangs when one of its own threads
    // cannot start.
    setenv("LP_NUM_THREADS", "0", 0);
    // As the process entry does: the main thread is known and has its allocators before tests run.
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    // A death test's child is a new process running the test binary again, never a fork of this one
    // that runs on (a lock another thread holds at the fork would stay held in it).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
