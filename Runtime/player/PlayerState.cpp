/*
 * Keeps the player's level, pause, frame-rate and exit state in file-level variables, and turns
 * changes of pause, focus and quit into messages to all game objects. Pause changes also reach
 * audio, the time manager and the installed services. A quit starts as a request that scripts may
 * take back, and only then do the managers' hooks run and preloading stop. The start-up code
 * writes the level state that the getters here read. The variables have no lock, so calls belong
 * on one thread.
 */
#include "Runtime/player/PlayerState.h"

#include "Runtime/audio/IAudio.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/PreloadManager.h"

namespace
{
// Content made with this engine version or older never got focus messages.
const char kLastVersionWithoutFocusMessages[] = "2.6.1f3";

PlayerLevelState s_LevelState;
int s_PauseState = kPlayerRunning;
int s_TargetFrameRate = -1;
// 0 not decided yet, 1 no, 2 yes: decided at the first focus change.
int s_ContentSendsFocusMessages = 0;
int s_ExitStatus = 0;

typedef void (*PluginEventFunction)(int eventID);
// Three words per entry, the function last; nothing registers in this player.
struct PluginEventEntry
{
    void* reserved[2];
    PluginEventFunction function;
};
DynamicArray<PluginEventEntry> s_PluginEvents(kMemDynamicArray);

void BroadcastBool(const EngineMessageId& message, bool value)
{
    MessageData data = MessageData::FromBool(value);
    BroadcastMessageToAllGameObjects(message, data);
}

// The first answer is cached, even a "no" caused by missing build settings. PlayerSetFocus
// therefore checks for the settings before it asks.
bool ContentSendsFocusMessages()
{
    if (s_ContentSendsFocusMessages == 0)
    {
        const BuildSettings* settings = GetBuildSettingsOrNull();
        // The comparison is strict, so content made with 2.6.1f3 itself gets no focus messages.
        const bool sends = settings != nullptr &&
                           settings->numericVersion > PackVersionString(kLastVersionWithoutFocusMessages);
        s_ContentSendsFocusMessages = sends ? 2 : 1;
    }
    return s_ContentSendsFocusMessages == 2;
}
} // namespace

PlayerLevelState& GetPlayerLevelState()
{
    return s_LevelState;
}

void PlayerResetLevelState(int level)
{
    s_LevelState.dontDestroyOnLoad.Clear();
    s_LevelState.loadedLevel = level;
    s_LevelState.loadedStreamedLevel = false;
    s_LevelState.loadedLevelName.clear();
    s_LevelState.pendingLevelName.clear();
}

// Stores the id and not the pointer, so an object destroyed later can be recognized and dropped at
// the next PlayerLoadLevel. Repeated calls for one object add its id again.
void PlayerDontDestroyOnLoad(Object* object)
{
    s_LevelState.dontDestroyOnLoad.PushBack(object != nullptr ? object->GetInstanceID() : 0);
}

bool PlayerIsLoadingLevel()
{
    PreloadManager* manager = GetPreloadManagerIfExists();
    return manager != nullptr && manager->IsLoadingOrQueued();
}

int PlayerGetLoadedLevel()
{
    return s_LevelState.loadedLevel;
}

core::string PlayerGetLoadedLevelName()
{
    // An index of 0 or more takes its name from the build settings; a streamed level has a
    // negative index and uses the name saved at load time.
    if (s_LevelState.loadedLevel >= 0)
    {
        const BuildSettings* settings = GetBuildSettingsOrNull();
        return settings != nullptr ? settings->GetLevelName(s_LevelState.loadedLevel) : core::string();
    }
    if (s_LevelState.loadedStreamedLevel)
        return s_LevelState.loadedLevelName;
    return core::string();
}

int PlayerGetLevelCount()
{
    const BuildSettings* settings = GetBuildSettingsOrNull();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

// Returns the state in force after the call, or 0 without build settings.
int PlayerSetPaused(int state)
{
    // A silent request does not replace a full pause, but a full pause does replace a silent one
    // and sends its message.
    if (state == s_PauseState || (s_PauseState == kPlayerPaused && state == kPlayerPausedSilently))
        return s_PauseState;
    if (GetBuildSettingsOrNull() == nullptr)
        return 0;
    // The range test relies on running being the lowest and paused the highest of the state
    // constants, with the silent pause between them.
    if (state < kPlayerRunning || state > kPlayerPaused)
    {
        VELTO_LOG_ERROR("Unknown pause state; the player stays in its current state");
        return s_PauseState;
    }

    // Audio stops for both kinds of pause and resumes only for the running state.
    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerOrNull())
        time->RequestNominalStep();

    IPlayerStartupServices& services = GetPlayerStartupServices();
    // Leaves before the mouse changes and the broadcast, which is what makes this pause silent.
    if (state == kPlayerPausedSilently)
    {
        s_PauseState = kPlayerPausedSilently;
        return s_PauseState;
    }
    if (state == kPlayerPaused)
    {
        services.SetMouseOnScreen(false);
        services.SetCursorLockAllowed(false);
        s_PauseState = kPlayerPaused;
    }
    else
    {
        services.PausePlatformInput();
        s_PauseState = kPlayerRunning;
    }
    // Sends true for a full pause and false for a resume.
    BroadcastBool(kOnApplicationPause, state == kPlayerPaused);
    return s_PauseState;
}

int PlayerGetPauseState()
{
    return s_PauseState;
}

// Changes only the variable, with no message, audio or time step; PlayerCleanup uses it around the
// quit request.
void PlayerSetPauseStateSilently(int state)
{
    s_PauseState = state;
}

int PlayerSetFocus(bool hasFocus)
{
    if (GetBuildSettingsOrNull() == nullptr)
        return 0;
    if (!hasFocus)
        GetPlayerStartupServices().ResetPlatformInput();
    if (ContentSendsFocusMessages())
        BroadcastBool(kOnApplicationFocus, hasFocus);
    return 0;
}

void PlayerQuitOnUnreadableData()
{
    // Set apart from the quit request, so the status remains 1 even if that request is later
    // withdrawn.
    s_ExitStatus = 1;
    GetPlayerStartupServices().SetQuitRequested(true);
}

int PlayerGetExitStatus()
{
    return s_ExitStatus;
}

bool PlayerRequestQuit(bool force)
{
    // Without player settings the quit is granted at once, with no message and no hooks.
    if (GetPlayerSettingsOrNull() == nullptr)
        return true;
    IPlayerStartupServices& services = GetPlayerStartupServices();
    // Raised before the broadcast so that a script can clear it while handling the quit message. A
    // cleared flag cancels the quit unless force is set.
    services.SetQuitRequested(true);
    MessageData none;
    BroadcastMessageToAllGameObjects(kOnApplicationQuit, none);
    if (!force && !services.GetQuitRequested())
        return false;

    // Shutdown steps begin only here, so a cancelled quit leaves audio, cursor and preloading as
    // they were.
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    // The quit goes ahead: the managers' quit hooks read the request from the input manager.
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
    const int quitHookSlots[] = {kNetworkManagerSlot, kMasterServerInterfaceSlot};
    for (int slot : quitHookSlots)
    {
        if (Object* manager = GetGameManagerIfExists(slot))
        {
            if (GameManager* gameManager = DynamicObjectCast<GameManager>(manager))
                gameManager->ApplicationQuitHook();
        }
    }
    services.SetShowCursor(true);
    services.SetMouseOnScreen(false);
    services.SetLockCursor(false);
    services.SetCursorLockAllowed(false);
    // Comes after the quit hooks, so preloading is still available to them.
    StopPreloadManager();
    return true;
}

bool PlayerGetRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr && settings->runInBackground;
}

void PlayerSetRunInBackground(bool value)
{
    PlayerSettings* settings = GetPlayerSettingsOrNull();
    if (settings == nullptr)
    {
        VELTO_LOG_ERROR("runInBackground cannot be set before the player settings are loaded");
        return;
    }
    if (settings->runInBackground == value)
        return;
    settings->runInBackground = value;
    // Switching the setting on resumes a paused player; switching it off does not pause it.
    if (value)
        PlayerSetPaused(kPlayerRunning);
}

int PlayerGetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void PlayerSetTargetFrameRate(int rate)
{
    s_TargetFrameRate = rate;
    GetPlayerStartupServices().OnTargetFrameRateChanged(rate);
}

void PlayerDispatchPluginEvent(int eventID)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    for (const PluginEventEntry& entry : s_PluginEvents)
    {
        // The before and after calls stay paired for each entry, even one with a null function.
        device->BeforePluginEvent();
        if (entry.function != nullptr)
            entry.function(eventID);
        device->AfterPluginEvent();
    }
}

void ResetPlayerStateForTests()
{
    // Uses -1 for no level loaded, unlike the 0 that PlayerLoadFirstScene sets.
    PlayerResetLevelState(-1);
    s_PauseState = kPlayerRunning;
    s_TargetFrameRate = -1;
    s_ContentSendsFocusMessages = 0;
    s_ExitStatus = 0;
}
