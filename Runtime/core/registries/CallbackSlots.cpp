/*
 * Keeps one process-wide table of callbacks, filled by Add, thinned by Remove or Clear and run by
 * Invoke; a group outside 0 to 7 has no effect.
 */
#include "Runtime/core/registries/CallbackSlots.h"

namespace
{
// The constexpr constructor makes this constant-initialised, so static initialisers elsewhere can
// already add to it.
CallbackSlots g_CallbackTable;

bool IsValidGroup(int group)
{
    return group >= 0 && group < CallbackSlots::kGroupCount;
}
} // namespace

void CallbackSlots::Add(int group, CallbackFunction function)
{
    if (!IsValidGroup(group))
        return;
    for (CallbackFunction& slot : m_Slots[group])
    {
        // Removed functions leave a gap that is filled first, so a later addition can run before
        // older ones.
        if (slot == nullptr)
        {
            slot = function;
            return;
        }
    }
}

void CallbackSlots::Remove(int group, CallbackFunction function)
{
    if (!IsValidGroup(group))
        return;
    for (CallbackFunction& slot : m_Slots[group])
    {
        if (slot == function)
            slot = nullptr;
    }
}

void CallbackSlots::Invoke(int group)
{
    if (!IsValidGroup(group))
        return;
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[group][i] != nullptr)
            m_Slots[group][i]();
    }
}

void CallbackSlots::Clear(int group)
{
    if (!IsValidGroup(group))
        return;
    for (CallbackFunction& slot : m_Slots[group])
        slot = nullptr;
}

CallbackFunction CallbackSlots::Get(int group, int slot) const
{
    if (!IsValidGroup(group) || slot < 0 || slot >= kSlotCount)
        return nullptr;
    return m_Slots[group][slot];
}

CallbackSlots& GetCallbackTable()
{
    return g_CallbackTable;
}
