#pragma once
// The player's start-up (without and then with graphics), the first scene, later level loads and
// the clean-up at quit. The shell calls these in order: PlayerInitEngineNoGraphics at launch,
// PlayerInitEngineGraphics at the first activation, PlayerLoadFirstScene, then frames, and
// PlayerCleanup at the end. Main thread only.
#include "Runtime/core/strings/String.h"

class ObjectAwakeQueue;

// Fails, with its console line, when the data folder has no "mainData", when the engine cannot
// start or when one of the five early managers cannot be read.
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& bundlePath);
// Where the persistent manager reads the two built-in resource files from.
void PlayerSetupBuiltinResources(const core::string& bundlePath);
// The graphics device, the engine's graphics start-up, the GPU check and all global managers.
bool PlayerInitEngineGraphics();
// Loads the scene of "mainData" and waits until it is in place. False when the load could not run
// (its thread refused by the machine), with the reason logged.
bool PlayerLoadFirstScene();

// The files of a level by name (index -1) or by index. False, with an error, when the level is
// not in the build.
bool PlayerGetLevelFiles(const core::string& name, int index, core::string& levelPath,
                         core::string& assetPath, int& levelIndex);
bool PlayerHasStreamedLevel(const core::string& name);
// The main-thread half of a replacing level load: the previous level goes (the objects kept
// across loads stay), the new one's objects are put in place and told "OnLevelWasLoaded".
void PlayerLoadLevel(int levelIndex, const core::string& levelPath, ObjectAwakeQueue& queue);

// False when a script cancelled the quit; with full the engine and scripting shut down too.
bool PlayerCleanup(bool full, bool force);

// The loading thread's scene activation goes through the player's level handling, and the player
// loop steps the loading thread, once these are installed; PlayerInitEngineNoGraphics does it.
void InstallPlayerPreloadServices();
