#pragma once
// Renamed serialized fields: (class name, new name) -> the field's old names. Class start-up
// routines fill it; the strings are kept, not copied, so callers pass literals.
#include <cstring>
#include <set>

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::set<const char*, CStringLess> FieldOldNames;

void RegisterFieldRename(const char* className, const char* oldName, const char* newName);
// Null when no rename of (className, newName) was registered.
const FieldOldNames* FindFieldRenames(const char* className, const char* newName);
// Start-up and clean-up of the registry (also done on first use).
void InitializeFieldRenameRegistry();
void CleanupFieldRenameRegistry();
