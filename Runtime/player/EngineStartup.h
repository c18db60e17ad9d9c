#pragma once
// The engine-side work behind the player's start-up, level loads and shut-down: the two engine
// initialisation steps, putting a loaded scene's objects in place (first scene, replacing level,
// additive level), destroying the previous level and, at the end, every object. Main thread.
#include "Runtime/core/strings/String.h"

class ObjectAwakeQueue;

// The engine version text printed at graphics start-up: "4.6.1f1 (<12 hex digits>)".
const char* GetEngineVersionText();

// Classes, the message numbering, the manager table's class ids, the engine services and the
// classes' init functions. Always true.
bool InitializeEngineNoGraphics();
// Once per process: the job scheduler, the post-init functions, the message handler table and
// the graphics services, then callback group 5. Always true; a second call does nothing.
bool InitializeEngineGraphics();

// Opens the file's stream when the persistent manager has none; the loading thread has read the
// objects into the queue already. False, with the player quitting, for a scene that cannot be
// played: its file did not open or was refused, or objects of engine classes in it read as
// another size than they have (the file is damaged). Its objects are then not woken.
bool LoadSceneFileObjects(const core::string& path, ObjectAwakeQueue& queue);
// The first scene, read from "mainData".
void LoadFirstSceneObjects(ObjectAwakeQueue& queue);
// A replacing level; the previous one is gone already (UnloadPreviousLevel).
void LoadLevelObjects(const core::string& path, ObjectAwakeQueue& queue);
// An additive level: no manager table rebuild; its lightmap settings are merged and destroyed.
void LoadAdditiveLevelObjects(const core::string& path, ObjectAwakeQueue& queue);

// Destroys the scene's game objects (neither from a file nor marked do-not-save) and the level
// managers, then runs callback group 2.
void UnloadPreviousLevel();
// Every object, managers last; with keepDontSave the do-not-save objects other than script
// behaviours, scripts and bundles stay.
void DestroyAllObjects(bool keepDontSave);
// Shut-down: all objects, the class clean-up functions and the engine services.
void CleanupEngine();
