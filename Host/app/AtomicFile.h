#pragma once
// Files replaced in one step. The bytes go to a temporary file of a unique name beside the file
// ("<name>.atomic-XXXXXX.tmp"), are flushed to the disk and only then take the file's name, so a
// reader sees the old file or the new one and never a part of one. A writer holds a lock on its
// temporary file until the rename (the lock goes with the process when it is killed), so the
// sweep below removes only what killed writers left. Any thread; a writer is used by one.
#include <cstddef>
#include <cstdio>
#include <string>

class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() { Abandon(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for path; its folder must exist. False with the reason, naming
    // path, in error (which may be null).
    bool Open(const std::string& path, std::string* error);
    // The temporary file while open, else null.
    FILE* File() const { return m_File; }
    const std::string& GetTemporaryPath() const { return m_Temporary; }
    // Flushes the bytes to the disk and renames the temporary file over path, then syncs the folder.
    // False (and the temporary file removed, path untouched) when a step before the rename fails;
    // false with path already replaced when the folder's sync fails (the error says so).
    bool Commit(std::string* error);
    // Removes the temporary file; path is untouched.
    void Abandon();

private:
    std::string m_Path;
    std::string m_Temporary;
    FILE* m_File = nullptr;
};

// A check each writer's file passes just before it takes its name: false with the reason leaves the
// file as it was (the sandbox's, for a Player that another took it from). None by default; any thread.
using AtomicCommitCheck = bool (*)(const std::string& path, std::string* reason);
void SetAtomicCommitCheck(AtomicCommitCheck check);

// The whole file in one step.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error);

// How a saved file was read. A file that could not be read now is never damage: what it holds is
// unknown, so its owner leaves it where it is and writes nothing over it.
enum SavedFileRead
{
    kSavedFileMissing,    // nothing at the path
    kSavedFileRead,       // bytes holds the whole file
    kSavedFileNotAFile,   // a folder, a FIFO or a device in its place: nothing its owner wrote
    kSavedFileCannotRead, // the open or a read failed (no permission, no descriptor, a failing disk)
    kSavedFileTooLarge,   // more than maxBytes: read no further
};

// Reads the file at path into bytes, never waiting on a FIFO. The reason names the path and the
// error for kSavedFileCannotRead, kSavedFileNotAFile and kSavedFileTooLarge.
SavedFileRead ReadSavedFile(const std::string& path, std::string* bytes, size_t maxBytes,
                            std::string* reason);

// The whole of a file that must be there (a bundle's file, a tool's input): false with the reason
// naming the path and the cause (missing, a folder or a device in its place, a failed open or read,
// more than maxBytes) in error, which may be null. Never throws.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error,
                   size_t maxBytes = size_t(1) << 30);

// Moves the damaged file at path aside to "<path>.unreadable", or to "<path>.unreadable.2", ".3" and
// so on when earlier ones are there, never over one of them. True with the name used in aside; false
// with errno set (ENOENT when nothing is at path).
bool MoveDamagedFileAside(const std::string& path, std::string* aside);

// Removes the temporary files of writers killed before their rename from folder (not its
// subfolders), only those of the file named fileName when it is not empty; files of writers still
// running stay. The number removed.
int SweepAtomicWriteLeftovers(const std::string& folder, const std::string& fileName = std::string());

// Whether name is one of the temporary files above (never a file to list or read).
bool IsAtomicWriteTemporaryName(const std::string& name);

// For fatal-signal handlers, with async-signal-safe calls only: opens the temporary file for
// path (temporary receives its name; capacity at least the path's length + 24) and returns its
// descriptor, or -1.
int OpenAtomicTemporaryFromSignal(const char* path, char* temporary, size_t capacity);
// Syncs and closes fd and renames temporary over path; removes temporary on failure.
bool CommitAtomicTemporaryFromSignal(int fd, const char* temporary, const char* path);
