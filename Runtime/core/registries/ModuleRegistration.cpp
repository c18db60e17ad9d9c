/*
 * Collects modules' function pairs in one fixed-size list and later calls them in the order they
 * were added, in two separate passes.
 */
#include "Runtime/core/registries/ModuleRegistration.h"

#include <cstdio>

namespace
{
// Constant-initialised through its constexpr constructor, so it is ready before the static
// initialisers that add to it.
ModuleRegistrationList g_ModuleRegistrations;
}

bool ModuleRegistrationList::Add(const ModuleRegistration& registration)
{
    if (m_Count >= kMaxEntries)
    {
        // Modules register from static initialisers, before the log can be relied on.
        fprintf(stderr, "Module registration list is full (%d entries); a module is dropped\n",
                int(kMaxEntries));
        return false;
    }
    m_Entries[m_Count++] = registration;
    return true;
}

void ModuleRegistrationList::RegisterClasses(void* argument)
{
    // m_Count is read on each round, so an entry added by a callback is also reached in this pass.
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].registerClasses != nullptr)
            m_Entries[i].registerClasses(argument);
    }
}

void ModuleRegistrationList::RunSecondCallbacks()
{
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].second != nullptr)
            m_Entries[i].second();
    }
}

void AddModuleRegistration(const ModuleRegistration& registration)
{
    g_ModuleRegistrations.Add(registration);
}

void RegisterModuleClasses(void* argument)
{
    g_ModuleRegistrations.RegisterClasses(argument);
}

void RunModuleSecondCallbacks()
{
    g_ModuleRegistrations.RunSecondCallbacks();
}
