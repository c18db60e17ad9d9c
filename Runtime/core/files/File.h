#pragma once
// Files over stdio with an explicit 64-bit position, plus whole-file helpers. Paths are resolved
// with MakeAbsolutePath (FileSystem.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Runtime/core/strings/String.h"

// Open modes, by index: "rb", "wb", "r+b", "ab".
enum FilePermission
{
    kFileReadPermission = 0,
    kFileWritePermission = 1,
    kFileReadWritePermission = 2,
    kFileAppendPermission = 3,
};

// Behaviour bits of File::Open.
enum FileOpenBehaviour
{
    kFileOpenSilent = 1, // no error message when the open fails
    kFileOpenRetry = 2,  // five attempts, 0.2 s apart (for files another process briefly holds)
};

// Belongs to one thread at a time.
class File
{
public:
    File();
    // Closes a file that was left open.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const core::string& path, int permission, int behaviour);
    // Always true; a failing close is logged.
    bool Close();

    // Bytes read; 0 on failure, which leaves the position at -1 when the seek or read failed.
    size_t Read(int64_t position, void* buffer, size_t count);
    // Reads at the current position; a stream error returns 0 and keeps the position.
    size_t ReadFromCurrent(void* buffer, size_t count);
    // A short write sets the position to -1.
    bool WriteAt(int64_t position, const void* data, size_t count);
    // A short write keeps the position.
    bool Write(const void* data, size_t count);

    // -1 after a failed seek or transfer.
    int64_t GetPosition() const { return m_Position; }
    const core::string& GetPath() const { return m_Path; }
    // Null when closed.
    FILE* GetHandle() const { return m_File; }

private:
    int64_t m_Position;
    core::string m_Path;
    FILE* m_File;
};

// Opens without retry and without a message; null on failure.
FILE* OpenFileHandle(const core::string& path, int permission);

// True when the file holds at least count bytes and count bytes were read.
bool ReadFileBytes(const core::string& path, void* buffer, size_t count);
// The whole file; on a short read the string is emptied and false returned.
bool ReadStringFromFile(core::string& output, const core::string& path);
// Creates or truncates the file ("wb"); a failed open is logged.
bool WriteBytesToFile(const void* data, size_t count, const core::string& path);
// Bytes, or 0 when the file cannot be opened.
int64_t GetFileLength(const core::string& path);
