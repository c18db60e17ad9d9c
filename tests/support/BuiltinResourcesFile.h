#pragma once
// The built-in resources read from a built Data folder's file instead of the library's.
#include <gtest/gtest.h>
#include <set>

#include "Runtime/objects/Object.h"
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

// What the cases loaded from the built-in resources file (shaders, materials, font, skin) stays
// loaded from one case and device to the next, as in the player; it goes when the process's tests
// end.
class BuiltinResourcesCleanup : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (!AreBuiltinResourcesRegistered() || GetPersistentManagerPtr() == nullptr)
            return;
        std::set<int> loaded;
        GetPersistentManager().CollectLoadedInstanceIDs(GetBuiltinResourceTable().GetPath(), loaded);
        for (int instanceID : loaded)
            DestroyObjectByInstanceID(instanceID);
    }
};
inline ::testing::Environment* const s_BuiltinResourcesCleanup =
    ::testing::AddGlobalTestEnvironment(new BuiltinResourcesCleanup);
