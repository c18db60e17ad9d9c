/*
 * Writes game data to disk from objects created in code, then starts the player on it. StartPlayer
 * has the bundle folder write the files, runs both engine start-up halves and asks for the first
 * scene; RunFramesUntilLoaded then steps frames, and the name lookups inspect the live game
 * objects. The objects made for writing are deleted before start-up, so they do not turn up in
 * those lookups. The manager table is shared by the whole process, so both writing mainData and
 * the teardown empty its slots.
 */
#include "tests/player/startup/StartupTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerLoopServices.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "tests/objects/ObjectTestSupport.h"
#include "tests/player/startup/GlobalManagerWriter.h"
#include "tests/support/TempRoot.h"

namespace startup_test
{
namespace
{
// The local ID is taken by reference so that numbering runs on from what the caller has already
// written. Starting at 1 with three game objects, the pairs get 1 and 2, 3 and 4, 5 and 6, and a
// LightmapSettings object gets 7. Each created object also goes into `made`, which the caller must
// delete after writing.
void AddScene(const SceneLayout& scene, SerializedFileWriter& writer, int32_t& localID,
              std::vector<Object*>& made)
{
    Transform* previous = nullptr;
    for (int i = 0; i < scene.count; ++i)
    {
        Velto::GameObject* gameObject =
            static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
        gameObject->Reset();
        gameObject->SetName((scene.prefix + std::to_string(i)).c_str());
        gameObject->SetSelfActiveInternal(true);
        Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        // Both ends of the link are set here: the father in the child, and the child in the
        // father's list. The first object has no predecessor and stays a root.
        if (scene.chained && previous != nullptr)
        {
            transform->SetFatherInternal(previous);
            previous->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
        }
        previous = transform;
        made.push_back(gameObject);
        made.push_back(transform);
        writer.AddObject(*gameObject, localID++);
        writer.AddObject(*transform, localID++);
    }
    if (scene.withLightmapSettings)
    {
        Object* settings = Object::CreateByClassID(kClassIDLightmapSettings);
        settings->Reset();
        made.push_back(settings);
        writer.AddObject(*settings, localID++);
    }
}

// Clearing the list afterwards leaves no dangling pointers in it, so a second call does nothing.
void DeleteMade(std::vector<Object*>& made)
{
    for (Object* object : made)
        DeleteObject(object);
    made.clear();
}

bool WriteScene(const core::string& path, const SceneLayout& scene)
{
    SerializedFileWriter writer;
    std::vector<Object*> made;
    int32_t localID = 1;
    AddScene(scene, writer, localID, made);
    // The result is held until the objects are deleted, so a failed write frees them too.
    const bool written = writer.WriteToFile(path);
    DeleteMade(made);
    return written;
}
} // namespace

BundleFolder::BundleFolder()
{
    test_support::TempName pattern("velto-startup-XXXXXX");
    // mkdtemp fills in the X's within the buffer it is given and returns that same buffer, or null
    // on failure, so the path is copied into m_Bundle.
    const char* made = mkdtemp(pattern);
    m_Bundle = made != nullptr ? made : "";
    CreateDirectory(DataPath());
}

BundleFolder::~BundleFolder()
{
    if (!m_Bundle.empty())
        RemovePath(m_Bundle);
}

core::string BundleFolder::DataPath() const
{
    return JoinPath(m_Bundle, "Data");
}

// Stops at the first file that fails, leaving later levels unwritten. With writeMainData off, the
// level files are still written.
bool BundleFolder::Write(const DataLayout& layout)
{
    EnsureObjectClassesRegistered();
    GetManagerTable().InitializeClassIDs();

    if (layout.writeMainData)
    {
        SerializedFileWriter writer;
        std::vector<Object*> made;
        int32_t localID = 1;
        // Acts on the BuildSettings manager alone; the cast gives null for other classes and
        // leaves them as they are. The old levels are cleared so that the list holds exactly the
        // layout's paths.
        const auto fillBuildSettings = [&layout](Object& manager)
        {
            if (BuildSettings* build = DynamicObjectCast<BuildSettings>(&manager))
            {
                build->levels.clear();
                for (const std::string& level : layout.levels)
                    build->levels.push_back(level.c_str());
                build->m_Version = layout.contentVersion.c_str();
            }
        };
        AddGlobalManagers(writer, localID, made, fillBuildSettings);
        AddScene(layout.mainScene, writer, localID, made);
        const bool written = writer.WriteToFile(JoinPath(DataPath(), "mainData"));
        // The table must not keep the deleted managers.
        for (int slot = 0; slot < kManagerCount; ++slot)
            SetGameManagerByIndex(slot, nullptr);
        DeleteMade(made);
        EXPECT_TRUE(written);
        if (!written)
            return false;
    }
    for (const std::pair<int, SceneLayout>& level : layout.levelFiles)
    {
        // Keys start at 1, because the first scene lives in mainData; a key of 0 would produce the
        // name "level-1".
        const core::string path = JoinPath(DataPath(), ("level" + std::to_string(level.first - 1)).c_str());
        const bool written = WriteScene(path, level.second);
        EXPECT_TRUE(written) << path;
        if (!written)
            return false;
    }
    return true;
}

bool BundleFolder::WriteSceneFile(const std::string& name, const SceneLayout& scene)
{
    EnsureObjectClassesRegistered();
    const bool written = WriteScene(JoinPath(DataPath(), name.c_str()), scene);
    EXPECT_TRUE(written) << name;
    return written;
}

// Names are sorted as text, so "Main10" comes before "Main2", and duplicates are kept. An empty
// prefix matches every name.
std::vector<std::string> GameObjectNames(const std::string& prefix)
{
    DynamicArray<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDGameObject, objects, true);
    std::vector<std::string> names;
    for (Object* object : objects)
    {
        const std::string name = object->GetName();
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Needs the full name, not a prefix. If several objects share it, the first one found is returned;
// null means there is none.
Object* FindGameObject(const std::string& name)
{
    DynamicArray<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDGameObject, objects, true);
    for (Object* object : objects)
    {
        if (name == object->GetName())
            return object;
    }
    return nullptr;
}

void StartupTest::SetUp()
{
    ResetPlayerStateForTests();
}

// Runs before the fixture's members are destroyed, so the player is shut down while its bundle
// folder still exists.
void StartupTest::TearDown()
{
    // A start-up that got far enough is shut down the way the shell does it.
    if (GetPersistentManagerPtr() != nullptr)
        PlayerCleanup(true, true);
    SetPlayerStartupServices(nullptr);
    SetPlayerLoopServices(nullptr);
    SetPreloadServices(nullptr);
    ReleasePreloadManager();
    // Tested again because a persistent manager may still exist here.
    if (GetPersistentManagerPtr() != nullptr)
        CleanupPersistentManager();
    for (int slot = 0; slot < kManagerCount; ++slot)
        SetGameManagerByIndex(slot, nullptr);
    ClearBaseFolder();
    ResetPlayerStateForTests();
}

// On failure nothing is undone here; TearDown deals with whatever had already started.
bool StartupTest::StartPlayer()
{
    if (!m_Bundle.Write(m_Layout))
        return false;
    if (!PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()))
        return false;
    if (!PlayerInitEngineGraphics())
        return false;
    PlayerLoadFirstScene();
    return true;
}

// The load is checked again after each frame, so the frame that finishes it is not followed by a
// sleep. Running out of frames fails the test without ending it.
void StartupTest::RunFramesUntilLoaded(int frames)
{
    for (int i = 0; i < frames && PlayerIsLoadingLevel(); ++i)
    {
        PlayerLoop();
        if (PlayerIsLoadingLevel())
            Thread::Sleep(0.002);
    }
    EXPECT_FALSE(PlayerIsLoadingLevel());
}
} // namespace startup_test
