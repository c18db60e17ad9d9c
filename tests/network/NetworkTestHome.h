/*
 * Points the engine's application folders at a directory named after the process id and the test,
 * and copies log lines into a static list that is searched by substring. That list and its mutex
 * are shared by all LogCapture objects, so constructing one discards what an earlier one had
 * gathered.
 */
#pragma once
// A sandbox home of the test's own (Library/Caches under it, so the cache root is
// <home>/Library/VeltoCache), removed at the end, and a capture of the engine's log.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/DownloadCache.h"
#include "tests/support/TempRoot.h"

struct NetworkTestHome
{
    explicit NetworkTestHome(const std::string& name)
    {
        path = test_support::TempPath("velto-network-home-") + std::to_string(getpid()) + "-" + name;
        // A run that never reached its destructor may have left files under a reused process id,
        // so the path is cleared first.
        RemovePath(core::string(path.c_str()));
        CreateDirectoryRecursive(core::string((path + "/Library/Caches").c_str()));
        CreateDirectoryRecursive(core::string((path + "/Documents").c_str()));
        SetApplicationFolders(core::string((path + "/bundle").c_str()),
                              core::string((path + "/Documents").c_str()),
                              core::string((path + "/Library/Caches").c_str()));
    }
    ~NetworkTestHome()
    {
        // The cache manager goes before the directory its cache root lies in.
        DestroyDownloadCacheManager();
        RemovePath(core::string(path.c_str()));
    }
    std::string CacheRoot() const { return path + "/Library/VeltoCache"; }
    std::string path;
};

class LogCapture
{
public:
    LogCapture()
    {
        // The listener is added once per process; adding it again would record each line twice and
        // double Count.
        static bool s_Installed = AddLogListener(&Record);
        (void)s_Installed;
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }
    bool Contains(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Counts lines, not occurrences: a line holding the text twice adds 1.
    int Count(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        int count = 0;
        for (const std::string& line : Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }
    static void Record(int, const char* format, va_list args)
    {
        char buffer[4096];
        // Text past 4095 characters is cut, so a longer line can be matched only by its beginning.
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(buffer);
    }
};
