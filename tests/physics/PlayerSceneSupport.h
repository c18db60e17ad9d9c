// The player's real start-up on one scene of this directory's content, for tests that run it in a
// child process of their own binary: the scene and the built-in resources are built into the
// bundle's Data folder beside the engine module, then the engine starts and loads the first scene.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/player/PlayerStartup.h"
#include "Tools/contentbuilder/ContentBuilder.h"

namespace physics_player_test
{
inline bool CopyFileBytes(const core::string& from, const core::string& to)
{
    std::ifstream in(from.c_str(), std::ios::binary);
    std::ofstream out(to.c_str(), std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

inline Velto::GameObject* FindByName(const char* name)
{
    DynamicArray<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDGameObject, objects, false);
    for (Object* object : objects)
        if (std::string(object->GetName()) == name)
            return static_cast<Velto::GameObject*>(object);
    return nullptr;
}

// `scene` names a folder of the physics test content holding mainData.records.
inline void StartPlayerOnScene(const core::string& bundle, const char* scene)
{
    const core::string data = JoinPath(bundle, "Data");
    // The content builder writes through the classes' transfers: the player's class list first.
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    GetManagerTable().InitializeClassIDs();
    {
        ContentBuilder builder;
        builder.SetFileFolder(VELTO_APP_BUNDLE "/System/Library/Fonts");
        const std::string records =
            std::string(VELTO_PHYSICS_TEST_CONTENT_DIR "/") + scene + "/mainData.records";
        ASSERT_TRUE(builder.AddFile(records.c_str()));
        ASSERT_TRUE(builder.AddFile(VELTO_PHYSICS_TEST_CONTENT_DIR
                                    "/../../../content/velto default resources.records"));
        std::string errors;
        const bool built = builder.Build() && builder.WriteFolder(data);
        for (const std::string& error : builder.GetErrors())
            errors += error + "\n";
        ASSERT_TRUE(built) << errors;
    }
    ASSERT_TRUE(CreateDirectoryRecursive(JoinPath(data, "Managed")));
    ASSERT_TRUE(CopyFileBytes(VELTO_APP_BUNDLE "/Data/Managed/VeltoEngine.dll",
                              JoinPath(data, "Managed/VeltoEngine.dll")));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data, bundle));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    PlayerLoadFirstScene();
}
} // namespace physics_player_test
