#pragma once
// The Game Center bodies' hooks into the player loop's end-of-frame step: the queued signals'
// script calls and the emulated service's completions. Installed with the internal calls.
void InstallGameCenterBindings();
// Forgets the local player's image, the achievement cache and the banner flag (tests).
void ResetGameCenterBindingState();

// Every script call of the bodies (direct, queued or on a leaderboard object) goes through the
// runtime unless a hook is installed: tests record the calls, with the method (null when the
// script class lacks it), the target (null for static calls), the arguments and the name.
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoObject MonoObject;
typedef void (*GameCenterScriptCallHook)(MonoMethod* method, MonoObject* target, void** arguments,
                                         const char* methodName);
void SetGameCenterScriptCallHook(GameCenterScriptCallHook hook);
