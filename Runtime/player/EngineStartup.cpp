#include "Runtime/player/EngineStartup.h"

#include <chrono>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/CursorSettings.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/GameManagerLoading.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
// Hide-flags value of "do not save" (flags word bit 17).
const int kHideDontSave = 4;
// Delayed calls that wait for a level to be loaded.
const int kDelayedCallLevelLoadedMask = 16;
// Callback groups of the callback table.
const int kLevelUnloadedCallbackGroup = 2;
const int kGraphicsInitializedCallbackGroup = 5;

// The player's class attachments and hooks are made once per process; the class-callbacks table
// they feed is freed by every engine clean-up, so it is filled again by the next start-up.
bool s_ClassListRegistered = false;
bool s_ClassCallbacksRegistered = false;
bool s_EngineGraphicsInitialized = false;

bool IsDontSave(const Object& object)
{
    return (object.GetHideFlags() & kHideDontSave) != 0;
}

bool IsManager(const Object& object)
{
    return Object::IsDerivedFromClassID(object.GetClassID(), kClassIDGameManager);
}

void CollectGameObjectIDs(DynamicArray<int>& ids)
{
    Object::FindAllDerivedObjects(kClassIDGameObject, &ids, true);
}

bool HasParent(Velto::GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransform();
    return transform != nullptr && transform->GetParent() != nullptr;
}

// Roots first, so that children go with their roots; then whatever is left of the set.
void DestroyGameObjects(const DynamicArray<int>& ids)
{
    for (int instanceID : ids)
    {
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(instanceID));
        if (gameObject != nullptr && !HasParent(*gameObject))
            DestroyObjectChecked(gameObject);
    }
    for (int instanceID : ids)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectChecked(object);
    }
}

// Game objects that belong to the running scene: not backed by a file, optionally not marked
// do-not-save.
void CollectSceneGameObjects(DynamicArray<int>& result, bool spareDontSave)
{
    DynamicArray<int> all(kMemTempAlloc);
    CollectGameObjectIDs(all);
    for (int instanceID : all)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || object->IsPersistent())
            continue;
        if (spareDontSave && IsDontSave(*object))
            continue;
        result.PushBack(instanceID);
    }
}

// Deletes, under the held object-table lock, the objects the filter accepts. Ids are collected
// first and resolved again one by one: deleting one object may delete others.
template <class Filter> void DeleteObjectsUnderLock(Filter accept)
{
    DynamicArray<int> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(kClassIDObject, &ids, true);
    for (int instanceID : ids)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && accept(*object))
            DeleteObjectInternal(object);
    }
}

// The after-load step shared by the first scene and every replacing level.
void FinishSceneLoad()
{
    if (Object* physics = GetGameManagerIfExists(kPhysicsManagerSlot))
        physics->OnLoaded(kLoadModeDefault);
    if (Object* delayed = GetGameManagerIfExists(kDelayedCallManagerSlot))
        static_cast<DelayedCallManager*>(delayed)->Update(kDelayedCallLevelLoadedMask);
    if (QualitySettings* quality = GetQualitySettingsOrNull())
        quality->ApplyCurrentLevel(-1, false);
}

// Registers the objects and puts the loaded managers in their slots; the managers wake here.
void RegisterSceneObjects(ObjectAwakeQueue& queue)
{
    queue.RegisterAllInObjectTable();
    RebuildManagerTableAfterLevelLoad(queue);
}

void AwakeSceneObjects(ObjectAwakeQueue& queue)
{
    queue.AwakeInScriptOrder(kLoadModeWokenAfterSceneLoad);
}
} // namespace

const char* GetEngineVersionText()
{
#ifdef VELTO_BUILD_REVISION
    return "4.6.1f1 (" VELTO_BUILD_REVISION ")";
#else
    return "4.6.1f1 (000000000000)";
#endif
}

bool InitializeEngineNoGraphics()
{
    RecordMainThreadID();
    if (!s_ClassListRegistered)
    {
        RegisterPlayerClasses();
        s_ClassListRegistered = true;
    }
    if (!s_ClassCallbacksRegistered)
    {
        RegisterAllClassCallbacks();
        s_ClassCallbacksRegistered = true;
    }
    Object::RegisterAllClasses();
    Velto::GameObject::InitializeMessageIdentifiers();
    GetManagerTable().InitializeClassIDs();
    GetPlayerStartupServices().CreateEngineServices();
    Object::InitializeAllClasses();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", GetEngineVersionText());
    CreateJobScheduler();
    Object::PostInitializeAllClasses();
    Velto::GameObject::InitializeMessageHandlers();
    RegisterBuiltinResources();
    GetPlayerStartupServices().InitializeGraphicsServices();
    s_EngineGraphicsInitialized = true;
    GetCallbackTable().Invoke(kGraphicsInitializedCallbackGroup);
    return true;
}

bool LoadSceneFileObjects(const core::string& path, ObjectAwakeQueue& /*queue*/)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
    {
        VELTO_LOG_ERROR("A scene was loaded before the persistent manager exists");
        return true;
    }
    // The loading thread usually opened the file already, on demand. A scene of the data folder
    // that opens neither way cannot be played: the file's refusal said why. Nor can one whose
    // engine objects read wrong: the file's first mismatch named it.
    const bool opened = persistentManager->IsStreamLoaded(path) || persistentManager->IsFileOpen(path) ||
                        persistentManager->LoadExternalStream(path, path);
    if (opened && !persistentManager->HasMismatchedObjects(path))
        return true;
    VELTO_LOG_ERROR(
        FormatString("The scene '%s' could not be read; the player quits.", path.c_str()).c_str());
    PlayerQuitOnUnreadableData();
    return false;
}

void LoadFirstSceneObjects(ObjectAwakeQueue& queue)
{
    DestroyLevelGameManagers();
    RegisterSceneObjects(queue);
    if (LoadSceneFileObjects("mainData", queue))
        AwakeSceneObjects(queue);
    FinishSceneLoad();
}

void LoadLevelObjects(const core::string& path, ObjectAwakeQueue& queue)
{
    RegisterSceneObjects(queue);
    if (LoadSceneFileObjects(path, queue))
        AwakeSceneObjects(queue);

    IPlayerStartupServices& services = GetPlayerStartupServices();
    services.CollectUnusedAssets();
    services.FlushTextMeshes();
    services.ReleaseUnusedRenderTextures();
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->InvalidateState();
    services.CollectScriptGarbage();
    services.UpdateRenderersAfterLoad();
    FinishSceneLoad();
}

void LoadAdditiveLevelObjects(const core::string& path, ObjectAwakeQueue& queue)
{
    queue.RegisterAllInObjectTable();
    if (!LoadSceneFileObjects(path, queue))
        return;

    // Only the first loaded lightmap settings count; the object itself never stays.
    int settingsID = 0;
    for (int bucket = 0; bucket < ObjectAwakeQueue::kBucketCount && settingsID == 0; ++bucket)
    {
        for (const ObjectAwakeQueue::Record& record : queue.GetBucket(bucket))
        {
            if (record.classID == kClassIDLightmapSettings &&
                Object::IDToPointer(record.instanceID) != nullptr)
            {
                settingsID = record.instanceID;
                break;
            }
        }
    }
    if (settingsID != 0 &&
        !GetPlayerStartupServices().MergeLightmapSettings(*Object::IDToPointer(settingsID), queue))
        DestroyObjectByInstanceID(settingsID);
    queue.AwakeInScriptOrder(kLoadModeWokenAfterSceneLoad);
}

void UnloadPreviousLevel()
{
    const auto start = std::chrono::steady_clock::now();

    DynamicArray<int> sceneObjects(kMemTempAlloc);
    CollectSceneGameObjects(sceneObjects, true);
    DestroyGameObjects(sceneObjects);
    DestroyLevelGameManagers();
    GetCallbackTable().Invoke(kLevelUnloadedCallbackGroup);

    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ConsolePrintf("UnloadTime: %f ms\n", elapsed);
}

void DestroyAllObjects(bool keepDontSave)
{
    IPlayerStartupServices& services = GetPlayerStartupServices();

    DynamicArray<int> gameObjects(kMemTempAlloc);
    CollectSceneGameObjects(gameObjects, true);
    DestroyGameObjects(gameObjects);
    gameObjects.Clear();
    CollectSceneGameObjects(gameObjects, false);
    DestroyGameObjects(gameObjects);

    // Managers leave their file before the object-table lock: the persistent manager's lock
    // comes first in the lock order.
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
    {
        for (int slot = kManagerCount - 1; slot >= 1; --slot)
        {
            Object* manager = GetGameManagerIfExists(slot);
            if (manager != nullptr && manager->IsPersistent())
                persistentManager->DetachObjectFromFile(manager->GetInstanceID(), 0);
        }
    }

    LockObjectTable();
    services.FlushTextMeshes();
    services.ReleaseUnusedRenderTextures();

    DeleteObjectsUnderLock([](Object& object) { return !IsManager(object) && !IsDontSave(object); });
    DeleteObjectsUnderLock(
        [keepDontSave](Object& object)
        {
            if (IsManager(object))
                return false;
            if (!keepDontSave || !IsDontSave(object))
                return true;
            const int classID = object.GetClassID();
            return Object::IsDerivedFromClassID(classID, kClassIDMonoBehaviour) ||
                   Object::IsDerivedFromClassID(classID, kClassIDMonoScript) ||
                   Object::IsDerivedFromClassID(classID, kClassIDAssetBundle);
        });

    for (int slot = kManagerCount - 1; slot >= 1; --slot)
    {
        if (Object* manager = GetGameManagerIfExists(slot))
            DeleteObjectInternal(manager);
        SetGameManagerByIndex(slot, nullptr);
    }

    DeleteObjectsUnderLock([keepDontSave](Object& object) { return !keepDontSave || !IsDontSave(object); });

    services.ReleaseMaterialState();
    UnlockObjectTable();
}

void CleanupEngine()
{
    IPlayerStartupServices& services = GetPlayerStartupServices();
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        if (services.FinishRenderingAtCleanup())
            device->FinishRendering();
    services.FlushTextMeshes();

    DestroyAllObjects(false);

    Object::CleanupAllClasses();
    s_ClassCallbacksRegistered = false;
    CleanupMessageDispatchTable();
    services.ReleaseGraphicsServices();
    services.DestroyEngineServices();
    DestroyJobScheduler();
    CursorManager::Cleanup();
    s_EngineGraphicsInitialized = false;
}
