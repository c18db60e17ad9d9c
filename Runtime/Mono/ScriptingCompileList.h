#pragma once
// Compiling script methods is about half of the main thread's work before the first presented
// frame. The start-up keeps a list of the methods the main thread compiled up to that frame in the
// temporary cache folder; the next start compiles them on a thread of its own while the main thread
// waits on the graphics context, the loading thread and the rasteriser, so the main thread finds
// their code made. The code made is the same on either thread. Only methods whose compiling runs no
// script code go on that thread: none of a class with a static constructor, none that reads or
// writes a static field of such a class (the runtime may run a class's static constructor when it
// compiles such an access). A list from other modules (another build of the game) is set aside and
// made again; a short one (under 256 methods) is kept and left to the main thread.

#include <string>

// Before the root domain is made: notes the methods the main thread compiles from then on.
void InstallScriptingCompileRecorder();
// With the script modules loaded: starts the thread that compiles the listed methods of `file`.
// Nothing when the runtime is not running, the file is missing or unreadable, or a thread ran.
void StartScriptingCompileList(const std::string& file);
// At the first presented frame: ends the notes and the thread's work, and writes the list of the
// start to the file when the file held none for these modules.
void EndScriptingCompileList();
// Waits for the thread to end; nothing when none was started. Before the runtime shuts down.
void FinishScriptingCompileList();
// The methods the thread compiled, for tests.
int ScriptingCompileListCompiledCount();
