/*
 * Reads and writes preferences through one installed store, with flags kept as text on top of the
 * string functions.
 */
#include "Runtime/gfx/PreferenceHelpers.h"

#include "Runtime/core/log/Log.h"

namespace
{
// Not owned: the installed store must outlive its use here or be replaced first.
PreferenceTextStore* s_Store = nullptr;
}

void SetPreferenceTextStore(PreferenceTextStore* store)
{
    s_Store = store;
}

core::string GetPrefString(const char* key)
{
    if (s_Store == nullptr || key == nullptr)
        return core::string();
    return s_Store->GetString(key, core::string());
}

bool GetPrefBool(const char* key, bool defaultValue)
{
    // A missing store, key or value arrives as empty text, which matches neither word and so ends
    // in defaultValue.
    const core::string value = GetPrefString(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetPrefString(const char* key, const core::string& value)
{
    if (key == nullptr)
        return;
    if (s_Store == nullptr)
    {
        LogMessage("Player preferences are not available; the value was not stored", 0, "", __LINE__, 1);
        return;
    }
    s_Store->SetString(key, value);
}

void SetPrefBool(const char* key, bool value)
{
    SetPrefString(key, core::string(value ? "yes" : "no"));
}
