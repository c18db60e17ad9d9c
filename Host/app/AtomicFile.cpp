/*
 * Writes bytes to a locked temporary file beside the target, syncs it and renames it over the
 * target; it also sweeps up leftover temporary files, reads saved files under a size limit and
 * moves damaged ones aside. A writer goes through Open, writes on File() and Commit, and a failure
 * on the way ends in Abandon. The writer, the signal-handler pair, the name test and the sweep
 * rely on one name pattern, built from the constants below, so a change to it must suit them all.
 */
#include "Host/app/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h> // renameat2
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
const char kMarker[] = ".atomic-";
const char kSuffix[] = ".tmp";
// mkostemps replaces exactly six X characters, and the name test and the sweep count on the same
// length.
const size_t kUniqueLength = 6;
std::atomic<AtomicCommitCheck> s_CommitCheck{nullptr};

void Fail(std::string* error, const std::string& path, const char* what, int code)
{
    if (error != nullptr)
        *error = path + ": " + what + ": " + strerror(code);
}

// Gives "a" for "a/b", "/" for "/b" and "." for "b", so that Commit has a folder to sync in each
// case.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename in folder durable: 0, or the error of the folder's open or sync (the file is whole
// either way, but may not survive a power loss).
int SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int code = 0;
    while (fsync(fd) != 0)
    {
        if (errno == EINTR)
            continue;
        // A file system that cannot sync a folder has nothing more to make durable.
        if (errno != EINVAL && errno != EROFS)
            code = errno;
        break;
    }
    close(fd);
    return code;
}

// A flock lock belongs to the open file, so closing the descriptor gives it up. With wait false, a
// lock held elsewhere gives false at once; an interrupted call is tried again.
bool LockFile(int fd, bool wait)
{
    while (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}
} // namespace

bool AtomicFileWriter::Open(const std::string& path, std::string* error)
{
    // A writer can be used again: an unfinished file from an earlier Open is dropped first.
    Abandon();
    if (path.empty() || path.back() == '/')
    {
        if (error != nullptr)
            *error = "'" + path + "' is not a file name";
        return false;
    }
    // The writer holds a lock on its temporary file until the rename; a sweep that takes the
    // lock first removes the file, and the writer then starts over under a new name.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        std::string temporary = path + kMarker + std::string(kUniqueLength, 'X') + kSuffix;
        // The suffix length, 4, tells mkostemps that the six X characters end before ".tmp".
        const int fd = mkostemps(&temporary[0], int(sizeof(kSuffix) - 1), O_CLOEXEC);
        if (fd < 0)
        {
            Fail(error, path, "cannot create its temporary file", errno);
            return false;
        }
        struct stat opened, named;
        // A sweep may have unlinked the name between its creation and the lock. Equal inode and
        // device numbers show that the name still leads to the locked file; otherwise the later
        // rename would fail or move another file.
        if (!LockFile(fd, true) || fstat(fd, &opened) != 0 || stat(temporary.c_str(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
        {
            close(fd);
            continue;
        }
        // mkostemps makes 0600; the replaced files have always been readable by all.
        fchmod(fd, 0644);
        // On success the stream owns the descriptor, so its fclose also ends the lock. On failure
        // the descriptor is still ours and is closed by hand, after Fail has used errno.
        m_File = fdopen(fd, "wb");
        if (m_File == nullptr)
        {
            Fail(error, path, "cannot create its temporary file", errno);
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        m_Path = path;
        m_Temporary = temporary;
        return true;
    }
    // Reached when all 16 attempts lost their file or their lock.
    Fail(error, path, "cannot create its temporary file", EAGAIN);
    return false;
}

bool AtomicFileWriter::Commit(std::string* error)
{
    if (m_File == nullptr)
    {
        if (error != nullptr)
            *error = "no file is being written";
        return false;
    }
    // fflush hands the buffered bytes to the kernel, and ferror reports a write that failed
    // earlier, even if its caller did not look. EIO stands in when errno is 0, so that the message
    // does not read as success.
    bool ok = fflush(m_File) == 0 && ferror(m_File) == 0;
    int code = ok ? 0 : (errno != 0 ? errno : EIO);
    // The sync comes before the rename: otherwise a power loss could leave the new name on a file
    // whose bytes never reached the disk.
    if (ok && fsync(fileno(m_File)) != 0)
    {
        ok = false;
        code = errno;
    }
    if (!ok)
    {
        Fail(error, m_Path, "cannot write", code);
        Abandon();
        return false;
    }
    // Loaded once, so that another thread setting the check to null between the test and the call
    // does no harm.
    const AtomicCommitCheck check = s_CommitCheck.load();
    std::string refusal;
    if (check != nullptr && !check(m_Path, &refusal))
    {
        if (error != nullptr)
            *error = m_Path + ": not replaced: " + refusal;
        Abandon();
        return false;
    }
    // Renamed while still locked, so that no sweep takes the file on its way.
    if (rename(m_Temporary.c_str(), m_Path.c_str()) != 0)
    {
        Fail(error, m_Path, "cannot replace", errno);
        Abandon();
        return false;
    }
    // Closing ends the lock, which is no longer needed under the final name. With m_Temporary
    // cleared, a later Abandon has nothing to unlink.
    fclose(m_File);
    m_File = nullptr;
    m_Temporary.clear();
    const std::string folder = FolderOf(m_Path);
    const int synced = SyncFolder(folder);
    if (synced != 0)
    {
        // The new bytes are in place, but the disk may not have their name.
        Fail(error, m_Path, ("is replaced, but its folder '" + folder + "' cannot be synced").c_str(),
             synced);
        m_Path.clear();
        return false;
    }
    m_Path.clear();
    return true;
}

void AtomicFileWriter::Abandon()
{
    // Unlinked before the close, while the lock is still held. All members are reset, so a second
    // call, such as the destructor's, does nothing.
    if (!m_Temporary.empty())
        unlink(m_Temporary.c_str());
    if (m_File != nullptr)
        fclose(m_File);
    m_File = nullptr;
    m_Temporary.clear();
    m_Path.clear();
}

void SetAtomicCommitCheck(AtomicCommitCheck check)
{
    s_CommitCheck.store(check);
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error)
{
    // An early return below leaves the cleanup to the destructor, which abandons the temporary
    // file.
    AtomicFileWriter writer;
    if (!writer.Open(path, error))
        return false;
    // With size 0 data is not touched, and an empty file is committed.
    if (size != 0 && fwrite(data, 1, size, writer.File()) != size)
    {
        Fail(error, path, "cannot write", errno != 0 ? errno : EIO);
        return false;
    }
    return writer.Commit(error);
}

bool IsAtomicWriteTemporaryName(const std::string& name)
{
    // 8 + 6 + 4 = 18 characters. A name of just 18 is refused, as no file name stands before the
    // marker; "a.atomic-Ab12Cd.tmp" has 19, so its marker is looked for at index 1. The six unique
    // characters are not examined.
    const size_t tail = sizeof(kMarker) - 1 + kUniqueLength + sizeof(kSuffix) - 1;
    if (name.size() <= tail || name.find('/') != std::string::npos)
        return false;
    const size_t marker = name.size() - tail;
    return name.compare(marker, sizeof(kMarker) - 1, kMarker) == 0 &&
           name.compare(name.size() - (sizeof(kSuffix) - 1), std::string::npos, kSuffix) == 0;
}

int SweepAtomicWriteLeftovers(const std::string& folder, const std::string& fileName)
{
    int removed = 0;
    // For "save" the prefix has 12 characters, so a match must have 12 + 6 + 4 = 22. The length
    // test keeps out "save.atomic-x.atomic-Ab12Cd.tmp", which starts alike but belongs to the file
    // "save.atomic-x".
    const std::string prefix = fileName.empty() ? std::string() : fileName + kMarker;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        const bool ofTheFile =
            prefix.empty() || (name.compare(0, prefix.size(), prefix) == 0 &&
                               name.size() == prefix.size() + kUniqueLength + sizeof(kSuffix) - 1);
        if (!ofTheFile || !IsAtomicWriteTemporaryName(name))
            continue;
        // A running writer holds the file's lock.
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // The unlink happens under the lock, so a writer still waiting for that lock in Open finds
        // its name gone and starts over.
        if (LockFile(fd, false) && unlink(path.c_str()) == 0)
            ++removed;
        close(fd);
    }
    closedir(dir);
    return removed;
}

int OpenAtomicTemporaryFromSignal(const char* path, char* temporary, size_t capacity)
{
    const size_t length = strlen(path);
    const size_t tail = sizeof(kMarker) - 1 + kUniqueLength + sizeof(kSuffix) - 1;
    // The last 1 is for the terminator: a path of 10 characters needs 29 bytes.
    if (length == 0 || capacity < length + tail + 1)
        return -1;
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static unsigned long s_Sequence = 0;
    // The process id varies the names between processes, the sequence number between calls in one
    // process.
    unsigned long seed = (unsigned long)getpid() * 2654435761u + ++s_Sequence * 40503u;
    for (int attempt = 0; attempt < 64; ++attempt, seed = seed * 1103515245u + 12345u)
    {
        memcpy(temporary, path, length);
        size_t at = length;
        memcpy(temporary + at, kMarker, sizeof(kMarker) - 1);
        at += sizeof(kMarker) - 1;
        // Six base-36 digits, lowest first: a value of 37 gives "110000".
        unsigned long value = seed;
        for (size_t i = 0; i < kUniqueLength; ++i, value /= 36)
            temporary[at++] = digits[value % 36];
        memcpy(temporary + at, kSuffix, sizeof(kSuffix));
        // O_EXCL makes an existing name fail with EEXIST instead of opening another writer's file.
        // Only that error is worth a new name; any other ends the loop.
        const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            // Taken without waiting, so that a signal handler does not hang here.
            LockFile(fd, false);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    return -1;
}

bool CommitAtomicTemporaryFromSignal(int fd, const char* temporary, const char* path)
{
    // The rename is tried only after a successful sync, so a failed one leaves path as it was.
    bool ok = fsync(fd) == 0 && rename(temporary, path) == 0;
    if (!ok)
        unlink(temporary);
    close(fd);
    return ok;
}

SavedFileRead ReadSavedFile(const std::string& path, std::string* bytes, size_t maxBytes, std::string* reason)
{
    bytes->clear();
    // Reads errno, so it has to run before a close or any other call that may change it.
    auto failed = [&](const char* what)
    {
        *reason = std::string(what) + " '" + path + "': " + strerror(errno);
        return kSavedFileCannotRead;
    };
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        // ENOTDIR means that a parent in the path is no folder, so nothing can exist at the path.
        if (errno == ENOENT || errno == ENOTDIR)
            return kSavedFileMissing;
        return failed("Cannot look at");
    }
    if (!S_ISREG(info.st_mode))
    {
        *reason = "'" + path + "' is not a regular file";
        return kSavedFileNotAFile;
    }
    // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the name since the
    // stat. It does not change how a regular file is read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? kSavedFileMissing : failed("Cannot open");
    // What was opened, not what stat saw: the name may have been given to a FIFO in between.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        *reason = "'" + path + "' is not a regular file";
        return kSavedFileNotAFile;
    }
    char buffer[16384];
    for (;;)
    {
        const ssize_t count = read(fd, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            const SavedFileRead result = failed("Cannot read");
            close(fd);
            bytes->clear();
            return result;
        }
        if (count == 0)
            break;
        // The limit is tested after the append: exactly maxBytes is accepted, and bytes can pass
        // the limit by at most one buffer before the read stops.
        bytes->append(buffer, size_t(count));
        if (bytes->size() > maxBytes)
        {
            close(fd);
            *reason = "'" + path + "' is larger than " + std::to_string(maxBytes) + " bytes";
            return kSavedFileTooLarge;
        }
    }
    close(fd);
    return kSavedFileRead;
}

bool MoveDamagedFileAside(const std::string& path, std::string* aside)
{
    for (int number = 1; number < 10000; ++number)
    {
        const std::string name = path + ".unreadable" + (number == 1 ? "" : "." + std::to_string(number));
        // A taken name gives EEXIST, and the loop goes on to the next number: ".unreadable", then
        // ".unreadable.2".
        int moved = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS))
        {
            // A file system without the no-replace rename: a name that is free now.
            struct stat info;
            // lstat also counts a dangling symbolic link as a taken name.
            if (lstat(name.c_str(), &info) == 0)
                continue;
            moved = rename(path.c_str(), name.c_str());
        }
        if (moved == 0)
        {
            if (aside != nullptr)
                *aside = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    // Set by hand, since the lstat branch can use up the names without leaving EEXIST in errno.
    errno = EEXIST;
    return false;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error, size_t maxBytes)
{
    std::string reason;
    switch (ReadSavedFile(path, bytes, maxBytes, &reason))
    {
    case kSavedFileRead:
        return true;
    case kSavedFileMissing:
        // ReadSavedFile gives no reason for a missing file, so it is made here; the other failures
        // arrive with theirs.
        reason = "Cannot open '" + path + "': " + strerror(ENOENT);
        break;
    default:
        break;
    }
    bytes->clear();
    if (error != nullptr)
        *error = reason;
    return false;
}
