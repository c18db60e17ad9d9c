#pragma once
// Test helper: collects the text of every log entry through a log listener while in scope.
// Entries arrive as "text\n\n"; the trailing newlines are dropped.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/core/log/Log.h"

class LogListenerCapture
{
public:
    LogListenerCapture()
    {
        Messages().clear();
        AddLogListener(&Listen);
    }
    ~LogListenerCapture() { ClearLogListeners(); }
    LogListenerCapture(const LogListenerCapture&) = delete;
    LogListenerCapture& operator=(const LogListenerCapture&) = delete;

    const std::vector<std::string>& messages() const { return Messages(); }
    size_t Count() const { return Messages().size(); }
    bool Contains(const std::string& part) const
    {
        for (const std::string& message : Messages())
        {
            if (message.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
    static void Listen(int, const char* format, va_list args)
    {
        char buffer[2048];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        std::string text(buffer);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        Messages().push_back(text);
    }
};
