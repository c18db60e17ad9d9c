#pragma once
// Player preferences: integers, floats and strings kept in the application's user-defaults
// domain (the host's property-list store), so they survive restarts. Main thread only.
// Every operation maps its key through MakeKey first.
#include <cstdint>
#include <string>

#include "Runtime/core/strings/String.h"

namespace PlayerPrefs
{
// The store's key for an engine key: a copy with every "@" replaced by "_", so "a@b" and
// "a_b" name the same entry.
std::string MakeKey(const core::string& key);

// The setters always succeed; changes are visible at once and reach storage at the next Sync.
bool SetInt(const core::string& key, int32_t value);
bool SetFloat(const core::string& key, float value);
bool SetString(const core::string& key, const core::string& value);

// Each getter gives the caller's default when the key is missing or holds another kind:
// an integer never reads as a float, a float never as an integer, a string never as a number.
int32_t GetInt(const core::string& key, int32_t defaultValue);
float GetFloat(const core::string& key, float defaultValue);
core::string GetString(const core::string& key, const core::string& defaultValue);

// True for any stored object, also one that no typed getter reads.
bool HasKey(const core::string& key);
void DeleteKey(const core::string& key);
// Removes every key of the application's own domain; keys that other domains supply stay.
void DeleteAll();
// Writes pending changes to storage; a failure is logged.
void Sync();
} // namespace PlayerPrefs
