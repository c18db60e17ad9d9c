#include "Host/app/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
const char kMarker[] = ".atomic-";
const char kSuffix[] = ".tmp";
const size_t kUniqueLength = 6;

void Fail(std::string* error, const std::string& path, const char* what, int code)
{
    if (error != nullptr)
        *error = path + ": " + what + ": " + strerror(code);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An exclusive lock on the folder itself, or -1 when it cannot be opened (the caller goes on
// unlocked). Async-signal-safe with wait false.
int LockFolder(const char* folder, bool wait)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    while (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;
        // Unlocked then: a sweep may run beside the write, which only costs its temporary file.
        break;
    }
    return fd;
}

void Unlock(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}
} // namespace

bool AtomicFileWriter::Open(const std::string& path, std::string* error)
{
    Abandon();
    if (path.empty() || path.back() == '/')
    {
        if (error != nullptr)
            *error = "'" + path + "' is not a file name";
        return false;
    }
    m_FolderLock = LockFolder(FolderOf(path).c_str(), true);
    std::string temporary = path + kMarker + std::string(kUniqueLength, 'X') + kSuffix;
    const int fd = mkostemps(&temporary[0], int(sizeof(kSuffix) - 1), O_CLOEXEC);
    if (fd < 0)
    {
        Fail(error, path, "cannot create its temporary file", errno);
        Unlock(m_FolderLock);
        return false;
    }
    // mkostemps makes 0600; the replaced files have always been readable by all.
    fchmod(fd, 0644);
    m_File = fdopen(fd, "wb");
    if (m_File == nullptr)
    {
        Fail(error, path, "cannot create its temporary file", errno);
        close(fd);
        unlink(temporary.c_str());
        Unlock(m_FolderLock);
        return false;
    }
    m_Path = path;
    m_Temporary = temporary;
    return true;
}

bool AtomicFileWriter::Commit(std::string* error)
{
    if (m_File == nullptr)
    {
        if (error != nullptr)
            *error = "no file is being written";
        return false;
    }
    bool ok = fflush(m_File) == 0 && ferror(m_File) == 0;
    int code = ok ? 0 : (errno != 0 ? errno : EIO);
    if (ok && fsync(fileno(m_File)) != 0)
    {
        ok = false;
        code = errno;
    }
    if (fclose(m_File) != 0 && ok)
    {
        ok = false;
        code = errno;
    }
    m_File = nullptr;
    if (!ok)
    {
        Fail(error, m_Path, "cannot write", code);
        Abandon();
        return false;
    }
    if (rename(m_Temporary.c_str(), m_Path.c_str()) != 0)
    {
        Fail(error, m_Path, "cannot replace", errno);
        Abandon();
        return false;
    }
    // Makes the rename itself durable; the file is whole either way.
    if (m_FolderLock >= 0)
        fsync(m_FolderLock);
    m_Temporary.clear();
    m_Path.clear();
    Unlock(m_FolderLock);
    return true;
}

void AtomicFileWriter::Abandon()
{
    if (m_File != nullptr)
        fclose(m_File);
    m_File = nullptr;
    if (!m_Temporary.empty())
        unlink(m_Temporary.c_str());
    m_Temporary.clear();
    m_Path.clear();
    Unlock(m_FolderLock);
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error)
{
    AtomicFileWriter writer;
    if (!writer.Open(path, error))
        return false;
    if (size != 0 && fwrite(data, 1, size, writer.File()) != size)
    {
        Fail(error, path, "cannot write", errno != 0 ? errno : EIO);
        return false;
    }
    return writer.Commit(error);
}

bool IsAtomicWriteTemporaryName(const std::string& name)
{
    const size_t tail = sizeof(kMarker) - 1 + kUniqueLength + sizeof(kSuffix) - 1;
    if (name.size() <= tail || name.find('/') != std::string::npos)
        return false;
    const size_t marker = name.size() - tail;
    return name.compare(marker, sizeof(kMarker) - 1, kMarker) == 0 &&
           name.compare(name.size() - (sizeof(kSuffix) - 1), std::string::npos, kSuffix) == 0;
}

int SweepAtomicWriteLeftovers(const std::string& folder)
{
    int lock = LockFolder(folder.c_str(), true);
    int removed = 0;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            if (IsAtomicWriteTemporaryName(entry->d_name) && unlink((folder + "/" + entry->d_name).c_str()) == 0)
                ++removed;
        }
        closedir(dir);
    }
    Unlock(lock);
    return removed;
}

namespace
{
// The folder lock of the one report a signal handler writes.
int s_SignalFolderLock = -1;
}

int OpenAtomicTemporaryFromSignal(const char* path, char* temporary, size_t capacity)
{
    const size_t length = strlen(path);
    const size_t tail = sizeof(kMarker) - 1 + kUniqueLength + sizeof(kSuffix) - 1;
    if (length == 0 || capacity < length + tail + 1)
        return -1;
    // The folder: the path up to its last slash.
    size_t slash = length;
    while (slash > 0 && path[slash - 1] != '/')
        --slash;
    if (slash > 1 && slash - 1 < capacity)
    {
        memcpy(temporary, path, slash - 1);
        temporary[slash - 1] = '\0';
        s_SignalFolderLock = LockFolder(temporary, false);
    }
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned long seed = (unsigned long)getpid() * 2654435761u;
    for (int attempt = 0; attempt < 64; ++attempt, seed = seed * 1103515245u + 12345u)
    {
        memcpy(temporary, path, length);
        size_t at = length;
        memcpy(temporary + at, kMarker, sizeof(kMarker) - 1);
        at += sizeof(kMarker) - 1;
        unsigned long value = seed;
        for (size_t i = 0; i < kUniqueLength; ++i, value /= 36)
            temporary[at++] = digits[value % 36];
        memcpy(temporary + at, kSuffix, sizeof(kSuffix));
        const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    if (s_SignalFolderLock >= 0)
        close(s_SignalFolderLock);
    s_SignalFolderLock = -1;
    return -1;
}

bool CommitAtomicTemporaryFromSignal(int fd, const char* temporary, const char* path)
{
    bool ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary, path) == 0;
    if (!ok)
        unlink(temporary);
    if (s_SignalFolderLock >= 0)
        close(s_SignalFolderLock);
    s_SignalFolderLock = -1;
    return ok;
}
