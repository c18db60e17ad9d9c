/*
 * Takes the player from launch to its first scene, replaces levels afterwards and tears the player
 * down at quit. Start-up first checks the data folder and reads early managers without graphics,
 * then brings up the device and the global managers, then queues the main data level and waits for
 * it. The loading thread hands finished levels back through the preload services object defined
 * here, and a replacing load ends up in PlayerLoadLevel. Kept object ids and level names pass
 * between these steps in the shared PlayerLevelState. The two engine start-up steps report failure
 * with a console line and false, and clean-up takes the installed services out again.
 */
#include "Runtime/player/PlayerStartup.h"

#include <set>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/audio/IAudio.h"
#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/gui/FrameInput.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/platform/GameCenterCallbacks.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/EngineStartup.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerInput.h"
#include "Runtime/player/PlayerLoopServices.h"
#include "Runtime/player/PlayerPrefs.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/DependencyCollection.h"
#include "Runtime/serialize/GameManagerLoading.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/serialize/UnusedAssets.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"

namespace
{
// Joined to the data folder for the existence check, but passed bare to the manager and level
// loads, which run after SetBaseFolder.
const char kMainData[] = "mainData";
// Hide-flags value of "do not save" (flags word bit 17).
const int kHideDontSave = 4;
const int kLevelLoadedCallbackGroup = 0;

// Scene activation of the loading thread's level operations.
class PlayerPreloadServices : public IPreloadServices
{
public:
    // The textures whose pixels the loading thread read go up to the device.
    void UploadPendingTextures() override { ::UploadPendingTextures(); }
    // A replacing load: the previous level is unloaded before the new objects come in.
    void ActivateLoadedLevel(int levelIndex, const core::string& levelPath, ObjectAwakeQueue& queue) override
    {
        PlayerLoadLevel(levelIndex, levelPath, queue);
    }
    // Goes straight to the object loader, so an additive load skips PlayerLoadLevel's unload, its
    // change of the level state and its level-loaded message.
    void ActivateLoadedLevelAdditive(const core::string& levelPath, ObjectAwakeQueue& queue) override
    {
        LoadAdditiveLevelObjects(levelPath, queue);
    }
    // Needs no level index, because PlayerLoadFirstScene has already set the level state to 0.
    void ActivateMainDataLevel(ObjectAwakeQueue& queue) override { LoadFirstSceneObjects(queue); }

    // The loading thread runs script code (field transfers) in the main thread's domain.
    void* GetCurrentScriptDomain() override { return GetCurrentScriptingDomain(); }
    // A null domain leaves the thread unattached.
    void AttachThreadToScriptDomain(void* domain) override
    {
        if (domain != nullptr)
            ScriptingThreadAttach(static_cast<ScriptingDomainPtr>(domain));
    }
    void DetachThreadFromScriptDomain() override { ScriptingThreadDetach(); }
    // The leading :: is required: the bare name would find this method, whose call would then
    // recurse without end.
    void UnloadUnusedAssets(bool includeManagedHeap) override { ::UnloadUnusedAssets(includeManagedHeap); }

    // Procedural materials of a level load are generated before the load completes.
    bool HasSubstanceSystem() override { return GetSubstanceSystem() != nullptr; }
    // Without a substance system there is nothing to wait for, so the answer is true; false would
    // keep a caller that polls for completion waiting.
    bool IsCurrentSubstanceLoadComplete() override
    {
        SubstanceSystem* system = GetSubstanceSystem();
        return system == nullptr || system->IsLoadBatchDone();
    }
    void UpdateSubstanceMainThread(bool force) override
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->Update(force ? 1 : 0);
    }
    void IncrementSubstanceLoadGeneration() override
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->BeginLoadBatch();
    }
    void WaitForCurrentSubstanceLoad(LoadProgress& progress) override
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->WaitForLoadBatch(&progress);
    }
};

// Holds no data of its own, and its static storage keeps the installed pointer valid from launch
// until PlayerCleanup removes it.
PlayerPreloadServices s_PlayerPreloadServices;

// What the player loop asks of the player once it has started.
class PlayerLoopStartupServices : public IPlayerLoopServices
{
public:
    bool IsApplicationPlaying() override { return ::IsApplicationPlaying(); }
    // Looks the manager up on each call, so a frame without one does nothing.
    void PreloadManagerStepFromMainThread() override
    {
        if (PreloadManager* manager = GetPreloadManagerIfExists())
            manager->StepFromMainThread();
    }
    // The services are fetched anew on each call, so an implementation installed later than this
    // object still receives the request.
    void GetScreenSize(int& width, int& height) override
    {
        GetPlayerStartupServices().GetScreenSize(width, height);
    }
    void SetMouseOnScreen(bool onScreen) override { GetPlayerStartupServices().SetMouseOnScreen(onScreen); }
    bool ApplyRequestedResolution() override { return GetPlayerStartupServices().ApplyRequestedResolution(); }
    // Answers false while the build settings are not loaded.
    bool UsesOnMouseEvents() override
    {
        const BuildSettings* settings = GetBuildSettingsOrNull();
        return settings != nullptr && settings->usesOnMouseEvents;
    }
    // The handle is null until the engine module has loaded.
    void SendMouseEvents(int eventUsed, int second) override
    {
        ScriptingMethodPtr method = GetCommonScriptingHandles().doSendMouseEvents;
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        // Arguments are positional, so they must be added in the order of the script method's
        // parameters.
        invocation.arguments.AddInt(eventUsed);
        invocation.arguments.AddInt(second);
        invocation.Invoke();
    }
    void FlushGameCenterCallbacks() override { ::FlushGameCenterCallbacks(); }
};

PlayerLoopStartupServices s_PlayerLoopServices;

// Drops the ids whose object is gone (the last id takes the freed place) and collects the
// survivors with everything they reference.
void CollectObjectsKeptAcrossLoad(InstanceIDSet& kept)
{
    DynamicArray<int32_t>& ids = GetPlayerLevelState().dontDestroyOnLoad;
    // The index advances only past a live id. With ids 5, 7, 9 and object 5 gone, 9 moves into
    // slot 0, the size drops to 2 and slot 0 is tested again, so the moved id is checked too. The
    // list's order is not preserved.
    for (uint32_t i = 0; i < ids.Size();)
    {
        if (Object::IDToPointer(ids[i]) == nullptr)
        {
            // When the dead id is itself the last one, it is copied onto itself and then popped,
            // so this case needs no branch.
            ids[i] = ids[ids.Size() - 1];
            ids.PopBack();
            continue;
        }
        ++i;
    }
    // Must follow the pruning, which leaves only ids that still resolve to an object.
    for (int32_t instanceID : ids)
        CollectStrongReferences(Object::IDToPointer(instanceID), kept);
}
} // namespace

// Hands out plain pointers to static objects; PlayerCleanup is the counterpart that withdraws
// them.
void InstallPlayerPreloadServices()
{
    SetPreloadServices(&s_PlayerPreloadServices);
    SetPlayerLoopServices(&s_PlayerLoopServices);
    SetFrameInput(&GetPlayerFrameInput());
}

bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& bundlePath)
{
    // Tested before anything is created, so a missing data file leaves nothing to undo.
    if (!FileExists(JoinPath(dataFolder, kMainData)))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        return false;
    }

    // An existing manager is kept. One must be there before PlayerSetupBuiltinResources, which
    // only logs an error and returns without it.
    if (GetPersistentManagerPtr() == nullptr)
        InitPersistentManager();
    SetBaseFolder(dataFolder);
    InstallPlayerPreloadServices();
    PlayerSetupBuiltinResources(bundlePath);

    if (!InitializeEngineNoGraphics())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    core::string error;
    // Failure is reported through the string alone: it stays empty on success.
    PreloadGlobalManagers(error, kMainData);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

void PlayerSetupBuiltinResources(const core::string& bundlePath)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
    {
        VELTO_LOG_ERROR("The built-in resources were set up before the persistent manager exists");
        return;
    }
    persistentManager->SetPathRemap("library/velto default resources",
                                    JoinPath(bundlePath, "Data/velto default resources"));
    // The remap key is the lower-case form, "resources/velto_builtin_extra", while the target
    // keeps its capital R for file systems that distinguish case. The key of the first remap is
    // already written in lower case.
    const core::string extra = "Resources/velto_builtin_extra";
    persistentManager->SetPathRemap(ToLowerCopy(extra), extra);
}

bool PlayerInitEngineGraphics()
{
    IPlayerStartupServices& services = GetPlayerStartupServices();
    // The || stops at the first failure, so the engine's graphics start-up is not tried without a
    // device. Both failures print the same console line.
    if (!services.InitializeGfxDevice() || !InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }

    // Asked only once the device is up, since the default answer comes from the graphics
    // capabilities.
    const core::string unsupported = services.GetGpuUnsupportedReason();
    if (!unsupported.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }

    services.StartHardwareSurvey();

    core::string error;
    PlayerLoadGlobalManagers(error, kMainData);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Every script binds to the engine module: a game that lists modules cannot run without it
    // (missing, unreadable or refused).
    MonoManager* scripting = GetMonoManagerIfExists();
    // Fails only if scripting is in use: a player with no script manager, no initialized runtime
    // or an empty assembly list passes this check.
    if (scripting != nullptr && IsScriptingRuntimeInitialized() && !scripting->GetAssemblyNames().empty() &&
        scripting->GetEngineImage() == nullptr)
    {
        ConsolePrintf("PlayerInitEngineGraphics: the engine script assembly \"%s\" could not be loaded\n",
                      scripting->GetAssemblyPath(0).c_str());
        return false;
    }
    // Nor can it run with a script assembly of its data folder that is there and did not load.
    if (scripting != nullptr && scripting->GetEngineImage() != nullptr)
    {
        const std::vector<ScriptingImagePtr>& images = scripting->GetImages();
        // Starts past the lower indices, of which the engine module has had its own check above.
        for (size_t i = MonoManager::kFirstScriptAssemblyIndex; i < scripting->GetAssemblyNames().size(); ++i)
        {
            const core::string path = scripting->GetAssemblyPath(int(i));
            // The size test must come before images[i], because the image list may be shorter than
            // the name list: with 5 images, index 5 counts as not loaded and is not read. Empty
            // names and assemblies without a file on disk are tolerated.
            if (!scripting->GetAssemblyNames()[i].empty() && (i >= images.size() || images[i] == nullptr) &&
                FileExists(path))
            {
                ConsolePrintf("PlayerInitEngineGraphics: the script assembly \"%s\" could not be loaded\n",
                              path.c_str());
                return false;
            }
        }
    }

    services.SetDefaultGUIFont();
    return true;
}

bool PlayerLoadFirstScene()
{
    // Set here because the main data level is activated without PlayerLoadLevel, which records the
    // index for other replacing loads. It also empties the list of kept objects.
    PlayerResetLevelState(0);

    ObjectAwakeQueue queue(kMemSerialization);
    RebuildManagerTableAfterLevelLoad(queue);

    // The returned operation carries a reference for this function, which lets it be questioned
    // after the wait has finished.
    PreloadLevelOperation* operation =
        LoadLevelAsync(kMainData, "sharedassets0.assets", 0, kLoadMainDataLevel, true);

    // Steps the loading thread's main-thread half, sleeping in slices of 0.02 s while it has
    // nothing to integrate.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();

    // Read before Release, after which the operation may no longer exist.
    const bool loaded = !operation->WasAbandoned();
    operation->Release();
    // Comes after the blocking wait, and also runs when the load was abandoned.
    if (TimeManager* time = GetTimeManagerOrNull())
        time->RestartClocks();
    return loaded;
}

// Streamed levels are tried first, and only for lookups by name, so they win over a build level of
// the same name. "Cave" gives "BuildPlayer-Cave" and "BuildPlayer-Cave.sharedAssets" with
// levelIndex left at -1, which PlayerLoadLevel takes as the mark of a streamed level.
bool PlayerGetLevelFiles(const core::string& name, int index, core::string& levelPath,
                         core::string& assetPath, int& levelIndex)
{
    // Cleared up front, so a failed lookup returns empty paths and -1.
    levelPath.clear();
    assetPath.clear();
    levelIndex = -1;

    if (index == -1 && PlayerHasStreamedLevel(name))
    {
        levelPath = FormatString("BuildPlayer-%s", name.c_str()).c_str();
        assetPath = FormatString("BuildPlayer-%s.sharedAssets", name.c_str()).c_str();
        // Parked here because PlayerLoadLevel later receives only a path and an index; it moves
        // the name to loadedLevelName.
        GetPlayerLevelState().pendingLevelName = name;
        return true;
    }

    const BuildSettings* settings = GetBuildSettingsOrNull();
    // A name that yields a negative index falls through to the error below.
    if (index == -1 && settings != nullptr)
        index = settings->FindLevelIndexByName(name);

    if (settings != nullptr && index >= 0)
    {
        const core::string sceneFile = settings->GetSceneFileName(index);
        // Being listed is not enough, the scene file must also exist. Index 3 is then paired with
        // "sharedassets3.assets".
        if (!sceneFile.empty() && FileExists(sceneFile))
        {
            levelPath = sceneFile;
            assetPath = FormatString("sharedassets%d.assets", index).c_str();
            levelIndex = index;
            return true;
        }
    }

    // For a lookup by name, the number printed is the result of the search and not the -1 passed
    // in.
    const std::string error = FormatString(
        "Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo add a "
        "level to the build settings use the menu File->Build Settings...",
        name.c_str(), index);
    VELTO_LOG_ERROR(error.c_str());
    return false;
}

bool PlayerHasStreamedLevel(const core::string& name)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
        return false;
    const core::string path = FormatString("BuildPlayer-%s", name.c_str()).c_str();
    persistentManager->Lock();
    // The call expects the manager's lock to be held, so no return may be placed between Lock and
    // Unlock. A result of -1 means the path is unknown.
    const bool known = persistentManager->RegisterPathNameLocked(path, false) != -1;
    persistentManager->Unlock();
    return known;
}

// The order is fixed: protect the kept objects, unload, lift the protection, record the new level,
// load its objects, then notify. The level state is therefore already the new one while objects
// load and when the messages arrive.
void PlayerLoadLevel(int levelIndex, const core::string& levelPath, ObjectAwakeQueue& queue)
{
    IPlayerStartupServices& services = GetPlayerStartupServices();
    services.HideKeyboardIfShown();

    // The kept objects and what they reference carry "do not save" while the level goes, so that
    // the unload spares them; only the flags set here are taken off again.
    InstanceIDSet kept;
    CollectObjectsKeptAcrossLoad(kept);
    DynamicArray<int32_t> flagged(kMemTempAlloc);
    for (int32_t instanceID : kept)
    {
        Object* object = Object::IDToPointer(instanceID);
        // Flags of 1 become 5 and return to 1 after the unload. An object already at 5 is skipped
        // here, so the clearing loop does not strip a bit it had before.
        if (object == nullptr || (object->GetHideFlags() & kHideDontSave) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kHideDontSave);
        flagged.PushBack(instanceID);
    }

    // Called while the previous level's objects still exist.
    if (IAudio* audio = GetIAudio())
        audio->LevelLoadVideoTextures();
    UnloadPreviousLevel();

    for (int32_t instanceID : flagged)
    {
        // Looked up again by id, because a pointer held across the unload could point to a
        // destroyed object.
        if (Object* object = Object::IDToPointer(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kHideDontSave);
    }

    PlayerLevelState& state = GetPlayerLevelState();
    state.loadedLevel = levelIndex;
    state.loadedStreamedLevel = false;
    // A build level leaves loadedLevelName untouched, which is harmless because
    // PlayerGetLoadedLevelName reads it only for a negative index.
    if (levelIndex < 0)
    {
        state.loadedStreamedLevel = true;
        state.loadedLevelName = state.pendingLevelName;
        state.pendingLevelName.clear();
    }

    LoadLevelObjects(levelPath, queue);

    // Scripts receive the index as it is, so a streamed level reports a negative number.
    MessageData data = MessageData::FromInt(levelIndex);
    BroadcastMessageToAllGameObjects(kOnLevelWasLoaded, data);
    // Engine callbacks run after the scripts' message, and the time manager is told last.
    GetCallbackTable().Invoke(kLevelLoadedCallbackGroup);
    if (TimeManager* time = GetTimeManagerOrNull())
        time->OnLevelLoaded();
}

// A refused quit returns before anything is released, so the player can go on. Otherwise the
// teardown runs from the users of a service down to the service itself.
bool PlayerCleanup(bool full, bool force)
{
    // Paused while quitting, so that the shell's frame and input steps do nothing.
    PlayerSetPauseStateSilently(kPlayerPaused);
    if (!PlayerRequestQuit(force))
    {
        PlayerSetPauseStateSilently(kPlayerRunning);
        return false;
    }

    IPlayerStartupServices& services = GetPlayerStartupServices();
    // Must precede the removal of the persistent manager and the preload services, both of which
    // loading relies on.
    ReleasePreloadManager();
    PlayerPrefs::Sync();
    services.ResetTouches();

    if (full)
    {
        // The wrappers' finalizers call into the engine: none may run once it is destroyed.
        services.RunPendingScriptFinalizers();
        // The engine goes before the scripting runtime, so the runtime still exists while engine
        // objects are destroyed.
        CleanupEngine();
        services.ShutdownScriptingRuntime();
    }

    CleanupPersistentManager();
    ClearBaseFolder();
    SetPreloadServices(nullptr);
    // Only the player's own object is withdrawn; an implementation that someone else installed
    // since launch stays in place. The frame input below follows the same rule.
    if (&GetPlayerLoopServices() == &s_PlayerLoopServices)
        SetPlayerLoopServices(nullptr);
    if (&GetFrameInput() == &GetPlayerFrameInput())
        SetFrameInput(nullptr);
    services.ReleaseHardwareSurvey();
    return true;
}
