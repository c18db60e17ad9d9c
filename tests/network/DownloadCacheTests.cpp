// The download cache: entry names against sha1sum, "__info" files, the expiration rules and the
// start-up scan, under a home folder of the test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/DownloadCache.h"
#include "tests/network/NetworkTestHome.h"
#include "tests/network/WebStreamTestSupport.h"

using namespace webtest;

// The directory, the host and everything from the question mark on are left out of the name, so
// the same file from two servers shares one entry. The version joins the digest's input as "@3";
// version 0 adds nothing, so "b.velto" is hashed alone.
TEST(DownloadCache, EntryNamesAreTheDigestOfTheLastPathComponent)
{
    DownloadCache cache;
    EXPECT_EQ(Sha1Of("b.velto@3"), GetCachedEntryName(cache, "http://127.0.0.1:1234/dir/b.velto?x=1", 3));
    EXPECT_EQ(Sha1Of("b.velto"), GetCachedEntryName(cache, "http://127.0.0.1:1234/dir/b.velto?x=1", 0));
    EXPECT_EQ(GetCachedEntryName(cache, "http://a.example/x/b.velto?q", 3),
              GetCachedEntryName(cache, "http://b.example/y/b.velto", 3));
}

TEST(DownloadCache, EntryInfoRoundTripsAndRefusesNamesThatLeaveTheFolder)
{
    NetworkTestHome home("entryinfo");
    const std::string folder = home.path + "/entry";
    CreateDirectoryRecursive(core::string(folder.c_str()));
    ASSERT_GT(WriteEntryInfo(folder, {"CAB-a", "CAB-b"}, 1234), 0u);
    const Bytes info = ReadFile(folder + "/__info");
    // One value a line: -1, the last-used time, the count of names, then the names themselves.
    EXPECT_EQ("-1\n1234\n2\nCAB-a\nCAB-b\n", std::string(info.begin(), info.end()));
    int64_t lastUsed = 0;
    std::vector<std::string> names;
    EXPECT_TRUE(ReadEntryInfo(folder, &lastUsed, &names));
    EXPECT_EQ(1234, lastUsed);
    EXPECT_EQ(2u, names.size());
    for (const char* bad : {"../x", "a/b", "a\\b", ".."})
    {
        // The refusal is checked on the reading side: whatever the write made of the name, the
        // entry must not read back as valid.
        WriteEntryInfo(folder, {bad}, 1);
        EXPECT_FALSE(ReadEntryInfo(folder, nullptr, &names)) << bad;
    }
    // Well formed but for its first line (last used 5, no names), so only the sign of that line
    // can cause the refusal.
    const std::string text = "1\n5\n0\n";
    WriteFile(folder + "/__info", Bytes(text.begin(), text.end()));
    EXPECT_FALSE(ReadEntryInfo(folder, nullptr, nullptr)) << "line 1 must be negative";
}

TEST(DownloadCache, ExpirationDelayIsClampedAndTheScanDropsExpiredEntries)
{
    NetworkTestHome home("expiry");
    const std::string shared = GetCachePath("Shared", true);
    ASSERT_FALSE(shared.empty());
    const std::string old = shared + "/" + std::string(40, 'a');
    const std::string fresh = shared + "/" + std::string(40, 'b');
    CreateDirectoryRecursive(core::string(old.c_str()));
    CreateDirectoryRecursive(core::string(fresh.c_str()));
    // 13000000 seconds is 40000 more than the 12960000 that the delay is clamped to below, so this
    // entry is expired under any delay the cache accepts.
    WriteEntryInfo(old, {}, GetCurrentUnixTime() - 13000000);
    WriteEntryInfo(fresh, {}, GetCurrentUnixTime());

    DownloadCacheManager& manager = GetDownloadCacheManager();
    DownloadCache& cache = manager.GetCurrentCache();
    // The scan runs on a thread of its own; the folders and the index may be looked at only after
    // it has ended.
    cache.WaitForScan();
    EXPECT_TRUE(cache.IsReady());
    EXPECT_FALSE(DirectoryExists(core::string(old.c_str())));
    EXPECT_TRUE(DirectoryExists(core::string(fresh.c_str())));
    ASSERT_EQ(1u, cache.GetIndex().size());

    LogCapture capture;
    // 12960000 seconds is 150 days. The capture has to exist before this call to catch the line it
    // logs.
    cache.SetExpirationDelay(20000000);
    EXPECT_EQ(12960000, cache.GetExpirationDelay());
    EXPECT_TRUE(capture.Contains("Cache expiration may not be higher then 12960000"));
    // The cache folder's own file, unlike an entry's, starts with the expiration deadline. The
    // expected text is built from the cache's getters because the times differ from run to run.
    const Bytes info = ReadFile(shared + "/__info");
    const std::string infoText(info.begin(), info.end());
    const std::string expected =
        FormatString("%llu\n1\n%llu\n", (unsigned long long)cache.GetExpirationDeadline(),
                     (unsigned long long)cache.GetIndex().front().lastUsed)
            .c_str();
    EXPECT_EQ(expected, infoText);
    // Destroyed while the test's home is still in scope, so the manager doesn't outlast the folder
    // its cache works in.
    DestroyDownloadCacheManager();
}

TEST(DownloadCache, ReadyOnlyOnceTheScanEnded)
{
    NetworkTestHome home("ready");
    DownloadCache cache;
    // Without a scan the cache is ready at once; with one, until the thread ends it is not.
    cache.Open("Other", false);
    EXPECT_TRUE(cache.IsReady());
    cache.Open("Other", true);
    // Nothing is expected of IsReady before this wait, as the thread may or may not have ended by
    // then.
    cache.WaitForScan();
    EXPECT_TRUE(cache.IsReady());
}

TEST(DownloadCache, FreeSpaceEvictsOldestEntriesNotInUse)
{
    NetworkTestHome home("evict");
    DownloadCache cache;
    cache.Open("Shared", false);
    const std::string shared = GetCachePath("Shared", true);
    std::vector<std::string> folders;
    for (int i = 0; i < 3; ++i)
    {
        folders.push_back(shared + "/" + std::string(40, char('c' + i)));
        CreateDirectoryRecursive(core::string(folders.back().c_str()));
        // Last used 100, 99 and 98 seconds ago, so folders[0] is the oldest. AddEntry is given no
        // time, only the folder and its size.
        WriteEntryInfo(folders.back(), {}, GetCurrentUnixTime() - 100 + i);
        cache.AddEntry(folders.back(), 100);
    }
    cache.SetMaximumDiskSpace(300);
    // 300 bytes are used of 300 and 150 more are wanted. Dropping the oldest leaves 200 + 150 =
    // 350, still too many; dropping the next leaves 100 + 150 = 250, which fits, so the newest
    // stays.
    EXPECT_TRUE(cache.FreeSpace(150));
    EXPECT_FALSE(DirectoryExists(core::string(folders[0].c_str())));
    EXPECT_FALSE(DirectoryExists(core::string(folders[1].c_str())));
    EXPECT_TRUE(DirectoryExists(core::string(folders[2].c_str())));
    EXPECT_EQ(100u, cache.GetUsedSpace());
}

TEST(DownloadCache, DeletesOnlyFoldersItBuilt)
{
    NetworkTestHome home("ownpaths");
    const std::string outside = home.path + "/Documents/keep";
    CreateDirectoryRecursive(core::string(outside.c_str()));
    CreateDirectoryRecursive(core::string(GetCachePath("Other", true).c_str()));
    // Besides names that climb or hold a separator, the plain name "Temp" is refused too.
    for (const char* name : {"../../Documents/keep", "..", "a/b", "Temp", ""})
        EXPECT_FALSE(DeleteCacheFolder(name)) << name;
    EXPECT_TRUE(DirectoryExists(core::string(outside.c_str())));
    // An ordinary cache name still works, so the refusals above don't come from a function that
    // refuses everything.
    EXPECT_TRUE(DeleteCacheFolder("Other"));
    EXPECT_FALSE(DirectoryExists(core::string(GetCachePath("Other", false).c_str())));
}
