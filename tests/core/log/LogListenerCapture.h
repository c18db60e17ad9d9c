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
        Clear();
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
    // An entry whose whole text is `text` (so "player 1" does not stand for "player 10").
    bool Has(const std::string& text) const
    {
        for (const std::string& message : Messages())
        {
            if (message == text)
                return true;
        }
        return false;
    }
    // The entries of one log type (kLogTypeWarning, ...), in order.
    std::vector<std::string> OfType(int type) const
    {
        std::vector<std::string> of;
        for (size_t i = 0; i < Messages().size(); ++i)
        {
            if (Types()[i] == type)
                of.push_back(Messages()[i]);
        }
        return of;
    }
    void Clear()
    {
        Messages().clear();
        Types().clear();
    }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
    static std::vector<int>& Types()
    {
        static std::vector<int> s_Types;
        return s_Types;
    }
    static void Listen(int type, const char* format, va_list args)
    {
        char buffer[4096];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        std::string text(buffer);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        Messages().push_back(text);
        Types().push_back(type);
    }
};
