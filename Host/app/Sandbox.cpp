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

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Host/app/AtomicFile.h"

namespace
{
// Never destroyed: the heartbeat's thread and the scripts' syncs may read it while the process exits.
std::string& s_Home = *new std::string;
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

// The state letter of a process in /proc ("R", "S", "T" for stopped, "Z" for ended but not yet
// waited for), or 0 when it has none here.
char ProcessState(pid_t pid)
{
    const std::string stat = ReadSmallFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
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

// A start takes the sandbox by making the claim one above the highest in Library ("Player.lock.N"),
// created exclusively: of the starts that judged the same holder gone, on any mount of any machine,
// only one makes it. The claim holds its maker's record as "Player.lock" does (which stays written for
// older Players); a clean end writes "ended" into it, and a claim with one above it has been
// replaced. The two highest stay, so that a start that listed the folder a moment ago still meets one.
// A claim is named by a number from 1 to kLastClaim, written without leading zeros, the only names a
// start makes; another name after the prefix is no claim, passed over by every Player (and named at a
// start). Past the last number a start numbers the claims again from below (NumberClaimsAgain).
const char kClaimPrefix[] = "Player.lock.";
const char kClaimEnded[] = "ended\n";
const unsigned long long kClaimLimit = 1000000000000000ULL;
const unsigned long long kLastClaim = kClaimLimit - 1;

std::string ClaimPath(unsigned long long number)
{
    return s_Home + "/Library/" + kClaimPrefix + std::to_string(number);
}

// The number of a claim's file name, or 0 for any other name.
unsigned long long ClaimNumber(const char* name)
{
    const size_t prefix = sizeof(kClaimPrefix) - 1;
    if (strncmp(name, kClaimPrefix, prefix) != 0 || name[prefix] < '1' || name[prefix] > '9')
        return 0;
    unsigned long long number = 0;
    for (const char* at = name + prefix; *at != '\0'; ++at)
    {
        if (*at < '0' || *at > '9' || number >= kClaimLimit / 10)
            return 0;
        number = number * 10 + (unsigned long long)(*at - '0');
    }
    return number;
}

// The claims in the sandbox, lowest first; `strays`, when given, takes the other names after the
// claims' prefix.
std::vector<unsigned long long> ListClaims(std::vector<std::string>* strays = nullptr)
{
    std::vector<unsigned long long> claims;
    DIR* folder = opendir((s_Home + "/Library").c_str());
    if (folder == nullptr)
        return claims;
    while (const dirent* entry = readdir(folder))
    {
        const unsigned long long number = ClaimNumber(entry->d_name);
        if (number > 0)
            claims.push_back(number);
        else if (strays != nullptr && strncmp(entry->d_name, kClaimPrefix, sizeof(kClaimPrefix) - 1) == 0)
            strays->push_back(entry->d_name);
    }
    closedir(folder);
    std::sort(claims.begin(), claims.end());
    if (strays != nullptr)
        std::sort(strays->begin(), strays->end());
    return claims;
}

// The highest claim in the sandbox, 0 when there is none.
unsigned long long TopClaim()
{
    const std::vector<unsigned long long> claims = ListClaims();
    return claims.empty() ? 0 : claims.back();
}

bool ClaimExists(unsigned long long number)
{
    struct stat info;
    return number >= 1 && number <= kLastClaim && lstat(ClaimPath(number).c_str(), &info) == 0;
}

// The text of a record, read afresh through a new descriptor each time: a file system that keeps a
// file's pages for its open descriptors (FUSE) shows an open one no writes of another mount. Empty
// when it is no regular file.
std::string ReadRecordAt(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::string();
    struct stat info;
    const std::string text =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ReadLockText(fd) : std::string();
    close(fd);
    return text;
}

// The record in a claim, waited for while the claim is empty (its maker writes it right after making
// it) or torn, for up to the watch: empty when it holds none by then.
std::string ReadClaim(unsigned long long number)
{
    const std::string path = ClaimPath(number);
    LockHolder holder;
    for (int waited = 0;; waited += 20)
    {
        struct stat info;
        const std::string text = ReadRecordAt(path);
        if (text == kClaimEnded || ParseHolder(text, holder) || lstat(path.c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            return text;
        if (waited >= kWatchMilliseconds)
            return std::string();
        usleep(20 * 1000);
    }
}

struct LockRecord
{
    int fd = -1;
    int claimFd = -1;
    std::atomic<unsigned long long> claim{0};
    pid_t pid = 0;
    std::string path, head;
    long beat = 0;
    bool failed = false;
};
// Never destroyed, as s_Home.
LockRecord& s_Record = *new LockRecord;
// Held while the record is written; a clean end stops the heartbeat under it.
std::mutex s_RecordLock;
bool s_RecordCleared = false;
// Set once this Player's claim has one above it: it saves nothing more.
std::atomic<bool> s_Replaced{false};

// What could not be written: "Player.lock", the claim, or both; reason is the first one's.
enum class Unwritten
{
    kLock = 1,
    kClaim = 2,
    kBoth = 3,
};

std::string LockUnwrittenMessage(int reason, Unwritten which)
{
    const std::string claim = ClaimPath(s_Record.claim);
    const std::string what = which == Unwritten::kClaim ? "the sandbox claim " + claim
                             : which == Unwritten::kBoth
                                 ? "the sandbox lock " + s_Record.path + " and its claim " + claim
                                 : "the sandbox lock " + (s_Record.fd >= 0 ? s_Record.path : claim);
    return what + " could not be written (" + strerror(reason) +
           "): a second Player reaching this sandbox through another mount may take it";
}

int WriteText(int fd, const std::string& text)
{
    const ssize_t wrote = pwrite(fd, text.data(), text.size(), 0);
    if (wrote != ssize_t(text.size()))
        return wrote < 0 ? errno : ENOSPC;
    return ftruncate(fd, off_t(text.size())) == 0 ? 0 : errno;
}

// 0, or the reason the record could not be written, with which of the files that was.
int WriteRecord(Unwritten* which = nullptr)
{
    const std::string text = s_Record.head + "beat " + std::to_string(s_Record.beat) + "\n";
    const int claimed = s_Record.claimFd >= 0 ? WriteText(s_Record.claimFd, text) : 0;
    const int locked = s_Record.fd >= 0 ? WriteText(s_Record.fd, text) : 0;
    if (which != nullptr)
        *which = claimed != 0 && locked != 0 ? Unwritten::kBoth
                 : claimed != 0              ? Unwritten::kClaim
                                             : Unwritten::kLock;
    return claimed != 0 ? claimed : locked;
}

std::string Naming(const LockHolder& holder, const std::string& host, const std::string& boot)
{
    return "process " + std::to_string(holder.pid) +
           (holder.host != host   ? " on " + holder.host
            : holder.boot != boot ? " on another machine named " + holder.host
                                  : std::string());
}

// Whether this Player's claim has been replaced: a claim above it, the one just above or a higher one
// (the starts after the one that took the sandbox take away the claims below theirs, this Player's and
// the one above it among them). Said once, naming the Player that took the sandbox.
bool ClaimReplaced()
{
    if (s_Record.claim == 0)
        return false;
    if (s_Replaced.load())
        return true;
    const unsigned long long highest = TopClaim();
    // A claim of the last number gone under lower ones: a start numbered the claims again from below.
    const bool setAside =
        s_Record.claim == kLastClaim && highest > 0 && highest < kLastClaim && !ClaimExists(kLastClaim);
    if (!setAside && !ClaimExists(s_Record.claim + 1) && highest <= s_Record.claim)
        return false;
    if (s_Replaced.exchange(true))
        return true;
    const unsigned long long top = setAside ? highest : std::max(TopClaim(), s_Record.claim + 1);
    const std::string text = ReadClaim(top);
    LockHolder winner;
    const std::string who = ParseHolder(text, winner)
                                ? Naming(winner, HostName(), ReadSmallFile("/proc/sys/kernel/random/boot_id"))
                                : std::string("another Player");
    std::fprintf(stderr,
                 "Player: the sandbox %s was taken by %s (through another mount of its folder) while this "
                 "Player held it: this Player saves nothing more\n",
                 s_Home.c_str(), who.c_str());
    return true;
}

// A claim of this Player's gone from the folder (a copy or a snapshot of the sandbox put back over it)
// is made again above the highest there, once: a Player that took the sandbox meanwhile is replaced
// then, or this one is where another made that claim first. One gone under a higher claim was taken
// away by a later start: this Player has been replaced.
void ClaimAgainIfGone()
{
    if (s_Record.claimFd < 0 || ClaimExists(s_Record.claim))
        return;
    const unsigned long long gone = s_Record.claim;
    const unsigned long long top = TopClaim();
    if (top > gone)
        return;
    const int fd = open(ClaimPath(top + 1).c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
    {
        // Another start made it: this Player has been replaced.
        if (errno == EEXIST)
            s_Record.claim = top;
        return;
    }
    close(s_Record.claimFd);
    s_Record.claimFd = fd;
    s_Record.claim = top + 1;
    std::fprintf(
        stderr,
        "Player: the sandbox claim %s is gone (a copy or a snapshot of the sandbox put back over it?): "
        "this Player claims the sandbox again as %s\n",
        ClaimPath(gone).c_str(), ClaimPath(top + 1).c_str());
}

void BeatForever()
{
    pthread_setname_np(pthread_self(), "VeltoLockBeat");
    for (;;)
    {
        usleep(kBeatMilliseconds * 1000);
        std::lock_guard<std::mutex> hold(s_RecordLock);
        // A replaced holder leaves the records to the Player that took them.
        if (s_RecordCleared || ClaimReplaced())
            return;
        ClaimAgainIfGone();
        if (ClaimReplaced())
            return;
        ++s_Record.beat;
        Unwritten which = Unwritten::kLock;
        const int reason = WriteRecord(&which);
        // Said once: a beat that stands still lets another machine take the sandbox.
        if (reason != 0 && !s_Record.failed)
            std::fprintf(stderr, "Player: %s\n", LockUnwrittenMessage(reason, which).c_str());
        s_Record.failed = s_Record.failed || reason != 0;
    }
}

// A clean end leaves no holder behind (a child forked from the Player leaves it as it is, and a
// replaced holder leaves the new one's).
void ClearRecord()
{
    if (getpid() != s_Record.pid)
        return;
    // The heartbeat stops here, whether or not the records are still this Player's.
    std::lock_guard<std::mutex> hold(s_RecordLock);
    s_RecordCleared = true;
    if ((s_Record.fd >= 0 || s_Record.claimFd >= 0) && !ClaimReplaced())
    {
        if (s_Record.fd >= 0)
        {
            const int ignored = ftruncate(s_Record.fd, 0);
            (void)ignored;
        }
        if (s_Record.claimFd >= 0)
            WriteText(s_Record.claimFd, kClaimEnded);
    }
}

enum class Holding
{
    kNone,
    kRunning,
    kStopped,
};

// A holder of this machine in this boot judged by its process, found by its id in its own
// process-id namespace and its start time; here is its id in this namespace. kUnknown for a holder
// elsewhere (another machine, a clone or container of this one with a boot of its own, a namespace
// that cannot be seen from here).
enum class Seen
{
    kUnknown,
    kNone,
    kRunning,
    kStopped,
};

Seen SeenHere(const LockHolder& holder, long& here, const std::string& host, const std::string& boot,
              const std::string& processes)
{
    here = 0;
    if (holder.host != host || holder.boot != boot)
        return Seen::kUnknown;
    if (holder.processes == processes)
        here = holder.pid == long(getpid()) ? 0 : holder.pid;
    else
        here = holder.processes.empty() ? -1 : FindInNamespace(holder.processes, holder.pid);
    if (here == 0)
        return Seen::kNone;
    if (here < 0)
    {
        here = 0;
        return Seen::kUnknown;
    }
    // An ended process its parent has not waited for yet holds nothing either.
    const bool running = kill(pid_t(here), 0) == 0 || errno == EPERM;
    const char state = ProcessState(pid_t(here));
    if (!running || state == 'Z' || state == 'X' || holder.start.empty() ||
        ProcessStart(pid_t(here)) != holder.start)
        return Seen::kNone;
    return state == 'T' || state == 't' ? Seen::kStopped : Seen::kRunning;
}

// Whether another Player holds the sandbox though its lock is free here (the sandbox reached through
// another mount: a shared folder, a second mount of the same folder). One on this machine in this
// boot is judged by its process; one elsewhere by its heartbeat. What cannot be read as a holder, a
// process that ended and a heartbeat that stands still hold nothing; still is set for the last.
Holding HeldElsewhere(const std::string& path, const std::string& text, LockHolder& holder, long& here,
                      const std::string& host, const std::string& boot, const std::string& processes,
                      bool& still)
{
    here = 0;
    still = false;
    if (!ParseHolder(text, holder) || holder.host.empty() || holder.boot.empty())
        return Holding::kNone;
    switch (SeenHere(holder, here, host, boot, processes))
    {
    case Seen::kNone:
        return Holding::kNone;
    case Seen::kRunning:
        return Holding::kRunning;
    case Seen::kStopped:
        return Holding::kStopped;
    case Seen::kUnknown:
        break;
    }
    if (holder.beat < 0)
        return Holding::kNone;
    for (int waited = 0; waited < kWatchMilliseconds; waited += 100)
    {
        usleep(100 * 1000);
        LockHolder now;
        if (!ParseHolder(ReadRecordAt(path), now) || now.pid != holder.pid || now.host != holder.host)
            return Holding::kNone;
        if (now.beat != holder.beat)
            return Holding::kRunning;
    }
    still = true;
    return Holding::kNone;
}

bool SameHolder(const LockHolder& a, const LockHolder& b)
{
    return a.pid == b.pid && a.host == b.host && a.boot == b.boot && a.processes == b.processes &&
           a.start == b.start;
}

// What a start judged of the holders written down.
struct Judged
{
    LockHolder holder;
    bool read = false;
    // The holder's heartbeat stood still: it may be stopped where this Player cannot see it.
    bool still = false;
};

// Refuses a start when the record in fd names a live holder elsewhere.
bool RefuseHeldElsewhere(const std::string& path, const std::string& text, Judged& judged, std::string* error)
{
    const std::string host = HostName();
    const std::string boot = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    LockHolder other;
    long here = 0;
    bool still = false;
    const Holding holding = HeldElsewhere(path, text, other, here, host, boot, NamespaceOfProcesses(), still);
    if (holding == Holding::kNone)
    {
        if (still)
            judged.holder = other;
        judged.read = judged.read || still || ParseHolder(text, judged.holder);
        judged.still = judged.still || still;
        return false;
    }
    if (error)
        *error = "the sandbox " + s_Home + " is in use by " + Naming(other, host, boot) +
                 (here > 0 && here != other.pid ? " (" + std::to_string(here) + " here)" : std::string()) +
                 (holding == Holding::kStopped ? " (stopped; through another mount of its folder)"
                                               : " (through another mount of its folder)");
    return true;
}

// Refuses a start when the highest claim names a live holder elsewhere (one already judged gone
// through "Player.lock" is not watched again). top is the claim's number, 0 when there is none. Only
// an empty claim is waited for where torn is false (the claims below the highest, none of which a
// start is making).
bool RefuseClaimed(unsigned long long top, Judged& judged, std::string* error, bool torn = true)
{
    if (top == 0)
        return false;
    std::string text = torn ? ReadClaim(top) : ReadRecordAt(ClaimPath(top));
    if (text.empty())
        text = ReadClaim(top);
    LockHolder holder;
    if (ParseHolder(text, holder) && judged.read && SameHolder(holder, judged.holder))
        return false;
    return RefuseHeldElsewhere(ClaimPath(top), text, judged, error);
}

// The refusal of a start that another start beat to the claim it made for: names the winner.
std::string LostMessage(unsigned long long number)
{
    // A higher claim made since; past the last number, the one numbered again.
    const unsigned long long top = TopClaim();
    const std::string text = ReadClaim(top > number && top < kLastClaim ? top : number);
    LockHolder winner;
    const std::string who = ParseHolder(text, winner)
                                ? Naming(winner, HostName(), ReadSmallFile("/proc/sys/kernel/random/boot_id"))
                                : std::string("another Player");
    return "the sandbox " + s_Home + " is in use by " + who +
           " (it took the sandbox as this Player started, through another mount of its folder)";
}

// The refusal of a start whose lock another process of this mount holds: a Player that runs, or one
// starting that has not written itself down yet, whose claim is waited for as long as its start may
// watch a holder. Names the holder.
std::string HeldHereMessage(const std::string& path)
{
    const std::string host = HostName();
    const std::string boot = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    const std::string processes = NamespaceOfProcesses();
    const unsigned long long first = TopClaim();
    std::string lockText;
    for (int waited = 0;; waited += 50)
    {
        const unsigned long long top = TopClaim();
        // A claim made since, or a record of a holder whose process runs here.
        std::string texts[2];
        texts[0] = top > 0 ? ReadClaim(top) : std::string();
        lockText = ReadRecordAt(path);
        texts[1] = lockText;
        for (int which = 0; which < 2; ++which)
        {
            LockHolder holder;
            long here = 0;
            if (!ParseHolder(texts[which], holder))
                continue;
            const Seen seen =
                which == 0 && top > first ? Seen::kRunning : SeenHere(holder, here, host, boot, processes);
            if (seen == Seen::kRunning || seen == Seen::kStopped)
                return "the sandbox " + s_Home + " is in use by " + Naming(holder, host, boot);
        }
        if (waited >= kWatchMilliseconds + 2000)
            break;
        usleep(50 * 1000);
    }
    // One that cannot be judged from here, or an older Player's process id.
    LockHolder holder;
    if (ParseHolder(lockText, holder) && !holder.host.empty())
        return "the sandbox " + s_Home + " is in use by " + Naming(holder, host, boot);
    lockText = lockText.substr(0, lockText.find('\n'));
    while (!lockText.empty() && lockText.back() == ' ')
        lockText.pop_back();
    return "the sandbox " + s_Home + " is in use by " +
           (lockText.empty() ? std::string("another process") : "process " + lockText);
}

// Makes claim `number`, exclusively, and writes this Player's record into it: 0, the reason it cannot be
// made (EEXIST when another start made it first), or the reason its record cannot be written, negated.
int MakeClaimAt(unsigned long long number, const std::string& head)
{
    const std::string path = ClaimPath(number);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return errno;
    s_Record.claimFd = fd;
    s_Record.claim = number;
    s_Record.head = head;
    const int reason = WriteText(fd, head + "beat 0\n");
    return reason == 0 ? 0 : -reason;
}

// A claim made that another start has since gone past: ended, and given up.
int GiveUpClaim()
{
    WriteText(s_Record.claimFd, kClaimEnded);
    close(s_Record.claimFd);
    s_Record.claimFd = -1;
    s_Record.claim = 0;
    return EEXIST;
}

// Makes the claim above top and writes this Player's record into it: 0, EEXIST when another start made
// it first (or one above it), or the reason it cannot be made.
int MakeClaim(unsigned long long top, const std::string& head)
{
    const int made = MakeClaimAt(top + 1, head);
    if (made > 0)
        return made;
    // A start that took this claim's empty file for a maker that had died.
    if (made == 0 && ClaimExists(top + 2))
        return GiveUpClaim();
    const int reason = -made;
    // The claims below the one this claim took over are nobody's.
    for (unsigned long long below = top; below-- > 1;)
    {
        if (unlink(ClaimPath(below).c_str()) != 0 && errno == ENOENT && below + 8 < top)
            break;
    }
    return reason == 0 ? 0 : -reason;
}

// The claim a start past the last number makes: the lowest number no claim holds.
unsigned long long LowestFreeClaim(const std::vector<unsigned long long>& claims)
{
    unsigned long long free = 1;
    for (const unsigned long long number : claims)
        free = number == free ? free + 1 : free;
    return free;
}

// Past the last number (every claim there judged to hold nobody), the start makes the lowest free
// number, exclusively: of the starts that listed the same claims only one makes it. It then sets aside
// (removes) the listed claims above it, so that it is the highest; a claim made above it since means
// another start went past it. As MakeClaim.
int NumberClaimsAgain(const std::vector<unsigned long long>& claims, unsigned long long number,
                      const std::string& head)
{
    const int made = MakeClaimAt(number, head);
    if (made > 0)
        return made;
    for (const unsigned long long claim : claims)
    {
        if (claim > number)
            unlink(ClaimPath(claim).c_str());
    }
    if (made == 0 && TopClaim() > number)
        return GiveUpClaim();
    return made == 0 ? 0 : -made;
}

// The names after the claims' prefix that are no claim, for a line: the first few and how many more.
std::string StrayNames(const std::vector<std::string>& strays)
{
    std::string names;
    for (size_t i = 0; i < strays.size() && i < 3; ++i)
        names += (i == 0 ? "" : ", ") + s_Home + "/Library/" + strays[i];
    if (strays.size() > 3)
        names += " and " + std::to_string(strays.size() - 3) + " more";
    return names;
}
} // namespace

bool SandboxSavesAllowed()
{
    return !ClaimReplaced();
}

namespace
{
bool MayReplaceInSandbox(const std::string& path, std::string* reason)
{
    if (path.compare(0, s_Home.size() + 1, s_Home + "/") != 0 || !ClaimReplaced())
        return true;
    if (reason)
        *reason = "the sandbox " + s_Home + " was taken by another Player";
    return false;
}
} // namespace

extern "C" int VeltoSandboxFileSync(int fd)
{
    if (ClaimReplaced())
    {
        errno = ENOLCK;
        return -1;
    }
    return fsync(fd);
}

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
        if (error && reason == EWOULDBLOCK)
            *error = HeldHereMessage(path);
        else if (error)
            *error = folder + ": " + strerror(reason);
        return false;
    }
    std::vector<std::string> warnings;
    // "Player.lock": written for older Players, and read for what they hold.
    int pidFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    std::string unwritten;
    bool keepsSaves = true;
    struct stat info;
    if (pidFd >= 0 && fstat(pidFd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1)
    {
        // One file with a copy of the folder made as hard links: what it holds may be the copy's
        // holder, and what this Player writes would show there. This folder gets one of its own.
        close(pidFd);
        unlink(path.c_str());
        pidFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    }
    if (pidFd >= 0 && (fstat(pidFd, &info) != 0 || !S_ISREG(info.st_mode)))
    {
        close(pidFd);
        pidFd = -1;
        unwritten = "the sandbox lock " + path + " is not a file, so its holder is not written down";
    }
    else if (pidFd < 0)
    {
        const int reason = errno;
        if (reason == EISDIR || reason == ELOOP || reason == ENXIO || reason == EWOULDBLOCK)
            unwritten = "the sandbox lock " + path + " is " +
                        (reason == EISDIR  ? "a folder"
                         : reason == ELOOP ? "a symbolic link"
                                           : "not a file") +
                        ", so its holder is not written down";
        else if (reason == EROFS)
            warnings.push_back("the sandbox " + s_Home + " cannot be written (" + path + ": " +
                               strerror(reason) + "); the game runs, but nothing it saves is kept");
        else
        {
            // A lock of its own the Player may not write (immutable, read-only) leaves the saves as
            // they are; a folder that lets no lock be made names its own saves as they fail.
            unwritten = "the sandbox lock " + path + " cannot be written (" + strerror(reason) +
                        "), so its holder is not written down";
            keepsSaves = access(path.c_str(), F_OK) == 0;
        }
    }
    // A lock that can still be read keeps a live holder's sandbox its own.
    Judged judged;
    bool refused = RefuseHeldElsewhere(path, ReadRecordAt(path), judged, error);
    std::vector<std::string> strays;
    const std::vector<unsigned long long> claims =
        refused ? std::vector<unsigned long long>() : ListClaims(&strays);
    const unsigned long long top = claims.empty() ? 0 : claims.back();
    refused = refused || RefuseClaimed(top, judged, error);
    // Past the last number the claims are numbered again from below: each must hold nobody.
    for (size_t i = claims.size(); !refused && top == kLastClaim && i-- > 1;)
        refused = RefuseClaimed(claims[i - 1], judged, error, false);
    if (refused)
    {
        if (pidFd >= 0)
            close(pidFd);
        close(fd);
        return false;
    }
    const std::string head = std::to_string(getpid()) + "\nhost " + HostName() + "\nboot " +
                             ReadSmallFile("/proc/sys/kernel/random/boot_id") + "\npidns " +
                             NamespaceOfProcesses() + "\nstart " + ProcessStart(getpid()) + "\n";
    s_Record.pid = getpid();
    s_Record.path = path;
    s_Record.fd = pidFd;
    const unsigned long long number = top < kLastClaim ? top + 1 : LowestFreeClaim(claims);
    const int claimed = top < kLastClaim ? MakeClaim(top, head) : NumberClaimsAgain(claims, number, head);
    if (claimed == EEXIST)
    {
        if (error)
            *error = LostMessage(number);
        if (pidFd >= 0)
            close(pidFd);
        s_Record.fd = -1;
        close(fd);
        return false;
    }
    s_LockFd = fd;
    if (!strays.empty())
        warnings.push_back("the sandbox " + s_Home + " holds files named as no claim is (" +
                           StrayNames(strays) + "): a claim is \"Player.lock.\" and a number from 1 to " +
                           std::to_string(kLastClaim) + ", so they are passed over");
    if (top == kLastClaim && claimed <= 0)
    {
        const size_t aside = size_t(claims.end() - std::upper_bound(claims.begin(), claims.end(), number));
        warnings.push_back(
            "the sandbox claim " + ClaimPath(kLastClaim) +
            " has the last number a claim can have: this Player numbers the claims again from " +
            ClaimPath(number) + " and sets aside the " +
            (aside > 1 ? std::to_string(aside) + " claims" : std::string("claim")) +
            " above it, which held nobody");
    }
    if (!unwritten.empty())
        warnings.push_back(unwritten + ": the game runs" + (keepsSaves ? " and keeps what it saves" : "") +
                           (claimed == 0
                                ? "; its claim " + ClaimPath(number) +
                                      " keeps a second Player out, but not an older Player reaching "
                                      "this sandbox through another mount"
                                : ", but a second Player reaching this sandbox through another mount "
                                  "is not kept out"));
    if (judged.still && judged.read)
        warnings.push_back(
            "the sandbox " + s_Home + " was held by " +
            Naming(judged.holder, HostName(), ReadSmallFile("/proc/sys/kernel/random/boot_id")) +
            ", whose heartbeat stands still: it may be stopped where this Player cannot see "
            "it; this Player takes the sandbox, and should that holder go on, it saves nothing "
            "more");
    if (claimed > 0 && claimed != EROFS && unwritten.empty())
        warnings.push_back("the sandbox claim " + ClaimPath(number) + " could not be made (" +
                           strerror(claimed) +
                           "): a second Player reaching this sandbox through another mount may take it");
    if (pidFd >= 0 || s_Record.claimFd >= 0)
    {
        // A claim made whose record could not be written (a full disk) is tried again with
        // "Player.lock", and named with the reason; the beats go on trying.
        Unwritten which = Unwritten::kLock;
        const int reason = WriteRecord(&which);
        s_Record.failed = reason != 0;
        if (reason != 0)
            warnings.push_back(LockUnwrittenMessage(reason, which));
        atexit(&ClearRecord);
        try
        {
            std::thread(&BeatForever).detach();
        }
        catch (const std::system_error& failure)
        {
            // The machine's thread limit: the record stands still, as a stopped holder's does.
            warnings.push_back(std::string("the sandbox's heartbeat could not start (") + failure.what() +
                               "): a second Player reaching this sandbox through another mount may take it");
        }
        if (s_Record.claimFd >= 0)
            SetAtomicCommitCheck(&MayReplaceInSandbox);
    }
    if (warning)
    {
        warning->clear();
        for (const std::string& line : warnings)
            *warning += (warning->empty() ? "" : "\n") + line;
    }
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
