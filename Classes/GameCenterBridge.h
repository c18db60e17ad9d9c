#pragma once
// The Game Center service bridge that scripts reach by platform invoke ("_gameCenter..." natives,
// exported from the player): requests go to the Game Center emulation, and every answer is posted
// to the shell's message queue for the "GameCenterManager" object, as plain or JSON text. A failed
// score report is kept and sent again after the next sign-in. Main thread only (the natives and
// the emulation's completions); posting works from any thread.
#include <string>

// What the bridge posts: (object name, method name, text). Null restores ShellSendMessage (tests).
typedef void (*GameCenterBridgePoster)(const char* objectName, const char* methodName, const char* message);
void SetGameCenterBridgePoster(GameCenterBridgePoster poster);
// Forgets the held achievements, the kept reports and the banner settings (tests).
void ResetGameCenterBridge();
// The file a player's photo is stored in: the sandbox's Documents folder, the player id without
// ":" plus ".png".
std::string GameCenterPhotoPath(const std::string& playerID);
