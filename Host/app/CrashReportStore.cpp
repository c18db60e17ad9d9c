/*
 * Lists, reads and deletes the report files in the sandbox's crash folder. The folder is worked
 * out anew on each call, so nothing is cached between them. A name given by a caller must pass
 * IsPlainName before PathOf turns it into a path, and a report is handed out only after its first
 * two lines have been checked.
 */
#include "Host/app/CrashReportStore.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Host/app/AtomicFile.h"
#include "Host/app/Sandbox.h"

namespace
{
// Compared with the whole first line, so it must equal kMagic in CrashReporter.cpp, which writes
// it.
const char kHeader[] = "VeltoCrashReport 1";
const char kTimePrefix[] = "time ";

// Names come from scripts: only a plain entry of the folder is reached, never a path around it.
bool IsPlainName(const std::string& name)
{
    // A std::string can hold a zero character, but c_str() would end the path there, and a file
    // other than the one checked would be reached.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// With an empty folder this would name a file in the root, so callers rule that out first.
std::string PathOf(const std::string& name)
{
    return GetCrashReportFolder() + "/" + name;
}
} // namespace

std::string GetCrashReportFolder()
{
    const std::string caches = GetSandboxCachesFolder();
    return caches.empty() ? std::string() : caches + "/CrashReports";
}

std::vector<std::string> ListCrashReports()
{
    std::vector<std::string> names;
    const std::string folder = GetCrashReportFolder();
    DIR* directory = folder.empty() ? nullptr : opendir(folder.c_str());
    if (directory == nullptr)
        return names;
    while (dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        struct stat info;
        // A report being written (or left half-written by a killed writer) is not a report.
        const bool temporary = name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
        if (IsPlainName(name) && !temporary && stat(PathOf(name).c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            names.push_back(name);
    }
    closedir(directory);
    // readdir gives the entries in no set order.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadCrashReport(const std::string& name, double& secondsSinceEpoch, std::string& text)
{
    if (!IsPlainName(name) || GetCrashReportFolder().empty())
        return false;
    // A report that cannot be read whole is not given in part.
    std::string bytes;
    std::string reason;
    if (ReadSavedFile(PathOf(name), &bytes, size_t(64) << 20, &reason) != kSavedFileRead)
        return false;
    const size_t headerEnd = bytes.find('\n');
    if (headerEnd == std::string::npos || headerEnd + 1 == bytes.size())
        return false;
    // Without a second newline find gives npos, the largest size_t, and min turns it into the end
    // of the file. In "VeltoCrashReport 1\ntime 5\nX" headerEnd is 18, timeEnd is 25 and the text
    // starts at 26.
    const size_t timeEnd = std::min(bytes.find('\n', headerEnd + 1), bytes.size());
    const std::string header = bytes.substr(0, headerEnd);
    const std::string timeLine = bytes.substr(headerEnd + 1, timeEnd - headerEnd - 1);
    if (header != kHeader || timeLine.compare(0, sizeof(kTimePrefix) - 1, kTimePrefix) != 0)
        return false;
    const std::string digits = timeLine.substr(sizeof(kTimePrefix) - 1);
    char* end = nullptr;
    const double seconds = std::strtod(digits.c_str(), &end);
    // The whole rest of the line must be a number. The negated range also refuses NaN, for which
    // both comparisons are false, and keeps the cast below within long long.
    if (digits.empty() || end == nullptr || *end != '\0' || !(seconds >= 0.0 && seconds < 253402300800.0))
        return false;
    // The fraction is dropped: "time 12.9" gives 12. The outputs are set only here, after the last
    // check.
    secondsSinceEpoch = double(static_cast<long long>(seconds));
    text = timeEnd < bytes.size() ? bytes.substr(timeEnd + 1) : std::string();
    return true;
}

bool RemoveCrashReport(const std::string& name)
{
    if (!IsPlainName(name) || GetCrashReportFolder().empty())
        return false;
    return unlink(PathOf(name).c_str()) == 0;
}
