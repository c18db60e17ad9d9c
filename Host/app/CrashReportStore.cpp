#include "Host/app/CrashReportStore.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Host/app/Sandbox.h"

namespace
{
const char kHeader[] = "VeltoCrashReport 1";
const char kTimePrefix[] = "time ";

// Names come from scripts: only a plain entry of the folder is reached, never a path around it.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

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
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadCrashReport(const std::string& name, double& secondsSinceEpoch, std::string& text)
{
    if (!IsPlainName(name) || GetCrashReportFolder().empty())
        return false;
    std::ifstream in(PathOf(name), std::ios::binary);
    std::string header;
    std::string timeLine;
    if (!in || !std::getline(in, header) || header != kHeader || !std::getline(in, timeLine) ||
        timeLine.compare(0, sizeof(kTimePrefix) - 1, kTimePrefix) != 0)
        return false;
    const std::string digits = timeLine.substr(sizeof(kTimePrefix) - 1);
    char* end = nullptr;
    const double seconds = std::strtod(digits.c_str(), &end);
    if (digits.empty() || end == nullptr || *end != '\0' || !(seconds >= 0.0 && seconds < 253402300800.0))
        return false;
    std::ostringstream rest;
    rest << in.rdbuf();
    secondsSinceEpoch = double(static_cast<long long>(seconds));
    text = rest.str();
    return true;
}

bool RemoveCrashReport(const std::string& name)
{
    if (!IsPlainName(name) || GetCrashReportFolder().empty())
        return false;
    return unlink(PathOf(name).c_str()) == 0;
}
