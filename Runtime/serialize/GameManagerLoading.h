#pragma once
// Filling the manager table: the global managers from "mainData" at player start (the five needed
// before graphics, then all of them), and every slot again after a scene's objects are loaded.
// Main thread.
#include "Runtime/core/strings/String.h"

class ObjectAwakeQueue;

// PlayerSettings, InputManager, BuildSettings, GraphicsSettings and QualitySettings, in that
// order. The error text is empty on success; otherwise it names the first slot that could not be
// filled and stops there.
void PreloadGlobalManagers(core::string& error, const core::string& fileName);
// Every global slot: from the file, or created from code with defaults (reported on the console)
// when the file has none. Then the table is validated; when it holds, file-object and run-time ids
// move past the start-up range. The error text is empty on success.
void PlayerLoadGlobalManagers(core::string& error, const core::string& fileName);
// Wakes the loaded managers (the queue's manager bucket, by instance id, then emptied) and re-fills
// all 22 slots from the live managers: a missing one is created from code, of several one is kept.
void RebuildManagerTableAfterLevelLoad(ObjectAwakeQueue& queue);
