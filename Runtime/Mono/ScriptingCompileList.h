#pragma once
// Compiling script methods is about half of the main thread's work before the first presented
// frame. The start-up keeps a list of the methods the main and the loading thread compiled up to that
// frame in the temporary cache folder, in the order they first needed them; the next start compiles
// them on a thread of its own, the class library's from the moment the runtime is up (beside the
// graphics device's start) and the game's once its script modules are loaded, so those threads find
// their code made. The code made is the same on either thread. No script code runs on that thread:
// a method whose compiling may start a static constructor (its class's, that of a static field its
// body reads or writes, or that of a callee the runtime may inline) waits until that constructor has
// run where the class was first used. A list from other modules (another build of the game, another
// game) is set aside and made again; a short one (under 512 methods) is kept and left to the main
// thread.

#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"

// Before the root domain is made: notes the methods the main thread compiles from then on.
void InstallScriptingCompileRecorder();
// With the runtime up: reads the list in `file` and starts the thread, which compiles the methods of
// the modules loaded now and waits for the script modules. Nothing when the runtime is not running,
// the file is missing, unreadable or names another build of a loaded module, or a thread ran.
void StartScriptingCompileList(const std::string& file);
// As the script modules have been loaded (the engine module's and the game's): lets the thread go on
// with their methods when the list names these very modules, else stops it and has the list made
// anew at the first frame. Once a start.
void ScriptingCompileListModulesLoaded(const std::vector<ScriptingImagePtr>& images);
// At the first presented frame: ends the notes and the thread's work, and writes the list of the
// start to the file when the file held none for these modules.
void EndScriptingCompileList();
// Waits for the thread to end; nothing when none was started. Before the runtime shuts down.
void FinishScriptingCompileList();
