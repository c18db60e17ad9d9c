/*
 * Keeps downloaded files in entry folders below a common cache root and limits their space and
 * age. Each entry folder has an __info file with its last use and file names, and each cache
 * folder has one with its expiration deadline. Open can start a scan thread that reads the entry
 * folders into m_Index, sorted from the longest unused to the latest, and FreeSpace deletes in
 * that order. m_Mutex guards the index and the space counters. The manager holds the current cache
 * and a list of those found on disk.
 */
#include "Runtime/network/DownloadCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "Host/app/AtomicFile.h"
#include "Host/crypto/Digest.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/StartThread.h"

namespace
{
std::unique_ptr<DownloadCacheManager> s_Manager;
// Covers creating and destroying the manager, not the use of the reference handed out.
std::mutex s_ManagerMutex;
// Set when a cache folder is deleted: the listed caches are opened again.
std::atomic<bool> s_CacheListStale{false};

std::string Join(const std::string& folder, const std::string& name)
{
    // An empty part adds no slash, and a folder that already ends in one does not get a second.
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines are dropped, so the positions the readers rely on count filled lines only:
        // "a", a blank line and "b" give two lines.
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ParseInteger(const std::string& text, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = strtoll(text.c_str(), &end, 10);
    // The whole text has to be a number: "12" is accepted and "12x" is not. The value may be
    // written even when the answer is false, so callers look at the answer first.
    return end != nullptr && *end == '\0';
}

bool ReadText(const std::string& path, std::string& text)
{
    core::string contents;
    if (!ReadStringFromFile(contents, core::string(path.c_str())))
        return false;
    text.assign(contents.data(), contents.size());
    return true;
}

bool WriteTextAtomically(const std::string& path, const std::string& text)
{
    std::string error;
    // Readers find either the old text or the new one, not a half-written info file. The error
    // text is dropped; callers learn only that the write failed.
    return WriteFileAtomically(path, text.data(), text.size(), &error);
}

uint64_t GetFolderSize(const std::string& folder)
{
    FolderContents contents;
    if (!ListFolderContents(core::string(folder.c_str()), contents))
        return 0;
    uint64_t size = 0;
    for (const core::string& item : contents)
    {
        // Subfolders are added recursively; the sum is of file lengths, not of the blocks they
        // fill on disk.
        if (DirectoryExists(item))
            size += GetFolderSize(std::string(item.c_str()));
        else
        {
            const int64_t length = GetFileLength(item);
            // A negative length must not reach the unsigned sum, where it would become a huge
            // size.
            if (length > 0)
                size += uint64_t(length);
        }
    }
    return size;
}

// Only folders below the cache root are ever deleted by the cache.
bool IsInsideCacheRoot(const std::string& path)
{
    const std::string root = GetCacheRoot();
    // The path must go at least one name below the root. With the root /a/R, /a/R/x passes, while
    // /a/R itself, /a/Rest/x and /a/R/../x do not; checking the slash after the root tells R from
    // Rest.
    return !root.empty() && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/' && path.find("/..") == std::string::npos;
}

bool RemoveCacheFolder(const std::string& path)
{
    // The deletions in this code go through this check, so a badly built path is refused and not
    // removed.
    if (!IsInsideCacheRoot(path))
        return false;
    return RemovePath(core::string(path.c_str()));
}
} // namespace

int64_t GetCurrentUnixTime()
{
    return int64_t(time(nullptr));
}

std::string GetCacheRoot()
{
    const core::string caches = GetTemporaryCacheFolder();
    if (caches.empty())
        return std::string();
    std::string library(caches.c_str());
    // The root is a sibling of the temporary cache folder: for /data/app/tmp/ the trailing slash
    // is cut, and the root folder is placed in /data/app.
    while (library.size() > 1 && library.back() == '/')
        library.pop_back();
    const size_t slash = library.rfind('/');
    // A temporary folder directly under / gives no root. An empty string then means that there is
    // no cache, and callers test for it.
    if (slash == std::string::npos || slash == 0)
        return std::string();
    return library.substr(0, slash) + "/VeltoCache";
}

std::string GetCachePath(const std::string& relative, bool create)
{
    const std::string root = GetCacheRoot();
    if (root.empty())
        return std::string();
    const std::string path = Join(root, relative);
    // With create set, a path is returned only if its folder could be made, so a non-empty answer
    // can be written to.
    if (create && !CreateDirectoryRecursive(core::string(path.c_str())))
        return std::string();
    return path;
}

std::string GetCachedEntryName(const DownloadCache& cache, const std::string& url, int version)
{
    const size_t slash = url.rfind('/');
    // Only the last part of the address without its query counts: a/level.bin?x=1 in version 3
    // hashes "level.bin@3". Addresses that differ only in folder or query therefore share an
    // entry.
    std::string text = slash == std::string::npos ? url : url.substr(slash + 1);
    const size_t query = text.find('?');
    if (query != std::string::npos)
        text.resize(query);
    // Adding the data folder keeps applications with equally named files apart within one cache.
    if (cache.UsesPerApplicationNaming())
        text += std::string(GetDataFolder().c_str());
    if (version != 0)
        text += "@" + std::to_string(version);
    // Hashing gives a name of fixed length and hex digits only, whatever characters the address
    // held.
    return ComputeSHA1HexString(text.data(), text.size());
}

bool IsValidCachedFileName(const std::string& name)
{
    // The name has to stay a single path component, and the two bookkeeping files cannot pose as
    // cached content.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name != "__info" && name != "__lock";
}

size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names, int64_t time)
{
    // The lines are a negative marker, the time of last use, the number of names and the names.
    // Two files used at 1000 give -1, 1000, 2, a, b. The result is the number of bytes written, or
    // 0 on failure.
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    return WriteTextAtomically(Join(folder, "__info"), text) ? text.size() : 0;
}

bool ReadEntryInfo(const std::string& folder, int64_t* lastUsed, std::vector<std::string>* names)
{
    std::string text;
    if (!ReadText(Join(folder, "__info"), text))
        return false;
    const std::vector<std::string> lines = SplitLines(text);
    long long value = 0;
    // The first line must be negative, which tells an entry's info from a cache's, where the
    // deadline stands first.
    if (lines.size() < 3 || !ParseInteger(lines[0], value) || value >= 0)
        return false;
    long long time = 0;
    if (!ParseInteger(lines[1], time))
        return false;
    if (lastUsed != nullptr)
        *lastUsed = time;
    // A caller that wants only the time skips the checks of the name list, so true does not vouch
    // for the names then.
    if (names == nullptr)
        return true;
    long long count = 0;
    // The stated number must match the names present: with a count of 2 the file has to have
    // exactly five lines, so a shortened list is refused.
    if (!ParseInteger(lines[2], count) || count < 0 || uint64_t(count) != lines.size() - 3)
        return false;
    names->assign(lines.begin() + 3, lines.end());
    // Names from the file never leave the entry folder.
    for (const std::string& name : *names)
        if (!IsValidCachedFileName(name))
            return false;
    return true;
}

bool DeleteCacheFolder(const std::string& name)
{
    // The name check keeps the deletion to one folder directly below the root. Temp is not a cache
    // and is emptied by CleanTempFolders.
    if (!IsValidCachedFileName(name) || name == "Temp")
        return false;
    const std::string path = GetCachePath(name, false);
    if (path.empty() || !DirectoryExists(core::string(path.c_str())))
        return false;
    if (IsFileOrDirectoryInUse(core::string(path.c_str())))
        return false;
    // Set before the removal, so ListCaches rebuilds its list even if only part of the folder
    // could be deleted.
    s_CacheListStale = true;
    return RemoveCacheFolder(path);
}

void CleanTempFolders()
{
    const std::string temp = GetCachePath("Temp", false);
    FolderContents contents;
    if (temp.empty() || !ListFolderContents(core::string(temp.c_str()), contents))
        return;
    for (const core::string& item : contents)
    {
        if (!DirectoryExists(item))
            continue;
        const std::string path(item.c_str());
        // A folder is spared only if it has a lock file and is in use; one left without a lock is
        // removed.
        if (FileExists(core::string(Join(path, "__lock").c_str())) && IsFileOrDirectoryInUse(item))
            continue;
        RemoveCacheFolder(path);
    }
}

DownloadCache::DownloadCache() = default;

DownloadCache::~DownloadCache()
{
    // The scan thread works on this object, so it has to end before the members go. The flag is
    // checked between entries, so the wait lasts no longer than the entry in progress.
    m_ScanQuit = true;
    WaitForScan();
}

void DownloadCache::WaitForScan()
{
    if (m_ScanThread.joinable())
        m_ScanThread.join();
}

std::string DownloadCache::GetCachePath() const
{
    // The leading :: selects the free function; without it the name would mean this method.
    return ::GetCachePath(m_Name, false);
}

std::string DownloadCache::GetEntryPath(const std::string& name, bool create) const
{
    const std::string cache = ::GetCachePath(m_Name, false);
    if (cache.empty())
        return std::string();
    const std::string path = Join(cache, name);
    if (create && !CreateDirectoryRecursive(core::string(path.c_str())))
        return std::string();
    return path;
}

bool DownloadCache::ReadCacheInfo()
{
    std::string text;
    if (!ReadText(Join(GetCachePath(), "__info"), text))
        return false;
    const std::vector<std::string> lines = SplitLines(text);
    long long deadline = 0;
    long long marker = 0;
    // Without a valid file the deadline stays as it was, so Open can set a default first. The
    // second line must be positive; WriteCacheInfo writes 1 there.
    if (lines.size() < 2 || !ParseInteger(lines[0], deadline) || !ParseInteger(lines[1], marker) ||
        marker <= 0)
        return false;
    m_ExpirationDeadline = deadline;
    return true;
}

void DownloadCache::WriteCacheInfo(bool refreshDeadline)
{
    const std::string folder = GetCachePath();
    // Nothing is written for a cache without a folder, so a deleted cache does not come back
    // through its info file.
    if (folder.empty() || !DirectoryExists(core::string(folder.c_str())))
        return;
    // Scan calls this with the mutex already held, which works because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (refreshDeadline)
        m_ExpirationDeadline = GetCurrentUnixTime() + m_ExpirationDelay;
    // The index is sorted by last use, so its front has the oldest time; an empty index gives 0.
    const unsigned long long oldest = m_Index.empty() ? 0ull : (unsigned long long)m_Index.front().lastUsed;
    const std::string text =
        FormatString("%llu\n%d\n%llu\n", (unsigned long long)m_ExpirationDeadline, 1, oldest).c_str();
    WriteTextAtomically(Join(folder, "__info"), text);
}

void DownloadCache::Open(const std::string& name, bool scan)
{
    // A scan still running reads m_Name, so it is stopped and joined before the name changes. The
    // flag is then cleared, or the next scan would stop at its first entry.
    m_ScanQuit = true;
    WaitForScan();
    m_ScanQuit = false;
    m_Name = name;
    // This default holds for a cache without readable info; otherwise ReadCacheInfo replaces it
    // with the stored deadline.
    m_ExpirationDeadline = GetCurrentUnixTime() + m_ExpirationDelay;
    ReadCacheInfo();
    if (scan)
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            m_UsedSpace = 0;
            m_Index.clear();
        }
        m_ScanDone = false;
        // Without a thread of its own the scan runs here, so that the index is whole either way.
        if (!StartThread(m_ScanThread, "DownloadCacheScan", [this] { Scan(); }))
            Scan();
    }
    else
        m_ScanDone = true;
}

void DownloadCache::Scan()
{
    FolderContents contents;
    const std::string folder = GetCachePath();
    if (!folder.empty())
    {
        SweepAtomicWriteLeftovers(folder);
        ListFolderContents(core::string(folder.c_str()), contents);
    }
    for (const core::string& item : contents)
    {
        if (m_ScanDone || m_ScanQuit)
            break;
        if (DirectoryExists(item))
        {
            const std::string path(item.c_str());
            // An entry's info file of a writer killed before its rename.
            SweepAtomicWriteLeftovers(path);
            // The folder size is measured before AddEntry takes the mutex, so other threads can
            // use the index while the disk is read.
            AddEntry(path, GetFolderSize(path));
        }
    }
    // The info is written and the scan marked done under one lock, so the stored oldest time fits
    // the index at that moment. A scan that was told to quit ends here too.
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    WriteCacheInfo(false);
    m_ScanDone = true;
}

void DownloadCache::InsertEntry(const Entry& entry)
{
    // The new entry goes behind those with the same time: 20 put into 10, 20, 20, 30 lands before
    // 30. The caller holds m_Mutex.
    auto at = std::upper_bound(m_Index.begin(), m_Index.end(), entry.lastUsed,
                               [](int64_t time, const Entry& e) { return time < e.lastUsed; });
    m_Index.insert(at, entry);
}

void DownloadCache::AddEntry(const std::string& folder, uint64_t size)
{
    int64_t lastUsed = 0;
    ReadEntryInfo(folder, &lastUsed, nullptr);
    // With a delay of 100 and a current time of 1000, an entry last used at 850 is deleted and one
    // at 900 stays. An entry without readable info has time 0; it is kept, but sorts first and so
    // is the first that FreeSpace tries.
    if (lastUsed > 0 && lastUsed < GetCurrentUnixTime() - m_ExpirationDelay)
    {
        RemoveCacheFolder(folder);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_UsedSpace += size;
    int version = 0;
    const size_t at = folder.rfind('@');
    if (at != std::string::npos)
        version = atoi(folder.c_str() + at + 1);
    InsertEntry(Entry{folder, size, version, lastUsed});
}

void DownloadCache::Touch(const std::string& folder, int64_t time)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path == folder)
        {
            // The entry is copied out, erased and inserted again, since a new time set in place
            // would break the sort order. A folder not in the index changes nothing.
            Entry entry = *it;
            m_Index.erase(it);
            entry.lastUsed = time;
            InsertEntry(entry);
            return;
        }
    }
}

bool DownloadCache::FreeSpace(uint64_t needed)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Free space stops at 0 when the limit has been set below what is in use; a plain unsigned
    // difference would wrap to a huge number.
    auto free = [this] { return m_MaximumSpace > m_UsedSpace ? m_MaximumSpace - m_UsedSpace : 0; };
    // Oldest entries go first, and only until enough is free: with a limit of 100, 90 in use and
    // 30 needed, entries of 5 and 20 are deleted, leaving 35 free. A request above the limit
    // deletes whatever it can and still returns false.
    for (auto it = m_Index.begin(); free() < needed && it != m_Index.end();)
    {
        const core::string path(it->path.c_str());
        const bool gone = !DirectoryExists(path);
        // A folder that has vanished is just taken off the books, while one in use or not
        // removable is passed over and keeps its place in the index.
        if (gone || (!IsFileOrDirectoryInUse(path) && RemoveCacheFolder(it->path)))
        {
            // The size was measured at scan time, so the subtraction is held at 0.
            m_UsedSpace -= std::min(m_UsedSpace, it->size);
            it = m_Index.erase(it);
        }
        else
            ++it;
    }
    return free() >= needed;
}

bool DownloadCache::Clean()
{
    // The scan is joined before the mutex is taken, because it needs that mutex to finish; waiting
    // with it held would block both threads.
    if (!m_ScanDone)
    {
        m_ScanQuit = true;
        WaitForScan();
    }
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const bool deleted = DeleteCacheFolder(m_Name);
    // The index is emptied only if the folder went, so a cache in use keeps its entries and its
    // space count.
    if (deleted)
    {
        m_UsedSpace = 0;
        m_Index.clear();
    }
    return deleted;
}

void DownloadCache::SetExpirationDelay(int seconds)
{
    m_ExpirationDelay = seconds;
    if (seconds > kMaximumCacheExpirationDelay)
    {
        VELTO_LOG_ERROR(
            FormatString("Cache expiration may not be higher then %d", kMaximumCacheExpirationDelay).c_str());
        // A longer delay is reported and cut to the maximum, not refused. The deadline is then
        // counted anew from the current time.
        m_ExpirationDelay = kMaximumCacheExpirationDelay;
    }
    WriteCacheInfo(true);
}

void DownloadCache::SetMaximumDiskSpace(uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_MaximumSpace = bytes;
}

uint64_t DownloadCache::GetMaximumDiskSpace()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_MaximumSpace;
}

uint64_t DownloadCache::GetUsedSpace()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_UsedSpace;
}

uint64_t DownloadCache::GetFreeSpace()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_MaximumSpace - m_UsedSpace;
}

std::vector<DownloadCache::Entry> DownloadCache::GetIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The caller gets a copy and can walk it without the mutex, but does not see later changes.
    return m_Index;
}

bool DownloadCache::IsVersionCached(const std::string& url, int version)
{
    std::vector<std::string> names;
    // The entry's info file decides, not the index, so the answer does not depend on how far the
    // scan has come.
    return ReadEntryInfo(GetEntryPath(GetCachedEntryName(*this, url, version), false), nullptr, &names);
}

bool DownloadCache::MarkAsUsed(const std::string& url, int version)
{
    const std::string folder = GetEntryPath(GetCachedEntryName(*this, url, version), false);
    std::vector<std::string> names;
    // The names are read even though only the time changes, because the info file is rewritten as
    // a whole.
    if (!ReadEntryInfo(folder, nullptr, &names))
        return false;
    const int64_t now = GetCurrentUnixTime();
    WriteEntryInfo(folder, names, now);
    Touch(folder, now);
    return true;
}

bool DownloadCache::SetNoBackupFlag(const std::string& url, int version)
{
    return MarkEntryFiles(url, version, true);
}

bool DownloadCache::ResetNoBackupFlag(const std::string& url, int version)
{
    return MarkEntryFiles(url, version, false);
}

bool DownloadCache::MarkEntryFiles(const std::string& url, int version, bool noBackup)
{
    const std::string folder = GetEntryPath(GetCachedEntryName(*this, url, version), false);
    std::vector<std::string> names;
    if (!ReadEntryInfo(folder, nullptr, &names))
        return false;
    // Only the files listed in the info are marked; the info file itself is not among them.
    for (const std::string& name : names)
    {
        if (!IsValidCachedFileName(name))
            continue;
        const core::string path(Join(folder, name).c_str());
        if (noBackup)
            SetNoBackupAttribute(path);
        else
            RemoveNoBackupAttribute(path);
    }
    return true;
}

std::vector<DownloadCacheManager::CacheRecord> DownloadCacheManager::ListCaches()
{
    // Reading and clearing the flag in one step keeps a deletion by another thread from being lost
    // between the two.
    if (s_CacheListStale.exchange(false))
    {
        // Dropping the caches joins their scan threads, so this may wait for a folder being
        // measured.
        m_Listed.clear();
        m_ListBuilt = false;
    }
    if (!m_ListBuilt)
    {
        m_ListBuilt = true;
        FolderContents contents;
        const std::string root = GetCacheRoot();
        if (!root.empty())
            ListFolderContents(core::string(root.c_str()), contents);
        for (const core::string& item : contents)
        {
            if (!DirectoryExists(item))
                continue;
            const std::string path(item.c_str());
            const std::string name = path.substr(path.rfind('/') + 1);
            if (name == "Temp")
                continue;
            std::unique_ptr<DownloadCache> cache(new DownloadCache());
            // The first Open only reads the deadline, so an expired cache is deleted without
            // scanning it. The second one starts the scan for a cache that stays.
            cache->Open(name, false);
            if (cache->GetExpirationDeadline() < GetCurrentUnixTime())
            {
                DeleteCacheFolder(name);
                continue;
            }
            cache->Open(name, true);
            m_Listed.push_back(std::move(cache));
        }
        // Deleting expired caches above has set the flag again, but the new list already leaves
        // them out, so the next call need not rebuild it.
        s_CacheListStale = false;
    }
    // The scans may still be running, so the used space in a record can be lower than in a later
    // call.
    std::vector<CacheRecord> records;
    for (const std::unique_ptr<DownloadCache>& cache : m_Listed)
        records.push_back(
            CacheRecord{cache->GetName(), cache->GetUsedSpace(), cache->GetExpirationDeadline()});
    return records;
}

DownloadCacheManager::DownloadCacheManager()
{
    // The limit is the largest signed 64-bit number, so in practice this cache is not limited by
    // space.
    CreateCache("Shared", 9223372036854775807ull, false);
    CleanTempFolders();
    m_Enabled = true;
}

DownloadCacheManager::~DownloadCacheManager()
{
    delete m_Current;
}

void DownloadCacheManager::CreateCache(const std::string& name, uint64_t maximumSpace,
                                       bool perApplicationNaming)
{
    // The previous cache is destroyed and its scan joined, so a pointer to it must not be kept
    // across this call.
    delete m_Current;
    m_Current = new DownloadCache();
    // The first Open sets the name that WriteCacheInfo needs to find the folder. The renewed
    // deadline and the settings are in place before the second Open starts the scan.
    m_Current->Open(name, false);
    m_Current->WriteCacheInfo(true);
    m_Current->SetMaximumDiskSpace(maximumSpace);
    m_Current->SetPerApplicationNaming(perApplicationNaming);
    m_Current->Open(name, true);
}

DownloadCacheManager& GetDownloadCacheManager()
{
    // The lock is held while the manager is built and is not recursive, so the constructor must
    // not call this function.
    std::lock_guard<std::mutex> lock(s_ManagerMutex);
    if (!s_Manager)
        s_Manager.reset(new DownloadCacheManager());
    return *s_Manager;
}

void DestroyDownloadCacheManager()
{
    std::lock_guard<std::mutex> lock(s_ManagerMutex);
    // References handed out earlier end here; a later GetDownloadCacheManager builds a new
    // manager.
    s_Manager.reset();
}
