/*
 * Answers questions about paths and changes folders through POSIX calls. Public calls such as
 * FileExists or CreateDirectoryRecursive turn the path into an absolute one and pass it to a
 * helper ending in AtAbsolutePath, so the recursive helpers need not resolve it again at each
 * level. The base folder is shared state that relative paths depend on, and it must be set before
 * they are used.
 */
#include "Runtime/core/files/FileSystem.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/utility/PathNameUtility.h"

namespace
{
core::static_string& BaseFolder()
{
    // Function-local so that a caller during static initialisation finds it built.
    static core::static_string s_BaseFolder;
    return s_BaseFolder;
}

bool IsRegularFileAtAbsolutePath(const core::string& absolutePath)
{
    struct stat info;
    return stat(absolutePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectoryAtAbsolutePath(const core::string& absolutePath)
{
    struct stat info;
    return stat(absolutePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EndsWithNoCase(const char* name, size_t length, const char* suffix, size_t suffixLength)
{
    // Keeps the pointer below from starting before the name. For "a.TMP" and a suffix of 4, the
    // comparison starts at offset 1.
    if (length < suffixLength)
        return false;
    return CompareStringNoCase(name + length - suffixLength, suffix) == 0;
}

// Names that folder listings leave out: hidden files, version-control folders, editor backups
// and temporary files.
bool IsIgnoredFolderEntry(const char* name)
{
    const size_t length = strlen(name);
    // The empty case must come first, because the "~" test reads name[length - 1]. The dot test
    // also drops "." and "..", which keeps the recursive walk in IsFileOrDirectoryInUse from
    // looping or climbing upwards.
    if (length == 0 || name[0] == '.')
        return true;
    if (CompareStringNoCase(name, "cvs") == 0)
        return true;
    if (name[length - 1] == '~')
        return true;
    return EndsWithNoCase(name, length, ".tmp", 4);
}

bool CreateDirectoryAtAbsolutePath(const core::string& absolutePath)
{
    if (IsRegularFileAtAbsolutePath(absolutePath))
        return false;
    // mkdir fails on a name that exists, so an existing folder is accepted before it is called.
    if (IsDirectoryAtAbsolutePath(absolutePath))
        return true;
    // The process umask can take further permission bits away from 0755.
    return mkdir(absolutePath.c_str(), 0755) == 0;
}

// Climbs to the nearest existing ancestor, then creates on the way back. With only "/a" present,
// "/a/b/c" first makes "/a/b" and then itself. Folders made before a failure stay.
bool CreateDirectoryRecursiveAtAbsolutePath(const core::string& absolutePath)
{
    core::string parent = GetParentPath(absolutePath);
    // The parent of "/name" is the root, which always exists.
    if (parent.empty() && IsAbsolutePath(absolutePath))
        parent.assign(1, '/');
    if (!IsDirectoryAtAbsolutePath(parent))
    {
        // No "/" to split at.
        if (parent.empty())
            return false;
        if (!CreateDirectoryRecursiveAtAbsolutePath(parent))
            return false;
    }
    return CreateDirectoryAtAbsolutePath(absolutePath);
}

bool RemovePathAtAbsolutePath(const core::string& absolutePath)
{
    struct stat info;
    // lstat looks at a link itself, so a link to a folder is unlinked below instead of having its
    // target emptied.
    if (lstat(absolutePath.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return unlink(absolutePath.c_str()) == 0;

    // Names first, so that the listing is not read while entries go away.
    std::vector<core::string> names;
    DIR* folder = opendir(absolutePath.c_str());
    if (folder == nullptr)
        return false;
    while (dirent* entry = readdir(folder))
    {
        // Hidden and temporary names are kept, unlike in ListFolderContents, because rmdir refuses
        // a folder that still holds anything.
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    // Closed before the recursion, so a deep tree does not hold one open descriptor per level.
    closedir(folder);

    for (const core::string& name : names)
    {
        // Entries removed before a failure are not restored.
        if (!RemovePathAtAbsolutePath(JoinPath(absolutePath, name)))
            return false;
    }
    return rmdir(absolutePath.c_str()) == 0;
}
} // namespace

void SetBaseFolder(const core::string& path)
{
    BaseFolder().assign(path.data(), path.size());
}

void ClearBaseFolder()
{
    core::static_string().swap(BaseFolder());
}

core::string GetBaseFolder()
{
    const core::static_string& folder = BaseFolder();
    return core::string(folder.data(), folder.size());
}

bool IsAbsolutePath(const core::string& path)
{
    return !path.empty() && path[0] == '/';
}

core::string MakeAbsolutePath(const core::string& path)
{
    if (IsAbsolutePath(path))
        return path;
    return JoinPath(GetBaseFolder(), path);
}

bool FileExists(const core::string& path)
{
    return IsRegularFileAtAbsolutePath(MakeAbsolutePath(path));
}

bool DirectoryExists(const core::string& path)
{
    return IsDirectoryAtAbsolutePath(MakeAbsolutePath(path));
}

// Adds to contents without clearing it, so a reused set gathers several folders. Entries are
// joined to the path as given, so a relative path yields relative entries.
bool ListFolderContents(const core::string& path, FolderContents& contents)
{
    DIR* folder = opendir(MakeAbsolutePath(path).c_str());
    if (folder == nullptr)
        return false;
    while (dirent* entry = readdir(folder))
    {
        if (!IsIgnoredFolderEntry(entry->d_name))
            contents.insert(JoinPath(path, entry->d_name));
    }
    closedir(folder);
    return true;
}

bool CreateDirectory(const core::string& path)
{
    return CreateDirectoryAtAbsolutePath(MakeAbsolutePath(path));
}

bool CreateDirectoryRecursive(const core::string& path)
{
    return CreateDirectoryRecursiveAtAbsolutePath(MakeAbsolutePath(path));
}

bool RemovePath(const core::string& path)
{
    return RemovePathAtAbsolutePath(MakeAbsolutePath(path));
}

// rename replaces an existing file at the target, and fails when the two paths lie on different
// file systems.
bool MoveFileOrDirectory(const core::string& from, const core::string& to)
{
    return rename(MakeAbsolutePath(from).c_str(), MakeAbsolutePath(to).c_str()) == 0;
}

// A folder is searched depth first and the search ends at the first file in use. A path that does
// not exist is not in use.
bool IsFileOrDirectoryInUse(const core::string& path)
{
    if (DirectoryExists(path))
    {
        FolderContents contents;
        ListFolderContents(path, contents);
        for (const core::string& entry : contents)
        {
            if (IsFileOrDirectoryInUse(entry))
                return true;
        }
        return false;
    }
    if (!FileExists(path))
        return false;

    // A failed open is logged: something holds the file in a way we cannot even read it.
    File file;
    if (!file.Open(path, kFileReadPermission, 0))
        return true;
    const int descriptor = fileno(file.GetHandle());
    // LOCK_NB makes the probe return at once instead of waiting for the holder. If the lock is
    // granted, no one else held one, and it is given back immediately.
    bool inUse = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!inUse)
        flock(descriptor, LOCK_UN);
    file.Close();
    return inUse;
}

namespace
{
// Linux keeps attributes of ordinary programs in the "user." namespace, hence the prefix.
const char kNoBackupAttribute[] = "user.com.apple.MobileBackup";
}

int SetNoBackupAttribute(const core::string& path)
{
    const uint8_t one = 1;
    // Flags of 0 create the attribute or replace it, so setting it twice succeeds.
    return setxattr(path.c_str(), kNoBackupAttribute, &one, 1, 0);
}

// Removing an attribute that is not there counts as a failure and returns -1.
int RemoveNoBackupAttribute(const core::string& path)
{
    return removexattr(path.c_str(), kNoBackupAttribute);
}
