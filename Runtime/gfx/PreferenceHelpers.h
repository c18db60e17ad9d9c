#pragma once
// Player preferences read and written as text and as "yes"/"no" flags.
#include "Runtime/core/strings/String.h"

// The text store behind the helpers: the player preferences of the shell. The shell installs it;
// tests install their own.
class PreferenceTextStore
{
public:
    virtual ~PreferenceTextStore() {}
    // The stored text, or defaultValue when the key is missing or holds no text.
    virtual core::string GetString(const char* key, const core::string& defaultValue) = 0;
    virtual bool SetString(const char* key, const core::string& value) = 0;
};

// Null removes the store: reads then give their defaults and writes are refused with an error.
void SetPreferenceTextStore(PreferenceTextStore* store);

core::string GetPrefString(const char* key);
// "yes" is true, "no" false; any other text, in any other letter case too, gives defaultValue.
bool GetPrefBool(const char* key, bool defaultValue);
void SetPrefString(const char* key, const core::string& value);
void SetPrefBool(const char* key, bool value);
