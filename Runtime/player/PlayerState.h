#pragma once
// The player's process-wide state that scripts and the shell query: which level is loaded, the
// objects that survive level loads, the pause state with its messages, focus, quit requests, the
// run-in-background switch and the target frame rate. Main thread only.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"

class Object;

struct PlayerLevelState
{
    // Index in the build settings; -1 before the first scene and for a streamed level.
    int32_t loadedLevel = -1;
    // Instance ids of the objects kept across level loads.
    DynamicArray<int32_t> dontDestroyOnLoad{kMemDynamicArray};
    bool loadedStreamedLevel = false;
    core::string loadedLevelName;
    // The streamed level being loaded.
    core::string pendingLevelName;
};

PlayerLevelState& GetPlayerLevelState();
// Empties the kept objects, sets the loaded level and forgets the streamed-level names.
void PlayerResetLevelState(int level);

void PlayerDontDestroyOnLoad(Object* object);
bool PlayerIsLoadingLevel();
int PlayerGetLoadedLevel();
core::string PlayerGetLoadedLevelName();
int PlayerGetLevelCount();

// Pause states.
enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPausedSilently = 1,
    kPlayerPaused = 2,
};

// 0 running, 1 paused without telling scripts, 2 paused ("OnApplicationPause"). Returns the
// resulting state; 0 before the build settings exist.
int PlayerSetPaused(int state);
int PlayerGetPauseState();
// The state alone, with no audio, input or messages: the quit path's hold.
void PlayerSetPauseStateSilently(int state);
// 0 before the build settings exist. "OnApplicationFocus" only for content made with an engine
// newer than 2.6.1f3.
int PlayerSetFocus(bool hasFocus);
// False when a script cancelled the quit (it cleared the quit-requested flag during
// "OnApplicationQuit") and the quit was not forced.
bool PlayerRequestQuit(bool force);
// A scene or script assembly of the player's own data that cannot be read: the quit is asked for
// and the run ends with status 1.
void PlayerQuitOnUnreadableData();
// 1 after PlayerQuitOnUnreadableData, else 0.
int PlayerGetExitStatus();

bool PlayerGetRunInBackground();
void PlayerSetRunInBackground(bool value);
int PlayerGetTargetFrameRate();
void PlayerSetTargetFrameRate(int rate);

// Calls the registered plug-in event functions between the device's plug-in event brackets.
void PlayerDispatchPluginEvent(int eventID);

// Puts the pause state, target frame rate, focus-message decision and level state back to their
// start values (for tests that run several start-ups in one process).
void ResetPlayerStateForTests();
