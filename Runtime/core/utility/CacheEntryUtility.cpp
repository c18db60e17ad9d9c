/*
 * Turns a download URL and version into a hashed folder name, and totals the bytes below a folder
 * by recursing through folder listings without following links to folders.
 */
#include "Runtime/core/utility/CacheEntryUtility.h"

#include <sys/stat.h>

#include "Host/crypto/Digest.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"

namespace
{
bool IsLinkToFolder(const core::string& path)
{
    // lstat examines the link itself; stat would follow it, and S_ISLNK could then never be true.
    struct stat info;
    return lstat(MakeAbsolutePath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
           DirectoryExists(path);
}
} // namespace

core::string GetCacheEntryFolderName(const core::string& url, int32_t version)
{
    core::string key = GetLastPathComponent(url);
    const size_t query = key.find('?');
    if (query != core::string::npos)
        key.resize(query);
    // For "h/a/b.bin?x=1" and version 3 the hashed key is "b.bin@3"; with version 0 it is "b.bin".
    if (version != 0)
        key += FormatString("@%d", version).c_str();

    const std::string digest = ComputeSHA1HexString(key.data(), key.size());
    return core::string(digest.data(), digest.size());
}

int64_t GetDirectorySizeRecursive(const core::string& path)
{
    if (!DirectoryExists(path))
        return 0;
    FolderContents contents;
    if (!ListFolderContents(path, contents))
        return 0;

    int64_t total = 0;
    for (const core::string& entry : contents)
    {
        if (DirectoryExists(entry))
        {
            if (!IsLinkToFolder(entry))
                total += GetDirectorySizeRecursive(entry);
        }
        else
            total += GetFileLength(entry);
    }
    return total;
}
