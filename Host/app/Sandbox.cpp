#include "Host/app/Sandbox.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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
    // holder's process id is written beside it when the sandbox can be written.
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
        const int pidFd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (pidFd >= 0)
        {
            char text[32] = {};
            const ssize_t got = pread(pidFd, text, sizeof(text) - 1, 0);
            close(pidFd);
            holder = got > 0 ? std::string(text, size_t(got)) : std::string();
        }
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' '))
            holder.pop_back();
        if (error && reason == EWOULDBLOCK)
            *error = "the sandbox " + s_Home + " is in use by " +
                     (holder.empty() ? std::string("another process") : "process " + holder);
        else if (error)
            *error = folder + ": " + strerror(reason);
        return false;
    }
    s_LockFd = fd;
    const int pidFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (pidFd < 0)
    {
        // Held all the same: a second Player then names no process.
        if (warning)
            *warning = "the sandbox " + s_Home + " cannot be written (" + path + ": " + strerror(errno) +
                       "); the game runs, but nothing it saves is kept";
        return true;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(pidFd, 0) == 0)
    {
        const ssize_t ignored = pwrite(pidFd, pid.data(), pid.size(), 0);
        (void)ignored;
    }
    close(pidFd);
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
