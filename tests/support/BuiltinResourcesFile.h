#pragma once
// The built-in resources read from a built Data folder's file instead of the library's.
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/PersistentManager.h"

// Registers the built-in resources of the file at `path`; false when they could not be.
inline bool RegisterBuiltinResourcesFile(const char* path)
{
    if (GetPersistentManagerPtr() == nullptr)
        InitPersistentManager();
    GetPersistentManagerPtr()->SetPathRemap("library/velto default resources", path);
    RegisterBuiltinResources();
    return AreBuiltinResourcesRegistered();
}
