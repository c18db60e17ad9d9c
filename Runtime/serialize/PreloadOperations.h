#pragma once
// The loading thread's two operations: loading a scene (or preloading a list of objects) and the
// unused-asset collection at the next main-thread step.
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/serialize/PreloadManager.h"

// Modes of a level operation.
enum PreloadLevelMode
{
    kLoadLevel = 0,          // a scene replacing the current one
    kLoadLevelAdditive = 1,  // a scene added to the running one
    kLoadMainDataLevel = 2,  // the first scene, from the main data file
    kPreloadAssetBundle = 3, // one asset-bundle entry
    kPreloadResources = 6,   // resources and their dependencies
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // A pure preload with no paths, index -1 and mode 0.
    PreloadLevelOperation();
    // Preloads set their ids (GetPreloadIDs) before they are queued.
    PreloadLevelOperation(const core::string& levelPath, const core::string& assetPath, int levelIndex,
                          int mode, bool mustCompleteNextFrame);
    ~PreloadLevelOperation() override;

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }

    void Perform() override;
    void IntegrateMainThread() override;
    // Only scene loads have a light half; pure preloads never wait for scene activation.
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    // Instance ids loaded before anything else; set by the creator before queuing.
    DynamicArray<int>& GetPreloadIDs() { return m_PreloadIDs; }
    int GetMode() const { return m_Mode; }

    // Which objects of a scene file load: never global managers; in additive mode no level
    // manager but LightmapSettings.
    static bool IsSceneObjectLoaded(int classID, int mode);

private:
    // Written by the main thread, read by its step.
    bool m_AllowSceneActivation;
    DynamicArray<int> m_PreloadIDs;
    int m_LevelIndex;
    core::string m_LevelPath;
    core::string m_AssetPath;
    int m_Mode;
    bool m_MustCompleteNextFrame;
    ObjectAwakeQueue m_AwakeQueue;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    void Perform() override {}
    // The collection runs on the main thread.
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return true; }
    // The collection needs no loading thread: it runs now.
    void Abandon() override;
};

// Creates a level operation and queues it. The caller keeps the creation reference.
PreloadLevelOperation* LoadLevelAsync(const core::string& levelPath, const core::string& assetPath,
                                      int levelIndex, int mode, bool mustCompleteNextFrame);
// A level operation that is not queued, done with progress 1.0: what the asynchronous entry
// points return when there is nothing to load.
PreloadLevelOperation* CreateFinishedPreloadOperation();
// Queues the unused-asset collection. The caller keeps the creation reference.
UnloadUnusedAssetsOperation* UnloadUnusedAssetsAsync();
