#pragma once
// Start-up and shutdown of the embedded scripting runtime's root domain. Once per process: the
// runtime cannot be started again after CleanupScriptingRuntime.
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/strings/String.h"

// The first directory holds the class libraries ("mono/4.5/mscorlib.dll" below it). False when
// the root domain cannot be created.
bool InitializeScriptingRuntime(const std::vector<core::string>& assemblyDirectories,
                                const core::string& configDirectory);
// Shuts the runtime down; nothing when it never started.
void CleanupScriptingRuntime();
// The same for a process that ends right after: the runtime is marked as shutting down and the
// engine's state of it is released, but the runtime's own final clean-up is left out. That
// clean-up waits about 2 s for runtime threads that never park in this runtime build, and the
// process's end reclaims what it would free. Call it only once everything that uses scripts is
// gone.
void CleanupScriptingRuntimeAtProcessExit();
// At quit, before the engine's objects and managers are destroyed: the collector stops (so that
// nothing more is queued for finalization) and the finalizers already queued run, while the engine
// they call into still exists. No finalizer runs afterwards. Main thread; once per process.
void RunPendingFinalizersBeforeQuit();
// Before every assembly load.
void SetupScriptingSecurity();
// The runtime's platform-assembly callback: the image's directory is one of the start-up
// directories (back slashes read as '/').
bool IsPlatformPath(const char* imagePath);

// True between a successful InitializeScriptingRuntime and CleanupScriptingRuntime.
bool IsScriptingRuntimeInitialized();
// The root domain; null before start-up.
ScriptingDomainPtr GetScriptingRootDomain();
// The domain of the calling thread; null when it is not attached or the runtime is not running.
ScriptingDomainPtr GetCurrentScriptingDomain();
// True on a thread the runtime knows (the main thread after start-up, attached threads).
bool IsCurrentThreadAttachedToScriptingRuntime();
