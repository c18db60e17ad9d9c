#pragma once
// The download cache: downloaded asset bundles kept under <Library>/VeltoCache/<cache name>/, one
// entry folder per URL and version (named by a SHA-1 digest) holding the bundle's files and an
// "__info" file. The index of entries, ordered by last use, is built by a scan on its own thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

const int kMaximumCacheExpirationDelay = 12960000; // 150 days

class DownloadCache
{
public:
    DownloadCache();
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    void Open(const std::string& name, bool scan);
    // Waits for the scan thread.
    void WaitForScan();

    // <root>/<cache name>/<name>; with create, the folder and its parents are made (empty on failure).
    std::string GetEntryPath(const std::string& name, bool create) const;
    std::string GetCachePath() const;

    void AddEntry(const std::string& folder, uint64_t size);
    void Touch(const std::string& folder, int64_t time);
    bool FreeSpace(uint64_t needed);
    bool Clean();
    void SetExpirationDelay(int seconds);
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    void SetMaximumDiskSpace(uint64_t bytes);
    uint64_t GetMaximumDiskSpace();
    uint64_t GetUsedSpace();
    uint64_t GetFreeSpace();
    int64_t GetExpirationDeadline() const { return m_ExpirationDeadline; }
    bool IsReady() const { return m_ScanDone.load(); }
    bool UsesPerApplicationNaming() const { return m_PerApplicationNaming; }
    void SetPerApplicationNaming(bool perApplication) { m_PerApplicationNaming = perApplication; }
    const std::string& GetName() const { return m_Name; }

    bool IsVersionCached(const std::string& url, int version);
    bool MarkAsUsed(const std::string& url, int version);
    // The no-backup attribute set on, or removed from, every file a readable entry lists; false
    // when the entry cannot be read.
    bool SetNoBackupFlag(const std::string& url, int version);
    bool ResetNoBackupFlag(const std::string& url, int version);

    struct Entry
    {
        std::string path;
        uint64_t size;
        int version;
        int64_t lastUsed;
    };
    std::vector<Entry> GetIndex();

    // Writes "__info" of the cache folder, when it exists.
    void WriteCacheInfo(bool refreshDeadline);

private:
    bool MarkEntryFiles(const std::string& url, int version, bool noBackup);
    void Scan();
    void InsertEntry(const Entry& entry);
    bool ReadCacheInfo();

    bool m_PerApplicationNaming = false;
    std::string m_Name;
    int64_t m_ExpirationDeadline = 2147483647;
    uint64_t m_UsedSpace = 0;
    uint64_t m_MaximumSpace = 9223372036854775807ull;
    int m_ExpirationDelay = kMaximumCacheExpirationDelay;
    std::thread m_ScanThread;
    std::atomic<bool> m_ScanDone{false};
    std::atomic<bool> m_ScanQuit{false};
    std::recursive_mutex m_Mutex;
    std::vector<Entry> m_Index;
};

class DownloadCacheManager
{
public:
    DownloadCacheManager();
    ~DownloadCacheManager();
    DownloadCache& GetCurrentCache() { return *m_Current; }
    void CreateCache(const std::string& name, uint64_t maximumSpace, bool perApplicationNaming);
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    struct CacheRecord
    {
        std::string name;
        uint64_t usedSpace; // fills in while the record's scan runs
        int64_t expirationDeadline;
    };
    // Every cache folder under the root but "Temp", each opened once with a scan; a cache whose
    // deadline has passed is deleted instead of listed. Kept until a cache folder is deleted.
    // Main thread.
    std::vector<CacheRecord> ListCaches();

private:
    DownloadCache* m_Current = nullptr;
    bool m_Enabled = true;
    std::vector<std::unique_ptr<DownloadCache>> m_Listed;
    bool m_ListBuilt = false;
};

// Created on first use (which starts the scan of "Shared").
DownloadCacheManager& GetDownloadCacheManager();
// Drops the manager (engine shutdown, tests): the scan is stopped and joined.
void DestroyDownloadCacheManager();

// <Library>/VeltoCache, where Library is the parent of the application's caches folder; empty when
// there is none.
std::string GetCacheRoot();
// The root joined with relative (the root for ""); with create the folder is made (empty on failure).
std::string GetCachePath(const std::string& relative, bool create);

// SHA-1 hex of the URL's last path component cut at "?", plus "@<version>" for a version not 0.
std::string GetCachedEntryName(const DownloadCache& cache, const std::string& url, int version);

// "__info" of an entry: "-1\n<last used>\n<n>\n<name>\n..."; the write returns its length (0: failed).
size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names, int64_t time);
bool ReadEntryInfo(const std::string& folder, int64_t* lastUsed, std::vector<std::string>* names);
// A name an entry file may have: not empty, no "/", "\\" or "..", not "__info" or "__lock".
bool IsValidCachedFileName(const std::string& name);
// Removes a folder the cache made (inside the cache root), unless it is in use.
bool DeleteCacheFolder(const std::string& name);
// Deletes every folder under <root>/Temp that is not in use.
void CleanTempFolders();
int64_t GetCurrentUnixTime();
