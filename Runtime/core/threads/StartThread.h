#pragma once
// A std::thread started where the machine may refuse one (its thread limit reached): the refusal is
// logged as the engine's own threads log theirs, and the caller goes on without the thread.
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

#include "Runtime/core/log/Log.h"

// False (and logged) when the thread could not be created; `thread` is then left not joinable.
template <class Entry> bool StartThread(std::thread& thread, const char* name, Entry&& entry)
{
    try
    {
        thread = std::thread(std::forward<Entry>(entry));
        return true;
    }
    catch (const std::system_error& error)
    {
        char message[192];
        snprintf(message, sizeof(message), "Failed to create thread '%s': %d", name, error.code().value());
        LogMessage(message, 0, "", __LINE__, 1);
        return false;
    }
}
