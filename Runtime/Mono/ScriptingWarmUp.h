#pragma once
// The class library's first uses of what the engine module's start-up calls need (the fixed culture,
// the console, calls through reflection) are tens of milliseconds of one-time work inside the
// runtime: metadata, compiled code, caches. A thread does those first uses once, right after the
// root domain exists, while the main thread goes on with the graphics context; the engine module's
// own calls then find that work done. It only reads and builds the runtime's caches: it sets no
// culture, output or other state that scripts see.

// Starts the warm-up thread; nothing when the runtime is not running or a warm-up already ran.
void StartScriptingWarmUp();
// Waits for the warm-up thread to end; nothing when none was started. Before the engine module's
// start-up calls and before the runtime shuts down.
void FinishScriptingWarmUp();
// True once a warm-up thread has ended with every step done: a class-library entry that went
// missing or threw would leave the start-up silently slow.
bool ScriptingWarmUpCompleted();
