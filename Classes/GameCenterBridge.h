#pragma once
// The Game Center service bridge that scripts reach by platform invoke ("_gameCenter..." natives,
// exported from the player): requests go to the Game Center emulation, and every answer is posted
// to the shell's message queue for the "GameCenterManager" object, as plain or JSON text. A failed
// score report is kept and sent again after the next sign-in. Main thread only (the natives and
// the emulation's completions); posting works from any thread.
#include <string>
#include <vector>

#include "Classes/ServiceBridge.h"

// What the bridge posts. Null restores ShellSendMessage (tests).
typedef ServiceBridgePoster GameCenterBridgePoster;
void SetGameCenterBridgePoster(GameCenterBridgePoster poster);
// Forgets the held achievements, the kept reports and the banner settings (tests).
void ResetGameCenterBridge();
// While on, each native only notes its call with its arguments as text, e.g.
// `_gameCenterReportScore(5, 0, "lb")` (a null string reads null), and returns false or "" (tests of
// the script side). Switching clears the record.
void SetGameCenterCallRecording(bool on);
std::vector<std::string> TakeGameCenterCalls();
// The file name of a player's photo: the player id without ":", every other character but
// [A-Za-z0-9_-] replaced by "_", plus ".png"; so an id never names a place outside the folder.
std::string GameCenterPhotoFileName(const std::string& playerID);
// The photo's file: in the sandbox's Documents folder (the scripts' persistent data path).
std::string GameCenterPhotoPath(const std::string& playerID);
