#include "Host/app/Sandbox.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Host/app/AtomicFile.h"

namespace
{
std::string s_Home;
// The held lock's folder; open until the process ends.
int s_LockFd = -1;

// mkdir -p; false with the reason when a part exists as something else or cannot be made.
bool MakeFolders(const std::string& path, std::string* error)
{
    std::string partial;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        partial = path.substr(0, slash);
        start = slash + 1;
        if (partial.empty())
            continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
        {
            if (error)
                *error = partial + ": " + strerror(errno);
            return false;
        }
        struct stat info;
        if (stat(partial.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        {
            if (error)
                *error = partial + ": not a folder";
            return false;
        }
    }
    return true;
}

std::string Below(const char* folder)
{
    return s_Home.empty() ? std::string() : s_Home + "/" + folder;
}
} // namespace

std::string GetDefaultSandboxHome(const std::string& name)
{
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/velto/" + name;
    const char* home = getenv("HOME");
    return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.local/share/velto/" + name;
}

bool GetSandboxNameForIdentifier(const std::string& identifier, const std::string& gameIdentifier,
                                 std::string& name, std::string* error)
{
    if (identifier == gameIdentifier)
    {
        name = "Player";
        return true;
    }
    bool valid = !identifier.empty() && identifier.size() <= 255 && identifier.front() != '.' &&
                 identifier.front() != '-' && identifier.find("..") == std::string::npos;
    for (const char c : identifier)
        valid = valid && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.');
    if (!valid)
    {
        if (error)
            *error =
                "the bundle identifier \"" + identifier +
                "\" is no reverse-DNS name (letters, digits, '-' and '.'), so it names no sandbox; give one "
                "with --home";
        return false;
    }
    name = identifier;
    return true;
}

bool SetupSandbox(const std::string& home, std::string* error, const std::string& name)
{
    std::string folder = home.empty() ? GetDefaultSandboxHome(name) : home;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
    {
        if (error)
            *error = "the sandbox folder is empty";
        return false;
    }
    if (folder[0] != '/')
    {
        char* cwd = realpath(".", nullptr);
        if (cwd != nullptr)
        {
            folder = std::string(cwd) + "/" + folder;
            free(cwd);
        }
    }
    const char* parts[] = {"Documents", "Library/Caches", "Library/Preferences", "tmp"};
    for (const char* part : parts)
    {
        if (!MakeFolders(folder + "/" + part, error))
            return false;
    }
    s_Home = folder;
    // What writers killed in an earlier run left before their rename.
    for (const char* part : {"Documents", "Library", "Library/Caches", "Library/Caches/CrashReports",
                             "Library/Preferences", "tmp"})
        SweepAtomicWriteLeftovers(folder + "/" + part);
    return true;
}

namespace
{
// How often the holder's heartbeat goes up, and how long a start watches a holder it cannot judge
// otherwise (one on another machine, or in another process-id namespace) for a beat.
const int kBeatMilliseconds = 500;
const int kWatchMilliseconds = 4000;

std::string ReadSmallFile(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    char text[256];
    const ssize_t got = read(fd, text, sizeof(text) - 1);
    close(fd);
    std::string value = got > 0 ? std::string(text, size_t(got)) : std::string();
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

// The start time of a process (in clock ticks since boot), or empty when it has none here.
std::string ProcessStart(pid_t pid)
{
    const std::string stat = ReadSmallFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::string();
    // Fields after the name, from the state (field 3); the start time is field 22.
    size_t at = close + 2;
    for (int field = 3; field < 22 && at != std::string::npos; ++field)
    {
        at = stat.find(' ', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos)
        return std::string();
    return stat.substr(at, stat.find(' ', at) - at);
}

// Whether a process is stopped (by a signal, or by a tracer).
bool ProcessStopped(pid_t pid)
{
    const std::string stat = ReadSmallFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() &&
           (stat[close + 2] == 'T' || stat[close + 2] == 't');
}

std::string NamespaceOf(const std::string& pid)
{
    char link[128] = {};
    const ssize_t length = readlink(("/proc/" + pid + "/ns/pid").c_str(), link, sizeof(link) - 1);
    return length > 0 ? std::string(link, size_t(length)) : std::string();
}

std::string NamespaceOfProcesses()
{
    return NamespaceOf("self");
}

// The process that is pid in the process-id namespace processes, as this namespace numbers it: 0
// when that namespace has no such process, -1 when no process of that namespace can be seen here
// (it is not below this one, or its processes belong to someone else).
long FindInNamespace(const std::string& processes, long pid)
{
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return -1;
    long found = -1;
    while (const dirent* entry = readdir(proc))
    {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9' || NamespaceOf(entry->d_name) != processes)
            continue;
        found = found < 0 ? 0 : found;
        // "NSpid:" lists the process's id in each namespace from this one inwards; the last is its own.
        std::FILE* status = std::fopen(("/proc/" + std::string(entry->d_name) + "/status").c_str(), "re");
        if (status == nullptr)
            continue;
        char line[256];
        while (std::fgets(line, sizeof(line), status) != nullptr)
        {
            if (strncmp(line, "NSpid:", 6) != 0)
                continue;
            const char* last = strrchr(line, '\t');
            if (last != nullptr && std::strtol(last + 1, nullptr, 10) == pid)
                found = std::strtol(entry->d_name, nullptr, 10);
            break;
        }
        std::fclose(status);
        if (found > 0)
            break;
    }
    closedir(proc);
    return found;
}

std::string HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

// Who holds the sandbox, as "Player.lock" says: its process id on the first line (all an older
// Player wrote), then its host, the boot and process-id namespace it runs in, its start time and a
// heartbeat that goes up while it runs.
struct LockHolder
{
    long pid = 0;
    std::string host, boot, processes, start;
    long beat = -1;
};

std::string Field(const std::string& text, const std::string& key)
{
    const std::string mark = "\n" + key + " ";
    const size_t at = text.find(mark);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + mark.size();
    const size_t end = text.find('\n', from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool ParseHolder(const std::string& text, LockHolder& holder)
{
    char* end = nullptr;
    holder.pid = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || holder.pid <= 0 || (*end != '\n' && *end != '\0'))
        return false;
    holder.host = Field(text, "host");
    holder.boot = Field(text, "boot");
    holder.processes = Field(text, "pidns");
    holder.start = Field(text, "start");
    const std::string beat = Field(text, "beat");
    holder.beat = beat.empty() ? -1 : std::strtol(beat.c_str(), nullptr, 10);
    return true;
}

std::string ReadLockText(int fd)
{
    char text[1024];
    const ssize_t got = pread(fd, text, sizeof(text) - 1, 0);
    return got > 0 ? std::string(text, size_t(got)) : std::string();
}

struct LockRecord
{
    int fd = -1;
    pid_t pid = 0;
    std::string path, head;
    long beat = 0;
    bool failed = false;
};
LockRecord s_Record;
// Held while the record is written; a clean end stops the heartbeat under it.
std::mutex s_RecordLock;
bool s_RecordCleared = false;

std::string LockUnwrittenMessage(int reason)
{
    return "the sandbox lock " + s_Record.path + " could not be written (" + strerror(reason) +
           "): a second Player reaching this sandbox through another mount may take it";
}

// 0, or the reason the record could not be written.
int WriteRecord()
{
    const std::string text = s_Record.head + "beat " + std::to_string(s_Record.beat) + "\n";
    const ssize_t wrote = pwrite(s_Record.fd, text.data(), text.size(), 0);
    if (wrote != ssize_t(text.size()))
        return wrote < 0 ? errno : ENOSPC;
    return ftruncate(s_Record.fd, off_t(text.size())) == 0 ? 0 : errno;
}

void BeatForever()
{
    pthread_setname_np(pthread_self(), "VeltoLockBeat");
    for (;;)
    {
        usleep(kBeatMilliseconds * 1000);
        std::lock_guard<std::mutex> hold(s_RecordLock);
        if (s_RecordCleared)
            return;
        ++s_Record.beat;
        const int reason = WriteRecord();
        // Said once: a beat that stands still lets another machine take the sandbox.
        if (reason != 0 && !s_Record.failed)
            std::fprintf(stderr, "Player: %s\n", LockUnwrittenMessage(reason).c_str());
        s_Record.failed = s_Record.failed || reason != 0;
    }
}

// A clean end leaves no holder behind (a child forked from the Player leaves it as it is).
void ClearRecord()
{
    if (s_Record.fd >= 0 && getpid() == s_Record.pid)
    {
        std::lock_guard<std::mutex> hold(s_RecordLock);
        s_RecordCleared = true;
        const int ignored = ftruncate(s_Record.fd, 0);
        (void)ignored;
    }
}

enum class Holding
{
    kNone,
    kRunning,
    kStopped,
};

// Whether another Player holds the sandbox though its lock is free here (the sandbox reached through
// another mount: a shared folder, a second mount of the same folder). One on this machine in this
// boot is judged by its process, found by its id in its own process-id namespace and its start time;
// one elsewhere (another machine, a clone or container of this one with a boot of its own, a
// namespace that cannot be seen from here) by its heartbeat. What cannot be read as a holder, a
// process that ended and a heartbeat that stands still hold nothing.
Holding HeldElsewhere(int fd, const std::string& text, LockHolder& holder, long& here,
                      const std::string& host, const std::string& boot, const std::string& processes)
{
    here = 0;
    if (!ParseHolder(text, holder) || holder.host.empty() || holder.boot.empty())
        return Holding::kNone;
    if (holder.host == host && holder.boot == boot)
    {
        if (holder.processes == processes)
            here = holder.pid == long(getpid()) ? 0 : holder.pid;
        else
            here = holder.processes.empty() ? -1 : FindInNamespace(holder.processes, holder.pid);
        if (here == 0)
            return Holding::kNone;
        if (here > 0)
        {
            const bool running = kill(pid_t(here), 0) == 0 || errno == EPERM;
            if (!running || holder.start.empty() || ProcessStart(pid_t(here)) != holder.start)
                return Holding::kNone;
            return ProcessStopped(pid_t(here)) ? Holding::kStopped : Holding::kRunning;
        }
        here = 0;
    }
    if (holder.beat < 0)
        return Holding::kNone;
    for (int waited = 0; waited < kWatchMilliseconds; waited += 100)
    {
        usleep(100 * 1000);
        LockHolder now;
        if (!ParseHolder(ReadLockText(fd), now) || now.pid != holder.pid || now.host != holder.host)
            return Holding::kNone;
        if (now.beat != holder.beat)
            return Holding::kRunning;
    }
    return Holding::kNone;
}

// Refuses a start when the record in fd names a live holder elsewhere.
bool RefuseHeldElsewhere(int fd, std::string* error)
{
    const std::string host = HostName();
    const std::string boot = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    LockHolder other;
    long here = 0;
    const Holding holding =
        HeldElsewhere(fd, ReadLockText(fd), other, here, host, boot, NamespaceOfProcesses());
    if (holding == Holding::kNone)
        return false;
    if (error)
        *error = "the sandbox " + s_Home + " is in use by process " + std::to_string(other.pid) +
                 (other.host != host   ? " on " + other.host
                  : other.boot != boot ? " on another machine named " + other.host
                                       : std::string()) +
                 (here > 0 && here != other.pid ? " (" + std::to_string(here) + " here)" : std::string()) +
                 (holding == Holding::kStopped ? " (stopped; through another mount of its folder)"
                                               : " (through another mount of its folder)");
    return true;
}
} // namespace

bool LockSandbox(std::string* error, std::string* warning)
{
    if (s_LockFd >= 0)
        return true;
    if (s_Home.empty())
    {
        if (error)
            *error = "there is no sandbox to lock";
        return false;
    }
    // The lock is on the Library folder's own descriptor, which a read-only sandbox opens too; the
    // holder is written beside it when the sandbox can be written.
    const std::string folder = s_Home + "/Library";
    const std::string path = folder + "/Player.lock";
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        if (error)
            *error = folder + ": " + strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int reason = errno;
        close(fd);
        std::string holder;
        const int pidFd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (pidFd >= 0)
        {
            holder = ReadLockText(pidFd);
            close(pidFd);
        }
        holder = holder.substr(0, holder.find('\n'));
        while (!holder.empty() && holder.back() == ' ')
            holder.pop_back();
        if (error && reason == EWOULDBLOCK)
            *error = "the sandbox " + s_Home + " is in use by " +
                     (holder.empty() ? std::string("another process") : "process " + holder);
        else if (error)
            *error = folder + ": " + strerror(reason);
        return false;
    }
    const int pidFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat info;
    if (pidFd >= 0 && (fstat(pidFd, &info) != 0 || !S_ISREG(info.st_mode)))
    {
        close(pidFd);
        s_LockFd = fd;
        if (warning)
            *warning =
                "the sandbox lock " + path +
                " is not a file, so its holder is not written down: the game runs and keeps what it "
                "saves, but a second Player reaching this sandbox through another mount is not kept out";
        return true;
    }
    if (pidFd < 0)
    {
        const int reason = errno;
        if (warning && (reason == EISDIR || reason == ELOOP || reason == ENXIO || reason == EWOULDBLOCK))
            *warning =
                "the sandbox lock " + path + " is " +
                (reason == EISDIR  ? "a folder"
                 : reason == ELOOP ? "a symbolic link"
                                   : "not a file") +
                ", so its holder is not written down: the game runs and keeps what it saves, but a second "
                "Player reaching this sandbox through another mount is not kept out";
        else if (warning && reason == EROFS)
            *warning = "the sandbox " + s_Home + " cannot be written (" + path + ": " + strerror(reason) +
                       "); the game runs, but nothing it saves is kept";
        else if (warning)
            // A lock of its own the Player may not write (immutable, read-only) leaves the saves as
            // they are; a folder that lets no lock be made names its own saves as they fail.
            *warning = "the sandbox lock " + path + " cannot be written (" + strerror(reason) +
                       "), so its holder is not written down: the game runs" +
                       (access(path.c_str(), F_OK) == 0 ? " and keeps what it saves" : "") +
                       ", but a second Player reaching this sandbox through another mount is not kept out";
        // A lock that can still be read keeps a live holder's sandbox its own.
        const int readFd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        const bool refused = readFd >= 0 && RefuseHeldElsewhere(readFd, error);
        if (readFd >= 0)
            close(readFd);
        if (refused)
        {
            close(fd);
            return false;
        }
        s_LockFd = fd;
        return true;
    }
    if (RefuseHeldElsewhere(pidFd, error))
    {
        close(pidFd);
        close(fd);
        return false;
    }
    s_LockFd = fd;
    s_Record.fd = pidFd;
    s_Record.pid = getpid();
    s_Record.path = path;
    s_Record.head = std::to_string(getpid()) + "\nhost " + HostName() + "\nboot " +
                    ReadSmallFile("/proc/sys/kernel/random/boot_id") + "\npidns " + NamespaceOfProcesses() +
                    "\nstart " + ProcessStart(getpid()) + "\n";
    const int reason = WriteRecord();
    s_Record.failed = reason != 0;
    if (reason != 0 && warning)
        *warning = LockUnwrittenMessage(reason);
    atexit(&ClearRecord);
    std::thread(&BeatForever).detach();
    return true;
}

const std::string& GetSandboxHome()
{
    return s_Home;
}

std::string GetSandboxDocumentsFolder()
{
    return Below("Documents");
}

std::string GetSandboxCachesFolder()
{
    return Below("Library/Caches");
}

std::string GetSandboxPreferencesFolder()
{
    return Below("Library/Preferences");
}

std::string GetSandboxTemporaryFolder()
{
    return Below("tmp");
}
