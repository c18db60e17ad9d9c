/*
 * Runs scene loads and preloads in two halves. Perform reads objects through the persistent
 * manager and parks the scene's objects in m_AwakeQueue; IntegrateMainThread then hands that queue
 * to the activation chosen by the mode. An operation with a scene path leaves the first half at
 * 0.9 and is completed by the second, while one without a path completes inside Perform. The
 * unused-asset collection has an empty first half and works in the second. The functions at the
 * end queue a new operation or return one that is already finished.
 */
#include "Runtime/serialize/PreloadOperations.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/AtomicOps.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "Runtime/serialize/SerializedFile.h"

namespace
{
// The heavy half of a scene load ends here; the light half brings it to 1.
const float kSceneLoadedProgress = 0.9F;
} // namespace

PreloadLevelOperation::PreloadLevelOperation()
    : m_AllowSceneActivation(true), m_PreloadIDs(kMemSerialization), m_LevelIndex(-1), m_Mode(kLoadLevel),
      m_MustCompleteNextFrame(false), m_AwakeQueue(kMemSerialization)
{
}

// Activation starts out allowed; a caller that wants to hold a loaded scene back has to call
// SetAllowSceneActivation(false) itself.
PreloadLevelOperation::PreloadLevelOperation(const core::string& levelPath, const core::string& assetPath,
                                             int levelIndex, int mode, bool mustCompleteNextFrame)
    : m_AllowSceneActivation(true), m_PreloadIDs(kMemSerialization), m_LevelIndex(levelIndex),
      m_LevelPath(levelPath), m_AssetPath(assetPath), m_Mode(mode),
      m_MustCompleteNextFrame(mustCompleteNextFrame), m_AwakeQueue(kMemSerialization)
{
}

PreloadLevelOperation::~PreloadLevelOperation() {}

bool PreloadLevelOperation::IsSceneObjectLoaded(int classID, int mode)
{
    if (Object::IsDerivedFromClassID(classID, kClassIDGlobalGameManager))
        return false;
    // The exception compares the class id exactly, so in additive mode a class derived from
    // LightmapSettings is still left out. Every mode other than additive takes all level managers.
    if (Object::IsDerivedFromClassID(classID, kClassIDLevelGameManager))
        return mode != kLoadLevelAdditive || classID == kClassIDLightmapSettings;
    return true;
}

// Reads in a fixed order: the ids in m_PreloadIDs, then the shared-asset file, then the scene
// file, so that what the scene needs is in memory before its own objects. With no scene path the
// last two steps are skipped.
void PreloadLevelOperation::Perform()
{
    IPreloadServices& services = GetPreloadServices();
    PersistentManager* persistentManagerPtr = GetPersistentManagerPtr();
    if (persistentManagerPtr == nullptr)
    {
        // Nothing can be read: finish as a load whose files are missing does.
        VELTO_LOG_ERROR("A loading operation ran before the persistent manager exists");
        // With a scene path the operation is not marked done, because its main-thread half still
        // follows and does that. A pure preload has no such half and has to finish here.
        SetProgress(m_LevelPath.empty() ? 1.0F : kSceneLoadedProgress);
        if (m_LevelPath.empty())
            SetDone();
        return;
    }
    PersistentManager& persistentManager = *persistentManagerPtr;

    // Procedural-texture work queued from now on belongs to this load.
    if (services.HasSubstanceSystem())
        services.IncrementSubstanceLoadGeneration();

    // The shared-asset file's first object lists what the scene needs in memory first. The file is
    // optional: one that is not there is not asked for (a referenced file that is missing is named).
    if (!m_AssetPath.empty() && persistentManager.GetSerializedFileByPath(m_AssetPath) != nullptr)
    {
        int preloadDataID = persistentManager.GetInstanceIDFromPathAndLocalID(m_AssetPath, 1);
        // An object already in memory is used as it is; only a miss reads it from the file.
        Object* object = Object::IDToPointerThreadSafe(preloadDataID);
        if (object == nullptr)
            object = persistentManager.LoadObjectThreaded(preloadDataID);
        // Thread-loaded objects have not cached their class id yet: ask the object itself.
        if (object != nullptr && Object::IsDerivedFromClassID(object->GetClassIdSlot(), kClassIDPreloadData))
        {
            // A list found in the file replaces any ids the creator had set. If the reservation
            // fails the list stays empty and the load goes on without it. The cast relies on the
            // class check just above.
            const DynamicArray<PPtr<Object>>& assets = static_cast<PreloadData*>(object)->GetAssets();
            m_PreloadIDs.Clear();
            if (m_PreloadIDs.Reserve(assets.Size()))
            {
                for (const PPtr<Object>& asset : assets)
                    m_PreloadIDs.PushBack(asset.GetInstanceID());
            }
        }
    }

    DynamicArray<int32_t> sceneLocalIDs(kMemSerialization);
    bool levelOpened = false;
    if (!m_LevelPath.empty())
    {
        // The lock covers every use of the file pointer, which belongs to the manager.
        persistentManager.Lock();
        if (SerializedFile* file = persistentManager.GetSerializedFileByPath(m_LevelPath))
        {
            // Tells a scene file that opened but had nothing to load from one that did not open;
            // sceneLocalIDs is empty in both cases.
            levelOpened = true;
            DynamicArray<int32_t> allLocalIDs(kMemSerialization);
            file->GetAllLocalIDs(allLocalIDs);
            sceneLocalIDs.Reserve(allLocalIDs.Size());
            for (int32_t localID : allLocalIDs)
            {
                if (IsSceneObjectLoaded(file->GetClassID(localID), m_Mode))
                    sceneLocalIDs.PushBack(localID);
            }
        }
        persistentManager.Unlock();
    }

    // Both id lists have to be final by now, since their sizes give the total: 30 preload ids and
    // 70 scene objects make 100.
    LoadProgress progress(GetProgressOutput(), kSceneLoadedProgress,
                          static_cast<int>(m_PreloadIDs.Size() + sceneLocalIDs.Size()));
    persistentManager.LoadObjectsThreaded(m_PreloadIDs.Data(), static_cast<int>(m_PreloadIDs.Size()),
                                          &progress);

    if (!m_LevelPath.empty())
    {
        if (!m_AssetPath.empty())
        {
            DynamicArray<int32_t> assetLocalIDs(kMemSerialization);
            DynamicArray<int32_t> assetInstanceIDs(kMemSerialization);
            persistentManager.LoadFileCompletelyThreaded(m_AssetPath, assetLocalIDs, assetInstanceIDs, -1,
                                                         false, &progress);
        }
        // The wait comes before the manager is locked again, so this operation does not hold that
        // lock while it waits.
        persistentManager.WaitForIntegration();

        // Fresh, non-persistent instance ids for the scene's objects; they stay out of the id map
        // until the light half hands them to the scene activation.
        persistentManager.Lock();
        // Runs parallel to sceneLocalIDs, one slot for each local id; the count passed below holds
        // for both arrays.
        DynamicArray<int32_t> sceneInstanceIDs(kMemSerialization);
        sceneInstanceIDs.ResizeFill(sceneLocalIDs.Size(), 0);
        // A scene file that did not open is not tried again here (the activation reports it).
        if (levelOpened)
            persistentManager.LoadFileCompletelyThreaded(m_LevelPath, sceneLocalIDs, sceneInstanceIDs,
                                                         static_cast<int>(sceneLocalIDs.Size()), true,
                                                         &progress);
        // Taken under the same lock as the read, so no other holder of the lock can come between
        // reading the objects and collecting them.
        persistentManager.ExtractThreadLoadedObjects(m_AwakeQueue);
        persistentManager.Unlock();

        if (services.HasSubstanceSystem())
            services.WaitForCurrentSubstanceLoad(progress);
        SetProgress(kSceneLoadedProgress);
    }
    else
    {
        // Done is set last, after both waits, so that nobody finds the preload finished while its
        // objects are still being integrated.
        persistentManager.WaitForIntegration();
        if (services.HasSubstanceSystem())
            services.WaitForCurrentSubstanceLoad(progress);
        SetProgress(1.0F);
        SetDone();
    }
}

// Asked for only when there is a scene path, and relies on Perform having filled m_AwakeQueue. If
// the scene file did not open, the activation still runs.
void PreloadLevelOperation::IntegrateMainThread()
{
    IPreloadServices& services = GetPreloadServices();
    services.UploadPendingTextures();

    switch (m_Mode)
    {
    case kLoadLevel:
        services.ActivateLoadedLevel(m_LevelIndex, m_LevelPath, m_AwakeQueue);
        break;
    case kLoadMainDataLevel:
        services.ActivateMainDataLevel(m_AwakeQueue);
        break;
    case kLoadLevelAdditive:
        services.ActivateLoadedLevelAdditive(m_LevelPath, m_AwakeQueue);
        break;
    default:
        // The scene's objects are read already: add them to the running scene rather than lose them.
        VELTO_LOG_ERROR("A scene was loaded with a preload mode; its objects are added to the running scene");
        services.ActivateLoadedLevelAdditive(m_LevelPath, m_AwakeQueue);
        break;
    }

    // The caller's reference can keep the operation alive long after the load, so its lists are
    // released now rather than in the destructor.
    m_PreloadIDs.FreeAndReset();
    m_AwakeQueue.Clear();
    SetProgress(1.0F);
    SetDone();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    GetPreloadServices().UnloadUnusedAssets(true);
    SetProgress(1.0F);
    SetDone();
}

// An abandoned collection is not skipped: the same unload runs first, then the base class does its
// own part.
void UnloadUnusedAssetsOperation::Abandon()
{
    GetPreloadServices().UnloadUnusedAssets(true);
    PreloadManagerOperation::Abandon();
}

// The operation is queued before the caller sees it. A preload that needs ids from GetPreloadIDs
// therefore has to be built and queued separately, with the ids set in between.
PreloadLevelOperation* LoadLevelAsync(const core::string& levelPath, const core::string& assetPath,
                                      int levelIndex, int mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation =
        new PreloadLevelOperation(levelPath, assetPath, levelIndex, mode, mustCompleteNextFrame);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

// Nothing will run Perform on this operation, so progress and the done state are set by hand.
PreloadLevelOperation* CreateFinishedPreloadOperation()
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->SetProgress(1.0F);
    operation->SetDone();
    return operation;
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsAsync()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
