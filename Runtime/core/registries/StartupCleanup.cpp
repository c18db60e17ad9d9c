#include "Runtime/core/registries/StartupCleanup.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Made on first use: units register from their static initialisers, in any order.
StartupCleanupTable& GetStartupCleanupTable()
{
    static StartupCleanupTable table;
    return table;
}
} // namespace

bool StartupCleanupTable::Add(const StartupCleanupRecord& record)
{
    if (m_Count >= kMaxEntries)
    {
        // Registration runs during static initialisation, before the log can be relied on.
        fprintf(stderr, "Start-up table is full (%d entries); a unit's start-up and clean-up are dropped\n",
                int(kMaxEntries));
        return false;
    }
    m_Entries[m_Count++] = record;
    return true;
}

void StartupCleanupTable::RunStartup()
{
    if (m_Count == 0)
        return;
    std::stable_sort(m_Entries, m_Entries + m_Count,
                     [](const StartupCleanupRecord& a, const StartupCleanupRecord& b)
                     { return a.order < b.order; });
    // An init function may register further entries: the count is read again after each call.
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].init != nullptr)
            m_Entries[i].init();
    }
}

void StartupCleanupTable::RunCleanup()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup();
    }
}

StartupCleanupRecord& RegisterStartupCleanupCallbacks(StartupCleanupRecord& record,
                                                      StartupCleanupFunction init,
                                                      StartupCleanupFunction cleanup, int order)
{
    record.order = order;
    record.init = init;
    record.cleanup = cleanup;
    GetStartupCleanupTable().Add(record);
    return record;
}

void RunStartupCallbacks()
{
    GetStartupCleanupTable().RunStartup();
}

void RunCleanupCallbacks()
{
    GetStartupCleanupTable().RunCleanup();
}

int GetStartupCleanupCount()
{
    return GetStartupCleanupTable().Count();
}
