#pragma once
// The application's standard folders. The host's application layer hands in the bundle,
// documents and caches folders at start-up with SetApplicationFolders, before other threads
// start; until then all three are empty.
#include "Runtime/core/strings/String.h"

void SetApplicationFolders(const core::string& bundleFolder, const core::string& documentsFolder,
                           const core::string& cachesFolder);

// The bundle folder joined with "Data".
core::string GetDataFolder();
// The data folder joined with "Raw".
core::string GetStreamingAssetsFolder();
// The documents folder, created with its parents when missing; empty when it cannot be created.
core::string GetPersistentDataFolder();
// The caches folder, likewise.
core::string GetTemporaryCacheFolder();
