#pragma once
// Start-up registration of the engine's internal calls with the scripting runtime.

// Every internal call of the engine, then the module-class registrations.
void RegisterEngineInternalCalls();
// The binding table of bindings/: each entry binds one script name to its native body.
void RegisterInternalCalls();
