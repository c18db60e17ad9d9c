/*
 * Wraps stdio streams in a class that tracks the offset itself, so positioned reads and writes
 * seek only when the wanted offset differs from the tracked one. A tracked offset of -1 means
 * unknown; it matches no valid offset, so the next positioned call seeks again. The whole-file
 * helpers open a stream of their own and close it before they return. Both routes share the mode
 * table and the path resolution.
 */
#include "Runtime/core/files/File.h"

#include <sys/stat.h>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
// The order must follow FilePermission, whose values index this table directly.
const char* const kPermissionModes[] = {"rb", "wb", "r+b", "ab"};
const int kPermissionModeCount = 4;

const int kOpenAttempts = 5;
const double kOpenRetryPause = 0.2;

// The lines the file layer reports its errors at.
const int kOpenFailedLine = 294;
const int kCloseFailedLine = 313;
const int kReadCurrentNotOpenLine = 349;
const int kReadNotOpenLine = 391;
const int kWriteCurrentNotOpenLine = 423;
const int kWriteNotOpenLine = 465;

void LogFileError(const char* message, int line)
{
    LogMessage(message, 0, "", line, 1);
}

// Takes a plain int, so values outside the table, such as -1 or 4, give null instead of reading
// past it.
const char* GetPermissionMode(int permission)
{
    if (permission < 0 || permission >= kPermissionModeCount)
        return nullptr;
    return kPermissionModes[permission];
}

FILE* OpenAbsolute(const core::string& absolutePath, const char* mode)
{
    return fopen(absolutePath.c_str(), mode);
}

// Length of an open stream from its end position; -1 when it cannot be told.
int64_t GetStreamLength(FILE* file)
{
    // A folder opens for reading here, and its end position is a huge made-up number that
    // whole-file reads would try to allocate.
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode))
        return -1;
    // Leaves the stream at its end, so callers that go on to read must seek back to 0 first.
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    return static_cast<int64_t>(ftello(file));
}
} // namespace

File::File() : m_Position(0), m_File(nullptr) {}

File::~File()
{
    if (m_File != nullptr)
        fclose(m_File);
}

// The previous file is closed even when the new open fails. After a failure the handle is null,
// while the path already names the file that was asked for.
bool File::Open(const core::string& path, int permission, int behaviour)
{
    Close();
    m_Path = path;

    const char* mode = GetPermissionMode(permission);
    const int attempts = (behaviour & kFileOpenRetry) ? kOpenAttempts : 1;
    const core::string absolutePath = MakeAbsolutePath(path);
    // An unknown mode can never open, so it is not retried.
    for (int attempt = 0; mode != nullptr && attempt < attempts; ++attempt)
    {
        // Pausing before a retry rather than after a failure avoids a useless wait once the last
        // attempt has failed.
        if (attempt > 0)
            Thread::Sleep(kOpenRetryPause);
        m_File = OpenAbsolute(absolutePath, mode);
        if (m_File == nullptr)
            continue;
        m_Position = 0;
        // Appended bytes land at the end, so the tracked offset starts at the length: 10 for a
        // 10-byte file, or -1 if the length cannot be told.
        if (permission == kFileAppendPermission)
        {
            const int64_t length = GetStreamLength(m_File);
            m_Position = length < 0 ? -1 : length;
        }
        return true;
    }

    if (!(behaviour & kFileOpenSilent))
    {
        core::string message("Failed to open file at path: ");
        message += path;
        LogFileError(message.c_str(), kOpenFailedLine);
    }
    return false;
}

// Closing a closed file does nothing but clear the path.
bool File::Close()
{
    if (m_File != nullptr)
    {
        if (fclose(m_File) != 0)
        {
            core::string message("Closing file ");
            message += m_Path;
            LogFileError(message.c_str(), kCloseFailedLine);
        }
        // Dropped even when fclose reports an error, because the stream is gone either way and
        // must not be closed twice.
        m_File = nullptr;
    }
    // Cleared last, since the error message above still needs it.
    m_Path.clear();
    return true;
}

// After 100 bytes read from offset 0, a read at 100 continues without a seek, while a read at 40
// seeks first.
size_t File::Read(int64_t position, void* buffer, size_t count)
{
    if (m_File == nullptr)
    {
        LogFileError("Reading failed because the file was not opened", kReadNotOpenLine);
        return 0;
    }
    if (position != m_Position)
    {
        if (position < 0 || fseeko(m_File, static_cast<off_t>(position), SEEK_SET) != 0)
        {
            m_Position = -1;
            return 0;
        }
        m_Position = position;
    }
    const size_t read = fread(buffer, 1, count, m_File);
    // A short count without a stream error is just the end of the file: asking for 100 bytes with
    // 30 left returns 30 and advances by 30.
    if (read == count || !ferror(m_File))
    {
        m_Position += static_cast<int64_t>(read);
        return read;
    }
    // The error flag is sticky; left set, it would make a later short read at the end of the file
    // look like a failure.
    clearerr(m_File);
    m_Position = -1;
    return 0;
}

size_t File::ReadFromCurrent(void* buffer, size_t count)
{
    if (m_File == nullptr)
    {
        LogFileError("Reading failed because the file was not opened", kReadCurrentNotOpenLine);
        return 0;
    }
    const size_t read = fread(buffer, 1, count, m_File);
    // The end of the file counts as success here too, with the offset advanced by the bytes
    // actually read.
    if (read == count || !ferror(m_File))
    {
        m_Position += static_cast<int64_t>(read);
        return read;
    }
    clearerr(m_File);
    return 0;
}

bool File::WriteAt(int64_t position, const void* data, size_t count)
{
    if (m_File == nullptr)
    {
        LogFileError("Writing failed because the file was not opened", kWriteNotOpenLine);
        return false;
    }
    if (position != m_Position)
    {
        if (position < 0 || fseeko(m_File, static_cast<off_t>(position), SEEK_SET) != 0)
        {
            m_Position = -1;
            return false;
        }
        m_Position = position;
    }
    // A zero count skips fwrite, but the seek above has still been done.
    if (count != 0 && fwrite(data, 1, count, m_File) != count)
    {
        m_Position = -1;
        return false;
    }
    m_Position += static_cast<int64_t>(count);
    return true;
}

bool File::Write(const void* data, size_t count)
{
    // Checked before the zero count, so even an empty write fails on a closed file.
    if (m_File == nullptr)
    {
        LogFileError("Writing failed because the file was not opened", kWriteCurrentNotOpenLine);
        return false;
    }
    // Nothing to write may come with no buffer at all.
    if (count == 0)
        return true;
    if (fwrite(data, 1, count, m_File) != count)
        return false;
    m_Position += static_cast<int64_t>(count);
    return true;
}

// The caller owns the returned stream and must close it with fclose.
FILE* OpenFileHandle(const core::string& path, int permission)
{
    const char* mode = GetPermissionMode(permission);
    if (mode == nullptr)
        return nullptr;
    return OpenAbsolute(MakeAbsolutePath(path), mode);
}

bool ReadFileBytes(const core::string& path, void* buffer, size_t count)
{
    FILE* file = OpenFileHandle(path, kFileReadPermission);
    if (file == nullptr)
        return false;
    const int64_t length = GetStreamLength(file);
    // The order matters: a length of -1 must be ruled out before the cast makes it a huge unsigned
    // value, and the seek must undo the move to the end before fread.
    bool ok = length >= 0 && static_cast<uint64_t>(length) >= count && fseeko(file, 0, SEEK_SET) == 0 &&
              fread(buffer, 1, count, file) == count;
    fclose(file);
    return ok;
}

bool ReadStringFromFile(core::string& output, const core::string& path)
{
    FILE* file = OpenFileHandle(path, kFileReadPermission);
    if (file == nullptr)
        return false;
    const int64_t length = GetStreamLength(file);
    if (length < 0 || fseeko(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        return false;
    }
    output.resize(static_cast<size_t>(length));
    // An empty file skips the read and succeeds with an empty string.
    const size_t read = length > 0 ? fread(&output[0], 1, output.size(), file) : 0;
    fclose(file);
    if (read != output.size())
    {
        output.clear();
        return false;
    }
    return true;
}

// The old contents are gone once the open succeeds, so a failed write leaves a shortened file
// behind, not the earlier one.
bool WriteBytesToFile(const void* data, size_t count, const core::string& path)
{
    File file;
    if (!file.Open(path, kFileWritePermission, 0))
        return false;
    // Flushed here because a full disk shows only when the buffered bytes go out, and Close
    // cannot report that.
    const bool written = file.Write(data, count) && fflush(file.GetHandle()) == 0;
    file.Close();
    return written;
}

// An empty file, a folder and a missing file all give 0, so the result cannot tell them apart.
int64_t GetFileLength(const core::string& path)
{
    FILE* file = OpenFileHandle(path, kFileReadPermission);
    if (file == nullptr)
        return 0;
    const int64_t length = GetStreamLength(file);
    fclose(file);
    return length < 0 ? 0 : length;
}
