#pragma once
// The scripting runtime of the Mono test binary: started once per process (the runtime cannot be
// started twice), with the engine's classes registered and a MonoManager that loaded the test
// Data folder's Managed/: VeltoEngine.dll, then every test assembly (tests/Mono/managed/<Name>/).
// A global test environment loads it before the first test runs. Nothing cleans the runtime up
// before the process exits.
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/core/strings/String.h"

namespace mono_test
{
// Starts the runtime and loads the manager on first use; later calls return the same manager,
// put back into slot 5 when a test took it out. Fails the calling test when start-up failed.
MonoManager& GetLoadedMonoManager();
// Only the runtime and the class registrations, without a manager.
bool EnsureScriptingRuntime();

// The test Data folder and its Managed/ folder (absolute).
const char* GetTestDataFolder();
const char* GetTestManagedFolder();
// "VeltoEngine.dll", "" (entry 1, never loaded), then each test assembly's file name.
std::vector<core::string> GetTestAssemblyNames();

// The text the start-up and the first reload printed on the console, and the reload's result.
const core::string& GetStartupConsoleText();
int GetStartupReloadResult();
} // namespace mono_test
