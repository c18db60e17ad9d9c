#pragma once
// The host as the Player's entry sets it up before the shell starts: the options, the audio, camera
// and multiplayer devices they ask for, the sandbox, the bundle and its preferences, the window, the
// input script, signals and the crash reporter.
#include <string>

// The bundle is bundleFolder, or the executable's folder when it is empty. False when the process
// should end now: exitStatus is then 0 (help printed) or -1 (a bad option or sandbox, reported).
bool SetUpPlayerHost(int argc, const char* const* argv, const std::string& bundleFolder, int& exitStatus);
