#include "Host/app/Sandbox.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string NamespaceOfProcesses()
{
    char link[128] = {};
    const ssize_t length = readlink("/proc/self/ns/pid", link, sizeof(link) - 1);
    return length > 0 ? std::string(link, size_t(length)) : std::string();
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
    std::string head;
    long beat = 0;
};
LockRecord s_Record;
// Held while the record is written; a clean end stops the heartbeat under it.
std::mutex s_RecordLock;
bool s_RecordCleared = false;

void WriteRecord()
{
    const std::string text = s_Record.head + "beat " + std::to_string(s_Record.beat) + "\n";
    if (pwrite(s_Record.fd, text.data(), text.size(), 0) == ssize_t(text.size()))
    {
        const int ignored = ftruncate(s_Record.fd, off_t(text.size()));
        (void)ignored;
    }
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
        WriteRecord();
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

// Whether another Player holds the sandbox though its lock is free here (the sandbox reached through
// another mount: a shared folder, a second mount of the same folder): one on this machine in this
// boot is judged by its process, one elsewhere by its heartbeat. What cannot be read as a holder, a
// holder of an earlier boot, and one whose heartbeat stands still hold nothing.
bool HeldElsewhere(int fd, const std::string& text, LockHolder& holder, const std::string& host,
                   const std::string& boot, const std::string& processes)
{
    if (!ParseHolder(text, holder) || holder.host.empty() || holder.boot.empty())
        return false;
    if (holder.host == host && holder.boot != boot)
        return false;
    if (holder.host == host && holder.boot == boot && holder.processes == processes)
    {
        if (holder.pid == long(getpid()))
            return false;
        const bool running = kill(pid_t(holder.pid), 0) == 0 || errno == EPERM;
        return running && !holder.start.empty() && ProcessStart(pid_t(holder.pid)) == holder.start;
    }
    if (holder.beat < 0)
        return false;
    for (int waited = 0; waited < kWatchMilliseconds; waited += 100)
    {
        usleep(100 * 1000);
        LockHolder now;
        if (!ParseHolder(ReadLockText(fd), now) || now.pid != holder.pid || now.host != holder.host)
            return false;
        if (now.beat != holder.beat)
            return true;
    }
    return false;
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
        s_LockFd = fd;
        if (warning && (reason == EISDIR || reason == ELOOP || reason == ENXIO || reason == EWOULDBLOCK))
            *warning =
                "the sandbox lock " + path + " is " +
                (reason == EISDIR  ? "a folder"
                 : reason == ELOOP ? "a symbolic link"
                                   : "not a file") +
                ", so its holder is not written down: the game runs and keeps what it saves, but a second "
                "Player reaching this sandbox through another mount is not kept out";
        else if (warning)
            *warning = "the sandbox " + s_Home + " cannot be written (" + path + ": " + strerror(reason) +
                       "); the game runs, but nothing it saves is kept";
        return true;
    }
    const std::string host = HostName();
    const std::string boot = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    const std::string processes = NamespaceOfProcesses();
    LockHolder other;
    if (HeldElsewhere(pidFd, ReadLockText(pidFd), other, host, boot, processes))
    {
        close(pidFd);
        close(fd);
        if (error)
            *error = "the sandbox " + s_Home + " is in use by process " + std::to_string(other.pid) +
                     (other.host == host ? std::string() : " on " + other.host) +
                     " (through another mount of its folder)";
        return false;
    }
    s_LockFd = fd;
    s_Record.fd = pidFd;
    s_Record.pid = getpid();
    s_Record.head = std::to_string(getpid()) + "\nhost " + host + "\nboot " + boot + "\npidns " + processes +
                    "\nstart " + ProcessStart(getpid()) + "\n";
    WriteRecord();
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
