#pragma once
// The Game Center signal queue: completions queue (method name, int argument) from any thread and
// the player loop's end-of-frame step delivers the oldest one per frame on the main thread, as a
// call of the static script method of that name on GameCenterPlatform. Work that must reach
// script code with data (the emulated service's completions) is posted here too and runs on the
// main thread at the start of the step, never on the thread that posted it.

// The argument of a method that takes none.
const int kGameCenterNoArgument = -1000;

// Calls the static script method (no argument when argument is kGameCenterNoArgument); installed
// by the scripting bindings. Null: entries are dropped unseen.
typedef void (*GameCenterCallbackInvoker)(const char* methodName, int argument);
void SetGameCenterCallbackInvoker(GameCenterCallbackInvoker invoker);

// Any thread. The name is copied.
void QueueGameCenterCallback(const char* methodName, int argument = kGameCenterNoArgument);
int GetQueuedGameCenterCallbackCount();
// Drops every queued entry (tests, shutdown).
void ClearGameCenterCallbacks();

// Runs the service's finished requests on the main thread (their data-carrying script calls);
// installed by the bindings. Null: nothing runs.
typedef void (*GameCenterCompletionPump)();
void SetGameCenterCompletionPump(GameCenterCompletionPump pump);

// Main thread, once per frame: runs the completion pump, then pops the oldest queued entry and, with the
// queue unlocked, calls it. Script code that queues a signal meanwhile does not wait on the lock.
void FlushGameCenterCallbacks();
