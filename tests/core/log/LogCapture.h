/*
 * Installs a static function as the console callback and stores each formatted line with its level
 * for the test to inspect. The callback receives no object pointer, so all instances share one
 * State. Creating a capture empties the list, which means that a nested one wipes the lines of the
 * outer one. A mutex guards the state, since lines may arrive from several threads.
 */
#pragma once
// Test helper: routes console output into a buffer while in scope.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/core/log/Log.h"

struct ConsoleLine
{
    int level;
    std::string text;
};

class LogCapture
{
public:
    // alsoStdout: the callback answers 1, so the sink prints on standard output too.
    explicit LogCapture(bool alsoStdout = false)
    {
        State& state = GetState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.lines.clear();
        state.result = alsoStdout ? 1 : 0;
        SetConsolePrintCallback(&Capture);
    }
    ~LogCapture()
    {
        // Also removes callbacks, listeners and hooks that the test installed, so they do not
        // carry over into the next test.
        SetConsolePrintCallback(nullptr);
        SetManagedLogCallback(nullptr, false);
        ClearLogListeners();
        SetLogPreHook(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns a copy taken under the lock, so the caller can walk it while other threads still
    // log.
    std::vector<ConsoleLine> Lines() const
    {
        State& state = GetState();
        std::lock_guard<std::mutex> lock(state.mutex);
        return state.lines;
    }

    std::string Text() const
    {
        std::string all;
        for (const ConsoleLine& line : Lines())
            all += line.text;
        return all;
    }

    bool Contains(const std::string& needle) const { return Text().find(needle) != std::string::npos; }

private:
    struct State
    {
        std::mutex mutex;
        std::vector<ConsoleLine> lines;
        int result = 0;
    };

    static State& GetState()
    {
        static State state;
        return state;
    }

    static int Capture(int level, const char* format, va_list args)
    {
        // Measuring uses up an argument list, so it gets a copy and args stays fresh for the real
        // print.
        va_list copy;
        va_copy(copy, args);
        int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        vsnprintf(&text[0], text.size() + 1, format, args);

        State& state = GetState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.lines.push_back({level, text});
        return state.result;
    }
};
