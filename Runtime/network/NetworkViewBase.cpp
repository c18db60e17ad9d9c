/*
 * Keeps the per-view bookkeeping that the session consults: the group, and two bit lists indexed
 * by peer index. The lists grow on demand and have opposite defaults: an index not yet seen counts
 * as in scope, but as not having been sent the initial state.
 */
#include "Runtime/network/NetworkViewBase.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/core/log/Log.h"

namespace
{
void LogView(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogView(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogMessage(text, 0, "", 0, 4);
}
} // namespace

bool NetworkViewBase::SetGroup(uint32_t group)
{
    if (group > 31)
    {
        VELTO_LOG_ERROR("Groups must be between 0 and 31.");
        return false;
    }
    m_Group = group;
    return true;
}

// A query can grow the list, which is why it is not const. With two entries, asking for index 4
// grows it to five, all in scope, and returns true. A negative index is never in scope.
bool NetworkViewBase::IsInScope(int index)
{
    if (index < 0)
        return false;
    const size_t i = static_cast<size_t>(index);
    if (i < m_Scope.size())
        return m_Scope[i];
    m_Scope.resize(i + 1, true);
    return true;
}

void NetworkViewBase::SetScope(int index, bool relevant)
{
    if (index < 0)
        return;
    const size_t i = static_cast<size_t>(index);
    // Remembered before the resize, because the log line below tells a new index from a known one.
    const bool inside = i < m_Scope.size();
    if (!inside)
        m_Scope.resize(i + 1, true);
    m_Scope[i] = relevant;
    if (m_LogLevel >= 1)
    {
        if (inside)
            LogView("Scope index %d is now %s scope for %s", index, relevant ? "in" : "out of",
                    ViewIDToString(m_ViewID).c_str());
        else
            LogView("New scope index %d is now %s scope for %s", index, relevant ? "in" : "out of",
                    ViewIDToString(m_ViewID).c_str());
    }
}

void NetworkViewBase::SetInitialStateSent(int index, bool sent)
{
    if (index < 0)
        return;
    const size_t i = static_cast<size_t>(index);
    if (i < m_InitialStateSent.size())
    {
        m_InitialStateSent[i] = sent;
        if (m_LogLevel >= 1)
            LogView("Initial state being sent to index %d", index);
    }
    else if (sent)
    {
        // Clearing a bit beyond the end needs no entry, as a missing one already reads as not
        // sent. Setting index 3 in an empty list makes four entries, with 0 to 2 false.
        m_InitialStateSent.resize(i + 1, false);
        m_InitialStateSent[i] = true;
    }
}

void NetworkViewBase::ForgetInitialState()
{
    // With no bits left, HasInitialStateSent is false for every index. The saved state copies and
    // m_InitialStateReceived stay as they are.
    m_InitialStateSent.clear();
    m_OwnerAddress.binaryAddress = 0;
}
