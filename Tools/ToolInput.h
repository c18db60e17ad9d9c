#pragma once
// The files a tool reads whole: anything but a regular file is refused at once, before it is opened
// (a fifo with no writer would wait for ever, a folder reads as nothing).
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace tool_input
{
// "'PATH' is not a regular file" for a folder, a fifo, a device or a socket at path; "" for a regular
// file, and for a name with nothing behind it (the reader says it is missing).
inline std::string NotAFile(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return std::string();
    return "'" + path + "' is not a regular file";
}

// True, having said "TOOL: 'PATH' is not a regular file" on standard error, when path names
// something other than a regular file.
inline bool Refused(const char* tool, const std::string& path)
{
    const std::string why = NotAFile(path);
    if (!why.empty())
        std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
    return !why.empty();
}
} // namespace tool_input
