/*
 * Records formatted log entries and console text through two static callbacks that append to
 * function-local static stores. The callbacks take no user pointer, so all captures share these
 * stores, and each constructor empties them. Captures therefore must not be nested: an inner one
 * would wipe what the outer had gathered.
 */
#pragma once
// Log entries with their log type, and the console text, while in scope (the runtime tests).
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/core/log/Log.h"

namespace mono_test
{
// A printf-style message in full, however long.
inline std::string FormatLogText(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It works on a copy because vsnprintf uses up its argument
    // list, and the second pass needs the original untouched.
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::string text(size_t(length), '\0');
    vsnprintf(&text[0], text.size() + 1, format, args);
    return text;
}

struct CapturedLogEntry
{
    int logType;
    std::string text;
};

class MonoLogCapture
{
public:
    MonoLogCapture()
    {
        Entries().clear();
        Console().clear();
        AddLogListener(&Listen);
        SetConsolePrintCallback(&Print);
    }
    ~MonoLogCapture()
    {
        SetConsolePrintCallback(nullptr);
        ClearLogListeners();
    }
    MonoLogCapture(const MonoLogCapture&) = delete;
    MonoLogCapture& operator=(const MonoLogCapture&) = delete;

    const std::vector<CapturedLogEntry>& entries() const { return Entries(); }
    const std::string& console() const { return Console(); }
    // Entries of the type whose text contains the part.
    int CountLog(int logType, const std::string& part) const
    {
        // Counts entries, not occurrences: an entry that holds the part twice adds 1.
        int count = 0;
        for (const CapturedLogEntry& entry : Entries())
            count += (entry.logType == logType && entry.text.find(part) != std::string::npos) ? 1 : 0;
        return count;
    }
    int CountConsole(const std::string& part) const
    {
        int count = 0;
        // The search resumes after the whole match, so overlaps are not counted: "aa" in "aaaa"
        // gives 2.
        for (size_t at = Console().find(part); at != std::string::npos;
             at = Console().find(part, at + part.size()))
            ++count;
        return count;
    }

private:
    static std::vector<CapturedLogEntry>& Entries()
    {
        static std::vector<CapturedLogEntry> s_Entries;
        return s_Entries;
    }
    static std::string& Console()
    {
        static std::string s_Console;
        return s_Console;
    }
    static void Listen(int logType, const char* format, va_list args)
    {
        // Formatted at once, since args is valid only during this call.
        Entries().push_back({logType, FormatLogText(format, args)});
    }
    static int Print(int, const char* format, va_list args)
    {
        Console() += FormatLogText(format, args);
        return 0;
    }
};
} // namespace mono_test
