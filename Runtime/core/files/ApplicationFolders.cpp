/*
 * Keeps the three host-supplied folders in one shared record and derives the folder queries from
 * it. The data and streaming paths are joined anew on each call without touching the disk. The
 * documents and caches folders pass through a helper that creates them on demand.
 */
#include "Runtime/core/files/ApplicationFolders.h"

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"

namespace
{
struct ApplicationFolders
{
    core::static_string bundle;
    core::static_string documents;
    core::static_string caches;
};

ApplicationFolders& GetFolders()
{
    // Function-local so that a caller during static initialisation finds it built.
    static ApplicationFolders s_Folders;
    return s_Folders;
}

core::string ToString(const core::static_string& text)
{
    return core::string(text.data(), text.size());
}

// An empty result means either that the folder is not set yet or that it could not be created.
core::string GetCreatedFolder(const core::static_string& folder)
{
    const core::string path = ToString(folder);
    // Returns before the disk checks, which would otherwise resolve an empty path against the base
    // folder.
    if (path.empty())
        return path;
    if (!DirectoryExists(path) && !CreateDirectoryRecursive(path))
        return core::string();
    return path;
}
} // namespace

void SetApplicationFolders(const core::string& bundleFolder, const core::string& documentsFolder,
                           const core::string& cachesFolder)
{
    ApplicationFolders& folders = GetFolders();
    folders.bundle.assign(bundleFolder.data(), bundleFolder.size());
    folders.documents.assign(documentsFolder.data(), documentsFolder.size());
    folders.caches.assign(cachesFolder.data(), cachesFolder.size());
}

core::string GetDataFolder()
{
    return JoinPath(ToString(GetFolders().bundle), "Data");
}

core::string GetStreamingAssetsFolder()
{
    return JoinPath(GetDataFolder(), "Raw");
}

core::string GetPersistentDataFolder()
{
    return GetCreatedFolder(GetFolders().documents);
}

core::string GetTemporaryCacheFolder()
{
    return GetCreatedFolder(GetFolders().caches);
}
