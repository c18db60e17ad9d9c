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
// Renames that only an object itself knows (a script's fields name their earlier names in
// attributes): the scripting layer installs the query. False without one.
class Object;
typedef bool (*ObjectFieldRenameQuery)(const Object& object, const char* newName, const char* oldName);
void SetObjectFieldRenameQuery(ObjectFieldRenameQuery query);
bool IsObjectFieldRenamedFrom(const Object& object, const char* newName, const char* oldName);

// Start-up and clean-up of the registry (also done on first use).
void InitializeFieldRenameRegistry();
void CleanupFieldRenameRegistry();
