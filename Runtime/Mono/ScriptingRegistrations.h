#pragma once
// Start-up registration of the engine's internal calls with the scripting runtime.

// Every internal call of the engine, then the module-class registrations.
void RegisterEngineInternalCalls();
// The binding table of bindings/: each entry binds one script name to its native body.
void RegisterInternalCalls();

// Binds a script name to a native body. Bodies run as the runtime's own internal calls do, in the
// collector's unsafe state: a collection that a runtime allocation or call inside a body starts
// finds the thread where the collector expects it (not in the blocking state of foreign calls).
void RegisterInternalCallBody(const char* scriptName, const void* body);

// The calling thread may touch engine objects: the main thread, or the runtime's finalizer thread
// (finalizers hand what they release to the main thread's queue).
bool ScriptingThreadMayTouchEngine();
bool IsRuntimeFinalizerThread();
