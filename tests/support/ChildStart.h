#pragma once
// The one way the tests and the benchmarks start a child process. A process with threads may be
// forked while another thread holds a lock (the C library's, the sanitizers' allocator), which the
// child then waits on forever: so everything a child is started with (its arguments, environment
// and descriptors) is built first, and posix_spawn runs nothing between the fork and the exec that
// can allocate or lock. A child that runs this process's own code instead of a program is forked
// only while this process has no other thread (ForkAlone).
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace test_support
{
// A program to start: args[0] is its path, or a name looked up in PATH when it has no slash. The
// environment is this process's as it stands when the command is made, with what Set and Unset
// change. Sanitizer builds: the engine's process-wide tables live until the process ends, so the
// child's leak checks are off unless LeakChecks asks for them.
class ChildCommand
{
public:
    explicit ChildCommand(std::vector<std::string> args) : m_Args(std::move(args))
    {
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            m_Environment.push_back(*entry);
    }

    ChildCommand& Set(const std::string& name, const std::string& value)
    {
        Unset(name);
        m_Environment.push_back(name + "=" + value);
        return *this;
    }
    ChildCommand& Unset(const std::string& name)
    {
        for (size_t i = 0; i < m_Environment.size();)
            if (m_Environment[i].compare(0, name.size(), name) == 0 &&
                m_Environment[i].size() > name.size() && m_Environment[i][name.size()] == '=')
                m_Environment.erase(m_Environment.begin() + long(i));
            else
                ++i;
        return *this;
    }
    // The child's descriptor `to` is this process's `from`; actions run in the order given.
    ChildCommand& Dup(int from, int to)
    {
        m_Actions.push_back({Action::kDup, from, to, std::string()});
        return *this;
    }
    // Standard output and error both to fd.
    ChildCommand& Output(int fd) { return Dup(fd, 1).Dup(fd, 2); }
    // The child's descriptor `to` opened on path (flags and mode as for open).
    ChildCommand& Open(int to, const std::string& path, int flags, mode_t mode = 0644)
    {
        m_Actions.push_back({Action::kOpen, flags, to, path, mode});
        return *this;
    }
    ChildCommand& Close(int fd)
    {
        m_Actions.push_back({Action::kClose, fd, fd, std::string()});
        return *this;
    }
    // The child leads a process group of its own.
    ChildCommand& OwnProcessGroup()
    {
        m_OwnGroup = true;
        return *this;
    }
    ChildCommand& LeakChecks(bool on)
    {
        m_LeakChecks = on;
        return *this;
    }

    const std::vector<std::string>& Args() const { return m_Args; }

    // The started child's id, or -1 with errno set (the program missing or not runnable included).
    pid_t Start() const
    {
        const Prepared prepared(*this);
        if (prepared.program.empty())
        {
            errno = ENOENT;
            return -1;
        }
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        if (posix_spawn_file_actions_init(&actions) != 0)
            return -1;
        if (posix_spawnattr_init(&attributes) != 0)
        {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        int failed = 0;
        for (const Action& action : m_Actions)
        {
            if (failed != 0)
                break;
            if (action.kind == Action::kDup)
                failed = posix_spawn_file_actions_adddup2(&actions, action.fd, action.to);
            else if (action.kind == Action::kOpen)
                failed = posix_spawn_file_actions_addopen(&actions, action.to, action.path.c_str(), action.fd,
                                                          action.mode);
            else
                failed = posix_spawn_file_actions_addclose(&actions, action.fd);
        }
        if (failed == 0 && m_OwnGroup)
            failed = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (failed == 0 && m_OwnGroup)
            failed = posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = -1;
        if (failed == 0)
            failed = posix_spawn(&pid, prepared.program.c_str(), &actions, &attributes, prepared.argv.data(),
                                 prepared.envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
        {
            errno = failed;
            return -1;
        }
        return pid;
    }

    // The command made ready to exec in a child of ForkAlone: Exec makes only the exec call.
    class Prepared
    {
    public:
        explicit Prepared(const ChildCommand& command)
            : m_Args(command.m_Args), m_Environment(command.m_Environment)
        {
            if (!command.m_LeakChecks)
                AddLeakChecksOff();
            program = m_Args.empty() ? std::string() : Resolve(m_Args[0]);
            for (std::string& arg : m_Args)
                argv.push_back(&arg[0]);
            argv.push_back(nullptr);
            for (std::string& entry : m_Environment)
                envp.push_back(&entry[0]);
            envp.push_back(nullptr);
        }
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;

        [[noreturn]] void Exec() const
        {
            if (!program.empty())
                execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }

        std::string program;
        std::vector<char*> argv;
        std::vector<char*> envp;

    private:
        void AddLeakChecksOff()
        {
            const std::string name = "ASAN_OPTIONS=";
            for (std::string& entry : m_Environment)
                if (entry.compare(0, name.size(), name) == 0)
                {
                    entry += ":detect_leaks=0";
                    return;
                }
            m_Environment.push_back(name + "detect_leaks=0");
        }

        // The path to exec: name itself when it has a slash, else the first runnable file in PATH.
        static std::string Resolve(const std::string& name)
        {
            if (name.find('/') != std::string::npos)
                return name;
            const char* path = getenv("PATH");
            const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
            for (size_t start = 0; start <= folders.size();)
            {
                size_t end = folders.find(':', start);
                if (end == std::string::npos)
                    end = folders.size();
                const std::string folder = end > start ? folders.substr(start, end - start) : ".";
                const std::string candidate = folder + "/" + name;
                struct stat file;
                // A folder of that name is passed over, as the shell does.
                if (stat(candidate.c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
                    access(candidate.c_str(), X_OK) == 0)
                    return candidate;
                start = end + 1;
            }
            return std::string();
        }

        std::vector<std::string> m_Args;
        std::vector<std::string> m_Environment;
    };

private:
    struct Action
    {
        enum Kind
        {
            kDup,
            kOpen,
            kClose
        } kind;
        int fd; // the source of a dup, the flags of an open, the descriptor closed
        int to;
        std::string path;
        mode_t mode = 0;
    };

    std::vector<std::string> m_Args;
    std::vector<std::string> m_Environment;
    std::vector<Action> m_Actions;
    bool m_OwnGroup = false;
    bool m_LeakChecks = false;
};

// The names of the threads this process runs, its main thread's first; empty when it cannot tell.
inline std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        const std::string self = std::to_string(getpid());
        while (const dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            char name[32] = {};
            const int fd =
                open(("/proc/self/task/" + std::string(entry->d_name) + "/comm").c_str(), O_RDONLY);
            const ssize_t got = fd >= 0 ? read(fd, name, sizeof name - 1) : 0;
            if (fd >= 0)
                close(fd);
            // A thread that has just ended may still be listed a moment, with no name to read.
            if (got <= 0)
                continue;
            std::string text(name, size_t(got));
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            names.insert(entry->d_name == self ? names.begin() : names.end(), text);
        }
        closedir(tasks);
    }
    return names;
}

// fork() for a child that runs this process's own code: only while no other thread runs, since a
// lock another thread holds at the fork stays held in the child. -1 otherwise, with errno EDEADLK and
// why (when given) saying so.
inline pid_t ForkAlone(std::string* why = nullptr)
{
    // A thread just joined leaves the list a little after: looked at again for a while (0.1 s).
    std::vector<std::string> threads = ThreadNames();
    for (int look = 0; look < 100 && threads.size() > 1; ++look)
    {
        usleep(1000);
        threads = ThreadNames();
    }
    if (threads.size() != 1)
    {
        if (why != nullptr)
        {
            *why = "not forked: this process runs " + std::to_string(threads.size()) + " threads (";
            for (size_t i = 0; i < threads.size(); ++i)
                *why += (i > 0 ? ", " : "") + threads[i];
            *why += "), and the child could wait forever on a lock one of them held";
        }
        errno = EDEADLK;
        return -1;
    }
    return fork();
}
} // namespace test_support
