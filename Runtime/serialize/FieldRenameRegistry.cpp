/*
 * Keeps one process-wide map from a class name and a field's current name to the set of its
 * earlier names. Registration creates the map when needed, lookups never do, and clean-up deletes
 * it. Renames known only to an object go through a separate installed query that does not touch
 * the map.
 */
#include "Runtime/serialize/FieldRenameRegistry.h"

#include <map>
#include <utility>

#include "Runtime/core/registries/StartupCleanup.h"

namespace
{
typedef std::pair<const char*, const char*> ClassAndField;

// Byte-wise by class name, then by new name.
struct ClassAndFieldLess
{
    bool operator()(const ClassAndField& a, const ClassAndField& b) const
    {
        const int byClass = std::strcmp(a.first, b.first);
        if (byClass != 0)
            return byClass < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

// Keys compare by text, so equal names match even when they are different literals.
typedef std::map<ClassAndField, FieldOldNames, ClassAndFieldLess> FieldRenameMap;
FieldRenameMap* s_Renames = nullptr;
ObjectFieldRenameQuery s_ObjectQuery = nullptr;

StartupCleanupRegistration s_Registration(InitializeFieldRenameRegistry, CleanupFieldRenameRegistry, 0);
} // namespace

void InitializeFieldRenameRegistry()
{
    if (s_Renames == nullptr)
        s_Renames = new FieldRenameMap();
}

void CleanupFieldRenameRegistry()
{
    delete s_Renames;
    // Reset so that a later initialization or registration builds a new map.
    s_Renames = nullptr;
}

void RegisterFieldRename(const char* className, const char* oldName, const char* newName)
{
    InitializeFieldRenameRegistry();
    (*s_Renames)[ClassAndField(className, newName)].insert(oldName);
}

const FieldOldNames* FindFieldRenames(const char* className, const char* newName)
{
    if (s_Renames == nullptr)
        return nullptr;
    // The returned set belongs to the map and is valid until clean-up.
    auto found = s_Renames->find(ClassAndField(className, newName));
    return found != s_Renames->end() ? &found->second : nullptr;
}

void SetObjectFieldRenameQuery(ObjectFieldRenameQuery query)
{
    s_ObjectQuery = query;
}

bool IsObjectFieldRenamedFrom(const Object& object, const char* newName, const char* oldName)
{
    return s_ObjectQuery != nullptr && s_ObjectQuery(object, newName, oldName);
}
