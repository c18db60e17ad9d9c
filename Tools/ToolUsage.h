#pragma once
// The tools' command-line conventions: `--help` prints the usage on standard output and the tool
// exits 0; a wrong command line prints it on standard error and exits 2. An empty path, an option
// where a path goes and an option a tool does not know are wrong command lines.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tool_usage
{
// True when an argument before a lone "--" is `--help`; the usage is then printed.
inline bool Help(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

// The usage on standard error; the status of a wrong command line.
inline int Wrong(const char* usage)
{
    std::fputs(usage, stderr);
    return 2;
}

// True for an argument that reads as an option ("-x", "--name"); a lone "-" is a path.
inline bool IsOption(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0';
}
// True for an argument that can name a file or folder: not empty (the file layer would take ""
// for the root folder) and not an option.
inline bool IsPath(const char* argument)
{
    return argument[0] != '\0' && !IsOption(argument);
}

// A whole number from low to high, the whole argument; false for "abc", "2x" or one out of range.
inline bool ParseInt(const char* text, long low, long high, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = int(value);
    return true;
}

// A finite number from low to high, the whole argument.
inline bool ParseFloat(const char* text, float low, float high, float& out)
{
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < low || value > high)
        return false;
    out = value;
    return true;
}
} // namespace tool_usage
