#pragma once
// Console text of the engine while in scope, for the cloning and manager tests. Named apart from
// the other capture helpers: the serialize test binary links several.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/core/log/Log.h"

namespace clone_test
{
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        Text().clear();
        SetConsolePrintCallback(&Capture);
    }
    ~ConsoleCapture() { SetConsolePrintCallback(nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::string& text() const { return Text(); }
    bool Contains(const std::string& needle) const { return Text().find(needle) != std::string::npos; }
    // Occurrences of the text, not overlapping.
    int Count(const std::string& needle) const
    {
        int count = 0;
        for (size_t at = Text().find(needle); at != std::string::npos;
             at = Text().find(needle, at + needle.size()))
            ++count;
        return count;
    }

private:
    static std::string& Text()
    {
        static std::string s_Text;
        return s_Text;
    }
    static int Capture(int, const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        const int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0)
        {
            std::string piece(size_t(length), '\0');
            vsnprintf(&piece[0], piece.size() + 1, format, args);
            Text() += piece;
        }
        return 0;
    }
};
} // namespace clone_test
